/*
 * Runs the batch stock-take: an upper grid with the drugs of the take and a lower one with the
 * receipt batches of the current drug, where the found quantity and the remark are typed. Moving
 * to another drug in edit mode first saves the changed batches and then loads those of the new
 * drug, with m_drug naming the drug whose batches are loaded. countTyped turns each typed count
 * into base units and a difference from the book, and saveBatches writes the changed rows in one
 * transaction. The dialog at the end adds a batch without stock to the take.
 */
#include "stocktake/yk_qbyppd.h"

#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/progress.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "stocktake/stocktake.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

const QString CountsSaveFailedText = QStringLiteral("保存数据时出错!");

// One grid column as the tables below list it. The field name is read as Latin-1 and the title as
// UTF-8, so only the title may hold Chinese text.
struct Col {
    const char *field;
    const char *title;
    int width;
};

// A null reads as 0 here, so a quantity not yet counted enters the amounts as 0.
double num(const YkQuery *q, int row, const char *field)
{
    return q->Value(row, QString::fromLatin1(field)).toDouble();
}

// The three amounts at the shown price: the wholesale price unless the setting hides it.
void addAmounts(YkQuery *q)
{
    for (const char *f : {"C_ZMJE", "C_SJJE", "C_YKJE"})
        q->AddCalcField(QString::fromLatin1(f), FieldKind::Float);
    q->OnCalcFields = [](YkQuery &d, int row) {
        // Any setting other than N means wholesale, an empty one included. showPriceColumn makes
        // the same test; if the two differed, the amounts would not belong to the price on show.
        const double price = ParamYK_SFXSPFJ != QLatin1String("N") ? num(&d, row, "PFJ000") : num(&d, row, "PDDJ00");
        d.SetCalcValue(row, QStringLiteral("C_ZMJE"), AmountOf(num(&d, row, "ZMSLKC"), price));
        d.SetCalcValue(row, QStringLiteral("C_SJJE"), AmountOf(num(&d, row, "SJSLKC"), price));
        d.SetCalcValue(row, QStringLiteral("C_YKJE"), AmountOf(num(&d, row, "YKSLKC"), price));
    };
}

void addColumns(YkGrid *g, std::initializer_list<Col> columns, std::initializer_list<const char *> sums)
{
    for (const Col &c : columns) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        // Everything starts read-only; the constructor opens the two columns of the batch grid
        // that may be typed in.
        g->column(i).ReadOnly = true;
        for (const char *s : sums)
            if (qstrcmp(s, c.field) == 0) {
                // Only a column named in sums gets a total, and with it the two-decimal format.
                g->column(i).Footers = {YkGridFooter{YkGridFooter::Sum, {}, {}, {}, {}}};
                g->column(i).DisplayFormat = QStringLiteral("0.00");
            }
    }
    // Columns 1 and 2 are fixed places that suit the drug grid, whose column 0 is the line number.
    // They replace any total set in the loop, and the batch grid sets its own afterwards.
    g->column(1).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    g->column(2).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    g->setFooterRowCount(1);
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// Both price columns exist in each grid and exactly one is shown. They are found by field name
// because their places differ: 4 and 5 in the drug grid, 3 and 4 in the batch grid.
void showPriceColumn(YkGrid *g)
{
    const bool wholesale = ParamYK_SFXSPFJ != QLatin1String("N");
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("PFJ000")), wholesale);
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("PDDJ00")), !wholesale);
    g->columnsChanged();
}

} // namespace

TfrmYK_QBYPPD::TfrmYK_QBYPPD(QWidget *parent) : TStockTakeEntry(parent)
{
    setObjectName(QStringLiteral("frmYK_QBYPPD"));
    setWindowTitle(QStringLiteral("药品批次盘点"));
    TBtnOption =
        AddEntryButton(QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"), &TfrmYK_QBYPPD::TBtnOptionClick);
    BuildFrame({TBtnAdd, TBtnEdit, TBtnSave, TBtnCancel, TBtnConfirm, TBtnLocate, TBtnRefresh, TBtnOption, TBtnPrint,
                TBtnExit},
               true);
    addAmounts(QueryLines);
    addColumns(DBGridEh1,
               {{"PDXH00", "序号", 50},
                {"YPMC00", "药品名称", 150},
                {"YPGG00", "规格", 90},
                {"PDDW00", "单位", 40},
                {"PDDJ00", "单价", 70},
                {"PFJ000", "批发价", 70},
                {"ZMSLKC", "账面数|数量", 70},
                {"C_ZMJE", "账面数|金额", 80},
                {"SJSLKC", "实存数|数量", 70},
                {"C_SJJE", "实存数|金额", 80},
                {"YKSLKC", "盈亏数|数量", 70},
                {"C_YKJE", "盈亏数|金额", 80},
                {"BZ0000", "备注", 100},
                {"YPMLBZ", "药品目录备注", 100}},
               {"C_ZMJE", "C_SJJE", "C_YKJE"});
    // Index 12 is BZ0000, counted from 0 in the list above; a column put in before it would shift
    // the number.
    DBGridEh1->setColumnVisible(12, false);
    DBGridEh1->column(0).Footers.clear();
    DBGridEh1->columnsChanged();

    QueryBatches = new YkQuery(this);
    QueryBatches->setObjectName(QStringLiteral("QueryBatches"));
    addAmounts(QueryBatches);
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryBatches);
    // Batches come in through the dialog that AddDocument opens, not by typing a new row;
    // gridKeyDown stops the insert and delete keys as well.
    DBGridEh2->AllowInsert = false;
    DBGridEh2->AllowDelete = false;
    DBGridEh2->AllowAppend = false;
    addColumns(DBGridEh2,
               {{"SCPH00", "生产批号", 90},
                {"YPSXRQ", "有效期", 80},
                {"PDDW00", "单位", 40},
                {"PDDJ00", "单价", 70},
                {"PFJ000", "批发价", 70},
                {"ZMSLKC", "账面数|数量", 70},
                {"C_ZMJE", "账面数|金额", 80},
                {"SJSLKC", "实存数|数量", 70},
                {"C_SJJE", "实存数|金额", 80},
                {"YKSLKC", "盈亏数|数量", 70},
                {"C_YKJE", "盈亏数|金额", 80},
                {"RKSL00", "入库数量", 70},
                {"BZ0000", "备注", 100},
                {"SCCJZW", "厂家", 100},
                {"CFWZMC", "存放位置", 80},
                {"RKBZ00", "入库备注", 100}},
               {"C_ZMJE", "C_SJJE", "C_YKJE", "RKSL00"});
    // This grid has no line number in front, so the caption and the count each move one column to
    // the left, and the count that addColumns put on the unit column is taken off.
    DBGridEh2->column(0).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    DBGridEh2->column(1).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    DBGridEh2->column(2).Footers.clear();
    // the quantity footers sum the base units the lines hold
    for (const auto &[column, field] : {std::pair{5, "ZMSL00"}, std::pair{7, "SJSL00"}, std::pair{9, "YKSL00"}})
        DBGridEh2->column(column).Footers = {
            // The named field is summed instead of the one the column shows: with 12 base units to
            // the stock unit, rows showing 1 and 0.5 have a footer of 18.
            YkGridFooter{YkGridFooter::Sum, {}, QString::fromLatin1(field), QStringLiteral("0.###"), {}}};
    // Columns 7 and 12 are SJSLKC and BZ0000, the found quantity in stock units and the remark.
    // EditModeChanged still locks the whole grid while browsing.
    DBGridEh2->column(7).ReadOnly = false;
    DBGridEh2->column(12).ReadOnly = false;
    DBGridEh2->columnsChanged();
    QueryBatches->SetFieldGetText(QStringLiteral("YPSXRQ"),
                                  [](const QVariant &v) { return YMDFieldText(v.toString()); });
    // Returning true swallows the key, so a minus sign or an exponent cannot be keyed into the
    // count. Other columns, such as the remark, still take these characters.
    DBGridEh2->OnKeyPress = [this](QKeyEvent *e) {
        const int c = DBGridEh2->SelectedIndex();
        return c >= 0 && DBGridEh2->column(c).FieldName == QLatin1String("SJSLKC") &&
               (e->text() == QLatin1String("e") || e->text() == QLatin1String("E") || e->text() == QLatin1String("-"));
    };
    for (YkGrid *g : {DBGridEh1, DBGridEh2})
        g->OnKeyDown = [this, g](QKeyEvent *e) { return gridKeyDown(g, e); };
    // the batch grid sits under the drug grid
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // The drug grid leaves the frame's own layout and comes back inside the splitter. The cast
    // relies on that layout being a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->removeWidget(DBGridEh1);
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBGridEh2);
    static_cast<QVBoxLayout *>(layout())->addWidget(splitter, 1);

    // The order matters: until LoadBatches runs, m_drug and QueryBatches still belong to the drug
    // being left, so the save has to come first.
    connect(QueryLines, &YkQuery::currentChanged, this, [this] {
        RunHandler([this] {
            // leaving a drug in edit mode keeps what was counted for it
            if (EditMode == 2 && QueryBatches->HasUpdates())
                saveBatches(true);
            LoadBatches();
        });
    });
    // Only the count in stock units starts a conversion. m_writing is true while countTyped stores
    // its results, so those writes are passed over.
    connect(QueryBatches, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (!m_writing && QueryBatches->Field(field).name.compare(QLatin1String("SJSLKC"), Qt::CaseInsensitive) == 0)
            countTyped(row);
    });
}

// Quantities are brought from the line's unit to the stock unit: 40 with ZHL000 = 1 and K2J000 =
// 12 shows as 3.333. A K2J000 of 0 gives null instead of a division by zero.
QStringList TfrmYK_QBYPPD::LinesSql() const
{
    return {QStringLiteral("SELECT A.*, B.K2J000, B.YPMLBZ,"
                           " ROUND(A.ZMSL00*A.ZHL000/NULLIF(B.K2J000,0),3) AS ZMSLKC,"
                           " ROUND(A.SJSL00*A.ZHL000/NULLIF(B.K2J000,0),3) AS SJSLKC,"
                           " ROUND(A.YKSL00*A.ZHL000/NULLIF(B.K2J000,0),3) AS YKSLKC"
                           " FROM YK_YPPDMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.YPPDPC=?"),
            QStringLiteral(" ORDER BY A.PDXH00, A.YPBM00")};
}

void TfrmYK_QBYPPD::ScreenShown()
{
    showPriceColumn(DBGridEh1);
    showPriceColumn(DBGridEh2);
    // The drug lines come first because LoadBatches reads their current row. It is called
    // outright, so the batch query is opened even if no change of row was signalled.
    RefreshTake();
    LoadBatches();
    SetEditMode(Browsing);
}

void TfrmYK_QBYPPD::LoadBatches()
{
    const int row = QueryLines->RecNo();
    // 0 stands for no current drug. The query is opened all the same, so the batches of an earlier
    // drug do not stay on screen, and AddDocument tests for this 0.
    m_drug = row < 0 ? 0 : QueryLines->Value(row, QStringLiteral("YPNM00")).toLongLong();
    // The received quantity is converted to the unit of the take's batch row: 5 units of 24
    // against a ZHL000 of 12 give 10. The receipt's remark is renamed RKBZ00 because P.* already
    // brings a BZ0000, the remark that is edited here.
    QueryBatches->SQL = {QStringLiteral(
        "SELECT P.*, B.K2J000, ROUND(P.ZMSL00*P.ZHL000/NULLIF(B.K2J000,0),3) AS ZMSLKC,"
        " ROUND(P.SJSL00*P.ZHL000/NULLIF(B.K2J000,0),3) AS SJSLKC,"
        " ROUND(P.YKSL00*P.ZHL000/NULLIF(B.K2J000,0),3) AS YKSLKC,"
        " ROUND(M.RKSL00*M.ZHL000/NULLIF(P.ZHL000,0),2) AS RKSL00, M.SCPH00, M.YPSXRQ, M.SCCJZW, M.CFWZMC,"
        " M.BZ0000 AS RKBZ00 FROM YK_YPPCPD P JOIN YK_YPRKMX M ON M.YPRKPC=P.YPRKPC"
        " JOIN BM_YD0000 B ON B.YPNM00=P.YPNM00 WHERE P.YPPDPC=? AND P.YPNM00=? ORDER BY P.YPRKPC")};
    QueryBatches->Params = {TakeNumber(), m_drug};
    QueryBatches->Open();
}

void TfrmYK_QBYPPD::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TStockTakeEntry::FormKeyDown(key, shift);
    // The modifiers must be Alt alone; Alt together with Ctrl or Shift is left to the base class.
    if (shift != Qt::AltModifier)
        return;
    if (key == Qt::Key_1 || key == Qt::Key_2) {
        (key == Qt::Key_1 ? DBGridEh1 : DBGridEh2)->setFocus();
        key = 0;
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && EditMode == 2) {
        // Steps the drug grid even while the focus is in the batch grid. The change of row then
        // saves and reloads through the currentChanged handler.
        const int row = QueryLines->RecNo() + (key == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < QueryLines->RecordCount())
            QueryLines->SetRecNo(row);
        // Cleared at either end of the list too, so the key counts as used although no row
        // changed.
        key = 0;
    }
}

// Key handling shared by both grids; true means the key is used up, false leaves it to the grid.
bool TfrmYK_QBYPPD::gridKeyDown(YkGrid *grid, QKeyEvent *e)
{
    YkQuery *data = grid == DBGridEh1 ? QueryLines : QueryBatches;
    const int key = e->key();
    // Keys from the number pad carry an extra modifier; without it the pad's Enter passes the same
    // tests as the main one.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // lines are neither inserted nor removed here
    if ((key == Qt::Key_Insert && mods == Qt::NoModifier) || (key == Qt::Key_Delete && mods == Qt::ControlModifier))
        return true;
    // Goes down one row and stops at the last, and still returns true there so that the grid does
    // not act on the key.
    const auto next = [data] {
        if (data->Active() && data->RecNo() + 1 < data->RecordCount())
            data->SetRecNo(data->RecNo() + 1);
        return true;
    };
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier)
        return next();
    if ((key == Qt::Key_Down || key == Qt::Key_Tab) && mods == Qt::NoModifier) {
        // the last row wholly in view
        const int height = grid->viewport()->height();
        // rowAt gives -1 when the rows end above the lower edge, and then the last record is the
        // bottom one. A row cut off by the edge does not count: with 30-pixel rows in a height of
        // 200, row 6 spans 180 to 210, so bottom becomes 5. Row 0 is never stepped back from,
        // which keeps bottom from turning negative.
        int bottom = grid->rowAt(height - 1);
        if (bottom < 0)
            bottom = data->RecordCount() - 1;
        else if (bottom > 0 && grid->rowViewportPosition(bottom) + grid->rowHeight(bottom) > height)
            --bottom;
        // Elsewhere in the view Down and Tab fall through to the grid's own handling.
        if (data->RecNo() == bottom)
            return next();
    }
    return false;
}

// A count typed in stock units; the batch keeps base units.
void TfrmYK_QBYPPD::countTyped(int row)
{
    const QVariant typed = QueryBatches->Value(row, QStringLiteral("SJSLKC"));
    // Raised before the first SetValue and lowered after the last, since these writes may signal
    // fieldChanged too.
    m_writing = true;
    // An emptied count goes back to not counted, stored as null; a typed 0 is a real count of
    // nothing found.
    if (typed.isNull() || typed.toString().isEmpty()) {
        for (const char *f : {"SJSL00", "YKSL00", "YKSLKC"})
            QueryBatches->SetValue(row, QString::fromLatin1(f), QVariant());
    } else {
        try {
            // the book as shown (rounded to thousandths of a stock unit) is the book itself
            const Decimal t = DecimalOf(typed.toDouble());
            const Decimal shown = DecimalOf(num(QueryBatches, row, "ZMSLKC"));
            const Decimal book = DecimalOf(num(QueryBatches, row, "ZMSL00"));
            // With a book of 40 and K2J000 = 12 the cell shows 3.333. Typing 3.333 would convert
            // to 39.996 and report a loss of 0.004, so an equal figure takes the book itself.
            // Typing 3.5 gives 42, a difference of 2, shown as 0.167.
            const Decimal counted =
                (t - shown).mantissa == 0 ? book : Rounded(t * DecimalOf(num(QueryBatches, row, "K2J000")), 3);
            QueryBatches->SetValue(row, QStringLiteral("SJSL00"), DoubleOf(counted));
            QueryBatches->SetValue(row, QStringLiteral("YKSL00"), DoubleOf(counted - book));
            QueryBatches->SetValue(row, QStringLiteral("YKSLKC"), DoubleOf(Rounded(t - shown, 3)));
        } catch (const std::domain_error &) {
            // A count out of range converts to nothing; the database refuses the typed count on saving.
            for (const char *f : {"SJSL00", "YKSL00", "YKSLKC"})
                QueryBatches->SetValue(row, QString::fromLatin1(f), QVariant());
        }
    }
    m_writing = false;
}

void TfrmYK_QBYPPD::EditModeChanged(int mode)
{
    TStockTakeEntry::EditModeChanged(mode);
    const bool browse = mode == Browsing;
    // Comes after the base class call so that this setting is the last one: the drug lines stay
    // locked in every mode, and only the batch grid opens.
    DBGridEh1->setReadOnly(true);
    DBGridEh2->setReadOnly(browse);
    ShowStatus(browse ? QStringLiteral("浏览  Alt+1,Alt+2分别选择药品总量信息与批次信息")
                      : QStringLiteral("修改 可修改实存数量与备注,Alt+向上下方向键选择上下一条药品"));
    if (mode == Editing) {
        // The cursor lands on the found quantity, so counting can begin at once.
        DBGridEh2->setFocus();
        DBGridEh2->setSelectedIndex(GridColumnIndex(DBGridEh2, QStringLiteral("SJSLKC")));
    }
}

// Writes the changed batches of m_drug and returns whether that succeeded. silent is for moving
// between drugs: no message on success, and edit mode goes on.
bool TfrmYK_QBYPPD::saveBatches(bool silent)
{
    if (IsTakeConfirmed())
        return false;
    QList<TakeLineCount> batches;
    // Only changed rows are sent, with the count and difference in base units as countTyped left
    // them; a cleared count goes as null.
    for (int r = 0; r < QueryBatches->RecordCount(); ++r)
        if (QueryBatches->State(r) == YkQuery::Modified)
            batches << TakeLineCount{QueryBatches->Value(r, QStringLiteral("YPRKPC")).toLongLong(),
                                     {},
                                     {},
                                     QueryBatches->Value(r, QStringLiteral("SJSL00")),
                                     QueryBatches->Value(r, QStringLiteral("YKSL00")),
                                     QueryBatches->Value(r, QStringLiteral("BZ0000"))};
    try {
        DbTransaction t;
        SaveBatchCounts(TakeNumber(), m_drug, batches, His());
        CommitDocument(t, QString::number(TakeNumber()));
    } catch (const DbError &e) {
        // Counts saved on the way to another drug are written again with the next save.
        if (silent)
            ShowSaveFailure(CountsSaveFailedText, e);
        else
            SaveFailed(e, CountsSaveFailedText, QString::number(TakeNumber()), [this] {
                // The same steps in the same order as after a normal save. showSaved settles the
                // pending rows and ends edit mode first, so a change of row during RefreshTake
                // does not start another silent save.
                showSaved(false);
                RefreshTake();
            });
        return false;
    }
    showSaved(silent);
    return true;
}

void TfrmYK_QBYPPD::showSaved(bool silent)
{
    // After this the rows are no longer pending, so the next move to another drug does not write
    // them again.
    QueryBatches->CommitUpdates();
    if (!silent) {
        ShowSavedText(QStringLiteral("保存成功!"));
        SetEditMode(Browsing);
    }
}

bool TfrmYK_QBYPPD::SaveDocument()
{
    if (!saveBatches(false))
        return false;
    // Reads the drug lines again, so that the upper grid shows what the database holds after the
    // save.
    RefreshTake();
    return true;
}

void TfrmYK_QBYPPD::ConfirmTake()
{
    // Confirming is possible only outside editing, when no typed count is waiting to be saved.
    if (EditMode != 0 || IsTakeConfirmed())
        return;
    // Uncounted lines do not forbid the confirmation; the user decides.
    if (HasUncountedLines(TakeNumber(), His()) &&
        !AskYesNo(QStringLiteral("还有药品未输完,是否继续确认操作?"), QStringLiteral("询问")))
        return;
    try {
        // Progress and transaction both live inside the try block, so they have ended before any
        // message box opens.
        ProgressScope progress(QStringLiteral("盘点确认"), 1);
        progress.Writing();
        DbTransaction t;
        ConfirmBatchTake(TakeNumber(), SessionEmployeeId, His());
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        // The screen stays open after a failure and the take can be confirmed again from here.
        return;
    }
    ShowInfo(QStringLiteral("盘点确认成功!"));
    close();
}

// Add means another batch for the current drug here, not a new take. It is refused while editing
// because the reload below would replace counts not yet saved.
void TfrmYK_QBYPPD::AddDocument()
{
    if (EditMode != 0 || m_drug == 0)
        return;
    TfrmYK_YPPDPCZJ dialog(TakeNumber(), m_drug, this);
    ShowModal(&dialog);
    // Runs whether or not a batch was added; after a cancelled dialog it just reads the same rows
    // again.
    LoadBatches();
}

void TfrmYK_QBYPPD::TBtnOptionClick()
{
    Take->DBgridEhAgent1->AgentCreate();
    Take->DBgridEhAgent1->AgentShow();
}

void TfrmYK_QBYPPD::PrintDocument()
{
    // The report is made from the drug grid alone, so without drug lines there is nothing to
    // print.
    if (QueryLines->IsEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品批次盘点报表"),
              QStringLiteral("盘点部门：") + SessionDeptName + QStringLiteral("      类别：") + Take->ClassName +
                  QStringLiteral("  药理：") + Take->PharmacologyName + QStringLiteral("  剂型：") + Take->FormName +
                  QStringLiteral("    盘点日期:") + Take->edt_PDRQ->text() + QStringLiteral("  No：") +
                  Take->edt_BH->text(),
              QStringLiteral("主任：          复核：          科主管：          仓管：   "),
              QStringLiteral("制表:") + SessionEmployeeName + QStringLiteral("   打印日期：") + ServerDate(), QString(),
              QString());
}

// Offers batches of one drug that the take does not hold yet and adds the chosen one. The list is
// loaded at the end of the constructor, once query and grid exist; the caller reloads its own
// batches after the dialog closes.
TfrmYK_YPPDPCZJ::TfrmYK_YPPDPCZJ(qint64 take, qint64 drug, QWidget *parent)
    : QDialog(parent), m_take(take), m_drug(drug)
{
    setObjectName(QStringLiteral("frmYK_YPPDPCZJ"));
    setWindowTitle(QStringLiteral("增加入库批次"));
    QueryBatches = new YkQuery(this);
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryBatches);
    DBGridEh1->setReadOnly(true);
    const Col columns[] = {{"SCPH00", "批号", 90},     {"YPSXRQ", "效期", 80},    {"SCCJZW", "厂家", 100},
                           {"CFWZMC", "存放位置", 80}, {"YPBM00", "编码", 80},    {"YPMC00", "名称", 150},
                           {"YPGG00", "规格", 90},     {"KCDW00", "单位", 40},    {"RKSL00", "入库数量", 70},
                           {"LSJ000", "零售价", 70},   {"PCKCSL", "现有库存", 70}};
    for (const Col &c : columns)
        DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->columnsChanged();
    auto *filter = new TDbGridEhFilter(this);
    filter->DbGridEh = DBGridEh1;
    auto *buttons = new QHBoxLayout;
    const auto button = [&](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(BtnConfirm, "BtnConfirm", "确定(&Q)");
    button(BtnLocate, "BtnLocate", "查找(&L)");
    button(BtnRefresh, "BtnRefresh", "刷新(&R)");
    button(BtnExit, "BtnExit", "退出(&X)");
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(DBGridEh1, 1);
    resize(760, 360);
    ConnectHandler(BtnConfirm, this, &TfrmYK_YPPDPCZJ::BtnConfirmClick);
    ConnectHandler(BtnRefresh, this, &TfrmYK_YPPDPCZJ::BtnRefreshClick);
    connect(BtnLocate, &QPushButton::clicked, filter,
            [filter] { RunHandler([filter] { filter->ShowFilterDialog(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    RunHandler([this] { BtnRefreshClick(); });
}

// Only the store's own batches: a count of another store's batch would move its stock.
void TfrmYK_YPPDPCZJ::BtnRefreshClick()
{
    // Lists batches whose PCKCSL is 0 and leaves out those already in this take, so none can be
    // chosen twice. Params follows the order of the question marks: drug, store, take.
    QueryBatches->SQL = {QStringLiteral("SELECT V.* FROM VW_YK_YPPCPD V WHERE V.YPNM00=? AND V.PCKCSL=0 AND V.YKBMBH=?"
                                        " AND NOT EXISTS (SELECT 1 FROM YK_YPPCPD P WHERE P.YPPDPC=?"
                                        " AND P.YPRKPC=V.YPRKPC) ORDER BY V.YPRKPC")};
    QueryBatches->Params = {m_drug, StoreDeptId, m_take};
    QueryBatches->Open();
}

void TfrmYK_YPPDPCZJ::BtnConfirmClick()
{
    if (QueryBatches->IsEmpty() || QueryBatches->RecNo() < 0)
        return;
    try {
        DbTransaction t;
        // Written at once in a transaction of its own, not held until the screen is saved. On an
        // error the dialog stays open with its list, and accept() is not reached.
        AddTakeBatch(m_take, QueryBatches->FieldValue(QStringLiteral("YPRKPC")).toLongLong(), His());
        t.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("系统出错,请稍候再试.*"), e);
        return;
    }
    accept();
}
