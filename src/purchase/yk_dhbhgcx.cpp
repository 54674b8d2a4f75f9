/*
 * Searches the arrival lines for one supplier's goods that were sent back, within a period and for
 * the session's own store. The constructor builds the supplier look-up, the two dates and a
 * read-only grid bound to QueryYPCKMX. Refresh checks the supplier, puts SQL and parameters into
 * that query and opens it, and the grid shows the result. Locate filters the rows already loaded,
 * and closing the form closes the query.
 */
#include "purchase/yk_dhbhgcx.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both ends of the period start at the workstation's current date, so an untouched screen searches
// today only.
QDateEdit *dateBox(QWidget *parent, const char *name)
{
    auto *d = new QDateEdit(WorkstationNow().date(), parent);
    d->setObjectName(QLatin1String(name));
    FitDateEdit(d);
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// Builds the whole screen in code and connects the buttons last, once the widgets their handlers
// use exist. No query runs here: the grid stays empty until the user picks a supplier and
// refreshes.
TfrmYK_DHBHGCX::TfrmYK_DHBHGCX(QWidget *parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYK_DHBHGCX"));
    setWindowTitle(QStringLiteral("到货不合格情况查询"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    BtnRefresh = AddToolButton(this, bar, QStringLiteral("BtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    BtnExit = AddToolButton(this, bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    BtnHelp = AddToolButton(this, bar, QStringLiteral("BtnHelp"), QStringLiteral("帮助(&H)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filter = new QHBoxLayout;
    IEdtGHDW = new TInputEditBDE(this);
    IEdtGHDW->setObjectName(QStringLiteral("IEdtGHDW"));
    IEdtGHDW->setMinimumWidth(220);
    // The order of these columns matters: BtnRefreshClick takes GHDWNM as SelectedValues.at(1),
    // the second column added here. Putting another column before it would make the search use the
    // wrong value. GHDWNM has no caption and width 0 because it is needed only as the key.
    QStringList f;
    AddLookupColumn(f, "GHDWMC", QStringLiteral("供货单位名称"), 200, true);
    AddLookupColumn(f, "GHDWNM", QString(), 0, false);
    AddLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "SFKLYX", QString(), 0, false);
    TQueryOption o =
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC"));
    IEdtGHDW->setQueryOption(o);
    IEdtGHDW->setDataBaseName(TfrmDB::HisName);
    StartDate = dateBox(this, "StartDate");
    EndDate = dateBox(this, "EndDate");
    filter->addWidget(new QLabel(QStringLiteral("供货单位"), this));
    filter->addWidget(IEdtGHDW);
    filter->addWidget(new QLabel(QStringLiteral("到货日期"), this));
    filter->addWidget(StartDate);
    filter->addWidget(new QLabel(QStringLiteral("--"), this));
    filter->addWidget(EndDate);
    filter->addStretch(1);
    layout->addLayout(filter);

    QueryYPCKMX = new YkQuery(this);
    QueryYPCKMX->setObjectName(QStringLiteral("QueryYPCKMX"));
    // Changes only the displayed text; the field keeps its stored YMD value, which the SQL
    // compares and sorts by.
    QueryYPCKMX->SetFieldGetText(QStringLiteral("QRRQ00"),
                                 [](const QVariant &v) { return YMDFieldText(v.toString()); });
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryYPCKMX);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->addColumn(QStringLiteral("QRRQ00"), QStringLiteral("到货日期"), 100);
    const int name = DBGridEh1->addColumn(QStringLiteral("YPMC00"), QStringLiteral("药品名称"), 180);
    DBGridEh1->addColumn(QStringLiteral("YPGG00"), QStringLiteral("规格"), 110);
    DBGridEh1->addColumn(QStringLiteral("KCDW00"), QStringLiteral("单位"), 50);
    const int arrived = DBGridEh1->addColumn(QStringLiteral("DHSL00"), QStringLiteral("到货数"), 80);
    DBGridEh1->addColumn(QStringLiteral("THSL00"), QStringLiteral("退回数量"), 80);
    DBGridEh1->addColumn(QStringLiteral("DHBZ00"), QStringLiteral("备注"), 160);
    // The footer row is requested before Footers[0] is filled in. The label sits under the drug
    // name, and the arrived quantity carries a footer of kind Count, not a sum.
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(name).Footers[0] = {YkGridFooter::Text, QStringLiteral("合 计："), {}, {}, {}};
    DBGridEh1->column(arrived).Footers[0].kind = YkGridFooter::Count;
    DBGridEh1->columnsChanged();
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
    };
    layout->addWidget(DBGridEh1, 1);

    ConnectHandler(BtnRefresh, this, &TfrmYK_DHBHGCX::BtnRefreshClick);
    ConnectHandler(TBtnLocate, this, &TfrmYK_DHBHGCX::TBtnLocateClick);
    connect(BtnExit, &QToolButton::clicked, this, &QWidget::close);
}

// The base class closes first, then the query is closed so that its rows are not kept behind a
// closed form.
void TfrmYK_DHBHGCX::FormClose()
{
    TfrmQueryModel::FormClose();
    QueryYPCKMX->Close();
}

void TfrmYK_DHBHGCX::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
}

// Validates, then rebuilds and reopens the query from the current inputs. SQL and Params are both
// replaced on each run, so nothing carries over from an earlier search.
void TfrmYK_DHBHGCX::BtnRefreshClick()
{
    RunHandler([this] {
        // A supplier typed without choosing its row has no number to search by.
        if (IEdtGHDW->text().trimmed().isEmpty() || IEdtGHDW->SelectedValues.size() < 2) {
            // Returning here leaves the previous result in the grid, because the query has not
            // been touched yet.
            ShowWarning(QStringLiteral("供货单位不能为空!"));
            IEdtGHDW->setFocus();
            return;
        }
        DBGridEh1->setFocus();
        QDate from = StartDate->date();
        QDate to = EndDate->date();
        // Dates entered in reverse are swapped in the local copies only; the two date boxes keep
        // what the user typed.
        if (to < from)
            std::swap(from, to);
        // Both end dates are included. THSL00>0 keeps just the lines with a returned quantity: a
        // line with 100 arrived and 8 returned is listed, one with 0 returned is not.
        QueryYPCKMX->SQL = QStringList{
            QStringLiteral("SELECT QRRQ00,DHDLSH,YPNM00,YPMC00,YPGG00,KCDW00,DHSL00,THSL00,DHBZ00 FROM YK_YPDHD0"
                           " WHERE DHDZT0='1' AND THSL00>0 AND YKBMBH=? AND QRRQ00>=? AND QRRQ00<=? AND GHDWNM=?"),
            QStringLiteral(" order by QRRQ00")};
        // The values follow the order of the question marks: store, from, to, supplier. The
        // supplier key is trimmed and turned into a number to match GHDWNM; the size check above
        // makes at(1) valid.
        QueryYPCKMX->Params = {StoreDeptId, DateToYMD(from), DateToYMD(to),
                               IEdtGHDW->SelectedValues.at(1).trimmed().toLongLong()};
        QueryYPCKMX->Open();
        // A filter set through Locate was chosen for the earlier rows and is dropped so that the
        // new result shows in full.
        ClearGridFilter(DBGridEh1);
    });
}
