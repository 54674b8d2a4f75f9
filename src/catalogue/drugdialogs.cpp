/*
 * Opens the modal dialogs for a single drug. Each function builds its dialog on the stack over the
 * host window, hands over the starting values through public members before ShowModal, and lets
 * the dialog go on return. The chooser alone passes a result back.
 */
#include "catalogue/drugdialogs.h"

#include "catalogue/yk_cyjlwh.h"
#include "catalogue/yk_dgydwh.h"
#include "catalogue/yk_dgydxg.h"
#include "catalogue/yk_ybylxz.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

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
    // The code must be in the edit before the dialog is shown, since it is all the dialog is told
    // about the drug.
    dialog.Edit_BM->setText(code);
    ShowModal(&dialog);
}

void RunCommonDosageDialog(qint64 key, const QString &name, const QString &spec, const QString &unit)
{
    // The dosage screen is an ordinary screen; a dialog around it makes it modal,
    // and its own closing (its exit button) ends the dialog.
    QDialog dialog(HostWindow());
    dialog.setWindowTitle(QStringLiteral("常用剂量维护"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new TfrmYK_CYJLWH(&dialog);
    // Plain widget flags make the screen a part of the dialog's layout instead of a window of its
    // own.
    screen->setWindowFlags(Qt::Widget);
    screen->LblYPNM->setText(QString::number(key));
    screen->LblYPMC->setText(name);
    screen->LblGG->setText(spec);
    screen->LblDW->setText(unit);
    layout->addWidget(screen);
    // The dialog ends when the screen object is destroyed, not when it is merely hidden.
    QObject::connect(screen, &QObject::destroyed, &dialog, &QDialog::accept);
    ShowModal(&dialog);
}

bool ChooseInsurancePharmacologyClasses(const QString &ids, QString &chosenIds, QString &chosenNames)
{
    TFrmYK_YBYLXZ dialog(HostWindow());
    dialog.InputIds = ids;
    ShowModal(&dialog);
    // Without the confirming "1" the caller's two strings stay as they were.
    if (dialog.ResultFlag != QLatin1String("1"))
        return false;
    chosenIds = dialog.ChosenIds;
    chosenNames = dialog.ChosenNames;
    return true;
}
