/*
 * Lists one supplier's receipt notes and returns over a period on two pages, each list over its
 * lines. BuildPeriodLists creates the widgets and connections once; ScreenShown then sets the
 * supplier control and the dates for each showing. Refresh reads supplier, period and date choice
 * from the filter row and opens both head queries, and the current row of each decides which lines
 * are loaded. Changing the supplier in the combo box closes the four queries, and they stay empty
 * until the next Refresh. Sorting the notes rewrites the last line of the SQL that Refresh set, so
 * the two methods depend on the same layout of that SQL.
 */
#include "receipt/supplierperiodlist.h"

#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printmerged.h"
#include "printing/printreceipt.h"
#include "printing/printsummaries.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptnote.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A list of the grid's selected rows: quoted ('a','b') or plain (a,b), without the last separator.
QString selectedList(YkGrid *grid, const QString &field, bool quotedForm)
{
    QString text;
    if (quotedForm)
        GridSelectedQuoted(grid, field, QStringLiteral(","), text);
    else
        GridSelectedValues(grid, field, QStringLiteral(","), text);
    // The separator also follows the last value: 'a','b', becomes 'a','b'. With no rows selected
    // the text stays empty.
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

// The row of the list that holds the value, made current again; a value no longer
// listed leaves the list where it is.
void restoreRow(YkQuery *list, const QString &field, const QString &value)
{
    if (value.isEmpty())
        return;
    // A linear search over the rows from 0; the first match wins, which is enough for the document
    // numbers it is called with.
    for (int r = 0; r < list->RecordCount(); ++r)
        if (list->Value(r, field).toString() == value) {
            list->SetRecNo(r);
            return;
        }
}

QString currentValue(const YkQuery *list, const QString &field)
{
    // Active is tested before the rows, so a list that was never opened or has been closed gives
    // an empty text, which restoreRow then ignores.
    return list->Active() && !list->IsEmpty() ? list->FieldValue(field).toString() : QString();
}

} // namespace

void TSupplierPeriodList::BuildPeriodLists(QVBoxLayout *layout, const QString &firstDate, const QString &receiptsTab,
                                           const QString &returnsTab)
{
    // The filter row comes first because the connections at the end of this method need its combo
    // box and look-up edit to exist.
    buildFilterRow(layout, firstDate);
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    auto *receipts = new QWidget(pgc1);
    auto *receiptsLayout = new QVBoxLayout(receipts);
    BuildReceiptLists(receiptsLayout, ReceiptAuditList());
    pgc1->addTab(receipts, receiptsTab);
    auto *returns = new QWidget(pgc1);
    buildReturnsPage(returns);
    pgc1->addTab(returns, returnsTab);
    layout->addWidget(pgc1, 1);
    buildReceiptsGrid();
    // Each pair holds the address of a filter member, filled in the loop, but a copy of the grid
    // pointer. The list must therefore be built after the grids exist. Its order also gives the
    // object names: n runs from 1 to 4, matching the member names.
    const QList<std::pair<TDbGridEhFilter **, YkGrid *>> filters{{&DbGridEhFilter1, DBGridEhYRKMX},
                                                                 {&DbGridEhFilter2, DBGridEhDBMX},
                                                                 {&DbGridEhFilter3, DBGridEhYRKD},
                                                                 {&DbGridEhFilter4, DBGridEhDBDH}};
    int n = 0;
    for (const auto &[filter, grid] : filters) {
        *filter = new TDbGridEhFilter(this);
        (*filter)->setObjectName(QStringLiteral("DbGridEhFilter%1").arg(++n));
        (*filter)->DbGridEh = grid;
    }
    connect(CmbGHDW, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { CmbGHDWChange(); }); });
    connect(IEdtGHDW, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtGHDWExit(); }); });
    connect(IEdtGHDW, &QLineEdit::textEdited, this, [this] { RunHandler([this] { IEdtGHDWChange(); }); });
    // The application reports each focus change; the test picks out the look-up edit, whose user
    // options are thus applied again whenever it is entered. With this as context, the connection
    // ends with the screen.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == IEdtGHDW)
            ApplyUserLookupOptions(IEdtGHDW);
    });
}

void TSupplierPeriodList::buildFilterRow(QVBoxLayout *layout, const QString &firstDate)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("供货单位"), this));
    CmbGHDW = new TExpandComboBox(this);
    CmbGHDW->setObjectName(QStringLiteral("CmbGHDW"));
    CmbGHDW->setMinimumWidth(240);
    row->addWidget(CmbGHDW);
    IEdtGHDW = new TInputEditBDE(this);
    IEdtGHDW->setObjectName(QStringLiteral("IEdtGHDW"));
    IEdtGHDW->setMinimumWidth(240);
    QStringList fields;
    AddLookupColumn(fields, "GHDWMC", QStringLiteral("名称"), 180, true);
    AddLookupColumn(fields, "GHDWNM", QStringLiteral("内码"), 60, false);
    AddLookupColumn(fields, "GHDWBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(fields, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(fields, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    IEdtGHDW->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), fields, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
    IEdtGHDW->setDataBaseName(TfrmDB::HisName);
    IEdtGHDW->setPPFX(pvXHPP);
    IEdtGHDW->setVisible(false);
    row->addWidget(IEdtGHDW);
    // The label carries the shortcut for whichever supplier control is in use; ScreenShown points
    // its buddy at the visible one.
    m_supplierKey = new QLabel(QStringLiteral("(&1)"), this);
    m_supplierKey->setBuddy(CmbGHDW);
    row->addWidget(m_supplierKey);
    StartDate = new QDateEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (QDateEdit *d : {StartDate, EndDate}) {
        FitDateEdit(d);
        d->setCalendarPopup(true);
    }
    row->addWidget(StartDate);
    row->addWidget(new QLabel(QStringLiteral("--"), this));
    row->addWidget(EndDate);
    RadBSRRQ = new QRadioButton(firstDate, this);
    RadBSRRQ->setObjectName(QStringLiteral("RadBSRRQ"));
    RadBSHRQ = new QRadioButton(QStringLiteral("审核日期"), this);
    RadBSHRQ->setObjectName(QStringLiteral("RadBSHRQ"));
    RadBSHRQ->setChecked(true);
    row->addWidget(RadBSRRQ);
    row->addWidget(RadBSHRQ);
    row->addStretch(1);
    layout->addLayout(row);

    QSqlQuery q = His().exec(QStringLiteral("SELECT GHDWNM, GHDWMC FROM VW_YK_GHDWXZ ORDER BY GHDWNM"));
    QStringList captions, codes;
    while (q.next()) {
        codes << q.value(0).toString();
        captions << q.value(1).toString();
    }
    const QSignalBlocker block(CmbGHDW);
    CmbGHDW->addItems(captions);
    CmbGHDW->SetValues(codes);
    // With no suppliers the index is -1, which SupplierCode turns into "0".
    CmbGHDW->SetItemIndex(captions.isEmpty() ? -1 : 0);
}

void TSupplierPeriodList::buildReceiptsGrid()
{
    SetUpNotesGrid(true);
    YkGrid *g = DBGridEhYRKD;
    g->addColumn(QStringLiteral("RKDH00"), QStringLiteral("入库单号"), 130);
    g->addColumn(QStringLiteral("RKLXMC"), QStringLiteral("入库类型"), 80);
    g->addColumn(QStringLiteral("JHRQ00"), QStringLiteral("进货日期"), 100);
    // addColumn returns the new column's index, which column() takes to reach its display format.
    g->column(g->addColumn(QStringLiteral("ZKJE00"), QStringLiteral("折扣金额"), 80)).DisplayFormat =
        QStringLiteral("0.00");
    AddPaymentModeColumn(g);
    g->addColumn(QStringLiteral("L_CGYXM"), QStringLiteral("采购员"), 70);
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    g->setSortMarking(true, true);
    connect(g, &YkGrid::sortMarkingChanged, this, [this] { RunHandler([this] { DBGridEhYRKDSortMarkingChanged(); }); });
}

// The date field must be a column of the notes grid to work as a sort title. The time field goes
// into the ORDER BY alone, so it needs no grid column, but the notes query must be able to sort by
// it.
void TSupplierPeriodList::SetSortDate(const QString &dateField, const QString &timeField)
{
    m_sortDate = dateField;
    m_sortTime = timeField;
}

// Turns the grid's sort marks into an ORDER BY and reopens the notes with it. Marks on other
// columns are undone from m_sortMarks, the copy of the last accepted set.
void TSupplierPeriodList::DBGridEhYRKDSortMarkingChanged()
{
    // Only the number and date titles are sort buttons: a click on another title leaves
    // the marks as they were.
    const QList<int> marked = DBGridEhYRKD->sortMarkedColumns();
    // With no marks left all_of is true, so taking the last mark off is accepted and leads to an
    // empty clause.
    const bool buttonsOnly = std::all_of(marked.begin(), marked.end(), [this](int c) {
        const QString &field = DBGridEhYRKD->column(c).FieldName;
        return field == QLatin1String("RKDH00") || field == m_sortDate;
    });
    if (!buttonsOnly) {
        DBGridEhYRKD->clearSortMarks();
        for (const auto &[column, marker] : std::as_const(m_sortMarks))
            DBGridEhYRKD->setSortMarker(column, marker);
        return;
    }
    // Saved before the query is touched, so the marks can be put back later even when the list is
    // closed now and nothing is reopened.
    m_sortMarks.clear();
    for (int c : marked)
        m_sortMarks.append({c, DBGridEhYRKD->column(c).Marker});
    QStringList order;
    for (int c : DBGridEhYRKD->sortMarkedColumns()) {
        const YkGridColumn &col = DBGridEhYRKD->column(c);
        // An Up mark sorts descending. Marked Up, the default date column gives " ORDER BY JHRQ00
        // Desc,JHSJ00 Desc,RKDH00 Desc": the direction applies to the time and number too, not
        // just the date.
        const QString desc = col.Marker == SortMarker::Up ? QStringLiteral(" Desc") : QString();
        const QStringList fields = col.FieldName == m_sortDate
                                       ? QStringList{m_sortDate, m_sortTime, QStringLiteral("RKDH00")}
                                       : QStringList{col.FieldName};
        for (const QString &field : fields)
            order << field + desc;
    }
    const QString clause = order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(','));
    SortedByReceiptDate = clause.contains(m_sortDate);
    // a list emptied by a change of supplier stays empty until the next refresh
    if (QueryYPRKD->SQL.isEmpty() || !QueryYPRKD->Active())
        return;
    // Refresh keeps the ORDER BY as the last entry of the SQL, so replacing that entry leaves the
    // SELECT and WHERE intact. Params are not touched either: the reopened list keeps the supplier
    // and period of the last Refresh, even if the filter row has been edited since.
    QueryYPRKD->SQL.last() = clause;
    QueryYPRKD->Close();
    QueryYPRKD->Open();
}

void TSupplierPeriodList::buildReturnsPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    QueryDBDH = new YkQuery(this);
    QueryDBDH->setObjectName(QStringLiteral("QueryDBDH"));
    QueryDBMX = new YkQuery(this);
    QueryDBMX->setObjectName(QStringLiteral("QueryDBMX"));
    auto *split = new QSplitter(Qt::Vertical, page);
    DBGridEhDBDH = new YkGrid(split);
    DBGridEhDBDH->setObjectName(QStringLiteral("DBGridEhDBDH"));
    DBGridEhDBMX = new YkGrid(split);
    DBGridEhDBMX->setObjectName(QStringLiteral("DBGridEhDBMX"));
    layout->addWidget(split, 1);
    YkGrid *g = DBGridEhDBDH;
    g->setDataSet(QueryDBDH);
    g->setReadOnly(true);
    g->setMultiSelect(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->addColumn(QStringLiteral("YPQLDH"), QStringLiteral("退货单号"), 130);
    g->addColumn(QStringLiteral("QLRQ00"), QStringLiteral("退货日期"), 100);
    g->column(g->addColumn(QStringLiteral("ZKJE00"), QStringLiteral("折扣金额"), 80)).DisplayFormat =
        QStringLiteral("0.00");
    g->columnsChanged();
    // The stored invoice date is turned into its display form when shown; the value in the dataset
    // stays as read.
    QueryDBMX->SetFieldGetText(QStringLiteral("FPRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    YkGrid *m = DBGridEhDBMX;
    m->setDataSet(QueryDBMX);
    m->setReadOnly(true);
    // C_GJJE, C_SFJE and C_JXCJ are calculated in the SELECT of LoadReturnLines, and CKSL00,
    // CKDW00 and LSDJ00 can be aliases there. A field renamed here has to be renamed in both forms
    // of that query.
    for (const auto &[field, title] : {std::pair{"FPH000", "发票号"},
                                       {"FPRQ00", "发票日期"},
                                       {"YPMC00", "药品名称"},
                                       {"YPGG00", "规格"},
                                       {"CKDW00", "单位"},
                                       {"CKSL00", "实退数"},
                                       {"KL0000", "扣率"},
                                       {"GJDJ00", "购进价|单价"},
                                       {"C_GJJE", "购进价|金额"},
                                       {"LSDJ00", "零售价|单价"},
                                       {"C_SFJE", "零售价|金额 "},
                                       {"C_JXCJ", "进销差价"},
                                       {"SCPH00", "生产批号"}})
        m->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), 80);
    m->columnsChanged();
    // Moving to another return loads its lines through this signal.
    connect(QueryDBDH, &YkQuery::currentChanged, this, [this] { RunHandler([this] { LoadReturnLines(); }); });
}

void TSupplierPeriodList::ScreenShown()
{
    // The answer is kept for the whole showing: SupplierCode, SupplierText and the Alt+1 key go by
    // m_lookupMode, so they agree with the control that is visible.
    m_lookupMode = UsesSupplierLookup();
    CmbGHDW->setVisible(!m_lookupMode);
    IEdtGHDW->setVisible(m_lookupMode);
    m_supplierKey->setBuddy(m_lookupMode ? static_cast<QWidget *>(IEdtGHDW) : CmbGHDW);
    ApplyReceiptLineSwitches(DBGridEhYRKMX);
    // Site "13" checks invoices by date.
    DBGridEhDBMX->setColumnVisible(FindColumnIndex(DBGridEhDBMX, QStringLiteral("FPRQ00")), IsSite(Site::S13));
    // The period starts as the server's current day at both ends, independent of the workstation's
    // clock.
    const QDate today = QDate::fromString(ServerDate(), QStringLiteral("yyyy.MM.dd"));
    StartDate->setDate(today);
    EndDate->setDate(today);
    pgc1->setCurrentIndex(0);
}

QString TSupplierPeriodList::SupplierCode() const
{
    // A look-up without a picked row has too few selected values and gives "0", even if text has
    // been typed. That keeps LookupValue from being asked for a column of a row that was not
    // chosen.
    if (m_lookupMode)
        return IEdtGHDW->SelectedValues.size() > 3 ? LookupValue(IEdtGHDW, QStringLiteral("GHDWNM")).trimmed()
                                                   : QStringLiteral("0");
    return CmbGHDW->ItemIndex() < 0 ? QStringLiteral("0") : CmbGHDW->CurrentValue();
}

QString TSupplierPeriodList::SupplierText() const
{
    return m_lookupMode ? IEdtGHDW->text() : CmbGHDW->currentText();
}

QString TSupplierPeriodList::ReturnStateCondition() const
{
    // No table alias here: Refresh puts this condition into a query on YK_YPQLD0 alone. An
    // override has to do the same, unlike ReceiptStateCondition, whose query names its head A.
    return QStringLiteral("QLZT00 NOT IN ('0', '4')");
}

QToolButton *TSupplierPeriodList::AddPagePrintButton(QHBoxLayout *bar)
{
    return AddListButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"),
                         &TSupplierPeriodList::TBtnPrintPageClick);
}

void TSupplierPeriodList::TBtnPrintPageClick()
{
    // The page shown decides the kind of document, and an empty or closed list prints nothing. The
    // return also needs the Active test because a change of supplier closes its query.
    if (ReturnsPageShown()) {
        if (QueryDBDH->Active() && !QueryDBDH->IsEmpty())
            PrintReturn(QueryDBDH->FieldValue(QStringLiteral("YPQLDH")).toString());
        return;
    }
    if (HasNotes())
        PrintNote(CurrentNumber());
}

void TSupplierPeriodList::FormClose()
{
    TReceiptNoteList::FormClose();
    // The filters' conditions name this screen's datasets: they go with it.
    for (TDbGridEhFilter *filter : {DbGridEhFilter1, DbGridEhFilter2, DbGridEhFilter3, DbGridEhFilter4})
        filter->ClearFilter();
    for (YkQuery *q : {QueryYPRKD, QueryYPRKMX, QueryDBDH, QueryDBMX})
        q->Close();
}

void TSupplierPeriodList::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TReceiptNoteList::FormKeyDown(key, shift);
    if (!(shift & Qt::AltModifier))
        return;
    QWidget *target = nullptr;
    // Without DateKeys, Alt+2 and Alt+3 find no target and key keeps its value, so it is not
    // reported as handled.
    if (key == Qt::Key_1)
        target = m_lookupMode ? static_cast<QWidget *>(IEdtGHDW) : CmbGHDW;
    else if (key == Qt::Key_2 && DateKeys)
        target = StartDate;
    else if (key == Qt::Key_3 && DateKeys)
        target = EndDate;
    if (target) {
        target->setFocus();
        key = 0;
    }
}

QString TSupplierPeriodList::PeriodText() const
{
    return StartDate->date().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral("至") +
           EndDate->date().toString(QStringLiteral("yyyy.MM.dd"));
}

bool TSupplierPeriodList::ReturnsPageShown() const
{
    // Page 1 is the returns page because BuildPeriodLists adds the receipts tab first; changing
    // the tab order would break this test.
    return pgc1->currentIndex() == 1;
}

void TSupplierPeriodList::CmbGHDWChange()
{
    // The lists are closed rather than reloaded, so documents of the previous supplier never stand
    // under the new name.
    for (YkQuery *q : {QueryYPRKD, QueryYPRKMX, QueryDBDH, QueryDBMX})
        q->Close();
}

// The period is swapped when its end precedes its start; the first date choice filters
// by the confirmation date.
void TSupplierPeriodList::Refresh()
{
    QString from = DateToYMD(StartDate->date());
    QString to = DateToYMD(EndDate->date());
    // The ends are compared as text, which matches date order while DateToYMD writes year, month
    // and day in fixed widths. In such a form 20240310 to 20240301 becomes 20240301 to 20240310;
    // BETWEEN would find nothing with the larger value first.
    if (to < from)
        std::swap(from, to);
    // One column name serves both queries, so the receipt heads and the return heads must both
    // have SHRQ00 and QRRQ00.
    const QString dateColumn = RadBSHRQ->isChecked() ? QStringLiteral("SHRQ00") : QStringLiteral("QRRQ00");
    // "0", the code for no supplier, becomes 0 here, as does a text that is not a number.
    const qlonglong supplier = SupplierCode().toLongLong();
    // Both current numbers are read before the queries are reopened, because reopening loses the
    // row the user was on.
    const QString receipt = currentValue(QueryYPRKD, QStringLiteral("RKDH00"));
    const QString supplierReturn = currentValue(QueryDBDH, QStringLiteral("YPQLDH"));
    // Three entries: SELECT, WHERE, ORDER BY. The sorting handler overwrites the last one, so the
    // order must stay alone at the end. dateColumn and the state condition are pasted in as SQL
    // text, while the values go through the placeholders.
    QueryYPRKD->SQL = QStringList{
        QStringLiteral("SELECT A.RKDH00, A.RKLXBH, A.JHRQ00, A.QRRQ00, A.FKFSBH, A.CGYBH0, A.ZKJE00, A.RKZT00,"
                       " (SELECT RKLXMC FROM BM_YKRKLX L WHERE L.RKLXBH = A.RKLXBH) AS RKLXMC FROM YK_YPRKD0 A"),
        QStringLiteral(" WHERE A.YKBMBH = ? AND A.GHDWNM = ? AND ") + ReceiptStateCondition() +
            QStringLiteral(" AND A.") + dateColumn + QStringLiteral(" BETWEEN ? AND ? AND A.RKLXBH <> '06'"),
        QStringLiteral(" ORDER BY A.RKDH00")};
    // Bound by position: store, supplier, then the two ends of the period, in the order of the
    // question marks.
    QueryYPRKD->Params = {StoreDeptId, supplier, from, to};
    QueryCGY->Open();
    QueryYPRKD->Open();
    restoreRow(QueryYPRKD, QStringLiteral("RKDH00"), receipt);
    // For returns the supplier is matched against CKQXBH instead of GHDWNM; the CKLXBH condition
    // limits the heads to the kind for which that holds.
    QueryDBDH->SQL = QStringList{QStringLiteral("SELECT * FROM YK_YPQLD0 WHERE ") + ReturnStateCondition() +
                                     QStringLiteral(" AND YKBMBH = ? AND CKQXBH = ? AND ") + dateColumn +
                                     QStringLiteral(" BETWEEN ? AND ? AND CKLXBH = '09'"),
                                 QStringLiteral(" ORDER BY YPQLDH")};
    QueryDBDH->Params = {StoreDeptId, supplier, from, to};
    QueryDBDH->Open();
    restoreRow(QueryDBDH, QStringLiteral("YPQLDH"), supplierReturn);
    // The SQL was just rebuilt in number order, so the flag from an earlier sort by date no longer
    // applies.
    SortedByReceiptDate = false;
    for (TDbGridEhFilter *filter : {DbGridEhFilter1, DbGridEhFilter2, DbGridEhFilter3, DbGridEhFilter4})
        filter->ClearFilter();
}

void TSupplierPeriodList::LoadLines()
{
    // a closed list has no lines to show
    if (!HasNotes()) {
        QueryYPRKMX->Close();
        return;
    }
    QStringList sql = ReceiptLinesSql();
    // The replacements look for the exact texts "X.FPGJDJ," and "X.GJJE00," in the first entry of
    // ReceiptLinesSql. If that wording changes, they silently do nothing. The aliases keep the old
    // names, so the grid's columns still find their fields.
    sql[0].replace(QStringLiteral("X.FPGJDJ,"), QStringLiteral("COALESCE(X.YGJDJ0,X.FPGJDJ) AS FPGJDJ,"));
    // With YGJDJ0 12.5 and RKSL00 4 the amount is 50.00. A null YGJDJ0 makes the product null, and
    // COALESCE falls back to the stored GJJE00.
    sql[0].replace(QStringLiteral("X.GJJE00,"),
                   QStringLiteral("COALESCE(ROUND(X.YGJDJ0*X.RKSL00,2),X.GJJE00) AS GJJE00,"));
    QueryYPRKMX->SQL = sql;
    QueryYPRKMX->Params = {CurrentNumber()};
    QueryYPRKMX->Open();
}

// Loads the lines of the current return from one of two sources. Both give the same column names
// and call YK_YPQLMX "B", so the shared WHERE and the grid work with either one.
void TSupplierPeriodList::LoadReturnLines()
{
    if (QueryDBDH->IsEmpty()) {
        QueryDBMX->Close();
        return;
    }
    // The issued batches carry what left the store; the document lines alone what was
    // asked and priced on the return.
    const QString lines =
        ReturnLinesFromDocument()
            ? QStringLiteral("SELECT B.YPQLDH, B.YPQLPC, B.YPNM00, B.YPMC00, B.YPGG00, B.SFSL00 AS CKSL00,"
                             " B.QLDW00 AS CKDW00, B.ZHL000, 'Z' AS CXBZ00, B.GJDJ00, B.QLDJ00 AS LSDJ00, B.FPH000,"
                             " B.KL0000, B.SCPH00, B.FPRQ00 FROM YK_YPQLMX B")
            : QStringLiteral("SELECT X.YPQLDH, B.YPQLPC, X.YPNM00, X.YPMC00, X.YPGG00, X.CKSL00, X.CKDW00, X.ZHL000,"
                             " X.CXBZ00, X.GJDJ00, X.LSDJ00, B.FPH000, B.KL0000, B.SCPH00, B.FPRQ00"
                             " FROM YK_YPQLMX B JOIN YK_YPCKMX X ON X.YPQLDH = B.YPQLDH AND X.YPQLPC = B.YPQLPC");
    // With the rate in the purchase price the purchase amount is taken after the rate.
    const QString purchase = ParamYK_ZRJRCJ == QLatin1String("Y")
                                 ? QStringLiteral("ROUND(R.GJDJ00 * COALESCE(R.KL0000, 1) * R.CKSL00, 2)")
                                 : QStringLiteral("ROUND(R.CKSL00 * R.GJDJ00, 2)");
    // The amounts are calculated outside the subquery, where the aliased names can be used. The
    // purchase expression is repeated for the margin because a SELECT cannot refer to its own
    // alias. For quantity 10, purchase price 8, retail price 10 and rate 0.9, the parameter "Y"
    // gives 72, 100 and 28; otherwise 80, 100 and 20. A null rate counts as 1.
    QueryDBMX->SQL = QStringList{QStringLiteral("SELECT R.*, ") + purchase +
                                     QStringLiteral(" AS C_GJJE, ROUND(R.CKSL00 * R.LSDJ00, 2) AS C_SFJE,"
                                                    " ROUND(R.CKSL00 * R.LSDJ00, 2) - ") +
                                     purchase + QStringLiteral(" AS C_JXCJ FROM (") + lines +
                                     QStringLiteral(" WHERE B.YPQLDH = ?) R"),
                                 QStringLiteral(" ORDER BY R.YPQLPC")};
    QueryDBMX->Params = {QueryDBDH->FieldValue(QStringLiteral("YPQLDH"))};
    QueryDBMX->Open();
}

QString TSupplierPeriodList::SelectedList(YkGrid *grid, const QString &field, bool quoted)
{
    // Gives derived screens access to the helper, which is local to this source file.
    return selectedList(grid, field, quoted);
}
