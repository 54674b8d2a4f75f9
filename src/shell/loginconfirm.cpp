// The login form's confirmation: from a checked user to a session.
#include "foundation/cardread.h"
#include "foundation/db.h"
#include "foundation/insurancelink.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/syslogin.h"
#include "shell/frmlogin.h"
#include "shell/loginsession.h"
#include "shell/passwordcheck.h"
#include "shell/sessionlog.h"
#include "shell/startup.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

void TfrmLogin::PrepareLoginSession()
{
    SyncClockWithServer();
    ReadDatabaseInstance();
    CheckSoftwareVersion(m_deptKinds);
    PrepareCardReaders();
}

bool TfrmLogin::CheckDepartment()
{
    // The text must equal an entry in full, including case; a typed part of a name gives -1 and is
    // refused.
    return cmbDept->findText(cmbDept->currentText(), Qt::MatchExactly) >= 0;
}

bool TfrmLogin::CheckSystemRights()
{
    // CheckSystemRightsFor adds its condition to this constant row, so the row comes back for the
    // login name 'super' alone. Other users need a row from the rights tables.
    return CheckSystemRightsFor(QStringLiteral(" Select '0' as XTDM00 "), edtUser->text());
}

// Fills the session's employee, department and hospital names. SessionEmployeeId must be set
// already, because LoadEmployeeNames looks the employee up by it.
void TfrmLogin::LoadSessionNames()
{
    LoadEmployeeNames();
    const int index = cmbDept->findText(cmbDept->currentText(), Qt::MatchExactly);
    if (index < 0) {
        SessionDeptName = cmbDept->count() > 0 ? cmbDept->itemText(0) : QString();
        SessionDeptId = m_deptNumbers.isEmpty() ? 0 : m_deptNumbers.first();
    } else {
        SessionDeptName = cmbDept->currentText().trimmed();
        // m_deptNumbers runs parallel to the box: entry 2 of the box has its number at index 2.
        // Sorting or filtering the box alone would put the session in the wrong department.
        SessionDeptId = m_deptNumbers.value(index);
    }
    // Only the first row is read, and the descending order puts a row with flag '1' before one
    // with '0'.
    QSqlQuery q = His().exec(QStringLiteral(" Select * From XT_YYXX00 where flag00 in ('0','1') order by flag00 desc"));
    if (q.next()) {
        HospitalFullName = q.value(QStringLiteral("YYQC00")).toString();
        HospitalId = q.value(QStringLiteral("YYID00")).toString();
        HospitalShortName = q.value(QStringLiteral("YYJC00")).toString();
    } else {
        HospitalFullName = QStringLiteral("澄岭省医院管理系统");
        HospitalShortName = HospitalFullName;
        HospitalId = QStringLiteral("770001");
    }
    SendCallBoard(QStringLiteral("0"), QString());
}

void TfrmLogin::BtnOKClick()
{
    if (m_finished)
        return;
    // Cleared first, so every early return below leaves the login marked as not done; it turns
    // true only just before the form closes.
    LoginSucceeded = false;
    if (edtUser->text().trimmed().isEmpty()) {
        Label8->setText(QStringLiteral("请输入用户名（胸卡号）！"));
        return;
    }
    // Confirming without a finished user check runs the password box's exit handler here. That
    // handler may also end the form or the program, hence the three conditions after it.
    if (!m_deptReady) {
        edtPasswd->setFocus();
        edtPasswdExit();
        // Only a user whose check has just succeeded goes on; the box may still hold
        // the stores of an earlier user.
        if (!m_deptReady || m_finished || TerminateRequested)
            return;
    }
    if (cmbDept->currentText().trimmed().isEmpty() && SystemCode != QLatin1String("6")) {
        edtUser->setFocus();
        edtUser->selectAll();
        return;
    }
    try {
        if (!CheckDepartment()) {
            Label8->setText(QStringLiteral("请选择正确的部门！"));
            return;
        }
        if (!CheckSystemRights()) {
            Label8->setText(QStringLiteral("该员工无权操作该系统！"));
            return;
        }
        // The names are loaded only after the department and the rights have passed, and before
        // the login log is written.
        LoadSessionNames();
        WriteLoginLog();
        if (TerminateRequested)
            return;
        if (!ChooseWorkstationWindow())
            return;
        if (HospitalMissing(DeptHospitalId)) {
            ShowMessageBox(QStringLiteral("警告"),
                           QStringLiteral("您所登录科室的医院ID：(") + DeptHospitalId +
                               QStringLiteral(")不在系统中\r\n请联系管理员检查科室是否维护错误！"),
                           1);
            RequestTerminate();
            return;
        }
        // The parameter cache is rebuilt for the current SystemCode, so values read for an earlier
        // session are not carried over.
        delete ParamCache;
        ParamCache = new Tparameter(SystemCode);
        LoginSucceeded = true;
        finish(QDialog::Accepted);
    } catch (const std::exception &e) {
        // An exception from any step is shown as a message, and the form stays open for another
        // try.
        ShowHandlerError(e);
    }
}
