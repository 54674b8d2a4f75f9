/*
 * Reports what a store received and issued in a period, one row per receipt or issue type, with
 * purchase amount, retail amount and their difference for four drug classes and in total. The
 * period and tender choice are not bound to the selects: readViews writes them to a parameter row
 * and reads the views in the same transaction. BtnRefreshClick fills both grids and keeps its
 * parameters in m_last, and a title sort reads one grid again with them. A double click or Enter
 * opens the detail statistics for the current type.
 */
#include "queries/yk_jccyb.h"

#include "foundation/basescreens.h"
#include "foundation/db.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/ledgerdrill.h"
#include "queries/ledgerwrites.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The four drug classes: column prefix and the group title ("" for class "3",
// titled with the class's own name).
struct PeriodClassColumns {
    const char *prefix;
    QString title;
};

// The order here is the order of the column groups in both grids. The prefixes are part of the
// view's field names, so they cannot be changed on this side alone.
const PeriodClassColumns PeriodClasses[] = {
    {"XY", QStringLiteral("西药")},
    {"CY", QStringLiteral("中成药")},
    {"ZY", QStringLiteral("中草药")},
    {"YX", QString()},
};

// Builds names such as "XY" + "GJJE" = "XYGJJE". The select and the grid columns both use it,
// which keeps their field names in step.
QString PeriodField(const char *prefix, const char *suffix)
{
    return QLatin1String(prefix) + QLatin1String(suffix);
}

QString PeriodCategory3Name()
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00 = '3'"));
    // The result is empty when class "3" has no row or only a blank name; applyCategory3 takes
    // that as the sign to hide the class.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// The differences and totals of a row; a class without figures counts as nothing.
QString PeriodComputedColumns()
{
    QStringList cols, purchase, retail;
    for (const PeriodClassColumns &c : PeriodClasses) {
        const QString gj = QStringLiteral("COALESCE(X.") + PeriodField(c.prefix, "GJJE") + QLatin1Char(')');
        const QString ls = QStringLiteral("COALESCE(X.") + PeriodField(c.prefix, "LSJE") + QLatin1Char(')');
        // For the prefix "XY" the alias is C_XYCJ, the field name addColumns gives the difference
        // column. The title sort also puts these aliases into its ORDER BY.
        cols << ls + QLatin1Char('-') + gj + QStringLiteral(" AS C_") + PeriodField(c.prefix, "CJ");
        purchase << gj;
        retail << ls;
    }
    cols << QStringLiteral("COALESCE(") + purchase.join(QLatin1Char('+')) + QStringLiteral(",0) AS C_GJHJ")
         << QStringLiteral("COALESCE(") + retail.join(QLatin1Char('+')) + QStringLiteral(",0) AS C_LSHJ")
         << QStringLiteral("COALESCE((") + retail.join(QLatin1Char('+')) + QStringLiteral(")-(") +
                purchase.join(QLatin1Char('+')) + QStringLiteral("),0) AS C_CJHJ");
    return cols.join(QLatin1Char(','));
}

} // namespace

TfrmYK_JCCYB::TfrmYK_JCCYB(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_JCCYB"), QStringLiteral("药品进、出、存报表"), parent)
{
    Query->setObjectName(QStringLiteral("QueryRK"));
    BookmarkFields = {QStringLiteral("RKLXBH")};
    ActivateHint = QStringLiteral("双击项目或按Enter键可查询明细");
    // the sort re-reads the views with the refresh's parameters (sortGrid)
    SortsByTitles = false;
    TBtnLocate->setVisible(false);
    BtnSelect->setVisible(false);

    // The group makes the two date bases exclude each other, whatever other radio buttons the form
    // holds.
    auto *basis = new QButtonGroup(this);
    RadBQRRQ = new QRadioButton(QStringLiteral("确认日期"), this);
    RadBQRRQ->setObjectName(QStringLiteral("RadBQRRQ"));
    RadBQRRQ->setChecked(true);
    RadBSHRQ = new QRadioButton(QStringLiteral("审核日期"), this);
    RadBSHRQ->setObjectName(QStringLiteral("RadBSHRQ"));
    basis->addButton(RadBQRRQ);
    basis->addButton(RadBSHRQ);
    Conditions->addWidget(RadBQRRQ);
    Conditions->addWidget(RadBSHRQ);
    AddPeriod(true, {1, 2, 3, 4});
    ECmb_SFZB = new QComboBox(this);
    ECmb_SFZB->setObjectName(QStringLiteral("ECmb_SFZB"));
    // "0" stands for no restriction; TenderFilter turns it into an empty string, while "Y" and "N"
    // are passed on as they are.
    ECmb_SFZB->addItem(AllEntry, QStringLiteral("0"));
    ECmb_SFZB->addItem(QStringLiteral("中标"), QStringLiteral("Y"));
    ECmb_SFZB->addItem(QStringLiteral("非中标"), QStringLiteral("N"));
    AddCondition(QStringLiteral("是否中标"), ECmb_SFZB);
    Conditions->addStretch(1);

    // the receipts and the issues, each on a page of its own
    auto *page = qobject_cast<QVBoxLayout *>(layout());
    // The position is read before the grid is taken out, because indexOf gives -1 afterwards. The
    // tab widget is then inserted at that place, so the rest of the page keeps its order. This
    // relies on the base frame's layout being a QVBoxLayout.
    const int at = page->indexOf(DBGridEh1);
    page->removeWidget(DBGridEh1);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Created without a parent; addTab hands the page to the tab widget, and the layout moves the
    // grid into the page.
    auto *receiptPage = new QWidget;
    (new QVBoxLayout(receiptPage))->addWidget(DBGridEh1);
    PageControl1->addTab(receiptPage, QStringLiteral("本期增加(&6)"));
    // The issues need a query of their own, since both grids hold their results at the same time.
    Query2 = new YkQuery(this);
    Query2->setObjectName(QStringLiteral("QueryCK"));
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(Query2);
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setSortMarking(true, true);
    // The colour depends on the row alone, so the column argument is left unnamed.
    DBGridEh2->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        QColor c = p.background;
        GridRowColor(&grid, row, c);
        p.background = c;
    };
    auto *issuePage = new QWidget;
    (new QVBoxLayout(issuePage))->addWidget(DBGridEh2);
    PageControl1->addTab(issuePage, QStringLiteral("本期减少(&7)"));
    page->insertWidget(at, PageControl1, 1);

    addColumns(DBGridEh1, "RKLXBH", "RKLXMC", QStringLiteral("进合计"));
    addColumns(DBGridEh2, "CKLXBH", "CKLXMC", QStringLiteral("出合计"));

    for (YkGrid *grid : {DBGridEh1, DBGridEh2}) {
        // The flag is captured by value in the handlers below, which run long after this loop has
        // ended.
        const bool receipts = grid == DBGridEh1;
        connect(grid, &YkGrid::sortMarkingChanged, this,
                [this, grid] { RunHandler([this, grid] { sortGrid(grid); }); });
        connect(grid, &YkGrid::cellDblClick, this,
                [this, receipts] { RunHandler([this, receipts] { drill(receipts); }); });
        // Returns true only for Return and the keypad's Enter, after the drill-down; other keys
        // are reported as not handled.
        grid->OnKeyDown = [this, receipts](QKeyEvent *e) {
            if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
                return false;
            RunHandler([this, receipts] { drill(receipts); });
            return true;
        };
    }
}

void TfrmYK_JCCYB::addColumns(YkGrid *grid, const char *codeField, const char *nameField, const QString &footer)
{
    grid->addColumn(QLatin1String(codeField), QStringLiteral("编码"), 40);
    grid->addColumn(QLatin1String(nameField), QStringLiteral("项  目"), 120);
    for (const PeriodClassColumns &c : PeriodClasses) {
        // "药械" is only a stopgap title for class "3"; applyCategory3 replaces it with the class's
        // own name or hides the columns.
        const QString group = c.title.isEmpty() ? QStringLiteral("药械") : c.title;
        grid->addColumn(PeriodField(c.prefix, "GJJE"), group + QStringLiteral("|购进金额"), 85);
        grid->addColumn(PeriodField(c.prefix, "LSJE"), group + QStringLiteral("|零售金额"), 85);
        grid->addColumn(QStringLiteral("C_") + PeriodField(c.prefix, "CJ"), group + QStringLiteral("|进销差价"), 85);
    }
    grid->addColumn(QStringLiteral("C_GJHJ"), QStringLiteral("合计|购进金额"), 85);
    grid->addColumn(QStringLiteral("C_LSHJ"), QStringLiteral("合计|零售金额"), 85);
    grid->addColumn(QStringLiteral("C_CJHJ"), QStringLiteral("合计|进销差价"), 85);
    grid->setFooterRowCount(1);
    // The type code stays in the grid as a hidden column. Keep it first and the name second, as
    // the footer text and the loop below go by these positions.
    grid->column(0).Visible = false;
    grid->column(1).Footers[0] = {YkGridFooter::Text, footer, {}, {}, {}};
    // Columns 0 and 1 are code and name. After them come 4 classes with 3 amounts each and 3
    // totals, so the loop formats and sums columns 2 to 16.
    for (int i = 2; i < grid->columnCount(); ++i) {
        grid->column(i).DisplayFormat = QStringLiteral("0.00");
        grid->column(i).Footers[0].kind = YkGridFooter::Sum;
    }
    grid->columnsChanged();
}

// Class "3" is titled with its own name, or left out of both grids when it has none.
void TfrmYK_JCCYB::applyCategory3()
{
    const QString name = PeriodCategory3Name();
    for (YkGrid *grid : {DBGridEh1, DBGridEh2}) {
        for (int i = 0; i < grid->columnCount(); ++i) {
            YkGridColumn &col = grid->column(i);
            // "YX" occurs in three field names of each grid: YXGJJE, YXLSJE and C_YXCJ. A new
            // column whose field name contains these letters would be retitled or hidden with
            // them.
            if (!col.FieldName.contains(QStringLiteral("YX")))
                continue;
            col.Visible = !name.isEmpty();
            // Only the part before the bar is replaced, so "药械|购进金额" keeps "|购进金额". That lets the
            // method run again on titles it has already changed.
            if (!name.isEmpty())
                col.Title = name + col.Title.mid(col.Title.indexOf(QLatin1Char('|')));
        }
        grid->columnsChanged();
    }
}

void TfrmYK_JCCYB::ScreenShow()
{
    applyCategory3();
}

QString TfrmYK_JCCYB::TenderFilter() const
{
    const QString v = ECmb_SFZB->currentData().toString();
    return v == QLatin1String("0") ? QString() : v;
}

// Every type of the type table, with the view's figures of that type (none when the
// period has no movement of it); the ordering stands alone on the last line.
QStringList TfrmYK_JCCYB::statement(bool receipts, bool byAudit) const
{
    const QString kind = receipts ? QStringLiteral("RK") : QStringLiteral("CK");
    // Gives VW_YK_RKSRTJ for receipts by confirmation date and VW_YK_RKSRTJSH by audit date;
    // issues have CK in place of RK. The select takes no parameters, as the view gets its period
    // from the parameter row.
    const QString view = QStringLiteral(" VW_YK_") + kind + QStringLiteral("SRTJ") +
                         (byAudit ? QStringLiteral("SH") : QString()) + QStringLiteral(" X");
    YkQuery *q = receipts ? Query : Query2;
    // Five lines mean that the query already holds a statement built here, so its last line, the
    // user's sort, is carried into the new one. Before the first read the type code orders the
    // rows. Whoever adds or removes a line below must change this number too, or a refresh loses
    // the sort.
    const QString order =
        q->SQL.size() == 5 ? q->SQL.last() : QStringLiteral(" ORDER BY L.") + kind + QStringLiteral("LXBH");
    return {QStringLiteral("SELECT L.") + kind + QStringLiteral("LXBH,L.") + kind +
                QStringLiteral("LXMC,XYLSJE,CYLSJE,ZYLSJE,YXLSJE,XYGJJE,CYGJJE,ZYGJJE,YXGJJE,") +
                PeriodComputedColumns(),
            QStringLiteral(" FROM BM_YK") + kind + QStringLiteral("LX L LEFT JOIN") + view,
            QStringLiteral(" ON L.") + kind + QStringLiteral("LXBH=X.TJXMBH"), QStringLiteral(" WHERE 1=1"), order};
}

// Writes the parameter row and reads the views in one transaction. A refresh on another
// workstation waits for the row's lock until this one has read its own figures, so no
// refresh reads another's period; a failure undoes the whole refresh.
void TfrmYK_JCCYB::readViews(const Parameters &p, bool receipts, bool issues)
{
    DbTransaction tx;
    // This must come before the reads and inside the transaction: the views take the period from
    // the row, and the row's lock is held until the commit at the end.
    WriteLedgerReportPeriod(StoreDeptId,
                            {p.period.StartDate, p.period.StartTime, p.period.EndDate, p.period.EndTime, p.tender});
    if (receipts)
        RunStatement(statement(true, p.byAudit), {});
    if (issues) {
        // The base frame's RunStatement serves the receipts, so the issues query is reopened by
        // hand. Its parameters are cleared because the statement has no placeholders.
        Query2->Close();
        Query2->SQL = statement(false, p.byAudit);
        Query2->Params.clear();
        Query2->Open();
    }
    tx.commit();
}

void TfrmYK_JCCYB::BtnRefreshClick()
{
    // The receipts page is brought forward before its grid is given the focus.
    PageControl1->setCurrentIndex(0);
    DBGridEh1->setFocus();
    Parameters p;
    p.period = ReadPeriod();
    p.tender = TenderFilter();
    p.byAudit = RadBSHRQ->isChecked();
    readViews(p, true, true);
    // Set only once both reads have succeeded. If readViews throws, a later title sort still uses
    // the parameters of the last complete refresh.
    m_last = p;
    m_read = true;
}

// The title sort orders by the marked columns over the figures of the last refresh.
void TfrmYK_JCCYB::sortGrid(YkGrid *grid)
{
    YkQuery *q = grid->dataSet();
    // Before the first refresh m_last holds no period and the query has no ORDER BY line to
    // replace, so a click on a title does nothing.
    if (!m_read || !q->Active())
        return;
    QString order;
    for (int c : grid->sortMarkedColumns()) {
        const YkGridColumn &col = grid->column(c);
        // A column marked Up sorts descending, any other marked column ascending. With XYGJJE
        // marked Up and C_GJHJ marked the other way the line becomes " ORDER BY XYGJJE
        // Desc,C_GJHJ", once the trailing comma is cut off.
        order += col.FieldName + (col.Marker == SortMarker::Up ? QStringLiteral(" Desc,") : QStringLiteral(","));
    }
    if (!order.isEmpty()) {
        order.chop(1);
        order = QStringLiteral(" ORDER BY ") + order;
    }
    // Only the last line is replaced here; statement() picks it up from the query when it builds
    // the text again.
    q->SQL.last() = order;
    // Writes the parameter row again from m_last, since another refresh may have changed it
    // meanwhile. Pickers moved since the last refresh have no effect, and only the sorted grid is
    // read.
    readViews(m_last, grid == DBGridEh1, grid == DBGridEh2);
}

void TfrmYK_JCCYB::drill(bool receipts)
{
    YkQuery *q = receipts ? Query : Query2;
    // Without a current row there is no type to open, so a double click or Enter on an empty grid
    // is ignored.
    if (!q->Active() || q->IsEmpty() || q->RecNo() < 0)
        return;
    const QueryPeriod p = ReadPeriod();
    StatisticsDrillDown d;
    d.start = QDate::fromString(p.StartDate, QStringLiteral("yyyyMMdd"));
    d.end = QDate::fromString(p.EndDate, QStringLiteral("yyyyMMdd"));
    d.startTime = StartTime->time();
    d.endTime = EndTime->time();
    // The type code is read from the query, not from the grid, whose code column is hidden. Blanks
    // around it are removed before it is passed on.
    d.typeCode = q->FieldValue(receipts ? QStringLiteral("RKLXBH") : QStringLiteral("CKLXBH")).toString().trimmed();
    d.keepsBasis = true;
    if (receipts)
        OpenReceiptStatistics(d);
    else
        OpenIssueStatistics(d);
}

void TfrmYK_JCCYB::DBGridEh1DblClick()
{
    drill(true);
}

void TfrmYK_JCCYB::DBGridEh2DblClick()
{
    drill(false);
}

void TfrmYK_JCCYB::BtnPrintClick()
{
    // Page 0 is the receipts page because the constructor adds it first; the grid and the report
    // title both follow from this.
    const bool receipts = PageControl1->currentIndex() == 0;
    YkGrid *grid = receipts ? DBGridEh1 : DBGridEh2;
    const QueryPeriod p = ReadPeriod();
    PreviewGridPrint(
        grid, {QStringLiteral("制表人:") + SessionEmployeeName + QStringLiteral("  日期:") + YMDToDisplay(p.StartDate) +
                   QStringLiteral(" 至 ") + YMDToDisplay(p.EndDate) + QStringLiteral(" 打印日期:") + ServerDate(),
               QStringLiteral(" 部门:") + SessionDeptName + QStringLiteral("        ") +
                   (receipts ? QStringLiteral("药品本期增加明细表") : QStringLiteral("药品本期减少明细表")),
               QStringLiteral("第: &[Page] 页"), QString(), QString()});
}

// The export is the issues grid's, whichever page is shown.
void TfrmYK_JCCYB::TbtnOutputClick()
{
    // The issues query is tested whichever page is open, because its grid is the one exported.
    if (!Query2->Active() || Query2->IsEmpty())
        return;
    // A report of any period, not of a month: the export says which period it holds.
    PrintGrid(DBGridEh2, HospitalFullName + QStringLiteral("药品进出存报表（明细）"), PeriodConditionLine(ReadPeriod()),
              MakerFooter(), QString(), QString(), QString());
}
