#pragma once
// The rows a print template draws from: one statement's result read into memory,
// with a current row that moves forward and back and an equality filter that ties
// the rows of a grid to the current row of the main data.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class TemplateDataSet
{
public:
    // Runs the statement on the main connection ("?" placeholders take params);
    // throws DbError. The first row becomes current.
    void Open(const QString &sql, const QVariantList &params = {});
    // Rows given directly (tests and callers that already hold them).
    void OpenRows(const QStringList &columns, const QVector<QVariantList> &rows, const QString &sql = {});
    void Close();
    bool Active() const { return m_active; }
    const QString &SqlText() const { return m_sql; }
    const QVariantList &Params() const { return m_params; }
    // The text the next Open runs (the detail of a document print keeps one text).
    void SetSql(const QString &sql, const QVariantList &params = {})
    {
        m_sql = sql;
        m_params = params;
    }

    // Column look-up ignores case, as the data sets of the stored templates did; -1 when missing.
    int FieldIndex(const QString &name) const;
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }
    const QStringList &FieldNames() const { return m_columns; }
    // Whether a column holds texts or dates (compared as quoted texts) rather than numbers.
    bool IsTextField(int field) const;

    int RecordCount() const { return static_cast<int>(m_visible.size()); }
    bool Eof() const { return m_pos >= RecordCount(); }
    bool IsEmpty() const { return RecordCount() == 0; }
    void First() { m_pos = 0; }
    void Next()
    {
        if (m_pos < RecordCount())
            ++m_pos;
    }
    void Prior()
    {
        if (m_pos > 0)
            --m_pos;
    }
    int RecNo() const { return m_pos; }

    QVariant Value(int field) const;
    // The value as a data field shows it: empty for null, numbers in their shortest form.
    QString Text(int field) const;
    QString Text(const QString &name) const;

    // Shows only the rows whose field equals value; an empty field shows every row again.
    void SetFilter(const QString &field, const QVariant &value);
    void ClearFilter();

private:
    void ShowAll();
    bool m_active = false;
    QString m_sql;
    QVariantList m_params;
    QStringList m_columns;
    QVector<int> m_types;
    QVector<QVariantList> m_rows;
    QVector<int> m_visible;
    int m_pos = 0;
};

// The text of a field value: empty for null, numbers without trailing zeros.
QString FieldValueText(const QVariant &v);
