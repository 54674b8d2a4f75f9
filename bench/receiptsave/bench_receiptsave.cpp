// Saving a 200-line receipt note on a store of 30,000 drugs whose ledger holds
// 1,000,000 rows, side by side with one bare multi-row INSERT of the same lines in
// the same run.
//
// Runs on a database copied from the demo template (same environment as the
// tests: YK_TEST_PGHOST, YK_TEST_PGPORT, YK_TEST_DEMO_TEMPLATE, YK_MAIN_PASSWORD_FILE).
// Prints every run and the medians in milliseconds; never fails.
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykquery.h"
#include "receipt/receiptnote.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

const int DrugCount = 30000;
const int HistoryNotes = 4000; // 50 batches each: 200,000 batches
const int IssuesPerBatch = 4;  // 200,000 receipt rows + 800,000 issue rows = 1,000,000 ledger rows
const int LinesPerNote = 200;
const int Runs = 15;

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Set-based history with the triggers off: every batch received 100 boxes of 10
// and issued 4 x 20 boxes, and each drug's store stock is what its batches hold.
void generate(TestDb &db)
{
    db.admin(QStringLiteral("SET session_replication_role = replica"));
    db.admin(QStringLiteral(
                 "INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, YPTYM0, PYSM00, WBSM00, YPGG00, LBBH00, "
                 "JLDW00, KCDW00,"
                 " K2J000, MZFYDW, M2J000, ZYFYDW, Z2J000, GJJ000, LSJ000, PFJ000)"
                 " SELECT 1000 + g, 24, 'B' || lpad(g::text, 6, '0'), '测试药品' || g, '测试药品' || g, 'CSYP' || g,"
                 " 'IBAK' || g, '10片', '0', '片', '盒', 10, '片', 1, '片', 1, 5 + g % 50, 6 + g % 50, 5.5 + g % 50"
                 " FROM generate_series(1, %1) g")
                 .arg(DrugCount));
    db.admin(QStringLiteral("INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, LSJ000, PFJ000, GJJ000)"
                            " SELECT 24, YPNM00, LSJ000, PFJ000, GJJ000 FROM BM_YD0000 WHERE YPNM00 > 1000"));
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, RKLXBH, GHDWNM, CZYBH0, JHRQ00, JHSJ00, RKZT00,"
                            " SFSH00, QRRQ00, QRSJ00, QRRBH0, SHRQ00, SHSJ00, SHRBH0)"
                            " SELECT 'H' || lpad(n::text, 11, '0'), 24, '01', 10101, 1002, '20240101', '08:00:00',"
                            " '1', 'Y', '20240101', '08:00:00', 1002, '20240101', '08:00:00', 1002"
                            " FROM generate_series(1, %1) n")
                 .arg(HistoryNotes));
    db.admin(
        QStringLiteral(
            "INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKDW00, ZHL000, RKSL00, PCKCSL, GJDJ00, FPGJDJ, LSDJ00,"
            " XXLSDJ, GJJE00, SCPH00, YPSXRQ, CXBZ00)"
            " SELECT 'H' || lpad(n::text, 11, '0'), 1001 + (n * 50 + i) % %1, '测试药品', '盒', 10, 100, 200, 5, 5, 6, "
            "6,"
            " 500, 'P' || n, to_char(DATE '2027-01-01' + (n % 700), 'YYYYMMDD'), 'Z'"
            " FROM generate_series(1, %2) n, generate_series(1, 50) i")
            .arg(DrugCount)
            .arg(HistoryNotes));
    db.admin(QStringLiteral(
        "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, YPMC00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, CRBMBH, YPRKPC,"
        " JZDW00, ZHL000, SLSL00, SLDJ00, SLJE00, GJSLJE, FCSL00, FCJE00, GJFCJE, GJDJ00, SFSH00, SHRQ00, SHSJ00, "
        "SFJZ00)"
        " SELECT 24, YPNM00, YPMC00, '20240101', '08:00:00', 'R', RKDH00, '01', 10101, YPRKPC, '盒', 10, 100, 6,"
        " 600, 500, 0, 0, 0, 5, 'Y', '20240101', '08:00:00', 'N' FROM YK_YPRKMX WHERE RKDH00 LIKE 'H%'"));
    db.admin(
        QStringLiteral(
            "INSERT INTO YK_YPMXZ0 (YKBMBH, YPNM00, YPMC00, JZRQ00, JZSJ00, JZXZ00, DJH000, RCLXBH, CRBMBH, YPRKPC,"
            " JZDW00, ZHL000, SLSL00, SLJE00, GJSLJE, FCSL00, FCDJ00, FCJE00, GJFCJE, GJDJ00, SFSH00, SFJZ00)"
            " SELECT 24, m.YPNM00, m.YPMC00, '20240201', '09:00:00', 'C', 'Q' || m.YPRKPC || '-' || k, '05', 31,"
            " m.YPRKPC, '盒', 10, 0, 0, 0, 20, 6, 120, 100, 5, 'Y', 'N'"
            " FROM YK_YPRKMX m, generate_series(1, %1) k WHERE m.RKDH00 LIKE 'H%'")
            .arg(IssuesPerBatch));
    db.admin(QStringLiteral("UPDATE YK_YPKCXX k SET KCSL00 = s.base / 10, KCJE00 = s.base / 10 * 6,"
                            " KCGJJE = s.base / 10 * 5"
                            " FROM (SELECT YPNM00, sum(PCKCSL) AS base FROM YK_YPRKMX WHERE RKDH00 LIKE 'H%'"
                            " GROUP BY YPNM00) s WHERE k.YKBMBH = 24 AND k.YPNM00 = s.YPNM00"));
    db.admin(QStringLiteral("SET session_replication_role = origin"));
    db.admin(QStringLiteral("VACUUM ANALYZE"));
}

// An entered note of 200 different drugs, saved as the entry screen saves it.
struct EnteredLines {
    QList<QVariantList> rows; // values in Columns order
    static inline const QStringList Columns = {"YPNM00", "YPMC00", "YPGG00", "RKDW00", "ZHL000", "RKSL00",
                                               "FPGJDJ", "KL0000", "GJJE00", "LSDJ00", "PFDJ00", "SCPH00",
                                               "YPSXRQ", "SCCJZW", "SFZBYP", "BZ0000"};
};

EnteredLines pickLines(int seed)
{
    EnteredLines l;
    for (int i = 0; i < LinesPerNote; ++i) {
        const int drug = 1001 + (seed * 7919 + i * 149) % DrugCount;
        const double price = 5 + drug % 50;
        l.rows << QVariantList{drug,
                               QStringLiteral("测试药品%1").arg(drug - 1000),
                               QStringLiteral("10片"),
                               QStringLiteral("盒"),
                               10.0,
                               12.0,
                               price,
                               1.0,
                               price * 12,
                               price + 1,
                               price + 0.5,
                               QStringLiteral("N%1").arg(seed),
                               QStringLiteral("20281231"),
                               QStringLiteral("测试药厂"),
                               QStringLiteral("N"),
                               QString()};
    }
    return l;
}

// Saves a new note with these lines as the entry screen does: number, head, lines, commit.
QString saveNote(const EnteredLines &lines)
{
    YkQuery q;
    q.SQL = ReceiptLinesSql();
    q.Params = {QStringLiteral("-")};
    q.Open();
    for (const QVariantList &values : lines.rows) {
        const int row = q.AppendRow();
        for (qsizetype c = 0; c < values.size(); ++c)
            q.SetValue(row, EnteredLines::Columns.at(c), values.at(c));
    }
    DbTransaction tx;
    ReceiptHead h;
    h.number = frmDB->SF_YK_GETLSH(ReceiptNumberKey);
    h.store = StoreDeptId;
    h.operatorId = SessionEmployeeId;
    h.supplier = 10101;
    h.type = QStringLiteral("01");
    h.settlement = QStringLiteral("01");
    h.drugClass = QStringLiteral("0");
    InsertReceiptHead(h);
    ApplyReceiptLineUpdates(q, h.number);
    tx.commit();
    return h.number;
}

QString literal(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty() ? QStringLiteral("NULL")
                                      : QLatin1Char('\'') + v.toString().replace("'", "''") + QLatin1Char('\'');
    return v.toString();
}

// The same note as bare SQL: the head and one multi-row INSERT of its lines with the values written in.
void bareSave(TestDb &db, const EnteredLines &lines, const QString &no)
{
    QStringList rows;
    for (const QVariantList &values : lines.rows) {
        QStringList v{literal(no)};
        for (const QVariant &x : values)
            v << literal(x);
        rows << QLatin1Char('(') + v.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    db.admin(QStringLiteral("BEGIN"));
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00,YKBMBH,CZYBH0,GHDWNM,RKLXBH,FKFSBH,ZKJE00,LBBH00,JHRQ00,"
                            "JHSJ00) VALUES (%1,24,1002,10101,'01','01',0,'0','20250101','10:00:00')")
                 .arg(literal(no)));
    db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00,") + EnteredLines::Columns.join(QLatin1Char(',')) +
             QStringLiteral(") VALUES ") + rows.join(QLatin1Char(',')));
    db.admin(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDb db(true);
    db.connectMain();
    SystemCode = QStringLiteral("3");
    SessionEmployeeId = 1002;
    StoreDeptId = 24;
    SessionLogSerialCopy = 1;

    QElapsedTimer load;
    load.start();
    generate(db);
    std::printf("store: %d drugs, %lld ledger rows, %lld batches; generated and analysed in %.1f s\n", DrugCount,
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0")).toLongLong(),
                db.adminValue(QStringLiteral("SELECT count(*) FROM YK_YPRKMX")).toLongLong(),
                double(load.elapsed()) / 1000.0);

    // Saving an entered note of 200 lines, beside the bare multi-row INSERT of the same lines.
    QList<double> saved, inserted;
    std::printf("\n%-4s %14s %18s\n", "run", "save", "bare multi-row");
    for (int run = 0; run < Runs; ++run) {
        const EnteredLines lines = pickLines(100 + run);
        const QString bareNo = QStringLiteral("B%1").arg(run, 11, 10, QLatin1Char('0'));
        auto save = [&] {
            QElapsedTimer t;
            t.start();
            saveNote(lines);
            saved << ms(t);
        };
        auto plain = [&] {
            QElapsedTimer t;
            t.start();
            bareSave(db, lines, bareNo);
            inserted << ms(t);
        };
        if (run % 2 == 0) {
            save();
            plain();
        } else {
            plain();
            save();
        }
        std::printf("%-4d %14.1f %18.1f\n", run + 1, saved.last(), inserted.last());
    }
    const double sv = median(saved), in = median(inserted);
    std::printf("\nmedian, ms: save %.1f, bare multi-row INSERT %.1f (%d lines)\n", sv, in, LinesPerNote);
    std::printf("ratio: save %.2f of its bare multi-row INSERT\n", in > 0 ? sv / in : 0.0);
    return 0;
}
