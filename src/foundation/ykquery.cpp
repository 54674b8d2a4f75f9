#include "foundation/ykquery.h"

#include "foundation/money.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/pgresultset.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

FieldKind FieldKindOf(int id)
{
    switch (id) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return FieldKind::String;
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldKind::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldKind::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Float;
    case QMetaType::Bool:
        return FieldKind::Boolean;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QTime:
        return FieldKind::Time;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::Other;
    }
}

QString FormatFloat(const QString &pattern, double value)
{
    if (pattern.isEmpty())
        return QString::number(value, 'g', 15);
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));
    // Rounded as the database rounds (1.005 shows 1.01), not as printf rounds the binary fraction.
    const bool roundable = std::isfinite(value) && std::fabs(value) < 1e15;
    QString s = QString::number(std::fabs(roundable ? RoundHalfAway(value, maxFrac) : value), 'f', maxFrac);
    if (maxFrac > minFrac) {
        while (s.contains(QLatin1Char('.')) && s.endsWith(QLatin1Char('0')) &&
               s.size() - s.indexOf(QLatin1Char('.')) - 1 > minFrac)
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    qsizetype p = s.indexOf(QLatin1Char('.'));
    QString ip = p < 0 ? s : s.left(p);
    const QString fp = p < 0 ? QString() : s.mid(p);
    if (ip == QLatin1String("0") && minInt == 0 && !fp.isEmpty())
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    if (grouping)
        for (qsizetype i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, QLatin1Char(','));
    QString r = ip + fp;
    if (r.isEmpty())
        r = QStringLiteral("0");
    const bool zero = std::all_of(r.cbegin(), r.cend(), [](QChar ch) {
        return ch == QLatin1Char('0') || ch == QLatin1Char('.') || ch == QLatin1Char(',');
    });
    if (value < 0 && !zero)
        r.prepend(QLatin1Char('-'));
    return r;
}

// One user operation (opening, a typed value, a new row) may calculate many rows: a failing
// calculated field is told once, when the outermost operation ends, not once a row.
struct YkQuery::CalcScope {
    YkQuery &q;
    explicit CalcScope(YkQuery &query) : q(query) { ++q.m_calcDepth; }
    ~CalcScope()
    {
        if (--q.m_calcDepth > 0 || q.m_calcFailure.isEmpty())
            return;
        const QString failure = std::exchange(q.m_calcFailure, QString());
        if (const auto &report = CalcFailureReporter())
            report(failure);
    }
    CalcScope(const CalcScope &) = delete;
    CalcScope &operator=(const CalcScope &) = delete;
};

std::function<void(const QString &)> &YkQuery::CalcFailureReporter()
{
    static std::function<void(const QString &)> report;
    return report;
}

YkQuery::YkQuery(QObject *parent) : QAbstractTableModel(parent)
{
    static quint64 queries = 0;
    m_cursorName = QStringLiteral("yk_rows_%1").arg(++queries);
}

YkQuery::~YkQuery()
{
    closeCursor();
}

int YkQuery::FieldIndex(const QString &name) const
{
    // A field named as it is kept (in upper case) is found at once: the calculated fields
    // of every row ask for theirs by name.
    if (const auto found = m_fieldByName.constFind(name); found != m_fieldByName.cend())
        return *found;
    const QString n = name.trimmed();
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void YkQuery::indexFields()
{
    m_fieldByName.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields.at(i).name.toUpper();
        if (!m_fieldByName.contains(key))
            m_fieldByName.insert(key, i);
    }
}

void YkQuery::AddCalcField(const QString &name, FieldKind kind)
{
    YkField f;
    f.name = name;
    f.kind = kind;
    f.calculated = true;
    m_calcFields.append(f);
    const CalcScope scope(*this);
    if (m_active) {
        // every row's values first, of the fields there were
        materializeAll();
        beginResetModel();
        m_fields.append(f);
        indexFields();
        for (int i = 0; i < m_rows.size(); ++i) {
            m_rows[i].values.append(QVariant());
            m_rows[i].original.append(QVariant());
            calc(i);
        }
        endResetModel();
    }
}

void YkQuery::SetFieldGetText(const QString &name, std::function<QString(const QVariant &)> getText)
{
    for (YkField &f : m_calcFields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            f.getText = getText;
    const int i = FieldIndex(name);
    if (i >= 0)
        m_fields[i].getText = getText;
    for (auto &entry : m_getTexts)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(getText);
            return;
        }
    m_getTexts.append({name, std::move(getText)});
}

QList<YkField> YkQuery::fieldsOf(const QSqlRecord &rec) const
{
    QList<YkField> fields;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField sf = rec.field(i);
        YkField f;
        f.name = sf.name().toUpper();
        f.kind = FieldKindOf(sf.metaType().id());
        f.size = sf.length() > 0 ? sf.length() : 0;
        f.precision = sf.precision() >= 0 && f.kind == FieldKind::Float ? sf.precision() : -1;
        fields.append(f);
    }
    return fields;
}

namespace {

// How long a streamed step that found no new rows waits before it looks again.
const int StreamPollMs = 10;

} // namespace

void YkQuery::readRows(QSqlQuery &q, int fieldCount, QList<Row> &rows, QList<Source> &sources) const
{
    // Room for every row at once, growing as appending would (steps of a few rows each
    // must not copy the list each time).
    if (const qsizetype needed = rows.size() + qMax(q.size(), 0); needed > rows.capacity())
        rows.reserve(qMax(needed, rows.capacity() * 2));
    // The statement runner's results are kept, each row read from them when it is looked at.
    if (const auto *result = dynamic_cast<const PgResultSet *>(q.result())) {
        const int count = q.size();
        if (count <= 0)
            return;
        const int source = int(sources.size());
        sources.append({std::make_shared<QSqlQuery>(std::move(q)), result});
        for (int i = 0; i < count; ++i) {
            Row &r = rows.emplace_back();
            r.source = source;
            r.sourceRow = i;
        }
        return;
    }
    // data fields first, calculated fields empty
    while (q.next()) {
        Row &r = rows.emplace_back();
        r.values.resize(fieldCount);
        QVariant *values = r.values.data();
        for (int i = 0; i < m_dataCount; ++i)
            values[i] = q.value(i);
        r.original = r.values;
    }
}

void YkQuery::materialize(Row &r) const
{
    if (r.source < 0)
        return;
    // (the calculated values a row not yet looked at was given stay)
    r.values.resize(m_fields.size());
    m_sources.at(r.source).result->RowValuesAt(r.sourceRow, r.values.data(), m_dataCount);
    r.original = r.values;
    for (qsizetype f = m_dataCount; f < r.original.size(); ++f)
        r.original[f] = QVariant();
    r.source = -1;
}

YkQuery::Row &YkQuery::rowAt(int storageRow) const
{
    Row &r = m_rows[storageRow];
    materialize(r);
    return r;
}

void YkQuery::materializeAll()
{
    for (Row &r : m_rows)
        materialize(r);
}

void YkQuery::Open()
{
    const CalcScope scope(*this);
    Close();
    const QString sql = SQL.join(QLatin1Char('\n'));
    QSqlQuery q;
    const bool paged = FirstPageRows > 0 && !His().InTransaction();
    if (paged && StreamRows) {
        m_stream = His().stream(sql, Params, StreamSettings, StreamRowByRow);
        try {
            q = m_stream->next(FirstPageRows);
        } catch (...) {
            m_stream.reset();
            throw;
        }
    } else if (paged) {
        // Declared and first read in a transaction, the cursor delivers its first page as
        // soon as the plan makes it; the commit then stores the rest under the same snapshot
        // while the first page is shown, and the cursor outlives the transaction.
        His().StartTransaction();
        try {
            His().exec(QStringLiteral("DECLARE ") + m_cursorName + QStringLiteral(" NO SCROLL CURSOR WITH HOLD FOR ") +
                           sql,
                       Params);
            q = His().exec(QStringLiteral("FETCH %1 FROM ").arg(FirstPageRows) + m_cursorName);
        } catch (...) {
            His().Rollback();
            throw;
        }
        m_cursor = m_cursorName;
        His().CommitWithoutWaiting();
    } else {
        q = His().exec(sql, Params);
    }
    load(q, paged);
}

void YkQuery::OpenWith(QSqlQuery &result)
{
    const CalcScope scope(*this);
    // The rows in hand replace the old ones in one reset: the views never see the query
    // empty in between, and so are not laid out twice.
    ++m_generation;
    closeCursor();
    load(result, false);
}

void YkQuery::load(QSqlQuery &q, bool paged)
{
    QList<YkField> fields = fieldsOf(q.record());
    m_dataCount = int(fields.size());
    fields.append(m_calcFields);
    QList<Row> rows;
    QList<Source> sources;
    readRows(q, int(fields.size()), rows, sources);
    const qsizetype read = rows.size();
    beginResetModel();
    // (the old rows are no longer shown: the new ones are calculated as rows being loaded)
    m_visible.clear();
    m_current = -1;
    m_fields = fields;
    indexFields();
    for (const auto &entry : m_getTexts) {
        const int i = FieldIndex(entry.first);
        if (i >= 0)
            m_fields[i].getText = entry.second;
    }
    m_rows = std::move(rows);
    m_sources = std::move(sources);
    m_deleted.clear();
    m_active = true;
    for (int i = 0; i < m_rows.size(); ++i)
        calc(i);
    rebuildVisible();
    m_current = m_visible.isEmpty() ? -1 : 0;
    endResetModel();
    if (paged && read < FirstPageRows)
        closeCursor();
    if (m_stream && m_stream->atEnd())
        m_stream.reset();
    if (FetchPending())
        scheduleStep();
    Q_EMIT opened();
    Q_EMIT currentChanged(m_current);
    if (!FetchPending())
        Q_EMIT fetchFinished();
}

void YkQuery::appendFetched(QSqlQuery &q)
{
    const int first = int(m_rows.size());
    readRows(q, int(m_fields.size()), m_rows, m_sources);
    if (m_rows.size() == first)
        return;
    for (int i = first; i < m_rows.size(); ++i)
        calc(i);
    QList<int> shown;
    for (int i = first; i < m_rows.size(); ++i)
        if (accepts(i))
            shown.append(i);
    if (shown.isEmpty())
        return;
    const int at = int(m_visible.size());
    beginInsertRows(QModelIndex(), at, at + int(shown.size()) - 1);
    m_visible.append(shown);
    endInsertRows();
}

bool YkQuery::FetchMore()
{
    return fetchStep(true);
}

bool YkQuery::fetchStep(bool wait)
{
    if (m_stream) {
        const CalcScope scope(*this);
        QSqlQuery q;
        try {
            q = m_stream->next(FetchStepRows, wait);
        } catch (...) {
            m_stream.reset();
            throw;
        }
        appendFetched(q);
        if (!m_stream->atEnd())
            return true;
        m_stream.reset();
        Q_EMIT fetchFinished();
        return false;
    }
    if (m_cursor.isEmpty())
        return false;
    const CalcScope scope(*this);
    const int before = int(m_rows.size());
    QSqlQuery q;
    try {
        q = His().exec(QStringLiteral("FETCH %1 FROM ").arg(FetchStepRows) + m_cursor);
    } catch (...) {
        closeCursor();
        throw;
    }
    appendFetched(q);
    if (m_rows.size() - before == FetchStepRows)
        return true;
    closeCursor();
    Q_EMIT fetchFinished();
    return false;
}

void YkQuery::FetchAll()
{
    if (m_stream) {
        const CalcScope scope(*this);
        try {
            // The rest in one piece, as a cursor's FETCH ALL gives it.
            while (!m_stream->atEnd()) {
                QSqlQuery q = m_stream->next(std::numeric_limits<int>::max());
                appendFetched(q);
            }
        } catch (...) {
            m_stream.reset();
            throw;
        }
        m_stream.reset();
        Q_EMIT fetchFinished();
        return;
    }
    if (m_cursor.isEmpty())
        return;
    const CalcScope scope(*this);
    QSqlQuery q;
    try {
        q = His().exec(QStringLiteral("FETCH ALL FROM ") + m_cursor);
    } catch (...) {
        closeCursor();
        throw;
    }
    appendFetched(q);
    closeCursor();
    Q_EMIT fetchFinished();
}

void YkQuery::readRest() const
{
    if (FetchPending())
        const_cast<YkQuery *>(this)->FetchAll();
}

void YkQuery::scheduleStep(int delay)
{
    // The next step waits for the event loop, so that the rows read so far are painted
    // first. A streamed step takes only the rows that have arrived; when none have, it
    // looks again a little later instead of holding the event loop.
    QTimer::singleShot(delay, this, [this, generation = m_generation] {
        if (generation != m_generation || !FetchPending())
            return;
        try {
            const int before = int(m_rows.size());
            if (fetchStep(false))
                scheduleStep(m_rows.size() > before ? 0 : StreamPollMs);
        } catch (const std::exception &e) {
            // Nobody's handler is running: the failure is told the way a failing calculated field is.
            if (const auto &report = CalcFailureReporter())
                report(QString::fromUtf8(e.what()));
        }
    });
}

void YkQuery::closeCursor()
{
    // A streamed read left unfinished stops on the server.
    m_stream.reset();
    if (m_cursor.isEmpty())
        return;
    const QString name = std::exchange(m_cursor, QString());
    try {
        His().exec(QStringLiteral("CLOSE ") + name);
    } catch (...) {
        // The connection is gone, and the cursor with it.
    }
}

void YkQuery::Close()
{
    ++m_generation;
    closeCursor();
    if (!m_active && m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    m_sources.clear();
    m_visible.clear();
    m_deleted.clear();
    m_active = false;
    m_current = -1;
    endResetModel();
    Q_EMIT currentChanged(-1);
}

QVariant YkQuery::Value(int row, int field) const
{
    if (row >= m_visible.size())
        readRest();
    if (row < 0 || row >= m_visible.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    // A row not yet looked at as a whole gives the one value asked for: a calculation or a
    // column's fitting reads a few fields of every row.
    const Row &r = m_rows.at(storageRow(row));
    if (r.source >= 0) {
        if (field < m_dataCount)
            return m_sources.at(r.source).result->ValueAt(r.sourceRow, field);
        return r.values.value(field);
    }
    return r.values.at(field);
}

QVariant YkQuery::Value(int row, const QString &field) const
{
    return Value(row, FieldIndex(field));
}

void YkQuery::SetValue(int row, int field, const QVariant &value)
{
    SetValues({row}, field, value);
}

void YkQuery::SetValues(const QList<int> &rows, int field, const QVariant &value)
{
    if (field < 0 || field >= m_fields.size())
        return;
    const CalcScope scope(*this);
    int first = -1, last = -1;
    QList<int> written;
    for (const int row : rows) {
        if (row < 0 || row >= m_visible.size())
            continue;
        const int s = storageRow(row);
        Row &r = rowAt(s);
        r.values[field] = value;
        if (r.state == Unchanged && !m_fields.at(field).calculated)
            r.state = Modified;
        calc(s, row);
        first = first < 0 ? row : qMin(first, row);
        last = qMax(last, row);
        written << row;
    }
    if (written.isEmpty())
        return;
    Q_EMIT dataChanged(index(first, 0), index(last, columnCount() - 1));
    for (const int row : std::as_const(written))
        Q_EMIT fieldChanged(row, field);
}

void YkQuery::SetRowValues(int row, const QList<int> &fields, const QVariantList &values)
{
    if (row < 0 || row >= m_visible.size())
        return;
    const CalcScope scope(*this);
    const int s = storageRow(row);
    Row &r = rowAt(s);
    const qsizetype count = qMin(fields.size(), values.size());
    bool written = false;
    for (qsizetype i = 0; i < count; ++i) {
        const int field = fields.at(i);
        if (field < 0 || field >= m_fields.size())
            continue;
        r.values[field] = values.at(i);
        if (r.state == Unchanged && !m_fields.at(field).calculated)
            r.state = Modified;
        written = true;
    }
    if (!written)
        return;
    calc(s, row);
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    for (qsizetype i = 0; i < count; ++i)
        if (const int field = fields.at(i); field >= 0 && field < m_fields.size())
            Q_EMIT fieldChanged(row, field);
}

void YkQuery::SetValue(int row, const QString &field, const QVariant &value)
{
    const int f = FieldIndex(field);
    if (f < 0)
        throw std::runtime_error(("Field '" + field + "' not found").toStdString());
    SetValue(row, f, value);
}

void YkQuery::SetCalcValue(int row, const QString &field, const QVariant &value)
{
    const int f = FieldIndex(field);
    if (f < 0 || row < 0 || row >= m_visible.size())
        return;
    Row &r = m_rows[storageRow(row)];
    if (r.source >= 0 && m_fields.at(f).calculated) {
        r.values.resize(m_fields.size());
        r.values[f] = value;
        return;
    }
    rowAt(storageRow(row)).values[f] = value;
}

void YkQuery::SetFieldValue(const QString &field, const QVariant &v)
{
    if (m_current >= 0)
        SetValue(m_current, field, v);
}

QString YkQuery::DisplayText(int row, int field) const
{
    return DisplayTextOf(field, Value(row, field));
}

QString YkQuery::DisplayTextOf(int field, const QVariant &v) const
{
    if (field < 0 || field >= m_fields.size())
        return QString();
    const YkField &f = m_fields.at(field);
    if (f.getText)
        return f.getText(v);
    if (v.isNull())
        return QString();
    switch (f.kind) {
    case FieldKind::Float:
    case FieldKind::Currency:
        // A money column (two decimals) shows both of them: 1207.50, not 1207.5.
        if (f.precision == 2)
            return MoneyText(v.toDouble(), 2);
        return QString::number(v.toDouble(), 'g', 15);
    case FieldKind::Date:
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    case FieldKind::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy.MM.dd"))
                                        : dt.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

QVariantList YkQuery::RowValues(int row) const
{
    if (row >= m_visible.size())
        readRest();
    if (row < 0 || row >= m_visible.size())
        return {};
    return rowAt(storageRow(row)).values;
}

void YkQuery::SetRecNo(int row)
{
    if (row >= m_visible.size())
        readRest();
    if (row >= m_visible.size())
        row = int(m_visible.size()) - 1;
    if (row < 0)
        row = m_visible.isEmpty() ? -1 : 0;
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentChanged(row);
}

int YkQuery::AppendRow()
{
    return InsertRow(RecordCount());
}

int YkQuery::InsertRow(int before)
{
    if (!m_active)
        throw std::runtime_error("Cannot perform this operation on a closed dataset");
    const CalcScope scope(*this);
    readRest();
    before = qBound(0, before, RecordCount());
    // A new row has no stored values to go back to (it takes them when the updates are
    // committed): its values are its own, and its first writes copy none.
    Row r;
    r.values.resize(m_fields.size());
    r.state = Inserted;
    const int s = before < m_visible.size() ? m_visible.at(before) : int(m_rows.size());
    beginInsertRows(QModelIndex(), before, before);
    // A row appended after every other moves none of them: a fill of many rows appends
    // each in the same time, however many are there.
    if (s < m_rows.size())
        for (int &v : m_visible)
            if (v >= s)
                ++v;
    m_rows.insert(s, r);
    m_visible.insert(before, s);
    calc(s, before);
    endInsertRows();
    m_current = before;
    Q_EMIT currentChanged(before);
    return before;
}

void YkQuery::DeleteRow(int row)
{
    readRest();
    if (row < 0 || row >= m_visible.size())
        return;
    const int s = storageRow(row);
    beginRemoveRows(QModelIndex(), row, row);
    if (rowAt(s).state != Inserted)
        m_deleted.append(m_rows.at(s).original);
    m_rows.removeAt(s);
    m_visible.removeAt(row);
    for (int &v : m_visible)
        if (v > s)
            --v;
    endRemoveRows();
    m_current = m_visible.isEmpty() ? -1 : qMin(row, int(m_visible.size()) - 1);
    Q_EMIT currentChanged(m_current);
}

YkQuery::RowState YkQuery::State(int row) const
{
    if (row < 0 || row >= m_visible.size())
        return Unchanged;
    return m_rows.at(storageRow(row)).state;
}

bool YkQuery::HasUpdates() const
{
    if (!m_deleted.isEmpty())
        return true;
    for (const Row &r : m_rows)
        if (r.state != Unchanged)
            return true;
    return false;
}

void YkQuery::CommitUpdates()
{
    m_deleted.clear();
    for (Row &r : m_rows) {
        r.state = Unchanged;
        // (a row not yet looked at is as it was read)
        if (r.source < 0)
            r.original = r.values;
    }
}

void YkQuery::SetRecordFilter(RecordFilter filter)
{
    m_filter = std::move(filter);
    if (m_filtered) {
        readRest();
        beginResetModel();
        rebuildVisible();
        m_current = m_visible.isEmpty() ? -1 : 0;
        endResetModel();
        Q_EMIT currentChanged(m_current);
    }
}

void YkQuery::SetFiltered(bool on)
{
    if (on == m_filtered && !on)
        return;
    readRest();
    beginResetModel();
    m_filtered = on;
    rebuildVisible();
    m_current = m_visible.isEmpty() ? -1 : 0;
    endResetModel();
    Q_EMIT currentChanged(m_current);
}

double YkQuery::Sum(const QString &field) const
{
    const int f = FieldIndex(field);
    if (f < 0)
        throw std::runtime_error(("Field '" + field + "' not found").toStdString());
    readRest();
    // Summed exactly, so that a column of amounts totals without float noise.
    Decimal sum;
    for (int row = 0; row < m_visible.size(); ++row) {
        // A number of a row not yet looked at is read from its result without its values.
        if (const Row &r = m_rows.at(storageRow(row)); r.source >= 0 && f < m_dataCount) {
            double d = 0;
            const auto read = m_sources.at(r.source).result->NumberAt(r.sourceRow, f, d);
            if (read == PgResultSet::NumberRead::Null)
                continue;
            if (read == PgResultSet::NumberRead::Number) {
                sum = sum + DecimalOf(d);
                continue;
            }
        }
        const QVariant v = Value(row, f);
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
            continue;
        bool ok = false;
        double d = 0;
        if (v.typeId() == QMetaType::QString)
            ok = ParseDecimal(v.toString(), d);
        else
            d = v.toDouble(&ok);
        if (!ok)
            throw std::runtime_error(NotAFloatMessage(v.toString()).toStdString());
        sum = sum + DecimalOf(d);
    }
    return DoubleOf(sum);
}

int YkQuery::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : LoadedCount();
}

int YkQuery::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FieldCount();
}

QVariant YkQuery::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return DisplayText(index.row(), index.column());
    if (role == Qt::EditRole)
        return Value(index.row(), index.column());
    return QVariant();
}

QVariant YkQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_fields.size())
        return m_fields.at(section).name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void YkQuery::calc(int storageRow, int shownRow)
{
    if (!OnCalcFields || m_calcFields.isEmpty())
        return;
    // A calculation that fails leaves the calculated values as they were.
    auto run = [this](int visibleRow) {
        try {
            OnCalcFields(*this, visibleRow);
        } catch (const std::exception &e) {
            if (m_calcFailure.isEmpty())
                m_calcFailure = QString::fromUtf8(e.what());
        } catch (...) {
            if (m_calcFailure.isEmpty())
                m_calcFailure = QStringLiteral("计算字段时出错!");
        }
    };
    const int visibleRow = shownRow >= 0 && shownRow < m_visible.size() && m_visible.at(shownRow) == storageRow
                               ? shownRow
                               : int(m_visible.indexOf(storageRow));
    if (visibleRow >= 0) {
        run(visibleRow);
        return;
    }
    // Rows not shown (filtered out, or being loaded) are calculated through a temporary view of them.
    m_visible.append(storageRow);
    run(int(m_visible.size()) - 1);
    m_visible.removeLast();
}

bool YkQuery::accepts(int storageRow) const
{
    if (!m_filtered || !m_filter)
        return true;
    return m_filter(*this, rowAt(storageRow).values);
}

void YkQuery::rebuildVisible()
{
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i)
        if (accepts(i))
            m_visible.append(i);
}
