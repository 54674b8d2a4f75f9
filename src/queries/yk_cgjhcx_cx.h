#pragma once
// Every plan line of one drug in the store's plans of a period (采购计划单具体查询),
// opened from the purchase-plan query's lines or with a drug chosen here.
#include "printing/queryframe.h"
#include "queries/planquery.h"

class QGroupBox;
class QLineEdit;
class QRadioButton;
class TInputEditBDE;

class TfrmYK_CGJHCX_CX : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_CGJHCX_CX(QWidget *parent = nullptr);

    TInputEditBDE *IEdtYPMC = nullptr;
    QLabel *Lbl_YPMC;
    QLineEdit *Edt_NM;
    QRadioButton *RadBSRRQ;
    QRadioButton *RadBSHRQ;
    QGroupBox *GrpKind;
    QRadioButton *RadBPTJH;
    QRadioButton *RadBDJH;

    // Shows the drug's lines of the period: the name in the look-up edit and the label,
    // the number in Edt_NM.
    void ShowDrug(const QString &name, const QVariant &drug, const QDate &start, const QDate &end, PlanDateBasis basis,
                  bool master);
    // Leaving the look-up edit with a drug chosen takes it over and refreshes.
    void IEdtYPMCExit();
    // "Excel导出"
    void TbtnOutputClick() override;
    // Leaves the status text alone.
    void FormActivate() override;

protected:
    QStringList BuildStatement(QVariantList &params) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void ScreenShow() override;
};
