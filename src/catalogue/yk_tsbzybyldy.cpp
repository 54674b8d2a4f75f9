/*
 * Maintains which insurance pharmacology classes are granted to each special disease of an
 * insurance centre. Choosing a centre loads its diseases, and the current disease builds a tree
 * whose ticks show the stored grants. In edit mode clicks change only the ticks; saving compares
 * them with the counts remembered when the tree was built, writes the differences and builds the
 * tree again. m_opening silences the selection signals while the code itself fills the centre box
 * or the disease list.
 */
#include "catalogue/yk_tsbzybyldy.h"

#include "catalogue/diseasepharmacology.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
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

namespace {

// Each class item carries its id and the number of grants found when the tree was built. That
// number is the baseline for saving, so clicks must not alter it.
constexpr int ItemIdRole = Qt::UserRole + 1;
constexpr int GrantedRole = Qt::UserRole + 2;

// Gives the item and all its descendants the same state, whatever they had before.
void setBranch(QTreeWidgetItem *item, Qt::CheckState state)
{
    item->setCheckState(0, state);
    for (int i = 0; i < item->childCount(); ++i)
        setBranch(item->child(i), state);
}

} // namespace

TFrmYK_TSBZYBYLDY::TFrmYK_TSBZYBYLDY(QWidget *parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("FrmYK_TSBZYBYLDY"));
    setWindowTitle(QStringLiteral("特殊病种医保药理对应"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    BtnAdd = AddToolButton(this, bar, QStringLiteral("BtnAdd"), QStringLiteral("增加及修改(&A)"));
    BtnDelete = AddToolButton(this, bar, QStringLiteral("BtnDelete"), QStringLiteral("删除(&D)"));
    BtnCancel = AddToolButton(this, bar, QStringLiteral("BtnCancel"), QStringLiteral("取消(&C)"));
    BtnSave = AddToolButton(this, bar, QStringLiteral("BtnSave"), QStringLiteral("保存(&S)"));
    BtnSync = AddToolButton(this, bar, QStringLiteral("BtnSync"), QStringLiteral("同步其它医疗机构(&E)"));
    BtnFilter = AddToolButton(this, bar, QStringLiteral("BtnFilter"), QStringLiteral("过滤(&F)"));
    BtnRefresh = AddToolButton(this, bar, QStringLiteral("BtnRefresh"), QStringLiteral("刷新(&R)"));
    BtnExit = AddToolButton(this, bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    BtnDelete->setVisible(false);
    BtnFilter->setVisible(false);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("医保机构"), this));
    CmbYBZX = new TExpandComboBox(this);
    CmbYBZX->setObjectName(QStringLiteral("CmbYBZX"));
    CmbYBZX->setMinimumWidth(160);
    bar->addWidget(CmbYBZX);
    bar->addStretch(1);
    layout->addLayout(bar);

    QueryTSBZ = new YkQuery(this);
    QueryTSBZ->setObjectName(QStringLiteral("QueryTSBZ"));
    DBGridTSBZ = new YkGrid(this);
    DBGridTSBZ->setObjectName(QStringLiteral("DBGridTSBZ"));
    DBGridTSBZ->setDataSet(QueryTSBZ);
    DBGridTSBZ->addColumn(QStringLiteral("BH0000"), QStringLiteral("特殊病种码"), 100);
    DBGridTSBZ->addColumn(QStringLiteral("TSBZMC"), QStringLiteral("特殊病种名称"), 200);
    DBGridTSBZ->addColumn(QStringLiteral("YBZXMC"), QStringLiteral("医保中心"), 140);
    DBGridTSBZ->setFooterRowCount(1);
    YkGridFooter count;
    count.kind = YkGridFooter::Count;
    DBGridTSBZ->column(0).Footers = {count};
    DBGridTSBZ->columnsChanged();
    DBGridTSBZ->setReadOnly(true);
    DBGridTSBZ->AllowInsert = DBGridTSBZ->AllowDelete = DBGridTSBZ->AllowAppend = false;

    auto *treeBox = new QWidget(this);
    auto *treeLayout = new QVBoxLayout(treeBox);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(new QLabel(QStringLiteral("特殊病种对应的医保药理"), treeBox));
    TreeViewYBYL = new QTreeWidget(treeBox);
    TreeViewYBYL->setObjectName(QStringLiteral("TreeViewYBYL"));
    TreeViewYBYL->setHeaderHidden(true);
    // Branches cannot be folded by the user; buildTree opens them all, so every tick stays in
    // reach.
    TreeViewYBYL->setItemsExpandable(false);
    TreeViewYBYL->setStyleSheet(QStringLiteral("QTreeWidget::item:selected { background: #C6E2FF; color: black; }"));
    treeLayout->addWidget(TreeViewYBYL);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(DBGridTSBZ);
    splitter->addWidget(treeBox);
    layout->addWidget(splitter, 1);

    // Without the flag, opening the list would build the tree for rows that are current only in
    // passing, and BtnRefreshClick would then build it again.
    connect(QueryTSBZ, &YkQuery::currentChanged, this, [this] {
        if (!m_opening)
            RunHandler([this] { buildTree(); });
    });
    connect(CmbYBZX, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_opening)
            RunHandler([this] { BtnRefreshClick(); });
    });
    connect(TreeViewYBYL, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { RunHandler([this, item] { TreeNodeClick(item); }); });
    ConnectHandler(BtnAdd, this, &TFrmYK_TSBZYBYLDY::BtnAddClick);
    ConnectHandler(BtnCancel, this, &TFrmYK_TSBZYBYLDY::BtnCancelClick);
    ConnectHandler(BtnSave, this, &TFrmYK_TSBZYBYLDY::BtnSaveClick);
    ConnectHandler(BtnSync, this, &TFrmYK_TSBZYBYLDY::BtnSyncClick);
    ConnectHandler(BtnRefresh, this, &TFrmYK_TSBZYBYLDY::BtnRefreshClick);
    ConnectHandler(BtnExit, this, &TFrmYK_TSBZYBYLDY::BtnExitClick);

    // Sets the buttons before anything is loaded, so they are right even if the first query fails.
    setEditing(false);
    RunHandler([this] {
        fillCentres();
        // With no centre there is nothing to ask for, and the disease list stays unopened.
        if (CmbYBZX->count() > 0)
            BtnRefreshClick();
    });
}

// Gives the centre's code, not the name shown; the two are paired in fillCentres.
QString TFrmYK_TSBZYBYLDY::centre() const
{
    return CmbYBZX->CurrentValue();
}

void TFrmYK_TSBZYBYLDY::fillCentres()
{
    // Takes the rows whose category is its own centre, leaving out "0". Names and codes are read
    // in the same loop, so equal positions belong together.
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT trim(YBLB00), trim(YBMC00) FROM IC_YBBRLB "
                                            "WHERE YBLB00=YBZXLB AND YBLB00<>'0' ORDER BY 1"));
    QStringList names, codes;
    while (q.next()) {
        codes << q.value(0).toString();
        names << q.value(1).toString();
    }
    // Choosing the first entry would otherwise trigger a refresh through the index signal, and the
    // constructor would then load the same list a second time.
    m_opening = true;
    CmbYBZX->clear();
    CmbYBZX->addItems(names);
    CmbYBZX->SetValues(codes);
    CmbYBZX->SetItemIndex(codes.isEmpty() ? -1 : 0);
    m_opening = false;
}

// Switches between viewing and editing. Adding, synchronising, refreshing and leaving are blocked
// while ticks are being changed, and saving is possible only then. Cancel stays enabled in both
// states.
void TFrmYK_TSBZYBYLDY::setEditing(bool editing)
{
    Editing = editing;
    for (QToolButton *b : {BtnAdd, BtnSync, BtnRefresh, BtnExit})
        b->setEnabled(!editing);
    BtnSave->setEnabled(editing);
    BtnCancel->setEnabled(true);
}

void TFrmYK_TSBZYBYLDY::BtnRefreshClick()
{
    m_opening = true;
    QueryTSBZ->SQL = {QStringLiteral("SELECT * FROM VW_YK_TSBZ00 WHERE YBZXLB=? ORDER BY BH0000, YBZXLB")};
    QueryTSBZ->Params = {centre()};
    try {
        QueryTSBZ->Open();
        if (QueryTSBZ->RecordCount() > 0)
            QueryTSBZ->SetRecNo(0);
    } catch (...) {
        // The flag must be reset on failure too, or later changes of disease or centre would no
        // longer be noticed. The error itself goes on to the caller.
        m_opening = false;
        throw;
    }
    m_opening = false;
    // Called directly, as the signal was silenced during loading; the tree is thus built once for
    // the first disease.
    buildTree();
    ClearGridFilter(DBGridTSBZ);
    setEditing(false);
}

// Rebuilds the tree from the database for the current disease, discarding ticks that were not
// saved.
void TFrmYK_TSBZYBYLDY::buildTree()
{
    TreeViewYBYL->clear();
    const QString disease = QueryTSBZ->FieldValue(QStringLiteral("BH0000")).toString();
    const QString diseaseCentre = QueryTSBZ->FieldValue(QStringLiteral("YBZXLB")).toString();
    auto *root = new QTreeWidgetItem(TreeViewYBYL, {QStringLiteral("全部")});
    root->setData(0, ItemIdRole, 0);
    root->setForeground(0, Qt::blue);
    // Seeding the map with 0 hangs classes whose FLID00 is 0, or null, under the root.
    QHash<int, QTreeWidgetItem *> byId{{0, root}};
    // XZBZ00 counts the grants of each class for this disease and centre. The sort order must
    // deliver a parent before its children, since the loop finds parents only among the items
    // already made.
    QSqlQuery q = His().exec(
        QStringLiteral("SELECT a.YLID00, a.FLID00, a.YLMC00, a.BZ0000, "
                       "(SELECT count(*) FROM BM_TSBZYL WHERE BH0000=? AND YBZXLB=? AND YLID00=a.YLID00) AS XZBZ00, "
                       "SF_YK_GETYPCCSM(a.YLID00) AS CCSM00 FROM BM_YBYLZD a WHERE YXBZ00='1' "
                       "ORDER BY CC0000, PXH000, YLID00"),
        {disease, diseaseCentre});
    while (q.next()) {
        QString text = q.value("CCSM00").toString() + q.value("YLMC00").toString();
        const QString remark = q.value("BZ0000").toString();
        // Caption is code, name and, if not blank, the remark: "A1", "X" and "y" give "A1X,y".
        if (!remark.trimmed().isEmpty())
            text += QLatin1Char(',') + remark;
        QTreeWidgetItem *parent = byId.value(q.value("FLID00").toInt());
        // A class whose parent has not been met becomes a top-level item: with FLID00 12, it goes
        // under class 12 only if that was read earlier.
        auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(TreeViewYBYL, {text});
        // The full count is kept, not just yes or no, because saving treats one grant and several
        // differently.
        const int granted = q.value("XZBZ00").toInt();
        item->setData(0, ItemIdRole, q.value("YLID00").toInt());
        item->setData(0, GrantedRole, granted);
        item->setCheckState(0, granted > 0 ? Qt::Checked : Qt::Unchecked);
        byId.insert(q.value("YLID00").toInt(), item);
    }
    TreeViewYBYL->expandAll();
    TreeViewYBYL->setCurrentItem(root);
}

// Searches the tree from top to bottom for a class id. Items without a parent are passed over, so
// the root is not returned for id 0; the result is null if nothing matches.
QTreeWidgetItem *TFrmYK_TSBZYBYLDY::NodeOf(int classId) const
{
    for (QTreeWidgetItemIterator it(TreeViewYBYL); *it; ++it)
        if ((*it)->data(0, ItemIdRole).toInt() == classId && (*it)->parent() != nullptr)
            return *it;
    return nullptr;
}

void TFrmYK_TSBZYBYLDY::TreeNodeClick(QTreeWidgetItem *item)
{
    // Ticks change only in edit mode, and top-level items, the root among them, do not react.
    if (!Editing || !item || !item->parent())
        return;
    // The clicked item decides for its whole branch: if it is unticked and two of its three
    // children are ticked, all four end up ticked. Items above it are left as they are.
    setBranch(item, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Nothing is written here; the same mode serves for granting and withdrawing.
void TFrmYK_TSBZYBYLDY::BtnAddClick()
{
    setEditing(true);
}

void TFrmYK_TSBZYBYLDY::BtnCancelClick()
{
    setEditing(false);
    // Reading the stored grants again is what undoes the ticks.
    buildTree();
}

void TFrmYK_TSBZYBYLDY::BtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    if (QueryTSBZ->IsEmpty())
        return;
    const QString disease = QueryTSBZ->FieldValue(QStringLiteral("BH0000")).toString();
    const QString diseaseCentre = QueryTSBZ->FieldValue(QStringLiteral("YBZXLB")).toString();
    for (QTreeWidgetItemIterator it(TreeViewYBYL); *it; ++it) {
        QTreeWidgetItem *item = *it;
        // Skips only the "全部" root, which stands for no class.
        if (!item->parent() && item->data(0, ItemIdRole).toInt() == 0)
            continue;
        // Tick and baseline together choose the action. Ticked with count 0 gives "1", a new
        // grant; unticked with count 1 gives "2", a withdrawal. Ticked with 1 and unticked with 0
        // are unchanged and send nothing, and unticked with 2 is passed over as well.
        const int granted = item->data(0, GrantedRole).toInt();
        const bool ticked = item->checkState(0) == Qt::Checked;
        QString kind;
        // Only the plain cases: a class granted twice is left as it is.
        if (ticked && granted == 0)
            kind = QStringLiteral("1");
        else if (!ticked && granted == 1)
            kind = QStringLiteral("2");
        if (kind.isEmpty())
            continue;
        // Each class has its own transaction, so one failure is reported and the loop goes on,
        // while the classes committed before it stay saved.
        try {
            DbTransaction tx;
            GrantDiseaseClass(disease, item->data(0, ItemIdRole).toInt(), diseaseCentre, kind, His());
            tx.commit();
        } catch (const DbError &e) {
            ShowErrorDetail(QStringLiteral("操作失败"), e.message(), e.detail());
        }
    }
    setEditing(false);
    // Shows what the database now holds: a class that failed or was passed over returns to its
    // stored tick, and the remembered counts are renewed for the next edit.
    buildTree();
}

// The chosen centre is the source of the copy. The whole copy is one transaction, committed only
// if it runs through, unlike saving, which commits class by class.
void TFrmYK_TSBZYBYLDY::BtnSyncClick()
{
    const QString c = centre();
    if (c.isEmpty())
        return;
    try {
        DbTransaction tx;
        CopyDiseaseClassesFromCentre(c, His());
        tx.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(windowTitle(), e.message(), e.detail());
    }
}

void TFrmYK_TSBZYBYLDY::BtnExitClick()
{
    close();
}
