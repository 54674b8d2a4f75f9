/*
 * Shows the secondary pharmacology classes of one drug class as a tree, where the user adds or
 * changes one class at a time or deletes a whole branch. A change of category or a refresh runs
 * buildTree, which reads the top nodes from BM_YPYL00 and the branches from BM_CJYLBM. The
 * handlers work from the key, code and name kept in each node's data. EditMode is 0 for browsing,
 * 1 for adding and 2 for changing, and setState fits the widgets to it. Adding puts an unsaved
 * node in the tree, which a save then writes and a cancel deletes.
 */
#include "catalogue/yk_cjylwh.h"

#include "catalogue/pharmacologytree.h"
#include "foundation/db.h"
#include "foundation/editlimits.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// All of these sit on column 0. The last three are set on top nodes only, so a handler holding a
// lower node goes through topOf to learn its drug class, and IsPharmacologyRole reads as false
// there.
enum Role { KeyRole = Qt::UserRole, CodeRole, NameRole, ClassRole, PharmacologyRole, IsPharmacologyRole };
constexpr int MaxLevel = 6;

// The result is a position in the category box, so it relies on the LBBH00 order in which FormShow
// fills it. The order of the tests matters: a name such as 中成药房 holds both 成 and 中 and gives 1,
// which it would not if 中 were tested first. A name that matches nothing gives 0.
int categoryIndexForStore(const QString &storeName)
{
    if (storeName.contains(QStringLiteral("西")))
        return 0;
    if (storeName.contains(QStringLiteral("成")))
        return 1;
    if (storeName.contains(QStringLiteral("草")) || storeName.contains(QStringLiteral("中")))
        return 2;
    return 0;
}

// Fills the data roles but not the visible text, so renaming a node takes a setText as well. A
// null key marks a pharmacology class or a class not saved yet.
void setInfo(QTreeWidgetItem *node, const QVariant &key, const QString &code, const QString &name)
{
    node->setData(0, KeyRole, key);
    node->setData(0, CodeRole, code);
    node->setData(0, NameRole, name);
}

} // namespace

TfrmYK_CJYLWH::TfrmYK_CJYLWH(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_CJYLWH"));
    setWindowTitle(QStringLiteral("次级药理维护"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    TBtnAdd = AddToolButton(this, bar, QStringLiteral("TBtnAdd"), QStringLiteral("增加(&A)"));
    TBtnDelete = AddToolButton(this, bar, QStringLiteral("TBtnDelete"), QStringLiteral("删除(&D)"));
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = AddToolButton(this, bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("类别"), this));
    ECmb_YPLB = new TExpandComboBox(this);
    ECmb_YPLB->setObjectName(QStringLiteral("ECmb_YPLB"));
    ECmb_YPLB->setMinimumWidth(120);
    chooser->addWidget(ECmb_YPLB);
    chooser->addStretch(1);
    layout->addLayout(chooser);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    auto addField = [this, form](const char *name, const QString &caption, const char *column) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        LimitEditToColumn(edit, QStringLiteral("BM_CJYLBM"), QString::fromLatin1(column));
        form->addRow(caption, edit);
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
        return edit;
    };
    edtCJYLMC = addField("edtCJYLMC", QStringLiteral("次级药理名称："), "CJYLMC");
    edtCJYLBH = addField("edtCJYLBH", QStringLiteral("次级药理编码："), "CJYLBH");
    edtPYSM00 = addField("edtPYSM00", QStringLiteral("拼音首码："), "PYSM00");
    edtWBSM00 = addField("edtWBSM00", QStringLiteral("五笔首码："), "WBSM00");
    // Whether the initials were typed is what the user did: an edit of their field, not
    // the text the name's exit puts there.
    connect(edtPYSM00, &QLineEdit::textEdited, this, [this](const QString &t) { m_pyTyped = !t.trimmed().isEmpty(); });
    connect(edtWBSM00, &QLineEdit::textEdited, this, [this](const QString &t) { m_wbTyped = !t.trimmed().isEmpty(); });
    BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    form->addRow(QString(), BtnOK);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(TreeView1);
    splitter->addWidget(fields);
    layout->addWidget(splitter, 1);

    ConnectHandler(TBtnAdd, this, &TfrmYK_CJYLWH::TBtnAddClick);
    ConnectHandler(TBtnDelete, this, &TfrmYK_CJYLWH::TBtnDeleteClick);
    ConnectHandler(TBtnEdit, this, &TfrmYK_CJYLWH::TBtnEditClick);
    ConnectHandler(TBtnSave, this, &TfrmYK_CJYLWH::TBtnSaveClick);
    ConnectHandler(BtnOK, this, &TfrmYK_CJYLWH::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TfrmYK_CJYLWH::TBtnCancelClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_CJYLWH::TBtnRefreshClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_CJYLWH::TBtnExitClick);
    connect(edtCJYLMC, &QLineEdit::editingFinished, this, [this] { RunHandler([this] { edtCJYLMCExit(); }); });
    // Filling the box in FormShow moves its index too, and without the flag the tree could be
    // built while names and codes are only half loaded.
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { ECmb_YPLBChange(); });
    });
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (EditMode == 0)
            showNode(node);
    });
    setState(0);
}

void TfrmYK_CJYLWH::FirstShown()
{
    FormShow();
}

void TfrmYK_CJYLWH::FormShow()
{
    m_loading = true;
    QSqlQuery q = His().exec(QStringLiteral("SELECT LBBH00, LBMC00 FROM BM_YPLB00 ORDER BY LBBH00"));
    QStringList names, codes;
    while (q.next()) {
        codes << q.value(0).toString().trimmed();
        names << q.value(1).toString().trimmed();
    }
    // Appended last, so that the positions from categoryIndexForStore still point at the
    // categories read from the table. The empty code keeps both lists the same length.
    names << QStringLiteral("<全部>");
    codes << QString();
    ECmb_YPLB->clear();
    ECmb_YPLB->addItems(names);
    ECmb_YPLB->SetValues(codes);
    ECmb_YPLB->SetItemIndex(categoryIndexForStore(SessionDeptName));
    m_loading = false;
}

TCjylInfo TfrmYK_CJYLWH::NodeInfo(const QTreeWidgetItem *node)
{
    if (!node)
        return {};
    return {node->data(0, KeyRole).toString(), node->data(0, CodeRole).toString(), node->data(0, NameRole).toString()};
}

// Each level adds two digits to the code, so 010203 has length 6 and gives 3. The flag is tested
// first because a top node's code is made of two other codes, and its length says nothing about
// depth.
int TfrmYK_CJYLWH::NodeLevel(const QTreeWidgetItem *node)
{
    if (!node || node->data(0, IsPharmacologyRole).toBool())
        return 0;
    return int(node->data(0, CodeRole).toString().length() / 2);
}

QTreeWidgetItem *TfrmYK_CJYLWH::topOf(QTreeWidgetItem *node)
{
    while (node && node->parent())
        node = node->parent();
    return node;
}

// The tree and the category box are locked outside browse mode, so the user cannot move to another
// node between starting a change and saving it. TBtnSaveClick depends on this, as it takes the
// changed node from the tree's current item.
void TfrmYK_CJYLWH::setState(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    TBtnAdd->setEnabled(browse);
    TBtnEdit->setEnabled(browse);
    TBtnRefresh->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    BtnOK->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    TBtnDelete->setEnabled(true);
    TreeView1->setEnabled(browse);
    ECmb_YPLB->setEnabled(browse);
    for (QLineEdit *e : {edtCJYLMC, edtCJYLBH, edtPYSM00, edtWBSM00})
        e->setReadOnly(browse);
}

// Reads the row again by its key, since the tree holds no initials. A null node, a pharmacology
// class or a row that is not found leaves the four fields blank and both typed flags false.
void TfrmYK_CJYLWH::showNode(QTreeWidgetItem *node)
{
    const bool secondary = node && !node->data(0, IsPharmacologyRole).toBool();
    QString name, code, py, wb;
    bool pyTyped = false, wbTyped = false;
    if (secondary) {
        QSqlQuery q =
            His().exec(QStringLiteral("select CJYLMC,CJYLBH,PYSM00,WBSM00,PYSMSR,WBSMSR from BM_CJYLBM where LSH000=?"),
                       {node->data(0, KeyRole).toInt()});
        if (q.next()) {
            name = q.value(0).toString();
            code = q.value(1).toString();
            py = q.value(2).toString();
            wb = q.value(3).toString();
            pyTyped = q.value(4).toBool();
            wbTyped = q.value(5).toBool();
        }
    }
    m_pyTyped = pyTyped;
    m_wbTyped = wbTyped;
    edtCJYLMC->setText(name);
    edtCJYLBH->setText(code);
    edtPYSM00->setText(py);
    edtWBSM00->setText(wb);
    // Lets a save tell an untouched name from a changed one.
    m_initialsName = name;
}

void TfrmYK_CJYLWH::ECmb_YPLBChange()
{
    buildTree();
}

void TfrmYK_CJYLWH::TBtnRefreshClick()
{
    buildTree();
}

// Hangs each class below the node whose code is its own without the last two digits, so 0103 looks
// for 01. Rows come in LSH000 order, and a parent has to come before its children to be found; a
// row whose parent is not there yet goes directly under the pharmacology class.
void TfrmYK_CJYLWH::buildTree()
{
    TreeView1->clear();
    const QString lb = ECmb_YPLB->count() ? ECmb_YPLB->CurrentValue() : QString();
    QSqlQuery pharmacology =
        His().exec(QStringLiteral("Select YLBH00, YLMC00 From BM_YPYL00 where LBBH00=? order by YLBH00"), {lb});
    while (pharmacology.next()) {
        const QString yl = pharmacology.value(0).toString().trimmed();
        auto *top = new QTreeWidgetItem(TreeView1, {pharmacology.value(1).toString().trimmed()});
        setInfo(top, QVariant(), lb + yl, top->text(0));
        top->setData(0, ClassRole, lb);
        top->setData(0, PharmacologyRole, yl);
        top->setData(0, IsPharmacologyRole, true);
        QSqlQuery rows = His().exec(QStringLiteral("Select LSH000, CJYLBH, CJYLMC From BM_CJYLBM where LBBH00=?"
                                                   " and YLBH00=? ORDER BY LSH000"),
                                    {lb, yl});
        QHash<QString, QTreeWidgetItem *> byCode;
        while (rows.next()) {
            const QString code = rows.value(1).toString().trimmed();
            const QString name = rows.value(2).toString().trimmed();
            QTreeWidgetItem *parent = code.length() > 2 ? byCode.value(code.left(code.length() - 2)) : nullptr;
            auto *node = new QTreeWidgetItem(parent ? parent : top, {name});
            setInfo(node, rows.value(0).toInt(), code, name);
            byCode.insert(code, node);
        }
    }
    TreeView1->expandAll();
    QTreeWidgetItem *first = TreeView1->topLevelItem(0);
    if (first)
        TreeView1->setCurrentItem(first->childCount() ? first->child(0) : first);
    // Needed when the tree has no nodes: nothing becomes current then, and the call with null
    // clears the fields.
    showNode(TreeView1->currentItem());
}

void TfrmYK_CJYLWH::TBtnAddClick()
{
    QTreeWidgetItem *selected = TreeView1->currentItem();
    if (!selected)
        return;
    if (NodeLevel(selected) >= MaxLevel) {
        ShowError(QStringLiteral("层次数目超过6，不能添加！"));
        return;
    }
    QTreeWidgetItem *top = topOf(selected);
    const QString lb = top->data(0, ClassRole).toString();
    const QString parentCode = selected == top ? QString() : selected->data(0, CodeRole).toString();
    QString code;
    try {
        // Every class below the parent counts, its "99" child among them.
        QSqlQuery q = His().exec(
            QStringLiteral("Select max(substr(CJYLBH, ?, 2)::integer) from BM_CJYLBM"
                           " where left(CJYLBH, ?)=coalesce(?, '') and length(CJYLBH)>?"
                           " and LBBH00=?"),
            {int(parentCode.length()) + 1, int(parentCode.length()), parentCode, int(parentCode.length()), lb});
        // The two digits after the parent code are compared as a number. Under 01 with 0101, 0102
        // and 010201 the maximum is 2, and the new code is 0103; with nothing below the parent the
        // maximum is null and the code ends in 01. The query is limited by drug class alone, so
        // first-level numbers run on across its pharmacology classes.
        const int last = q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 0;
        // Two digits give no hundredth class: a 100th sibling would get a code of another level.
        if (last >= 99)
            throw DbError(QString());
        code = parentCode + QStringLiteral("%1").arg(last + 1, 2, 10, QLatin1Char('0'));
    } catch (const DbError &) {
        // A full level ends up here too, through the exception thrown above. Nothing has been
        // added to the tree yet, so there is nothing to take back.
        ShowError(QStringLiteral("    添加失败！   "));
        return;
    }
    m_newLB = lb;
    m_newYL = top->data(0, PharmacologyRole).toString();
    const QString name = QStringLiteral("新药理") + code;
    m_newNode = new QTreeWidgetItem(selected, {name});
    setInfo(m_newNode, QVariant(), code, name);
    selected->setExpanded(true);
    // The mode is still 0 here, so this move makes the tree's signal run showNode, which
    // overwrites the fields. That is why they are filled after it, and why setState(1) comes later
    // still.
    TreeView1->setCurrentItem(m_newNode);
    edtCJYLMC->setText(name);
    edtCJYLBH->setText(code);
    edtPYSM00->clear();
    edtWBSM00->clear();
    // With no name remembered, a save straight after adding finds the proposed name different and
    // draws its initials first.
    m_initialsName.clear();
    m_pyTyped = m_wbTyped = false;
    setState(1);
    edtCJYLMC->setFocus();
    edtCJYLMC->selectAll();
}

void TfrmYK_CJYLWH::TBtnEditClick()
{
    QTreeWidgetItem *selected = TreeView1->currentItem();
    if (!selected || selected->data(0, IsPharmacologyRole).toBool())
        return;
    setState(2);
    edtCJYLMC->setFocus();
}

// Outside browse mode this replaces both initials, cut to 10 characters, even if the user had
// typed them, and so it also drops the typed flags. Initials typed after leaving the name survive
// until the name is left again or saved with a change.
void TfrmYK_CJYLWH::edtCJYLMCExit()
{
    if (EditMode == 0)
        return;
    QString py, wb;
    GetPyWbCode(edtCJYLMC->text(), py, wb);
    edtPYSM00->setText(py.left(10));
    edtWBSM00->setText(wb.left(10));
    m_initialsName = edtCJYLMC->text();
    m_pyTyped = m_wbTyped = false;
}

// Runs two steps, each in its own transaction. If the first fails the second is not tried; if the
// second fails the first stays committed. Neither failure undoes the class that TBtnSaveClick has
// already saved.
void TfrmYK_CJYLWH::recomputeParentFlag(const QString &parentCode, const QString &lb, const QString &yl)
{
    try {
        DbTransaction transaction;
        MarkPharmacologyParent(parentCode, lb, yl, true, His());
        transaction.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("修改FLAG00=0时出错!"), e, QStringLiteral("警告"));
        return;
    }
    try {
        DbTransaction transaction;
        MarkPharmacologyParent(parentCode, lb, yl, false, His());
        transaction.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("修改FLAG00=1时出错!"), e, QStringLiteral("警告"));
    }
}

void TfrmYK_CJYLWH::TBtnSaveClick()
{
    if (EditMode == 0)
        return;
    QTreeWidgetItem *node = EditMode == 1 ? m_newNode : TreeView1->currentItem();
    if (!node)
        return;
    // A save from the tool bar or Alt+S leaves the name field without its exit: the
    // initials follow a name they were not drawn from.
    if (edtCJYLMC->text() != m_initialsName)
        edtCJYLMCExit();
    const QString name = edtCJYLMC->text();
    const QString code = edtCJYLBH->text().trimmed();
    QVariant key = node->data(0, KeyRole);
    const PharmacologyCode typed{code, name, edtPYSM00->text(), edtWBSM00->text(), m_pyTyped, m_wbTyped};
    try {
        DbTransaction transaction;
        // Taken from the node and not from the field, so the parent passed on is the one the class
        // stands under, whatever code the user typed: stored 0103 gives 01, and stored 01 gives an
        // empty parent.
        const QString stored = node->data(0, CodeRole).toString();
        CheckPharmacologyCode(EditMode == 1 ? QVariant() : key, topOf(node)->data(0, ClassRole).toString(),
                              stored.left(stored.length() - 2), code, His());
        if (EditMode == 1)
            key = AddPharmacologyCode(m_newLB, m_newYL, typed, His());
        else
            ChangePharmacologyCode(key.toInt(), typed, His());
        transaction.commit();
    } catch (const StateConflictError &e) {
        // After this or the failure below, the mode and the node stay as they were, so the input
        // can be corrected and saved again.
        ShowWarning(e.message());
        return;
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("保存时失败！") + e.message(), e, QStringLiteral("出错"));
        return;
    }
    node->setText(0, name.trimmed());
    setInfo(node, key, code, name.trimmed());
    // A first-level class such as 05 has only a pharmacology class above it, and so no parent code
    // to pass on.
    if (EditMode == 1 && code.length() > 2)
        recomputeParentFlag(code.left(code.length() - 2), m_newLB, m_newYL);
    m_newNode = nullptr;
    setState(0);
    showNode(node);
}

void TfrmYK_CJYLWH::TBtnCancelClick()
{
    if (EditMode == 1 && m_newNode) {
        QTreeWidgetItem *parent = m_newNode->parent();
        delete m_newNode;
        m_newNode = nullptr;
        QTreeWidgetItem *first = TreeView1->topLevelItem(0);
        if (first && first->childCount())
            TreeView1->setCurrentItem(first->child(0));
        else if (parent)
            TreeView1->setCurrentItem(parent);
    }
    setState(0);
    // Called directly because the moves above happen while EditMode is still 1, when the tree's
    // signal is ignored. After a cancelled change it brings back the stored values.
    showNode(TreeView1->currentItem());
}

void TfrmYK_CJYLWH::TBtnDeleteClick()
{
    QTreeWidgetItem *selected = TreeView1->currentItem();
    if (!selected)
        return;
    if (selected->data(0, IsPharmacologyRole).toBool()) {
        ShowInfo(QStringLiteral("选择的是主药理,不可删除!"));
        return;
    }
    if (!AskYesNo(QStringLiteral("该删除操作将删除该药理及其子药理,是否继续?"), QStringLiteral("询问")))
        return;
    // The branch is named by drug class and code, not by key, because the classes below share this
    // code as their prefix.
    const QString code = selected->data(0, CodeRole).toString();
    try {
        DbTransaction transaction;
        DeletePharmacologyBranch(topOf(selected)->data(0, ClassRole).toString(), code, His());
        transaction.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return;
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("删除数据时出错!*"), e);
        return;
    }
    ShowInfo(QStringLiteral("删除成功!"));
    buildTree();
}

void TfrmYK_CJYLWH::TBtnExitClick()
{
    close();
}
