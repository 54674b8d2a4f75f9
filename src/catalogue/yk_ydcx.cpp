/*
 * Lists the drugs in use that have an insurance mapping, narrowed by category, pharmacology,
 * dosage form and, at one site, import date. The constructor fills the filter lists, runs the
 * first query and then connects the lists, so that a later change of filter reads again through
 * TBtnRefreshClick. A new category first reloads the two lists that depend on it, with m_loading
 * holding back their signals. The locate dialog filters the rows already read, and the next
 * refresh lifts that filter instead of querying.
 */
#include "catalogue/yk_ydcx.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/classfilterbar.h"
#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridcolumns.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds n full-width blanks (U+3000), each as wide as a Chinese character, to leave room for
// handwriting between the captions of the printed notice.
QString spaces(int n)
{
    return QString(n, QChar(0x3000));
}

// The tick box, then the drug.
const GridColumnDef DrugQueryColumns[] = {
    {"FLAG00", "", 24},     {"YPBM00", "药品编码"}, {"YPMC00", "商品名"},       {"YPTYM0", "通用名"},
    {"YPGG00", "规格"},     {"KCDW00", "库存单位"}, {"GJJ000", "购进价"},       {"LSJ000", "零售价"},
    {"LBMC00", "药品类别"}, {"YLMC00", "药理"},     {"JXMC00", "剂型"},         {"YBLB00", "医保类别"},
    {"YBXMBH", "医保编号"}, {"ZFBL00", "自付比率"}, {"SCCJZW", "生产厂家"},     {"GHDWMC", "供货单位"},
    {"SFZBYP", "招标药品"}, {"ZBXH00", "中标序号"}, {"ZBQMC0", "中标期"},       {"PZWH00", "批准文号"},
    {"BZ0000", "备注"},     {"JLDW00", "剂量单位"}, {"MZFYDW", "门诊发药单位"}, {"ZYFYDW", "住院发药单位"},
    {"K2J000", "K2J000"},   {"M2J000", "M2J000"},   {"Z2J000", "Z2J000"},       {"PYSM00", "拼音首码"},
    {"WBSM00", "五笔首码"},
};

} // namespace

TfrmYK_YDCX::TfrmYK_YDCX(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YDCX"));
    setWindowTitle(QStringLiteral("药品目录查询"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnOption = AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    // The buttons are placed here, but their connection waits until QueryYD exists further down.
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filters = new QHBoxLayout;
    AddClassFilterLists(this, filters, ECmb_YPLB, ECmb_YPYL, ECmb_YPJX);
    CbDRRQ = new QCheckBox(QStringLiteral("导入日期"), this);
    CbDRRQ->setObjectName(QStringLiteral("CbDRRQ"));
    DtpFrom = new QDateEdit(this);
    DtpFrom->setObjectName(QStringLiteral("DtpFrom"));
    DtpTo = new QDateEdit(this);
    DtpTo->setObjectName(QStringLiteral("DtpTo"));
    for (QDateEdit *d : {DtpFrom, DtpTo}) {
        FitDateEdit(d);
        d->setCalendarPopup(true);
        // The dates can be changed only while the import date box is ticked; the toggled signal
        // below switches them.
        d->setEnabled(false);
    }
    auto *to = new QLabel(QStringLiteral("至"), this);
    filters->addWidget(CbDRRQ);
    filters->addWidget(DtpFrom);
    filters->addWidget(to);
    filters->addWidget(DtpTo);
    // Only site 13 filters by the import date.
    for (QWidget *w : std::initializer_list<QWidget *>{CbDRRQ, DtpFrom, to, DtpTo})
        w->setVisible(IsSite(Site::S13));
    filters->addStretch(1);
    layout->addLayout(filters);

    QueryYD = new YkQuery(this);
    QueryYD->setObjectName(QStringLiteral("QueryYD"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryYD);
    AddGridColumns(DBGridEh1, DrugQueryColumns);
    // FLAG00 comes from the statement as a constant '0', so the rows arrive unticked and reading
    // the list again loses the ticks. The key list names the ticked value first.
    DBGridEh1->column(0).Checkboxes = true;
    DBGridEh1->column(0).KeyList = {QStringLiteral("1"), QStringLiteral("0")};
    // The loop starts at 1, which leaves the tick column as the one that is not read-only.
    for (int c = 1; c < DBGridEh1->columnCount(); ++c)
        DBGridEh1->column(c).ReadOnly = true;
    SetTotalAndCountFooters(DBGridEh1, 2, 4);
    DBGridEh1->columnsChanged();
    DBGridEh1->AllowInsert = DBGridEh1->AllowDelete = DBGridEh1->AllowAppend = false;
    DBGridEh1->setSortMarking(true, true);
    layout->addWidget(DBGridEh1, 1);

    ConnectNoteNavigator(navigator, QueryYD);
    connect(DBGridEh1, &YkGrid::sortMarkingChanged, this, [this] { RunHandler([this] { ApplyGridSort(DBGridEh1); }); });
    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { RunHandler([this] { TBtnLocateClick(); }); });
    connect(CbDRRQ, &QCheckBox::toggled, this, [this](bool on) {
        DtpFrom->setEnabled(on);
        DtpTo->setEnabled(on);
    });
    ConnectHandler(TBtnLocate, this, &TfrmYK_YDCX::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YDCX::TBtnRefreshClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_YDCX::TBtnPrintClick);
    ConnectHandler(TBtnOption, this, &TfrmYK_YDCX::TBtnOptionClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_YDCX::TBtnExitClick);

    // The lists are filled before their change signals are connected, so this first load ends in a
    // single query.
    RunHandler([this] {
        m_loading = true;
        FillFilterList(ECmb_YPLB, QStringLiteral("SELECT LBBH00, LBMC00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, false);
        ECmb_YPLB->SetItemIndex(-1);
        const int index = TClassFilterBar::CategoryIndexForStore(SessionDeptName);
        // The index suggested for the store's department is used only when the list is long
        // enough; otherwise the first category is chosen.
        ECmb_YPLB->SetItemIndex(index < ECmb_YPLB->count() ? index : 0);
        loadClassLists();
        m_loading = false;
        TBtnRefreshClick();
    });
    // Connected after the first load; from then on m_loading is what separates a choice of the
    // user from a list being refilled.
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CategoryChange(); });
    });
    for (TExpandComboBox *box : {ECmb_YPYL, ECmb_YPJX})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_loading)
                RunHandler([this] { TBtnRefreshClick(); });
        });
}

// Reads the pharmacology classes and dosage forms of the chosen category and puts both lists on
// their first entry. It can move both current indexes, so callers set m_loading around it to avoid
// a query for each list.
void TfrmYK_YDCX::loadClassLists()
{
    const QString category = ECmb_YPLB->CurrentValue();
    FillFilterList(ECmb_YPYL, QStringLiteral("SELECT YLBH00, YLMC00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
                   {category}, true);
    FillFilterList(ECmb_YPJX, QStringLiteral("SELECT JXBH00, JXMC00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"),
                   {category}, true);
    ECmb_YPYL->SetItemIndex(0);
    ECmb_YPJX->SetItemIndex(0);
}

// Refills the dependent lists silently and then reads once. Without the flag, the index changes of
// the two lists would start further queries, some with a class list that is only half renewed.
void TfrmYK_YDCX::CategoryChange()
{
    m_loading = true;
    loadClassLists();
    m_loading = false;
    TBtnRefreshClick();
}

void TfrmYK_YDCX::FirstShown()
{
    FormShow();
}

// Restores the saved column layout and puts both dates on the workstation's today, so a ticked
// import date covers that one day until the user changes it.
void TfrmYK_YDCX::FormShow()
{
    MarkFirstShown();
    LoadGridLayout(AppCaption, this);
    const QDate today = WorkstationNow().date();
    DtpFrom->setDate(today);
    DtpTo->setDate(today);
}

// Has two effects, depending on m_filterText. With a locate filter set, the first press lifts it
// and keeps the rows already read; the second press queries the database again.
void TfrmYK_YDCX::TBtnRefreshClick()
{
    if (!m_filterText.isEmpty()) {
        ClearGridFilter(DBGridEh1);
        m_filterText.clear();
        return;
    }
    // A reversed range is swapped in the controls themselves, so the user sees the range that is
    // used: from the 20th to the 5th becomes from the 5th to the 20th.
    if (DtpTo->date() < DtpFrom->date()) {
        const QDate from = DtpFrom->date();
        DtpFrom->setDate(DtpTo->date());
        DtpTo->setDate(from);
    }
    // The plain JOIN on BM_YBSFDY drops drugs without a mapping, while the LEFT JOINs keep drugs
    // that lack a maker, supplier or class. The LIKE conditions match by prefix: an empty value
    // becomes '%' and admits any code that is not null, and '01' also admits '0102'. TZRQ00 IS
    // NULL leaves out the stopped drugs.
    QStringList sql{QStringLiteral(
        "SELECT '0' AS FLAG00, a.YPBM00, a.YPMC00, a.YPTYM0, a.YPGG00, a.GJJ000, a.LSJ000, "
        "(SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00=a.LBBH00) AS LBMC00, d.YLMC00, e.JXMC00, f.YBXMBH, f.ZFBL00, "
        "b.SCCJZW, a.ZBQMC0, a.SFZBYP, a.PZWH00, c.GHDWMC, a.ZBXH00, a.YPNM00, a.KCDW00, a.BZ0000, "
        "CASE f.YBLB00 WHEN '0' THEN '医保项目' WHEN '1' THEN '部分自费医保项目' WHEN '2' THEN '非医保项目' "
        "WHEN '3' THEN '补充的非医保项目' WHEN '4' THEN '甲类药品' WHEN '5' THEN '乙类药品' WHEN '6' THEN '民族药品' "
        "WHEN '7' THEN '非医保药品' END AS YBLB00, "
        "a.JLDW00, a.MZFYDW, a.ZYFYDW, a.K2J000, a.M2J000, a.Z2J000, a.PYSM00, a.WBSM00 "
        "FROM BM_YD0000 a LEFT JOIN BM_YPSCCJ b ON a.SCCJBH=b.SCCJBH LEFT JOIN BM_YPGHDW c ON a.GHDWNM=c.GHDWNM "
        "LEFT JOIN BM_YPYL00 d ON a.LBBH00=d.LBBH00 AND a.YLBH00=d.YLBH00 "
        "LEFT JOIN BM_YPJX00 e ON a.LBBH00=e.LBBH00 AND a.JXBH00=e.JXBH00 "
        "JOIN BM_YBSFDY f ON a.YPNM00=f.SFXMID AND f.SFYP00='Y' AND f.FBBH00=3 "
        "AND f.YBZXLB=(SELECT YBZXLB FROM IC_YBBRLB WHERE FBBH00=3 ORDER BY YBLB00 LIMIT 1) "
        "WHERE a.LBBH00 LIKE concat(?::text, '%') AND a.YLBH00 LIKE concat(?::text, '%') "
        "AND a.JXBH00 LIKE concat(?::text, '%') AND a.TZRQ00 IS NULL")};
    // The values follow the order of the question marks, so each condition added below appends its
    // text and its values together.
    QVariantList params{ECmb_YPLB->CurrentValue(), ECmb_YPYL->CurrentValue(), ECmb_YPJX->CurrentValue()};
    // Site 13 lists every store's drugs.
    if (!IsSite(Site::S13)) {
        sql << QStringLiteral(" AND a.YKBMBH=?");
        params << StoreDeptId;
    }
    // Both ends are included, and in the yyyyMMdd form the order of the text is the order of the
    // dates.
    if (CbDRRQ->isChecked()) {
        sql << QStringLiteral(" AND a.DRRQ00>=? AND a.DRRQ00<=?");
        params << DtpFrom->date().toString(QStringLiteral("yyyyMMdd"))
               << DtpTo->date().toString(QStringLiteral("yyyyMMdd"));
    }
    // The last line is the order, which the sort marks replace.
    sql << QStringLiteral(" ORDER BY a.YPBM00");
    QueryYD->SQL = sql;
    QueryYD->Params = params;
    QueryYD->Open();
}

// Also reached by a double click in the grid. If the dialog leaves no filter, the text is empty
// and the next refresh goes straight to the database.
void TfrmYK_YDCX::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
    m_filterText = GridFilterText(DBGridEh1);
}

// The layout is stored under the application caption and this form's object name, which FormShow
// uses to restore it; renaming the form would lose the users' saved columns.
void TfrmYK_YDCX::TBtnOptionClick()
{
    ShowColumnChooser(DBGridEh1);
    SaveGridLayout(DBGridEh1, AppCaption, objectName(), QStringLiteral("0"));
}

void TfrmYK_YDCX::TBtnPrintClick()
{
    PrintGrid(DBGridEh1, QStringLiteral("药品上市、停货通知单"),
              QStringLiteral("通知部门：") + spaces(14) + QStringLiteral("日期："),
              QStringLiteral("填表人：") + spaces(8) + QStringLiteral("药房负责人：") + spaces(9) +
                  QStringLiteral("计价负责人："),
              QString(), QString(), QString());
}

void TfrmYK_YDCX::TBtnExitClick()
{
    close();
}
