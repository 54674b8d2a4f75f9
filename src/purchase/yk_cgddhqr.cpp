/*
 * Lists the open purchase orders and, under them, the entered arrival lines of the current one.
 * Refresh loads the orders, and openLines then loads the lines and settles m_note, the note number
 * save writes them under. An edit sets m_modified, which makes Refresh and LoadLines ask before
 * the lines are replaced; m_loading mutes both the edit signal and LoadLines while the code itself
 * moves or reloads rows. m_linesOrder remembers whose lines are shown, so a failed save can bring
 * the list back to them. The workbook import goes its own way, from file to database, without
 * touching the two queries.
 */
#include "purchase/yk_cgddhqr.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/filedialogs.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/linewalk.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/progress.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/templateroute.h"
#include "purchase/arrivalimport.h"
#include "purchase/arrivalnote.h"
#include "purchase/arrivalscreen.h"
#include "purchase/storecondition.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString AskSave = QStringLiteral("是否保存已做修改?");
// Stands in the drug name while the lookup edit lies over the cell; IEdtYPMCExit overwrites it
// with the drug picked.
const QString Placeholder = QStringLiteral(" xcv");

// Column indexes of the line grid, in the order the Enter path names them.
enum LineColumn {
    // The values are positions in the cols table of buildLineGrid (YPGG00 and KCDW00 fill the gap
    // at 4 and 5), so a column moved there must be moved here too.
    ColFPH = 0,
    ColFPRQ = 1,
    ColYPBM = 2,
    ColYPMC = 3,
    ColDHSL = 6,
    ColGJJ = 7,
    ColSCPH = 8,
    ColYPSXRQ = 9
};

} // namespace

TfrmYK_CGDDHQR::TfrmYK_CGDDHQR(QWidget *parent) : TfrmDocumentList(parent)
{
    setObjectName(QStringLiteral("frmYK_CGDDHQR"));
    setWindowTitle(QStringLiteral("采购到货单生成"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildToolBar(layout);
    LblTitle = NewArrivalTitle(this);
    layout->addWidget(LblTitle);
    BuildNotesOverLines(layout, QStringLiteral("QueryYPCKD"), QStringLiteral("QueryYPCKMX"),
                        QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh1"));
    // The base's queries and grids under this screen's names. buildOrderGrid, buildLineGrid and
    // the connect below use these pointers, so they are set first.
    QueryYPCKD = QueryNotes;
    QueryYPCKMX = QueryLines;
    DBGridEh2 = GridNotes;
    DBGridEh1 = GridLines;
    buildOrderGrid();
    buildLineGrid();
    buildLookup();
    connect(QueryYPCKMX, &YkQuery::fieldChanged, this, [this] {
        if (!m_loading)
            m_modified = true;
    });
}

void TfrmYK_CGDDHQR::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("保存(&S)"),
                                &TfrmYK_CGDDHQR::TBtnConfirmClick);
    BtnRefresh =
        AddListButton(bar, QStringLiteral("BtnRefresh"), QStringLiteral("刷新(&R)"), &TfrmYK_CGDDHQR::BtnRefreshClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_CGDDHQR::TBtnLocateClick);
    TBtnPrint = AddListButton(bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"),
                              &TfrmYK_CGDDHQR::TBtnPrintOrderClick);
    TBtnInput =
        AddListButton(bar, QStringLiteral("TBtnInput"), QStringLiteral("导入(&I)"), &TfrmYK_CGDDHQR::TBtnInputClick);
    BtnExit =
        AddListButton(bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"), &TfrmDocumentList::TBtnExitClick);
    BtnHelp = AddToolButton(this, bar, QStringLiteral("BtnHelp"), QStringLiteral("帮助(&H)"));
    // Hidden until ScreenShown, which shows it on S13 only.
    TBtnPrint->setVisible(false);
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);
}

void TfrmYK_CGDDHQR::buildOrderGrid()
{
    QueryYPCKD->SetFieldGetText(QStringLiteral("JHHBRQ"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    YkGrid *g = DBGridEh2;
    g->setDataSet(QueryYPCKD);
    g->setReadOnly(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->addColumn(QStringLiteral("CGDBH0"), QStringLiteral("采购单"), 100);
    g->addColumn(QStringLiteral("GHDWMC"), QStringLiteral("供货单位"), 220);
    g->addColumn(QStringLiteral("ZWXM00"), QStringLiteral("采购确认人"), 90);
    g->addColumn(QStringLiteral("JHHBRQ"), QStringLiteral("采购确认日期"), 100);
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

void TfrmYK_CGDDHQR::buildLineGrid()
{
    for (const char *date : {"FPRQ00", "YPSXRQ"})
        QueryYPCKMX->SetFieldGetText(QLatin1String(date), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    struct Col {
        const char *field;
        const char *title;
        int width;
        bool readOnly;
    };
    static const Col cols[] = {
        {"FPH000", "发票号", 90, false},   {"FPRQ00", "发票日期", 90, false}, {"YPBM00", "药品编码", 80, true},
        {"YPMC00", "药品名称", 160, true}, {"YPGG00", "规格", 100, true},     {"KCDW00", "单位", 50, true},
        {"DHSL00", "购入数", 70, false},   {"GJJ000", "购进价", 70, false},   {"SCPH00", "生产批号", 90, false},
        {"YPSXRQ", "有效期", 90, false},   {"BMMC00", "药库名称", 90, true},  {"PZWH00", "批准文号", 110, true},
        {"SCCJMC", "生产厂家", 140, true}, {"JHSL00", "计划数", 70, true},
    };
    YkGrid *g = DBGridEh1;
    g->setDataSet(QueryYPCKMX);
    for (const Col &c : cols) {
        const int i = g->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).ReadOnly = c.readOnly;
    }
    for (int i : {int(ColFPRQ), int(ColYPSXRQ)})
        g->column(i).EditMask = QStringLiteral("0000.00.00;_");
    g->setFooterRowCount(1);
    g->column(ColYPMC).Footers[0] = {YkGridFooter::Text, QStringLiteral("合 计："), {}, {}, {}};
    // Index 13 is JHSL00, the last entry of cols. This footer is a count and not a sum of the
    // quantities.
    g->column(13).Footers[0].kind = YkGridFooter::Count;
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    // Keys that produce no text, such as the arrows, skip the lookup. True means that
    // DBGridEh1KeyPress has taken the character.
    g->OnKeyPress = [this](QKeyEvent *e) { return !e->text().isEmpty() && DBGridEh1KeyPress(e->text().at(0)); };
    // Enter: invoice, its date, the drug, the quantity, the price, the batch, the expiry,
    // then a new line under the same invoice; from any other column on in grid order.
    LineWalk walk;
    for (int c : {ColFPH, ColFPRQ, ColYPMC, ColDHSL, ColGJJ, ColSCPH, ColYPSXRQ})
        walk.order << QLatin1String(cols[c].field);
    walk.othersInGridOrder = true;
    walk.lineStart = QLatin1String(cols[ColFPH].field);
    // Without a note there is nothing to type into, and Enter does nothing.
    walk.active = [] { return true; };
    walk.before = [this](int key, Qt::KeyboardModifiers) { return IsEnterKey(key) && !HasNotes(); };
    // Passes the current row so that the new line can take over its invoice number and date.
    walk.newLine = [this] {
        appendLineAfter(QueryYPCKMX->RecNo());
        return true;
    };
    InstallLineWalk(g, walk);
}

void TfrmYK_CGDDHQR::buildLookup()
{
    IEdtYPMC = new TInputEditBDE(this);
    IEdtYPMC->setObjectName(QStringLiteral("IEdtYPMC"));
    IEdtYPMC->hide();
    QStringList f;
    // Most columns without a title are carried for IEdtYPMCExit, which copies them into the line
    // by name. A column taken out here would leave that field of the line without its value.
    AddLookupColumn(f, "CGDBH0", QString(), 0, false);
    AddLookupColumn(f, "YPNM00", QString(), 0, false);
    AddLookupColumn(f, "YPBM00", QStringLiteral("药品编码"), 80, true);
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 160, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 100, true);
    AddLookupColumn(f, "KCDW00", QString(), 0, false);
    AddLookupColumn(f, "YKBMBH", QString(), 0, false);
    AddLookupColumn(f, "GJJ000", QString(), 0, false);
    AddLookupColumn(f, "LSJ000", QStringLiteral("零售价"), 70, true);
    AddLookupColumn(f, "GHDWNM", QString(), 0, false);
    AddLookupColumn(f, "GHDWMC", QString(), 0, false);
    AddLookupColumn(f, "JHSL00", QString(), 0, false);
    AddLookupColumn(f, "SCCJBH", QString(), 0, false);
    AddLookupColumn(f, "SCCJZW", QStringLiteral("生产厂家"), 140, true);
    AddLookupColumn(f, "PYSM00", QString(), 0, false);
    AddLookupColumn(f, "WBSM00", QString(), 0, false);
    AddLookupColumn(f, "YKBMMC", QStringLiteral("药库"), 90, true);
    AddLookupColumn(f, "PZWH00", QString(), 0, false);
    TQueryOption o =
        LookupOption(QStringLiteral("VW_YK_DHDYPXZ"), f, QStringLiteral("YPBM00"), QStringLiteral("YPMC00"));
    IEdtYPMC->setQueryOption(o);
    IEdtYPMC->setDataBaseName(TfrmDB::HisName);
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this,
            [this](int k, Qt::KeyboardModifiers s) { RunHandler([this, k, s] { IEdtYPMCKeyDown(k, s); }); });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtYPMCExit(); }); });
}

void TfrmYK_CGDDHQR::ScreenShown()
{
    TBtnPrint->setVisible(IsSite(Site::S13));
    // Cleared before Refresh so that showing the screen loads the lists without the question about
    // unsaved changes.
    m_modified = false;
    Refresh();
}

void TfrmYK_CGDDHQR::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmDocumentList::FormKeyDown(key, shift);
    FocusArrivalGridByKey(key, shift, DBGridEh2, DBGridEh1);
}

qint64 TfrmYK_CGDDHQR::currentOrder() const
{
    // 0 when there is no order. openLines runs its query even then, with 0 for both order and
    // supplier.
    return HasNotes() ? QueryYPCKD->FieldValue(QStringLiteral("CGDBH0")).toLongLong() : 0;
}

qint64 TfrmYK_CGDDHQR::currentSupplier() const
{
    return HasNotes() ? QueryYPCKD->FieldValue(QStringLiteral("GHDWNM")).toLongLong() : 0;
}

void TfrmYK_CGDDHQR::BtnRefreshClick()
{
    RunHandler([this] { Refresh(); });
}

void TfrmYK_CGDDHQR::Refresh()
{
    // No ends the refresh and keeps the edits on screen, whereas in LoadLines No drops them. A
    // save that returns false ends the refresh as well.
    if (m_modified) {
        if (!AskYesNo(AskSave, AskCaption))
            return;
        if (!save())
            return;
    }
    DBGridEh1->setFocus();
    // Read before the query is reopened, because the row position says nothing about the new
    // result. On the first call the query is not active yet and there is nothing to go back to.
    const QString kept = QueryYPCKD->Active() ? CurrentNumber() : QString();
    QVariantList params;
    // A row counts as open while SGSL00 is below JHSL00, null being taken as 0: with JHSL00 100,
    // null and 60 are listed and 100 is not. DISTINCT folds the rows of one order and supplier
    // that agree in the selected columns. An order with two suppliers still gives two rows, which
    // is why the lines are looked up by both numbers.
    QueryYPCKD->SQL = QStringList{QStringLiteral("SELECT DISTINCT D.CGDBH0,D.GHDWMC,D.GHDWNM,M.ZWXM00,D.JHHBRQ,D.JHGBSJ"
                                                 " FROM YK_YPCGD0 D JOIN BM_YGBM00 M ON D.CGHBR0=M.YGBH00"
                                                 " WHERE D.CGDZT0='0' AND COALESCE(D.SGSL00,0)<D.JHSL00") +
                                      StoreCondition(QStringLiteral("D"), params),
                                  QStringLiteral(" ORDER BY D.CGDBH0")};
    // Assigned after the SQL is built, since StoreCondition fills params during that step.
    QueryYPCKD->Params = params;
    m_linesOrder = -1;
    // Opening the list can move its current row; the flag makes LoadLines return at once, and the
    // lines are loaded once below.
    m_loading = true;
    QueryYPCKD->Open();
    m_loading = false;
    // An order that has dropped out of the list matches no row, and the selection stays where Open
    // left it.
    for (int r = 0; r < QueryYPCKD->RecordCount() && !kept.isEmpty(); ++r)
        if (QueryYPCKD->Value(r, QStringLiteral("CGDBH0")).toString().trimmed() == kept)
            QueryYPCKD->SetRecNo(r);
    // Called directly because LoadLines was muted during Open, and without a kept order no later
    // row change need occur.
    openLines();
    ClearGridFilter(DBGridEh2);
    m_modified = false;
}

void TfrmYK_CGDDHQR::LoadLines()
{
    // Without this check, a row move made by Refresh or returnToLinesOrder could ask the save
    // question again or replace the lines being kept.
    if (m_loading)
        return;
    // Moving to another order with unsaved lines: the question, and on No the lines are dropped.
    // Lines that cannot be saved (the note was confirmed meanwhile; save has said so) are
    // kept: the list goes back to their order.
    if (m_modified && AskYesNo(AskSave, AskCaption) && !save()) {
        returnToLinesOrder();
        return;
    }
    // Reached when nothing was changed, when the user answered No, or after a successful save.
    m_modified = false;
    openLines();
}

void TfrmYK_CGDDHQR::openLines()
{
    m_loading = true;
    // The join puts A. before each column name: FPH000 and DHSL00 would become SELECT
    // A.FPH000,A.DHSL00. The outer joins keep a line whose drug or store has no master record.
    // Lines whose DHDZT0 is no longer '0' are left out, so they can't be edited here.
    QueryYPCKMX->SQL =
        QStringList{QStringLiteral("SELECT A.") + ArrivalLineColumns().join(QStringLiteral(",A.")) +
                        QStringLiteral(",Y.YPBM00,B.BMMC00 FROM YK_YPDHD0 A LEFT JOIN BM_YD0000 Y ON Y.YPNM00=A.YPNM00"
                                       " LEFT JOIN BM_BMBM00 B ON B.BMBH00=A.YKBMBH"
                                       " WHERE A.CGDBH0=? AND A.GHDWNM=? AND A.DHDZT0='0'"),
                    QStringLiteral(" ORDER BY A.DHDLSH")};
    QueryYPCKMX->Params = {currentOrder(), currentSupplier()};
    QueryYPCKMX->Open();
    m_loading = false;
    // Noted after the lines are loaded, for returnToLinesOrder.
    m_linesOrder = currentOrder();
    if (!HasNotes()) {
        m_note = 0;
        return;
    }
    // An order with entered lines keeps adding to their note; otherwise a new number.
    if (!QueryYPCKMX->IsEmpty()) {
        m_note = QueryYPCKMX->Value(0, QStringLiteral("DHDBH0")).toLongLong();
        return;
    }
    // The sequence advances whenever an order without entered lines is opened, and it is not
    // rolled back, so numbers that are never saved leave gaps.
    QSqlQuery q = His().exec(QStringLiteral("SELECT nextval('SQ_YK_YPDHD0_DHDBH0') DHDBH0"));
    m_note = q.next() ? q.value(0).toLongLong() : 0;
}

void TfrmYK_CGDDHQR::TBtnConfirmClick()
{
    RunHandler([this] { save(); });
}

void TfrmYK_CGDDHQR::returnToLinesOrder()
{
    // The list already stands on the new order while the lines still belong to m_linesOrder. The
    // flag keeps the move back from reloading them, which would lose the unsaved edits.
    m_loading = true;
    for (int r = 0; r < QueryYPCKD->RecordCount(); ++r)
        if (QueryYPCKD->Value(r, QStringLiteral("CGDBH0")).toLongLong() == m_linesOrder) {
            QueryYPCKD->SetRecNo(r);
            break;
        }
    m_loading = false;
}

bool TfrmYK_CGDDHQR::save()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return false;
    // False stands both for nothing to save and for a failed write; Refresh and LoadLines stop on
    // either.
    if (!HasNotes() || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
        return false;
    // Enter at the end of a line opens a new one that already holds the invoice fields. If neither
    // a drug nor a quantity was added to it, it is removed here and not written. Only the last row
    // is checked.
    const int last = QueryYPCKMX->RecordCount() - 1;
    if (QueryYPCKMX->Value(last, QStringLiteral("YPNM00")).toString().isEmpty() &&
        QueryYPCKMX->Value(last, QStringLiteral("DHSL00")).toString().trimmed().isEmpty())
        QueryYPCKMX->DeleteRow(last);
    try {
        // The transaction object is gone before the catch body runs, so the error message does not
        // wait inside its scope.
        DbTransaction tx;
        SaveArrivalLines(*QueryYPCKMX, m_note, His());
        tx.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return false;
    }
    // Comes after the commit. On a failed write this point is not reached, m_modified stays set
    // and the user can save again.
    QueryYPCKMX->CommitUpdates();
    ShowInfo(QStringLiteral("保存成功!"));
    m_modified = false;
    // The saved lines get their keys from the database.
    const int row = QueryYPCKMX->RecNo();
    // The reload must not count as editing, or the lines just saved would be marked modified
    // again.
    m_loading = true;
    QueryYPCKMX->Open();
    m_loading = false;
    // The row is kept by position and limited to the last one: from row 4, a reload that returns
    // four rows selects row 3.
    QueryYPCKMX->SetRecNo(qMin(row, QueryYPCKMX->RecordCount() - 1));
    return true;
}

void TfrmYK_CGDDHQR::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh2);
}

void TfrmYK_CGDDHQR::TBtnInputClick()
{
    RunHandler([this] {
        const QString file = FileDialogs().getOpenFileName(this, QStringLiteral("导入"),
                                                           QDir(ProgramFolder()).filePath(QStringLiteral("OperRecord")),
                                                           QStringLiteral("Doc files (*.xls *.xlsx)"));
        if (file.isEmpty())
            return;
        const QString failed = QStringLiteral("导入出错*");
        QList<ArrivalImportLine> lines;
        // Collects the message of whichever step failed. It is shown after the inner block, when
        // the progress display has gone out of scope.
        QString fault;
        {
            ProgressScope progress(QStringLiteral("导入到货单"), 2);
            try {
                // The whole sheet is read and checked before a transaction is opened, so a faulty
                // workbook writes nothing.
                lines = CheckArrivalSheet(ReadFirstSheet(file));
            } catch (const WorkbookError &e) {
                fault = e.message();
            } catch (const ArrivalImportError &e) {
                fault = e.message();
            }
            // cancelled while only reading: nothing is written
            if (progress.Step(1, QStringLiteral("已读取%1行").arg(lines.size())))
                return;
            // A fault from reading skips the writing and falls through to the message below.
            if (fault.isEmpty()) {
                progress.Writing();
                try {
                    // One transaction covers all lines of the workbook: if one insert throws,
                    // commit is not reached for the others either.
                    DbTransaction tx;
                    InsertArrivalLines(lines, SessionEmployeeId, His());
                    tx.commit();
                } catch (const DbError &e) {
                    fault = e.message();
                }
                progress.Step(2);
            }
        }
        if (!fault.isEmpty()) {
            ShowErrorDetail(QStringLiteral("错误"), failed, fault);
            return;
        }
        ShowInfo(QStringLiteral("导入成功!"));
    });
}

void TfrmYK_CGDDHQR::TBtnPrintOrderClick()
{
    RunHandler([this] {
        if (HasNotes())
            PrintNote(CurrentNumber());
    });
}

// The number passed in is not used. An order can stand in the list once per supplier, so the
// current row's order and supplier together select what is printed. The master query takes a
// single row of the view for the heading, the detail query all of them.
void TfrmYK_CGDDHQR::PrintNote(const QString &)
{
    TemplatePrintRequest request;
    request.masterSql = QStringLiteral("SELECT * FROM VW_YK_DHDYPXZ WHERE CGDBH0=? AND GHDWNM=? LIMIT 1");
    request.detailSql = QStringLiteral("SELECT * FROM VW_YK_DHDYPXZ WHERE CGDBH0=? AND GHDWNM=?");
    request.params = {currentOrder(), currentSupplier()};
    request.mode = QStringLiteral("0");
    request.templateId = QStringLiteral("998");
    if (!PrintThroughTemplate(request))
        ShowInfo(QStringLiteral("打印模板998不存在!"));
}

bool TfrmYK_CGDDHQR::DBGridEh1KeyPress(QChar ch)
{
    // False leaves the key to the grid. Only the drug name column opens the lookup, and only when
    // there is an order to pick from.
    if (DBGridEh1->SelectedIndex() != ColYPMC || !HasNotes())
        return false;
    if (!(ch == QLatin1Char(' ') || ch.isLetterOrNumber()))
        return false;
    // In an empty grid there is no current row to write the drug to, so one is added first.
    if (QueryYPCKMX->RecNo() < 0)
        QueryYPCKMX->SetRecNo(QueryYPCKMX->AppendRow());
    TQueryOption &o = IEdtYPMC->QueryOption();
    // Offers only the drugs of the current order and supplier.
    o.FilterStr = QStringLiteral("CGDBH0=? and GHDWNM=?");
    o.FilterParams = {currentOrder(), currentSupplier()};
    o.RecordNumber = UserHintRows;
    IEdtYPMC->setPPFX(UserMatchMode);
    IEdtYPMC->setInputFieldIndex(UserInputField);
    // IEdtYPMCExit tells a pick from no pick by the size of this list, so values left from the
    // line before would be copied into this one.
    IEdtYPMC->SelectedValues.clear();
    QueryYPCKMX->SetFieldValue(QStringLiteral("YPMC00"), Placeholder);
    // The edit lies over the cell; it belongs to the screen, not to the splitter of the grids.
    const QRect cell = DBGridEh1->visualRect(DBGridEh1->currentIndex());
    // The cell rectangle is in the coordinates of the grid's viewport and has to be mapped to the
    // screen, the edit's parent.
    const QPoint at = DBGridEh1->viewport()->mapTo(this, cell.topLeft());
    IEdtYPMC->setGeometry(at.x(), at.y(), cell.width() + 3, IEdtYPMC->height());
    IEdtYPMC->setVisible(true);
    IEdtYPMC->raise();
    // The key that opened the lookup becomes its first search character; it would be lost
    // otherwise, as the grid does not receive it.
    IEdtYPMC->setText(QString(ch));
    IEdtYPMC->setFocus();
    return true;
}

void TfrmYK_CGDDHQR::IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // The column is set before the focus returns, so typing goes on at the quantity. Copying the
    // drug is left to IEdtYPMCExit.
    DBGridEh1->setSelectedIndex(ColDHSL);
    DBGridEh1->setFocus();
}

void TfrmYK_CGDDHQR::IEdtYPMCExit()
{
    // While the popup is open the choice is still being made, so the edit must stay.
    if (IEdtYPMC->popup() && IEdtYPMC->popup()->isVisible())
        return;
    IEdtYPMC->hide();
    IEdtYPMC->clear();
    // The list was emptied when the lookup opened; three values or fewer mean that no drug was
    // picked, and the line is left as it is.
    if (IEdtYPMC->SelectedValues.size() <= 3 || QueryYPCKMX->RecNo() < 0)
        return;
    auto v = [this](const char *field) { return LookupValue(IEdtYPMC, QLatin1String(field)); };
    auto set = [this](const char *field, const QVariant &value) {
        QueryYPCKMX->SetFieldValue(QLatin1String(field), value);
    };
    // These fields have the same name in the lookup and in the line. Those set after the loop
    // differ in name, as SCCJZW does from SCCJMC, or do not come from the lookup at all.
    for (const char *f : {"CGDBH0", "YPNM00", "YPBM00", "YPMC00", "YPGG00", "KCDW00", "YKBMBH", "GJJ000", "LSJ000",
                          "GHDWNM", "GHDWMC", "JHSL00", "SCCJBH", "PZWH00"})
        set(f, v(f));
    set("JLDW00", v("KCDW00"));
    set("ZHL000", 1);
    set("SCCJMC", v("SCCJZW"));
    set("BMMC00", v("YKBMMC"));
    set("DHSRR0", SessionEmployeeId);
    set("JHHBRQ", QueryYPCKD->FieldValue(QStringLiteral("JHHBRQ")));
}

void TfrmYK_CGDDHQR::appendLineAfter(int row)
{
    // row only names the line whose invoice is taken over; it does not place the new one. With -1,
    // as in an empty grid, both values stay null.
    const QVariant invoice = row >= 0 ? QueryYPCKMX->Value(row, QStringLiteral("FPH000")) : QVariant();
    const QVariant invoiceDate = row >= 0 ? QueryYPCKMX->Value(row, QStringLiteral("FPRQ00")) : QVariant();
    const int added = QueryYPCKMX->AppendRow();
    QueryYPCKMX->SetRecNo(added);
    QueryYPCKMX->SetValue(added, QStringLiteral("FPH000"), invoice);
    QueryYPCKMX->SetValue(added, QStringLiteral("FPRQ00"), invoiceDate);
    // Puts the cursor on the invoice number, where the Enter path of a line begins.
    DBGridEh1->setSelectedIndex(ColFPH);
}
