#pragma once
// A finished libpq result read through QSqlQuery, with the values, types and field
// descriptions the Qt PostgreSQL driver gives, so that the statement runner can send
// statements itself (pipelined, prepared once) and its callers still iterate a
// QSqlQuery.
#include <QSqlRecord>
#include <QSqlResult>

struct pg_result;

class PgResultSet : public QSqlResult
{
public:
    // Takes ownership of the result; sql is what lastQuery() reports.
    PgResultSet(const QSqlDriver *driver, pg_result *result, const QString &sql);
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
    pg_result *m_result;
    QSqlRecord m_record;
    int m_rows = 0;
};
