#pragma once
// Returns to suppliers of the demo hospital's central store (24), entered as the
// entry screen saves them in batch-first mode: each line the batch it sends back,
// in the drug's stock unit, at the batch's prices. Also a second store with a batch
// of its own, and a second workstation that confirms while the first waits.
#include "foundation/db.h"
#include "lockwait.h"
#include "testdb.h"

#include <QList>
#include <QString>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

namespace supplierreturnfixture {

// A return line: the batch and the quantity in the drug's stock unit.
struct Line {
    qint64 batch;
    double quantity;
};

// The demo's confirmed batch of a drug in the central store.
inline qint64 demoBatch(TestDb &db, int drug)
{
    return db
        .adminValue(QStringLiteral("SELECT min(v.YPRKPC) FROM VW_YK_YPPCKC v WHERE v.YKBMBH = 24 AND v.YPNM00 = ?"),
                    {drug})
        .toLongLong();
}

// An entered return to the supplier with one line per given batch.
inline QString enter(TestDb &db, const QList<Line> &lines, int supplier = 10101, int store = 24)
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, ZKJE00, QLRQ00, QLSJ00)"
                            " VALUES (?, ?, ?, 1002, '09', 0, '20240101', '08:00:00')"),
             {no, store, supplier});
    for (const Line &l : lines)
        db.admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00,"
                                " QLDJ00, GJDJ00, PFDJ00, KL0000, RKPC00, SCPH00, FPH000)"
                                " SELECT ?, v.YPNM00, v.YPMC00, v.YPGG00, v.KCDW00, v.K2J000, ?, v.LSJ000,"
                                " COALESCE(v.YGJDJ0, v.GJDJ00), v.GJDJ00, 1, v.YPRKPC, v.SCPH00, 'FP9001'"
                                " FROM VW_YK_YPPCKC v WHERE v.YPRKPC = ?"),
                 {no, l.quantity, l.batch});
    return no;
}

// A second drug store (25) holding a confirmed batch of the drug; returns that batch.
inline qint64 otherStoreBatch(TestDb &db, int drug)
{
    db.admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00, PXXH00,"
                            " YYID00) VALUES (25, '0025', '西药库', '6', '1', '1', '0', 5, '770001')"));
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00)"
                            " VALUES (?, 25, 1002, 10101, '01', '01', 0, '0')"),
             {no});
    db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                            " FPGJDJ, KL0000, GJJE00, LSDJ00, SCPH00, YPSXRQ)"
                            " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 50, GJJ000, 1,"
                            " round(GJJ000 * 50, 2), LSJ000, 'OTHER', '20291231' FROM BM_YD0000 WHERE YPNM00 = ?"),
             {no, drug});
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {no});
    return db.adminValue(QStringLiteral("SELECT YPRKPC FROM YK_YPRKMX WHERE RKDH00 = ?"), {no}).toLongLong();
}

// The batch's stock in base units.
inline double batchStock(TestDb &db, qint64 batch)
{
    return db.adminValue(QStringLiteral("SELECT PCKCSL FROM YK_YPRKMX WHERE YPRKPC = ?"), {batch}).toDouble();
}

inline QString state(TestDb &db, const QString &number)
{
    return db.adminValue(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {number})
        .toString()
        .trimmed();
}

inline int issuedRows(TestDb &db, const QString &number)
{
    return db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {number}).toInt();
}

inline int ledgerRows(TestDb &db, const QString &number)
{
    return db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {number})
        .toInt();
}

// Runs the work on a workstation of its own in an open transaction, reports when it has
// run, keeps the transaction open a moment so that the main thread's statement queues
// behind it, then commits. Errors go into error.
inline std::thread otherWorkstation(TestDb &db, const std::function<void(SqlSession &)> &work, std::atomic<int> &stage,
                                    QString &error)
{
    const QString server = db.serverName();
    std::thread t([&stage, &error, work, server] {
        {
            QSqlDatabase c =
                OpenConnection(QStringLiteral("ws_other"), server, TestDb::mainRole(), TestDb::mainPassword());
            SqlSession s(QStringLiteral("ws_other"));
            try {
                s.StartTransaction();
                work(s);
                stage = 1;
                // Until the main thread's statement queues behind this transaction (it did within
                // 700 ms when that was a fixed pause).
                WaitUntilAnotherSessionQueues(s, 700);
                s.exec(QStringLiteral("Commit"));
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
                stage = 1;
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ws_other"));
        stage = 2;
    });
    while (stage.load() == 0)
        QTest::qWait(10);
    return t;
}

} // namespace supplierreturnfixture
