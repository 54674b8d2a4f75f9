#pragma once
// What the login form and the logout dialog share: the stores a user may log
// into, the check of the user's rights to the system, the session's names, and
// the behaviour of their user, password and store boxes.
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QEvent;
class QLineEdit;
class QObject;

struct LoginDepartments {
    QStringList names;
    QList<int> numbers;
};

// The stores open to the login name (upper-cased) for the department kinds of the
// system (one character each), narrowed by Login.INI; without kinds, the user's own department.
LoginDepartments LoadLoginDepartments(const QString &loginUpper, const QString &deptKinds);
// Whether the user holds the system through a group or a module right. firstSelect is the
// caller's select of the "super" row ("Select '0' as XTDM00" or "Select '00' as XTDM00").
bool CheckSystemRightsFor(const QString &firstSelect, const QString &loginName);
// SessionEmployeeName and SessionBadgeNo of SessionEmployeeId.
void LoadEmployeeNames();
// The first field of the first row as text; empty without a row, "-1" when the query fails.
QString QueryFirstValue(const QString &sql, const QVariantList &params = {});
// The department kinds of the system as recorded for it.
QString LoadDepartmentKinds();
// True only when no hospital of that id is recorded; a failed count does not refuse the login.
bool HospitalMissing(const QString &hospitalId);

// Fills the store box with LoadLoginDepartments, selects the first and returns the stores' numbers.
QList<int> FillDepartmentBox(QComboBox *box, const QString &loginUpper, const QString &deptKinds);
// Counts a typed password: on the sixth the user is told and true returned, and the caller ends the program.
bool LoginAttemptsExhausted(const QString &password, int &attempts);
// What may be typed: letters and digits as the name; printable ASCII without blank, quotes
// and backslash as the password.
void LimitLoginBoxes(QLineEdit *user, QLineEdit *passwd);
// A card login fixes the name from the card: the user box is then read-only and looks it.
void SetUserBoxEditable(QLineEdit *user, bool editable);

// Checks the typed login: on the open connection once one is made, else by logging in and connecting.
// The employee number, or the negative code of what was wrong.
// The check of a login name the card reader has just read: in the card-only mode the
// card stands for the password.
int CheckCardLogin(bool connected, const QString &login, const QString &password);
int CheckTypedLogin(bool connected, const QString &login, const QString &password);

enum class LoginBoxExit { None, User, Password };
// Which box a focus event leaves, as its exit handler needs to know. Only a move to another
// control of the form counts, not another window taking the focus. The password box counts
// once per visit: passwdHasFocus marks the visit, and Enter clears it when it runs the exit itself.
LoginBoxExit LoginBoxLeft(const QObject *watched, const QEvent *e, const QObject *user, const QObject *passwd,
                          bool &passwdHasFocus);
// Runs the form's edtUserExit or edtPasswdExit for the box a focus event leaves (see LoginBoxLeft).
template <class Form> void RunLoginBoxExit(Form &form, const QObject *watched, const QEvent *e, bool &passwdHasFocus)
{
    switch (LoginBoxLeft(watched, e, form.edtUser, form.edtPasswd, passwdHasFocus)) {
    case LoginBoxExit::User:
        form.edtUserExit();
        break;
    case LoginBoxExit::Password:
        form.edtPasswdExit();
        break;
    case LoginBoxExit::None:
        break;
    }
}

#include <exception>
// An unexpected failure inside a handler, shown the way the program shows any error box.
void ShowHandlerError(const std::exception &e);
