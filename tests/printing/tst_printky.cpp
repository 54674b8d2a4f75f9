// The research store's receipts and requisitions printed through the report files the
// program ships: ranges of medication numbers, the project's header, the missing file,
// the numbers that cannot be compared, and the preview.
#include "foundation/db.h"
#include "foundation/session.h"
#include "pdfcapture.h"
#include "printing/printky.h"
#include "printing/printpreview.h"
#include "scriptedprompter.h"
#include "sourcetree.h"
#include "testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The pointers are filled by init() and released by cleanup() around each test function and each
// data row, so no test sees rows, files or dialogs left by another.
class TestPrintKY : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    PdfCapture *pdf = nullptr;
    ScriptedPrompter *prompter = nullptr;
    QTemporaryDir *folder = nullptr;

    // Copies both report files into the temporary program folder. Tests that expect output call it
    // first; the missing-file test depends on leaving it out.
    void installShippedFiles()
    {
        for (const QString &title : {KYReceiptTitle, KYRequisitionTitle}) {
            const QString name = title + QStringLiteral(".fr3");
            // QFile::copy does not overwrite, so this works once per fresh folder.
            QVERIFY(QFile::copy(sourcePath(QStringLiteral("/reports/")) + name, folder->filePath(name)));
        }
    }
    // Receipt lines of a drug in boxes: number ids with their quantities, in any order.
    void receiptLines(const QString &note, const QList<QPair<QVariant, double>> &lines)
    {
        // A null id is stored as 999999999, which matches no row that init() puts in KY_YYBH00, so
        // the line ends up without a number. Drug, specification, unit and batch are fixed,
        // leaving number and quantity as the only differences between lines.
        for (const auto &l : lines)
            db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, RKSL00, SCPH00,"
                                     " BHID00) VALUES (?, 31, '降压片XH101', '10mg*24片', '盒', ?, 'XH250301', ?)"),
                      {note, l.second, l.first.isNull() ? QVariant(999999999) : l.first});
    }
    // Prints in mode 2 and returns the captured text. The result is empty when nothing was
    // printed, so callers can still go on to check the dialogs.
    QString printed(const QString &title, const QString &number)
    {
        if (title == KYReceiptTitle)
            PrintKYReceipt(title, number, 2);
        else
            PrintKYRequisition(title, number, 2);
        return pdf->files.isEmpty() ? QString() : Squeezed(pdf->lastText());
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        db->connectMain();
        // The square brackets in the project name are deliberate test data: the receipt is
        // expected to show them as 【 and 】.
        db->admin(QStringLiteral(
            "INSERT INTO KY_XMBM00 (XMID00, XMBH00, XMMC00, PJH000, YWLB00, LCQB00, SBDWMC, CRDWMC) VALUES"
            " (1, 'KY01', '降压片[双盲]研究', '2025L01234', '化学药品', 'Ⅲ期', '华康制药', '心内科')"));
        db->admin(QStringLiteral("INSERT INTO XT_ICD900 (ICD900, JBMC00) VALUES ('I10', '原发性高血压')"));
        // Row 11 ties the project to drug 101 and to I10, whose name is the disease text expected
        // in the printed rows.
        db->admin(QStringLiteral("INSERT INTO KY_GCBZBM (GCBZID, XMID00, YPID00, ICD100) VALUES (11, 1, 101, 'I10')"));
        db->admin(QStringLiteral("INSERT INTO KY_SYYP00 (YPID00, XMID00, YPBM00, YPMC00, YPDW00, YPLX00, YPNM00,"
                                 " SXRQ00, CCTJ00) VALUES (101, 1, 'SY101', '降压片', '盒', '0', 31, '20270228',"
                                 " '阴凉处')"));
        // Ids 1 to 20 get three-digit numbers, so id 7 is "007" and a test can name a number by
        // its id.
        db->admin(QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, BH0000) SELECT n, 1, 11,"
                                 " lpad(n::text, 3, '0') FROM generate_series(1, 20) n"));
        // Ids 101 and 102 carry a prefix and a suffix, for the test of whole printed numbers.
        db->admin(QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, QZ0000, BH0000, HZ0000) VALUES"
                                 " (101, 1, 11, 'XH-', '0001', 'A'), (102, 1, 11, 'XH-', '0002', 'A')"));
        // Department 62 is the pharmacy that the requisition test names in CKQXBH and expects at
        // the end of its row.
        db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00)"
                                 " VALUES (62, '0062', '科研药房', '2', '1', '1', '0')"));
        // KR001 has project and date; KR002 has neither and serves the test of the empty header.
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, XMID00, GCBZID, RKZT00, QRRQ00) VALUES"
                                 " ('KR001', 61, 1, 11, '0', '20260305'), ('KR002', 61, NULL, NULL, '0', NULL)"));
        folder = new QTemporaryDir;
        // Points the program at the temporary folder, so the report files present are exactly
        // those a test has copied.
        SetProgramFolder(folder->path());
        pdf = new PdfCapture;
        pdf->pageSize = QPageSize(QPageSize::A4);
        prompter = new ScriptedPrompter;
    }
    void cleanup()
    {
        // The program folder is reset before the directory it names is deleted; the objects then
        // go in reverse order of their creation.
        SetProgramFolder(QString());
        delete prompter;
        delete pdf;
        delete folder;
        delete db;
    }

    // Ten numbers of one box each, a number of two boxes and two half boxes: three rows,
    // in number order, under the project's header.
    void receiptPrintsRangesUnderTheProject()
    {
        installShippedFiles();
        // The lines go in out of order, 16, 12, 15 and then 10 down to 1, so the ascending rows
        // expected below cannot come from insertion order. The absent 11, 13 and 14 leave gaps.
        receiptLines(QStringLiteral("KR001"), {{16, 0.5}, {12, 2}, {15, 0.5}});
        QList<QPair<QVariant, double>> ten;
        for (int n = 10; n >= 1; --n)
            ten << qMakePair(QVariant(n), 1.0);
        receiptLines(QStringLiteral("KR001"), ten);
        const QString text = printed(KYReceiptTitle, QStringLiteral("KR001"));
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(pdf->jobNames, QStringList{KYReceiptTitle});
        QVERIFY2(text.contains(QStringLiteral("临床试验药物入库单")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("项目名称：降压片【双盲】研究")));
        QVERIFY(text.contains(QStringLiteral("批准文号：2025L01234")));
        QVERIFY(text.contains(QStringLiteral("申办单位：华康制药")));
        QVERIFY(text.contains(QStringLiteral("临床期别：Ⅲ期")));
        QVERIFY(text.contains(QStringLiteral("承担单位：心内科")));
        QVERIFY(text.contains(QStringLiteral("药物类别：化学药品")));
        QVERIFY(text.contains(QStringLiteral("入库单号：KR001")));
        QVERIFY(text.contains(QStringLiteral("日期：2026年03月05日")));
        // %1 takes the number range and %2 the quantity of each number; around them stand the
        // disease, unit, batch, expiry date and storage condition of the seeded drug.
        const QString row =
            QStringLiteral("降压片XH101") + QStringLiteral("10mg*24片原发性高血压%1盒%2XH25030120270228阴凉处");
        const qsizetype first = text.indexOf(row.arg(QStringLiteral("001-010"), QStringLiteral("1")));
        const qsizetype second = text.indexOf(row.arg(QStringLiteral("012"), QStringLiteral("2")));
        const qsizetype third = text.indexOf(row.arg(QStringLiteral("015-016"), QStringLiteral("0.5")));
        // indexOf gives -1 for a missing row, so the first must be at least 0 and each later one
        // must lie beyond its predecessor. This proves presence and order together.
        QVERIFY2(first >= 0 && second > first && third > second, qPrintable(text));
        // Thirteen lines must shrink to three rows; a leftover single-number row would raise this
        // count.
        QCOMPARE(text.count(QStringLiteral("降压片XH101")), 3);
    }

    void requisitionPrintsThePharmacyOfEachNumber()
    {
        installShippedFiles();
        db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKLXBH, CKQXBH, QLZT00, XMID00, GCBZID,"
                                 " QRRQ00) VALUES ('KQ001', 61, '05', 62, '1', 1, 11, '20260306')"));
        // The series runs 3, 2, 1, yet the row must read 001-003, so the requisition has to order
        // its numbers too.
        db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, QLSL00, SCPH00,"
                                 " BHID00) SELECT 'KQ001', 31, '降压片XH101', '10mg*24片', '盒', 1, 'XH250301', n"
                                 " FROM generate_series(3, 1, -1) n"));
        const QString text = printed(KYRequisitionTitle, QStringLiteral("KQ001"));
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY2(text.contains(QStringLiteral("申领单号：KQ001")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("日期：2026年03月06日")));
        QVERIFY2(text.contains(QStringLiteral("降压片XH10110mg*24片原发性高血压001-003盒1XH25030120270228科研药房")),
                 qPrintable(text));
    }

    void prefixedNumbersPrintWhole()
    {
        installShippedFiles();
        // The higher number is inserted first. Both ends of the range keep prefix and suffix, so
        // the hyphen inside "XH-" appears next to the one joining the ends.
        receiptLines(QStringLiteral("KR001"), {{102, 1}, {101, 1}});
        const QString text = printed(KYReceiptTitle, QStringLiteral("KR001"));
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY2(text.contains(QStringLiteral("XH-0001A-XH-0002A")), qPrintable(text));
    }

    void modeOnePreviews()
    {
        installShippedFiles();
        receiptLines(QStringLiteral("KR001"), {{1, 1}});
        // Must exist before the print call, because it records the title of the preview opened
        // during that call.
        PreviewCapture preview;
        PrintKYReceipt(KYReceiptTitle, QStringLiteral("KR001"), 1);
        QCOMPARE(preview.titles, QStringList{KYReceiptTitle});
        // The preview also leaves one captured file, which allows its text to be checked like a
        // printout.
        QCOMPARE(pdf->files.size(), 1);
        QVERIFY(Squeezed(pdf->lastText()).contains(QStringLiteral("原发性高血压001盒1")));
    }

    void otherModesShowNothing()
    {
        installShippedFiles();
        receiptLines(QStringLiteral("KR001"), {{1, 1}});
        PreviewCapture preview;
        // Files and a line are in place, so the mode 0 alone accounts for the lack of preview,
        // printout and dialog.
        PrintKYReceipt(KYReceiptTitle, QStringLiteral("KR001"), 0);
        QCOMPARE(preview.titles, QStringList());
        QCOMPARE(pdf->files.size(), 0);
        QCOMPARE(prompter->texts(), QStringList());
    }

    void blankNumberDoesNothing()
    {
        // No report files are installed here, so a blank number must be turned away before the
        // file is looked for; otherwise the missing-file dialog would show up in the prompter.
        PrintKYReceipt(KYReceiptTitle, QStringLiteral("  "), 2);
        PrintKYRequisition(KYRequisitionTitle, QString(), 2);
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(pdf->files.size(), 0);
    }

    void missingFileIsNamed()
    {
        receiptLines(QStringLiteral("KR001"), {{1, 1}});
        PrintKYReceipt(KYReceiptTitle, QStringLiteral("KR001"), 2);
        // The message gives the bare file name, title plus ".fr3", without the folder.
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("临床试验药物入库单.fr3文件不存在！")});
        QCOMPARE(pdf->files.size(), 0);
    }

    // Two lines without numbers cannot be compared: the error dialog, nothing printed. One
    // such line prints with an empty number.
    void linesWithoutNumbers_data()
    {
        QTest::addColumn<int>("lines");
        // An empty error text marks the row that is expected to print.
        QTest::addColumn<QString>("error");
        QTest::newRow("two lines") << 2 << "\"\"不是有效整数!";
        QTest::newRow("one line") << 1 << "";
    }
    void linesWithoutNumbers()
    {
        QFETCH(int, lines);
        QFETCH(QString, error);
        installShippedFiles();
        QList<QPair<QVariant, double>> none;
        for (int i = 0; i < lines; ++i)
            none << qMakePair(QVariant(), 1.0);
        receiptLines(QStringLiteral("KR001"), none);
        const QString text = printed(KYReceiptTitle, QStringLiteral("KR001"));
        if (error.isEmpty()) {
            QCOMPARE(prompter->texts(), QStringList());
            // The unit follows the disease directly, where a numbered line would read 原发性高血压001盒1.
            QVERIFY2(text.contains(QStringLiteral("原发性高血压盒1XH250301")), qPrintable(text));
        } else {
            // Exactly one dialog appears, and the failure comes early enough that no file is
            // produced.
            QCOMPARE(prompter->records.size(), 1);
            QCOMPARE(prompter->records.first().caption, QStringLiteral("错误"));
            QCOMPARE(prompter->records.first().text, error);
            QCOMPARE(pdf->files.size(), 0);
        }
    }

    // A note without lines prints its header alone; one without a project gives empty
    // header texts and the date of no date.
    void emptyNoteWithoutProject()
    {
        installShippedFiles();
        const QString text = printed(KYReceiptTitle, QStringLiteral("KR002"));
        QCOMPARE(prompter->texts(), QStringList());
        QVERIFY2(text.contains(QStringLiteral("入库单号：KR002")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("日期：2000年01月01日")));
        // The next label follows directly after the colon, which shows that the project name is
        // empty.
        QVERIFY(text.contains(QStringLiteral("项目名称：批准文号：")));
        QVERIFY(text.contains(QStringLiteral("药物名称规格观察病种用药编号单位每号数量批号有效期储存条件")));
        // The unit 盒 stands in every line these tests insert but not in the column headings above,
        // so its absence shows that no row was printed.
        QVERIFY(!text.contains(QStringLiteral("盒")));
    }
};

QTEST_MAIN(TestPrintKY)
#include "tst_printky.moc"
