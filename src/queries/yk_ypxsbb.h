#pragma once
// The hospital-wide drug sales report (全院药品销售报表): what the pharmacies of the
// chosen branches sold in a period, per branch, pharmacy, drug and price, from the
// pharmacies' own stock ledger, for the chosen issue types and drug classes, at the
// drugs' stock unit; optionally with the catalogue's other drugs of those classes at
// zero.
#include "printing/queryframe.h"

class QCheckBox;
class QListWidget;
class TInputEditBDE;

class TfrmYK_YPXSBB : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_YPXSBB(QWidget *parent = nullptr);

    QToolButton *BtnTJ;         // "统计(&R)"
    QListWidget *chklist_YY;    // branches (XT_YYXX00)
    QListWidget *CheckListCKLX; // pharmacy issue types (BM_YFCKLX)
    QListWidget *CheckListLB;   // drug classes (BM_YPLB00)
    TInputEditBDE *edtJX;       // dosage form of the checked classes
    TInputEditBDE *edtYL;       // pharmacology class of the checked classes
    QCheckBox *chkQB;           // "是否显示全部编码"

    // "导出(&O)": the grid to the spreadsheet form with the conditions of the last statistic.
    void TbtnOutputClick() override;
    // The look-ups offer the dosage forms and pharmacology classes of the checked classes.
    void RebuildClassFilter();

protected:
    QStringList BuildStatement(QVariantList &params) override;

private:
    // The period of the last statistic, for the export.
    QString m_start;
    QString m_end;
};
