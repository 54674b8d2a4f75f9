/*
 * Shared behaviour of the drug attribute screens: toolbar, class filter, drug grid and the switch
 * between browsing and editing. A change in the filter bar runs the refresh handler, which loads
 * the drugs for the chosen class. Editing unlocks the grid and remembers the current drug; saving
 * passes the changed rows to SaveDrugAttributeEdits in one transaction and returns to browsing
 * only on success. The grid is built separately from the constructor, and must exist before the
 * mode is set.
 */
#include "catalogue/drugattributescreen.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/classfilterbar.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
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

// Creates everything but the grid, whose columns differ by screen. The caller names the one extra
// button, placed between print and exit, and the column where the Enter walk starts.
TDrugAttributeScreen::TDrugAttributeScreen(QWidget *parent, const QString &formName, const QString &caption,
                                           const QString &extraName, const QString &extraCaption, int firstWalkColumn)
    : TfrmOperateModel(parent), m_firstWalkColumn(firstWalkColumn)
{
    setObjectName(formName);
    setWindowTitle(caption);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = AddToolButton(this, bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnOption = AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    m_extraButton = AddToolButton(this, bar, extraName, extraCaption);
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    // The navigator takes its place in the bar here but is connected further down, once QueryDrug
    // exists.
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    bar->addStretch(1);
    m_layout->addLayout(bar);

    FilterBar = new TClassFilterBar(this, TClassFilterBar::AllPlace::Last, TClassFilterBar::AllPlace::First, true);
    m_layout->addWidget(FilterBar);

    QueryDrug = new YkQuery(this);
    QueryDrug->setObjectName(QStringLiteral("QueryDrug"));
    ConnectNoteNavigator(navigator, QueryDrug);
    ConnectHandler(TBtnEdit, this, &TDrugAttributeScreen::TBtnEditClick);
    ConnectHandler(TBtnSave, this, &TDrugAttributeScreen::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TDrugAttributeScreen::TBtnCancelClick);
    ConnectHandler(TBtnLocate, this, &TDrugAttributeScreen::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TDrugAttributeScreen::TBtnRefreshClick);
    ConnectHandler(TBtnOption, this, &TDrugAttributeScreen::TBtnOptionClick);
    ConnectHandler(TBtnPrint, this, &TDrugAttributeScreen::TBtnPrintClick);
    ConnectHandler(TBtnExit, this, &TDrugAttributeScreen::TBtnExitClick);
    connect(FilterBar, &TClassFilterBar::Changed, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    auto *toDrugs = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_4), this);
    // Alt+4 works only while browsing, so it cannot pull the focus away during an edit.
    connect(toDrugs, &QShortcut::activated, this, [this] {
        if (EditMode == 0)
            DBGridEh1->setFocus();
    });
}

// Must run once after the constructor, which made the layout and query it uses, and before
// SetMode, which uses the grid. Stretch 1 gives the grid the height left below the bars.
void TDrugAttributeScreen::buildGrid(const QList<Column> &columns)
{
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryDrug);
    for (const Column &c : columns)
        DBGridEh1->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), 90);
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->AllowInsert = DBGridEh1->AllowDelete = DBGridEh1->AllowAppend = false;
    m_layout->addWidget(DBGridEh1, 1);
    // The mode is read through a lambda at each key press, so the keys follow later changes of
    // EditMode.
    ConnectGridKeys(
        this, DBGridEh1, [this] { return EditMode != 0; }, [this] { GridEnter(); });
}

// Acts only while EditMode is still 2, so it has to be called before the switch back to browsing.
void TDrugAttributeScreen::returnToRememberedDrug()
{
    if (EditMode == 2)
        GoToDrug(QueryDrug, m_rememberedDrug);
}

// Zero means browsing; any other value unlocks the grid and enables save and cancel. The class
// lists are locked during an edit, since changing them would reload the drugs under unsaved
// changes.
void TDrugAttributeScreen::SetMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    SetModeControls(this, browse, {TBtnEdit, TBtnOption, TBtnRefresh, TBtnLocate, TBtnExit}, {TBtnSave, TBtnCancel});
    FilterBar->SetListsEnabled(browse);
    DBGridEh1->setReadOnly(browse);
    modeChanged(browse);
    if (browse) {
        ShowStatus(QStringLiteral("浏览 Alt+4选择药品,Alt+5选择别名"));
        return;
    }
    DBGridEh1->setFocus();
    ShowStatus(QStringLiteral("修改"));
}

// With no drugs there is nothing to edit and the mode stays as it is. The key YPNM00 is kept, not
// the row number, so the drug can be found again after a reload.
void TDrugAttributeScreen::TBtnEditClick()
{
    if (QueryDrug->IsEmpty())
        return;
    SetMode(2);
    m_rememberedDrug = QueryDrug->FieldValue(QStringLiteral("YPNM00")).toInt();
}

void TDrugAttributeScreen::GridEnter()
{
    WalkFromColumn(DBGridEh1, QueryDrug, m_firstWalkColumn, true);
}

// Cell editors are committed first, and a refusal there ends the save before the database is
// touched.
void TDrugAttributeScreen::TBtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    DBGridEh1->setFocus();
    if (QueryDrug->IsEmpty())
        return;
    // Runs before the transaction opens, so values it sets in the query are part of what is
    // written.
    beforeSave();
    try {
        DbTransaction transaction;
        SaveDrugAttributeEdits(*QueryDrug, attributeSet(), writesPrice(), His());
        transaction.commit();
    } catch (const StateConflictError &e) {
        // A conflict already carries a message for the user and is shown as it stands. After
        // either error the screen remains in edit mode with the typed values.
        ShowWarning(e.message());
        return;
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("数据出错.*"), e);
        return;
    }
    // Comes only after the database commit: clearing the changed marks earlier would make a retry
    // skip rows that were never stored.
    QueryDrug->CommitUpdates();
    SetMode(0);
}

void TDrugAttributeScreen::TBtnLocateClick()
{
    // The flag is taken from the filter text after the dialog closes, so clearing the filter there
    // also resets it.
    ShowGridFilterDialog(DBGridEh1);
    m_filtered = !GridFilterText(DBGridEh1).isEmpty();
}

void TDrugAttributeScreen::TBtnOptionClick()
{
    ShowColumnChooser(DBGridEh1);
}

void TDrugAttributeScreen::TBtnPrintClick()
{
    if (!QueryDrug->IsEmpty())
        PrintClassGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品信息"), FilterBar->PharmacologyCaption(),
                       FilterBar->DosageFormCaption());
}

void TDrugAttributeScreen::TBtnExitClick()
{
    close();
}
