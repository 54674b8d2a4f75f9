/*
 * Lists issued but unaudited requisitions of the store, shows the lines of the current one and
 * audits the chosen ones in a single transaction. The constructor builds both department pickers
 * and both grids; ScreenShown then settles which picker and which price columns apply and starts
 * the first load. From there the path is RefreshDepartments, LoadDocuments and LoadLines, with
 * departmentCode turning the active picker into a query parameter. The m_loading flag keeps
 * changes made by the code to the drop-down list from being taken for the user's choice.
 * Subclasses vary the statements, columns and picker through virtual methods.
 */
#include "requisition/yk_sldsh.h"
#include "requisition/auditlist.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/storelock.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/issuelines.h"
#include "requisition/requisitionissue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Tells ChosenNoteNumbers whether the ticks decide the selection. Only "1" turns this on, whereas
// ScreenShown hides the tick column only for "0".
bool tickMode()
{
    return ParamYK_CRKDSHDJXZFS == QLatin1String("1");
}

} // namespace

TfrmYK_SLDSH::TfrmYK_SLDSH(QWidget *parent) : TfrmDocumentList(parent)
{
    setObjectName(QStringLiteral("frmYK_SLDSH"));
    setWindowTitle(QStringLiteral("申领单审核"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm =
        AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"), &TfrmYK_SLDSH::TBtnConfirmClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_SLDSH::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnPrint = AddPrintButton(bar);
    TBtnExit = AddExitButton(bar);
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *head = new QHBoxLayout;
    LblSLDW = new QLabel(QStringLiteral("申领单位(&1)"), this);
    CmbSLDW = new TExpandComboBox(this);
    CmbSLDW->setObjectName(QStringLiteral("CmbSLDW"));
    CmbSLDW->setMinimumWidth(200);
    // The list runs in groups of four: field, title, width and a flag. departmentCode reads the
    // code back under the name bmbh00, so both places must agree on it.
    edt_SLDW = NewAuditDeptLookup(
        this, QStringLiteral("edt_SLDW"), QStringLiteral("VW_YK_YPSLDSHDW"),
        QStringList{QStringLiteral("bmbh00"), QStringLiteral("编号"), QStringLiteral("60"), QStringLiteral("是"),
                    QStringLiteral("bmmc00"), QStringLiteral("名称"), QStringLiteral("150"), QStringLiteral("是"),
                    QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"), QStringLiteral("是"),
                    QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"), QStringLiteral("是")});
    head->addWidget(LblSLDW);
    head->addWidget(CmbSLDW);
    head->addWidget(edt_SLDW);
    head->addStretch(1);
    layout->addLayout(head);
    buildGrids(layout);
    // Has to follow buildGrids, because DBGridEhSLDH is null until then.
    DbGridEhFilter1 = NewNotesFilter(this, DBGridEhSLDH);

    // Refilling the list or removing an entry also changes the index; without the flag each such
    // change would start a load of its own.
    connect(CmbSLDW, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CmbSLDWChange(); });
    });
    connect(edt_SLDW, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { edt_SLDWExit(); }); });
}

void TfrmYK_SLDSH::buildGrids(QVBoxLayout *layout)
{
    BuildNotesOverLines(layout, QStringLiteral("QuerySLDH"), QStringLiteral("QuerySLMX"),
                        QStringLiteral("DBGridEhSLDH"), QStringLiteral("DBGridEhSLMX"));
    // These are second names for the base class's queries and grids, not separate objects, so a
    // change through either name reaches both.
    QuerySLDH = QueryNotes;
    QuerySLMX = QueryLines;
    DBGridEhSLDH = GridNotes;
    DBGridEhSLMX = GridLines;

    YkGrid *g = DBGridEhSLDH;
    SetUpAuditNotesGrid(g, QuerySLDH);
    SetNotesColumns({{"YPQLDH", "请领单号", 130, false},
                     {"ZWXM00", "经领人", 70, false},
                     {"LRRXM0", "录入人", 70, false},
                     {"QRRXM0", "确认人", 70, false},
                     {"QLRQ00", "请领日期", 90, false},
                     {"QRRQ00", "确认日期", 90, false},
                     {"BZ0000", "备注", 120, false}});
    connect(g, &YkGrid::titleClick, this, [this](int column) { RunHandler([this, column] { SortByTitle(column); }); });

    YkGrid *l = DBGridEhSLMX;
    l->setDataSet(QuerySLMX);
    l->setReadOnly(true);
    // Each field here must be a column name that both statements in LoadLines deliver.
    // PurchaseColumns and WholesaleColumns refer to the same names, so a renamed amount has to
    // change in all of these places.
    SetLinesColumns({{"YPMC00", "药品名称", 150, false},
                     {"YPGG00", "规格", 80, false},
                     {"CKDW00", "单位", 40, false},
                     {"CKSL00", "数量", 60, false},
                     {"GJDJ00", "购进价|单价", 70, false},
                     {"GJJE00", "购进价|金额", 80, true},
                     {"PFDJ00", "批发价|单价", 70, false},
                     {"PFJE00", "批发价|金额", 80, true},
                     {"LSDJ00", "零售价|单价", 70, false},
                     {"LSJE00", "零售价|金额", 80, true},
                     {"JXCJ00", "进销差价", 70, true},
                     {"SCCJZW", "生产厂家", 100, false},
                     {"SCPH00", "批号", 80, false},
                     {"YPSXRQ", "有效期", 80, false},
                     {"FPRQ00", "发票日期", 80, false},
                     {"YPMLBZ", "药品目录备注", 100, false}});
    const auto colour = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    g->OnGetCellParams = colour;
    l->OnGetCellParams = colour;
}

// The tick column, then the notes' columns (read-only), with the footer's title and count.
void TfrmYK_SLDSH::SetNotesColumns(const QList<AuditGridColumn> &columns)
{
    // Clearing first lets a subclass constructor call this again and replace the columns the base
    // constructor set up.
    YkGrid *g = DBGridEhSLDH;
    g->clearColumns();
    const int tick = g->addColumn(QStringLiteral("FLAG00"), QStringLiteral("选择"), 36);
    g->column(tick).Checkboxes = true;
    // The keys match the text values of FLAG00: LoadDocuments selects '0' for each row, so a
    // reload drops earlier ticks.
    g->column(tick).KeyList = QStringList{QStringLiteral("1"), QStringLiteral("0")};
    for (const AuditGridColumn &c : columns) {
        const int i = g->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).ReadOnly = true;
    }
    // Column 0 is the tick, so the title and count go to the first two note columns; callers must
    // pass at least two.
    g->column(1).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}}};
    g->column(2).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    g->setFooterRowCount(1);
    g->columnsChanged();
}

// The lines' columns, the amounts summed in the footer under its title and line count.
void TfrmYK_SLDSH::SetLinesColumns(const QList<AuditGridColumn> &columns)
{
    YkGrid *l = DBGridEhSLMX;
    l->clearColumns();
    for (const AuditGridColumn &c : columns) {
        const int i = l->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
        // An amount gets both a footer total and two decimals, in line with the ROUND(..., 2) in
        // the statements.
        if (c.sum) {
            YkGridFooter f;
            f.kind = YkGridFooter::Sum;
            l->column(i).Footers = {f};
            l->column(i).DisplayFormat = QStringLiteral("0.00");
        }
    }
    // Written after the loop, so these replace any footer on columns 0 and 1; a summed amount must
    // therefore stand third or later.
    l->column(0).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    l->column(1).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    l->setFooterRowCount(1);
    l->columnsChanged();
}

void TfrmYK_SLDSH::ScreenShown()
{
    YkGrid *l = DBGridEhSLMX;
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    const QStringList purchase = PurchaseColumns();
    const QStringList wholesaleColumns = WholesaleColumns();
    // Purchase and wholesale columns exclude each other. With ParamYK_SFXSPFJ at "Y", PFDJ00 and
    // PFJE00 show while GJDJ00, GJJE00 and JXCJ00 are hidden; any other value reverses this.
    // Columns in neither list are left as they are.
    for (int i = 0; i < l->columnCount(); ++i) {
        const QString f = l->column(i).FieldName;
        if (purchase.contains(f))
            l->setColumnVisible(i, !wholesale);
        else if (wholesaleColumns.contains(f))
            l->setColumnVisible(i, wholesale);
    }
    l->columnsChanged();
    DBGridEhSLDH->setColumnVisible(0, ParamYK_CRKDSHDJXZFS != QLatin1String("0"));
    DBGridEhSLDH->columnsChanged();
    // Asked here and not in the constructor, where a virtual call would not reach a subclass's
    // override. It must be set before RefreshDepartments, which branches on it.
    m_lookupMode = ChoosesDepartmentByLookup();
    CmbSLDW->setVisible(!m_lookupMode);
    edt_SLDW->setVisible(m_lookupMode);
    LblSLDW->setBuddy(m_lookupMode ? static_cast<QWidget *>(edt_SLDW) : CmbSLDW);
    RefreshDepartments();
}

// "-1" lists every department.
QString TfrmYK_SLDSH::departmentCode() const
{
    // Both the text and the selection are tested, so emptying the edit goes back to all
    // departments even if an earlier selection is still held.
    if (m_lookupMode)
        return edt_SLDW->text().trimmed().isEmpty() || edt_SLDW->SelectedValues.isEmpty()
                   ? QStringLiteral("-1")
                   : LookupValue(edt_SLDW, QStringLiteral("bmbh00")).trimmed();
    return CmbSLDW->ItemIndex() < 0 ? QStringLiteral("-1") : CmbSLDW->CurrentValue();
}

void TfrmYK_SLDSH::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_SLDSH::RefreshDepartments()
{
    DbGridEhFilter1->ClearFilter();
    if (m_lookupMode) {
        // Limits the look-up to departments of the current store; the documents are then loaded
        // for whatever the edit holds.
        edt_SLDW->QueryOption().FilterStr = QStringLiteral("YKBMBH = ?");
        edt_SLDW->QueryOption().FilterParams = {StoreDeptId};
        LoadDocuments();
        return;
    }
    // Read before the refill replaces the entries, so that Refill can try to return to the same
    // department.
    const QString remembered = CmbSLDW->currentText();
    QSqlQuery q = DepartmentsAwaitingAudit();
    // Refill moves the index, which would trigger CmbSLDWChange; with the signal muted, the single
    // load below does the work.
    m_loading = true;
    const bool none = CmbSLDW->Refill(q, remembered) == 0;
    m_loading = false;
    if (!none)
        LoadDocuments();
}

// Status, store, type and audit conditions repeat those of LoadDocuments, so a department offered
// here has something to show there. Change both together. DISTINCT folds several requisitions of
// one department into one entry.
QSqlQuery TfrmYK_SLDSH::DepartmentsAwaitingAudit()
{
    return His().exec(QStringLiteral("SELECT DISTINCT F.bmbh00, F.bmmc00 FROM VW_YK_YPCKQX F"
                                     " JOIN YK_YPQLD0 Q ON Q.CKQXBH = F.BMBH00"
                                     " WHERE Q.QLZT00 IN ('1', '2') AND Q.YKBMBH = ?"
                                     " AND Q.CKLXBH IN ('05', '07') AND Q.SFSH00 = 'N' ORDER BY F.bmbh00"),
                      {StoreDeptId});
}

bool TfrmYK_SLDSH::ChoosesDepartmentByLookup() const
{
    // Looks at the entry with index 1; a missing entry reads as empty text, which selects the
    // look-up edit.
    return SupplierDisplayFlags.value(1) != QLatin1String("Y");
}

QStringList TfrmYK_SLDSH::PurchaseColumns() const
{
    return {QStringLiteral("GJDJ00"), QStringLiteral("GJJE00"), QStringLiteral("JXCJ00")};
}

QStringList TfrmYK_SLDSH::WholesaleColumns() const
{
    return {QStringLiteral("PFDJ00"), QStringLiteral("PFJE00")};
}

void TfrmYK_SLDSH::CmbSLDWChange()
{
    LoadDocuments();
}

void TfrmYK_SLDSH::edt_SLDWExit()
{
    LoadDocuments();
}

void TfrmYK_SLDSH::LoadDocuments()
{
    // Without a parameter cache, or with the parameter unset, the highest number comes first; "Y"
    // lists by confirmation date and time, oldest first.
    const QString order =
        ParamCache && ParamCache->GetCS(QStringLiteral("YK_SLDSFAQRRQPX"), QStringLiteral("N")) == QLatin1String("Y")
            ? QStringLiteral(" ORDER BY Q.QRRQ00, Q.QRSJ00")
            : QStringLiteral(" ORDER BY Q.YPQLDH DESC");
    // The clerk's and confirmer's names come from subqueries limited to one row, so neither can
    // multiply the requisitions.
    QuerySLDH->SQL = {QStringLiteral("SELECT '0' AS FLAG00, Q.YPQLDH, B.ZWXM00, Q.QLRQ00, Q.QRRQ00, Q.QRSJ00, Q.BZ0000,"
                                     " (SELECT R.ZWXM00 FROM BM_YGBM00 R WHERE R.YGBH00 = Q.CZYBH0 LIMIT 1) AS LRRXM0,"
                                     " (SELECT R.ZWXM00 FROM BM_YGBM00 R WHERE R.YGBH00 = Q.QRRBH0 LIMIT 1) AS QRRXM0"
                                     " FROM YK_YPQLD0 Q LEFT JOIN BM_YGBM00 B ON B.YGBH00 = Q.LYRBH0"
                                     " WHERE Q.QLZT00 IN ('1', '2') AND Q.YKBMBH = ? AND (Q.CKQXBH = ? OR -1 = ?)"
                                     " AND Q.CKLXBH IN ('05', '07') AND Q.SFSH00 = 'N'"),
                      order};
    // Bound twice to serve the OR in the statement. With -1 the test -1 = -1 holds for each row
    // and the department no longer limits the list; with 105, say, -1 = 105 fails and only CKQXBH
    // = 105 counts.
    const qint64 department = departmentCode().toLongLong();
    QuerySLDH->Params = {StoreDeptId, department, department};
    // The rows arrive in the statement's order, so a mark left from a title click would be
    // misleading.
    DBGridEhSLDH->clearSortMarks();
    QuerySLDH->Open();
}

// Only the number and the two dates sort; a second click on the same title reverses.
void TfrmYK_SLDSH::SortByTitle(int column)
{
    YkGrid *g = DBGridEhSLDH;
    const QString field = g->column(column).FieldName;
    if (field != QLatin1String("YPQLDH") && field != QLatin1String("QLRQ00") && field != QLatin1String("QRRQ00"))
        return;
    // The old marks must be read before they are cleared. Clicking one title repeatedly gives
    // Down, Up, Down; moving to another title starts again at Down.
    const QList<int> marked = g->sortMarkedColumns();
    const bool again = marked.size() == 1 && marked.first() == column;
    const SortMarker next = again && g->column(column).Marker == SortMarker::Down ? SortMarker::Up : SortMarker::Down;
    g->clearSortMarks();
    g->setSortMarker(column, next);
    ApplyGridSort(g);
}

void TfrmYK_SLDSH::LoadLines()
{
    const QString number = CurrentNumber();
    if (IsSite(Site::S13)) {
        // At site 13 the rows are requisition lines with their issued quantity SFSL00. Maker and
        // expiry are selected as NULL so that the grid finds the same fields as in the other
        // statement.
        QuerySLMX->SQL = {QStringLiteral(
            "SELECT A.YPMC00, A.YPGG00, A.QLDW00 AS CKDW00, A.SFSL00 AS CKSL00, A.GJDJ00,"
            " ROUND(A.SFSL00 * A.GJDJ00, 2) AS GJJE00, A.PFDJ00, ROUND(A.SFSL00 * A.PFDJ00, 2) AS PFJE00,"
            " A.QLDJ00 AS LSDJ00, ROUND(A.SFSL00 * A.QLDJ00, 2) AS LSJE00,"
            " ROUND(ROUND(A.SFSL00 * A.QLDJ00, 2) - ROUND(A.SFSL00 * A.GJDJ00, 2), 2) AS JXCJ00,"
            " NULL AS SCCJZW, A.SCPH00, NULL AS YPSXRQ, A.FPRQ00, D.YPMLBZ"
            " FROM YK_YPQLMX A LEFT JOIN BM_YD0000 D ON D.YPNM00 = A.YPNM00 WHERE A.YPQLDH = ? ORDER BY A.YPQLPC")};
    } else {
        // One row per issue entry, with batch details from the receipt; the left joins keep an
        // entry whose receipt or drug record is missing. The margin is taken from the rounded
        // amounts so that it agrees with the columns beside it: one unit at 1.116 retail and 0.904
        // purchase gives 1.12 - 0.90 = 0.22, while rounding the raw difference 0.212 would give
        // 0.21.
        QuerySLMX->SQL = {QStringLiteral(
            "SELECT C.YPMC00, C.YPGG00, C.CKDW00, C.CKSL00, C.GJDJ00, ROUND(C.CKSL00 * C.GJDJ00, 2) AS GJJE00,"
            " C.PFDJ00, ROUND(C.CKSL00 * C.PFDJ00, 2) AS PFJE00, C.LSDJ00, ROUND(C.CKSL00 * C.LSDJ00, 2) AS LSJE00,"
            " ROUND(ROUND(C.CKSL00 * C.LSDJ00, 2) - ROUND(C.CKSL00 * C.GJDJ00, 2), 2) AS JXCJ00,"
            " M.SCCJZW, M.SCPH00, M.YPSXRQ, M.FPRQ00, D.YPMLBZ, C.BZ0000, C.YPNM00"
            " FROM YK_YPCKMX C LEFT JOIN YK_YPRKMX M ON M.YPRKPC = C.YPRKPC"
            " LEFT JOIN BM_YD0000 D ON D.YPNM00 = C.YPNM00 WHERE C.YPQLDH = ? ORDER BY C.YPCKPC")};
    }
    QuerySLMX->Params = {number};
    QuerySLMX->Open();
}

QStringList TfrmYK_SLDSH::chosenNumbers()
{
    return ChosenNoteNumbers(QuerySLDH, DBGridEhSLDH, tickMode());
}

void TfrmYK_SLDSH::TBtnConfirmClick()
{
    RunHandler([this] { audit(); });
}

// Nothing is caught here: an exception from the audit leaves through RunHandler's call, before the
// success message, the print and the reload.
void TfrmYK_SLDSH::audit()
{
    const QStringList numbers = HasNotes() ? chosenNumbers() : QStringList();
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请选择单据后再审核."));
        return;
    }
    if (!AskYesNo(QStringLiteral("以下单据号将被审核:(") + QuotedNumbers(numbers) + QStringLiteral("),是否继续?"),
                  AskCaption))
        return;
    // A null quantity among the loaded lines stops the audit; a zero passes this test.
    for (int r = 0; r < QuerySLMX->RecordCount(); ++r)
        if (QuerySLMX->Value(r, QStringLiteral("CKSL00")).isNull()) {
            ShowError(QStringLiteral("实发数不能为空,请输入领用数量,再确认."));
            return;
        }
    if (StoreLockOf(StoreDeptId) == StoreLock::PriceChange) {
        ShowInfo(PriceChangeLockText);
        return;
    }
    // Taken before LoadDocuments below can make another requisition current; the print uses it.
    const QString current = CurrentNumber();
    QStringList skipped;
    {
        DbTransaction t;
        skipped = AuditRequisitions(numbers, SessionEmployeeId, WorkstationRequisitionStamp(), His());
        t.commit();
    }
    ShowInfo(ConfirmedText);
    if (!skipped.isEmpty())
        ShowInfo(AlreadyAuditedText(skipped));
    // "Y" prints without asking, after a reminder to prepare the printer; otherwise the user
    // decides.
    if (UserYK_SFDYCKD == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
        PrintNote(current);
    } else if (AskYesNo(QStringLiteral("是否打印?"), AskCaption)) {
        PrintNote(current);
    }
    // The look-up edit has no list of waiting departments to maintain, so a reload is enough.
    if (m_lookupMode) {
        LoadDocuments();
        return;
    }
    LoadDocuments();
    // An empty result means the selected department has nothing left to audit, so it leaves the
    // list.
    if (QuerySLDH->IsEmpty() && CmbSLDW->ItemIndex() >= 0) {
        const int i = CmbSLDW->ItemIndex();
        // Texts and Values() are parallel lists and disagree between the two removals. A load
        // started by the index change at that moment could read the wrong code, hence the flag.
        // For example, with three departments and the second finished, two remain, the first is
        // selected and its requisitions are loaded explicitly.
        m_loading = true;
        CmbSLDW->removeItem(i);
        CmbSLDW->Values().removeAt(i);
        CmbSLDW->SetItemIndex(CmbSLDW->count() > 0 ? 0 : -1);
        m_loading = false;
        if (CmbSLDW->count() > 0)
            LoadDocuments();
    }
}

void TfrmYK_SLDSH::PrintNote(const QString &number)
{
    // Printing goes through a registered route; when none is set, nothing is printed.
    if (const auto &print = RequisitionScreenRoutes().PrintIssueNote)
        print(number, 0, 10);
}
