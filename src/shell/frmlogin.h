#pragma once
// The login form: login name and password, the check against the database, the
// stores the user may work in, and OK that turns the checked user into a session.
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormShow();
    void FormKeyDown(int key);
    bool FormCloseQuery();
    void edtUserExit();
    void edtPasswdExit();
    void cmbDeptKeyDown(int key);
    void BtnOKClick();
    void btnExitClick();
    void Timer1Timer();
    // The card reader's step: reads an employee card and puts its login name in the box.
    void TimerCheckICTimer();
    void CardLoginStep();

    // The session set-up that follows a successful check, and the parts of OK.
    void PrepareLoginSession();
    bool CheckDepartment();
    bool CheckSystemRights();
    void LoadSessionNames();

    int attempts() const { return m_attempts; }
    bool connected() const { return m_connected; }
    bool deptListReady() const { return m_deptReady; }
    const QString &deptKinds() const { return m_deptKinds; }
    const QList<int> &deptNumbers() const { return m_deptNumbers; }

    QLabel *Image2;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    QLabel *Label7;
    QLabel *Label8;
    QLineEdit *edtUser;
    QLineEdit *edtPasswd;
    QComboBox *cmbDept;
    QPushButton *btnOK;
    QPushButton *btnExit;
    QTimer *Timer1;
    QTimer *TimerCheckIC;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void enterPressed(QWidget *control);
    void showCheckResult(int result);
    void finish(int result);
    void queueOK();

    int m_attempts = 0;
    bool m_connected = false;
    bool m_deptReady = false;
    bool m_finished = false;
    bool m_passwdHasFocus = false;
    // The login name in the box is the one the card just read (card-only login may apply).
    bool m_nameFromCard = false;
    int m_colourStep = 0;
    QString m_deptKinds;
    QList<int> m_deptNumbers;
};
