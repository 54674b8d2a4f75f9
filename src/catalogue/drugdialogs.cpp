#include "catalogue/drugdialogs.h"

#include "catalogue/yk_cyjlwh.h"
#include "catalogue/yk_dgydwh.h"
#include "catalogue/yk_dgydxg.h"
#include "catalogue/yk_ybylxz.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"

#include <QLabel>
#include <QLineEdit>

void RunNewDrugDialog(const QString &categoryText, const QString &dosageFormText, const QString &pharmacologyText)
{
    TfrmYK_DGYDWH dialog(HostWindow());
    dialog.CategoryText = categoryText;
    dialog.DosageFormText = dosageFormText;
    dialog.PharmacologyText = pharmacologyText;
    ShowModal(&dialog);
}

void RunEditDrugDialog(const QString &code)
{
    TfrmYK_DGYDXG dialog(HostWindow());
    dialog.Edit_BM->setText(code);
    ShowModal(&dialog);
}

QWidget *RunCommonDosageDialog(qint64 key, const QString &name, const QString &spec, const QString &unit)
{
    auto *screen = new TfrmYK_CYJLWH;
    screen->LblYPNM->setText(QString::number(key));
    screen->LblYPMC->setText(name);
    screen->LblGG->setText(spec);
    screen->LblDW->setText(unit);
    ShowMdiChild(screen);
    return screen;
}

bool ChooseInsurancePharmacologyClasses(const QString &ids, QString &chosenIds, QString &chosenNames)
{
    TFrmYK_YBYLXZ dialog(HostWindow());
    dialog.InputIds = ids;
    ShowModal(&dialog);
    if (dialog.ResultFlag != QLatin1String("1"))
        return false;
    chosenIds = dialog.ChosenIds;
    chosenNames = dialog.ChosenNames;
    return true;
}
