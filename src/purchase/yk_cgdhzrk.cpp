/*
 * Shows the arrival notes still in state DHDZT0='0' above the lines of the current note, and lets
 * the user confirm or delete that note. Refresh opens the notes query first and LoadLines second,
 * because the lines are bound to the DHDBH0 of the current note. Confirming takes the lines as
 * they stand in the lines query, while deleting needs just the number. Both end in Refresh, so a
 * note leaves the list once its state is no longer '0' or its rows are gone.
 */
#include "purchase/yk_cgdhzrk.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "purchase/arrivalnote.h"
#include "purchase/arrivalscreen.h"
#include "purchase/storecondition.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Position of DHSL00 among the columns buildGrids adds to DBGridEh1, counted from 0: YPMC00,
// YPGG00, KCDW00, DHSL00. DBGridEh1KeyPress relies on it, so it has to change when a column is put
// in front.
const int ColArrived = 3;
} // namespace

TfrmYK_CGDHZRK::TfrmYK_CGDHZRK(QWidget *parent) : TfrmDocumentList(parent)
{
    setObjectName(QStringLiteral("frmYK_CGDHZRK"));
    setWindowTitle(QStringLiteral("采购到货单确认"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&S)"),
                                &TfrmYK_CGDHZRK::TBtnConfirmClick);
    TBtnDelete =
        AddListButton(bar, QStringLiteral("TBtnDelete"), QStringLiteral("删除(&D)"), &TfrmYK_CGDHZRK::TBtnDeleteClick);
    BtnRefresh =
        AddListButton(bar, QStringLiteral("BtnRefresh"), QStringLiteral("刷新(&R)"), &TfrmYK_CGDHZRK::BtnRefreshClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_CGDHZRK::TBtnLocateClick);
    BtnExit =
        AddListButton(bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"), &TfrmDocumentList::TBtnExitClick);
    BtnHelp = AddToolButton(this, bar, QStringLiteral("BtnHelp"), QStringLiteral("帮助(&H)"));
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);
    LblTitle = NewArrivalTitle(this);
    layout->addWidget(LblTitle);
    BuildNotesOverLines(layout, QStringLiteral("QueryYPCKD"), QStringLiteral("QueryYPCKMX"),
                        QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh1"));
    // These members start as null, so they must be set after BuildNotesOverLines and before
    // buildGrids, which uses all four.
    QueryYPCKD = QueryNotes;
    QueryYPCKMX = QueryLines;
    DBGridEh2 = GridNotes;
    DBGridEh1 = GridLines;
    buildGrids();
}

void TfrmYK_CGDHZRK::buildGrids()
{
    QueryYPCKD->SetFieldGetText(QStringLiteral("JHHBRQ"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    YkGrid *n = DBGridEh2;
    n->setDataSet(QueryYPCKD);
    n->setReadOnly(true);
    n->setSelectionBehavior(QAbstractItemView::SelectRows);
    n->addColumn(QStringLiteral("CGDBH0"), QStringLiteral("采购单"), 100);
    n->addColumn(QStringLiteral("GHDWMC"), QStringLiteral("供货单位"), 220);
    n->addColumn(QStringLiteral("ZWXM00"), QStringLiteral("采购确认人"), 90);
    n->addColumn(QStringLiteral("JHHBRQ"), QStringLiteral("采购确认日期"), 100);
    n->columnsChanged();
    n->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };

    YkGrid *g = DBGridEh1;
    g->setDataSet(QueryYPCKMX);
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->AllowAppend = false;
    const int name = g->addColumn(QStringLiteral("YPMC00"), QStringLiteral("药品名称"), 180);
    g->column(g->addColumn(QStringLiteral("YPGG00"), QStringLiteral("规格"), 110)).ReadOnly = true;
    g->column(g->addColumn(QStringLiteral("KCDW00"), QStringLiteral("单位"), 50)).ReadOnly = true;
    const int arrived = g->addColumn(QStringLiteral("DHSL00"), QStringLiteral("到货数"), 80);
    const int rejected = g->addColumn(QStringLiteral("THSL00"), QStringLiteral("退回数量"), 80);
    g->addColumn(QStringLiteral("DHBZ00"), QStringLiteral("备注"), 160);
    g->column(name).ReadOnly = true;
    g->column(arrived).DisplayFormat = QStringLiteral("#######.###");
    g->column(rejected).DisplayFormat = QStringLiteral("#######.###");
    g->setFooterRowCount(1);
    g->column(name).Footers[0] = {YkGridFooter::Text, QStringLiteral("合 计："), {}, {}, {}};
    g->column(arrived).Footers[0].kind = YkGridFooter::Count;
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    g->OnKeyPress = [this](QKeyEvent *e) { return !e->text().isEmpty() && DBGridEh1KeyPress(e->text().at(0)); };
}

void TfrmYK_CGDHZRK::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmDocumentList::FormKeyDown(key, shift);
    FocusArrivalGridByKey(key, shift, DBGridEh2, DBGridEh1);
}

// Keeps exponents and signs out of the arrived quantity, where 1e3 or -5 would read as numbers. A
// '-' on column index 3 gives true and is taken; on index 5, the remark, it gives false.
bool TfrmYK_CGDHZRK::DBGridEh1KeyPress(QChar ch)
{
    return DBGridEh1->SelectedIndex() == ColArrived &&
           (ch == QLatin1Char('e') || ch == QLatin1Char('E') || ch == QLatin1Char('-'));
}

void TfrmYK_CGDHZRK::BtnRefreshClick()
{
    RunHandler([this] { Refresh(); });
}

void TfrmYK_CGDHZRK::Refresh()
{
    DBGridEh1->setFocus();
    QVariantList params;
    // YK_YPDHD0 has a row per drug line with the head fields repeated, and DISTINCT folds them: a
    // note with three lines is listed once as long as its head fields agree. The inner join leaves
    // out a note whose DHSRR0 has no match in BM_YGBM00.
    QueryYPCKD->SQL = QStringList{
        QStringLiteral("SELECT DISTINCT D.CGDBH0,D.GHDWMC,D.GHDWNM,M.ZWXM00,D.DHRQ00,D.DHSJ00,D.DHDBH0,D.JHHBRQ"
                       " FROM YK_YPDHD0 D JOIN BM_YGBM00 M ON D.DHSRR0=M.YGBH00 WHERE D.DHDZT0='0'") +
            StoreCondition(QStringLiteral("D"), params),
        QStringLiteral(" ORDER BY D.DHDBH0,D.CGDBH0")};
    QueryYPCKD->Params = params;
    QueryYPCKD->Open();
    LoadLines();
    ClearGridFilter(DBGridEh2);
}

void TfrmYK_CGDHZRK::LoadLines()
{
    QueryYPCKMX->SQL =
        QStringList{QStringLiteral("SELECT DHDLSH,YPNM00,YPMC00,YPGG00,KCDW00,DHSL00,THSL00,DHBZ00 FROM YK_YPDHD0"
                                   " WHERE DHDBH0=? AND DHDZT0='0'"),
                    QStringLiteral(" ORDER BY DHDLSH")};
    // Without a current note the number 0 is bound, so the query is still reopened and the lines
    // of the note shown before do not linger.
    QueryYPCKMX->Params = {HasNotes() ? QueryYPCKD->FieldValue(QStringLiteral("DHDBH0")).toLongLong() : 0};
    QueryYPCKMX->Open();
}

void TfrmYK_CGDHZRK::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh2);
}

void TfrmYK_CGDHZRK::TBtnConfirmClick()
{
    RunHandler([this] {
        if (!HasNotes() || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
            return;
        // Index 2 is the read-only unit column. Going there takes the cursor off a quantity or
        // remark still being typed before the rows are read.
        DBGridEh1->setSelectedIndex(2);
        QList<ArrivalConfirmLine> lines;
        for (int r = 0; r < QueryYPCKMX->RecordCount(); ++r)
            lines << ArrivalConfirmLine{QueryYPCKMX->Value(r, QStringLiteral("DHDLSH")).toLongLong(),
                                        QueryYPCKMX->Value(r, QStringLiteral("DHSL00")),
                                        QueryYPCKMX->Value(r, QStringLiteral("THSL00")),
                                        QueryYPCKMX->Value(r, QStringLiteral("DHBZ00"))};
        // The result is a row index, so 0 already points at the first line and the test has to
        // include it. Nothing is written yet, so the user can correct the quantity and confirm
        // again.
        if (FirstOverRejected(lines) >= 0) {
            ShowInfo(RejectedAboveArrivedText);
            return;
        }
        {
            // The block ends the transaction before the message box opens, so it is not held while
            // the user reads. If ConfirmArrival throws, the commit, the message and the refresh
            // are all skipped.
            DbTransaction tx;
            ConfirmArrival(CurrentNumber().toLongLong(), lines, SessionEmployeeId, His());
            tx.commit();
        }
        QueryYPCKMX->CommitUpdates();
        ShowInfo(QStringLiteral("保存成功!"));
        Refresh();
    });
}

void TfrmYK_CGDHZRK::TBtnDeleteClick()
{
    RunHandler([this] {
        if (!AskYesNo(QStringLiteral("您真的要删除当前单据吗？"), QStringLiteral("询问")))
            return;
        // With no note listed there is nothing to delete.
        if (!HasNotes())
            return;
        try {
            DbTransaction tx;
            DeleteArrival(CurrentNumber().toLongLong(), His());
            tx.commit();
        } catch (const StateConflictError &e) {
            // The conflict is recognised by its text. This one is shown as plain information; a
            // conflict with another text goes on to RunHandler, as do errors of other types.
            if (e.message() != ArrivalConfirmedNoDeleteText)
                throw;
            ShowInfo(e.message());
            return;
        }
        ShowInfo(QStringLiteral("保存成功!"));
        Refresh();
    });
}
