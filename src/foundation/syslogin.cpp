/*
 * Takes a workstation from its settings files to a verified user. A first connection under the
 * bootstrap account logs itself and reads the stored password of the main account; the second,
 * under the main account, is the one the program goes on using. Only then can the user be
 * verified, because that needs the main session. The report connection copies its parameters from
 * the open main connection, so it too comes after the login. Connection failures ask the program
 * to end, while an unknown login name only returns false.
 */
#include "foundation/syslogin.h"

#include "foundation/credentials.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSqlRecord>
#include <QTimer>
#include <libpq-fe.h>
#include <sys/socket.h>

QString FirstLoginIniPath()
{
    return ProgramFolder() + QStringLiteral("FirstLogin.INI");
}

// The flag is set at once, but the exit waits for the event loop, so the calling code can still
// return normally. Without an application object only the flag is set.
void RequestTerminate()
{
    TerminateRequested = true;
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

namespace {

// The address as IPv4 (an IPv4 address carried in IPv6 unwrapped); null when it is none.
QHostAddress asIPv4(const QHostAddress &a)
{
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : QHostAddress();
}

// The local end of the connection's socket; null for a socket file or no connection.
QHostAddress localAddressOf(PGconn *c)
{
    // PQsocket gives -1 when no connection is open, the same value used here for a null handle, so
    // one test covers both.
    const int fd = c ? PQsocket(c) : -1;
    // sockaddr_storage has room for either address family, so the family can be examined after the
    // call.
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return QHostAddress();
    if (local.ss_family != AF_INET && local.ss_family != AF_INET6)
        return QHostAddress();
    return QHostAddress(reinterpret_cast<const sockaddr *>(&local));
}

} // namespace

// The connection's own local end comes first, since it is the address actually used towards the
// server. A loopback end says nothing about the workstation, so the machine's addresses are then
// tried in the order given. The fixed loopback text at the end means the result is never empty.
QString ChooseWorkstationAddress(const QHostAddress &connectionLocal, const QList<QHostAddress> &machine)
{
    const QHostAddress local = asIPv4(connectionLocal);
    if (!local.isNull() && !local.isLoopback())
        return local.toString();
    for (const QHostAddress &a : machine) {
        const QHostAddress v4 = asIPv4(a);
        if (!v4.isNull() && !v4.isLoopback() && !v4.isLinkLocal())
            return v4.toString();
    }
    return QStringLiteral("127.0.0.1");
}

QString GetLocalIPAddress()
{
    // The false argument looks a connection up without opening it. The login connection is the
    // fallback because the first connection log is written before the main connection exists.
    PGconn *c = PgConnectionOf(QSqlDatabase::database(TfrmDB::HisName, false));
    if (!c)
        c = PgConnectionOf(QSqlDatabase::database(TfrmDB::LoginName, false));
    QList<QHostAddress> machine;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
        if (i.flags().testFlag(QNetworkInterface::IsUp) && i.flags().testFlag(QNetworkInterface::IsRunning))
            for (const QNetworkAddressEntry &e : i.addressEntries())
                machine << e.ip();
    return ChooseWorkstationAddress(localAddressOf(c), machine);
}

void ExecSqlText(SqlSession &session, const QString &sql)
{
    session.exec(sql);
}

bool OpenReportConnection()
{
    const QSqlDatabase his = QSqlDatabase::database(TfrmDB::HisName, false);
    if (!his.isValid() || !his.isOpen())
        return false;
    const QSqlDatabase report = QSqlDatabase::database(ReportConnectionName, false);
    PGconn *c = PgConnectionOf(report);
    // An existing report connection is reused only while it is healthy and has the same user,
    // database, host and port as the main one; after a login to another server it is opened anew.
    if (c && PQstatus(c) == CONNECTION_OK && report.userName() == his.userName() &&
        report.databaseName() == his.databaseName() && report.hostName() == his.hostName() &&
        report.port() == his.port())
        return true;
    try {
        // The target is put together as database@host:port from the main connection, so the
        // settings files are not read again.
        OpenConnection(ReportConnectionName,
                       his.databaseName() + QLatin1Char('@') + his.hostName() + QLatin1Char(':') +
                           QString::number(his.port()),
                       his.userName(), his.password());
        return true;
    } catch (const DbError &) {
        return false;
    }
}

namespace {

struct BackendInfo {
    QString sid, serial, program;
};

BackendInfo backendInfo(SqlSession &s)
{
    // The second value is the backend's start time in seconds, cut to its last five digits:
    // 1234567890 gives 67890. Together with the process id it tells apart sessions that received
    // the same id at different times.
    QSqlQuery q =
        s.exec(QStringLiteral("SELECT pid, CAST(extract(epoch FROM backend_start) AS bigint) % 100000, application_name"
                              " FROM pg_stat_activity WHERE pid = pg_backend_pid()"));
    if (!q.next())
        throw DbError(QStringLiteral("no session row"));
    return {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
}

// The row is committed in a transaction of its own, and a failure passes to the caller, which
// decides what it means. Date and time come from the database server, not from the workstation
// clock.
void insertConnectionLog(SqlSession &s, const BackendInfo &b, const QString &systemCode, const QString &caption,
                         const QString &note)
{
    DbTransaction tx(s);
    s.exec(
        QStringLiteral(" Insert into XT_XTLJ00(IP0000,XTDM00,PROGRAM,SID000,serial,LJRQ00,LJSJ00,BZ0000) "
                       " Select ?,?,?,?,?,to_char(LOCALTIMESTAMP,'YYYYMMDD'),to_char(LOCALTIMESTAMP,'HH24:MI:SS'),?"),
        {GetLocalIPAddress(), systemCode, b.program + QLatin1Char('+') + caption.trimmed(), b.sid, b.serial,
         note.trimmed()});
    tx.commit();
}

void closeConnection(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid())
        db.close();
}

// Returns false so that a failing step can show its message, request the end and leave in one
// return statement.
bool fail(const QString &caption, const QString &text)
{
    ShowErrorBox(caption, text);
    RequestTerminate();
    return false;
}

// The user gave up waiting for an upgrade of the database: the program leaves as it does
// when it cannot connect, the user having been told why already.
bool gaveUp(const QString &connection)
{
    closeConnection(connection);
    RequestTerminate();
    return false;
}

} // namespace

// True means the main connection is open and its log row is committed. False usually comes with a
// request to end the program; the exception is a login name without an active employee, which
// gives no message and leaves the main connection closed.
bool ConnectDatabases(const QString &systemCode, const QString &caption, const QString &loginName,
                      const QString &password)
{
    Q_UNUSED(password); // only its hash was ever logged, and that stays out of the log
    QString serverName, mainUser, bootUser, bootPass;
    try {
        const TIniFile login(LoginIniPath());
        serverName = login.ReadString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), DefaultServerName);
        mainUser = login.ReadString(QStringLiteral("MAIN"), QStringLiteral("USERNAME"), DefaultUserName);
        const CredentialSecrets &sec = Secrets();
        const TIniFile first(FirstLoginIniPath(), TIniFile::Access::OwnerOnly);
        // The fallback is encoded because whatever ReadString returns goes through
        // DecodeCredentialText below. It is built only when the entry is absent; an entry that
        // exists gets an empty default.
        const QString nameDef =
            first.ValueExists("MAIN", "FirstName") ? QString() : EncodeCredentialText(QString(), sec.FallbackUser);
        const QString passDef =
            first.ValueExists("MAIN", "FirstPass") ? QString() : EncodeCredentialText(QString(), sec.FallbackPassword);
        QString id;
        DecodeCredentialText(first.ReadString(QStringLiteral("MAIN"), QStringLiteral("FirstName"), nameDef), id,
                             bootUser);
        DecodeCredentialText(first.ReadString(QStringLiteral("MAIN"), QStringLiteral("FirstPass"), passDef), id,
                             bootPass);
    } catch (const IniFileError &e) {
        // A file that must not be used says which one and why.
        return fail(caption, QStringLiteral("第一次连接数据库失败！") + QString::fromUtf8(e.what()));
    } catch (const std::exception &) {
        return fail(caption, QStringLiteral("第一次连接数据库失败！"));
    }

    // A main connection left from an earlier login is closed before the new one starts from the
    // bootstrap account.
    closeConnection(TfrmDB::HisName);
    try {
        OpenConnection(TfrmDB::LoginName, serverName, bootUser, bootPass);
    } catch (const std::exception &) {
        return fail(caption, QStringLiteral("第一次连接数据库失败！"));
    }
    // Nothing of the program's is read while an upgrade holds the database.
    if (!WaitWhileUpgrading(QSqlDatabase::database(TfrmDB::LoginName, false)))
        return gaveUp(TfrmDB::LoginName);
    SqlSession boot(TfrmDB::LoginName, SqlSession::CommitsUnmarked);

    // The connection log names the account and the login; the password hash stays out of it.
    const QString bootNote = bootUser + QLatin1Char('@') + loginName + QLatin1Char(':');
    // Reading the session row and writing the log are tried separately, so a failure of the first
    // is reported as a network problem and one of the second as a missing Insert right.
    BackendInfo bi;
    try {
        bi = backendInfo(boot);
    } catch (const std::exception &) {
        closeConnection(TfrmDB::LoginName);
        return fail(caption, QStringLiteral("意外错误，请查询网络是否正常！"));
    }
    try {
        insertConnectionLog(boot, bi, systemCode, caption, bootNote);
    } catch (const std::exception &) {
        closeConnection(TfrmDB::LoginName);
        return fail(caption, QStringLiteral("用户") + bootUser + QStringLiteral(" 对") + mainUser.trimmed() +
                                 QStringLiteral(".XT_XTLJ00 没有Insert权限，请系统管理员赋权！"));
    }

    QString stored;
    bool oldForm = false;
    try {
        QSqlQuery q;
        try {
            // A DbError here is taken to mean that SJKKL0 does not exist. The second query then
            // returns SJKMM0 under that name, so the reading code below serves both.
            q = boot.exec(QStringLiteral("Select SJKMM0,SJKKL0 from XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=?"),
                          {mainUser.toUpper()});
        } catch (const DbError &) {
            // A database without the new column keeps the old form under the old name.
            q = boot.exec(QStringLiteral("Select SJKMM0 AS SJKKL0 from XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=?"),
                          {mainUser.toUpper()});
            oldForm = true;
        }
        if (q.next()) {
            stored = q.value(QStringLiteral("SJKKL0")).toString().trimmed();
            // The new column can exist without being filled. The value then comes from SJKMM0, and
            // oldForm has to change with it, because it selects the decoder further down.
            if (!oldForm && stored.isEmpty()) {
                oldForm = true;
                stored = q.value(QStringLiteral("SJKMM0")).toString().trimmed();
            }
        }
    } catch (const DbError &e) {
        closeConnection(TfrmDB::LoginName);
        return fail(caption, QStringLiteral("无法打开表XT_DBMS00!") + e.message());
    }

    QString mainPass;
    try {
        if (oldForm) {
            mainPass = DecodeOldPasswordText(stored);
        } else {
            QString id;
            DecodeCredentialText(stored, id, mainPass);
        }
        // Decoding and connecting share one try, so a stored password that cannot be decoded is
        // reported in the same way as a refused connection.
        OpenConnection(TfrmDB::HisName, serverName, mainUser, mainPass);
    } catch (const std::exception &e) {
        closeConnection(TfrmDB::LoginName);
        return fail(caption, QStringLiteral("数据库连接失败！") + QString::fromUtf8(e.what()));
    }
    // The bootstrap connection has served its purpose once the main one is open, and it is not
    // held during the wait that follows.
    closeConnection(TfrmDB::LoginName);
    if (!WaitWhileUpgrading(QSqlDatabase::database(TfrmDB::HisName, false)))
        return gaveUp(TfrmDB::HisName);

    SqlSession his(TfrmDB::HisName);
    QString mainNote;
    // Login name "0" stands for no particular employee: the lookup is skipped and the log note
    // says "@0:0".
    if (loginName != QLatin1String("0")) {
        try {
            QSqlQuery q =
                his.exec(QStringLiteral(" select YGBH00 from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00 in ('1') "),
                         {loginName.toUpper()});
            // Only a row with CZBZ00 '1' counts. An unmatched name returns without ending the
            // program, unlike the failures around it.
            if (!q.next()) {
                closeConnection(TfrmDB::HisName);
                return false;
            }
        } catch (const std::exception &) {
            return fail(caption, QStringLiteral("无法连接数据库！"));
        }
        mainNote = mainUser + QLatin1Char('@') + loginName + QLatin1Char(':');
    } else {
        mainNote = mainUser + QStringLiteral("@0:0");
    }
    // The connection log is a condition of working: if it cannot be written, the program is asked
    // to end, here without a message.
    try {
        insertConnectionLog(his, backendInfo(his), systemCode, caption, mainNote);
    } catch (const std::exception &) {
        RequestTerminate();
        return false;
    }
    return true;
}

// Returns the employee number, or a code below 1. The code -2 covers both a failed connection and
// a system row that VerifyUserLogin could not read.
int LoginAndConnect(const QString &systemCode, const QString &caption, const QString &loginName,
                    const QString &password)
{
    if (!ConnectDatabases(systemCode, caption, loginName, password))
        return -2;
    const int r = VerifyUserLogin(frmDB->his(), systemCode, loginName, password);
    // A refused user must not keep the main connection. Login name "0" is exempt because its
    // result is negative in every mode, although the connection is wanted.
    if (r < 1 && loginName != QLatin1String("0"))
        closeConnection(TfrmDB::HisName);
    return r;
}

// Returns the employee number on success. The code -2 means the system row is missing or
// unreadable; -1, -3 and -6 mean no usable employee row in modes 0, 1 and 2; -4 and -5 mean a
// wrong password in modes 0 and 1.
int VerifyUserLogin(SqlSession &s, const QString &systemCode, const QString &loginName, const QString &password)
{
    QString mode, hashFlag;
    {
        QSqlQuery q;
        try {
            q = s.exec(QStringLiteral(" select DLFS00,MMXSF0 from XT_YYXT00 where XTDM00=?"), {systemCode});
        } catch (const DbError &) {
            try {
                // The literal '-1' marks a database without MMXSF0. The code below tests for it
                // before it touches the newer columns.
                q = s.exec(QStringLiteral(" select DLFS00,'-1' MMXSF0 from XT_YYXT00 where XTDM00=?"), {systemCode});
            } catch (const DbError &) {
                return -2;
            }
        }
        if (!q.next())
            return -2;
        mode = q.value(0).toString().trimmed();
        hashFlag = q.value(1).toString().trimmed();
    }
    // Mode "Z" follows the path of mode "0" from here on, including its result codes.
    if (mode == QLatin1String("Z"))
        mode = QStringLiteral("0");
    if (loginName == QLatin1String("0")) {
        if (mode == QLatin1String("1"))
            return -3;
        if (mode == QLatin1String("2"))
            return -6;
        return -1;
    }
    if (mode != QLatin1String("0") && mode != QLatin1String("1") && mode != QLatin1String("2"))
        return -1;

    // Preset to the mode's code for a missing employee, which is also returned when the query
    // itself fails.
    int result = mode == QLatin1String("0") ? -1 : (mode == QLatin1String("1") ? -3 : -6);
    int ygbh = 0;
    QString yhkl, dlmm;
    try {
        QSqlQuery q;
        if (mode == QLatin1String("0")) {
            // Where YHKL00 may not exist, a blank stands in for it. Trimming makes it empty, and
            // in mode 0 that leads to the old password check.
            const QString cols = hashFlag == QLatin1String("-1") ? QStringLiteral("YGBH00,' ' YHKL00,DLMM00")
                                                                 : QStringLiteral("YGBH00,YHKL00,DLMM00");
            q = s.exec(QStringLiteral(" select ") + cols +
                           QStringLiteral(" from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00 in ('1') "),
                       {loginName.toUpper()});
        } else {
            // The password of IC_YHXX00 is returned under the name DLMM00, so both queries can be
            // read by the same lines below.
            q = s.exec(QStringLiteral(" select b.ICKMM0 DLMM00,a.YHKL00,a.YGBH00 from BM_YGBM00 a,IC_YHXX00 b"
                                      " where UPPER(a.XKH000)=?"
                                      " and b.ZT0000='1' and a.YGBH00=b.YGBH00 and a.CZBZ00='1' LIMIT 1"),
                       {loginName.toUpper()});
        }
        if (!q.next())
            return result;
        ygbh = q.value(QStringLiteral("YGBH00")).toInt();
        yhkl = q.value(QStringLiteral("YHKL00")).toString().trimmed();
        dlmm = q.value(QStringLiteral("DLMM00")).toString().trimmed();
    } catch (const DbError &) {
        return result;
    }
    if (mode == QLatin1String("2"))
        return ygbh;

    // Mode 0 decides for each user: an empty YHKL00 means the old form. Mode 1 decides for the
    // whole system: a flag of "0" means the old form even when YHKL00 is filled.
    const bool useOld = (mode == QLatin1String("0") && yhkl.isEmpty()) ||
                        (mode == QLatin1String("1") && hashFlag != QLatin1String("1"));
    bool match;
    if (useOld) {
        // The stored form of an empty password is recognised by comparison and not passed to the
        // decoder.
        const QString expected =
            dlmm == QString::fromLatin1(OldFormOfEmptyPassword()) ? QString() : DecodeOldPasswordText(dlmm);
        match = expected.trimmed() == password.trimmed();
    } else {
        // The employee number goes into the hash with the password, so the row has to be read
        // before anything can be compared.
        match = HashPasswordText(ygbh, password).trimmed() == yhkl;
    }
    if (!match)
        return mode == QLatin1String("0") ? -4 : -5;

    // The first password accepted in a system that has the column sets its flag to '1'. The local
    // hashFlag keeps the value read earlier, and the step below still relies on it.
    if (hashFlag != QLatin1String("-1") && hashFlag != QLatin1String("1")) {
        DbTransaction t(s);
        s.exec(QStringLiteral("UPDATE XT_YYXT00 SET MMXSF0='1' where XTDM00=?"), {systemCode});
        t.commit();
    }
    if (useOld && hashFlag != QLatin1String("-1")) {
        QString newPass = password.trimmed();
        if (newPass.isEmpty() && mode == QLatin1String("0") && systemCode != QLatin1String("8") &&
            systemCode != QLatin1String("Z"))
            newPass = loginName.trimmed();
        {
            DbTransaction t(s);
            // The condition on NULL leaves a hash alone that another login has stored in the
            // meantime.
            s.execCredential(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=? where YGBH00=? and YHKL00 is null"),
                             {HashPasswordText(ygbh, newPass), ygbh});
            t.commit();
        }
        QString text = QStringLiteral("用户") + loginName + QStringLiteral(" 已经启用新密码算法，");
        if (newPass == loginName && mode == QLatin1String("0"))
            text += QStringLiteral("原密码为空，新密码为") + newPass + QStringLiteral("。");
        else
            text += QStringLiteral("密码不变。");
        // The message comes after the commit, so no transaction stays open while the user reads
        // it.
        ShowMessageBox(QStringLiteral("算法升级"), text, 2);
    }
    return ygbh;
}
