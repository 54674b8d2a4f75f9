/*
 * Puts drugs into the classes of a tree and takes them out again, with the members of the selected
 * class in one grid and the drugs that can be added in the other. Changes of class, filter or mode
 * end in BtnRefreshClick, which reloads both grids through openMembers and openCandidates. putIn
 * and takeOut write the changes and then refresh the same way. While code fills the lists or the
 * tree, m_loading is set so that their signals do not start refreshes. The mode, by variety or by
 * single drug, decides which candidates are read and what is stored.
 */
#include "catalogue/cp_ypfl00.h"

#include "catalogue/classtreeeditor.h"
#include "catalogue/pathwayclasses.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridcolumns.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString AllItem = QStringLiteral("<全部>");
// Both roles sit on column 0 of a tree item: the class id, and the text of child ids that
// openMembers searches.
constexpr int IdRole = Qt::UserRole + 1;
constexpr int ChildrenRole = Qt::UserRole + 2;

// Expects the code in the first result column and the name in the second. The leading entry for
// all items has an empty code, which turns the LIKE patterns in openCandidates into a bare '%'.
// The box ends on that entry, and its change signal may fire, so callers set m_loading first.
void fillList(TExpandComboBox *box, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(sql, params);
    QStringList names{AllItem}, codes{QString()};
    while (q.next()) {
        codes << q.value(0).toString().trimmed();
        names << q.value(1).toString().trimmed();
    }
    box->clear();
    box->addItems(names);
    box->SetValues(codes);
    box->SetItemIndex(0);
}

// The tick box, then the drug.
const GridColumnDef ClassDrugColumns[] = {
    {"XZBZ00", "全选", 40},
    {"YPMC00", "名称", 180},
    {"YPBM00", "编码", 90},
    {"YPGG00", "药品规格", 110},
};

// YPNM00 is listed with no width because chosenDrug reads it from the picked row, though the user
// has no need to see it.
const LookupColumnDef ClassDrugLookup[] = {
    {"YPMC00", "名称", 180}, {"YPGG00", "规格", 100}, {"YPBM00", "编码", 80},       {"PYSM00", "拼音首码", 70},
    {"LSJ000", "单价", 70},  {"SFPSYY", "皮试", 40},  {"YPNM00", "内码", 0, false},
};

// Builds either of the two grids, which share their columns, so tickedRows and TickTitleClick can
// work on both.
YkGrid *drugGrid(QWidget *form, YkQuery *query, const QString &name)
{
    auto *grid = new YkGrid(form);
    grid->setObjectName(name);
    grid->setDataSet(query);
    AddGridColumns(grid, ClassDrugColumns);
    grid->column(0).Checkboxes = true;
    grid->column(0).KeyList = {QStringLiteral("1"), QStringLiteral("0")};
    // Only the tick box in column 0 can be changed. The bound 4 is the length of ClassDrugColumns,
    // so a column added there needs this loop extended too.
    for (int c = 1; c < 4; ++c)
        grid->column(c).ReadOnly = true;
    grid->columnsChanged();
    grid->AllowInsert = grid->AllowDelete = grid->AllowAppend = false;
    return grid;
}

// Returns row numbers in ascending order. They are valid only until the query is reopened, so they
// must be used before the next refresh.
QList<int> tickedRows(const YkQuery *q)
{
    QList<int> rows;
    for (int r = 0; r < q->RecordCount(); ++r)
        if (q->Value(r, QStringLiteral("XZBZ00")).toString() == QStringLiteral("1"))
            rows << r;
    return rows;
}

} // namespace

TFrmCP_YPFL00::TFrmCP_YPFL00(QWidget *parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("FrmCP_YPFL00"));
    setWindowTitle(QStringLiteral("药品分类维护"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    BtnFLWH = AddToolButton(this, bar, QStringLiteral("BtnFLWH"), QStringLiteral("分类维护"));
    for (const char *hidden : {"分类修改", "分类保存", "删除", "分类取消", "保存(&S)"})
        AddToolButton(this, bar, QString(), QString::fromUtf8(hidden))->setVisible(false);
    BtnRefresh = AddToolButton(this, bar, QStringLiteral("BtnRefresh"), QStringLiteral("刷新(&R)"));
    BtnFilter = AddToolButton(this, bar, QStringLiteral("BtnFilter"), QStringLiteral("明细过滤(&F)"));
    BtnExit = AddToolButton(this, bar, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    bar->addSpacing(12);
    RbPZ = new QRadioButton(QStringLiteral("按品种"), this);
    RbPZ->setObjectName(QStringLiteral("RbPZ"));
    RbMX = new QRadioButton(QStringLiteral("按药品明细"), this);
    RbMX->setObjectName(QStringLiteral("RbMX"));
    // Set before the signals are connected, so the form starts in single-drug mode without running
    // ModeChange.
    RbMX->setChecked(true);
    bar->addWidget(RbPZ);
    bar->addWidget(RbMX);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filters = new QHBoxLayout;
    auto addList = [this, filters](const QString &name, const QString &caption) {
        filters->addWidget(new QLabel(caption, this));
        auto *box = new TExpandComboBox(this);
        box->setObjectName(name);
        box->setMinimumWidth(110);
        filters->addWidget(box);
        return box;
    };
    ExpComYFBM_FBYX_YF = addList(QStringLiteral("ExpComYFBM_FBYX_YF"), QStringLiteral("药房"));
    ECmb_YPLB = addList(QStringLiteral("ECmb_YPLB"), QStringLiteral("类别"));
    ECmb_YPYL = addList(QStringLiteral("ECmb_YPYL"), QStringLiteral("药理"));
    ECmb_YPJX = addList(QStringLiteral("ECmb_YPJX"), QStringLiteral("剂型"));
    filters->addWidget(new QLabel(QStringLiteral("名称"), this));
    InpEdtXcy_F = new TInputEditBDE(this);
    InpEdtXcy_F->setObjectName(QStringLiteral("InpEdtXcy_F"));
    TQueryOption option = LookupOption(QStringLiteral("vw_zs_yd0000_YBM"), LookupColumns(ClassDrugLookup),
                                       QStringLiteral("YPBM00"), QStringLiteral("YPMC00"));
    option.FilterStr = QStringLiteral("lbbh00 in ('0','1','3')");
    InpEdtXcy_F->setQueryOption(option);
    InpEdtXcy_F->setDataBaseName(QStringLiteral("HIS_DB"));
    filters->addWidget(InpEdtXcy_F);
    BtnRefreshYD = new QPushButton(QStringLiteral("刷新"), this);
    BtnRefreshYD->setObjectName(QStringLiteral("BtnRefreshYD"));
    BtnFilterYD = new QPushButton(QStringLiteral("过滤"), this);
    BtnFilterYD->setObjectName(QStringLiteral("BtnFilterYD"));
    CbDFL = new QCheckBox(QStringLiteral("添加多个分类"), this);
    CbDFL->setObjectName(QStringLiteral("CbDFL"));
    filters->addWidget(BtnRefreshYD);
    filters->addWidget(BtnFilterYD);
    filters->addWidget(CbDFL);
    filters->addStretch(1);
    layout->addLayout(filters);

    auto *body = new QHBoxLayout;
    TreeViewZDYFL = new QTreeWidget(this);
    TreeViewZDYFL->setObjectName(QStringLiteral("TreeViewZDYFL"));
    TreeViewZDYFL->setHeaderHidden(true);
    // The user cannot fold branches, so the tree stays as buildTree expanded it.
    TreeViewZDYFL->setItemsExpandable(false);
    TreeViewZDYFL->setStyleSheet(QStringLiteral("QTreeWidget::item:selected { background: #C6E2FF; color: black; }"));
    body->addWidget(TreeViewZDYFL, 1);
    QueryFLMX = new YkQuery(this);
    QueryFLMX->setObjectName(QStringLiteral("QueryFLMX"));
    DBGridFLMX = drugGrid(this, QueryFLMX, QStringLiteral("DBGridFLMX"));
    auto *members = new QVBoxLayout;
    members->addWidget(new QLabel(QStringLiteral("分类明细"), this));
    members->addWidget(DBGridFLMX);
    body->addLayout(members, 2);
    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    auto addMove = [this, moves](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setFixedWidth(40);
        moves->addWidget(b);
        return b;
    };
    BtnIn = addMove(QStringLiteral("BtnIn"), QStringLiteral("<"));
    BtnInAll = addMove(QStringLiteral("BtnInAll"), QStringLiteral("<<"));
    BtnOut = addMove(QStringLiteral("BtnOut"), QStringLiteral(">"));
    BtnOutAll = addMove(QStringLiteral("BtnOutAll"), QStringLiteral(">>"));
    moves->addStretch(1);
    body->addLayout(moves);
    QueryYD = new YkQuery(this);
    QueryYD->setObjectName(QStringLiteral("QueryYD"));
    DBGridYD = drugGrid(this, QueryYD, QStringLiteral("DBGridYD"));
    auto *candidates = new QVBoxLayout;
    candidates->addWidget(new QLabel(QStringLiteral("药品字典"), this));
    candidates->addWidget(DBGridYD);
    body->addLayout(candidates, 2);
    layout->addLayout(body, 1);

    // Shared by the controls that need nothing but a reload. The flag is tested when the signal
    // arrives, so the lists can be filled by code at any time without a query for each change.
    auto refreshOn = [this] {
        if (!m_loading)
            RunHandler([this] { BtnRefreshClick(); });
    };
    connect(TreeViewZDYFL, &QTreeWidget::currentItemChanged, this, refreshOn);
    connect(ECmb_YPYL, &QComboBox::currentIndexChanged, this, refreshOn);
    connect(ECmb_YPJX, &QComboBox::currentIndexChanged, this, refreshOn);
    connect(ExpComYFBM_FBYX_YF, &QComboBox::currentIndexChanged, this, refreshOn);
    connect(CbDFL, &QCheckBox::toggled, this, refreshOn);
    // The category has its own handler because the two lists that depend on it must be refilled
    // before the grids are read.
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CategoryChange(); });
    });
    // Typing alone does not query; the name takes effect on Enter.
    connect(InpEdtXcy_F, &TInputEditBDE::KeyDown, this, [this, refreshOn](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            refreshOn();
    });
    // The two radio buttons exclude each other, so listening to one of them reports each switch
    // once, in either direction.
    connect(RbPZ, &QRadioButton::toggled, this, [this] {
        if (!m_loading)
            RunHandler([this] { ModeChange(); });
    });
    for (YkGrid *grid : {DBGridFLMX, DBGridYD}) {
        connect(grid, &YkGrid::titleClick, this, [this, grid](int column) {
            if (column == 0)
                TickTitleClick(grid);
        });
        // A double click moves one drug to the other side, and the grid it came from decides the
        // direction. The click handlers work on the query's current row, not on the row number
        // passed here.
        connect(grid, &YkGrid::cellDblClick, this, [this, grid](int row, int) {
            if (row < 0)
                return;
            RunHandler([this, grid] { grid == DBGridYD ? BtnInClick() : BtnOutClick(); });
        });
    }
    ConnectHandler(BtnFLWH, this, &TFrmCP_YPFL00::BtnFLWHClick);
    ConnectHandler(BtnRefresh, this, &TFrmCP_YPFL00::BtnRefreshClick);
    ConnectHandler(BtnFilter, this, &TFrmCP_YPFL00::BtnFilterClick);
    ConnectHandler(BtnExit, this, &TFrmCP_YPFL00::BtnExitClick);
    ConnectHandler(BtnRefreshYD, this, &TFrmCP_YPFL00::BtnRefreshClick);
    ConnectHandler(BtnFilterYD, this, &TFrmCP_YPFL00::BtnFilterYDClick);
    ConnectHandler(BtnIn, this, &TFrmCP_YPFL00::BtnInClick);
    ConnectHandler(BtnInAll, this, &TFrmCP_YPFL00::BtnInAllClick);
    ConnectHandler(BtnOut, this, &TFrmCP_YPFL00::BtnOutClick);
    ConnectHandler(BtnOutAll, this, &TFrmCP_YPFL00::BtnOutAllClick);

    // With the variety button hidden, RbMX keeps its initial tick and mode() stays "0".
    RbPZ->setVisible(!LoadedVersion.contains(QStringLiteral("7.0")));
    RunHandler([this] {
        {
            // The guard clears the flag at the end of this inner block, even if a loader throws.
            // Left set, it would silence the form's filters for good.
            m_loading = true;
            auto loaded = qScopeGuard([this] { m_loading = false; });
            // The lists have to be filled before the pharmacy is chosen, because that choice needs
            // both the pharmacies and the selected category.
            buildTree();
            fillPharmacies();
            fillClassLists();
            // Herbal drugs (class "2") are kept in the herbal pharmacy, the others in the central one.
            const int central = ExpComYFBM_FBYX_YF->findText(QStringLiteral("中心药房"));
            // For category "2" the target is the herbal pharmacy, or "0", the entry for all, when
            // none was found. For other categories it is the central pharmacy; if that is missing,
            // the target is empty and the first entry stays selected.
            const QString target = ECmb_YPLB->CurrentValue() == QStringLiteral("2")
                                       ? m_herbalPharmacy
                                       : (central >= 0 ? ExpComYFBM_FBYX_YF->ValueAt(central) : QString());
            const qsizetype at = ExpComYFBM_FBYX_YF->Values().indexOf(target);
            if (at >= 0 && !target.isEmpty())
                ExpComYFBM_FBYX_YF->SetItemIndex(int(at));
        }
        // buildTree leaves no class selected, so this returns early and the grids stay empty until
        // the user picks a class.
        BtnRefreshClick();
    });
}

// The value is compared with WHLB00 when members are read and handed on when a drug is added, so a
// mode shows the entries that were made in it.
QString TFrmCP_YPFL00::mode() const
{
    return RbPZ->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// An empty result means that no class is selected; BtnRefreshClick and putIn test for it before
// they go on.
QString TFrmCP_YPFL00::classId() const
{
    QTreeWidgetItem *item = TreeViewZDYFL->currentItem();
    return item ? item->data(0, IdRole).toString() : QString();
}

// The visible text is tested first, so emptying the box removes the drug filter whatever was
// picked before.
QString TFrmCP_YPFL00::chosenDrug() const
{
    return InpEdtXcy_F->text().trimmed().isEmpty() ? QString() : LookupValue(InpEdtXcy_F, QStringLiteral("YPNM00"));
}

// Rebuilds the tree from the class table and ends with nothing selected. The earlier value of
// m_loading is put back at the end, so a caller that had already set it is still covered
// afterwards.
void TFrmCP_YPFL00::buildTree()
{
    const bool was = m_loading;
    m_loading = true;
    TreeViewZDYFL->clear();
    QHash<QString, QTreeWidgetItem *> byId;
    for (const ClassTreeRow &row : ClassTreeTable(ClassTreeKind::Pathway).Load(true)) {
        // A parent must come before its children in the loaded rows: a row whose parent is not yet
        // in byId is placed at the top level.
        QTreeWidgetItem *parent = byId.value(row.Data.ParentId);
        auto *item =
            parent ? new QTreeWidgetItem(parent, {row.Caption}) : new QTreeWidgetItem(TreeViewZDYFL, {row.Caption});
        item->setData(0, IdRole, row.Data.Id);
        item->setData(0, ChildrenRole, row.Data.Extra);
        byId.insert(row.Data.Id, item);
    }
    TreeViewZDYFL->expandAll();
    TreeViewZDYFL->setCurrentItem(nullptr);
    m_loading = was;
}

// Selecting a different item raises currentItemChanged, which refreshes the grids. An unknown id
// returns false and leaves the selection alone.
bool TFrmCP_YPFL00::SelectClass(const QString &id)
{
    for (QTreeWidgetItemIterator it(TreeViewZDYFL); *it; ++it) {
        if ((*it)->data(0, IdRole).toString() == id) {
            TreeViewZDYFL->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

void TFrmCP_YPFL00::fillPharmacies()
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT BMBH00, BMMC00, trim(YYID00) FROM BM_BMBM00 "
                                            "WHERE (BMXZ00='3' OR BMMC00 LIKE '%中药%') AND FLAG00='1' AND CZBZ00<>'2' "
                                            "ORDER BY CASE WHEN trim(YYID00)=? THEN 0 ELSE 1 END, PXXH00"),
                             {DeptHospitalId});
    QStringList names, codes;
    // "0" doubles as the code of the entry for all pharmacies added at the end, so a hospital
    // without a herbal pharmacy falls back to no pharmacy filter.
    m_herbalPharmacy = QStringLiteral("0");
    while (q.next()) {
        // Only pharmacies of the user's own hospital are listed; the query merely sorts them to
        // the front.
        if (q.value(2).toString() != DeptHospitalId)
            continue;
        const QString name = q.value(1).toString().trimmed();
        // The first match in PXXH00 order is kept, because the value is no longer "0" when a later
        // one arrives.
        if (m_herbalPharmacy == QStringLiteral("0") && name.contains(QStringLiteral("中药")))
            m_herbalPharmacy = q.value(0).toString();
        names << name;
        codes << q.value(0).toString();
    }
    names << QStringLiteral("全部");
    codes << QStringLiteral("0");
    ExpComYFBM_FBYX_YF->clear();
    ExpComYFBM_FBYX_YF->addItems(names);
    ExpComYFBM_FBYX_YF->SetValues(codes);
    // Selects the first pharmacy, or the entry for all when the hospital has none.
    ExpComYFBM_FBYX_YF->SetItemIndex(0);
}

void TFrmCP_YPFL00::fillClassLists()
{
    fillList(ECmb_YPLB, QStringLiteral("SELECT LBBH00, LBMC00 FROM BM_YPLB00 ORDER BY LBBH00"), {});
    // Entry 0 stands for all categories, so 1 is the first real one. It is selected before the
    // category is read, because the two lists below are filled for it.
    if (ECmb_YPLB->count() > 1)
        ECmb_YPLB->SetItemIndex(1);
    const QString category = ECmb_YPLB->CurrentValue();
    fillList(ECmb_YPYL, QStringLiteral("SELECT YLBH00, YLMC00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
             {category});
    fillList(ECmb_YPJX, QStringLiteral("SELECT JXBH00, JXMC00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"),
             {category});
}

// Refilling the two lists changes their selection, which would start a refresh for each. The flag
// holds these back, and one refresh follows when both lists fit the new category.
void TFrmCP_YPFL00::CategoryChange()
{
    m_loading = true;
    const QString category = ECmb_YPLB->CurrentValue();
    fillList(ECmb_YPYL, QStringLiteral("SELECT YLBH00, YLMC00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
             {category});
    fillList(ECmb_YPJX, QStringLiteral("SELECT JXBH00, JXMC00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"),
             {category});
    m_loading = false;
    BtnRefreshClick();
}

void TFrmCP_YPFL00::ModeChange()
{
    const bool byVariety = RbPZ->isChecked();
    // The element type is spelled out because the widgets are of different classes and a bare
    // braced list could not deduce a common one. The category list is left out, as the queries of
    // both modes use it.
    for (QWidget *w : std::initializer_list<QWidget *>{ExpComYFBM_FBYX_YF, ECmb_YPYL, ECmb_YPJX, InpEdtXcy_F}) {
        w->setEnabled(!byVariety);
        w->setStyleSheet(byVariety ? QStringLiteral("background: lightgray;") : QString());
    }
    BtnRefreshClick();
}

// Needs a selected class, as the current item is used without a test; BtnRefreshClick makes sure
// of it.
void TFrmCP_YPFL00::openMembers()
{
    QTreeWidgetItem *item = TreeViewZDYFL->currentItem();
    // A class also shows the members of the classes in its child text. The commas around the id
    // prevent partial matches: ",12,15," contains ",12," but not ",1,". TZRQ00 is compared with
    // today as text, which works because year, month and day stand in that order; today itself
    // still counts.
    QueryFLMX->SQL = {QStringLiteral(
        "SELECT * FROM VW_ZS_LJ_YPFLMX WHERE (FLID00=? OR strpos(coalesce(?::text,''), ','||FLID00||',')>0) "
        "AND WHLB00=? AND TZRQ00>=to_char(LOCALTIMESTAMP,'YYYYMMDD') ORDER BY YPBM00")};
    QueryFLMX->Params = {item->data(0, IdRole).toInt(), item->data(0, ChildrenRole).toString(), mode()};
    QueryFLMX->Open();
    ClearGridFilter(DBGridFLMX);
}

// Builds the statement piece by piece from the filters. Each piece that adds a placeholder must
// also add its value to params at that point, since the two are matched by position.
void TFrmCP_YPFL00::openCandidates()
{
    const QString drug = chosenDrug();
    // A drug picked by name may belong to another category than the selected one, and the category
    // condition would then hide it. The category list is therefore moved to the drug's own
    // category first.
    if (!drug.isEmpty()) {
        QSqlQuery q = His().exec(QStringLiteral("SELECT LBBH00 FROM BM_YD0000 WHERE YPNM00=?"), {drug.toInt()});
        if (q.next()) {
            const qsizetype at = ECmb_YPLB->Values().indexOf(q.value(0).toString().trimmed());
            if (at >= 0 && at != ECmb_YPLB->ItemIndex()) {
                // Keeps the change from running CategoryChange, which would end in a second
                // refresh inside this one.
                m_loading = true;
                ECmb_YPLB->SetItemIndex(int(at));
                m_loading = false;
            }
        }
    }
    QStringList sql;
    QVariantList params{ECmb_YPLB->CurrentValue()};
    if (RbPZ->isChecked()) {
        // The tick column is a constant '0', so each refresh starts with nothing ticked. An empty
        // or null category becomes the pattern '%', since concat skips nulls where the || operator
        // would return null.
        sql << QStringLiteral("SELECT YPBM00, YPMC00, YPNM00, YPGG00, '0' AS XZBZ00 FROM VW_YK_YPPZXX a "
                              "WHERE LBBH00 LIKE concat(?::text, '%')");
        if (!InpEdtXcy_F->text().trimmed().isEmpty()) {
            sql << QStringLiteral(" AND YPMC00 LIKE concat(?::text, '%')");
            params << InpEdtXcy_F->text().trimmed();
        }
        // Without the tick for several classes, a variety that already has an entry is left out.
        // The comparison is by name because putIn hands over the name in this mode.
        if (!CbDFL->isChecked())
            sql << QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM LJ_YPFLMX WHERE YPPZBH=a.YPMC00 AND WHLB00='1')");
        sql << QStringLiteral(" ORDER BY YPMC00");
    } else {
        // The three codes are matched as prefixes: a YLBH00 filter of "01" also takes "0102", and
        // an empty one takes every row with a code. Rows with TZRQ00 set are excluded.
        sql << QStringLiteral("SELECT YPBM00, YPMC00, YPNM00, YPGG00, '0' AS XZBZ00 FROM BM_YD0000 a "
                              "WHERE LBBH00 LIKE concat(?::text, '%') AND YLBH00 LIKE concat(?::text, '%') "
                              "AND JXBH00 LIKE concat(?::text, '%') AND TZRQ00 IS NULL");
        params << ECmb_YPYL->CurrentValue() << ECmb_YPJX->CurrentValue();
        const QString pharmacy = ExpComYFBM_FBYX_YF->CurrentValue();
        // Both an empty code and "0" mean no pharmacy filter. Any other code keeps only drugs that
        // have a matching stock row there.
        if (!pharmacy.isEmpty() && pharmacy != QStringLiteral("0")) {
            sql << QStringLiteral(
                " AND EXISTS (SELECT 1 FROM YF_YPKCXX WHERE YFBMBH=? AND YPNM00=a.YPNM00 AND ZTBZ00='0')");
            params << pharmacy.toInt();
        }
        if (!drug.isEmpty()) {
            sql << QStringLiteral(" AND YPNM00=?");
            params << drug.toInt();
        }
        if (!CbDFL->isChecked())
            sql << QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM LJ_YPFLMX WHERE YPNM00=a.YPNM00)");
        sql << QStringLiteral(" ORDER BY YPBM00");
    }
    // The pieces are joined without a separator, so each one after the first has to begin with a
    // blank.
    QueryYD->SQL = {sql.join(QString())};
    QueryYD->Params = params;
    QueryYD->Open();
}

// With no class selected neither grid is read again, and both keep what they show. openMembers
// clears its own grid's filter; the candidates' filter is cleared here.
void TFrmCP_YPFL00::BtnRefreshClick()
{
    if (classId().isEmpty())
        return;
    openMembers();
    openCandidates();
    ClearGridFilter(DBGridYD);
}

// The tree is read again after the editor returns, because classes may have changed. This drops
// the selection, and the grids keep their rows until a class is picked.
void TFrmCP_YPFL00::BtnFLWHClick()
{
    RunPathwayClassEditor(QStringLiteral("Y"));
    m_loading = true;
    buildTree();
    m_loading = false;
}

void TFrmCP_YPFL00::BtnFilterClick()
{
    ShowGridFilterDialog(DBGridFLMX);
}

void TFrmCP_YPFL00::BtnFilterYDClick()
{
    ShowGridFilterDialog(DBGridYD);
}

void TFrmCP_YPFL00::BtnExitClick()
{
    close();
}

// The column title doubles as the state. While it reads "全选", a click ticks all rows and changes
// it to "全弃"; the next click clears them and changes it back. The ticks stay in the query, where
// tickedRows reads them.
void TFrmCP_YPFL00::TickTitleClick(YkGrid *grid)
{
    YkQuery *q = grid == DBGridYD ? QueryYD : QueryFLMX;
    const bool tick = grid->column(0).Title == QStringLiteral("全选");
    for (int r = 0; r < q->RecordCount(); ++r)
        q->SetValue(r, QStringLiteral("XZBZ00"), tick ? QStringLiteral("1") : QStringLiteral("0"));
    grid->column(0).Title = tick ? QStringLiteral("全弃") : QStringLiteral("全选");
    grid->columnsChanged();
}

// Each drug is committed separately. If the second of three is refused, the first stays in, the
// third is not tried, and the error passes on to the caller. The guard refreshes the grids on that
// path as well, so they show what was stored.
void TFrmCP_YPFL00::putIn(const QList<int> &rows)
{
    const QString cls = classId();
    if (cls.isEmpty()) {
        ShowWarning(QStringLiteral("保存错误,请选择分类!"));
        return;
    }
    const bool byVariety = RbPZ->isChecked();
    struct Candidate {
        int drug;
        QString name;
    };
    // Ids and names are copied out of the grid rows first, so the writing loop no longer depends
    // on the state of QueryYD. Rows without a name are skipped.
    QList<Candidate> chosen;
    for (int r : rows) {
        const QString name = QueryYD->Value(r, QStringLiteral("YPMC00")).toString();
        if (!name.isEmpty())
            chosen.append({QueryYD->Value(r, QStringLiteral("YPNM00")).toInt(), name});
    }
    // Each drug is its own step: those put in before a refused one stay in.
    auto reopen = qScopeGuard([this] { BtnRefreshClick(); });
    for (const Candidate &c : chosen) {
        DbTransaction tx;
        // In variety mode the drug's name goes along with its id; in single-drug mode a single
        // blank takes the name's place.
        AddPathwayClassDrug(cls.toInt(), c.drug, byVariety ? c.name : QStringLiteral(" "), mode(), His());
        tx.commit();
    }
}

// Handles all rows within one transaction, unlike putIn. The transaction's block ends before the
// refresh, so the grids are read after the commit.
void TFrmCP_YPFL00::takeOut(const QList<int> &rows)
{
    QString failure;
    {
        DbTransaction tx;
        for (int r : rows) {
            if (QueryFLMX->Value(r, QStringLiteral("YPMC00")).toString().isEmpty())
                continue;
            try {
                // The class comes from the row and not from the tree, since the grid also lists
                // drugs that belong to child classes of the selected one.
                RemovePathwayClassDrug(QueryFLMX->Value(r, QStringLiteral("FLID00")).toInt(),
                                       QueryFLMX->Value(r, QStringLiteral("YPNM00")).toInt(),
                                       QueryFLMX->Value(r, QStringLiteral("YPPZBH")).toString(), His());
            } catch (const DbError &e) {
                // Only the first message is kept. It is shown after the refresh, so the user reads
                // it with the current rows behind it.
                if (failure.isEmpty())
                    failure = e.message();
            }
        }
        tx.commit();
    }
    BtnRefreshClick();
    if (!failure.isEmpty())
        ShowError(failure);
}

// Moves the current row, ticked or not. putIn warns about a missing class itself, so the warning
// here covers only the case with no current row.
void TFrmCP_YPFL00::BtnInClick()
{
    if (QueryYD->RecNo() >= 0)
        putIn({QueryYD->RecNo()});
    else if (classId().isEmpty())
        ShowWarning(QStringLiteral("保存错误,请选择分类!"));
}

// Takes the ticked rows, not every row shown. With nothing ticked, putIn still warns when no class
// is selected and otherwise just refreshes.
void TFrmCP_YPFL00::BtnInAllClick()
{
    putIn(tickedRows(QueryYD));
}

// Without a current row nothing happens. No class test is needed, as the row brings its own class
// id.
void TFrmCP_YPFL00::BtnOutClick()
{
    if (QueryFLMX->RecNo() >= 0)
        takeOut({QueryFLMX->RecNo()});
}

// Like BtnInAllClick, this works on the ticked rows; with none ticked it only refreshes the grids.
void TFrmCP_YPFL00::BtnOutAllClick()
{
    takeOut(tickedRows(QueryFLMX));
}
