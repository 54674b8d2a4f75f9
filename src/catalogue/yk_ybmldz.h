#pragma once
// An insurance centre's item catalogue from its workbook, compared with the
// centre's current catalogue: the new items and the changed items on two tabs,
// each list applied item by item, the user choosing to go on past a refusal.
#include "foundation/basescreens.h"

class QGroupBox;
class QLabel;
class QTabWidget;
class QToolButton;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TFrmYK_YBMLDZ : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TFrmYK_YBMLDZ(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void TBtnInputClick();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void TBtnExitClick();
    void PageControl1Change();

    QToolButton *TBtnInput;
    QToolButton *ToolButton1;
    QToolButton *ToolButton2;
    QToolButton *ToolButton3;
    QToolButton *ToolButton4;
    QToolButton *ToolButton5;
    QToolButton *TBtnExit;
    TExpandComboBox *ExComBox_ybzx;
    QLabel *LabelPath;
    QLabel *LabelNote;
    YkQuery *QueryTemp;
    YkQuery *QueryNew;
    YkQuery *QueryChange;
    YkGrid *DBGridEh1;
    YkGrid *DBGridEh2;
    YkGrid *DBGridEh3;
    QTabWidget *PageControl1;

private:
    // The chosen centre's code; empty when none is chosen.
    QString centre() const;
    bool centreChosen();
    // The staging grid's columns from the field map, titled with the chosen headings.
    void buildStagingColumns(const QStringList &titles);
    void openStaging();
    // The staging rows the listed items come from can reach the catalogue; otherwise
    // the row and column to correct are shown in the staging grid.
    bool checkItems(YkQuery *list);
    // Applies the listed items, new or changed; the step undone when the user stops.
    void applyItems(YkQuery *list, bool add);
};
