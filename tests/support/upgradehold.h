#pragma once
// The hold an upgrade has on the database while its transaction is open: the advisory lock
// scripts/db upgrade takes right after its BEGIN, held here by a session of the main
// account of its own until end().
#include "foundation/db.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QTest>

class UpgradeHold
{
public:
    explicit UpgradeHold(TestDb &db) : m_db(db.openWorkstation(QStringLiteral("upgrade")))
    {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("BEGIN")) ||
            !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1), pg_backend_pid()").arg(UpgradeLockKey)) ||
            !q.next())
            qFatal("the upgrade's lock was not taken");
        m_pid = q.value(1).toInt();
    }
    ~UpgradeHold() { end(); }
    UpgradeHold(const UpgradeHold &) = delete;
    UpgradeHold &operator=(const UpgradeHold &) = delete;

    // The upgrade is over (rolled back: the lock goes with the transaction either way).
    void end()
    {
        if (m_db.isOpen()) {
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
            m_db.close();
        }
    }
    // The upgrade's server session.
    int pid() const { return m_pid; }

private:
    QSqlDatabase m_db;
    int m_pid = 0;
};
