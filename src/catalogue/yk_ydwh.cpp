/*
 * Maintains a store's drug catalogue in one result set, QueryYD, which three grids show as pages
 * for common data, further data and the insurance mapping. The filter row feeds CurrentFilter,
 * openList reads the rows, and SetMode switches between browsing (0), adding (1) and editing (2).
 * While cells change, fieldChanged derives dependent values such as initials and prices. Changes
 * stay in memory until checkRows accepts them and applyUpdates stores them in one transaction; the
 * list is then read again and the drug found by its YPNM00 key.
 */
#include "catalogue/yk_ydwh.h"

#include "catalogue/classfilterbar.h"
#include "catalogue/classlookups.h"
#include "catalogue/drugdialogdata.h"
#include "catalogue/drugdialogs.h"
#include "catalogue/drugrecord.h"
#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ApplyFailedText = QStringLiteral("数据出错,可能是数据重复.*");
const QString AllItems = QStringLiteral("<全部>");

// Reads a parameter trimmed, or gives the default when no parameter cache exists, so callers can
// compare the result with a plain literal.
QString param(const QString &name, const QString &def)
{
    return ParamCache ? ParamCache->GetCS(name, def).trimmed() : def;
}

// The last two members have defaults, so an entry with just a field and a title is a visible
// column that can be edited.
struct ColumnSpec {
    const char *field;
    const char *title;
    bool visible = true;
    bool readOnly = false;
};

// Page 1 in grid order; the 15th column (the purchase price) ends a row entered in add mode.
const QList<ColumnSpec> Page1 = {{"YPBM00", "编码"},
                                 {"YPMC00", "商品名"},
                                 {"YPGG00", "规格"},
                                 {"KCDW00", "库存单位(K)"},
                                 {"JLDW00", "剂量单位(J)"},
                                 {"ZYFYDW", "住院发药单位(Z)"},
                                 {"MZFYDW", "门诊发药单位(M)"},
                                 {"MZKFDW", "门诊开方单位"},
                                 {"K2J000", "K/J转换率"},
                                 {"Z2J000", "Z/J转换率"},
                                 {"M2J000", "M/J转换率"},
                                 {"F2J000", "F/J转换率"},
                                 {"YPJCL0", "加成率"},
                                 {"YPMLBZ", "药品目录备注"},
                                 {"GJJ000", "购进价"},
                                 {"PFJ000", "批发价"},
                                 {"LSJ000", "零售价"},
                                 {"ZFZGDJ", "政府最高定价", true, true},
                                 {"KCSX00", "库存上限", false},
                                 {"ZBJ000", "中标价", false},
                                 {"KCXX00", "库存下限", false},
                                 {"PDXH00", "盘点序号", false},
                                 {"SFKYYY", "科研用药", false},
                                 {"SFZBYP", "招标药品", false},
                                 {"QZFS00", "住院取整方式", false},
                                 {"PYSM00", "拼音首码", false, true},
                                 {"WBSM00", "五笔首码", false, true},
                                 {"LBBH00", "类别", false},
                                 {"L_YPYL", "药理"},
                                 {"L_YPJX", "剂型"},
                                 {"SFPSYY", "皮试药品", false},
                                 {"DXSYBZ", "大输液", false},
                                 {"ZJBZ00", "制剂"},
                                 {"NSBL00", "浓缩比率", false},
                                 {"JKBH00", "接口编号", false},
                                 {"BZGG00", "包装规格", false},
                                 {"YPTYM0", "药品通用名"},
                                 {"ZDXL00", "最大限量"},
                                 {"SCCJZW", "生产厂家", true, true},
                                 {"YYDW00", "用药单位"},
                                 {"YYZHL0", "用药转换率"},
                                 {"YPXZ00", "药品性质"},
                                 {"YPPZBH", "品种编号"},
                                 {"YPCZFL", "药品材质分类"},
                                 {"CFWZ00", "存放位置"},
                                 {"YBYLMC", "医保药理", true, true},
                                 {"ZJJLDW", "中间计量单位"},
                                 {"K2ZJJL", "K/ZJJL转换率"},
                                 {"ZJJL2J", "ZJJL/J转换率"},
                                 {"LJYPFL", "路径药品分类", true, true},
                                 {"GWYPFL", "高危药品分类"}};

// Order matters here too: GridEnter compares the column index with 13, which is L_YPYL counted
// from 0. A column inserted before it shifts that stop.
const QList<ColumnSpec> Page2 = {{"PDXH00", "盘点序号"},
                                 {"SFKYYY", "科研用药"},
                                 {"SFOTC0", "OTC药"},
                                 {"SFZBYP", "招标药品"},
                                 {"DXSYBZ", "大输液"},
                                 {"MZQZFS", "门诊取整方式"},
                                 {"QZFS00", "住院取整方式"},
                                 {"CYJL00", "常用剂量", false, true},
                                 {"PYSM00", "拼音首码", true, true},
                                 {"WBSM00", "五笔首码", true, true},
                                 {"SFPSYY", "皮试药品"},
                                 {"ZJBZ00", "自制制剂"},
                                 {"LBBH00", "类别", true, true},
                                 {"L_YPYL", "药理"},
                                 {"L_YPJX", "剂型"},
                                 {"YPBM00", "编码", false},
                                 {"YPMC00", "名称", false},
                                 {"YPGG00", "规格", false},
                                 {"GZDJ00", "贵重等级", false, true},
                                 {"MZDJ00", "麻醉等级", false, true},
                                 {"DPDJ00", "毒品等级", false, true},
                                 {"SJDJ00", "神经等级", false, true},
                                 {"BZ0000", "备注", false},
                                 {"SFXY00", "新药"},
                                 {"YPDRRQ", "导入日期", true, true},
                                 {"NDJCTS", "浓度检测提示"},
                                 {"SFJCYY", "基层用药"},
                                 {"TPWJMC", "图片路径"}};

// YBBRLB is the one column open to typing. The insurance item is changed through the lookup that
// Space starts on XMMC00.
const QList<ColumnSpec> Page3 = {
    {"YPBM00", "编码", true, true},     {"YPMC00", "药品名称", true, true},     {"YPGG00", "规格", true, true},
    {"L_YPJX", "剂型", true, true},     {"XMMC00", "医保项目名称", true, true}, {"YBXMBH", "医保编号", true, true},
    {"YBBRLB", "医保病人类别"},         {"ZFBL00", "自付比率", true, true},     {"ZYFPMC", "住院发票", true, true},
    {"MZFPMC", "门诊发票", true, true}, {"YBLB", "医保类别", true, true},       {"SFXM00", "医保药品", true, true},
    {"SCCJZW", "生产厂家", true, true}, {"YBPYSM", "拼音码", true, true},       {"YBWBSM", "五笔码", true, true},
    {"YBLB00", "YBLB00", false, true},  {"SFYBXM", "SFYBXM", false, true},      {"YBMZFP", "YBMZFP", false, true},
    {"TZBZ00", "TZBZ00", false, true},  {"YBZYFP", "YBZYFP", false, true}};

// Appends the columns in list order, so a position in the list is also the column index as long as
// the grid was empty. The page builders call columnsChanged once afterwards, when check boxes and
// pick lists are set too.
void addColumns(YkGrid *grid, const QList<ColumnSpec> &specs)
{
    for (const ColumnSpec &s : specs) {
        const int i = grid->addColumn(QString::fromUtf8(s.field), QString::fromUtf8(s.title));
        grid->column(i).Visible = s.visible;
        grid->column(i).ReadOnly = s.readOnly;
    }
}

// Gives a negative index for a field the grid lacks; callers that are not sure of the column test
// for that.
int columnOf(const YkGrid *grid, const QString &field)
{
    return FindColumnIndex(grid, field);
}

// Turns a column into a check box storing the on value when ticked and the off value when not. A
// grid without the column is left alone.
void setCheckbox(YkGrid *grid, const QString &field, const QString &on, const QString &off)
{
    const int c = columnOf(grid, field);
    if (c < 0)
        return;
    grid->column(c).Checkboxes = true;
    grid->column(c).KeyList = {on, off};
}

// Shows captions[i] for a stored keys[i], so both lists must run in parallel. An absent column is
// skipped, which lets the constructor offer MZQZFS to both grids although page 1 has no such
// column.
void setPickList(YkGrid *grid, const QString &field, const QStringList &captions, const QStringList &keys)
{
    const int c = columnOf(grid, field);
    if (c < 0)
        return;
    grid->column(c).PickList = captions;
    grid->column(c).KeyList = keys;
}

// Replaces both lists with the rows of a two-column statement, caption first and key second. A
// statement that selects them the other way round would show codes and store names.
void queryPairs(const QString &sql, const QVariantList &params, QStringList &captions, QStringList &keys)
{
    captions.clear();
    keys.clear();
    QSqlQuery q = His().exec(sql, params);
    while (q.next()) {
        captions << q.value(0).toString().trimmed();
        keys << q.value(1).toString().trimmed();
    }
}

// Text that does not parse, an empty cell included, counts as 0, so the price rules have a number
// to work with.
double number(const QVariant &v)
{
    double d = 0;
    return ParseDecimal(v.toString(), d) ? d : 0;
}

} // namespace

// Builds in a fixed order: the query first because the grids bind to it, then the bars and pages,
// then the list contents, and the change signals last. The rows themselves are read by FormShow,
// once the parameters have shaped the columns.
TfrmYK_YDWH::TfrmYK_YDWH(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YDWH"));
    setWindowTitle(QStringLiteral("药品目录维护"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    QueryYD = new YkQuery(this);
    QueryYD->setObjectName(QStringLiteral("QueryYD"));
    buildToolBar();
    buildFilterBar();
    buildPages();
    connect(QueryYD, &YkQuery::fieldChanged, this, [this](int row, int field) { fieldChanged(row, field); });

    fillCategories();
    ECmb_YPZT->addItems({QStringLiteral("正常"), QStringLiteral("停用")});
    ECmb_YPZT->SetValues({QStringLiteral("0"), QStringLiteral("1")});
    ECmb_YPZT->SetItemIndex(0);
    // Both kinds of class selector exist at any site and just their visibility differs, so the
    // other methods may touch either without a null test.
    const bool site13 = IsSite(Site::S13);
    TCMB_YPYL->setVisible(!site13);
    ECmb_YPJX->setVisible(!site13);
    IEdtYL->setVisible(site13);
    IEdtJX->setVisible(site13);
    ChkDRRQ->setVisible(site13);
    DtpFrom->setVisible(site13);
    DtpTo->setVisible(site13);
    // The label between the two dates is a local of buildFilterBar, so it is found again by its
    // object name.
    if (QLabel *dateTo = findChild<QLabel *>(QStringLiteral("LblDRRQZ")))
        dateTo->setVisible(site13);
    DtpFrom->setDate(WorkstationNow().date());
    DtpTo->setDate(WorkstationNow().date());
    loadClassSelectors();
    QStringList captions, keys;
    // Both fields share one list of rounding methods read from the database, which is why it is
    // set here and not in the page builders.
    queryPairs(QStringLiteral("Select QZFSMC,QZFSID from BQ_YPQZFS order by QZFSID"), {}, captions, keys);
    for (YkGrid *g : {DBGridEh1, DBGridEh2}) {
        setPickList(g, QStringLiteral("QZFS00"), captions, keys);
        setPickList(g, QStringLiteral("MZQZFS"), captions, keys);
        g->columnsChanged();
    }

    // Connected after the lists are filled, so building the form starts no query. The handlers
    // also ask FirstShowBegun, which holds back changes that come before the form is shown.
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
    for (TExpandComboBox *c : {TCMB_YPYL, ECmb_YPJX, ECmb_YPZT})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { FilterChange(); }); });
    connect(m_classLookups, &TClassLookups::Changed, this, [this] { RunHandler([this] { FilterChange(); }); });
    connect(ChkDRRQ, &QCheckBox::toggled, this, [this](bool on) {
        DtpFrom->setEnabled(on);
        DtpTo->setEnabled(on);
    });
    DtpFrom->setEnabled(false);
    DtpTo->setEnabled(false);
}

TfrmYK_YDWH::~TfrmYK_YDWH() = default;

// Adds its row to the form's layout, as the filter and page builders do. The constructor must have
// installed a QVBoxLayout before, since the cast relies on it, and the order of the calls is the
// order on screen.
void TfrmYK_YDWH::buildToolBar()
{
    auto *bar = new QHBoxLayout;
    TBtnAdd = AddToolButton(this, bar, QStringLiteral("TBtnAdd"), QStringLiteral("增加(&A)"));
    TBtnStop = AddToolButton(this, bar, QStringLiteral("TBtnStop"), QStringLiteral("停用(&D)"));
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = AddToolButton(this, bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    navigator.first->setToolTip(QStringLiteral("首记录"));
    navigator.prior->setToolTip(QStringLiteral("上一记录"));
    navigator.next->setToolTip(QStringLiteral("下一记录"));
    navigator.last->setToolTip(QStringLiteral("末记录"));
    // The navigation buttons move the current row of QueryYD, which the three pages share.
    ConnectNoteNavigator(navigator, QueryYD);
    TBtnOption = AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnSync = AddToolButton(this, bar, QStringLiteral("TBtnSync"), QStringLiteral("同步(&T)"));
    TBtnExport = AddToolButton(this, bar, QStringLiteral("TBtnExport"), QStringLiteral("接口导出"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    bar->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->addLayout(bar);

    ConnectHandler(TBtnAdd, this, &TfrmYK_YDWH::TBtnAddClick);
    ConnectHandler(TBtnStop, this, &TfrmYK_YDWH::TBtnStopClick);
    ConnectHandler(TBtnEdit, this, &TfrmYK_YDWH::TBtnEditClick);
    ConnectHandler(TBtnSave, this, &TfrmYK_YDWH::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TfrmYK_YDWH::TBtnCancelClick);
    ConnectHandler(TBtnLocate, this, &TfrmYK_YDWH::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YDWH::TBtnRefreshClick);
    ConnectHandler(TBtnOption, this, &TfrmYK_YDWH::TBtnOptionClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_YDWH::TBtnPrintClick);
    ConnectHandler(TBtnSync, this, &TfrmYK_YDWH::TBtnSyncClick);
    ConnectHandler(TBtnExport, this, &TfrmYK_YDWH::TBtnExportClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_YDWH::TBtnExitClick);
}

void TfrmYK_YDWH::buildFilterBar()
{
    auto *bar = new QHBoxLayout;
    // Holds the label made by the latest addCombo call, so the code after the call can give it
    // another buddy.
    QLabel *added = nullptr;
    auto addCombo = [this, bar, &added](const QString &name, const QString &caption) {
        auto *label = new QLabel(caption, this);
        auto *combo = new TExpandComboBox(this);
        combo->setObjectName(name);
        label->setBuddy(combo);
        added = label;
        bar->addWidget(label);
        bar->addWidget(combo);
        return combo;
    };
    ECmb_YPLB = addCombo(QStringLiteral("ECmb_YPLB"), QStringLiteral("药品类别(&1)"));
    m_classLookups = new TClassLookups(this);
    IEdtYL = m_classLookups->IEdtYL;
    IEdtJX = m_classLookups->IEdtJX;
    const bool site13 = IsSite(Site::S13);
    TCMB_YPYL = addCombo(QStringLiteral("TCMB_YPYL"), QStringLiteral("药理(&2)"));
    bar->addWidget(IEdtYL);
    // A label's shortcut goes to its buddy. At site 13 the list beside it is hidden, so Alt+2 has
    // to lead to the lookup edit, and Alt+3 likewise below.
    if (site13)
        added->setBuddy(IEdtYL);
    ECmb_YPJX = addCombo(QStringLiteral("ECmb_YPJX"), QStringLiteral("剂型(&3)"));
    bar->addWidget(IEdtJX);
    if (site13)
        added->setBuddy(IEdtJX);
    ECmb_YPZT = addCombo(QStringLiteral("ECmb_YPZT"), QStringLiteral("状态"));
    ChkDRRQ = new QCheckBox(QStringLiteral("导入日期"), this);
    ChkDRRQ->setObjectName(QStringLiteral("ChkDRRQ"));
    DtpFrom = new QDateEdit(this);
    DtpFrom->setObjectName(QStringLiteral("DtpFrom"));
    DtpTo = new QDateEdit(this);
    DtpTo->setObjectName(QStringLiteral("DtpTo"));
    FitDateEdit(DtpFrom);
    FitDateEdit(DtpTo);
    bar->addWidget(ChkDRRQ);
    bar->addWidget(DtpFrom);
    auto *dateTo = new QLabel(QStringLiteral("至"), this);
    dateTo->setObjectName(QStringLiteral("LblDRRQZ"));
    bar->addWidget(dateTo);
    bar->addWidget(DtpTo);
    bar->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->addLayout(bar);
}

void TfrmYK_YDWH::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildPage1();
    buildPage2();
    buildPage3();
    static_cast<QVBoxLayout *>(layout())->addWidget(PageControl1, 1);
}

// Gives a grid the behaviour the three pages share: the common data set, row colours, keys and
// sorting. The handlers tell the pages apart by comparing pointers, so the grid's own member must
// be assigned before this call.
void TfrmYK_YDWH::connectGrid(YkGrid *grid)
{
    // One data set behind three grids means that the current row stays the same when the user
    // changes the page.
    grid->setDataSet(QueryYD);
    // Rows are added by appendRow and removed by the save, not by the grid itself, because a new
    // row needs a key and a code.
    grid->AllowInsert = grid->AllowDelete = grid->AllowAppend = false;
    grid->setSortMarking(true, false);
    grid->OnGetCellParams = [](YkGrid &g, int row, int, YkCellParams &p) { GridRowColor(&g, row, p.background); };
    if (grid == DBGridEh1 || grid == DBGridEh2)
        grid->OnKeyUp = [this](QKeyEvent *e) {
            // F5 opens the common dosage for the current drug; it needs an open list with at least
            // one row.
            if (e->key() != Qt::Key_F5 || !QueryYD->Active() || QueryYD->IsEmpty())
                return false;
            RunHandler([this] { OpenCommonDosage(); });
            return true;
        };
    // Returning true keeps the key from the grid. The order is Enter, Tab, then Space, and what
    // remains is put to usedDrugKeyBlocked, which decides whether a drug in use may be changed in
    // this cell.
    grid->OnKeyDown = [this, grid](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            RunHandler([this, grid] { GridEnter(grid); });
            return true;
        }
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            int key = e->key();
            GridMoveCell(this, grid, key, e->modifiers());
            return true;
        }
        // Space opens whatever chooser the cell has, in add and edit mode only. The unit list is
        // tried first; if no chooser fits, Space goes on to the check at the end like any other
        // key.
        if (e->key() == Qt::Key_Space && !(e->modifiers() & Qt::AltModifier) && EditMode != 0) {
            if (grid != DBGridEh4 && startUnitList(grid))
                return true;
            const QString field = grid->column(grid->SelectedIndex()).FieldName;
            if (field == QLatin1String("YBYLMC")) {
                RunHandler([this] { ChooseInsurancePharmacology(); });
                return true;
            }
            if (field == QLatin1String("XMMC00")) {
                RunHandler([this] { ShowItemLookup(); });
                return true;
            }
        }
        return usedDrugKeyBlocked(grid, e->key());
    };
    grid->OnKeyPress = [this, grid](QKeyEvent *e) {
        // A character typed in a pharmacology or dosage form cell opens the lookup and is handed
        // to it, so the first key typed is not lost.
        if (EditMode != 0 && (grid == DBGridEh1 || grid == DBGridEh2) && startCellLookup(grid, e->text()))
            return true;
        if (EditMode == 0 || grid != DBGridEh1)
            return false;
        // Factors, prices and limits are plain positive numbers.
        const int c = grid->SelectedIndex();
        // The range is found by column position, at present 8 for K2J000 to 21 for PDXH00. Moving
        // either column changes which cells refuse the exponent letters and the minus sign.
        const int from = columnOf(grid, QStringLiteral("K2J000"));
        const int to = columnOf(grid, QStringLiteral("PDXH00"));
        const QString t = e->text();
        return c >= from && c <= to && (t == QLatin1String("e") || t == QLatin1String("E") || t == QLatin1String("-"));
    };
    connect(grid, &YkGrid::sortMarkingChanged, this, [this, grid] { RunHandler([grid] { ApplyGridSort(grid); }); });
}

// Makes a hidden lookup edit for one page; startCellLookup puts it to use. Enter only moves the
// focus and the column, while the choice is written when the edit reports its exit, so leaving by
// mouse stores it too.
TInputEditBDE *TfrmYK_YDWH::makeCellLookup(QWidget *page, const char *name, bool pharmacology)
{
    auto *edit = new TInputEditBDE(page);
    edit->setObjectName(QLatin1String(name));
    edit->setDataBaseName(QStringLiteral("HIS_DB"));
    edit->setQueryOption(ClassLookupOption(pharmacology));
    edit->setVisible(false);
    connect(edit, &TInputEditBDE::KeyDown, this, [this, edit](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            RunHandler([this, edit] { cellLookupEnter(edit); });
    });
    connect(edit, &TInputEditBDE::Exit, this, [this, edit] { RunHandler([this, edit] { cellLookupExit(edit); }); });
    return edit;
}

// Returns true when the typed text started a lookup, which tells the key handler to keep the
// character from the grid. Without a current row, or in a column without a lookup, it returns
// false and typing goes on as usual.
bool TfrmYK_YDWH::startCellLookup(YkGrid *grid, const QString &text)
{
    if (text.isEmpty() || QueryYD->RecNo() < 0)
        return false;
    const QChar c = text.at(0);
    if (!(c.isLetterOrNumber() || c == QLatin1Char(' ')))
        return false;
    const QString field = grid->column(grid->SelectedIndex()).FieldName;
    const bool page1 = grid == DBGridEh1;
    // Each page has its own pair of edits because an edit is a child of its page and cannot appear
    // over a grid on another one.
    TInputEditBDE *edit = field == QLatin1String("L_YPYL")   ? (page1 ? edt_YL : edt_YL2)
                          : field == QLatin1String("L_YPJX") ? (page1 ? edt_JX : edt_JX2)
                                                             : nullptr;
    if (!edit)
        return false;
    const QString category = ECmb_YPLB->CurrentValue();
    // With a category chosen, the code is bound as a parameter. Without one the condition is
    // always true, so classes of every category are offered, and the parameter list must then be
    // empty to match.
    edit->QueryOption().FilterStr = category.isEmpty() ? QStringLiteral(" 1=1 ") : QStringLiteral("lbbh00 = ?");
    edit->QueryOption().FilterParams = category.isEmpty() ? QVariantList() : QVariantList{category};
    // A choice left from an earlier lookup would otherwise be written to this row if the user
    // leaves without choosing.
    edit->SelectedValues.clear();
    StartLookup(edit, grid, text);
    return true;
}

// Writes the chosen class to the current row and puts the edit away. With nothing chosen the row
// keeps its class.
void TfrmYK_YDWH::cellLookupExit(TInputEditBDE *edit)
{
    // While the edit's own list is open, the focus is just passing to it; clearing the edit now
    // would lose the choice.
    if (edit->popup() && edit->popup()->isVisible())
        return;
    const int row = QueryYD->RecNo();
    // Two values are needed, the name for the column on screen and the code for the field that is
    // stored. Both are set together so that they cannot disagree.
    if (row >= 0 && edit->SelectedValues.size() > 1) {
        const bool pharmacology = edit == edt_YL || edit == edt_YL2;
        QueryYD->SetValue(row, pharmacology ? QStringLiteral("L_YPYL") : QStringLiteral("L_YPJX"),
                          edit->SelectedValues.at(0));
        QueryYD->SetValue(row, pharmacology ? QStringLiteral("YLBH00") : QStringLiteral("JXBH00"),
                          edit->SelectedValues.at(1).trimmed());
    }
    edit->hide();
    edit->clear();
    edit->SelectedValues.clear();
}

// Takes the focus from the edit back to its grid, which leads to cellLookupExit and the writing of
// the choice.
void TfrmYK_YDWH::cellLookupEnter(TInputEditBDE *edit)
{
    YkGrid *grid = edit == edt_YL || edit == edt_JX ? DBGridEh1 : DBGridEh2;
    grid->setFocus();
    // On page 1, where L_YPJX is column 29, Enter in the pharmacology lookup goes to 29 and Enter
    // in the dosage form lookup goes to 30.
    const int form = columnOf(grid, QStringLiteral("L_YPJX"));
    // Page 1 goes on after the dosage form once it is chosen; page 2 stays on it.
    grid->setSelectedIndex(grid == DBGridEh1 && edit == edt_JX ? form + 1 : form);
}

// Lays the shared unit list over the current cell if the column holds a unit that may be changed.
// Returns false otherwise, so the key handler can try the next chooser.
bool TfrmYK_YDWH::startUnitList(YkGrid *grid)
{
    const QString field = grid->column(grid->SelectedIndex()).FieldName;
    static const QStringList anyDrug = {QStringLiteral("ZYFYDW"), QStringLiteral("MZFYDW"), QStringLiteral("MZKFDW"),
                                        QStringLiteral("YYDW00"), QStringLiteral("ZJJLDW")};
    // The stock and dose units are the basis of the conversion factors, so they pass the same test
    // as typed keys: a list must not change what the keyboard may not.
    const bool stockOrBase = field == QLatin1String("KCDW00") || field == QLatin1String("JLDW00");
    if (QueryYD->RecNo() < 0 || !(anyDrug.contains(field) || (stockOrBase && !usedDrugKeyBlocked(grid, Qt::Key_Space))))
        return false;
    const QRect cell = grid->visualRect(grid->currentIndex());
    // The list is a child of the form and not of the grid, so the cell's position is mapped from
    // the grid's viewport to the form.
    CmbDW->setGeometry(QRect(grid->viewport()->mapTo(this, cell.topLeft()), cell.size()));
    // A unit missing from the list gives index -1. Nothing is selected then, and leaving without a
    // choice keeps the row's own unit.
    CmbDW->setCurrentIndex(CmbDW->findText(QueryYD->FieldValue(field).toString().trimmed()));
    // A set m_unitGrid means that the list is open; the event filter, the exit and the save all
    // test it.
    m_unitGrid = grid;
    m_unitField = field;
    CmbDW->show();
    CmbDW->raise();
    CmbDW->setFocus();
    CmbDW->showPopup();
    return true;
}

// Stores the chosen unit in the field the list was opened for and closes the list. It does nothing
// when the list is not open, so the focus change and the save may both call it.
void TfrmYK_YDWH::unitListExit()
{
    if (!m_unitGrid)
        return;
    if (QueryYD->RecNo() >= 0 && CmbDW->currentIndex() >= 0)
        QueryYD->SetFieldValue(m_unitField, CmbDW->currentText());
    // Cleared before the list is hidden, because hiding takes the focus away and the event filter
    // would call this method again.
    m_unitGrid = nullptr;
    CmbDW->hide();
}

// Watches the unit list for the two ways of leaving it: losing the focus and pressing Enter.
bool TfrmYK_YDWH::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CmbDW && m_unitGrid) {
        // Its own drop-down list takes the focus for a while: that is no leaving.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason &&
            !CmbDW->view()->isVisible())
            RunHandler([this] { unitListExit(); });
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter only moves the focus. The focus loss that follows stores the unit, so
                // there is one path for writing it.
                m_unitGrid->setFocus();
                return true;
            }
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmYK_YDWH::buildPage1()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *l = new QVBoxLayout(TabSheet1);
    DBGridEh1 = new YkGrid(TabSheet1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    addColumns(DBGridEh1, Page1);
    connectGrid(DBGridEh1);
    DBGridEh1->setFooterRowCount(1);
    // The footer shows a caption under the first column and the number of drugs under the second.
    // openList supplies the number, as the grid does not compute it.
    YkGridFooter total;
    total.kind = YkGridFooter::Text;
    total.text = QStringLiteral("合  计");
    DBGridEh1->column(0).Footers = {total};
    YkGridFooter count;
    count.kind = YkGridFooter::Value;
    DBGridEh1->column(1).Footers = {count};
    setCheckbox(DBGridEh1, QStringLiteral("ZJBZ00"), QStringLiteral("1"), QStringLiteral("0"));
    setPickList(DBGridEh1, QStringLiteral("GWYPFL"),
                {QStringLiteral("非高危药品"), QStringLiteral("A类"), QStringLiteral("B类"), QStringLiteral("C类")},
                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    // These four are a fallback; FormShow replaces them when the dictionary table has entries of
    // its own.
    setPickList(DBGridEh1, QStringLiteral("YPXZ00"),
                {QStringLiteral("基本药物"), QStringLiteral("临床用处方药"), QStringLiteral("临床用非处方药"),
                 QStringLiteral("非基本药物")},
                {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    DBGridEh1->columnsChanged();
    l->addWidget(DBGridEh1);
    // One list serves the grids of two pages, so it belongs to the form and is raised above the
    // page when it opens.
    CmbDW = new QComboBox(this);
    CmbDW->setObjectName(QStringLiteral("CmbDW"));
    CmbDW->setVisible(false);
    CmbDW->installEventFilter(this);
    // Choosing a unit hands the focus back to the grid, and the loss of focus then stores the
    // choice through the event filter.
    connect(CmbDW, &QComboBox::activated, this, [this] {
        if (m_unitGrid)
            m_unitGrid->setFocus();
    });
    edt_YL = makeCellLookup(TabSheet1, "edt_YL", true);
    edt_JX = makeCellLookup(TabSheet1, "edt_JX", false);
    PageControl1->addTab(TabSheet1, QStringLiteral("常用信息(&4)"));
}

void TfrmYK_YDWH::buildPage2()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *l = new QVBoxLayout(TabSheet2);
    DBGridEh2 = new YkGrid(TabSheet2);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    addColumns(DBGridEh2, Page2);
    connectGrid(DBGridEh2);
    // These fields hold "Y" and "N", while others on this page hold "1" and "0". A wrong pair
    // would show stored values unticked and write values the field does not use.
    for (const char *f : {"SFKYYY", "SFZBYP", "SFPSYY"})
        setCheckbox(DBGridEh2, QString::fromLatin1(f), QStringLiteral("Y"), QStringLiteral("N"));
    setCheckbox(DBGridEh2, QStringLiteral("SFJCYY"), QStringLiteral("Y"), QStringLiteral("N"));
    setCheckbox(DBGridEh2, QStringLiteral("SFOTC0"), QStringLiteral("1"), QStringLiteral("0"));
    setCheckbox(DBGridEh2, QStringLiteral("DXSYBZ"), QStringLiteral("1"), QStringLiteral("0"));
    setCheckbox(DBGridEh2, QStringLiteral("ZJBZ00"), QStringLiteral("1"), QStringLiteral("0"));
    // Here the values are reversed compared with the other boxes: ticked stores "0" and cleared
    // stores "1".
    setCheckbox(DBGridEh2, QStringLiteral("SFXY00"), QStringLiteral("0"), QStringLiteral("1"));
    DBGridEh2->columnsChanged();
    l->addWidget(DBGridEh2);
    edt_YL2 = makeCellLookup(TabSheet2, "edt_YL2", true);
    edt_JX2 = makeCellLookup(TabSheet2, "edt_JX2", false);
    PageControl1->addTab(TabSheet2, QStringLiteral("附加信息(&5)"));
}

// Builds the mapping page with its own filter panel. The page is added like the others, but
// FormShow hides its tab unless a parameter turns the mapping on.
void TfrmYK_YDWH::buildPage3()
{
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *l = new QVBoxLayout(TabSheet3);
    PanelYB = new QWidget(TabSheet3);
    PanelYB->setObjectName(QStringLiteral("PanelYB"));
    auto *bar = new QHBoxLayout(PanelYB);
    bar->addWidget(new QLabel(QStringLiteral("病人类别"), PanelYB));
    ExBRFB = new TExpandComboBox(PanelYB);
    ExBRFB->setObjectName(QStringLiteral("ExBRFB"));
    bar->addWidget(ExBRFB);
    bar->addWidget(new QLabel(QStringLiteral("医保机构"), PanelYB));
    ExYBJG = new TExpandComboBox(PanelYB);
    ExYBJG->setObjectName(QStringLiteral("ExYBJG"));
    bar->addWidget(ExYBJG);
    // Makes a filter box that reacts to clicked, which a change made by code does not emit, so
    // setting the initial tick starts no filtering.
    auto box = [this, bar](const QString &name, const QString &caption, bool on) {
        auto *c = new QCheckBox(caption, PanelYB);
        c->setObjectName(name);
        c->setChecked(on);
        bar->addWidget(c);
        connect(c, &QCheckBox::clicked, this, [this] { RunHandler([this] { InsuranceFilterClick(); }); });
        return c;
    };
    // The starting ticks narrow nothing: insured and uninsured drugs, stopped ones included,
    // mapped or not.
    ChkYBYP = box(QStringLiteral("ChkYBYP"), QStringLiteral("医保药品"), true);
    ChkFYBYP = box(QStringLiteral("ChkFYBYP"), QStringLiteral("非医保药品"), true);
    ChkTYYP = box(QStringLiteral("ChkTYYP"), QStringLiteral("停用药品"), true);
    ChkWDYYP = box(QStringLiteral("ChkWDYYP"), QStringLiteral("未对应药品"), false);
    bar->addStretch(1);
    l->addWidget(PanelYB);
    DBGridEh4 = new YkGrid(TabSheet3);
    DBGridEh4->setObjectName(QStringLiteral("DBGridEh4"));
    addColumns(DBGridEh4, Page3);
    connectGrid(DBGridEh4);
    DBGridEh4->columnsChanged();
    l->addWidget(DBGridEh4);
    // A hidden list of insurance items. Each entry carries the item's code as data; the code is
    // read before the list closes and then applied to the current row.
    inpybmc = new QComboBox(TabSheet3);
    inpybmc->setObjectName(QStringLiteral("inpybmc"));
    inpybmc->setVisible(false);
    connect(inpybmc, &QComboBox::activated, this, [this](int i) {
        const QString code = inpybmc->itemData(i).toString();
        inpybmc->hide();
        RunHandler([this, code] { ApplyInsuranceItem(code); });
        DBGridEh4->setFocus();
    });
    PageControl1->addTab(TabSheet3, QStringLiteral("医保药品对应(&6)"));
    connect(ExBRFB, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { ExBRFBChange(); }); });
    connect(ExYBJG, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { ExYBJGChange(); }); });
}

// Fills the category list and chooses the one that suits the store's department.
void TfrmYK_YDWH::fillCategories()
{
    QStringList names, codes;
    queryPairs(QStringLiteral("SELECT LBMC00,LBBH00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, names, codes);
    // The entry for all categories comes last, so the positions of the real categories still agree
    // with the index worked out for the store. Its empty code means no restriction.
    names << AllItems;
    codes << QString();
    // Without the blocker, adding the entries would signal a changed category before the list is
    // complete.
    const QSignalBlocker block(ECmb_YPLB);
    ECmb_YPLB->addItems(names);
    ECmb_YPLB->SetValues(codes);
    const int index = TClassFilterBar::CategoryIndexForStore(SessionDeptName);
    // The entry for all is not accepted as a default. With 5 categories there are 6 names, so
    // indexes up to 4 are used and an index of 5 falls back to 0.
    ECmb_YPLB->SetItemIndex(index < names.size() - 1 ? index : 0);
}

// Refills what depends on the category: the lookups, the pharmacology list with its secondary
// classes, the dosage forms and the pick lists. Both lists go back to the entry for all, since a
// class of the old category would have no meaning in the new one.
void TfrmYK_YDWH::loadClassSelectors()
{
    const QString category = ECmb_YPLB->CurrentValue();
    m_classLookups->SetCategory(category);
    {
        // Emptying and filling the list changes its index several times, and each signal would
        // read the drugs again.
        const QSignalBlocker block(TCMB_YPYL);
        TCMB_YPYL->clear();
        QStringList names = {QStringLiteral("全部")};
        QStringList values = {QString()};
        QSqlQuery q = His().exec(QStringLiteral("SELECT YLBH00,YLMC00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
                                 {category});
        QStringList codes;
        // A class without a name shows its code: the tree holds no blank item.
        const auto caption = [](const QSqlQuery &r) {
            const QString name = r.value(1).toString().trimmed();
            return name.isEmpty() ? r.value(0).toString().trimmed() : name;
        };
        while (q.next()) {
            names << caption(q);
            // A value joins class and secondary class with a bar: "03|" is the whole class 03, and
            // "03|0301" is secondary class 0301 within it. pharmacologyCode and secondaryCode take
            // the two halves apart.
            values << q.value(0).toString().trimmed() + QLatin1Char('|');
            codes << q.value(0).toString().trimmed();
            // The secondary classes of this class follow it, indented by their level.
            QSqlQuery s = His().exec(QStringLiteral("SELECT CJYLBH,CJYLMC FROM BM_CJYLBM WHERE LBBH00=? AND YLBH00=?"
                                                    " ORDER BY CJYLBH"),
                                     {category, codes.last()});
            while (s.next()) {
                const QString code = s.value(0).toString().trimmed();
                // The indent is as long as the code, so "0301" gets four blanks and a longer code
                // stands further in. pharmacologyText trims these blanks off again.
                names << QString(int(code.size()), QLatin1Char(' ')) + caption(s);
                values << codes.last() + QLatin1Char('|') + code;
            }
        }
        TCMB_YPYL->addItems(names);
        TCMB_YPYL->SetValues(values);
        TCMB_YPYL->SetItemIndex(0);
    }
    {
        const QSignalBlocker block(ECmb_YPJX);
        ECmb_YPJX->clear();
        QStringList names, codes;
        // An empty category becomes "%%" and so lists the forms of every category with a code.
        queryPairs(QStringLiteral("SELECT JXMC00,JXBH00 FROM BM_YPJX00 WHERE LBBH00 like ? ORDER BY JXBH00"),
                   {QStringLiteral("%") + category + QStringLiteral("%")}, names, codes);
        names.prepend(AllItems);
        codes.prepend(QString());
        ECmb_YPJX->addItems(names);
        ECmb_YPJX->SetValues(codes);
        ECmb_YPJX->SetItemIndex(0);
    }
    fillClassPickLists();
}

// The category column offers the categories, the unit list the units.
void TfrmYK_YDWH::fillClassPickLists()
{
    // The statement selects the unit name twice because queryPairs reads two columns; the second
    // list is not needed. Numeric codes sort by value, so 2 comes before 10, and codes that are
    // not numeric follow them.
    QStringList units, none;
    queryPairs(QStringLiteral("select ypdwmc,ypdwmc from bm_ypdw00 order by CASE WHEN ypdwbh ~ '^[0-9]+$' THEN"
                              " ypdwbh::numeric END, ypdwbh"),
               {}, units, none);
    QStringList catNames, catCodes;
    queryPairs(QStringLiteral("SELECT LBMC00,LBBH00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, catNames, catCodes);
    CmbDW->clear();
    CmbDW->addItems(units);
    for (YkGrid *g : {DBGridEh1, DBGridEh2}) {
        setPickList(g, QStringLiteral("LBBH00"), catNames, catCodes);
        g->columnsChanged();
    }
}

void TfrmYK_YDWH::FirstShown()
{
    FormShow();
}

// Fits the form to the user's saved layout and the hospital's parameters, then reads the list. The
// layout is loaded first because the parameter rules must have the last word on which columns are
// visible and locked.
void TfrmYK_YDWH::FormShow()
{
    LoadGridLayout(AppCaption, this);
    if (ParamYK_SFYTYMLT == QLatin1String("Y"))
        DBGridEh1->column(1).Title = QStringLiteral("药品名称");
    const bool interfaceColumns = ParamYK_QYNBFJK == QLatin1String("Y");
    DBGridEh1->column(columnOf(DBGridEh1, QStringLiteral("NSBL00"))).Visible = interfaceColumns;
    DBGridEh1->column(columnOf(DBGridEh1, QStringLiteral("JKBH00"))).Visible = interfaceColumns;
    DBGridEh1->column(columnOf(DBGridEh1, QStringLiteral("BZGG00"))).Visible =
        ParamYK_YYGXH == QLatin1String("7") || IsSite(Site::S13);
    const int purchase = columnOf(DBGridEh1, QStringLiteral("GJJ000"));
    const int wholesale = columnOf(DBGridEh1, QStringLiteral("PFJ000"));
    // One of the two prices is hidden and locked: the wholesale price when the parameter is "N",
    // otherwise the purchase price. checkRows follows the same parameter when it requires a
    // purchase price.
    const int hidden = ParamYK_SFXSPFJ != QLatin1String("N") ? purchase : wholesale;
    DBGridEh1->column(hidden).Visible = false;
    DBGridEh1->column(hidden).ReadOnly = true;
    // Markup and retail price are not typed here; the retail price follows from the purchase price
    // through setRetailFrom.
    if (ParamYK_SFXSPFJ == QLatin1String("N") && IsSite(Site::S18)) {
        DBGridEh1->column(columnOf(DBGridEh1, QStringLiteral("YPJCL0"))).ReadOnly = true;
        DBGridEh1->column(columnOf(DBGridEh1, QStringLiteral("LSJ000"))).ReadOnly = true;
    }
    QStringList natures, keys;
    queryPairs(QStringLiteral("select distinct MC0000,BH0000 from BM_TYZD00 where ZDMC00='药品性质' order by BH0000"),
               {}, natures, keys);
    // An empty dictionary leaves the four built-in choices in place.
    if (!natures.isEmpty())
        setPickList(DBGridEh1, QStringLiteral("YPXZ00"), natures, keys);
    if (ParamYK_SFQYLSYP == QLatin1String("Y")) {
        const int c = columnOf(DBGridEh2, QStringLiteral("PDXH00"));
        DBGridEh2->column(c).Visible = false;
        DBGridEh2->column(c).ReadOnly = true;
    }
    if (IsSite(Site::S13)) {
        DBGridEh2->column(columnOf(DBGridEh2, QStringLiteral("YPBM00"))).Visible = true;
        DBGridEh2->column(columnOf(DBGridEh2, QStringLiteral("YPMC00"))).Visible = true;
    }
    // This setting swaps the meaning of the two name columns on screen. It comes after the other
    // title rule, so its title wins when both apply.
    if (param(QStringLiteral("YK_YPMCZDNR"), QStringLiteral("0")) == QLatin1String("1")) {
        DBGridEh1->column(1).Title = QStringLiteral("药品通用名");
        DBGridEh1->column(columnOf(DBGridEh1, QStringLiteral("YPTYM0"))).Title = QStringLiteral("商品名");
    }
    // Visibility, titles and locks were changed directly in the columns, so the grids are told
    // once at the end.
    DBGridEh1->columnsChanged();
    DBGridEh2->columnsChanged();
    PageControl1->setCurrentIndex(0);
    PageControl1->setTabVisible(2, false);
    SetMode(0);
    // The list opens with its rows, not empty until 刷新.
    TBtnRefreshClick();
    if (ParamYK_YDWHXSYBYBDY == QLatin1String("Y")) {
        PageControl1->setTabVisible(2, true);
        fillPatientClasses();
    }
    // Comes last because SetMode, which the refresh also calls, enables the buttons again.
    applyRights();
}

// Looks for the employee's id in a comma list. Commas around both sides make whole ids match: in
// "12,305" the id 305 is found, but 30 is not.
bool TfrmYK_YDWH::ViewOnlyUser() const
{
    const QString list = param(QStringLiteral("YK_YPMLWHCKQXSZ"), QStringLiteral("-1"));
    return (QLatin1Char(',') + list + QLatin1Char(','))
        .contains(QLatin1Char(',') + QString::number(SessionEmployeeId) + QLatin1Char(','));
}

// Takes the changing buttons away from a user who may only look. SetMode knows nothing of these
// rights, so this has to run after it.
void TfrmYK_YDWH::applyRights()
{
    if (!ViewOnlyUser())
        return;
    for (QToolButton *b : {TBtnAdd, TBtnStop, TBtnEdit, TBtnSave, TBtnCancel, TBtnSync, TBtnExport})
        b->setEnabled(false);
}

// The single place that sets EditMode and makes buttons, filters and grids agree with it. The
// filters are locked while rows are being changed, because a new filter would read the list again
// and drop the changes.
void TfrmYK_YDWH::SetMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    // In the list of stopped drugs the stop button restores them instead, and neither adding nor
    // editing is offered.
    const bool stopped = ECmb_YPZT->CurrentValue() == QLatin1String("1");
    TBtnStop->setText(stopped ? QStringLiteral("启用(&D)") : QStringLiteral("停用(&D)"));
    for (QToolButton *b : {TBtnOption, TBtnStop, TBtnLocate, TBtnRefresh, TBtnExit, TBtnPrint, TBtnSync, TBtnExport})
        b->setEnabled(browse);
    TBtnAdd->setEnabled(browse && !stopped);
    TBtnEdit->setEnabled(browse && !stopped);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    for (QWidget *w : std::initializer_list<QWidget *>{ECmb_YPLB, TCMB_YPYL, ECmb_YPJX, ECmb_YPZT, ChkDRRQ, PanelYB})
        w->setEnabled(browse);
    m_classLookups->SetEnabled(browse);
    for (YkGrid *g : {DBGridEh1, DBGridEh2, DBGridEh4})
        g->setReadOnly(browse);
    if (browse) {
        for (YkGrid *g : {DBGridEh1, DBGridEh2, DBGridEh4})
            g->setSelectedIndex(0);
        ShowStatus(QStringLiteral("浏览"));
        return;
    }
    ShowStatus(mode == 1 ? QStringLiteral("增加") : QStringLiteral("修改"));
    // A new drug is entered from the first cell of page 1; editing leaves the user on the page at
    // hand.
    if (mode == 1) {
        PageControl1->setCurrentIndex(0);
        DBGridEh1->setSelectedIndex(0);
    }
}

// Gives the part before the bar, so a chosen secondary class still yields its main class:
// "03|0301" gives "03", and the entry for all gives an empty code.
QString TfrmYK_YDWH::pharmacologyCode() const
{
    if (IsSite(Site::S13))
        return m_classLookups->PharmacologyCode();
    return TCMB_YPYL->CurrentValue().section(QLatin1Char('|'), 0, 0);
}

QString TfrmYK_YDWH::pharmacologyText() const
{
    return IsSite(Site::S13) ? IEdtYL->text() : TCMB_YPYL->currentText().trimmed();
}

// Gives the part after the bar, empty for a whole class. The lookup edits of site 13 offer no
// secondary class.
QString TfrmYK_YDWH::secondaryCode() const
{
    if (IsSite(Site::S13))
        return QString();
    return TCMB_YPYL->CurrentValue().section(QLatin1Char('|'), 1, 1);
}

QString TfrmYK_YDWH::dosageFormCode() const
{
    return IsSite(Site::S13) ? m_classLookups->DosageFormCode() : ECmb_YPJX->CurrentValue();
}

QString TfrmYK_YDWH::dosageFormText() const
{
    return IsSite(Site::S13) ? IEdtJX->text() : ECmb_YPJX->currentText();
}

// Gathers what the controls say into one value, which openList uses for both the rows and the
// count, so the two cannot differ by a filter.
DrugListFilter TfrmYK_YDWH::CurrentFilter() const
{
    DrugListFilter f;
    f.store = StoreDeptId;
    f.category = ECmb_YPLB->CurrentValue();
    f.pharmacology = pharmacologyCode();
    f.secondaryClass = secondaryCode();
    f.dosageForm = dosageFormCode();
    f.stopped = ECmb_YPZT->CurrentValue() == QLatin1String("1");
    // The dates count only where the box is on screen as well as ticked.
    f.byImportDate = ChkDRRQ->isVisible() && ChkDRRQ->isChecked();
    QDate from = DtpFrom->date(), to = DtpTo->date();
    // A reversed range is put in order in the copies; the controls keep what the user entered.
    if (from > to)
        std::swap(from, to);
    f.from = DateToYMD(from);
    f.to = DateToYMD(to);
    f.patientClass = InsurancePatientClass;
    f.centre = InsuranceCentreCode;
    const bool insured = ChkYBYP->isChecked(), uninsured = ChkFYBYP->isChecked();
    // Ticking both boxes or neither means no restriction. Only a single tick narrows the list, to
    // "Y" for insured or "N" for uninsured.
    f.insuredPattern =
        insured == uninsured ? QStringLiteral("%") : (insured ? QStringLiteral("Y") : QStringLiteral("N"));
    f.stopPattern = ChkTYYP->isChecked() ? QStringLiteral("%") : QStringLiteral("0");
    f.unmappedOnly = ChkWDYYP->isChecked();
    return f;
}

// Reads the list for the current filter in two steps and sets the count. Changes not yet saved are
// gone afterwards, which is what cancelling relies on.
void TfrmYK_YDWH::openList()
{
    const DrugListFilter filter = CurrentFilter();
    QueryYD->Close();
    QStringList sql;
    // Fills the text and the parameters together. The parameters stay valid for both reads,
    // because the short read differs only by its row limit.
    DrugListStatement(filter, sql, QueryYD->Params);
    // A whole catalogue takes a while to read: its first page is on screen first.
    QueryYD->SQL = sql;
    // The limit is added to the last line since it has to follow the order clause; the untouched
    // copy in sql is used for the full read.
    QueryYD->SQL.last() += QStringLiteral(" LIMIT ") + QString::number(FirstPageRows);
    QueryYD->Open();
    // Painted at once, because the full read that follows blocks the event loop and a normal
    // update would wait for it.
    if (DBGridEh1->isVisible())
        DBGridEh1->viewport()->repaint();
    Q_EMIT firstRowsShown();
    QueryYD->SQL = sql;
    QueryYD->Open();
    // The number comes from its own count with the same filter and goes under column 1 of page 1.
    DBGridEh1->setFooterValue(0, 1, QString::number(CountDrugs(filter)));
}

// Moves to the row with this YPNM00. If no row has it, for example because the filter now excludes
// the drug, the current row stays as it is.
void TfrmYK_YDWH::locateKey(const QVariant &key)
{
    for (int row = 0; row < QueryYD->RecordCount(); ++row)
        if (QueryYD->Value(row, QStringLiteral("YPNM00")) == key) {
            QueryYD->SetRecNo(row);
            return;
        }
}

// After a search the first press only lifts the filter and returns to the drug that was current;
// the rows are not read again. Otherwise it reads the list, lifts the grid filters and goes back
// to browsing, which drops unsaved changes.
void TfrmYK_YDWH::TBtnRefreshClick()
{
    ECmb_YPLB->setFocus();
    // Taken before the list is closed, as the row number may stand for another drug after the
    // read.
    const QVariant key = QueryYD->FieldValue(QStringLiteral("YPNM00"));
    if (!PendingRelocate.isEmpty()) {
        ClearGridFilter(DBGridEh1);
        ClearGridFilter(DBGridEh2);
        locateKey(key);
        PendingRelocate.clear();
        return;
    }
    openList();
    ListFiltered = false;
    locateKey(key);
    for (YkGrid *g : {DBGridEh1, DBGridEh2, DBGridEh4})
        ClearGridFilter(g);
    SetMode(0);
    applyRights();
}

// The class lists are renewed in any case, but the drugs are read only once the form has been
// shown; before that FormShow does it.
void TfrmYK_YDWH::ECmb_YPLBChange()
{
    loadClassSelectors();
    if (FirstShowBegun())
        TBtnRefreshClick();
}

void TfrmYK_YDWH::FilterChange()
{
    if (FirstShowBegun())
        TBtnRefreshClick();
}

// Appends a drug with its key and code and puts the cursor in its first cell. The key is drawn at
// once, so the row can be identified before it is saved.
void TfrmYK_YDWH::appendRow(const QString &code)
{
    const int row = QueryYD->AppendRow();
    QueryYD->SetValue(row, QStringLiteral("YPNM00"), NextDrugKey());
    QueryYD->SetValue(row, QStringLiteral("YPBM00"), code);
    QueryYD->SetRecNo(row);
    PageControl1->setCurrentIndex(0);
    DBGridEh1->setSelectedIndex(0);
    DBGridEh1->setFocus();
}

void TfrmYK_YDWH::TBtnAddClick()
{
    // The proposed code, the markup and the new row's category come from the chosen category, so
    // the entry for all will not do.
    if (ECmb_YPLB->CurrentValue().isEmpty()) {
        ShowInfo(QStringLiteral("请选择一药品类别！"));
        return;
    }
    // With this parameter the drug is entered in a dialog of its own. No row is appended here, and
    // the list is read again to show the result.
    if (ParamYK_YDSFDDWH == QLatin1String("Y")) {
        RunNewDrugDialog(ECmb_YPLB->currentText(), dosageFormText(), pharmacologyText());
        SetMode(0);
        TBtnRefreshClick();
        return;
    }
    // Add mode has to be set before the row is appended, since the name rule fills in defaults
    // only in that mode.
    SetMode(1);
    if (param(QStringLiteral("YK_SFXZYPMCXG"), QStringLiteral("N")) == QLatin1String("Y"))
        DBGridEh1->column(1).ReadOnly = false;
    const int n = QueryYD->RecordCount();
    // The proposal also takes the code of the last row in the list, or an empty text when the list
    // has none.
    const QString last = n > 0 ? QueryYD->Value(n - 1, QStringLiteral("YPBM00")).toString() : QString();
    appendRow(FreeDrugCode(ProposeDrugCode(ECmb_YPLB->CurrentValue(), pharmacologyCode(), dosageFormCode(), last)));
}

void TfrmYK_YDWH::TBtnEditClick()
{
    SetMode(2);
    // With this parameter a name can be typed for a new drug but not changed afterwards.
    // TBtnAddClick unlocks the same column again.
    if (param(QStringLiteral("YK_SFXZYPMCXG"), QStringLiteral("N")) == QLatin1String("Y"))
        DBGridEh1->column(1).ReadOnly = true;
    m_bookmark = QueryYD->RecNo();
    YkGrid *grid = activeGrid();
    grid->setSelectedIndex(0);
    grid->setFocus();
}

// The page index decides, so it has to match the order in which buildPages adds the tabs.
YkGrid *TfrmYK_YDWH::activeGrid() const
{
    switch (PageControl1->currentIndex()) {
    case 1:
        return DBGridEh2;
    case 2:
        return DBGridEh4;
    default:
        return DBGridEh1;
    }
}

// Checks the rows before they are stored. On a problem it goes to the row, page and cell
// concerned, shows the message and returns false, so callers stop and the entries stay on screen.
bool TfrmYK_YDWH::checkRows()
{
    DrugRowRules rules;
    rules.purchasePriceRequired = ParamYK_SFXSPFJ == QLatin1String("N");
    if (!ParamYK_YWSCTP_BCLJ.trimmed().isEmpty())
        rules.pictureFolder = ParamYK_YWSCTP_BCLJ.trimmed();
    const std::optional<DrugRowProblem> problem = CheckDrugRows(*QueryYD, rules);
    if (!problem)
        return true;
    QueryYD->SetRecNo(problem->row);
    YkGrid *grid = DBGridEh1;
    // Page 1 is preferred. Page 2 is used when page 1 lacks the column or hides it; for a field on
    // neither page the cursor stays in page 1 on the row.
    if (columnOf(DBGridEh1, problem->field) < 0 || !DBGridEh1->isColumnVisible(columnOf(DBGridEh1, problem->field)))
        grid = columnOf(DBGridEh2, problem->field) >= 0 ? DBGridEh2 : DBGridEh1;
    PageControl1->setCurrentIndex(grid == DBGridEh2 ? 1 : 0);
    if (columnOf(grid, problem->field) >= 0)
        grid->setSelectedIndex(columnOf(grid, problem->field));
    ShowWarning(problem->message);
    return false;
}

// Stores the changed rows in one transaction. An error skips the commit and is shown; false tells
// the caller to keep the mode and the rows for correction.
bool TfrmYK_YDWH::applyUpdates()
{
    DrugSaveContext context;
    context.mapping = ParamYK_YDWHXSYBYBDY == QLatin1String("Y");
    context.patientClass = InsurancePatientClass;
    context.centre = InsuranceCentreCode;
    context.storeRows = ParamYK_SFQYLSYP != QLatin1String("Y");
    try {
        DbTransaction transaction;
        SaveDrugRows(*QueryYD, context);
        transaction.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(ApplyFailedText, e);
        return false;
    }
    return true;
}

// Brings open entries into the rows, drops an untouched last row, checks, stores and reads the
// list again. The order matters, because a value still in an editor would be neither checked nor
// saved.
void TfrmYK_YDWH::TBtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    if (inpybmc->isVisible())
        inpybmc->hide();
    // A unit chosen in the open unit list belongs to the row being saved.
    if (m_unitGrid) {
        m_unitGrid->setFocus();
        // Called directly as well, in case the focus change has not closed the list; a second call
        // does nothing.
        unitListExit();
    }
    DBGridEh1->setSelectedIndex(1);
    const int n = QueryYD->RecordCount();
    // In add mode each finished drug is followed by a fresh row, so the last one is often empty.
    // Such a row has neither a name nor a store, since entering the name is what fills YKBMBH, and
    // it would otherwise fail the check.
    if (n > 0 && QueryYD->State(n - 1) == YkQuery::Inserted &&
        QueryYD->Value(n - 1, QStringLiteral("YPMC00")).toString().trimmed().isEmpty() &&
        (QueryYD->Value(n - 1, QStringLiteral("YKBMBH")).isNull() ||
         QueryYD->Value(n - 1, QStringLiteral("YKBMBH")).toString().trimmed().isEmpty()))
        QueryYD->DeleteRow(n - 1);
    // Taken after the empty row is gone, so it belongs to a drug that will be in the list again.
    const QVariant key = QueryYD->FieldValue(QStringLiteral("YPNM00"));
    if (!checkRows())
        return;
    if (!applyUpdates()) {
        // Storing may have moved the current row, so the cursor returns to the drug the user was
        // on. The form stays in add or edit mode.
        locateKey(key);
        return;
    }
    SetMode(0);
    TBtnRefreshClick();
    locateKey(key);
}

// Reading the list again is what discards the changes. A drug that was never saved is not in the
// new list, so no row matches its key.
void TfrmYK_YDWH::TBtnCancelClick()
{
    const QVariant key = QueryYD->FieldValue(QStringLiteral("YPNM00"));
    openList();
    locateKey(key);
    SetMode(0);
}

void TfrmYK_YDWH::TBtnLocateClick()
{
    if (QueryYD->IsEmpty())
        return;
    ListFiltered = true;
    YkGrid *grid = activeGrid();
    ShowGridFilterDialog(grid);
    // The filter text makes the next refresh lift the filter instead of reading. It stays empty
    // when the user sets none.
    PendingRelocate = GridFilterText(grid);
}

void TfrmYK_YDWH::TBtnOptionClick()
{
    YkGrid *grid = PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2;
    TDBgridEhAgent agent;
    agent.Source = grid;
    agent.AgentCreate();
    agent.AgentShow();
    SaveGridLayout(grid, AppCaption, objectName(), QStringLiteral("0"));
}

void TfrmYK_YDWH::TBtnExitClick()
{
    PendingRelocate.clear();
    close();
}

void TfrmYK_YDWH::FormCloseQuery(bool &canClose)
{
    TfrmOperateModel::FormCloseQuery(canClose);
}

// Moves Enter through the cells that can be filled in, skipping hidden and read-only ones, and
// crosses between pages at fixed columns. In add mode it also stores the row on reaching the
// finishing column.
void TfrmYK_YDWH::GridEnter(YkGrid *grid)
{
    if (grid == DBGridEh4) {
        const QString field = grid->column(grid->SelectedIndex()).FieldName;
        if (EditMode == 0)
            return;
        if (field == QLatin1String("XMMC00") || field == QLatin1String("YBXMBH")) {
            // The item cells lead to YBBRLB, the one editable cell of this page. From there Enter
            // goes back to page 1 when editing, or finishes the drug when adding.
            grid->setSelectedIndex(columnOf(grid, QStringLiteral("YBBRLB")));
        } else if (field == QLatin1String("YBBRLB")) {
            if (EditMode == 2) {
                PageControl1->setCurrentIndex(0);
                DBGridEh1->setSelectedIndex(0);
            } else {
                finishRowInAddMode(DBGridEh1);
            }
        }
        return;
    }
    const int current = grid->SelectedIndex();
    QList<int> stops;
    for (int c : grid->visibleColumns())
        if (!grid->column(c).ReadOnly)
            stops << c;
    if (stops.isEmpty())
        return;
    // On page 2, Enter in L_YPYL ends the page: an added drug is stored first, and the cursor
    // returns to the start of page 1.
    if (grid == DBGridEh2 && (current == 13 || current == 40)) {
        if (EditMode == 1)
            finishRowInAddMode(DBGridEh1);
        PageControl1->setCurrentIndex(0);
        DBGridEh1->setSelectedIndex(0);
        return;
    }
    // The first stop is the default, so Enter in the last editable cell wraps round. With stops 0,
    // 1 and 3, Enter in 1 goes to 3 and Enter in 3 goes to 0.
    int next = stops.first();
    for (int c : stops)
        if (c > current) {
            next = c;
            break;
        }
    const int finishAt = IsSite(Site::S13) ? 34 : 14;
    // Tests for crossing the column, not for landing on it, because it may be hidden. From 13 the
    // next stop is 14, or 15 when GJJ000 is hidden, and both finish the row. Enter further to the
    // right just moves on.
    if (grid == DBGridEh1 && EditMode == 1 && current < finishAt && next >= finishAt) {
        finishRowInAddMode(grid);
        return;
    }
    grid->setSelectedIndex(next);
}

// Stores the drug just entered and opens a row for the next one. If the check or the save fails,
// no row is added and the user can correct the entry. The next code is counted up from this one
// and then passed through FreeDrugCode.
void TfrmYK_YDWH::finishRowInAddMode(YkGrid *grid)
{
    grid->setSelectedIndex(1);
    if (!checkRows() || !applyUpdates())
        return;
    const QString code = QueryYD->FieldValue(QStringLiteral("YPBM00")).toString();
    appendRow(FreeDrugCode(IncCode(code)));
}

// Says whether a key must be kept from the current cell of page 1 because the drug is already in
// use. startUnitList asks the same question with Space, so keyboard and list follow one rule.
bool TfrmYK_YDWH::usedDrugKeyBlocked(YkGrid *grid, int key) const
{
    // Keys that only move the cursor stay free, so the user can pass through a locked cell.
    if (EditMode == 0 || grid != DBGridEh1 || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
        key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
        key == Qt::Key_Right)
        return false;
    const int row = QueryYD->RecNo();
    // QYRQ00 is empty for a drug not yet in use, and then nothing is locked.
    if (row < 0 || QueryYD->Value(row, QStringLiteral("QYRQ00")).toString().trimmed().isEmpty())
        return false;
    const QString field = grid->column(grid->SelectedIndex()).FieldName;
    // Units, K2J000 and the purchase price are locked for a drug in use, except at site 18. The
    // retail price has its own parameter, which applies at site 18 too.
    if (!IsSite(Site::S18) && (field == QLatin1String("KCDW00") || field == QLatin1String("JLDW00") ||
                               field == QLatin1String("K2J000") || field == QLatin1String("GJJ000")))
        return true;
    return field == QLatin1String("LSJ000") && ParamYF_SFDLSJGL == QLatin1String("N");
}

// Runs the rule that belongs to a changed field. The rules write fields themselves, and m_inRule
// keeps those writes from starting further rules.
void TfrmYK_YDWH::fieldChanged(int row, int field)
{
    if (m_inRule)
        return;
    const QString name = QueryYD->Field(field).name.toUpper();
    // Without this flag, the wholesale rule's write to GJJ000 would start the purchase rule, and a
    // computed retail price would go back and change the markup it was computed from.
    m_inRule = true;
    try {
        if (name == QLatin1String("YPMC00"))
            nameEntered(row);
        else if (name == QLatin1String("GJJ000"))
            purchasePriceEntered(row);
        else if (name == QLatin1String("PFJ000"))
            wholesalePriceEntered(row);
        else if (name == QLatin1String("LSJ000"))
            retailPriceEntered(row);
        else if (name == QLatin1String("ZBJ000") && !QueryYD->Value(row, field).toString().trimmed().isEmpty())
            QueryYD->SetValue(row, QStringLiteral("SFZBYP"), QStringLiteral("Y"));
    } catch (...) {
        // Reset on an error as well; a flag left set would switch off the rules for the rest of
        // the form's life.
        m_inRule = false;
        throw;
    }
    m_inRule = false;
}

// Fills in what follows from a drug's name: the initials for any row, and a set of defaults for a
// row being added. A name entered again before saving sets the defaults again.
void TfrmYK_YDWH::nameEntered(int row)
{
    const QString category = ECmb_YPLB->CurrentValue();
    // Both conditions are needed, as rows already stored by finishRowInAddMode stay in the list
    // during add mode and must keep their values.
    if (EditMode == 1 && QueryYD->State(row) == YkQuery::Inserted) {
        // The markup starts with the category's default and is the basis for the retail price once
        // a purchase or wholesale price is entered.
        const QString markup =
            QueryValue(QStringLiteral("SELECT MRJCL0 FROM BM_YPLB00 WHERE LBBH00=?"), {category}).trimmed();
        // At site 15, tablets start with rounding key 3 for both fields; other drugs start with 2.
        // The dosage form is taken from the filter row, since the new row has none yet.
        const bool tablets = IsSite(Site::S15) && dosageFormText().contains(QStringLiteral("片剂"));
        const QList<QPair<QString, QVariant>> defaults = {
            {"LBBH00", category},
            {"YLBH00", pharmacologyCode()},
            {"JXBH00", dosageFormCode()},
            {"YKBMBH", StoreDeptId},
            {"YPJCL0", markup},
            {"CFJB00", 0},
            {"PDXH00", QStringLiteral("1")},
            {"SFZBYP", QStringLiteral("N")},
            {"SFKYYY", QStringLiteral("N")},
            {"SFJCYY", QStringLiteral("N")},
            {"SFPSYY", QStringLiteral("N")},
            {"QZFS00", tablets ? QStringLiteral("3") : QStringLiteral("2")},
            {"MZQZFS", tablets ? QStringLiteral("3") : QStringLiteral("2")},
            {"DXSYBZ", QStringLiteral("0")},
            {"ZJBZ00", QStringLiteral("0")},
            {"SFOTC0", 0},
            {"YPXZ00", 1}};
        for (const auto &[field, value] : defaults)
            QueryYD->SetValue(row, field, value);
    }
    QString py, wb;
    GetPyWbCode(QueryYD->Value(row, QStringLiteral("YPMC00")).toString(), py, wb);
    // The two codes are cut to 30 characters, so a long name still gives a value of limited
    // length.
    QueryYD->SetValue(row, QStringLiteral("PYSM00"), py.left(30));
    QueryYD->SetValue(row, QStringLiteral("WBSM00"), wb.left(30));
    // appendRow normally sets the key; this covers a row that has none.
    if (QueryYD->Value(row, QStringLiteral("YPNM00")).isNull() ||
        QueryYD->Value(row, QStringLiteral("YPNM00")).toString().isEmpty())
        QueryYD->SetValue(row, QStringLiteral("YPNM00"), NextDrugKey());
}

// Computes the retail price from a base price and the row's markup. The last argument tells
// RetailFromBase whether the base is the purchase price. An empty markup counts as 0.
void TfrmYK_YDWH::setRetailFrom(int row, const QString &baseField)
{
    const double base = number(QueryYD->Value(row, baseField));
    const double markup = number(QueryYD->Value(row, QStringLiteral("YPJCL0")));
    const double retail = RetailFromBase(base, markup, baseField == QLatin1String("GJJ000"));
    QueryYD->SetValue(row, QStringLiteral("LSJ000"), DecimalText(retail));
}

// Carries a typed purchase price into the fields that depend on it. Text that is not a number
// changes nothing, so the earlier derived values stay.
void TfrmYK_YDWH::purchasePriceEntered(int row)
{
    const QString text = QueryYD->Value(row, QStringLiteral("GJJ000")).toString();
    double price = 0;
    if (!ParseDecimal(text, price))
        return;
    const QString p = DecimalText(PriceTo4(price));
    // The price is stored as the result of buying a single unit: 12.5 gives 12.5 in GJPJDJ and in
    // GJZJE0, with GJZSL0 at 1.
    QueryYD->SetValue(row, QStringLiteral("GJPJDJ"), p);
    QueryYD->SetValue(row, QStringLiteral("GJZJE0"), p);
    QueryYD->SetValue(row, QStringLiteral("GJZSL0"), 1);
    setRetailFrom(row, QStringLiteral("GJJ000"));
}

// Does the same for a typed wholesale price, which also serves as purchase price and as ZBJ000.
// The retail price is then computed from the wholesale price, not from the copy in GJJ000.
void TfrmYK_YDWH::wholesalePriceEntered(int row)
{
    const QString text = QueryYD->Value(row, QStringLiteral("PFJ000")).toString();
    double price = 0;
    if (!ParseDecimal(text, price))
        return;
    const QString p = DecimalText(PriceTo4(price));
    for (const char *f : {"ZBJ000", "GJJ000", "GJPJDJ", "GJZJE0"})
        QueryYD->SetValue(row, QString::fromLatin1(f), p);
    QueryYD->SetValue(row, QStringLiteral("GJZSL0"), 1);
    setRetailFrom(row, QStringLiteral("PFJ000"));
}

// Works the other way round: the user has fixed the retail price, so the markup is derived from it
// and the base price.
void TfrmYK_YDWH::retailPriceEntered(int row)
{
    double retail = 0;
    if (!ParseDecimal(QueryYD->Value(row, QStringLiteral("LSJ000")).toString(), retail))
        return;
    // The base is the wholesale price only when the parameter is exactly "Y"; with another value
    // it is the purchase price.
    const QString baseField =
        ParamYK_SFXSPFJ == QLatin1String("Y") ? QStringLiteral("PFJ000") : QStringLiteral("GJJ000");
    // When no markup can be derived, YPJCL0 keeps its value.
    if (const std::optional<double> markup = MarkupFromRetail(retail, number(QueryYD->Value(row, baseField))))
        QueryYD->SetValue(row, QStringLiteral("YPJCL0"), DecimalText(*markup));
}

// Opens the common dosage of the current drug and reads the list again afterwards. F5 on pages 1
// and 2 leads here, in any mode.
void TfrmYK_YDWH::OpenCommonDosage()
{
    // The dialog ends in a refresh of the list, which drops what the grid still holds:
    // the user says so first, and a drug never saved gets no dosage of its own.
    if (EditMode != 0 && QueryYD->HasUpdates()) {
        if (!AskYesNo(QStringLiteral("还未保存,打开常用剂量将放弃所做的修改,您真的要继续吗？"), AskCaption))
            return;
        // For a drug not yet stored the dialog is not opened; agreeing to the question just
        // discards the row and returns to browsing on page 1.
        if (QueryYD->RecNo() < 0 || QueryYD->State(QueryYD->RecNo()) == YkQuery::Inserted) {
            SetMode(0);
            TBtnRefreshClick();
            PageControl1->setCurrentIndex(0);
            return;
        }
    }
    // The current row is read here, before the refresh replaces the rows. The dialog gets the key
    // together with the name, specification and dose unit.
    RunCommonDosageDialog(QueryYD->FieldValue(QStringLiteral("YPNM00")).toLongLong(),
                          QueryYD->FieldValue(QStringLiteral("YPMC00")).toString().trimmed(),
                          QueryYD->FieldValue(QStringLiteral("YPGG00")).toString().trimmed(),
                          QueryYD->FieldValue(QStringLiteral("JLDW00")).toString().trimmed());
    // Whatever the dosage screen kept shows in the list.
    SetMode(0);
    TBtnRefreshClick();
    PageControl1->setCurrentIndex(0);
}
