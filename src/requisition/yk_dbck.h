#pragma once
// The transfer entry screen (调拨出库): the store enters a transfer of drugs to another
// store, one line per drug, saved entered; the transfer confirmation issues it later.
#include "requisition/outboundentry.h"

class QToolButton;
class TExpandComboBox;

class TfrmYK_DBCK : public TfrmOutboundEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_DBCK(QWidget *parent = nullptr);

    void UMEdtDBDHKeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier) { NumberBoxKeyDown(key, shift); }
    // The head of an entered transfer of the store; false when there is none.
    bool LoadTransferHead(const QString &number);
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void IEdtDCBMKeyDown(int key, Qt::KeyboardModifiers shift);
    void ECmbCKLXKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtDCBMEnter();
    void TBtnPrePrintClick();
    int LineLimit() const override;

    QString CurrentTransferNo;
    // The transfer kinds as an SQL list, e.g. ('21','22').
    QString TransferTypeList;
    static int UnitCycleIndex;

    TUserMaskEdit *UMEdtDBDH;
    TInputEditBDE *IEdtDCBM;
    TExpandComboBox *ECmbCKLX;
    YkQuery *QueryDBMX;
    YkQuery *QueryDBD;
    QToolButton *TBtnPrePrint;

protected:
    QString &CurrentNumber() override { return CurrentTransferNo; }
    int &UnitCycle() override { return UnitCycleIndex; }
    bool LoadHead(const QString &number) override { return LoadTransferHead(number); }
    void ShowHead() override;
    void ClearHead() override;
    void FocusAfterNumber() override;
    void EditStarted() override;
    bool IsBlankLastLine(int row) const override;
    std::optional<EntryFault> HeadFault() override;
    bool ChecksStock() const override { return true; }
    OutboundHead NewHead() override;
    void UpdateHead() override;
    void DeleteDocumentRows(const QString &number) override;
    QString SaveErrorText() const override;
    bool EnterInColumn(const QString &field) override;
    void ShowFault(const EntryFault &fault) override;
    void EditModeChanged(int mode) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariant chosenDestination() const;
};
