/*
 * Turns the rows of an arrival workbook into checked text values and inserts them as one arrival
 * note. CheckArrivalSheet walks the rows and puts each used cell through checkedValue, which
 * follows the Columns table and stops at the first bad cell by throwing through refuse. The
 * surviving values, keyed by column name, are what InsertArrivalLines later sends to the database.
 * That call checks no values itself, so its lines should come from CheckArrivalSheet, and it needs
 * a transaction already open.
 */
#include "purchase/arrivalimport.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/transaction.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>
#include <cstdlib>

namespace {

// Picks the check and the text form in checkedValue. An Unused column keeps its place in the sheet
// but is neither checked nor imported, so even a formula there is accepted.
enum class Kind { Unused, Text, Whole, Number, Date };

// One column of the layout; its index in Columns is its position in the sheet, so entries can't be
// reordered or dropped without shifting the rest. The name doubles as the key in
// ArrivalImportLine::values and, lowercased, as the JSON key of the insert.
struct SheetColumn {
    const char *name;
    const char *title; // what the column holds, as messages name it
    int width;         // the sheet layout's width: longer texts are cut to it
    Kind kind;
    bool required;
    int integerDigits; // numbers: digits before the point the table column holds
};

// The arrival sheet, in column order (the layout of YK_DHDGDB).
const SheetColumn Columns[] = {
    {"CGDBH0", "采购单", 50, Kind::Whole, true, 18},      {"YPNM00", "药品内码", 50, Kind::Whole, true, 9},
    {"YPMC00", "药品名称", 50, Kind::Text, false, 0},     {"JXMC00", "剂型", 20, Kind::Unused, false, 0},
    {"YPGG00", "规格", 20, Kind::Text, false, 0},         {"KCDW00", "库存单位", 50, Kind::Text, false, 0},
    {"JLDW00", "计量单位", 50, Kind::Unused, false, 0},   {"ZHL000", "转换量", 50, Kind::Unused, false, 0},
    {"SCCJBH", "厂家编码", 50, Kind::Text, false, 0},     {"SCCJMC", "生产厂家", 60, Kind::Text, false, 0},
    {"YKBMBH", "药库", 50, Kind::Whole, true, 9},         {"YKBMMC", "药库名称", 50, Kind::Unused, false, 0},
    {"ZBJ000", "中标价", 50, Kind::Text, false, 0},       {"GJJ000", "购进价", 50, Kind::Number, false, 10},
    {"LSJ000", "零售价", 50, Kind::Number, false, 10},    {"JHSL00", "计划数", 50, Kind::Number, false, 11},
    {"GHDWNM", "供货单位内码", 50, Kind::Whole, true, 9}, {"GHDWMC", "供货单位", 60, Kind::Text, false, 0},
    {"DHRQ00", "到货日期", 50, Kind::Date, false, 0},     {"FPH000", "发票号", 50, Kind::Text, false, 0},
    {"FPRQ00", "发票日期", 50, Kind::Date, false, 0},     {"FPJE00", "发票金额", 50, Kind::Unused, false, 0},
    {"DHSL00", "到货数", 50, Kind::Number, true, 11},     {"SCPH00", "生产批号", 50, Kind::Text, false, 0},
    {"YPSXRQ", "有效期", 50, Kind::Date, false, 0},       {"PZWH00", "批准文号", 20, Kind::Text, false, 0},
    {"DHBZ00", "备注", 20, Kind::Text, false, 0},
};
constexpr int ColumnCount = int(sizeof(Columns) / sizeof(Columns[0]));

// Columns of the arrival line narrower than the sheet layout.
int tableWidth(int col)
{
    // Only Text columns ask for this. A unit of 12 characters survives the cut to 50 but exceeds
    // the 10 here, so it is refused rather than shortened.
    const QLatin1String name(Columns[col].name);
    if (name == QLatin1String("KCDW00"))
        return 10;
    if (name == QLatin1String("SCCJBH"))
        return 20;
    return Columns[col].width;
}

QString where(int sheetRow, int col)
{
    // The row is already counted from 1, while col is the index from 0 into Columns.
    return QStringLiteral("第%1行第%2列(%3)")
        .arg(sheetRow)
        .arg(WorkbookColumnLetter(col), QString::fromUtf8(Columns[col].title));
}

[[noreturn]] void refuse(int sheetRow, int col, const QString &what)
{
    throw ArrivalImportError(where(sheetRow, col) + QStringLiteral(": ") + what);
}

QString cellText(const WorkbookCell &cell)
{
    switch (cell.kind) {
    case WorkbookCell::Text:
        return cell.text.trimmed();
    case WorkbookCell::Number:
        return DecimalText(cell.number);
    case WorkbookCell::Date:
        return cell.date.toString(QStringLiteral("yyyyMMdd"));
    // Formula cells end up here as well as empty ones, so callers that must tell them apart test
    // the kind first.
    default:
        return QString();
    }
}

bool validYmd(int y, int m, int d, QString &ymd)
{
    const QDate date(y, m, d);
    // QDate rejects days such as 30 February; the year bounds keep the result at exactly eight
    // digits. ymd is left untouched on failure.
    if (!date.isValid() || y < 1900 || y > 9999)
        return false;
    ymd = date.toString(QStringLiteral("yyyyMMdd"));
    return true;
}

bool numberOrText(const WorkbookCell &cell, double &value)
{
    if (cell.kind == WorkbookCell::Number) {
        value = cell.number;
        return std::isfinite(value);
    }
    // Date, Empty and Formula cells fail here, so a date put in a price or quantity column is
    // refused instead of becoming a number.
    return cell.kind == WorkbookCell::Text && ParseDecimal(cell.text, value);
}

QString checkedValue(const WorkbookCell &cell, int sheetRow, int col)
{
    const SheetColumn &c = Columns[col];
    // Has to come before the empty test: cellText gives an empty string for a formula, which would
    // let it pass as a blank in an optional column.
    if (cell.kind == WorkbookCell::Formula)
        refuse(sheetRow, col, QStringLiteral("公式单元格,请改为数值后再导入"));
    const QString text = cellText(cell);
    if (text.isEmpty()) {
        if (c.required)
            refuse(sheetRow, col, QStringLiteral("不能为空"));
        return QString();
    }
    switch (c.kind) {
    case Kind::Text: {
        // Cut to the sheet layout's width as the import always did; what still does not
        // fit the arrival line's column is refused here, by its row, not by the database.
        const QString cut = text.left(c.width);
        const int room = tableWidth(col);
        if (cut.size() > room)
            refuse(sheetRow, col, QStringLiteral("超出长度%1: ").arg(room) + cut);
        return cut;
    }
    case Kind::Date: {
        QString ymd;
        if (!WorkbookDateText(cell, ymd))
            refuse(sheetRow, col, QStringLiteral("不是日期: ") + text);
        return ymd;
    }
    case Kind::Whole: {
        double v = 0;
        qint64 whole = 0;
        // Typed digits are parsed straight to an integer. An order number may have 18 digits, and
        // a double is exact only to about 16.
        if (cell.kind == WorkbookCell::Text) {
            if (!ParseWholeNumber(cell.text, whole))
                refuse(sheetRow, col, QStringLiteral("不是整数: ") + text);
        } else {
            if (!numberOrText(cell, v) || v != std::floor(v))
                refuse(sheetRow, col, QStringLiteral("不是整数: ") + text);
            // Tested before the cast, because converting a double outside the range of qint64 is
            // undefined. The largest limit, 10^18, still fits.
            if (std::fabs(v) >= std::pow(10.0, c.integerDigits))
                refuse(sheetRow, col, QStringLiteral("超出范围: ") + text);
            whole = qint64(v);
        }
        // Catches the typed numbers, which skip the power-of-ten test: with 9 digits allowed,
        // 1234567890 has 10 and is refused. The sign is not counted.
        if (QString::number(std::llabs(whole)).size() > c.integerDigits)
            refuse(sheetRow, col, QStringLiteral("超出范围: ") + text);
        return QString::number(whole);
    }
    case Kind::Number: {
        double v = 0;
        if (!numberOrText(cell, v))
            refuse(sheetRow, col, QStringLiteral("不是数字: ") + text);
        // Limits only the digits before the point: with 10 allowed, 9999999999.5 passes and
        // 10000000000 is refused.
        if (std::fabs(v) >= std::pow(10.0, c.integerDigits))
            refuse(sheetRow, col, QStringLiteral("超出范围: ") + text);
        return DecimalText(v);
    }
    case Kind::Unused:
        break;
    }
    return QString();
}

bool emptyRow(const WorkbookRow &row)
{
    // A formula counts as content, so its row goes on to checkedValue instead of being skipped as
    // blank.
    for (const WorkbookCell &c : row)
        if (c.kind == WorkbookCell::Formula || !cellText(c).isEmpty())
            return false;
    return true;
}

// Lines that repeat one drug of one batch on one order of one store and supplier.
QString lineKey(const ArrivalImportLine &l)
{
    QStringList parts;
    for (const char *k : {"CGDBH0", "YKBMBH", "GHDWNM", "YPNM00", "SCPH00"})
        parts << l.values.value(QLatin1String(k));
    // The separator keeps neighbouring values apart, so "1" with "23" can't equal "12" with "3". A
    // missing batch number joins as an empty part, so two rows without one are duplicates when the
    // other four values agree.
    return parts.join(QChar(0x1f));
}

} // namespace

bool WorkbookDateText(const WorkbookCell &cell, QString &ymd)
{
    if (cell.kind == WorkbookCell::Date)
        return cell.date.isValid() && validYmd(cell.date.year(), cell.date.month(), cell.date.day(), ymd);
    QString text = cell.kind == WorkbookCell::Number ? DecimalText(cell.number) : cell.text.trimmed();
    if (cell.kind != WorkbookCell::Number && cell.kind != WorkbookCell::Text)
        return false;
    static const QRegularExpression eight(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    // The \2 demands the same separator twice: 2024-3-5 matches, 2024-3/5 does not.
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression serial(QStringLiteral("^\\d{1,7}(\\.\\d+)?$"));
    // Eight digits are tried first, as a calendar date, for numeric cells too: 20240315 is 15
    // March 2024. The day-number pattern takes at most seven digits before the point, so the two
    // forms can't collide.
    QRegularExpressionMatch m = eight.match(text);
    if (m.hasMatch())
        return validYmd(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ymd);
    m = separated.match(text);
    if (m.hasMatch())
        return validYmd(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), ymd);
    // A day number: a date cell whose format the workbook lost, or one typed as text.
    if (serial.match(text).hasMatch()) {
        const double days = text.toDouble();
        // 2958465 is the spreadsheet day number of 9999-12-31, the last date validYmd accepts.
        if (days < 1 || days > 2958465)
            return false;
        const QDate d = SerialToDate(days);
        return validYmd(d.year(), d.month(), d.day(), ymd);
    }
    return false;
}

QList<ArrivalImportLine> CheckArrivalSheet(const WorkbookSheet &sheet)
{
    QList<ArrivalImportLine> lines;
    QHash<QString, int> seen;
    // Row 1 holds the column titles.
    for (int r = 1; r < sheet.rows.size(); ++r) {
        const WorkbookRow &row = sheet.rows.at(r);
        const int sheetRow = r + 1;
        if (emptyRow(row))
            continue;
        // Text beyond the last known column suggests a different layout, so the row is refused
        // rather than the extra text ignored.
        for (int col = ColumnCount; col < row.size(); ++col)
            if (row.at(col).kind != WorkbookCell::Empty && !cellText(row.at(col)).isEmpty())
                throw ArrivalImportError(QStringLiteral("第%1行第%2列: 工作表最多%3列")
                                             .arg(sheetRow)
                                             .arg(WorkbookColumnLetter(col))
                                             .arg(ColumnCount));
        ArrivalImportLine line;
        line.sheetRow = sheetRow;
        for (int col = 0; col < ColumnCount; ++col) {
            if (Columns[col].kind == Kind::Unused)
                continue;
            // A row may hold fewer cells than the layout; a default cell stands in for each
            // missing one, so required columns past its end are still checked.
            const QString v = checkedValue(col < row.size() ? row.at(col) : WorkbookCell(), sheetRow, col);
            if (!v.isEmpty())
                line.values.insert(QLatin1String(Columns[col].name), v);
        }
        // Built from the checked values, so a number typed as text and the same number in a
        // numeric cell give the same key.
        const QString key = lineKey(line);
        if (seen.contains(key))
            throw ArrivalImportError(
                QStringLiteral("第%1行与第%2行重复(同一采购单、药品和生产批号)").arg(sheetRow).arg(seen.value(key)));
        // Remembers the sheet row so that a later duplicate can name both rows.
        seen.insert(key, sheetRow);
        lines << line;
    }
    if (lines.isEmpty())
        throw ArrivalImportError(QStringLiteral("工作表中没有可导入的数据!") + WorkbookSheetNote(sheet));
    return lines;
}

qint64 InsertArrivalLines(const QList<ArrivalImportLine> &lines, int employee, SqlSession &db)
{
    // The note number and its lines belong to one unit of work that the caller commits or rolls
    // back.
    RequireTransaction(db);
    QSqlQuery number = db.exec(QStringLiteral("SELECT nextval('SQ_YK_YPDHD0_DHDBH0')"));
    const qint64 note = number.next() ? number.value(0).toLongLong() : 0;
    // All rows travel as one JSON array of texts; the table's row type reads each
    // value as it would a bound text parameter.
    QJsonArray rows;
    for (const ArrivalImportLine &l : lines) {
        QJsonObject o;
        // Keys are lowercased because PostgreSQL folds unquoted column names to lower case and
        // JSON keys must match them exactly. Values stay strings, since a JSON number would pass
        // through a double and could lose digits of a long order number. An absent key becomes
        // NULL.
        for (auto it = l.values.cbegin(); it != l.values.cend(); ++it)
            o.insert(it.key().toLower(), it.value());
        // The sheet's own JLDW00 column is unused; the stock unit fills both unit columns, which
        // agrees with the fixed conversion factor of 1 in the insert.
        if (l.values.contains(QStringLiteral("KCDW00")))
            o.insert(QStringLiteral("jldw00"), l.values.value(QStringLiteral("KCDW00")));
        rows.append(o);
    }
    // Each line draws its own DHDLSH from a sequence, while all share the one DHDBH0. The
    // ordinality column numbers the array elements, so lines go in by sheet order. The three
    // placeholders take, in order, the employee, the note number and the JSON text.
    db.exec(QStringLiteral("INSERT INTO YK_YPDHD0 (DHDLSH,CGDBH0,YPNM00,YPMC00,YPGG00,KCDW00,JLDW00,ZHL000,SCCJBH,"
                           "SCCJMC,GJJ000,LSJ000,DHSL00,GHDWNM,GHDWMC,DHRQ00,DHSRR0,ZBJ000,FPH000,FPRQ00,SCPH00,"
                           "YPSXRQ,DHBZ00,YKBMBH,DHDBH0,PZWH00,JHSL00)"
                           " SELECT nextval('SQ_YK_YPDHD0_DHDLSH'),r.CGDBH0,r.YPNM00,r.YPMC00,r.YPGG00,r.KCDW00,"
                           "r.JLDW00,1,r.SCCJBH,r.SCCJMC,r.GJJ000,r.LSJ000,r.DHSL00,r.GHDWNM,r.GHDWMC,r.DHRQ00,?,"
                           "r.ZBJ000,r.FPH000,r.FPRQ00,r.SCPH00,r.YPSXRQ,r.DHBZ00,r.YKBMBH,?,r.PZWH00,r.JHSL00"
                           " FROM json_populate_recordset(NULL::YK_YPDHD0, ?::json) WITH ORDINALITY AS r"
                           " ORDER BY ordinality"),
            {employee, note, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    return note;
}
