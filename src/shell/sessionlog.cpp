/*
 * Records a user's session at a workstation from choosing the service window to logging out. The
 * steps share the session's global variables: ChooseWorkstationWindow sets the workstation and
 * window values, WriteLoginLog sets the serial of the log row, and ReleaseWorkstation and
 * WriteLogoutTime use them to find the rows to close. The login steps therefore have to run first.
 * Each group of writes has its own transaction, and on the way out a failed one is passed over so
 * that it cannot hold up the exit.
 */
#include "shell/sessionlog.h"

#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/stockchecks.h"
#include "foundation/syslogin.h"
#include "foundation/transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

std::function<QString()> &ipSource()
{
    // Empty until SetLocalIpSource is called; GetLocalIP then falls back on GetLocalIPAddress.
    static std::function<QString()> s;
    return s;
}

// SQL text literal of a value read from the database, for the filter fragments other screens append.
QString Quoted(const QString &value)
{
    QString v = value;
    // Doubled quotes keep the value inside its literal: a'b becomes 'a''b'.
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

bool WindowStateChangesOnEntry()
{
    // Y applies to every system, M to all but R and 2, and any other value to none.
    return ParamYF_CKJRZTXG == QLatin1String("Y") ||
           (ParamYF_CKJRZTXG == QLatin1String("M") && SystemCode != QLatin1String("R") &&
            SystemCode != QLatin1String("2"));
}

bool WindowLeftOnExitSkipped()
{
    // Not the opposite of WindowStateChangesOnEntry: when the parameter is neither Y nor M both
    // answer false, so entry leaves the state alone while exit may still write it.
    return ParamYF_CKJRZTXG == QLatin1String("M") &&
           (SystemCode == QLatin1String("R") || SystemCode == QLatin1String("2"));
}

bool SetWindowState(const QString &windowNo, const QString &oldState, const QString &newState)
{
    try {
        DbTransaction tx;
        ExecSql(QStringLiteral("update BM_CKBM00 set ZT0000=? where CKBH00=?"), {newState, windowNo.trimmed()});
        tx.commit();
        // Written after the commit, so an update that failed leaves no entry in the operation log.
        WriteOperationLog(windowNo.trimmed(), oldState, newState);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

void SetLocalIpSource(std::function<QString()> source)
{
    ipSource() = std::move(source);
}

QString GetLocalIP()
{
    const QString ip = ipSource() ? ipSource()() : GetLocalIPAddress();
    // An empty answer keeps the address found earlier.
    if (!ip.isEmpty())
        WorkstationIp = ip;
    return WorkstationIp;
}

void WriteLoginLog()
{
    SqlSession &his = His();
    {
        QSqlQuery q = his.exec(QStringLiteral(" Select pg_backend_pid() AS PROCESS"));
        SessionOracleSid = q.next() ? q.value(0).toString().trimmed() : QString();
    }
    {
        QSqlQuery q = his.exec(QStringLiteral(" Select nextval('SQ_XT_XTRZ00_LSH000') AS SID"));
        // The key of this session's log row; WriteLogoutTime finds the row by it.
        SessionLogSerial = q.next() ? q.value(0).toLongLong() : 0;
    }
    // Stays empty when no connection row matches. Process ids are used again, so the start time is
    // compared too, by its last five digits: 1234567890 seconds give 67890.
    QString note;
    {
        // The connection-log row this session wrote when it connected.
        QSqlQuery q = his.exec(QStringLiteral(
            " select concat(trim(l.IP0000),'#',trim(l.SID000),':',trim(l.SERIAL),'@',trim(l.PROGRAM)) BZ0000"
            " from XT_XTLJ00 l, pg_stat_activity s"
            " where s.pid = pg_backend_pid() and l.SID000 = s.pid::text"
            " and l.SERIAL = (CAST(extract(epoch FROM s.backend_start) AS bigint) % 100000)::text"));
        if (q.next())
            note = q.value(0).toString().left(100).trimmed();
    }
    // A session without its log row is not to go on, so a failure is shown and the program is
    // asked to end. The queries outside this block pass their exceptions to the caller.
    try {
        DbTransaction tx;
        ExecSql(QStringLiteral(" Insert into XT_XTRZ00(LSH000,YGBH00,DLJSJ0,XTDM00,JCID00,BZ0000,DLKS00) "
                               " Values(?,?,?,?,COALESCE(?,' '),?,?)"),
                {SessionLogSerial, SessionEmployeeId, ComputerName, SystemCode, SessionOracleSid, note, SessionDeptId});
        tx.commit();
    } catch (const std::exception &e) {
        ShowErrorDetail(QString(), QStringLiteral("系统登陆失败！") + QString::fromUtf8(e.what()));
        RequestTerminate();
    }
    {
        QSqlQuery q = his.exec(QStringLiteral("select YYID00 from BM_BMBM00 where BMBH00=?"), {SessionDeptId});
        DeptHospitalId = q.next() ? q.value(0).toString() : QString();
    }
    // For hospital 2 this gives (YYID00='2' or trim(YYID00)='0'): the hospital's own rows and
    // those marked 0. The second form is for queries that name the table a.
    DeptHospitalFilter =
        QStringLiteral(" (YYID00=") + Quoted(DeptHospitalId) + QStringLiteral(" or trim(YYID00)='0') ");
    DeptHospitalFilterA =
        QStringLiteral(" (a.YYID00=") + Quoted(DeptHospitalId) + QStringLiteral(" or trim(a.YYID00)='0') ");
}

void WriteLogoutTime()
{
    try {
        DbTransaction tx;
        // Date and time come from the database server, not from the workstation's clock.
        ExecSql(QStringLiteral(" Update XT_XTRZ00 Set TCRQ00=TO_CHAR(LOCALTIMESTAMP,'YYYYMMDD'),"
                               "TCSJ00=TO_CHAR(LOCALTIMESTAMP,'HH24:MI:SS') where LSH000=?"),
                {SessionLogSerial});
        tx.commit();
    } catch (const std::exception &) {
    }
}

void ReleaseWorkstation()
{
    // A separate transaction, so a failure here does not keep the workstation from being released.
    WriteLogoutTime();
    try {
        DbTransaction tx;
        ExecSql(QStringLiteral(" update XT_SQIPDZ set ZT0000='0' where JQBH00=?"), {WorkstationNo.trimmed()});
        tx.commit();
    } catch (const std::exception &) {
    }
    WindowStatus = QStringLiteral("3");
    // Status 2 needs both the Login.INI setting and a window in hand; otherwise 3 stays.
    if (LoginIniCKTCXG == QLatin1String("Y") && !WindowNo.isEmpty()) {
        WindowStatus = QStringLiteral("2");
        if (!WindowLeftOnExitSkipped())
            SetWindowState(WindowNo, QString(), QStringLiteral("2"));
    }
}

bool ChooseWorkstationWindow()
{
    // Has to come first, as the query below searches by WorkstationIp.
    GetLocalIP();
    bool registered = false;
    try {
        QSqlQuery q =
            His().exec(QStringLiteral(" Select JQBH00 from XT_SQIPDZ where IP0000=?"), {WorkstationIp.trimmed()});
        registered = q.next();
        // "0" stands for a workstation that is not registered, and the update further down is
        // skipped for it.
        WorkstationNo = registered ? q.value(0).toString() : QStringLiteral("0");
    } catch (const std::exception &) {
        return true;
    }

    // Read before the window is chosen, because WindowStateChangesOnEntry and
    // WindowLeftOnExitSkipped depend on the parameter.
    QString onlyRegistered;
    {
        QSqlQuery q = His().exec(
            QStringLiteral(" select NAME00,VALUE0 from XT_XTCS00 where NAME00 in ('YF_CKJRZTXG','XT_SQIPDZ')"));
        while (q.next()) {
            const QString name = q.value(0).toString().trimmed();
            const QString value = q.value(1).toString().trimmed();
            if (name == QLatin1String("YF_CKJRZTXG"))
                ParamYF_CKJRZTXG = value;
            else
                onlyRegistered = value;
        }
    }
    if (onlyRegistered == QLatin1String("Y") && !registered) {
        ShowError(QStringLiteral("本机") + WorkstationIp.trimmed() + QStringLiteral("无权在该部门操作该系统！"));
        return false;
    }

    if (WorkstationNo != QLatin1String("0")) {
        try {
            DbTransaction tx;
            // ReleaseWorkstation sets this back to 0.
            ExecSql(QStringLiteral(" update XT_SQIPDZ set ZT0000='1' where JQBH00=?"), {WorkstationNo.trimmed()});
            tx.commit();
        } catch (const std::exception &) {
        }
    }

    // Kept because the query overwrites all three; they are needed to notice a change of window
    // and to undo it.
    const QString prevNo = WindowNo;
    const QString prevName = WindowName;
    const QString prevStatus = WindowStatus;
    // An empty text cannot be cast to INTEGER in the query, so 0 takes its place.
    const QString prevKey = prevNo.isEmpty() ? QStringLiteral("0") : prevNo;
    try {
        // The default window of this workstation's Login.INI first, then the one held before,
        // then the windows of this workstation, then the free ones.
        QSqlQuery q =
            His().exec(QStringLiteral("select CKBH00,CKMC00,ZT0000 from BM_CKBM00 where BMBH00=? and FLAG00 like '%'"
                                      " order by CASE WHEN CKBH00=CAST(? AS INTEGER) THEN 0 ELSE 1 END,"
                                      "CASE WHEN CKBH00=CAST(? AS INTEGER) THEN 0 ELSE 1 END,"
                                      "CASE WHEN JQBH00=CAST(? AS INTEGER) THEN 0 ELSE 1 END,ZT0000 desc,CKBH00"),
                       {SessionDeptId, LoginIniMRCKBH.trimmed(), prevKey, WorkstationNo.trimmed()});
        if (q.next()) {
            WindowNo = q.value(0).toString();
            WindowName = q.value(1).toString();
            WindowStatus = q.value(2).toString();
        } else {
            WindowNo.clear();
            WindowName.clear();
            WindowStatus = QStringLiteral("3");
        }
    } catch (const std::exception &) {
        return true;
    }

    // From window 5 to 7 is a move, and so is from 5 to none. A first choice is not, since prevNo
    // is empty.
    const bool movedFromWindow = !prevNo.isEmpty() && prevNo != WindowNo;
    if (movedFromWindow && prevStatus == QLatin1String("0")) {
        if (!AskYesNo(QStringLiteral("请确认该窗口已退出工作！"),
                      prevName.trimmed() + QStringLiteral("可能还在工作中！"))) {
            // The user said no: the old window is put back and the choice is refused.
            WindowNo = prevNo;
            WindowName = prevName;
            WindowStatus = prevStatus;
            return false;
        }
    }
    if (WindowStateChangesOnEntry() && !WindowNo.isEmpty() && WindowStatus != QLatin1String("0")) {
        // The variable follows only when the database took the change.
        if (SetWindowState(WindowNo, WindowStatus, QStringLiteral("0")))
            WindowStatus = QStringLiteral("0");
    }
    // The window left behind is closed under the same conditions as in ReleaseWorkstation.
    if (LoginIniCKTCXG == QLatin1String("Y") && movedFromWindow && !WindowLeftOnExitSkipped())
        SetWindowState(prevNo, prevStatus, QStringLiteral("2"));
    return true;
}
