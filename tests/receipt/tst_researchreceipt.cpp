// The research store's receipt note without its screen: a typed range of medication
// numbers becomes one line per number, the checks of the range boxes, and saving,
// reloading, deleting and confirming a note with the numbers held once in stock,
// also when a second workstation takes the same packages at the same time.
#include "foundation/db.h"
#include "foundation/receiptamounts.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "receipt/researchreceipt.h"
#include "researchfixture.h"
#include "tst_rkqr_fixture.h"

#include <QTest>

// Runs each test against a database built by ReceiptFixture and ResearchFixture. Most tests take
// one path: entry() stands for the filled range boxes, appendRange() parses them into lines of a
// YkQuery, SaveResearchReceipt writes head and lines under one number, and confirm() puts them in
// stock. Saves and confirmations run inside a DbTransaction, and a refusal comes back as a DbError
// whose text the tests compare. Tests with a second workstation run its work on a thread with its
// own SqlSession and join that thread before they judge the result.
class TestResearchReceipt : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;

    // The disease kind follows from the drug, so a test that asks for FreeDrug must also set
    // FreeDisease in its head. The quantity is in boxes, 2 unless given. The blanks around the
    // batch are deliberate: rangeMakesOneLinePerNumber expects the line to hold B1 without them.
    RangeEntry entry(const QString &first, const QString &last, int drug = ResearchFixture::NumberedDrug,
                     const QString &quantity = QStringLiteral("2"))
    {
        RangeEntry e;
        e.project = ResearchFixture::Project;
        e.disease =
            drug == ResearchFixture::NumberedDrug ? ResearchFixture::NumberedDisease : ResearchFixture::FreeDisease;
        e.diseaseText = QStringLiteral("高血压");
        e.drugChosen = true;
        e.trialDrug = drug;
        e.first = first;
        e.last = last;
        e.quantity = quantity;
        e.batch = QStringLiteral(" B1 ");
        e.receiptDate = QStringLiteral("20261214");
        return e;
    }

    // The lines of a range appended to an empty line query, as the entry screen appends them.
    void appendRange(YkQuery &lines, const RangeEntry &e)
    {
        QString refusal;
        // ParseMedicationRange reports a bad range through refusal and not by an exception.
        // QVERIFY2 leaves just this helper when it fails, so the calling test is marked failed but
        // runs on with no lines appended.
        const MedicationRange r = ParseMedicationRange(e.first, e.last, refusal);
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        // The boxes are not put through CheckRangeEntry here. That lets a test bring lines to the
        // save which the box checks would refuse, such as the quantity 0 in
        // refusedSaveKeepsNothing.
        for (const QVariantMap &line : RangeLines(e, r, ReceiptAmountRules{})) {
            const int row = lines.AppendRow();
            FillRangeLine(lines, row, line);
        }
    }
    // An empty number gives a query with the right columns and no rows, ready for a new note. The
    // number of a saved note loads its lines for an edit.
    void openLines(YkQuery &lines, const QString &number)
    {
        lines.SQL = ResearchReceiptLinesSql();
        lines.Params = {number};
        lines.Open();
    }
    // The head of a new note: number is left unset, and an edit has to fill it with the note's
    // number before saving. The disease kind fits NumberedDrug only, so unnumberedDrugMakesOneLine
    // replaces it.
    ReceiptHead head()
    {
        ReceiptHead h;
        h.store = 24;
        h.operatorId = 1002;
        h.supplier = 10102;
        h.type = QStringLiteral("01");
        h.drugClass = QStringLiteral("0");
        h.project = ResearchFixture::Project;
        h.disease = ResearchFixture::NumberedDisease;
        return h;
    }
    // A note of the range saved (and committed) on the main connection; its number.
    QString saveRange(const QString &first, const QString &last)
    {
        YkQuery lines;
        openLines(lines, QString());
        appendRange(lines, entry(first, last));
        ReceiptHead h = head();
        DbTransaction tx;
        // The last argument true marks a new note, for which the save draws a number and returns
        // it. Edits pass false and carry their number in h.number. The note is left in state 0,
        // entered but not yet in stock.
        const QString no = SaveResearchReceipt(h, lines, true);
        tx.commit();
        return no;
    }
    // A DbError is let through, so a test that expects the confirmation to be refused has to catch
    // it itself.
    void confirm(const QString &number)
    {
        ReceiptConfirmation c;
        c.RKDH00 = number;
        c.employee = 1002;
        c.store = 24;
        DbTransaction tx;
        ConfirmResearchReceipt(c);
        tx.commit();
    }
    // Counts over the whole table, as lineRows() does, so a test compares the value before and
    // after a step and does not expect a fixed figure.
    int heads() { return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0")); }
    int lineRows() { return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX")); }
    // The receipt numbers drawn so far.
    int counter()
    {
        // A sum over no rows is NULL in SQL, and COALESCE turns it into 0, so the counter can also
        // be read when no row exists yet for receipt numbers.
        return fx.count(QStringLiteral("SELECT COALESCE(sum(DQXH00),0) FROM XT_DJBHJS WHERE DJBHJM='YKRKDH'"));
    }
    // The refusal of a save, or empty when it saved; the save is never committed here.
    QString saveRefusal(YkQuery &lines)
    {
        ReceiptHead h = head();
        // The commit stands inside the try because the database's check of the numbers judges a
        // transaction at its end, so a refusal may come as late as that. An accepted save is
        // committed and its note stays for the rest of the test.
        try {
            DbTransaction tx;
            SaveResearchReceipt(h, lines, true);
            tx.commit();
        } catch (const DbError &e) {
            return e.message();
        }
        return QString();
    }

private slots:
    // QTest calls this before each test function and again before each data row, so rows do not
    // see each other's notes and may use the same numbers. The order matters:
    // ResearchFixture::create needs the database that setUp has opened.
    void init()
    {
        fx.setUp();
        ResearchFixture::create(*fx.db);
    }
    // QTest also calls this after a test that failed, so a broken test does not leave its database
    // to the next one.
    void cleanup() { fx.tearDown(); }

    void rangeRules_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("refusal"); // a part of the message; empty when accepted
        QTest::addColumn<qlonglong>("count");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("lastText");
        // Both ends count: 11 - 8 + 1 = 4 lines. The text keeps the width of the start, so the
        // first number is 08 and not 8.
        QTest::newRow("08 to 11") << "08"
                                  << "11"
                                  << "" << 4LL << "08"
                                  << "11";
        QTest::newRow("001 to 120") << "001"
                                    << "120"
                                    << "" << 120LL << "001"
                                    << "120";
        // Blanks around a typed number are dropped, and equal ends make a range of one.
        QTest::newRow("one number") << " 7 "
                                    << "7"
                                    << "" << 1LL << "7"
                                    << "7";
        // Two empty boxes are no error for the parser. The range is then not numbered and still
        // counts as 1, since a drug without numbers makes one line. Whether empty boxes are
        // allowed for the drug is decided by CheckRangeEntry.
        QTest::newRow("no numbers") << ""
                                    << ""
                                    << "" << 1LL << ""
                                    << "";
        QTest::newRow("end before start") << "11"
                                          << "08"
                                          << "不能小于" << 0LL << ""
                                          << "";
        QTest::newRow("letters") << "0A1"
                                 << "011"
                                 << "只能输入数字" << 0LL << ""
                                 << "";
        QTest::newRow("sign") << "-5"
                              << "5"
                              << "只能输入数字" << 0LL << ""
                              << "";
        // The start sets the width of the numbers. 102 has three digits and 98 has two, so the
        // range is refused although 98 is less than 102.
        QTest::newRow("end wider than start") << "98"
                                              << "102"
                                              << "位数不能多于" << 0LL << ""
                                              << "";
        // 100000 - 1 + 1 = 100,000 numbers, over the limit of 10,000 for one entry. The next row
        // has exactly 10,000 and is accepted, which fixes the limit as inclusive.
        QTest::newRow("100,000 numbers") << "000001"
                                         << "100000"
                                         << "一次最多输入10000个" << 0LL << ""
                                         << "";
        QTest::newRow("10,000 numbers") << "00001"
                                        << "10000"
                                        << "" << 10000LL << "00001"
                                        << "10000";
        QTest::newRow("only the first") << "5"
                                        << ""
                                        << "请输入连续的用药编号" << 0LL << ""
                                        << "";
        // The range holds just two numbers and both ends have the same width, so the length of
        // eleven digits is the one thing left to refuse; ten are allowed.
        QTest::newRow("eleven digits") << "00000000001"
                                       << "00000000002"
                                       << "最多10位" << 0LL << ""
                                       << "";
    }
    void rangeRules()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, refusal);
        QString said;
        const MedicationRange r = ParseMedicationRange(first, last, said);
        // For a refused range only a part of the message is compared and the parsed range is not
        // looked at, so the count and texts in those data rows are mere fillers.
        if (!refusal.isEmpty()) {
            QVERIFY2(said.contains(refusal), qPrintable(said));
            return;
        }
        QVERIFY2(said.isEmpty(), qPrintable(said));
        QFETCH(qlonglong, count);
        QFETCH(QString, firstText);
        QFETCH(QString, lastText);
        QCOMPARE(r.count(), count);
        // An unnumbered range has no texts to show, so text() is called only when numbered is set
        // and an empty string stands in otherwise.
        QCOMPARE(r.numbered ? r.text(r.from) : QString(), firstText);
        QCOMPARE(r.numbered ? r.text(r.to) : QString(), lastText);
    }

    void boxChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("required");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("focus");
        // QTest wants each value streamed into a row to have exactly the type of its column. The
        // kind and focus columns are int, so the enum values are converted here and in the rows.
        const int refuse = RangeVerdict::Refuse;
        QTest::newRow("no disease kind") << "disease" << true << refuse << "观察病种不能为空！"
                                         << int(RangeField::Disease);
        QTest::newRow("no trial drug") << "drug" << true << refuse << "药物名称不能为空！"
                                       << int(RangeField::TrialDrug);
        // For a drug that needs numbers, one missing end gives the same message as two missing
        // ends, with the focus on the first number box. The optional rows further down split the
        // two cases.
        QTest::newRow("required, last empty")
            << "last" << true << refuse << "用药编号不能为空！" << int(RangeField::FirstNumber);
        QTest::newRow("required, both empty")
            << "both" << true << refuse << "用药编号不能为空！" << int(RangeField::FirstNumber);
        QTest::newRow("no quantity") << "quantity" << true << refuse << "数量不能为空！" << int(RangeField::Quantity);
        QTest::newRow("no batch") << "batch" << true << refuse << "批号不能为空！" << int(RangeField::Batch);
        QTest::newRow("quantity 0") << "zero" << true << refuse << "数量为无效数据!" << int(RangeField::Quantity);
        QTest::newRow("quantity -1") << "negative" << true << refuse << "数量为无效数据!" << int(RangeField::Quantity);
        // Where numbers are optional, a half-filled range is still refused. Only when both boxes
        // are empty does the verdict become Ask, which leaves the decision to the user.
        QTest::newRow("optional, last empty")
            << "last" << false << refuse << "请输入连续的用药编号！" << int(RangeField::FirstNumber);
        QTest::newRow("optional, both empty")
            << "both" << false << int(RangeVerdict::Ask) << "未输入用药编号，是否继续？" << int(RangeField::None);
        // The boxes 1 and 3 are swapped, so the start is 3 and the end is 1. The message names the
        // end first and then the start.
        QTest::newRow("end before start") << "reversed" << true << refuse << "结束用药编号(1)不能小于开始用药编号(3)！"
                                          << int(RangeField::FirstNumber);
        QTest::newRow("complete") << "" << true << int(RangeVerdict::Go) << "" << int(RangeField::None);
    }
    void boxChecks()
    {
        QFETCH(QString, change);
        QFETCH(bool, required);
        // Starts from an entry that passes every check and spoils one thing by the name in change.
        // The complete row has an empty name, matches none of the branches and so tests the
        // untouched entry.
        RangeEntry e = entry(QStringLiteral("1"), QStringLiteral("3"));
        if (change == QLatin1String("disease"))
            e.diseaseText.clear();
        if (change == QLatin1String("drug"))
            e.drugChosen = false;
        if (change == QLatin1String("last") || change == QLatin1String("both"))
            e.last.clear();
        if (change == QLatin1String("both"))
            e.first.clear();
        if (change == QLatin1String("quantity"))
            e.quantity.clear();
        // Blanks instead of an empty text: a batch of nothing but spaces has to count as missing.
        if (change == QLatin1String("batch"))
            e.batch = QStringLiteral("  ");
        if (change == QLatin1String("zero"))
            e.quantity = QStringLiteral("0");
        if (change == QLatin1String("negative"))
            e.quantity = QStringLiteral("-1");
        if (change == QLatin1String("reversed"))
            std::swap(e.first, e.last);
        const RangeVerdict v = CheckRangeEntry(e, required);
        // QTEST compares with the column of that name in the current data row, so these three
        // columns need no QFETCH.
        QTEST(int(v.kind), "kind");
        QTEST(v.text, "text");
        QTEST(int(v.focus), "focus");
    }

    void numbersRequiredByKind()
    {
        QVERIFY(TrialDrugNeedsNumbers(ResearchFixture::NumberedDrug));
        QVERIFY(!TrialDrugNeedsNumbers(ResearchFixture::FreeDrug));
        // The id may also come as text, and the id 0 counts as a drug that needs no numbers.
        QVERIFY(!TrialDrugNeedsNumbers(QStringLiteral("0")));
    }

    // One line per number with the catalogue drug's values and the number's id.
    void rangeMakesOneLinePerNumber()
    {
        YkQuery lines;
        openLines(lines, QString());
        appendRange(lines, entry(QStringLiteral("001"), QStringLiteral("003")));
        QCOMPARE(lines.RecordCount(), 3);
        for (int row = 0; row < 3; ++row) {
            const QString text = QStringLiteral("00%1").arg(row + 1);
            QCOMPARE(lines.Value(row, QStringLiteral("YYBH00")).toString(), text);
            // The id is looked up from the number's text, not from its place in the range; the
            // fixture's numberId gives the ids of the three-digit numbers.
            QCOMPARE(lines.Value(row, QStringLiteral("BHID00")).toLongLong(), ResearchFixture::numberId(row + 1));
            QCOMPARE(lines.Value(row, QStringLiteral("YPNM00")).toInt(), ResearchFixture::NumberedCatalogueDrug);
            QCOMPARE(lines.Value(row, QStringLiteral("RKSL00")).toDouble(), 2.0);
            QCOMPARE(lines.Value(row, QStringLiteral("SCPH00")).toString(), QStringLiteral("B1"));
            QCOMPARE(lines.Value(row, QStringLiteral("RKDW00")).toString(), QStringLiteral("盒"));
            QCOMPARE(lines.Value(row, QStringLiteral("ZHL000")).toDouble(), 24.0);
            // 2 boxes at 8.5000 each.
            QCOMPARE(lines.Value(row, QStringLiteral("GJJE00")).toDouble(), 17.0);
            QCOMPARE(lines.Value(row, QStringLiteral("JHRQ00")).toString(), QStringLiteral("20261214"));
        }
        // Numbers 08 to 11 are the two-digit numbers of the same disease kind.
        appendRange(lines, entry(QStringLiteral("08"), QStringLiteral("11")));
        // A second range is added behind the lines already there: 3 + 4 = 7, with 08 at row 3 and
        // 11 at row 6.
        QCOMPARE(lines.RecordCount(), 7);
        QCOMPARE(lines.Value(3, QStringLiteral("YYBH00")).toString(), QStringLiteral("08"));
        QCOMPARE(lines.Value(6, QStringLiteral("YYBH00")).toString(), QStringLiteral("11"));
        // Leading zeros are part of a number. 08 is found among the two-digit numbers and gets an
        // id from shortNumberId, while 001 to 003 above got theirs from numberId.
        QCOMPARE(lines.Value(3, QStringLiteral("BHID00")).toLongLong(), ResearchFixture::shortNumberId(8));
        // The two ranges appended whole hold the same lines, as new lines.
        YkQuery whole;
        openLines(whole, QString());
        // AppendRangeLines does in one call what appendRange() does line by line with RangeLines
        // and FillRangeLine. Comparing all values of the 7 rows keeps the two ways from drifting
        // apart.
        for (const auto &[first, last] : {std::pair{"001", "003"}, std::pair{"08", "11"}}) {
            QString refusal;
            const RangeEntry e = entry(QString::fromLatin1(first), QString::fromLatin1(last));
            AppendRangeLines(whole, e, ParseMedicationRange(e.first, e.last, refusal), ReceiptAmountRules{}, His());
        }
        QCOMPARE(whole.RecordCount(), 7);
        for (int row = 0; row < 7; ++row) {
            QCOMPARE(whole.RowValues(row), lines.RowValues(row));
            QCOMPARE(whole.State(row), YkQuery::Inserted);
        }
    }

    // A drug received without numbers: one line, id 999999999, no number text.
    void unnumberedDrugMakesOneLine()
    {
        YkQuery lines;
        openLines(lines, QString());
        appendRange(lines, entry(QString(), QString(), ResearchFixture::FreeDrug, QStringLiteral("7")));
        QCOMPARE(lines.RecordCount(), 1);
        QCOMPARE(lines.Value(0, QStringLiteral("BHID00")).toString(), NoMedicationNumberId);
        QCOMPARE(lines.Value(0, QStringLiteral("YYBH00")).toString(), QString());
        QCOMPARE(lines.Value(0, QStringLiteral("YPNM00")).toInt(), ResearchFixture::FreeCatalogueDrug);
        ReceiptHead h = head();
        // head() names the disease kind of the numbered drug, while entry() gave these lines
        // FreeDisease; head and lines have to agree.
        h.disease = ResearchFixture::FreeDisease;
        DbTransaction tx;
        const QString no = SaveResearchReceipt(h, lines, true);
        tx.commit();
        // The id is cast to text in the query because NoMedicationNumberId is compared as text.
        QCOMPARE(fx.text(QStringLiteral("SELECT BHID00::text FROM YK_YPRKMX WHERE RKDH00=?"), {no}),
                 NoMedicationNumberId);
        confirm(no);
        QCOMPARE(fx.state(no), QStringLiteral("1"));
    }

    // 120 numbers saved as one note: head with project and disease kind, one line per number.
    void saveLoadAndDelete()
    {
        const int before = counter();
        const QString no = saveRange(QStringLiteral("001"), QStringLiteral("120"));
        // One number is drawn for the note as a whole, however many lines it has.
        QCOMPARE(counter(), before + 1);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKDH00=? AND XMID00=? AND GCBZID=?"
                                         " AND RKZT00='0'"),
                          {no, ResearchFixture::Project, ResearchFixture::NumberedDisease}),
                 1);
        // DISTINCT makes this check two things at once: no number is missing and none is stored
        // twice.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(DISTINCT BHID00) FROM YK_YPRKMX WHERE RKDH00=?"), {no}), 120);
        const ResearchHeadKeys keys = ResearchReceiptKeys(no, His());
        QCOMPARE(keys.project.toInt(), ResearchFixture::Project);
        QCOMPARE(keys.disease.toInt(), ResearchFixture::NumberedDisease);

        YkQuery lines;
        openLines(lines, no);
        QCOMPARE(lines.RecordCount(), 120);
        QCOMPARE(lines.Value(0, QStringLiteral("YYBH00")).toString(), QStringLiteral("001"));
        QCOMPARE(lines.Value(119, QStringLiteral("YYBH00")).toString(), QStringLiteral("120"));
        QCOMPARE(lines.Value(119, QStringLiteral("GCBZMC")).toString(), QStringLiteral("高血压"));

        // Edited: one line dropped, the rest kept with their numbers.
        lines.DeleteRow(0);
        ReceiptHead h = head();
        h.number = no;
        {
            // The block ends this transaction before the counts are read and before the deletion
            // below opens its own.
            DbTransaction tx;
            // With false the save replaces the state of the existing note h.number: the row
            // dropped from lines is gone from the table afterwards, so 120 - 1 = 119 lines remain.
            SaveResearchReceipt(h, lines, false);
            tx.commit();
        }
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00=?"), {no}), 119);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00=? AND BHID00=?"),
                          {no, ResearchFixture::numberId(1)}),
                 0);

        DbTransaction tx;
        DeleteReceiptNote(no);
        tx.commit();
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00=?"), {no}), 0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKDH00=?"), {no}), 0);
    }

    // Refused saves name the numbers and leave no head, no line and no number drawn.
    void refusedSaveKeepsNothing_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("message");
        // The range typed is 119 to 122. 119 and 120 are registered and not named; the message
        // lists only the two that have no registration.
        QTest::newRow("unregistered") << "unregistered"
                                      << "以下用药编号(121,122,)没有对应不存在!请核对，作出调整！";
        // The ranges 004 to 006 and 005 to 007 share 005 and 006, and each shared number is named
        // once.
        QTest::newRow("twice") << "twice"
                               << "以下用药编号重复输入:005,006,请核对！";
        // 030 to 032 are put in stock first and then 029 to 033 are entered. The free numbers at
        // both ends do not appear in the message, yet the whole note is refused.
        QTest::newRow("in stock") << "stock"
                                  << "以下用药编号已在库存中:030,031,032,不能重复入库！";
        QTest::newRow("nothing received") << "zero"
                                          << "以下用药编号的数量为无效数据:090,091,请核对！";
    }
    void refusedSaveKeepsNothing()
    {
        QFETCH(QString, case_);
        QFETCH(QString, message);
        // This preparation has to come before the counts below. It saves a note of its own, and
        // its head, lines and drawn number would otherwise look like leftovers of the refused
        // save.
        if (case_ == QLatin1String("stock"))
            confirm(saveRange(QStringLiteral("030"), QStringLiteral("032")));
        const int headsBefore = heads();
        const int linesBefore = lineRows();
        const int counterBefore = counter();
        YkQuery lines;
        openLines(lines, QString());
        if (case_ == QLatin1String("unregistered"))
            appendRange(lines, entry(QStringLiteral("119"), QStringLiteral("122")));
        if (case_ == QLatin1String("twice")) {
            appendRange(lines, entry(QStringLiteral("004"), QStringLiteral("006")));
            appendRange(lines, entry(QStringLiteral("005"), QStringLiteral("007")));
        }
        if (case_ == QLatin1String("stock"))
            appendRange(lines, entry(QStringLiteral("029"), QStringLiteral("033")));
        if (case_ == QLatin1String("zero"))
            appendRange(lines, entry(QStringLiteral("090"), QStringLiteral("091"), ResearchFixture::NumberedDrug,
                                     QStringLiteral("0")));
        QCOMPARE(saveRefusal(lines), message);
        QCOMPARE(heads(), headsBefore);
        QCOMPARE(lineRows(), linesBefore);
        // The counter is back at its old value because the number is drawn in the same transaction
        // as the note, so a refusal leaves no gap in the receipt numbers.
        QCOMPARE(counter(), counterBefore);
    }

    // A number received, issued out of the store's stock, may be received again.
    void numberLeftTheStoreMayComeBack()
    {
        const QString no = saveRange(QStringLiteral("040"), QStringLiteral("040"));
        confirm(no);
        // PCKCSL is what is left of the line's batch. Confirmation set it to 2 boxes x 24 = 48,
        // and 0 means that the package has left the store. The line itself stays, so the stock
        // check has to go by the amount left and not by the mere presence of the number.
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET PCKCSL=0 WHERE RKDH00=?"), {no});
        YkQuery lines;
        openLines(lines, QString());
        appendRange(lines, entry(QStringLiteral("040"), QStringLiteral("040")));
        QCOMPARE(saveRefusal(lines), QString());
        // The batch emptied behind the ledger's back is put back for the books' check.
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET PCKCSL=RKSL00*ZHL000 WHERE RKDH00=?"), {no});
    }

    // A failure in the middle of the save (a line the database refuses) keeps nothing.
    void failingLineKeepsNothing()
    {
        const int headsBefore = heads();
        const int counterBefore = counter();
        YkQuery lines;
        openLines(lines, QString());
        appendRange(lines, entry(QStringLiteral("050"), QStringLiteral("052")));
        // The third line, number 052, is spoilt, so the failure comes from the lines and not from
        // the head. The final count looks for 050, the first line, to show that lines before the
        // bad one are not kept either.
        lines.SetValue(2, QStringLiteral("RKSL00"), QStringLiteral("99999999999999999"));
        const QString refusal = saveRefusal(lines);
        // The text comes from the database here and not from the store's own checks, so the test
        // asks only that there is one.
        QVERIFY(!refusal.isEmpty());
        QCOMPARE(heads(), headsBefore);
        QCOMPARE(counter(), counterBefore);
        QCOMPARE(
            fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE BHID00=?"), {ResearchFixture::numberId(50)}),
            0);
    }

    // Another workstation confirms a note holding number 011 and has not committed yet:
    // this save waits for it and then refuses 011.
    void saveWaitsForOtherWorkstationsConfirmation()
    {
        // The note is committed before the thread starts, since the other session could not see it
        // otherwise.
        const QString other = saveRange(QStringLiteral("010"), QStringLiteral("012"));
        std::atomic<int> stage{0};
        QString otherError;
        // The thread works with stage and otherError, so both must live until join(). The
        // confirmation gets the session s explicitly; without it the call would run on the main
        // connection, as in confirm().
        std::thread t = fx.otherWorkstation(
            [other](SqlSession &s) {
                ReceiptConfirmation c;
                c.RKDH00 = other;
                c.employee = 1003;
                c.store = 24;
                ConfirmResearchReceipt(c, s);
            },
            stage, otherError);
        YkQuery lines;
        openLines(lines, QString());
        appendRange(lines, entry(QStringLiteral("011"), QStringLiteral("011")));
        // The refusal is kept and judged after join(). A failing QCOMPARE returns from the test at
        // once, and destroying a std::thread that was not joined ends the whole program.
        const QString refusal = saveRefusal(lines);
        t.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(refusal, QStringLiteral("以下用药编号已在库存中:011,不能重复入库！"));
        QCOMPARE(fx.state(other), QStringLiteral("1"));
    }

    // Two entered notes with overlapping numbers confirmed at once: one posts, the other is
    // refused naming the numbers and stays entered.
    void overlappingConfirmationsPostOnce()
    {
        const QString first = saveRange(QStringLiteral("020"), QStringLiteral("022"));
        // 022 is in both notes. Both can be saved because neither is in stock yet; the clash is
        // found only at confirmation.
        const QString second = saveRange(QStringLiteral("022"), QStringLiteral("023"));
        std::atomic<int> stage{0};
        QString otherError;
        std::thread t = fx.otherWorkstation(
            [first](SqlSession &s) {
                ReceiptConfirmation c;
                c.RKDH00 = first;
                c.employee = 1003;
                c.store = 24;
                ConfirmResearchReceipt(c, s);
            },
            stage, otherError);
        QString refusal;
        // Catching the refusal here makes sure that join() below is reached.
        try {
            confirm(second);
        } catch (const DbError &e) {
            refusal = e.message();
        }
        t.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(refusal, QStringLiteral("以下用药编号已在库存中:022,不能重复入库！"));
        QCOMPARE(fx.state(first), QStringLiteral("1"));
        QCOMPARE(fx.state(second), QStringLiteral("0"));
        QCOMPARE(fx.ledgerRows(first), 3);
        // 023 is free, but it is not posted either: one number already in stock refuses the whole
        // note.
        QCOMPARE(fx.ledgerRows(second), 0);
        QCOMPARE(fx.text(QStringLiteral("SELECT SFSH00 FROM YK_YPRKD0 WHERE RKDH00=?"), {first}), QStringLiteral("Y"));
    }

    // Two workstations add the same number to one entered note at once: the second save
    // waits for the first, finds the number on the note's stored lines and is refused by
    // name; the note holds the package once.
    void twoWorkstationsAddTheSameNumberToOneNote()
    {
        const QString no = saveRange(QStringLiteral("070"), QStringLiteral("071"));
        YkQuery mine, theirs;
        // Both workstations load the note before either saves, so neither set of lines shows the
        // 072 added by the other. The save therefore has to look at the stored lines and not just
        // at the ones it was given.
        openLines(mine, no);
        appendRange(mine, entry(QStringLiteral("072"), QStringLiteral("072")));
        openLines(theirs, no);
        appendRange(theirs, entry(QStringLiteral("072"), QStringLiteral("072")));
        ReceiptHead other = head();
        other.number = no;
        std::atomic<int> stage{0};
        QString otherError;
        std::thread t = fx.otherWorkstation(
            [&theirs, &other](SqlSession &s) { SaveResearchReceipt(other, theirs, false, s); }, stage, otherError);
        QString refusal;
        ReceiptHead h = head();
        h.number = no;
        // saveRefusal() cannot be used here, since it saves a new note with an unnumbered head;
        // this is an edit of the note no.
        try {
            DbTransaction tx;
            SaveResearchReceipt(h, mine, false);
            tx.commit();
        } catch (const DbError &e) {
            refusal = e.message();
        }
        t.join();
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(refusal, QStringLiteral("以下用药编号重复输入:072,请核对！"));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00=? AND BHID00=?"),
                          {no, ResearchFixture::numberId(72)}),
                 1);
        // Confirmed, the note stocks the package once: 2 boxes of 24.
        confirm(no);
        // The sum runs over all notes holding 072. A package stocked twice would show as 96.
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(PCKCSL) FROM YK_YPRKMX WHERE BHID00=?"),
                           {ResearchFixture::numberId(72)}),
                 48.0);
    }

    // A new note names no buyer (the hidden list's first entry is not one chosen); an
    // edited note, saved by another user, keeps that and the receipt date it was entered with.
    void newNoteNamesNoBuyerAndAnEditKeepsTheDate()
    {
        YkQuery lines;
        openLines(lines, QString());
        appendRange(lines, entry(QStringLiteral("081"), QStringLiteral("081")));
        ReceiptHead h = head();
        // A buyer is filled in on purpose: the save has to ignore it and store NULL.
        h.buyer = QStringLiteral("1002");
        QString no;
        {
            DbTransaction tx;
            no = SaveResearchReceipt(h, lines, true);
            tx.commit();
        }
        QVERIFY(fx.value(QStringLiteral("SELECT CGYBH0 FROM YK_YPRKD0 WHERE RKDH00=?"), {no}).isNull());
        // Sets a date and time that the save would not write by itself, so an edit that stamped
        // the note anew would show in the comparison below.
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET JHRQ00='20261130', JHSJ00='23:59:59' WHERE RKDH00=?"), {no});
        YkQuery edited;
        openLines(edited, no);
        appendRange(edited, entry(QStringLiteral("082"), QStringLiteral("082")));
        ReceiptHead e = head();
        e.number = no;
        // another user, with the hidden buyer list at its first entry
        e.operatorId = 1003;
        e.buyer = QStringLiteral("1002");
        {
            DbTransaction tx;
            SaveResearchReceipt(e, edited, false);
            tx.commit();
        }
        QCOMPARE(fx.text(QStringLiteral("SELECT JHRQ00||' '||JHSJ00 FROM YK_YPRKD0 WHERE RKDH00=?"), {no}),
                 QStringLiteral("20261130 23:59:59"));
        QVERIFY(fx.value(QStringLiteral("SELECT CGYBH0 FROM YK_YPRKD0 WHERE RKDH00=?"), {no}).isNull());
        // count() just reads a single whole number here: the operator, which does change to the
        // user who saved the edit.
        QCOMPARE(fx.count(QStringLiteral("SELECT CZYBH0 FROM YK_YPRKD0 WHERE RKDH00=?"), {no}), 1003);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00=?"), {no}), 2);
    }

    // The database holds a number to one line of a note whatever path writes it.
    void databaseRefusesANumberTwiceInANote()
    {
        const QString no = saveRange(QStringLiteral("075"), QStringLiteral("076"));
        QString refusal;
        try {
            DbTransaction tx;
            // Copies the stored line of 076 within the note by plain SQL, past SaveResearchReceipt
            // and its checks. YPRKPC, the key of the line, is left out of the columns so that the
            // copy does not clash with the original on that.
            His().exec(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00,YPNM00,YPMC00,RKSL00,ZHL000,BHID00,BH0000)"
                                      " SELECT RKDH00,YPNM00,YPMC00,RKSL00,ZHL000,BHID00,BH0000 FROM YK_YPRKMX"
                                      " WHERE RKDH00=? AND BHID00=?"),
                       {no, ResearchFixture::numberId(76)});
            tx.commit();
        } catch (const DbError &e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, QStringLiteral("以下用药编号重复输入:076,请核对！"));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00=?"), {no}), 2);
    }

    // Whatever the order in which one transaction moves a note's numbers, the check at its
    // end judges the lines as they then stand. :first and :second are the keys of the
    // note's lines of 085 and 086, :n85 to :n87 the ids of those numbers.
    void numberCheckJudgesTheLinesAsTheyEnd_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("refusal");
        // Builds an update that gives a line another number, setting the id and the number's text
        // together. The names starting with a colon stay in the text until the test replaces them,
        // because the keys are known only once the note is saved.
        const auto take = [](const char *number, const char *text, const char *line) {
            return QStringLiteral("UPDATE YK_YPRKMX SET BHID00=%1, BH0000=%2 WHERE YPRKPC=%3")
                .arg(QLatin1String(number), QLatin1String(text), QLatin1String(line));
        };
        QTest::newRow("a line takes another's number")
            << QStringList{take(":n86", "'086'", ":first")} << QStringLiteral("以下用药编号重复输入:086,请核对！");
        // After the first update both lines hold 086, and only the second one resolves it. A check
        // after each statement would refuse this exchange, so it has to wait for the end of the
        // transaction.
        QTest::newRow("two lines exchange their numbers")
            << QStringList{take(":n86", "'086'", ":first"), take(":n85", "'085'", ":second")} << QString();
        QTest::newRow("a number taken and given back")
            << QStringList{take(":n86", "'086'", ":first"), take(":n85", "'085'", ":first")} << QString();
        QTest::newRow("the number's line goes, another takes it")
            << QStringList{QStringLiteral("DELETE FROM YK_YPRKMX WHERE YPRKPC=:second"),
                           take(":n86", "'086'", ":first")}
            << QString();
        QTest::newRow("a line takes a number the note does not hold")
            << QStringList{take(":n87", "'087'", ":first")} << QString();
        // Both lines end with the id 999999999, which stands for no number and may occur more than
        // once in a note.
        QTest::newRow("both lines lose their numbers")
            << QStringList{take("999999999", "NULL", ":first"), take("999999999", "NULL", ":second")} << QString();
    }
    void numberCheckJudgesTheLinesAsTheyEnd()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, refusal);
        const QString no = saveRange(QStringLiteral("085"), QStringLiteral("086"));
        const auto key = [&](int n) {
            return fx.text(QStringLiteral("SELECT YPRKPC FROM YK_YPRKMX WHERE RKDH00=? AND BHID00=?"),
                           {no, ResearchFixture::numberId(n)});
        };
        // The values are put into the statements as plain text. No name is the beginning of
        // another one, so the order of the replacements does not matter.
        const QList<QPair<QString, QString>> names = {
            {QStringLiteral(":first"), key(85)},
            {QStringLiteral(":second"), key(86)},
            {QStringLiteral(":n85"), QString::number(ResearchFixture::numberId(85))},
            {QStringLiteral(":n86"), QString::number(ResearchFixture::numberId(86))},
            {QStringLiteral(":n87"), QString::number(ResearchFixture::numberId(87))}};
        QString refused;
        try {
            DbTransaction tx;
            // Each statement is taken as a copy because the replacing changes it, while the
            // fetched list stays as it was.
            for (QString statement : statements) {
                for (const auto &name : names)
                    statement.replace(name.first, name.second);
                His().exec(statement);
            }
            // The commit belongs inside the try: the check judges the lines at the end of the
            // transaction, so this is where its refusal can come.
            tx.commit();
        } catch (const DbError &e) {
            refused = e.message();
        }
        QCOMPARE(refused, refusal);
        if (!refused.isEmpty()) // a refused transaction leaves the note as it was saved
            QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(BH0000, ',' ORDER BY YPRKPC) FROM YK_YPRKMX"
                                            " WHERE RKDH00=?"),
                             {no}),
                     QStringLiteral("085,086"));
    }

    // A note written twice with one number before the database kept it once: its
    // confirmation refuses the number by name and stocks nothing.
    void confirmationRefusesANumberTwice()
    {
        const QString no = saveRange(QStringLiteral("078"), QStringLiteral("079"));
        // The trigger would refuse the second 079, so it is off for just the one insert. It is on
        // again before the confirmation, which then meets the stored duplicate under normal
        // conditions.
        fx.db->admin(QStringLiteral("ALTER TABLE YK_YPRKMX DISABLE TRIGGER YK_YPRKMX_NUMBER_ONCE"));
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00,YPNM00,YPMC00,YPGG00,RKDW00,RKSL00,ZHL000,FPGJDJ,"
                                    "KL0000,GJJE00,LSDJ00,SCPH00,BHID00,BH0000) SELECT RKDH00,YPNM00,YPMC00,YPGG00,"
                                    "RKDW00,RKSL00,ZHL000,FPGJDJ,KL0000,GJJE00,LSDJ00,SCPH00,BHID00,BH0000"
                                    " FROM YK_YPRKMX WHERE RKDH00=? AND BHID00=?"),
                     {no, ResearchFixture::numberId(79)});
        fx.db->admin(QStringLiteral("ALTER TABLE YK_YPRKMX ENABLE TRIGGER YK_YPRKMX_NUMBER_ONCE"));
        QString refusal;
        try {
            confirm(no);
        } catch (const DbError &e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, QStringLiteral("以下用药编号重复输入:079,请核对！"));
        // The refusal covers the whole note: it stays entered, and 078, which occurs once, gets no
        // ledger row either.
        QCOMPARE(fx.state(no), QStringLiteral("0"));
        QCOMPARE(fx.ledgerRows(no), 0);
    }

    // With the separate audit on, a research note is still confirmed and audited at once.
    void confirmedAndAuditedAtOnce()
    {
        // Set before the note is saved and confirmed, so both steps run with the separate audit
        // switched on. SFSH00 must still be Y straight after the confirmation.
        fx.setParam(QStringLiteral("YK_RCKYKSFSH"), QStringLiteral("Y"));
        const QString no = saveRange(QStringLiteral("060"), QStringLiteral("061"));
        confirm(no);
        QCOMPARE(fx.state(no), QStringLiteral("1"));
        QCOMPARE(fx.text(QStringLiteral("SELECT SFSH00 FROM YK_YPRKD0 WHERE RKDH00=?"), {no}), QStringLiteral("Y"));
        // 2 numbers x 2 boxes of 24.
        QCOMPARE(fx.number(QStringLiteral("SELECT sum(PCKCSL) FROM YK_YPRKMX WHERE RKDH00=?"), {no}), 96.0);
    }
};

// Provides main(), which runs the private slots as tests; init, cleanup and the slots ending in
// _data are called around them. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestResearchReceipt)
#include "tst_researchreceipt.moc"
