#pragma once
// Switching the user (mode 1) and locking the running program (mode 0): the
// dialog is left only by a successful login, which starts a new session row.
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class QTimer;

class TfrmLogout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogout(QWidget *parent = nullptr);

    // 1 switch user, 0 lock.
    int Tag = 1;

    void FormShow();
    bool FormCloseQuery();
    void edtUserExit();
    void edtPasswdExit();
    void btnOKClick();
    void btnZXClick();
    void btnExitClick();
    // The card reader's step while the login name box is empty (card login modes).
    void CardStep();
    QTimer *TimerCheckIC = nullptr;

    int attempts() const { return m_attempts; }
    bool deptListReady() const { return m_deptReady; }
    const QList<int> &deptNumbers() const { return m_deptNumbers; }

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLineEdit *edtUser;
    QLineEdit *edtPasswd;
    QComboBox *cmbDept;
    QPushButton *btnOK;
    QPushButton *btnExit;
    QPushButton *btnZX;

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void switchUserLayout();

    int m_attempts = 0;
    bool m_connected = false;
    bool m_deptReady = false;
    bool m_passwdHasFocus = false;
    bool m_succeeded = false;
    bool m_nameFromCard = false;
    QString m_deptKinds;
    QList<int> m_deptNumbers;
};

// Shows the dialog in the given mode and returns the mode.
int ShowLogoutDialog(int mode);
