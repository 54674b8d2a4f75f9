#pragma once
// The dialogs the catalogue list opens for one drug, each shown modally and freed:
// the new-drug and edit-drug dialogs, the common dosage and the chooser of the
// insurance pharmacology classes.
#include <QString>

class QWidget;

// The new-drug dialog with the list's category, dosage form and pharmacology by name.
void RunNewDrugDialog(const QString &categoryText, const QString &dosageFormText, const QString &pharmacologyText);
// The edit-drug dialog on the drug of that code.
void RunEditDrugDialog(const QString &code);
// The common dosage of one drug, shown modally; returns once its screen is closed.
void RunCommonDosageDialog(qint64 key, const QString &name, const QString &spec, const QString &unit);
// The chooser on the drug's class ids ("1,5"); true with the chosen ids (",") and names ("/")
// when the user confirmed.
bool ChooseInsurancePharmacologyClasses(const QString &ids, QString &chosenIds, QString &chosenNames);
