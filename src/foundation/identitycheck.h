#pragma once
// Confirming the person who takes a step (a receiver, a confirmer) by login name
// and password, and the password rule for every login name that somebody typed.
#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SqlSession;

// The identity dialog's answer: "Y" confirmed, "N" otherwise.
inline QString UserCheckAnswer = QStringLiteral("N");

class TfrmYF_UserCheck : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYF_UserCheck(QWidget *parent = nullptr);

    void FormActivate();
    void BtnConfirmClick();
    void BtnCancelClick();

    QGroupBox *GroupBox1;
    QLabel *LbUser;
    QLabel *LbPasswd;
    QLineEdit *EdtUser;
    QLineEdit *EdtPasswd;
    QPushButton *BtnConfirm;
    QPushButton *BtnCancel;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};

// The receiver password dialog's answer: "Y" confirmed, "N" cancelled.
inline QString IdentityCheckResult = QStringLiteral("N");

// Asks the receiver named on a document for the password only; the caller knows who it is.
class TfrmYF_JLRCheck : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYF_JLRCheck(QWidget *parent = nullptr);

    void BtnConfirmClick();
    void BtnCancelClick();

    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLineEdit *EdtPasswd;
    QPushButton *BtnConfirm;
    QPushButton *BtnCancel;

protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};

// Shows the receiver password dialog; true when the password typed is that of the active
// employee with the badge number. A wrong password shows "密码不对!"; a cancelled dialog
// returns false silently.
bool CheckReceiverPassword(const QString &caption, const QString &badge);

// Shows the identity dialog; true with the person's employee number and name when the
// login name and password belong to an employee allowed in the department ("0": any).
// Refusals are shown here; a cancelled dialog returns false silently.
bool CheckUserIdentity(const QString &caption, const QString &userLabel, const QString &dept, int &employeeNo,
                       QString &name);

// VerifyUserLogin for a login name that was typed rather than read from a card: the
// card-only login mode proves nobody without a card, so the password must match there too.
int VerifyTypedLogin(SqlSession &session, const QString &systemCode, const QString &loginName, const QString &password);
// LoginAndConnect with the same rule; a refused password closes the main connection again.
int LoginAndConnectTyped(const QString &systemCode, const QString &caption, const QString &loginName,
                         const QString &password);
