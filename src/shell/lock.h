#pragma once
// The lock screen: the session stays as it is, and only the logged-in user's
// password opens the program again.
#include <QDialog>

class QLabel;
class QLineEdit;

class TfrmLock : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLock(QWidget *parent = nullptr);

    // Enter in the password box: closes on the user's password, else "密码错误！".
    void edtPasswdEnter();
    // Whether the typed password is the session user's.
    bool PasswordIsUsers();

    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *edtUser;
    QLineEdit *edtPasswd;

protected:
    void reject() override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool m_unlocked = false;
    // The password in the box was refused and has not been changed since.
    bool m_refused = false;
};

void ShowLockScreen();
