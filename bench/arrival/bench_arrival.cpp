// Importing a supplier's arrival workbook of 5,000 lines (.xlsx): reading the sheet,
// checking every cell and inserting the note, committed, beside the bare INSERT of
// the same 5,000 rows (one prepared statement per row in one transaction, as a
// hand-written loader would) in the same run. Target: the import under 5 s.
//
// Runs on a database copied from the demo template (same environment as the tests).
// Prints every round and the medians in milliseconds, the ratio on the last line;
// never fails.
#include "arrivalsheet.h"
#include "benchsql.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "platform/workbook.h"
#include "purchase/arrivalimport.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

const int Rows = 5000;
const int Rounds = 5;

// The same rows the import writes, bound one row at a time.
void bareInsert(const QList<ArrivalImportLine> &lines, qint64 note)
{
    static const QStringList cols = {"CGDBH0", "YPNM00", "YPMC00", "YPGG00", "KCDW00", "SCCJBH", "SCCJMC", "GJJ000",
                                     "LSJ000", "DHSL00", "GHDWNM", "GHDWMC", "DHRQ00", "ZBJ000", "FPH000", "FPRQ00",
                                     "SCPH00", "YPSXRQ", "DHBZ00", "YKBMBH", "PZWH00", "JHSL00"};
    QSqlDatabase db = frmDB->dbHis();
    db.transaction();
    QSqlQuery q(db);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    q.prepare(QStringLiteral("INSERT INTO YK_YPDHD0 (DHDLSH,DHDBH0,JLDW00,ZHL000,DHSRR0,") + cols.join(',') +
              QStringLiteral(") VALUES (nextval('SQ_YK_YPDHD0_DHDLSH'),?,?,1,?,") + marks.join(',') +
              QStringLiteral(")"));
    for (const ArrivalImportLine &l : lines) {
        q.addBindValue(note);
        q.addBindValue(l.values.value(QStringLiteral("KCDW00")));
        q.addBindValue(SessionEmployeeId);
        for (const QString &c : cols) {
            const QString v = l.values.value(c);
            q.addBindValue(v.isEmpty() ? QVariant() : QVariant(v));
        }
        if (!q.exec())
            qFatal("bare INSERT failed: %s", qPrintable(q.lastError().text()));
    }
    db.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDb db(true);
    db.connectMain();
    SessionEmployeeId = 1002;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("arrival.xlsx"));
    QList<QVariantList> rows;
    for (int i = 0; i < Rows; ++i) {
        QVariantList r = arrivalsheet::Line(900000 + i / 50, 1 + i % 500, 10 + i % 7, QStringLiteral("B%1").arg(i));
        r[arrivalsheet::YPSXRQ] = QDate(2028, 1, 1).addDays(i % 365); // date cells
        rows << r;
    }
    if (!arrivalsheet::Write(file, rows))
        qFatal("cannot write the workbook");

    QList<double> read, checked, inserted, total, bare;
    std::printf("\n%-6s %10s %10s %10s %12s %10s\n", "round", "read", "check", "insert", "import", "bare SQL");
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        const WorkbookSheet sheet = ReadFirstSheet(file);
        read << ms(t);
        const QList<ArrivalImportLine> lines = CheckArrivalSheet(sheet);
        checked << ms(t) - read.last();
        {
            DbTransaction tx;
            InsertArrivalLines(lines, SessionEmployeeId, His());
            tx.commit();
        }
        total << ms(t);
        inserted << total.last() - read.last() - checked.last();
        QElapsedTimer b;
        b.start();
        bareInsert(lines, 1000000 + round);
        bare << ms(b);
        std::printf("%-6d %10.1f %10.1f %10.1f %12.1f %10.1f\n", round + 1, read.last(), checked.last(),
                    inserted.last(), total.last(), bare.last());
    }
    std::printf("\n%d rows a workbook; target: the whole import under 5000 ms\n", Rows);
    std::printf("median of %d: read %.1f ms, check %.1f ms, insert %.1f ms, import %.1f ms, bare SQL %.1f ms\n", Rounds,
                median(read), median(checked), median(inserted), median(total), median(bare));
    std::printf("ratio: import / bare SQL %.2f\n", median(bare) > 0 ? median(total) / median(bare) : 0.0);
    return 0;
}
