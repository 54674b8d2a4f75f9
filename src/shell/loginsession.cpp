/*
 * Gives the login screens their shared database queries and input box rules. LoadDepartmentKinds
 * reads which kinds of department the system accepts, and LoadLoginDepartments turns that text
 * into the list that FillDepartmentBox shows. The login checks choose between an open connection
 * and a new one, and CheckSystemRightsFor tests the right to the system. Most of the queries
 * depend on SystemCode or on session and login settings held elsewhere, so these must be set
 * before the calls.
 */
#include "shell/loginsession.h"

#include "foundation/db.h"
#include "foundation/identitycheck.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/syslogin.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlQuery>

QString QueryFirstValue(const QString &sql, const QVariantList &params)
{
    return QueryValue(sql, params);
}

QString LoadDepartmentKinds()
{
    QSqlQuery q = His().exec(QStringLiteral(" Select BBXH00,BMXZ00 from XT_YYXT00 where XTDM00=?"), {SystemCode});
    // Without a row the result is empty, which makes LoadLoginDepartments fall back to the
    // employee's own department.
    return q.next() ? q.value(1).toString().trimmed() : QString();
}

bool HospitalMissing(const QString &hospitalId)
{
    return QueryFirstValue(QStringLiteral("SELECT COUNT(1) FROM XT_YYXX00 WHERE YYID00 IN (?) "), {hospitalId}) ==
           QLatin1String("0");
}

// The SQL grows piece by piece and its placeholders are bound by position, so each value must be
// appended in the same order as its question mark. With kinds "12" and no further limits, the
// values are system, login, "1", "2", system, login. The login name must come in upper case, since
// it is compared with Upper(XKH000).
LoginDepartments LoadLoginDepartments(const QString &loginUpper, const QString &deptKinds)
{
    const QString user = QStringLiteral("(select YGBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=?)");
    QString sql = QStringLiteral(" Select a.BMMC00,a.BMBH00 from BM_BMBM00 a  ");
    QVariantList params;
    const bool withKinds = !deptKinds.isEmpty();
    if (withKinds) {
        sql += QStringLiteral(",(Select BMBH00,PLXH00 from VW_XT_YHBMQX where XTDM00=? and YGBH00=") + user +
               QStringLiteral(") b");
        params << SystemCode << loginUpper;
    }
    sql += QStringLiteral(" where a.FLAG00='1'  ");
    if (withKinds) {
        QStringList marks;
        // Each character is one kind: "12" gives "?,?" and two values, not a single kind 12.
        for (const QChar kind : deptKinds) {
            marks << QStringLiteral("?");
            params << QString(kind);
        }
        sql += QStringLiteral(" and a.BMBH00=b.BMBH00  and  a.BMXZ00 in (") + marks.join(QLatin1Char(',')) +
               QLatin1Char(')');
        if (!LoginIniXZDLBM.isEmpty()) {
            sql += QStringLiteral(" and a.BMBH00=?");
            params << LoginIniXZDLBM.trimmed();
        }
        sql += QStringLiteral(" and a.BMBH00 in (Select BMBH00 from VW_XT_YHBMQX where XTDM00=? and YGBH00=") + user +
               QLatin1Char(')');
        params << SystemCode << loginUpper;
        // "0" stands for no limit; any other value narrows the list to that one department number.
        if (LoginIniDeptOnly != QLatin1String("0")) {
            sql += QStringLiteral(" and a.BMBH00 =?");
            params << LoginIniDeptOnly;
        }
    } else {
        sql += QStringLiteral(" and a.BMBH00=(select BMBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=?)");
        params << loginUpper;
    }
    if (!LoginIniYYID00.isEmpty()) {
        sql += QStringLiteral(" AND a.YYID00=? ");
        params << LoginIniYYID00;
    }
    // PLXH00 comes from subquery b, which is joined only when there are kinds, so the other branch
    // must not sort by it.
    sql += withKinds ? QStringLiteral(" order by b.PLXH00,a.BH0000") : QStringLiteral(" order by a.BH0000");

    LoginDepartments out;
    QSqlQuery q = His().exec(sql, params);
    while (q.next()) {
        out.names << q.value(0).toString();
        out.numbers << q.value(1).toInt();
    }
    return out;
}

// Any row from the union grants the right: the caller's first select for 'super', a right through
// one of the user's groups, or a right of the user's own. firstSelect must return a single column
// and have no where clause, because one is appended to it. 'super' is compared as typed, while the
// badge number is compared in upper case.
bool CheckSystemRightsFor(const QString &firstSelect, const QString &loginName)
{
    const QString user = QStringLiteral("(select YGBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=?)");
    QSqlQuery q = His().exec(
        firstSelect +
            QStringLiteral(" where ?='super' union "
                           " Select XTDM00 from XT_ZBQX00 where XTDM00=? and ZBDM00 in ("
                           " Select ZBDM00 from VW_XT_YHZB00 where YGBH00=") +
            user +
            QStringLiteral(")"
                           " union "
                           " select XTDM00 from VW_XT_YHMKQX A where XTDM00=? and "
                           " YGBH00=") +
            user,
        {loginName.trimmed(), SystemCode, loginName.trimmed().toUpper(), SystemCode, loginName.trimmed().toUpper()});
    return q.next();
}

void LoadEmployeeNames()
{
    QSqlQuery q = His().exec(QStringLiteral("select ZWXM00,XKH000 from BM_YGBM00 where YGBH00=?"), {SessionEmployeeId});
    // If no employee is found, the name and badge number keep their earlier values.
    if (q.next()) {
        SessionEmployeeName = q.value(0).toString().trimmed();
        SessionBadgeNo = q.value(1).toString().trimmed();
    }
}

int CheckTypedLogin(bool connected, const QString &login, const QString &password)
{
    // Before a connection exists, frmDB cannot be used for the check, so the other routine
    // connects and checks in one call.
    return connected ? VerifyTypedLogin(frmDB->his(), SystemCode, login, password)
                     : LoginAndConnectTyped(SystemCode, AppCaption, login, password);
}

int CheckCardLogin(bool connected, const QString &login, const QString &password)
{
    return connected ? VerifyUserLogin(frmDB->his(), SystemCode, login, password)
                     : LoginAndConnect(SystemCode, AppCaption, login, password);
}

QList<int> FillDepartmentBox(QComboBox *box, const QString &loginUpper, const QString &deptKinds)
{
    const LoginDepartments depts = LoadLoginDepartments(loginUpper, deptKinds);
    box->clear();
    box->addItems(depts.names);
    if (box->count() > 0)
        box->setCurrentIndex(0);
    // The numbers come back in the order of the box's entries, so the caller can look one up by
    // the box's index.
    return depts.numbers;
}

void LimitLoginBoxes(QLineEdit *user, QLineEdit *passwd)
{
    user->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), user));
    // Allows printable ASCII except the space, the double quote (22), the single quote (27) and
    // the backslash (5C). The star also accepts an empty text, so the box can be cleared.
    passwd->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x21\\x23-\\x26\\x28-\\x5B\\x5D-\\x7E]*")), passwd));
}

void SetUserBoxEditable(QLineEdit *user, bool editable)
{
    user->setReadOnly(!editable);
    user->setBackgroundRole(editable ? QPalette::Base : QPalette::Button);
    user->setAutoFillBackground(!editable);
}

// Tells whether a focus event means that the user has really left a login box. passwdHasFocus
// belongs to the caller and must persist between events: it is set on entering the password box
// and cleared on leaving, so a second FocusOut without a new FocusIn reports nothing.
LoginBoxExit LoginBoxLeft(const QObject *watched, const QEvent *e, const QObject *user, const QObject *passwd,
                          bool &passwdHasFocus)
{
    if (e->type() == QEvent::FocusIn) {
        if (watched == passwd)
            passwdHasFocus = true;
        return LoginBoxExit::None;
    }
    if (e->type() != QEvent::FocusOut)
        return LoginBoxExit::None;
    const Qt::FocusReason r = static_cast<const QFocusEvent *>(e)->reason();
    // Switching windows or opening a popup or menu is not leaving; the flag stays set, so the real
    // exit is still reported later.
    if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || r == Qt::MenuBarFocusReason)
        return LoginBoxExit::None;
    if (watched == user)
        return LoginBoxExit::User;
    if (watched == passwd && passwdHasFocus) {
        passwdHasFocus = false;
        return LoginBoxExit::Password;
    }
    return LoginBoxExit::None;
}

bool LoginAttemptsExhausted(const QString &password, int &attempts)
{
    // An empty password returns before the increment and is not counted. Starting from 0, the
    // first five calls with a password return false and the sixth returns true. The caller keeps
    // the counter.
    if (password.isEmpty() || ++attempts < 6)
        return false;
    ShowError(QStringLiteral("五次登录不成功,退出系统!"));
    return true;
}

void ShowHandlerError(const std::exception &e)
{
    ShowMessageBox(AppCaption, QString::fromUtf8(e.what()), 1);
}
