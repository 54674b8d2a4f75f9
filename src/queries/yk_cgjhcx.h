#pragma once
// The purchase-plan query (采购计划单查询): the store's plans of a period above, the
// lines of the current plan with stock and pharmacy figures below. From here a plan
// opens in the plan screen, prints alone or merged by supplier, its lines go to the
// spreadsheet form, its purchase orders leave in the purchasing interface's layout,
// and a double click on a line lists that drug's plan lines of the period.
#include "printing/queryframe.h"
#include "queries/planquery.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

class TfrmYK_CGJHCX : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_CGJHCX(QWidget *parent = nullptr);

    QToolButton *TBtnEdit;
    QToolButton *TBtnHBPrint;
    QToolButton *TBtnExchange;
    QRadioButton *RadBSRRQ;
    QRadioButton *RadBQRRQ;
    QRadioButton *RadBSHRQ;
    QGroupBox *GrpKind;
    QRadioButton *RadBPTJH;
    QRadioButton *RadBDJH;
    QCheckBox *chkTjYfsyl;
    // The plans (the frame's DBGridEh1 and Query hold the current plan's lines).
    YkGrid *DBGridEh2 = nullptr;
    YkQuery *QueryYPCKD = nullptr;
    TDbGridEhFilter *PlansFilter;
    // The purchasing interface's layout, never shown.
    YkGrid *DBGridEh3;
    YkQuery *QueryOutput;

    // Handlers.
    void BtnRefreshClick() override;
    void TBtnLocateClick();
    // The lines of the current plan.
    void LoadPlanLines();
    // "修改(&E)": the plan in the plan screen, ready to edit.
    void TBtnEditClick();
    // "打印(&P)"
    void BtnPrintClick() override;
    // "合并打印&Z": the selected plans, one print per supplier.
    void TBtnHBPrintClick();
    // "导出(&D)": the lines of the selected plans (or of the current one) to the spreadsheet form.
    void TbtnOutputClick() override;
    // "接口导出": the purchase orders of the selected plans (or of the current one).
    void TBtnExchangeClick();
    // Double click on a line: the drug's plan lines of the period in a new window.
    QWidget *DBGridEh1DblClick();
    // "普通计划" hides the remaining quantity, "大计划" shows it.
    void KindClick();

    PlanDateBasis DateBasis() const;
    // The plan numbers selected in the plans grid, quoted and comma-separated, or empty.
    QString SelectedPlans() const;

protected:
    void ScreenShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PlanLinesRequest linesRequest(const QStringList &plans) const;
    void setFooters();
    bool m_loadingPlans = false;
};
