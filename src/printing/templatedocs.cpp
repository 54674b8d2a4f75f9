/*
 * Builds the master and detail statements of documents that have no print form but a template, and
 * hands them with their parameters to PrintByTemplate. The print functions first ask
 * CustomPrintSlot for the template slot and stop when it answers "N". Chosen document numbers
 * travel as one array text made by TextArray, so the statements stay the same for any count of
 * numbers. Apart from this, one process-wide list holds the selected patient's texts between the
 * calls that set, read and clear it.
 */
#include "printing/templatedocs.h"

#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "printing/frmtpl_preview.h"
#include "printing/templateroute.h"

namespace {

// The size stays at 16: setting and clearing overwrite the entries in place.
QStringList g_patient(16);

const QString ChooseIssues = QStringLiteral("请先选择需要打印的出库单号.");

// A text array value for "= ANY(?)": the numbers go to the server as one bound value.
QString TextArray(const QStringList &items)
{
    QStringList quoted;
    for (QString item : items) {
        // Backslashes are doubled before quotes are escaped; the other way round would double the
        // backslash just put before a quote.
        item.replace(u'\\', QStringLiteral("\\\\"));
        item.replace(u'"', QStringLiteral("\\\""));
        quoted << u'"' + item + u'"';
    }
    // A1 and A2 become {"A1","A2"}. The quotes keep a comma or brace inside a number from ending
    // its element.
    return u'{' + quoted.join(u',') + u'}';
}

// The placeholders take period, department and number array, in that order. LIMIT 1 leaves a
// single master row, so the whole choice prints as one report. The suffix becomes part of the SQL
// text, so pass only constants without quote marks or percent signs.
QString IssueListMaster(const QString &titleSuffix)
{
    return QStringLiteral("SELECT CAST(? AS text) AS TJRQ00, CAST(? AS text) AS LYBM00,"
                          " concat((SELECT btrim(YYQC00) FROM XT_YYXX00 WHERE FLAG00 = '1' LIMIT 1), '%1') AS Title0,"
                          " A.* FROM VW_YK_YPQLDCX A WHERE YPQLDH = ANY(CAST(? AS text[])) LIMIT 1")
        .arg(titleSuffix);
}

const QString IssueLinesByLine =
    QStringLiteral("SELECT * FROM VW_YK_YPQLDCX WHERE YPQLDH = ANY(CAST(? AS text[])) ORDER BY YPQLDH, YPQLPC");

} // namespace

QStringList QuotedNumberList(const QString &list)
{
    QStringList out;
    for (QString part : list.split(u',')) {
        part = part.trimmed();
        if (part.startsWith(u'\'') && part.endsWith(u'\'') && part.size() >= 2)
            part = part.mid(1, part.size() - 2);
        // The comma that ends the collected list leaves an empty part, dropped here: "'A1','A2',"
        // gives A1 and A2.
        if (!part.isEmpty())
            out << part;
    }
    return out;
}

void PrintIssueByTemplate(const QStringList &numbers, const QString &period, const QString &dept)
{
    if (numbers.isEmpty()) {
        ShowInfo(ChooseIssues);
        return;
    }
    const QString slot = CustomPrintSlot(12);
    if (slot == u"N")
        return;
    const QString array = TextArray(numbers);
    // C_JXCJ subtracts the two rounded amounts so that it agrees with the columns printed beside
    // it. With 3 units at 1.333 and 1.5583 it is 4.67 - 4.00 = 0.67, where rounding the raw
    // difference 0.6759 would give 0.68.
    const QString detail =
        IsSite(Site::S13)
            ? IssueLinesByLine
            : QStringLiteral("SELECT QRRQ00, YPQLDH, YPMC00, YPGG00, QLDW00, SFSL00, GJDJ00, QLDJ00, SCPH00, YPSXRQ,"
                             " BZ0000, round(GJDJ00 * SFSL00, 2) AS C_GJJE, round(QLDJ00 * SFSL00, 2) AS C_LSJE,"
                             " round(QLDJ00 * SFSL00, 2) - round(GJDJ00 * SFSL00, 2) AS C_JXCJ"
                             " FROM VW_YK_YPCKCX WHERE YPQLDH = ANY(CAST(? AS text[])) ORDER BY YPQLDH, YPNM00");
    PrintByTemplate(IssueListMaster(QStringLiteral("出库单")), {period, dept, array}, detail, {array},
                    QStringLiteral("0"), slot);
}

void PrintIssueByTemplateAlt(const QStringList &numbers, const QString &period, const QString &dept,
                             const QString &mode)
{
    if (numbers.isEmpty()) {
        ShowInfo(ChooseIssues);
        return;
    }
    const QString slot = CustomPrintSlot(25);
    if (slot == u"N") {
        ShowWarning(QStringLiteral("打印模板不存在，请联系管理员!"));
        return;
    }
    const QString array = TextArray(numbers);
    // The empty suffix leaves just the name from XT_YYXX00 as the title.
    PrintByTemplate(IssueListMaster(QString()), {period, dept, array}, IssueLinesByLine, {array}, mode, slot);
}

void PrintPurchasePlansMerged(const QStringList &numbers, int supplier)
{
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请先选择需要打印的采购单号."));
        return;
    }
    const QString slot = CustomPrintSlot(14);
    if (slot == u"N")
        return;
    // The master is one row with nothing but the title. In the detail, plan lines of 10 and 5 with
    // the same drug, unit and price become one line of 15, while another price keeps its own line.
    PrintByTemplate(QStringLiteral("SELECT concat((SELECT btrim(YYQC00) FROM XT_YYXX00 WHERE FLAG00 = '1' LIMIT 1),"
                                   " '药品采购计划单合并打印') AS Title0"),
                    {},
                    QStringLiteral("SELECT GHDWMC, YPMC00, YPGG00, CGDW00, GJDJ00, sum(JHCGSL) AS JHCGSL,"
                                   " sum(C_GJJE) AS C_GJJE FROM VW_YK_CGJHDHBDYZDYDJ_DSQL"
                                   " WHERE CGJHDH = ANY(CAST(? AS text[])) AND YKBMBH = ? AND GHDWNM = ?"
                                   " GROUP BY GHDWMC, YPMC00, YPGG00, CGDW00, GJDJ00"),
                    {TextArray(numbers), StoreDeptId, supplier}, QStringLiteral("0"), slot);
}

void PrintStockTakeByTemplate(const QString &batch, bool direct)
{
    const QString slot = CustomPrintSlot(19);
    if (slot == u"N")
        return;
    PrintByTemplate(QStringLiteral("SELECT * FROM VW_YK_YPPDCX_MSQL WHERE yppdpc = ?"), {batch},
                    QStringLiteral("SELECT row_number() OVER () AS no0000, a.* FROM VW_YK_YPPDCX_DSQL a"
                                   " WHERE a.yppdpc = ?"),
                    {batch}, direct ? QStringLiteral("1") : QStringLiteral("0"), slot);
}

void SetSelectedPatient(const QStringList &texts)
{
    // A short list empties the remaining entries, so no text of the previous patient stays behind;
    // texts past the sixteenth are ignored.
    for (int i = 0; i < g_patient.size(); ++i)
        g_patient[i] = texts.value(i);
}

void ClearSelectedPatient()
{
    for (QString &t : g_patient)
        t.clear();
}

QString SelectedPatient(int slot)
{
    // Slots count from 1: slot 16 reads entry 15.
    return slot >= 1 && slot <= g_patient.size() ? g_patient.at(slot - 1) : QString();
}
