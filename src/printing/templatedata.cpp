/*
 * Keeps rows in memory and serves them through a cursor over a list of visible row numbers. Open
 * runs a statement and hands its rows to OpenRows, which ends in ShowAll and so lists all rows;
 * SetFilter rebuilds that list and leaves the stored rows alone. The cursor counts places in the
 * visible list, not in the stored rows, and goes back to 0 whenever the list is rebuilt.
 */
#include "printing/templatedata.h"

#include "foundation/db.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

void TemplateDataSet::Open(const QString &sql, const QVariantList &params)
{
    // Closing first means that a statement that throws leaves the set inactive and empty, not
    // showing old rows. Close keeps m_sql and m_params, so a caller may pass SqlText() and
    // Params() straight back in.
    Close();
    m_sql = sql;
    m_params = params;
    QSqlQuery q = His().exec(sql, params);
    const QSqlRecord rec = q.record();
    QStringList columns;
    QVector<int> types;
    for (int i = 0; i < rec.count(); ++i) {
        columns << rec.fieldName(i);
        types << rec.field(i).metaType().id();
    }
    QVector<QVariantList> rows;
    // The size is -1 when the driver cannot tell it beforehand.
    if (q.size() > 0)
        rows.reserve(q.size());
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        rows << row;
    }
    OpenRows(columns, rows, sql);
    // Must follow OpenRows, which guesses types from the first row; the statement's own types also
    // hold for an empty result or a null first value.
    m_types = types;
}

void TemplateDataSet::OpenRows(const QStringList &columns, const QVector<QVariantList> &rows, const QString &sql)
{
    m_columns = columns;
    m_types = QVector<int>(columns.size(), QMetaType::QString);
    if (!rows.isEmpty()) {
        for (int i = 0; i < columns.size() && i < rows.first().size(); ++i)
            m_types[i] = rows.first().at(i).typeId();
    }
    m_rows = rows;
    m_sql = sql;
    m_active = true;
    ShowAll();
}

void TemplateDataSet::Close()
{
    m_active = false;
    m_columns.clear();
    m_types.clear();
    m_rows.clear();
    m_visible.clear();
    m_pos = 0;
}

int TemplateDataSet::FieldIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TemplateDataSet::IsTextField(int field) const
{
    // An index outside the columns, such as -1 from FieldIndex, counts as text.
    switch (m_types.value(field, QMetaType::QString)) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
        return false;
    default:
        return true;
    }
}

QVariant TemplateDataSet::Value(int field) const
{
    if (Eof() || field < 0 || field >= m_columns.size())
        return {};
    // Two steps: the cursor picks a visible entry, and that entry is the number of the stored row.
    // A row shorter than the column list gives an invalid value.
    return m_rows.at(m_visible.at(m_pos)).value(field);
}

QString TemplateDataSet::Text(int field) const
{
    return FieldValueText(Value(field));
}

QString TemplateDataSet::Text(const QString &name) const
{
    return Text(FieldIndex(name));
}

void TemplateDataSet::ShowAll()
{
    m_visible.resize(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_visible[i] = i;
    m_pos = 0;
}

void TemplateDataSet::SetFilter(const QString &field, const QVariant &value)
{
    const int f = FieldIndex(field);
    // An unknown field shows all rows, just as an empty one does.
    if (field.isEmpty() || f < 0) {
        ClearFilter();
        return;
    }
    const QString wanted = FieldValueText(value);
    m_visible.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        // Comparing texts lets the number 5 match the text "5", and a null match an empty text.
        if (FieldValueText(m_rows.at(i).value(f)) == wanted)
            m_visible << i;
    }
    m_pos = 0;
}

void TemplateDataSet::ClearFilter()
{
    ShowAll();
}

QString FieldValueText(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return v.toString();
    }
}
