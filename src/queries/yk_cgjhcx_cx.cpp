/*
 * Builds a window that lists the purchase plan lines of one drug and exports them. Two paths lead
 * to the same DrugPlanLinesStatement: OpenDrugPlanLines creates the window and hands its filters
 * to ShowDrug, which fills the controls and runs the statement itself, while a drug picked in the
 * look-up edit goes through IEdtYPMCExit and a refresh, for which BuildStatement reads the
 * controls. The controls are therefore the shared state, and on a refresh Edt_NM, not the visible
 * name, decides which drug is queried, so it must be set first.
 */
#include "queries/yk_cgjhcx_cx.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/plandrill.h"

#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

// One grid column: field names a column of the statement's result, and the table's order is the
// order of adding.
struct PlanDrugColumn {
    const char *field;
    QString title;
    int width;
};

const PlanDrugColumn DrugLineColumns[] = {
    {"CGJHDH", QStringLiteral("采购计划单号"), 100}, {"ZWXM00", QStringLiteral("操作员"), 60},
    {"JHBZRQ", QStringLiteral("输入日期"), 80},      {"QRR000", QStringLiteral("审核人"), 60},
    {"QRRQ00", QStringLiteral("审核日期"), 80},      {"YPMC00", QStringLiteral("药品名称"), 140},
    {"YPBM00", QStringLiteral("药品编号"), 70},      {"YPGG00", QStringLiteral("规格"), 80},
    {"CGDW00", QStringLiteral("单位"), 40},          {"GJDJ00", QStringLiteral("购进价"), 70},
    {"JHCGSL", QStringLiteral("计划数量"), 70},      {"GJJE00", QStringLiteral("购进金额"), 80},
    {"SCCJZW", QStringLiteral("生产厂家"), 120},     {"GHDWMC", QStringLiteral("供货单位"), 120},
    {"ZBXH00", QStringLiteral("中标序号"), 60},      {"YPTYM0", QStringLiteral("通用名"), 100},
    {"ZBQMC0", QStringLiteral("中标期"), 80},
};

} // namespace

TfrmYK_CGJHCX_CX::TfrmYK_CGJHCX_CX(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_CGJHCX_CX"), QStringLiteral("采购计划单具体查询"), parent)
{
    // Qt deletes the window when it closes, so the pointer from OpenDrugPlanLines must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    PrintTitle = QStringLiteral("药品采购计划单");
    LoadsLayout = false;
    Query->setObjectName(QStringLiteral("QueryCX"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh_CX"));
    BookmarkFields = {QStringLiteral("CGMXXH")};
    for (QToolButton *b : {TBtnLocate, BtnPrint, BtnHelp})
        b->hide();
    BtnRefresh->setText(QStringLiteral("刷新"));
    BtnSelect->setText(QStringLiteral("选项"));
    TbtnOutput->setText(QStringLiteral("Excel导出"));
    BtnExit->setText(QStringLiteral("退出"));

    IEdtYPMC = new TInputEditBDE(this);
    IEdtYPMC->setObjectName(QStringLiteral("IEdtYPMC"));
    IEdtYPMC->setMinimumWidth(180);
    // The order matters: IEdtYPMCExit reads the chosen row by position, taking YPMC00 at index 0
    // and YPNM00 at index 4. Moving or removing a column here means changing those indexes and the
    // size test there.
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 160, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("药品编码"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "YPNM00", QStringLiteral("药品内码"), 0, false);
    IEdtYPMC->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPSRTS"), f, QStringLiteral("YPBM00"), QStringLiteral("YPMC00")));
    IEdtYPMC->installEventFilter(this);
    AddCondition(QStringLiteral("药品名称："), IEdtYPMC);
    Lbl_YPMC = new QLabel(this);
    Lbl_YPMC->setObjectName(QStringLiteral("Lbl_YPMC"));
    Conditions->addWidget(Lbl_YPMC);
    Edt_NM = new QLineEdit(this);
    Edt_NM->setObjectName(QStringLiteral("Edt_NM"));
    Edt_NM->setReadOnly(true);
    Edt_NM->setMaximumWidth(80);
    Conditions->addWidget(Edt_NM);
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            DBGridEh1->setFocus();
    });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtYPMCExit(); }); });

    AddPeriod(false, {1, 0, 2});
    RadBSRRQ = new QRadioButton(QStringLiteral("输入日期"), this);
    RadBSRRQ->setObjectName(QStringLiteral("RadBSRRQ"));
    RadBSRRQ->setChecked(true);
    RadBSHRQ = new QRadioButton(QStringLiteral("审核日期"), this);
    RadBSHRQ->setObjectName(QStringLiteral("RadBSHRQ"));
    Conditions->addWidget(RadBSRRQ);
    Conditions->addWidget(RadBSHRQ);
    // Radio buttons exclude each other among siblings. The box gives the plan kinds a parent of
    // their own, so choosing one does not clear the date basis, and it lets ScreenShow hide the
    // pair at once.
    GrpKind = new QGroupBox(this);
    GrpKind->setObjectName(QStringLiteral("GrpKind"));
    auto *kind = new QHBoxLayout(GrpKind);
    RadBPTJH = new QRadioButton(QStringLiteral("普通计划"), GrpKind);
    RadBPTJH->setObjectName(QStringLiteral("RadBPTJH"));
    RadBPTJH->setChecked(true);
    RadBDJH = new QRadioButton(QStringLiteral("大计划"), GrpKind);
    RadBDJH->setObjectName(QStringLiteral("RadBDJH"));
    kind->addWidget(RadBPTJH);
    kind->addWidget(RadBDJH);
    Conditions->addWidget(GrpKind);
    Conditions->addStretch(1);

    for (const PlanDrugColumn &c : DrugLineColumns)
        DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
    DBGridEh1->setFooterRowCount(1);
    // Looks a column up by field name and returns it for editing in place. The index is not
    // checked, so each name passed must be in DrugLineColumns; columnsChanged follows once the
    // edits are done.
    auto col = [this](const char *f) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f)));
    };
    col("CGJHDH").Footers[0] = {YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
    col("JHCGSL").Footers[0].kind = YkGridFooter::Sum;
    col("GJJE00").Footers[0].kind = YkGridFooter::Sum;
    col("GJJE00").DisplayFormat = QStringLiteral("0.00");
    DBGridEh1->columnsChanged();
    for (const char *d : {"JHBZRQ", "QRRQ00"})
        Query->SetFieldGetText(QLatin1String(d), [](const QVariant &v) { return YMDFieldText(v.toString()); });
}

void TfrmYK_CGJHCX_CX::ScreenShow()
{
    // Only site S13 offers the choice of plan kind. Elsewhere the pair is hidden and put back to
    // 普通计划, because BuildStatement reads RadBDJH even while it cannot be seen.
    GrpKind->setVisible(IsSite(Site::S13));
    if (!IsSite(Site::S13))
        RadBPTJH->setChecked(true);
}

void TfrmYK_CGJHCX_CX::FormActivate()
{
    // Calls TfrmRootModel directly, which skips whatever TfrmQueryFrame would do on activation.
    TfrmRootModel::FormActivate();
}

bool TfrmYK_CGJHCX_CX::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the look-up edit starts a new choice.
    if (IEdtYPMC && watched == IEdtYPMC && event->type() == QEvent::FocusIn) {
        // Emptying SelectedValues as well makes IEdtYPMCExit return early if the edit is left
        // without a new choice. Edt_NM keeps the earlier number, so a later refresh still asks for
        // that drug.
        IEdtYPMC->clear();
        IEdtYPMC->SelectedValues.clear();
    }
    return TfrmQueryFrame::eventFilter(watched, event);
}

void TfrmYK_CGJHCX_CX::ShowDrug(const QString &name, const QVariant &drug, const QDate &start, const QDate &end,
                                PlanDateBasis basis, bool master)
{
    if (!isVisible())
        show();
    // The dates go into the edits first because the statement below takes them back through
    // ReadPeriod.
    StartDate->setDate(start);
    EndDate->setDate(end);
    // Qt ignores unchecking the checked button of an exclusive pair, so the call that passes true
    // does the switch. Going from audited to entered, this line changes nothing and the next one
    // clears RadBSHRQ by checking RadBSRRQ.
    RadBSHRQ->setChecked(basis == PlanDateBasis::Audited);
    RadBSRRQ->setChecked(basis != PlanDateBasis::Audited);
    (master ? RadBDJH : RadBPTJH)->setChecked(true);
    IEdtYPMC->setText(name);
    Lbl_YPMC->setText(name);
    Edt_NM->setText(drug.isNull() ? QString() : drug.toString());
    QVariantList params;
    RunStatement(DrugPlanLinesStatement(StoreDeptId, {ReadPeriod().StartDate, ReadPeriod().EndDate, basis, master},
                                        drug, params),
                 params);
}

QStringList TfrmYK_CGJHCX_CX::BuildStatement(QVariantList &params)
{
    const QueryPeriod p = ReadPeriod();
    const PlanDateBasis basis = RadBSHRQ->isChecked() ? PlanDateBasis::Audited : PlanDateBasis::Entered;
    // toInt clears ok for blank, non-numeric or overflowing text, and a null int is passed then:
    // "1024" gives 1024, an empty field gives null, and "0" stays a real 0.
    bool ok = false;
    const int drug = Edt_NM->text().trimmed().toInt(&ok);
    return DrugPlanLinesStatement(StoreDeptId, {p.StartDate, p.EndDate, basis, RadBDJH->isChecked()},
                                  ok ? QVariant(drug) : QVariant(QMetaType::fromType<int>()), params);
}

void TfrmYK_CGJHCX_CX::IEdtYPMCExit()
{
    if (IEdtYPMC->SelectedValues.size() < 5)
        return;
    Edt_NM->setText(IEdtYPMC->SelectedValues.at(4).trimmed());
    BtnRefreshClick();
    Lbl_YPMC->setText(IEdtYPMC->SelectedValues.at(0).trimmed());
}

void TfrmYK_CGJHCX_CX::TbtnOutputClick()
{
    const QString fmt = QStringLiteral("yyyy.MM.dd");
    const QueryPeriod p = ReadPeriod();
    // Period dates are turned from 20240105 into 2024.01.05 for the heading; text that is no valid
    // date gives an empty string.
    const QString start = QDate::fromString(p.StartDate, QStringLiteral("yyyyMMdd")).toString(fmt);
    const QString end = QDate::fromString(p.EndDate, QStringLiteral("yyyyMMdd")).toString(fmt);
    PrintGrid(DBGridEh1, HospitalFullName + SessionDeptName + QStringLiteral("药品采购计划单"),
              QStringLiteral("药库:") + SessionDeptName + QString(5, QLatin1Char(' ')) + QStringLiteral("统计日期从") +
                  start + QStringLiteral("至") + end + QString(4, QLatin1Char(' ')) + QStringLiteral("药品名称:") +
                  IEdtYPMC->text(),
              QStringLiteral("操作员:") + SessionEmployeeName + QString(39, QLatin1Char(' ')) +
                  QStringLiteral("          打印日期:") + WorkstationNow().date().toString(fmt),
              QString(), QString(), QString());
}

QWidget *OpenDrugPlanLines(const PlanDrillDown &d)
{
    auto *window = new TfrmYK_CGJHCX_CX;
    ShowMdiChild(window);
    window->ShowDrug(d.name, d.drug, d.start, d.end, d.basis, d.master);
    return window;
}
