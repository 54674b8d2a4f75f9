/*
 * Lets the user look up drugs by three class lists and maintain the aliases of the current one.
 * Moving to another drug reopens the alias query through openAliases, but only in browse mode and
 * outside a reload. SetMode moves the screen between browsing (0), adding (1) and editing (2), and
 * the alias grid can be written only in the last two. Edits stay cached in QueryAlias until
 * applyAliases sends them to the database, whereas a deletion goes there directly. The OLD_
 * columns of that query keep the stored key of each alias, so a renamed row can still be found.
 */
#include "catalogue/yk_ypbmwh.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/classfilterbar.h"
#include "catalogue/drugextras.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridcolumns.h"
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
#include <QLabel>
#include <QShortcut>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names the two shortcuts made in the constructor, so text and key sequences must be changed
// together.
const QString BrowseStatus = QStringLiteral("浏览 Alt+4选择药品,Alt+5选择别名");

const GridColumnDef AliasDrugColumns[] = {
    {"YPBM00", "编码"},      {"YPMC00", "名称"},         {"YPGG00", "规格"},
    {"PYSM00", "拼音首码"},  {"WBSM00", "五笔首码"},     {"LSJ000", "零售单价", 80, "0.0000"},
    {"KCDW00", "库存单位"},  {"ZYFYDW", "住院发药单位"}, {"MZFYDW", "门诊发药单位"},
    {"JLDW00", "剂量单位"},  {"K2J000", "K/J转换率"},    {"Z2J000", "Z/J转换率"},
    {"M2J000", "M/J转换率"},
};

// The alias name has to stay first: SetMode and appendAlias place the cursor on column 0, where
// the entry of an alias begins.
const GridColumnDef AliasColumns[] = {
    {"BMMC00", "别名名称", 260},
    {"PYSM00", "拼音首码", 100},
    {"WBSM00", "五笔首码", 100},
};

} // namespace

// Builds the controls, connects them, and only then loads data: first the class lists, then the
// drugs with their aliases, and browse mode last.
TfrmYK_YPBMWH::TfrmYK_YPBMWH(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPBMWH"));
    setWindowTitle(QStringLiteral("药品别名维护"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnAdd = AddToolButton(this, bar, QStringLiteral("TBtnAdd"), QStringLiteral("增加(&A)"));
    TBtnDelete = AddToolButton(this, bar, QStringLiteral("TBtnDelete"), QStringLiteral("删除(&D)"));
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = AddToolButton(this, bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnOption = AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filters = new QHBoxLayout;
    AddClassFilterLists(this, filters, ECmb_YPLB, ECmb_YPYL, ECmb_YPJX);
    filters->addStretch(1);
    layout->addLayout(filters);

    QueryDrug = new YkQuery(this);
    QueryDrug->setObjectName(QStringLiteral("QueryDrug"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryDrug);
    AddGridColumns(DBGridEh1, AliasDrugColumns);
    SetTotalAndCountFooters(DBGridEh1, 1, 2);
    DBGridEh1->columnsChanged();
    DBGridEh1->setReadOnly(true);
    DBGridEh1->AllowInsert = DBGridEh1->AllowDelete = DBGridEh1->AllowAppend = false;
    DBGridEh1->OnGetCellParams = [](YkGrid &g, int row, int, YkCellParams &p) { GridRowColor(&g, row, p.background); };

    QueryAlias = new YkQuery(this);
    QueryAlias->setObjectName(QStringLiteral("QueryAlias"));
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryAlias);
    AddGridColumns(DBGridEh2, AliasColumns);
    SetTotalAndCountFooters(DBGridEh2, 0, 1);
    DBGridEh2->columnsChanged();
    DBGridEh2->AllowInsert = DBGridEh2->AllowDelete = DBGridEh2->AllowAppend = false;
    DBGridEh2->OnGetCellParams = [](YkGrid &g, int row, int, YkCellParams &p) { GridRowColor(&g, row, p.background); };

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(DBGridEh2);
    layout->addWidget(splitter, 1);

    ConnectGridKeys(
        this, DBGridEh1, [] { return false; }, [] {});
    ConnectGridKeys(
        this, DBGridEh2, [this] { return EditMode != 0; }, [this] { AliasGridEnter(); });
    // Alt+1..3 come with the lists' labels.
    auto *toDrugs = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_4), this);
    connect(toDrugs, &QShortcut::activated, this, [this] {
        if (EditMode == 0)
            DBGridEh1->setFocus();
    });
    auto *toAliases = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_5), this);
    connect(toAliases, &QShortcut::activated, this, [this] {
        if (EditMode == 0)
            DBGridEh2->setFocus();
    });

    ConnectNoteNavigator(navigator, QueryDrug);
    // openAliases closes the alias query, which would throw away cached edits, hence the test for
    // browse mode. During a reload the signal is ignored because TBtnRefreshClick opens the
    // aliases itself at the end.
    connect(QueryDrug, &YkQuery::currentChanged, this, [this] {
        if (EditMode == 0 && !m_loading)
            RunHandler([this] { openAliases(); });
    });
    // aliasChanged and initialsTyped write to the same row. Without the flag, the initials that
    // aliasChanged fills in would come back here and be marked as typed by the user.
    connect(QueryAlias, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (m_inAliasChange)
            return;
        const QString name = QueryAlias->Field(field).name.toUpper();
        if (name == QLatin1String("BMMC00"))
            aliasChanged(row);
        else if (name == QLatin1String("PYSM00") || name == QLatin1String("WBSM00"))
            initialsTyped(row, name);
    });
    ConnectHandler(TBtnAdd, this, &TfrmYK_YPBMWH::TBtnAddClick);
    ConnectHandler(TBtnDelete, this, &TfrmYK_YPBMWH::TBtnDeleteClick);
    ConnectHandler(TBtnEdit, this, &TfrmYK_YPBMWH::TBtnEditClick);
    ConnectHandler(TBtnSave, this, &TfrmYK_YPBMWH::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TfrmYK_YPBMWH::TBtnCancelClick);
    ConnectHandler(TBtnLocate, this, &TfrmYK_YPBMWH::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YPBMWH::TBtnRefreshClick);
    ConnectHandler(TBtnOption, this, &TfrmYK_YPBMWH::TBtnOptionClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_YPBMWH::TBtnPrintClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_YPBMWH::TBtnExitClick);

    m_loading = true;
    FillFilterList(ECmb_YPLB, QStringLiteral("SELECT LBBH00, LBMC00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, false);
    const int index = TClassFilterBar::CategoryIndexForStore(SessionDeptName);
    // A position beyond the list falls back to the first category: index 2 with only two
    // categories loaded gives 0.
    ECmb_YPLB->SetItemIndex(index < ECmb_YPLB->count() ? index : 0);
    loadClassLists();
    m_loading = false;
    // The class lists are connected only after their first filling, so that filling starts no
    // refresh. Later fillings are kept quiet by m_loading.
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CategoryChange(); });
    });
    for (TExpandComboBox *box : {ECmb_YPYL, ECmb_YPJX})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                RunHandler([this] { TBtnRefreshClick(); });
        });
    TBtnRefreshClick();
    SetMode(0);
}

// Reloads the two lists that depend on the category and puts both back on their first entry. Once
// the lists are connected, the caller must hold m_loading, or each change of index would start a
// refresh of its own.
void TfrmYK_YPBMWH::loadClassLists()
{
    const QVariantList category{ECmb_YPLB->CurrentValue()};
    FillFilterList(ECmb_YPYL, QStringLiteral("SELECT YLBH00, YLMC00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
                   category, true);
    FillFilterList(ECmb_YPJX, QStringLiteral("SELECT JXBH00, JXMC00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"),
                   category, true);
    ECmb_YPYL->SetItemIndex(0);
    ECmb_YPJX->SetItemIndex(0);
}

// The flag covers the reload of both dependent lists, so a change of category ends in a single
// refresh.
void TfrmYK_YPBMWH::CategoryChange()
{
    m_loading = true;
    loadClassLists();
    m_loading = false;
    TBtnRefreshClick();
}

// Reads the drugs for the chosen classes again and then the aliases of whichever drug has become
// current. Cached alias edits are lost, since the alias query is reopened as well.
void TfrmYK_YPBMWH::TBtnRefreshClick()
{
    m_loading = true;
    QueryDrug->Close();
    // Elsewhere only drugs the store keeps stock of are listed.
    QueryDrug->SQL = {QStringLiteral("select * "),
                      IsSite(Site::S13) ? QStringLiteral("  from BM_YD0000") : QStringLiteral("  from VW_YK_YPKCXX"),
                      QStringLiteral(" where LBBH00 like coalesce(?, '') || '%'"),
                      QStringLiteral(" and YLBH00 like coalesce(?, '') || '%'"),
                      QStringLiteral(" and JXBH00 like coalesce(?, '') || '%'"),
                      QStringLiteral(" and YKBMBH=?"),
                      QStringLiteral(" order by YPBM00 ")};
    // Bound in the order of the placeholders. The three class codes match as prefixes: "01" finds
    // "01" and "0102", and an empty or null choice leaves only '%', which finds every code that is
    // not null. The store must match exactly.
    QueryDrug->Params = {ECmb_YPLB->CurrentValue(), ECmb_YPYL->CurrentValue(), ECmb_YPJX->CurrentValue(), StoreDeptId};
    try {
        QueryDrug->Open();
    } catch (...) {
        // Reset before the error travels on, because a flag left set would silence the class lists
        // and the drug grid's row changes from then on.
        m_loading = false;
        throw;
    }
    m_loading = false;
    // Needed here because row changes signalled during the load were ignored.
    openAliases();
    ClearGridFilter(DBGridEh1);
}

QString TfrmYK_YPBMWH::currentDrugKey() const
{
    return QueryDrug->FieldValue(QStringLiteral("YPNM00")).toString();
}

// Opens the aliases of the current drug and drops whatever was cached for the last one. Name and
// drug key are selected twice; the OLD_ copies keep the stored values while the user changes the
// others.
void TfrmYK_YPBMWH::openAliases()
{
    QueryAlias->Close();
    QueryAlias->SQL = {QStringLiteral("select YPNM00, BMMC00, PYSM00, WBSM00, PYSMSR, WBSMSR,"),
                       QStringLiteral("       YPNM00 AS OLD_YPNM00, BMMC00 AS OLD_BMMC00"),
                       QStringLiteral("  from BM_YPBM00"), QStringLiteral(" where YPNM00=?"),
                       QStringLiteral(" order by BMMC00")};
    const QString key = currentDrugKey();
    // Without a current drug a null integer is bound. YPNM00=NULL is never true, so the query
    // opens with its columns but no rows.
    QueryAlias->Params = {key.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(key.toInt())};
    QueryAlias->Open();
}

// Switches the screen to browsing (0), adding (1) or editing (2). The lists, the drug grid and the
// browse buttons form one group, save and cancel the other. Outside browse mode the cursor goes to
// the name column of the alias grid.
void TfrmYK_YPBMWH::SetMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    SetModeControls(this, browse,
                    {TBtnAdd, TBtnEdit, TBtnOption, TBtnDelete, TBtnRefresh, TBtnLocate, TBtnExit, TBtnPrint, ECmb_YPLB,
                     ECmb_YPYL, ECmb_YPJX, DBGridEh1},
                    {TBtnSave, TBtnCancel});
    DBGridEh2->setReadOnly(browse);
    if (browse) {
        ShowStatus(BrowseStatus);
        return;
    }
    DBGridEh2->setSelectedIndex(0);
    DBGridEh2->setFocus();
    ShowStatus(mode == 1 ? QStringLiteral("增加") : QStringLiteral("修改"));
}

// The new row carries no drug key yet; aliasChanged fills it in as soon as a name is entered.
void TfrmYK_YPBMWH::appendAlias()
{
    const int row = QueryAlias->AppendRow();
    QueryAlias->SetRecNo(row);
    DBGridEh2->setSelectedIndex(0);
}

// Needs a current drug. The mode is set first, so the alias grid is writable by the time the blank
// row is appended.
void TfrmYK_YPBMWH::TBtnAddClick()
{
    if (currentDrugKey().isEmpty())
        return;
    SetMode(1);
    appendAlias();
}

void TfrmYK_YPBMWH::TBtnEditClick()
{
    if (currentDrugKey().isEmpty())
        return;
    SetMode(2);
}

// Works out everything that follows from a new alias name: both sets of initials, their marks and
// the drug key. Initials typed earlier are overwritten and their marks set back to false, so they
// have to be typed after the name.
void TfrmYK_YPBMWH::aliasChanged(int row)
{
    m_inAliasChange = true;
    QString py, wb;
    GetPyWbCode(QueryAlias->Value(row, QStringLiteral("BMMC00")).toString(), py, wb);
    // Both codes are cut to 30 characters.
    QueryAlias->SetValue(row, QStringLiteral("PYSM00"), py.left(30));
    QueryAlias->SetValue(row, QStringLiteral("WBSM00"), wb.left(30));
    QueryAlias->SetValue(row, QStringLiteral("PYSMSR"), false);
    QueryAlias->SetValue(row, QStringLiteral("WBSMSR"), false);
    QueryAlias->SetValue(row, QStringLiteral("YPNM00"), currentDrugKey().toInt());
    m_inAliasChange = false;
}

// Initials the user typed into their cell are recorded as typed; a cell he emptied
// gets the database's drawing.
void TfrmYK_YPBMWH::initialsTyped(int row, const QString &field)
{
    m_inAliasChange = true;
    // A cell holding only blanks counts as emptied. Just the mark is changed here, PYSMSR for
    // PYSM00 and WBSMSR for WBSM00; the text in the cell stays.
    const bool typed = !QueryAlias->Value(row, field).toString().trimmed().isEmpty();
    QueryAlias->SetValue(row, field == QLatin1String("PYSM00") ? QStringLiteral("PYSMSR") : QStringLiteral("WBSMSR"),
                         typed);
    m_inAliasChange = false;
}

// On either error the method returns before CommitUpdates, so the edits remain cached and the user
// can correct them and save again.
bool TfrmYK_YPBMWH::applyAliases(const QString &failure)
{
    try {
        DbTransaction transaction;
        SaveDrugAliasEdits(*QueryAlias, His());
        transaction.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return false;
    } catch (const DbError &e) {
        ShowSaveFailure(failure, e);
        return false;
    }
    // The stored key has now changed, so the OLD_ columns must follow. After alias A is renamed to
    // B, OLD_BMMC00 becomes B, and a later save or deletion finds the row under that name. The
    // loop picks its rows by State and therefore runs before CommitUpdates.
    for (int row = 0; row < QueryAlias->RecordCount(); ++row)
        if (QueryAlias->State(row) != YkQuery::Unchanged) {
            QueryAlias->SetValue(row, QStringLiteral("OLD_YPNM00"), QueryAlias->Value(row, QStringLiteral("YPNM00")));
            QueryAlias->SetValue(row, QStringLiteral("OLD_BMMC00"), QueryAlias->Value(row, QStringLiteral("BMMC00")));
        }
    QueryAlias->CommitUpdates();
    return true;
}

void TfrmYK_YPBMWH::AliasGridEnter()
{
    // Only visible columns that are not read-only count. With columns 0, 1 and 2 and column 1
    // hidden, Enter goes from 0 to 2, and from 2 falls through to the end of the row.
    const QList<int> shown = DBGridEh2->visibleColumns();
    QList<int> editable;
    for (int c : shown)
        if (!DBGridEh2->column(c).ReadOnly)
            editable << c;
    if (editable.isEmpty())
        return;
    const int current = DBGridEh2->SelectedIndex();
    for (int c : editable)
        if (c > current) {
            DBGridEh2->setSelectedIndex(c);
            return;
        }
    // When adding, the end of the row saves the alias and opens the next one; a refused save
    // leaves the cursor where it is. When editing, the cursor just returns to the first editable
    // column of the same row.
    if (EditMode == 1) {
        if (!applyAliases(QStringLiteral("数据出错,可能是数据重复.*")))
            return;
        appendAlias();
    }
    DBGridEh2->setSelectedIndex(editable.first());
}

void TfrmYK_YPBMWH::TBtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    if (QueryAlias->IsEmpty())
        return;
    // Enter in add mode leaves a blank row behind the last saved alias, and it must not be
    // written. With three aliases saved, that row has index 3 and is removed, leaving 0 to 2. Only
    // the last row is tested this way.
    const int remembered = QueryAlias->RecNo();
    const int last = QueryAlias->RecordCount() - 1;
    QueryAlias->SetRecNo(last);
    if (QueryAlias->Value(last, QStringLiteral("BMMC00")).toString().isEmpty()) {
        QueryAlias->DeleteRow(last);
        // When editing, the cursor returns to the row it was on, unless that was the blank row
        // just removed.
        if (EditMode == 2 && remembered >= 0 && remembered < QueryAlias->RecordCount())
            QueryAlias->SetRecNo(remembered);
    }
    if (!applyAliases(QStringLiteral("数据出错,可能是别名为通用名.*")))
        return;
    // A disabled widget cannot take the focus, so the grid is enabled before it is given.
    DBGridEh1->setEnabled(true);
    DBGridEh1->setFocus();
    SetMode(0);
}

// Reopening the query discards the cached edits. Aliases already saved with Enter in add mode stay
// in the database.
void TfrmYK_YPBMWH::TBtnCancelClick()
{
    openAliases();
    SetMode(0);
}

// Deletes the current alias directly in the database after a confirmation, bypassing the cached
// edits. The OLD_ values are passed because they hold the key as stored.
void TfrmYK_YPBMWH::TBtnDeleteClick()
{
    if (QueryAlias->IsEmpty() || QueryAlias->RecNo() < 0)
        return;
    if (!AskYesNo(QStringLiteral("真的要删除该别名吗?"), QStringLiteral("询问")))
        return;
    try {
        DbTransaction transaction;
        DeleteDrugAlias(QueryAlias->FieldValue(QStringLiteral("OLD_YPNM00")),
                        QueryAlias->FieldValue(QStringLiteral("OLD_BMMC00")), His());
        transaction.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("删除出错，可能是别名为通用名!*"), e);
        return;
    }
    // The refresh reloads the drug list, so the position is noted by row number and restored if
    // the list is still long enough. Moving to that row also reopens its aliases.
    const int drugRow = QueryDrug->RecNo();
    TBtnRefreshClick();
    if (drugRow >= 0 && drugRow < QueryDrug->RecordCount())
        QueryDrug->SetRecNo(drugRow);
}

// A filter set here lasts until the next refresh, which clears it.
void TfrmYK_YPBMWH::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
}

void TfrmYK_YPBMWH::TBtnOptionClick()
{
    ShowColumnChooser(DBGridEh2);
}

void TfrmYK_YPBMWH::TBtnPrintClick()
{
    if (QueryAlias->IsEmpty())
        return;
    PrintGrid(DBGridEh2, QStringLiteral("药品别名"), QueryDrug->FieldValue(QStringLiteral("YPMC00")).toString(),
              QStringLiteral("操作员:") + SessionEmployeeName, QStringLiteral("打印日期：") + ServerDate(), QString(),
              QString());
}

void TfrmYK_YPBMWH::TBtnExitClick()
{
    close();
}
