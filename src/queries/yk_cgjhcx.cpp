/*
 * Shows purchase plans in an upper grid and the current plan's lines in a lower one, and prints or
 * exports them. BtnRefreshClick reloads the plans and then calls LoadPlanLines; moving to another
 * plan calls LoadPlanLines as well, except while m_loadingPlans is set. The lower grid uses the
 * inherited Query, whose rows end with a total row that the footers must skip. Printing and export
 * start from the plans selected above or from the current one. The export puts the selected plans'
 * lines into the same Query, so it ends with a refresh that brings the current plan's lines back.
 */
#include "queries/yk_cgjhcx.h"

#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridcolumns.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/frmtpl_preview.h"
#include "printing/gridprint.h"
#include "printing/planprint.h"
#include "printing/templatedocs.h"
#include "printing/templateroute.h"
#include "queries/plandrill.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// ScreenShow switches the audit date column by its index 6, counted from 0 in this list. An entry
// added or moved in front of QRRQ00 changes which column that is.
const GridColumnDef PlanQueryColumns[] = {
    {"CGJHDH", "计划单号", 110, {}, GridColumnDef::Text, "合  计"},
    {"ZWXM00", "操作员", 60, {}, GridColumnDef::Count},
    {"JHBZRQ", "输入日期", 80},
    {"CGQRRQ", "确认日期", 80},
    {"CGQRXM", "确认人", 60},
    {"QRR000", "审核人", 60},
    {"QRRQ00", "审核日期", 80},
    {"CGDBH0", "采购编号", 80},
    {"BZ0000", "修改记录", 200},
};

// The lines end with their own total row, which the footers leave out.
const GridColumnDef PlanQueryLineColumns[] = {
    {"YPMC00", "药品名称", 140},
    {"YPBM00", "药品编码", 70},
    {"C_YPGG", "规格", 80, {}, GridColumnDef::Count},
    {"CGDW00", "单位", 40},
    {"GJDJ00", "购进价", 70},
    {"JHCGSL", "计划数量", 70},
    {"GJJE00", "购进金额", 80, "0.00"},
    {"SCCJZW", "生产厂家", 120},
    {"JHSYSL", "剩余数量", 70},
    {"GHDWMC", "供货单位", 120},
    {"ZBXH00", "中标序号", 60, {}, GridColumnDef::Text, "合 计："},
    {"KCSL00", "库存数量", 70},
    {"GMP000", "GMP认证", 50},
    {"YPTYM0", "通用名", 100},
    {"ZBQMC0", "中标期", 80},
    {"YFZSL0", "药房库存|当前库存", 70, {}, GridColumnDef::Value},
    {"YFZSL1", "药房库存|过往库存", 70, {}, GridColumnDef::Value},
    {"YFSYL0", "药房使用量", 70},
    {"YPMLBZ", "药品目录备注", 100},
};

QString Blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// The statement's total row is known by a reserved supplier number. The grid's CountsRow and
// setFooters both ask here, as the total would otherwise be added to the lines it sums up.
bool IsTotalRow(const YkQuery *q, int row)
{
    return q->Value(row, QStringLiteral("GHDWNM")).toInt() == PlanTotalRowSupplier;
}

} // namespace

TfrmYK_CGJHCX::TfrmYK_CGJHCX(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_CGJHCX"), QStringLiteral("采购计划单查询"), parent)
{
    PrintTitle = QStringLiteral("药品采购计划单");
    RefreshOnShow = true;
    Query->setObjectName(QStringLiteral("QueryYPCKMX"));
    // The lines of the chosen plans are few: read at once, without a held cursor's extra
    // round trips and transaction.
    Query->FirstPageRows = 0;
    BookmarkFields = {QStringLiteral("CGMXXH")};
    // The plans' filter below takes the object name DbGridEhFilter1, so the frame's member of that
    // name is called DbGridEhFilter2. Object names and member names are therefore crossed.
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter2"));

    TBtnEdit = InsertToolButton(QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"), BtnPrint);
    // Stays disabled until LoadPlanLines finds a current plan whose SFQR00 is N.
    TBtnEdit->setEnabled(false);
    TBtnHBPrint = InsertToolButton(QStringLiteral("TBtnHBPrint"), QStringLiteral("合并打印&Z"), TbtnOutput);
    TbtnOutput->setObjectName(QStringLiteral("TBtnOutput"));
    TbtnOutput->setText(QStringLiteral("导出(&D)"));
    TBtnExchange = InsertToolButton(QStringLiteral("TBtnExchange"), QStringLiteral("接口导出"));
    ConnectHandler(TBtnEdit, this, &TfrmYK_CGJHCX::TBtnEditClick);
    ConnectHandler(TBtnHBPrint, this, &TfrmYK_CGJHCX::TBtnHBPrintClick);
    ConnectHandler(TBtnExchange, this, &TfrmYK_CGJHCX::TBtnExchangeClick);
    // Find works on the grid that has the focus.
    disconnect(TBtnLocate, &QToolButton::clicked, nullptr, nullptr);
    // Has to follow the disconnect, which removes all slots from this signal and would take this
    // one too.
    ConnectHandler(TBtnLocate, this, &TfrmYK_CGJHCX::TBtnLocateClick);

    AddPeriod(false, {1, 0, 2});
    AddDateBasisButtons(this, Conditions, RadBSRRQ, RadBQRRQ, RadBSHRQ);
    // Qt makes radio buttons with the same parent exclusive. Their own box keeps the choice of
    // plan kind independent of the date buttons.
    GrpKind = new QGroupBox(this);
    GrpKind->setObjectName(QStringLiteral("GrpKind"));
    auto *kind = new QHBoxLayout(GrpKind);
    RadBPTJH = new QRadioButton(QStringLiteral("普通计划"), GrpKind);
    RadBPTJH->setObjectName(QStringLiteral("RadBPTJH"));
    RadBPTJH->setChecked(true);
    RadBDJH = new QRadioButton(QStringLiteral("大计划"), GrpKind);
    RadBDJH->setObjectName(QStringLiteral("RadBDJH"));
    kind->addWidget(RadBPTJH);
    kind->addWidget(RadBDJH);
    Conditions->addWidget(GrpKind);
    // One connection is enough: the two buttons exclude each other, so a switch in either
    // direction toggles this one. It is made after setChecked, so KindClick does not run before
    // the grid has its columns.
    connect(RadBPTJH, &QRadioButton::toggled, this, [this] { RunHandler([this] { KindClick(); }); });
    chkTjYfsyl = new QCheckBox(QStringLiteral("统计药房使用量"), this);
    chkTjYfsyl->setObjectName(QStringLiteral("chkTjYfsyl"));
    Conditions->addWidget(chkTjYfsyl);
    Conditions->addStretch(1);

    // The plans above the lines.
    QueryYPCKD = new YkQuery(this);
    QueryYPCKD->setObjectName(QStringLiteral("QueryYPCKD"));
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryYPCKD);
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setMultiSelect(true);
    DBGridEh2->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        QColor c = p.background;
        GridRowColor(&grid, row, c);
        p.background = c;
    };
    DBGridEh2->setFooterRowCount(1);
    AddGridColumns(DBGridEh2, PlanQueryColumns);
    for (const char *d : {"JHBZRQ", "CGQRRQ", "QRRQ00"})
        QueryYPCKD->SetFieldGetText(QLatin1String(d), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    // A wheel step on the plans moves to the next or the previous plan, whose lines follow.
    DBGridEh2->viewport()->installEventFilter(this);
    PlansFilter = new TDbGridEhFilter(this);
    PlansFilter->setObjectName(QStringLiteral("DbGridEhFilter1"));
    PlansFilter->DbGridEh = DBGridEh2;
    // Loads the lines when the current plan changes, by mouse, key or wheel. While a refresh
    // reopens the plans the flag holds this back, and BtnRefreshClick loads the lines once at the
    // end.
    connect(QueryYPCKD, &YkQuery::currentChanged, this, [this] {
        if (!m_loadingPlans)
            RunHandler([this] { LoadPlanLines(); });
    });

    // Puts a splitter where the frame had its grid. The index is taken before the grid is removed,
    // as it can't be found afterwards. The cast relies on the frame's layout being a QVBoxLayout;
    // nothing checks it.
    auto *page = static_cast<QVBoxLayout *>(layout());
    const int at = page->indexOf(DBGridEh1);
    page->removeWidget(DBGridEh1);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGridEh2);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 2);
    page->insertWidget(at, split, 1);

    // The lines.
    DBGridEh1->setToolTip(QStringLiteral("请双击某种药品查看该药品的详细信息"));
    DBGridEh1->setFooterRowCount(1);
    // 规格 shows the total row's count of lines as a number, so that it is exported as one.
    Query->AddCalcField(QStringLiteral("C_YPGG"), FieldKind::String);
    // A row with HJTS00 set to 12 shows 12 here; a row where it is null shows its own YPGG00.
    Query->OnCalcFields = [](YkQuery &q, int row) {
        const QVariant count = q.Value(row, QStringLiteral("HJTS00"));
        q.SetCalcValue(row, QStringLiteral("C_YPGG"), count.isNull() ? q.Value(row, QStringLiteral("YPGG00")) : count);
    };
    AddGridColumns(DBGridEh1, PlanQueryLineColumns);
    // With five lines and the total row, the count footer says 5, not 6.
    DBGridEh1->CountsRow = [this](int row) { return !IsTotalRow(Query, row); };
    // JHSYSL starts hidden to agree with 普通计划 being checked; KindClick switches it later.
    for (const char *hidden : {"JHSYSL", "GMP000"})
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(hidden))).Visible = false;
    DBGridEh1->columnsChanged();
    Query->SetFieldGetText(QStringLiteral("GMP000"), [](const QVariant &v) {
        const QString s = v.toString().trimmed();
        return s == QLatin1String("Y") ? QStringLiteral("是") : s == QLatin1String("N") ? QStringLiteral("否") : s;
    });
    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { RunHandler([this] { DBGridEh1DblClick(); }); });
    // A moved column is saved at once, so positions in this grid are not fixed. That is why the
    // other methods look its columns up by field name.
    connect(DBGridEh1, &YkGrid::columnMoved, this, [this] {
        RunHandler([this] { SaveGridLayout(DBGridEh1, QuerySystemName, objectName(), QStringLiteral("0")); });
    });

    // The purchasing interface's layout.
    QueryOutput = new YkQuery(this);
    QueryOutput->setObjectName(QStringLiteral("QueryOutput"));
    DBGridEh3 = new YkGrid(this);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setDataSet(QueryOutput);
    DBGridEh3->setReadOnly(true);
    for (const InterfaceColumn &c : InterfaceColumns)
        DBGridEh3->addColumn(QLatin1String(c.field), QLatin1String(c.heading), 70);
    // PrintGrid takes a grid, so the interface's columns live in a hidden one. Its own query
    // leaves the plan lines in Query alone when TBtnExchangeClick fills it.
    DBGridEh3->hide();

    SetAccelerator(3, DBGridEh2);
    SetAccelerator(4, DBGridEh1);
}

bool TfrmYK_CGJHCX::eventFilter(QObject *watched, QEvent *event)
{
    // Both pointers start as null in the class, so an event that comes before the constructor has
    // set them goes on to the frame.
    if (DBGridEh2 && QueryYPCKD && watched == DBGridEh2->viewport() && event->type() == QEvent::Wheel &&
        QueryYPCKD->Active()) {
        // Turning the wheel towards the user gives a negative delta and moves one plan down. The
        // size of the delta is not used: one event is one plan.
        const int step = static_cast<QWheelEvent *>(event)->angleDelta().y() < 0 ? 1 : -1;
        const int row = QueryYPCKD->RecNo() + step;
        // At either end the current plan stays: with ten plans, row 9 plus 1 is 10 and is refused.
        // The event is consumed all the same, so the grid does not scroll on its own.
        if (row >= 0 && row < QueryYPCKD->RecordCount())
            QueryYPCKD->SetRecNo(row);
        return true;
    }
    return TfrmQueryFrame::eventFilter(watched, event);
}

void TfrmYK_CGJHCX::ScreenShow()
{
    // Without a parameter cache, or with the setting absent, confirmation counts as off; its date
    // button and both of its columns are then hidden.
    const bool confirmation =
        ParamCache && ParamCache->GetCS(QStringLiteral("YK_SFQYCGJHQR"), QStringLiteral("N")) == QLatin1String("Y");
    RadBQRRQ->setVisible(confirmation);
    for (const char *f : {"CGQRRQ", "CGQRXM"})
        DBGridEh2->setColumnVisible(FindColumnIndex(DBGridEh2, QLatin1String(f)), confirmation);
    TBtnHBPrint->setVisible(CustomPrintSlot(14) != QLatin1String("N"));
    // The column at the audit date's designed place, wherever the layout moved it.
    if (DBGridEh2->columnCount() > 6)
        DBGridEh2->setColumnVisible(6, ParamYK_CGKCXEXGJL == QLatin1String("Y"));
    GrpKind->setVisible(IsSite(Site::S13));
    // Where the box is hidden, the ordinary kind is forced, so that an unseen choice of 大计划 can't
    // steer the statement and the titles.
    if (!IsSite(Site::S13))
        RadBPTJH->setChecked(true);
    TBtnExchange->setVisible(ParamYK_SFQYHHCGGN != QLatin1String("N"));
    DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QStringLiteral("YFZSL0")),
                                ParamYK_CGJHSRHSHSFXSYFKC == QLatin1String("Y"));
    chkTjYfsyl->setVisible(ParamYK_SFXSGYFSYL == QLatin1String("Y"));
}

PlanDateBasis TfrmYK_CGJHCX::DateBasis() const
{
    if (RadBQRRQ->isChecked())
        return PlanDateBasis::Confirmed;
    if (RadBSHRQ->isChecked())
        return PlanDateBasis::Audited;
    // Entry date is the fallback when neither of the other two buttons is checked.
    return PlanDateBasis::Entered;
}

// Reloads the plans for the period, date basis and kind now set, returns to the plan that was
// current, and then loads its lines. Filter and selection are dropped, since they belong to the
// old rows.
void TfrmYK_CGJHCX::BtnRefreshClick()
{
    DBGridEh2->setFocus();
    const QueryPeriod p = ReadPeriod();
    QVariantList params;
    const QStringList sql =
        PlansStatement(StoreDeptId, {p.StartDate, p.EndDate, DateBasis(), RadBDJH->isChecked()}, params);
    // Read before Close, while there still is a current row. It stays invalid on the first run,
    // and the search loop below is then skipped.
    const QVariant kept = QueryYPCKD->Active() ? QueryYPCKD->FieldValue(QStringLiteral("CGJHDH")) : QVariant();
    {
        m_loadingPlans = true;
        // The guard resets the flag on an exception too. If it stayed set, moving between plans
        // would no longer load any lines.
        const auto done = qScopeGuard([this] { m_loadingPlans = false; });
        QueryYPCKD->Close();
        QueryYPCKD->SQL = sql;
        QueryYPCKD->Params = params;
        QueryYPCKD->Open();
        PlansFilter->ClearFilter();
        DBGridEh2->clearSelection();
        // If the kept plan is not in the new result, the row that Open left current stays.
        for (int row = 0; kept.isValid() && row < QueryYPCKD->RecordCount(); ++row)
            if (QueryYPCKD->Value(row, QStringLiteral("CGJHDH")) == kept) {
                QueryYPCKD->SetRecNo(row);
                break;
            }
    }
    // Called once, after the right plan is current, instead of for each row change during the
    // reload.
    LoadPlanLines();
}

void TfrmYK_CGJHCX::TBtnLocateClick()
{
    // A QToolButton by default takes no focus on a click, so the grid used last still has it. With
    // the focus anywhere else, the lines are searched.
    if (DBGridEh2->hasFocus())
        PlansFilter->ShowFilterDialog();
    else
        DbGridEhFilter1->ShowFilterDialog();
}

// Fills the part of the request that viewing and export share. Usage figures and form order are
// left to the caller.
PlanLinesRequest TfrmYK_CGJHCX::linesRequest(const QStringList &plans) const
{
    PlanLinesRequest r;
    r.plans = plans;
    r.store = StoreDeptId;
    r.totalStock = ParamYK_CGJJHSFXSQYKC == QLatin1String("Y");
    r.byLineOrder = ParamYK_CGJHDDYPLSX == QLatin1String("0");
    // The usage period is derived from the current plan's input date, also when several plans are
    // requested.
    const auto month = PreviousMonth(QueryYPCKD->FieldValue(QStringLiteral("JHBZRQ")).toString());
    r.usageStart = month.first;
    r.usageEnd = month.second;
    return r;
}

void TfrmYK_CGJHCX::LoadPlanLines()
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty() || QueryYPCKD->RecNo() < 0) {
        // No plan: no lines of another one stay in view.
        TBtnEdit->setEnabled(false);
        Query->Close();
        setFooters();
        return;
    }
    // Editing is offered just for plans whose SFQR00 is N; a blank or any other value disables the
    // button.
    TBtnEdit->setEnabled(QueryYPCKD->FieldValue(QStringLiteral("SFQR00")).toString().trimmed() == QLatin1String("N"));
    PlanLinesRequest r = linesRequest({QueryYPCKD->FieldValue(QStringLiteral("CGJHDH")).toString()});
    r.withUsage = chkTjYfsyl->isChecked();
    QVariantList params;
    const QStringList sql = PlanLinesStatement(r, params);
    RunStatement(sql, params);
    // Has to come after the statement has run, because the sums are taken from the rows of Query.
    setFooters();
}

// The two pharmacy stock columns have footers of kind Value, which show the text set here. A
// closed Query gives empty lists, so both footers go back to zero instead of keeping the last
// plan's sums.
void TfrmYK_CGJHCX::setFooters()
{
    QList<double> current, earlier;
    for (int row = 0; Query->Active() && row < Query->RecordCount(); ++row) {
        if (IsTotalRow(Query, row))
            continue;
        current << Query->Value(row, QStringLiteral("YFZSL0")).toDouble();
        earlier << Query->Value(row, QStringLiteral("YFZSL1")).toDouble();
    }
    // Added as Decimal, not as double, where 0.1 + 0.2 already gives 0.30000000000000004. The
    // result is rounded before it becomes text.
    auto sum = [](const QList<double> &values) {
        Decimal s = DecimalOf(0);
        for (double v : values)
            s = s + DecimalOf(v);
        return MoneyText(RoundQuantity(DoubleOf(s)), 3);
    };
    DBGridEh1->setFooterValue(0, FindColumnIndex(DBGridEh1, QStringLiteral("YFZSL0")), sum(current));
    DBGridEh1->setFooterValue(0, FindColumnIndex(DBGridEh1, QStringLiteral("YFZSL1")), sum(earlier));
}

QString TfrmYK_CGJHCX::SelectedPlans() const
{
    QString list;
    GridSelectedQuoted(DBGridEh2, QStringLiteral("CGJHDH"), QStringLiteral(","), list);
    // Takes off a trailing separator, so that '1','2', becomes '1','2'. An empty selection stays
    // empty, which the callers test for.
    if (list.endsWith(QLatin1Char(',')))
        list.chop(1);
    return list;
}

void TfrmYK_CGJHCX::TBtnEditClick()
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty())
        return;
    OpenDocumentInScreen(QStringLiteral("frmYK_CGJH"),
                         QueryYPCKD->FieldValue(QStringLiteral("CGJHDH")).toString().trimmed());
}

void TfrmYK_CGJHCX::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    // Other sites print the current plan by its number. S13 fills a template by purchase number
    // and by the supplier of the current line, so the line chosen below decides what is printed.
    if (!IsSite(Site::S13)) {
        PrintPurchasePlan(QueryYPCKD->FieldValue(QStringLiteral("CGJHDH")).toString().trimmed(), false);
        return;
    }
    // The order matters: both statements below take the purchase number first and the supplier
    // second. The first fetches one row, the second all matching rows.
    const QVariantList values{QueryYPCKD->FieldValue(QStringLiteral("CGDBH0")),
                              Query->FieldValue(QStringLiteral("GHDWNM"))};
    PrintByTemplate(QStringLiteral("SELECT * FROM VW_YK_DHDYPXZ WHERE CGDBH0=? AND GHDWNM=? LIMIT 1"), values,
                    QStringLiteral("SELECT * FROM VW_YK_DHDYPXZ WHERE CGDBH0=? AND GHDWNM=?"), values,
                    QStringLiteral("0"), QStringLiteral("998"));
}

void TfrmYK_CGJHCX::TBtnHBPrintClick()
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty())
        return;
    // Without a selection nothing is printed; unlike the two exports, this does not fall back to
    // the current plan.
    const QStringList plans = QuotedNumberList(SelectedPlans());
    if (plans.isEmpty())
        return;
    QStringList marks;
    QVariantList params;
    // One mark per plan: three plans give ?,?,? in the IN list. The numbers themselves are bound,
    // not written into the text.
    for (const QString &p : plans) {
        marks << QStringLiteral("?");
        params << p;
    }
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT b.GHDWNM FROM YK_YPCGJH a JOIN YK_CGJHMX b"
                                            " ON a.CGJHDH=b.CGJHDH WHERE a.CGJHDH IN (%1) ORDER BY b.GHDWNM")
                                 .arg(marks.join(QLatin1Char(','))),
                             params);
    // The suppliers are read to the end before printing starts. DISTINCT gives one print per
    // supplier, however many of the plans name it.
    QList<int> suppliers;
    while (q.next())
        suppliers << q.value(0).toInt();
    for (int supplier : suppliers)
        PrintPurchasePlansMerged(plans, supplier);
}

void TfrmYK_CGJHCX::TbtnOutputClick()
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty())
        return;
    const QString selected = SelectedPlans();
    const QStringList plans = QuotedNumberList(selected);
    // With a selection, Query is filled again with the lines of all chosen plans; without one, the
    // lines already in view are exported.
    if (!plans.isEmpty()) {
        PlanLinesRequest r = linesRequest(plans);
        // Follows the setting, not the check box, so usage can be exported even when it is not
        // shown on screen.
        r.withUsage = ParamYK_SFXSGYFSYL == QLatin1String("Y");
        r.withFormOrder = true;
        QVariantList params;
        const QStringList sql = PlanLinesStatement(r, params);
        RunStatement(sql, params);
        setFooters();
    }
    const QString numbers =
        plans.isEmpty() ? QueryYPCKD->FieldValue(QStringLiteral("CGJHDH")).toString().trimmed() : selected;
    // Supplier and audit date are those of the current plan, while the number part lists all the
    // selected ones.
    const QString condition =
        QStringLiteral("药库:") + SessionDeptName + Blanks(5) + QStringLiteral("供货单位:") +
        QueryYPCKD->FieldValue(QStringLiteral("GHDWMC")).toString() + Blanks(6) + QStringLiteral("审核日期:") +
        QueryYPCKD->FieldValue(QStringLiteral("QRRQ00")).toString() + Blanks(4) + QStringLiteral("№:") + numbers;
    PrintGrid(DBGridEh1, RadBDJH->isChecked() ? QStringLiteral("药品采购大计划单") : QStringLiteral("药品采购计划单"),
              condition, QString(), QString(), QString(), QString());
    // Query may now hold the lines of several plans; the refresh brings back those of the current
    // plan and clears the selection.
    BtnRefreshClick();
}

void TfrmYK_CGJHCX::TBtnExchangeClick()
{
    if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty())
        return;
    QString list;
    GridSelectedQuoted(DBGridEh2, QStringLiteral("CGDBH0"), QStringLiteral(","), list);
    QStringList orders = QuotedNumberList(list);
    // With no selection, the current plan's purchase number is exported. These are CGDBH0 values,
    // not the plan numbers used by the other export.
    if (orders.isEmpty())
        orders << QueryYPCKD->FieldValue(QStringLiteral("CGDBH0")).toString();
    QVariantList params;
    const QStringList sql = InterfaceStatement(orders, StoreDeptId, ParamYK_CGJHDDYPLSX == QLatin1String("0"), params);
    QueryOutput->Close();
    QueryOutput->SQL = sql;
    QueryOutput->Params = params;
    QueryOutput->Open();
    PrintGrid(DBGridEh3, QString(), QString(), QStringLiteral(" "), QString(), QString(), QString());
    BtnRefreshClick();
}

QWidget *TfrmYK_CGJHCX::DBGridEh1DblClick()
{
    if (!Query->Active() || Query->IsEmpty())
        return nullptr;
    const QString name = Query->FieldValue(QStringLiteral("YPMC00")).toString();
    // The drug's key is looked up by name. If the name occurs twice, say with keys 15 and 27, the
    // ordering makes it 15 each time.
    QSqlQuery q =
        His().exec(QStringLiteral("SELECT YPNM00 FROM BM_YD0000 WHERE YPMC00=? ORDER BY YPNM00 LIMIT 1"), {name});
    // For an unknown name the key is a null of type int, and the window is still opened with the
    // name.
    const QVariant drug = q.next() ? q.value(0) : QVariant(QMetaType::fromType<int>());
    DBGridEh2->setFocus();
    QWidget *window =
        OpenDrugPlanLines({name, drug, StartDate->date(), EndDate->date(), DateBasis(), RadBDJH->isChecked()});
    return window;
}

// Changes just the column. The plans are not reloaded here; the new kind reaches the statement at
// the next refresh.
void TfrmYK_CGJHCX::KindClick()
{
    DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QStringLiteral("JHSYSL")), RadBDJH->isChecked());
}
