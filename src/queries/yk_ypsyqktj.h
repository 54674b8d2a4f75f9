#pragma once
// The drug usage statistics (药品使用情况统计): for a dispensing period, how much of the
// antibiotics, or of the drugs the listed insurance categories leave wholly to the
// inpatient, each doctor prescribed in each ward or department, largest amount first.
// It reads the pharmacies' dispensing records; the main window opens it only after
// the configured confirmers.
#include "printing/queryframe.h"

class TExpandComboBox;

class TfrmYK_YPSYQKTJ : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_YPSYQKTJ(QWidget *parent = nullptr);

    TExpandComboBox *cbbECmb_TJLX; // "抗生素药品" (0) or "农保自费药品" (1)
    TExpandComboBox *cbbECmb_FW;   // "全部" (0), "门诊" (1), "住院" (2)

    // "导出(&O)": the grid to the spreadsheet form, titled by the statistic type.
    void TbtnOutputClick() override;
    // The self-paid statistic counts inpatients only: the range is set and locked.
    void cbbECmb_TJLXChange();

protected:
    QStringList BuildStatement(QVariantList &params) override;
};

// The insurance categories of the parameter's list of quoted codes ("'a','b'").
QStringList UsageInsuranceCategories(const QString &setting);
