#pragma once
// Return-to-store confirmation (退库单确认): the entered returns of the store, newest
// first; confirming one posts the returned drugs into the store and out of the
// returning pharmacy, and leaves the note waiting for the return audit where the
// settings ask for it.
#include "receipt/storereturnlists.h"

class QToolButton;

class TfrmYK_YPTKRKQR : public TStoreReturnList
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTKRKQR(QWidget *parent = nullptr);

    void TBtnConfirmClick();

    QToolButton *TBtnConfirm;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;

protected:
    void Refresh() override;
    void LoadLines() override;
    void ScreenShown() override;
    void PrintNote(const QString &number) override;

private:
    bool confirmCurrent(const QString &number);
};
