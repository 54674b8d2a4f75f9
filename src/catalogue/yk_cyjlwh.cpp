/*
 * Edits the dose range stored for one drug: a minimum and a maximum, given either as age or as
 * weight, and the dose that goes with them. The hidden label LblYPNM carries the drug's key, so it
 * has to be filled before the form is first shown. FormShow loads the row by that key, SetMode
 * switches between browsing (0) and changing (2), and a save hands the values over as one
 * DosageRange inside a transaction.
 */
#include "catalogue/yk_cyjlwh.h"

#include "catalogue/drugextras.h"
#include "foundation/db.h"
#include "foundation/editlimits.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

template <class W> W *makeWidget(QWidget *form, const char *name)
{
    auto *w = new W(form);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TfrmYK_CYJLWH::TfrmYK_CYJLWH(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_CYJLWH"));
    setWindowTitle(QStringLiteral("常用剂量维护"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = AddToolButton(this, bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    LblYPMC = makeWidget<QLabel>(this, "LblYPMC");
    LblGG = makeWidget<QLabel>(this, "LblGG");
    LblDW = makeWidget<QLabel>(this, "LblDW");
    LblYPNM = makeWidget<QLabel>(this, "LblYPNM");
    LblYPNM->setVisible(false);
    RBtnNL = makeWidget<QRadioButton>(this, "RBtnNL");
    RBtnNL->setText(QStringLiteral("年龄"));
    RBtnNL->setChecked(true);
    RBtnTZ = makeWidget<QRadioButton>(this, "RBtnTZ");
    RBtnTZ->setText(QStringLiteral("体重"));
    Edit_ZXZ = makeWidget<QLineEdit>(this, "Edit_ZXZ");
    LimitEditToColumn(Edit_ZXZ, QStringLiteral("BM_YPCYJL"), QStringLiteral("ZXZ000"));
    Cmb_ZXZDW = makeWidget<QComboBox>(this, "Cmb_ZXZDW");
    Edit_ZDZ = makeWidget<QLineEdit>(this, "Edit_ZDZ");
    LimitEditToColumn(Edit_ZDZ, QStringLiteral("BM_YPCYJL"), QStringLiteral("ZDZ000"));
    Cmb_ZDZDW = makeWidget<QComboBox>(this, "Cmb_ZDZDW");
    Edit_CYJL = makeWidget<QLineEdit>(this, "Edit_CYJL");
    LimitEditToColumn(Edit_CYJL, QStringLiteral("BM_YPCYJL"), QStringLiteral("CYJL00"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("药品名称："), this), 0, 0);
    grid->addWidget(LblYPMC, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("规格："), this), 0, 2);
    grid->addWidget(LblGG, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("判断标准:"), this), 1, 0);
    grid->addWidget(RBtnNL, 1, 1);
    grid->addWidget(RBtnTZ, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("最 小 值:"), this), 2, 0);
    grid->addWidget(Edit_ZXZ, 2, 1);
    grid->addWidget(Cmb_ZXZDW, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("最 大 值:"), this), 3, 0);
    grid->addWidget(Edit_ZDZ, 3, 1);
    grid->addWidget(Cmb_ZDZDW, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("常用剂量:"), this), 4, 0);
    grid->addWidget(Edit_CYJL, 4, 1);
    grid->addWidget(LblDW, 4, 2);
    layout->addLayout(grid);
    // Matches the age button checked above, so the units fit the criterion even when there is no
    // key and FormShow leaves the fields alone.
    fillUnits(true);

    ConnectHandler(TBtnEdit, this, &TfrmYK_CYJLWH::TBtnEditClick);
    ConnectHandler(TBtnSave, this, &TfrmYK_CYJLWH::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TfrmYK_CYJLWH::TBtnCancelClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_CYJLWH::TBtnExitClick);
    ConnectHandler(RBtnNL, this, &TfrmYK_CYJLWH::CriterionClick);
    ConnectHandler(RBtnTZ, this, &TfrmYK_CYJLWH::CriterionClick);
}

void TfrmYK_CYJLWH::FirstShown()
{
    FormShow();
}

// Selects the first unit in both boxes, so an earlier choice is lost: after 月, a switch to 体重 and
// back gives 岁.
void TfrmYK_CYJLWH::fillUnits(bool age)
{
    const QStringList units =
        age ? QStringList{QStringLiteral("岁"), QStringLiteral("月")} : QStringList{QStringLiteral("千克")};
    for (QComboBox *box : {Cmb_ZXZDW, Cmb_ZDZDW}) {
        box->clear();
        box->addItems(units);
        box->setCurrentIndex(0);
    }
}

// With an empty key the fields are left as they are. With a key but no stored row, the form goes
// back to age with blank fields, so nothing of another drug remains. Each of these paths ends in
// browse mode.
void TfrmYK_CYJLWH::FormShow()
{
    const QString key = LblYPNM->text().trimmed();
    if (!key.isEmpty()) {
        QSqlQuery q = His().exec(QStringLiteral("SELECT * FROM BM_YPCYJL WHERE YPNM00::text=?"), {key});
        if (q.next()) {
            // Only 0 means age; any other value, null included, selects weight.
            const bool age = q.value(QStringLiteral("PDBZ00")).toString() == QLatin1String("0");
            (age ? RBtnNL : RBtnTZ)->setChecked(true);
            fillUnits(age);
            Edit_ZXZ->setText(q.value(QStringLiteral("ZXZ000")).toString());
            Edit_ZDZ->setText(q.value(QStringLiteral("ZDZ000")).toString());
            Edit_CYJL->setText(q.value(QStringLiteral("CYJL00")).toString());
            // findText gives -1 for a unit that is not in the list, and qMax turns that into 0:
            // under age, 月 gives 1, while an unknown unit shows as 岁. The lookup needs fillUnits
            // to have set up the list for the same criterion first.
            Cmb_ZXZDW->setCurrentIndex(qMax(0, Cmb_ZXZDW->findText(q.value(QStringLiteral("ZXZDW0")).toString())));
            Cmb_ZDZDW->setCurrentIndex(qMax(0, Cmb_ZDZDW->findText(q.value(QStringLiteral("ZDZDW0")).toString())));
        } else {
            RBtnNL->setChecked(true);
            fillUnits(true);
            for (QLineEdit *e : {Edit_ZXZ, Edit_ZDZ, Edit_CYJL})
                e->clear();
        }
    }
    SetMode(0);
}

// The exit button is off while changing, so on the tool bar the way out is through save or cancel.
void TfrmYK_CYJLWH::SetMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    TBtnEdit->setEnabled(browse);
    TBtnExit->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    // The list type is spelled out because the widgets are of different classes, from which no
    // common element type could be deduced.
    for (QWidget *w :
         std::initializer_list<QWidget *>{RBtnNL, RBtnTZ, Edit_ZXZ, Cmb_ZXZDW, Edit_ZDZ, Cmb_ZDZDW, Edit_CYJL})
        w->setEnabled(!browse);
}

// Only the units are replaced; the numbers already typed stay in their fields.
void TfrmYK_CYJLWH::CriterionClick()
{
    fillUnits(RBtnNL->isChecked());
}

void TfrmYK_CYJLWH::TBtnEditClick()
{
    SetMode(2);
}

void TfrmYK_CYJLWH::TBtnCancelClick()
{
    SetMode(0);
}

void TfrmYK_CYJLWH::TBtnSaveClick()
{
    if (EditMode != 2)
        return;
    const QString key = LblYPNM->text().trimmed();
    if (key.isEmpty())
        return;
    // The values are matched by position, so their order has to follow the declaration of
    // DosageRange. The criterion is 0 for age, the value FormShow tests for, and 1 for weight.
    const DosageRange range{RBtnNL->isChecked() ? QStringLiteral("0") : QStringLiteral("1"),
                            Edit_ZXZ->text().trimmed(),
                            Cmb_ZXZDW->currentText(),
                            Edit_ZDZ->text().trimmed(),
                            Cmb_ZDZDW->currentText(),
                            Edit_CYJL->text().trimmed()};
    try {
        DbTransaction transaction;
        SaveDosageRange(key, range, His());
        transaction.commit();
    } catch (const DbError &e) {
        // The mode stays 2 after a failure, so the input remains open for another try.
        ShowSaveFailure(QStringLiteral("保存错误.*"), e);
        return;
    }
    ShowInfo(QStringLiteral("保存成功!"));
    SetMode(0);
}

void TfrmYK_CYJLWH::TBtnExitClick()
{
    close();
}
