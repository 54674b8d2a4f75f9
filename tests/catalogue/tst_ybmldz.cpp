// An insurance centre's catalogue workbook on the demo hospital: the field map
// picks the sheet's columns by their headings, every row is staged as the sheet
// reads it (only a sheet the staging rows cannot hold is refused, with its row and
// column, and leaves the centre's staging rows), an apply names the staging row to
// correct before anything reaches the catalogue, the comparison lists new and
// changed items, and an apply stops with everything undone or goes on past a
// refused item.
#include "../requisition/entryfixture.h"
#include "catalogue/insurancecatalogue.h"
#include "catalogue/yk_ybmldz.h"
#include "catalogue/yk_ybzddz.h"
#include "filedialogstubs.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "progressrecorder.h"
#include "screenfixture.h"
#include "workbookfile.h"
#include "xlsxpackage.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The order matches the cells of item(), and with() addresses them from 0: 0 is the code in column
// A, 1 the name in B, 9 the ratio in J and 10 the price in K.
const QVariantList Headings{QStringLiteral("项目编码"), QStringLiteral("化学名称"), QStringLiteral("生产厂家"),
                            QStringLiteral("剂型"),     QStringLiteral("单位"),     QStringLiteral("发票项目"),
                            QStringLiteral("规格"),     QStringLiteral("药品类别"), QStringLiteral("是否医保"),
                            QStringLiteral("自付比例"), QStringLiteral("参考单价"), QStringLiteral("备注")};

// Builds one sheet row. With 西药费 and 10% for code I001 or I002 it agrees with the catalogue row
// from init(), so the comparison finds no change; another invoice name makes it a changed item.
QVariantList item(const QString &code, const QString &invoice, const QString &ratio)
{
    return {code,
            QStringLiteral("药品") + code,
            QStringLiteral("澄岭制药"),
            QStringLiteral("片剂"),
            QStringLiteral("盒"),
            invoice,
            QStringLiteral("0.25g*24"),
            QStringLiteral("甲"),
            QStringLiteral("1"),
            ratio,
            12.5,
            QString()};
}

// The row is taken by value, so the caller's row stays as it was and can serve for several
// variants. The column must already exist, since indexing does not extend the list.
QVariantList with(QVariantList row, int column, const QVariant &value)
{
    row[column] = value;
    return row;
}

InsuranceFieldMapRow mapRow(const QString &column, const QString &heading, const QString &keyword)
{
    return {column, heading, keyword, false};
}

} // namespace

// Lets QTest::addColumn and QFETCH carry the struct in a data table. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(InsuranceFieldMapRow)

class TestYbmldz : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // Answers the screen's file dialogs with the path in file; an empty path acts as a cancelled
    // dialog.
    ChosenFileDialogs chosen;
    QTemporaryDir dir;
    std::unique_ptr<TFrmYK_YBMLDZ> screen;

    // Entry 0 is expected to be centre '01', the one that staged() and current() query.
    void open()
    {
        ShowActiveScreen(screen);
        screen->ExComBox_ybzx->setCurrentIndex(0);
    }

    // The headings take sheet row 1, so rows[0] is sheet row 2 and rows[1] sheet row 3. A test
    // whose centre already has staging rows must queue an answer first, because the screen asks
    // whether to load again.
    void load(const QList<QVariantList> &rows, const QVariantList &headings = Headings)
    {
        chosen.file = dir.filePath(QStringLiteral("centre.xlsx"));
        // A failed QVERIFY leaves only this helper: the button is not pressed, but the calling
        // test runs on, already marked as failed.
        QVERIFY(WriteWorkbook(chosen.file, QList<QVariantList>{headings} + rows));
        screen->TBtnInputClick();
    }

    // Codes come back sorted, not in sheet order. Without staging rows string_agg gives NULL,
    // which coalesce turns into an empty string.
    QString staged()
    {
        return f.db
            ->adminValue(QStringLiteral("SELECT coalesce(string_agg(XMBH00, '|' ORDER BY XMBH00), '')"
                                        " FROM BM_YBSFXMTEMP WHERE YBZXLB='01'"))
            .toString();
    }

    // Reads invoice code, insurance flag, ratio and GXXLH0. A NULL ratio drops out, so I003 reads
    // "A1|1|5" with three parts. A code that is not in the catalogue gives an empty string.
    QString current(const QString &code)
    {
        return f.db
            ->adminValue(QStringLiteral("SELECT concat_ws('|', MZFPXM, SFYBXM, ZFBL00, GXXLH0) FROM BM_YBSFXM"
                                        " WHERE YBZXLB='01' AND XMBH00=?"),
                         {code})
            .toString();
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        // The dialogs are held by pointer to a member of this object, which is why cleanup() sets
        // them back to null.
        SetFileDialogs(&chosen);
        f.db->admin(QStringLiteral("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBZXLB, YBMC00) VALUES"
                                   " ('01', 3, '01', '澄岭市医保中心'), ('0', 3, '01', '自费')"));
        // The sheet gives invoice items by name and the catalogue stores their codes: 西药费 becomes
        // A1 and 中成药费 becomes A2. 挂号费 is left out, so an item that uses it is refused.
        f.db->admin(QStringLiteral("INSERT INTO BM_YBFPXM (BH0000, FBBH00, YBZXLB, XMMC00) VALUES"
                                   " ('A1', 3, '01', '西药费'), ('A2', 3, '01', '中成药费')"));
        // All three rows start with GXXLH0 at 5, so the first successful apply is expected to
        // write 6. I003 has no ratio, which is a different case from a ratio of 0.
        f.db->admin(QStringLiteral("INSERT INTO BM_YBSFXM (XMBH00, YBZXLB, FBBH00, XMMC00, MZFPXM, SFYBXM, ZFBL00,"
                                   " GXXLH0) VALUES ('I001', '01', 3, '药品I001', 'A1', '1', 0.1, 5),"
                                   " ('I002', '01', 3, '药品I002', 'A1', '1', 0.1, 5),"
                                   " ('I003', '01', 3, '药品I003', 'A1', '1', NULL, 5)"));
    }
    void cleanup()
    {
        screen.reset();
        SetFileDialogs(nullptr);
        f.finish();
    }

    void headingsAreChosenByTheMap_data()
    {
        QTest::addColumn<InsuranceFieldMapRow>("map");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("chosen");
        // The keyword 代码 occurs in 药品代码, yet 医保编码 is chosen, so for XMBH00 a heading can win
        // without containing the keyword.
        QTest::newRow("the code's own word beats the keyword")
            << mapRow("XMBH00", "项目代码", "代码") << QStringList{"序号", "医保编码", "药品代码"}
            << QStringLiteral("医保编码");
        // The second heading equals the keyword, but for XMMC00 化学名 still goes first.
        QTest::newRow("the name's own word")
            << mapRow("XMMC00", "名称", "通用名") << QStringList{"化学名", "通用名"} << QStringLiteral("化学名");
        // Both 生产厂家 and 厂家简称 contain the keyword; the later one wins.
        QTest::newRow("an ordinary column takes the one further right")
            << mapRow("SCCJ00", "厂家", "厂家") << QStringList{"生产厂家", "厂家简称", "规格"}
            << QStringLiteral("厂家简称");
        // Without a match the map's own heading is returned, even though the sheet does not have
        // it.
        QTest::newRow("no heading qualifies")
            << mapRow("SCCJ00", "生产企业", "企业") << QStringList{"名称", "规格"} << QStringLiteral("生产企业");
        // Every string contains the empty string, so an empty keyword would otherwise match any
        // heading.
        QTest::newRow("an empty keyword never qualifies")
            << mapRow("ZFBL00", "自付比例值", "") << QStringList{"自付", "比例"} << QStringLiteral("自付比例值");
        QStringList wide;
        // The fillers are 列0 to 列27 and take all 28 places. 备注一 comes 29th and is ignored, so the
        // map's own 备注 is returned.
        for (int i = 0; i < 28; ++i)
            wide << QStringLiteral("列%1").arg(i);
        QTest::newRow("only the first 28 headings count")
            << mapRow("BZ0000", "备注", "备注") << (wide << QStringLiteral("备注一")) << QStringLiteral("备注");
    }

    void headingsAreChosenByTheMap()
    {
        QFETCH(InsuranceFieldMapRow, map);
        QFETCH(QStringList, headings);
        QFETCH(QString, chosen);
        // One map row gives one heading. The function works on its arguments alone, so no screen
        // is opened.
        QCOMPARE(ChooseInsuranceHeadings({map}, headings), QStringList{chosen});
    }

    void badWorkbookIsRefusedAndKeepsTheStagingRows_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QVariantList>("headings");
        QTest::addColumn<QString>("fault");
        const QVariantList a = item(QStringLiteral("I101"), QStringLiteral("西药费"), QStringLiteral("10%"));
        // The good row is sheet row 2, so the long name is in row 3, column B. At 101 characters
        // it is one over the limit of 100.
        QTest::newRow("a name too long") << QList<QVariantList>{a, with(a, 1, QStringLiteral("药").repeated(101))}
                                         << Headings << QStringLiteral("第3行第B列(化学名称)超过100个字符!");
        // Index 10 is column K, and the only item is in sheet row 2.
        QTest::newRow("a formula") << QList<QVariantList>{with(a, 10, QStringLiteral("=1+2"))} << Headings
                                   << QStringLiteral("第2行第K列(参考单价)是公式单元格,请改为数值后再导入!");
        // Renaming the first heading leaves no code column, so the fault is reported for row 1,
        // the heading row.
        QTest::newRow("no code column") << QList<QVariantList>{a} << with(Headings, 0, QStringLiteral("序号"))
                                        << QStringLiteral("第1行: 工作表没有项目编码列\"项目编码\"!");
    }

    void badWorkbookIsRefusedAndKeepsTheStagingRows()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QVariantList, headings);
        QFETCH(QString, fault);
        f.db->admin(QStringLiteral("INSERT INTO BM_YBSFXMTEMP (XMBH00, YBZXLB) VALUES ('OLD', '01')"));
        // Answers the question whether to load again, which the OLD row brings up.
        f.prompter->answer({true});
        open();
        load(rows, headings);
        QCOMPARE(f.prompter->last(), fault);
        // In the case of the long name the row before it was good, so finding OLD alone also shows
        // that no part of the sheet was staged.
        QCOMPARE(staged(), QStringLiteral("OLD"));
    }

    // A workbook whose catalogue is on its second sheet: the message names the sheet read.
    void theSheetReadIsNamed()
    {
        f.db->admin(QStringLiteral("INSERT INTO BM_YBSFXMTEMP (XMBH00, YBZXLB) VALUES ('OLD', '01')"));
        f.prompter->answer({true});
        open();
        chosen.file = dir.filePath(QStringLiteral("centre.xlsx"));
        // The first sheet holds just a note and the second one the code heading. The load reads
        // the first and is refused, although the second would have had the column.
        const QByteArray note =
            "<row r=\"1\">" + xlsxpackage::InlineCell("A1", QStringLiteral("见医保目录")) + "</row>";
        const QByteArray items = "<row r=\"1\">" + xlsxpackage::InlineCell("A1", QStringLiteral("项目编码")) +
                                 "</row><row r=\"2\">" + xlsxpackage::InlineCell("A2", QStringLiteral("I101")) +
                                 "</row>";
        // The package is written directly because load() makes a workbook from a single list of
        // rows.
        QVERIFY(xlsxpackage::Write(chosen.file, {{QStringLiteral("说明"), note}, {QStringLiteral("医保目录"), items}}));
        screen->TBtnInputClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("第1行: 工作表没有项目编码列\"项目编码\"!"
                                                    "(读取的是工作表\"说明\",工作簿共有2个工作表: 说明、医保目录)"));
        QCOMPARE(staged(), QStringLiteral("OLD"));
    }

    // The load shows its progress; cancelled while it only reads, the centre's staging
    // rows stay as they were; the cancel is no longer offered once it writes.
    void loadShowsProgressAndCancelsBeforeWriting_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QStringList>("steps");
        // No step matches -1, so the load runs on to 写入 and I101 replaces OLD. Cancelling at step
        // 1 ends it before 写入, and OLD stays.
        QTest::newRow("runs through") << -1 << "I101" << QStringList{"导入医保目录", "1", "写入", "2", "完"};
        QTest::newRow("cancelled after reading") << 1 << "OLD" << QStringList{"导入医保目录", "1", "完"};
    }
    void loadShowsProgressAndCancelsBeforeWriting()
    {
        QFETCH(int, cancelAt);
        f.db->admin(QStringLiteral("INSERT INTO BM_YBSFXMTEMP (XMBH00, YBZXLB) VALUES ('OLD', '01')"));
        f.prompter->answer({true});
        open();
        // The recorder must exist before load(), which runs the whole import before it returns.
        ProgressRecorder progress;
        progress.cancelAt = cancelAt;
        load({item(QStringLiteral("I101"), QStringLiteral("西药费"), QStringLiteral("10%"))});
        QTEST(progress.steps, "steps");
        QTEST(staged(), "codes");
    }

    // A number column holds what the sheet says; it never reaches the catalogue, so
    // whatever it reads, the item is staged and can be added.
    void cellsAreStagedAsTheSheetReadsThem_data()
    {
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QString>("staged");
        QTest::newRow("text in a number cell") << QVariant(QStringLiteral("十二元")) << QStringLiteral("十二元");
        // A date is staged as eight digits, year first: 3 February 2025 becomes 20250203.
        QTest::newRow("a date in a number cell") << QVariant(QDate(2025, 2, 3)) << QStringLiteral("20250203");
        QTest::newRow("a negative half") << QVariant(-0.5) << QStringLiteral("-0.5");
        QTest::newRow("a number") << QVariant(12.345) << QStringLiteral("12.345");
    }

    void cellsAreStagedAsTheSheetReadsThem()
    {
        QFETCH(QVariant, price);
        QFETCH(QString, staged);
        open();
        load({item(QStringLiteral("I101"), QStringLiteral("西药费"), QStringLiteral("10%")),
              with(item(QStringLiteral("I102"), QStringLiteral("西药费"), QStringLiteral("10%")), 10, price)});
        QCOMPARE(screen->LabelNote->text(), QStringLiteral("共2条记录"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT CKDJ00 FROM BM_YBSFXMTEMP WHERE XMBH00='I102'")).toString(),
                 staged);
        // The comparison must come first, as it fills the list of new items that the next button
        // applies.
        screen->ToolButton2Click();
        screen->ToolButton3Click();
        // 10% is stored as 0.1000, and 6 is one above the 5 of the rows from init(). The odd price
        // did not hold the item back.
        QCOMPARE(current(QStringLiteral("I102")), QStringLiteral("A1|1|0.1000|6"));
    }

    // Every row is staged; a row the catalogue cannot take is named at the apply by
    // its row in the staging grid, the cursor goes to its code, and nothing of the
    // apply reaches the catalogue. A code twice among items the apply does not write
    // keeps nothing back.
    void theApplyNamesTheRowToCorrect_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("row");
        const QVariantList a = item(QStringLiteral("I101"), QStringLiteral("西药费"), QStringLiteral("10%"));
        const QVariantList b = item(QStringLiteral("I102"), QStringLiteral("西药费"), QStringLiteral("10%"));
        const QVariantList same = item(QStringLiteral("I001"), QStringLiteral("西药费"), QStringLiteral("10%"));
        const QVariantList changed = item(QStringLiteral("I002"), QStringLiteral("中成药费"), QStringLiteral("10%"));
        // Rows are counted in the staging grid, which is ordered by code, not in the sheet. The
        // sheet's I102, I101, I101 becomes I101, I101, I102, so the second I101 is row 2, index 1.
        QTest::newRow("a new code twice") << QList<QVariantList>{b, a, with(a, 1, QStringLiteral("别名"))} << true
                                          << QStringLiteral("第2行项目编码\"I101\"重复!") << 1;
        // The item without a code is second in the sheet but sorts after I101 and I102, so it is
        // named as row 3, index 2.
        QTest::newRow("a new item without a code") << QList<QVariantList>{a, with(b, 0, QString()), b} << true
                                                   << QStringLiteral("第3行项目编码不能为空!") << 2;
        // The rows sort as I001, I002, I002. The repeated code is reported at its second
        // occurrence, row 3.
        QTest::newRow("a changed code twice")
            << QList<QVariantList>{same, changed, with(changed, 9, QStringLiteral("20%"))} << false
            << QStringLiteral("第3行项目编码\"I002\"重复!") << 2;
        // I001 agrees with the catalogue both times and is not among the changed items, so its
        // repetition must not stop I002.
        QTest::newRow("a code twice that the apply does not write")
            << QList<QVariantList>{same, same, changed} << false << QString() << -1;
    }

    void theApplyNamesTheRowToCorrect()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(bool, add);
        QFETCH(QString, fault);
        QFETCH(int, row);
        // The whole catalogue as one string, so a change to any item shows in the comparison after
        // the refusal.
        const QString catalogue = QStringLiteral("SELECT string_agg(concat_ws('|', XMBH00, MZFPXM, SFYBXM, ZFBL00,"
                                                 " GXXLH0), ';' ORDER BY XMBH00) FROM BM_YBSFXM");
        const QString before = f.db->adminValue(catalogue).toString();
        open();
        load(rows);
        // Repeated and missing codes are staged too; they are not judged until the apply.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM BM_YBSFXMTEMP WHERE YBZXLB='01'")).toInt(),
                 rows.size());
        screen->ToolButton2Click();
        // New items are on tab 0 and changed items on tab 1. Each apply button is enabled on its
        // own tab only, so the tab is chosen before the button is checked.
        screen->PageControl1->setCurrentIndex(add ? 0 : 1);
        QVERIFY((add ? screen->ToolButton3 : screen->ToolButton4)->isEnabled());
        const int shown = int(f.prompter->records.size());
        add ? screen->ToolButton3Click() : screen->ToolButton4Click();
        // Without a fault the apply must show no message at all. The return skips the checks
        // below, which are about a refusal.
        if (fault.isEmpty()) {
            QCOMPARE(f.prompter->records.size(), shown);
            QCOMPARE(current(QStringLiteral("I002")), QStringLiteral("A2|1|0.1000|6"));
            return;
        }
        // Exactly one message: this refusal does not ask whether to go on, unlike an unknown
        // invoice item in loadCompareAndApply().
        QCOMPARE(f.prompter->records.size(), shown + 1);
        QCOMPARE(f.prompter->last(), fault);
        QCOMPARE(f.db->adminValue(catalogue).toString(), before);
        // RecNo counts from 0, so it is one less than the row in the message.
        QCOMPARE(screen->QueryTemp->RecNo(), row);
        QCOMPARE(screen->DBGridEh1->column(screen->DBGridEh1->SelectedIndex()).FieldName, QStringLiteral("XMBH00"));
    }

    // Choosing to load again and then cancelling the file keeps the rows of the last load.
    void aCancelledLoadKeepsTheStagingRows()
    {
        f.db->admin(QStringLiteral("INSERT INTO BM_YBSFXMTEMP (XMBH00, YBZXLB) VALUES ('OLD', '01')"));
        open();
        f.prompter->answer({true});
        // Yes to loading again followed by no file: the old rows may be removed only once a new
        // sheet has been read.
        chosen.file.clear();
        screen->TBtnInputClick();
        // The question is still the last message, so the cancelled dialog adds none of its own.
        QCOMPARE(f.prompter->last(), QStringLiteral("是否重新导入数据?"));
        QCOMPARE(staged(), QStringLiteral("OLD"));
    }

    void theFieldMapIsListedInItsOrder()
    {
        TFrmYK_YBZDDZ map;
        // The rows run from index 0 to 16, with the code first and the remark last.
        QCOMPARE(map.QueryMap->RecordCount(), 17);
        QCOMPARE(map.QueryMap->Value(0, QStringLiteral("YNZDMC")).toString(), QStringLiteral("XMBH00"));
        QCOMPARE(map.QueryMap->Value(16, QStringLiteral("YNZDMC")).toString(), QStringLiteral("BZ0000"));
    }

    void withoutACentreNothingIsLoaded()
    {
        open();
        // Index -1 clears the choice that open() made.
        screen->ExComBox_ybzx->setCurrentIndex(-1);
        screen->TBtnInputClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("请选择医保中心!"));
        // The handler is called directly, which bypasses the button's enabled state, so it has to
        // check for a centre itself.
        screen->ToolButton2Click();
        QCOMPARE(f.prompter->last(), QStringLiteral("请选择医保中心!"));
    }

    // Load, compare, and apply the new items: stopping undoes the step, going on
    // past the refused item keeps the others; then the changed items.
    void loadCompareAndApply()
    {
        open();
        QVERIFY(!screen->ToolButton2->isEnabled());
        // I001 is unchanged, I002 has another invoice item, and I003 brings a ratio where the
        // catalogue has NULL. I004 is new and valid; I005 is new with an invoice item that does
        // not exist.
        load({item(QStringLiteral("I001"), QStringLiteral("西药费"), QStringLiteral("10%")),
              item(QStringLiteral("I002"), QStringLiteral("中成药费"), QStringLiteral("10%")),
              item(QStringLiteral("I003"), QStringLiteral("西药费"), QStringLiteral("20%")),
              item(QStringLiteral("I004"), QStringLiteral("西药费"), QStringLiteral("0.05")),
              item(QStringLiteral("I005"), QStringLiteral("挂号费"), QStringLiteral("10%"))});
        QCOMPARE(screen->LabelNote->text(), QStringLiteral("共5条记录"));
        QCOMPARE(staged(), QStringLiteral("I001|I002|I003|I004|I005"));
        // A ratio may be written as a decimal as well as a percentage: "0.05" is stored as 0.0500,
        // where "10%" gives 0.1000.
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT ZFBL00::text FROM BM_YBSFXMTEMP WHERE XMBH00='I004'")).toString(),
            QStringLiteral("0.0500"));
        QVERIFY(screen->ToolButton2->isEnabled());
        QVERIFY(!screen->ToolButton3->isEnabled());

        screen->ToolButton2Click();
        QCOMPARE(screen->QueryNew->RecordCount(), 2);
        // Only I002 is listed. I003 is not, as its 20% meets a NULL ratio in the catalogue.
        QCOMPARE(screen->QueryChange->RecordCount(), 1);
        QCOMPARE(screen->QueryChange->Value(0, QStringLiteral("XMBH00")).toString(), QStringLiteral("I002"));
        // OFPXM0 shows the name of the invoice item the catalogue has now, next to the new one
        // from the sheet.
        QCOMPARE(screen->QueryChange->Value(0, QStringLiteral("OFPXM0")).toString(), QStringLiteral("西药费"));
        QVERIFY(screen->ToolButton3->isEnabled());
        QVERIFY(!screen->ToolButton4->isEnabled());

        // Answers No to 是否继续?, which follows the refusal of I005.
        f.prompter->answer({false});
        screen->ToolButton3Click();
        // Two messages were shown: the fault is the last but one and the question the last.
        QCOMPARE(f.prompter->records.at(f.prompter->records.size() - 2).caption, QStringLiteral("操作失败"));
        QCOMPARE(f.prompter->records.at(f.prompter->records.size() - 2).text,
                 QStringLiteral("项目I005的发票项目\"挂号费\"不存在!"));
        QCOMPARE(f.prompter->last(), QStringLiteral("是否继续?"));
        // I004 was valid, but stopping at I005 undoes it as well.
        QCOMPARE(current(QStringLiteral("I004")), QString());
        // After a run the button stays disabled until the tab is changed, so the test goes to the
        // other tab and back before it applies again.
        QVERIFY(!screen->ToolButton3->isEnabled());

        screen->PageControl1->setCurrentIndex(1);
        QVERIFY(screen->ToolButton4->isEnabled());
        screen->PageControl1->setCurrentIndex(0);
        QVERIFY(screen->ToolButton3->isEnabled());
        f.prompter->answer({true});
        screen->ToolButton3Click();
        // The number is 6, not 7, so the apply that was undone used none up.
        QCOMPARE(current(QStringLiteral("I004")), QStringLiteral("A1|1|0.0500|6"));
        QCOMPARE(current(QStringLiteral("I005")), QString());

        screen->PageControl1->setCurrentIndex(1);
        screen->ToolButton4Click();
        // The second successful apply writes the next number, 7.
        QCOMPARE(current(QStringLiteral("I002")), QStringLiteral("A2|1|0.1000|7"));
        // I003 keeps its NULL ratio and its old number, so the apply wrote only the listed item.
        QCOMPARE(current(QStringLiteral("I003")), QStringLiteral("A1|1|5"));
    }

    // A ratio whose name cannot be read is no ratio: the item is not listed for it,
    // and 更改 for another reason keeps the catalogue's ratio rather than writing 0.
    void anUnreadableRatioKeepsTheCataloguesRatio()
    {
        open();
        load({item(QStringLiteral("I001"), QStringLiteral("西药费"), QStringLiteral("约一成")),
              item(QStringLiteral("I002"), QStringLiteral("中成药费"), QStringLiteral("自付一成"))});
        // Both texts are staged as NULL. A 0 would be a real ratio and would differ from the
        // catalogue's 0.1.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM BM_YBSFXMTEMP WHERE ZFBL00 IS NULL")).toInt(),
                 2);
        screen->ToolButton2Click();
        // I002 is listed for its invoice item. I001 differs only in the unreadable ratio and stays
        // off the list.
        QCOMPARE(screen->QueryChange->RecordCount(), 1);
        QCOMPARE(screen->QueryChange->Value(0, QStringLiteral("XMBH00")).toString(), QStringLiteral("I002"));
        screen->PageControl1->setCurrentIndex(1);
        screen->ToolButton4Click();
        QCOMPARE(current(QStringLiteral("I002")), QStringLiteral("A2|1|0.1000|6"));
        QCOMPARE(current(QStringLiteral("I001")), QStringLiteral("A1|1|0.1000|5"));
    }

    // Answering No to loading again shows the rows kept from the last load.
    void keptRowsAreComparedAgain()
    {
        // I009 is not in the catalogue, so the comparison must list it as new.
        f.db->admin(QStringLiteral("INSERT INTO BM_YBSFXMTEMP (XMBH00, YBZXLB, FPXM00, SFYBXM, ZFBL00) VALUES"
                                   " ('I009', '01', '西药费', '1', 0)"));
        open();
        f.prompter->answer({false});
        screen->TBtnInputClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("是否重新导入数据?"));
        // The rows are shown without any file being read, and they are enough to enable the
        // comparison.
        QCOMPARE(screen->QueryTemp->RecordCount(), 1);
        QVERIFY(screen->ToolButton2->isEnabled());
        screen->ToolButton2Click();
        QCOMPARE(screen->QueryNew->RecordCount(), 1);
    }

    // A map shorter than the staging columns leaves the rest empty or 0, and the
    // ratio, which no column names, empty.
    void aShortMapLeavesTheRestEmpty()
    {
        // Must run before the load, which takes its columns from the map.
        f.db->admin(QStringLiteral("DELETE FROM BM_YBZDDZ WHERE ZDXH00 > 5"));
        open();
        load({item(QStringLiteral("I201"), QStringLiteral("西药费"), QStringLiteral("10%"))});
        // coalesce writes '-' for NULL, which concat_ws would otherwise skip. The sheet has 西药费,
        // 12.5 and 10%, but their map rows are gone: the invoice item and the ratio stay NULL, and
        // the price becomes 0.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT concat_ws('|', XMMC00, SCCJ00, coalesce(FPXM00, '-'),"
                                                 " CKDJ00, coalesce(ZFBL00::text, '-')) FROM BM_YBSFXMTEMP"
                                                 " WHERE XMBH00='I201'"))
                     .toString(),
                 QStringLiteral("药品I201|澄岭制药|-|0|-"));
    }
};

QTEST_MAIN(TestYbmldz)
#include "tst_ybmldz.moc"
