#pragma once
// The loss registration screen (报损登记): drugs of the store written off as expired,
// spoilt, broken, lost or used for processing, one line per drug with its reason,
// saved entered; the loss confirmation takes them out of stock later.
#include "requisition/outboundentry.h"

class QComboBox;

class TfrmYK_YPBSDJ : public TfrmOutboundEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPBSDJ(QWidget *parent = nullptr);

    void UMEdtBSDHKeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier) { NumberBoxKeyDown(key, shift); }
    void FormShow() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    // Space in the reason column: the reasons dropped down over the cell.
    void ShowReasonList();
    void CmbBSYYKeyDown(int key, Qt::KeyboardModifiers shift);
    void CmbBSYYExit();
    int LineLimit() const override;

    QString CurrentLossNo;
    static int UnitCycleIndex;

    TUserMaskEdit *UMEdtBSDH;
    YkQuery *QueryBSMX;
    QComboBox *CmbBSYY;

protected:
    QString &CurrentNumber() override { return CurrentLossNo; }
    int &UnitCycle() override { return UnitCycleIndex; }
    bool LoadHead(const QString &number) override;
    void ClearHead() override;
    void FocusAfterNumber() override;
    bool IsBlankLastLine(int row) const override;
    std::optional<EntryFault> LineFault(int row) const override;
    bool ChecksStock() const override { return false; }
    OutboundHead NewHead() override;
    void UpdateHead() override;
    void DeleteDocumentRows(const QString &number) override;
    QString SaveErrorText() const override;
    void AfterSaved(const QString &number) override;
    bool EnterInColumn(const QString &field) override;
    bool IgnoresQuantityKey(QChar key) const override;
    void EditModeChanged(int mode) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
};
