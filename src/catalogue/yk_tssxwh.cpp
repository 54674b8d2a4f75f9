/*
 * Assigns special attributes to the drugs of one store: QueryDrug lists the drugs, QueryAvailable
 * the attributes the current drug lacks, and QueryHeld those it has. A filter change or
 * TBtnRefreshClick reloads the drugs, and a change of the current drug runs openAttributes, which
 * reloads both attribute lists. BtnSelectClick and BtnRemoveClick move a row between the two lists
 * in memory, BtnSaveClick picks up typed sequence numbers, and these three write through
 * applyHeld. Only QueryHeld is saved, so changes to QueryAvailable's rows are for display.
 */
#include "catalogue/yk_tssxwh.h"

#include "catalogue/classfilterbar.h"
#include "catalogue/drugextras.h"
#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Locks the columns one by one instead of the grid as a whole, so a caller can reopen a single
// column, as the constructor does for XH0000. Rows cannot be added or deleted in the grid itself;
// they move only through the form's handlers.
YkGrid *makeGrid(QWidget *form, YkQuery *query, const QString &name,
                 const QList<std::pair<const char *, const char *>> &columns)
{
    auto *grid = new YkGrid(form);
    grid->setObjectName(name);
    grid->setDataSet(query);
    for (const auto &[field, title] : columns) {
        const int c = grid->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 90);
        grid->column(c).ReadOnly = true;
    }
    grid->columnsChanged();
    grid->AllowInsert = grid->AllowDelete = grid->AllowAppend = false;
    grid->OnGetCellParams = [](YkGrid &g, int row, int, YkCellParams &p) { GridRowColor(&g, row, p.background); };
    return grid;
}

const QList<std::pair<const char *, const char *>> AttributeColumns = {
    {"SXMC00", "属性名称"}, {"PYSM00", "拼音首码"}, {"WBSM00", "五笔首码"}, {"BZ0000", "备注"}};

} // namespace

TfrmYK_TSSXWH::TfrmYK_TSSXWH(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_TSSXWH"));
    setWindowTitle(QStringLiteral("特殊属性维护"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnPrint->setVisible(false);
    TBtnHelp->setVisible(false);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    FilterBar = new TClassFilterBar(left, TClassFilterBar::AllPlace::First,
                                    ParamYK_YLJXSFMRQB == QStringLiteral("Y") ? TClassFilterBar::AllPlace::First
                                                                              : TClassFilterBar::AllPlace::Last,
                                    false);
    leftLayout->addWidget(FilterBar);
    QueryDrug = new YkQuery(this);
    QueryDrug->setObjectName(QStringLiteral("QueryDrug"));
    DBGridEhSLDH = makeGrid(left, QueryDrug, QStringLiteral("DBGridEhSLDH"),
                            {{"YPBM00", "编码"}, {"YPMC00", "名称"}, {"YPGG00", "规格"}, {"YPNM00", "YPNM00"}});
    DBGridEhSLDH->setColumnVisible(3, false);
    DBGridEhSLDH->setReadOnly(true);
    leftLayout->addWidget(DBGridEhSLDH, 1);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("特殊属性维护"), right));
    QueryAvailable = new YkQuery(this);
    QueryAvailable->setObjectName(QStringLiteral("QueryAvailable"));
    DBGridEhTSSX = makeGrid(right, QueryAvailable, QStringLiteral("DBGridEhTSSX"), AttributeColumns);
    DBGridEhTSSX->setReadOnly(true);
    rightLayout->addWidget(DBGridEhTSSX, 1);
    auto *buttons = new QHBoxLayout;
    BtnSelect = new QPushButton(QStringLiteral("选择(&I)"), right);
    BtnSelect->setObjectName(QStringLiteral("BtnSelect"));
    BtnRemove = new QPushButton(QStringLiteral("移去(&D)"), right);
    BtnRemove->setObjectName(QStringLiteral("BtnRemove"));
    BtnSave = new QPushButton(QStringLiteral("保存(&S)"), right);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    for (QPushButton *b : {BtnSelect, BtnRemove, BtnSave})
        buttons->addWidget(b);
    buttons->addStretch(1);
    rightLayout->addLayout(buttons);
    QueryHeld = new YkQuery(this);
    QueryHeld->setObjectName(QStringLiteral("QueryHeld"));
    QList<std::pair<const char *, const char *>> heldColumns{{"XH0000", "序号"}};
    heldColumns << AttributeColumns;
    DBGridEhYPTSSX = makeGrid(right, QueryHeld, QStringLiteral("DBGridEhYPTSSX"), heldColumns);
    // XH0000 was put in front of the shared columns, so it is column 0 and the only cell the user
    // can type into; the other two grids are read-only as a whole.
    DBGridEhYPTSSX->column(0).ReadOnly = false;
    DBGridEhYPTSSX->columnsChanged();
    rightLayout->addWidget(DBGridEhYPTSSX, 1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    layout->addWidget(splitter, 1);

    // A true result swallows the key. With no held row there is nothing to type into, so every key
    // is refused. In XH0000 the letter e is refused in both cases, since number editors can take
    // it as an exponent: 12 passes, 1e2 loses its e.
    DBGridEhYPTSSX->OnKeyPress = [this](QKeyEvent *e) {
        if (QueryHeld->IsEmpty())
            return true;
        return DBGridEhYPTSSX->column(DBGridEhYPTSSX->SelectedIndex()).FieldName == QStringLiteral("XH0000") &&
               (e->text() == QStringLiteral("e") || e->text() == QStringLiteral("E"));
    };
    ConnectHandler(TBtnRefresh, this, &TfrmYK_TSSXWH::TBtnRefreshClick);
    ConnectHandler(TBtnLocate, this, &TfrmYK_TSSXWH::TBtnLocateClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_TSSXWH::TBtnExitClick);
    ConnectHandler(BtnSelect, this, &TfrmYK_TSSXWH::BtnSelectClick);
    ConnectHandler(BtnRemove, this, &TfrmYK_TSSXWH::BtnRemoveClick);
    ConnectHandler(BtnSave, this, &TfrmYK_TSSXWH::BtnSaveClick);
    connect(DBGridEhTSSX, &YkGrid::cellDblClick, this, [this] { RunHandler([this] { BtnSelectClick(); }); });
    connect(DBGridEhYPTSSX, &YkGrid::cellDblClick, this, [this] { RunHandler([this] { BtnRemoveClick(); }); });
    connect(FilterBar, &TClassFilterBar::Changed, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(QueryDrug, &YkQuery::currentChanged, this, [this] { RunHandler([this] { openAttributes(); }); });
}

void TfrmYK_TSSXWH::FirstShown()
{
    FilterBar->FillCategories();
    TBtnRefreshClick();
}

void TfrmYK_TSSXWH::TBtnRefreshClick()
{
    QueryDrug->Close();
    QueryDrug->SQL = {QStringLiteral("select YPBM00,YPMC00,YPGG00,YPNM00"), QStringLiteral(" from VW_YK_YPKCXX"),
                      FilterBar->ClassFilter(QString()), QStringLiteral(" and YKBMBH=?"),
                      QStringLiteral(" order by YPBM00 ")};
    // Placeholders are filled by position: the filter's values come first and the store last, as
    // in the statement.
    QueryDrug->Params = FilterBar->ClassFilterParams() << StoreDeptId;
    QueryDrug->Open();
    // Called directly as well as through currentChanged, so the attribute lists are also brought
    // up to date when the filter leaves no drug.
    openAttributes();
    ClearGridFilter(DBGridEhSLDH);
}

void TfrmYK_TSSXWH::openAttributes()
{
    // With no current drug the key is a null integer. In SQL a comparison with null is never true,
    // so the held list comes out empty, and the inner select of the other query finds nothing to
    // exclude, which lists all attributes. BtnSelectClick guards against that case with its check
    // of QueryDrug.
    const QVariant drug = QueryDrug->RecNo() < 0 ? QVariant(QMetaType(QMetaType::Int))
                                                 : QVariant(QueryDrug->FieldValue(QStringLiteral("YPNM00")).toInt());
    QueryAvailable->Close();
    // The two queries complement each other: with attributes 1, 2 and 3 in BM_YPSX00 and only 2
    // recorded for the drug, this one gives 1 and 3 and the next gives 2.
    QueryAvailable->SQL = {QStringLiteral("select * from BM_YPSX00"),
                           QStringLiteral("where SXBH00 not in (select SXBH00"),
                           QStringLiteral("from BM_YDTSSX where YPNM00=?)"), QStringLiteral(" order by SXBH00")};
    QueryAvailable->Params = {drug};
    QueryAvailable->Open();
    QueryHeld->Close();
    QueryHeld->SQL = {QStringLiteral("select a.YPNM00,a.SXBH00,a.QSRQ00,a.QSSJ00,a.TZRQ00,a.TZSJ00,a.XH0000,"
                                     "b.SXMC00,b.PYSM00,b.WBSM00,b.BZ0000 from BM_YDTSSX a,BM_YPSX00 b"),
                      QStringLiteral("WHERE a.SXBH00=b.SXBH00"), QStringLiteral("  AND YPNM00=?"),
                      QStringLiteral(" order by a.SXBH00")};
    QueryHeld->Params = {drug};
    QueryHeld->Open();
}

// Saves the pending edits in one transaction, so a failure part way does not commit some of them.
// After a failure the return skips CommitUpdates, which leaves the edits in QueryHeld still
// pending instead of marked as written.
void TfrmYK_TSSXWH::applyHeld()
{
    try {
        DbTransaction transaction;
        SaveSpecialAttributeEdits(*QueryHeld, His());
        transaction.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("数据出错.*"), e);
        return;
    }
    QueryHeld->CommitUpdates();
}

void TfrmYK_TSSXWH::BtnSelectClick()
{
    if (QueryAvailable->IsEmpty() || QueryAvailable->RecNo() < 0 || QueryDrug->RecNo() < 0)
        return;
    const int from = QueryAvailable->RecNo();
    // Read once, so date and time belong to the same moment; two readings around midnight could
    // pair the old day with the new time. HH counts 24 hours: five past two in the afternoon is
    // stored as 14:05:00.
    const QDateTime now = WorkstationNow();
    const int row = QueryHeld->AppendRow();
    QueryHeld->SetValue(row, QStringLiteral("YPNM00"), QueryDrug->FieldValue(QStringLiteral("YPNM00")).toInt());
    for (const char *field : {"SXBH00", "SXMC00", "PYSM00", "WBSM00", "BZ0000"})
        QueryHeld->SetValue(row, QString::fromLatin1(field), QueryAvailable->Value(from, QString::fromLatin1(field)));
    QueryHeld->SetValue(row, QStringLiteral("QSRQ00"), now.toString(QStringLiteral("yyyyMMdd")));
    QueryHeld->SetValue(row, QStringLiteral("QSSJ00"), now.toString(QStringLiteral("HH:mm:ss")));
    QueryHeld->SetRecNo(row);
    QueryAvailable->DeleteRow(from);
    applyHeld();
}

void TfrmYK_TSSXWH::BtnRemoveClick()
{
    if (QueryHeld->IsEmpty() || QueryHeld->RecNo() < 0)
        return;
    const int from = QueryHeld->RecNo();
    // The row goes to the end of the available list, out of SXBH00 order until openAttributes next
    // reloads it. YPNM00, XH0000 and the dates are not copied, since they belong to the link
    // between drug and attribute and not to the attribute.
    const int row = QueryAvailable->AppendRow();
    for (const char *field : {"SXBH00", "SXMC00", "PYSM00", "WBSM00", "BZ0000"})
        QueryAvailable->SetValue(row, QString::fromLatin1(field), QueryHeld->Value(from, QString::fromLatin1(field)));
    QueryHeld->DeleteRow(from);
    applyHeld();
}

void TfrmYK_TSSXWH::BtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    // With no held row there is no sequence number that could have been typed, so nothing is
    // written.
    if (QueryHeld->IsEmpty())
        return;
    applyHeld();
}

void TfrmYK_TSSXWH::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEhSLDH);
}

void TfrmYK_TSSXWH::TBtnExitClick()
{
    close();
}
