// A research receipt of 1,000 medication numbers: the range made into lines, the note
// saved (numbers checked and locked) and confirmed into stock, beside the bare
// multi-row INSERT of the same lines and the posting of the head, in the same run.
//
// Runs on a database copied from the demo template (same environment as the tests:
// YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// Prints every run and the medians in milliseconds; never fails.
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "receipt/receiptconfirm.h"
#include "receipt/researchreceipt.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>

namespace {

using namespace bench;

const int Runs = 7;
const int Numbers = 1000;

// Numbers "r00001" to "r01000" of run r for the entry, "r50001" on for the bare reference,
// all of project 1, hypertension (disease kind 11).
QString first(int run, int offset)
{
    return QString::number((run + 1) * 100000 + offset + 1).rightJustified(6, '0');
}

void registerNumbers(TestDb &db)
{
    db.admin(
        QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, BH0000)"
                       " SELECT 1000000 + r * 100000 + o + n, 1, 11, lpad(((r + 1) * 100000 + o + n)::text, 6, '0')"
                       " FROM generate_series(0, %1) r, (VALUES (0), (50000)) AS v(o), generate_series(1, %2) n")
            .arg(Runs - 1)
            .arg(Numbers));
}

RangeEntry entry(int run, int offset)
{
    RangeEntry e;
    e.project = 1;
    e.disease = 11;
    e.trialDrug = 101;
    e.first = first(run, offset);
    e.last = first(run, offset + Numbers - 1);
    e.quantity = QStringLiteral("2");
    e.batch = QStringLiteral("XH250301");
    e.receiptDate = QStringLiteral("20261214");
    return e;
}

ReceiptHead head()
{
    ReceiptHead h;
    h.store = 61;
    h.operatorId = 1001;
    h.supplier = 10101;
    h.type = QStringLiteral("01");
    h.drugClass = QStringLiteral("0");
    h.project = 1;
    h.disease = 11;
    return h;
}

// What the store keeper does: the range into lines, save, confirm.
void throughTheProgram(int run)
{
    const RangeEntry e = entry(run, 0);
    QString refusal;
    const MedicationRange range = ParseMedicationRange(e.first, e.last, refusal);
    YkQuery lines;
    lines.SQL = ResearchReceiptLinesSql();
    lines.Params = {QString()};
    lines.Open();
    for (const QVariantMap &line : RangeLines(e, range, ReceiptAmountRules{}))
        FillRangeLine(lines, lines.AppendRow(), line);
    ReceiptHead h = head();
    {
        DbTransaction tx;
        SaveResearchReceipt(h, lines, true);
        tx.commit();
    }
    ReceiptConfirmation c;
    c.RKDH00 = h.number;
    c.employee = 1001;
    c.store = 61;
    DbTransaction tx;
    ConfirmResearchReceipt(c);
    tx.commit();
}

// The same lines written in one multi-row INSERT, then the head posted by its state.
void bare(QSqlDatabase &c, int round)
{
    const QString no = QStringLiteral("KYB%1").arg(round, 9, 10, QLatin1Char('0'));
    QStringList rows;
    for (int n = 1; n <= Numbers; ++n) {
        const int id = 1000000 + round * 100000 + 50000 + n;
        const QString text = QString::number((round + 1) * 100000 + 50000 + n).rightJustified(6, '0');
        rows << QStringLiteral("('%1',31,'降压片XH101','10mg*24片','盒',24,2,37.45,1,74.90,43.07,39.3225,'XH250301',"
                               "'20261214','%2','%3','原发性高血压')")
                    .arg(no)
                    .arg(id)
                    .arg(text);
    }
    run(c, QStringLiteral("BEGIN"));
    run(c, QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,GHDWNM,RKLXBH,ZKJE00,LBBH00,JHRQ00,JHSJ00,"
                          "XMID00,GCBZID) VALUES ('%1',61,1001,10101,'01',0,'0','20261214','10:00:00',1,11)")
               .arg(no));
    run(c, QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00,YPNM00,YPMC00,YPGG00,RKDW00,ZHL000,RKSL00,FPGJDJ,KL0000,"
                          "GJJE00,LSDJ00,PFDJ00,SCPH00,JHRQ00,BHID00,BH0000,GCBZMC) VALUES ") +
               rows.join(QLatin1Char(',')));
    run(c, QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y',QRRBH0=1001,SHRBH0=1001,"
                          "QRRQ00='20261214',QRSJ00='10:00:00',SHRQ00='20261214',SHSJ00='10:00:00'"
                          " WHERE RKDH00='%1' AND RKZT00='0'")
               .arg(no));
    run(c, QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDb db(true);
    db.connectMain();
    StoreDeptId = 61;
    SessionEmployeeId = 1001;
    registerNumbers(db);
    QSqlDatabase c = openBare(db);

    QList<double> program, reference;
    std::printf("\n%-4s %22s %28s\n", "run", "range, save, confirm", "bare INSERT and posting");
    for (int r = 0; r < Runs; ++r) {
        auto timed = [](QList<double> &into, const std::function<void()> &work) {
            QElapsedTimer t;
            t.start();
            work();
            into << ms(t);
        };
        if (r % 2 == 0) {
            timed(program, [r] { throughTheProgram(r); });
            timed(reference, [&c, r] { bare(c, r); });
        } else {
            timed(reference, [&c, r] { bare(c, r); });
            timed(program, [r] { throughTheProgram(r); });
        }
        std::printf("%-4d %22.1f %28.1f\n", r + 1, program.last(), reference.last());
    }
    const double p = median(program), b = median(reference);
    std::printf("\nmedian, ms: range, save and confirm %.1f; bare INSERT and posting %.1f (%d numbers)\n", p, b,
                Numbers);
    std::printf("ratio: %.2f of the bare reference\n", b > 0 ? p / b : 0.0);
    return 0;
}
