// Issuing and auditing requisitions in the database: eight workstations issuing
// from the same batches at once, a requisition issued or audited only once, a
// failure half-way leaving everything as it was, and a shortage refused. After
// every test the stock per batch and per drug must equal the ledger.
#include "foundation/db.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "requisition/requisitionissue.h"
#include "requisitionfixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

using namespace requisitionfixture;

// What a test does to a line after its batch choice, and to which drug's line.
enum FaultKind { NegativeChoice, AsksNothing, TypedBelowNothing, TypedAbove, AskedChanged, NegativePrice };
using Fault = QPair<int, int>;

class TestRequisitionIssue : public QObject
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
    double storeBase(int drug)
    {
        return number(QStringLiteral("SELECT JLKCSL FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = ?"), {drug});
    }

    // The batch choice and the issue on the main connection, each step committed.
    void choose(const QString &no, qint64 session)
    {
        DbTransaction t;
        ChooseRequisitionBatches(session, 24, no, His());
        t.commit();
    }
    QString confirm(const QString &no, qint64 session)
    {
        try {
            DbTransaction t;
            ConfirmRequisition(no, session, 1002, His());
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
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

    // Each workstation chooses its batches, then all issue at once. The lines are in
    // opposite orders on alternate requisitions, so a posting that locked stock in
    // line order would deadlock. Every requisition asks 12 boxes of drugs 1, 9, 11 and
    // 22; their earliest batches hold 100, 80, 60 and 200, so five issues fit in the
    // batches all eight chose and three find a batch emptied by the others.
    void eightWorkstationsIssueFromTheSameBatches()
    {
        receiveLaterBatches(*db, {{1, 50}, {9, 50}, {11, 20}, {22, 50}});
        const QList<int> drugs{1, 9, 11, 22};
        double before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = storeBase(drugs.at(i));
        QStringList numbers;
        for (int w = 0; w < 8; ++w) {
            QList<Ask> asks{{1, 12}, {9, 12}, {11, 12}, {22, 12}};
            if (w % 2)
                std::reverse(asks.begin(), asks.end());
            numbers << enter(*db, asks, w % 2 ? 31 : 32);
        }

        const QString server = db->serverName();
        std::atomic<int> chosen{0};
        std::vector<QString> errors(8);
        std::vector<std::thread> stations;
        for (int w = 0; w < 8; ++w)
            stations.emplace_back([&, w] {
                const QString name = QStringLiteral("ws_%1").arg(w);
                {
                    QSqlDatabase c = OpenConnection(name, server, TestDb::mainRole(), TestDb::mainPassword());
                    SqlSession s(name);
                    try {
                        DbTransaction t(s);
                        ChooseRequisitionBatches(900 + w, 24, numbers.at(w), s);
                        t.commit();
                    } catch (const DbError &e) {
                        errors[w] = e.message();
                    }
                    // every station has chosen before any issues
                    ++chosen;
                    while (chosen < 8)
                        std::this_thread::yield();
                    try {
                        if (errors[w].isEmpty()) {
                            DbTransaction t(s);
                            ConfirmRequisition(numbers.at(w), 900 + w, 1002, s);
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

        int issued = 0;
        for (int w = 0; w < 8; ++w) {
            if (errors[w].isEmpty()) {
                ++issued;
                QCOMPARE(state(numbers.at(w)), QStringLiteral("1"));
                QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {numbers.at(w)}), 4);
                QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"),
                               {numbers.at(w)}),
                         4);
            } else {
                QVERIFY2(errors[w].contains(QStringLiteral("批次库存不足")), qPrintable(errors[w]));
                QCOMPARE(state(numbers.at(w)), QStringLiteral("0"));
                QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {numbers.at(w)}), 0);
            }
        }
        QCOMPARE(issued, 5);

        // the three left choose again and are issued from the later batches
        for (int w = 0; w < 8; ++w) {
            if (errors[w].isEmpty())
                continue;
            choose(numbers.at(w), 900 + w);
            QCOMPARE(confirm(numbers.at(w), 900 + w), QString());
        }
        const double issuedBase = number(QStringLiteral("SELECT sum(round(CKSL00 * ZHL000, 3)) FROM YK_YPCKMX"));
        double taken = 0;
        for (int i = 0; i < 4; ++i)
            taken += before[i] - storeBase(drugs.at(i));
        QCOMPARE(taken, issuedBase);
        // drug 11 holds 80 boxes: the last requisition gets the 8 that are left
        QCOMPARE(number(QStringLiteral("SELECT KCSL00 FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = 11")), 0.0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLD0 WHERE QLZT00 = '1'")), 8);
    }

    void aRequisitionIsIssuedOnce()
    {
        const QString no = enter(*db, {{1, 5}});
        choose(no, 41);
        QCOMPARE(confirm(no, 41), QString());
        choose(no, 42);
        QCOMPARE(confirm(no, 42), QStringLiteral("出库单%1已经确认出库,不能重复出库.").arg(no));
        // the database refuses it too when the caller does not look first
        try {
            DbTransaction t;
            ExecSql(QStringLiteral("SELECT SP_YK_YPSLCKQR(?, 42, 1002)"), {no});
            QFAIL("issued twice");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(QStringLiteral("不能重复出库")));
        }
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {no}), 1);
    }

    void aFailureHalfWayLeavesEverythingAsItWas()
    {
        const QString no = enter(*db, {{1, 5}, {9, 4}});
        choose(no, 43);
        const double stock = storeBase(9);
        // the ledger refuses the second drug's row, after the first one was posted
        db->admin(QStringLiteral("CREATE FUNCTION tst_refuse() RETURNS trigger LANGUAGE plpgsql AS"
                                 " $$ BEGIN IF NEW.YPNM00 = 9 THEN RAISE EXCEPTION '账页写入失败'; END IF;"
                                 " RETURN NEW; END $$"));
        db->admin(QStringLiteral("CREATE TRIGGER tst_refuse BEFORE INSERT ON YK_YPMXZ0"
                                 " FOR EACH ROW EXECUTE FUNCTION tst_refuse()"));
        QVERIFY(confirm(no, 43).contains(QStringLiteral("账页写入失败")));
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {no}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {no}), 0);
        QCOMPARE(storeBase(9), stock);
        // the choice is still there: once the fault is gone it is issued as chosen
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE SYSPID = 43")), 2);
        db->admin(QStringLiteral("DROP TRIGGER tst_refuse ON YK_YPMXZ0"));
        QCOMPARE(confirm(no, 43), QString());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {no}), 2);
    }

    // Drug 11 holds 60 boxes. The choice proposes what there is; an issued quantity
    // typed above it is refused with the system's words and nothing is issued.
    void moreThanTheStoreHolds()
    {
        const QString no = enter(*db, {{1, 5}, {11, 70}});
        choose(no, 44);
        QCOMPARE(number(QStringLiteral("SELECT sum(PCLYSL) FROM YK_YPQLMX_TEMP WHERE SYSPID = 44 AND YPNM00 = 11")),
                 60.0);
        {
            DbTransaction t;
            SpreadRequisitionLine(
                44, 24, no, 11, 70,
                value(QStringLiteral("SELECT YPQLPC FROM YK_YPQLMX WHERE YPQLDH = ? AND YPNM00 = 11"), {no})
                    .toLongLong(),
                His());
            ExecSql(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = 70 WHERE YPQLDH = ? AND YPNM00 = 11"), {no});
            t.commit();
        }
        const QString name =
            value(QStringLiteral("SELECT YPMC00 FROM YK_YPQLMX WHERE YPQLDH = ? AND YPNM00 = 11"), {no}).toString();
        QCOMPARE(confirm(no, 44), name + QStringLiteral("库存不足无法出库"));
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {no}), 0);
        // the quantity typed stands until another is typed: what the store holds
        {
            DbTransaction t;
            ExecSql(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = 60 WHERE YPQLDH = ? AND YPNM00 = 11"), {no});
            t.commit();
        }
        choose(no, 44);
        QCOMPARE(confirm(no, 44), QString());
        QCOMPARE(number(QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLDH = ? AND YPNM00 = 11"), {no}), 60.0);
    }

    // Looking at a requisition while the store holds 60 of the 70 boxes asked writes no
    // issued quantity (the query shows none) and lowers nothing: once 25 more boxes
    // arrive, the 70 asked are issued from both batches.
    void lookingWhileShortLowersNothing()
    {
        const QString no = enter(*db, {{11, 70}});
        choose(no, 46);
        QVERIFY(value(QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}).isNull());
        QCOMPARE(number(QStringLiteral("SELECT sum(PCLYSL) FROM YK_YPQLMX_TEMP WHERE SYSPID = 46")), 60.0);
        QCOMPARE(
            count(QStringLiteral("SELECT count(*) FROM VW_YK_YPQLDCX WHERE YPQLDH = ? AND SFSL00 IS NOT NULL"), {no}),
            0);
        receiveLaterBatches(*db, {{11, 25}});
        choose(no, 46);
        QCOMPARE(confirm(no, 46), QString());
        QCOMPARE(number(QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}), 70.0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {no}), 2);
        QCOMPARE(number(QStringLiteral("SELECT sum(PCKCSL) FROM YK_YPRKMX WHERE YPNM00 = 11 AND PCKCSL > 0")),
                 value(QStringLiteral("SELECT 15 * ZHL000 FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}).toDouble());
    }

    // Drug 11's batch holds 840 tablets (60 boxes of 14). A requisition chosen first by the
    // same workstation takes 2.5 boxes of it, 35 tablets counted in its own line's unit;
    // the next requisition of the drug is offered what is left, in its line's unit. What
    // another workstation chose, or a choice row whose line is gone, leaves the batch whole.
    void anotherRequisitionsChoiceIsNotOfferedAgain_data()
    {
        QTest::addColumn<double>("factor");  // tablets per unit of the second requisition's line
        QTest::addColumn<qint64>("session"); // the workstation that chose the first
        QTest::addColumn<bool>("lineGone");  // the first requisition's line deleted since
        QTest::addColumn<double>("offered"); // the batch's stock on the second's choice row
        QTest::newRow("in tablets") << 1.0 << qint64(47) << false << 805.0;
        QTest::newRow("in boxes") << 14.0 << qint64(47) << false << 57.5;
        QTest::newRow("chosen by another workstation") << 1.0 << qint64(48) << false << 840.0;
        QTest::newRow("its line gone") << 1.0 << qint64(47) << true << 840.0;
    }
    void anotherRequisitionsChoiceIsNotOfferedAgain()
    {
        QFETCH(double, factor);
        QFETCH(qint64, session);
        QFETCH(bool, lineGone);
        QFETCH(double, offered);
        const QString first = enter(*db, {{11, 2.5}});
        choose(first, session);
        if (lineGone)
            db->admin(QStringLiteral("DELETE FROM YK_YPQLMX WHERE YPQLDH = ?"), {first});
        const QString second = enter(*db, {{11, 3}});
        db->admin(QStringLiteral("UPDATE YK_YPQLMX SET ZHL000 = ? WHERE YPQLDH = ?"), {factor, second});
        choose(second, 47);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(PCKCSL::text || ':' || PCLYSL::text, ',') FROM YK_YPQLMX_TEMP"
                                      " WHERE SYSPID = 47 AND YPQLDH = ?"),
                       {second})
                     .toString(),
                 QString::number(offered, 'f', 3) + QStringLiteral(":3.000"));
    }

    // 10 boxes asked and chosen, then the asked quantity changed in the entry before the
    // choice was made again: refused, nothing issued; chosen again, the new quantity goes.
    void aChoiceMadeForAnotherAskedQuantity_data()
    {
        QTest::addColumn<double>("asked");
        QTest::newRow("raised to 50") << 50.0;
        QTest::newRow("lowered to 4.5") << 4.5;
    }
    void aChoiceMadeForAnotherAskedQuantity()
    {
        QFETCH(double, asked);
        const QString no = enter(*db, {{1, 10}});
        choose(no, 47);
        db->admin(QStringLiteral("UPDATE YK_YPQLMX SET QLSL00 = ? WHERE YPQLDH = ?"), {asked, no});
        const QString name = value(QStringLiteral("SELECT YPMC00 FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}).toString();
        QCOMPARE(confirm(no, 47), QStringLiteral("药品\"%1\"的请领数已修改,请刷新后重新确认.").arg(name));
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {no}), 0);
        choose(no, 47);
        QCOMPARE(confirm(no, 47), QString());
        QCOMPARE(number(QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLDH = ?"), {no}), asked);
    }

    // A line asking for nothing or less, or given a negative issued quantity, is refused by
    // name at the issue: nothing is issued, the requisition stays entered.
    void aRequestOfNothingOrLess_data()
    {
        QTest::addColumn<QList<Ask>>("asks");
        QTest::addColumn<QVariant>("typed");  // the issued quantity typed on drug 11's line
        QTest::addColumn<QString>("refusal"); // %1: drug 11's name
        QTest::newRow("half a box less, alone")
            << QList<Ask>{{11, -0.5}} << QVariant() << QStringLiteral("药品\"%1\"的请领数为-0.5,不能出库.");
        QTest::newRow("nothing, beside a real line")
            << QList<Ask>{{1, 2.5}, {11, 0}} << QVariant() << QStringLiteral("药品\"%1\"的请领数为0,不能出库.");
        QTest::newRow("typed below nothing")
            << QList<Ask>{{11, 3}} << QVariant(-1.25) << QStringLiteral("药品\"%1\"的实发数为-1.25,不能出库.");
    }
    void aRequestOfNothingOrLess()
    {
        QFETCH(QList<Ask>, asks);
        QFETCH(QVariant, typed);
        QFETCH(QString, refusal);
        const QString no = enter(*db, asks);
        if (typed.isValid())
            db->admin(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = ? WHERE YPQLDH = ? AND YPNM00 = 11"), {typed, no});
        choose(no, 48);
        const QString name =
            value(QStringLiteral("SELECT YPMC00 FROM YK_YPQLMX WHERE YPQLDH = ? AND YPNM00 = 11"), {no}).toString();
        QCOMPARE(confirm(no, 48), refusal.arg(name.trimmed()));
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {no}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}), 0);
    }

    // A requisition with two faults is refused for the one looked for first, whatever line
    // it is on: a choice row below nothing, then a line asking nothing (or typed below
    // nothing), then an issued quantity typed above the choice, then a choice made for
    // another asked quantity, then a negative price; between two lines of the same fault,
    // the earlier line. The lines are drugs 1, 9 and 22 in that order; nothing is issued.
    void theFirstRefusalWins_data()
    {
        QTest::addColumn<QList<Fault>>("faults");
        QTest::addColumn<int>("named"); // the drug whose line the refusal names
        QTest::addColumn<QString>("refusal");
        QTest::newRow("negative price first, nothing asked last")
            << QList<Fault>{{NegativePrice, 1}, {AsksNothing, 22}} << 22
            << QStringLiteral("药品\"%1\"的请领数为0,不能出库.");
        QTest::newRow("asked changed first, typed above the choice last")
            << QList<Fault>{{AskedChanged, 1}, {TypedAbove, 22}} << 22 << QStringLiteral("%1库存不足无法出库");
        QTest::newRow("negative price first, asked changed last")
            << QList<Fault>{{NegativePrice, 1}, {AskedChanged, 22}} << 22
            << QStringLiteral("药品\"%1\"的请领数已修改,请刷新后重新确认.");
        QTest::newRow("typed above the choice first, typed below nothing last")
            << QList<Fault>{{TypedAbove, 1}, {TypedBelowNothing, 22}} << 22
            << QStringLiteral("药品\"%1\"的实发数为-0.5,不能出库.");
        QTest::newRow("nothing asked first, a choice row below nothing last")
            << QList<Fault>{{AsksNothing, 1}, {NegativeChoice, 22}} << 0 << QStringLiteral("领用数量不能为负!");
        QTest::newRow("asked changed on the last two lines")
            << QList<Fault>{{AskedChanged, 22}, {AskedChanged, 9}} << 9
            << QStringLiteral("药品\"%1\"的请领数已修改,请刷新后重新确认.");
        QTest::newRow("negative prices on the last two lines") << QList<Fault>{{NegativePrice, 22}, {NegativePrice, 9}}
                                                               << 9 << QStringLiteral("药品\"%1\"的购进价不能为负.");
        // asking nothing after the choice also leaves a choice made for another quantity
        QTest::newRow("nothing asked on a chosen line")
            << QList<Fault>{{AsksNothing, 9}} << 9 << QStringLiteral("药品\"%1\"的请领数为0,不能出库.");
    }
    void theFirstRefusalWins()
    {
        QFETCH(QList<Fault>, faults);
        QFETCH(int, named);
        QFETCH(QString, refusal);
        const QString no = enter(*db, {{1, 5}, {9, 4}, {22, 3}});
        choose(no, 49);
        for (const Fault &f : faults) {
            const QVariantList line{no, f.second};
            switch (f.first) {
            case NegativeChoice:
                // the choice's own guard refuses it: written past the guard
                db->admin(QStringLiteral("SET session_replication_role = replica"));
                db->admin(QStringLiteral("UPDATE YK_YPQLMX_TEMP SET PCLYSL = -1 WHERE SYSPID = 49 AND YPQLDH = ?"
                                         " AND YPNM00 = ?"),
                          line);
                db->admin(QStringLiteral("RESET session_replication_role"));
                break;
            case AsksNothing:
                db->admin(QStringLiteral("UPDATE YK_YPQLMX SET QLSL00 = 0 WHERE YPQLDH = ? AND YPNM00 = ?"), line);
                break;
            case TypedBelowNothing:
                db->admin(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = -0.5 WHERE YPQLDH = ? AND YPNM00 = ?"), line);
                break;
            case TypedAbove:
                db->admin(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = QLSL00 + 0.5 WHERE YPQLDH = ? AND YPNM00 = ?"),
                          line);
                break;
            case AskedChanged:
                db->admin(QStringLiteral("UPDATE YK_YPQLMX SET QLSL00 = QLSL00 - 0.5 WHERE YPQLDH = ? AND YPNM00 = ?"),
                          line);
                break;
            case NegativePrice:
                db->admin(QStringLiteral("UPDATE YK_YPQLMX_TEMP SET GJDJ00 = -0.01 WHERE SYSPID = 49 AND YPQLDH = ?"
                                         " AND YPNM00 = ?"),
                          line);
                break;
            }
        }
        const QString name =
            value(QStringLiteral("SELECT YPMC00 FROM YK_YPQLMX WHERE YPQLDH = ? AND YPNM00 = ?"), {no, named})
                .toString();
        QCOMPARE(confirm(no, 49), refusal.contains(QLatin1String("%1")) ? refusal.arg(name.trimmed()) : refusal);
        QCOMPARE(state(no), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {no}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {no}), 0);
    }

    // The ledger rows of an issue carry the date and time the head is issued with. A head
    // entered carrying a date and time already (written by another program) has its
    // batches posted with those, and the head then takes the issue's own.
    void theLedgerRowsCarryTheIssuesDate_data()
    {
        QTest::addColumn<QString>("carried"); // the date and time the entered head carries
        QTest::newRow("entered without one") << QString();
        QTest::newRow("entered carrying one") << QStringLiteral("20240102 07:30:00");
    }
    void theLedgerRowsCarryTheIssuesDate()
    {
        QFETCH(QString, carried);
        const QString no = enter(*db, {{1, 5}, {9, 4}});
        if (!carried.isEmpty())
            db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QRRQ00 = ?, QRSJ00 = ? WHERE YPQLDH = ?"),
                      {carried.left(8), carried.mid(9), no});
        choose(no, 50);
        QCOMPARE(confirm(no, 50), QString());
        const QString issued =
            value(QStringLiteral("SELECT QRRQ00 || ' ' || QRSJ00 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {no}).toString();
        QVERIFY(issued != carried);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(DISTINCT JZRQ00 || ' ' || JZSJ00, ',') FROM YK_YPMXZ0"
                                      " WHERE DJH000 = ? AND JZXZ00 = 'C'"),
                       {no})
                     .toString(),
                 carried.isEmpty() ? issued : carried);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {no}), 2);
    }

    void sendingBackOnlyAnEnteredRequisition()
    {
        const QString entered = enter(*db, {{1, 2}});
        const QString issued = enter(*db, {{1, 3}});
        choose(issued, 45);
        QCOMPARE(confirm(issued, 45), QString());
        {
            DbTransaction t;
            SendBackRequisition(entered, His());
            t.commit();
        }
        QCOMPARE(state(entered), QStringLiteral("3"));
        try {
            DbTransaction t;
            SendBackRequisition(issued, His());
            QFAIL("an issued requisition was sent back");
        } catch (const StateConflictError &e) {
            QCOMPARE(e.message(), QStringLiteral("出库单%1已经确认出库,不能重复出库.").arg(issued));
        }
        QCOMPARE(state(issued), QStringLiteral("1"));
    }

    // The receiver who signed is written with the issue, and only with it: a document
    // issued before keeps the receiver it was issued to.
    void theReceiverGoesWithTheIssue()
    {
        const QString no = enter(*db, {{1, 5}});
        choose(no, 48);
        try {
            DbTransaction t;
            ConfirmRequisition(no, 48, 1002, His(), 1003);
            t.commit();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const QString receiver = QStringLiteral("SELECT LYRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?");
        QCOMPARE(value(receiver, {no}).toInt(), 1003);
        try {
            DbTransaction t;
            ConfirmRequisition(no, 48, 1002, His(), 1004);
            QFAIL("issued twice");
        } catch (const StateConflictError &) {
        }
        QCOMPARE(value(receiver, {no}).toInt(), 1003);
    }

    // Only an entered requisition is confirmed: one that is not there, or was sent back
    // meanwhile at another workstation, is a state conflict in the screen's words, and
    // neither the receiver named nor any stock is written.
    void onlyAnEnteredRequisitionIsConfirmed_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("words");
        QTest::newRow("not there") << true << QStringLiteral("该申领单不存在！");
        QTest::newRow("sent back") << false << QStringLiteral("出库单%1已经确认出库,不能重复出库.");
    }
    void onlyAnEnteredRequisitionIsConfirmed()
    {
        QFETCH(bool, gone);
        QFETCH(QString, words);
        const QString entered = enter(*db, {{1, 5}});
        choose(entered, 49);
        if (!gone) {
            DbTransaction t;
            SendBackRequisition(entered, His());
            t.commit();
        }
        const QString no = gone ? QStringLiteral("209912999999") : entered;
        const QString receiver = QStringLiteral("SELECT count(*) FROM YK_YPQLD0 WHERE YPQLDH = ? AND LYRBH0 = 1004");
        try {
            DbTransaction t;
            ConfirmRequisition(no, 49, 1002, His(), 1004);
            QFAIL("confirmed");
        } catch (const StateConflictError &e) {
            QCOMPARE(e.message(), gone ? words : words.arg(no));
        }
        QCOMPARE(count(receiver, {entered}), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPCKMX WHERE YPQLDH = ?"), {entered}), 0);
        QCOMPARE(state(entered), gone ? QStringLiteral("0") : QStringLiteral("3"));
    }

    // A line chosen batch by batch issues what its batches give (2.5 of the 5 boxes
    // asked); a quantity emptied on another line stores none. Once the document is
    // issued elsewhere, a choice made on a stale screen changes no line.
    void theChoiceIsWrittenOnlyWhileEntered()
    {
        const QString no = enter(*db, {{1, 5}, {9, 4}});
        choose(no, 49);
        const QString lines = QStringLiteral("SELECT YPQLPC FROM YK_YPQLMX WHERE YPQLDH = ? ORDER BY YPNM00");
        const qint64 first = value(lines, {no}).toLongLong();
        const qint64 second = value(lines + QStringLiteral(" DESC"), {no}).toLongLong();
        const QString batchesOf = QStringLiteral("SELECT RKPC00 FROM YK_YPQLMX_TEMP WHERE SYSPID = 49 AND YPQLPC = ?");
        QList<IssueBatchTaken> taken;
        QSqlQuery q = His().exec(batchesOf, {first});
        while (q.next())
            taken << IssueBatchTaken{q.value(0), taken.isEmpty() ? 2.5 : 0.0, QVariant()};
        QVERIFY(!taken.isEmpty());
        const auto apply = [&](double firstBatch) {
            taken[0].taken = firstBatch;
            DbTransaction t;
            ApplyRequisitionBatchChoice(no, first, taken, true, {{second, QVariant()}}, 49, His());
            t.commit();
        };
        apply(2.5);
        const QString issued = QStringLiteral("SELECT SFSL00 FROM YK_YPQLMX WHERE YPQLPC = ?");
        QCOMPARE(number(issued, {first}), 2.5);
        QVERIFY(value(issued, {second}).isNull());
        db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00 = '1' WHERE YPQLDH = ?"), {no});
        db->admin(QStringLiteral("UPDATE YK_YPQLMX SET SFSL00 = 4 WHERE YPQLPC = ?"), {second});
        apply(1);
        QCOMPARE(number(issued, {first}), 2.5);
        QCOMPARE(number(issued, {second}), 4.0);
    }

    // A long requisition's batch choice takes the statistics of the choice rows only when
    // their lock comes within a moment: held by maintenance (a VACUUM takes the same lock)
    // or by another workstation's long choice whose transaction stays open, the choice is
    // made without waiting for it to end, the same as ever. The statement timeout makes a
    // wait fail instead of hang.
    void aLongChoiceWaitsForNoOneElse_data()
    {
        QTest::addColumn<bool>("anotherChoice");
        QTest::newRow("maintenance") << false;
        QTest::newRow("another workstation's choice") << true;
    }
    void aLongChoiceWaitsForNoOneElse()
    {
        QFETCH(bool, anotherChoice);
        // 200 lines, half a box each of four drugs, so that the choice takes statistics
        QList<Ask> asks;
        for (int i = 0; i < 50; ++i)
            asks << Ask{1, 0.5} << Ask{9, 0.5} << Ask{11, 0.5} << Ask{22, 0.5};
        const QString mine = enter(*db, asks);
        const QString other = enter(*db, asks, 32);
        const QString name = QStringLiteral("holder");
        {
            QSqlDatabase c = OpenConnection(name, db->serverName(), TestDb::mainRole(), TestDb::mainPassword());
            SqlSession s(name);
            {
                DbTransaction held(s);
                if (anotherChoice)
                    ChooseRequisitionBatches(61, 24, other, s);
                else
                    s.exec(QStringLiteral("LOCK TABLE YK_YPQLMX_TEMP IN SHARE UPDATE EXCLUSIVE MODE"));
                ExecSql(QStringLiteral("SET statement_timeout = 5000"));
                QString refused;
                try {
                    choose(mine, 60);
                } catch (const DbError &e) {
                    refused = e.message() + QLatin1Char(' ') + e.detail();
                }
                ExecSql(QStringLiteral("RESET statement_timeout"));
                QVERIFY2(refused.isEmpty(), qPrintable(refused));
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT YPQLPC) FROM YK_YPQLMX_TEMP WHERE SYSPID = 60"
                                      " AND YPQLDH = ? AND PCLYSL > 0"),
                       {mine}),
                 200);
        QCOMPARE(confirm(mine, 60), QString());
        QCOMPARE(number(QStringLiteral("SELECT sum(CKSL00) FROM YK_YPCKMX WHERE YPQLDH = ?"), {mine}), 100.0);
    }

    // A long choice that went on without the statistics of its rows (their lock held by
    // maintenance longer than a moment) has its issue take them first, so that the issue
    // is not planned by statistics that know nothing of its document.
    void theIssueTakesTheStatisticsItsChoiceWentWithout()
    {
        QList<Ask> asks;
        for (int i = 0; i < 50; ++i)
            asks << Ask{1, 0.5} << Ask{9, 0.5} << Ask{11, 0.5} << Ask{22, 0.5};
        const QString mine = enter(*db, asks);
        const QString known = QStringLiteral("SELECT count(*) FROM pg_stats WHERE tablename = 'yk_ypqlmx_temp'"
                                             " AND attname = 'ypqldh' AND ? = ANY (most_common_vals::text::text[])");
        const QString name = QStringLiteral("holder");
        {
            QSqlDatabase c = OpenConnection(name, db->serverName(), TestDb::mainRole(), TestDb::mainPassword());
            SqlSession s(name);
            {
                DbTransaction held(s);
                s.exec(QStringLiteral("LOCK TABLE YK_YPQLMX_TEMP IN SHARE UPDATE EXCLUSIVE MODE"));
                choose(mine, 60);
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(count(known, {mine}), 0);
        QCOMPARE(confirm(mine, 60), QString());
        QCOMPARE(count(known, {mine}), 1);
        QCOMPARE(number(QStringLiteral("SELECT sum(CKSL00) FROM YK_YPCKMX WHERE YPQLDH = ?"), {mine}), 100.0);
    }

    // The rows an issue leaves behind are cleared by vacuum, or the table would grow with
    // every issue; and the maintenance the server does on the table by itself never
    // replaces the statistics a long choice took with those of the table it finds, emptied
    // by the issue. Autovacuum is left on for the table but its analyze threshold is out of
    // reach, so its only visit is a vacuum: the test runs that vacuum itself.
    void maintenanceClearsIssuedChoicesAndKeepsTheirStatistics()
    {
        QList<Ask> asks;
        for (int i = 0; i < 50; ++i)
            asks << Ask{1, 0.5} << Ask{9, 0.5} << Ask{11, 0.5} << Ask{22, 0.5};
        const QString mine = enter(*db, asks);
        choose(mine, 60);
        QCOMPARE(confirm(mine, 60), QString());
        const QString known = QStringLiteral("SELECT count(*) FROM pg_stats WHERE tablename = 'yk_ypqlmx_temp'"
                                             " AND attname = 'ypqldh' AND ? = ANY (most_common_vals::text::text[])");
        QCOMPARE(count(known, {mine}), 1);
        const QString option = QStringLiteral("SELECT option_value FROM pg_class, pg_options_to_table(reloptions)"
                                              " WHERE oid = 'yk_ypqlmx_temp'::regclass AND option_name = ?");
        QCOMPARE(value(option, {QStringLiteral("autovacuum_enabled")}), QVariant());
        QCOMPARE(value(option, {QStringLiteral("autovacuum_analyze_threshold")}).toString(),
                 QStringLiteral("2147483647"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPQLMX_TEMP WHERE YPQLDH = ?"), {mine}), 0);
        // The issue's own session counts the rows it deleted before the vacuum reports.
        ExecSql(QStringLiteral("SELECT pg_stat_force_next_flush()"));
        {
            QSqlDatabase maintenance = db->openWorkstation(QStringLiteral("maintenance"));
            QSqlQuery vacuum(maintenance);
            QVERIFY2(vacuum.exec(QStringLiteral("VACUUM YK_YPQLMX_TEMP")), qPrintable(vacuum.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maintenance"));
        const QString figure =
            QStringLiteral("SELECT %1 FROM pg_stat_user_tables WHERE relid = 'yk_ypqlmx_temp'::regclass");
        QCOMPARE(count(figure.arg(QStringLiteral("vacuum_count"))), 1);
        QCOMPARE(count(figure.arg(QStringLiteral("n_dead_tup"))), 0);
        QCOMPARE(count(known, {mine}), 1);
    }

    // The audit marks the heads and their issue ledger rows, never the rows of the
    // counterpart 77777; a second audit of a document is refused and keeps nothing.
    void aRequisitionIsAuditedOnce()
    {
        const QString first = enter(*db, {{1, 2}});
        const QString second = enter(*db, {{9, 3}});
        for (const QString &no : {first, second}) {
            choose(no, 46);
            QCOMPARE(confirm(no, 46), QString());
        }
        db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET CRBMBH = 77777 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {second});
        {
            DbTransaction t;
            AuditRequisitions({first}, 1002, {QStringLiteral("20240301"), QStringLiteral("10:11:12")}, His());
            t.commit();
        }
        QCOMPARE(value(QStringLiteral("SELECT SFSH00 || SHRQ00 || SHSJ00 || SHRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"),
                       {first})
                     .toString(),
                 QStringLiteral("Y2024030110:11:121002"));
        QCOMPARE(
            value(QStringLiteral("SELECT SFSH00 || SHRQ00 || SHSJ00 FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"),
                  {first})
                .toString(),
            QStringLiteral("Y2024030110:11:12"));
        // the first is skipped and named, the second audited
        {
            DbTransaction t;
            QCOMPARE(AuditRequisitions({second, first}, 1003, {QStringLiteral("20240302"), QStringLiteral("09:00:00")},
                                       His()),
                     QStringList{first});
            t.commit();
        }
        QCOMPARE(value(QStringLiteral("SELECT SFSH00 || SHRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {second}).toString(),
                 QStringLiteral("Y1003"));
        // nothing left to audit: refused
        try {
            DbTransaction t;
            AuditRequisitions({second}, 1003, {QStringLiteral("20240302"), QStringLiteral("09:00:00")}, His());
            QFAIL("audited twice");
        } catch (const StateConflictError &e) {
            QCOMPARE(e.message(), QStringLiteral("出库单%1已审核,不能重复审核.").arg(second));
        }
        QCOMPARE(value(QStringLiteral("SELECT SFSH00 FROM YK_YPMXZ0 WHERE DJH000 = ? AND JZXZ00 = 'C'"), {second})
                     .toString(),
                 QStringLiteral("N"));
        QCOMPARE(value(QStringLiteral("SELECT SHRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {first}).toInt(), 1002);
    }
};

QTEST_GUILESS_MAIN(TestRequisitionIssue)
#include "tst_requisitionissue.moc"
