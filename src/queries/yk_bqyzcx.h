#pragma once
// The ward order query (病区医嘱查询): the drug lines of the inpatient orders entered
// in a period, by drug, ward, department, bed, inpatient number and doctor, with or
// without stopped orders. It reads only.
#include "printing/queryframe.h"

class QCheckBox;
class QLineEdit;
class TInputEditBDE;

class TfrmYK_BQYZCX : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_BQYZCX(QWidget *parent = nullptr);

    TInputEditBDE *IEdtYPMC;
    TInputEditBDE *IEdtKS;
    TInputEditBDE *IEdtYSXM;
    TInputEditBDE *IEdtBQ;
    QLineEdit *EdtCH;
    QLineEdit *EdtZYH;
    QCheckBox *Chk_1; // "包括停止医嘱"

    void BtnRefreshClick() override;
    void BtnPrintClick() override;

protected:
    QStringList BuildStatement(QVariantList &params) override;

private:
    // The description of the filter set through 查找, until the next refresh clears it.
    QString m_findFilter;
};
