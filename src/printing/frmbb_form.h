#pragma once
// The integrated reports (集成报表): the reports the user may run, grouped by type;
// the chosen report's parameters; its preview, print and spreadsheet export.
#include "foundation/basescreens.h"
#include "printing/customreport.h"

#include <QHash>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFrmBB_FORM : public TfrmRootModel
{
    Q_OBJECT
public:
    explicit TFrmBB_FORM(QWidget *parent = nullptr);

    void LoadReportTree();
    void LoadReport(int reportId);
    void RemoveParamControls();
    // The value and the display text of the parameter control of that sequence.
    QPair<QString, QString> GetParamValue(int sequence) const;
    bool CheckRequired();
    // "确定": the report in the preview.
    void BitBtn1Click();
    // "导出": the report's rows as an .xlsx workbook.
    void BtnExportClick();
    void TreereportClick(QTreeWidgetItem *item);

    QTreeWidget *Treereport;
    QGroupBox *GroupBox1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BtnExport;
    int CurrentReport = 0;

protected:
    void FirstShown() override;
    // Enter in a parameter control moves on to the next parameter, then to "确定".
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parameters with their values, or nothing when a required one is missing.
    std::optional<QList<TReportParam>> CollectParams();
    QWidget *ControlOf(int sequence) const;
    std::optional<CustomReportDefinition> m_report;
    QList<QWidget *> m_paramWidgets;
};
