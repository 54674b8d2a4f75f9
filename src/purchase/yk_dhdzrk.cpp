/*
 * Turns a confirmed arrival note into a receipt note from a modal dialog. QueryYPCKD lists the
 * notes of a period that still have lines to take in, and each change of its current row reloads
 * that note's lines into QueryYPCKMX. Confirming passes the current note's keys to ConvertArrival
 * inside a transaction, and after the commit the result is stored in public fields and the dialog
 * is accepted. Leaving by the exit button rejects the dialog and converts nothing.
 */
#include "purchase/yk_dhdzrk.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "purchase/arrivalnote.h"
#include "purchase/storecondition.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Starts at the workstation's current date, so the first automatic refresh lists today's confirmed
// notes.
QDateEdit *makeDateBox(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(WorkstationNow().date(), parent);
    d->setObjectName(QLatin1String(name));
    FitDateEdit(d);
    d->setCalendarPopup(true);
    return d;
}

// Display conversion shared by the date columns of both grids; the stored values stay as they are.
QString ymdText(const QVariant &v)
{
    return YMDFieldText(v.toString());
}

} // namespace

// The order of construction counts: both queries and both grids must exist before buildGrids binds
// them, and QueryYPCKD before the navigator and the currentChanged connection use it.
TfrmYK_DHDZRK::TfrmYK_DHDZRK(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYK_DHDZRK"));
    setWindowTitle(QStringLiteral("到货单转入库"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    TBtnConfirm = AddToolButton(this, bar, QStringLiteral("TBtnConfirm"), QStringLiteral("转入库(&I)"));
    BtnRefresh = AddToolButton(this, bar, QStringLiteral("BtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    BtnExit = AddToolButton(this, bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    BtnHelp = AddToolButton(this, bar, QStringLiteral("BtnHelp"), QStringLiteral("帮助(&H)"));
    bar->addSpacing(12);
    const NoteNavigator nav = AddNoteNavigator(this, bar);
    bar->addStretch(1);
    layout->addLayout(bar);
    auto *filter = new QHBoxLayout;
    StartDate = makeDateBox(this, "StartDate");
    EndDate = makeDateBox(this, "EndDate");
    filter->addWidget(new QLabel(QStringLiteral("到货日期"), this));
    filter->addWidget(StartDate);
    filter->addWidget(new QLabel(QStringLiteral("--"), this));
    filter->addWidget(EndDate);
    filter->addStretch(1);
    layout->addLayout(filter);
    QueryYPCKD = new YkQuery(this);
    QueryYPCKD->setObjectName(QStringLiteral("QueryYPCKD"));
    QueryYPCKMX = new YkQuery(this);
    QueryYPCKMX->setObjectName(QStringLiteral("QueryYPCKMX"));
    auto *split = new QSplitter(Qt::Vertical, this);
    DBGridEh2 = new YkGrid(split);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh1 = new YkGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    layout->addWidget(split, 1);
    buildGrids();
    ConnectNoteNavigator(nav, QueryYPCKD);
    // Keeps the lower grid in step with the upper one, whether the user clicks a row or moves with
    // the navigator buttons.
    connect(QueryYPCKD, &YkQuery::currentChanged, this, [this] { RunHandler([this] { LoadLines(); }); });
    ConnectHandler(TBtnConfirm, this, &TfrmYK_DHDZRK::TBtnConfirmClick);
    ConnectHandler(BtnRefresh, this, &TfrmYK_DHDZRK::BtnRefreshClick);
    ConnectHandler(TBtnLocate, this, &TfrmYK_DHDZRK::TBtnLocateClick);
    connect(BtnExit, &QToolButton::clicked, this, &QDialog::reject);
}

// Binds the upper grid to the notes and the lower one to their lines, both read-only. Column names
// must match the names the two SELECTs return, aliases included.
void TfrmYK_DHDZRK::buildGrids()
{
    for (const char *f : {"JHHBRQ", "QRRQ00"})
        QueryYPCKD->SetFieldGetText(QLatin1String(f), ymdText);
    QueryYPCKMX->SetFieldGetText(QStringLiteral("YPSXRQ"), ymdText);
    YkGrid *n = DBGridEh2;
    n->setDataSet(QueryYPCKD);
    n->setReadOnly(true);
    n->setSelectionBehavior(QAbstractItemView::SelectRows);
    n->addColumn(QStringLiteral("CGDBH0"), QStringLiteral("采购单"), 90);
    n->addColumn(QStringLiteral("GHDWMC"), QStringLiteral("供货单位"), 200);
    n->addColumn(QStringLiteral("ZWXM00"), QStringLiteral("采购确认人"), 80);
    n->addColumn(QStringLiteral("JHHBRQ"), QStringLiteral("采购确认日期"), 100);
    // ZWXM00_1 is the alias the note query gives to the second join on the staff table, since both
    // joins return a ZWXM00.
    n->addColumn(QStringLiteral("ZWXM00_1"), QStringLiteral("到货确认人"), 80);
    n->addColumn(QStringLiteral("QRRQ00"), QStringLiteral("到货确认日期"), 100);
    n->addColumn(QStringLiteral("BMMC00"), QStringLiteral("部门名称"), 100);
    n->columnsChanged();
    n->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    YkGrid *g = DBGridEh1;
    g->setDataSet(QueryYPCKMX);
    g->setReadOnly(true);
    const int name = g->addColumn(QStringLiteral("YPMC00"), QStringLiteral("药品名称"), 180);
    g->addColumn(QStringLiteral("YPGG00"), QStringLiteral("规格"), 110);
    g->addColumn(QStringLiteral("KCDW00"), QStringLiteral("单位"), 50);
    // This DHSL00 is the net quantity, because LoadLines selects DHSL00-THSL00 under the same
    // name. A line with 100 arrived and 8 returned shows 92.
    const int net = g->addColumn(QStringLiteral("DHSL00"), QStringLiteral("到货数"), 80);
    g->addColumn(QStringLiteral("FPH000"), QStringLiteral("发票号"), 100);
    g->addColumn(QStringLiteral("SCPH00"), QStringLiteral("生产批号"), 90);
    g->addColumn(QStringLiteral("YPSXRQ"), QStringLiteral("失效日期"), 100);
    g->setFooterRowCount(1);
    g->column(name).Footers[0] = {YkGridFooter::Text, QStringLiteral("合 计："), {}, {}, {}};
    g->column(net).Footers[0].kind = YkGridFooter::Count;
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// Loads the notes on the first showing only, through m_firstShow; a later show event does not run
// the query again or reset Done.
void TfrmYK_DHDZRK::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_firstShow.Run([this] {
        Done = 0;
        RunHandler([this] { BtnRefreshClick(); });
    });
}

// Rebuilds the note list for the period. The conditions are those of LoadLines, so a listed note
// has at least one line to show: confirmed, with a net quantity above 0, and without a receipt
// number.
void TfrmYK_DHDZRK::BtnRefreshClick()
{
    RunHandler([this] {
        DBGridEh1->setFocus();
        QDate from = StartDate->date();
        QDate to = EndDate->date();
        // A reversed period is swapped in the local copies, since the SQL would otherwise match no
        // date at all.
        if (to < from)
            std::swap(from, to);
        QVariantList params{DateToYMD(from), DateToYMD(to)};
        // Lines already taken in by a receipt note are not offered again.
        QueryYPCKD->SQL = QStringList{
            QStringLiteral(
                "SELECT DISTINCT D.CGDBH0,D.GHDWMC,D.GHDWNM,M.ZWXM00,M1.ZWXM00 AS ZWXM00_1,"
                "D.DHRQ00,D.DHSJ00,D.YKBMBH,D.DHDBH0,D.JHHBRQ,D.QRRQ00,B.BMMC00"
                " FROM YK_YPDHD0 D JOIN BM_YGBM00 M ON D.DHSRR0=M.YGBH00 JOIN BM_YGBM00 M1 ON D.DHDQRR=M1.YGBH00"
                " JOIN BM_BMBM00 B ON D.YKBMBH=B.BMBH00"
                " WHERE D.DHDZT0='1' AND D.DHSL00-D.THSL00>0 AND D.RKDH00 IS NULL"
                " AND D.QRRQ00>=? AND D.QRRQ00<=?") +
                StoreCondition(QStringLiteral("D"), params),
            QStringLiteral(" ORDER BY D.DHDBH0")};
        // Bound only now because params is also handed to StoreCondition while the SQL is built.
        // The two dates come first, as their question marks do.
        QueryYPCKD->Params = params;
        QueryYPCKD->Open();
        // Called directly as well as through currentChanged, so the lines match the new list even
        // when it is empty or the current row did not move.
        LoadLines();
        ClearGridFilter(DBGridEh2);
    });
}

// Loads the lines of the current note. The note number alone is not taken as the key: store and
// supplier must match too, the same three values that identify the note in the list.
void TfrmYK_DHDZRK::LoadLines()
{
    const bool any = QueryYPCKD->Active() && !QueryYPCKD->IsEmpty();
    QueryYPCKMX->SQL =
        QStringList{QStringLiteral("SELECT DHDLSH,YPNM00,YPMC00,YPGG00,KCDW00,DHSL00-THSL00 DHSL00,DHBZ00,GJJ000,"
                                   "FPH000,FPRQ00,SCPH00,YPSXRQ FROM YK_YPDHD0 D"
                                   " WHERE D.DHDZT0='1' AND DHSL00-THSL00>0 AND D.RKDH00 IS NULL"
                                   " AND DHDBH0=? AND YKBMBH=? AND GHDWNM=?"),
                    QStringLiteral(" ORDER BY DHDLSH")};
    // With no current note the three keys are 0 and the query is still reopened, so the lines of a
    // note shown earlier do not stay in the grid.
    QueryYPCKMX->Params = {any ? QueryYPCKD->FieldValue(QStringLiteral("DHDBH0")) : QVariant(0),
                           any ? QueryYPCKD->FieldValue(QStringLiteral("YKBMBH")) : QVariant(0),
                           any ? QueryYPCKD->FieldValue(QStringLiteral("GHDWNM")) : QVariant(0)};
    QueryYPCKMX->Open();
}

void TfrmYK_DHDZRK::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh2);
}

// Names the drugs whose purchase price on the arrival differs from the one on the purchase order.
// It only informs; the conversion goes on afterwards whatever it finds.
void TfrmYK_DHDZRK::warnChangedPrices()
{
    QStringList names;
    const QVariant order = QueryYPCKD->FieldValue(QStringLiteral("CGDBH0"));
    for (int r = 0; r < QueryYPCKMX->RecordCount(); ++r) {
        // One look-up per arrival line, by order and drug. IS DISTINCT FROM also reports a price
        // present on one side and null on the other, where <> would give null and miss it; two
        // nulls count as equal. The cast makes the comparison numeric, so 10.5 and 10.50 are the
        // same price. A drug that is not on the order returns no row and is not named.
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT YPMC00 FROM YK_YPCGD0 WHERE CGDBH0=? AND YPNM00=?"
                           " AND GJJ000 IS DISTINCT FROM ?::numeric"),
            {order, QueryYPCKMX->Value(r, QStringLiteral("YPNM00")), QueryYPCKMX->Value(r, QStringLiteral("GJJ000"))});
        if (q.next())
            names << q.value(0).toString().trimmed();
    }
    if (!names.isEmpty())
        ShowInfo(QStringLiteral("以下药品购进价有所改动:") + names.join(QLatin1Char(',')));
}

// Converts the current note and closes the dialog with its result. Without a current note or any
// lines it does nothing and stays open.
void TfrmYK_DHDZRK::TBtnConfirmClick()
{
    RunHandler([this] {
        if (!QueryYPCKD->Active() || QueryYPCKD->IsEmpty() || !QueryYPCKMX->Active() || QueryYPCKMX->IsEmpty())
            return;
        if (IsSite(Site::S21))
            warnChangedPrices();
        DBGridEh1->setSelectedIndex(2);
        // Declared outside the inner block so that the result outlives the transaction object,
        // which ends with that block.
        ArrivalConversion c;
        {
            // The conversion is committed here, whole: a receipt note half made, or arrival
            // lines marked without their receipt, never outlive the dialog.
            DbTransaction tx;
            // Only the note's keys and the employee are passed, not the lines on screen, so the
            // grid's contents do not decide what is converted.
            c = ConvertArrival(QueryYPCKD->FieldValue(QStringLiteral("YKBMBH")).toInt(),
                               QueryYPCKD->FieldValue(QStringLiteral("DHDBH0")).toLongLong(),
                               QueryYPCKD->FieldValue(QStringLiteral("CGDBH0")).toLongLong(), SessionEmployeeId,
                               QueryYPCKD->FieldValue(QStringLiteral("GHDWNM")).toInt(), His());
            tx.commit();
        }
        // Reached only after the commit. If the conversion throws, these fields keep their earlier
        // values, Done stays 0 and accept is not called, so the opener does not take a failed run
        // for a finished one.
        ReceiptNumber = c.receiptNumber;
        Message = c.message;
        Done = 1;
        accept();
    });
}
