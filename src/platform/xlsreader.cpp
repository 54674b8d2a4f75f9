// The .xls reader (the older binary workbooks), on the freexl library. freexl reads
// every cell but a formula's, which it leaves empty; the results a BIFF8 workbook
// stored with its formulas are read here from the workbook stream itself, so a
// calculated cell reads as its value in a .xls as it does in a .xlsx.
#include "platform/compoundfile.h"
#include "platform/workbook.h"

#include <QFile>
#include <QHash>
#include <QtEndian>
#include <freexl.h>

#include <cmath>

namespace {

struct Record {
    quint16 id = 0;
    QByteArray data;
};

// The records of a workbook stream from offset, one BOF…EOF substream (substreams
// nested in it, such as an embedded chart's, are passed over).
QList<Record> substream(const QByteArray &stream, qsizetype offset)
{
    QList<Record> records;
    int depth = 0;
    for (qsizetype at = offset; at + 4 <= stream.size();) {
        Record r;
        r.id = qFromLittleEndian<quint16>(stream.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        if (at + 4 + size > stream.size())
            break;
        r.data = stream.mid(at + 4, size);
        at += 4 + size;
        if (r.id == 0x0809)
            ++depth;
        else if (r.id == 0x000A && --depth <= 0)
            break;
        if (depth == 1)
            records << r;
    }
    return records;
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

// The characters of a BIFF8 string: one byte each (the first 256 code points) or two.
QString characters(const QByteArray &b, qsizetype at, qsizetype count, bool wide)
{
    if (wide) {
        count = qMin(count, (b.size() - at) / 2);
        return count > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData() + at), count)
                         : QString();
    }
    return QString::fromLatin1(b.mid(at, count));
}

// The text of a STRING record and the CONTINUE records after it: a long text goes
// on in the next record, which starts with its own one-byte-or-two flag.
QString continuedString(const QList<Record> &records, qsizetype index, bool &complete)
{
    const QByteArray &first = records.at(index).data;
    const qsizetype total = le16(first, 0);
    QString text;
    QByteArray part = first;
    qsizetype at = 2;
    while (true) {
        if (at >= part.size())
            break;
        const bool wide = part.at(at) & 1;
        ++at;
        const qsizetype fits = (part.size() - at) / (wide ? 2 : 1);
        const qsizetype take = qMin(fits, total - text.size());
        text += characters(part, at, take, wide);
        if (text.size() >= total || ++index >= records.size() || records.at(index).id != 0x003C)
            break;
        part = records.at(index).data;
        at = 0;
    }
    complete = text.size() == total;
    return text;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// What the workbook's globals say about its cells: which cell formats show a date,
// its date system and where each sheet's records start.
struct Globals {
    QList<bool> dateStyles;
    bool date1904 = false;
    QHash<QString, quint32> sheetOffsets;
};

Globals globalsOf(const QList<Record> &records)
{
    Globals g;
    QHash<int, QString> formats;
    QList<int> styleFormats;
    for (const Record &r : records) {
        if (r.id == 0x041E && r.data.size() >= 5)
            formats.insert(le16(r.data, 0), characters(r.data, 5, le16(r.data, 2), r.data.at(4) & 1));
        else if (r.id == 0x00E0 && r.data.size() >= 4)
            styleFormats << le16(r.data, 2);
        else if (r.id == 0x0022)
            g.date1904 = le16(r.data, 0) == 1;
        else if (r.id == 0x0085 && r.data.size() >= 8)
            g.sheetOffsets.insert(characters(r.data, 8, quint8(r.data.at(6)), r.data.at(7) & 1),
                                  qFromLittleEndian<quint32>(r.data.constData()));
    }
    for (int f : std::as_const(styleFormats))
        g.dateStyles << IsDateFormat(f, formats.value(f));
    return g;
}

WorkbookCell formulaNumber(double value, int style, const Globals &g)
{
    WorkbookCell cell = NumberCell(value, std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("1e309"));
    if (cell.kind == WorkbookCell::Number && style >= 0 && style < g.dateStyles.size() && g.dateStyles.at(style) &&
        value >= 0 && value <= 2958465) {
        cell.kind = WorkbookCell::Date;
        cell.date = g.date1904 ? QDate(1904, 1, 1).addDays(qint64(std::floor(value))) : SerialToDate(value);
    }
    return cell;
}

struct PlacedCell {
    unsigned row = 0;
    unsigned short column = 0;
    WorkbookCell cell;
};

// The stored result of every formula on the sheet. A result given as text comes in
// the STRING record after its formula (a shared, array or table formula's record may
// stand between); a text result without it, or a result of no known kind, is a
// formula without its value.
QList<PlacedCell> formulaResults(const QList<Record> &records, const Globals &g)
{
    QList<PlacedCell> cells;
    qsizetype awaitingText = -1;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record &r = records.at(i);
        if (awaitingText >= 0 && r.id == 0x0207) {
            bool complete = false;
            const QString text = continuedString(records, i, complete);
            if (complete) {
                cells[awaitingText].cell.kind = WorkbookCell::Text;
                cells[awaitingText].cell.text = text;
            }
            awaitingText = -1;
            continue;
        }
        if (r.id == 0x04BC || r.id == 0x0221 || r.id == 0x0236 || r.id == 0x003C)
            continue;
        awaitingText = -1;
        if (r.id != 0x0006 || r.data.size() < 14)
            continue;
        PlacedCell placed;
        placed.row = le16(r.data, 0);
        placed.column = le16(r.data, 2);
        const QByteArray value = r.data.mid(6, 8);
        placed.cell.kind = WorkbookCell::Formula;
        if (le16(value, 6) != 0xFFFF) {
            placed.cell = formulaNumber(qFromLittleEndian<double>(value.constData()), le16(r.data, 4), g);
        } else if (value.at(0) == 0) {
            awaitingText = cells.size();
        } else if (value.at(0) == 1) {
            placed.cell.kind = WorkbookCell::Text;
            placed.cell.text = value.at(2) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (value.at(0) == 2) {
            placed.cell.kind = WorkbookCell::Text;
            placed.cell.text = errorText(quint8(value.at(2)));
        } else if (value.at(0) == 3) {
            placed.cell.kind = WorkbookCell::Text; // the formula's result is an empty text
        }
        cells << placed;
    }
    return cells;
}

// The formula cells of the named sheet of a BIFF8 workbook. Older workbooks (a
// "Book" stream, BIFF5 and before) are left to freexl as they are.
QList<PlacedCell> formulaCells(const QString &path, const QString &sheetName)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("读取Excel文件出错: %1").arg(path));
    const QByteArray file = f.readAll();
    QString error;
    const QByteArray stream = ReadCompoundStream(file, QStringLiteral("Workbook"), error);
    if (stream.isEmpty()) {
        if (error.startsWith(QStringLiteral("文件中没有")))
            return {};
        throw WorkbookError(QStringLiteral("读取Excel文件出错: %1: %2").arg(error, path));
    }
    const QList<Record> globals = substream(stream, 0);
    if (globals.isEmpty() || globals.first().id != 0x0809 || le16(globals.first().data, 0) != 0x0600)
        return {};
    const Globals g = globalsOf(globals);
    const auto offset = g.sheetOffsets.constFind(sheetName);
    if (offset == g.sheetOffsets.cend())
        return {};
    return formulaResults(substream(stream, *offset), g);
}

class Handle
{
public:
    explicit Handle(const QString &path)
    {
        if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK) {
            m_handle = nullptr;
            throw WorkbookError(QStringLiteral("读取Excel文件出错: %1").arg(path));
        }
    }
    ~Handle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

WorkbookCell readCell(const void *h, unsigned row, unsigned short col)
{
    FreeXL_CellValue v;
    WorkbookCell cell;
    if (freexl_get_cell_value(h, row, col, &v) != FREEXL_OK)
        return cell;
    switch (v.type) {
    case FREEXL_CELL_INT:
        cell.kind = WorkbookCell::Number;
        cell.number = v.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = WorkbookCell::Number;
        cell.number = v.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = WorkbookCell::Text;
        cell.text = QString::fromUtf8(v.value.text_value);
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        // freexl gives dates as "YYYY-MM-DD" (and a time after a blank).
        cell.kind = WorkbookCell::Date;
        cell.date = QDate::fromString(QString::fromUtf8(v.value.text_value).left(10), QStringLiteral("yyyy-MM-dd"));
        break;
    default:
        break;
    }
    return cell;
}

class FreexlReader : public WorkbookReader
{
public:
    WorkbookSheet SheetNamedOrFirst(const QString &path, const QString &name) const override
    {
        Handle h(path);
        WorkbookSheet result;
        unsigned int rows = 0;
        unsigned short cols = 0;
        unsigned int sheets = 0;
        unsigned short index = 0;
        bool found = false;
        if (freexl_get_info(h.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK)
            for (unsigned short i = 0; i < sheets; ++i) {
                const char *sheetName = nullptr;
                const QString text = freexl_get_worksheet_name(h.get(), i, &sheetName) == FREEXL_OK && sheetName
                                         ? QString::fromUtf8(sheetName)
                                         : QString();
                result.sheetNames << text;
                if (!found && !name.isEmpty() && text == name) {
                    index = i;
                    found = true;
                }
            }
        result.name = result.sheetNames.value(index);
        if (freexl_select_active_worksheet(h.get(), index) != FREEXL_OK ||
            freexl_worksheet_dimensions(h.get(), &rows, &cols) != FREEXL_OK)
            return result;
        for (unsigned r = 0; r < rows; ++r) {
            WorkbookRow row;
            for (unsigned short c = 0; c < cols; ++c)
                row << readCell(h.get(), r, c);
            result.rows << row;
        }
        for (const PlacedCell &p : formulaCells(path, result.name)) {
            while (unsigned(result.rows.size()) <= p.row)
                result.rows << WorkbookRow();
            WorkbookRow &row = result.rows[p.row];
            while (row.size() <= p.column)
                row << WorkbookCell();
            row[p.column] = p.cell;
        }
        return result;
    }
};

} // namespace

const WorkbookReader &XlsReader()
{
    static const FreexlReader reader;
    return reader;
}
