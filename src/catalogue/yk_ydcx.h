#pragma once
// The store's active drugs that carry an insurance mapping, with prices, classes,
// makers and tender data, read only; printed as a notice of drugs coming on or off
// the market.
#include "foundation/basescreens.h"

class QCheckBox;
class QDateEdit;
class QToolButton;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmYK_YDCX : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YDCX(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnPrintClick();
    void TBtnOptionClick();
    void TBtnExitClick();
    void CategoryChange();
    void FormShow();

    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnOption;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    TExpandComboBox *ECmb_YPLB;
    TExpandComboBox *ECmb_YPYL;
    TExpandComboBox *ECmb_YPJX;
    QCheckBox *CbDRRQ;
    QDateEdit *DtpFrom;
    QDateEdit *DtpTo;
    YkQuery *QueryYD;
    YkGrid *DBGridEh1;

protected:
    void FirstShown() override;

private:
    void loadClassLists();

    bool m_loading = false;
    QString m_filterText; // the filter Locate set, cleared by the next Refresh
};
