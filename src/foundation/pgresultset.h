#pragma once
// A finished libpq result read through QSqlQuery, with the values, types and field
// descriptions the Qt PostgreSQL driver gives, so that the statement runner can send
// statements itself (pipelined, prepared once) and its callers still iterate a
// QSqlQuery.
#include <QList>
#include <QSqlRecord>
#include <QSqlResult>
#include <memory>
#include <utility>

struct pg_result;

// Consecutive rows of a libpq result, shared with whoever still reads the rest of it.
struct PgRowSpan {
    std::shared_ptr<pg_result> result;
    int first = 0;
    int count = 0;
};

class PgResultSet : public QSqlResult
{
public:
    // Takes ownership of the result; sql is what lastQuery() reports.
    PgResultSet(const QSqlDriver *driver, pg_result *result, const QString &sql);
    // The rows of the spans one after the other, without copying them; the columns are
    // the first span's, which is there even when it holds no row.
    PgResultSet(const QSqlDriver *driver, QList<PgRowSpan> spans);
    ~PgResultSet() override;

    QVariant handle() const override;
    // The values of row `row` of the whole (from 0), its first `count` columns, written to
    // values[0..count), each as QSqlQuery::value() gives it, without moving to the row: a
    // reader may keep the set and turn a row into values only when it is looked at.
    void RowValuesAt(int row, QVariant *values, int count) const;
    // One value of row `row` of the whole, as RowValuesAt gives it.
    QVariant ValueAt(int row, int field) const;
    // A value of row `row` as the double that value() would give, read without a QVariant:
    // Number (in `number`), Null where value() gives a null, Other where it gives no double
    // (a column of another type, or numbers read at another precision).
    enum class NumberRead { Number, Null, Other };
    NumberRead NumberAt(int row, int field, double &number) const;

protected:
    QVariant data(int field) override;
    bool isNull(int field) override;
    bool reset(const QString &sql) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;

private:
    // The result holding row `row` of the whole and the row's number in it; the span found
    // is remembered for the next row.
    std::pair<const pg_result *, int> locate(int row) const;
    QVariant value(const pg_result *result, int row, int field) const;

    // A column's type as the server sends it and as Qt holds it.
    struct Column {
        unsigned int type = 0;
        int metaType = 0;
    };
    // The last text read of a column: the same bytes read again give the same string, so
    // that a column repeating its text (a unit, a form) holds one string, not one a row.
    struct LastText {
        const char *bytes = nullptr;
        int length = -1;
        QString text;
    };

    QList<PgRowSpan> m_spans;
    QList<int> m_starts; // each span's first row in the whole
    mutable int m_span = 0;
    QSqlRecord m_record;
    QList<Column> m_columns;
    mutable QList<LastText> m_lastTexts; // into m_spans' results, which live as long as this set
    int m_rows = 0;
};
