/*
 * Lists price change sheets for a date and time window and shows the current sheet's lines twice,
 * once for the user's store and once for a chosen department. Control runs one way: Refresh loads
 * the sheets, LoadLines loads the store's lines for the current sheet, and ECmbYFChange loads the
 * department's lines, so a change at one level reloads everything below it. Both line queries
 * share the calc routine, which fills in price differences and gains. The constructor builds the
 * widgets and fills the department box, and ScreenShown then sets the default window and starts
 * the first load. The print handlers work from the current sheet number and whichever line set
 * they concern.
 */
#include "pricechange/yk_yptjcx.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/pricechangegrids.h"
#include "pricechange/pricechangeprint.h"
#include "pricechange/pricechangesheet.h"
#include "printing/frmtpl_preview.h"
#include "printing/reportprint.h"
#include "printing/templateroute.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name is resolved against the current working directory when printing, so the directory the
// program runs in decides whether the report is found.
const QString ReportFileName = QStringLiteral("药库调价单打印.fr3");

// Yields one row of captions and print times for the custom template. Its single placeholder is
// the sheet number, and the cast to text gives PostgreSQL a definite type for a parameter that no
// column comparison types.
const QString TemplateMasterSql = QStringLiteral(
    "SELECT '药品调价单' AS title0,'部门：' AS dept00,'日期：' AS tbz000,'药剂科负责人：' AS tbz001,"
    "'药品会计：' AS tbz002,?::text AS TJPC00,'№' AS FH0000,'经办：' AS tbz003,"
    "to_char(LOCALTIMESTAMP,'yyyy-mm-dd') AS tbz004,to_char(LOCALTIMESTAMP,'yyyy-mm-dd hh:mi:ss') AS tbz005,"
    "'调价依据' AS tbz006,'打印日期：' AS tbz007");

using Col = PriceChangeColumn;

// Fills the four calculated fields of row r. The store flag tells the store's lines from the
// department's, which round the retail side differently. For example, a retail price going from 10
// to 12.5 with a stock of 40 gives a difference of 2.5 and a retail gain of 100.
void calc(YkQuery &q, int r, bool store)
{
    const double retail =
        q.Value(r, QStringLiteral("XLSDJ0")).toDouble() - q.Value(r, QStringLiteral("YLSDJ0")).toDouble();
    const double purchase = PriceChangeRound(q.Value(r, QStringLiteral("XPFDJ0")).toDouble() -
                                                 q.Value(r, QStringLiteral("YPFDJ0")).toDouble(),
                                             4, 0.0000449);
    const double stock = q.Value(r, QStringLiteral("SJKC00")).toDouble();
    const double lscj = PriceChangeRound(retail, 4, store ? 0.0000449 : 0.0000499);
    // Both differences are stored before the booked check below, because a booked line returns
    // early and still has to show them.
    q.SetCalcValue(r, QStringLiteral("C_LSCJ"), lscj);
    q.SetCalcValue(r, QStringLiteral("C_GJCJ"), purchase);
    // a confirmed line shows what its confirmation booked, batch by batch
    if (q.Value(r, QStringLiteral("SY_BOOKED")).toBool()) {
        q.SetCalcValue(r, QStringLiteral("C_GJSY"), q.Value(r, QStringLiteral("SY_GJSY")).toDouble());
        q.SetCalcValue(r, QStringLiteral("C_TJSY"), q.Value(r, QStringLiteral("SY_TJSY")).toDouble());
        return;
    }
    // Lines without a booking get an estimate from SJKC00. The store multiplies the difference
    // already rounded to four places, while the department multiplies the raw difference and
    // rounds once, so the two can disagree when prices carry more than four decimals.
    q.SetCalcValue(r, QStringLiteral("C_GJSY"), PriceChangeRound(stock * purchase, 2, 0.0000449));
    q.SetCalcValue(r, QStringLiteral("C_TJSY"),
                   store ? PriceChangeRound(stock * lscj, 2, 0.0000449)
                         : PriceChangeRound(retail * stock, 2, 0.0000499));
}

} // namespace

// The order matters here: buildGrids creates the sheet grid and the department box, so it has to
// run before the filter is attached, the box's signal is connected and the departments are added.
TfrmYK_YPTJCX::TfrmYK_YPTJCX(QWidget *parent) : TfrmDocumentList(parent)
{
    setObjectName(QStringLiteral("frmYK_YPTJCX"));
    setWindowTitle(QStringLiteral("调价单查询"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_YPTJCX::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnPrint = AddListButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"),
                              &TfrmYK_YPTJCX::TBtnPrintReportClick);
    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    // Each menu entry goes through RunHandler, like the combo box handlers below, instead of
    // calling its method directly from the signal.
    auto item = [this](const char *name, const QString &caption, void (TfrmYK_YPTJCX::*handler)()) {
        QAction *a = PrintMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
    };
    item("N1", QStringLiteral("调价单"), &TfrmYK_YPTJCX::N1Click);
    item("N2", QStringLiteral("药房信息"), &TfrmYK_YPTJCX::N2Click);
    item("N3", QStringLiteral("调价单（自定义）"), &TfrmYK_YPTJCX::N3Click);
    TBtnPrint->setMenu(PrintMenu);
    // With this mode a click on the button itself runs TBtnPrintReportClick, and only the arrow
    // beside it opens the three menu entries.
    TBtnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    TBtnExit = AddExitButton(bar);
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *window = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("执行日期"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    StartDate = new QDateEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    StartTime = new QTimeEdit(this);
    StartTime->setObjectName(QStringLiteral("StartTime"));
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    EndTime = new QTimeEdit(this);
    EndTime->setObjectName(QStringLiteral("EndTime"));
    for (QDateEdit *d : {StartDate, EndDate})
        FitDateEdit(d);
    for (QTimeEdit *t : {StartTime, EndTime})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ECmb_DJZT = new TExpandComboBox(this);
    ECmb_DJZT->setObjectName(QStringLiteral("ECmb_DJZT"));
    ECmb_DJZT->addItems({QStringLiteral("未确认"), QStringLiteral("已确认")});
    // The values run parallel to the captions added above, so index 0 yields "0" for unconfirmed
    // and index 1 yields "1". Refresh and ECmb_DJZTChange test for "0", so reordering one list
    // without the other would reverse the query.
    ECmb_DJZT->SetValues({QStringLiteral("0"), QStringLiteral("1")});
    window->addWidget(Label3);
    window->addWidget(StartDate);
    window->addWidget(StartTime);
    window->addWidget(new QLabel(QStringLiteral("--"), this));
    window->addWidget(EndDate);
    window->addWidget(EndTime);
    window->addWidget(new QLabel(QStringLiteral("状态"), this));
    window->addWidget(ECmb_DJZT);
    window->addStretch(1);
    layout->addLayout(window);
    buildGrids(layout);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = DBGridEhTJDH;
    // The activated signal fires when the user picks an entry, not when code sets the index. Code
    // that changes either box therefore has to start the reload itself, as ScreenShown does.
    connect(ECmb_DJZT, &QComboBox::activated, this, [this] { RunHandler([this] { ECmb_DJZTChange(); }); });
    connect(ECmbYF, &QComboBox::activated, this, [this] { RunHandler([this] { ECmbYFChange(); }); });

    // the departments (FormCreate)
    const bool allStores = ParamYK_SFQYLSYP == QLatin1String("Y");
    QSqlQuery q = allStores ? His().exec(QStringLiteral("select BMMC00,BMBH00 from BM_BMBM00 where BMXZ00 in"
                                                        " ('2','3','6') and FLAG00='1' and BMBH00<>? order by"
                                                        " BMXZ00,BMBH00"),
                                         {StoreDeptId})
                            : His().exec(QStringLiteral("select BMMC00,BMBH00 from BM_BMBM00 where BMXZ00 in"
                                                        " ('2','3') and FLAG00='1' order by BMXZ00,BMBH00"));
    while (q.next()) {
        ECmbYF->addItem(q.value(0).toString());
        // Captions and numbers are appended in step, because the selected index is used to look up
        // both.
        ECmbYF->Values() << q.value(1).toString();
    }
    // An empty list leaves the index at -1, which ECmbYFChange turns into department 0.
    ECmbYF->SetItemIndex(ECmbYF->count() > 0 ? 0 : -1);
}

// Creates the three grids and their queries. The calculated fields are added to both line queries
// before either is opened by the first Refresh.
void TfrmYK_YPTJCX::buildGrids(QVBoxLayout *layout)
{
    BuildNotesOverLines(layout, QStringLiteral("QueryYPTJD"), QStringLiteral("QueryTJMX"),
                        QStringLiteral("DBGridEhTJDH"), QStringLiteral("DBGridEhTJMX"));
    // These members are second names for the objects the base class holds, not separate ones, so
    // the base and this screen work on the same queries and grids.
    QueryYPTJD = QueryNotes;
    QueryTJMX = QueryLines;
    DBGridEhTJDH = GridNotes;
    DBGridEhTJMX = GridLines;
    ShowSheetsAndLines(DBGridEhTJDH, QueryYPTJD, DBGridEhTJMX, QueryTJMX);
    SetUpPriceSheets(QueryYPTJD, DBGridEhTJDH, true);

    const PharmacyLines pharmacy = AddPharmacyLines(this, layout);
    Label1 = pharmacy.label;
    ECmbYF = pharmacy.pharmacy;
    QueryTJMX_YF = pharmacy.query;
    DBGridEh2 = pharmacy.grid;
    for (YkQuery *q : {QueryTJMX, QueryTJMX_YF}) {
        for (const char *f : {"C_GJCJ", "C_LSCJ", "C_GJSY", "C_TJSY"})
            q->AddCalcField(QLatin1String(f), FieldKind::Float);
        // The flag is captured by value because the callback runs long after this loop has ended.
        const bool store = q == QueryTJMX;
        q->OnCalcFields = [store](YkQuery &m, int r) { calc(m, r, store); };
    }
    const QList<Col> lines{
        {"YPBM00", QStringLiteral("药品编码"), 70},      {"YPMC00", QStringLiteral("药品名称"), 150},
        {"YPGG00", QStringLiteral("规格"), 90},          {"TJDW00", QStringLiteral("单位"), 40},
        {"YPFDJ0", QStringLiteral("购进价|原价"), 64},   {"XPFDJ0", QStringLiteral("购进价|现价"), 64},
        {"KL0000", QStringLiteral("购进价|扣率"), 50},   {"C_GJCJ", QStringLiteral("购进价|差价"), 64},
        {"YLSDJ0", QStringLiteral("零售价|原价"), 64},   {"XLSDJ0", QStringLiteral("零售价|现价"), 64},
        {"C_LSCJ", QStringLiteral("零售价|差价"), 64},   {"ZMKC00", QStringLiteral("账面库存"), 70},
        {"SJKC00", QStringLiteral("实际库存"), 70},      {"C_GJSY", QStringLiteral("调价损益|进价"), 80},
        {"C_TJSY", QStringLiteral("调价损益|零价"), 80}, {"QRRQ00", QStringLiteral("确认日期"), 80},
        {"BZ0000", QStringLiteral("备注"), 100}};
    for (YkGrid *grid : {DBGridEhTJMX, DBGridEh2}) {
        grid->setReadOnly(true);
        for (const Col &c : lines) {
            const QString f = QLatin1String(c.field);
            // One column list serves both grids, with KL0000 kept to the store's grid and QRRQ00
            // to the department's.
            if ((grid == DBGridEh2 && f == QLatin1String("KL0000")) ||
                (grid == DBGridEhTJMX && f == QLatin1String("QRRQ00")))
                continue;
            const int i = grid->addColumn(f, c.title, c.width);
            // Both fields are added hidden instead of being skipped. ScreenShown looks KL0000 up
            // in the store's grid and may reveal it, so the column has to exist there.
            if (f == QLatin1String("SJKC00") || f == QLatin1String("KL0000"))
                grid->column(i).Visible = false;
        }
        FinishPriceLinesGrid(grid, QStringLiteral("YPBM00"));
    }
    ShadePriceChangeRows(DBGridEhTJDH, DBGridEhTJMX);
}

// Applies the settings that affect titles and columns, then sets the default window. Refresh comes
// last because it reads the dates, times and state set here.
void TfrmYK_YPTJCX::ScreenShown()
{
    YkGrid *g = DBGridEhTJMX;
    if (ParamYK_SFXSPFJ == QLatin1String("Y")) {
        g->column(FindColumnIndex(g, QStringLiteral("YPFDJ0"))).Title = QStringLiteral("批发价|原价");
        g->column(FindColumnIndex(g, QStringLiteral("XPFDJ0"))).Title = QStringLiteral("批发价|现价");
        g->column(FindColumnIndex(g, QStringLiteral("C_GJCJ"))).Title = QStringLiteral("批发价|差价");
        g->column(FindColumnIndex(g, QStringLiteral("C_GJSY"))).Title = QStringLiteral("调价损益|批价");
    }
    // The column appears only when both settings agree: YK_YF_LSJSFDLGL is Y and YK_RKLSJSF is 2.
    g->column(FindColumnIndex(g, QStringLiteral("KL0000"))).Visible =
        ParamYK_YF_LSJSFDLGL == QLatin1String("Y") && ParamYK_RKLSJSF == QLatin1String("2");
    // Titles and visibility were written straight into the column records, so the grid is told
    // once after all of them.
    g->columnsChanged();
    Label1->setText(ParamYK_SFQYLSYP == QLatin1String("Y") ? QStringLiteral("影响仓库(&1)")
                                                           : QStringLiteral("影响药房(&1)"));
    const QDate today = WorkstationNow().date();
    StartDate->setDate(today);
    EndDate->setDate(today);
    StartTime->setTime(QTime(8, 0, 0));
    EndTime->setTime(QTime(17, 0, 0));
    // Index 1 is the confirmed state, which matches the caption Label3 received in the
    // constructor. Setting it in code does not run ECmb_DJZTChange, so nothing else would correct
    // the caption.
    ECmb_DJZT->SetItemIndex(1);
    Refresh();
}

void TfrmYK_YPTJCX::ECmb_DJZTChange()
{
    // The caption follows the column Refresh filters on: TJRQ00 for unconfirmed sheets and QRRQ00
    // for confirmed ones.
    Label3->setText(ECmb_DJZT->CurrentValue() == QLatin1String("0") ? QStringLiteral("输入日期")
                                                                    : QStringLiteral("执行日期"));
    Refresh();
}

// Rebuilds the sheet list from the window, the state and the store's scope, then reloads both line
// grids.
void TfrmYK_YPTJCX::Refresh()
{
    DBGridEhTJDH->setFocus();
    QDate start = StartDate->date(), end = EndDate->date();
    // a window given backwards swaps its dates, not its times
    if (end < start)
        std::swap(start, end);
    const QString from = start.toString(QStringLiteral("yyyyMMdd"));
    const QString to = end.toString(QStringLiteral("yyyyMMdd"));
    // Date and time are joined into fixed-width text, so text order equals time order. The window
    // is one continuous span, not daily hours: from the 1st at 08:00 to the 3rd at 17:00, a sheet
    // dated the 2nd at 23:00 is included.
    const QString fromBound = from + StartTime->time().toString(QStringLiteral("HH:mm:ss"));
    const QString toBound = to + EndTime->time().toString(QStringLiteral("HH:mm:ss"));
    const bool confirmed = ECmb_DJZT->CurrentValue() != QLatin1String("0");
    const QString date = confirmed ? QStringLiteral("T.QRRQ00") : QStringLiteral("T.TJRQ00");
    const QString time = confirmed ? QStringLiteral("T.QRSJ00") : QStringLiteral("T.TJSJ00");
    QString sql =
        QStringLiteral(
            "SELECT T.YPTJPC,T.YKBMBH,T.TJDWH0,T.SWRQ00,T.TJRQ00,G.ZWXM00,T.BZ0000,T.QRRQ00,T.QRSJ00,T.YYTJRQ,T.YYTJSJ,"
            "T.YYSHRQ,T.YYSHSJ,T.QXSHRQ,T.QXSHSJ,"
            "(select ZWXM00 from BM_YGBM00 where YGBH00=T.YYSHY0) YYSHY0,"
            "(select ZWXM00 from BM_YGBM00 where YGBH00=T.QXSHY0) QXSHY0"
            " FROM YK_YPTJ00 T LEFT JOIN BM_YGBM00 G ON T.CZYBH0=G.YGBH00"
            " WHERE T.SFQR00=? AND %1>=? AND %1<=? AND concat(%1,%2)>=? AND concat(%1,%2)<=?")
            .arg(date, time);
    // The order must follow the five placeholders. A scope condition adds its placeholder at the
    // end of the text, so its value is appended last too.
    QVariantList params{confirmed ? QStringLiteral("Y") : QStringLiteral("N"), from, to, fromBound, toBound};
    const QString scope = ParamCache ? ParamCache->GetCS(QStringLiteral("YK_SFXSSYYXBYKMXZTJD"), QStringLiteral("N"))
                                     : QStringLiteral("N");
    // With Y, a sheet counts if any of its lines concerns this store, whoever issued it. Otherwise
    // only sheets issued by this store are listed, except at site S13, where no store condition is
    // added. Without a parameter cache the setting counts as N.
    if (scope == QLatin1String("Y")) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM YK_YPTJMX X WHERE X.YPTJPC=T.YPTJPC AND X.YXBMBH=?)");
        params << StoreDeptId;
    } else if (!IsSite(Site::S13)) {
        sql += QStringLiteral(" AND T.YKBMBH=?");
        params << StoreDeptId;
    }
    QueryYPTJD->Close();
    QueryYPTJD->SQL = {sql, QStringLiteral(" ORDER BY T.YPTJPC")};
    QueryYPTJD->Params = params;
    QueryYPTJD->Open();
    // The sheets must be open first, because the lines are chosen by the current sheet number.
    LoadLines();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYK_YPTJCX::LoadLines()
{
    // the number is bound as stored: padding it would match nothing in a text column
    QueryTJMX->Close();
    // The view has to supply SY_BOOKED, SY_GJSY and SY_TJSY through a.*, since calc reads them
    // from each row. The inner join drops a line whose YPNM00 is not in BM_YD0000.
    QueryTJMX->SQL = {QStringLiteral("select a.*,b.ypbm00 from VW_YK_YPTJMX_SY a,BM_YD0000 b where A.YPNM00=B.YPNM00"
                                     " and a.YPTJPC=? and a.YXBMBH=? ORDER BY a.TJMXPC")};
    QueryTJMX->Params = {CurrentNumber(), StoreDeptId};
    QueryTJMX->Open();
    // The department's lines belong to the same sheet, so they are reloaded whenever the store's
    // are.
    ECmbYFChange();
}

void TfrmYK_YPTJCX::ECmbYFChange()
{
    QueryTJMX_YF->Close();
    QueryTJMX_YF->SQL = {QStringLiteral("select a.*,b.YPBM00 from VW_YK_YPTJMX_SY a,BM_YD0000 b where A.YPNM00=B.YPNM00"
                                        " and a.YPTJPC=? AND a.YXBMBH=?")};
    // With no department selected, 0 is bound so that the query still runs with a valid integer.
    QueryTJMX_YF->Params = {CurrentNumber(), ECmbYF->ItemIndex() >= 0 ? ECmbYF->CurrentValue().toInt() : 0};
    QueryTJMX_YF->Open();
}

void TfrmYK_YPTJCX::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_YPTJCX::TBtnPrintReportClick()
{
    if (QueryTJMX->IsEmpty())
        return;
    // a missing report file shows nothing, as the report component did
    const QString path = QDir::current().filePath(ReportFileName);
    if (!QFileInfo(path).isFile())
        return;
    // A failure in the query, in loading the report or in the preview ends in the same warning and
    // does not leave this handler.
    try {
        QSqlQuery q = His().exec(QStringLiteral("select * from vw_yk_tjddy where yptjpc=? and yxbmbh=?"),
                                 {CurrentNumber(), StoreDeptId});
        TReportDocument document(ReportFile::Load(path), {ReadReportDataSet(QStringLiteral("frxDBDataset1"), q)});
        PreviewReport(document, QStringLiteral("药库调价单打印"));
    } catch (const std::exception &) {
        ShowWarning(QStringLiteral("打印错误，请联系管理员!"));
    }
}

void TfrmYK_YPTJCX::N1Click()
{
    PrintPriceChange(CurrentNumber(), QString::number(StoreDeptId), SessionDeptName, false);
}

void TfrmYK_YPTJCX::N2Click()
{
    if (QueryTJMX_YF->IsEmpty())
        return;
    // The box supplies both the department number and the printed name, so the output matches the
    // lines shown for that department.
    PrintPriceChange(CurrentNumber(), ECmbYF->CurrentValue(), ECmbYF->currentText(), false);
}

void TfrmYK_YPTJCX::N3Click()
{
    const QString slot = CustomPrintSlot(21);
    // A slot of N means there is no custom template to print with, and the entry then does
    // nothing, just as it does without a sheet.
    if (!HasNotes() || slot == QLatin1String("N"))
        return;
    // Each statement has its own parameter list: the heading takes the sheet number alone, while
    // the lines take the number and the store, in that order.
    PrintByTemplate(TemplateMasterSql, {CurrentNumber()},
                    QStringLiteral("select * from VW_YK_YPTJDZDYDY where YPTJPC=? and YXBMBH=? order by TJMXPC"),
                    {CurrentNumber(), StoreDeptId}, QStringLiteral("0"), slot);
}
