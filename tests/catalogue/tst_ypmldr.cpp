// The drug catalogue import on the demo hospital: a workbook that cannot be taken
// whole is refused with its row and column and leaves the buffer as it was; the
// checks refuse the save with the cursor on the fault and nothing written; a good
// save adds the new codes in one transaction and keeps the codes in use for the
// copy buttons.
#include "../requisition/entryfixture.h"
#include "catalogue/catalogueimport.h"
#include "catalogue/yk_ypmldr.h"
#include "filedialogstubs.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/filedialogs.h"
#include "foundation/progress.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "heldwordchange.h"
#include "screenfixture.h"
#include "workbookfile.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

// The order is that of the worksheet's columns, from A for YPBM00 to AC for BZGG00. drug() lists
// its values in the same order and buffer() pairs them by position, so a field inserted here
// shifts both the values and the column letters in the expected messages, such as L for LSJ000 at
// index 11.
const QStringList Columns = {"YPBM00", "YPMC00", "YPGG00", "KCDW00", "JLDW00", "ZYFYDW", "MZFYDW", "K2J000",
                             "Z2J000", "M2J000", "GJJ000", "LSJ000", "LBBH00", "YLBH00", "JXBH00", "ZBXH00",
                             "PZWH00", "SCCJBH", "GHDWNM", "YKSX00", "YKXX00", "CFWZ00", "LSCK00", "ZBQMC0",
                             "YPTYM0", "QZFS00", "CPID00", "GHSID0", "BZGG00"};

// The headings are deliberately plain, such as 列LSJ000, while the faults call that column 零售价: the
// import goes by a column's position and not by its heading.
QVariantList headings()
{
    QVariantList h;
    for (const QString &c : Columns)
        h << QStringLiteral("列") + c;
    return h;
}

// A drug the checks take: a box of 24 capsules, western medicine.
QVariantList drug(const QString &code)
{
    // One value for each entry of Columns, 29 in all. The name ends with the code, so two drugs
    // can be told apart by name as well.
    return {code,
            QStringLiteral("阿莫西林胶囊") + code,
            QStringLiteral("0.25g*24"),
            QStringLiteral("盒"),
            QStringLiteral("粒"),
            QStringLiteral("粒"),
            QStringLiteral("粒"),
            24.0,
            1.0,
            1.0,
            12.5,
            15.8,
            QStringLiteral("0"),
            QStringLiteral("01"),
            QStringLiteral("02"),
            QString(),
            QStringLiteral("国药准字H1"),
            QStringLiteral("000001"),
            QStringLiteral("00002"),
            QString(),
            QString(),
            QString(),
            QString(),
            QStringLiteral("2025"),
            QStringLiteral("阿莫西林"),
            QStringLiteral("2"),
            QString(),
            QString(),
            QString()};
}

QVariantList with(QVariantList row, const QString &column, const QVariant &value)
{
    // The row is taken by value, so the caller's list stays as it was and calls can be nested to
    // change several cells. The column must be in Columns, since indexOf gives -1 for an unknown
    // one and the index would be out of range.
    row[Columns.indexOf(column)] = value;
    return row;
}

} // namespace

// A test puts rows into the import buffer either directly with buffer() or through a workbook with
// import(), then calls the screen's button handlers. What matters afterwards is read from three
// places: the message in f.prompter, the cursor and rows of QueryBuffer, and the tables
// themselves. Rows given to buffer() go in before open(), because the screen loads the buffer as
// it opens.
class TestYpmldr : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // Answers the screen's file dialogs with the path in chosen.file, so no dialog waits for a
    // user. It is a member because SetFileDialogs is given its address, which must stay valid
    // until cleanup() takes it back.
    ChosenFileDialogs chosen;
    // Shared by all the tests and removed with the test object; imports that keep the default name
    // write the same drugs.xlsx anew.
    QTemporaryDir dir;
    std::unique_ptr<TfrmYK_YPMLDR> screen;

    void open() { ShowActiveScreen(screen); }

    // Imports the rows under the headings through the screen.
    void import(const QList<QVariantList> &rows, const QString &name = QStringLiteral("drugs.xlsx"))
    {
        // The headings take sheet row 1, so the first of the rows is row 2 in the import's
        // messages. Should writing the workbook fail, QVERIFY leaves this helper only and the
        // button is not pressed.
        chosen.file = dir.filePath(name);
        QVERIFY(WriteWorkbook(chosen.file, QList<QVariantList>{headings()} + rows));
        screen->TBtnInputClick();
    }

    // A buffer row of the store as the grid would leave it, every value a text.
    void buffer(const QVariantList &row)
    {
        // The braces make a list of one value, the store number 24, and not a list of 24 values.
        // It stands first because YKBMBH leads the column list of the insert.
        QVariantList values{24};
        for (const QVariant &v : row)
            values << (v.isValid() ? QVariant(v.toString()) : QVariant());
        // One placeholder for YKBMBH and one for each entry of Columns, 30 in all, to match the
        // values; a row shorter or longer than Columns would not bind.
        f.db->admin(QStringLiteral("INSERT INTO BM_YD0000_BUFFER (YKBMBH,") + Columns.join(QLatin1Char(',')) +
                        QStringLiteral(") VALUES (?") + QStringLiteral(",?").repeated(int(Columns.size())) +
                        QStringLiteral(")"),
                    values);
    }

    // The codes of the whole buffer in DRXH00 order, joined by a bar; an empty buffer gives an
    // empty string, not NULL.
    QString bufferCodes()
    {
        return f.db
            ->adminValue(QStringLiteral("SELECT coalesce(string_agg(YPBM00, '|' ORDER BY DRXH00), '')"
                                        " FROM BM_YD0000_BUFFER"))
            .toString();
    }

    // Counts the drugs of every store, stopped ones included, so compare it only with an earlier
    // count of the same test.
    qint64 drugCount() { return f.db->adminValue(QStringLiteral("SELECT count(*) FROM BM_YD0000")).toLongLong(); }

    // The lowest YPNM00 of store 24 that is not stopped. The fixed order makes repeated calls
    // agree as long as that drug is left in use.
    QString drugInUse()
    {
        return f.db
            ->adminValue(QStringLiteral("SELECT YPBM00 FROM BM_YD0000 WHERE TZRQ00 IS NULL AND YKBMBH=24"
                                        " ORDER BY YPNM00 LIMIT 1"))
            .toString();
    }

    // The field under the grid's cursor, which is how the tests see where a refused save has put
    // the user.
    QString gridField() const { return screen->DBGridEh1->column(screen->DBGridEh1->SelectedIndex()).FieldName; }

private Q_SLOTS:
    void init()
    {
        f.start();
        // In place before a test can press the import button, which asks for a file.
        SetFileDialogs(&chosen);
    }
    void cleanup()
    {
        // The screen is destroyed while the dialogs and the database are still there, and only
        // then are they taken away.
        screen.reset();
        SetFileDialogs(nullptr);
        f.finish();
    }

    // Only what the buffer cannot hold refuses the workbook and leaves the buffer.
    void badWorkbookIsRefusedAndLeavesTheBuffer_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QString>("fault");
        const QVariantList good = drug(QStringLiteral("XA0001"));
        // The only drug stands in sheet row 2, and LSJ000 is the twelfth column, L.
        QTest::newRow("a formula") << QList<QVariantList>{with(good, "LSJ000", QStringLiteral("=2*8"))}
                                   << QStringLiteral("第2行第L列(零售价)是公式单元格,请改为数值后再导入!");
        // The second drug is in sheet row 3, and its extra value lands in the thirtieth column,
        // AD, one past AC.
        QTest::newRow("a thirtieth column") << QList<QVariantList>{good, good + QVariantList{QStringLiteral("多")}}
                                            << QStringLiteral("第3行第AD列超出工作表的29列!");
        // 21 characters is one more than the 20 the message allows; the name below does the same
        // with 51 against 50.
        QTest::newRow("a text longer than the buffer holds")
            << QList<QVariantList>{good, with(good, "ZBQMC0", QStringLiteral("期").repeated(21))}
            << QStringLiteral("第3行第X列(中标期)超过20个字符!");
        QTest::newRow("a name longer than the buffer holds")
            << QList<QVariantList>{with(good, "YPMC00", QStringLiteral("药").repeated(51))}
            << QStringLiteral("第2行第B列(药品名称)超过50个字符!");
        // A number column takes plain numbers only: a unit, full-width digits, a
        // thousands separator, a currency or a date is named at once, not at the save.
        QTest::newRow("a unit after the number")
            << QList<QVariantList>{good, with(good, "K2J000", QStringLiteral("24盒"))}
            << QStringLiteral("第3行第H列(库存转剂量)\"24盒\"不是有效数字!");
        QTest::newRow("full-width digits") << QList<QVariantList>{with(good, "Z2J000", QStringLiteral("１２.５"))}
                                           << QStringLiteral("第2行第I列(住院转剂量)\"１２.５\"不是有效数字!");
        QTest::newRow("a thousands separator") << QList<QVariantList>{with(good, "GJJ000", QStringLiteral("1,020.10"))}
                                               << QStringLiteral("第2行第K列(购进价)\"1,020.10\"不是有效数字!");
        QTest::newRow("a currency") << QList<QVariantList>{with(good, "LSJ000", QStringLiteral("23.1元"))}
                                    << QStringLiteral("第2行第L列(零售价)\"23.1元\"不是有效数字!");
        QTest::newRow("words") << QList<QVariantList>{with(good, "M2J000", QStringLiteral("二十四"))}
                               << QStringLiteral("第2行第J列(门诊转剂量)\"二十四\"不是有效数字!");
        // A real date cell, not text: the message quotes it in year-month-day form.
        QTest::newRow("a date where a price belongs")
            << QList<QVariantList>{with(good, "LSJ000", QDate(2025, 1, 2))}
            << QStringLiteral("第2行第L列(零售价)\"2025-01-02\"不是有效数字!");
    }

    void badWorkbookIsRefusedAndLeavesTheBuffer()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QString, fault);
        // A row from before the import: had the refusal come after the buffer was emptied, OLD001
        // would be gone.
        buffer(drug(QStringLiteral("OLD001")));
        open();
        import(rows);
        QCOMPARE(f.prompter->last(), fault);
        QCOMPARE(bufferCodes(), QStringLiteral("OLD001"));
        QCOMPARE(screen->QueryBuffer->RecordCount(), 1);
    }

    // A cell the drug cannot take is loaded into the grid as its text; the save names
    // its row and column, puts the cursor there, and adds no drug until it is mended.
    void aBadCellIsLoadedAndNamedBySave_data()
    {
        QTest::addColumn<QVariantList>("bad");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        const QVariantList b = drug(QStringLiteral("XA0002"));
        // 16 characters are one too many for a drug's code but still fit the buffer, so the import
        // takes them and the save has to object.
        QTest::newRow("a code longer than a drug's code")
            << with(b, "YPBM00", QStringLiteral("X").repeated(16)) << "YPBM00" << QStringLiteral("X").repeated(16)
            << QStringLiteral("药品编码不能超过15个字符!");
        // Eleven digits before the point against the ten allowed; the factor below has twelve
        // against eleven. Both must reach the grid written out in full, without an exponent.
        QTest::newRow("a price beyond what a drug holds")
            << with(b, "LSJ000", 12345678901.25) << "LSJ000"
            << "12345678901.25" << QStringLiteral("第2行零售价\"12345678901.25\"超出范围,最多10位整数!");
        QTest::newRow("a factor beyond what a drug holds")
            << with(b, "M2J000", 123456789012.0) << "M2J000"
            << "123456789012" << QStringLiteral("第2行门诊转剂量\"123456789012\"超出范围,最多11位整数!");
    }
    // The bad drug comes second, at sheet row 3 but buffer row 1 counted from zero. The save's
    // warnings call it 第2行, because the save counts the rows of the grid from one, whereas the
    // import counts sheet rows with the heading.
    void aBadCellIsLoadedAndNamedBySave()
    {
        QFETCH(QVariantList, bad);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, warning);
        open();
        const qint64 before = drugCount();
        import({drug(QStringLiteral("XA0001")), bad});
        QCOMPARE(f.prompter->last(), QStringLiteral("导入成功!"));
        QCOMPARE(screen->QueryBuffer->RecordCount(), 2);
        QCOMPARE(screen->QueryBuffer->Value(1, field).toString(), text);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), warning);
        QCOMPARE(screen->QueryBuffer->RecNo(), 1);
        QCOMPARE(gridField(), field);
        // The first drug has no fault, yet it is not added either: one bad row stops the whole
        // save.
        QCOMPARE(drugCount(), before);
        QCOMPARE(screen->QueryBuffer->RecordCount(), 2);
    }

    void missingColumnsAndWrongFilesAreRefused()
    {
        buffer(drug(QStringLiteral("OLD001")));
        open();
        chosen.file = dir.filePath(QStringLiteral("narrow.xlsx"));
        // Heading and drug are both cut after twelve columns, A to L, so M is the first one
        // missed.
        QVERIFY(WriteWorkbook(chosen.file, {headings().mid(0, 12), drug(QStringLiteral("XA0001")).mid(0, 12)}));
        screen->TBtnInputClick();
        QCOMPARE(f.prompter->last(),
                 QStringLiteral("第1行第M列(类别编号)缺少此列,工作表应依次有药品编码至剂型编号等列!"));

        // Plain text under a workbook's extension: the file is judged by its content, not by its
        // name.
        chosen.file = dir.filePath(QStringLiteral("notes.xls"));
        QFile text(chosen.file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("编码,名称\nXA0001,阿莫西林\n");
        // Closed before the import so that the text has reached the disk when the screen opens the
        // file.
        text.close();
        screen->TBtnInputClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("文件%1不是Excel工作簿!").arg(chosen.file));
        QCOMPARE(bufferCodes(), QStringLiteral("OLD001"));
    }

    // New codes become drugs with their numbers, supplier and import date; a code in
    // use stays in the buffer; a stopped drug's code is new again.
    // The sheet named after the file is read, wherever it stands; a renamed file, whose
    // sheet kept the old name, is read from its first sheet.
    void sheetNamedAfterTheFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("imported");
        // The file's base name 药品目录 matches the second sheet, which holds XA0001. 药品目录2 matches
        // neither sheet, so the first is read and gives XB0001.
        QTest::newRow("named sheet second") << QStringLiteral("药品目录.xlsx") << QStringLiteral("XA0001");
        QTest::newRow("renamed file") << QStringLiteral("药品目录2.xlsx") << QStringLiteral("XB0001");
    }
    void sheetNamedAfterTheFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, imported);
        open();
        chosen.file = dir.filePath(file);
        QVERIFY(WriteSheets(chosen.file, {{QStringLiteral("Sheet1"), {headings(), drug(QStringLiteral("XB0001"))}},
                                          {QStringLiteral("药品目录"), {headings(), drug(QStringLiteral("XA0001"))}}}));
        screen->TBtnInputClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("导入成功!"));
        QCOMPARE(bufferCodes(), imported);
    }

    // The import shows its progress, and cancelled while it only reads it leaves the buffer
    // as it was; the cancel is no longer offered once it writes.
    void importShowsProgressAndCancelsBeforeWriting_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QStringList>("steps");
        // One drug makes two steps, 1 when it is read and 2 when it is written, with the writing
        // announced between them. A cancelAt of -1 matches no step.
        QTest::newRow("runs through") << -1 << "XA0001" << QStringList{"导入药品目录", "1", "写入", "2", "完"};
        // The cancel at step 1 comes before the writing starts, so there is neither 写入 nor a
        // second step, but the end is still reported.
        QTest::newRow("cancelled after reading") << 1 << "OLD001" << QStringList{"导入药品目录", "1", "完"};
    }
    void importShowsProgressAndCancelsBeforeWriting()
    {
        QFETCH(int, cancelAt);
        // Notes the calls in the order they arrive, so one list shows both what was reported and
        // when.
        struct Recorder : IProgressReporter {
            int cancelAt = -1;
            QStringList steps;
            void Begin(const QString &title, int) override { steps << title; }
            bool Step(int done, const QString &) override
            {
                steps << QString::number(done);
                // Returning true asks the import to stop.
                return done == cancelAt;
            }
            void Writing() override { steps << QStringLiteral("写入"); }
            void End() override { steps << QStringLiteral("完"); }
        } recorder;
        recorder.cancelAt = cancelAt;
        SetProgressReporter(&recorder);
        buffer(drug(QStringLiteral("OLD001")));
        open();
        import({drug(QStringLiteral("XA0001"))});
        // Taken back before the checks, because a failed check returns from the test and the
        // reporter would be left pointing at a local that is gone.
        SetProgressReporter(nullptr);
        QTEST(recorder.steps, "steps");
        QTEST(bufferCodes(), "codes");
        QCOMPARE(f.prompter->texts().contains(QStringLiteral("导入成功!")), cancelAt < 0);
    }

    void goodWorkbookIsSavedInOneGo()
    {
        const QString inUse = drugInUse();
        const QString stopped = QStringLiteral("ST0001");
        // The store's last drug gets the code ST0001 and a stop date, so the code exists in the
        // catalogue but only on a stopped drug.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YPBM00=?, TZRQ00='20240101' WHERE YPNM00=(SELECT max(YPNM00)"
                                   " FROM BM_YD0000 WHERE YKBMBH=24)"),
                    {stopped});
        buffer(drug(QStringLiteral("OLD001")));
        open();
        // Four rows follow: a new code with a date as its tender period and no purchase price, a
        // blank row, a code in use, and the stopped code with a supplier code of 99999.
        const qint64 before = drugCount();
        import({with(with(drug(QStringLiteral("XA0001")), "ZBQMC0", QDate(2025, 3, 1)), "GJJ000", QString()),
                {},
                drug(inUse),
                with(drug(stopped), "GHDWNM", QStringLiteral("99999"))});
        QCOMPARE(f.prompter->last(), QStringLiteral("导入成功!"));
        // The blank row leaves nothing in the buffer, and the other three keep their order.
        QCOMPARE(bufferCodes(), QStringLiteral("XA0001|%1|%2").arg(inUse, stopped));
        QCOMPARE(screen->QueryBuffer->RecordCount(), 3);

        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功！"));
        // XA0001 and the stopped code become drugs; the code in use adds none and is the one row
        // left in the buffer.
        QCOMPARE(drugCount(), before + 2);
        QCOMPARE(bufferCodes(), inUse);
        QCOMPARE(screen->QueryBuffer->RecordCount(), 1);
        QCOMPARE(screen->LabelCount->text(), QStringLiteral("3"));
        // concat_ws passes over NULLs, so the missing purchase price is turned into the word none
        // to keep its place. The name initials are checked only for being there, and the import
        // date against the server's own today.
        const QString added =
            f.db->adminValue(
                    QStringLiteral("SELECT concat_ws('|', YKBMBH, YPMC00, K2J000, LSJ000, coalesce(GJJ000::text,"
                                   " 'none'), GHDWNM, ZBQMC0, YPTYM0, PYSM00 <> '', YPDRRQ = to_char(now(),"
                                   " 'YYYYMMDD')) FROM BM_YD0000 WHERE YPBM00='XA0001'"))
                .toString();
        // The text 24 is stored as 24.000 and 15.8 as 15.8000, the date has become 20250301, and
        // the supplier code 00002 has been replaced by the supplier's number 10102.
        QCOMPARE(added, QStringLiteral("24|阿莫西林胶囊XA0001|24.000|15.8000|none|10102|20250301|阿莫西林|t|t"));
        // The store keeps the new drugs at once, so its look-ups (the receipt's) find them.
        QCOMPARE(f.db->adminValue(
                         QStringLiteral(
                             "SELECT count(*) FROM YK_YPKCXX k JOIN BM_YD0000 d USING (YPNM00)"
                             " WHERE k.YKBMBH=24 AND d.YPBM00 IN ('XA0001', ?) AND k.KCSL00=0 AND d.TZRQ00 IS NULL"),
                         {stopped})
                     .toInt(),
                 2);
        // No supplier number is found for 99999, and the drug is added all the same; toInt reads a
        // NULL as 0 too.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT GHDWNM FROM BM_YD0000 WHERE YPBM00=? AND TZRQ00 IS NULL"),
                                  {stopped})
                     .toInt(),
                 0);
    }

    void checksRefuseTheSave_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("warning");
        const QVariantList a = drug(QStringLiteral("XB0001"));
        const QVariantList b = drug(QStringLiteral("XB0002"));
        // A name of blanks counts as empty. The faultless first row shows that the cursor moves to
        // the row at fault.
        QTest::newRow("no name") << QList<QVariantList>{a, with(b, "YPMC00", QStringLiteral("  "))} << 1 << "YPMC00"
                                 << QStringLiteral("名称不能为空!");
        // Stock unit and base unit are both 粒, so one must equal one, but K2J000 says 2. The
        // cursor goes to M2J000, not to the factor that was changed.
        QTest::newRow("stock unit is the base unit but not 1")
            << QList<QVariantList>{with(with(a, "KCDW00", QStringLiteral("粒")), "K2J000", 2.0)} << 0 << "M2J000"
            << QStringLiteral("各单位之间转换不合法!");
        QTest::newRow("factor 0") << QList<QVariantList>{with(a, "K2J000", 0.0)} << 0 << "K2J000"
                                  << QStringLiteral("K/J转换率不能为负数或零!");
        // A number kept in the buffer that is no number: its row and column are named.
        QTest::newRow("a price typed as words") << QList<QVariantList>{a, with(b, "LSJ000", QStringLiteral("十元"))}
                                                << 1 << "LSJ000" << QStringLiteral("第2行零售价\"十元\"不是有效数字!");
        QTest::newRow("a unit after a factor") << QList<QVariantList>{a, with(b, "K2J000", QStringLiteral("24盒"))} << 1
                                               << "K2J000" << QStringLiteral("第2行库存转剂量\"24盒\"不是有效数字!");
        QTest::newRow("a thousands separator in a price")
            << QList<QVariantList>{with(a, "GJJ000", QStringLiteral("1,020.10"))} << 0 << "GJJ000"
            << QStringLiteral("第1行购进价\"1,020.10\"不是有效数字!");
        QTest::newRow("no class") << QList<QVariantList>{with(a, "LBBH00", QString())} << 0 << "LBBH00"
                                  << QStringLiteral("药品类别不能为空!");
        // Trimmed, the first and third codes are both XB01, although the row between them has
        // another code. The cursor goes to the first of the pair.
        QTest::newRow("codes the same but for blanks")
            << QList<QVariantList>{with(a, "YPBM00", QStringLiteral(" XB01")), b,
                                   with(a, "YPBM00", QStringLiteral("XB01 "))}
            << 0 << "YPBM00" << QStringLiteral("编码\"XB01\"重复!");
        // Seven characters against the six allowed.
        QTest::newRow("a unit typed longer than a drug's unit")
            << QList<QVariantList>{with(a, "JLDW00", QStringLiteral("粒粒粒粒粒粒粒"))} << 0 << "JLDW00"
            << QStringLiteral("剂量单位不能超过6个字符!");
    }

    void checksRefuseTheSave()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, warning);
        // The rows go straight into the buffer and not through a workbook, because the import
        // itself would refuse words such as 十元 in a number column and the save's own check would
        // not be reached.
        for (const QVariantList &r : rows)
            buffer(r);
        open();
        const qint64 before = drugCount();
        const QString buffered = bufferCodes();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), warning);
        QCOMPARE(screen->QueryBuffer->RecNo(), row);
        QCOMPARE(gridField(), field);
        QCOMPARE(drugCount(), before);
        QCOMPARE(bufferCodes(), buffered);
    }

    // The database refuses the second drug (no such class): the first is not kept either.
    void aRefusedDrugUndoesTheWholeSave()
    {
        buffer(drug(QStringLiteral("XC0001")));
        // Class 9 is not empty, so it gets past the screen's checks and is refused only by the
        // database, after the first drug has had its turn.
        buffer(with(drug(QStringLiteral("XC0002")), "LBBH00", QStringLiteral("9")));
        open();
        const qint64 before = drugCount();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(f.prompter->last(), QStringLiteral("保存出错，可能是转换率关系错误."));
        // The user reads a general sentence, and the database's own reason is kept in the details.
        QVERIFY(f.prompter->records.last().details.contains(QStringLiteral("药品类别\"9\"不存在!")));
        QCOMPARE(drugCount(), before);
        QCOMPARE(bufferCodes(), QStringLiteral("XC0001|XC0002"));
    }

    // What is typed in the grid is what the save writes; with a filter in force only
    // the rows it leaves are saved.
    void gridEditsAndTheFilterDecideWhatIsSaved()
    {
        buffer(drug(QStringLiteral("XD0001")));
        buffer(drug(QStringLiteral("YD0002")));
        buffer(drug(QStringLiteral("XD0003")));
        open();
        YkQuery *q = screen->QueryBuffer;
        // Changed in the grid's rows only; no other step stores it before the save.
        q->SetValue(0, QStringLiteral("YPMC00"), QStringLiteral("改过的名称"));
        // AppendGridFilter is given no column and works on the selected one, here the code. XD0001
        // and XD0003 stay in view, YD0002 does not.
        screen->DBGridEh1->setSelectedIndex(0);
        AppendGridFilter(screen->DBGridEh1, QStringLiteral("XD"), QStringLiteral("XD"));
        QCOMPARE(q->RecordCount(), 2);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功！"));
        // The hidden row was neither saved nor removed.
        QCOMPARE(bufferCodes(), QStringLiteral("YD0002"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPBM00='XD0001'")).toString(),
                 QStringLiteral("改过的名称"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM BM_YD0000 WHERE YPBM00='XD0003'")).toInt(), 1);
    }

    // Two rows share a code; correcting one of them in the grid changes that row only,
    // in the buffer (written by a copy button) and in the catalogue.
    void anEditChangesOnlyItsOwnRow()
    {
        buffer(drug(QStringLiteral("XE0001")));
        buffer(with(drug(QStringLiteral("XE0001")), "YPMC00", QStringLiteral("第二行")));
        open();
        // Row 1 is the second of the two. If the change were written back by the old code, both
        // rows would become XE0002.
        screen->QueryBuffer->SetValue(1, QStringLiteral("YPBM00"), QStringLiteral("XE0002"));
        // Pressed here only because a copy button stores the grid's edits in the buffer first.
        screen->TBtnGXYLClick();
        QCOMPARE(bufferCodes(), QStringLiteral("XE0001|XE0002"));
        // The two codes differ by now, so the check for repeated codes lets the save through.
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功！"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(YPBM00 || ':' || YPMC00, '|' ORDER BY YPBM00)"
                                                 " FROM BM_YD0000 WHERE YPBM00 LIKE 'XE%'"))
                     .toString(),
                 QStringLiteral("XE0001:阿莫西林胶囊XE0001|XE0002:第二行"));
    }

    void copyButtonsWriteOntoTheDrugsInUse_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("done");
        // The number is an index into the handlers array of the test below, so the two must keep
        // the same order.
        QTest::newRow("tender period") << 0 << "ZBQMC0" << QStringLiteral("2026年集采") << QStringLiteral("保存成功！");
        QTest::newRow("pharmacology") << 1 << "YLBH00" << QStringLiteral("05") << QStringLiteral("保存成功！");
        QTest::newRow("dosage form") << 2 << "JXBH00" << QStringLiteral("06") << QStringLiteral("保存成功！");
        // This handler's message has no exclamation mark, unlike the other three, and the
        // comparison is exact.
        QTest::newRow("name") << 3 << "YPMC00" << QStringLiteral("新名称片") << QStringLiteral("保存成功");
    }

    void copyButtonsWriteOntoTheDrugsInUse()
    {
        QFETCH(int, button);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, done);
        const QString code = drugInUse();
        // The row has the code of a drug in use, which is how the copy finds the drug to write to.
        buffer(with(drug(code), column, value));
        open();
        const std::array handlers = {&TfrmYK_YPMLDR::TBtnGXZBQClick, &TfrmYK_YPMLDR::TBtnGXYLClick,
                                     &TfrmYK_YPMLDR::TBtnGXJXClick, &TfrmYK_YPMLDR::TBtnGXYMClick};
        (screen.get()->*handlers.at(button))();
        QCOMPARE(f.prompter->last(), done);
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT %1 FROM BM_YD0000 WHERE YPBM00=?").arg(column), {code}).toString(),
            value);
        // Copying a name also draws its initials anew: 新名称片 gives XMCP, one letter for each
        // character.
        if (column == QLatin1String("YPMC00"))
            QCOMPARE(f.db->adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPBM00=?"), {code}).toString(),
                     QStringLiteral("XMCP"));
    }

    // Imported while an administrator's change of the word tables is open, a new drug
    // and a drug renamed by the copy of the names wait for it and take the initials
    // their names draw once it is in, recorded as drawn.
    void importedDuringAWordChangeTakeTheNewInitials_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("new drug") << false;
        QTest::newRow("names copied") << true;
    }
    void importedDuringAWordChangeTakeTheNewInitials()
    {
        QFETCH(bool, rename);
        // Copying names needs a drug that exists, while the save needs a code not yet in use.
        const QString code = rename ? drugInUse() : QStringLiteral("XA0001");
        buffer(with(drug(code), "YPMC00", QStringLiteral("尼群地平缓释片")));
        open();
        // The helper is given the word change and the action to run while that change is open; it
        // returns what went wrong, or an empty text.
        const QString failed = SaveWhileAWordChangeIsOpen(
            *f.db, QStringLiteral("INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('缓释', 'QT')"), [&] {
                if (rename)
                    screen->TBtnGXYMClick();
                else
                    screen->TBtnSaveClick();
            });
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The new entry reads 缓释 as QT, so the name gives NQDP, QT and P. A false PYSMSR marks the
        // initials as drawn and not typed.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT PYSM00 || ' ' || PYSMSR::text FROM BM_YD0000 WHERE YPBM00 = ?"
                                                 " AND TZRQ00 IS NULL"),
                                  {code})
                     .toString(),
                 QStringLiteral("NQDPQTP false"));
    }

    void siteColumnsShowOnlyAtTheirSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("shown");
        QTest::newRow("site 13") << QStringLiteral("13") << true;
        QTest::newRow("other sites") << QStringLiteral("0") << false;
    }

    void siteColumnsShowOnlyAtTheirSite()
    {
        QFETCH(QString, site);
        QFETCH(bool, shown);
        // Set before open(), so that the screen is built for that site.
        ParamYK_YYGXH = site;
        open();
        // Looks the columns up by field name, so the test does not depend on where they stand in
        // the grid.
        for (int c = 0; c < screen->DBGridEh1->columnCount(); ++c) {
            const YkGridColumn &col = screen->DBGridEh1->column(c);
            if (QStringList{"CPID00", "GHSID0", "BZGG00"}.contains(col.FieldName))
                QCOMPARE(col.Visible, shown);
        }
    }
};

QTEST_MAIN(TestYpmldr)
#include "tst_ypmldr.moc"
