// Issuing research requisitions in the database: every line takes the batch of its
// own medication number (a line without one takes the un-numbered batches), a
// numbered package goes out once even when eight workstations issue requisitions
// asking for the same numbers, and a requisition sent back leaves its packages for
// the next one. After every test the stock per number, per batch and per drug equals
// the ledger.
#include "foundation/db.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "requisition/researchissue.h"
#include "researchissuefixture.h"

#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace researchissuefixture;

class TestResearchIssue : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    QVariant value(const QString &sql, const QVariantList &params = {}) { return db->adminValue(sql, params); }
    int count(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toInt(); }
    double number(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toDouble(); }
    QString state(const QString &no)
    {
        return value(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no}).toString();
    }
    void choose(const QString &no, qint64 session)
    {
        DbTransaction t;
        ChooseResearchBatches(session, Store, no, His());
        t.commit();
    }
    QString issue(const QString &no, qint64 session)
    {
        try {
            DbTransaction t;
            IssueResearchRequisition(no, session, 1004, {QStringLiteral("20250802"), QStringLiteral("10:00:00")},
                                     His());
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }
    // The numbers of the batches a requisition issued, in order.
    QList<qlonglong> issuedNumbers(const QString &no)
    {
        QList<qlonglong> out;
        const QString ids = value(QStringLiteral("SELECT string_agg(m.BHID00::text, ',' ORDER BY m.BHID00)"
                                                 " FROM YK_YPCKMX c JOIN YK_YPRKMX m ON m.YPRKPC = c.YPRKPC"
                                                 " WHERE c.YPQLDH = ?"),
                                  {no})
                                .toString();
        for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << id.toLongLong();
        return out;
    }

    // An entered requisition of `packages` numbered packages from `first` on, one box of
    // each, and their packages received.
    QString numberedRequisition(int first, int packages)
    {
        const QVariantList range{first, first + packages - 1};
        db->admin(QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, BH0000)"
                                 " SELECT n, 1, 11, n::text FROM generate_series(?::int, ?::int) n"),
                  range);
        const QString receipt = db->adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString().trimmed();
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                                 " LBBH00, XMID00, GCBZID) VALUES (?, 61, 1004, 10101, '01', '01', 0, '0', 1, 11)"),
                  {receipt});
        db->admin(
            QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                           " FPGJDJ, KL0000, GJJE00, LSDJ00, SCPH00, YPSXRQ, BHID00, BH0000)"
                           " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 1, GJJ000 + g.k % 7 * 0.13, 1,"
                           " GJJ000 + g.k % 7 * 0.13, LSJ000, 'PH' || g.k % 50, '20271231', g.k, g.k::text"
                           " FROM BM_YD0000, generate_series(?::int, ?::int) g(k) WHERE YPNM00 = 31 ORDER BY g.k"),
            QVariantList{receipt} + range);
        db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {receipt});
        const QString no = enterResearch(*db, {});
        db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00,"
                                 " QLDJ00, GJDJ00, PFDJ00, BHID00, BH0000)"
                                 " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 1, LSJ000, GJJ000, PFJ000, g.k,"
                                 " g.k::text FROM BM_YD0000, generate_series(?::int, ?::int) g(k) WHERE YPNM00 = 31"
                                 " ORDER BY g.k"),
                  QVariantList{no} + range);
        return no;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
    }

    void cleanup()
    {
        if (db) {
            RollbackQuietly();
            const QString diff = db->stockLedgerDifferences();
            const int negative = count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE PCKCSL < 0"));
            delete db;
            db = nullptr;
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("stock differs from the ledger: ") + diff));
            QCOMPARE(negative, 0);
        }
    }

    // Number 4 expires first and the un-numbered batches last: the ordinary spread
    // (earliest expiry first) would hand number 4's package to every line.
    void eachLineTakesTheBatchOfItsNumber()
    {
        receivePackages(*db, {{1, 1, 24, 37.45, QStringLiteral("20270301")},
                              {2, 1, 24, 36.10, QStringLiteral("20270201")},
                              {4, 1, 24, 35.55, QStringLiteral("20260101")},
                              {999999999, 2.5, 24, 33.33, QStringLiteral("20280101")},
                              {999999999, 3, 24, 34.07, QStringLiteral("20290101")}});
        const QString no = enterResearch(*db, {{2}, {1}, {999999999, 4.5}});
        choose(no, 51);
        // every choice row carries its line's number, and only that number's batch
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP t JOIN YK_YPQLMX l ON l.YPQLPC = t.YPQLPC"
                                      " JOIN YK_YPRKMX m ON m.YPRKPC = t.RKPC00"
                                      " WHERE t.SYSPID = 51 AND (t.BHID00 <> l.BHID00"
                                      " OR COALESCE(m.BHID00, 999999999) <> l.BHID00)")),
                 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 51")), 4);
        QCOMPARE(issue(no, 51), QString());

        QCOMPARE(state(no), QStringLiteral("1"));
        QCOMPARE(issuedNumbers(no), (QList<qlonglong>{1, 2, 999999999, 999999999}));
        QCOMPARE(packageStock(*db, 1), 0.0);
        QCOMPARE(packageStock(*db, 2), 0.0);
        QCOMPARE(packageStock(*db, 4), 24.0);
        // the un-numbered line: all 2.5 boxes of the earlier batch, then 2 of the later
        QCOMPARE(packageStock(*db, 999999999), 24.0);
        QCOMPARE(number(QStringLiteral("SELECT sum(SFSL00) FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}), 6.5);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"
                                      " AND SFSH00 = 'Y'"),
                       {no}),
                 4);
        QCOMPARE(value(QStringLiteral("SELECT SFSH00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no}).toString(),
                 QStringLiteral("Y"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 51")), 0);
    }

    // Packages in awkward quantities: a package moves whole or not at all. Half a box of
    // a 3-box package, or 100 tablets asked as 4.17 boxes of 24 (4.166 boxes taken, 99.984
    // tablets), would leave the number in the store and the pharmacy at once: refused by
    // name, nothing written. Switched to tablets, the 100 go out whole.
    void awkwardPackages_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("issued");
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("100 tablets, 4.17 boxes asked")
            << 100.0 << 1.0 << 4.17 << 24.0 << 0.0 << 100.0
            << QStringLiteral("用药编号007须整包出库,不能部分出库: 现有100片,本次出库99.984片.");
        QTest::newRow("100 tablets, 100 tablets asked") << 100.0 << 1.0 << 100.0 << 1.0 << 100.0 << 0.0 << QString();
        QTest::newRow("2.5 boxes, all asked") << 2.5 << 24.0 << 2.5 << 24.0 << 2.5 << 0.0 << QString();
        QTest::newRow("3 boxes, half a box asked")
            << 3.0 << 24.0 << 0.5 << 24.0 << 0.0 << 72.0
            << QStringLiteral("用药编号007须整包出库,不能部分出库: 现有72片,本次出库12片.");
    }
    void awkwardPackages()
    {
        QFETCH(double, received);
        QFETCH(double, factor);
        QFETCH(double, asked);
        QFETCH(double, unit);
        QFETCH(double, issued);
        QFETCH(double, left);
        QFETCH(QString, refusal);
        receivePackages(*db, {{7, received, factor, 8.5}, {8, 5, 24, 9.25}});
        const QString no = enterResearch(*db, {{7, asked, unit}});
        choose(no, 52);
        QCOMPARE(issue(no, 52), refusal);
        QCOMPARE(state(no), refusal.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(number(QStringLiteral("SELECT COALESCE(SFSL00, 0) FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}), issued);
        QCOMPARE(packageStock(*db, 7), left);
        QCOMPARE(packageStock(*db, 8), 120.0);
    }

    // A package counts whole over every batch of its number the store holds: received in
    // two parts on two notes it goes out when both are taken and is refused by name when
    // a line asks for one part, as it is when two lines of one requisition ask for half of
    // it each.
    void aPackageIsWholeOverItsBatchesAndLines_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<QList<double>>("asked");
        QTest::addColumn<double>("left");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("two notes, both parts asked") << 2 << QList<double>{2.5} << 0.0 << QString();
        QTest::newRow("two notes, one part asked")
            << 2 << QList<double>{1.25} << 60.0
            << QStringLiteral("用药编号007须整包出库,不能部分出库: 现有60片,本次出库30片.");
        QTest::newRow("one note, asked on two lines")
            << 1 << QList<double>{1.25, 1.25} << 60.0
            << QStringLiteral("用药编号007须整包出库,不能部分出库: 现有60片,本次出库30片.");
    }
    void aPackageIsWholeOverItsBatchesAndLines()
    {
        QFETCH(int, notes);
        QFETCH(QList<double>, asked);
        QFETCH(double, left);
        QFETCH(QString, refusal);
        for (int i = 0; i < notes; ++i)
            receivePackages(*db, {{7, 2.5 / notes, 24, 8.5 + i}});
        receivePackages(*db, {{8, 1}, {9, 1}});
        QList<Asked> lines;
        for (double boxes : asked)
            lines << Asked{7, boxes};
        lines << Asked{8, 1};
        const QString no = enterResearch(*db, lines);
        // the session holds another requisition's choice beside it
        const QString other = enterResearch(*db, {{9}});
        choose(other, 53);
        choose(no, 53);
        QCOMPARE(issue(no, 53), refusal);
        QCOMPARE(state(no), refusal.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(packageStock(*db, 7), left);
        QCOMPARE(packageStock(*db, 8), refusal.isEmpty() ? 0.0 : 24.0);
    }

    // A numbered line that can issue nothing is refused by name and nothing of the
    // requisition is written: its number never received, or its package taken by another
    // requisition before this one's batch choice ran (the choice then finds no batch).
    void aNumberedLineThatIssuesNothingIsRefused_data()
    {
        QTest::addColumn<bool>("takenBefore");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("never received") << false << QStringLiteral("用药编号009在库中没有可出库的库存,不能出库.");
        QTest::newRow("taken by another") << true << QStringLiteral("用药编号001在库中没有可出库的库存,不能出库.");
    }
    void aNumberedLineThatIssuesNothingIsRefused()
    {
        QFETCH(bool, takenBefore);
        QFETCH(QString, refusal);
        receivePackages(*db, {{1, 1}, {2, 1}});
        if (takenBefore) {
            const QString other = enterResearch(*db, {{1}});
            choose(other, 50);
            QCOMPARE(issue(other, 50), QString());
        }
        const QString no = enterResearch(*db, {{2}, {takenBefore ? 1 : 9}});
        choose(no, 51);
        QCOMPARE(issue(no, 51), refusal);
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {no}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX WHERE YPQLDH = ? AND SFSL00 IS NOT NULL"), {no}),
                 0);
        QCOMPARE(packageStock(*db, 2), 24.0);
    }

    // Lines without a number draw only the stock received for the requisition's own
    // project, and for its disease kind where it names one: a comparator batch of
    // project 2 that expires first is never issued against project 1.
    void unnumberedLinesDrawTheirOwnProjectsStock_data()
    {
        QTest::addColumn<int>("disease");
        QTest::addColumn<QString>("taken");
        QTest::newRow("project 1, disease 11") << 11 << QStringLiteral("P1-11");
        QTest::newRow("project 1, no disease kind") << 0 << QStringLiteral("P1-12");
    }
    void unnumberedLinesDrawTheirOwnProjectsStock()
    {
        QFETCH(int, disease);
        QFETCH(QString, taken);
        const auto receiveFor = [this](int project, int kind, const QString &expiry, const QString &batch) {
            const QString r = receivePackages(*db, {{999999999, 2, 24, 33.33, expiry}});
            db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET XMID00 = ?, GCBZID = ? WHERE RKDH00 = ?"),
                      {project, kind, r});
            db->admin(QStringLiteral("UPDATE YK_YPRKMX SET SCPH00 = ? WHERE RKDH00 = ?"), {batch, r});
        };
        receiveFor(2, 21, QStringLiteral("20260601"), QStringLiteral("P2-21"));
        receiveFor(1, 12, QStringLiteral("20270601"), QStringLiteral("P1-12"));
        receiveFor(1, 11, QStringLiteral("20280601"), QStringLiteral("P1-11"));
        const QString no = enterResearch(*db, {{999999999, 1.5}});
        db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET GCBZID = NULLIF(?::int, 0) WHERE YPQLDH = ?"), {disease, no});
        choose(no, 54);
        QCOMPARE(
            value(QStringLiteral("SELECT string_agg(SCPH00, ',') FROM YK_YPQLMX_TEMP WHERE SYSPID = 54 AND PCLYSL > 0"))
                .toString(),
            taken);
        QCOMPARE(issue(no, 54), QString());
        QCOMPARE(value(QStringLiteral("SELECT string_agg(m.SCPH00 || ':' || c.CKSL00::text, ',') FROM YK_YPCKMX c"
                                      " JOIN YK_YPRKMX m ON m.YPRKPC = c.YPRKPC WHERE c.YPQLDH = ?"),
                       {no})
                     .toString(),
                 taken + QStringLiteral(":1.500"));
    }

    // A line's issued quantity typed again keeps the line to its number.
    void aLineSpreadAgainKeepsItsNumber()
    {
        receivePackages(*db,
                        {{3, 2, 24, 37.45, QStringLiteral("20270301")}, {5, 2, 24, 37.45, QStringLiteral("20260101")}});
        const QString no = enterResearch(*db, {{3, 1}});
        choose(no, 53);
        const qlonglong line =
            value(QStringLiteral("SELECT YPQLPC FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}).toLongLong();
        {
            DbTransaction t;
            SpreadRequisitionLine(53, Store, no, TrialDrug, 1.5, line, His());
            t.commit();
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP t JOIN YK_YPRKMX m ON m.YPRKPC = t.RKPC00"
                                      " WHERE t.SYSPID = 53 AND t.BHID00 = 3 AND m.BHID00 = 3 AND t.PCLYSL = 1.5")),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 53")), 1);
    }

    // The store's other documents keep the ordinary choice: a loss line without a number
    // takes the earliest-expiring batch, numbered or not.
    void otherDocumentsOfTheStoreTakeAnyBatch()
    {
        receivePackages(*db, {{4, 1, 24, 35.55, QStringLiteral("20260101")},
                              {999999999, 3, 24, 34.07, QStringLiteral("20290101")}});
        const QString no = enterResearch(*db, {{999999999, 1}});
        db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET CKLXBH = '06', CKQXBH = 88888 WHERE YPQLDH = ?"), {no});
        db->admin(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(60, 61, ?, '06')"), {no});
        QCOMPARE(value(QStringLiteral("SELECT string_agg(COALESCE(m.BHID00, 0)::text || ':' || t.PCLYSL::text, ','"
                                      " ORDER BY m.YPSXRQ) FROM YK_YPQLMX_TEMP t"
                                      " JOIN YK_YPRKMX m ON m.YPRKPC = t.RKPC00 WHERE t.SYSPID = 60"))
                     .toString(),
                 QStringLiteral("4:1.000,999999999:0.000"));
    }

    // Eight workstations choose at once, then issue at once, requisitions whose numbers
    // overlap (station w asks w+1 .. w+4, in opposite orders on alternate stations).
    // Every number goes out once; a station that finds one of its numbers gone is
    // refused as a whole, with the number named, and nothing of it is posted.
    void eightWorkstationsIssueOverlappingNumbers()
    {
        QList<Package> packages;
        for (int n = 1; n <= 11; ++n)
            packages << Package{n, 1, 24, 30 + n * 0.37};
        receivePackages(*db, packages);
        QStringList numbers;
        for (int w = 0; w < 8; ++w) {
            QList<Asked> asks;
            for (int n = w + 1; n <= w + 4; ++n)
                asks << Asked{n, 1};
            if (w % 2)
                std::reverse(asks.begin(), asks.end());
            numbers << enterResearch(*db, asks);
        }

        const QString server = db->serverName();
        std::atomic<int> chosen{0};
        std::vector<QString> errors(8);
        std::vector<std::thread> stations;
        for (int w = 0; w < 8; ++w)
            stations.emplace_back([&, w] {
                const QString name = QStringLiteral("ky_ws_%1").arg(w);
                {
                    QSqlDatabase c = OpenConnection(name, server, TestDb::mainRole(), TestDb::mainPassword());
                    SqlSession s(name);
                    try {
                        DbTransaction t(s);
                        ChooseResearchBatches(700 + w, Store, numbers.at(w), s);
                        t.commit();
                    } catch (const DbError &e) {
                        errors[w] = e.message();
                    }
                    ++chosen;
                    while (chosen < 8)
                        std::this_thread::yield();
                    try {
                        if (errors[w].isEmpty()) {
                            DbTransaction t(s);
                            IssueResearchRequisition(numbers.at(w), 700 + w, 1004,
                                                     {QStringLiteral("20250802"), QStringLiteral("10:00:00")}, s);
                            t.commit();
                        }
                    } catch (const DbError &e) {
                        errors[w] = e.message();
                    }
                    c.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
        for (std::thread &t : stations)
            t.join();

        QSet<qlonglong> issued;
        int done = 0;
        for (int w = 0; w < 8; ++w) {
            const QList<qlonglong> got = issuedNumbers(numbers.at(w));
            if (errors[w].isEmpty()) {
                ++done;
                QCOMPARE(state(numbers.at(w)), QStringLiteral("1"));
                QCOMPARE(got.size(), 4);
                QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"),
                               {numbers.at(w)}),
                         4);
                for (qlonglong n : got) {
                    QVERIFY2(!issued.contains(n), qPrintable(QStringLiteral("number %1 issued twice").arg(n)));
                    issued.insert(n);
                }
            } else {
                // the number named is one the station asked for
                QVERIFY2(errors[w].startsWith(QStringLiteral("用药编号")), qPrintable(errors[w]));
                bool named = false;
                for (int n = w + 1; n <= w + 4; ++n)
                    named = named ||
                            errors[w].startsWith(QStringLiteral("用药编号%1已出库").arg(n, 3, 10, QLatin1Char('0')));
                QVERIFY2(named, qPrintable(errors[w]));
                QCOMPARE(state(numbers.at(w)), QStringLiteral("0"));
                QVERIFY(got.isEmpty());
            }
        }
        QVERIFY(done >= 2);
        // each package issued holds nothing any more, each one not issued all it held
        for (int n = 1; n <= 11; ++n)
            QCOMPARE(packageStock(*db, n), issued.contains(n) ? 0.0 : 24.0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE JZXZ00 = 'C' AND DJH000 = ANY (?::text[])"),
                       {QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}')}),
                 int(issued.size()));
    }

    // What changed between the choice and the issue of a requisition's un-numbered line
    // is refused by the posting's own checks, in its words, though its numbered package
    // is sound: another workstation's issue has taken 2 of the 3 boxes its choice counted
    // on, or the line names another drug than its chosen batch. Nothing of it is posted.
    void whatChangedSinceTheChoiceIsRefusedByThePosting_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("batch taken down by another issue")
            << QStringLiteral("issue") << QStringLiteral("批号PH999999999的批次库存不足: 现有1.000,本次出库2.500(盒)");
        QTest::newRow("line moved to another drug")
            << QStringLiteral("drug") << QStringLiteral("不是本药库已确认的入库批次");
    }
    void whatChangedSinceTheChoiceIsRefusedByThePosting()
    {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        receivePackages(*db, {{7, 1, 24, 37.45, QStringLiteral("20270301")},
                              {999999999, 3, 24, 34.07, QStringLiteral("20290101")}});
        const QString no = enterResearch(*db, {{7}, {999999999, 2.5}});
        choose(no, 55);
        if (change == QStringLiteral("issue")) {
            const QString other = enterResearch(*db, {{999999999, 2}});
            choose(other, 56);
            QCOMPARE(issue(other, 56), QString());
        } else {
            db->admin(
                QStringLiteral("UPDATE YK_YPQLMX SET YPNM00 = (SELECT min(YPNM00) FROM BM_YD0000 WHERE YPNM00 <> ?)"
                               " WHERE YPQLDH = ? AND BHID00 = 999999999"),
                {TrialDrug, no});
        }
        const QString refused = issue(no, 55);
        QVERIFY2(refused.contains(refusal), qPrintable(refused));
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {no}), 0);
        QCOMPARE(packageStock(*db, 7), 24.0);
    }

    // A requisition sent back leaves exactly its packages to the next requisition; the
    // packages of another pending requisition stay where they were.
    void sendingBackLeavesThePackagesToTheNext()
    {
        receivePackages(*db, {{11, 1}, {12, 1}, {13, 1}});
        const QString first = enterResearch(*db, {{11}, {12}});
        const QString other = enterResearch(*db, {{13}});
        choose(first, 54);
        {
            DbTransaction t;
            SendBackRequisition(first, His());
            t.commit();
        }
        QCOMPARE(state(first), QStringLiteral("3"));
        // a sent-back requisition is not chosen from any more
        choose(first, 54);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE YPQLDH = ?"), {first}), 0);
        const QString again = enterResearch(*db, {{12}, {11}});
        choose(again, 55);
        QCOMPARE(issue(again, 55), QString());
        QCOMPARE(issuedNumbers(again), (QList<qlonglong>{11, 12}));
        QCOMPARE(packageStock(*db, 13), 24.0);
        choose(other, 56);
        QCOMPARE(issue(other, 56), QString());
        QCOMPARE(issuedNumbers(other), QList<qlonglong>{13});
    }

    // The issue looks up the document's own issued rows only: reading every issued row
    // of the store at each issue made it slower with every requisition issued before.
    void theIssueReadsNoOtherIssuedRows()
    {
        receivePackages(*db, {{21, 1}, {22, 1}, {999999999, 3, 24, 34.07}});
        const QString earlier = enterResearch(*db, {{21}});
        choose(earlier, 57);
        QCOMPARE(issue(earlier, 57), QString());
        const QString no = enterResearch(*db, {{22}, {999999999, 1.5}});
        choose(no, 57);
        DbTransaction t;
        ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR_KY(?, 57, 1004)"), {no});
        QCOMPARE(QueryValue(QStringLiteral("SELECT seq_scan FROM pg_stat_xact_user_tables"
                                           " WHERE relname = 'yk_ypckmx'")),
                 QStringLiteral("0"));
        t.commit();
        QCOMPARE(issuedNumbers(no), (QList<qlonglong>{22, 999999999}));
    }
    // A research choice of a few hundred lines takes the statistics of the choice rows
    // only when the rows moved by more than a factor of two since the statistics last
    // counted them, or when there are none: the issue's plans, kept for the session, are
    // planned again only then. A choice as long as the last leaves them alone; one five
    // times as long, or a fifth as long, takes them, and so does one after a choice
    // undone (its statistics undone with it, the rows it counted kept) and one of two
    // thousand lines or more, however long the last; its issue is planned by them.
    void aLongChoiceTakesStatisticsWhenItsRowsMoved_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("undone");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("taken");
        QTest::newRow("as long as the last") << 200 << false << 220 << false;
        QTest::newRow("a little shorter than the last") << 400 << false << 333 << false;
        QTest::newRow("five times the last") << 200 << false << 1000 << true;
        QTest::newRow("a fifth of the last") << 1000 << false << 200 << true;
        QTest::newRow("as long as a choice undone") << 200 << true << 220 << true;
        QTest::newRow("a thousand, as long as the last") << 1000 << false << 1100 << false;
        QTest::newRow("two thousand, as long as the last") << 2000 << false << 2100 << true;
    }
    void aLongChoiceTakesStatisticsWhenItsRowsMoved()
    {
        QFETCH(int, last);
        QFETCH(bool, undone);
        QFETCH(int, now);
        QFETCH(bool, taken);
        const QString before = numberedRequisition(100001, last);
        const QString mine = numberedRequisition(100001 + last, now);
        const QString known = QStringLiteral("SELECT count(*) FROM pg_stats WHERE tablename = 'yk_ypqlmx_temp'"
                                             " AND attname = 'ypqldh' AND ? = ANY (most_common_vals::text::text[])");
        if (undone) {
            DbTransaction t;
            ChooseResearchBatches(58, Store, before, His());
            t.rollback();
        } else {
            choose(before, 58);
            QCOMPARE(count(known, {before}), 1);
            QCOMPARE(issue(before, 58), QString());
        }
        choose(mine, 58);
        QCOMPARE(count(known, {mine}), taken ? 1 : 0);
        QCOMPARE(issue(mine, 58), QString());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {mine}), now);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE BHID00 BETWEEN ? AND ? AND PCKCSL > 0"),
                       {100001 + last, 100000 + last + now}),
                 0);
    }
};

QTEST_MAIN(TestResearchIssue)
#include "tst_researchissue.moc"
