#pragma once
// A row of a QTest data table that also keeps the values it gives its columns, for a test
// whose rows' databases are all prepared (and upgraded side by side) before its first case
// is checked. Each test keeps its own list and clears it once the rows are prepared.
#include <QList>
#include <QString>
#include <QVariant>
#include <QtTest/QTest>

struct RecordedRow {
    QString tag;
    QVariantList values;
};

class RecordingRow
{
public:
    RecordingRow(QList<RecordedRow> &into, const char *tag) : m_data(QTest::newRow(tag)), m_into(into)
    {
        m_into.append({QString::fromUtf8(tag), {}});
    }
    template <typename T> RecordingRow &operator<<(const T &v)
    {
        m_data << v;
        m_into.last().values << QVariant::fromValue(v);
        return *this;
    }
    RecordingRow &operator<<(const char *v) { return *this << QString::fromUtf8(v); }

private:
    QTestData &m_data;
    QList<RecordedRow> &m_into;
};
