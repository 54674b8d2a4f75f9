#pragma once
// The requisition entry screen (药品申领单输入): the store enters what a pharmacy or
// ward asks for, one line per drug, saved entered; the confirmation screen issues it
// later. The lines, the number box and the save are the outgoing entry's; this screen
// adds the receiving department and the receiver.
#include "requisition/outboundentry.h"

#include <QString>

class QLineEdit;

class TfrmYK_YPSRDSR : public TfrmOutboundEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPSRDSR(QWidget *parent = nullptr);

    // --- opening a requisition (also the way other screens hand one over) ---
    void UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier) { NumberBoxKeyDown(key, shift); }
    // The head of an entered requisition of the store; false when there is none.
    bool LoadRequisitionHead(const QString &number);
    QString CurrentRequisitionNo;

    // --- head ---
    void FormShow() override;
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void IEdtLYBMKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtJLRKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtLYBMExit();
    void IEdtJLRExit();
    void IEdtLYBMEnter();
    void IEdtJLREnter();

    // The line limit in force; 0 when there is none.
    int LineLimit() const override;

    // The position in the unit cycle, shared by every line and opening for the run of the program.
    static int UnitCycleIndex;

    // Head.
    TUserMaskEdit *UMEdtSLDH;
    TInputEditBDE *IEdtLYBM;
    TInputEditBDE *IEdtJLR;
    QLineEdit *EditJLRBH;

    // Lines.
    YkQuery *QueryYPSLD;
    YkQuery *QuerySLMX;

protected:
    // A requisition screen with lines laid out its own way (the research store's).
    TfrmYK_YPSRDSR(const OutboundEntrySetup &setup, QWidget *parent);

    QString &CurrentNumber() override { return CurrentRequisitionNo; }
    int &UnitCycle() override { return UnitCycleIndex; }
    bool LoadHead(const QString &number) override { return LoadRequisitionHead(number); }
    void ShowHead() override;
    void ClearHead() override;
    void FocusAfterNumber() override;
    void EditStarted() override;
    bool IsBlankLastLine(int row) const override;
    std::optional<EntryFault> HeadFault() override;
    bool ChecksStock() const override { return true; }
    bool QuantityInRange(double quantity) const override;
    void LinesChecked() override;
    void InsertHead(const QString &number) override;
    void UpdateHead() override;
    void DeleteDocumentRows(const QString &number) override;
    QString SaveErrorText() const override;
    void AfterSaved(const QString &number) override;
    bool EnterInColumn(const QString &field) override;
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
    QVariant chosenDepartment() const;
    QVariant chosenReceiver() const;
};
