#pragma once
// The supplier-return entry screen (退货出库): the store enters what it sends back to
// a supplier, with the supplier's invoice data on every line, saved entered. With
// YK_YKTHFS "1" every line names the batch it returns (batch first), otherwise the
// batches are chosen at confirmation. Set-up, the head, saving and opening live in
// yk_ypthck.cpp; the lines (look-ups, unit switch, keys, amounts) in yk_ypthck_lines.cpp.
#include "foundation/documententry.h"

#include <QList>
#include <QString>

class QLineEdit;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;
class YkGrid;
class YkQuery;

class TfrmYK_YPTHCK : public TfrmDocumentEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTHCK(QWidget *parent = nullptr);

    // --- opening a return (also the way other screens hand one over) ---
    void UMEdtDBDHKeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier);
    // The head of an entered return of the store box's store; false when there is none.
    bool LoadReturnHead(const QString &number);
    void LoadReturnLines(const QString &number);
    QString CurrentReturnNo;

    // --- head ---
    void FormShow();
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void IEdtDCBMKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtDCBMEnter();
    void ECmbYKChange();
    // Fills an empty discount box from the lines' discount rates.
    void ComputeDiscountAmount();
    // Whether the lines name their batches (YK_YKTHFS "1").
    bool BatchFirst() const;

    // --- lines ---
    bool DBGridEh1KeyDown(int key, Qt::KeyboardModifiers shift);
    bool DBGridEh1KeyPress(QChar key);
    bool DBGridEh1KeyUp(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCExit();
    void ApplyDrugPick();
    void IEdtYPMCPCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCPCExit();
    void ApplyBatchPick();
    void IEdtFPZLMCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtFPZLMCExit();
    // F5: the next unit of the drug's four that differs from the line's.
    void SwitchUnit();
    void QueryDBMXCalcFields(int row);
    // The line limit in force; 0 when there is none.
    int LineLimit() const;

    // The position in the unit cycle, shared by every line and opening for the run of the program.
    static int UnitCycleIndex;
    // The user's drug stores, built when the screen is shown.
    QList<int> UserStoreList;

    // Head.
    TUserMaskEdit *UMEdtDBDH;
    TInputEditBDE *IEdtDCBM;
    QLineEdit *UEdtZKJE;
    TExpandComboBox *ECmbYK;

    // Lines.
    YkGrid *DBGridEh1;
    YkQuery *QueryDBDH;
    YkQuery *QueryDBMX;
    TInputEditBDE *IEdtYPMC;
    TInputEditBDE *IEdtYPMCPC;
    TInputEditBDE *IEdtFPZLMC;

protected:
    void NewDocument() override;
    bool LoadDocument(const QString &number) override;
    bool CanEditDocument() override;
    void PrepareSave() override;
    std::optional<EntryFault> ValidateDocument() override;
    void ShowFault(const EntryFault &fault) override;
    bool SaveDocument() override;
    bool CanDeleteDocument() override;
    void RemoveDocument() override;
    void CancelEdits() override;
    void PrintDocument() override;
    void EditModeChanged(int mode) override;

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHead();
    void buildLines();
    void buildStoreBox();
    int column(const QString &field) const;
    void selectCell(int row, const QString &field);
    void setLine(const QString &field, const QVariant &value);
    void refuseMissing();
    void afterSave(const QString &number);
    QVariant chosenSupplier() const;
    bool temporaryStore() const;
    // The store a new return belongs to, and the stores its drugs and batches come from.
    int headStore() const;
    QList<int> lookupStores() const;
    void setLookupStoreFilter(TInputEditBDE *edit, const QString &before);
    void appendLineAfter(int row);
    void clearDrugFields();
    void warnLineLimit();

    bool m_shown = false;
    bool m_programWrite = false;
};
