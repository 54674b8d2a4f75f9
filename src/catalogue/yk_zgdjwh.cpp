#include "catalogue/yk_zgdjwh.h"

#include "catalogue/classfilterbar.h"
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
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
#include "printing/gridprint.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The column the keyboard walk starts from ("零售价").
constexpr int FirstWalkColumn = 7;

} // namespace

TfrmYK_ZGDJWH::TfrmYK_ZGDJWH(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_ZGDJWH"));
    setWindowTitle(QStringLiteral("最高定价维护"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = AddToolButton(this, bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnOption = AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnSaveAs = AddToolButton(this, bar, QStringLiteral("TBtnSaveAs"), QStringLiteral("另存(&X)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    FilterBar = new TClassFilterBar(this, TClassFilterBar::AllPlace::Last, TClassFilterBar::AllPlace::First, true);
    layout->addWidget(FilterBar);

    QueryDrug = new YkQuery(this);
    QueryDrug->setObjectName(QStringLiteral("QueryDrug"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryDrug);
    const QList<std::pair<const char *, const char *>> columns = {
        {"YPBM00", "药品编码"},       {"YPMC00", "商品名"},       {"YPTYM0", "通用名"},
        {"YPGG00", "规格"},           {"PYSM00", "拼音首码"},     {"WBSM00", "五笔首码"},
        {"PYSMTY", "通用名拼音首码"}, {"LSJ000", "零售价"},       {"ZFZGDJ", "政府最高定价"},
        {"KCDW00", "库存单位"},       {"SCCJZW", "生产厂家"},     {"SFYBML", "是否医保目录"},
        {"EYPTYM", "通用名(英文)"},   {"EYPMC0", "药品名(英文)"}, {"EKCDW0", "库存单位(英文)"},
        {"EYPGG0", "规格(英文)"},     {"BZ0000", "备注"},         {"YPMLBZ", "药品目录备注 "}};
    for (const auto &[field, title] : columns) {
        const int c = DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 90);
        const QString name = QString::fromUtf8(field);
        DBGridEh1->column(c).ReadOnly = name != QStringLiteral("ZFZGDJ") && name != QStringLiteral("BZ0000");
    }
    if (!IsSite(Site::S4))
        DBGridEh1->column(15).Visible = false;
    DBGridEh1->setFooterRowCount(1);
    YkGridFooter count;
    count.kind = YkGridFooter::Count;
    DBGridEh1->column(3).Footers = {count};
    DBGridEh1->columnsChanged();
    DBGridEh1->setReadOnly(true);
    DBGridEh1->AllowInsert = DBGridEh1->AllowDelete = DBGridEh1->AllowAppend = false;
    layout->addWidget(DBGridEh1, 1);

    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) {
        if (EditMode != 0 && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            RunHandler([this] { GridEnter(); });
            return true;
        }
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            int key = e->key();
            GridMoveCell(this, DBGridEh1, key, e->modifiers());
            return true;
        }
        return false;
    };
    auto *toDrugs = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_4), this);
    connect(toDrugs, &QShortcut::activated, this, [this] {
        if (EditMode == 0)
            DBGridEh1->setFocus();
    });

    ConnectNoteNavigator(navigator, QueryDrug);
    ConnectHandler(TBtnEdit, this, &TfrmYK_ZGDJWH::TBtnEditClick);
    ConnectHandler(TBtnSave, this, &TfrmYK_ZGDJWH::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TfrmYK_ZGDJWH::TBtnCancelClick);
    ConnectHandler(TBtnLocate, this, &TfrmYK_ZGDJWH::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_ZGDJWH::TBtnRefreshClick);
    ConnectHandler(TBtnOption, this, &TfrmYK_ZGDJWH::TBtnOptionClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_ZGDJWH::TBtnPrintClick);
    ConnectHandler(TBtnSaveAs, this, &TfrmYK_ZGDJWH::TBtnSaveAsClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_ZGDJWH::TBtnExitClick);
    connect(FilterBar, &TClassFilterBar::Changed, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });

    FilterBar->FillCategories();
    RunHandler([this] { TBtnRefreshClick(); });
}

void TfrmYK_ZGDJWH::TBtnRefreshClick()
{
    QueryDrug->Close();
    QueryDrug->SQL = {
        QStringLiteral("select a.YPNM00,a.YPBM00,a.YPMC00,a.YPGG00,a.KCDW00,a.PYSM00,a.WBSM00,a.LSJ000,a.PYSMTY,"),
        QStringLiteral("a.YPTYM0,a.ZFZGDJ,a.SCCJBH,a.SFYBML,a.EYPTYM,a.EYPMC0,a.EKCDW0,a.EYPGG0,a.BZ0000,a.YPMLBZ,"
                       "b.SCCJZW"),
        QStringLiteral("  from bm_yd0000 a LEFT JOIN BM_YPSCCJ b ON a.SCCJBH=b.SCCJBH"),
        FilterBar->ClassFilter(QStringLiteral("a.")),
        QStringLiteral(" and a.YKBMBH=?"),
        QStringLiteral(" and a.TZRQ00 IS NULL"),
        QStringLiteral(" order by a.YPBM00 ")};
    QueryDrug->Params = FilterBar->ClassFilterParams() << StoreDeptId;
    QueryDrug->Open();
    ClearGridFilter(DBGridEh1);
    if (EditMode == 2)
        for (int row = 0; row < QueryDrug->RecordCount(); ++row)
            if (QueryDrug->Value(row, QStringLiteral("YPNM00")).toInt() == m_rememberedDrug) {
                QueryDrug->SetRecNo(row);
                break;
            }
}

void TfrmYK_ZGDJWH::SetMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    for (QWidget *w :
         std::initializer_list<QWidget *>{TBtnEdit, TBtnOption, TBtnRefresh, TBtnLocate, TBtnExit, FilterBar->ECmb_YPLB,
                                          FilterBar->ECmb_YPYL, FilterBar->ECmb_YPJX})
        w->setEnabled(browse);
    for (QToolButton *b : findChildren<QToolButton *>())
        if (b->objectName().startsWith(QStringLiteral("Nav")))
            b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    DBGridEh1->setReadOnly(browse);
    if (browse) {
        ShowStatus(QStringLiteral("浏览 Alt+4选择药品,Alt+5选择别名"));
        return;
    }
    DBGridEh1->setFocus();
    ShowStatus(QStringLiteral("修改"));
}

void TfrmYK_ZGDJWH::TBtnEditClick()
{
    if (QueryDrug->IsEmpty())
        return;
    SetMode(2);
    m_rememberedDrug = QueryDrug->FieldValue(QStringLiteral("YPNM00")).toInt();
}

void TfrmYK_ZGDJWH::GridEnter()
{
    const QList<int> shown = DBGridEh1->visibleColumns();
    if (shown.isEmpty())
        return;
    const int current = DBGridEh1->SelectedIndex();
    if (current == shown.first()) {
        DBGridEh1->setSelectedIndex(FirstWalkColumn);
        return;
    }
    for (int c : shown)
        if (c > current && !DBGridEh1->column(c).ReadOnly) {
            DBGridEh1->setSelectedIndex(c);
            return;
        }
    const int row = QueryDrug->RecNo();
    if (row + 1 < QueryDrug->RecordCount())
        QueryDrug->SetRecNo(row + 1);
    DBGridEh1->setSelectedIndex(FirstWalkColumn);
}

void TfrmYK_ZGDJWH::TBtnSaveClick()
{
    DBGridEh1->setFocus();
    if (QueryDrug->IsEmpty())
        return;
    DBGridEh1->setSelectedIndex(1);
    try {
        DbTransaction transaction;
        for (int row = 0; row < QueryDrug->RecordCount(); ++row) {
            if (QueryDrug->State(row) == YkQuery::Unchanged)
                continue;
            His().exec(QStringLiteral("update bm_yd0000 set ZFZGDJ = CAST(? AS numeric), BZ0000 = ?"
                                      " where YPNM00 = ?"),
                       {QueryDrug->Value(row, QStringLiteral("ZFZGDJ")),
                        QueryDrug->Value(row, QStringLiteral("BZ0000")),
                        QueryDrug->Value(row, QStringLiteral("YPNM00"))});
        }
        transaction.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), QStringLiteral("数据出错.*"), e.message());
        return;
    }
    QueryDrug->CommitUpdates();
    SetMode(0);
}

void TfrmYK_ZGDJWH::TBtnCancelClick()
{
    SetMode(0);
    TBtnRefreshClick();
}

void TfrmYK_ZGDJWH::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
}

void TfrmYK_ZGDJWH::TBtnOptionClick()
{
    TDBgridEhAgent agent;
    agent.Source = DBGridEh1;
    agent.AgentCreate();
    agent.AgentShow();
}

void TfrmYK_ZGDJWH::TBtnPrintClick()
{
    if (QueryDrug->IsEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品信息"),
              QStringLiteral("药理类别:") + FilterBar->PharmacologyCaption() + QStringLiteral("  剂型:") +
                  FilterBar->DosageFormCaption(),
              QStringLiteral("操作员:") + SessionEmployeeName, QStringLiteral("打印日期：") + ServerDate(),
              QStringLiteral("第: &[Page] 页"), QString());
}

void TfrmYK_ZGDJWH::TBtnSaveAsClick()
{
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("政府最高定价目录"),
              QStringLiteral("部门：") + SessionDeptName,
              QStringLiteral("制表人：") + SessionEmployeeName + QString(12, QLatin1Char(' ')) +
                  QStringLiteral("制表时间") + ServerDate(),
              QString(), QString(), QString());
}

void TfrmYK_ZGDJWH::TBtnExitClick()
{
    close();
}
