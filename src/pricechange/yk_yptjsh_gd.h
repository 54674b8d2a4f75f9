#pragma once
// The scheduled price change audit (调价单审核): the drugs of an open sheet are ticked
// per store department and per pharmacy, and only the ticked ones are put into
// force; a sheet may be confirmed in several passes.
#include "foundation/documentlist.h"

class QButtonGroup;
class TDbGridEhFilter;
class TExpandComboBox;

class TfrmYK_YPTJSH_GD : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTJSH_GD(QWidget *parent = nullptr);

    void TBtnConfirmClick();
    void TBtnLocateClick();
    void TBtnPrintClick();
    void ECmbYFChange();
    void ECmbYKChange();
    // 全选 (true) or 全弃 of the store departments' or the pharmacies' lines.
    void ChooseAll(bool stores, bool chosen);

    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QButtonGroup *RadioGroupYK;
    QButtonGroup *RadioGroupYF;
    YkQuery *QueryYPTJD = nullptr;
    YkQuery *QueryTJMX = nullptr;
    YkQuery *QueryTJMX_YF = nullptr;
    YkGrid *DBGridEhTJDH = nullptr;
    YkGrid *DBGridEhTJMX = nullptr;
    YkGrid *DBGridEh2 = nullptr;
    TExpandComboBox *ECmbYF = nullptr;
    TExpandComboBox *ECmbYK = nullptr;
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("YPTJPC"); }
    void ScreenShown() override;
    void Refresh() override;
    void LoadLines() override;

private:
    void buildGrids(QVBoxLayout *layout);
    void fillDepartments(TExpandComboBox *combo, const QString &kinds);
    void openLines(YkQuery *q, TExpandComboBox *combo, bool store);
    // Writes the ticks shown in a grid to every department of its kind; true when one is ticked.
    bool writeTicks(YkQuery *q, bool stores);
};
