#pragma once
// Total stock-take audit (总量盘点审核): a second person reviews the counted lines of the
// store's open total take and confirms it; nothing typed here is saved.
#include "foundation/documentlist.h"

class TTakeView;

class TfrmYK_YPZLPDSH : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_YPZLPDSH(QWidget *parent = nullptr);

    void TBtnConfirmClick();
    void TBtnLocateClick();
    void TBtnOptionClick();
    // One take is shown, not a list to choose from: no selection hint. A take another
    // workstation cancelled meanwhile gives way to what the store has now.
    void FormActivate() override;

    TTakeView *Take;
    YkGrid *DBGridEh1;
    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;

protected:
    QString NumberField() const override { return QStringLiteral("YPPDPC"); }
    // The take's head and lines again.
    void Refresh() override;
    // The lines come with the take.
    void LoadLines() override {}
    void ScreenShown() override;
    void PrintNote(const QString &number) override;

private:
    // The shown take is gone: another workstation cancelled it.
    bool takeCancelled();
};
