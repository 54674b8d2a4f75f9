#pragma once
// The one way a write is committed or undone. A routine that changes a document
// runs inside its caller's transaction (RequireTransaction) and never ends it;
// the handler that started the work holds a DbTransaction, which commits when told
// and rolls back in every other case (an error, an early return, an exception).
// A commit of work that wrote anything writes a mark of its own with the COMMIT, in the
// same round trip (SqlSession::Commit, CommitMark): should the answer be lost, the
// commit throws only when the server, asked afterwards, does not hold that mark, or
// CommitUnknownError while it cannot tell.
#include "foundation/db.h"

// A document found in another state than the step expects: gone, or already moved
// on by another workstation. The message is the system's text the user sees.
class StateConflictError : public DbError
{
public:
    using DbError::DbError;
};

class DbTransaction
{
public:
    // Opens a transaction on the session (the main connection when none is given), or
    // takes over the one a write before it left open: the guard ends whatever the
    // session has open, as the system's "Commit" and "RollBack" always did. Routines
    // below a handler never hold a guard; they call RequireTransaction.
    DbTransaction();
    explicit DbTransaction(SqlSession &session);
    // For work whose first statement writes or locks rows: the transaction is opened by
    // that statement, in its own round trip, instead of by a BEGIN whose answer the
    // statement waits for (one open already is taken over as above). A first statement
    // that writes and locks nothing is done on its own and leaves none open.
    enum OpenedByFirstStatement { OpenedByFirstWrite };
    DbTransaction(SqlSession &session, OpenedByFirstStatement);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    void commit();
    // Commits with the last statements of the work in the same round trip
    // (SqlSession::execPipelinedAndCommit): their answers. When one of them fails
    // (PipelinedStatementError) nothing is committed and the work before them stays open,
    // to commit or roll back through the guard.
    QList<QSqlQuery> commitWith(const QList<SqlStatement> &last);
    // Undoes the work now; a failure of the rollback itself is not reported.
    void rollback() noexcept;

private:
    SqlSession &m_session;
    bool m_done = false;
};

// Throws unless the session has a transaction open: routines that must not commit
// half of a document call this first.
void RequireTransaction(SqlSession &session);

// Ends whatever transaction the main connection has open, undoing it; for the
// clean-up after an error outside any guard. Never throws.
void RollbackQuietly();
