/*
 * Prints a research receipt or requisition through a report file named after the document title.
 * Both kinds share one path: a KYDocumentKind supplies the table, column and memo names, LinesSql
 * builds the query from them, ReadLines fetches the lines, and DetailRows merges runs of
 * medication numbers into the rows of one data set. SetHeadMemos then writes the project's head
 * into the loaded report before it becomes a document. PrintKYDocument keeps this order and turns
 * exceptions into error dialogs, so the two public functions only choose the kind.
 */
#include "printing/printky.h"

#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "printing/canvasjob.h"
#include "printing/numberranges.h"
#include "printing/reportprint.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

// What tells a research receipt from a research requisition: its tables, columns and
// the number memo. Identifiers only, from this file.
struct KYDocumentKind {
    // These names are spliced into the SQL text, because identifiers cannot be bound as
    // parameters. The two objects below are filled by position, so a new field needs its value at
    // the same place in both.
    const char *lineTable;
    const char *lineKey;
    const char *numberColumn;
    const char *quantityColumn;
    const char *unitColumn;
    const char *headTable;
    const char *numberMemo;
    bool receipt;
};

const KYDocumentKind ReceiptKind{"YK_YPRKMX", "YPRKPC", "RKDH00", "RKSL00", "RKDW00", "YK_YPRKD0", "MemoRKDH00", true};
const KYDocumentKind RequisitionKind{"YK_YPQLMX", "YPQLPC",    "YPQLDH",     "QLSL00",
                                     "QLDW00",    "YK_YPQLD0", "MemoYPQLDH", false};

// The fields of FRDBYYBH, in the order the report files know them.
const QStringList KYDetailFields = {
    QStringLiteral("YPRKPC"), QStringLiteral("RKDH00"), QStringLiteral("YPNM00"), QStringLiteral("YPMC00"),
    QStringLiteral("YPGG00"), QStringLiteral("RKDW00"), QStringLiteral("RKSL00"), QStringLiteral("PCKCSL"),
    QStringLiteral("SCPH00"), QStringLiteral("BZ0000"), QStringLiteral("BHID00"), QStringLiteral("BH0000"),
    QStringLiteral("GCBZMC"), QStringLiteral("SXRQ00"), QStringLiteral("CCTJ00"), QStringLiteral("QLDW00"),
    QStringLiteral("QLSL00"), QStringLiteral("YFMC00"), QStringLiteral("YPQLPC"), QStringLiteral("YPQLDH")};

// The lines in printed-number order, each with what its printed row shows. The trial
// drug of a line is the project's trial drug stocked as the line's drug, else that of
// its number's disease kind.
QString LinesSql(const KYDocumentKind &k)
{
    // The six names replace %1 to %6 in one call, while the document number stays a bound
    // parameter. PostgreSQL's concat treats null as empty text, so a line without a medication
    // number gets an empty YYBH00 instead of a null, and the left joins keep that line in the
    // result.
    const QString line = QString::fromLatin1(k.lineTable);
    const QString key = QString::fromLatin1(k.numberColumn);
    return QStringLiteral("SELECT A.YPNM00, A.YPMC00, A.YPGG00, A.%3 AS UNIT0, A.%4 AS QTY000, A.SCPH00,"
                          " trim(B.QZ0000) AS QZ0000, trim(B.BH0000) AS BH0000, trim(B.HZ0000) AS HZ0000,"
                          " concat(trim(B.QZ0000), trim(B.BH0000), trim(B.HZ0000)) AS YYBH00,"
                          " COALESCE(Y.GCBZMC, HB.JBMC00) AS GCBZMC, S.SXRQ00, S.CCTJ00,"
                          " (SELECT F.BMMC00 FROM VW_KY_YFYYBH F WHERE F.BHID00 = A.BHID00) AS YFMC00"
                          " FROM %1 A"
                          " JOIN %5 H ON H.%2 = A.%2"
                          " LEFT JOIN KY_YYBH00 B ON B.BHID00 = A.BHID00"
                          " LEFT JOIN VW_KY_YYBH00 Y ON Y.BHID00 = A.BHID00"
                          " LEFT JOIN VW_KY_GCBZYP HB ON HB.GCBZID = H.GCBZID"
                          " LEFT JOIN VW_KY_SYYP00 S ON S.YPID00 = COALESCE((SELECT T.YPID00 FROM KY_SYYP00 T"
                          "   WHERE T.YPNM00 = A.YPNM00 AND T.XMID00 = H.XMID00 ORDER BY T.YPID00 LIMIT 1), Y.YPID00)"
                          " WHERE A.%2 = ?"
                          " ORDER BY concat(trim(B.QZ0000), trim(B.BH0000), trim(B.HZ0000)), A.%6")
        .arg(line, key, QString::fromLatin1(k.unitColumn), QString::fromLatin1(k.quantityColumn),
             QString::fromLatin1(k.headTable), QString::fromLatin1(k.lineKey));
}

// Holds the values to print beside the entry used for comparing.
struct KYLine {
    QVariantMap values;
    MedicationNumberEntry entry;
};

QList<KYLine> ReadLines(const KYDocumentKind &k, const QString &number)
{
    // The query sorts by printed number. This matters beyond looks, since a run can only form from
    // lines that follow one another.
    QSqlQuery q = His().exec(LinesSql(k), {number});
    QList<KYLine> lines;
    while (q.next()) {
        KYLine l;
        // UNIT0 and QTY000 are the aliases LinesSql gives to the kind's own unit and quantity
        // columns, so this code need not know which table was read.
        for (const char *f :
             {"YPNM00", "YPMC00", "YPGG00", "UNIT0", "QTY000", "SCPH00", "GCBZMC", "SXRQ00", "CCTJ00", "YFMC00"})
            l.values.insert(QString::fromLatin1(f), q.value(QString::fromLatin1(f)));
        l.entry.printed = q.value(QStringLiteral("YYBH00")).toString();
        l.entry.number = q.value(QStringLiteral("BH0000")).toString();
        l.entry.prefix = q.value(QStringLiteral("QZ0000")).toString();
        l.entry.suffix = q.value(QStringLiteral("HZ0000")).toString();
        l.entry.quantity = q.value(QStringLiteral("QTY000"));
        // The bar keeps different pairs apart: drug 12 with batch 3 gives 12|3 and drug 1 with
        // batch 23 gives 1|23, where plain joining would make both 123. The batch is trimmed so
        // that blanks around it do not split a run.
        l.entry.group = q.value(QStringLiteral("YPNM00")).toString() + QLatin1Char('|') +
                        q.value(QStringLiteral("SCPH00")).toString().trimmed();
        lines << l;
    }
    return lines;
}

// One detail row per range, with the drug, unit, batch and names of the range's first line.
ReportDataSet DetailRows(const KYDocumentKind &k, const QList<KYLine> &lines)
{
    ReportDataSet ds;
    ds.name = KYReportDataSetName;
    ds.fields = KYDetailFields;
    for (int i = 0; i < ds.fields.size(); ++i)
        ds.decimals << -1;
    // One entry per line in the same order, which is what makes r.first a valid index into lines
    // further down.
    QList<MedicationNumberEntry> entries;
    for (const KYLine &l : lines)
        entries << l.entry;
    // Numbers 001, 002, 003 and 005 of one drug and batch, each with quantity 1 and no prefix or
    // suffix, give two ranges: 001-003 starting at entry 0 and 005 starting at entry 3.
    const QList<MedicationNumberRange> ranges = CompressMedicationNumbers(entries);
    for (const MedicationNumberRange &r : ranges) {
        // A document whose single line has no number still gets its row, with the number text
        // blank; an empty range among several is left out.
        if (r.text.isEmpty() && ranges.size() > 1)
            continue;
        const QVariantMap &v = lines.at(r.first).values;
        QVariantMap row{{QStringLiteral("YPNM00"), v.value(QStringLiteral("YPNM00"))},
                        {QStringLiteral("YPMC00"), v.value(QStringLiteral("YPMC00"))},
                        {QStringLiteral("YPGG00"), v.value(QStringLiteral("YPGG00"))},
                        {QStringLiteral("SCPH00"), v.value(QStringLiteral("SCPH00"))},
                        {QStringLiteral("BZ0000"), r.text},
                        {QStringLiteral("GCBZMC"), v.value(QStringLiteral("GCBZMC"))},
                        {QStringLiteral("SXRQ00"), v.value(QStringLiteral("SXRQ00"))},
                        {QStringLiteral("CCTJ00"), v.value(QStringLiteral("CCTJ00"))},
                        {QStringLiteral("YFMC00"), v.value(QStringLiteral("YFMC00"))}};
        // The other kind's unit and quantity print as a blank and 0.
        const QString unit = k.receipt ? QStringLiteral("RKDW00") : QStringLiteral("QLDW00");
        const QString quantity = k.receipt ? QStringLiteral("RKSL00") : QStringLiteral("QLSL00");
        row.insert(unit, v.value(QStringLiteral("UNIT0")));
        // This is the quantity of each number in the run and not their total: 001-003 with 1 each
        // prints 1.
        row.insert(quantity, r.quantity);
        if (k.receipt) {
            row.insert(QStringLiteral("QLDW00"), QStringLiteral(" "));
            row.insert(QStringLiteral("QLSL00"), 0);
            row.insert(QStringLiteral("YPQLPC"), 0);
            row.insert(QStringLiteral("YPQLDH"), QStringLiteral("0"));
        } else {
            row.insert(QStringLiteral("RKDW00"), QStringLiteral(" "));
            row.insert(QStringLiteral("RKSL00"), 0);
            row.insert(QStringLiteral("RKDH00"), QStringLiteral("0"));
            row.insert(QStringLiteral("YPRKPC"), 0);
            row.insert(QStringLiteral("PCKCSL"), 0);
        }
        // The values have to follow the order of ds.fields. A field the map does not hold, such as
        // BHID00 or BH0000, yields an invalid QVariant, which keeps the values after it in their
        // places.
        QVariantList values;
        for (const QString &f : ds.fields)
            values << row.value(f);
        ds.rows << values;
    }
    return ds;
}

// A text the program puts into a memo prints as it is: brackets would start an expression.
void SetReportMemo(ReportFile &report, const QString &memo, const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('['), QStringLiteral("【")).replace(QLatin1Char(']'), QStringLiteral("】"));
    report.SetMemoText(memo, t);
}

void SetHeadMemos(const KYDocumentKind &k, const QString &number, ReportFile &report)
{
    QSqlQuery head = His().exec(QStringLiteral("SELECT A.QRRQ00, B.PJH000, B.SBDWMC, B.CRDWMC, B.XMMC00,"
                                               " B.LCQB00, B.YWLB00 FROM %1 A JOIN VW_KY_XMBM00 B"
                                               " ON B.XMID00 = A.XMID00 WHERE A.%2 = ?")
                                    .arg(QString::fromLatin1(k.headTable), QString::fromLatin1(k.numberColumn)),
                                {number});
    // No row comes back when the head or its project is not found. The lambda then returns empty
    // text for each field, while the number memo still shows the number asked for.
    const bool found = head.next();
    auto field = [&](const char *name) {
        return found ? head.value(QString::fromLatin1(name)).toString().trimmed() : QString();
    };
    SetReportMemo(report, QString::fromLatin1(k.numberMemo), number);
    SetReportMemo(report, QStringLiteral("MemoPJH000"), field("PJH000"));
    SetReportMemo(report, QStringLiteral("MemoRKRQ00"), DateToChineseText(field("QRRQ00")));
    SetReportMemo(report, QStringLiteral("MemoSBDWMC"), field("SBDWMC"));
    SetReportMemo(report, QStringLiteral("MemoCRDWMC"), field("CRDWMC"));
    SetReportMemo(report, QStringLiteral("MemoXMMC00"), field("XMMC00"));
    SetReportMemo(report, QStringLiteral("MemoLCQB00"), field("LCQB00"));
    SetReportMemo(report, QStringLiteral("MemoYWLB00"), field("YWLB00"));
}

void PrintKYDocument(const KYDocumentKind &k, const QString &title, const QString &number, int mode)
{
    if (number.trimmed().isEmpty())
        return;
    try {
        // The lines are read and merged before the report file is looked for, so a database error
        // or a number that cannot be compared is reported ahead of a missing file.
        const ReportDataSet rows = DetailRows(k, ReadLines(k, number));
        // The title doubles as the file name: 临床试验药物入库单 leads to 临床试验药物入库单.fr3 in the program
        // folder.
        const QString fileName = title + QStringLiteral(".fr3");
        const QString path = ProgramFolder() + fileName;
        if (!QFileInfo(path).isFile()) {
            ShowWarning(fileName + QStringLiteral("文件不存在！"));
            return;
        }
        ReportFile report = ReportFile::Load(path);
        // Has to come before the next line, which moves the report into the document.
        SetHeadMemos(k, number, report);
        TReportDocument document(std::move(report), {rows});
        switch (mode) {
        case 1:
        case 3:
            PreviewReport(document, title);
            break;
        case 2:
            PrintReportNow(document, title);
            break;
        default:
            // The report is still prepared, so a failure in doing so reaches the handlers below
            // although nothing is shown.
            document.Prepare();
            break;
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    } catch (const NumberRangeError &e) {
        // NumberRangeError derives from std::exception, so its handler has to stand before the
        // general one to be reached.
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    } catch (const ReportFileError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.Text());
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    }
}

} // namespace

void PrintKYReceipt(const QString &Title, const QString &RKDH00, int Mode)
{
    PrintKYDocument(ReceiptKind, Title, RKDH00, Mode);
}

void PrintKYRequisition(const QString &Title, const QString &YPQLDH, int Mode)
{
    PrintKYDocument(RequisitionKind, Title, YPQLDH, Mode);
}
