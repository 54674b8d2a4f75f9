#pragma once
// Stock-take query (药品盘点查询): the store's takes begun in a date range and the result
// lines of one of them, with book, counted and difference quantities and amounts.
#include "foundation/basescreens.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmYK_YPPDCX : public TfrmQueryModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPPDCX(QWidget *parent = nullptr);

    void FormShow();
    void TBtnRefreshClick();
    void CmbPDPCChange();
    void TBtnLocateClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnExportClick();
    void TBtnExitClick();

    QDateEdit *DtpFrom;
    QDateEdit *DtpTo;
    TExpandComboBox *CmbPDPC;
    QLineEdit *edt_PDRQ;
    QLineEdit *edt_PDSJ;
    QLineEdit *edt_LB;
    QLineEdit *edt_YL;
    QLineEdit *edt_JX;
    QCheckBox *ChkFilter;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExport;
    QToolButton *TBtnExit;
    YkQuery *QueryResult;
    YkGrid *DBGridEh1;
    TDbGridEhFilter *DbGridEhFilter1;
    TDBgridEhAgent *DBgridEhAgent1;

protected:
    void FirstShown() override;

private:
    void setSumFooters(bool on);
    QString number() const;
    bool m_loading = false;
};
