#pragma once
// Whether the user's password is still valid (with the dialog that sets a new one
// when it is not), and the checks of the database's and the program's versions.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The program's own version and the database versions it runs on.
inline const QString ProgramVersion = QStringLiteral("05.00.151216.000");
inline const QString AcceptedDatabaseVersions = QStringLiteral("(03.00,05.00).151216");

inline bool PasswordConfirmed = false;
inline int ConfirmPasswordMode = 0;

// True when start-up may go on: no validity period, a password confirmed within it,
// or a new password set in the dialog. Throws when the period or the date is not readable.
bool CheckPasswordValidity();
// Shows the password dialog in the given mode (1: new password) and frees it.
void ShowConfirmPassword(int mode);

// Ends the program when the database's version is not one this program runs on.
void CheckDatabaseVersion();
// CheckDatabaseVersion, then the program's version against the one recorded for the system;
// deptKinds receives the department kinds that may log in to the system.
void CheckSoftwareVersion(QString &deptKinds);
// The n-th (1-based) item of a separated list; the last item when n exceeds the count.
QString ListItem(const QString &text, const QString &separator, int n);

class TFrmConfirmpasswd : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmConfirmpasswd(QWidget *parent = nullptr);

    void FormActivate();
    void ChangeExpiredPassword();
    void Button2Click();

    QWidget *TabSheet2;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLineEdit *edtNewPasswd;
    QLineEdit *edtAgainPasswd;
    QPushButton *Button1;
    QPushButton *Button2;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};
