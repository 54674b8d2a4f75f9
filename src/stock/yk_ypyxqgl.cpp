/*
 * Lists the store's batches still in stock by expiry date, either up to one cutoff date or, with
 * ChkGQSJ ticked, within a range. FormShow sets the dates from the site parameters, loads the grid
 * layout and runs the first refresh; class and dosage form changes refresh again through the same
 * method. Each refresh also records the chosen pharmacology codes in m_rootCode and m_nodeCode,
 * which the template print uses later. Printing goes through a site template when one is set up
 * and otherwise prints the grid itself.
 */
#include "stock/yk_ypyxqgl.h"

#include "foundation/clock.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/templateroute.h"
#include "stock/drugfilterbar.h"
#include "stock/stockgrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Year, month and day are written with leading zeros, so March 5 ends in 0305 and comparing such
// texts as text gives the order of the dates.
QString ymd(const QDateEdit *d)
{
    return d->date().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

TfrmYK_YPYXQGL::TfrmYK_YPYXQGL(QWidget *parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPYXQGL"));
    setWindowTitle(QStringLiteral("药品有效期管理"));
    auto *page = new QVBoxLayout(this);
    // The buttons are assigned by position, so this order has to stay the same as the order in
    // which AddStockListToolBar returns them.
    std::tie(TBtnLocate, TBtnRefresh, BtnSelect, BtnPrint, BtnOutput, BtnExit) = AddStockListToolBar(this, page);

    auto *filters = new QHBoxLayout;
    FilterBar = new TDrugFilterBar(this, filters, {false, false, ParamYK_YLJXSFMRQB == QLatin1String("Y")});
    StartDate = NewStockDateEdit(this, "StartDate");
    auto *to = new QLabel(QStringLiteral("到(&4):"), this);
    to->setBuddy(StartDate);
    filters->addWidget(to);
    filters->addWidget(StartDate);
    filters->addWidget(new QLabel(QStringLiteral("之前过期"), this));
    filters->addStretch(1);
    page->addLayout(filters);
    auto *range = new QHBoxLayout;
    ChkGQSJ = new QCheckBox(QStringLiteral("过期时间:"), this);
    ChkGQSJ->setObjectName(QStringLiteral("ChkGQSJ"));
    edStartDate = NewStockDateEdit(this, "edStartDate");
    edEndDate = NewStockDateEdit(this, "edEndDate");
    range->addWidget(ChkGQSJ);
    range->addWidget(edStartDate);
    range->addWidget(new QLabel(QStringLiteral("--"), this));
    range->addWidget(edEndDate);
    range->addStretch(1);
    page->addLayout(range);

    QueryYPPCKC = new YkQuery(this);
    QueryYPPCKC->setObjectName(QStringLiteral("QueryYPPCKC"));
    // The two date columns are set up on the query before the grid is made from it.
    ShowAsDate(QueryYPPCKC, QStringLiteral("JHRQ00"));
    ShowAsDate(QueryYPPCKC, QStringLiteral("YPSXRQ"));
    DBGridEh1 = MakeStockGrid(this, QStringLiteral("DBGridEh1"), QueryYPPCKC,
                              {{"YPBM00", "药品编码", 70},
                               {"YPMC00", "药品名称", 150, {}, StockColumn::Text, "合  计 "},
                               {"YPGG00", "规格", 80, {}, StockColumn::Count},
                               {"KCDW00", "单位", 40},
                               {"LSJ000", "零售价", 70},
                               {"RKSL00", "入库数量", 70, "0.00"},
                               {"PCKC00", "库存数量", 70, "0.00"},
                               {"JHRQ00", "进货日期", 80},
                               {"SCPH00", "生产批号", 80},
                               {"YPSXRQ", "有效期", 80},
                               {"SCRQ00", "生产日期", 80},
                               {"CFWZMC", "存放位置", 80},
                               {"GHDWMC", "供货单位", 120},
                               {"BZ0001", "备注", 80},
                               {"ypmlbz", "药品目录备注", 100},
                               {"SCCJZW", "生产厂家", 120}});
    page->addWidget(DBGridEh1, 1);
    AttachGridTools(this, DBGridEh1, DbGridEhFilter1, DBgridEhAgent1);

    ConnectHandler(TBtnLocate, this, &TfrmYK_YPYXQGL::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YPYXQGL::TBtnRefreshClick);
    ConnectHandler(BtnSelect, this, &TfrmYK_YPYXQGL::BtnSelectClick);
    ConnectHandler(BtnPrint, this, &TfrmYK_YPYXQGL::BtnPrintClick);
    ConnectHandler(BtnOutput, this, &TfrmYK_YPYXQGL::BtnOutputClick);
    connect(BtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(FilterBar, &TDrugFilterBar::classChanged, this, [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
    connect(FilterBar, &TDrugFilterBar::dosageFormChanged, this,
            [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    RunHandler([this] { FilterBar->FillClasses(); });
    resize(1100, 650);
}

void TfrmYK_YPYXQGL::FirstShown()
{
    FormShow();
}

void TfrmYK_YPYXQGL::FormShow()
{
    const QDate today = WorkstationNow().date();
    StartDate->setDate(today);
    ChkGQSJ->setChecked(false);
    // With the parameter on, the cutoff moves by the configured days: 30 lists what expires up to
    // 30 days from today, and the range is preset from today to that same day. The range box stays
    // unticked, so the cutoff is what the first refresh uses. Without a parameter cache the cutoff
    // is today.
    if (ParamCache && ParamCache->GetCS(QStringLiteral("YK_SFTSXQGLXX"), QStringLiteral("N")) == QLatin1String("Y")) {
        const QString text = ParamCache->GetCS(QStringLiteral("YK_XQGLTJTSSZ"), QStringLiteral("0")).trimmed();
        bool ok = false;
        const int days = text.toInt(&ok);
        // Text that is not a whole number, an empty one included, stops here with an error before
        // the layout is loaded and the list is read; a missing parameter counts as 0 and passes.
        if (!ok)
            throw std::runtime_error(NotAnIntegerMessage(text).toStdString());
        StartDate->setDate(today.addDays(days));
        edStartDate->setDate(today);
        edEndDate->setDate(StartDate->date());
    }
    LoadGridLayout(QStringLiteral("药库管理系统"), this);
    TBtnRefreshClick();
}

void TfrmYK_YPYXQGL::TBtnRefreshClick()
{
    const DrugFilter filter = FilterBar->Filter();
    // Both codes are remembered for BtnPrintClick, whose template statement thus uses the
    // pharmacology of the last refresh.
    m_rootCode = filter.pharmRoot;
    m_nodeCode = FilterBar->TCMB_YPYL->ChosenCode();
    // The batch number is kept, not the drug, because one drug can fill several rows here.
    const QVariant kept = QueryYPPCKC->FieldValue(QStringLiteral("YPRKPC"));
    QVariantList params;
    // The blank bz0001 gives the remark column a field to show. The catalogue note is read by a
    // subquery, so a batch without a catalogue entry stays in the list with an empty note; ypnm00
    // must be unique in bm_yd0000, as a second match would make the statement fail.
    QString sql = QStringLiteral("SELECT a.*, ' ' bz0001, (SELECT ypmlbz FROM bm_yd0000 WHERE ypnm00=a.ypnm00) ypmlbz"
                                 " FROM VW_YK_YPPCKC a WHERE 1=1");
    sql += DrugFilterConditions(filter, params);
    sql += QStringLiteral(" AND YKBMBH=? AND PCKC00>0");
    params << StoreDeptId;
    // The range includes both end dates. The single cutoff has no lower bound, so batches that
    // expired long ago are listed as long as stock is left; with the cutoff at today, one that
    // expires today is listed too.
    if (ChkGQSJ->isChecked()) {
        sql += QStringLiteral(" AND YPSXRQ>=? AND YPSXRQ<=?");
        params << ymd(edStartDate) << ymd(edEndDate);
    } else {
        sql += QStringLiteral(" AND YPSXRQ<=?");
        params << ymd(StartDate);
    }
    QueryYPPCKC->SQL = QStringList{sql, QStringLiteral(" ORDER BY YPBM00")};
    QueryYPPCKC->Params = params;
    QueryYPPCKC->Open();
    DbGridEhFilter1->ClearFilter();
    // Sought after the grid filter is cleared; a batch used up since the last read is no longer in
    // the result.
    SelectRowWith(QueryYPPCKC, QStringLiteral("YPRKPC"), kept);
}

void TfrmYK_YPYXQGL::ECmb_YPLBChange()
{
    FilterBar->LoadClassFilters();
    TBtnRefreshClick();
}

void TfrmYK_YPYXQGL::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_YPYXQGL::BtnSelectClick()
{
    DBgridEhAgent1->AgentShow();
    // The layout is saved as soon as AgentShow returns, under the same system name FormShow loads
    // it with, so a different name here would lose the choice at the next opening.
    SaveGridLayout(DBGridEh1, QStringLiteral("药库管理系统"), objectName(), QStringLiteral("0"));
}

void TfrmYK_YPYXQGL::BtnPrintClick()
{
    if (!QueryYPPCKC->Active() || QueryYPPCKC->IsEmpty())
        return;
    const QString slot = CustomPrintSlot(20);
    // The template is used only when a slot is set and an engine is present; otherwise the grid is
    // printed below.
    if (slot != QLatin1String("N") && HasTemplateEngine()) {
        TemplatePrintRequest r;
        r.masterSql =
            QStringLiteral("SELECT '药品有效期管理表' ypyxqb, '/' xg0000, '制表人：' zbr000, '制表日期：' zbrq00");
        const DrugFilter filter = FilterBar->Filter();
        r.detailSql =
            QStringLiteral("SELECT a.*, ' ' bz0001 FROM VW_YK_ZDYYPPCKC a WHERE LBBH00 LIKE ? AND YLBH00 LIKE ?"
                           " AND JXBH00 LIKE ?");
        r.params << filter.classCode + QLatin1Char('%') << m_rootCode + QLatin1Char('%')
                 << filter.dosageForm + QLatin1Char('%');
        // The node condition is added only when a secondary entry is chosen. Its value goes in
        // between the three filter codes and the store number, because values are bound in the
        // order of the placeholders; the text and the list must be extended together.
        if (FilterBar->TCMB_YPYL->SecondaryChosen()) {
            r.detailSql += QStringLiteral(" AND CJYLBH LIKE ?");
            r.params << m_nodeCode + QLatin1Char('%');
        }
        r.detailSql += QStringLiteral(" AND YKBMBH=? AND PCKC00>0 AND YPSXRQ<=? ORDER BY YPBM00");
        r.params << StoreDeptId << ymd(StartDate);
        r.mode = QStringLiteral("0");
        r.templateId = slot;
        PrintThroughTemplate(r);
        // Leaves here so that the grid is not printed a second time.
        return;
    }
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品有效期信息"),
              QStringLiteral("药理类别:") + FilterBar->TreeText() + QStringLiteral("  剂型:") +
                  FilterBar->DosageCaption(),
              QStringLiteral("操作员:") + SessionEmployeeName, QStringLiteral("打印日期：") + ServerDate(), QString(),
              QString());
}

void TfrmYK_YPYXQGL::BtnOutputClick()
{
    // The export takes the same route as printing the grid, with its own heading; it does not go
    // through the template.
    PrintGrid(DBGridEh1, QStringLiteral("药品有效期信息"),
              QStringLiteral(" 部门:") + SessionDeptName + QString(5, QLatin1Char(' ')) + QStringLiteral("药理类别:") +
                  FilterBar->TreeText() + QStringLiteral("     剂型:") + FilterBar->DosageCaption(),
              QStringLiteral("制表人:") + SessionEmployeeName + QString(32, QLatin1Char(' ')) +
                  QStringLiteral(" 打印日期:") + ServerDate(),
              QString(), QString(), QString());
}

void TfrmYK_YPYXQGL::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmQueryModel::FormKeyDown(key, shift);
    QMap<int, QWidget *> targets = FilterBar->AltKeys();
    // Adds Alt+4 for the cutoff date, as its label shows, to the keys of the filter bar; the
    // insertion changes only this local map.
    targets.insert(Qt::Key_4, StartDate);
    FocusOnAltKey(key, shift, targets);
}
