/*
 * Lets the user set conditions on ward orders, builds one SELECT from them and shows the order
 * lines in a grid that can be printed. The constructor creates the condition edits, the grid's
 * columns and the footers on top of the inherited query frame. BuildStatement turns the filled
 * edits into SQL lines and a parameter list, which must stay in step. Two agreements hold the
 * parts together: the key is the fifth column of each look-up list, and the grid's field names are
 * names the SELECT returns.
 */
#include "queries/yk_bqyzcx.h"

#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// A look-up edit whose fifth column is the key the query filters by.
TInputEditBDE *lookupEdit(QWidget *parent, const char *name, const QString &table, const QStringList &fields,
                          const QString &code, const QString &caption, const QString &filter = QString())
{
    auto *edit = new TInputEditBDE(parent);
    edit->setObjectName(QLatin1String(name));
    TQueryOption option = LookupOption(table, fields, code, caption);
    option.FilterStr = filter;
    edit->setQueryOption(option);
    edit->setDataBaseName(QStringLiteral("HIS_DB"));
    return edit;
}

// The key of the row chosen in a look-up edit, while the edit holds text.
QVariant chosenKey(const TInputEditBDE *edit)
{
    // Blank text counts as no choice, even if SelectedValues still holds an earlier row. The size
    // test keeps at(4) in range: a row of four values ends at index 3. Both cases return a null
    // value, for which BuildStatement leaves the condition out.
    if (edit->text().trimmed().isEmpty() || edit->SelectedValues.size() < 5)
        return QVariant();
    return edit->SelectedValues.at(4);
}

} // namespace

TfrmYK_BQYZCX::TfrmYK_BQYZCX(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_BQYZCX"), QStringLiteral("病区医嘱查询"), parent)
{
    Query->setObjectName(QStringLiteral("QueryBQYZ"));
    BookmarkFields = {QStringLiteral("YZID00")};
    TbtnOutput->setVisible(false);

    // The order of these columns is part of the query. YPNM00 has to stay fifth, because chosenKey
    // reads index 4; a column put in front of it would make the statement compare D.YPNM00 with
    // another field's value.
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 180, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "YPBM00", QStringLiteral("编码"), 70, true);
    AddLookupColumn(f, "YPNM00", QStringLiteral("内码"), 50, false);
    IEdtYPMC = lookupEdit(this, "IEdtYPMC", QStringLiteral("BM_YD0000"), f, QStringLiteral("YPBM00"),
                          QStringLiteral("YPMC00"));
    AddCondition(QStringLiteral("药  品  名  称"), IEdtYPMC);
    AddPeriod(false);
    EdtCH = new QLineEdit(this);
    EdtCH->setObjectName(QStringLiteral("EdtCH"));
    AddCondition(QStringLiteral("床号："), EdtCH);
    EdtZYH = new QLineEdit(this);
    EdtZYH->setObjectName(QStringLiteral("EdtZYH"));
    AddCondition(QStringLiteral("住院号："), EdtZYH);
    auto *second = new QHBoxLayout;
    ConditionRows->addLayout(second);
    // The list is reused for the next edit. Without the clear, the drug columns would stay in
    // front and index 4 would still be the drug's key.
    f.clear();
    AddLookupColumn(f, "BMMC00", QStringLiteral("科室"), 140, true);
    AddLookupColumn(f, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "BMBH00", QStringLiteral("内码"), 50, false);
    IEdtKS =
        lookupEdit(this, "IEdtKS", QStringLiteral("VW_YF_CFKS"), f, QStringLiteral("BH0000"), QStringLiteral("BMMC00"));
    AddCondition(QStringLiteral("科室："), IEdtKS, 0, second);
    f.clear();
    // Six columns here: the doctor's key YGBH00 is fifth, and BMBH00 has to stay behind it.
    AddLookupColumn(f, "ZWXM00", QStringLiteral("医生"), 100, true);
    AddLookupColumn(f, "XKH000", QStringLiteral("工号"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "YGBH00", QStringLiteral("内码"), 50, false);
    AddLookupColumn(f, "BMBH00", QStringLiteral("科室"), 50, false);
    IEdtYSXM = lookupEdit(this, "IEdtYSXM", QStringLiteral("VW_YF_CFYS"), f, QStringLiteral("XKH000"),
                          QStringLiteral("ZWXM00"));
    AddCondition(QStringLiteral("医生："), IEdtYSXM, 0, second);
    f.clear();
    AddLookupColumn(f, "BMMC00", QStringLiteral("病区"), 140, true);
    AddLookupColumn(f, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "BMBH00", QStringLiteral("内码"), 50, false);
    // Wards come from the same view as the departments, narrowed to the entries that BM_BMBM00
    // marks with BMXZ00='9' and FLAG00='1'.
    IEdtBQ =
        lookupEdit(this, "IEdtBQ", QStringLiteral("VW_YF_CFKS"), f, QStringLiteral("BH0000"), QStringLiteral("BMMC00"),
                   QStringLiteral("BMBH00 IN (SELECT BMBH00 FROM BM_BMBM00 WHERE BMXZ00='9' AND FLAG00='1')"));
    AddCondition(QStringLiteral("病区："), IEdtBQ, 0, second);
    Chk_1 = new QCheckBox(QStringLiteral("包括停止医嘱"), this);
    Chk_1->setObjectName(QStringLiteral("Chk_1"));
    // Checked at the start, so stopped orders are listed too. The slot below hangs on clicked,
    // which setChecked does not emit, so setting the default starts no query.
    Chk_1->setChecked(true);
    second->addWidget(Chk_1);
    second->addStretch(1);
    connect(Chk_1, &QCheckBox::clicked, this, [this] { RunHandler([this] { BtnRefreshClick(); }); });
    // 查找 sets a filter that the next refresh only takes away again
    connect(TBtnLocate, &QToolButton::clicked, this, [this] { DbGridEhFilter1->GetFilterText(m_findFilter); });

    struct Column {
        const char *field;
        const char *title;
        int width;
    };
    static const Column columns[] = {
        {"YZID00", "医嘱ID", 60},   {"LRRQ00", "日期", 80},      {"DQKS00", "科室", 90}, {"CH0000", "床号", 50},
        {"XM0000", "姓名", 70},     {"CFNR00", "处方内容", 260}, {"YF0000", "用法", 80}, {"YPGG00", "规格", 90},
        {"YPDJ00", "单价", 70},     {"YPSL00", "数量", 60},      {"YPZJE0", "金额", 80}, {"YS0000", "医生", 70},
        {"ZXHS00", "执行护士", 70}, {"TZRQ00", "停止日期", 80},
    };
    // Field names are plain ASCII and the titles are UTF-8, hence the two conversions. Each field
    // has to match a column name or alias in BuildStatement's SELECT, for instance DQKS00 for
    // E.BMMC00.
    for (const Column &c : columns)
        DBGridEh1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->setFooterRowCount(1);
    // Columns are found by field name, so the table above can be reordered without moving a footer
    // to another column.
    auto col = [this](const char *field) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(field)));
    };
    col("YZID00").Visible = false;
    // The total's caption stands under the date because the first column, YZID00, is hidden.
    col("LRRQ00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
    col("DQKS00").Footers[0].kind = YkGridFooter::Count;
    col("YPSL00").Footers[0].kind = YkGridFooter::Sum;
    col("YPZJE0").Footers[0].kind = YkGridFooter::Sum;
    col("YPZJE0").DisplayFormat = QStringLiteral("0.00");
    // Visibility, footers and format were written straight into the column records, so the grid is
    // told of them once at the end.
    DBGridEh1->columnsChanged();
}

// Works in two steps while a find filter is set: the first call clears the filter and returns
// without querying, the next one runs the inherited refresh. Emptying m_findFilter is what lets
// the second call through.
void TfrmYK_BQYZCX::BtnRefreshClick()
{
    if (!m_findFilter.isEmpty()) {
        DBGridEh1->setFocus();
        DbGridEhFilter1->ClearFilter();
        m_findFilter.clear();
        return;
    }
    TfrmQueryFrame::BtnRefreshClick();
}

QStringList TfrmYK_BQYZCX::BuildStatement(QVariantList &params)
{
    // Each row is one order line. The tables are joined by equality, so a line whose doctor,
    // department or drug has no match is left out. Price comes from the drug table F, not from the
    // order, and the amount is rounded to two places: 0.125 times 3 gives 0.38. In the drug text,
    // a dose of 2.50 with the unit mg reads 2.5mg; COALESCE keeps an empty part from turning the
    // whole text null.
    QStringList lines = {
        QStringLiteral(" SELECT c.tzrq00,C.YZID00,C.LRRQ00,E.BMMC00 DQKS00,B.RYCWH0 CH0000,B.XM0000 XM0000, "),
        QStringLiteral(" D.YZNR01 YF0000,"),
        // the drug, then (where it has a size) the size, the dose of one time with its unit
        // (none for 0), the preparation and the route; the order kind's mark and the remark
        QStringLiteral(" trim(D.YPMC00)||CASE WHEN COALESCE(D.YPGG00,'')='' THEN '' ELSE D.YPGG00||"
                       "CASE WHEN COALESCE(D.MCSL00,0)=0 THEN '' ELSE trim_scale(D.MCSL00)::text||"
                       "COALESCE(trim(D.JLDW00),'') END||COALESCE(trim(D.PSMC00),'')||COALESCE(trim(D.XMYFMC),'') END"),
        QStringLiteral(" ||CASE D.YZCLLB WHEN '自备药' THEN '[备]' WHEN '嘱托' THEN '[嘱]' WHEN '出院带药' THEN '[出]'"
                       " WHEN '基数药' THEN '[基]' WHEN '门诊带药' THEN '[门]' WHEN '领药' THEN '[领]'"
                       " WHEN '应急领药' THEN '[急]' ELSE '' END||COALESCE(trim(D.BZ0000),'') CFNR00, "),
        QStringLiteral("  F.YPGG00 YPGG00,F.LSJ000 YPDJ00,D.LYL000 YPSL00,round(F.LSJ000*D.LYL000,2) YPZJE0,"
                       "G.ZWXM00 YS0000,  "),
        QStringLiteral("  HDRXM0 ZXHS00  "),
        QStringLiteral(" FROM  ZY_BRXXB0 B,BQ_YPYZ00 C,BQ_YPYZMX D,BM_BMBM00 E,BM_YD0000 F,BM_YGBM00 G "),
        QStringLiteral(" WHERE B.ZYID00=C.ZYID00 AND C.YZID00=D.YZID00 AND C.KZYS00=G.YGBH00 "),
        QStringLiteral(" AND   C.KSH000=E.BMBH00 AND D.YPNM00=F.YPNM00 AND C.YZZT00<>'7' ")};
    // The marks are bound by position, so values left from an earlier call would shift all the
    // later ones.
    params.clear();
    // Adds a condition and its value together, or neither. With just bed 12 filled in, the
    // parameters are 12, the start date and the end date, matching the three marks in the text.
    auto given = [&](const QString &line, const QVariant &value) {
        if (value.isNull() || value.toString().isEmpty())
            return;
        lines << line;
        params << value;
    };
    // The cast makes this an integer comparison, whatever type the look-up edit's key is bound as.
    given(QStringLiteral(" AND   D.YPNM00 = ?::integer"), chosenKey(IEdtYPMC));
    given(QStringLiteral(" and   c.bqh000 = ?::integer"), chosenKey(IEdtBQ));
    given(QStringLiteral(" AND   C.KSH000 = ?::integer"), chosenKey(IEdtKS));
    // Compared for equality after trimming: bed 1 does not find bed 12.
    given(QStringLiteral(" AND   B.RYCWH0 = ?"), EdtCH->text().trimmed());
    given(QStringLiteral(" and b.zyh000=?"), EdtZYH->text().trimmed());
    given(QStringLiteral(" AND   C.KZYS00 = ?::integer"), chosenKey(IEdtYSXM));
    // The period goes in on each call, with both end dates included, so empty edits still give a
    // bounded query.
    const QueryPeriod p = ReadPeriod();
    lines << QStringLiteral(" AND   C.LRRQ00>=?") << QStringLiteral(" AND   C.LRRQ00<=?");
    params << p.StartDate << p.EndDate;
    // Unchecked keeps just the orders without a stop date. The fixed condition on YZZT00 holds in
    // either case.
    if (!Chk_1->isChecked())
        lines << QStringLiteral(" AND c.tzrq00 is null  ");
    // Has to be the last line, after all conditions. It keeps the lines of one order together.
    lines << QStringLiteral(" ORDER BY C.YZID00,D.YZMXID ");
    return lines;
}

void TfrmYK_BQYZCX::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    // The runs of 35, 25 and 51 blanks space out the parts of one heading text.
    PrintGrid(DBGridEh1, QStringLiteral("病区医嘱"),
              QStringLiteral("起日期:") + StartDate->date().toString(QStringLiteral("yyyyMMdd")) + QString(35, u' ') +
                  QStringLiteral("止日期:") + EndDate->date().toString(QStringLiteral("yyyyMMdd")) + QString(25, u' '),
              QStringLiteral("操作员:") + SessionEmployeeName + QString(51, u' ') + QStringLiteral("打印日期：") +
                  ServerDate(),
              QString(), QString(), QString());
}
