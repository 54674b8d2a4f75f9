#pragma once
// The receipt lists that take their notes one supplier at a time: the suppliers with
// notes waiting, in a combo box over the notes of the chosen one. A supplier whose
// last note is done leaves the combo box.
#include "receipt/receiptgrids.h"

#include <QString>

class QHBoxLayout;
class QLabel;
class QSqlQuery;
struct ReceiptConfirmation;
class TExpandComboBox;
class TInputEditBDE;

class TSupplierNoteList : public TReceiptNoteList
{
    Q_OBJECT
public:
    using TReceiptNoteList::TReceiptNoteList;

    // Tab moves through the lines grid's cells; Alt+1 goes to the suppliers.
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void CmbGHDWChange();
    // The notes of the supplier chosen in the combo ("0" when none is).
    virtual void LoadNotes() = 0;

    QLabel *LblGHDW = nullptr;
    TExpandComboBox *CmbGHDW = nullptr;

protected:
    // The label and the combo box, added to the row; a change of supplier lists its notes.
    void AddSupplierCombo(QHBoxLayout *row);
    QString supplierCode() const;
    // The combo box filled from the query's code and name columns, then the buyers and
    // the notes listed. The supplier named remembered stays chosen (the first when none
    // is named); one no longer offered leaves the first chosen when firstWhenGone, else none.
    void FillSuppliers(QSqlQuery &suppliers, const QString &remembered, bool firstWhenGone);
    void dropSupplierWhenDone();
};

// The confirmation lists that may issue the confirmed drugs straight on to a department
// (YK_RKQRSFZDCDXZYF): the department's look-up beside the suppliers.
class TIssuingNoteList : public TSupplierNoteList
{
    Q_OBJECT
public:
    using TSupplierNoteList::TSupplierNoteList;

    void IEdtLYBMEnter();

    QLabel *LblLYBM = nullptr;
    TInputEditBDE *IEdtLYBM = nullptr;

protected:
    // The department's label and look-up, for the screen to lay out.
    void CreateIssueDepartment();
    // Whether the confirmation issues on (the switch); a list that never issues on says no.
    virtual bool issueOnConfigured() const;
    // The department is asked for only while the confirmation issues on.
    void ShowIssueDepartment();
    // The current note, the department and the session of a confirmation; false (the
    // user told why) while a department is needed and none is chosen, or the store is locked.
    bool PrepareConfirmation(ReceiptConfirmation &c);
};
