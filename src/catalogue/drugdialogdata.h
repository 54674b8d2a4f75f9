#pragma once
// The single-drug dialogs' side of the drug row: what they ask for, the checks
// in the order the user meets them, and the insert and update of the row.
#include <QString>
#include <QVariant>

struct DrugDialogInput {
    QString code;
    QString name;
    QString genericName;
    QString spec;
    QString packageSpec;
    QString remark;
    // Class codes; an "all" choice is an empty code with its flag set.
    QString category;
    QString pharmacology;
    QString dosageForm;
    bool categoryAll = false;
    bool pharmacologyAll = false;
    bool dosageFormAll = false;
    QString doseUnit;
    QString measureUnit;
    QString packageUnit;
    QString measureFactor;
    QString packageFactor;
    QString retail;
    QString wholesale;
    QString purchase;
    QString dispensingClass; // "0", "1", "2"
    QString tenderPeriod;    // the period's name
    QString tenderSerial;
    QVariant manufacturer; // SCCJBH, null when none
    QVariant supplier;     // GHDWNM, 0 when none
};

// A failed check: the warning and the object name of the control that gets the focus.
struct DrugDialogCheck {
    QString message;
    QString control;
    bool failed() const { return !message.isEmpty(); }
};

// The code proposed for a new drug: the next code after the last one, or the three
// class codes followed by "001".
QString ProposeDrugCode(const QString &category, const QString &pharmacology, const QString &dosageForm,
                        const QString &lastCode);
// The proposed code, or the first code after it that no drug of the catalogue has
// (its trailing digits counted up, keeping their width): Add never offers a code
// that Save then refuses.
QString FreeDrugCode(const QString &proposed);

// Retail from a base price and markup with the site variant and the system parameter of this installation.
double RetailFromBase(double base, double markup, bool purchaseBase);

// The checks of the new-drug (isNew) or edit-drug dialog, first failure only.
DrugDialogCheck CheckDrugDialog(const DrugDialogInput &in, bool isNew);

// Inserts a new drug inside the caller's transaction and attaches it to the store that
// created it, so that the store's look-ups find it at once; returns its key.
qint64 InsertDialogDrug(const DrugDialogInput &in);

// The stored drug as the edit dialog shows it; the version is compared on saving.
struct StoredDrug {
    bool found = false;
    bool used = false;
    QString version;
};

// Updates the drug of in.code inside the caller's transaction, provided that nobody
// changed it since it was read at version; StateConflictError otherwise. The factors of
// a used drug are kept as stored.
void UpdateDialogDrug(const DrugDialogInput &in, const StoredDrug &stored);

// The text the edit dialog shows for a conflict with another workstation.
QString DrugChangedElsewhereMessage();
