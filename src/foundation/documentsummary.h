#pragma once
// The summary screen of a pair of document kinds (the store's receipts beside its
// returns to suppliers, its issues beside the departments' returns to store): a party
// and a confirmation period over two tabs, each a list of documents (several may be
// chosen) over the lines of the one under the cursor. It only reads.
//
// How a kind plugs in: it passes a SummaryKind (names, captions, columns, its own
// tools; RequisitionTab and ReceiptTab give the tabs of the two kinds of document in
// its words) to the constructor, adds its calculated fields to the tabs' line queries,
// fills the party list with its own statement through FillParties, and gives the
// statements of its documents and lines and the print routes of one document and of
// the chosen ones. The base owns the tool row and filters with their object names, the
// tabs and their grids, refresh, find, the forty-document limit, the period text and
// the Alt keys.
#include "foundation/basescreens.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <tuple>

class QDateEdit;
class QLabel;
class QSqlQuery;
class QTabWidget;
class QToolButton;
class TDbGridEhFilter;
class TExpandComboBox;
class YkGrid;
class YkQuery;

// A grid column; a money column shows two places and its sum beneath.
struct SummaryColumn {
    const char *field;
    const char *title;
    int width;
    bool money;
};

// The object names of a tab's queries and grids.
struct SummaryObjects {
    const char *documentsQuery;
    const char *linesQuery;
    const char *documentsGrid;
    const char *linesGrid;
};

// One tab: its caption, the object names of its queries and grids, the document
// number that finds a document's lines, the fields shown as dates and the columns.
struct SummaryTabKind {
    const char *caption;
    SummaryObjects objects;
    const char *number;
    QList<const char *> documentDates;
    QList<const char *> lineDates;
    QList<SummaryColumn> documentColumns;
    QList<SummaryColumn> lineColumns;
};

// A tool of a kind's own, between 汇总打印 and 退出.
struct SummaryTool {
    const char *name;
    const char *caption;
};

struct SummaryKind {
    const char *formName;
    const char *title;
    const char *partyLabel;
    int partyWidth;
    QList<SummaryTool> moreTools;
    SummaryTabKind documents; // the first tab
    SummaryTabKind returns;   // the second
};

// A tab of requisition-kind documents (YK_YPQLD0, lines in YK_YPQLMX: an issue, a
// return to a supplier) in the kind's own words.
struct RequisitionWords {
    const char *caption;
    const char *number;
    const char *date;
    const char *time;
    const char *department;
    const char *asked;
    const char *given;
    int givenWidth;
    const char *retailAmount;
};
SummaryTabKind RequisitionTab(const SummaryObjects &objects, const RequisitionWords &words);
// The amounts of its lines (C_GJJE, C_PFJE, C_SFJE, C_JXCJ), each rounded once.
void AddRequisitionLineAmounts(YkQuery *lines);
// A line's amount: its quantity times its price, rounded once to cents (half a cent up).
double LineAmount(YkQuery &lines, int row, const char *quantity, const char *price);

// A tab of receipt-kind documents (YK_YPRKD0, lines in YK_YPRKMX: a receipt, a return
// to store) in the kind's own words; the lines' purchase price and amount are the given
// fields. The kind calculates its lines' other amounts (LSJE00, C_PFJE, JXCJ00).
struct ReceiptWords {
    const char *caption;
    const char *date;
    const char *department;
    const char *purchasePrice;
    const char *purchaseAmount;
};
SummaryTabKind ReceiptTab(const SummaryObjects &objects, const ReceiptWords &words);

class TDocumentSummaryScreen : public TfrmOperateModel
{
    Q_OBJECT
public:
    // Handlers, callable without a mouse.
    virtual void FormShow();
    void TBtnLocateClick();
    // Both tabs for the party and period; a period whose end comes first is swapped.
    void TBtnRefreshClick();
    // Prints the document under the cursor of the tab shown.
    void TBtnPrintClick();
    virtual void TBtnHZDYClick() = 0;
    void TBtnExitClick();

    // The period as the summary shows it: the dates as picked, "YYYY.MM.DD至YYYY.MM.DD".
    QString PeriodText() const;
    bool ReturnsPageShown() const;

    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnExit;
    TExpandComboBox *CmbGHDW;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    QTabWidget *PageControl1;
    TDbGridEhFilter *DbGridEhFilter1;

protected:
    struct Tab {
        YkQuery *documents;
        YkQuery *lines;
        YkGrid *documentGrid;
        YkGrid *lineGrid;
        QString number;

        std::tuple<YkQuery *, YkQuery *, YkGrid *, YkGrid *> parts() const
        {
            return {documents, lines, documentGrid, lineGrid};
        }
    };

    TDocumentSummaryScreen(const SummaryKind &kind, QWidget *parent);

    // The statement of a tab's documents for the period; params receives its bound values.
    virtual QStringList DocumentsStatement(bool returns, const QString &from, const QString &to,
                                           QVariantList &params) const = 0;
    // The statement of a document's lines; its number is bound to it.
    virtual QStringList LinesStatement(bool returns) const = 0;
    // The kind's print of one document of the tab.
    virtual void PrintDocument(bool returns, const QString &number) = 0;

    // "<全部>" first, then the parties of the statement (code, name).
    void FillParties(QSqlQuery &parties);
    // The tab shown has documents.
    bool DocumentsShown() const;
    // The numbers chosen in the tab shown, quoted, each followed by a comma.
    QString SelectedNumbers() const;
    // The same, refusing more than forty in the system's words.
    bool ChosenNumbers(QString &numbers) const;
    YkGrid *CurrentList() const;
    const Tab &CurrentTab() const;

    void FirstShown() override;
    void keyPressEvent(QKeyEvent *event) override;

    Tab Tabs[2];
    QLabel *PartyLabel;
    // The kind's own tools, in the order it gave them.
    QList<QToolButton *> MoreTools;

private:
    QWidget *buildTab(const SummaryTabKind &kind, Tab &tab);
    void loadLines(bool returns);
};
