/*
 * Files drugs under a secondary pharmacology class. The category, pharmacology and state lists
 * narrow a drug grid, and the first two also decide which classes appear in the tree beside it.
 * The user ticks drugs, selects a tree node and saves, and the ticked drugs go to that node's code
 * in one transaction. Nothing is loaded until FormShow runs; it fills the lists in order of
 * dependence and ends in the same refresh that every later filter change uses. While m_loading is
 * set, changes in the lists start no refresh.
 */
#include "catalogue/yk_ypcjyl.h"

#include "catalogue/pharmacologytree.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Guesses the category position from characters in the store's name. The order of the tests
// matters: 中成药库 contains both 成 and 中 and must give 1, so 成 is tested before 中. A name with none
// of the characters gives 0.
int storeCategoryIndex(const QString &storeName)
{
    if (storeName.contains(QStringLiteral("西")))
        return 0;
    if (storeName.contains(QStringLiteral("成")))
        return 1;
    if (storeName.contains(QStringLiteral("草")) || storeName.contains(QStringLiteral("中")))
        return 2;
    return 0;
}

TExpandComboBox *addList(QWidget *form, QHBoxLayout *bar, const char *name, const QString &caption)
{
    bar->addWidget(new QLabel(caption, form));
    auto *box = new TExpandComboBox(form);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(120);
    bar->addWidget(box);
    return box;
}

// Expects the code in the first column and the name in the second. Refilling can signal a change
// of index before the new codes are set, so callers hold m_loading meanwhile.
void fillChoiceList(TExpandComboBox *box, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    QStringList names, codes;
    while (q.next()) {
        codes << q.value(0).toString().trimmed();
        names << q.value(1).toString().trimmed();
    }
    box->clear();
    box->addItems(names);
    box->SetValues(codes);
}

} // namespace

// Builds a tree from flat codes by taking one code as the parent of those that begin with it. The
// codes need no fixed length per level, and a missing level is simply skipped: A0101 hangs under A
// when there is no A01. The tree and the code list are both emptied first.
void BuildCodePrefixTree(QTreeWidget *tree, const QList<std::pair<QString, QString>> &rows, QStringList &codes,
                         bool exactCase, bool withCode, const QString &rootText, const QString &rootCode)
{
    tree->clear();
    codes.clear();
    struct Entry {
        QString code;
        QString name;
    };
    // Unless exactCase is set, codes are raised to upper case before sorting, so "a01" still finds
    // its parent "A". The nodes and the code list then hold the upper-case form.
    QList<Entry> entries;
    for (const auto &[code, name] : rows)
        entries.append({exactCase ? code : code.toUpper(), name});
    // Sorted as "code#name&&code" texts, so that a code comes before the codes that begin with it.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // '#' sorts before digits and letters, which puts "A#" ahead of "A01#".
        return a.code + QLatin1Char('#') + a.name + QStringLiteral("&&") + a.code <
               b.code + QLatin1Char('#') + b.name + QStringLiteral("&&") + b.code;
    });
    // The optional root is not put on the stack, so its code takes no part in the prefix test; it
    // just receives the nodes that have no parent.
    QTreeWidgetItem *root = nullptr;
    if (!rootText.isEmpty()) {
        root = new QTreeWidgetItem(tree, {rootText});
        root->setData(0, Qt::UserRole, rootCode);
    }
    constexpr int MaxLevels = 20;
    QList<QTreeWidgetItem *> stack;
    for (const Entry &e : entries) {
        // The stack holds the path to the last node, and what is not a prefix of the new code is
        // taken off. For A, A01, A0101, A02, B: A0101 goes under A01, A02 drops A0101 and A01 and
        // lands under A, and B empties the stack and starts at the top. A repeated code becomes a
        // child of its first occurrence, since a text begins with itself.
        while (!stack.isEmpty() && !e.code.startsWith(stack.last()->data(0, Qt::UserRole).toString()))
            stack.removeLast();
        const QString text = withCode ? e.name + QStringLiteral("&&") + e.code : e.name;
        QTreeWidgetItem *node = nullptr;
        if (stack.isEmpty())
            node = root ? new QTreeWidgetItem(root, {text}) : new QTreeWidgetItem(tree, {text});
        else
            node = new QTreeWidgetItem(stack.last(), {text});
        node->setData(0, Qt::UserRole, e.code);
        // Beyond 20 levels the oldest ancestor is dropped from the path. The direct parent is the
        // last entry, so nesting goes on as before.
        if (stack.size() >= MaxLevels)
            stack.removeFirst();
        stack.append(node);
        // The list follows the sorted order, which is also the order of the nodes from top to
        // bottom; the root is not in it.
        codes << e.code;
    }
    tree->expandAll();
}

TfrmYK_YPCJYL::TfrmYK_YPCJYL(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPCJYL"));
    setWindowTitle(QStringLiteral("药品次级分类维护"));
    // Closing the form, as TBtnExitClick does, also destroys it, so a pointer to it must not be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filters = new QHBoxLayout;
    ECmb_YPLB = addList(this, filters, "ECmb_YPLB", QStringLiteral("类别"));
    ECmb_YPYL = addList(this, filters, "ECmb_YPYL", QStringLiteral("药理"));
    ECmb_YPZT = addList(this, filters, "ECmb_YPZT", QStringLiteral("状态"));
    // The order counts as well as the codes: openDrugs goes by the position, where 1 means 停用.
    ECmb_YPZT->addItems({QStringLiteral("正常"), QStringLiteral("停用")});
    ECmb_YPZT->SetValues({QStringLiteral("0"), QStringLiteral("1")});
    filters->addStretch(1);
    layout->addLayout(filters);

    fcTreeViewBZFL = new QTreeWidget(this);
    fcTreeViewBZFL->setObjectName(QStringLiteral("fcTreeViewBZFL"));
    fcTreeViewBZFL->setHeaderHidden(true);
    Query1 = new YkQuery(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(Query1);
    const QList<std::pair<const char *, const char *>> columns = {
        {"XZFLAG", "选择"},   {"CJYLMC", "次级药理"}, {"YPBM00", "药品编码"}, {"YPMC00", "药品名称"},
        {"YPTYM0", "通用名"}, {"YPGG00", "规格"},     {"KCDW00", "单位"},     {"LSJ000", "零售价"}};
    for (const auto &[field, title] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 90);
    // The tick is kept in the row as "1" or "0". openDrugs delivers "0" for each drug and
    // TBtnSaveClick collects the rows with "1"; the other columns are read-only.
    DBGridEh1->column(0).Checkboxes = true;
    DBGridEh1->column(0).KeyList = {QStringLiteral("1"), QStringLiteral("0")};
    DBGridEh1->column(0).Width = 30;
    for (int c = 1; c < DBGridEh1->columnCount(); ++c)
        DBGridEh1->column(c).ReadOnly = true;
    DBGridEh1->columnsChanged();
    DBGridEh1->AllowInsert = DBGridEh1->AllowDelete = DBGridEh1->AllowAppend = false;
    auto *splitter = new QSplitter(this);
    splitter->addWidget(fcTreeViewBZFL);
    splitter->addWidget(DBGridEh1);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);

    ConnectHandler(TBtnSave, this, &TfrmYK_YPCJYL::TBtnSaveClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YPCJYL::TBtnRefreshClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_YPCJYL::TBtnExitClick);
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { ECmb_YPLBChange(); });
    });
    for (TExpandComboBox *box : {ECmb_YPYL, ECmb_YPZT})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                RunHandler([this] { TBtnRefreshClick(); });
        });
}

void TfrmYK_YPCJYL::FirstShown()
{
    FormShow();
}

// The category is chosen before fillPharmacology runs, because that list depends on it. The flag
// keeps these steps quiet, so the tree and the grid are loaded once, at the end.
void TfrmYK_YPCJYL::FormShow()
{
    m_loading = true;
    fillChoiceList(ECmb_YPLB, QStringLiteral("SELECT LBBH00, LBMC00 FROM BM_YPLB00 ORDER BY LBBH00"), {});
    const int index = storeCategoryIndex(SessionDeptName);
    ECmb_YPLB->SetItemIndex(index < ECmb_YPLB->count() ? index : 0);
    fillPharmacology();
    ECmb_YPZT->SetItemIndex(0);
    m_loading = false;
    TBtnRefreshClick();
}

void TfrmYK_YPCJYL::fillPharmacology()
{
    fillChoiceList(ECmb_YPYL, QStringLiteral("SELECT YLBH00, YLMC00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
                   {ECmb_YPLB->count() ? ECmb_YPLB->CurrentValue() : QString()});
    ECmb_YPYL->SetItemIndex(0);
}

// Replacing the pharmacology list would itself set off a refresh, so it is done under the flag and
// followed by a single one.
void TfrmYK_YPCJYL::ECmb_YPLBChange()
{
    m_loading = true;
    fillPharmacology();
    m_loading = false;
    TBtnRefreshClick();
}

// Class codes are matched by prefix against both filters. BuildCodePrefixTree sorts the rows again
// by code and name, so the order by LSH000 matters only between rows it finds equal. Rebuilding
// removes the nodes, and with them the user's selection.
void TfrmYK_YPCJYL::buildTree()
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT CJYLBH,CJYLMC FROM BM_CJYLBM WHERE LBBH00 like ?||'%'"
                                            " AND YLBH00 like ?||'%' ORDER BY LSH000"),
                             {ECmb_YPLB->CurrentValue(), ECmb_YPYL->count() ? ECmb_YPYL->CurrentValue() : QString()});
    QList<std::pair<QString, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    BuildCodePrefixTree(fcTreeViewBZFL, rows, TreeCodes);
}

// Lists the drugs of the chosen category and pharmacology, with the class each is filed under
// looked up through CYLLSH. Position 1 of the state list asks for drugs with a TZRQ00, any other
// for those without. Each row starts unticked, so reopening drops ticks that were not saved.
void TfrmYK_YPCJYL::openDrugs()
{
    Query1->Close();
    Query1->SQL = {QStringLiteral("select A.*,'0' XZFLAG,"),
                   QStringLiteral("(select CJYLMC from BM_CJYLBM B where A.CYLLSH=B.LSH000) CJYLMC"),
                   QStringLiteral(" from BM_YD0000 A"),
                   QStringLiteral(" WHERE A.LBBH00 like ?||'%'"),
                   QStringLiteral(" AND A.YLBH00 like ?||'%'"),
                   ECmb_YPZT->ItemIndex() == 1 ? QStringLiteral(" and TZRQ00 IS NOT NULL")
                                               : QStringLiteral(" and TZRQ00 IS NULL"),
                   QStringLiteral(" order by A.YPBM00 ")};
    Query1->Params = {ECmb_YPLB->CurrentValue(), ECmb_YPYL->count() ? ECmb_YPYL->CurrentValue() : QString()};
    Query1->Open();
    if (!Query1->IsEmpty())
        Query1->SetRecNo(0);
}

void TfrmYK_YPCJYL::TBtnRefreshClick()
{
    buildTree();
    openDrugs();
}

void TfrmYK_YPCJYL::TBtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    // Without a selected node there is no class to file under, and the method ends without a
    // message.
    QTreeWidgetItem *node = fcTreeViewBZFL->currentItem();
    if (!node)
        return;
    QStringList drugs;
    for (int row = 0; row < Query1->RecordCount(); ++row)
        if (Query1->Value(row, QStringLiteral("XZFLAG")).toString() == QStringLiteral("1"))
            drugs << Query1->Value(row, QStringLiteral("YPNM00")).toString().trimmed();
    try {
        // An empty selection is thrown as a DbError so that it ends in the same failure message as
        // a refused write, before a transaction is opened.
        if (drugs.isEmpty())
            throw DbError(QString());
        DbTransaction transaction;
        FileDrugsUnderPharmacology(ECmb_YPLB->CurrentValue(),
                                   ECmb_YPYL->count() ? ECmb_YPYL->CurrentValue() : QString(),
                                   node->data(0, Qt::UserRole).toString(), drugs, His());
        transaction.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("保存时失败！") + e.message(), e, QStringLiteral("出错"));
        return;
    }
    ShowInfo(QStringLiteral("保存成功!"));
    // Only the drugs are read again, which clears the ticks and shows the new class names. The
    // tree is left alone, so its node stays selected for the next batch.
    openDrugs();
}

void TfrmYK_YPCJYL::TBtnExitClick()
{
    close();
}
