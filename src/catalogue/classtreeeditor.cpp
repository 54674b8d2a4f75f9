/*
 * Edits a class tree in which each item carries its whole record, while the fields on the right
 * show the current one. State is BROWSE, ADD or EDIT, and setState() derives from it which buttons
 * and fields are usable. Saving lays the field texts over the item's record, hands it to m_table
 * and, once accepted, rebuilds the tree from the database, which returns the screen to BROWSE.
 * While the code itself changes the tree, m_building silences the selection handler. The two
 * concrete screens load their tree at the end of their constructors.
 */
#include "catalogue/classtreeeditor.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/toolbuttons.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lets a record travel inside a QVariant, which is how the tree items hold it.
Q_DECLARE_METATYPE(TRFlData)

namespace {

constexpr int RecordRole = Qt::UserRole + 1;

TRFlData recordOf(const QTreeWidgetItem *item)
{
    // Without an item the result is a default record with an empty Id, which callers test to
    // detect that nothing is selected.
    return item ? item->data(0, RecordRole).value<TRFlData>() : TRFlData();
}

void setRecord(QTreeWidgetItem *item, const TRFlData &d)
{
    item->setData(0, RecordRole, QVariant::fromValue(d));
}

QTreeWidgetItem *findById(QTreeWidget *tree, const QString &id)
{
    // The walk starts at the root item, so "0" finds the root and not a newly added node, which
    // carries the same id until it is saved.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (recordOf(*it).Id == id)
            return *it;
    return nullptr;
}

} // namespace

TClassTreeEditor::TClassTreeEditor(ClassTreeKind kind, const QString &classKind, QWidget *parent)
    : TfrmRootModel(parent), m_table(kind, classKind)
{
    const bool pathway = kind == ClassTreeKind::Pathway;
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    BtnAdd = AddToolButton(this, bar, QStringLiteral("BtnAdd"), QStringLiteral("增加(&A)"));
    BtnDelete = AddToolButton(this, bar, QStringLiteral("BtnDelete"), QStringLiteral("删除(&D)"));
    BtnEdit = AddToolButton(this, bar, QStringLiteral("BtnEdit"), QStringLiteral("修改(&E)"));
    BtnSave = AddToolButton(this, bar, QStringLiteral("BtnSave"), QStringLiteral("保存(&S)"));
    BtnCancel = AddToolButton(this, bar, QStringLiteral("BtnCancel"), QStringLiteral("取消(&C)"));
    BtnRefresh = AddToolButton(this, bar, QStringLiteral("BtnRefresh"), QStringLiteral("刷新(&R)"));
    TbtnPrior = AddToolButton(this, bar, QStringLiteral("TbtnPrior"), QStringLiteral("上移"));
    TbtnNext = AddToolButton(this, bar, QStringLiteral("TbtnNext"), QStringLiteral("下移"));
    BtnExit = AddToolButton(this, bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *body = new QHBoxLayout;
    TreeViewYZFL = new QTreeWidget(this);
    TreeViewYZFL->setObjectName(QStringLiteral("TreeViewYZFL"));
    TreeViewYZFL->setHeaderHidden(true);
    TreeViewYZFL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The user cannot collapse branches, so the tree stays as expandAll() leaves it.
    TreeViewYZFL->setItemsExpandable(false);
    TreeViewYZFL->setStyleSheet(QStringLiteral("QTreeWidget::item:selected { background: #C6E2FF; color: black; }"));
    body->addWidget(TreeViewYZFL, 2);

    auto *fields = new QFormLayout;
    auto edit = [this, fields](const QString &name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        fields->addRow(caption, e);
        return e;
    };
    // EditFourth is the code or the remark, depending on the kind. It is created at a different
    // point for each, because creation order sets both the form row and the order in which Enter
    // moves through the fields.
    if (pathway)
        EditFourth = edit(QStringLiteral("EditBH"), QStringLiteral("编    号"));
    EditFLMC = edit(QStringLiteral("EditFLMC"), QStringLiteral("类别名称"));
    EditPYSM = edit(QStringLiteral("EditPYSM"), QStringLiteral("拼音首码"));
    EditWBSM = edit(QStringLiteral("EditWBSM"), QStringLiteral("五笔首码"));
    if (!pathway)
        EditFourth = edit(QStringLiteral("EditBZ"), QStringLiteral("备    注"));
    EditPXH = edit(QStringLiteral("EditPXH"), QStringLiteral("排 序 号"));
    body->addLayout(fields, 1);
    layout->addLayout(body, 1);

    // textEdited fires for the user's typing but not for setText(), so filling the fields from
    // code leaves these flags alone. Initials that the user empties count as not typed.
    connect(EditFLMC, &QLineEdit::textEdited, this, [this] { m_nameTyped = true; });
    connect(EditPYSM, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_pinyinTyped = !t.trimmed().isEmpty(); });
    connect(EditWBSM, &QLineEdit::textEdited, this, [this](const QString &t) { m_wubiTyped = !t.trimmed().isEmpty(); });
    connect(TreeViewYZFL, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *c, QTreeWidgetItem *p) { currentChanged(c, p); });
    ConnectHandler(BtnAdd, this, &TClassTreeEditor::BtnAddClick);
    ConnectHandler(BtnDelete, this, &TClassTreeEditor::BtnDeleteClick);
    ConnectHandler(BtnEdit, this, &TClassTreeEditor::BtnEditClick);
    ConnectHandler(BtnSave, this, &TClassTreeEditor::BtnSaveClick);
    ConnectHandler(BtnCancel, this, &TClassTreeEditor::BtnCancelClick);
    ConnectHandler(BtnRefresh, this, &TClassTreeEditor::BtnRefreshClick);
    ConnectHandler(TbtnPrior, this, &TClassTreeEditor::TbtnPriorClick);
    ConnectHandler(TbtnNext, this, &TClassTreeEditor::TbtnNextClick);
    ConnectHandler(BtnExit, this, &TClassTreeEditor::BtnExitClick);
    resize(720, 520);
}

void TClassTreeEditor::setState(const QString &state)
{
    State = state;
    // Saving and cancelling are possible exactly when the other buttons are not, so the tree
    // cannot be refreshed, reordered or left by button during an edit.
    const bool browsing = state == QStringLiteral("BROWSE");
    for (QToolButton *b : {BtnAdd, BtnDelete, BtnEdit, BtnRefresh, TbtnPrior, TbtnNext, BtnExit})
        b->setEnabled(browsing);
    BtnSave->setEnabled(!browsing);
    BtnCancel->setEnabled(!browsing);
    for (QLineEdit *e : {EditFLMC, EditPYSM, EditFourth, EditPXH})
        e->setReadOnly(browsing);
    // The insurance tree keeps the wubi initials the database draws.
    EditWBSM->setReadOnly(browsing || m_table.Kind() == ClassTreeKind::Insurance);
}

void TClassTreeEditor::buildTree(const QString &selectId)
{
    // Clearing and refilling the tree changes the current item. Without the flag, currentChanged()
    // would react to half-built states and might ask about discarding changes.
    m_building = true;
    TreeViewYZFL->clear();
    auto *root = new QTreeWidgetItem(TreeViewYZFL, {QStringLiteral("全部")});
    TRFlData rootData;
    // The root is not a database row. Its level 0 and id 0 make a class added under it come out at
    // level 1 with parent 0.
    rootData.Id = rootData.Level = rootData.ParentId = QStringLiteral("0");
    rootData.Name = QStringLiteral("全部");
    setRecord(root, rootData);
    QHash<QString, QTreeWidgetItem *> byId{{rootData.Id, root}};
    for (const ClassTreeRow &row : m_table.Load()) {
        // Load() sorts by level, so a parent is already in the hash when its children arrive. A
        // class whose parent is not found is placed at the top level, beside the root.
        QTreeWidgetItem *parent = byId.value(row.Data.ParentId);
        auto *item =
            parent ? new QTreeWidgetItem(parent, {row.Caption}) : new QTreeWidgetItem(TreeViewYZFL, {row.Caption});
        setRecord(item, row.Data);
        byId.insert(row.Data.Id, item);
    }
    TreeViewYZFL->expandAll();
    // An empty or vanished id selects the root.
    QTreeWidgetItem *selected = byId.value(selectId, root);
    TreeViewYZFL->setCurrentItem(selected);
    m_building = false;
    // The selection handler was silenced above, so the fields have to be filled here.
    showRecord(recordOf(selected));
    setState(QStringLiteral("BROWSE"));
}

void TClassTreeEditor::showRecord(const TRFlData &d)
{
    EditFLMC->setText(d.Name);
    EditPYSM->setText(d.Pinyin);
    EditWBSM->setText(d.Wubi);
    EditFourth->setText(d.Fourth);
    EditPXH->setText(d.SortNo);
    // The flags are set after the texts and describe the stored record: the name counts as
    // untouched, and the initials keep the typed marks saved with the class.
    m_nameTyped = false;
    m_pinyinTyped = d.PinyinTyped;
    m_wubiTyped = d.WubiTyped;
}

bool TClassTreeEditor::fieldsDiffer(const TRFlData &d) const
{
    // Both sides are trimmed, so added blanks at the ends do not count as a change.
    return EditFLMC->text().trimmed() != d.Name.trimmed() || EditPYSM->text().trimmed() != d.Pinyin.trimmed() ||
           EditWBSM->text().trimmed() != d.Wubi.trimmed() || EditFourth->text().trimmed() != d.Fourth.trimmed() ||
           EditPXH->text().trimmed() != d.SortNo.trimmed();
}

void TClassTreeEditor::currentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (m_building)
        return;
    // The question comes up only in EDIT and only when a field really differs. Refusing it puts
    // the former item back under m_building; otherwise that step would run this handler again.
    if (previous && BtnSave->isEnabled() && State == QStringLiteral("EDIT") && fieldsDiffer(recordOf(previous)) &&
        !AskYesNo(QStringLiteral("是否放弃当前节点的数据修改?"), QStringLiteral("询问?"))) {
        m_building = true;
        TreeViewYZFL->setCurrentItem(previous);
        m_building = false;
        return;
    }
    showRecord(recordOf(current));
}

TRFlData TClassTreeEditor::Selected() const
{
    return recordOf(TreeViewYZFL->currentItem());
}

bool TClassTreeEditor::SelectNode(const QString &id)
{
    QTreeWidgetItem *item = findById(TreeViewYZFL, id);
    // This goes through currentChanged(), so during an edit the user may be asked first and may
    // stay on the former node.
    if (item)
        TreeViewYZFL->setCurrentItem(item);
    return item != nullptr;
}

void TClassTreeEditor::BtnRefreshClick()
{
    buildTree(QString());
}

void TClassTreeEditor::BtnCancelClick()
{
    // Rebuilding drops an unsaved new node along with the typed texts, and the root becomes
    // current.
    buildTree(QString());
}

void TClassTreeEditor::BtnAddClick()
{
    QTreeWidgetItem *parent = TreeViewYZFL->currentItem();
    if (!parent)
        return;
    const TRFlData p = recordOf(parent);
    bool ok = false;
    const int level = p.Level.toInt(&ok);
    // The level and the next sort number are settled before setState(), so an exception from
    // either leaves the screen in BROWSE with no stray node.
    if (!ok)
        throw DbError(NotAnIntegerMessage(p.Level));
    TRFlData d;
    d.Id = QStringLiteral("0");
    // Under a class with id "12" and level "1", the new record gets level "2" and parent "12".
    d.Level = QString::number(level + 1);
    d.ParentId = p.Id;
    d.SortNo = QString::number(m_table.NextSortNumber(p.Id));
    d.Extra = m_table.Kind() == ClassTreeKind::Insurance ? QStringLiteral("1") : QString();
    setState(QStringLiteral("ADD"));
    m_building = true;
    // The node exists only in the widget until BtnSaveClick() writes it; the tree is then rebuilt
    // with the stored row in its place.
    auto *item = new QTreeWidgetItem(parent, {QStringLiteral("新增类别")});
    setRecord(item, d);
    TreeViewYZFL->expandAll();
    TreeViewYZFL->setCurrentItem(item);
    m_building = false;
    showRecord(d);
    EditFLMC->clear();
    EditPYSM->clear();
    EditWBSM->clear();
    EditFourth->clear();
    (m_table.Kind() == ClassTreeKind::Pathway ? EditFourth : EditFLMC)->setFocus();
}

void TClassTreeEditor::BtnEditClick()
{
    setState(QStringLiteral("EDIT"));
    m_nameTyped = false;
    EditFLMC->setFocus();
}

void TClassTreeEditor::EditFLMCEnter()
{
    if (State == QStringLiteral("BROWSE"))
        return;
    const QString code = GetPinyinWubiCode(EditFLMC->text(), true);
    // "ab||cd" gives bar = 2, so left(2) is "ab" and mid(4) is "cd". An empty result gives -1, and
    // both fields end up empty.
    const qsizetype bar = code.indexOf(QStringLiteral("||"));
    EditPYSM->setText(code.left(bar));
    EditWBSM->setText(code.mid(bar + 2));
    // Initials drawn here are not the user's own, so a save marks them as not typed and the
    // database draws them.
    m_pinyinTyped = m_wubiTyped = false;
}

void TClassTreeEditor::BtnSaveClick()
{
    if (EditFLMC->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入[类别名称]"));
        return;
    }
    QTreeWidgetItem *item = TreeViewYZFL->currentItem();
    if (!item)
        return;
    // Starting from the item's record keeps Id, Level, ParentId and Extra, which have no field on
    // the screen.
    TRFlData d = recordOf(item);
    const bool adding = State == QStringLiteral("ADD");
    // Renaming a pathway class redraws its initials even if they were typed by hand. An insurance
    // class keeps its initials unless the pinyin field is empty.
    const bool retype = m_table.Kind() == ClassTreeKind::Pathway && State == QStringLiteral("EDIT") && m_nameTyped;
    // This has to come before the fields are read below, since it rewrites both initials and
    // resets their typed flags.
    if (EditPYSM->text().trimmed().isEmpty() || retype)
        EditFLMCEnter();
    d.Name = EditFLMC->text().trimmed();
    d.Pinyin = EditPYSM->text().trimmed();
    d.Wubi = EditWBSM->text().trimmed();
    d.PinyinTyped = m_pinyinTyped;
    d.WubiTyped = m_wubiTyped;
    d.Fourth = EditFourth->text().trimmed();
    d.SortNo = EditPXH->text().trimmed();
    const QString refusal = m_table.Save(d, adding);
    // A refusal leaves state and texts as they are, so the user can correct the entry and save
    // again.
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // For a new class, Save() has filled in the id, so the rebuilt tree selects it.
    buildTree(d.Id);
}

void TClassTreeEditor::BtnDeleteClick()
{
    const TRFlData d = Selected();
    if (d.Id.isEmpty())
        return;
    QTreeWidgetItem *item = TreeViewYZFL->currentItem();
    // This looks only at the tree as loaded. ClassTreeTable::Delete() checks the table again for
    // classes added since then by others.
    if (item->childCount() > 0) {
        ShowWarning(HasChildrenText);
        buildTree(QString());
        return;
    }
    // The root has no row and is never deleted. Whatever the answer or outcome, the tree is read
    // again and the root selected.
    if (d.Id != QStringLiteral("0") &&
        AskYesNo(QStringLiteral("是否删除此节点[") + d.Name + QStringLiteral("]?"), QStringLiteral("询问?"))) {
        const QString refusal = m_table.Delete(d.Id);
        if (!refusal.isEmpty())
            ShowWarning(refusal);
    }
    buildTree(QString());
}

void TClassTreeEditor::move(bool up)
{
    const TRFlData d = Selected();
    if (d.Id.isEmpty() || d.Id == QStringLiteral("0"))
        return;
    const QString refusal = m_table.Move(d.Id, d.Level, up);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // Keeps the moved class selected, so repeated clicks carry it further. If the class has
    // meanwhile vanished, the root is selected.
    buildTree(d.Id);
}

void TClassTreeEditor::TbtnPriorClick()
{
    move(true);
}

void TClassTreeEditor::TbtnNextClick()
{
    move(false);
}

void TClassTreeEditor::BtnExitClick()
{
    // The signal ends a dialog that hosts the editor, while close() serves an editor shown on its
    // own.
    Q_EMIT exitRequested();
    close();
}

void TClassTreeEditor::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmRootModel::FormKeyDown(key, shift);
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    QWidget *focus = focusWidget();
    // Enter in the sort number, the last field, saves when saving is possible. Elsewhere it moves
    // on to the next widget, and on leaving the name it first draws the initials.
    if (focus == EditPXH && BtnSave->isEnabled()) {
        RunHandler([this] { BtnSaveClick(); });
    } else {
        if (focus == EditFLMC)
            RunHandler([this] { EditFLMCEnter(); });
        focusNextChild();
    }
    // Zeroing the key, which is passed by reference, keeps the caller from acting on the same
    // Enter.
    key = 0;
}

// The class kind is empty because the insurance statements filter on YXBZ00 and never use it.
TFrmYK_YBYLWH::TFrmYK_YBYLWH(QWidget *parent) : TClassTreeEditor(ClassTreeKind::Insurance, QString(), parent)
{
    setObjectName(QStringLiteral("FrmYK_YBYLWH"));
    setWindowTitle(QStringLiteral("医保药理维护"));
    BtnRefreshClick();
}

TFrmCP_YPZDYFLWH::TFrmCP_YPZDYFLWH(const QString &classKind, QWidget *parent)
    : TClassTreeEditor(ClassTreeKind::Pathway, classKind, parent)
{
    setObjectName(QStringLiteral("FrmCP_YPZDYFLWH"));
    setWindowTitle(classKind == QStringLiteral("Y") ? QStringLiteral("药品自定义分类维护")
                                                    : QStringLiteral("诊疗项目自定义分类维护"));
    // Builds the first tree and puts the buttons and fields into BROWSE; the base constructor does
    // neither.
    BtnRefreshClick();
}

void RunPathwayClassEditor(const QString &classKind)
{
    QDialog dialog(HostWindow());
    // The dialog is the editor's parent and deletes it when this function returns.
    auto *editor = new TFrmCP_YPZDYFLWH(classKind, &dialog);
    dialog.setWindowTitle(editor->windowTitle());
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    QObject::connect(editor, &TClassTreeEditor::exitRequested, &dialog, &QDialog::accept);
    ShowModal(&dialog);
}
