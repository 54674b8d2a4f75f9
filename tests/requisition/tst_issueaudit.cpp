// One rule says which issued document awaits the audit, for every family and on
// both sides: the workstation's audit marks exactly the documents that the audit
// screens' look-ups (VW_YK_YPSLDSHDW, VW_YK_THSHGHDW) offer, and refuses the others.
#include "foundation/db.h"
#include "foundation/transaction.h"
#include "requisition/issueaudit.h"
#include "testdb.h"

#include <QTest>

// Drives one audit rule from a data table: each row describes a document head by kind, state and
// audit flag, and says whether it awaits the audit. The test inserts that head, asks the look-up
// view of its kind, calls the audit, then reads the head and the view again. The single expected
// value, awaits, decides the outcome of the look-up, the refusal text and the audit stamp, so the
// view and the audit cannot drift apart unnoticed.
class TestIssueAudit : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    int count(const QString &sql, const QVariantList &params = {}) { return db->adminValue(sql, params).toInt(); }

private slots:
    void init()
    {
        // Qt Test runs init and cleanup around each data row, so the fixed number A0000001 is
        // inserted into a TestDb made for that row alone.
        db = new TestDb(true);
        db->connectMain();
    }
    void cleanup()
    {
        delete db;
        db = nullptr;
    }

    void auditsWhatTheLookUpsOffer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("audited");
        QTest::addColumn<bool>("awaits");
        QTest::newRow("entered requisition") << "05"
                                             << "0"
                                             << "N" << false;
        QTest::newRow("issued requisition") << "05"
                                            << "1"
                                            << "N" << true;
        QTest::newRow("received requisition") << "07"
                                              << "2"
                                              << "N" << true;
        // State 3 does not await the audit although its flag is N, while state 2 above does; a
        // rule such as "anything but 0" would fail here.
        QTest::newRow("sent back requisition") << "05"
                                               << "3"
                                               << "N" << false;
        QTest::newRow("audited requisition") << "05"
                                             << "1"
                                             << "Y" << false;
        QTest::newRow("issued supplier return") << "09"
                                                << "1"
                                                << "N" << true;
        QTest::newRow("entered supplier return") << "09"
                                                 << "0"
                                                 << "N" << false;
        QTest::newRow("audited supplier return") << "09"
                                                 << "2"
                                                 << "Y" << false;
    }
    void auditsWhatTheLookUpsOffer()
    {
        QFETCH(QString, kind);
        QFETCH(QString, state);
        QFETCH(QString, audited);
        QFETCH(bool, awaits);
        // a supplier's number for a return, a department's for a requisition
        const int destination = kind == QLatin1String("09") ? 10101 : 31;
        // Only a head is inserted, without lines. Store 32 has to match the YKBMBH filter of both
        // look-ups below.
        db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CKLXBH, QLZT00, SFSH00)"
                                 " VALUES ('A0000001', 32, ?, ?, ?, ?)"),
                  {destination, kind, state, audited});
        const QString lookUp = kind == QLatin1String("09")
                                   ? QStringLiteral("SELECT count(*) FROM VW_YK_THSHGHDW WHERE YKBMBH = 32")
                                   : QStringLiteral("SELECT count(*) FROM VW_YK_YPSLDSHDW WHERE YKBMBH = 32");
        QCOMPARE(count(lookUp) == 1, awaits);
        QString refusal;
        try {
            // A refusal leaves this block before the commit. Only StateConflictError is caught, so
            // another kind of failure ends the test instead of passing as a refusal.
            DbTransaction t;
            AuditIssuedHeads({QStringLiteral("A0000001")}, 1002,
                             {QStringLiteral("20240301"), QStringLiteral("10:11:12")}, His());
            t.commit();
        } catch (const StateConflictError &e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, awaits ? QString() : QStringLiteral("出库单A0000001已审核,不能重复审核."));
        // The audited rows already carry Y, so the flag alone would prove nothing; matching
        // auditor, date and time as well shows that a refused call stamped nothing.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLD0 WHERE YPQLDH = 'A0000001' AND SFSH00 = 'Y'"
                                      " AND SHRBH0 = 1002 AND SHRQ00 = '20240301' AND SHSJ00 = '10:11:12'")),
                 awaits ? 1 : 0);
        // once audited, neither side offers it again
        QCOMPARE(count(lookUp), 0);
    }
};

QTEST_MAIN(TestIssueAudit)
#include "tst_issueaudit.moc"
