/*
 * Drives a single editable grid over a code table, with everything specific to the table read from
 * m_member. openList loads the rows together with a second copy of their keys, edits then gather
 * in Query1, and Save passes them through applyUpdates, which writes them in one transaction.
 * After a write the key copies are renewed by rememberKeys before CommitUpdates is called, and
 * that order has to stay. EditMode is 0 for browsing, 1 for adding and 2 for editing; it steers
 * the buttons, the Enter key and the row chosen after a refresh. Reduced members skip SetMode and
 * remain editable with EditMode 0.
 */
#include "catalogue/codedictionary.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/dictionaryrows.h"
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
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
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ApplyFailed = QStringLiteral("数据出错,可能是数据重复.*");
// Each list carries its key columns a second time under this prefix: the values an
// update or delete looks for, so that a code can be changed in place.
const QString OldPrefix = QStringLiteral("OLD_");

} // namespace

// The argument is moved into m_member, so the body must read m_member and not member, which is
// left in an unspecified state.
TfrmCodeDictionary::TfrmCodeDictionary(DictionaryMember member, QWidget *parent)
    : TfrmOperateModel(parent), m_member(std::move(member))
{
    setObjectName(m_member.formName);
    setWindowTitle(m_member.caption);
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
    // TBtnExport stays null for the other members, so later uses have to test it.
    if (m_member.supplierExport)
        TBtnExport = AddToolButton(this, bar, QStringLiteral("TBtnExport"), QStringLiteral("接口导出"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    if (m_member.byCategory) {
        auto *label = new QLabel(QStringLiteral("类别(&1)"), this);
        bar->addWidget(label);
        ECmb_YPLB = new TExpandComboBox(this);
        ECmb_YPLB->setObjectName(QStringLiteral("ECmb_YPLB"));
        label->setBuddy(ECmb_YPLB);
        bar->addWidget(ECmb_YPLB);
    }
    bar->addStretch(1);
    layout->addLayout(bar);

    // The reduced flag overrides the show flags of Delete, Locate, Options and Print. Help follows
    // its own flag alone.
    TBtnHelp->setVisible(m_member.showHelp);
    TBtnDelete->setVisible(m_member.showDelete && !m_member.reduced);
    TBtnLocate->setVisible(m_member.showLocate && !m_member.reduced);
    TBtnOption->setVisible(m_member.showOptions && !m_member.reduced);
    TBtnPrint->setVisible(m_member.showPrint && !m_member.reduced);
    for (QToolButton *b : {TBtnAdd, TBtnCancel})
        b->setVisible(!m_member.reduced);
    TBtnEdit->setVisible(!m_member.reduced);
    for (QToolButton *b : {navigator.first, navigator.prior, navigator.next, navigator.last})
        b->setVisible(!m_member.reduced);

    Query1 = new YkQuery(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(Query1);
    for (const DictionaryColumn &c : m_member.columns) {
        const int i = DBGridEh1->addColumn(c.field, c.title, c.width);
        YkGridColumn &col = DBGridEh1->column(i);
        col.Visible = c.visible;
        col.ReadOnly = c.readOnly;
        if (c.checkbox) {
            col.Checkboxes = true;
            col.KeyList = {QStringLiteral("1"), QStringLiteral("0")};
        }
    }
    DBGridEh1->setFooterRowCount(1);
    // The total caption goes under the name column and the row count under the column after it.
    // With the name in column 1 of 5, the caption is in column 1 and the count in column 2; a name
    // in the last column gets no count.
    for (int i = 0; i < DBGridEh1->columnCount(); ++i) {
        if (DBGridEh1->column(i).FieldName.compare(m_member.nameField, Qt::CaseInsensitive) != 0)
            continue;
        YkGridFooter total;
        total.kind = YkGridFooter::Text;
        total.text = m_member.table == QLatin1String("BM_YPSCCJ") ? QStringLiteral("合 计") : QStringLiteral("合  计");
        DBGridEh1->column(i).Footers = {total};
        if (i + 1 < DBGridEh1->columnCount()) {
            YkGridFooter count;
            count.kind = YkGridFooter::Count;
            DBGridEh1->column(i + 1).Footers = {count};
        }
    }
    DBGridEh1->columnsChanged();
    // Rows can be inserted, appended or deleted in the grid itself only on a reduced screen that
    // allows it. Elsewhere new rows come through appendRow, which also sets the proposed code.
    DBGridEh1->AllowInsert = DBGridEh1->AllowDelete = DBGridEh1->AllowAppend = m_member.reduced && m_member.insertable;
    DBGridEh1->OnGetCellParams = [](YkGrid &g, int row, int, YkCellParams &p) { GridRowColor(&g, row, p.background); };
    ConnectGridKeys(
        this, DBGridEh1, [] { return true; }, [this] { GridEnter(); });
    layout->addWidget(DBGridEh1, 1);

    ConnectNoteNavigator(navigator, Query1);
    // nameChanged and initialsTyped write to the row themselves, and m_inNameChange keeps those
    // writes from being handled here as if the user had made them. The field name is put in upper
    // case because it is compared with upper-case literals below.
    connect(Query1, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (m_inNameChange)
            return;
        const QString name = Query1->Field(field).name.toUpper();
        if (name.compare(m_member.nameField, Qt::CaseInsensitive) == 0)
            nameChanged(row);
        else if (name == QLatin1String("PYSM00") || name == QLatin1String("WBSM00"))
            initialsTyped(row, name);
    });
    ConnectHandler(TBtnAdd, this, &TfrmCodeDictionary::TBtnAddClick);
    ConnectHandler(TBtnDelete, this, &TfrmCodeDictionary::TBtnDeleteClick);
    ConnectHandler(TBtnEdit, this, &TfrmCodeDictionary::TBtnEditClick);
    ConnectHandler(TBtnSave, this, &TfrmCodeDictionary::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TfrmCodeDictionary::TBtnCancelClick);
    ConnectHandler(TBtnLocate, this, &TfrmCodeDictionary::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmCodeDictionary::TBtnRefreshClick);
    ConnectHandler(TBtnOption, this, &TfrmCodeDictionary::TBtnOptionClick);
    ConnectHandler(TBtnPrint, this, &TfrmCodeDictionary::TBtnPrintClick);
    ConnectHandler(TBtnExit, this, &TfrmCodeDictionary::TBtnExitClick);
    if (TBtnExport)
        ConnectHandler(TBtnExport, this, &TfrmCodeDictionary::TBtnExportClick);

    // The list is filled and its first entry selected before the signal is connected, so building
    // the form does not start a reload. With no categories the index is -1.
    if (ECmb_YPLB) {
        QSqlQuery q = His().exec(QStringLiteral("SELECT LBBH00, LBMC00 FROM BM_YPLB00 ORDER BY LBBH00"));
        QStringList names, codes;
        while (q.next()) {
            codes << q.value(0).toString().trimmed();
            names << q.value(1).toString().trimmed();
        }
        ECmb_YPLB->addItems(names);
        ECmb_YPLB->SetValues(codes);
        ECmb_YPLB->SetItemIndex(codes.isEmpty() ? -1 : 0);
        connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this,
                [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
    }
}

void TfrmCodeDictionary::FirstShown()
{
    FormShow();
}

// Gives a null string when the member has no category list. openList and nameChanged ask for it
// only for members with byCategory set, which are the ones that have the combo box.
QString TfrmCodeDictionary::currentCategory() const
{
    return ECmb_YPLB ? ECmb_YPLB->CurrentValue() : QString();
}

// A reduced screen leaves before SetMode, which would make the grid read-only in mode 0. Its
// EditMode stays 0, so the save-and-append step of GridEnter does not run there.
void TfrmCodeDictionary::FormShow()
{
    if (m_member.keepsLayout)
        LoadGridLayout(AppCaption, this);
    openList();
    if (m_member.reduced) {
        EditMode = 0;
        DBGridEh1->setReadOnly(false);
        DBGridEh1->setSelectedIndex(1);
        ShowStatus(QStringLiteral("修改"));
        return;
    }
    SetMode(0);
}

// Starts again from the member's own statement each time, since the loop below changes Query1->SQL
// in place and a second pass over the changed text would add the key copies twice. Reopening also
// drops edits not yet written, which is how Cancel works.
void TfrmCodeDictionary::openList()
{
    Query1->Close();
    Query1->SQL = m_member.sql;
    QStringList old;
    for (const QString &k : m_member.keys)
        old << k + QStringLiteral(" AS ") + OldPrefix + k;
    // The select list ends before the first " from" of the statement.
    for (QString &line : Query1->SQL) {
        // With the key A, "select A from T" has " from " at 8 and becomes "select A,A AS OLD_A
        // from T". A line that itself begins with "from" gives -2 and gets the copies put in front
        // of it. A line with neither gives -1 and is passed over.
        const qsizetype at = line.indexOf(QStringLiteral(" from "), 0, Qt::CaseInsensitive);
        const qsizetype end = at >= 0 ? at : (line.startsWith(QStringLiteral("from"), Qt::CaseInsensitive) ? -2 : -1);
        if (end == -1)
            continue;
        if (end == -2)
            line = QStringLiteral(",") + old.join(QLatin1Char(',')) + QLatin1Char(' ') + line;
        else
            line.insert(at, QLatin1Char(',') + old.join(QLatin1Char(',')));
        // Only the first match is extended, so a subquery further down keeps its own select list.
        break;
    }
    // The values are added in a fixed order, store first and category second. A statement that
    // takes both must have its placeholders in that order.
    Query1->Params.clear();
    if (m_member.byStore)
        Query1->Params << StoreDeptId;
    if (m_member.byCategory)
        Query1->Params << currentCategory();
    Query1->Open();
    ClearGridFilter(DBGridEh1);
}

// Mode 0 browses, 1 adds, and any other value is treated as editing. Save and Cancel are enabled
// exactly when the browsing buttons are not, and the category list is locked while editing so that
// a reload cannot drop pending rows.
void TfrmCodeDictionary::SetMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    for (QToolButton *b : {TBtnAdd, TBtnEdit, TBtnDelete, TBtnLocate, TBtnRefresh, TBtnExit})
        b->setEnabled(browse);
    // For this table Options and Print stay enabled while rows are being edited.
    const bool alwaysOn = m_member.table == QLatin1String("BM_YPSCCJ");
    TBtnOption->setEnabled(browse || alwaysOn);
    TBtnPrint->setEnabled(browse || alwaysOn);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    if (ECmb_YPLB)
        ECmb_YPLB->setEnabled(browse);
    // The grid can be written only outside browse mode. Adding moves to column 0 and takes the
    // focus; editing leaves the selected column where the user had it.
    DBGridEh1->setReadOnly(browse);
    if (browse) {
        DBGridEh1->setSelectedIndex(0);
        ShowStatus(QStringLiteral("浏览"));
    } else if (mode == 1) {
        DBGridEh1->setSelectedIndex(0);
        DBGridEh1->setFocus();
        ShowStatus(QStringLiteral("增加"));
    } else {
        ShowStatus(QStringLiteral("修改"));
    }
}

// Fills only the code and, where asked for, the void flag. Category and store are set later by
// nameChanged, once the row gets a name. The new row becomes the current one, which GridEnter
// relies on when it reads the code just saved.
void TfrmCodeDictionary::appendRow(const QString &code)
{
    const int row = Query1->AppendRow();
    Query1->SetValue(row, m_member.codeField, code);
    if (m_member.newVoidFlag)
        Query1->SetValue(row, QStringLiteral("ZFBZ00"), QStringLiteral("0"));
    Query1->SetRecNo(row);
    DBGridEh1->setSelectedIndex(0);
}

void TfrmCodeDictionary::TBtnAddClick()
{
    SetMode(1);
    // The count is taken before the append, so n - 1 is the last existing row. The proposal
    // follows the code of that row, which makes the list's sort order decide it; an empty list
    // starts with seedCode.
    const int n = Query1->RecordCount();
    const QString code = n == 0 ? m_member.seedCode : IncCode(Query1->Value(n - 1, m_member.codeField).toString());
    appendRow(code);
}

void TfrmCodeDictionary::nameChanged(int row)
{
    // Held until the end of the method. Without it, the initials written below would reach the
    // fieldChanged handler and be marked as typed by the user.
    m_inNameChange = true;
    const QString name = Query1->Value(row, m_member.nameField).toString();
    // The row takes the category now selected and the current store whenever its name changes, so
    // a new row has both before it is written.
    if (m_member.byCategory)
        Query1->SetValue(row, QStringLiteral("LBBH00"), currentCategory());
    if (m_member.byStore)
        Query1->SetValue(row, QStringLiteral("BMBH00"), StoreDeptId);
    QString py, wb;
    GetPyWbCode(name, py, wb);
    // The columns are as wide as the screens' fields; the database keeps the same prefix.
    const int pyField = Query1->FieldIndex(QStringLiteral("PYSM00"));
    // Uses the column's own size when the query reports one, otherwise 30. With a size of 10,
    // initials of 14 letters keep their first 10, and shorter ones stay whole. The width of PYSM00
    // is applied to both columns.
    const int width = pyField >= 0 && Query1->Field(pyField).size > 0 ? Query1->Field(pyField).size : 30;
    if (pyField >= 0) {
        Query1->SetValue(row, QStringLiteral("PYSM00"), py.left(width));
        Query1->SetValue(row, QStringLiteral("WBSM00"), wb.left(width));
        // Initials drawn from the name replace what was typed before, so both marks are cleared
        // with them.
        setTyped(row, QStringLiteral("PYSMSR"), false);
        setTyped(row, QStringLiteral("WBSMSR"), false);
    }
    m_inNameChange = false;
}

// Whether the user typed a row's initials is recorded with them (PYSMSR, WBSMSR) where the
// table keeps that record: typed into their cell, they are his; drawn for a name, or
// emptied, the database draws them as it writes the row.
void TfrmCodeDictionary::initialsTyped(int row, const QString &field)
{
    // Keeps the write of the mark from being handled as another change of the row.
    m_inNameChange = true;
    setTyped(row, field == QLatin1String("PYSM00") ? QStringLiteral("PYSMSR") : QStringLiteral("WBSMSR"),
             !Query1->Value(row, field).toString().trimmed().isEmpty());
    m_inNameChange = false;
}

// Does nothing where the list has no such column, so callers need not know which tables keep the
// marks.
void TfrmCodeDictionary::setTyped(int row, const QString &field, bool typed)
{
    if (Query1->FieldIndex(field) >= 0)
        Query1->SetValue(row, field, typed);
}

// Gives the name used in the warning for an empty field: the column title as a rule, but the bare
// field name for tick-box columns, for the two tables named here, and for a field that has no
// column.
QString TfrmCodeDictionary::labelOf(const QString &field) const
{
    for (const DictionaryColumn &c : m_member.columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0 && !c.checkbox &&
            m_member.table != QLatin1String("BM_YPSX00") && m_member.table != QLatin1String("BM_YPTJLX"))
            return c.title;
    return field;
}

// Goes through the rows in order, testing the required fields of a row and then its text lengths;
// duplicate codes are looked for after all rows have passed. It stops at the first problem, makes
// that row current and warns, so the user meets one problem at a time.
bool TfrmCodeDictionary::CheckRows()
{
    const int n = Query1->RecordCount();
    for (int row = 0; row < n; ++row) {
        for (const QString &field : m_member.required) {
            if (!Query1->Value(row, field).toString().trimmed().isEmpty())
                continue;
            // The cursor is put on the empty cell before the warning, so that the user returns to
            // the place to fill in.
            Query1->SetRecNo(row);
            for (int i = 0; i < DBGridEh1->columnCount(); ++i)
                if (DBGridEh1->column(i).FieldName.compare(field, Qt::CaseInsensitive) == 0)
                    DBGridEh1->setSelectedIndex(i);
            ShowWarning(labelOf(field) + QStringLiteral("不能为空!"));
            return false;
        }
        // A text longer than its column is named here, not left to the database.
        for (const DictionaryColumn &c : m_member.columns) {
            const int f = Query1->FieldIndex(c.field);
            // Trailing blanks are dropped by the column itself.
            QString value = Query1->Value(row, c.field).toString();
            while (value.endsWith(QLatin1Char(' ')))
                value.chop(1);
            // Only text columns with a known size are measured. For a size of 4, "AB12" followed
            // by two blanks is cut to 4 characters and passes, while "AB123" has 5 and is stopped.
            if (f < 0 || Query1->Field(f).kind != FieldKind::String || Query1->Field(f).size <= 0 ||
                value.size() <= Query1->Field(f).size)
                continue;
            Query1->SetRecNo(row);
            for (int i = 0; i < DBGridEh1->columnCount(); ++i)
                if (DBGridEh1->column(i).FieldName.compare(c.field, Qt::CaseInsensitive) == 0)
                    DBGridEh1->setSelectedIndex(i);
            ShowWarning(c.title + QStringLiteral("长度不能超过") + QString::number(Query1->Field(f).size) +
                        QStringLiteral("位!"));
            return false;
        }
    }
    // One entry is added for each row, empty codes included, so that a position in this list is
    // also a row number in Query1.
    QStringList codes;
    for (int row = 0; row < n; ++row)
        codes << Query1->Value(row, m_member.codeField).toString().trimmed();
    QString dup;
    bool allDifferent = true;
    FindDuplicate(codes, dup, allDifferent);
    if (!allDifferent) {
        // Moves to the first row that carries the repeated code.
        Query1->SetRecNo(int(codes.indexOf(dup)));
        ShowWarning(QStringLiteral("编码\"") + dup + QStringLiteral("\"重复!"));
        return false;
    }
    return true;
}

// Opens no transaction of its own; applyUpdates and TBtnDeleteClick each wrap it in one. The
// result pairs row numbers with the keys given to new rows.
GeneratedKeys TfrmCodeDictionary::writeRows()
{
    return SaveDictionaryEdits(*Query1,
                               DictionaryTable{m_member.table, m_member.keys, m_member.keyExpression, m_member.written,
                                               m_member.codeField, m_member.usedBy},
                               His());
}

// The grid's rows are brought up to date only after the commit. A failure returns before
// CommitUpdates, so the changes are still pending and a corrected save can send them again.
bool TfrmCodeDictionary::applyUpdates()
{
    GeneratedKeys generated;
    try {
        DbTransaction transaction;
        generated = writeRows();
        transaction.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return false;
    } catch (const DbError &e) {
        ShowSaveFailure(ApplyFailed, e);
        return false;
    }
    // The generated key has to be in the row before rememberKeys copies it; otherwise the next
    // update of that row would look for the value it had before saving.
    for (const auto &[row, key] : generated)
        Query1->SetValue(row, m_member.keys.value(0), key);
    // Must come before CommitUpdates, because rememberKeys picks its rows by their changed state.
    rememberKeys();
    Query1->CommitUpdates();
    return true;
}

// Example: a row loaded with code 01 is changed to 05, and the update looks for 01. Afterwards the
// copy becomes 05, so a second change in the same session finds the stored row.
void TfrmCodeDictionary::rememberKeys()
{
    for (int row = 0; row < Query1->RecordCount(); ++row)
        if (Query1->State(row) != YkQuery::Unchanged)
            for (const QString &k : m_member.keys)
                Query1->SetValue(row, OldPrefix + k, Query1->Value(row, k));
}

void TfrmCodeDictionary::GridEnter()
{
    const QList<int> shown = DBGridEh1->visibleColumns();
    QList<int> editable;
    for (int c : shown)
        if (!DBGridEh1->column(c).ReadOnly)
            editable << c;
    if (editable.isEmpty())
        return;
    const int current = DBGridEh1->SelectedIndex();
    // In add mode, Enter on the last shown column ends the row, even if that column is read-only.
    // A failed check or write returns at once, so no further row is appended.
    if (EditMode == 1 && !shown.isEmpty() && current == shown.last()) {
        if (!CheckRows())
            return;
        if (!applyUpdates())
            return;
        // Continues from the current row, which is the one just entered, while TBtnAddClick looks
        // at the last row of the list.
        const QString code = Query1->FieldValue(m_member.codeField).toString();
        appendRow(IncCode(code));
        return;
    }
    // With editable columns 0, 1 and 3, Enter moves from 1 to 3, and from 3 it falls through to
    // the line below and back to 0.
    for (int c : editable)
        if (c > current) {
            DBGridEh1->setSelectedIndex(c);
            return;
        }
    DBGridEh1->setSelectedIndex(editable.first());
}

void TfrmCodeDictionary::TBtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    DBGridEh1->setSelectedIndex(1);
    const int n = Query1->RecordCount();
    // Drops a last row whose blankField is empty, such as the one GridEnter appends after each
    // save. Left in, it would be checked and written with the others. Only the last row is looked
    // at.
    if (n > 0 && Query1->Value(n - 1, m_member.blankField).toString().trimmed().isEmpty())
        Query1->DeleteRow(n - 1);
    // Reduced screens go straight to the write and stay editable afterwards. The list is reopened
    // only after success.
    if (m_member.reduced) {
        DBGridEh1->setSelectedIndex(0);
        // A failed save keeps what was typed for another try.
        if (applyUpdates())
            openList();
        DBGridEh1->setSelectedIndex(1);
        return;
    }
    // Returns to the row on which Edit was pressed, so that the refresh after saving can find it
    // again by its code. The range is tested because the row dropped above may have been the
    // bookmarked one.
    if (EditMode == 2 && m_bookmark >= 0 && m_bookmark < Query1->RecordCount())
        Query1->SetRecNo(m_bookmark);
    if (!CheckRows())
        return;
    if (!applyUpdates()) {
        DBGridEh1->setSelectedIndex(0);
        return;
    }
    // The refresh has to run before SetMode(0), since it chooses the row to show from EditMode:
    // the last one after adding, the edited one after editing.
    TBtnRefreshClick();
    SetMode(0);
}

void TfrmCodeDictionary::TBtnEditClick()
{
    SetMode(2);
    m_bookmark = Query1->RecNo();
}

void TfrmCodeDictionary::TBtnCancelClick()
{
    openList();
    SetMode(0);
}

// The button is enabled in browse mode only, when no other edits are pending, so this write
// carries just the deletion. It takes effect at once, without Save.
void TfrmCodeDictionary::TBtnDeleteClick()
{
    if (Query1->IsEmpty() || Query1->RecNo() < 0)
        return;
    if (!AskYesNo(QStringLiteral("真的要删除吗?"), AskCaption))
        return;
    Query1->DeleteRow(Query1->RecNo());
    try {
        DbTransaction transaction;
        writeRows();
        transaction.commit();
        // Same order as in applyUpdates: the key copies first, then the reset of the pending
        // changes.
        rememberKeys();
        Query1->CommitUpdates();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        openList();
    } catch (const DbError &e) {
        ShowSaveFailure(m_member.deleteError, e);
        // The row stays in the table: show the list as it is.
        openList();
    }
}

void TfrmCodeDictionary::TBtnRefreshClick()
{
    // Read before the list is reopened, because the position is lost with the old rows. After a
    // re-code this is already the new code.
    const QVariant code = Query1->FieldValue(m_member.codeField);
    openList();
    if (EditMode == 1 && Query1->RecordCount() > 0) {
        Query1->SetRecNo(Query1->RecordCount() - 1);
    } else if (EditMode == 2) {
        // The row is looked up by code because a changed code may have moved it to another place
        // in the list. In browse mode no row is looked for.
        for (int row = 0; row < Query1->RecordCount(); ++row)
            if (Query1->Value(row, m_member.codeField) == code)
                Query1->SetRecNo(row);
    }
}

void TfrmCodeDictionary::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
}

// objectName was set from formName in the constructor, so dictionaries that share this class pass
// different names when their layouts are stored.
void TfrmCodeDictionary::TBtnOptionClick()
{
    TDBgridEhAgent agent;
    agent.Source = DBGridEh1;
    agent.AgentCreate();
    agent.AgentShow();
    if (m_member.keepsLayout)
        SaveGridLayout(DBGridEh1, AppCaption, objectName(), QStringLiteral("0"));
}

// Does nothing for an empty list or a member without a print title. The category appears as a
// subtitle only where there is a category list.
void TfrmCodeDictionary::TBtnPrintClick()
{
    if (Query1->IsEmpty() || m_member.printTitle.isEmpty())
        return;
    const QString subtitle = ECmb_YPLB ? QStringLiteral("类别:") + ECmb_YPLB->currentText() : QString();
    PrintGrid(DBGridEh1, HospitalFullName + m_member.printTitle, subtitle,
              QStringLiteral("操作员:") + SessionEmployeeName, QStringLiteral("打印日期：") + ServerDate(), QString(),
              QString());
}

// Prints from a query and a hidden grid of its own, so the filter and columns of the visible list
// have no effect on the result. Both are local: the grid is declared after the query it reads and
// is therefore destroyed before it.
void TfrmCodeDictionary::TBtnExportClick()
{
    YkQuery query;
    query.SQL = {QStringLiteral("select GHDWNM,GHDWMC,GHDWDH,GHDWDZ,PYSM00,WBSM00"),
                 QStringLiteral("from BM_YPGHDW where ZFBZ00='0'"), QStringLiteral("order by GHDWBH")};
    query.Open();
    YkGrid grid(this);
    grid.setVisible(false);
    grid.setDataSet(&query);
    // Fields and titles are paired by position, so both lists must keep the same length and order.
    const QStringList fields = {QStringLiteral("GHDWNM"), QStringLiteral("GHDWMC"), QStringLiteral("GHDWDH"),
                                QStringLiteral("GHDWDZ"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00")};
    const QStringList titles = {QStringLiteral("供应商内码"), QStringLiteral("供应商名称"),
                                QStringLiteral("供应商电话"), QStringLiteral("供应商地址"),
                                QStringLiteral("拼音首码"),   QStringLiteral("五笔首码")};
    for (qsizetype i = 0; i < fields.size(); ++i)
        grid.addColumn(fields.at(i), titles.at(i));
    PrintGrid(&grid, HospitalFullName + QStringLiteral("供应商目录"), QString(), QString(), QString(), QString(),
              QString());
}

void TfrmCodeDictionary::TBtnExitClick()
{
    close();
}

void TfrmCodeDictionary::ECmb_YPLBChange()
{
    // Before the first showing there is nothing to reload, as FormShow opens the list itself.
    if (FirstShowBegun())
        openList();
}

void TfrmCodeDictionary::FormCloseQuery(bool &canClose)
{
    // A reduced screen leaves canClose as it was passed in and skips the base class's handling.
    if (m_member.reduced)
        return;
    TfrmOperateModel::FormCloseQuery(canClose);
}
