/*
 * Ends a database transaction exactly as its guard object is told, or undoes it when the guard
 * goes out of scope first.
 */
#include "foundation/transaction.h"

DbTransaction::DbTransaction() : DbTransaction(His()) {}

DbTransaction::DbTransaction(SqlSession &session) : m_session(session)
{
    m_session.StartTransaction();
}

DbTransaction::DbTransaction(SqlSession &session, OpenedByFirstStatement) : m_session(session) {}

DbTransaction::~DbTransaction()
{
    if (!m_done)
        rollback();
}

void DbTransaction::commit()
{
    // Set before the commit: if that throws, the destructor does not roll back on top of it.
    m_done = true;
    m_session.Commit();
}

QList<QSqlQuery> DbTransaction::commitWith(const QList<SqlStatement> &last)
{
    // Here the flag follows the call, so after a throw the guard still rolls back.
    QList<QSqlQuery> answers = m_session.execPipelinedAndCommit(last);
    m_done = true;
    return answers;
}

void DbTransaction::rollback() noexcept
{
    m_done = true;
    try {
        m_session.Rollback();
    } catch (const std::exception &) {
        // The connection is gone or broken: nothing of the transaction can be kept anyway.
    }
}

void RequireTransaction(SqlSession &session)
{
    if (!session.InTransaction())
        throw DbError(QStringLiteral("没有打开的事务"));
}

void RollbackQuietly()
{
    try {
        His().Rollback();
    } catch (const std::exception &) {
    }
}
