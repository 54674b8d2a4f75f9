/*
 * Drives the form in which catalogue drugs are entered one after another. Prepare refills the
 * lists, proposes a code and empties the fields, and it runs on showing, on cancel and after each
 * successful save. The three class names link the rounds: the caller can set them at first, a save
 * overwrites them with what was chosen, and Prepare selects by them again.
 */
#include "catalogue/yk_dgydwh.h"

#include "catalogue/drugrecord.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/transaction.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TfrmYK_DGYDWH::TfrmYK_DGYDWH(QWidget *parent)
    : TfrmDrugForm(QStringLiteral("frmYK_DGYDWH"), QStringLiteral("单个药品新增"), parent)
{
    ConnectHandler(TBtnSave, this, &TfrmYK_DGYDWH::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TfrmYK_DGYDWH::TBtnCancelClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_DGYDWH::TBtnExitClick);
    connect(ECmb_YPLB, &QComboBox::activated, this, [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
}

void TfrmYK_DGYDWH::FormShow()
{
    if (ParamYK_SFYTYMLT == QLatin1String("Y")) {
        LblSPM->setText(QStringLiteral("药品名称"));
        LblTYMC->setText(QStringLiteral("商 品 名"));
    }
    Prepare();
}

void TfrmYK_DGYDWH::Prepare()
{
    FillCategories(true);
    // The category is selected before FillClasses, as in ECmb_YPLBChange, and the class names are
    // looked up only in the refilled lists; a class name not found there falls back to the first
    // entry.
    SelectByText(ECmb_YPLB, CategoryText);
    FillClasses(true);
    if (!SelectByText(ECmb_YPYL, PharmacologyText))
        ECmb_YPYL->SetItemIndex(0);
    if (!SelectByText(ECmb_YPJX, DosageFormText))
        ECmb_YPJX->SetItemIndex(0);
    Ecmb_BYFL->setCurrentIndex(0);
    FillUnitsAndPeriods();
    if (ECmb_YPLB->ItemIndex() < 0) {
        ShowInfo(QStringLiteral("请选择一药品类别！"));
        return;
    }
    const QString category = ECmb_YPLB->CurrentValue();
    const QString pharmacology = ECmb_YPYL->CurrentValue();
    const QString form = ECmb_YPJX->CurrentValue();
    Edit_BM->setText(FreeDrugCode(ProposeDrugCode(category, pharmacology, form,
                                                  LastDrugCodeInClasses(category, pharmacology, form, StoreDeptId))));
    for (QLineEdit *e : {Edit_SPM, Edit_TYMC, Edit_GG, Edit_BZGG, Edit_BZ, Edit_JLXS, Edit_BZXS, Edit_LSJ, Edit_PFJ,
                         Edit_GJJ, Edit_ZBXH})
        e->clear();
    IEdtSCCJ->clear();
    // The picked values are held apart from the text; left in place, the last drug's manufacturer
    // could go with the next one.
    IEdtSCCJ->SelectedValues.clear();
    IEdtGHDW->clear();
    IEdtGHDW->SelectedValues.clear();
    Edit_BM->setFocus();
}

void TfrmYK_DGYDWH::ECmb_YPLBChange()
{
    FillClasses(true);
    ECmb_YPYL->SetItemIndex(0);
    ECmb_YPJX->SetItemIndex(0);
}

void TfrmYK_DGYDWH::TBtnSaveClick()
{
    const DrugDialogInput in = Input();
    const DrugDialogCheck check = CheckDrugDialog(in, true);
    if (check.failed()) {
        ShowWarning(check.message);
        focusField(check.control);
        return;
    }
    try {
        DbTransaction transaction;
        InsertDialogDrug(in);
        transaction.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("数据出错"), e);
        return;
    }
    // Names are kept rather than positions because Prepare refills the lists. A failed save
    // returns earlier, so the fields keep what was typed.
    CategoryText = ECmb_YPLB->currentText();
    PharmacologyText = ECmb_YPYL->currentText();
    DosageFormText = ECmb_YPJX->currentText();
    Prepare();
}

void TfrmYK_DGYDWH::TBtnCancelClick()
{
    Prepare();
}

void TfrmYK_DGYDWH::TBtnExitClick()
{
    accept();
}
