// The .xlsx reader: the package is opened with libzip and its parts are read with
// Qt's streaming XML reader. Every form a valid workbook may take is read: shared and
// inline strings, formula results stored as text, worksheet relationships whose
// target is relative to the workbook part or absolute from the package root, cells
// with or without their own reference.
#include "platform/workbook.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <zip.h>

#include <cmath>
#include <map>

namespace {

// The size of an .xlsx sheet, whose last cell is XFD1048576. References are checked against it
// before they become list sizes.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// Owns the open archive for as long as parts are read from it. It cannot be copied, because both
// copies would close the same handle.
class Package
{
public:
    explicit Package(const QString &path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            // A zip archive keeps its directory at the end, so a file cut short usually fails with
            // one of these codes; other codes get the plain message that the file cannot be
            // opened.
            if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS || error == ZIP_ER_EOF || error == ZIP_ER_READ)
                throw WorkbookError(
                    QStringLiteral("读取Excel文件出错: 文件不完整(可能被截断或未保存完),找不到它的目录: %1").arg(path));
            throw WorkbookError(QStringLiteral("读取Excel文件出错: 文件打不开: %1").arg(path));
        }
    }
    // The archive is opened for reading only, so it is discarded and not closed with a write. When
    // the constructor throws, this destructor does not run.
    ~Package() { zip_discard(m_zip); }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool has(const QString &part) const { return zip_name_locate(m_zip, part.toUtf8().constData(), 0) >= 0; }

    // The part's bytes; WorkbookError when it is missing (and required) or cut short.
    QByteArray part(const QString &name, bool required = true) const
    {
        zip_stat_t st;
        const QByteArray utf8 = name.toUtf8();
        // A failed lookup counts as a missing part; an optional one comes back as no bytes, just
        // like an empty part.
        if (zip_stat(m_zip, utf8.constData(), 0, &st) != 0) {
            if (required)
                throw WorkbookError(QStringLiteral("读取Excel文件出错: 工作簿缺少部件%1").arg(name));
            return QByteArray();
        }
        zip_file_t *f = zip_fopen(m_zip, utf8.constData(), 0);
        if (!f)
            throw damaged(name);
        QByteArray data;
        char buffer[65536];
        zip_int64_t n = 0;
        // zip_fread gives 0 at the end and a negative number on an error. Both end the loop, and
        // the test after the close tells them apart.
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(n));
        zip_fclose(f);
        // Comparing with the size in the archive's directory also catches data that ends early
        // without an error. The size means something only when its valid bit is set.
        if (n < 0 || ((st.valid & ZIP_STAT_SIZE) && zip_uint64_t(data.size()) != st.size))
            throw damaged(name);
        return data;
    }

private:
    static WorkbookError damaged(const QString &name)
    {
        return WorkbookError(QStringLiteral("读取Excel文件出错: 部件%1不完整或已损坏(文件可能被截断)").arg(name));
    }
    zip_t *m_zip = nullptr;
};

// Has to be called after each reading loop: atEnd() is also true after an XML error, so without
// this a part cut in the middle would pass for a shorter one.
void failOnXmlError(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw WorkbookError(QStringLiteral("读取Excel文件出错: 部件%1第%2行不是完整的XML(文件可能被截断或已损坏)")
                                .arg(part)
                                .arg(xml.lineNumber()));
}

// An attribute that is absent reads as an empty string. The name is matched as written in the
// file, prefix included.
QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

// A relationship's target as a part name: absolute from the package root, or
// relative to the folder of the part that owns the relationship.
QString resolveTarget(const QString &owner, const QString &target)
{
    // For the owner xl/workbook.xml, "worksheets/sheet1.xml" becomes xl/worksheets/sheet1.xml and
    // "/xl/styles.xml" becomes xl/styles.xml. cleanPath folds any ".." steps, which the names
    // inside the archive do not have.
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const int slash = int(owner.lastIndexOf(QLatin1Char('/')));
    return QDir::cleanPath(slash < 0 ? target : owner.left(slash + 1) + target);
}

// The relationships of xl/workbook.xml are in xl/_rels/workbook.xml.rels; a part without a folder
// gets _rels/ at the root.
QString relationshipsOf(const QString &part)
{
    const int slash = int(part.lastIndexOf(QLatin1Char('/')));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString type;
    QString target;
};

// The relationships of a part by their Id, with targets already resolved to part names. An empty
// owner stands for the package itself.
QHash<QString, Relationship> readRelationships(const Package &pkg, const QString &owner)
{
    QHash<QString, Relationship> rels;
    const QString name = owner.isEmpty() ? QStringLiteral("_rels/.rels") : relationshipsOf(owner);
    QXmlStreamReader xml(pkg.part(name, false));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship")) {
            const QString target = attribute(xml, "Target");
            // An external target is a link out of the package and names no part, so it is left
            // out.
            if (attribute(xml, "TargetMode") != QLatin1String("External"))
                rels.insert(attribute(xml, "Id"), {attribute(xml, "Type"), resolveTarget(owner, target)});
        }
    failOnXmlError(xml, name);
    return rels;
}

// Compares the end of the type because the strict and the transitional form of the format use
// different address prefixes. A hash has no fixed order, so this suits types that occur once.
QString targetOfType(const QHash<QString, Relationship> &rels, QLatin1String typeEnd)
{
    for (const Relationship &r : rels)
        if (r.type.endsWith(typeEnd))
            return r.target;
    return QString();
}

// The text of an <si> or <is> element: its <t>, or the <t> of each run, without the
// phonetic reading (<rPh>) a workbook may keep beside it.
QString readRichText(QXmlStreamReader &xml)
{
    // The reader must stand on the start tag and is left on the matching end tag, so the caller's
    // loop goes on with the next element. Two runs "ab" and "c" read as "abc".
    QString text;
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// Cells refer to these strings by position, so an empty entry is added too; leaving it out would
// shift all later ones.
QStringList readSharedStrings(const Package &pkg, const QString &part)
{
    QStringList strings;
    if (part.isEmpty())
        return strings;
    QXmlStreamReader xml(pkg.part(part, false));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << readRichText(xml);
    failOnXmlError(xml, part);
    return strings;
}

// For each cell format (the s attribute of a cell), whether it shows a date.
QList<bool> readDateStyles(const Package &pkg, const QString &part)
{
    QList<bool> dates;
    if (part.isEmpty())
        return dates;
    QXmlStreamReader xml(pkg.part(part, false));
    QHash<int, QString> codes;
    // The xf element also occurs in the list of named styles. Counting those would shift the
    // positions, because a cell's s attribute is an index into cellXfs.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("numFmt"))
                codes.insert(attribute(xml, "numFmtId").toInt(), attribute(xml, "formatCode"));
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attribute(xml, "numFmtId").toInt();
                // The custom codes stand before cellXfs in the part, so they are known by now. A
                // built-in format usually has no code here and is judged by its id.
                dates << IsDateFormat(id, codes.value(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    failOnXmlError(xml, part);
    return dates;
}

// "B12" as row 11, column 1; false when the reference is no cell of a sheet.
bool parseReference(QStringView ref, int &row, int &col)
{
    int i = 0, c = 0, r = 0;
    // The letters are digits from 1 to 26: "AB" gives 1 * 26 + 2 = 28, which is column 27 counted
    // from 0. A fourth letter fails the digit test below.
    for (; i < ref.size() && ref.at(i).isLetter() && i < 3; ++i)
        c = c * 26 + (ref.at(i).toUpper().unicode() - u'A' + 1);
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        // Testing r before it grows keeps it from overflowing, however many digits follow.
        if (!ref.at(i).isDigit() || r > MaxRows)
            return false;
        r = r * 10 + (ref.at(i).unicode() - u'0');
    }
    if (c < 1 || c > MaxColumns || r < 1 || r > MaxRows)
        return false;
    // Written only on success, so a refused reference leaves the caller's values as they were.
    row = r - 1;
    col = c - 1;
    return true;
}

// Holds references to the two lists, so they must outlive it; SheetNamedOrFirst keeps them as
// locals during the call that uses them.
struct SheetContext {
    const QStringList &strings;
    const QList<bool> &dateStyles;
    bool date1904 = false;
    // The workbook asks to be recalculated when opened: the values stored with its
    // formulas were never computed (writers store 0), so none of them is taken.
    bool recalculate = false;
};

QDate dateOf(double serial, bool date1904)
{
    // 2958465 is 9999-12-31 counted from 1899-12-30. Outside the range the date is invalid, and
    // readCell then keeps the plain number.
    if (serial < 0 || serial > 2958465)
        return QDate();
    // Here 1904-01-01 is day 0, so serial 1 is 1904-01-02, where the 1900 system gives 1899-12-31.
    if (date1904)
        return QDate(1904, 1, 1).addDays(qint64(std::floor(serial)));
    return SerialToDate(serial);
}

// One <c> element, read to its end.
WorkbookCell readCell(QXmlStreamReader &xml, const SheetContext &cx)
{
    // The attributes belong to the current start tag and are gone once the loop reads on, so they
    // are taken first.
    const QString type = attribute(xml, "t");
    const QString style = attribute(xml, "s");
    QString value;
    QString inlineText;
    bool hasValue = false, hasInline = false, hasFormula = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                inlineText = readRichText(xml);
                hasInline = true;
            } else if (xml.name() == QLatin1String("f")) {
                hasFormula = true;
                // The formula's text is not used; only its presence counts, when the cell has no
                // value to take.
                xml.skipCurrentElement();
            } else {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
            break;
        }
    }
    WorkbookCell cell;
    if (type == QLatin1String("inlineStr") && hasInline) {
        cell.kind = WorkbookCell::Text;
        cell.text = inlineText;
        return cell;
    }
    // Without a usable value, a formula cell is marked Formula and a plain cell stays Empty. This
    // must come before the types are told apart, so that a stored result is not taken from a
    // workbook that asks for recalculation.
    if (!hasValue || (hasFormula && cx.recalculate)) {
        if (hasFormula)
            cell.kind = WorkbookCell::Formula;
        return cell;
    }
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        // An index that is no number or lies outside the table leaves the cell Empty.
        if (ok && index >= 0 && index < cx.strings.size()) {
            cell.kind = WorkbookCell::Text;
            cell.text = cx.strings.at(index);
        }
    } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("e")) {
        cell.kind = WorkbookCell::Text;
        cell.text = value;
    } else if (type == QLatin1String("b")) {
        cell.kind = WorkbookCell::Text;
        cell.text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == QLatin1String("d")) {
        // An ISO 8601 date (and time) kept as text.
        cell.date = QDate::fromString(value.trimmed().left(10), Qt::ISODate);
        // A text that does not parse as a date stays a Text cell, so its content is not lost.
        cell.kind = cell.date.isValid() ? WorkbookCell::Date : WorkbookCell::Text;
        cell.text = value;
    } else {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        // Infinity makes NumberCell return a Text cell with the characters as written: "12x"
        // becomes the text "12x". An empty value becomes an empty text, which readWorksheet drops.
        cell = NumberCell(ok ? number : qInf(), value);
        // A cell without a style attribute gives 0, the first cell format.
        const int s = style.toInt();
        if (cell.kind == WorkbookCell::Number && s >= 0 && s < cx.dateStyles.size() && cx.dateStyles.at(s)) {
            const QDate d = dateOf(cell.number, cx.date1904);
            if (d.isValid()) {
                cell.kind = WorkbookCell::Date;
                cell.date = d;
            }
        }
    }
    return cell;
}

// A Formula cell counts as holding a value, so the imports get to see it; an empty text does not.
bool holdsValue(const WorkbookCell &cell)
{
    return cell.kind != WorkbookCell::Empty && !(cell.kind == WorkbookCell::Text && cell.text.isEmpty());
}

// The worksheet's cells: only those that hold a value are kept, so the sheet's size
// follows its values, not the range its cells' references span.
QList<WorkbookRow> readWorksheet(const Package &pkg, const QString &part, const SheetContext &cx)
{
    // Ordered maps, so the last key gives the size of the list, and cells may arrive in any order.
    std::map<int, std::map<int, WorkbookCell>> cells;
    QXmlStreamReader xml(pkg.part(part));
    int row = -1, col = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = attribute(xml, "r").toInt(&ok);
            // A row without a usable number follows the previous one: after row 5 it is row 6.
            // Starting from -1 makes the first such row 0.
            row = ok && r >= 1 && r <= MaxRows ? r - 1 : row + 1;
            col = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const QString ref = attribute(xml, "r");
            // A cell without a reference takes the column after the last cell read. With a
            // reference, that position wins, even over the number of the row around it.
            int r = row, c = col + 1;
            if (!ref.isEmpty() && !parseReference(ref, r, c))
                throw WorkbookError(QStringLiteral("读取Excel文件出错: 部件%1中的单元格位置\"%2\"无效").arg(part, ref));
            // r is negative when a cell without a reference comes before any row.
            if (r < 0 || r >= MaxRows || c >= MaxColumns)
                throw WorkbookError(QStringLiteral("读取Excel文件出错: 部件%1中有单元格超出工作表的范围").arg(part));
            // Set from the cell's final position, so the next cell without a reference goes on
            // from here.
            row = r;
            col = c;
            const WorkbookCell cell = readCell(xml, cx);
            if (holdsValue(cell))
                cells[r][c] = cell;
        } else if (xml.name() == QLatin1String("sheetData")) {
            row = -1;
        }
    }
    failOnXmlError(xml, part);
    QList<WorkbookRow> rows;
    if (cells.empty())
        return rows;
    // Gaps become empty entries: values in rows 0 and 4 give five rows, with rows 1 to 3 empty.
    // Columns are filled in the same way up to the last value of each row.
    rows.resize(cells.rbegin()->first + 1);
    for (auto &[r, line] : cells) {
        WorkbookRow &out = rows[r];
        out.resize(line.rbegin()->first + 1);
        for (auto &[c, cell] : line)
            out[c] = std::move(cell);
    }
    return rows;
}

struct SheetEntry {
    QString name;
    QString part;
};

class XmlPackageReader : public WorkbookReader
{
public:
    // Finds the workbook part, reads its sheet list and settings, chooses a sheet and then loads
    // the shared strings, styles and cells in that order, because the cells are resolved against
    // the other two.
    WorkbookSheet SheetNamedOrFirst(const QString &path, const QString &name) const override
    {
        const Package pkg(path);
        QString workbook = targetOfType(readRelationships(pkg, QString()), QLatin1String("/officeDocument"));
        // The usual part name is tried when the package names no workbook part, or names one it
        // does not contain.
        if (workbook.isEmpty() || !pkg.has(workbook))
            workbook = QStringLiteral("xl/workbook.xml");
        const QHash<QString, Relationship> rels = readRelationships(pkg, workbook);

        QList<SheetEntry> sheets;
        bool date1904 = false, recalculate = false;
        QXmlStreamReader xml(pkg.part(workbook));
        // Read to the end before any cell, because the calculation settings come after the sheet
        // list and affect how the cells are read.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QString d = attribute(xml, "date1904");
                date1904 = d == QLatin1String("1") || d == QLatin1String("true");
            } else if (xml.name() == QLatin1String("calcPr")) {
                const QString full = attribute(xml, "fullCalcOnLoad");
                recalculate = full == QLatin1String("1") || full == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                QString id;
                // The id has a namespace prefix that the file may choose, so it is found by its
                // local name; sheetId is a different local name and does not match.
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                // An unknown id gives an empty relationship, whose type fails the test below, so
                // that sheet is left out.
                const Relationship rel = rels.value(id);
                // Chart sheets and dialog sheets hold no cells to import.
                if (rel.type.endsWith(QLatin1String("/worksheet")))
                    sheets.append({attribute(xml, "name"), rel.target});
            }
        }
        failOnXmlError(xml, workbook);

        WorkbookSheet result;
        // A workbook without worksheets gives an empty result and no error.
        if (sheets.isEmpty())
            return result;
        SheetEntry chosen = sheets.first();
        for (const SheetEntry &s : sheets) {
            result.sheetNames << s.name;
            // The last condition keeps the first sheet of that name. The comparison is
            // case-sensitive, and without a match the first sheet stays chosen.
            if (!name.isEmpty() && s.name == name && chosen.name != name)
                chosen = s;
        }
        result.name = chosen.name;
        const QStringList strings = readSharedStrings(pkg, targetOfType(rels, QLatin1String("/sharedStrings")));
        const QList<bool> dateStyles = readDateStyles(pkg, targetOfType(rels, QLatin1String("/styles")));
        result.rows = readWorksheet(pkg, chosen.part, {strings, dateStyles, date1904, recalculate});
        return result;
    }
};

} // namespace

const WorkbookReader &XlsxReader()
{
    // Created on the first call and kept until the program ends, so the reference stays valid. The
    // reader has no state, so all callers can share it.
    static const XmlPackageReader reader;
    return reader;
}
