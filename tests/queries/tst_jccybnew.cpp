// The monthly in/out/stock report over two carried months: the month's rows with their
// differences and totals, the price-difference figures of the switch, and the cancel of
// the last carry-forward from the screen with the system's refusals.
#include "../stock/stockfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/printpreview.h"
#include "queries/ledgerstatistics.h"
#include "queries/yk_jccybnew.h"
#include "screenfixture.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPdfWriter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QToolButton>

// Works on two months that are really carried forward by the system's own procedures, so the
// screen is measured against stored rows and not against figures made up for the test. init builds
// them anew for each test function and data row, which is why a test may cancel, alter or delete
// them freely.
class TestJccybNew : public QObject
{
    Q_OBJECT
    StockFixture f;

    // Reads a single value from the database as text, independently of what the screen shows.
    QString text(const QString &sql, const QVariantList &params = {})
    {
        return f.db->adminValue(sql, params).toString();
    }

    // A receipt of one line in boxes at its own prices, confirmed and audited on the date;
    // type "10" books amounts only (a price-difference receipt).
    void receive(const QString &no, const QString &date, int drug, const QString &qty, const QString &purchase,
                 const QString &retail, const QString &type = QStringLiteral("01"))
    {
        // The header goes in without its confirmation; the line follows, and the last statement
        // confirms and audits the two together.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH,"
                                   " ZKJE00, LBBH00, JHRQ00, JHSJ00, YSRY00) VALUES (?, 24, 1002, 1003, 10101, ?,"
                                   " '01', 0, '0', ?, '09:00:00', 1002)"),
                    {no, type, date});
        // Name, specification, unit and pack size come from the drug's record, so a receipt needs
        // just its quantity and prices. Those arrive as text and are cast to numeric, which keeps
        // values such as 1.255 exact. The receipt number is bound twice, the second time for
        // SCPH00.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                   " FPGJDJ, KL0000, LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ, JHRQ00)"
                                   " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?::numeric, ?::numeric, 1,"
                                   " ?::numeric, PFJ000, 0, ?, '20291231', ? FROM BM_YD0000 WHERE YPNM00 = ?"),
                    {no, qty, purchase, retail, no, date, drug});
        // Confirmation and audit get the same day at 10:00, so a receipt belongs to the same month
        // on either date basis. drillDown relies on this when it opens the statistics by audit
        // date.
        f.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y', QRRQ00 = ?, QRSJ00 = '10:00:00',"
                                   " QRRBH0 = 1002, SHRQ00 = ?, SHSJ00 = '10:00:00' WHERE RKDH00 = ?"),
                    {date, date, no});
    }

    // Both procedures run for the same store and moment in one transaction, so a month is carried
    // completely or not at all. The moment lies in the following month: the carry of 1 February at
    // 08:00 closes 202501.
    void carry(const QString &date)
    {
        DbTransaction t;
        His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, ?, '08:00:00')"), {date});
        His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, ?, '08:00:00')"), {date});
        t.commit();
    }

    // January and February, each with an ordinary receipt and a price-difference one.
    void twoMonths()
    {
        // An ordinary receipt of 10.5 boxes at 8.50, which is 89.25 in purchase value.
        receive(QStringLiteral("J1"), QStringLiteral("20250105"), 1, QStringLiteral("10.5"), QStringLiteral("8.5"),
                QStringLiteral("9.78"));
        // The price-difference receipt of January: 2 at 1.255 make 2.51. It is the amount that
        // February's opening still contains and that the switch has to take out there.
        receive(QStringLiteral("J2"), QStringLiteral("20250106"), 1, QStringLiteral("2"), QStringLiteral("1.255"),
                QStringLiteral("1.5"), QStringLiteral("10"));
        // Each month is carried before the receipts of the next one are entered, so January's
        // closing is stored when February starts.
        carry(QStringLiteral("20250201"));
        receive(QStringLiteral("F1"), QStringLiteral("20250203"), 27, QStringLiteral("0.5"), QStringLiteral("12.01"),
                QStringLiteral("13.81"));
        // A negative price gives February a negative difference, 3 at -0.335. The two months thus
        // differ in sign, and a mix-up between the month's own amount and the earlier ones would
        // show.
        receive(QStringLiteral("F2"), QStringLiteral("20250204"), 1, QStringLiteral("3"), QStringLiteral("-0.335"),
                QStringLiteral("0"), QStringLiteral("10"));
        carry(QStringLiteral("20250301"));
    }

    // "item code:purchase:price difference" of each row of class "0" on the screen.
    QStringList shown(YkQuery *q)
    {
        // The rows are taken in the order of the query and not sorted, so comparing them with
        // stored() also checks the order of the report.
        QStringList rows;
        for (int r = 0; r < q->RecordCount(); ++r)
            rows << q->Value(r, QStringLiteral("XMBH00")).toString().trimmed() + QLatin1Char(':') +
                        QString::number(q->Value(r, QStringLiteral("XYGJJE")).toDouble(), 'f', 2) + QLatin1Char(':') +
                        QString::number(q->Value(r, QStringLiteral("XYCJJE")).toDouble(), 'f', 2);
        return rows;
    }

    // The same from the stored rows of the month, the figures of the switch worked out here.
    QStringList stored(const QString &month, bool offsets)
    {
        // Beside each row's own amount the query fetches two sums over the rows "10": that of the
        // same month and that of the months before it. Months are texts of year and month, so "<"
        // on them follows the calendar. COALESCE turns a missing sum into 0, as for the months
        // before 202501.
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT j.XMBH00, j.XYGJJE, COALESCE((SELECT sum(XYGJJE) FROM YK_JXCYB0 WHERE YKBMBH = 24"
                           " AND JZYF00 = j.JZYF00 AND XMBH00 = '10'), 0),"
                           " COALESCE((SELECT sum(XYGJJE) FROM YK_JXCYB0 WHERE YKBMBH = 24 AND JZYF00 < j.JZYF00"
                           " AND XMBH00 = '10'), 0) FROM YK_JXCYB0 j WHERE j.YKBMBH = 24 AND j.JZYF00 = ?"
                           " ORDER BY j.XH0000, j.XMBH00"),
            {month});
        QStringList rows;
        while (q.next()) {
            const QString item = q.value(0).toString().trimmed();
            const double own = q.value(1).toDouble(), r10 = q.value(2).toDouble(), earlier = q.value(3).toDouble();
            // Without the switch a row keeps its stored amount and has no difference, so the
            // second figure is 0.00 throughout.
            double purchase = own, offset = 0;
            if (offsets) {
                // With the switch the row "10" gives its whole amount to the difference column and
                // keeps 0 as purchase.
                if (item == QLatin1String("10")) {
                    purchase = 0;
                    offset = own;
                } else if (item == QLatin1String("97")) {
                    // The receipts' total contains just this month's differences, so only they are
                    // taken out.
                    purchase = own - r10;
                } else if (item == QLatin1String("99")) {
                    // The closing has gathered the differences of this month and of the earlier
                    // ones, so both are taken out. For February the earlier part is January's
                    // 2.51.
                    purchase = own - r10 - earlier;
                } else if (item == QLatin1String("00")) {
                    // The opening contains the earlier months' differences but not those of its
                    // own month. In January there are none and the row stays as stored.
                    purchase = own - earlier;
                }
            }
            rows << item + QLatin1Char(':') + QString::number(purchase, 'f', 2) + QLatin1Char(':') +
                        QString::number(offset, 'f', 2);
        }
        return rows;
    }

    // The first cell of every line of the sheet the export hands to the spreadsheet form.
    QStringList exportedLines(TfrmYK_JCCYBnew *screen)
    {
        QStringList lines;
        // The runner stands in for the user at the export form: it copies the first column of the
        // current sheet and closes the form as rejected, so nothing is saved.
        SetModalRunner([&lines](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d))
                for (int r = 0; r < form->CurrentSheet().RowCount(); ++r)
                    lines << form->CurrentSheet().Text(r, 0);
            return int(QDialog::Rejected);
        });
        screen->TbtnOutputClick();
        // The runner holds a reference to the local list, so it must be removed before the
        // function returns.
        SetModalRunner({});
        return lines;
    }

private Q_SLOTS:
    // The session's store is set to the one the receipts and carries are booked for. Both months
    // are carried before a test shows the screen, since the screen picks its month on opening.
    void init()
    {
        f.start();
        SessionDeptId = 24;
        twoMonths();
    }
    void cleanup() { f.finish(); }

    // The screen opens on the last carried month with its moment; each row's differences
    // and totals are its own figures'; with the switch, the rows "10" move into the
    // price-difference column and the opening, receipts and closing leave them out.
    void monthRows_data()
    {
        QTest::addColumn<QString>("offsets");
        QTest::newRow("as stored") << "N";
        QTest::newRow("price differences apart") << "Y";
    }
    void monthRows()
    {
        QFETCH(QString, offsets);
        // The switch is set before the screen is created, so the first report it shows is already
        // built with it.
        f.setParam(QStringLiteral("YK_CJJESFDLGL"), offsets);
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        // No month has been picked yet: the screen comes up on the last carried one, 202502, and
        // the label gives the moment of its carry, which falls on 1 March.
        QCOMPARE(screen->PickedMonth(), QStringLiteral("202502"));
        QCOMPARE(screen->LabJZRQ->text(), QStringLiteral("20250301 08:00:00"));
        YkQuery *q = screen->Query;
        // The expected rows are computed from the table by separate code, so an error in the
        // screen's own statement cannot hide in the expectation.
        QCOMPARE(shown(q), stored(QStringLiteral("202502"), offsets == QLatin1String("Y")));
        for (int r = 0; r < q->RecordCount(); ++r) {
            double purchase = 0, retail = 0;
            for (const char *c : {"XY", "CY", "ZY", "YX"}) {
                const double gj = q->Value(r, QLatin1String(c) + QStringLiteral("GJJE")).toDouble();
                const double ls = q->Value(r, QLatin1String(c) + QStringLiteral("LSJE")).toDouble();
                // The difference is retail less purchase, computed from the amounts as the row
                // shows them. With the switch on these are the reduced purchase amounts, and the
                // row's totals below must follow them as well.
                QCOMPARE(q->Value(r, QStringLiteral("C_") + QLatin1String(c) + QStringLiteral("CJ")).toDouble(),
                         ls - gj);
                purchase += gj;
                retail += ls;
            }
            QCOMPARE(q->Value(r, QStringLiteral("C_GJHJ")).toDouble(), purchase);
            QCOMPARE(q->Value(r, QStringLiteral("C_LSHJ")).toDouble(), retail);
        }
        // the price-difference columns only with the switch
        const int column = FindColumnIndex(screen->DBGridEh1, QStringLiteral("XYCJJE"));
        // The column exists in either case and is merely hidden without the switch, which is why
        // shown() can read XYCJJE in both modes.
        QCOMPARE(screen->DBGridEh1->isColumnVisible(column), offsets == QLatin1String("Y"));

        // January has no earlier month, so this also checks the opening and closing where there is
        // nothing earlier to take out.
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->BtnRefreshClick();
        QCOMPARE(shown(q), stored(QStringLiteral("202501"), offsets == QLatin1String("Y")));
    }

    // The cancel asks first, refuses what is not the last carried month in the system's
    // words, and undoes the last one.
    void cancel_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("lastMonth");
        // After a "no" the question is the only text, and February remains the last carried month.
        QTest::newRow("no") << QDate(2025, 2, 1) << false << QStringList{"是否取消结转[202502]月库存?"} << "202502";
        // The refusal comes after the question has been answered with yes, so two texts are
        // expected and both months stay.
        QTest::newRow("not the last") << QDate(2025, 1, 1) << true
                                      << QStringList{"是否取消结转[202501]月库存?",
                                                     "[202501]月不为最后一个月的结转信息，无法取消！"}
                                      << "202502";
        // A month without a carry gets its own refusal, different from that for a month which is
        // carried but not the last.
        QTest::newRow("no carry-forward")
            << QDate(2024, 12, 1) << true
            << QStringList{"是否取消结转[202412]月库存?", "[202412]月无结转信息，无法取消！"} << "202502";
        // Cancelling 202502 leaves 202501 as the last carried month, which could then be cancelled
        // in its turn.
        QTest::newRow("the last") << QDate(2025, 2, 1) << true
                                  << QStringList{"是否取消结转[202502]月库存?", "取消结转成功!"} << "202501";
    }
    void cancel()
    {
        QFETCH(QDate, month);
        QFETCH(bool, yes);
        QFETCH(QStringList, texts);
        QFETCH(QString, lastMonth);
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(month);
        // Texts collected while the screen opened are dropped, so the list below holds just those
        // of the cancel. One answer is enough, because the second text is a message and not a
        // question.
        f.prompter->clear();
        f.prompter->answer({yes});
        screen->BtnCancleClick();
        QCOMPARE(f.prompter->texts(), texts);
        // The outcome is read from the stored report rows, not from the screen, so a success
        // message without a real cancel would fail.
        QCOMPARE(text(QStringLiteral("SELECT max(JZYF00) FROM YK_JXCYB0 WHERE YKBMBH = 24")), lastMonth);
        // February's carry rows go with its cancel
        QCOMPARE(text(QStringLiteral("SELECT count(*) > 0 FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND SFSH00 = 'J'"
                                     " AND JZRQ00 = '20250301'")) == QLatin1String("true"),
                 lastMonth == QLatin1String("202502"));
    }
    // At site "13" the report follows the chosen carry-forward moment with its range, and
    // only the latest moment can be cancelled.
    void byMoment()
    {
        // The parameter is written and the system parameters are loaded again before the screen is
        // made, so that it opens in the mode that works by moments.
        f.setParam(QStringLiteral("YK_YYGXH"), QStringLiteral("13"));
        LoadSystemParams();
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        // The two carries are offered with the latest first: entry 0 is 1 March and entry 1 is 1
        // February. The range of an entry begins at the carry before it.
        QCOMPARE(screen->ECMB_JZRQ->count(), 2);
        QCOMPARE(screen->Label4->text(), QStringLiteral("结转范围:2025020108:00:00至2025030108:00:00"));
        QCOMPARE(shown(screen->Query), stored(QStringLiteral("202502"), false));
        // Choosing another moment is enough to change both the range and the rows; no refresh is
        // called here. The earliest carry has none before it, so its range starts with "起始" in
        // place of a moment.
        screen->ECMB_JZRQ->setCurrentIndex(1);
        QCOMPARE(screen->Label4->text(), QStringLiteral("结转范围:起始至2025020108:00:00"));
        QCOMPARE(shown(screen->Query), stored(QStringLiteral("202501"), false));
        // the export writes the range's moments as every export writes a date
        QVERIFY2(exportedLines(screen.get())
                     .contains(QStringLiteral("部门:") + SessionDeptName +
                               QStringLiteral("    结转范围:起始至2025.02.01 08:00:00")),
                 qPrintable(exportedLines(screen.get()).join(QLatin1Char('\n'))));
        // Back on the latest moment, the export has to write both ends of the range in the form
        // with dots and a blank, although the label on the screen joins date and time directly.
        screen->ECMB_JZRQ->setCurrentIndex(0);
        QVERIFY2(exportedLines(screen.get())
                     .contains(QStringLiteral("部门:") + SessionDeptName +
                               QStringLiteral("    结转范围:2025.02.01 08:00:00至2025.03.01 08:00:00")),
                 qPrintable(exportedLines(screen.get()).join(QLatin1Char('\n'))));
        screen->ECMB_JZRQ->setCurrentIndex(1);

        // In this mode an earlier moment is refused at once, without the question first, unlike in
        // the month mode tested by cancel(). The single expected text shows this.
        f.prompter->clear();
        f.prompter->answer({true});
        screen->BtnCancleClick();
        QCOMPARE(f.prompter->texts(),
                 QStringList{QStringLiteral("[2025020108:00:00]月不是最后一次的结转信息，无法取消！")});
        screen->ECMB_JZRQ->setCurrentIndex(0);
        f.prompter->clear();
        f.prompter->answer({true});
        screen->BtnCancleClick();
        QCOMPARE(f.prompter->texts(), (QStringList{QStringLiteral("是否取消结转[2025030108:00:00]月库存?"),
                                                   QStringLiteral("取消结转成功!")}));
        // The list of moments is read again after the cancel: just 1 February is left in it, and
        // the table agrees.
        QCOMPARE(screen->ECMB_JZRQ->count(), 1);
        QCOMPARE(text(QStringLiteral("SELECT max(JZRQ00 || JZSJ00) FROM YK_JXCYB0")),
                 QStringLiteral("2025020108:00:00"));
    }
    // With the parameter the row "55" of the picked month is edited and written back;
    // all amounts 0 writes nothing; a month without that row has nothing to edit.
    void editRow55()
    {
        // The parameter is loaded before the screen is made, because the edit grid's visibility is
        // checked as soon as the screen is shown.
        f.setParam(QStringLiteral("YK_SFYXXGJCCYBB"), QStringLiteral("Y"));
        LoadSystemParams();
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        QVERIFY(screen->DBGridEh2->isVisibleTo(screen.get()));
        // Saving is possible only between loading a row with the update button and a successful
        // save; the button's state is checked at each of these steps.
        QVERIFY(!screen->TBtnSave->isEnabled());
        screen->TBtnUpdateClick();
        QVERIFY(screen->TBtnSave->isEnabled());
        YkQuery *q = screen->QueryEdit;
        QCOMPARE(q->RecordCount(), 1);
        // The row's texts and eight amounts are joined into one string, so a change to a column
        // that was not edited would show up too.
        const QString row =
            QStringLiteral("SELECT concat_ws('|', XMMC00, XYGJJE, XYLSJE, CYGJJE, CYLSJE, ZYGJJE, ZYLSJE,"
                           " YXGJJE, YXLSJE) FROM YK_JXCYB0 WHERE JZYF00 = '202502' AND XMBH00 = '55'");
        const QString before = text(row);
        // The row is saved just as it was loaded, with amounts of 0. No message appears and the
        // stored row is the same as before.
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList());
        QCOMPARE(text(row), before);

        // A text and two amounts of different classes are changed. The six other amounts must come
        // back as 0.00, so the save writes them as they were loaded.
        q->SetValue(0, QStringLiteral("XMMC00"), QStringLiteral("盘亏调整"));
        q->SetValue(0, QStringLiteral("XYGJJE"), QStringLiteral("-12.5"));
        q->SetValue(0, QStringLiteral("CYLSJE"), QStringLiteral("0.01"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(text(row), QStringLiteral("盘亏调整|-12.50|0.00|0.00|0.01|0.00|0.00|0.00|0.00"));
        QVERIFY(!screen->TBtnSave->isEnabled());

        f.prompter->clear();
        // The picker is moved without a refresh, so the update button itself must look at the
        // picked month. December 2024 has no row "55", and the save button stays disabled after
        // the message.
        screen->StartDate->setDate(QDate(2024, 12, 1));
        screen->TBtnUpdateClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("无可修改的数据!")});
        QVERIFY(!screen->TBtnSave->isEnabled());
    }
    // The save checks the month's report after writing the row "55": a report whose rows
    // no longer add up is refused and the row keeps what it had.
    void savedRow55ChecksTheReport_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("refusal");
        // The save below writes -3.50 into row "55" and is accepted when the rest is untouched, so
        // that amount does not by itself count as a report out of balance.
        QTest::newRow("adds up") << QString() << QString();
        // A single cent is enough for a refusal. The changed column belongs to XY, which the
        // message names as class 0.
        QTest::newRow("a receipt type off by a cent")
            << "UPDATE YK_JXCYB0 SET XYGJJE = XYGJJE + 0.01 WHERE XH0000 = 1 AND XMBH00 = '10'"
            << "[202502]月进出存月报表不平衡(药品类别0)!";
        QTest::newRow("issues off by half") << "UPDATE YK_JXCYB0 SET CYLSJE = CYLSJE - 0.5 WHERE XMBH00 = '98'"
                                            << "[202502]月进出存月报表不平衡(药品类别1)!";
        // Two classes are off at once, one upwards in retail and one downwards in purchase; the
        // message lists both, 0 for XY and 3 for YX.
        QTest::newRow("closing off in two classes")
            << "UPDATE YK_JXCYB0 SET XYLSJE = XYLSJE + 1, YXGJJE = YXGJJE - 1 WHERE XMBH00 = '99'"
            << "[202502]月进出存月报表不平衡(药品类别0,3)!";
    }
    void savedRow55ChecksTheReport()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, refusal);
        // The store and month are appended here, so each statement in the data rows has to end in
        // a WHERE clause. January stays as it was carried.
        if (!tamper.isEmpty())
            f.db->admin(tamper + QStringLiteral(" AND YKBMBH = 24 AND JZYF00 = '202502'"));
        f.setParam(QStringLiteral("YK_SFYXXGJCCYBB"), QStringLiteral("Y"));
        LoadSystemParams();
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        screen->TBtnUpdateClick();
        const QString row = QStringLiteral("SELECT concat_ws('|', XMMC00, XYGJJE, XYLSJE) FROM YK_JXCYB0"
                                           " WHERE JZYF00 = '202502' AND XMBH00 = '55'");
        // The row is noted after the tampering and before the edit, so it is what a refused save
        // must leave behind.
        const QString before = text(row);
        screen->QueryEdit->SetValue(0, QStringLiteral("XMMC00"), QStringLiteral("报损"));
        screen->QueryEdit->SetValue(0, QStringLiteral("XYGJJE"), QStringLiteral("-3.5"));
        screen->TBtnSaveClick();
        if (refusal.isEmpty()) {
            QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
            QCOMPARE(text(row), QStringLiteral("报损|-3.50|0.00"));
        } else {
            // The refusal is searched for within the joined texts, since the message shown may
            // carry more than the system's sentence.
            QVERIFY2(f.prompter->texts().join(QLatin1Char('\n')).contains(refusal),
                     qPrintable(f.prompter->texts().join(QLatin1Char('\n'))));
            // The check comes after the write, so a refusal has to undo it; a row left at -3.50
            // would fail here.
            QCOMPARE(text(row), before);
        }
    }

    // The export passes the report grid under the report's title; an empty report
    // exports nothing.
    // Double-click on a type's row opens the statistics of that type for the month, on the
    // audit date; on a total row every type; the opening and closing rows open nothing.
    void drillDown_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<bool>("typed");
        // The group is the value of XH0000: 0 is the opening, 1 a receipt type, 2 the total of the
        // receipts and 5 the closing. The first row found in a group stands for it.
        QTest::newRow("a receipt type") << 1 << "QueryRKTJ" << true;
        QTest::newRow("the receipts' total") << 2 << "QueryRKTJ" << false;
        QTest::newRow("the opening") << 0 << "" << false;
        QTest::newRow("the closing") << 5 << "" << false;
    }
    void drillDown()
    {
        QFETCH(int, group);
        QFETCH(QString, screenName);
        QFETCH(bool, typed);
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        YkQuery *q = screen->Query;
        int row = -1;
        // The loop stops at the first row of the group, as row is then no longer negative. The row
        // is made current afterwards, because the double-click works on the current record.
        for (int r = 0; r < q->RecordCount() && row < 0; ++r)
            if (q->Value(r, QStringLiteral("XH0000")).toInt() == group)
                row = r;
        QVERIFY(row >= 0);
        q->SetRecNo(row);
        const auto statistics = [] {
            QList<TfrmLedgerStatistics *> found;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *s = qobject_cast<TfrmLedgerStatistics *>(w))
                    found << s;
            return found;
        };
        screen->DBGridEh1DblClick();
        const QList<TfrmLedgerStatistics *> opened = statistics();
        // For the opening and the closing the test ends here; there is no statistics screen to
        // look into or to delete.
        if (screenName.isEmpty()) {
            QVERIFY(opened.isEmpty());
            return;
        }
        QCOMPARE(opened.size(), 1);
        // Taking ownership destroys the window at the end of the test, so the next data row again
        // finds exactly one.
        std::unique_ptr<TfrmLedgerStatistics> stats(opened.first());
        QCOMPARE(stats->Query->objectName(), screenName);
        // The picked month becomes a full calendar month, 1 to 28 February 2025, although the
        // carry itself took place on 1 March.
        QCOMPARE(stats->StartDate->date(), QDate(2025, 2, 1));
        QCOMPARE(stats->EndDate->date(), QDate(2025, 2, 28));
        QVERIFY(stats->RBtnSHRQ->isChecked());
        const QString name = q->Value(row, QStringLiteral("XMMC00")).toString().trimmed();
        // The report row shows the type's name, so its code is looked up by that name to compare
        // it with the selected entry. For the total the expected code is empty, meaning that no
        // type is chosen.
        const QString code = text(QStringLiteral("SELECT RKLXBH FROM BM_YKRKLX WHERE RKLXMC = ?"), {name}).trimmed();
        QCOMPARE(stats->ECmbType->Values().value(stats->ECmbType->ItemIndex()).trimmed(), typed ? code : QString());
        QVERIFY(stats->Query->Active());
        QVERIFY(stats->Query->RecordCount() > 0);
    }

    // The save writes the row "修改(U)" loaded, whatever month the picker shows by then:
    // the other month's row keeps what it had.
    void savedRow55IsTheLoadedOne()
    {
        f.setParam(QStringLiteral("YK_SFYXXGJCCYBB"), QStringLiteral("Y"));
        LoadSystemParams();
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        screen->TBtnUpdateClick();
        const QString row = QStringLiteral("SELECT concat_ws('|', XMMC00, XYGJJE, CYLSJE) FROM YK_JXCYB0"
                                           " WHERE YKBMBH = 24 AND JZYF00 = ? AND XMBH00 = '55'");
        // January's row is noted first, as it is the one that would be overwritten if the save
        // followed the picker.
        const QString january = text(row, {QStringLiteral("202501")});
        screen->QueryEdit->SetValue(0, QStringLiteral("XMMC00"), QStringLiteral("报损"));
        screen->QueryEdit->SetValue(0, QStringLiteral("XYGJJE"), QStringLiteral("-0.5"));
        // An amount with three decimals is rounded when stored: 12.345 is read back as 12.35.
        screen->QueryEdit->SetValue(0, QStringLiteral("CYLSJE"), QStringLiteral("12.345"));
        // The picker moves to January between loading and saving, and no refresh follows, so the
        // loaded February row is still in the edit query.
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(text(row, {QStringLiteral("202502")}), QStringLiteral("报损|-0.50|12.35"));
        QCOMPARE(text(row, {QStringLiteral("202501")}), january);
    }

    // A store without any carry-forward: the warning, an empty report, and the picker on
    // the month its first carry-forward will carry, the last that has ended, not on the
    // first day the picker knows.
    void withoutCarryForward()
    {
        // Removes what init has carried, so the screen opens as it would for a store that has not
        // carried a month yet.
        f.db->admin(QStringLiteral("DELETE FROM YK_JXCYB0"));
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("尚未进行月结转，所以没有统计结果！")});
        // The expected month comes from the server's clock. Taking a month off in PostgreSQL stays
        // within the previous month even at the end of a long one: 31 March becomes the last day
        // of February.
        QCOMPARE(screen->PickedMonth(),
                 text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP - interval '1 month', 'YYYYMM')")));
        QCOMPARE(screen->Query->RecordCount(), 0);
    }

    // The print preview holds every column of the report on the page's width: one page.
    void printFitsThePage()
    {
        // Takes the place of the preview window: it renders the document into a PDF in memory and
        // counts the pages, so no window opens and no file is written.
        class PageCount : public IPrintPreview
        {
        public:
            void Preview(const QString &, const DocumentRenderer &render) override
            {
                QBuffer buffer;
                buffer.open(QIODevice::WriteOnly);
                {
                    // The writer lives in its own block because the PDF is complete only once the
                    // writer is destroyed; the buffer is read after that.
                    QPdfWriter writer(&buffer);
                    writer.setPageSize(QPageSize(QPageSize::A4));
                    render(writer);
                }
                // Each page is an object of type "/Page". The character class keeps out "/Pages",
                // the node of the page tree, which would otherwise add one to the count.
                static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
                pages = int(QString::fromLatin1(buffer.data()).count(page));
            }
            int pages = 0;
        } preview;
        SetPrintPreview(&preview);
        // The switch adds the price-difference columns, which makes this the wider form of the
        // report and the harder one to fit.
        f.setParam(QStringLiteral("YK_CJJESFDLGL"), QStringLiteral("Y"));
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        screen->BtnPrintClick();
        // The preview object is a local, so it is taken out before the check, which leaves the
        // function when it fails.
        SetPrintPreview(nullptr);
        QCOMPARE(preview.pages, 1);
    }

    void exportTheReport()
    {
        HospitalFullName = QStringLiteral("第一医院");
        QString seen;
        QStringList moments; // the cells of "转结日期" that are moments, not texts
        // The runner gathers two things from the sheet: the first cell of each line for the titles
        // and headings, and the cells whose value is a real date and time. A moment exported as
        // plain text would be missing from the second list.
        SetModalRunner([&seen, &moments](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d)) {
                const Sheet &sheet = form->CurrentSheet();
                for (int r = 0; r < sheet.RowCount(); ++r) {
                    seen += sheet.Text(r, 0) + QLatin1Char('\n');
                    for (int c = 0; c < sheet.ColumnCount(); ++c)
                        if (sheet.Value(r, c).typeId() == QMetaType::QDateTime)
                            moments << sheet.Text(r, c);
                }
            }
            return int(QDialog::Rejected);
        });
        std::unique_ptr<TfrmYK_JCCYBnew> screen;
        ShowActiveScreen(screen);
        screen->TbtnOutputClick();
        QVERIFY2(seen.contains(QStringLiteral("第一医院药品进出存月报（明细）")), qPrintable(seen));
        QVERIFY2(seen.contains(QStringLiteral("本月结存")), qPrintable(seen));
        // what the export covers, who made it and when
        QVERIFY2(seen.contains(QStringLiteral("部门:") + SessionDeptName +
                               QStringLiteral("    月份:2025.02    结转日期:2025.03.01 08:00:00")),
                 qPrintable(seen));
        QVERIFY2(seen.contains(QStringLiteral("制表人:") + SessionEmployeeName), qPrintable(seen));
        QVERIFY2(seen.contains(QStringLiteral("打印日期:") + ServerDate()), qPrintable(seen));
        // The same moment can stand in many lines of the sheet. Without the repetitions one value
        // must remain, the carry of February.
        moments.removeDuplicates();
        QCOMPARE(moments, (QStringList{QStringLiteral("2025.03.01 08:00:00")}));
        // December 2024 has no carry, so the report is empty. The form must not open at all: the
        // runner would have filled the cleared text again if it had.
        seen.clear();
        screen->StartDate->setDate(QDate(2024, 12, 1));
        screen->BtnRefreshClick();
        QCOMPARE(screen->LabJZRQ->text(), QStringLiteral("[202412]月无结转信息"));
        screen->TbtnOutputClick();
        QCOMPARE(seen, QString());
        SetModalRunner({});
    }
};

QTEST_MAIN(TestJccybNew)
#include "tst_jccybnew.moc"
