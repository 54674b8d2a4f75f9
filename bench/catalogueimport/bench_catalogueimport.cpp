// Importing a 10,000-row drug catalogue workbook (.xlsx) and comparing a 50,000-row
// insurance catalogue workbook with the centre's current 50,000 items, beside the
// bare SQL that writes the same rows in the same run (COPY into the same tables,
// the same comparison). Prints every run and the medians in milliseconds; never fails.
#include "benchsql.h"
#include "catalogue/catalogueimport.h"
#include "catalogue/insurancecatalogue.h"
#include "foundation/db.h"
#include "foundation/session.h"
#include "foundation/transaction.h"
#include "platform/workbook.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <xlsxwriter.h>

namespace {

using namespace bench;

// Every round adds this many drugs on each side and nothing is deleted between rounds, so five
// rounds put 100,000 new drugs into the catalogue and later rounds insert into a larger table.
const int Drugs = 10000;
// Keep this a multiple of ten: the item generators pick new and changed items by the last digit of
// the item number.
const int Items = 50000;
// Also separates the two sides' drug codes: the bare side takes round + Rounds, so the screen's
// code uses P0 to P4 and the bare COPY P5 to P9.
const int Rounds = 5;

// The catalogue rows of one round: new codes P<round><number>, a box of 24 capsules.
QList<QStringList> drugRows(int round)
{
    QList<QStringList> rows;
    for (int i = 0; i < Drugs; ++i) {
        // The number is padded to six digits: round 2, i = 37 gives P2000037.
        const QString code = QStringLiteral("P%1%2").arg(round).arg(i, 6, 10, QLatin1Char('0'));
        // The position of each cell matters: the headings are matched to it by index, and
        // bareImport cuts its columns out by the same positions. Cell 11 stays 2 above cell 10, so
        // i = 73 gives 33 and 35.
        rows << QStringList{code,
                            QStringLiteral("批量导入胶囊") + QString::number(i),
                            QStringLiteral("0.25g*24"),
                            QStringLiteral("盒"),
                            QStringLiteral("粒"),
                            QStringLiteral("粒"),
                            QStringLiteral("粒"),
                            QStringLiteral("24"),
                            QStringLiteral("1"),
                            QStringLiteral("1"),
                            QString::number(10 + i % 50),
                            QString::number(12 + i % 50),
                            QStringLiteral("0"),
                            QStringLiteral("01"),
                            QStringLiteral("02"),
                            QString(),
                            QStringLiteral("国药准字H%1").arg(i),
                            QStringLiteral("000001"),
                            QStringLiteral("00002"),
                            QString(),
                            QString(),
                            QString(),
                            QString(),
                            QStringLiteral("2025"),
                            QStringLiteral("批量导入"),
                            QStringLiteral("2"),
                            QString(),
                            QString(),
                            QString()};
    }
    return rows;
}

// Headings go into row 0 and data row r into sheet row r + 1. numberColumns holds zero-based
// column indexes whose text is written as numeric cells.
void writeBook(const QString &path, const QStringList &headings, const QList<QStringList> &rows,
               const QList<int> &numberColumns)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int c = 0; c < headings.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headings.at(c).toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QString &v = rows.at(r).at(c);
            // An empty value leaves its cell out altogether, so the reader meets real gaps as in a
            // sheet filled in by hand.
            if (v.isEmpty())
                continue;
            // Only listed columns become numbers; a code such as "01" has to stay text or it would
            // lose its leading zero.
            if (numberColumns.contains(c))
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toUtf8().constData(), nullptr);
        }
    // libxlsxwriter puts the file together and frees the workbook here, so neither wb nor ws may
    // be used afterwards.
    if (workbook_close(wb) != LXW_NO_ERROR)
        qFatal("cannot write %s", qPrintable(path));
}

// Builds the input of PostgreSQL's COPY in text format: tabs between values, one line a row, \N
// for NULL. Nothing is escaped, so values must hold no tab, line break or backslash; the generated
// ones hold none.
QByteArray copyText(const QList<QStringList> &rows, const std::function<QStringList(const QStringList &)> &pick)
{
    QByteArray data;
    for (const QStringList &r : rows) {
        // pick returns a list of its own, so writing the NULL marks leaves the caller's rows as
        // they were for the next round.
        QStringList v = pick(r);
        for (QString &s : v)
            if (s.isEmpty())
                s = QStringLiteral("\\N");
        data += v.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    return data;
}

// The drugs of the rows straight into the catalogue, keys and initials computed by
// the database as the table's triggers do for every writer.
void bareImport(QSqlDatabase &c, const QList<QStringList> &rows)
{
    run(c, QStringLiteral("BEGIN"));
    CopyRows(c, QStringLiteral("BM_YD0000"),
             QStringLiteral("YPNM00, YKBMBH, YPBM00, YPMC00, YPGG00, KCDW00, JLDW00, ZYFYDW, MZFYDW, K2J000, Z2J000,"
                            " M2J000, GJJ000, LSJ000, LBBH00, YLBH00, JXBH00, PZWH00, SCCJBH, GHDWNM, ZBQMC0, YPTYM0,"
                            " QZFS00, YPDRRQ"),
             copyText(rows, [&](const QStringList &r) {
                 // Static so that the keys run on from one round to the next: the first row gets
                 // 900001, the first row of the second round 910001. Starting again each round
                 // would repeat keys still in the table.
                 static int key = 900000;
                 QStringList v{QString::number(++key), QStringLiteral("24")};
                 // Follows the column list above: cells 0-6 are code to units, 7-11 the factors
                 // and prices, 12-14 the three class codes. Cell 15 is skipped, and a fixed 10102
                 // stands where the sheet has cell 18.
                 v << r.mid(0, 7) << r.mid(7, 5) << r.mid(12, 3) << r.at(16) << r.at(17) << QStringLiteral("10102")
                   << r.at(23) << r.at(24) << r.at(25) << QStringLiteral("20250101");
                 return v;
             }));
    run(c, QStringLiteral("COMMIT"));
}

// Same order as the cells of itemRows, and as the first twelve columns bareCompare copies.
const QStringList ItemHeadings{"项目编码", "化学名称", "生产厂家", "剂型",     "单位",     "发票项目",
                               "规格",     "药品类别", "是否医保", "自付比例", "参考单价", "备注"};

// The centre's sheet: every current item, a tenth of them with another invoice item,
// and a tenth more new ones.
QList<QStringList> itemRows()
{
    QList<QStringList> rows;
    // Item 9 becomes Y0050009, a number the centre lacks; item 3 keeps Y0000003 but carries the
    // other invoice item. Over 50,000 rows that makes 5,000 new, 5,000 changed and 40,000
    // unchanged.
    for (int i = 0; i < Items; ++i)
        rows << QStringList{QStringLiteral("Y%1").arg(i + (i % 10 == 9 ? Items : 0), 7, 10, QLatin1Char('0')),
                            QStringLiteral("医保药品%1").arg(i),
                            QStringLiteral("澄岭制药"),
                            QStringLiteral("片剂"),
                            QStringLiteral("盒"),
                            i % 10 == 3 ? QStringLiteral("中成药费") : QStringLiteral("西药费"),
                            QStringLiteral("0.25g*24"),
                            QStringLiteral("甲"),
                            QStringLiteral("1"),
                            QStringLiteral("10%"),
                            QString::number(5 + i % 40),
                            QString()};
    return rows;
}

void generateCentre(TestDb &db)
{
    db.admin(
        QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBZXLB, YBMC00) VALUES ('01', 3, '01', '医保中心')"));
    // The items store the code A1 while the sheet carries the name, so the comparison needs these
    // rows to turn one into the other.
    db.admin(QStringLiteral("INSERT INTO BM_YBFPXM (BH0000, FBBH00, YBZXLB, XMMC00) VALUES"
                            " ('A1', 3, '01', '西药费'), ('A2', 3, '01', '中成药费')"));
    // Numbers ending in 9 are left out, which leaves 45,000 current items. The ratio 0.1 and the
    // flag '1' equal the sheet's "10%" and "1", so the invoice item alone makes a difference.
    db.admin(QStringLiteral("INSERT INTO BM_YBSFXM (XMBH00, YBZXLB, FBBH00, XMMC00, SCCJ00, YPJX00, XMDW00, YPGG00,"
                            " MZFPXM, YBLB00, SFYBXM, ZFBL00, GXXLH0) SELECT 'Y' || lpad(g::text, 7, '0'), '01', 3,"
                            " '医保药品' || g, '澄岭制药', '片剂', '盒', '0.25g*24', 'A1', '甲', '1', 0.1, 1"
                            " FROM generate_series(0, %1) g WHERE g % 10 <> 9")
                 .arg(Items - 1));
    db.admin(QStringLiteral("VACUUM ANALYZE"));
}

// Walks through the rows instead of asking for a size, so fetching them is part of the measured
// time. The rvalue parameter takes the result of exec directly.
int fetchAll(QSqlQuery &&q)
{
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// The same load and comparison as bare SQL: COPY into the staging table, the ratio
// from its name, the two lists fetched.
void bareCompare(QSqlDatabase &c, const QList<QStringList> &rows, int &added, int &changed)
{
    run(c, QStringLiteral("BEGIN"));
    // The rows of the previous load go first; left in place, they would be counted again in both
    // lists.
    run(c, QStringLiteral("DELETE FROM BM_YBSFXMTEMP WHERE YBZXLB='01'"));
    CopyRows(c, QStringLiteral("BM_YBSFXMTEMP"),
             QStringLiteral("XMBH00, XMMC00, SCCJ00, YPJX00, XMDW00, FPXM00, XMGG00, YPLB00, SFYBXM, ZFBLMC, CKDJ00,"
                            " BZ0000, ZFBL00, YBZXLB"),
             copyText(rows, [](const QStringList &r) {
                 // The sheet's twelve cells are followed by a provisional ratio of 0 and the
                 // centre's code.
                 return r + QStringList{"0", "01"};
             }));
    // "10%" becomes 10 / 100 = 0.1. This has to come before the comparison: with the provisional
    // 0, all 45,000 current items would count as changed.
    run(c, QStringLiteral("UPDATE BM_YBSFXMTEMP SET ZFBL00 = rtrim(ZFBLMC, '%')::numeric / 100 WHERE YBZXLB='01'"));
    run(c, QStringLiteral("COMMIT"));
    QSqlQuery n(c);
    n.exec(QStringLiteral("SELECT a.* FROM BM_YBSFXMTEMP a WHERE YBZXLB='01' AND NOT EXISTS (SELECT 1 FROM BM_YBSFXM b"
                          " WHERE b.YBZXLB=a.YBZXLB AND b.XMBH00=a.XMBH00)"));
    added = fetchAll(std::move(n));
    QSqlQuery d(c);
    // The left join keeps items whose invoice code has no name; for them the name test yields
    // NULL, so only the ratio or the flag can mark them as changed.
    d.exec(QStringLiteral("SELECT a.*, f.XMMC00 FROM BM_YBSFXMTEMP a JOIN BM_YBSFXM b ON b.YBZXLB=a.YBZXLB AND"
                          " b.XMBH00=a.XMBH00 LEFT JOIN BM_YBFPXM f ON f.BH0000=b.MZFPXM AND f.YBZXLB=b.YBZXLB"
                          " WHERE a.YBZXLB='01' AND (a.FPXM00<>f.XMMC00 OR a.ZFBL00<>b.ZFBL00 OR a.SFYBXM<>b.SFYBXM)"));
    changed = fetchAll(std::move(d));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SystemCode = QStringLiteral("3");
    SessionEmployeeId = 1002;
    StoreDeptId = 24;
    TestDb db(true);
    // The centre's items are in place and analysed before any timing starts.
    generateCentre(db);
    db.connectMain();
    QSqlDatabase c = openBare(db);
    QTemporaryDir dir;

    QList<double> read, write, bare;
    std::printf("catalogue import, %d drugs a round (ms)\n%-6s %12s %12s %12s\n", Drugs, "round", "read sheet",
                "buffer+save", "bare COPY");
    for (int round = 0; round < Rounds; ++round) {
        const QString book = dir.filePath(QStringLiteral("drugs%1.xlsx").arg(round));
        writeBook(book, CatalogueBufferColumns(), drugRows(round), {7, 8, 9, 10, 11});
        // Both sides' rows are made, and the workbook written, before the clock starts.
        const QList<QStringList> bareRows = drugRows(round + Rounds);
        QElapsedTimer t;
        t.start();
        const CatalogueSheetRead sheet = ReadCatalogueSheet(ReadFirstSheet(book));
        // A short read would make the later timings meaningless, so the run stops here with the
        // reader's own message.
        if (sheet.rows.size() != Drugs)
            qFatal("the sheet gave %d rows: %s", int(sheet.rows.size()), qPrintable(sheet.fault));
        read << ms(t);
        t.restart();
        {
            // The buffer is committed in a transaction of its own; the checks follow, and the save
            // runs in a second one. All three fall into the "buffer+save" figure.
            DbTransaction tx;
            ReplaceCatalogueBuffer(sheet.rows, 24, His());
            tx.commit();
            if (CheckCatalogueRows(sheet.rows))
                qFatal("the generated rows were refused");
            DbTransaction save;
            // The count equals Drugs only when every row was added as new, which is why the codes
            // differ from round to round.
            if (SaveCatalogueRows(sheet.rows, 24, His()) != Drugs)
                qFatal("not every drug was added");
            save.commit();
        }
        write << ms(t);
        t.restart();
        bareImport(c, bareRows);
        bare << ms(t);
        std::printf("%-6d %12.1f %12.1f %12.1f\n", round + 1, read.last(), write.last(), bare.last());
    }
    // The totals add the medians of the two parts, which need not equal the median of the rounds'
    // sums.
    std::printf("10,000 drugs, median of %d: workbook read %.1f ms + buffer, checks and save %.1f ms = %.1f ms;"
                " bare COPY %.1f ms; ratio %.2f (database part alone %.2f) (target: within 5x)\n\n",
                Rounds, median(read), median(write), median(read) + median(write), median(bare),
                (median(read) + median(write)) / median(bare), median(write) / median(bare));

    // One workbook serves all rounds, since the comparison reads the centre's items and the bare
    // side rewrites only the staging rows.
    const QList<QStringList> items = itemRows();
    const QString centreBook = dir.filePath(QStringLiteral("centre.xlsx"));
    // Only the reference price is numeric; the ratio stays the text "10%", which the load has to
    // convert.
    writeBook(centreBook, ItemHeadings, items, {10});
    QList<double> cread, cload, bareC;
    std::printf("insurance comparison, %d items against %lld current (ms)\n%-6s %12s %12s %12s\n", Items,
                db.adminValue(QStringLiteral("SELECT count(*) FROM BM_YBSFXM")).toLongLong(), "round", "read sheet",
                "load+compare", "bare SQL");
    int added = 0, changed = 0, bareAdded = 0, bareChanged = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer t;
        t.start();
        const WorkbookSheet sheet = ReadFirstSheet(centreBook);
        // The headings are matched to fields through the map stored in the database, so that
        // lookup counts towards the "read sheet" time.
        const InsuranceSheetRead r =
            ReadInsuranceSheet(sheet, ChooseInsuranceHeadings(LoadInsuranceFieldMap(His()), SheetHeadings(sheet)));
        if (!r.fault.isEmpty())
            qFatal("the centre's sheet was refused: %s", qPrintable(r.fault));
        cread << ms(t);
        t.restart();
        {
            // The block ends the transaction before the two lists are queried.
            DbTransaction tx;
            LoadInsuranceStaging(r.rows, QStringLiteral("01"), His());
            tx.commit();
        }
        added = fetchAll(His().exec(InsuranceNewItemsSql(), {QStringLiteral("01")}));
        changed = fetchAll(His().exec(InsuranceChangedItemsSql(), {QStringLiteral("01")}));
        cload << ms(t);
        t.restart();
        bareCompare(c, items, bareAdded, bareChanged);
        bareC << ms(t);
        std::printf("%-6d %12.1f %12.1f %12.1f\n", round + 1, cread.last(), cload.last(), bareC.last());
    }
    c.close();
    // Printed side by side to show that both sides found the same items; the generated data gives
    // the bare side 5,000 new and 5,000 changed.
    std::printf("new %d (bare %d), changed %d (bare %d)\n", added, bareAdded, changed, bareChanged);
    std::printf("50,000 items, median of %d: workbook read %.1f ms + load and compare %.1f ms = %.1f ms;"
                " bare SQL %.1f ms; ratio %.2f (database part alone %.2f) (target: within 5x)\n",
                Rounds, median(cread), median(cload), median(cread) + median(cload), median(bareC),
                (median(cread) + median(cload)) / median(bareC), median(cload) / median(bareC));
    return 0;
}
