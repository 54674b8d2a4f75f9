/*
 * Draws a sample of prescriptions by branch, department, doctor, dates, serial ending and drug
 * class, and lists it with indicator figures; with the antibiotic box ticked, a second grid lists
 * the antibiotic prescriptions. Both statements take their filters from CommonConditions, which
 * adds lines and values in step, because the values are bound by position. BtnRefreshClick opens
 * the antibiotic query first and then the main one. Once the main one is read to its end,
 * ShowIndicators sums its columns and writes the footers of both grids. A changed filter goes
 * through FilterChange, which closes both results.
 */
#include "queries/frm_cfdpgzb.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridcolumns.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/prescriptionreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A look-up edit whose fifth column is the key the statements filter by.
TInputEditBDE *cfdpLookupEdit(QWidget *parent, const char *name, const QString &view, const QStringList &fields,
                              const QString &code, const QString &caption)
{
    auto *edit = new TInputEditBDE(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setQueryOption(LookupOption(view, fields, code, caption));
    edit->setDataBaseName(QStringLiteral("HIS_DB"));
    return edit;
}

// The key of the row chosen in a look-up edit, while the edit holds text.
QVariant cfdpChosenKey(const TInputEditBDE *edit)
{
    // An emptied edit counts as no choice whatever SelectedValues still holds, and the size test
    // guards the access to position 4. The null result tells CommonConditions to leave the filter
    // out.
    if (edit->text().trimmed().isEmpty() || edit->SelectedValues.size() < 5)
        return QVariant();
    return edit->SelectedValues.at(4).trimmed();
}

// A box that takes digits only, keystroke by keystroke.
QLineEdit *cfdpDigitsEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaxLength(maxLength);
    edit->setMaximumWidth(90);
    return edit;
}

// The sheet: the lettered indicator columns are summed.
const GridColumnDef CfdpSheetColumns[] = {
    {"ROWNUM", "序号", 60},
    {"CFLSH0", "处方流水号", 185},
    {"GHH000", "挂号号", 120},
    {"SRRQ00", "处方日期", 80},
    {"NL0000", "年龄", 150},
    {"ZDMC00", "诊断", 120},
    {"YPPZS0", "药品品种数A", 80, {}, GridColumnDef::Sum},
    {"KJY000", "抗菌药C", 60, {}, GridColumnDef::Sum},
    {"ZSJ000", "注射剂E", 60, {}, GridColumnDef::Sum},
    {"GJYPJB", "国家药物基本品种数G", 80, {}, GridColumnDef::Sum},
    {"YPTYMS", "药品通用名数I", 80, {}, GridColumnDef::Sum},
    {"CFZJE0", "处方金额K", 80, "0.00", GridColumnDef::Sum},
    {"YSXM00", "处方医师", 180},
    {"SHDPYS", "审核调配药师", 180},
    {"HDFYYS", "核对发药药师", 180},
    {"SFHL00", "是否合理O", 70, {}, GridColumnDef::Sum},
    {"CZWTDM", "存在问题（代码）", 120},
};

// The antibiotic prescriptions.
const GridColumnDef CfdpAntibioticColumns[] = {
    {"XH0000", "序号", 60},
    {"JZRQ00", "处方日期", 110},
    {"CFLSH0", "处方流水号", 190},
    {"XB0000", "性别", 210},
    {"NL0000", "年龄", 150},
    {"ZDMC00", "诊断", 170},
    {"YPMC00", "抗菌药物品种", 170},
    {"YPGG00", "规格", 170},
    {"YFYL00", "用法用量", 110},
    {"KFZJ00", "口服制剂/注射剂", 90},
    {"KJYWSL", "抗菌药物联用情况", 90},
    {"KJYWLY", "与其他药物联用情况", 90},
    {"SFHL00", "合理/不合理", 70},
    {"CZWTDM", "存在问题", 90},
};

// BMBH00 has to stay the fifth column: cfdpChosenKey reads the key by position, not by name.
const LookupColumnDef CfdpDepartmentLookup[] = {
    {"BMMC00", "科室", 140},    {"BH0000", "编号", 60},        {"PYSM00", "拼音首码", 70},
    {"WBSM00", "五笔首码", 70}, {"BMBH00", "内码", 50, false},
};

// YGBH00 is the fifth column here for the same reason, which is why the department name comes
// after it.
const LookupColumnDef CfdpDoctorLookup[] = {
    {"ZWXM00", "医生", 100},    {"XKH000", "工号", 70},        {"PYSM00", "拼音首码", 70},
    {"WBSM00", "五笔首码", 70}, {"YGBH00", "内码", 50, false}, {"BMMC00", "科室", 100},
};

} // namespace

Tfrm_CFDPGZB::Tfrm_CFDPGZB(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frm_CFDPGZB"), QStringLiteral("处方点评工作表"), parent)
{
    LoadsLayout = false;
    SavesLayout = false;
    SortsByTitles = false;
    TBtnLocate->hide();
    BtnSelect->hide();
    BtnPrint->hide();
    BtnHelp->hide();
    BtnRefresh->setText(QStringLiteral("统计(&R)"));
    TbtnOutput->setText(QStringLiteral("导出(&O)"));
    // The sheet is the frame's own grid under a second name, not a new one. Its object name is
    // changed, which leaves "DBGridEh1" free for the antibiotic grid further down.
    dbgrdh_CFDP = DBGridEh1;
    dbgrdh_CFDP->setObjectName(QStringLiteral("dbgrdh_CFDP"));
    dbgrdh_CFDP->setSortMarking(false);
    Query->setObjectName(QStringLiteral("QueryCFDP"));

    cbb_YY = new TExpandComboBox(this);
    cbb_YY->setObjectName(QStringLiteral("cbb_YY"));
    cbb_YY->setMinimumWidth(120);
    cbb_LB = new TExpandComboBox(this);
    cbb_LB->setObjectName(QStringLiteral("cbb_LB"));
    cbb_LB->setMinimumWidth(100);
    RunHandler([this] {
        // Captions and Values() are filled in pairs, so that an index means the same entry in
        // both. "-1" stands for all branches and is tested by cbb_YYChange and CommonConditions.
        cbb_YY->addItem(QStringLiteral("全部"));
        cbb_YY->Values() << QStringLiteral("-1");
        QSqlQuery branches = His().exec(QStringLiteral(" Select YYID00,YYJC00 from XT_YYXX00 ORDER BY YYID00"));
        while (branches.next()) {
            // The branch code is stored without its padding; the statements pad it again with
            // rpad(?,6) before comparing.
            cbb_YY->addItem(branches.value(1).toString().trimmed());
            cbb_YY->Values() << branches.value(0).toString().trimmed();
        }
        cbb_LB->addItem(AllEntry);
        // "%" is the LIKE wildcard, so the entry for all needs no special case in the statement.
        cbb_LB->Values() << QStringLiteral("%");
        QSqlQuery kinds = His().exec(QStringLiteral(" select LBBH00,LBMC00 from BM_YPLB00 ORDER BY LBBH00"));
        while (kinds.next()) {
            cbb_LB->addItem(kinds.value(1).toString().trimmed());
            cbb_LB->Values() << kinds.value(0).toString().trimmed();
        }
    });
    // Selected before the signals are connected below, so this starts no handler.
    cbb_YY->SetItemIndex(0);
    cbb_LB->SetItemIndex(0);

    edt_KS = cfdpLookupEdit(this, "edt_KS", QStringLiteral("VW_YF_CFKS"), LookupColumns(CfdpDepartmentLookup),
                            QStringLiteral("BH0000"), QStringLiteral("BMMC00"));
    edt_YS = cfdpLookupEdit(this, "edt_YS", QStringLiteral("VW_BM_BMBM00_YGBM00"), LookupColumns(CfdpDoctorLookup),
                            QStringLiteral("XKH000"), QStringLiteral("ZWXM00"));
    chk_KJYP = new QCheckBox(QStringLiteral("抗菌药品"), this);
    chk_KJYP->setObjectName(QStringLiteral("chk_KJYP"));
    AddCondition(QStringLiteral("分院"), cbb_YY);
    AddCondition(QStringLiteral("科室"), edt_KS);
    AddCondition(QStringLiteral("开单医生"), edt_YS);
    Conditions->addWidget(chk_KJYP);
    Conditions->addStretch(1);

    auto *second = new QHBoxLayout;
    ConditionRows->addLayout(second);
    dtp_KSRQ = NewDateEdit(this, QStringLiteral("dtp_KSRQ"));
    dtp_JSRQ = NewDateEdit(this, QStringLiteral("dtp_JSRQ"));
    edt_CFZS = cfdpDigitsEdit(this, "edt_CFZS", 9);
    // a prescription serial holds at most 20 characters
    edt_CFWS = cfdpDigitsEdit(this, "edt_CFWS", 20);
    AddCondition(QStringLiteral("统计日期"), dtp_KSRQ, 0, second);
    AddCondition(QStringLiteral("至"), dtp_JSRQ, 0, second);
    AddCondition(QStringLiteral("处方张数"), edt_CFZS, 0, second);
    AddCondition(QStringLiteral("处方尾数"), edt_CFWS, 0, second);
    AddCondition(QStringLiteral("处方类别"), cbb_LB, 0, second);
    second->addStretch(1);

    dbgrdh_CFDP->setFooterRowCount(1);
    AddGridColumns(dbgrdh_CFDP, CfdpSheetColumns);

    QueryKSS = new YkQuery(this);
    QueryKSS->setObjectName(QStringLiteral("QueryKSS"));
    QueryKSS->FirstPageRows = 200;
    GridKSS = new YkGrid(this);
    GridKSS->setObjectName(QStringLiteral("DBGridEh1"));
    GridKSS->setDataSet(QueryKSS);
    GridKSS->setReadOnly(true);
    GridKSS->setFooterRowCount(1);
    AddGridColumns(GridKSS, CfdpAntibioticColumns);
    // The antibiotic grid goes below the sheet and stays hidden until chk_KJYP is ticked.
    if (auto *page = qobject_cast<QVBoxLayout *>(layout()))
        page->addWidget(GridKSS, 1);
    GridKSS->hide();

    Query->SetFieldGetText(QStringLiteral("SRRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    QueryKSS->SetFieldGetText(QStringLiteral("JZRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });

    // The indicators need every row of the sample: they follow once the last one is read.
    connect(Query, &YkQuery::fetchFinished, this, [this] { RunHandler([this] { ShowIndicators(); }); });
    // A new branch needs its own handler, since it also narrows the department look-up; the other
    // conditions go straight to FilterChange.
    connect(cbb_YY, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { cbb_YYChange(); }); });
    auto changed = [this] { RunHandler([this] { FilterChange(); }); };
    connect(edt_KS, &QLineEdit::textChanged, this, changed);
    connect(edt_YS, &QLineEdit::textChanged, this, changed);
    connect(dtp_KSRQ, &QDateEdit::dateChanged, this, changed);
    connect(dtp_JSRQ, &QDateEdit::dateChanged, this, changed);
    connect(edt_CFZS, &QLineEdit::textChanged, this, changed);
    connect(edt_CFWS, &QLineEdit::textChanged, this, changed);
    connect(cbb_LB, &QComboBox::currentIndexChanged, this, changed);
    connect(chk_KJYP, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking changes the main statement as well, not only the second grid, so the results are
        // closed too.
        GridKSS->setVisible(on);
        RunHandler([this] { FilterChange(); });
    });
    connect(edt_YS, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (IsEnterKey(key))
            chk_KJYP->setFocus();
    });
    connect(edt_CFZS, &QLineEdit::returnPressed, edt_CFWS, qOverload<>(&QWidget::setFocus));
    connect(edt_CFWS, &QLineEdit::returnPressed, cbb_LB, qOverload<>(&QWidget::setFocus));
    // Comes last: while this flag is set, FilterChange returns at once.
    m_settingUp = false;
}

void Tfrm_CFDPGZB::ScreenShow()
{
    // Both ends of the period start at the workstation's current day. Setting a different date
    // fires dateChanged and so closes an open result.
    const QDate today = WorkstationNow().date();
    dtp_KSRQ->setDate(today);
    dtp_JSRQ->setDate(today);
}

void Tfrm_CFDPGZB::FilterChange()
{
    if (m_settingUp)
        return;
    // A result belongs to the conditions it was read with; after a change the grids stay empty
    // until the user asks for the statistics again.
    Query->Close();
    QueryKSS->Close();
}

void Tfrm_CFDPGZB::cbb_YYChange()
{
    // The departments offered are those of the branch chosen.
    const QString branch = cbb_YY->ItemIndex() < 0 ? QStringLiteral("-1") : cbb_YY->CurrentValue();
    // A reference, so the changes below act on the edit's own option. The filter text and its
    // values must be set or cleared together, because the text holds one placeholder per value.
    TQueryOption &option = edt_KS->QueryOption();
    if (branch == QStringLiteral("-1")) {
        option.FilterStr.clear();
        option.FilterParams.clear();
    } else {
        option.FilterStr = QStringLiteral("BMBH00 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE YYID00=rpad(?,6))");
        option.FilterParams = {branch};
    }
    FilterChange();
}

// Returns lines that both statements can use, so each of them must name the branch table a and the
// view c. Values are appended to params in the order of their placeholders; a caller that adds a
// placeholder after these lines must append its value afterwards, as the limit does.
QStringList Tfrm_CFDPGZB::CommonConditions(QVariantList &params) const
{
    QStringList lines;
    const QString branch = cbb_YY->ItemIndex() < 0 ? QStringLiteral("-1") : cbb_YY->CurrentValue();
    if (branch != QStringLiteral("-1")) {
        lines << QStringLiteral(" and a.yyid00=rpad(?,6) ");
        params << branch;
    }
    const QVariant doctor = cfdpChosenKey(edt_YS);
    if (!doctor.isNull()) {
        // The key is bound as text taken from the look-up, hence the cast to integer.
        lines << QStringLiteral(" and c.YSGZH0=?::integer ");
        params << doctor;
    }
    const QVariant department = cfdpChosenKey(edt_KS);
    if (!department.isNull()) {
        lines << QStringLiteral(" and c.SSKS00=?::integer ");
        params << department;
    }
    // Dates are compared as eight-digit text, where text order equals date order: '20240131' comes
    // before '20240201'. Both end days are included.
    lines << QStringLiteral("and c.JZRQ00>=? and c.JZRQ00<=? ");
    params << dtp_KSRQ->date().toString(QStringLiteral("yyyyMMdd"))
           << dtp_JSRQ->date().toString(QStringLiteral("yyyyMMdd"));
    const QString tail = edt_CFWS->text().trimmed();
    if (!tail.isEmpty()) {
        // The ending 0012 becomes the pattern '%0012'. The serial is trimmed first, since trailing
        // blanks would keep the pattern from matching its last digits.
        lines << QStringLiteral("and trim(c.CFLSH0) like ? ");
        params << QStringLiteral("%") + EscapeLikeText(tail);
    }
    const QString kind = cbb_LB->ItemIndex() < 0 ? QStringLiteral("%") : cbb_LB->CurrentValue();
    // The class may stand anywhere within ypdlbh: the choice 1 gives '%1%'. The entry for all
    // gives '%%%', which matches every text but not a null.
    lines << QStringLiteral(" and c.ypdlbh like ? ");
    params << QStringLiteral("%") + kind + QStringLiteral("%");
    return lines;
}

namespace {

// The number of prescriptions the sample takes; none when the box is empty.
QVariant cfdpSampleSize(const QLineEdit *edit)
{
    bool ok = false;
    // An empty box fails to convert and gives null, which means no limit. A typed 0 is a valid
    // number and gives a sample without rows.
    const qlonglong n = edit->text().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

} // namespace

QStringList Tfrm_CFDPGZB::BuildStatement(QVariantList &params)
{
    // The first rows in the order of their dates and serials, numbered so.
    QStringList lines = {
        QStringLiteral(
            "select row_number() over (order by c.JZRQ00,c.CFLSH0) as rownum,a.yyid00,a.yyqc00,a.flag00,c.* "),
        QStringLiteral(
            "from xt_yyxx00 a,bm_bmbm00 b,VW_YK_CFDPGZBTJ c where a.yyid00=b.yyid00 and c.yfbmbh=b.bmbh00 ")};
    // EXISTS keeps a prescription on one row however many of its drugs have kssjb0 above 0; a join
    // would repeat it and inflate the sums.
    if (chk_KJYP->isChecked())
        lines << QStringLiteral(" and exists(select *from yf_mzcfmx d,bm_yd0000 e where d.cflsh0=c.cflsh0"
                                " and d.ypnm00=e.ypnm00 and e.kssjb0>0) ");
    lines << CommonConditions(params);
    // The same order as in row_number(), which is computed before the limit applies. A sample size
    // of 50 thus yields the numbers 1 to 50 without gaps.
    lines << QStringLiteral(" order by c.JZRQ00,c.CFLSH0 ");
    const QVariant n = cfdpSampleSize(edt_CFZS);
    if (!n.isNull()) {
        lines << QStringLiteral(" limit ?::bigint ");
        params << n;
    }
    return lines;
}

// The inner query groups by all its columns without summing anything, which merges identical rows.
// The numbers are given outside it, so they count the merged rows. The limit counts these rows as
// well: a prescription with two antibiotics takes up two of them.
QStringList Tfrm_CFDPGZB::AntibioticStatement(QVariantList &params) const
{
    QStringList lines = {
        QStringLiteral(" select row_number() over () XH0000,d.* from ("),
        QStringLiteral(" select c.JZRQ00,c.CFLSH0,c.XB0000,c.NL0000,c.ZDMC00,c.YPMC00,c.YPGG00,c.YFYL00,c.KFZJ00,"
                       "c.KJYWSL,c.KJYWLY,c.SFHL00,c.CZWTDM "),
        QStringLiteral(
            "from xt_yyxx00 a,bm_bmbm00 b,VW_YK_KSSCFDPGZBTJ c where a.yyid00=b.yyid00 and c.yfbmbh=b.bmbh00")};
    lines << CommonConditions(params);
    lines << QStringLiteral(" group by c.JZRQ00,c.CFLSH0,c.XB0000,c.NL0000,c.ZDMC00,c.YPMC00,c.YPGG00,c.YFYL00,"
                            "c.KFZJ00,c.KJYWSL,c.KJYWLY,c.SFHL00,c.CZWTDM ")
          << QStringLiteral(" order by c.JZRQ00,c.CFLSH0,c.YPMC00 ) d ");
    const QVariant n = cfdpSampleSize(edt_CFZS);
    if (!n.isNull()) {
        lines << QStringLiteral(" limit ?::bigint ");
        params << n;
    }
    return lines;
}

void Tfrm_CFDPGZB::BtnRefreshClick()
{
    dbgrdh_CFDP->setFocus();
    // With the end before the start nothing is run, and the results already shown stay as they
    // are.
    if (dtp_JSRQ->date() < dtp_KSRQ->date())
        return;
    // Closed even when the box is not ticked, so that no earlier antibiotic list remains open.
    QueryKSS->Close();
    if (chk_KJYP->isChecked()) {
        QVariantList params;
        const QStringList lines = AntibioticStatement(params);
        QueryKSS->SQL = lines;
        QueryKSS->Params = params;
        QueryKSS->Open();
        GridKSS->setFocus();
    }
    // A separate list from the one in the block above: each statement needs exactly its own
    // values.
    QVariantList params;
    const QStringList lines = BuildStatement(params);
    RunStatement(lines, params);
}

// Runs when the main query reports its last row. It checks that the query is still open and leaves
// the footers alone for an empty sample, so the indicators are not worked out for zero
// prescriptions.
void Tfrm_CFDPGZB::ShowIndicators()
{
    if (!Query->Active())
        return;
    PrescriptionReviewSums sums;
    sums.Prescriptions = Query->RecordCount();
    if (sums.Prescriptions < 1)
        return;
    struct Letter {
        const char *field;
        Decimal PrescriptionReviewSums::*sum;
    };
    // Ties each sheet column to the sum it feeds through a pointer to member, so one loop serves
    // all seven letters. A further indicator needs a line here and a member in
    // PrescriptionReviewSums.
    static const Letter letters[] = {
        {"YPPZS0", &PrescriptionReviewSums::A}, {"KJY000", &PrescriptionReviewSums::C},
        {"ZSJ000", &PrescriptionReviewSums::E}, {"GJYPJB", &PrescriptionReviewSums::G},
        {"YPTYMS", &PrescriptionReviewSums::I}, {"CFZJE0", &PrescriptionReviewSums::K},
        {"SFHL00", &PrescriptionReviewSums::O},
    };
    for (const Letter &l : letters) {
        const int field = Query->FieldIndex(QLatin1String(l.field));
        Decimal total;
        for (int r = 0; r < sums.Prescriptions; ++r) {
            const QVariant v = Query->Value(r, field);
            // Blank cells add nothing, but their row still counts in Prescriptions.
            if (!IsBlankValue(v))
                total = total + DecimalOf(v.toDouble());
        }
        // The values are added as Decimal and rounded to four places only once, after the last
        // row, so rounding does not build up from row to row.
        sums.*(l.sum) = Rounded(total, 4);
    }
    for (const ReviewFooter &footer : WorksheetIndicatorFooters(sums))
        dbgrdh_CFDP->setFooterValue(0, FindColumnIndex(dbgrdh_CFDP, footer.first), footer.second);
    // The second grid's footers use the same sums, taken from the main sample and not from the
    // rows of the antibiotic grid.
    if (chk_KJYP->isChecked())
        for (const ReviewFooter &footer : AntibioticIndicatorFooters(sums))
            GridKSS->setFooterValue(0, FindColumnIndex(GridKSS, footer.first), footer.second);
}

void Tfrm_CFDPGZB::TbtnOutputClick()
{
    // The head line takes the texts shown in the boxes. The labels 点评人 and 填表日期 are followed by
    // blanks only, as no value is filled in for them.
    const QString conditions = QStringLiteral("医疗机构名称:") + cbb_YY->currentText() + QString(14, u' ') +
                               QStringLiteral("处方类别:") + cbb_LB->currentText() + QString(14, u' ') +
                               QStringLiteral("科别或处方医师:") + edt_KS->text() + QLatin1Char(' ') + edt_YS->text() +
                               QString(22, u' ') + QStringLiteral("点评人:") + QString(15, u' ') + QString(11, u' ') +
                               QStringLiteral("填表日期:") + QString(20, u' ');
    const QString footer = QStringLiteral("制表人:") + SessionEmployeeName + QString(39, u' ') + QString(10, u' ') +
                           QStringLiteral("打印日期:") + ServerDate();
    // The antibiotic sheet takes precedence when it is ticked and has rows. If it is ticked but
    // empty, the code goes on to the main sheet, which in turn is printed only if it has rows.
    if (chk_KJYP->isChecked() && QueryKSS->Active() && QueryKSS->RecordCount() > 0) {
        PrintGrid(GridKSS, HospitalFullName + QStringLiteral("抗菌药物处方点评工作表"), conditions, footer, QString(),
                  QString(), QString());
        return;
    }
    if (ResultEmpty())
        return;
    PrintGrid(dbgrdh_CFDP, HospitalFullName + QStringLiteral("处方点评工作表"), conditions, footer, QString(),
              QString(), QString());
}
