#pragma once
// The prescription review worksheet (处方点评工作表): a sample of the outpatient
// prescriptions of a period, of one branch, department, doctor or drug category, one
// row per prescription with its review figures, summed into the worksheet's indicators
// A to P in the footers. With "抗菌药品" the sample holds only prescriptions with an
// antibiotic, and a second grid lists their antibiotic lines with the antibiotic
// worksheet's indicators. It reads the pharmacy's prescriptions and writes nothing.
#include "printing/queryframe.h"

class QCheckBox;
class QLineEdit;
class TInputEditBDE;
struct PrescriptionReviewSums;

class Tfrm_CFDPGZB : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit Tfrm_CFDPGZB(QWidget *parent = nullptr);

    TExpandComboBox *cbb_YY; // "分院": "全部" (-1) and the branches
    TInputEditBDE *edt_KS;   // "科室"
    TInputEditBDE *edt_YS;   // "开单医生"
    QDateEdit *dtp_KSRQ;     // "统计日期" from
    QDateEdit *dtp_JSRQ;     // to
    QLineEdit *edt_CFZS;     // "处方张数": how many prescriptions the sample takes
    QLineEdit *edt_CFWS;     // "处方尾数": the end of the prescription serial
    TExpandComboBox *cbb_LB; // "处方类别": "<全部>" (%) and the drug categories
    QCheckBox *chk_KJYP;     // "抗菌药品"
    YkGrid *dbgrdh_CFDP;     // the worksheet, one row per prescription (the frame's grid)
    YkGrid *GridKSS;         // the antibiotic lines; named "DBGridEh1" as the worksheet's forms call it
    YkQuery *QueryKSS;

    // "统计(&R)": the sample, its antibiotic lines and the indicators.
    void BtnRefreshClick() override;
    // "导出(&O)": the antibiotic grid in the antibiotic mode when it has rows, else the worksheet.
    void TbtnOutputClick() override;
    // Any change of a filter closes both results until the next statistic.
    void FilterChange();
    void cbb_YYChange();

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;

private:
    // The conditions both statements share, in their order.
    QStringList CommonConditions(QVariantList &params) const;
    QStringList AntibioticStatement(QVariantList &params) const;
    // The figures of every worksheet row, then the footers of both grids.
    void ShowIndicators();
    bool m_settingUp = true;
};
