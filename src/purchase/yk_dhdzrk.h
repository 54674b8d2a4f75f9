#pragma once
// Arrival notes into receipts (到货单转入库): the confirmed arrival notes of a period;
// the one chosen becomes a receipt note, entered, that the receipt entry screen then
// opens. Shown modally by its opener, which reads the results after it closed.
#include "foundation/firstshow.h"

#include <QDialog>

class QDateEdit;
class QToolButton;
class YkGrid;
class YkQuery;

class TfrmYK_DHDZRK : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_DHDZRK(QWidget *parent = nullptr);

    // Results for the opener: done once a conversion ran without error.
    int Done = 0;
    QString ReceiptNumber;
    QString Message;

    void BtnRefreshClick();
    void TBtnConfirmClick();
    void TBtnLocateClick();
    void LoadLines();

    QToolButton *TBtnConfirm;
    QToolButton *BtnRefresh;
    QToolButton *TBtnLocate;
    QToolButton *BtnExit;
    QToolButton *BtnHelp;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    YkQuery *QueryYPCKD;
    YkQuery *QueryYPCKMX;
    YkGrid *DBGridEh2;
    YkGrid *DBGridEh1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildGrids();
    void warnChangedPrices();
    FirstShowStep m_firstShow;
};
