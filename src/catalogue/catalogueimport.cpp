/*
 * Turns a worksheet into rows of texts, checks them, and moves them through the import buffer into
 * the drug table BM_YD0000. The Columns table ties the steps together: its order is that of the
 * sheet's columns, of the texts in a row and of the JSON positions the SQL reads.
 * ReadCatalogueSheet gives rows or one fault, ReplaceCatalogueBuffer stores them, and
 * CheckCatalogueRows has to pass before SaveCatalogueRows, whose numeric casts rely on it. The
 * functions that write work inside the caller's transaction, so a failure part-way can be rolled
 * back as a whole.
 */
#include "catalogue/catalogueimport.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace {

// Reading the sheet treats Number and OptionalNumber alike and lets a blank pass for both. Which
// number may stay empty is decided in checkRow: GJJ000 may, the three factors and LSJ000 may not.
enum class Kind { Text, Number, OptionalNumber };

struct Column {
    // Also the buffer table's column name, put into the SQL as it stands, and the key that indexOf
    // searches for.
    const char *name;
    const char *title; // empty: not shown in the grid
    Kind kind;
    int width; // the narrower of the buffer's and the drug's column; 0 for numbers
};

// The drug's own widths where they are narrower than the buffer's: a text that the
// drug cannot hold is refused in the workbook, not half-way through the save.
const Column Columns[] = {
    {"YPBM00", "药品编码", Kind::Text, 15},
    {"YPMC00", "药品名称", Kind::Text, 50},
    {"YPGG00", "规格", Kind::Text, 20},
    {"KCDW00", "库存单位", Kind::Text, 6},
    {"JLDW00", "剂量单位", Kind::Text, 6},
    {"ZYFYDW", "住院单位", Kind::Text, 6},
    {"MZFYDW", "门诊单位", Kind::Text, 6},
    {"K2J000", "库存转剂量", Kind::Number, 0},
    {"Z2J000", "住院转剂量", Kind::Number, 0},
    {"M2J000", "门诊转剂量", Kind::Number, 0},
    {"GJJ000", "购进价", Kind::OptionalNumber, 0},
    {"LSJ000", "零售价", Kind::Number, 0},
    {"LBBH00", "类别编号", Kind::Text, 1},
    {"YLBH00", "药理编号", Kind::Text, 8},
    {"JXBH00", "剂型编号", Kind::Text, 5},
    {"ZBXH00", "中标序号", Kind::Text, 50},
    {"PZWH00", "批准文号", Kind::Text, 50},
    {"SCCJBH", "生产厂家编号", Kind::Text, 20},
    {"GHDWNM", "供货单位编号", Kind::Text, 50},
    {"YKSX00", "", Kind::Text, 50},
    {"YKXX00", "", Kind::Text, 50},
    {"CFWZ00", "", Kind::Text, 50},
    {"LSCK00", "", Kind::Text, 50},
    {"ZBQMC0", "中标期", Kind::Text, 20},
    {"YPTYM0", "药品通用名", Kind::Text, 50},
    {"QZFS00", "取整方式", Kind::Text, 1},
    {"CPID00", "产品ID", Kind::Text, 10},
    {"GHSID0", "供商货ID", Kind::Text, 10},
    {"BZGG00", "包装规格", Kind::Text, 30},
};
// 29 entries. A new entry in the middle shifts the sheet columns, row texts and JSON positions
// after it together, but saveCatalogueRowsPart also reads the drug code as the literal position 0,
// so YPBM00 must stay first.
constexpr int ColumnCount = int(std::size(Columns));
// The sheet must reach the dosage form (column O): every column up to it is required.
constexpr int RequiredColumns = 15;

// Ignores letter case and gives -1 for an unknown name. Code that goes on to index Columns must
// test for that, as CatalogueColumnTitle does; value() gets an empty text from QList::value
// instead.
int indexOf(const QString &name)
{
    for (int i = 0; i < ColumnCount; ++i)
        if (name.compare(QLatin1String(Columns[i].name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The two positions have different bases: sheetRow counts from 1 as the user sees it, column from
// 0. Row 2 with column 12 gives 第2行第M列(类别编号).
QString at(int sheetRow, int column, const QString &what)
{
    QString place = QStringLiteral("第%1行第%2列").arg(sheetRow).arg(WorkbookColumnLetter(column));
    // A column past the table has no title, and the test keeps Columns from being read out of
    // bounds.
    if (column < ColumnCount)
        place += QStringLiteral("(%1)").arg(CatalogueColumnTitle(QLatin1String(Columns[column].name)));
    return place + what;
}

// A formula counts as filled even without a value, so a row holding nothing else is read and
// refused by cellValue, not silently skipped.
bool isBlank(const WorkbookCell &cell)
{
    return cell.kind == WorkbookCell::Empty || (cell.kind == WorkbookCell::Text && cell.text.trimmed().isEmpty());
}

// The widths of the buffer's own columns where they are narrower than 50: a text
// longer than the buffer holds cannot be loaded at all.
int bufferWidth(int column)
{
    // This is the limit for loading, not for the drug. A YPBM00 of 20 characters fits the 50 here
    // and is loaded, then checkRow refuses it against the 15 in Columns, so it can be shortened in
    // the grid.
    const QLatin1String name(Columns[column].name);
    if (name == QLatin1String("ZBQMC0") || name == QLatin1String("QZFS00"))
        return 20;
    if (name == QLatin1String("CPID00") || name == QLatin1String("GHSID0"))
        return 10;
    if (name == QLatin1String("BZGG00"))
        return 30;
    return 50;
}

// A cell as the buffer's text: numbers without exponent, dates as the system writes
// them (YYYYMMDD). A text column's text is loaded whatever it says: the checks of the
// save name what must be corrected in the grid. What the buffer cannot hold at all (a
// formula without its value, a text longer than the buffer's column) and a number
// column's cell that is no plain number ("24盒", "1,020.10", a date) are faults here,
// named by their row and column, so that nothing is said to be imported that the save
// must then refuse.
QString cellValue(const WorkbookCell &cell, int column, int sheetRow, QString &fault)
{
    const Column &c = Columns[column];
    QString text;
    switch (cell.kind) {
    case WorkbookCell::Empty:
        return QString();
    case WorkbookCell::Formula:
        fault = at(sheetRow, column, QStringLiteral("是公式单元格,请改为数值后再导入!"));
        return QString();
    case WorkbookCell::Number:
        // Already a number, so the parse test below would have nothing to find.
        return DecimalText(cell.number);
    case WorkbookCell::Date:
        // In a number column the date keeps its hyphens so that the parse test below refuses it.
        // Written as digits only, 2024-01-05 would pass as the number 20240105.
        text = cell.date.toString(c.kind == Kind::Text ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd"));
        break;
    case WorkbookCell::Text:
        text = cell.text;
        break;
    }
    // The raw length counts, outer spaces included, because the buffer receives the text
    // untrimmed.
    if (text.size() > bufferWidth(column))
        fault = at(sheetRow, column, QStringLiteral("超过%1个字符!").arg(bufferWidth(column)));
    double number = 0;
    // Runs only without an earlier fault, so the length message is not overwritten. Spaces alone
    // in a number column pass here as empty.
    if (fault.isEmpty() && c.kind != Kind::Text && !text.trimmed().isEmpty() && !ParseDecimal(text, number))
        fault = at(sheetRow, column, NotAFloatMessage(text.trimmed()));
    return text;
}

} // namespace

const QStringList &CatalogueBufferColumns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList names = [] {
        QStringList n;
        for (const Column &c : Columns)
            n << QLatin1String(c.name);
        return n;
    }();
    return names;
}

QString CatalogueColumnTitle(const QString &column)
{
    const int i = indexOf(column);
    // An entry with an empty title falls back to its column name, like an unknown column.
    if (i < 0 || !*Columns[i].title)
        return column;
    return QString::fromUtf8(Columns[i].title);
}

CatalogueSheetRead ReadCatalogueSheet(const WorkbookSheet &sheet)
{
    CatalogueSheetRead read;
    // For a sheet without rows value(0) gives an empty heading, which fails the width test below
    // instead of reading out of range.
    const WorkbookRow heading = sheet.rows.value(0);
    int width = int(heading.size());
    // Only the last filled heading matters: titles are not compared with the table, and a gap
    // between filled ones passes. With 12 headings width becomes 12, which as an index from 0 is
    // the first missing column, LBBH00, and so the one the fault names.
    while (width > 0 && isBlank(heading.at(width - 1)))
        --width;
    if (width < RequiredColumns) {
        read.fault =
            at(1, width, QStringLiteral("缺少此列,工作表应依次有药品编码至剂型编号等列!") + WorkbookSheetNote(sheet));
        return read;
    }
    for (int i = 1; i < sheet.rows.size(); ++i) {
        const WorkbookRow &cells = sheet.rows.at(i);
        // A row with no cells is blank too, since all_of is true for an empty range. Skipped rows
        // make an index in the result smaller than the sheet position, so the faults here use i +
        // 1, the row of the sheet itself.
        if (std::all_of(cells.begin(), cells.end(), isBlank))
            continue;
        // A filled cell beyond the 29 columns is refused rather than dropped unnoticed; blank ones
        // there are ignored.
        for (int c = ColumnCount; c < cells.size(); ++c)
            if (!isBlank(cells.at(c))) {
                read.fault = at(i + 1, c, QStringLiteral("超出工作表的%1列!").arg(ColumnCount));
                read.rows.clear();
                return read;
            }
        CatalogueRow row;
        for (int c = 0; c < ColumnCount; ++c) {
            // Short rows are padded with empty texts, so each row returned has 29 entries and
            // positions hold. The first fault ends the reading and discards the rows collected so
            // far.
            row << (c < cells.size() ? cellValue(cells.at(c), c, i + 1, read.fault) : QString());
            if (!read.fault.isEmpty()) {
                read.rows.clear();
                return read;
            }
        }
        read.rows << row;
    }
    return read;
}

namespace {

// The checks see trimmed text, just as field() gives the save trimmed text, while the buffer keeps
// the raw one.
QString value(const CatalogueRow &row, const char *column)
{
    return row.value(indexOf(QLatin1String(column))).trimmed();
}

CatalogueRowFault fault(int row, const char *column, const QString &message)
{
    return {row, QLatin1String(column), message};
}

// A number column's text that is no number, named by its row and column.
CatalogueRowFault notANumber(int row, const char *column, const QString &text)
{
    return fault(row, column,
                 AtRowAndColumn(row + 1, CatalogueColumnTitle(QLatin1String(column)), NotAFloatMessage(text)));
}

// A factor or price with more whole digits than the drug's column holds, named by
// its row and column rather than left to the database's refusal.
std::optional<CatalogueRowFault> tooLarge(const CatalogueRow &r, int i, const char *column, double number,
                                          int wholeDigits)
{
    // The limit itself is already refused: with 11 whole digits 99999999999.5 passes and
    // 100000000000 does not. Decimals are not counted, and the sign makes no difference.
    if (std::fabs(number) < std::pow(10.0, wholeDigits))
        return std::nullopt;
    return fault(i, column,
                 QStringLiteral("第%1行%2\"%3\"超出范围,最多%4位整数!")
                     .arg(i + 1)
                     .arg(CatalogueColumnTitle(QLatin1String(column)), value(r, column))
                     .arg(wholeDigits));
}

// Returns the first fault in the order of the tests, and later tests build on earlier ones: a
// factor is known to be filled before it is parsed. i is the index in the list; messages that name
// a row show i + 1.
std::optional<CatalogueRowFault> checkRow(const CatalogueRow &r, int i)
{
    const std::pair<const char *, const char *> required[] = {
        {"YPBM00", "编码不能为空!"},      {"YPMC00", "名称不能为空!"},         {"KCDW00", "库存单位不能为空!"},
        {"JLDW00", "剂量单位不能为空!"},  {"ZYFYDW", "住院发药单位不能为空!"}, {"MZFYDW", "门诊发药单位不能为空!"},
        {"K2J000", "K/J转换率不能为空!"}, {"Z2J000", "Z/J转换率不能为空!"},    {"M2J000", "M/J转换率不能为空!"}};
    for (const auto &[column, message] : required)
        if (value(r, column).isEmpty())
            return fault(i, column, QString::fromUtf8(message));
    const std::pair<const char *, const char *> factors[] = {{"K2J000", "K/J转换率不能为负数或零!"},
                                                             {"Z2J000", "Z/J转换率不能为负数或零!"},
                                                             {"M2J000", "M/J转换率不能为负数或零!"}};
    // Filled in the order of factors: K2J000, Z2J000, M2J000. The units table below pairs these
    // indexes with the unit columns by hand, so a change of order must be made in both.
    double factor[3] = {0, 0, 0};
    for (int f = 0; f < 3; ++f) {
        const QString text = value(r, factors[f].first);
        if (!ParseDecimal(text, factor[f]))
            return notANumber(i, factors[f].first, text);
        if (factor[f] <= 0)
            return fault(i, factors[f].first, QString::fromUtf8(factors[f].second));
        if (auto big = tooLarge(r, i, factors[f].first, factor[f], 11))
            return big;
    }
    const QString base = value(r, "JLDW00");
    const std::pair<const char *, double> units[] = {
        {"KCDW00", factor[0]}, {"MZFYDW", factor[2]}, {"ZYFYDW", factor[1]}};
    // A unit equal to the dose unit JLDW00 must have the factor 1. With JLDW00 "mg", a KCDW00 of
    // "盒" may have K2J000 24, but a KCDW00 of "mg" with 24 is refused. For differing units f <= 0
    // cannot occur here, as the loop above has returned on it. The fault points to M2J000
    // whichever unit failed.
    for (const auto &[unit, f] : units)
        if (value(r, unit) == base ? f != 1 : f <= 0)
            return fault(i, "M2J000", QStringLiteral("各单位之间转换不合法!"));
    if (value(r, "LSJ000").isEmpty())
        return fault(i, "LSJ000", QStringLiteral("零售价不能为空!"));
    // LSJ000 is known to be filled by now. An empty GJJ000 is not parsed, leaves number at 0 and
    // so passes the range test. Prices may have 10 whole digits, one fewer than the factors.
    for (const char *column : {"LSJ000", "GJJ000"}) {
        double number = 0;
        const QString text = value(r, column);
        if (!text.isEmpty() && !ParseDecimal(text, number))
            return notANumber(i, column, text);
        if (auto big = tooLarge(r, i, column, number, 10))
            return big;
    }
    const std::pair<const char *, const char *> classes[] = {
        {"LBBH00", "药品类别不能为空!"}, {"YLBH00", "药理不能为空!"}, {"JXBH00", "剂型不能为空!"}};
    for (const auto &[column, message] : classes)
        if (value(r, column).isEmpty())
            return fault(i, column, QString::fromUtf8(message));
    // a text edited in the grid past what the drug holds
    for (int c = 0; c < ColumnCount; ++c)
        if (Columns[c].width > 0 && r.value(c).trimmed().size() > Columns[c].width)
            return fault(i, Columns[c].name,
                         QStringLiteral("%1不能超过%2个字符!")
                             .arg(CatalogueColumnTitle(QLatin1String(Columns[c].name)))
                             .arg(Columns[c].width));
    return std::nullopt;
}

} // namespace

std::optional<CatalogueRowFault> CheckCatalogueRows(const QList<CatalogueRow> &rows)
{
    // Holds one code per row in row order, so an index into it is also a row index. Codes are
    // compared only after each row has passed checkRow; a duplicate is therefore reported last.
    QStringList codes;
    for (int i = 0; i < rows.size(); ++i) {
        if (auto f = checkRow(rows.at(i), i))
            return f;
        codes << value(rows.at(i), "YPBM00");
    }
    QSet<QString> seen;
    // indexOf finds the first row with the code: for A, B, A the repeat is noticed at index 2, but
    // the fault names row 0. The set saves searching the list for each code.
    for (const QString &code : codes) {
        if (seen.contains(code))
            return fault(int(codes.indexOf(code)), "YPBM00", QStringLiteral("编码\"%1\"重复!").arg(code));
        seen.insert(code);
    }
    return std::nullopt;
}

namespace {

// The list travels as one bound parameter, an array of arrays of texts; numbers stay texts until
// the SQL casts them. A missing text becomes an empty one, so the positions do not shift.
QString rowsJson(const QList<CatalogueRow> &rows)
{
    QJsonArray all;
    for (const CatalogueRow &r : rows) {
        QJsonArray a;
        for (int c = 0; c < ColumnCount; ++c)
            a.append(r.value(c));
        all.append(a);
    }
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

// A buffer column of the JSON row e.v by its position: the trimmed text, an empty one as NULL.
QString field(const char *column)
{
    // The name must be one of Columns, since its position goes straight into the SQL. NULLIF
    // matters for the numbers: a blank GJJ000 becomes NULL, which casts to numeric, while an empty
    // text would make the whole statement fail.
    return QStringLiteral("NULLIF(btrim(e.v->>%1), '')").arg(indexOf(QLatin1String(column)));
}

} // namespace

void ReplaceCatalogueBuffer(const QList<CatalogueRow> &rows, int store, SqlSession &db)
{
    RequireTransaction(db);
    db.exec(QStringLiteral("DELETE FROM BM_YD0000_BUFFER"));
    QStringList values;
    // Not trimmed, unlike field(): only a truly empty text becomes NULL, and spaces are stored as
    // they came.
    for (int c = 0; c < ColumnCount; ++c)
        values << QStringLiteral("NULLIF(e.v->>%1, '')").arg(c);
    // The column names and the values both follow Columns, which is what pairs them. The
    // ordinality n is the position in the list, so the rows are inserted in sheet order.
    db.exec(QStringLiteral("INSERT INTO BM_YD0000_BUFFER (YKBMBH, ") + CatalogueBufferColumns().join(QLatin1Char(',')) +
                QStringLiteral(") SELECT ?, ") + values.join(QLatin1Char(',')) +
                QStringLiteral(" FROM json_array_elements(?::json) WITH ORDINALITY AS e(v, n) ORDER BY e.n"),
            {store, rowsJson(rows)});
}

namespace {
int saveCatalogueRowsPart(const QList<CatalogueRow> &rows, int store, SqlSession &db, bool storeRows);
} // namespace

int SaveCatalogueRows(const QList<CatalogueRow> &rows, int store, SqlSession &db, bool storeRows,
                      const CatalogueSaveProgress &progress)
{
    RequireTransaction(db);
    int added = 0;
    // In parts, in the rows' order, so that a long list shows how far it has come.
    for (qsizetype from = 0; from < rows.size(); from += CatalogueSavePart) {
        // 1200 rows go as 500, 500 and 200, and progress hears 500, 1000 and 1200. An empty list
        // runs no statement, reports nothing and gives 0.
        added += saveCatalogueRowsPart(rows.mid(from, CatalogueSavePart), store, db, storeRows);
        // The default progress is an empty std::function, and calling one throws.
        if (progress)
            progress(int(std::min<qsizetype>(from + CatalogueSavePart, rows.size())), int(rows.size()));
    }
    return added;
}

namespace {

// One statement works on one snapshot: fresh picks the rows whose code no drug with a NULL TZRQ00
// holds, ins adds them, and del takes their codes out of the buffer. PostgreSQL runs the writing
// parts to the end although the last SELECT reads only ins. fresh cannot see what ins adds, so two
// rows with the same code in one part would both become drugs; CheckCatalogueRows has to refuse
// them first.
int saveCatalogueRowsPart(const QList<CatalogueRow> &rows, int store, SqlSession &db, bool storeRows)
{
    // The three arg calls fill %1 to %9, %10 to %18 and %19 to %26 in the order of the SELECT
    // list, so a new column renumbers the markers after it. GHDWNM arrives as a supplier number
    // and is looked up in BM_YPGHDW: the lowest match is stored, or 0 without one.
    const QString sql =
        QStringLiteral("WITH r AS (SELECT e.v, e.n FROM json_array_elements(?::json) WITH ORDINALITY AS e(v, n)),"
                       " fresh AS (SELECT e.v, e.n FROM r e WHERE NOT EXISTS (SELECT 1 FROM BM_YD0000 d"
                       " WHERE d.TZRQ00 IS NULL AND d.YPBM00 = btrim(e.v->>0))),"
                       " ins AS (INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPGG00, KCDW00, JLDW00,"
                       " ZYFYDW, MZFYDW, K2J000, Z2J000, M2J000, ZBQMC0, LSJ000, GJJ000, LBBH00, YLBH00, JXBH00,"
                       " SCCJBH, GHDWNM, ZBXH00, PZWH00, QZFS00, YPDRRQ, CPID00, GHSID0, BZGG00, YPTYM0)"
                       " SELECT nextval('SQ_BM_YD0000_YPNM00'), ?, %1, %2, %3, %4, %5, %6, %7, %8::numeric,"
                       " %9::numeric, %10::numeric, %11, %12::numeric, %13::numeric, %14, %15, %16, %17,"
                       " COALESCE((SELECT g.GHDWNM FROM BM_YPGHDW g WHERE g.GHDWBH = %18 ORDER BY g.GHDWNM LIMIT 1),"
                       " 0), %19, %20, %21, to_char(LOCALTIMESTAMP, 'YYYYMMDD'), %22, %23, %24, %25"
                       " FROM (SELECT * FROM fresh ORDER BY n) e"
                       " RETURNING YPNM00, YKBMBH, PDXH00, PFJ000, LSJ000, GJJ000, KCSX00, KCXX00),"
                       "%26"
                       " del AS (DELETE FROM BM_YD0000_BUFFER WHERE YPBM00 IN (SELECT e.v->>0 FROM fresh e))"
                       " SELECT count(*) FROM ins")
            .arg(field("YPBM00"), field("YPMC00"), field("YPGG00"), field("KCDW00"), field("JLDW00"), field("ZYFYDW"),
                 field("MZFYDW"), field("K2J000"), field("Z2J000"))
            .arg(field("M2J000"), field("ZBQMC0"), field("LSJ000"), field("GJJ000"), field("LBBH00"), field("YLBH00"),
                 field("JXBH00"), field("SCCJBH"), field("GHDWNM"))
            .arg(field("ZBXH00"), field("PZWH00"), field("QZFS00"), field("CPID00"), field("GHSID0"), field("BZGG00"),
                 field("YPTYM0"),
                 // Without store membership the new drugs get their empty stock row in the store.
                 storeRows ? QStringLiteral(" kc AS (INSERT INTO YK_YPKCXX (YPNM00, YKBMBH, PDXH00, PFJ000, LSJ000,"
                                            " GJJ000, KCSX00, KCXX00, KCSL00, KCJE00, KCGJJE, ZYJCSL, ZYJCJE, ZYGJJE)"
                                            " SELECT YPNM00, YKBMBH, PDXH00, PFJ000, LSJ000, GJJ000, KCSX00, KCXX00,"
                                            " 0, 0, 0, 0, 0, 0 FROM ins ON CONFLICT DO NOTHING),")
                           : QString());
    // Bound in the order of the text: the JSON for r, then the store for ins. The count is smaller
    // than the part when some codes were already in use.
    QSqlQuery q = db.exec(sql, {rowsJson(rows), store});
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

void CopyBufferColumn(CatalogueCopy what, int store, SqlSession &db)
{
    RequireTransaction(db);
    // A column name cannot be a bound parameter, so it is written into the SQL and must be one of
    // the fixed names below. LIMIT 1 keeps a code that stands twice in the buffer from failing the
    // statement with more than one row.
    auto copy = [&](const QString &column, const QString &onlyFilled) {
        db.exec(QStringLiteral("UPDATE BM_YD0000 d SET %1 = (SELECT b.%1 FROM BM_YD0000_BUFFER b"
                               " WHERE d.YPBM00 = b.YPBM00 LIMIT 1) WHERE d.YPBM00 IN (SELECT YPBM00"
                               " FROM BM_YD0000_BUFFER WHERE YKBMBH = ?%2)")
                    .arg(column, onlyFilled),
                {store});
    };
    switch (what) {
    case CatalogueCopy::TenderPeriod:
        // The filter leaves a drug alone when the buffer has no ZBQMC0 for it. The two class codes
        // below are copied without it, so a NULL in the buffer clears the drug's code.
        copy(QStringLiteral("ZBQMC0"), QStringLiteral(" AND ZBQMC0 IS NOT NULL"));
        break;
    case CatalogueCopy::Pharmacology:
        copy(QStringLiteral("YLBH00"), QString());
        break;
    case CatalogueCopy::DosageForm:
        copy(QStringLiteral("JXBH00"), QString());
        break;
    case CatalogueCopy::Name:
        // A renamed drug's initials are drawn by the database as it writes the row.
        db.exec(QStringLiteral("UPDATE BM_YD0000 a SET YPMC00 = (SELECT YPMC00 FROM BM_YD0000_BUFFER"
                               " WHERE YPBM00 = a.YPBM00 LIMIT 1) WHERE YPBM00 IN (SELECT YPBM00"
                               " FROM BM_YD0000_BUFFER) AND YKBMBH = ?"),
                {store});
        break;
    }
}

bool SaveCatalogueBufferEdits(const YkQuery &buffer, int store, SqlSession &db)
{
    RequireTransaction(db);
    const QStringList columns = CatalogueBufferColumns();
    // The assignments and the bound values both run in the order of columns; DRXH00 is bound last,
    // for the WHERE.
    QString sets;
    for (const QString &c : columns)
        sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) + c + QStringLiteral("=?");
    // With the leading ? for the store this makes 30 placeholders for 29 columns.
    const QString marks = QStringLiteral(",?").repeated(int(columns.size()));
    bool inserted = false;
    // The first field of a removed row is taken as its DRXH00, so the buffer's query must select
    // that column first. A NULL there gives no stored row to delete.
    for (const QVariantList &gone : buffer.DeletedRows())
        if (!gone.value(0).isNull())
            db.exec(QStringLiteral("DELETE FROM BM_YD0000_BUFFER WHERE DRXH00=?"), {gone.value(0)});
    for (int row = 0; row < buffer.RecordCount(); ++row) {
        const YkQuery::RowState state = buffer.State(row);
        if (state == YkQuery::Unchanged)
            continue;
        QVariantList values;
        for (const QString &c : columns)
            values << buffer.Value(row, c).toString();
        if (state == YkQuery::Inserted) {
            // The INSERT does not fetch the new DRXH00, and a later UPDATE or DELETE of the row
            // needs it, so the caller is told to read the buffer again.
            inserted = true;
            db.exec(QStringLiteral("INSERT INTO BM_YD0000_BUFFER (YKBMBH, ") + columns.join(QLatin1Char(',')) +
                        QStringLiteral(") VALUES (?") + marks + QStringLiteral(")"),
                    QVariantList{store} + values);
        } else {
            db.exec(QStringLiteral("UPDATE BM_YD0000_BUFFER SET ") + sets + QStringLiteral(" WHERE DRXH00=?"),
                    values + QVariantList{buffer.Value(row, QStringLiteral("DRXH00"))});
        }
    }
    return inserted;
}
