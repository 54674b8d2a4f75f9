#pragma once
// Connecting to the database and verifying a user.
#include <QList>
#include <QString>

class SqlSession;

// Opens the bootstrap connection LOGIN with the account of FirstLogin.INI, logs it,
// reads the main account's encoded password, opens HIS_DB with it, closes the
// bootstrap connection and logs the main connection. While an upgrade holds the
// database, each connection waits before it reads anything, the user told so. False
// after a failure, which has shown its message and asked the application to end
// (except for an unknown login name, which says nothing), and when the user gave up
// waiting for the upgrade (the application asked to end).
bool ConnectDatabases(const QString &systemCode, const QString &caption, const QString &loginName,
                      const QString &password);
// ConnectDatabases, then VerifyUserLogin; -2 when the connection failed.
int LoginAndConnect(const QString &systemCode, const QString &caption, const QString &loginName,
                    const QString &password);
// The employee number (> 0) of a valid user, else -1 .. -6 as the login form explains them.
int VerifyUserLogin(SqlSession &session, const QString &systemCode, const QString &loginName, const QString &password);
// The workstation's IPv4 address as the database server sees it: the local address of
// the open connection to the server (the main one, else the bootstrap one). A
// connection on this machine (a socket or the loopback) gives the machine's own
// address on its network, else "127.0.0.1". Never what the host name resolves to,
// which is a loopback address on many systems.
QString GetLocalIPAddress();
class QHostAddress;
// The rule above, given the connection's local address (null for a socket
// connection) and the machine's addresses.
QString ChooseWorkstationAddress(const QHostAddress &connectionLocal, const QList<QHostAddress> &machine);
void ExecSqlText(SqlSession &session, const QString &sql);

// The integrated reports' own connection, as the main account: a report that reads a
// stored procedure's result runs there, apart from whatever the main connection holds
// open, and its work is committed when the report has read it.
inline const QString ReportConnectionName = QStringLiteral("HIS_REPORT");
// Opens it (again, when it was closed or lost); false when it cannot be opened.
bool OpenReportConnection();

QString FirstLoginIniPath();

// Asks the application to end once control returns to the event loop.
void RequestTerminate();
inline bool TerminateRequested = false;
