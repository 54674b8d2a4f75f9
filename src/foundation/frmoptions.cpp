/*
 * Builds the options dialog, fills it from the User globals and, on confirm, writes the choices
 * back twice: to the globals, which act at once, and to the employee's stored settings. The
 * constructor only creates widgets; FormShow loads their values on the first show. BtnConfirmClick
 * checks the row count, then updates the globals, then stores the setting rows in one transaction.
 * A new option therefore has to be added in four places: the constructor, FormShow, the
 * assignments to the globals and the list of rows.
 */
#include "foundation/frmoptions.h"

#include "foundation/basescreens.h"
#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/usersettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

namespace {

// The object name is set apart from the caption because the same three captions recur in three
// groups; only the name, such as ckBoxXY or ckBoxXY_CK, tells those boxes apart.
QCheckBox *check(const QString &caption, const char *name, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The layout installs itself on the box through its parent argument, so callers can reach it with
// layout() and add widgets from left to right.
QGroupBox *group(const QString &title, QWidget *parent)
{
    auto *g = new QGroupBox(title, parent);
    new QHBoxLayout(g);
    return g;
}

// Gives the text form in which the tick boxes are kept in globals and rows. FormShow compares with
// the same "Y", so both ends must change together.
QString yn(const QCheckBox *c)
{
    return c->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace

// Leaves the boxes unticked and the lists at their defaults; the user's values arrive later in
// FormShow. The widgets and layouts created here end up owned by the dialog through their Qt
// parents.
TfrmOptions::TfrmOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("选项"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ApplyFormDefaults(this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The page has no parent yet; addTab hands it to the tab widget, which then owns it.
    auto *page = new QWidget;
    PageControl1->addTab(page, QStringLiteral("用户参数"));
    auto *pl = new QVBoxLayout(page);

    QGroupBox *gInput = group(QStringLiteral("输入法设置"), page);
    gInput->layout()->addWidget(new QLabel(QStringLiteral("汉字输入法"), gInput));
    CmbInputMethod = new QComboBox(gInput);
    CmbInputMethod->setObjectName(QStringLiteral("CmbInputMethod"));
    gInput->layout()->addWidget(CmbInputMethod);
    pl->addWidget(gInput);

    auto *gHint = new QGroupBox(QStringLiteral("辅助输入法设置"), page);
    auto *hl = new QGridLayout(gHint);
    hl->addWidget(new QLabel(QStringLiteral("查询方式"), gHint), 0, 0);
    CmbInputHint = new TExpandComboBox(gHint);
    CmbInputHint->setObjectName(QStringLiteral("CmbInputHint"));
    // The order of these items is part of the program's logic: FormShow and BtnConfirmClick cast
    // between the index and TSRMValue, so the third item, index 2, stands for the enum value 2.
    // Reordering the list would change what the user selects.
    CmbInputHint->addItems(
        {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("拼音首码"), QStringLiteral("五笔首码")});
    // These values run parallel to the four captions above and have to keep the same order and
    // number.
    CmbInputHint->SetValues(
        {QStringLiteral("svBM"), QStringLiteral("svMC"), QStringLiteral("svPYM"), QStringLiteral("svWBM")});
    hl->addWidget(CmbInputHint, 0, 1);
    hl->addWidget(new QLabel(QStringLiteral("匹配方向"), gHint), 0, 2);
    CmbPPFX = new QComboBox(gHint);
    CmbPPFX->setObjectName(QStringLiteral("CmbPPFX"));
    // The index is cast to and from TPPFXValue, so this order is bound to the enum in the same way
    // as the query field list.
    CmbPPFX->addItems({QStringLiteral("向后模糊匹配"), QStringLiteral("前后模糊匹配")});
    hl->addWidget(CmbPPFX, 0, 3);
    hl->addWidget(new QLabel(QStringLiteral("返回记录数"), gHint), 1, 0);
    EditRecNum = new TUserMaskEdit(gHint);
    EditRecNum->setObjectName(QStringLiteral("EditRecNum"));
    EditRecNum->SetUserMaskType(uvInt);
    EditRecNum->SetMaxLength(6);
    // A starting text only; FormShow replaces it with UserHintRows.
    EditRecNum->setText(QStringLiteral("30"));
    hl->addWidget(EditRecNum, 1, 1);
    UpDown1 = new QWidget(gHint);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    auto *ud = new QVBoxLayout(UpDown1);
    ud->setContentsMargins(0, 0, 0, 0);
    ud->setSpacing(0);
    UpDownUp = new QToolButton(UpDown1);
    UpDownUp->setArrowType(Qt::UpArrow);
    UpDownDown = new QToolButton(UpDown1);
    UpDownDown->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {UpDownUp, UpDownDown}) {
        // With auto-repeat, a button held down keeps emitting clicked, so the count runs on until
        // it is released.
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        ud->addWidget(b);
    }
    connect(UpDownUp, &QToolButton::clicked, this, [this] { stepRecNum(1); });
    connect(UpDownDown, &QToolButton::clicked, this, [this] { stepRecNum(-1); });
    hl->addWidget(UpDown1, 1, 2, Qt::AlignLeft);
    pl->addWidget(gHint);

    QGroupBox *gIn = group(QStringLiteral("入库统计类别设置"), page);
    ckBoxXY = check(QStringLiteral("西药"), "ckBoxXY", gIn);
    ckBoxZCY = check(QStringLiteral("中成药"), "ckBoxZCY", gIn);
    ckBoxCY = check(QStringLiteral("中草药"), "ckBoxCY", gIn);
    for (QCheckBox *c : {ckBoxXY, ckBoxZCY, ckBoxCY})
        gIn->layout()->addWidget(c);
    pl->addWidget(gIn);

    QGroupBox *gOut = group(QStringLiteral("出库统计类别设置"), page);
    ckBoxXY_CK = check(QStringLiteral("西药"), "ckBoxXY_CK", gOut);
    ckBoxZCY_CK = check(QStringLiteral("中成药"), "ckBoxZCY_CK", gOut);
    ckBoxCY_CK = check(QStringLiteral("中草药"), "ckBoxCY_CK", gOut);
    for (QCheckBox *c : {ckBoxXY_CK, ckBoxZCY_CK, ckBoxCY_CK})
        gOut->layout()->addWidget(c);
    pl->addWidget(gOut);

    QGroupBox *gInOut = group(QStringLiteral("进、出、存统计类别设置"), page);
    ckBoxXY_RCK = check(QStringLiteral("西药"), "ckBoxXY_RCK", gInOut);
    ckBoxZCY_RCK = check(QStringLiteral("中成药"), "ckBoxZCY_RCK", gInOut);
    ckBoxCY_RCK = check(QStringLiteral("中草药"), "ckBoxCY_RCK", gInOut);
    for (QCheckBox *c : {ckBoxXY_RCK, ckBoxZCY_RCK, ckBoxCY_RCK})
        gInOut->layout()->addWidget(c);
    pl->addWidget(gInOut);

    auto *row = new QHBoxLayout;
    QGroupBox *gPrintIn = group(QStringLiteral("入库确认打印设置"), page);
    ckBoxDYRKD = check(QStringLiteral("打印入库单"), "ckBoxDYRKD", gPrintIn);
    gPrintIn->layout()->addWidget(ckBoxDYRKD);
    QGroupBox *gColor = group(QStringLiteral("单据是否显示颜色"), page);
    CkBoxColor = check(QStringLiteral("显示颜色"), "CkBoxColor", gColor);
    gColor->layout()->addWidget(CkBoxColor);
    QGroupBox *gPrintOut = group(QStringLiteral("出库确认打印设置"), page);
    ckBoxDYCKD = check(QStringLiteral("打印出库单"), "ckBoxDYCKD", gPrintOut);
    gPrintOut->layout()->addWidget(ckBoxDYCKD);
    for (QGroupBox *g : {gPrintIn, gColor, gPrintOut})
        row->addWidget(g);
    pl->addLayout(row);

    QGroupBox *gOther = group(QStringLiteral("其他"), page);
    ckBoxGXGHDW = check(QStringLiteral("及时更新药典供货单位及生产厂家"), "ckBoxGXGHDW", gOther);
    ckBoxPFJPD = check(QStringLiteral("批发价盘点"), "ckBoxPFJPD", gOther);
    ckBoxLSRK = check(QStringLiteral("临时入库"), "ckBoxLSRK", gOther);
    for (QCheckBox *c : {ckBoxGXGHDW, ckBoxPFJPD, ckBoxLSRK})
        gOther->layout()->addWidget(c);
    pl->addWidget(gOther);

    BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnConfirm, &QPushButton::clicked, this, &TfrmOptions::BtnConfirmClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmOptions::BtnCancelClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConfirm);
    buttons->addWidget(BtnCancel);

    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    main->addLayout(buttons);

    // The list of names is read once per dialog. A platform layer has to replace the
    // InstalledInputMethods function before the dialog is constructed, otherwise the combo box
    // stays empty.
    CmbInputMethod->addItems(InstalledInputMethods());
}

// Loading is tied to the first show, so that hiding and showing the dialog again does not
// overwrite entries the user has already changed.
void TfrmOptions::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_firstShow.Run([this] { FormShow(); });
}

// Moves the row count by delta and holds the result between 0 and 10000: 0 with the down arrow
// stays 0, and a typed 999999 becomes 10000 with either arrow. These limits belong to the arrows
// alone; a number typed by hand is checked on confirm only for fitting an int.
void TfrmOptions::stepRecNum(int delta)
{
    qint64 typed = 0;
    ParseWholeNumber(EditRecNum->text(), typed);
    const int v = int(qBound(qint64(0), typed + delta, qint64(10000)));
    EditRecNum->setText(QString::number(v));
}

// Copies the globals into the widgets. It is public and can be called without the dialog being
// shown, so it marks the first-show step itself.
void TfrmOptions::FormShow()
{
    m_firstShow.Mark();
    // findText gives -1 for a name that is not in the list, which leaves the box without a
    // selection; confirming then sets UserInputMethod to an empty string.
    CmbInputMethod->setCurrentIndex(CmbInputMethod->findText(UserInputMethod));
    // A value beyond the end of the list selects nothing, and BtnConfirmClick then keeps the
    // global as it is. The match direction below follows the same rule.
    CmbInputHint->setCurrentIndex(int(UserInputField) < CmbInputHint->count() ? int(UserInputField) : -1);
    CmbPPFX->setCurrentIndex(int(UserMatchMode) < CmbPPFX->count() ? int(UserMatchMode) : -1);
    EditRecNum->setText(QString::number(UserHintRows));
    CkBoxColor->setChecked(UserRowColors);
    // Pairs each tick box with the global it shows. The pointers are only read here; the way back
    // is written out in BtnConfirmClick and must use the same pairs.
    const QList<QPair<QCheckBox *, QString *>> boxes = {
        {ckBoxDYRKD, &UserYK_SFDYRKD},     {ckBoxDYCKD, &UserYK_SFDYCKD},   {ckBoxXY, &UserYK_RKTJ_XY},
        {ckBoxZCY, &UserYK_RKTJ_ZCY},      {ckBoxCY, &UserYK_RKTJ_CY},      {ckBoxXY_CK, &UserYK_CKTJ_XY},
        {ckBoxZCY_CK, &UserYK_CKTJ_ZCY},   {ckBoxCY_CK, &UserYK_CKTJ_CY},   {ckBoxXY_RCK, &UserYK_RCKTJ_XY},
        {ckBoxZCY_RCK, &UserYK_RCKTJ_ZCY}, {ckBoxCY_RCK, &UserYK_RCKTJ_CY}, {ckBoxGXGHDW, &UserYK_GXGHDW},
        {ckBoxPFJPD, &UserYK_SFPFJPD},     {ckBoxLSRK, &UserYK_SYLSRKD}};
    // Only an exact "Y" ticks the box; an empty or other text counts as no.
    for (const auto &[box, global] : boxes)
        box->setChecked(*global == QLatin1String("Y"));
    // Without a parameter cache the setting counts as "N", which leaves the box usable.
    const QString fixedBySystem =
        ParamCache ? ParamCache->GetCS(QStringLiteral("YK_JZJSGXYDDWCJ"), QStringLiteral("N")) : QStringLiteral("N");
    ckBoxGXGHDW->setEnabled(fixedBySystem != QLatin1String("Y"));
}

// Works in a fixed order: check the number, set the globals, collect the rows, store them, close.
// The globals come before the rows because the YK_GXGHDW row takes its value from its global.
void TfrmOptions::BtnConfirmClick()
{
    // The row count is checked before anything is written, so that a bad entry changes nothing.
    qint64 typedRows = 0;
    // The text is parsed as a 64-bit number and then compared with the int limits, so 3000000000
    // is refused with a message instead of being cut down to a wrong int.
    const bool numberOk =
        ParseWholeNumber(EditRecNum->text(), typedRows) && typedRows >= INT_MIN && typedRows <= INT_MAX;
    const int hintRows = int(typedRows);
    if (!numberOk) {
        ShowError(NotAnIntegerMessage(EditRecNum->text()));
        EditRecNum->setFocus();
        return;
    }

    UserInputMethod = CmbInputMethod->currentIndex() >= 0 ? CmbInputMethod->currentText() : QString();
    // With nothing selected the index is -1, which is no valid enum value, so the previous choice
    // stays. The match direction is treated alike.
    if (CmbInputHint->currentIndex() >= 0)
        UserInputField = TSRMValue(CmbInputHint->currentIndex());
    if (CmbPPFX->currentIndex() >= 0)
        UserMatchMode = TPPFXValue(CmbPPFX->currentIndex());
    UserHintRows = hintRows;
    UserRowColors = CkBoxColor->isChecked();
    UserYK_SFDYRKD = yn(ckBoxDYRKD);
    UserYK_SFDYCKD = yn(ckBoxDYCKD);
    UserYK_RKTJ_XY = yn(ckBoxXY);
    UserYK_RKTJ_ZCY = yn(ckBoxZCY);
    UserYK_RKTJ_CY = yn(ckBoxCY);
    UserYK_CKTJ_XY = yn(ckBoxXY_CK);
    UserYK_CKTJ_ZCY = yn(ckBoxZCY_CK);
    UserYK_CKTJ_CY = yn(ckBoxCY_CK);
    UserYK_RCKTJ_XY = yn(ckBoxXY_RCK);
    UserYK_RCKTJ_ZCY = yn(ckBoxZCY_RCK);
    UserYK_RCKTJ_CY = yn(ckBoxCY_RCK);
    // A disabled box means that the system parameter governs this option, so the user's own value
    // is neither changed here nor in the row stored below.
    if (ckBoxGXGHDW->isEnabled())
        UserYK_GXGHDW = yn(ckBoxGXGHDW);
    UserYK_SFPFJPD = yn(ckBoxPFJPD);
    UserYK_SYLSRKD = yn(ckBoxLSRK);

    struct Row {
        const char *key;
        QString value;
        QString remark;
    };
    // One entry per setting: its key, its value and a remark. The combo boxes are stored by their
    // visible caption, not by index, so choosing index 2 of the query field writes 拼音首码; rewording
    // a caption therefore also changes what is stored.
    const QList<Row> rows = {
        {"YK_HZSRM", CmbInputMethod->currentIndex() >= 0 ? CmbInputMethod->currentText() : QString(),
         QStringLiteral("汉字输入法")},
        {"YK_FZSRM_CXFS", CmbInputHint->currentIndex() >= 0 ? CmbInputHint->currentText() : QString(),
         QStringLiteral("辅助输入法--查询方式")},
        {"YK_FZSRM_PPFX", CmbPPFX->currentIndex() >= 0 ? CmbPPFX->currentText() : QString(),
         QStringLiteral("辅助输入法--匹配方向")},
        {"YK_FZSRM_FHJLS", EditRecNum->text(), QStringLiteral("辅助输入法--返回记录数")},
        {"YK_DJYS", yn(CkBoxColor), QStringLiteral("单据是否显示颜色")},
        {"YK_SFDYRKD", yn(ckBoxDYRKD), QStringLiteral("入库确认是否打印入库单")},
        {"YK_SFDYCKD", yn(ckBoxDYCKD), QStringLiteral("出库确认是否打印入库单")},
        {"YK_RKTJ_XY", yn(ckBoxXY), QStringLiteral("入库统计是否显示西药")},
        {"YK_RKTJ_ZCY", yn(ckBoxZCY), QStringLiteral("入库统计是否显示中成药")},
        {"YK_RKTJ_CY", yn(ckBoxCY), QStringLiteral("入库统计是否显示草药")},
        {"YK_CKTJ_XY", yn(ckBoxXY_CK), QStringLiteral("出库统计是否显示西药")},
        {"YK_CKTJ_ZCY", yn(ckBoxZCY_CK), QStringLiteral("出库统计是否显示中成药")},
        {"YK_CKTJ_CY", yn(ckBoxCY_CK), QStringLiteral("出库统计是否显示草药")},
        {"YK_RCKTJ_XY", yn(ckBoxXY_RCK), QStringLiteral("入出库统计是否显示西药")},
        {"YK_RCKTJ_ZCY", yn(ckBoxZCY_RCK), QStringLiteral("入出库统计是否显示中成药")},
        {"YK_RCKTJ_CY", yn(ckBoxCY_RCK), QStringLiteral("入出库统计是否显示草药")},
        {"YK_GXGHDW", UserYK_GXGHDW, QStringLiteral("及时更新药典供货单位")},
        {"YK_SFPFJPD", yn(ckBoxPFJPD), QStringLiteral("是否批发价盘点")},
        // The remark repeats that of the wholesale stock-take: the stored rows have always read so.
        {"YK_SYLSRKD", yn(ckBoxLSRK), QStringLiteral("是否批发价盘点")},
    };
    try {
        // The rows are committed together after the last one, so an exception on the way skips the
        // commit for the whole set.
        DbTransaction tx;
        for (const Row &r : rows) {
            StoreUserSetting(SessionEmployeeId, QLatin1String(r.key), r.value, r.remark);
        }
        tx.commit();
    } catch (const std::exception &e) {
        // The options still act for this session; the user is told that they were not stored.
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
    // Reached after a failed store as well, because the globals have already taken the new values.
    accept();
}

// Nothing has to be undone, since the widgets are copied to the globals only on confirm.
void TfrmOptions::BtnCancelClick()
{
    reject();
}
