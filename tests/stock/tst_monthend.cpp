// The month-end carry-forward: the report rows, carry rows and marks it writes
// agree with the ledger and the stock to the cent, the cancel undoes exactly them,
// and two workstations (carrying, or posting while the other carries) leave one
// carry-forward with every document in exactly one period.
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "progressrecorder.h"
#include "queries/accountingledger.h"
#include "queries/ledgerstatistics.h"
#include "queries/yk_jccybnew.h"
#include "screenfixture.h"
#include "stock/monthend.h"
#include "stock/monthendaction.h"
#include "stockfixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <tuple>

namespace {

const int Store = 24;

// Runs work on a connection of its own, opened and closed in the calling thread;
// the error it met, if any.
QString onWorkstation(const QString &name, const QString &server, const std::function<void(SqlSession &)> &work)
{
    QString error;
    {
        QSqlDatabase c = OpenConnection(name, server, TestDb::mainRole(), TestDb::mainPassword());
        SqlSession s(name);
        try {
            DbTransaction t(s);
            work(s);
            t.commit();
        } catch (const DbError &e) {
            error = e.message();
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

struct Joined {
    std::thread thread;
    ~Joined()
    {
        if (thread.joinable())
            thread.join();
    }
};

// Retail and purchase amounts of the four drug classes, to the cent.
struct ClassAmounts {
    std::array<qint64, 8> cents{}; // retail, purchase of class "0", then "1", "2", "3"
    void add(const QString &drugClass, const QVariant &retail, const QVariant &purchase, int sign = 1)
    {
        const int c = drugClass.trimmed().toInt();
        cents[2 * c] += sign * qRound64(retail.toDouble() * 100);
        cents[2 * c + 1] += sign * qRound64(purchase.toDouble() * 100);
    }
    ClassAmounts plus(const ClassAmounts &other, int sign = 1) const
    {
        ClassAmounts sum = *this;
        for (std::size_t i = 0; i < cents.size(); ++i)
            sum.cents[i] += sign * other.cents[i];
        return sum;
    }
    // "class:retail/purchase" of each class
    QString text() const
    {
        QStringList parts;
        for (int c = 0; c < 4; ++c)
            parts << QStringLiteral("%1:%2/%3")
                         .arg(c)
                         .arg(double(cents[2 * c]) / 100, 0, 'f', 2)
                         .arg(double(cents[2 * c + 1]) / 100, 0, 'f', 2);
        return parts.join(QLatin1Char(' '));
    }
};

// A row's class amounts under the report's and the statistics' column names (XYLSJE, XYGJJE, ...).
ClassAmounts RowAmounts(YkQuery *q, int row)
{
    ClassAmounts a;
    const QStringList prefixes{QStringLiteral("XY"), QStringLiteral("CY"), QStringLiteral("ZY"), QStringLiteral("YX")};
    for (int c = 0; c < prefixes.size(); ++c)
        a.add(QString::number(c), q->Value(row, prefixes.at(c) + QStringLiteral("LSJE")),
              q->Value(row, prefixes.at(c) + QStringLiteral("GJJE")));
    return a;
}

// A month's opening, receipts, issues and closing.
struct MonthBooks {
    ClassAmounts opening, receipts, issues, closing;
};

} // namespace

class TestMonthEnd : public QObject
{
    Q_OBJECT
    StockFixture f;

    QString text(const QString &sql, const QVariantList &params = {})
    {
        return f.db->adminValue(sql, params).toString();
    }
    int count(const QString &sql, const QVariantList &params = {}) { return f.db->adminValue(sql, params).toInt(); }

    // A receipt of one line at its own prices, in the drug's stock unit (boxes), confirmed
    // and audited on the date, or only entered.
    void receive(const QString &no, const QString &date, int drug, const QString &qty, const QString &purchase,
                 const QString &retail, bool confirm = true)
    {
        const QString type = QStringLiteral("01");
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH,"
                                   " ZKJE00, LBBH00, JHRQ00, JHSJ00, YSRY00) VALUES (?, 24, 1002, 1003, 10101, ?,"
                                   " '01', 0, '0', ?, '09:00:00', 1002)"),
                    {no, type, date});
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                   " FPGJDJ, KL0000, LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ, JHRQ00)"
                                   " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?::numeric, ?::numeric, 1,"
                                   " ?::numeric, PFJ000, 0, ?, '20291231', ? FROM BM_YD0000 WHERE YPNM00 = ?"),
                    {no, qty, purchase, retail, no, date, drug});
        if (confirm)
            f.db->admin(
                QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y', QRRQ00 = ?, QRSJ00 = '10:00:00',"
                               " QRRBH0 = 1002, SHRQ00 = ?, SHSJ00 = '10:00:00' WHERE RKDH00 = ?"),
                {date, date, no});
    }

    // An issue from the drug's batch of a receipt, of a quantity in the base unit (factor 1)
    // or in boxes; a negative quantity returns stock into the batch. Audited on the day
    // given (by default the day it is issued); an empty day leaves it unaudited.
    void issue(const QString &no, const QString &date, const QString &receipt, int drug, const QString &qty,
               bool baseUnit, const QString &audited = QStringLiteral("="))
    {
        f.db->admin(
            QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00,"
                           " QLZT00, QRRQ00, QRSJ00, QRRBH0) VALUES (?, 24, 31, 1002, '05', ?, '11:00:00', '1', ?,"
                           " '11:00:00', 1002)"),
            {no, date, date});
        f.db->admin(QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00,"
                                   " ZHL000, CKSL00, GJDJ00, PFDJ00, LSDJ00, CXBZ00)"
                                   " SELECT ?, NULL, m.YPRKPC, m.YPNM00, m.YPMC00, m.YPGG00,"
                                   " CASE WHEN ? THEN d.JLDW00 ELSE m.RKDW00 END, CASE WHEN ? THEN 1 ELSE m.ZHL000 END,"
                                   " ?::numeric,"
                                   " CASE WHEN ? THEN round(m.GJDJ00 / m.ZHL000, 4) ELSE m.GJDJ00 END, m.PFDJ00,"
                                   " CASE WHEN ? THEN round(m.LSDJ00 / m.ZHL000, 4) ELSE m.LSDJ00 END, 'Z'"
                                   " FROM YK_YPRKMX m JOIN BM_YD0000 d ON d.YPNM00 = m.YPNM00"
                                   " WHERE m.RKDH00 = ? AND m.YPNM00 = ?"),
                    {no, baseUnit, baseUnit, qty, baseUnit, baseUnit, receipt, drug});
        if (!audited.isEmpty())
            auditIssue(no, audited == QLatin1String("=") ? date : audited);
    }

    // The audit of an issue as the audit screens write it: the head and its "C" ledger rows.
    void auditIssue(const QString &no, const QString &day)
    {
        f.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET SFSH00 = 'Y', SHRQ00 = ?, SHSJ00 = '12:00:00',"
                                   " SHRBH0 = '1002' WHERE YPQLDH = ?"),
                    {day, no});
        f.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00 = 'Y', SHRQ00 = ?, SHSJ00 = '12:00:00'"
                                   " WHERE DJH000 = ? AND JZXZ00 = 'C' AND SFSH00 = 'N'"),
                    {day, no});
    }

    // January: two batches of drug 1 (24 a box) at different prices, drug 27 (class "1")
    // in half boxes; 100 tablets issued, half a box returned.
    void january()
    {
        receive(QStringLiteral("ME01"), QStringLiteral("20250105"), 1, QStringLiteral("10"), QStringLiteral("8.5"),
                QStringLiteral("9.78"));
        receive(QStringLiteral("ME02"), QStringLiteral("20250106"), 1, QStringLiteral("3.5"), QStringLiteral("8.3333"),
                QStringLiteral("9.7777"));
        receive(QStringLiteral("ME03"), QStringLiteral("20250107"), 27, QStringLiteral("7.5"), QStringLiteral("12.01"),
                QStringLiteral("13.815"));
        issue(QStringLiteral("MC01"), QStringLiteral("20250110"), QStringLiteral("ME01"), 1, QStringLiteral("100"),
              true);
        issue(QStringLiteral("MC02"), QStringLiteral("20250111"), QStringLiteral("ME02"), 1, QStringLiteral("1.5"),
              false);
        issue(QStringLiteral("MC03"), QStringLiteral("20250112"), QStringLiteral("ME02"), 1, QStringLiteral("-0.5"),
              false);
        issue(QStringLiteral("MC04"), QStringLiteral("20250113"), QStringLiteral("ME03"), 27, QStringLiteral("2.5"),
              false);
    }

    // February: another batch of drug 27 and 7 tablets of drug 1.
    void february()
    {
        receive(QStringLiteral("ME04"), QStringLiteral("20250203"), 27, QStringLiteral("0.5"), QStringLiteral("11.99"),
                QStringLiteral("13.79"));
        issue(QStringLiteral("MC05"), QStringLiteral("20250204"), QStringLiteral("ME01"), 1, QStringLiteral("7"), true);
    }

    void carryMonth(const QString &date, const QString &time)
    {
        DbTransaction t;
        His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, ?, ?)"), {date, time});
        His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, ?, ?)"), {date, time});
        t.commit();
    }

    QString cancelMonth(const QString &month)
    {
        try {
            DbTransaction t;
            CancelMonthCarry(Store, month, His());
            t.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }

    // What a carry-forward at the moment and the books disagree on, empty when they agree:
    // per class opening + receipts - issues = closing; the closing per class and each
    // drug's carry row equal the stock (when atStock); each drug's carry row equals the
    // previous one plus the movements it took in, in base quantity and both values.
    QString carryFaults(const QString &moment, bool atStock = true)
    {
        const QString d = moment.left(8), t = moment.mid(8);
        QStringList faults;
        faults << text(
            QStringLiteral("SELECT string_agg(class, ',') FROM (SELECT v.class,"
                           " sum(CASE j.XMBH00 WHEN '98' THEN -v.r WHEN '99' THEN -v.r ELSE v.r END) r,"
                           " sum(CASE j.XMBH00 WHEN '98' THEN -v.p WHEN '99' THEN -v.p ELSE v.p END) p"
                           " FROM YK_JXCYB0 j CROSS JOIN LATERAL (VALUES ('0', XYLSJE, XYGJJE), ('1', CYLSJE, CYGJJE),"
                           " ('2', ZYLSJE, ZYGJJE), ('3', YXLSJE, YXGJJE)) v (class, r, p)"
                           " WHERE YKBMBH = 24 AND JZRQ00 = ? AND JZSJ00 = ? AND XMBH00 IN ('00', '97', '98', '99')"
                           " GROUP BY v.class) x WHERE r <> 0 OR p <> 0"),
            {d, t});
        if (atStock) {
            faults << text(
                QStringLiteral("SELECT string_agg(concat('stock ', k.YPNM00), ',') FROM YK_YPKCXX k"
                               " FULL JOIN (SELECT * FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND JZRQ00 = ? AND JZSJ00 = ?"
                               " AND SFSH00 = 'J') z ON z.YPNM00 = k.YPNM00 AND k.YKBMBH = 24"
                               " WHERE COALESCE(k.YKBMBH, 24) = 24 AND (COALESCE(z.ZYJCSL, 0) <> COALESCE(k.JLKCSL, 0)"
                               " OR COALESCE(z.ZYJCJE, 0) <> COALESCE(k.KCJE00, 0)"
                               " OR COALESCE(z.ZYGJJE, 0) <> COALESCE(k.KCGJJE, 0))"),
                {d, t});
            faults << text(
                QStringLiteral("SELECT string_agg(concat('closing ', c.class), ',')"
                               " FROM (SELECT d.LBBH00 class, sum(k.KCJE00) r, sum(k.KCGJJE) p FROM YK_YPKCXX k"
                               " JOIN BM_YD0000 d ON d.YPNM00 = k.YPNM00 WHERE k.YKBMBH = 24 GROUP BY d.LBBH00) c"
                               " JOIN (SELECT * FROM YK_JXCYB0 WHERE YKBMBH = 24 AND JZRQ00 = ? AND JZSJ00 = ?"
                               " AND XMBH00 = '99') j ON true"
                               " WHERE (c.class = '0' AND (j.XYLSJE <> c.r OR j.XYGJJE <> c.p))"
                               " OR (c.class = '1' AND (j.CYLSJE <> c.r OR j.CYGJJE <> c.p))"
                               " OR (c.class = '2' AND (j.ZYLSJE <> c.r OR j.ZYGJJE <> c.p))"
                               " OR (c.class = '3' AND (j.YXLSJE <> c.r OR j.YXGJJE <> c.p))"),
                {d, t});
        }
        faults << text(
            QStringLiteral(
                "WITH prev AS (SELECT max(JZRQ00 || JZSJ00) m FROM YK_JXCYB0 WHERE YKBMBH = 24"
                "   AND JZRQ00 || JZSJ00 < ?),"
                " opening AS (SELECT z.YPNM00, z.ZYJCSL q, z.ZYJCJE r, z.ZYGJJE p FROM YK_YPMXZ0 z, prev"
                "   WHERE z.YKBMBH = 24 AND z.SFSH00 = 'J' AND z.SFJZ00 = 'Y' AND z.JZRQ00 || z.JZSJ00 = prev.m),"
                " moved AS (SELECT YPNM00,"
                "   sum(round(COALESCE(SLSL00, 0) * ZHL000, 3) - round(COALESCE(FCSL00, 0) * ZHL000, 3)) q,"
                "   sum(COALESCE(SLJE00, 0) - COALESCE(FCJE00, 0)) r, sum(COALESCE(GJSLJE, 0) - COALESCE(GJFCJE, 0)) p"
                "   FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND SFSH00 <> 'J' AND YJZRQ0 = ? AND YJZSJ0 = ?"
                "   GROUP BY YPNM00),"
                " closing AS (SELECT YPNM00, ZYJCSL q, ZYJCJE r, ZYGJJE p FROM YK_YPMXZ0"
                "   WHERE YKBMBH = 24 AND SFSH00 = 'J' AND JZRQ00 = ? AND JZSJ00 = ?)"
                " SELECT string_agg(concat('drug ', COALESCE(c.YPNM00, o.YPNM00, m.YPNM00)), ',')"
                " FROM closing c FULL JOIN opening o ON o.YPNM00 = c.YPNM00"
                " FULL JOIN moved m ON m.YPNM00 = COALESCE(c.YPNM00, o.YPNM00)"
                " WHERE COALESCE(o.q, 0) + COALESCE(m.q, 0) <> COALESCE(c.q, 0)"
                "    OR COALESCE(o.r, 0) + COALESCE(m.r, 0) <> COALESCE(c.r, 0)"
                "    OR COALESCE(o.p, 0) + COALESCE(m.p, 0) <> COALESCE(c.p, 0)"),
            {moment, d, t, d, t});
        faults.removeAll(QString());
        return faults.join(QLatin1Char(';'));
    }

    // The report rows of the month, row by row, as text.
    QString report(const QString &month)
    {
        return text(QStringLiteral("SELECT string_agg(concat_ws('|', XH0000, XMBH00, XMMC00, XYLSJE, XYGJJE, CYLSJE,"
                                   " CYGJJE, ZYLSJE, ZYGJJE, YXLSJE, YXGJJE), E'\\n' ORDER BY XH0000, XMBH00)"
                                   " FROM YK_JXCYB0 WHERE YKBMBH = 24 AND JZYF00 = ?"),
                    {month});
    }

    // Every ledger row of the store with its marks, and its carry rows by drug and moment.
    QString ledgerMarks()
    {
        return text(QStringLiteral("SELECT string_agg(concat_ws('|', k, SFSH00, SFJZ00, YJZRQ0, YJZSJ0, ZYJCSL, ZYJCJE,"
                                   " ZYGJJE), ',' ORDER BY k) FROM (SELECT *, CASE WHEN SFSH00 = 'J'"
                                   " THEN concat('carry ', JZRQ00, JZSJ00, ' ', lpad(YPNM00::text, 9))"
                                   " ELSE lpad(MXZLSH::text, 12) END k FROM YK_YPMXZ0 WHERE YKBMBH = 24) z"));
    }

    // A month's report as the monthly report screen shows it, and what its drill-down from
    // the receipts' and the issues' totals shows (the statistics' totals row).
    void readReport(const QString &month, MonthBooks &report, MonthBooks &drilled)
    {
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd")));
        screen->BtnRefreshClick();
        YkQuery *q = screen->Query;
        QVERIFY(q->RecordCount() > 0);
        for (int r = 0; r < q->RecordCount(); ++r) {
            const QString item = q->Value(r, QStringLiteral("XMBH00")).toString().trimmed();
            const int group = q->Value(r, QStringLiteral("XH0000")).toInt();
            if (item == QLatin1String("00"))
                report.opening = RowAmounts(q, r);
            else if (item == QLatin1String("99"))
                report.closing = RowAmounts(q, r);
            if (group != 2 && group != 4)
                continue;
            (group == 2 ? report.receipts : report.issues) = RowAmounts(q, r);
            q->SetRecNo(r);
            screen->DBGridEh1DblClick();
            std::unique_ptr<TfrmLedgerStatistics> statistics;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *found = qobject_cast<TfrmLedgerStatistics *>(w))
                    statistics.reset(found);
            QVERIFY(statistics);
            YkQuery *s = statistics->Query;
            for (int t = 0; t < s->RecordCount(); ++t)
                if (s->Value(t, QStringLiteral("CRBMBH")).toInt() == 9999999)
                    (group == 2 ? drilled.receipts : drilled.issues) = RowAmounts(s, t);
        }
    }

    // A month on the accounting ledger's pages of the store's drugs: its receipts and
    // issues, its opening the carry rows on the pages stamped before the month's first day
    // (at the store's first carried month, the balance of what the pages show before it),
    // and its closing what the pages add up to.
    MonthBooks ledgerPages(const QString &month, bool firstMonth)
    {
        const QString start = month + QStringLiteral("01");
        const QString end = text(QStringLiteral("SELECT YK_MONTH_END(?)"), {month});
        QList<int> drugs;
        QHash<int, QString> classes;
        const QString listed = text(QStringLiteral("SELECT string_agg(DISTINCT concat(z.YPNM00, ':', d.LBBH00), ',')"
                                                   " FROM YK_YPMXZ0 z JOIN BM_YD0000 d ON d.YPNM00 = z.YPNM00"
                                                   " WHERE z.YKBMBH = 24"));
        for (const QString &drug : listed.split(QLatin1Char(','))) {
            drugs << drug.section(QLatin1Char(':'), 0, 0).toInt();
            classes.insert(drugs.last(), drug.section(QLatin1Char(':'), 1));
        }
        MonthBooks b;
        auto read = [&](const QString &from, const QString &to, const std::function<void(QSqlQuery &)> &each) {
            const AccountingStatement page = AccountingLedgerPages(Store, drugs, from, to);
            QSqlQuery q = His().exec(page.lines.join(QLatin1Char(' ')), page.params);
            while (q.next())
                each(q);
        };
        auto moved = [&](QSqlQuery &q, ClassAmounts &receipts, ClassAmounts &issues) {
            const QString drugClass = classes.value(q.value(QStringLiteral("YPNM00")).toInt());
            if (q.value(QStringLiteral("JZXZ00")).toString() == QLatin1String("R"))
                receipts.add(drugClass, q.value(QStringLiteral("SLJE00")), q.value(QStringLiteral("SLJZJE")));
            else
                issues.add(drugClass, q.value(QStringLiteral("FCJE00")), q.value(QStringLiteral("FCJJJE")));
        };
        read(start, end, [&](QSqlQuery &q) {
            if (q.value(QStringLiteral("SFSH00")).toString() != QLatin1String("J"))
                moved(q, b.receipts, b.issues);
            else if (q.value(QStringLiteral("SHRQ00")).toString() < start)
                b.opening.add(classes.value(q.value(QStringLiteral("YPNM00")).toInt()),
                              q.value(QStringLiteral("JCJE00")), q.value(QStringLiteral("JCGJJE")));
        });
        if (firstMonth) {
            ClassAmounts in, out;
            read(QStringLiteral("19000101"),
                 QDate::fromString(start, QStringLiteral("yyyyMMdd")).addDays(-1).toString(QStringLiteral("yyyyMMdd")),
                 [&](QSqlQuery &q) {
                     if (q.value(QStringLiteral("SFSH00")).toString() != QLatin1String("J"))
                         moved(q, in, out);
                 });
            b.opening = in.plus(out, -1);
        }
        b.closing = b.opening.plus(b.receipts).plus(b.issues, -1);
        return b;
    }

    // The months carried, each document's month ("DJH000:month"), and per month: the report
    // equals its drill-down and the ledger's pages, and opens with the month before's closing.
    void checkMonths(const QString &months, const QString &landed)
    {
        QCOMPARE(text(QStringLiteral("SELECT string_agg(DISTINCT JZYF00, ',') FROM YK_JXCYB0 WHERE YKBMBH = 24")),
                 months);
        QCOMPARE(text(QStringLiteral("SELECT string_agg(concat(z.DJH000, ':', j.JZYF00), ',' ORDER BY z.DJH000)"
                                     " FROM (SELECT DISTINCT DJH000, YJZRQ0, YJZSJ0 FROM YK_YPMXZ0"
                                     "       WHERE YKBMBH = 24 AND SFSH00 <> 'J' AND DJH000 LIKE 'M%') z"
                                     " LEFT JOIN (SELECT DISTINCT JZYF00, JZRQ00, JZSJ00 FROM YK_JXCYB0) j"
                                     " ON j.JZRQ00 = z.YJZRQ0 AND j.JZSJ00 = z.YJZSJ0")),
                 landed);
        ClassAmounts closing; // the month before's
        const QStringList carried = months.split(QLatin1Char(','));
        for (const QString &month : carried) {
            MonthBooks report, drilled;
            readReport(month, report, drilled);
            if (QTest::currentTestFailed())
                return;
            const MonthBooks page = ledgerPages(month, month == carried.first());
            const auto is = [&](const char *what, const ClassAmounts &a) {
                return month + QLatin1Char(' ') + QLatin1String(what) + QLatin1Char(' ') + a.text();
            };
            QCOMPARE(is("receipts", drilled.receipts), is("receipts", report.receipts));
            QCOMPARE(is("issues", drilled.issues), is("issues", report.issues));
            QCOMPARE(is("receipts", page.receipts), is("receipts", report.receipts));
            QCOMPARE(is("issues", page.issues), is("issues", report.issues));
            QCOMPARE(is("opening", page.opening), is("opening", report.opening));
            QCOMPARE(is("closing", page.closing), is("closing", report.closing));
            if (month != carried.first())
                QCOMPARE(is("opening", report.opening), is("opening", closing));
            closing = report.closing;
            QCOMPARE(carryFaults(text(QStringLiteral("SELECT max(JZRQ00 || JZSJ00) FROM YK_JXCYB0"
                                                     " WHERE YKBMBH = 24 AND JZYF00 = ?"),
                                      {month}),
                                 false),
                     QString());
        }
        QCOMPARE(f.prompter->texts(), QStringList());
    }

    // Waits until the backend waits for a lock another transaction holds.
    bool waitsForALock(const std::atomic<int> &pid, const std::atomic<bool> &finished)
    {
        for (int i = 0; i < 2000 && !finished; ++i) {
            if (pid > 0 && count(QStringLiteral("SELECT count(*) FROM pg_stat_activity"
                                                " WHERE pid = ? AND wait_event_type = 'Lock'"),
                                 {pid.load()}) == 1)
                return true;
            QTest::qWait(5);
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        SessionDeptId = Store;
    }
    void cleanup() { f.finish(); }

    // Two months carried one after the other: each report balances class by class to the
    // cent, each drug's carry row is the one before plus the rows it took in, the second
    // month opens with the first's closing, and every audited row of the months is taken in
    // once.
    void monthsBalance()
    {
        january();
        // the store's first carry-forward, on the morning of 1 February, carries January
        carryMonth(QStringLiteral("20250201"), QStringLiteral("07:00:00"));
        QCOMPARE(text(QStringLiteral("SELECT max(JZYF00) FROM YK_JXCYB0 WHERE YKBMBH = 24")), QStringLiteral("202501"));
        // the store's own rows audited today belong to a later month: no comparison with the stock
        QCOMPARE(carryFaults(QStringLiteral("2025020107:00:00"), false), QString());
        february();
        carryMonth(QStringLiteral("20250301"), QStringLiteral("08:00:00"));
        QCOMPARE(carryFaults(QStringLiteral("2025030108:00:00"), false), QString());
        QCOMPARE(text(QStringLiteral("SELECT concat_ws('|', a.XYLSJE, a.XYGJJE, a.CYLSJE, a.CYGJJE) FROM YK_JXCYB0 a"
                                     " WHERE a.YKBMBH = 24 AND a.JZYF00 = '202502' AND a.XMBH00 = '00'")),
                 text(QStringLiteral("SELECT concat_ws('|', a.XYLSJE, a.XYGJJE, a.CYLSJE, a.CYGJJE) FROM YK_JXCYB0 a"
                                     " WHERE a.YKBMBH = 24 AND a.JZYF00 = '202501' AND a.XMBH00 = '99'")));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND SFSH00 <> 'J'"
                                      " AND DJH000 LIKE 'M%' AND (SFJZ00 <> 'Y' OR YJZRQ0 IS NULL)")),
                 0);
        // drug 1: 13.5 boxes of 24 = 324 tablets, less 100, 36, -12 and 7
        // (less what the carries took of the store's own earlier rows, if anything)
        QCOMPARE(text(QStringLiteral("SELECT (ZYJCSL - COALESCE((SELECT sum(round(SLSL00 * ZHL000, 3)"
                                     " - round(FCSL00 * ZHL000, 3)) FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND YPNM00 = 1"
                                     " AND SFSH00 <> 'J' AND SFJZ00 = 'Y' AND DJH000 NOT LIKE 'M%'), 0))::text"
                                     " FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND YPNM00 = 1 AND SFSH00 = 'J'"
                                     " AND JZRQ00 = '20250301'")),
                 QStringLiteral("193.000"));
        QCOMPARE(text(QStringLiteral("SELECT string_agg(XMMC00, ',' ORDER BY XH0000, XMBH00) FROM YK_JXCYB0"
                                     " WHERE YKBMBH = 24 AND JZYF00 = '202501'")),
                 text(QStringLiteral("SELECT concat('上月结存,', (SELECT RKLXMC FROM BM_YKRKLX WHERE RKLXBH = '01'),"
                                     " ',入库合计,', (SELECT CKLXMC FROM BM_YKCKLX WHERE CKLXBH = '05'),"
                                     " ',出库合计,其他,本月结存')")));
    }

    // The cancel takes back exactly the last carry-forward: carrying again gives the same
    // report row for row; an earlier month, or the same month twice, is refused; a row the
    // accounting ledger wrote after the carry-forward stays.
    void cancelUndoesTheLast()
    {
        january();
        carryMonth(QStringLiteral("20250201"), QStringLiteral("07:00:00"));
        february();
        const QString marksBefore = ledgerMarks();
        carryMonth(QStringLiteral("20250301"), QStringLiteral("08:00:00"));
        const QString february = report(QStringLiteral("202502"));
        const QString marksAfter = ledgerMarks();
        // an opening row written from a stock-take after the carry-forward
        f.db->admin(QStringLiteral("INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, JZRQ00, JZSJ00, ZY0000, ZHL000, SLSL00,"
                                   " FCSL00, SFJZ00, SFSH00, ZYJCSL, ZYJCJE, ZYGJJE) VALUES (24, 1, '20250302',"
                                   " '09:00:00', '期初：', 1, 0, 0, 'Z', 'J', 5, 1.5, 1.25)"));

        QCOMPARE(cancelMonth(QStringLiteral("202501")),
                 QStringLiteral("[202501]月不为最后一个月的结转信息，无法取消！"));
        QCOMPARE(cancelMonth(QStringLiteral("202502")), QString());
        QCOMPARE(cancelMonth(QStringLiteral("202502")), QStringLiteral("[202502]月无结转信息，无法取消！"));
        QCOMPARE(report(QStringLiteral("202502")), QString());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE ZY0000 = '期初：'")), 1);
        f.db->admin(QStringLiteral("DELETE FROM YK_YPMXZ0 WHERE ZY0000 = '期初：'"));
        QCOMPARE(ledgerMarks(), marksBefore);

        carryMonth(QStringLiteral("20250301"), QStringLiteral("08:00:00"));
        QCOMPARE(report(QStringLiteral("202502")), february);
        QCOMPARE(ledgerMarks(), marksAfter);
        QCOMPARE(cancelMonth(QStringLiteral("202502")), QString());
        QCOMPARE(cancelMonth(QStringLiteral("202501")), QString());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE SFJZ00 <> 'N' OR YJZRQ0 IS NOT NULL"
                                      " OR YJZSJ0 IS NOT NULL OR SFSH00 = 'J'")),
                 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_JXCYB0")), 0);
    }

    // Two workstations carry the store at once, each having read the same last month: the
    // second waits for the first and is refused; one carry-forward, one set of report rows.
    void twoWorkstationsCarryOnce_data()
    {
        QTest::addColumn<bool>("byTime");
        QTest::newRow("by month") << false;
        QTest::newRow("by time") << true;
    }
    void twoWorkstationsCarryOnce()
    {
        QFETCH(bool, byTime);
        january();
        f.db->admin(QStringLiteral("INSERT INTO YK_YPPD00 (YKBMBH, PDRQ00, PDSJ00, SFQR00, QRRQ00, QRSJ00)"
                                   " VALUES (24, '20250120', '08:00:00', 'Y', '20250120', '12:00:00')"));
        const MonthCarryState month = ReadMonthCarry(Store, His());
        const TimeCarryState time = ReadTimeCarry(Store, His());
        QCOMPARE(time.periodEnd, QStringLiteral("2025012012:00:00"));
        auto run = [&](SqlSession &s) {
            if (byTime)
                RunTimeCarry(Store, 1002, time, s);
            else
                RunMonthCarry(Store, 1002, month.lastMonth, s);
        };
        const QString server = f.db->serverName();
        std::atomic<int> pid{0};
        std::atomic<bool> finished{false};
        QString secondError;
        Joined second;
        {
            DbTransaction t;
            run(His());
            second.thread = std::thread([&] {
                secondError = onWorkstation(QStringLiteral("ws2"), server, [&](SqlSession &s) {
                    QSqlQuery q = s.exec(QStringLiteral("SELECT pg_backend_pid()"));
                    pid = q.next() ? q.value(0).toInt() : -1;
                    run(s);
                });
                finished = true;
            });
            QVERIFY(waitsForALock(pid, finished));
            t.commit();
        }
        second.thread.join();
        QCOMPARE(secondError, QStringLiteral("药库的结转信息已被其他工作站改变,请刷新后重新操作!"));
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT JZRQ00 || JZSJ00) FROM YK_JXCYB0")), 1);
        QCOMPARE(count(QStringLiteral("SELECT count(DISTINCT JZRQ00 || JZSJ00) FROM YK_YPMXZ0 WHERE SFSH00 = 'J'")), 1);
        // by month the first carry-forward leaves the month it runs in, where the store's own
        // rows were audited, and by time the period ends at the stock-take: no comparison
        // with the stock
        const QString moment = text(QStringLiteral("SELECT max(JZRQ00 || JZSJ00) FROM YK_JXCYB0"));
        QCOMPARE(carryFaults(moment, false), QString());
    }

    // A receipt confirmed on another workstation while the carry-forward runs, or a
    // carry-forward started while a receipt is being confirmed: the receipt lands in
    // exactly one period, and that period's closing is the stock.
    void documentLandsInOnePeriod_data()
    {
        QTest::addColumn<bool>("carryFirst");
        QTest::newRow("carry-forward first") << true;
        QTest::newRow("confirmation first") << false;
    }
    void documentLandsInOnePeriod()
    {
        QFETCH(bool, carryFirst);
        january();
        // an entered note, confirmed by the other workstation
        receive(QStringLiteral("ME09"), QStringLiteral("20250131"), 1, QStringLiteral("2.5"), QStringLiteral("8.41"),
                QStringLiteral("9.79"), false);

        const QString server = f.db->serverName();
        std::atomic<int> pid{0};
        std::atomic<bool> finished{false};
        QString confirmError;
        Joined other;
        auto confirm = [&](SqlSession &s) {
            QSqlQuery q = s.exec(QStringLiteral("SELECT pg_backend_pid()"));
            pid = q.next() ? q.value(0).toInt() : -1;
            s.exec(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', QRRQ00 = '20250131', QRSJ00 = '23:59:59',"
                                  " SFSH00 = 'Y', SHRQ00 = '20250131', SHSJ00 = '23:59:59' WHERE RKDH00 = 'ME09'"));
        };
        if (carryFirst) {
            DbTransaction t;
            His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, '20250201', '08:00:00')"));
            other.thread = std::thread([&] {
                confirmError = onWorkstation(QStringLiteral("ws2"), server, confirm);
                finished = true;
            });
            QVERIFY(waitsForALock(pid, finished));
            His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, '20250201', '08:00:00')"));
            t.commit();
            other.thread.join();
        } else {
            // the confirmation holds its transaction open until the carry-forward waits for it
            std::atomic<bool> release{false};
            other.thread = std::thread([&] {
                confirmError = onWorkstation(QStringLiteral("ws2"), server, [&](SqlSession &s) {
                    confirm(s);
                    finished = true;
                    while (!release)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                });
            });
            while (!finished)
                QTest::qWait(5);
            std::atomic<bool> carried{false};
            QString carryError;
            Joined carrier{std::thread([&] {
                carryError = onWorkstation(QStringLiteral("ws3"), server, [&](SqlSession &s) {
                    QSqlQuery q = s.exec(QStringLiteral("SELECT pg_backend_pid()"));
                    pid = q.next() ? q.value(0).toInt() : -1;
                    s.exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, '20250201', '08:00:00')"));
                    s.exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, '20250201', '08:00:00')"));
                });
                carried = true;
            })};
            // lets the confirmation finish also when a check below fails
            struct Release {
                std::atomic<bool> &flag;
                ~Release() { flag = true; }
            } releaseOnExit{release};
            finished = false;
            QVERIFY(waitsForALock(pid, carried));
            release = true;
            other.thread.join();
            carrier.thread.join();
            QCOMPARE(carryError, QString());
        }
        QCOMPARE(confirmError, QString());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = 'ME09'"
                                      " AND SFJZ00 = CASE WHEN ? THEN 'N' ELSE 'Y' END"),
                       {carryFirst}),
                 1);
        if (!carryFirst)
            QCOMPARE(carryFaults(QStringLiteral("2025020108:00:00"), false), QString());
        carryMonth(QStringLiteral("20250301"), QStringLiteral("08:00:00"));
        QCOMPARE(carryFaults(QStringLiteral("2025030108:00:00"), false), QString());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = 'ME09' AND SFJZ00 = 'Y'")), 1);
    }

    // A month holds the audited rows whose audit date lies in it: a receipt audited on the
    // last day of January is January's, one audited on the first of February February's,
    // an issue posted on the 31st and audited on the 1st February's, an issue never audited
    // no month's, and a receipt audited on 1 March waits for March although February is
    // carried after it. The first carry-forward, on the morning of 1 February, carries
    // January and takes everything audited up to its end. Each month's receipts and issues
    // equal, class by class, the statistics by audit date of that month (its drill-down).
    void monthHoldsItsAudits()
    {
        receive(QStringLiteral("ME01"), QStringLiteral("20250105"), 1, QStringLiteral("10"), QStringLiteral("8.5"),
                QStringLiteral("9.78"));
        receive(QStringLiteral("ME02"), QStringLiteral("20250131"), 1, QStringLiteral("3.5"), QStringLiteral("8.3333"),
                QStringLiteral("9.7777"));
        receive(QStringLiteral("ME03"), QStringLiteral("20250201"), 27, QStringLiteral("7.5"), QStringLiteral("12.01"),
                QStringLiteral("13.815"));
        issue(QStringLiteral("MC01"), QStringLiteral("20250131"), QStringLiteral("ME01"), 1, QStringLiteral("100"),
              true, QStringLiteral("20250201"));
        issue(QStringLiteral("MC02"), QStringLiteral("20250115"), QStringLiteral("ME02"), 1, QStringLiteral("1.5"),
              false, QString());
        issue(QStringLiteral("MC03"), QStringLiteral("20250228"), QStringLiteral("ME03"), 27, QStringLiteral("-0.5"),
              false);
        issue(QStringLiteral("MC04"), QStringLiteral("20250131"), QStringLiteral("ME02"), 1, QStringLiteral("0.5"),
              false);
        carryMonth(QStringLiteral("20250201"), QStringLiteral("08:00:00"));
        QCOMPARE(text(QStringLiteral("SELECT string_agg(DISTINCT JZYF00, ',') FROM YK_JXCYB0")),
                 QStringLiteral("202501"));
        receive(QStringLiteral("ME04"), QStringLiteral("20250301"), 27, QStringLiteral("0.5"), QStringLiteral("11.99"),
                QStringLiteral("13.79"));
        carryMonth(QStringLiteral("20250303"), QStringLiteral("08:00:00"));

        QCOMPARE(text(QStringLiteral("SELECT string_agg(concat(z.DJH000, ':', j.JZYF00), ',' ORDER BY z.DJH000)"
                                     " FROM (SELECT DISTINCT DJH000, YJZRQ0, YJZSJ0 FROM YK_YPMXZ0"
                                     "       WHERE YKBMBH = 24 AND SFSH00 <> 'J' AND DJH000 LIKE 'M%') z"
                                     " LEFT JOIN (SELECT DISTINCT JZYF00, JZRQ00, JZSJ00 FROM YK_JXCYB0) j"
                                     " ON j.JZRQ00 = z.YJZRQ0 AND j.JZSJ00 = z.YJZSJ0")),
                 QStringLiteral("MC01:202502,MC02:,MC03:202502,MC04:202501,ME01:202501,ME02:202501,ME03:202502,ME04:"));
        for (const QString &month : {QStringLiteral("202501"), QStringLiteral("202502")}) {
            const QString from = month + QStringLiteral("0100:00:01");
            const QString to = text(QStringLiteral("SELECT YK_MONTH_END(?)"), {month}) + QStringLiteral("23:59:59");
            for (const auto &[item, view, amount] :
                 {std::tuple{"97", "VW_YK_RKJZ00", "SLJE00"}, std::tuple{"98", "VW_YK_CKJZ00", "FCJE00"}}) {
                const QString reported =
                    text(QStringLiteral("SELECT concat_ws('|', XYLSJE, CYLSJE) FROM YK_JXCYB0 WHERE YKBMBH = 24"
                                        " AND JZYF00 = ? AND XMBH00 = ?"),
                         {month, QString::fromLatin1(item)});
                const QString drilled =
                    text(QStringLiteral("SELECT concat_ws('|', COALESCE(sum(%2) FILTER (WHERE LBBH00 = '0'), 0),"
                                        " COALESCE(sum(%2) FILTER (WHERE LBBH00 = '1'), 0)) FROM %1"
                                        " WHERE YKBMBH = 24 AND SHRQ00 || SHSJ00 >= ? AND SHRQ00 || SHSJ00 <= ?"
                                        " AND SFSH00 LIKE 'Y%'")
                             .arg(QLatin1String(view), QLatin1String(amount)),
                         {from, to});
                QCOMPARE(text(QStringLiteral("SELECT ?::numeric(14,2)::text || '|' || ?::numeric(14,2)::text"),
                              {reported.section(QLatin1Char('|'), 0, 0), reported.section(QLatin1Char('|'), 1, 1)}),
                         text(QStringLiteral("SELECT ?::numeric(14,2)::text || '|' || ?::numeric(14,2)::text"),
                              {drilled.section(QLatin1Char('|'), 0, 0), drilled.section(QLatin1Char('|'), 1, 1)}));
            }
        }
        // every carry row is the previous one plus exactly the rows it took in
        QCOMPARE(carryFaults(QStringLiteral("2025020108:00:00"), false), QString());
        QCOMPARE(carryFaults(QStringLiteral("2025030308:00:00"), false), QString());
        // February's carry rows stand, in the order of audit stamps, after its last audit
        QCOMPARE(text(QStringLiteral("SELECT DISTINCT concat(SHRQ00, ' ', SHSJ00) FROM YK_YPMXZ0"
                                     " WHERE SFSH00 = 'J' AND JZRQ00 = '20250303'")),
                 QStringLiteral("20250228 23:59:59"));
    }

    // A store's months from its first carry-forward on, carried as the documents come: from
    // 12 January (and with earlier documents, from 20 November) to 31 March, in boxes of 24
    // at several prices, in tablets, in half boxes and a half box back; an issue posted on
    // 14 January and audited on the 20th, one posted and audited on 1 February at noon. The
    // first carry-forward carries the last month that has ended, with everything audited
    // up to its end: run in mid-January, December (January then carried whole on 1
    // February); run on 1 February, January. Every report equals its drill-down and the
    // ledger's pages of its month, and opens with the month before's closing.
    void monthsAgreeWithTheirBooks_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QStringList>("carries");
        QTest::addColumn<QString>("months");
        QTest::addColumn<QString>("landed");
        const QString landed = QStringLiteral("MC01:202501,MC02:202501,MC03:202501,MC04:202502,MC05:202502,"
                                              "MC06:202503,MC07:202503,ME01:202501,ME02:202501,ME03:202501,"
                                              "ME04:202502,ME05:202503");
        const QStringList monthly{QStringLiteral("2025020108:00:00"), QStringLiteral("2025030108:00:00"),
                                  QStringLiteral("2025040108:00:00")};
        QTest::newRow("the store starts mid-month and first carries mid-month")
            << false << QStringList{QStringLiteral("2025011509:00:00")} + monthly
            << QStringLiteral("202412,202501,202502,202503") << landed;
        QTest::newRow("the first carry-forward runs on the 1st")
            << false << monthly << QStringLiteral("202501,202502,202503") << landed;
        QTest::newRow("the store began months before its first carry-forward")
            << true << QStringList{QStringLiteral("2025021009:00:00")} + monthly.mid(1)
            << QStringLiteral("202501,202502,202503")
            << QStringLiteral("MC00:202501,") + landed.left(landed.indexOf(QStringLiteral("ME01"))) +
                   QStringLiteral("ME00:202501,") + landed.mid(landed.indexOf(QStringLiteral("ME01")));
    }
    void monthsAgreeWithTheirBooks()
    {
        QFETCH(bool, earlier);
        QFETCH(QStringList, carries);
        QFETCH(QString, months);
        QFETCH(QString, landed);
        // carries every carry-forward due before the moment
        const auto at = [&](const QString &moment) {
            while (!carries.isEmpty() && carries.first() < moment) {
                const QString due = carries.takeFirst();
                carryMonth(due.left(8), due.mid(8));
            }
        };
        if (earlier) {
            at(QStringLiteral("2024112010:00:00"));
            receive(QStringLiteral("ME00"), QStringLiteral("20241120"), 4, QStringLiteral("2.5"),
                    QStringLiteral("9.7999"), QStringLiteral("11.27"));
            at(QStringLiteral("2024120311:00:00"));
            issue(QStringLiteral("MC00"), QStringLiteral("20241203"), QStringLiteral("ME00"), 4, QStringLiteral("5"),
                  true);
        }
        at(QStringLiteral("2025011210:00:00"));
        receive(QStringLiteral("ME01"), QStringLiteral("20250112"), 1, QStringLiteral("10"), QStringLiteral("8.5"),
                QStringLiteral("9.78"));
        at(QStringLiteral("2025011310:00:00"));
        receive(QStringLiteral("ME02"), QStringLiteral("20250113"), 1, QStringLiteral("3.5"), QStringLiteral("8.3333"),
                QStringLiteral("9.7777"));
        receive(QStringLiteral("ME03"), QStringLiteral("20250113"), 27, QStringLiteral("7.5"), QStringLiteral("12.01"),
                QStringLiteral("13.815"));
        at(QStringLiteral("2025011411:00:00"));
        issue(QStringLiteral("MC01"), QStringLiteral("20250114"), QStringLiteral("ME01"), 1, QStringLiteral("100"),
              true);
        issue(QStringLiteral("MC02"), QStringLiteral("20250114"), QStringLiteral("ME02"), 1, QStringLiteral("1.5"),
              false, QString());
        at(QStringLiteral("2025012011:00:00"));
        auditIssue(QStringLiteral("MC02"), QStringLiteral("20250120"));
        issue(QStringLiteral("MC03"), QStringLiteral("20250120"), QStringLiteral("ME02"), 1, QStringLiteral("-0.5"),
              false);
        at(QStringLiteral("2025020111:00:00"));
        issue(QStringLiteral("MC04"), QStringLiteral("20250201"), QStringLiteral("ME03"), 27, QStringLiteral("2.5"),
              false);
        at(QStringLiteral("2025020310:00:00"));
        receive(QStringLiteral("ME04"), QStringLiteral("20250203"), 27, QStringLiteral("0.5"), QStringLiteral("11.99"),
                QStringLiteral("13.79"));
        at(QStringLiteral("2025020411:00:00"));
        issue(QStringLiteral("MC05"), QStringLiteral("20250204"), QStringLiteral("ME01"), 1, QStringLiteral("7"), true);
        at(QStringLiteral("2025031010:00:00"));
        receive(QStringLiteral("ME05"), QStringLiteral("20250310"), 1, QStringLiteral("2"), QStringLiteral("8.41"),
                QStringLiteral("9.79"));
        at(QStringLiteral("2025033111:00:00"));
        issue(QStringLiteral("MC06"), QStringLiteral("20250331"), QStringLiteral("ME05"), 1, QStringLiteral("47"),
              true);
        issue(QStringLiteral("MC07"), QStringLiteral("20250331"), QStringLiteral("ME04"), 27, QStringLiteral("0.5"),
              false);
        at(QStringLiteral("9"));
        checkMonths(months, landed);
    }

    // With "Y" the store may carry the month it is in. Such a month holds what was audited
    // in it up to the carry-forward; what is audited in it afterwards goes to the next
    // month's report, which still opens with this month's closing: this month's drill-down
    // (by audit date) shows that row and its report does not, the next month's report shows
    // it and its drill-down does not. With "N" the database refuses the month it is in, and
    // the row stays in its month.
    void monthCarriedBeforeItEnds_data()
    {
        QTest::addColumn<QString>("thisMonthAllowed");
        QTest::newRow("N") << "N";
        QTest::newRow("Y") << "Y";
    }
    void monthCarriedBeforeItEnds()
    {
        QFETCH(QString, thisMonthAllowed);
        const bool early = thisMonthAllowed == QLatin1String("Y");
        f.setParam(QStringLiteral("YK_SFYXJZDYJXC"), thisMonthAllowed);
        LoadSystemParams();
        receive(QStringLiteral("ME01"), QStringLiteral("20250112"), 1, QStringLiteral("10"), QStringLiteral("8.5"),
                QStringLiteral("9.78"));
        issue(QStringLiteral("MC01"), QStringLiteral("20250114"), QStringLiteral("ME01"), 1, QStringLiteral("100"),
              true);
        issue(QStringLiteral("MC02"), QStringLiteral("20250114"), QStringLiteral("ME01"), 1, QStringLiteral("1.5"),
              false, QString());
        carryMonth(QStringLiteral("20250115"), QStringLiteral("09:00:00"));
        QString refused;
        try {
            carryMonth(QStringLiteral("20250120"), QStringLiteral("09:00:00"));
        } catch (const DbError &e) {
            refused = e.message();
        }
        QCOMPARE(refused, early ? QString() : QStringLiteral("不能结转当月进销存，请等下月结转！"));
        auditIssue(QStringLiteral("MC02"), QStringLiteral("20250120"));
        carryMonth(QStringLiteral("20250201"), QStringLiteral("08:00:00"));
        if (!early) {
            checkMonths(QStringLiteral("202412,202501"), QStringLiteral("MC01:202501,MC02:202501,ME01:202501"));
            return;
        }
        QCOMPARE(text(QStringLiteral("SELECT string_agg(DISTINCT JZYF00, ',') FROM YK_JXCYB0")),
                 QStringLiteral("202412,202501,202502"));
        ClassAmounts late;
        late.add(QStringLiteral("0"), text(QStringLiteral("SELECT sum(FCJE00) FROM YK_YPMXZ0 WHERE DJH000 = 'MC02'")),
                 text(QStringLiteral("SELECT sum(GJFCJE) FROM YK_YPMXZ0 WHERE DJH000 = 'MC02'")));
        QVERIFY(late.cents[0] != 0);
        MonthBooks january, januaryDrilled, february, februaryDrilled;
        readReport(QStringLiteral("202501"), january, januaryDrilled);
        readReport(QStringLiteral("202502"), february, februaryDrilled);
        QCOMPARE(januaryDrilled.issues.text(), january.issues.plus(late).text());
        QCOMPARE(februaryDrilled.issues.text(), february.issues.plus(late, -1).text());
        QCOMPARE(februaryDrilled.issues.text(), ClassAmounts().text());
        QCOMPARE(februaryDrilled.receipts.text(), february.receipts.text());
        QCOMPARE(february.opening.text(), january.closing.text());
        QCOMPARE(carryFaults(QStringLiteral("2025020108:00:00"), false), QString());
    }

    // The action by month: the first carry-forward asks for the "起始" month and, never
    // refused, carries the last month that has ended, on its own connection under the
    // progress window, whatever the parameter: it takes in every row audited up to that
    // month's end and leaves those audited in the server's month (the store's own receipt
    // of today) to that month. No writes nothing.
    void actionByMonth_data()
    {
        QTest::addColumn<QString>("thisMonthAllowed");
        QTest::newRow("N") << "N";
        QTest::newRow("Y") << "Y";
    }
    void actionByMonth()
    {
        QFETCH(QString, thisMonthAllowed);
        f.setParam(QStringLiteral("YK_SFYXJZDYJXC"), thisMonthAllowed);
        LoadSystemParams();
        january();
        f.prompter->answer({false});
        J_YPKCJZExecute();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("是否现在结转[起始]月库存?")});
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_JXCYB0")), 0);

        f.prompter->clear();
        f.prompter->answer({true});
        {
            ProgressRecorder progress;
            J_YPKCJZExecute();
            QCOMPARE(progress.steps.value(0), QStringLiteral("正在结转库存..."));
            QVERIFY(progress.steps.contains(QStringLiteral("写入")));
            QCOMPARE(progress.steps.constLast(), QStringLiteral("完"));
        }
        QCOMPARE(f.prompter->texts(),
                 (QStringList{QStringLiteral("是否现在结转[起始]月库存?"), QStringLiteral("结转成功!")}));
        QCOMPARE(text(QStringLiteral("SELECT string_agg(DISTINCT JZYF00, ',') FROM YK_JXCYB0")),
                 text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP - interval '1 month', 'YYYYMM')")));
        QCOMPARE(carryFaults(text(QStringLiteral("SELECT max(JZRQ00 || JZSJ00) FROM YK_JXCYB0")), false), QString());
        // taken in: exactly the rows audited before the server's month
        const QString thisMonth = QStringLiteral(" SHRQ00 >= to_char(date_trunc('month', LOCALTIMESTAMP), 'YYYYMMDD')");
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND SFSH00 = 'Y'"
                                      " AND (SFJZ00 = 'Y') = (") +
                       thisMonth + QStringLiteral(")")),
                 0);
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND SFSH00 = 'Y' AND") +
                      thisMonth) > 0);
    }

    // The month after the last carried one is the server's month: refused while the
    // parameter says "N", by the database as well; asked and carried with "Y", after which
    // the month after it has not begun and is refused, by the database as well.
    void actionThisMonth_data()
    {
        QTest::addColumn<QString>("thisMonthAllowed");
        QTest::addColumn<bool>("asked");
        QTest::newRow("N") << "N" << false;
        QTest::newRow("Y") << "Y" << true;
    }
    void actionThisMonth()
    {
        QFETCH(QString, thisMonthAllowed);
        QFETCH(bool, asked);
        f.setParam(QStringLiteral("YK_SFYXJZDYJXC"), thisMonthAllowed);
        LoadSystemParams();
        january();
        // the first carry-forward, at the first moment of the server's month, carries the month before
        const QString firstDay =
            text(QStringLiteral("SELECT to_char(date_trunc('month', LOCALTIMESTAMP), 'YYYYMMDD')"));
        carryMonth(firstDay, QStringLiteral("00:00:00"));
        const QString current = firstDay.left(6);
        f.prompter->answer({true});
        J_YPKCJZExecute();
        const QStringList expected =
            asked ? QStringList{QStringLiteral("是否现在结转[%1]月库存?").arg(current), QStringLiteral("结转成功!")}
                  : QStringList{QStringLiteral("不能结转当月进销存，请等下月结转！")};
        QCOMPARE(f.prompter->texts(), expected);
        const QString last = text(QStringLiteral("SELECT max(JZYF00) FROM YK_JXCYB0"));
        QCOMPARE(last, asked ? current
                             : text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP - interval '1 month',"
                                                   " 'YYYYMM')")));
        if (asked) {
            // everything audited so far is in: the closing is the stock
            QCOMPARE(carryFaults(text(QStringLiteral("SELECT max(JZRQ00 || JZSJ00) FROM YK_JXCYB0"))), QString());
            f.prompter->clear();
            J_YPKCJZExecute();
            const QString next = text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP + interval '1 month', 'YYYYMM')"));
            QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("[%1]月尚未开始,不能结转!").arg(next)});
        }
        // the database refuses what the action refused, later the same day
        DbTransaction t;
        try {
            His().exec(
                QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, to_char(LOCALTIMESTAMP, 'YYYYMMDD'), '23:59:59')"));
            QFAIL("a month the action refuses was carried");
        } catch (const DbError &e) {
            QCOMPARE(e.message(),
                     asked ? QStringLiteral("[%1]月尚未开始,不能结转!")
                                 .arg(text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP + interval '1 month',"
                                                          " 'YYYYMM')")))
                           : QStringLiteral("不能结转当月进销存，请等下月结转！"));
        }
        QCOMPARE(text(QStringLiteral("SELECT max(JZYF00) FROM YK_JXCYB0")), last);
    }

    // Another workstation holds the store (a posting not yet committed): the carry-forward
    // waits on its own connection while the windows keep their events, and says so. 取消
    // gives up with nothing written and no message; once the other finishes, it carries.
    void carryWaitsForTheStore_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("the user gives up") << true;
        QTest::newRow("the other workstation finishes") << false;
    }
    void carryWaitsForTheStore()
    {
        QFETCH(bool, cancel);
        january();
        const QString server = f.db->serverName();
        std::atomic<bool> holding{false}, release{false};
        QString otherError;
        Joined other{std::thread([&] {
            otherError = onWorkstation(QStringLiteral("ws2"), server, [&](SqlSession &s) {
                s.exec(QStringLiteral("SELECT 1 FROM BM_BMBM00 WHERE BMBH00 = 24 FOR SHARE"));
                holding = true;
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
        })};
        struct Release {
            std::atomic<bool> &flag;
            ~Release() { flag = true; }
        } releaseOnExit{release};
        while (!holding)
            QTest::qWait(5);

        // the event loop runs: a timer of the main window keeps ticking
        int ticks = 0;
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
        clock.start(10);
        class Watcher : public IProgressReporter
        {
        public:
            std::function<bool()> decide;
            QStringList texts;
            void Begin(const QString &title, int) override { texts << title; }
            bool Step(int, const QString &text) override
            {
                if (!text.isEmpty())
                    texts << text;
                return decide();
            }
            void Writing() override { texts << QStringLiteral("写入"); }
            void End() override { texts << QStringLiteral("完"); }
        } watcher;
        bool waited = false;
        // The user gives up once the window says what it waits for: the wait can begin
        // between one tick's look at the work's words and the next.
        watcher.decide = [&] {
            if (!waited && ticks >= 5 && watcher.texts.contains(QStringLiteral("正在等待其他工作站释放药库...")) &&
                count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
                                     " AND query LIKE '%YK_LOCK_CARRY_STORE%'")) == 1)
                waited = true;
            // the main connection stays free for the screens meanwhile
            if (waited && His().exec(QStringLiteral("SELECT 1")).next() && !cancel)
                release = true;
            return waited && cancel;
        };
        SetProgressReporter(&watcher);
        f.prompter->answer({true});
        J_YPKCJZExecute();
        SetProgressReporter(nullptr);
        release = true;
        other.thread.join();
        QCOMPARE(otherError, QString());
        QVERIFY(waited);
        QVERIFY(watcher.texts.contains(QStringLiteral("正在等待其他工作站释放药库...")));
        QCOMPARE(watcher.texts.constLast(), QStringLiteral("完"));
        if (cancel) {
            QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("是否现在结转[起始]月库存?")});
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_JXCYB0")), 0);
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE SFSH00 = 'J' OR SFJZ00 <> 'N'"
                                          " OR YJZRQ0 IS NOT NULL")),
                     0);
            // (this database's sessions: other tests' may wait meanwhile)
            QCOMPARE(count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
                                          " AND datname = current_database()")),
                     0);
        } else {
            QCOMPARE(f.prompter->texts(),
                     (QStringList{QStringLiteral("是否现在结转[起始]月库存?"), QStringLiteral("结转成功!")}));
            QVERIFY(watcher.texts.contains(QStringLiteral("写入")));
            QCOMPARE(carryFaults(text(QStringLiteral("SELECT max(JZRQ00 || JZSJ00) FROM YK_JXCYB0")), false),
                     QString());
        }
    }

    // The action at site "13": refused without a confirmed stock-take since the last
    // carry-forward; otherwise the period runs to the latest confirmation and takes in
    // nothing posted after it.
    void actionByTime()
    {
        f.setParam(QStringLiteral("YK_YYGXH"), QStringLiteral("13"));
        LoadSystemParams();
        january();
        J_YPKCJZExecute();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("上次结转至今，没有有效盘点，不能结转！")});

        f.db->admin(QStringLiteral("INSERT INTO YK_YPPD00 (YKBMBH, PDRQ00, PDSJ00, SFQR00, QRRQ00, QRSJ00) VALUES"
                                   " (24, '20250108', '08:00:00', 'Y', '20250108', '09:30:00'),"
                                   " (24, '20250109', '08:00:00', 'N', NULL, NULL)"));
        f.prompter->clear();
        f.prompter->answer({true});
        J_YPKCJZExecute();
        QCOMPARE(f.prompter->texts(),
                 (QStringList{QStringLiteral("是否结转从起始-2025010809:30:00的数据?"), QStringLiteral("结转成功!")}));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE SFSH00 <> 'J' AND SFJZ00 = 'Y'"
                                      " AND JZRQ00 || JZSJ00 > '2025010809:30:00'")),
                 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE SFSH00 <> 'J' AND SFJZ00 = 'N'"
                                      " AND JZRQ00 || JZSJ00 <= '2025010809:30:00'")),
                 0);
        const QString moment = text(QStringLiteral("SELECT max(JZRQ00 || JZSJ00) FROM YK_JXCYB0"));
        QCOMPARE(text(QStringLiteral("SELECT max(JZYF00) FROM YK_JXCYB0")), QStringLiteral("202501"));
        QCOMPARE(carryFaults(moment, false), QString());

        // the same stock-take does not count again
        f.prompter->clear();
        J_YPKCJZExecute();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("上次结转至今，没有有效盘点，不能结转！")});
    }
};

QTEST_MAIN(TestMonthEnd)
#include "tst_monthend.moc"
