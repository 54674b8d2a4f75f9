#pragma once
// Changing the login password, the second password or the IC-card password of the
// session's user, after the old one was given.
#include "foundation/passwordstore.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmChangePasswd : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmChangePasswd(QWidget *parent = nullptr);

    void FormShow();
    void btnYesClick();
    void BtnCancelClick();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLineEdit *edtOldPasswd;
    QLineEdit *edtNewPasswd;
    QLineEdit *edtAgainPasswd;
    QRadioButton *RBtnDLMM;
    QRadioButton *RBtnPWD2;
    QPushButton *btnYes;
    QPushButton *BtnCancel;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
};

void ShowChangePassword();

// Stores the employee's new password of the kind, hashed, and commits it, telling the user
// either way; a failure is rolled back. True when the password was changed.
bool SaveChangedPassword(PasswordKind kind, int employeeId, const QString &password);
