#pragma once
// A read answered on a second connection of the main connection's account, while the main
// connection goes on with other work: a check that reads what other documents hold can run
// on the server beside the writing of the document it checks, which then commits only once
// the check has let it through. The second connection lives in a thread of its own, opened
// at the first read and again after a new log-in or a lost connection.
#include <QList>
#include <QString>
#include <QVariantList>
#include <future>

// The rows of a read, each value as the statement runner gives it.
using AsideRows = QList<QVariantList>;

// Sends the read ("?" placeholders take params in order, as SqlSession::exec). The future
// gives its rows, or throws the DbError of its failure, in the system's words with the
// server's beneath; a connection that cannot be opened fails with the words of
// ConnectionFailure. Outside a transaction of its own the read sees what others committed,
// as a read on the main connection outside a transaction does. Never throws itself.
std::future<AsideRows> ReadAside(const QString &sql, const QVariantList &params = {});

// Closes the second connection, waiting until it is closed; the next read opens it again.
// The main connection's owner closes it with its own.
void CloseAside();
