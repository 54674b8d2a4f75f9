/*
 * Sums dispensed quantity and amount per drug, department and doctor for a period, and shows the
 * result in one grid that can be exported. Choosing a statistic type or a range reruns the query;
 * the type decides which of two WHERE clauses BuildStatement writes. Values are bound by position,
 * so the order in which they are appended has to follow the question marks in the text. The
 * self-paid type takes its categories from a system parameter and fixes the range to inpatients.
 */
#include "queries/yk_ypsyqktj.h"

#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Cuts by position and checks nothing: yyyymmdd becomes yyyy.mm.dd, while an empty text would come
// out as two dots.
QString UsageDottedDate(const QString &ymd)
{
    return ymd.left(4) + QLatin1Char('.') + ymd.mid(4, 2) + QLatin1Char('.') + ymd.mid(6, 2);
}

// Three values give "?,?,?". Zero gives an empty text, which is not valid inside IN (), so the
// caller has to handle an empty list itself.
QString UsagePlaceholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// Captions and values are paired by position, so both lists need the same length and order. The
// first entry is selected at the start.
TExpandComboBox *UsageBox(QWidget *owner, const char *name, const QStringList &captions, const QStringList &values)
{
    auto *box = new TExpandComboBox(owner);
    box->setObjectName(QLatin1String(name));
    box->addItems(captions);
    box->SetValues(values);
    box->SetItemIndex(0);
    return box;
}

} // namespace

QStringList UsageInsuranceCategories(const QString &setting)
{
    // Each entry is a code in single quotes; the quotes are the list's, not the code's.
    QStringList codes;
    for (QString entry : setting.split(QLatin1Char(','))) {
        entry = entry.trimmed();
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one. An entry of just two quotes becomes empty and is dropped below, as is the gap left
        // by a trailing comma: 'a', 'b', gives a and b.
        if (entry.size() >= 2 && entry.startsWith(QLatin1Char('\'')) && entry.endsWith(QLatin1Char('\'')))
            entry = entry.mid(1, entry.size() - 2);
        if (!entry.isEmpty())
            codes << entry;
    }
    return codes;
}

TfrmYK_YPSYQKTJ::TfrmYK_YPSYQKTJ(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_YPSYQKTJ"), QStringLiteral("药品使用情况统计"), parent)
{
    Query->setObjectName(QStringLiteral("QueryYPSYQKTJ"));
    BookmarkFields = {QStringLiteral("YPMC00"), QStringLiteral("KS0000"), QStringLiteral("YSXM00")};
    BtnPrint->hide();
    TbtnOutput->setText(QStringLiteral("导出(&O)"));

    AddPeriod(false);
    cbbECmb_TJLX = UsageBox(this, "cbbECmb_TJLX", {QStringLiteral("抗生素药品"), QStringLiteral("农保自费药品")},
                            {QStringLiteral("0"), QStringLiteral("1")});
    AddCondition(QStringLiteral("统计类型"), cbbECmb_TJLX);
    cbbECmb_FW = UsageBox(this, "cbbECmb_FW", {QStringLiteral("全部"), QStringLiteral("门诊"), QStringLiteral("住院")},
                          {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    AddCondition(QStringLiteral("范围"), cbbECmb_FW);
    Conditions->addStretch(1);
    // This signal comes from a choice by the user, not from a change made in code, so setting the
    // range inside the handler does not start a second query. The range is adjusted first because
    // the refresh reads it.
    connect(cbbECmb_TJLX, &QComboBox::activated, this, [this] {
        RunHandler([this] {
            cbbECmb_TJLXChange();
            BtnRefreshClick();
        });
    });
    connect(cbbECmb_FW, &QComboBox::activated, this, [this] { RunHandler([this] { BtnRefreshClick(); }); });

    DBGridEh1->addColumn(QStringLiteral("YPMC00"), QStringLiteral("药品"), 160);
    DBGridEh1->addColumn(QStringLiteral("KS0000"), QStringLiteral("科室"), 120);
    DBGridEh1->addColumn(QStringLiteral("YSXM00"), QStringLiteral("医生"), 90);
    DBGridEh1->addColumn(QStringLiteral("YPZSL0"), QStringLiteral("用量"), 80);
    DBGridEh1->addColumn(QStringLiteral("JE0000"), QStringLiteral("金额"), 90);
    DBGridEh1->setFooterRowCount(1);
    // The index is not checked, so a name used here must be among the columns added above. The
    // footer row must also exist before Footers[0] is touched.
    auto col = [this](const char *f) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f)));
    };
    col("YPMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
    col("KS0000").Footers[0].kind = YkGridFooter::Count;
    col("JE0000").Footers[0].kind = YkGridFooter::Sum;
    col("JE0000").DisplayFormat = QStringLiteral("0.00");
    DBGridEh1->columnsChanged();
}

void TfrmYK_YPSYQKTJ::cbbECmb_TJLXChange()
{
    // Going back to the other type unlocks the range but leaves it on inpatients until the user
    // changes it.
    const bool selfPaid = cbbECmb_TJLX->CurrentValue() == QLatin1String("1");
    if (selfPaid)
        cbbECmb_FW->SetItemIndex(2);
    cbbECmb_FW->setEnabled(!selfPaid);
}

// The inner select groups the dispensing rows, and the outer one adds the names of drug,
// department and doctor. These are inner joins: a group whose code is missing from one of the
// three tables does not appear.
QStringList TfrmYK_YPSYQKTJ::BuildStatement(QVariantList &params)
{
    const QueryPeriod p = ReadPeriod();
    QStringList lines = {QStringLiteral("select c.ypmc00,d.bmmc00 ks0000,b.zwxm00 ysxm00,a.ypzsl0,a.je0000 from (")};
    const QString sums = QStringLiteral(
        " SELECT ypnm00,DQBQ00,YSGZH0,sum(ypzsl0) ypzsl0,round(sum(ypzsl0*lsdj00),2) je0000 FROM VW_YK_YPSYQKTJ a ");
    if (cbbECmb_TJLX->CurrentValue() == QLatin1String("1")) {
        // The setting lists the insurance categories; each is a bound value.
        const QStringList categories = UsageInsuranceCategories(
            ParamCache ? ParamCache->GetCS(QStringLiteral("YK_YBZXLBWH"), QStringLiteral("'@'"))
                       : QStringLiteral("'@'"));
        // An empty category list becomes IN (NULL), which is valid SQL and matches nothing, so the
        // statistic comes back empty instead of failing.
        const QString in = categories.isEmpty() ? QStringLiteral("NULL") : UsagePlaceholders(categories.size());
        lines << sums << QStringLiteral(" where a.MZZYBZ=2 and a.fyrq00>=? and a.fyrq00<=? ")
              << QStringLiteral(" and a.zyid00 in (select zyid00 from zy_brxxb0 where ybzxlb in (%1))").arg(in)
              << QStringLiteral(" and exists (select * from BM_YBSFDY where ZFBL00=1 and SFYP00='Y' and ybzxlb in (%1)"
                                " and SFXMID=a.ypnm00)")
                     .arg(in);
        // The category list stands in the statement twice, hence the two rounds. For categories a
        // and b the values are start, end, a, b, a, b.
        params << p.StartDate << p.EndDate;
        for (int round = 0; round < 2; ++round)
            for (const QString &c : categories)
                params << c;
    } else {
        // The range is bound twice: with 0 the first test is true and lets every row through, with
        // 1 or 2 it is false and MZZYBZ has to match.
        const int range = cbbECmb_FW->CurrentValue().toInt();
        lines << sums << QStringLiteral(" where (0=? or MZZYBZ=?) and kssjb0>0  and fyrq00>=? and fyrq00<=? ");
        params << range << range << p.StartDate << p.EndDate;
    }
    lines << QStringLiteral(" group by ypnm00,DQBQ00,YSGZH0) a,bm_ygbm00 b,bm_yd0000 c,bm_bmbm00 d ")
          << QStringLiteral(" where a.ypnm00=c.ypnm00 and a.ysgzh0=b.ygbh00 and a.dqbq00=d.bmbh00")
          << QStringLiteral(" order by a.je0000 desc");
    return lines;
}

// Prints what the grid holds now; the period and the type in the headings are read from the
// controls at this moment.
void TfrmYK_YPSYQKTJ::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    const QueryPeriod p = ReadPeriod();
    PrintGrid(DBGridEh1, cbbECmb_TJLX->currentText() + QStringLiteral("使用情况统计"),
              QStringLiteral("  日期:") + UsageDottedDate(p.StartDate) + QStringLiteral(" ") + QStringLiteral(" 至 ") +
                  UsageDottedDate(p.EndDate) + QStringLiteral(" "),
              QStringLiteral("制表人:") + SessionEmployeeName + QString(22, u' ') + QStringLiteral(" 打印日期:") +
                  ServerDate(),
              QString(), QString(), QString());
}
