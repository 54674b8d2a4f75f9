/*
 * Copies the records of a query into a Paradox or DBF table file and reads Paradox tables back. An
 * export first warns about characters that GBK lacks, then picks the format from the file
 * extension and reports success or failure in a message box. Both writers choose their columns
 * through outFields and cut their texts through textBytes, so they agree on which fields and texts
 * go out. The Paradox file is built byte by byte in memory, while the DBF file is written through
 * shapelib. Errors travel as exceptions up to ExportToParadox, which catches them.
 */
#include "printing/tableexport.h"

#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/gbk.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <ctime>
#include <shapefil.h>
#include <stdexcept>

namespace {

// One column of the output table. src is the field's index in the query, which differs from the
// column's own position once an earlier field has been left out.
struct OutField {
    int src = 0;
    QString name;
    FieldKind kind = FieldKind::String;
    int width = 0;
    int decimals = 0;
};

// Only builds the exception; the caller throws it. The text is stored as UTF-8, which
// ExportToParadox relies on when it turns what() back into a QString.
std::runtime_error fail(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// The data fields of the query (calculated fields and binary data stay behind).
QList<OutField> outFields(const YkQuery &q, int maxText, int maxName)
{
    QList<OutField> out;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const YkField &f = q.Field(i);
        if (f.calculated || f.kind == FieldKind::Blob)
            continue;
        OutField o;
        o.src = i;
        o.name = f.name.left(maxName);
        // Kinds without a type of their own go out as text.
        o.kind = f.kind == FieldKind::Other ? FieldKind::String : f.kind;
        if (o.kind == FieldKind::String) {
            // The declared size is only a lower bound. The width grows to the longest text in GBK
            // bytes, measured with the same placeholders textBytes writes: size 20 and a 30-byte
            // text give 30, and a 300-byte text is held to maxText. The minimum of 1 also keeps
            // the record size above zero for the division in WriteParadoxTable.
            qsizetype w = f.size;
            for (int r = 0; r < q.RecordCount(); ++r)
                w = qMax(w, gbk::byteLength(gbk::withPlaceholders(q.Value(r, i).toString())));
            o.width = int(qBound(qsizetype(1), w, qsizetype(maxText)));
        }
        // An unknown precision, stored as a negative number, gives 4 decimals, and a precision of
        // 20 is held to 15. Only the floating and currency columns of a DBF table use it.
        o.decimals = f.precision >= 0 ? qMin(f.precision, 15) : 4;
        out.append(o);
    }
    // Reached when the query holds nothing but calculated and binary fields; neither writer could
    // form a record from that.
    if (out.isEmpty())
        throw fail(QStringLiteral("The table has no fields"));
    return out;
}

// The cut is made in bytes, not characters, because the Paradox writer copies the result straight
// into a field of this width with no further check.
QByteArray textBytes(const QVariant &v, int width)
{
    // What the code page cannot hold was shown to the user before the write began.
    return gbk::encode(gbk::leftBytes(gbk::withPlaceholders(v.toString()), width));
}

// Removes an old file so that the new one starts from nothing; a file that cannot be removed stops
// the export.
void removeExisting(const QString &path)
{
    if (QFile::exists(path) && !QFile::remove(path))
        throw fail(QStringLiteral("Cannot replace ") + path);
}

// ---------------------------------------------------------------------------
// Paradox: big-endian values with the sign bit flipped, so that bytes compare like the numbers.

constexpr qint64 kJulianDayBeforeYear1 = 1721425; // day 1 of a Paradox date is 0001-01-01

// Flipping the sign bit moves negative numbers below positive ones: -1 becomes 0x7FFF, 0 becomes
// 0x8000 and 1 becomes 0x8001. It also keeps a real 0 apart from a null, which is stored as zero
// bytes.
void putShortValue(char *p, qint16 v)
{
    qToBigEndian<quint16>(quint16(v) ^ 0x8000u, p);
}
void putLongValue(char *p, qint32 v)
{
    qToBigEndian<quint32>(quint32(v) ^ 0x80000000u, p);
}
// Positive numbers only get the sign bit set, while negative ones have all bits inverted, because
// a larger magnitude must then sort lower. 1.0 changes from 0x3FF0... to 0xBFF0..., and -1.0 from
// 0xBFF0... to 0x400F....
void putNumberValue(char *p, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    bits = (bits & 0x8000000000000000ull) ? ~bits : (bits | 0x8000000000000000ull);
    qToBigEndian<quint64>(bits, p);
}

// Zero bytes throughout a field mean null, in the writer by leaving the field untouched and in the
// reader through this test.
bool allZero(const char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}
qint16 getShortValue(const char *p)
{
    return qint16(qFromBigEndian<quint16>(p) ^ 0x8000u);
}
qint32 getLongValue(const char *p)
{
    return qint32(qFromBigEndian<quint32>(p) ^ 0x80000000u);
}
double getNumberValue(const char *p)
{
    quint64 bits = qFromBigEndian<quint64>(p);
    // Undoes putNumberValue. A set top bit now marks a number that was not negative, so the test
    // reads the other way round than in the writer.
    bits = (bits & 0x8000000000000000ull) ? (bits & ~0x8000000000000000ull) : ~bits;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Returns the type byte and sets the field size in bytes. Text leaves size as the caller set it,
// so the caller must put the text width there first.
int paradoxType(FieldKind k, int *size)
{
    switch (k) {
    case FieldKind::SmallInt:
        *size = 2;
        return 0x03;
    case FieldKind::Integer:
        *size = 4;
        return 0x04;
    // These share the 8-byte floating type; whole numbers up to 2^53 keep their exact value in it.
    case FieldKind::LargeInt:
    case FieldKind::Float:
    case FieldKind::Currency:
        *size = 8;
        return 0x06;
    case FieldKind::Boolean:
        *size = 1;
        return 0x09;
    case FieldKind::Date:
        *size = 4;
        return 0x02;
    case FieldKind::Time:
        *size = 4;
        return 0x14;
    case FieldKind::DateTime:
        *size = 8;
        return 0x15;
    default:
        return 0x01;
    }
}

// Writes at a fixed place without growing the array, so the array must already have its full size.
void putLE16(QByteArray &b, int at, int v)
{
    qToLittleEndian<quint16>(quint16(v), b.data() + at);
}
void putLE32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

// Offset of the field descriptors, two bytes per field. The writer and the reader must both count
// from it.
constexpr int kDataHeaderEnd = 0x78;
constexpr int kTableNameLen = 261; // level 7 tables

} // namespace

// Works out the sizes, fills the header and then the blocks, and touches the disk only at the end.
// A table that is too large therefore fails while the old file is still there.
void WriteParadoxTable(const QString &path, const YkQuery &q)
{
    QList<OutField> fields = outFields(q, 255, 25);
    QList<int> types, sizes;
    int recordSize = 0;
    for (OutField &f : fields) {
        int size = f.width;
        types.append(paradoxType(f.kind, &size));
        sizes.append(size);
        recordSize += size;
    }
    int blockKb = 2;
    // Each block gives 6 bytes to its own header. A 3000-byte record does not fit the 2042 bytes
    // left in 2 KB, so the block doubles to 4 KB; 32 KB is the limit.
    while (blockKb * 1024 - 6 < recordSize && blockKb < 32)
        blockKb *= 2;
    if (blockKb * 1024 - 6 < recordSize)
        throw fail(QStringLiteral("Record too large for a Paradox table"));
    const int blockSize = blockKb * 1024;
    const int perBlock = (blockSize - 6) / recordSize;
    const int records = q.RecordCount();
    // Rounds up: 100-byte records fit 20 to a 2 KB block, so 45 rows need (45 + 19) / 20 = 3
    // blocks. No rows give no blocks.
    const int blocks = (records + perBlock - 1) / perBlock;
    // Block numbers are stored in 16 bits.
    if (blocks > 0xFFFF)
        throw fail(QStringLiteral("Too many rows for a Paradox table"));

    const int n = int(fields.size());
    QByteArray names;
    for (const OutField &f : fields)
        names += gbk::encode(f.name) + '\0';
    const QByteArray tableName = gbk::encode(QFileInfo(path).fileName()).left(kTableNameLen - 1);
    // The names follow the descriptors (2 bytes a field), the table name's pointer (4), the name
    // pointers (4 a field) and the fixed table name area. For 5 fields that is 120 + 10 + 4 + 20 +
    // 261 = 415. The steps of "at" below must add up to the same place.
    const int namesAt = kDataHeaderEnd + n * 2 + 4 + n * 4 + kTableNameLen;
    const int realHeader = namesAt + int(names.size()) + n * 2 + 9;
    // The header is padded to whole steps of 2048 bytes, as the data blocks start right behind it.
    int headerSize = 0x800;
    while (headerSize < realHeader)
        headerSize += 0x800;

    // Starting from zeros supplies the padding, the end of the table name and each header byte not
    // set below.
    QByteArray head(headerSize, '\0');
    putLE16(head, 0x00, recordSize);
    putLE16(head, 0x02, headerSize);
    head[0x04] = 2; // a table without a primary index
    head[0x05] = char(blockKb);
    putLE32(head, 0x06, quint32(records));
    putLE16(head, 0x0A, blocks);
    putLE16(head, 0x0C, blocks);
    // Block numbers start at 1, so 0 says there is no block to read.
    putLE16(head, 0x0E, blocks > 0 ? 1 : 0);
    putLE16(head, 0x10, blocks);
    putLE16(head, 0x21, n);
    putLE32(head, 0x25, 0xFF00FF00u);
    head[0x2D] = 2;
    head[0x2E] = 1;
    putLE32(head, 0x30, quint32(kDataHeaderEnd + n * 2));
    putLE32(head, 0x34, quint32(kDataHeaderEnd));
    head[0x39] = 0x0C;
    putLE16(head, 0x3A, blocks);
    head[0x3E] = 0x1F;
    head[0x3F] = 0x0F;
    putLE16(head, 0x51, realHeader);
    head[0x56] = 0x20;
    putLE16(head, 0x58, 0x010C);
    putLE16(head, 0x5A, 0x010C);
    putLE32(head, 0x60, quint32(std::time(nullptr)));
    putLE16(head, 0x64, n + 1);
    putLE16(head, 0x66, 0x20 + n * 6 + 4 + kTableNameLen + int(names.size()));
    putLE16(head, 0x68, n);
    putLE16(head, 0x6A, 936);
    head[0x6C] = 1;
    head[0x6D] = 1;
    int at = kDataHeaderEnd;
    for (int i = 0; i < n; ++i) {
        head[at++] = char(types.at(i));
        head[at++] = char(sizes.at(i));
    }
    // Points to the table name, which lies behind this pointer and the n name pointers.
    putLE32(head, at, quint32(kDataHeaderEnd + n * 6 + 4));
    at += 4;
    int nameOffset = 0;
    for (int i = 0; i < n; ++i) {
        putLE32(head, at, quint32(namesAt + nameOffset));
        at += 4;
        // The lengths must be those of the encoded names plus their zero byte, exactly as they
        // were joined in names.
        nameOffset += int(gbk::encode(fields.at(i).name).size()) + 1;
    }
    std::memcpy(head.data() + at, tableName.constData(), size_t(tableName.size()));
    // The table name takes its full fixed length however short it is; the reader skips the same
    // amount.
    at += kTableNameLen;
    std::memcpy(head.data() + at, names.constData(), size_t(names.size()));
    at += int(names.size());
    for (int i = 0; i < n; ++i) {
        putLE16(head, at, i + 1);
        at += 2;
    }
    // These eight letters and the zero byte left behind them are the 9 bytes counted in
    // realHeader.
    std::memcpy(head.data() + at, "ANSIINTL", 8);

    QByteArray body(qsizetype(blocks) * blockSize, '\0');
    for (int b = 0; b < blocks; ++b) {
        const int first = b * perBlock;
        const int count = qMin(perBlock, records - first);
        char *block = body.data() + qsizetype(b) * blockSize;
        // Index b is block number b + 1, so its successor is b + 2. With 3 blocks the links read
        // 2, 3 and 0, where 0 ends the chain.
        qToLittleEndian<quint16>(quint16(b + 1 < blocks ? b + 2 : 0), block);
        qToLittleEndian<quint16>(quint16(b), block + 2);
        // Holds the offset of the last record instead of a count: 20 records of 100 bytes give
        // 1900. The block size limit keeps this within 16 signed bits.
        qToLittleEndian<qint16>(qint16((count - 1) * recordSize), block + 4);
        for (int r = 0; r < count; ++r) {
            char *rec = block + 6 + r * recordSize;
            for (int i = 0; i < n; ++i) {
                const QVariant v = q.Value(first + r, fields.at(i).src);
                char *p = rec;
                // Moves on before the null test, so a skipped field keeps its zero bytes and the
                // next one still lands in its place.
                rec += sizes.at(i);
                if (v.isNull())
                    continue;
                switch (types.at(i)) {
                // A shorter text is followed by the zeros of the fill. An empty text leaves the
                // field all zero, so it reads back as null.
                case 0x01: {
                    const QByteArray t = textBytes(v, sizes.at(i));
                    std::memcpy(p, t.constData(), size_t(t.size()));
                    break;
                }
                case 0x02:
                    putLongValue(p, qint32(v.toDate().toJulianDay() - kJulianDayBeforeYear1));
                    break;
                case 0x03:
                    putShortValue(p, qint16(v.toInt()));
                    break;
                case 0x04:
                    putLongValue(p, v.toInt());
                    break;
                case 0x06:
                    putNumberValue(p, v.toDouble());
                    break;
                // False is stored as 0x80 rather than 0, which would read as null.
                case 0x09:
                    *p = v.toBool() ? char(0x81) : char(0x80);
                    break;
                case 0x14:
                    putLongValue(p, v.toTime().msecsSinceStartOfDay());
                    break;
                // Milliseconds counted with the day number: 0001-01-02 06:00 is 2 * 86400000 +
                // 21600000 = 194400000.
                case 0x15: {
                    const QDateTime dt = v.toDateTime();
                    const double ms = double(dt.date().toJulianDay() - kJulianDayBeforeYear1) * 86400000.0 +
                                      dt.time().msecsSinceStartOfDay();
                    putNumberValue(p, ms);
                    break;
                }
                }
            }
        }
    }

    // The old file goes only now, when the whole new table stands ready in memory.
    removeExisting(path);
    QFile f(path);
    // A short write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size() || f.write(body) != body.size())
        throw fail(QStringLiteral("Cannot write ") + path);
}

// Reads the header, then follows the chain of blocks from the first one. Values come back in the
// variant types the writer took them from where the type is known; a null variant stands for a
// field of zero bytes.
ParadoxTable ReadParadoxTable(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw fail(QStringLiteral("Cannot open ") + path);
    const QByteArray all = f.readAll();
    auto le16 = [&](int at) { return int(qFromLittleEndian<quint16>(all.constData() + at)); };
    // Has to come before the first use of le16, which reads at its offset without checking the
    // length.
    if (all.size() < kDataHeaderEnd)
        throw fail(QStringLiteral("Not a Paradox table: ") + path);
    const int recordSize = le16(0x00), headerSize = le16(0x02), blockKb = quint8(all.at(0x05));
    const int n = le16(0x21), firstBlock = le16(0x0E);
    const int version = quint8(all.at(0x39));
    if (recordSize <= 0 || headerSize > all.size() || blockKb < 1 || n <= 0 || version < 3 || version > 15)
        throw fail(QStringLiteral("Not a Paradox table: ") + path);
    ParadoxTable t;
    const bool hasDataHeader = version >= 5;
    t.codePage = hasDataHeader ? le16(0x6A) : 0;
    // Older versions lack the additional header part, so their field descriptors start earlier and
    // no code page is read.
    int at = hasDataHeader ? kDataHeaderEnd : 0x58;
    for (int i = 0; i < n; ++i) {
        ParadoxTable::Field fd;
        fd.type = quint8(all.at(at));
        fd.size = quint8(all.at(at + 1));
        t.fields.append(fd);
        at += 2;
    }
    // Skips the table name pointer and the name pointers; the names are found by walking through
    // them in order.
    at += 4 + n * 4;
    const int nameLen = version >= 12 ? 261 : 79;
    t.tableName = gbk::decode(QByteArray(all.constData() + at));
    at += nameLen;
    for (int i = 0; i < n; ++i) {
        const QByteArray name(all.constData() + at);
        t.fields[i].name = gbk::decode(name);
        // The array stops at the zero byte, and the added 1 steps over it.
        at += int(name.size()) + 1;
    }
    const int blockSize = blockKb * 1024;
    int block = firstBlock;
    int guard = 0;
    // The chain ends at block 0. The counter stops a chain that loops back on itself after 65536
    // blocks.
    while (block > 0 && guard++ < 0x10000) {
        const qsizetype start = headerSize + qsizetype(block - 1) * blockSize;
        if (start + blockSize > all.size())
            throw fail(QStringLiteral("Truncated Paradox table: ") + path);
        const char *b = all.constData() + start;
        const int next = int(qFromLittleEndian<quint16>(b));
        // Turns the last record's offset into a count: 1900 / 100 + 1 = 20. An offset of -100
        // marks an empty block and gives 0.
        const int count = int(qFromLittleEndian<qint16>(b + 4)) / recordSize + 1;
        for (int r = 0; r < count; ++r) {
            const char *rec = b + 6 + r * recordSize;
            QVariantList row;
            for (const ParadoxTable::Field &fd : std::as_const(t.fields)) {
                const char *p = rec;
                rec += fd.size;
                if (allZero(p, fd.size)) {
                    row.append(QVariant());
                    continue;
                }
                switch (fd.type) {
                case 0x01:
                    // A text that fills its field has no zero byte at the end, so the search for
                    // one must stop at the field size.
                    row.append(gbk::decode(QByteArray(p, qstrnlen(p, uint(fd.size)))));
                    break;
                case 0x02:
                    row.append(QDate::fromJulianDay(getLongValue(p) + kJulianDayBeforeYear1));
                    break;
                case 0x03:
                    row.append(int(getShortValue(p)));
                    break;
                case 0x04:
                    row.append(getLongValue(p));
                    break;
                case 0x06:
                    row.append(getNumberValue(p));
                    break;
                case 0x09:
                    row.append(quint8(*p) == 0x81);
                    break;
                case 0x14:
                    row.append(QTime::fromMSecsSinceStartOfDay(getLongValue(p)));
                    break;
                case 0x15: {
                    const double ms = getNumberValue(p);
                    // Cutting off the fraction separates the day from the time: 194400000 /
                    // 86400000 is 2.25, which gives day 2 and a rest of 21600000 ms, or 06:00.
                    const qint64 days = qint64(ms / 86400000.0);
                    row.append(QDateTime(QDate::fromJulianDay(days + kJulianDayBeforeYear1),
                                         QTime::fromMSecsSinceStartOfDay(int(ms - double(days) * 86400000.0))));
                    break;
                }
                // Types without a conversion here keep their raw bytes.
                default:
                    row.append(QByteArray(p, fd.size));
                }
            }
            t.rows.append(row);
        }
        block = next;
    }
    return t;
}

// ---------------------------------------------------------------------------

void WriteDbfTable(const QString &path, const YkQuery &q)
{
    const QList<OutField> fields = outFields(q, 254, 10);
    removeExisting(path);
    const QByteArray file = QFile::encodeName(path);
    // "LDID/77" marks the table as code page 936; the texts go in as GBK bytes.
    DBFHandle h = DBFCreateEx(file.constData(), "LDID/77");
    if (!h)
        throw fail(QStringLiteral("Cannot create ") + path);
    // Closes the table on each way out, including the exceptions thrown below.
    struct Closer {
        DBFHandle h;
        ~Closer() { DBFClose(h); }
    } closer{h};
    // The columns are added in the order of fields, so the index i used for the rows below is also
    // the DBF column number.
    for (const OutField &f : fields) {
        const QByteArray name = gbk::encode(f.name);
        int r = -1;
        switch (f.kind) {
        case FieldKind::SmallInt:
        case FieldKind::Integer:
            // 11 places hold the longest 32-bit value, -2147483648, with its sign.
            r = DBFAddField(h, name.constData(), FTInteger, 11, 0);
            break;
        case FieldKind::LargeInt:
            r = DBFAddField(h, name.constData(), FTDouble, 20, 0);
            break;
        case FieldKind::Float:
        case FieldKind::Currency:
            r = DBFAddField(h, name.constData(), FTDouble, 20, f.decimals);
            break;
        // A DBF date holds no time, so a DateTime column keeps only its day.
        case FieldKind::Date:
        case FieldKind::DateTime:
            r = DBFAddNativeFieldType(h, name.constData(), 'D', 8, 0);
            break;
        case FieldKind::Boolean:
            r = DBFAddNativeFieldType(h, name.constData(), 'L', 1, 0);
            break;
        default:
            r = DBFAddField(h, name.constData(), FTString, f.width, 0);
        }
        if (r < 0)
            throw fail(QStringLiteral("Cannot add field ") + f.name);
    }
    // Rows go in ascending order because shapelib adds a record only directly behind the last one.
    for (int row = 0; row < q.RecordCount(); ++row) {
        for (int i = 0; i < fields.size(); ++i) {
            const OutField &f = fields.at(i);
            const QVariant v = q.Value(row, f.src);
            int ok;
            if (v.isNull()) {
                ok = DBFWriteNULLAttribute(h, row, i);
            } else {
                switch (f.kind) {
                case FieldKind::SmallInt:
                case FieldKind::Integer:
                    ok = DBFWriteIntegerAttribute(h, row, i, v.toInt());
                    break;
                case FieldKind::LargeInt:
                case FieldKind::Float:
                case FieldKind::Currency:
                    ok = DBFWriteDoubleAttribute(h, row, i, v.toDouble());
                    break;
                case FieldKind::Date:
                case FieldKind::DateTime: {
                    const QDate d = f.kind == FieldKind::Date ? v.toDate() : v.toDateTime().date();
                    // Written as the bytes themselves: shapelib's typed writers treat a date as a number.
                    QByteArray ymd = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
                    ok = DBFWriteAttributeDirectly(h, row, i, ymd.data());
                    break;
                }
                case FieldKind::Boolean:
                    ok = DBFWriteLogicalAttribute(h, row, i, v.toBool() ? 'T' : 'F');
                    break;
                default:
                    // The temporary array lives until the call has returned, so its pointer holds
                    // for the whole write.
                    ok = DBFWriteStringAttribute(h, row, i, textBytes(v, f.width).constData());
                }
            }
            if (!ok)
                throw fail(QStringLiteral("Cannot write row %1 of ").arg(row + 1) + path);
        }
    }
}

// A null grid is passed on as a null query, so the user gets the same message as for a closed one.
void ExportToParadox(YkGrid *grid, const QString &tableName)
{
    ExportToParadox(grid ? grid->dataSet() : nullptr, tableName);
}

namespace {

// The texts of the query that hold characters the table's code page cannot, by row
// and field ("第3行 YPMC00: ®™"), at most a screenful of them.
QStringList unrepresentableTexts(const YkQuery &q)
{
    constexpr int Shown = 10;
    QStringList found;
    int more = 0;
    for (int r = 0; r < q.RecordCount(); ++r)
        for (int i = 0; i < q.FieldCount(); ++i) {
            const YkField &f = q.Field(i);
            // Covers the kinds that outFields writes as text; numbers and dates cannot lose
            // characters.
            if (f.calculated || (f.kind != FieldKind::String && f.kind != FieldKind::Other))
                continue;
            const QString bad = gbk::unrepresentable(q.Value(r, i).toString());
            if (bad.isEmpty())
                continue;
            // With 13 finds the first 10 are listed and the last line counts the other 3. Rows are
            // numbered from 1 for the user.
            if (found.size() < Shown)
                found << QStringLiteral("第%1行 %2: %3").arg(r + 1).arg(f.name, bad);
            else
                ++more;
        }
    if (more > 0)
        found << QStringLiteral("…另有%1处").arg(more);
    return found;
}

} // namespace

// Lets no standard exception reach the caller: each one ends in the failure message. Answering no
// to the warning returns silently, before any file is touched.
void ExportToParadox(YkQuery *query, const QString &tableName)
{
    const QString caption = QStringLiteral("提示框");
    try {
        if (!query || !query->Active())
            throw std::runtime_error("Cannot perform this operation on a closed dataset");
        // Never a silent "?": the user sees which texts lose which characters first.
        const QStringList lossy = unrepresentableTexts(*query);
        if (!lossy.isEmpty() && !AskYesNo(QStringLiteral("以下数据含有GBK代码页中没有的字符,导出后将写为\"?\":\n") +
                                              lossy.join(QLatin1Char('\n')) + QStringLiteral("\n是否继续导出?"),
                                          caption))
            return;
        // A plain name lands in the program folder, while an absolute path is used as it stands.
        QString path = QDir(ProgramFolder()).filePath(tableName);
        const QString ext = QFileInfo(path).suffix().toLower();
        if (ext == QLatin1String("dbf")) {
            WriteDbfTable(path, *query);
        } else if (ext.isEmpty() || ext == QLatin1String("db")) {
            // A name without an extension becomes a Paradox table: "sales" is written as
            // "sales.db".
            if (ext.isEmpty())
                path += QStringLiteral(".db");
            WriteParadoxTable(path, *query);
        } else {
            // Other extensions are refused before a writer runs, so an existing file of that name
            // stays as it was.
            throw std::runtime_error(("Unknown table type: " + tableName).toStdString());
        }
        ShowMessageBox(caption, QStringLiteral("数据库转换成功!"), 3);
    } catch (const std::exception &e) {
        ShowMessageBox(caption,
                       QStringLiteral("数据库转换失败，请重试!") + QLatin1Char('\r') + QString::fromUtf8(e.what()), 3);
    }
}
