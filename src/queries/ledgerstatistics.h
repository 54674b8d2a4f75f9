#pragma once
// The in/out statistics by counterpart: the receipts or issues of a period summed per
// counterpart and drug class, with a totals row, shown as a grid, a bar chart and a
// pie chart. A double click (or Enter) opens the detail ledger of that counterpart.
// The receipt and the issue statistics differ by their side: statement, columns,
// captions and print texts.
#include "printing/queryframe.h"
#include "queries/ledgerdrill.h"

class QGraphicsView;
class QRadioButton;
class QTabWidget;

class TfrmLedgerStatistics : public TfrmQueryFrame
{
    Q_OBJECT
public:
    enum class Side { Receipts, Issues };
    TfrmLedgerStatistics(Side side, QWidget *parent = nullptr);

    TExpandComboBox *ECmbType; // ECmbRKLX or ECmbCKLX
    QRadioButton *RBtnQRRQ;
    QRadioButton *RBtnSHRQ;
    QRadioButton *RBtnQB;
    QRadioButton *RBtnZB;
    QRadioButton *RBtnFZB;
    QRadioButton *RBtnQBZFDJ;
    QRadioButton *RBtnZFDJ;
    QRadioButton *RBtnFZFDJ;
    QRadioButton *RBtnQJ;
    QRadioButton *RBtnJCYY;
    QRadioButton *RBtnFJCYY;
    QTabWidget *PageControl1;
    QGraphicsView *BarChart; // chart views (queries/chartview.h)
    QGraphicsView *PieChart;

    // Opens the detail ledger of the current row's counterpart.
    void BtnRefreshClick() override;
    void DBGridEh1DblClick();
    void BtnPrintClick() override;
    void TbtnOutputClick() override;
    // A period and a type chosen by another screen, counted on the audit date, then the
    // refresh (the monthly report's way in).
    void ShowPeriod(const StatisticsDrillDown &drill);

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void AfterRefresh() override;
    void ScreenShow() override;

private:
    void buildColumns();
    void calcFields(int row);
    void drawCharts();
    QString suffixes() const;
    bool receipts() const { return m_side == Side::Receipts; }
    Side m_side;
};
