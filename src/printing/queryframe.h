#pragma once
// The frame every query and statistics screen stands on: the tool bar in its one
// order, a row of conditions, one result grid over a statement kept line by line
// (its last line the ORDER BY that title clicks rewrite), find and filter, the
// column chooser with the user's stored layout, row colours, the built-in grid
// print with preview and the spreadsheet form for printing and export.
//
// A screen plugs in by:
//   - adding its own conditions to Conditions (AddPeriod and AddClassLists give the
//     shared ones) and its columns to DBGridEh1;
//   - returning its statement from BuildStatement, lines and bound values, the last
//     line its ORDER BY clause or empty;
//   - setting the frame's switches (layout loaded and stored, refresh on show, the
//     hint shown on activation, the print and export titles);
//   - overriding AfterRefresh for footers the grid cannot compute, RowParams for
//     row colours of its own, BtnPrintClick when it prints another way.
// Every value a user types reaches the statement as a bound value.
#include "foundation/basescreens.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;
class TPharmacologyTree;
class YkGrid;
class YkQuery;
struct YkCellParams;

// The system name under which grid layouts are stored.
inline const QString QuerySystemName = QStringLiteral("药库管理系统");
// The caption of the entry that chooses no class.
inline const QString AllEntry = QStringLiteral("<全部>");

// A period as the statements take it: dates "YYYYMMDD", times "HH:MM:SS", the end
// date never before the start date (the two are exchanged; the times stay).
struct QueryPeriod {
    QString StartDate;
    QString EndDate;
    QString StartTime = QStringLiteral("00:00:00");
    QString EndTime = QStringLiteral("23:59:59");
    QString T1() const { return StartDate + StartTime; }
    QString T2() const { return EndDate + EndTime; }
};
QueryPeriod MakeQueryPeriod(const QDate &start, const QDate &end, const QString &startTime = QStringLiteral("00:00:00"),
                            const QString &endTime = QStringLiteral("23:59:59"));

// What an exported period report says of itself: " 部门:" + the department + "  日期:" +
// the period as "YYYY.MM.DD HH:MM:SS 至 YYYY.MM.DD HH:MM:SS"; and the footer with the
// maker and the day it was printed.
QString PeriodConditionLine(const QueryPeriod &period);
QString MakerFooter();

// Draws a grid as the built-in grid print does: the title over the rows, texts left and
// right in the page header and footer ("&[Page]" is the page number), in a preview from
// which the user prints. Nothing happens for a grid without rows.
struct GridPageTexts {
    QString Title;
    QString HeaderLeft;
    QString HeaderRight = QStringLiteral("第: &[Page] 页");
    QString FooterLeft;
    QString FooterRight;
    bool FitToWidth = false; // every column on the page's width, however small
};
void PreviewGridPrint(YkGrid *grid, const GridPageTexts &texts);

// The pharmacology classes of a query screen as a tree with their secondary classes:
// allSetting places the tree's "全部" as the parameter YK_YLJXSFMRQB does; withoutClass
// adds the node of the drugs without a pharmacology class. A choice in the tree takes
// effect at the next refresh.
struct PharmacologyTreeOptions {
    QString allSetting;
    bool withoutClass = false;
};

class TfrmQueryFrame : public TfrmQueryModel
{
    Q_OBJECT
public:
    // The form name is the screen's object name (layouts are stored under it).
    TfrmQueryFrame(const QString &formName, const QString &title, QWidget *parent = nullptr);
    ~TfrmQueryFrame() override;

    // Tool bar, in the frame's order; screen buttons go in before "退出(&X)" unless placed.
    QWidget *TlBar;
    QToolButton *TBtnLocate;
    QToolButton *BtnRefresh;
    QToolButton *BtnSelect;
    QToolButton *BtnPrint;
    QToolButton *TbtnOutput;
    QToolButton *BtnExit;
    QToolButton *BtnHelp;
    QToolButton *InsertToolButton(const QString &name, const QString &caption, QToolButton *before = nullptr);

    // Conditions above the grid: one row, more rows through ConditionRows.
    QVBoxLayout *ConditionRows;
    QHBoxLayout *Conditions;
    // A caption whose "(&n)" moves the focus to the control with Alt+n.
    QLabel *AddCondition(const QString &caption, QWidget *control, int digit = 0, QHBoxLayout *row = nullptr);
    void SetAccelerator(int digit, QWidget *control);

    // The period pickers: dates today at show, times 00:00:00 and 23:59:59.
    QDateEdit *StartDate = nullptr;
    QDateEdit *EndDate = nullptr;
    QTimeEdit *StartTime = nullptr;
    QTimeEdit *EndTime = nullptr;
    // digits: the accelerators of start date, start time, end date, end time (0 none).
    void AddPeriod(bool withTimes, const QList<int> &digits = {}, QHBoxLayout *row = nullptr);
    QueryPeriod ReadPeriod() const;

    // The class lists: category, pharmacology class and dosage form. allFirst puts
    // "<全部>" first in the category list and starts on it; else it comes last.
    TExpandComboBox *ECmb_YPLB = nullptr;
    TExpandComboBox *ECmb_YPYL = nullptr;
    TExpandComboBox *ECmb_YPJX = nullptr;
    // With tree options the pharmacology classes come as TCMB_YPYL in place of the flat
    // list ECmb_YPYL (then null).
    TPharmacologyTree *TCMB_YPYL = nullptr;
    void AddClassLists(bool allFirst, QHBoxLayout *row = nullptr,
                       const std::optional<PharmacologyTreeOptions> &tree = std::nullopt);
    // Refills the pharmacology and dosage-form lists of the category, "<全部>" first and chosen.
    void FillClassLists(const QString &category);
    // A category change refills the two lists, then refreshes; the other two refresh.
    virtual void ECmb_YPLBChange();

    // The result.
    YkGrid *DBGridEh1;
    YkQuery *Query;
    TDbGridEhFilter *DbGridEhFilter1;
    TDBgridEhAgent *DBgridEhAgent1;
    // Fields whose values find the current row again after a refresh.
    QStringList BookmarkFields;

    // Switches.
    bool LoadsLayout = true;    // the user's stored layout is applied at show
    bool SavesLayout = true;    // the chooser stores the layout
    bool RefreshOnShow = false; // the refresh runs at show
    bool SortsByTitles = true;  // title clicks rewrite the ORDER BY line
    QString ActivateHint;       // status text on activation
    QString PrintTitle;         // the screen's title in prints and exports

    // Handlers.
    virtual void BtnRefreshClick();
    void TBtnLocateClick();
    void BtnSelectClick();
    virtual void BtnPrintClick();
    virtual void TbtnOutputClick();
    void BtnExitClick();
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    bool ShowsMaximized() const override { return true; }

    // Runs the statement: closes the query, sets lines and values, opens it, clears the
    // grid's filter, calls AfterRefresh and goes back to the remembered row.
    void RunStatement(const QStringList &lines, const QVariantList &params);

protected:
    // The result statement; the last line is the ORDER BY clause or empty.
    virtual QStringList BuildStatement(QVariantList &params);
    virtual void AfterRefresh() {}
    // Colours of a cell beyond the alternating rows.
    virtual void RowParams(int row, int column, YkCellParams &params);
    // Column switches and the like, after the stored layout is applied at show.
    virtual void ScreenShow() {}
    // The grid's data set is empty (printing and export do nothing then).
    bool ResultEmpty() const;

    void FirstShown() override;

private:
    void FormShow();
    QHBoxLayout *m_toolLayout;
    QList<QPair<int, QWidget *>> m_accelerators;
    bool m_filling = false;
    PharmacologyTreeOptions m_tree;
};
