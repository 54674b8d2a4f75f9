#pragma once
// The price change query (调价单查询): the sheets confirmed, or entered and not
// confirmed, within a window of dates and times, each with its lines for the store
// and for a chosen department, printed four ways.
#include "foundation/documentlist.h"

class QDateEdit;
class QLabel;
class QMenu;
class QTimeEdit;
class TDbGridEhFilter;
class TExpandComboBox;

class TfrmYK_YPTJCX : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTJCX(QWidget *parent = nullptr);

    void TBtnLocateClick();
    void TBtnPrintReportClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void ECmb_DJZTChange();
    void ECmbYFChange();

    QLabel *Label3;
    QLabel *Label1;
    QDateEdit *StartDate;
    QTimeEdit *StartTime;
    QDateEdit *EndDate;
    QTimeEdit *EndTime;
    TExpandComboBox *ECmb_DJZT;
    TExpandComboBox *ECmbYF;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QMenu *PrintMenu;
    YkQuery *QueryYPTJD = nullptr;
    YkQuery *QueryTJMX = nullptr;
    YkQuery *QueryTJMX_YF = nullptr;
    YkGrid *DBGridEhTJDH = nullptr;
    YkGrid *DBGridEhTJMX = nullptr;
    YkGrid *DBGridEh2 = nullptr;
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("YPTJPC"); }
    void ScreenShown() override;
    void Refresh() override;
    void LoadLines() override;

private:
    void buildGrids(QVBoxLayout *layout);
};
