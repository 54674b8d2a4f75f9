/*
 * Confirms who a person is, by a dialog asking for name and password or by an employee card, and
 * applies the password rule to typed login names. The dialogs verify nothing themselves: they
 * answer through the globals UserCheckAnswer and IdentityCheckResult, which the calling function
 * sets to "N" before ShowModal and reads afterwards. The typed text then goes through
 * VerifyTypedLogin, which shares its extra password comparison for login mode "2" with
 * LoginAndConnectTyped. Results travel as one integer: a positive employee number, or zero or less
 * for a refusal.
 */
#include "foundation/identitycheck.h"
#include "foundation/screenhost.h"

#include "foundation/cardread.h"
#include "foundation/credentials.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <memory>

TfrmYF_UserCheck::TfrmYF_UserCheck(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYF_UserCheck"));
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    LbUser = new QLabel(QStringLiteral("领药人"), GroupBox1);
    LbUser->setObjectName(QStringLiteral("LbUser"));
    LbPasswd = new QLabel(QStringLiteral("口  令"), GroupBox1);
    EdtUser = new QLineEdit(GroupBox1);
    EdtUser->setObjectName(QStringLiteral("EdtUser"));
    EdtPasswd = new QLineEdit(GroupBox1);
    EdtPasswd->setObjectName(QStringLiteral("EdtPasswd"));
    EdtPasswd->setEchoMode(QLineEdit::Password);
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return would then
    // press one of them; here eventFilter decides what Return does.
    for (QPushButton *b : {BtnConfirm, BtnCancel})
        b->setAutoDefault(false);

    auto *grid = new QGridLayout(GroupBox1);
    grid->addWidget(LbUser, 0, 0);
    grid->addWidget(EdtUser, 0, 1);
    grid->addWidget(LbPasswd, 1, 0);
    grid->addWidget(EdtPasswd, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto *root = new QVBoxLayout(this);
    root->addWidget(GroupBox1);
    root->addLayout(buttons);

    // The dialog sees the keys of both edits before the edits do.
    EdtUser->installEventFilter(this);
    EdtPasswd->installEventFilter(this);
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYF_UserCheck::BtnConfirmClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmYF_UserCheck::BtnCancelClick);
}

// Runs at each show, so that a dialog shown again does not keep the last name and password.
void TfrmYF_UserCheck::FormActivate()
{
    EdtUser->clear();
    EdtPasswd->clear();
    EdtUser->setFocus();
}

void TfrmYF_UserCheck::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

// Also called by eventFilter for Return in the password field. "Y" says only that the user
// confirmed; CheckUserIdentity does the checking after the dialog has closed.
void TfrmYF_UserCheck::BtnConfirmClick()
{
    UserCheckAnswer = QStringLiteral("Y");
    accept();
}

// Esc and the window's close button go straight to reject() without passing here; the answer is
// then the "N" that CheckUserIdentity set beforehand.
void TfrmYF_UserCheck::BtnCancelClick()
{
    UserCheckAnswer = QStringLiteral("N");
    reject();
}

bool TfrmYF_UserCheck::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EdtUser)
                EdtPasswd->setFocus();
            else if (watched == EdtPasswd)
                BtnConfirmClick();
            // Return is used up in either field, so neither the edit nor the dialog handles it a
            // second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

TfrmYF_JLRCheck::TfrmYF_JLRCheck(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYF_JLRCheck"));
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("请输入经领人密码："), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    EdtPasswd = new QLineEdit(GroupBox1);
    EdtPasswd->setObjectName(QStringLiteral("EdtPasswd"));
    EdtPasswd->setEchoMode(QLineEdit::Password);
    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton *b : {BtnConfirm, BtnCancel})
        b->setAutoDefault(false);

    auto *box = new QVBoxLayout(GroupBox1);
    box->addWidget(Label1);
    box->addWidget(EdtPasswd);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);
    auto *root = new QVBoxLayout(this);
    root->addWidget(GroupBox1);
    root->addLayout(buttons);
    // Has to follow the layouts, because the size hint is computed from them.
    setFixedSize(sizeHint());

    EdtPasswd->installEventFilter(this);
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmYF_JLRCheck::BtnConfirmClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmYF_JLRCheck::BtnCancelClick);
}

void TfrmYF_JLRCheck::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Centres the dialog on the parent's top-level window. With that window's centre at (800, 500)
    // and a dialog of 300 by 120, rect().center() is (149, 59) and the dialog moves to (651, 441).
    // Without a parent the position is left alone.
    if (QWidget *host = parentWidget())
        move(host->window()->geometry().center() - rect().center());
    EdtPasswd->setFocus();
}

void TfrmYF_JLRCheck::BtnConfirmClick()
{
    IdentityCheckResult = QStringLiteral("Y");
    accept();
}

// The "N" is set in reject(), which all ways of cancelling share.
void TfrmYF_JLRCheck::BtnCancelClick()
{
    reject();
}

// Esc and the window's close button count as 取消.
void TfrmYF_JLRCheck::reject()
{
    IdentityCheckResult = QStringLiteral("N");
    QDialog::reject();
}

bool TfrmYF_JLRCheck::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == EdtPasswd && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnConfirmClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

namespace {

QString LoginMode(SqlSession &s, const QString &systemCode)
{
    try {
        QSqlQuery q = s.exec(QStringLiteral("select DLFS00 from XT_YYXT00 where XTDM00=?"), {systemCode});
        // Trimmed, so that a value padded with blanks still equals the "2" that RequirePassword
        // compares with.
        return q.next() ? q.value(0).toString().trimmed() : QString();
    } catch (const DbError &) {
        return QString();
    }
}

// Compares a typed password with the employee's record, which can hold it in two forms: a hash in
// YHKL00 or an older encoded text in DLMM00. An employee number without a record counts as no
// match.
bool PasswordMatches(SqlSession &s, int employeeNo, const QString &password)
{
    QSqlQuery q = s.exec(QStringLiteral("select YHKL00,DLMM00 from BM_YGBM00 where YGBH00=?"), {employeeNo});
    if (!q.next())
        return false;
    const QString hash = q.value(0).toString().trimmed();
    // A filled YHKL00 decides alone, even if DLMM00 holds something too. The employee number goes
    // into the hash, so the same password gives the right value only together with the right
    // employee.
    if (!hash.isEmpty())
        return HashPasswordText(employeeNo, password).trimmed() == hash;
    const QString old = q.value(1).toString().trimmed();
    // The old form of an empty password is recognised by comparison and not decoded; it stands for
    // an empty expected text.
    const QString expected =
        old == QString::fromLatin1(OldFormOfEmptyPassword()) ? QString() : DecodeOldPasswordText(old);
    // Blanks around the password do not count in the old form: " abc " typed matches a decoded
    // "abc".
    return expected.trimmed() == password.trimmed();
}

// The card-only mode answers with the employee number without looking at the password.
int RequirePassword(SqlSession &s, const QString &systemCode, int result, const QString &password)
{
    // A refusal is handed on unchanged, so the caller still sees its original code.
    if (result <= 0 || LoginMode(s, systemCode) != QLatin1String("2"))
        return result;
    // For result 57 in mode "2", the right password gives 57 and a wrong one -4, which callers
    // read as a refusal because it is not positive.
    return PasswordMatches(s, result, password) ? result : -4;
}

} // namespace

int VerifyTypedLogin(SqlSession &session, const QString &systemCode, const QString &loginName, const QString &password)
{
    // A refused login closes the main connection; the next check opens it again with the
    // account it had, as a query on a closed database always did.
    QSqlDatabase db = session.database();
    // The test for a user name leaves out a connection that was never given an account.
    if (db.isValid() && !db.isOpen() && !db.userName().isEmpty())
        db.open();
    // VerifyUserLogin runs first, as an argument; RequirePassword then works on the number or
    // refusal code it returned.
    return RequirePassword(session, systemCode, VerifyUserLogin(session, systemCode, loginName, password), password);
}

int LoginAndConnectTyped(const QString &systemCode, const QString &caption, const QString &loginName,
                         const QString &password)
{
    const int r = LoginAndConnect(systemCode, caption, loginName, password);
    if (r <= 0 || !frmDB)
        return r;
    const int checked = RequirePassword(frmDB->his(), systemCode, r, password);
    // r is positive here, so the two differ exactly when the password failed and -4 came back.
    if (checked != r) {
        // A QSqlDatabase is a handle on a shared connection: closing this copy closes the
        // connection for its other users as well.
        QSqlDatabase db = frmDB->dbHis();
        db.close();
    }
    return checked;
}

// The card way: the employee card read stands for name and password.
static bool CheckCardIdentity(const QString &dept, int &employeeNo, QString &name)
{
    QString number, kmh, patient;
    // The read gets employeeNo itself to fill, so the number may already be changed when a later
    // check refuses; callers may rely on it only after true.
    if (!ReadCardLogin(QStringLiteral("0"), number, employeeNo, kmh, patient))
        return false;
    const QString refused = QStringLiteral("对不起，您的权限不够!");
    SqlSession &his = His();
    // With the parameter at "1", a row in the view gives the right to the department. Otherwise
    // the department in the employee's own record has to equal dept, which is tested further down.
    if (ParamYK_SFYZQXSZFS == QLatin1String("1")) {
        QSqlQuery right = his.exec(QStringLiteral("Select BMBH00,YGBH00 from VW_XT_YHBMQX where YGBH00=? and"
                                                  " BMBH00::text=?"),
                                   {employeeNo, dept});
        if (!right.next()) {
            ShowError(refused);
            return false;
        }
    }
    QSqlQuery q =
        his.exec(QStringLiteral("SELECT BMBH00,ZWXM00 FROM BM_YGBM00 WHERE CZBZ00<>'2' AND YGBH00=?"), {employeeNo});
    const bool found = q.next();
    // Two refusals in one: no usable employee record, or, when the view was not asked, a record of
    // another department. Both sides are trimmed, so "12 " in the record equals dept "12".
    if (!found || (ParamYK_SFYZQXSZFS != QLatin1String("1") && q.value(0).toString().trimmed() != dept.trimmed())) {
        ShowError(refused);
        return false;
    }
    name = q.value(1).toString();
    return true;
}

bool CheckUserIdentity(const QString &caption, const QString &userLabel, const QString &dept, int &employeeNo,
                       QString &name)
{
    // A card login shows no dialog, so caption and userLabel are not used then.
    if (LoginIniLoginType == QLatin1String("IC"))
        return CheckCardIdentity(dept, employeeNo, name);
    auto dlg = std::make_unique<TfrmYF_UserCheck>(HostWindow());
    dlg->setWindowTitle(caption);
    dlg->LbUser->setText(userLabel);
    // The global keeps the answer of the previous dialog, and Esc sets none; without this reset an
    // old "Y" could count as a confirmation.
    UserCheckAnswer = QStringLiteral("N");
    ShowModal(dlg.get());
    if (UserCheckAnswer != QLatin1String("Y"))
        return false;
    // Upper case, because the queries compare with UPPER(XKH000): "ab12" typed finds a record
    // stored as "Ab12".
    const QString loginName = dlg->EdtUser->text().trimmed().toUpper();
    const QString password = dlg->EdtPasswd->text().trimmed();
    const QString refused = QStringLiteral("对不起，您的权限不够!");

    SqlSession &his = His();
    QSqlQuery q;
    // Three ways to tie the person to the department: the view decides and the employee is then
    // read without a department; dept "0" asks for no department; any other dept must be the one
    // in the employee's record. All three leave q with the number and name, or with no row.
    if (ParamYK_SFYZQXSZFS == QLatin1String("1")) {
        QSqlQuery right = his.exec(QStringLiteral("Select BMBH00,XKH000 from VW_XT_YHBMQX where "
                                                  "  UPPER(XKH000)=? and BMBH00=?"),
                                   {loginName, dept});
        if (!right.next()) {
            ShowError(refused);
            return false;
        }
        q = his.exec(QStringLiteral("Select YGBH00,ZWXM00 from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00<>'2'"),
                     {loginName});
    } else if (dept == QLatin1String("0")) {
        q = his.exec(QStringLiteral("Select YGBH00,ZWXM00 from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00<>'2'"),
                     {loginName});
    } else {
        q = his.exec(QStringLiteral("Select YGBH00,ZWXM00 from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00<>'2'"
                                    " and BMBH00=?"),
                     {loginName, dept});
    }
    if (!q.next()) {
        ShowError(refused);
        return false;
    }
    const int ygbh = q.value(0).toInt();
    const QString zwxm = q.value(1).toString();
    // The login must answer with the very employee found above. If the record says 57, then -4 or
    // another employee's number both count as a wrong password.
    if (VerifyTypedLogin(his, SystemCode, loginName, password) != ygbh) {
        ShowError(QStringLiteral("密码不对!"));
        return false;
    }
    // In the typed way the caller's variables are written only here, after all checks have passed.
    employeeNo = ygbh;
    name = zwxm;
    return true;
}

bool CheckReceiverPassword(const QString &caption, const QString &badge)
{
    auto dlg = std::make_unique<TfrmYF_JLRCheck>(HostWindow());
    dlg->setWindowTitle(caption);
    IdentityCheckResult = QStringLiteral("N");
    ShowModal(dlg.get());
    if (IdentityCheckResult != QLatin1String("Y"))
        return false;
    const QString password = dlg->EdtPasswd->text().trimmed();
    // The badge takes the place of a typed login name and gets the same trimming and upper case.
    const QString loginName = badge.trimmed().toUpper();
    SqlSession &his = His();
    QSqlQuery q =
        his.exec(QStringLiteral("Select YGBH00 from BM_YGBM00 where UPPER(XKH000)=? and CZBZ00<>'2'"), {loginName});
    // The badge comes from the document, not from a card: the password must match in
    // every login mode.
    if (!q.next() || VerifyTypedLogin(his, SystemCode, loginName, password) != q.value(0).toInt()) {
        ShowWarning(QStringLiteral("密码不对!"));
        return false;
    }
    return true;
}
