// The scheduled price change entry: lines imported from a workbook and saved chosen
// for confirmation with the departments the change reaches; rows it cannot use are
// said and passed over; a scheduled date before today is refused.
#include "../receipt/tst_rkqr_fixture.h"
#include "filedialogstubs.h"
#include "foundation/clock.h"
#include "foundation/filedialogs.h"
#include "foundation/ykquery.h"
#include "pricechange/yk_yptj_gd.h"
#include "progressrecorder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <xlsxwriter.h>

namespace {

// Headings, then one row per code and price (a price given as text stays text).
bool writeScheduledPrices(const QString &path, const QList<QPair<QString, QVariant>> &rows)
{
    // The file takes shape only in memory and temporary storage until workbook_close, so nothing
    // can import the path before this function returns.
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    // Columns 1 to 3 get a heading but no cells in the rows below, so an import sees only a code
    // in column 0 and a price in column 4.
    const char *headings[] = {"编码", "名称", "规格", "单位", "新单价"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headings[c], nullptr);
    // List entry r goes to sheet row r + 1, because row 0 holds the headings: the first code lands
    // in A2 and its price in E2.
    for (int r = 0; r < rows.size(); ++r) {
        worksheet_write_string(ws, lxw_row_t(r + 1), 0, rows.at(r).first.toUtf8().constData(), nullptr);
        const QVariant &price = rows.at(r).second;
        if (price.typeId() == QMetaType::QString)
            worksheet_write_string(ws, lxw_row_t(r + 1), 4, price.toString().toUtf8().constData(), nullptr);
        else
            worksheet_write_number(ws, lxw_row_t(r + 1), 4, price.toDouble(), nullptr);
    }
    // Closing writes the file and frees the workbook, so wb and ws must not be used afterwards.
    // Callers check the result before they import, which keeps a failed write from looking like a
    // failed import.
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace

// Each test writes a small workbook into dir, names it in chosen, and drives the form through its
// import and save handlers. Results are then read from three places: the messages the prompter
// collected, the lines in the form's QueryTJMX, and the rows saved in YK_YPTJ00 and YK_YPTJMX. The
// file dialogs and the clock are process-wide settings, so cleanup puts them back after each test.
class TestScheduledPriceEntry : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // Answers the form's file question; a test must set its file before calling TBtnImportClick.
    ChosenFileDialogs chosen;
    // Lives as long as the test object, so tests that use the same name, such as good.xlsx,
    // overwrite each other's file.
    QTemporaryDir dir;
    // Turns null if the form is destroyed by other means, and the delete in cleanup then does
    // nothing.
    QPointer<TfrmYK_YPTJ_GD> form;

    // Number of saved sheets: 0 after a refused save, 1 after one that went through.
    int heads() { return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPTJ00")); }

private Q_SLOTS:
    void init()
    {
        // The fixture and the dialogs are in place before the form is built, so whatever its
        // constructor or show reaches for is already there.
        fx.setUp();
        SetFileDialogs(&chosen);
        form = new TfrmYK_YPTJ_GD;
        form->show();
    }
    void cleanup()
    {
        // The form goes first, while the dialogs, the clock and the fixture it may use still
        // exist. The empty clock source drops the fixed date of the schedule tests, which would
        // otherwise carry over into the next test.
        delete form;
        SetFileDialogs(nullptr);
        SetClockSource({});
        fx.tearDown();
    }

    void importsAndSavesChosenLines()
    {
        chosen.file = dir.filePath(QStringLiteral("good.xlsx"));
        QVERIFY(writeScheduledPrices(chosen.file, {{QStringLiteral("XY0001"), 9.0}, {QStringLiteral("XY0009"), 0.0}}));
        form->RadioGroupTJFS->button(1)->click(); // the store only
        form->TBtnImportClick();
        // The whole list is compared, so a complaint about either row would fail here as well.
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("导入成功!")});
        YkQuery *q = form->QueryTJMX;
        QCOMPARE(q->RecordCount(), 2);
        QCOMPARE(q->Value(0, QStringLiteral("XPFDJ0")).toDouble(), 9.0);
        // a price of 0 keeps the old retail price
        QCOMPARE(q->Value(1, QStringLiteral("XLSDJ0")).toDouble(),
                 fx.number(QStringLiteral("SELECT LSJ000 FROM BM_YD0000 WHERE YPNM00 = 9")));
        form->TBtnSaveClick();
        QCOMPARE(fx.prompter->texts().last(), QStringLiteral("保存成功!"));
        // concat_ws leaves out NULLs, so a bare T means that the scheduled date and time are both
        // NULL; empty strings would have given "T//".
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('/', ZTYFJG, YYTJRQ, YYTJSJ) FROM YK_YPTJ00")),
                 QStringLiteral("T"));
        // One entry for each saved line, as department/drug/SFQR00/ZMKC00. Both lines belong to
        // department 24, so choosing the store only added no pharmacy line.
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws('/', YXBMBH, YPNM00, SFQR00, ZMKC00), ';'"
                                        " ORDER BY YPNM00) FROM YK_YPTJMX")),
                 QStringLiteral("24/1/T/0.000;24/9/T/0.000"));
    }

    // The import shows its progress: reading may be cancelled, and then the note gets no
    // line; the lines are then added counted, without a cancel.
    void importShowsProgressAndCancelsBeforeAddingLines_data()
    {
        // With -1 the import is never cancelled; with 1 it is cancelled at the first step of
        // reading.
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("steps");
        // Two passes are expected, each closed by 完: one for reading, then one headed 写入 that
        // counts the two lines as 1 and 2.
        QTest::newRow("runs through") << -1 << 2
                                      << QStringList{"导入调价单", "1", "完", "导入调价单", "写入", "1", "2", "完"};
        // The second pass must not start at all, which is how the test knows that the cancel came
        // before any line was added.
        QTest::newRow("cancelled after reading") << 1 << 0 << QStringList{"导入调价单", "1", "完"};
    }
    void importShowsProgressAndCancelsBeforeAddingLines()
    {
        QFETCH(int, cancelAt);
        QFETCH(int, lines);
        chosen.file = dir.filePath(QStringLiteral("good.xlsx"));
        QVERIFY(writeScheduledPrices(chosen.file, {{QStringLiteral("XY0001"), 9.0}, {QStringLiteral("XY0009"), 0.0}}));
        ProgressRecorder progress;
        progress.cancelAt = cancelAt;
        form->TBtnImportClick();
        QTEST(progress.steps, "steps");
        // Rows are counted by their drug number rather than by RecordCount, so a blank line
        // waiting in the grid does not pass for an imported one.
        int filled = 0;
        for (int r = 0; r < form->QueryTJMX->RecordCount(); ++r)
            filled += form->QueryTJMX->Value(r, QStringLiteral("YPNM00")).toInt() > 0 ? 1 : 0;
        QCOMPARE(filled, lines);
        // Success is announced exactly when nothing was cancelled; after a cancel the message must
        // be absent.
        QCOMPARE(fx.prompter->texts().contains(QStringLiteral("导入成功!")), cancelAt < 0);
    }

    // An unknown code is left out and a price that is no number keeps the old prices,
    // each said in its turn; the rows after them are still imported.
    void importGoesOnPastBadRows()
    {
        chosen.file = dir.filePath(QStringLiteral("bad.xlsx"));
        // The good row stands last on purpose: an import that stopped at either bad row would
        // never reach it.
        QVERIFY(writeScheduledPrices(chosen.file, {{QStringLiteral("NOPE"), 3.0},
                                                   {QStringLiteral("XY0009"), QStringLiteral("九元")},
                                                   {QStringLiteral("XY0001"), 9.35}}));
        form->TBtnImportClick();
        QCOMPARE(
            fx.prompter->texts(),
            (QStringList{QStringLiteral("编码名称为: NOPE-- 的药品依据药品编码未能检索到正确的药品信息,\n\n"
                                        "导入功能过滤该药品！"),
                         QStringLiteral("excel中编码名称为: XY0009-- 的药品新购进价 九元 为非有效数字，默认为原价！"
                                        "\n\n请确认excel文件依次为  编码、名称、规格、单位、新单价 的五列信息!"),
                         QStringLiteral("导入成功!")}));
        YkQuery *q = form->QueryTJMX;
        QCOMPARE(q->RecordCount(), 2);
        QCOMPARE(q->Value(0, QStringLiteral("YPNM00")).toInt(), 9);
        QCOMPARE(q->Value(0, QStringLiteral("XPFDJ0")).toDouble(),
                 fx.number(QStringLiteral("SELECT GJJ000 FROM BM_YD0000 WHERE YPNM00 = 9")));
        QCOMPARE(q->Value(0, QStringLiteral("XLSDJ0")).toDouble(),
                 fx.number(QStringLiteral("SELECT LSJ000 FROM BM_YD0000 WHERE YPNM00 = 9")));
        QCOMPARE(q->Value(1, QStringLiteral("YPNM00")).toInt(), 1);
        QCOMPARE(q->Value(1, QStringLiteral("XPFDJ0")).toDouble(), 9.35);
        // A partly usable workbook can still be saved, and it makes a single sheet.
        form->TBtnSaveClick();
        QCOMPARE(fx.prompter->texts().last(), QStringLiteral("保存成功!"));
        QCOMPARE(heads(), 1);
    }

    void scheduleBeforeTodayRefused_data()
    {
        // Offset from the fixed day 2026-05-20: -1 schedules for the 19th, 0 for the 20th.
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("shown");
        QTest::newRow("yesterday") << -1 << "预约调价日期小于今天,请重新确认！";
        QTest::newRow("today") << 0 << "保存成功!";
    }
    void scheduleBeforeTodayRefused()
    {
        QFETCH(int, days);
        QFETCH(QString, shown);
        const QDateTime now(QDate(2026, 5, 20), QTime(10, 30, 0));
        // The time is captured by value because the clock source outlives this function: cleanup
        // deletes the form before it clears the source.
        SetClockSource([now] { return now; });
        chosen.file = dir.filePath(QStringLiteral("one.xlsx"));
        QVERIFY(writeScheduledPrices(chosen.file, {{QStringLiteral("XY0001"), 9.0}}));
        form->TBtnImportClick();
        form->CheckYYTJ->click();
        form->DateYYTJ->setDate(now.date().addDays(days));
        form->TBtnSaveClick();
        QCOMPARE(fx.prompter->texts().last(), shown);
        // A refused save must leave no sheet behind, not merely show the message.
        QCOMPARE(heads(), days < 0 ? 0 : 1);
        // The time box is left alone and saves 10:00:00 although the clock reads 10:30, so only
        // the date is held against today and an earlier hour of the same day is accepted.
        if (days == 0)
            QCOMPARE(fx.text(QStringLiteral("SELECT YYTJRQ || YYTJSJ FROM YK_YPTJ00")),
                     QStringLiteral("2026052010:00:00"));
    }
    // The scheduled time typed into its box is the time saved.
    void typedScheduleTimeIsSaved()
    {
        const QDateTime now(QDate(2026, 5, 20), QTime(10, 30, 0));
        SetClockSource([now] { return now; });
        form->activateWindow();
        // Simulated typing depends on focus, so the test waits until the window is really active.
        QVERIFY(QTest::qWaitForWindowActive(form));
        chosen.file = dir.filePath(QStringLiteral("one.xlsx"));
        QVERIFY(writeScheduledPrices(chosen.file, {{QStringLiteral("XY0001"), 9.0}}));
        form->TBtnImportClick();
        form->CheckYYTJ->click();
        auto *time = form->findChild<QTimeEdit *>(QStringLiteral("dtp_yysj"));
        QVERIFY(time && time->isEnabled());
        // The starting value differs from 14:35 in both hours and minutes, so neither part can
        // match by accident.
        QCOMPARE(time->time(), QTime(10, 0, 0));
        // The click goes just past the first digit of the editor inside the time box. That puts
        // the cursor in the hours, so the typed keys fill the hours first and then the minutes.
        auto *line = time->findChild<QLineEdit *>();
        QTest::mouseClick(line, Qt::LeftButton, {},
                          QPoint(line->fontMetrics().horizontalAdvance(QLatin1Char('1')) + 2, line->height() / 2));
        QTest::keyClicks(time, QStringLiteral("14:35"));
        form->TBtnSaveClick();
        QCOMPARE(fx.prompter->texts().last(), QStringLiteral("保存成功!"));
        // The seconds were not typed and stay 00; the date is the fixed clock's day.
        QCOMPARE(fx.text(QStringLiteral("SELECT YYTJRQ || YYTJSJ FROM YK_YPTJ00")), QStringLiteral("2026052014:35:00"));
    }
};

QTEST_MAIN(TestScheduledPriceEntry)
#include "tst_yptj_gd.moc"
