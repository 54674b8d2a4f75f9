/*
 * Presents finished libpq results as one read-only Qt result set, whether the rows sit in a single
 * PGresult or in spans of several. The constructor describes the columns from the first result and
 * records at which overall row each span starts; locate then turns a row number into a result and
 * a row inside it, and value converts the server's text to the column's Qt type. Rows can be read
 * through Qt's cursor or directly by number without moving it. Even the const readers update a
 * remembered span and remembered texts, so one object must not be read from two threads at once.
 */
#include "foundation/pgresultset.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>

namespace {

// Type OIDs of the server's built-in types (catalog/pg_type_d.h is not a client header).
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegprocOid = 24,
    XidOid = 28,
    CidOid = 29,
    Float4Oid = 700,
    Float8Oid = 701,
    AbstimeOid = 702,
    ReltimeOid = 703,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    TimetzOid = 1266,
    BitOid = 1560,
    VarbitOid = 1562,
    NumericOid = 1700,
    OidOid = 2278,
};
// The server adds this header size to the type modifier of varchar and numeric columns, so it has
// to come off again: varchar(20) reports 24.
const int VarHeaderSize = 4;

// The Qt type of a column, as the Qt PostgreSQL driver maps it.
QMetaType qtType(Oid type)
{
    switch (type) {
    case BoolOid:
        return QMetaType(QMetaType::Bool);
    case Int8Oid:
        return QMetaType(QMetaType::LongLong);
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QMetaType(QMetaType::Int);
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType(QMetaType::Double);
    case AbstimeOid:
    case ReltimeOid:
    case DateOid:
        return QMetaType(QMetaType::QDate);
    case TimeOid:
    case TimetzOid:
        return QMetaType(QMetaType::QTime);
    case TimestampOid:
    case TimestamptzOid:
        return QMetaType(QMetaType::QDateTime);
    case ByteaOid:
        return QMetaType(QMetaType::QByteArray);
    // Types not listed, such as text and varchar, are handed on as strings.
    default:
        return QMetaType(QMetaType::QString);
    }
}

// A number written as a plain decimal ("-1038.3100") with at most 15 digits, as the
// server writes most amounts and quantities: its digits as an integer, exact in a double,
// divided by the power of ten of its fraction, also exact; the division rounds to the
// nearest double, as reading the text does. False (nothing read) for any other text.
bool plainDecimal(const char *text, double &value)
{
    static const double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    qint64 digits = 0;
    int count = 0;
    int fraction = -1; // digits after the point; -1 before it
    for (; *p; ++p) {
        // Only the first point is accepted; a second one fails the digit test below.
        if (*p == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        // Leading zeros count towards the 15 as well. The limit keeps the integer below 2^53, up
        // to which a double holds every integer exactly.
        if (*p < '0' || *p > '9' || ++count > 15)
            return false;
        digits = digits * 10 + (*p - '0');
        if (fraction >= 0)
            ++fraction;
    }
    // Catches an empty text, a lone "-" and a lone ".".
    if (count == 0)
        return false;
    // "-1038.3100" arrives here as digits 10383100 with fraction 4, giving 10383100 / 10000 =
    // 1038.31, negated below. Without a point fraction is still -1, and qMax turns that into a
    // division by 1.
    const double magnitude = double(digits) / powersOfTen[qMax(fraction, 0)];
    value = negative ? -magnitude : magnitude;
    return true;
}

// The double a number's text gives; false for a text that is none.
bool doubleOf(const char *text, double &d)
{
    // Longer numbers and those with an exponent fall through to Qt's general parser.
    bool ok = plainDecimal(text, d);
    if (!ok)
        d = QByteArrayView(text).toDouble(&ok);
    if (!ok) {
        if (qstricmp(text, "NaN") == 0)
            d = qQNaN();
        else if (qstricmp(text, "Infinity") == 0)
            d = qInf();
        else if (qstricmp(text, "-Infinity") == 0)
            d = -qInf();
        else
            return false;
    }
    return true;
}

// The precision policy applies to numeric columns only; float columns give a double under each
// policy. High precision keeps the server's text untouched, and the two integer policies cut the
// fraction off, so 12.7 becomes 12.
QVariant floatValue(const char *text, Oid type, QSql::NumericalPrecisionPolicy policy)
{
    if (type == NumericOid && policy == QSql::HighPrecision)
        return QString::fromLatin1(text);
    double d = 0;
    if (!doubleOf(text, d))
        return QVariant();
    if (type == NumericOid && policy == QSql::LowPrecisionInt64)
        return QVariant(qlonglong(d));
    if (type == NumericOid && policy == QSql::LowPrecisionInt32)
        return QVariant(int(d));
    return QVariant(d);
}

// A timestamp without zone is read as UTC: the driver sets the session's time zone to UTC.
QVariant dateTimeValue(const char *text)
{
    const QString s = QString::fromLatin1(text);
    // Skips the date and the separator, 11 characters, so that the dashes of the date are not
    // taken for a zone offset. "2024-05-01 08:30:00" gets a Z appended, while "2024-05-01
    // 08:30:00+08" is read with its own offset.
    const QStringView time = QStringView(s).mid(11);
    if (time.contains(QLatin1Char('-')) || time.contains(QLatin1Char('+')) || time.endsWith(QLatin1Char('Z')))
        return QDateTime::fromString(s, Qt::ISODate);
    return QDateTime::fromString(s + QLatin1Char('Z'), Qt::ISODate);
}

QVariant byteaValue(const char *text)
{
    size_t length = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
    // Copies the bytes, so the buffer libpq allocated can be released right after.
    const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(length));
    PQfreemem(bytes);
    return data;
}

QSqlField fieldOf(const PGresult *result, int column)
{
    const Oid type = PQftype(result, column);
    QSqlField f(QString::fromUtf8(PQfname(result, column)), qtType(type));
    // Gives the field a null of its own type, so that the column's type shows even before a value
    // is read.
    f.setValue(QVariant(f.metaType()));
    int length = PQfsize(result, column);
    int precision = PQfmod(result, column);
    switch (type) {
    case TimestampOid:
    case TimestamptzOid:
        precision = 3;
        break;
    case NumericOid:
        if (precision != -1) {
            // For numeric(12,4) the modifier is (12 << 16) + 4 + 4 = 786440: the upper half gives
            // 12, and the lower half less the header gives 4. A numeric declared without limits
            // reports -1 and skips this.
            length = precision >> 16;
            precision = (precision - VarHeaderSize) & 0xffff;
        }
        break;
    case BitOid:
    case VarbitOid:
        // The modifier of a bit type is the plain number of bits, with no header to subtract.
        length = precision;
        precision = -1;
        break;
    default:
        // Variable-length types report size -1 and carry their limit in the modifier: 24 becomes
        // length 20 for varchar(20). A text column has modifier -1 and keeps -1 for both.
        if (length == -1 && precision >= VarHeaderSize) {
            length = precision - VarHeaderSize;
            precision = -1;
        }
    }
    f.setLength(length);
    f.setPrecision(precision);
    return f;
}

} // namespace

// Takes ownership of result: PQclear runs when the last shared pointer to it goes.
PgResultSet::PgResultSet(const QSqlDriver *driver, pg_result *result, const QString &sql)
    : PgResultSet(driver, {{std::shared_ptr<pg_result>(result, PQclear), 0, PQntuples(result)}})
{
    setQuery(sql);
}

// The spans must come in row order and share the columns of the first, since only that one is
// examined. For a statement that returns no rows the column lists stay empty.
PgResultSet::PgResultSet(const QSqlDriver *driver, QList<PgRowSpan> spans)
    : QSqlResult(driver), m_spans(std::move(spans))
{
    Q_ASSERT(!m_spans.isEmpty());
    const PGresult *first = m_spans.first().result.get();
    // A result of single-row mode holds a row as a whole result does.
    const ExecStatusType status = PQresultStatus(first);
    const bool rows = status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
    setSelect(rows);
    setActive(true);
    setAt(QSql::BeforeFirstRow);
    if (rows)
        for (int c = 0; c < PQnfields(first); ++c) {
            m_record.append(fieldOf(first, c));
            m_columns.append({PQftype(first, c), qtType(PQftype(first, c)).id()});
        }
    m_lastTexts.resize(m_columns.size());
    m_starts.reserve(m_spans.size());
    for (const PgRowSpan &s : std::as_const(m_spans)) {
        // Each span starts where the rows before it end: spans of 3 and 2 rows start at 0 and 3,
        // and m_rows ends at 5.
        m_starts.append(m_rows);
        m_rows += s.count;
    }
}

PgResultSet::~PgResultSet() = default;

// Expects a row the caller has checked against the bounds. Reading forward mostly stays in the
// remembered span or steps to the next one, which must hold at least one row for that step; other
// jumps use a binary search. With spans of 3 and 2 rows, row 4 lies in the second, at its first
// row plus 4 - 3 = 1.
std::pair<const pg_result *, int> PgResultSet::locate(int row) const
{
    if (row < m_starts.at(m_span) || row >= m_starts.at(m_span) + m_spans.at(m_span).count) {
        if (m_span + 1 < m_spans.size() && row == m_starts.at(m_span + 1))
            ++m_span;
        else
            m_span = int(std::upper_bound(m_starts.cbegin(), m_starts.cend(), row) - m_starts.cbegin()) - 1;
    }
    const PgRowSpan &span = m_spans.at(m_span);
    return {span.result.get(), span.first + row - m_starts.at(m_span)};
}

QVariant PgResultSet::handle() const
{
    return QVariant();
}

// Qt's positions before the first and after the last row are negative, so the at() test covers
// both.
QVariant PgResultSet::data(int field)
{
    if (field < 0 || field >= m_record.count() || at() < 0)
        return QVariant();
    const auto [result, row] = locate(at());
    return value(result, row, field);
}

void PgResultSet::RowValuesAt(int row, QVariant *values, int count) const
{
    // off the rows, or past the columns, a value is none, as data() gives it
    const int known = row < 0 || row >= m_rows ? 0 : qMin(count, int(m_columns.size()));
    // Looks the row up once for all its fields. The array must have room for count values.
    if (known > 0) {
        const auto [result, at] = locate(row);
        for (int field = 0; field < known; ++field)
            values[field] = value(result, at, field);
    }
    for (int field = known; field < count; ++field)
        values[field] = QVariant();
}

QVariant PgResultSet::ValueAt(int row, int field) const
{
    if (row < 0 || row >= m_rows || field < 0 || field >= m_columns.size())
        return QVariant();
    const auto [result, at] = locate(row);
    return value(result, at, field);
}

// Spares the caller a QVariant for columns read as double. Other means the column has to be read
// through ValueAt instead; number is meaningful only when Number is returned.
PgResultSet::NumberRead PgResultSet::NumberAt(int row, int field, double &number) const
{
    if (row < 0 || row >= m_rows || field < 0 || field >= m_columns.size())
        return NumberRead::Other;
    const Column &column = m_columns.at(field);
    // value() gives a double only for these columns, and a numeric's only at the default precision
    if (column.metaType != QMetaType::Double ||
        (column.type == NumericOid && numericalPrecisionPolicy() != QSql::LowPrecisionDouble))
        return NumberRead::Other;
    const auto [result, at] = locate(row);
    if (PQgetisnull(result, at, field))
        return NumberRead::Null;
    // A text that is no number counts as Null here, as floatValue gives an empty value for it.
    return doubleOf(PQgetvalue(result, at, field), number) ? NumberRead::Number : NumberRead::Null;
}

QVariant PgResultSet::value(const pg_result *result, int row, int field) const
{
    const Column &column = m_columns.at(field);
    const Oid type = column.type;
    const QMetaType qt(column.metaType);
    // A database NULL keeps the column's type, unlike the untyped value given for a field out of
    // range.
    if (PQgetisnull(result, row, field))
        return QVariant(qt, nullptr);
    const char *text = PQgetvalue(result, row, field);
    switch (qt.id()) {
    case QMetaType::Bool:
        return QVariant(text[0] == 't');
    case QMetaType::QString: {
        const int length = PQgetlength(result, row, field);
        LastText &last = m_lastTexts[field];
        // A column often repeats its text from row to row, so an equal text reuses the decoded
        // string instead of decoding UTF-8 again. The remembered pointer leads into a PGresult
        // that m_spans keeps alive.
        if (last.length != length || std::memcmp(last.bytes, text, size_t(length)) != 0)
            last = {text, length, QString::fromUtf8(text, length)};
        return last.text;
    }
    case QMetaType::LongLong:
        // Values without a minus sign come back as an unsigned variant, though the column is
        // described as LongLong.
        return text[0] == '-' ? QVariant(QByteArray(text).toLongLong()) : QVariant(QByteArray(text).toULongLong());
    case QMetaType::Int:
        return std::atoi(text);
    case QMetaType::Double:
        return floatValue(text, type, numericalPrecisionPolicy());
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    case QMetaType::QDateTime:
        return dateTimeValue(text);
    case QMetaType::QByteArray:
        return byteaValue(text);
    default:
        return QVariant();
    }
}

// Off the rows or outside the columns a field counts as null.
bool PgResultSet::isNull(int field)
{
    if (at() < 0 || field < 0 || field >= m_record.count())
        return true;
    const auto [result, row] = locate(at());
    return PQgetisnull(result, row, field);
}

bool PgResultSet::reset(const QString &)
{
    // The rows are a finished result; a new statement goes through the statement runner.
    setLastError(QSqlError(QStringLiteral("finished result"), QString(), QSqlError::StatementError));
    return false;
}

// The other fetches end here. A refused row leaves the position where it was.
bool PgResultSet::fetch(int row)
{
    if (!isActive() || !isSelect() || row < 0 || row >= m_rows)
        return false;
    setAt(row);
    return true;
}

bool PgResultSet::fetchFirst()
{
    return fetch(0);
}

bool PgResultSet::fetchLast()
{
    // With no rows this asks for row -1, which fetch refuses.
    return fetch(m_rows - 1);
}

int PgResultSet::size()
{
    // Qt takes -1 to mean that no size is available.
    return isSelect() ? m_rows : -1;
}

int PgResultSet::numRowsAffected()
{
    // libpq gives an empty text for a command without a row count, which reads as 0.
    return QByteArray(PQcmdTuples(m_spans.first().result.get())).toInt();
}

QSqlRecord PgResultSet::record() const
{
    // Describes the columns only; its fields hold typed nulls, not the current row's values.
    return m_record;
}
