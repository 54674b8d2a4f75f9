// The text, date and money routines and the error-summary rule.
#include "foundation/logini.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/sqlroutines.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Checks routines that turn codes, amounts, dates and error messages into text, mostly as tables
// of input and expected result. Where a routine shows a message, a ScriptedPrompter made
// beforehand records it in place of a user's answer. The error display and the timed box also
// depend on globals and on the current directory, which the tests set before the call.
class TestRoutines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void incCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("next");
        QTest::newRow("8") << "8"
                           << "9";
        QTest::newRow("123") << "123"
                             << "124";
        QTest::newRow("1999") << "1999"
                              << "2000";
        QTest::newRow("A001") << "A001"
                              << "A002";
        // Leading zeros keep the code's width: 0009 becomes 0010, not 10.
        QTest::newRow("0009") << "0009"
                              << "0010";
        QTest::newRow("0099") << "0099"
                              << "0100";
        // Codes of nines alone have results of their own: 99 gives 910 and a single 9 stays as it
        // is, while a letter in front lets the number grow, Y99 to Y100.
        QTest::newRow("99") << "99"
                            << "910";
        QTest::newRow("Y99") << "Y99"
                             << "Y100";
        QTest::newRow("9 alone") << "9"
                                 << "9";
        // With no digit to raise, the code comes back unchanged.
        QTest::newRow("letters") << "ABC"
                                 << "ABC";
        QTest::newRow("blank") << "  "
                               << "";
        QTest::newRow("trimmed") << " 12 "
                                 << "13";
    }
    void incCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, next);
        QCOMPARE(IncCode(code), next);
    }

    void moneyToChinese_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // Zero is the one whole amount here without the closing 整.
        QTest::newRow("0") << 0.0 << "零元";
        QTest::newRow("0.05") << 0.05 << "伍分";
        QTest::newRow("0.5") << 0.5 << "伍角整";
        QTest::newRow("20") << 20.0 << "贰拾元整";
        QTest::newRow("10.05") << 10.05 << "壹拾元零伍分";
        // A zero in the units of yuan puts 零 before the jiao, as here; 15.5 below has a unit digit
        // and gets none.
        QTest::newRow("10.5") << 10.5 << "壹拾元零伍角整";
        QTest::newRow("15.5") << 15.5 << "壹拾伍元伍角整";
        QTest::newRow("1001") << 1001.0 << "壹仟零壹元整";
        QTest::newRow("10000") << 10000.0 << "壹万元整";
        QTest::newRow("1e8") << 100000000.0 << "壹亿元整";
        // The run of seven zeros between the two ones is read as a single 零.
        QTest::newRow("1e8+1") << 100000001.0 << "壹亿零壹元整";
        // The sign is dropped: the text is the same as for 15.5, so a caller that prints a refund
        // has to show the minus itself.
        QTest::newRow("negative") << -15.5 << "壹拾伍元伍角整";
        // The largest amount accepted. A double of this size still has steps of about 0.002, so
        // the fen is kept.
        QTest::newRow("max") << 9999999999999.99 << "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
    }
    void moneyToChinese()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(MoneyToChinese(amount), text);
    }

    // An amount out of range is said in the system's words and gives no capitals; the
    // print that asked goes on.
    void moneyOverflowIsRefused_data()
    {
        QTest::addColumn<double>("amount");
        // One fen above the largest amount accepted.
        QTest::newRow("too large") << 10000000000000.0;
        // NaN compares false with every limit, so a check for amounts above the maximum alone
        // would let it through.
        QTest::newRow("not a number") << std::nan("");
    }
    void moneyOverflowIsRefused()
    {
        QFETCH(double, amount);
        ScriptedPrompter p;
        QCOMPARE(MoneyToChinese(amount), QString());
        // The whole list is compared, so a second message would fail as well.
        QCOMPARE(p.texts(), QStringList{QStringLiteral("金额溢出.")});
    }

    void dates()
    {
        QCOMPARE(DateToYMD(QDate(2026, 3, 5)), QStringLiteral("20260305"));
        QCOMPARE(YMDToDisplay(QStringLiteral("20260305")), QStringLiteral("2026.03.05"));
        // A text that isn't eight characters long comes back as given; the trailing blanks in the
        // next check are cut off first.
        QCOMPARE(YMDToDisplay(QStringLiteral("2026030")), QStringLiteral("2026030"));
        QCOMPARE(YMDToDisplay(QStringLiteral("20260305  ")), QStringLiteral("2026.03.05"));
        QCOMPARE(DateToChineseText(QStringLiteral("20261212")), QStringLiteral("2026年12月12日"));
        // A blank date gives a fixed date, not an empty text, so a caller that wants nothing
        // printed must test for blanks itself.
        QCOMPARE(DateToChineseText(QStringLiteral("  ")), QStringLiteral("2000年01月01日"));
    }

    void isValidDateStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // An empty or blank date counts as valid; a field that must be filled needs its own check.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("date") << "20260228" << true;
        // Blanks are ignored wherever they stand, so a valid text may still hold them and be
        // longer than eight characters.
        QTest::newRow("blanks inside") << "2026 02 28" << true;
        QTest::newRow("30 Feb") << "20260230" << false;
        QTest::newRow("6 digits") << "202602" << false;
        QTest::newRow("month 13") << "20261301" << false;
        QTest::newRow("leap day") << "20240229" << true;
        QTest::newRow("29 Feb, no leap year") << "20230229" << false;
        QTest::newRow("day 0") << "20260300" << false;
        QTest::newRow("a letter") << "2026O228" << false;
        // The first eight digits are a real date, so this row fails if the length isn't checked.
        QTest::newRow("9 digits") << "202602281" << false;
    }
    void isValidDateStr()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidDateStr(text), valid);
    }

    void textHelpers()
    {
        // An empty text passes here but not in IsAllDigits, and 1.2.3 passes too: true doesn't
        // mean that the text converts to a number.
        QVERIFY(IsNumericText(QString()));
        QVERIFY(IsNumericText(QStringLiteral("1.2.3")));
        QVERIFY(!IsNumericText(QStringLiteral("1e5")));
        QVERIFY(!IsAllDigits(QString()));
        QVERIFY(IsAllDigits(QStringLiteral("0123")));
        QVERIFY(HasAtMost3Decimals(QStringLiteral("1.125")));
        QVERIFY(!HasAtMost3Decimals(QStringLiteral("1.1255")));
        QCOMPARE(PadRight(QStringLiteral("abc"), 5, QLatin1Char('0')), QStringLiteral("abc00"));
        // A text longer than the width is left whole, never cut.
        QCOMPARE(PadRight(QStringLiteral("abcdef"), 5, QLatin1Char('0')), QStringLiteral("abcdef"));
        // Hours, minutes and seconds have no leading zeros, so these texts don't sort by time.
        QCOMPARE(TimeToText(QTime(0, 0, 0)), QStringLiteral("0:0:0"));
        QCOMPARE(TimeToText(QTime(9, 5, 7)), QStringLiteral("9:5:7"));
    }

    void findDuplicate()
    {
        // Both start with values the first calls must treat differently: the flag has to be set,
        // the text has to stay untouched when nothing repeats.
        QString dup = QStringLiteral("unchanged");
        bool all = false;
        FindDuplicate({}, dup, all);
        QVERIFY(all);
        FindDuplicate({QStringLiteral("a")}, dup, all);
        QVERIFY(all);
        QCOMPARE(dup, QStringLiteral("unchanged"));
        // Reading from the left, b is the first to repeat, yet a is reported: what counts is the
        // earliest item that has a double.
        FindDuplicate(
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")},
            dup, all);
        QVERIFY(!all);
        QCOMPARE(dup, QStringLiteral("a"));
    }

    void listItemByInstr_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("item");
        QTest::newRow("first") << "a,bb,c," << 1 << "a";
        QTest::newRow("middle") << "a,bb,c," << 2 << "bb";
        QTest::newRow("last with sep") << "a,bb,c," << 3 << "c";
        // An item counts only when a separator follows it, so lists must end with one or their
        // last item is lost.
        QTest::newRow("last without sep") << "a,bb,c" << 3 << "";
        QTest::newRow("quote is data") << "o'k,x," << 1 << "o'k";
    }
    void listItemByInstr()
    {
        QFETCH(QString, list);
        QFETCH(int, n);
        QFETCH(QString, item);
        // The mark shows that an item not found is written as an empty text, not left as it was.
        QString out = QStringLiteral("?");
        ListItemByInstr(list, QStringLiteral(","), n, out);
        QCOMPARE(out, item);
    }

    void errorSummary_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("summary");
        QTest::newRow("fixed text") << "系统出错,请稍候再试.*"
                                    << "系统出错,请稍候再试.";
        // The summary lies between the colon and the star; the blank after the colon is kept.
        QTest::newRow("code colon words star") << "ORA-20001: 库存不足*tail"
                                               << " 库存不足";
        QTest::newRow("no star") << "whole: message"
                                 << "whole: message";
        // A star before the colon leaves nothing between them, so the summary is empty; without
        // any star, as above, the message is kept whole.
        QTest::newRow("colon after star") << "abc*def:ghi"
                                          << "";
    }
    void errorSummary()
    {
        QFETCH(QString, msg);
        QFETCH(QString, summary);
        QCOMPARE(ErrorSummary(msg), summary);
    }

    void errorDetailShowsSummaryAndDetails()
    {
        ScriptedPrompter p;
        // The empty caption is replaced by the system's title, and the details repeat the full
        // message, star included, before the detail text.
        ShowErrorDetail(QString(), QStringLiteral("E1: 保存失败*"), QStringLiteral("detail"));
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records[0].caption, QStringLiteral("药库管理系统"));
        QCOMPARE(p.records[0].text, QStringLiteral(" 保存失败"));
        QCOMPARE(p.records[0].details, QStringLiteral("E1: 保存失败*\r\ndetail"));
    }

    void errorFileName()
    {
        // Each part is padded with zeros, unlike TimeToText, so the stamp has fourteen digits at
        // any hour.
        QCOMPARE(ErrorFileName(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7))),
                 QStringLiteral("error_20261212090507.txt"));
    }

    void errorByMode()
    {
        ScriptedPrompter p;
        ShowErrorByMode(QStringLiteral("读卡失败"), QStringLiteral("0"));
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records[0].icon, 0);
        LoginIniCWXSSJ = QStringLiteral("3");
        ShowErrorByMode(QStringLiteral("读卡失败"), QStringLiteral("2"));
        QCOMPARE(p.records[1].kind, QStringLiteral("timed"));
        QCOMPARE(p.records[1].icon, 3);
        // An unknown mode shows nothing: the count stays at two.
        ShowErrorByMode(QStringLiteral("读卡失败"), QStringLiteral("9"));
        QCOMPARE(p.records.size(), 2);
        // The timed mode reads this setting as a number and throws when it isn't one. The value
        // stays behind, yet mode 1 below works with it; a later test of mode 2 must set it anew.
        LoginIniCWXSSJ = QStringLiteral("x");
        QVERIFY_THROWS_EXCEPTION(std::exception, ShowErrorByMode(QStringLiteral("读卡失败"), QStringLiteral("2")));

        QTemporaryDir dir;
        const QString old = QDir::currentPath();
        // The error file goes to the current directory, so the test moves to a temporary one, and
        // moves back before the checks because a failed QCOMPARE leaves the function at once.
        QDir::setCurrent(dir.path());
        ShowErrorByMode(QStringLiteral("读卡失败"), QStringLiteral("1"));
        QDir::setCurrent(old);
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("error_*.txt")});
        QCOMPARE(files.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^error_\\d{14}\\.txt$")).match(files[0]).hasMatch());
        QFile f(dir.filePath(files[0]));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is opened without text mode, so the carriage return is compared too; the text
        // is in the local encoding, not necessarily UTF-8.
        QCOMPARE(f.readAll(), QStringLiteral("读卡失败\r\n").toLocal8Bit());
    }

    void timedBoxCountsDownAndCloses()
    {
        ShowTimedMessage(nullptr, QString(), QStringLiteral("0"), 3); // nothing for an empty text
        TFrmMsgBox box;
        // This box isn't opened through ShowTimedMessage, so the test sets the globals of the
        // countdown itself.
        CurrentMsgBox = &box;
        box.show();
        MsgBoxCountdown = 1;
        box.tmr1->start();
        // The tick is called directly and control never returns to the event loop, so the running
        // timer can't add ticks of its own. From 1, the first tick shows 1 and the second shows 0
        // and closes the box: a count of n takes n + 1 ticks.
        box.tmr1Timer();
        QCOMPARE(box.windowTitle(), QStringLiteral("友情提示 1 秒"));
        QVERIFY(box.isVisible());
        box.tmr1Timer();
        QCOMPARE(box.windowTitle(), QStringLiteral("友情提示 0 秒"));
        QVERIFY(!box.isVisible());
        QVERIFY(!box.tmr1->isActive());
    }

    void rounding()
    {
        QCOMPARE(RoundAmount(2.345), 2.35);
        // 1.005 is stored slightly below its written value, so rounding the bare binary number
        // would give 1.00; halves must go up as written.
        QCOMPARE(RoundAmount(1.005), 1.01);
        // Unit prices keep four decimals where amounts keep two.
        QCOMPARE(RoundUnitPrice(0.12345), 0.1235);
    }
};

QTEST_MAIN(TestRoutines)
#include "tst_routines.moc"
