#pragma once
// The supplier-return entry screen (退货出库): the store enters what it sends back to
// a supplier, with the supplier's invoice data on every line, saved entered. With
// YK_YKTHFS "1" every line names the batch it returns (batch first), otherwise the
// batches are chosen at confirmation. The number box, the drug look-up, the unit
// switch and the save are the outgoing entry's; the head, the store box and saving
// live in yk_ypthck.cpp; the batch and invoice-kind look-ups and the keys in
// yk_ypthck_lines.cpp.
#include "requisition/outboundentry.h"

#include <QList>
#include <QString>

class QLineEdit;
class TExpandComboBox;
struct SupplierReturnHead;

class TfrmYK_YPTHCK : public TfrmOutboundEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTHCK(QWidget *parent = nullptr);

    // --- opening a return (also the way other screens hand one over) ---
    void UMEdtDBDHKeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier) { NumberBoxKeyDown(key, shift); }
    // The head of an entered return of the store box's store; false when there is none.
    bool LoadReturnHead(const QString &number);
    QString CurrentReturnNo;

    // --- head ---
    void FormShow() override;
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
    bool DBGridEh1KeyPress(QChar key) override;
    void IEdtYPMCPCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCPCExit();
    void ApplyBatchPick();
    void IEdtFPZLMCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtFPZLMCExit();
    void LinesCalcFields(int row) override;
    // The line limit in force; 0 when there is none.
    int LineLimit() const override;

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
    YkQuery *QueryDBDH;
    YkQuery *QueryDBMX;
    TInputEditBDE *IEdtYPMCPC;
    TInputEditBDE *IEdtFPZLMC;

protected:
    QString &CurrentNumber() override { return CurrentReturnNo; }
    int &UnitCycle() override { return UnitCycleIndex; }
    bool LoadHead(const QString &number) override { return LoadReturnHead(number); }
    void ClearHead() override;
    void FocusAfterNumber() override;
    void EditStarted() override;
    bool IsBlankLastLine(int row) const override;
    std::optional<EntryFault> HeadFault() override;
    bool ChecksStock() const override { return true; }
    std::optional<EntryFault> StockFault(int row, const QString &name, double quantity) const override;
    bool RefusesDuplicateDrugs() const override { return false; }
    bool PrepareHead() override;
    void InsertHead(const QString &number) override;
    void UpdateHead() override;
    void DeleteDocumentRows(const QString &number) override;
    QStringList LinesSql() const override;
    void SaveLines(const QString &number) override;
    QString SaveErrorText() const override { return QString(); }
    bool EnterInColumn(const QString &) override { return false; }
    QString AfterLookupField() const override;
    void DrugLookupLeft() override;
    void PickedDrug() override;
    void NextLine() override;
    void ShowFault(const EntryFault &fault) override;
    bool LoadDocument(const QString &number) override;
    void NewDocument() override;
    void PrintDocument() override;
    void EditModeChanged(int mode) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHead();
    void buildLookups();
    void buildStoreBox();
    QVariant chosenSupplier() const;
    SupplierReturnHead returnHead() const;
    bool temporaryStore() const;
    // The store a new return belongs to, and the stores its drugs and batches come from.
    int headStore() const;
    QList<int> lookupStores() const;
    void setLookupStoreFilter(TInputEditBDE *edit, const QString &before);

    double m_discount = 0; // the discount a save writes, read by PrepareHead()
};
