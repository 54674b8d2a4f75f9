#pragma once
// Rejected arrivals (到货不合格情况查询): the confirmed arrival lines of one supplier
// that had goods sent back, in a period of confirmation dates.
#include "foundation/basescreens.h"

class QDateEdit;
class QToolButton;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_DHBHGCX : public TfrmQueryModel
{
    Q_OBJECT
public:
    explicit TfrmYK_DHBHGCX(QWidget *parent = nullptr);

    void BtnRefreshClick();
    void TBtnLocateClick();
    void FormClose() override;

    QToolButton *BtnRefresh;
    QToolButton *TBtnLocate;
    QToolButton *BtnExit;
    QToolButton *BtnHelp;
    TInputEditBDE *IEdtGHDW;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    YkQuery *QueryYPCKMX;
    YkGrid *DBGridEh1;
};
