#pragma once
// Return-to-store audit (退库单审核): confirmed returns waiting for the return audit,
// audited several at a time, by selection or by ticks.
#include "receipt/storereturnlists.h"

#include <QStringList>

class QToolButton;
class TDbGridEhFilter;

class TfrmYK_YPTKRKSH : public TStoreReturnList
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTKRKSH(QWidget *parent = nullptr);

    void TBtnConfirmClick();
    void TBtnLocateClick();

    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnExit;
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;

protected:
    void Refresh() override;
    void LoadLines() override;
    void ScreenShown() override;

private:
    bool tickMode() const;
    QStringList chosenNotes();
};
