#include "catalogue/insurancecatalogue.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/transaction.h"
#include "platform/workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace {

// A staging column holds the sheet's text; only the self-pay ratio is a number, and
// the database derives it from the ratio's name. The two other number columns are
// copied as the sheet reads them and never reach the catalogue.
enum class InsuranceKind { Text, NumberText, Ratio };

struct InsuranceColumn {
    const char *name;
    InsuranceKind kind;
    int width; // of the staging column; 0 for the ratio
};

const InsuranceColumn InsuranceColumns[] = {
    {"XMBH00", InsuranceKind::Text, 20},       {"XMMC00", InsuranceKind::Text, 100},
    {"SFSGXY", InsuranceKind::Text, 2},        {"SFSTNB", InsuranceKind::Text, 2},
    {"SCCJ00", InsuranceKind::Text, 100},      {"YPJX00", InsuranceKind::Text, 30},
    {"XMDW00", InsuranceKind::Text, 20},       {"FPXM00", InsuranceKind::Text, 50},
    {"XMGG00", InsuranceKind::Text, 30},       {"YPLB00", InsuranceKind::Text, 10},
    {"SFYBXM", InsuranceKind::Text, 2},        {"SFFCFY", InsuranceKind::Text, 2},
    {"ZFBLMC", InsuranceKind::Text, 10},       {"ZFBL00", InsuranceKind::Ratio, 0},
    {"CKDJ00", InsuranceKind::NumberText, 30}, {"SFSX00", InsuranceKind::NumberText, 30},
    {"BZ0000", InsuranceKind::Text, 100}};
constexpr int InsuranceColumnCount = int(std::size(InsuranceColumns));
// Only so many sheet headings are offered to the field map.
constexpr int HeadingLimit = 28;

QString cellText(const WorkbookCell &cell)
{
    switch (cell.kind) {
    case WorkbookCell::Text:
        return cell.text.trimmed();
    case WorkbookCell::Number:
        return DecimalText(cell.number);
    case WorkbookCell::Date:
        return cell.date.toString(QStringLiteral("yyyyMMdd"));
    default:
        return QString();
    }
}

bool contains(const QString &heading, const QString &word)
{
    return !word.isEmpty() && heading.contains(word);
}

} // namespace

const QStringList &InsuranceStagingColumns()
{
    static const QStringList names = [] {
        QStringList n;
        for (const InsuranceColumn &c : InsuranceColumns)
            n << QLatin1String(c.name);
        return n;
    }();
    return names;
}

QList<InsuranceFieldMapRow> LoadInsuranceFieldMap(SqlSession &db)
{
    QList<InsuranceFieldMapRow> map;
    QSqlQuery q = db.exec(QStringLiteral("SELECT YNZDMC, YBZDMC, GJC000, XSBZ00 FROM BM_YBZDDZ ORDER BY ZDXH00"));
    while (q.next())
        map.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                    q.value(3).toInt() == 1});
    return map;
}

QStringList SheetHeadings(const WorkbookSheet &sheet)
{
    QStringList headings;
    for (const WorkbookCell &cell : sheet.rows.value(0))
        headings << cellText(cell);
    return headings;
}

QStringList ChooseInsuranceHeadings(const QList<InsuranceFieldMapRow> &map, const QStringList &sheetHeadings)
{
    const QStringList offered = sheetHeadings.mid(0, HeadingLimit);
    QStringList chosen;
    for (const InsuranceFieldMapRow &m : map) {
        // the code, the name and the class are known by a word of their own, and the
        // first heading holding it wins; any other column takes the last one with its keyword
        QString own;
        if (m.column.compare(QLatin1String("XMBH00"), Qt::CaseInsensitive) == 0)
            own = QStringLiteral("编码");
        else if (m.column.compare(QLatin1String("XMMC00"), Qt::CaseInsensitive) == 0)
            own = QStringLiteral("化学名");
        else if (m.column.compare(QLatin1String("YPLB00"), Qt::CaseInsensitive) == 0)
            own = QStringLiteral("药品类别");
        QString pick;
        for (const QString &h : offered)
            if (own.isEmpty() ? contains(h, m.keyword) : (contains(h, own) || contains(h, m.keyword))) {
                pick = h;
                if (!own.isEmpty())
                    break;
            }
        chosen << (pick.isEmpty() ? m.heading : pick);
    }
    return chosen;
}

InsuranceSheetRead ReadInsuranceSheet(const WorkbookSheet &sheet, const QStringList &chosenHeadings)
{
    InsuranceSheetRead read;
    const QStringList headings = SheetHeadings(sheet);
    QList<int> source; // the sheet column of each staging column, -1 for none
    for (int c = 0; c < InsuranceColumnCount; ++c)
        source << (c < chosenHeadings.size() && !chosenHeadings.at(c).isEmpty()
                       ? int(headings.indexOf(chosenHeadings.at(c)))
                       : -1);
    if (source.at(0) < 0) {
        read.fault = QStringLiteral("第1行: 工作表没有项目编码列\"%1\"!").arg(chosenHeadings.value(0)) +
                     WorkbookSheetNote(sheet);
        return read;
    }
    auto at = [&](int row, int column, const QString &what) {
        return QStringLiteral("第%1行第%2列(%3)")
                   .arg(row)
                   .arg(WorkbookColumnLetter(column))
                   .arg(headings.value(column)) +
               what;
    };
    // Every row is loaded as the sheet reads it: what the apply cannot take is named
    // there, by its row and column in the grid. Only what the staging rows cannot hold
    // at all (a formula without its value, a text longer than its column) is refused here.
    for (int i = 1; i < sheet.rows.size() && read.fault.isEmpty(); ++i) {
        const WorkbookRow &cells = sheet.rows.at(i);
        bool blank = true;
        for (const WorkbookCell &cell : cells)
            blank = blank && cell.kind != WorkbookCell::Formula && cellText(cell).isEmpty();
        if (blank)
            continue;
        QVariantList row;
        for (int c = 0; c < InsuranceColumnCount && read.fault.isEmpty(); ++c) {
            const int s = source.at(c);
            const WorkbookCell cell = s >= 0 && s < cells.size() ? cells.at(s) : WorkbookCell();
            const QString text = cellText(cell);
            if (cell.kind == WorkbookCell::Formula)
                read.fault = at(i + 1, s, QStringLiteral("是公式单元格,请改为数值后再导入!"));
            else if (InsuranceColumns[c].kind != InsuranceKind::Ratio && text.size() > InsuranceColumns[c].width)
                read.fault = at(i + 1, s, QStringLiteral("超过%1个字符!").arg(InsuranceColumns[c].width));
            if (InsuranceColumns[c].kind == InsuranceKind::Ratio)
                // No ratio until the database reads one from the ratio's name: a name it
                // cannot read leaves none, so the comparison and 更改 keep the catalogue's
                // ratio rather than taking 0 for it.
                row << QVariant();
            else if (InsuranceColumns[c].kind == InsuranceKind::NumberText && s < 0)
                row << QStringLiteral("0"); // a number the sheet does not give
            else
                row << text;
        }
        if (read.fault.isEmpty())
            read.rows << row;
    }
    if (!read.fault.isEmpty())
        read.rows.clear();
    return read;
}

std::optional<InsuranceItemFault> CheckInsuranceItems(const QStringList &stagingCodes, const QStringList &applied)
{
    for (const QString &item : applied) {
        const QString code = item.trimmed();
        int first = -1;
        for (int row = 0; row < stagingCodes.size(); ++row) {
            if (stagingCodes.at(row).trimmed() != code)
                continue;
            if (code.isEmpty())
                return InsuranceItemFault{row, QStringLiteral("第%1行项目编码不能为空!").arg(row + 1)};
            if (first >= 0)
                return InsuranceItemFault{row, QStringLiteral("第%1行项目编码\"%2\"重复!").arg(row + 1).arg(code)};
            first = row;
        }
    }
    return std::nullopt;
}

void LoadInsuranceStaging(const QList<QVariantList> &rows, const QString &centre, SqlSession &db)
{
    RequireTransaction(db);
    db.exec(QStringLiteral("DELETE FROM BM_YBSFXMTEMP WHERE YBZXLB=?"), {centre});
    QJsonArray all;
    for (const QVariantList &r : rows)
        all.append(QJsonArray::fromVariantList(r));
    QStringList values;
    for (int c = 0; c < InsuranceColumnCount; ++c)
        values << (InsuranceColumns[c].kind == InsuranceKind::Ratio ? QStringLiteral("(e.v->>%1)::numeric").arg(c)
                                                                    : QStringLiteral("NULLIF(e.v->>%1, '')").arg(c));
    db.exec(QStringLiteral("INSERT INTO BM_YBSFXMTEMP (") + InsuranceStagingColumns().join(QLatin1Char(',')) +
                QStringLiteral(", YBZXLB) SELECT ") + values.join(QLatin1Char(',')) +
                QStringLiteral(", ? FROM json_array_elements(?::json) WITH ORDINALITY AS e(v, n) ORDER BY e.n"),
            {centre, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact))});
    db.exec(QStringLiteral("CALL SP_YK_UPDATEZFBL(?)"), {centre});
}

QString InsuranceNewItemsSql()
{
    return QStringLiteral("SELECT XMBH00, XMMC00, SCCJ00, YPJX00, XMDW00, FPXM00, XMGG00, YPLB00, SFYBXM, ZFBL00,"
                          " YBZXLB FROM BM_YBSFXMTEMP a WHERE YBZXLB=? AND NOT EXISTS (SELECT 1 FROM BM_YBSFXM"
                          " WHERE YBZXLB=a.YBZXLB AND XMBH00=a.XMBH00) ORDER BY XMBH00");
}

QString InsuranceChangedItemsSql()
{
    // the current invoice item by its name, as the centre's sheet gives it
    return QStringLiteral(
        "SELECT a.XMBH00, a.XMMC00, a.SCCJ00, a.YPJX00, a.XMDW00, a.XMGG00, a.FPXM00, a.YPLB00, a.SFYBXM,"
        " a.ZFBL00, a.YBZXLB, b.FPXM00 AS OFPXM0, b.SFYBXM AS OSFYB00, b.ZFBL00 AS OZFBL0"
        " FROM BM_YBSFXMTEMP a JOIN (SELECT x.YBZXLB, x.XMBH00, x.SFYBXM, x.ZFBL00, (SELECT f.XMMC00"
        " FROM BM_YBFPXM f WHERE f.BH0000=x.MZFPXM AND f.YBZXLB=x.YBZXLB ORDER BY f.FBBH00 LIMIT 1) AS FPXM00"
        " FROM BM_YBSFXM x) b ON b.YBZXLB=a.YBZXLB AND b.XMBH00=a.XMBH00"
        " WHERE a.YBZXLB=? AND (a.FPXM00<>b.FPXM00 OR a.ZFBL00<>b.ZFBL00 OR a.SFYBXM<>b.SFYBXM)"
        " ORDER BY a.XMBH00");
}

qint64 InsuranceUpdateSerial(SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT max(GXXLH0) FROM BM_YBSFXM"));
    return q.next() ? q.value(0).toLongLong() : 0;
}

InsuranceApplyResult ApplyInsuranceItem(const QString &item, bool add, const QString &centre, qint64 serial,
                                        SqlSession &db)
{
    RequireTransaction(db);
    QSqlQuery q = db.exec(QStringLiteral("CALL SP_YK_CHANGEYBXM(?, ?, ?, ?, NULL, NULL)"),
                          {item.trimmed(), add ? QStringLiteral("Y") : QStringLiteral("N"), centre.trimmed(), serial});
    InsuranceApplyResult r;
    if (q.next()) {
        r.userMessage = q.value(0).toString().trimmed();
        r.systemMessage = q.value(1).toString();
    }
    return r;
}
