/*
 * Takes a workbook's rows into BM_YD0000_BUFFER and works from that table afterwards. openBuffer
 * loads the store's rows into QueryBuffer, which the grid shows and edits. The save and the copy
 * buttons both start with applyEdits, so the grid's changes are committed to the buffer before
 * anything is checked or passed on. The save then hands the texts from shownRows to
 * SaveCatalogueRows once checkRows has let them through, while a copy button only names the kind
 * of column to copy. A successful import or save ends with openBuffer, so the grid shows what the
 * table now holds.
 */
#include "catalogue/yk_ypmldr.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/catalogueimport.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/filedialogs.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/progress.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grid's order: the buffer's, less the columns the catalogue never takes, with
// the generic name before the tender period.
QStringList gridColumns()
{
    QStringList c = CatalogueBufferColumns();
    // Dropped from the grid only: openBuffer still selects these columns and shownRows still reads
    // them, so their values go through the checks and the save unseen.
    for (const char *hidden : {"YKSX00", "YKXX00", "CFWZ00", "LSCK00"})
        c.removeAll(QLatin1String(hidden));
    // Both names must be in the list, since indexOf gives -1 for a missing one and swapItemsAt
    // needs valid positions.
    c.swapItemsAt(c.indexOf(QStringLiteral("ZBQMC0")), c.indexOf(QStringLiteral("YPTYM0")));
    return c;
}

} // namespace

// Builds the tool bar, the path and count line and the grid, connects the buttons, and loads the
// buffer last, when the query, grid and navigator it feeds are in place.
TfrmYK_YPMLDR::TfrmYK_YPMLDR(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPMLDR"));
    setWindowTitle(QStringLiteral("药品目录导入"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnInput = AddToolButton(this, bar, QStringLiteral("TBtnInput"), QStringLiteral("导入(&I)"));
    TBtnReflash = AddToolButton(this, bar, QStringLiteral("TBtnReflash"), QStringLiteral("刷新(&R)"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnGXZBQ = AddToolButton(this, bar, QStringLiteral("TBtnGXZBQ"), QStringLiteral("更新中标期"));
    TBtnGXYL = AddToolButton(this, bar, QStringLiteral("TBtnGXYL"), QStringLiteral("更新药理"));
    TBtnGXJX = AddToolButton(this, bar, QStringLiteral("TBtnGXJX"), QStringLiteral("更新剂型"));
    TBtnGXYM = AddToolButton(this, bar, QStringLiteral("TBtnGXYM"), QStringLiteral("更新药名"));
    ToolButton1 = AddToolButton(this, bar, QStringLiteral("ToolButton1"), QStringLiteral("另存"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    // Made here to get its place in the bar; it is tied to QueryBuffer further down, once that
    // exists.
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *info = new QHBoxLayout;
    info->addWidget(new QLabel(QStringLiteral("路径："), this));
    LabelPath = new QLabel(this);
    LabelPath->setObjectName(QStringLiteral("LabelPath"));
    info->addWidget(LabelPath, 1);
    info->addWidget(new QLabel(QStringLiteral("记录数："), this));
    LabelCount = new QLabel(QStringLiteral("0"), this);
    LabelCount->setObjectName(QStringLiteral("LabelCount"));
    info->addWidget(LabelCount);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    // Stays hidden except while TBtnSaveClick runs; the import reports through a ProgressScope
    // instead.
    ProgressBar1->setVisible(false);
    info->addWidget(ProgressBar1);
    layout->addLayout(info);

    QueryBuffer = new YkQuery(this);
    QueryBuffer->setObjectName(QStringLiteral("QueryBuffer"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryBuffer);
    const bool siteColumns = IsSite(Site::S13);
    for (const QString &field : gridColumns()) {
        const int c = DBGridEh1->addColumn(field, CatalogueColumnTitle(field), 80);
        // At other sites these three columns are hidden, not left out. shownRows reads the query
        // and not the grid, so their values are still checked and saved.
        if (!siteColumns &&
            (field == QLatin1String("CPID00") || field == QLatin1String("GHSID0") || field == QLatin1String("BZGG00")))
            DBGridEh1->column(c).Visible = false;
    }
    SetTotalAndCountFooters(DBGridEh1, 0, 1, QStringLiteral("合计："));
    DBGridEh1->columnsChanged();
    layout->addWidget(DBGridEh1, 1);
    ConnectNoteNavigator(navigator, QueryBuffer);

    ConnectHandler(TBtnInput, this, &TfrmYK_YPMLDR::TBtnInputClick);
    ConnectHandler(TBtnReflash, this, &TfrmYK_YPMLDR::TBtnReflashClick);
    ConnectHandler(TBtnSave, this, &TfrmYK_YPMLDR::TBtnSaveClick);
    ConnectHandler(TBtnGXZBQ, this, &TfrmYK_YPMLDR::TBtnGXZBQClick);
    ConnectHandler(TBtnGXYL, this, &TfrmYK_YPMLDR::TBtnGXYLClick);
    ConnectHandler(TBtnGXJX, this, &TfrmYK_YPMLDR::TBtnGXJXClick);
    ConnectHandler(TBtnGXYM, this, &TfrmYK_YPMLDR::TBtnGXYMClick);
    ConnectHandler(ToolButton1, this, &TfrmYK_YPMLDR::ToolButton1Click);
    ConnectHandler(TBtnLocate, this, &TfrmYK_YPMLDR::TBtnLocateClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_YPMLDR::TBtnExitClick);

    RunHandler([this] { openBuffer(); });
}

// Rereads the buffer rows of the current store in DRXH00 order. Grid edits not yet written by
// applyEdits are not part of what it reads.
void TfrmYK_YPMLDR::openBuffer()
{
    QueryBuffer->Close();
    QueryBuffer->SQL = {QStringLiteral("SELECT DRXH00, YKBMBH, ") +
                            CatalogueBufferColumns().join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM BM_YD0000_BUFFER"),
                        QStringLiteral("WHERE YKBMBH=?"), QStringLiteral("ORDER BY DRXH00")};
    QueryBuffer->Params = {StoreDeptId};
    QueryBuffer->Open();
}

// Reads the sheet first and touches the buffer only when the workbook could be read and has no
// fault. The outcome is kept in read and unreadable, and is shown after the inner block has ended.
void TfrmYK_YPMLDR::TBtnInputClick()
{
    const QString file = FileDialogs().getOpenFileName(this, QStringLiteral("导入"),
                                                       QDir(ProgramFolder()).filePath(QStringLiteral("OperRecord")),
                                                       QStringLiteral("Doc files (*.xls *.xlsx)"));
    if (file.isEmpty())
        return;
    LabelPath->setText(file.trimmed());
    CatalogueSheetRead read;
    QString unreadable;
    {
        // The block ends the progress display before a message box opens; that is why an
        // unreadable workbook is noted in a string here and reported below.
        ProgressScope progress(QStringLiteral("导入药品目录"), 2);
        try {
            // The sheet named after the file; a workbook renamed since, whose sheet kept
            // the old name, still imports from its first sheet.
            read =
                ReadCatalogueSheet(ReadSheetNamedOrFirst(file.trimmed(), QFileInfo(file.trimmed()).completeBaseName()));
        } catch (const WorkbookError &e) {
            unreadable = e.message();
        }
        // cancelled while only reading: the buffer stays as it was
        if (progress.Step(1, QStringLiteral("已读取%1行").arg(read.rows.size())))
            return;
        if (unreadable.isEmpty() && read.fault.isEmpty()) {
            progress.Writing();
            // Replacing the store's rows is one transaction, committed only after
            // ReplaceCatalogueBuffer has returned, so the old rows are not given up for half a
            // sheet. The result of the last Step is ignored, as there is nothing left to cancel
            // after the commit.
            DbTransaction t;
            ReplaceCatalogueBuffer(read.rows, StoreDeptId, His());
            t.commit();
            progress.Step(2);
        }
    }
    if (!unreadable.isEmpty()) {
        ShowError(unreadable);
        return;
    }
    // a refused workbook leaves the buffer as it was
    if (!read.fault.isEmpty()) {
        ShowWarning(read.fault);
        return;
    }
    // A filter left from the previous rows would hide part of the new ones, and a save would then
    // skip them, as shownRows follows the filter.
    ClearGridFilter(DBGridEh1);
    openBuffer();
    ShowInfo(QStringLiteral("导入成功!"));
}

void TfrmYK_YPMLDR::TBtnReflashClick()
{
    openBuffer();
}

// Runs before each save or copy, because both work from the buffer table and from rows that must
// match it.
void TfrmYK_YPMLDR::applyEdits()
{
    const bool filtered = QueryBuffer->Filtered();
    // With the filter off, edits made in rows it now hides are written too.
    QueryBuffer->SetFiltered(false);
    DbTransaction t;
    const bool inserted = SaveCatalogueBufferEdits(*QueryBuffer, StoreDeptId, His());
    t.commit();
    // The query's edits are marked as written only after the database commit; if the save throws,
    // this line is not reached and they stay pending.
    QueryBuffer->CommitUpdates();
    QueryBuffer->SetFiltered(filtered);
    // rows added in the grid get their keys
    if (inserted)
        openBuffer();
}

// Gives one entry per shown record, in record order, with the texts in the order of
// CatalogueBufferColumns. checkRows passes the row of a fault straight to SetRecNo, so leaving out
// or reordering records here would put the cursor on the wrong drug.
QList<QStringList> TfrmYK_YPMLDR::shownRows() const
{
    QList<QStringList> rows;
    const QStringList columns = CatalogueBufferColumns();
    for (int row = 0; row < QueryBuffer->RecordCount(); ++row) {
        QStringList r;
        for (const QString &c : columns)
            r << QueryBuffer->Value(row, c).toString();
        rows << r;
    }
    return rows;
}

// Stops at the one fault that CheckCatalogueRows returns; the user corrects it and saves again to
// learn of the next.
bool TfrmYK_YPMLDR::checkRows(const QList<QStringList> &rows)
{
    const std::optional<CatalogueRowFault> fault = CheckCatalogueRows(rows);
    if (!fault)
        return true;
    ShowWarning(fault->message);
    QueryBuffer->SetRecNo(fault->row);
    // The fault names its column by field, so the grid position is looked up without regard to
    // case. If the grid has no such column, the selected column stays as it was.
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        if (DBGridEh1->column(c).FieldName.compare(fault->column, Qt::CaseInsensitive) == 0)
            DBGridEh1->setSelectedIndex(c);
    return false;
}

// Writes the edits, checks the shown rows, then saves them in a transaction of its own. Edits are
// committed first, so corrections already typed are kept in the buffer even when a check refuses
// the rows or the save fails.
void TfrmYK_YPMLDR::TBtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    if (QueryBuffer->IsEmpty())
        return;
    applyEdits();
    const QList<QStringList> rows = shownRows();
    if (!checkRows(rows))
        return;
    LabelCount->setText(QStringLiteral("0"));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    try {
        DbTransaction t;
        SaveCatalogueRows(rows, StoreDeptId, His(), ParamYK_SFQYLSYP != QLatin1String("Y"),
                          [this](int done, int total) {
                              // Whole percent, rounded down: of 300 rows, the first two show 0,
                              // the third 3 * 100 / 300 = 1, and the last 100.
                              ProgressBar1->setValue(done * 100 / total);
                              LabelCount->setText(QString::number(done));
                              // The save runs inside the click handler, so ordinary updates would
                              // wait for the event loop; repaint draws the bar and the count at
                              // once.
                              ProgressBar1->repaint();
                              LabelCount->repaint();
                          });
        t.commit();
    } catch (const DbError &e) {
        ProgressBar1->setVisible(false);
        ShowSaveFailure(QStringLiteral("保存出错，可能是转换率关系错误.*"), e);
        return;
    }
    ProgressBar1->setValue(100);
    // Counts the rows handed over, not the drugs created, since rows whose codes are in use are
    // among them.
    LabelCount->setText(QString::number(rows.size()));
    ProgressBar1->setVisible(false);
    ShowInfo(QStringLiteral("保存成功！"));
    // Reads again so that the grid drops the rows that became drugs and keeps those still waiting.
    openBuffer();
}

// Shared body of the four copy buttons. what carries a CatalogueCopy value as an int, because the
// class header does not declare that enum; callers must pass a value cast from it.
void TfrmYK_YPMLDR::copyColumn(int what, bool checked, const QString &failCaption, const QString &failText,
                               const QString &done)
{
    if (QueryBuffer->IsEmpty())
        return;
    applyEdits();
    if (checked && !checkRows(shownRows()))
        return;
    try {
        DbTransaction t;
        // Receives the store but no row list, so it works from the committed buffer and not from
        // the grid; edits must be applied before it.
        CopyBufferColumn(CatalogueCopy(what), StoreDeptId, His());
        t.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(failText, e, failCaption);
        return;
    }
    ShowInfo(done);
}

// The one copy that runs the checks of the save first; a faulty row stops it with the cursor on
// the fault.
void TfrmYK_YPMLDR::TBtnGXZBQClick()
{
    copyColumn(int(CatalogueCopy::TenderPeriod), true, QStringLiteral("错误"), QStringLiteral("保存出错.*"),
               QStringLiteral("保存成功！"));
}

void TfrmYK_YPMLDR::TBtnGXYLClick()
{
    copyColumn(int(CatalogueCopy::Pharmacology), false, QStringLiteral("错误"), QStringLiteral("保存出错.*"),
               QStringLiteral("保存成功！"));
}

void TfrmYK_YPMLDR::TBtnGXJXClick()
{
    copyColumn(int(CatalogueCopy::DosageForm), false, QStringLiteral("错误"), QStringLiteral("保存出错.*"),
               QStringLiteral("保存成功！"));
}

void TfrmYK_YPMLDR::TBtnGXYMClick()
{
    copyColumn(int(CatalogueCopy::Name), false, QStringLiteral("保存"), QStringLiteral("保存出错"),
               QStringLiteral("保存成功"));
}

// Prints the grid as a list of drugs not imported. After a save that is what the buffer holds: the
// rows whose codes were already in use.
void TfrmYK_YPMLDR::ToolButton1Click()
{
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("未导入药品目录"), QString(), QString(), QString(),
              QString(), QString());
}

// The filter chosen here narrows more than the view: the save takes its rows from shownRows, so
// only the filtered ones are checked and saved.
void TfrmYK_YPMLDR::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
}

void TfrmYK_YPMLDR::TBtnExitClick()
{
    close();
}
