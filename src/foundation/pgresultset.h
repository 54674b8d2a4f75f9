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
    std::pair<const pg_result *, int> locate(int row);

    QList<PgRowSpan> m_spans;
    QList<int> m_starts; // each span's first row in the whole
    int m_span = 0;
    QSqlRecord m_record;
    int m_rows = 0;
};
