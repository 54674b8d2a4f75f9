// The in/out report by period: for every class, the past stock at the period's start
// plus the period's receipts less its issues is the past stock at its end, in retail
// and in purchase value; every type is listed; the tender filter and the date basis
// choose the rows; an end before the start gives the same figures; a type drills into
// its statistics; a sort re-reads this screen's own period even after another
// workstation has written its own; the export reads back.
#include "../printing/pdfcapture.h"
#include "filedialogstubs.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pastfixture.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"
#include "queries/ledgerstatistics.h"
#include "queries/yk_gwkccx.h"
#include "queries/yk_jccyb.h"
#include "screenfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

// The position of a prefix is its class code: stockAt turns LBBH00 into a number and indexes this
// array with it, so class "0" is XY and class "3" is YX. The order must not change, and the code
// read there has to lie between 0 and 3.
const char *const Prefixes[] = {"XY", "CY", "ZY", "YX"};

// Money is compared as text with two decimals, so the tiny binary remainders left by adding and
// subtracting doubles do not make equal sums differ.
QString Fixed(double v)
{
    return QString::number(v, 'f', 2);
}

// Retail and purchase of each class, "XY:retail:purchase" in class order.
using ClassFigures = QMap<QString, QPair<double, double>>;

// The list has four entries whatever the map holds. A class missing from the map reads as a pair
// of zeros, so an empty ClassFigures gives "XY:0.00:0.00" and so on, which the balance test uses
// as its picture of a period without movements.
QStringList Texts(const ClassFigures &f)
{
    QStringList out;
    for (const char *p : Prefixes)
        out << QLatin1String(p) + QLatin1Char(':') + Fixed(f.value(QLatin1String(p)).first) + QLatin1Char(':') +
                   Fixed(f.value(QLatin1String(p)).second);
    return out;
}

} // namespace

// The screen's figures are checked in two ways: against a second screen that computes the past
// stock on its own, and against amounts worked out by hand from the posted documents. Each test
// function starts from newly posted stock, because init and cleanup run around it, and around each
// data row too.
class TestJccyb : public QObject
{
    Q_OBJECT
    StockFixture f;

    // Reads one value straight from the database, past the screen under test, and hands it over as
    // text so that codes, counts and joined columns compare alike.
    QString text(const QString &sql, const QVariantList &params = {})
    {
        return f.db->adminValue(sql, params).toString();
    }

    // Shows the screen, sets the four period fields and then refreshes, in that order, since the
    // refresh has to read the new values. Without times the period covers whole days, from
    // 00:00:00 to 23:59:59. The dates go in as given, even reversed, and the caller owns the
    // screen.
    std::unique_ptr<TfrmYK_JCCYB> open(const QDate &start, const QDate &end, const QTime &from = QTime(0, 0, 0),
                                       const QTime &to = QTime(23, 59, 59))
    {
        std::unique_ptr<TfrmYK_JCCYB> screen;
        ShowActiveScreen(screen);
        screen->StartDate->setDate(start);
        screen->EndDate->setDate(end);
        screen->StartTime->setTime(from);
        screen->EndTime->setTime(to);
        screen->BtnRefreshClick();
        return screen;
    }

    // The stock of each class at the moment, from the past stock query.
    ClassFigures stockAt(const QDateTime &moment)
    {
        std::unique_ptr<TfrmYK_GWKCCX> past;
        ShowActiveScreen(past);
        // The last entry of the class list is picked because the loop below needs the drugs of all
        // four classes in one result and sorts them into classes itself.
        past->ECmb_YPLB->SetItemIndex(past->ECmb_YPLB->count() - 1);
        past->Date->setDate(moment.date());
        past->Time->setTime(moment.time());
        past->BtnRefreshClick();
        ClassFigures out;
        for (int r = 0; r < past->Query->RecordCount(); ++r) {
            // The class is looked up in the drug table for each row through YPNM00, and its code
            // then serves as the index into Prefixes.
            const QString cls = text(QStringLiteral("SELECT LBBH00 FROM BM_YD0000 WHERE YPNM00 = ?"),
                                     {past->Query->Value(r, QStringLiteral("YPNM00"))});
            // The map's operator[] creates a zero pair the first time a class turns up, so the
            // additions below need no separate start. A class without stock stays out of the map
            // and Texts prints it as zeros.
            auto &figure = out[QLatin1String(Prefixes[cls.toInt()])];
            figure.first += past->Query->Value(r, QStringLiteral("JCJE00")).toDouble();
            figure.second += past->Query->Value(r, QStringLiteral("jcgjje")).toDouble();
        }
        return out;
    }

    // The class sums of a grid's rows.
    static ClassFigures sums(YkQuery *q)
    {
        ClassFigures out;
        for (int r = 0; r < q->RecordCount(); ++r)
            for (const char *p : Prefixes) {
                auto &figure = out[QLatin1String(p)];
                figure.first += q->Value(r, QLatin1String(p) + QStringLiteral("LSJE")).toDouble();
                figure.second += q->Value(r, QLatin1String(p) + QStringLiteral("GJJE")).toDouble();
            }
        return out;
    }

    // "type:XY retail:XY purchase:CY retail:CY purchase" of the rows with figures.
    static QStringList rows(YkQuery *q, const QString &code)
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r) {
            // Null and zero mean different things here: a type without movements has null figures
            // and is skipped, while a type with a movement is kept even at 0.00, as the row
            // "10:0.00:-1.01:0.00:0.00" of January shows.
            if (q->Value(r, QStringLiteral("XYLSJE")).isNull())
                continue;
            // The code is trimmed so that padding in the code column does not reach the expected
            // strings. ZY and YX figures are left out of the text.
            out << q->Value(r, code).toString().trimmed() + QLatin1Char(':') +
                       Fixed(q->Value(r, QStringLiteral("XYLSJE")).toDouble()) + QLatin1Char(':') +
                       Fixed(q->Value(r, QStringLiteral("XYGJJE")).toDouble()) + QLatin1Char(':') +
                       Fixed(q->Value(r, QStringLiteral("CYLSJE")).toDouble()) + QLatin1Char(':') +
                       Fixed(q->Value(r, QStringLiteral("CYGJJE")).toDouble());
        }
        return out;
    }

    // On 5 March 2030: a stock-take counts 60 capsules of the 72 left of batch P2 (a loss
    // of half a box), then drug 1 goes from 9.78 to 10.35 a box (8.33 to 8.75 bought).
    void postLossAndPriceChange()
    {
        // The take has the number -30, and the same number comes back as the text '-30' in DJH000,
        // by which the rows it posts are found further down.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPPD00 (YPPDPC, YKBMBH, JBRBH0, PDLB00, SFQR00)"
                                   " VALUES (-30, 24, 1002, '0', 'N')"));
        // The line is copied from receipt P2 so that the take counts that very batch. With ZHL000
        // set to 1 the 60 is a number of capsules; 72 less 60 leaves a loss of 12, half of a box
        // of 24.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPPCPD (YPPDPC, YPRKPC, YPNM00, YPMC00, ZHL000, SJSL00)"
                                   " SELECT -30, YPRKPC, YPNM00, YPMC00, 1, 60 FROM YK_YPRKMX WHERE RKDH00 = 'P2'"));
        {
            // The take is committed before the update below, which has to find the rows it posted.
            DbTransaction t;
            His().exec(QStringLiteral("SELECT SP_YK_YPPD(-30, 1002)"));
            t.commit();
        }
        // the take posts at the server's clock; its rows belong to 5 March
        f.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET JZRQ00 = '20300305', JZSJ00 = '09:00:00'"
                                   " WHERE DJH000 = '-30' AND RCLXBH = '08'"));
        // The price change is applied at 10:00, an hour after the moment given to the loss, so the
        // loss keeps the old price: 12 capsules at 9.78 / 24 are 4.89 retail.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPTJ00 (YPTJPC, YKBMBH, TJRQ00, CZYBH0, SFQR00)"
                                   " VALUES ('TJ3003001', 24, '20300305', 1002, 'N')"));
        // The old prices are taken from the drug's own record and only the new ones are written
        // here, so the sheet agrees with the prices in force when it is applied.
        f.db->admin(QStringLiteral(
            "INSERT INTO YK_YPTJMX (YPTJPC, YPNM00, YXBMBH, YPMC00, YPGG00, TJDW00, ZHL000, YLSDJ0, XLSDJ0,"
            " YPFDJ0, XPFDJ0, SFQR00)"
            " SELECT 'TJ3003001', YPNM00, 24, YPMC00, YPGG00, KCDW00, K2J000, LSJ000, 10.35, GJJ000, 8.75, 'N'"
            " FROM BM_YD0000 WHERE YPNM00 = 1"));
        DbTransaction t;
        // This call takes its moment as an argument, so the rows need no moving to 5 March
        // afterwards as those of the stock-take did.
        His().exec(QStringLiteral("SELECT YK_APPLY_PRICE_CHANGE('TJ3003001', 1002, 24, false, '2030-03-05 10:00:00')"));
        t.commit();
    }

private Q_SLOTS:
    // The session values and the posted movements must be in place before a test opens a screen:
    // the store number 24 appears in the parameter row the refresh writes, and the hospital's name
    // in the title of the export.
    void init()
    {
        f.start();
        SessionDeptId = 24;
        HospitalFullName = QStringLiteral("第一医院");
        PastStockFixture{f}.post();
    }
    // Runs after a failed check as well, which leaves the test function early. The dialogs object
    // given to SetFileDialogs is a local of the export test, so the pointer has to be dropped
    // before another test starts.
    void cleanup()
    {
        SetModalRunner({});
        SetFileDialogs(nullptr);
        f.finish();
    }

    // The first three rows cover whole days, the next two start and end within a day, and the last
    // adds movements that change value through a count and through a price.
    void openingPlusReceiptsLessIssuesIsClosing_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QTime>("from");
        QTest::addColumn<QTime>("to");
        QTest::addColumn<bool>("lossAndPriceChange");
        QTest::newRow("January") << QDate(2030, 1, 1) << QDate(2030, 1, 31) << QTime(0, 0) << QTime(23, 59, 59)
                                 << false;
        QTest::newRow("February") << QDate(2030, 2, 1) << QDate(2030, 2, 28) << QTime(0, 0) << QTime(23, 59, 59)
                                  << false;
        QTest::newRow("end before start")
            << QDate(2030, 2, 28) << QDate(2030, 2, 1) << QTime(0, 0) << QTime(23, 59, 59) << false;
        // This period stops at 13:59:59 on 20 January and the next row's period at 14:00:00
        // exactly. Together they check that both screens put a movement on the closing second on
        // the same side.
        QTest::newRow("moments inside days")
            << QDate(2030, 1, 10) << QDate(2030, 1, 20) << QTime(10, 0) << QTime(13, 59, 59) << false;
        QTest::newRow("up to a moment of two issues")
            << QDate(2030, 1, 15) << QDate(2030, 1, 20) << QTime(9, 0) << QTime(14, 0) << false;
        QTest::newRow("a stock-take loss and a price change")
            << QDate(2030, 3, 1) << QDate(2030, 3, 31) << QTime(0, 0) << QTime(23, 59, 59) << true;
    }
    void openingPlusReceiptsLessIssuesIsClosing()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QTime, from);
        QFETCH(QTime, to);
        QFETCH(bool, lossAndPriceChange);
        // The extra movements are posted before the screen opens, since its refresh has to read
        // them.
        if (lossAndPriceChange)
            postLossAndPriceChange();
        auto screen = open(start, end, from, to);
        // With the end before the start the two dates change places but the times stay with their
        // fields: 28 February at 00:00 and 1 February at 23:59:59 are expected to mean 1 February
        // 00:00:00 to 28 February 23:59:59.
        const QDate first = qMin(start, end), last = qMax(start, end);
        // The past stock includes movements on the second asked for, and so does the report at its
        // start. The opening is therefore taken one second earlier, or a movement on the first
        // second would count twice. For a start on 1 January at 00:00:00 that is 31 December,
        // 23:59:59.
        const ClassFigures opening = stockAt(QDateTime(first, from).addSecs(-1));
        const ClassFigures closing = stockAt(QDateTime(last, to));
        // Query holds the receipt types and Query2 the issue types. Both are summed over their
        // types, because the balance holds for a class as a whole and not for a single type.
        const ClassFigures in = sums(screen->Query), out = sums(screen->Query2);
        ClassFigures computed;
        // The loop runs over the prefixes rather than over the maps' keys, so a class present in
        // just one of the four maps still enters the balance, with zeros for the missing parts.
        for (const char *p : Prefixes) {
            const QString k = QLatin1String(p);
            computed[k] = {opening.value(k).first + in.value(k).first - out.value(k).first,
                           opening.value(k).second + in.value(k).second - out.value(k).second};
        }
        // Both sides are rounded to cents before they are compared, and all four classes are shown
        // together when they differ. The check after it keeps a period in which nothing moved from
        // passing with opening equal to closing.
        QCOMPARE(Texts(computed), Texts(closing));
        // the period moved something
        QVERIFY(Texts(in) != Texts(ClassFigures()) || Texts(out) != Texts(ClassFigures()));
    }

    // Every type is listed, those without movements empty; the figures of January by
    // class, the footer summing them.
    void everyTypeWithItsFigures()
    {
        auto screen = open(QDate(2030, 1, 1), QDate(2030, 1, 31));
        // The row counts are compared with the type tables themselves, not with a fixed number, so
        // a type added to the base data does not upset the test.
        QCOMPARE(screen->Query->RecordCount(), text(QStringLiteral("SELECT count(1) FROM BM_YKRKLX")).toInt());
        QCOMPARE(screen->Query2->RecordCount(), text(QStringLiteral("SELECT count(1) FROM BM_YKCKLX")).toInt());
        // 40.75 + 44.01 of drug 1 and 6.91 of drug 27 received; the negative price difference
        QCOMPARE(rows(screen->Query, QStringLiteral("RKLXBH")),
                 (QStringList{"01:84.76:72.91:6.91:6.01", "10:0.00:-1.01:0.00:0.00"}));
        // Only type "05" has figures among the issues of January; the other types are in the grid,
        // but rows() drops them because their figures are null.
        QCOMPARE(rows(screen->Query2, QStringLiteral("CKLXBH")), (QStringList{"05:29.75:25.61:0.00:0.00"}));
        YkGrid *grid = screen->DBGridEh1;
        QCOMPARE(grid->footerText(0, FindColumnIndex(grid, QStringLiteral("RKLXMC"))), QStringLiteral("进合计"));
        // The footer adds the negative type as well: 72.91 of type "01" less 1.01 of type "10" is
        // 71.90.
        QCOMPARE(grid->footerText(0, FindColumnIndex(grid, QStringLiteral("XYGJJE"))), QStringLiteral("71.90"));
        // The total column runs across the classes: 84.76 for XY and 6.91 for CY make 91.67
        // retail.
        QCOMPARE(grid->footerText(0, FindColumnIndex(grid, QStringLiteral("C_LSHJ"))), QStringLiteral("91.67"));
        QCOMPARE(screen->DBGridEh2->footerText(0, FindColumnIndex(screen->DBGridEh2, QStringLiteral("CKLXMC"))),
                 QStringLiteral("出合计"));
    }

    void openedScreenShowsTheColumnsOfItsRefresh_data()
    {
        QTest::addColumn<QString>("category3");
        QTest::newRow("no fourth class") << QString();
        QTest::newRow("a fourth class of its own name") << QStringLiteral("医疗器械");
    }
    // A screen just opened shows the columns its refresh shows: the same titles in the
    // same order and widths, the code column and a nameless fourth class hidden.
    void openedScreenShowsTheColumnsOfItsRefresh()
    {
        QFETCH(QString, category3);
        // The fourth class has to exist before the screen is shown, because its columns are
        // expected there from the start, without a refresh.
        if (!category3.isEmpty())
            f.db->admin(QStringLiteral("INSERT INTO BM_YPLB00 (LBBH00, LBMC00, MRJCL0) VALUES ('3', ?, 0)"),
                        {category3});
        std::unique_ptr<TfrmYK_JCCYB> screen;
        ShowActiveScreen(screen);
        // The columns are noted before the first refresh; taken later they would already be the
        // refreshed ones and the comparison at the end would prove nothing.
        const QStringList receipts = ShownColumns(screen->DBGridEh1);
        const QStringList issues = ShownColumns(screen->DBGridEh2);
        // A named fourth class brings three further columns, 16 against 13. Their titles start
        // with the class name and a bar, by which the filter below counts them.
        QCOMPARE(receipts.size(), category3.isEmpty() ? 13 : 16);
        QVERIFY2(receipts.first().startsWith(QStringLiteral("项  目")), qPrintable(receipts.first()));
        if (!category3.isEmpty())
            QVERIFY(receipts.filter(category3 + QLatin1Char('|')).size() == 3);
        // The button itself is clicked here instead of calling its handler. The check that both
        // queries are active makes sure the click reached the refresh before the columns are
        // compared again.
        ClickControl(screen.get(), QStringLiteral("BtnRefresh"));
        QVERIFY(screen->Query->Active() && screen->Query2->Active());
        QCOMPARE(ShownColumns(screen->DBGridEh1), receipts);
        QCOMPARE(ShownColumns(screen->DBGridEh2), issues);
    }

    // The loss and the price change are listed under their own types.
    void lossAndPriceChangeHaveTheirRows()
    {
        postLossAndPriceChange();
        auto screen = open(QDate(2030, 3, 1), QDate(2030, 3, 31));
        // A price change moves no goods but alters the value of the stock. The rise is listed on
        // the receipts side under its own type "TJ", where it keeps the balance of the period
        // whole.
        QCOMPARE(rows(screen->Query, QStringLiteral("RKLXBH")), (QStringList{"TJ:60.42:27.28:0.00:0.00"}));
        // The loss is valued at the prices before the change: 12 / 24 of 9.78 is 4.89, and 12 / 24
        // of 8.33 is 4.165, shown as 4.17.
        QCOMPARE(rows(screen->Query2, QStringLiteral("CKLXBH")), (QStringList{"08:4.89:4.17:0.00:0.00"}));
        for (int r = 0; r < screen->Query2->RecordCount(); ++r)
            if (screen->Query2->Value(r, QStringLiteral("CKLXBH")).toString().trimmed() == QLatin1String("08"))
                QCOMPARE(screen->Query2->Value(r, QStringLiteral("CKLXMC")).toString().trimmed(),
                         QStringLiteral("盘亏"));
        // the loss drills into the issue statistics of its own type: 12 capsules at 0.4075
        screen->PageControl1->setCurrentIndex(1);
        // The double-click works on the current record, so the row of type "08" is made current
        // first.
        for (int r = 0; r < screen->Query2->RecordCount(); ++r)
            if (screen->Query2->Value(r, QStringLiteral("CKLXBH")).toString().trimmed() == QLatin1String("08"))
                screen->Query2->SetRecNo(r);
        screen->DBGridEh2DblClick();
        // The handler returns nothing, so the statistics screen it opens is looked up among the
        // application's top-level windows.
        TfrmLedgerStatistics *opened = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<TfrmLedgerStatistics *>(w))
                opened = s;
        QVERIFY(opened);
        // The test takes over the opened screen so that it is gone when the function ends; left
        // open, it would be found by the window search of a later test.
        std::unique_ptr<TfrmLedgerStatistics> stats(opened);
        QCOMPARE(stats->ECmbType->Values().value(stats->ECmbType->ItemIndex()).trimmed(), QStringLiteral("08"));
        // An empty result would make this -1, which is checked before the row is read.
        const int last = stats->Query->RecordCount() - 1;
        QVERIFY(last >= 0);
        QCOMPARE(Fixed(stats->Query->Value(last, QStringLiteral("C_LSHJ")).toDouble()), QStringLiteral("4.89"));
    }

    // The tender filter is written into the parameter row and chooses the drugs.
    void tenderFilter_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("receipts");
        // Entry 0 leaves the filter empty and gives the full figures of January, the same ones
        // that everyTypeWithItsFigures expects.
        QTest::newRow("all") << 0 << "" << QStringList{"01:84.76:72.91:6.91:6.01", "10:0.00:-1.01:0.00:0.00"};
        // Only drug 27 is marked, and its receipts belong to CY. Type "01" therefore keeps a row
        // with zeros for XY, while type "10" has no figures left and disappears from the list.
        QTest::newRow("tender") << 1 << "Y" << QStringList{"01:0.00:0.00:6.91:6.01"};
        // The complement of the row above: 84.76 and 72.91 of XY stay and the 6.91 and 6.01 of CY
        // go, so the two filtered results add up to the unfiltered one.
        QTest::newRow("non-tender") << 2 << "N" << QStringList{"01:84.76:72.91:0.00:0.00", "10:0.00:-1.01:0.00:0.00"};
    }
    void tenderFilter()
    {
        QFETCH(int, entry);
        QFETCH(QString, written);
        QFETCH(QStringList, receipts);
        // The mark is set before the screen opens, so that its one refresh already sees it.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET SFZBYP = 'Y' WHERE YPNM00 = 27"));
        std::unique_ptr<TfrmYK_JCCYB> screen;
        ShowActiveScreen(screen);
        // The helper open() refreshes by itself, so the fields are set by hand here to have the
        // filter chosen before the refresh. The times are not touched, and the parameter row below
        // shows what the screen starts with: 00:00:00 and 23:59:59.
        screen->StartDate->setDate(QDate(2030, 1, 1));
        screen->EndDate->setDate(QDate(2030, 1, 31));
        screen->ECmb_SFZB->setCurrentIndex(entry);
        screen->BtnRefreshClick();
        QCOMPARE(rows(screen->Query, QStringLiteral("RKLXBH")), receipts);
        // COALESCE is needed because concat_ws leaves out null arguments together with their
        // separator. Without it a null filter would shift the later fields, and "24||20300101"
        // would read "24|20300101".
        QCOMPARE(text(QStringLiteral("SELECT concat_ws('|', BBCS10, COALESCE(BBCS20, ''), KSRQ00, KSSJ00, JSRQ00,"
                                     " JSSJ00) FROM XT_GYBBCS WHERE BBDH00 = 'YK_JCCYB'")),
                 QStringLiteral("24|%1|20300101|00:00:00|20300131|23:59:59").arg(written));
    }

    // By audit date only audited rows count, on their audit date.
    void auditBasis()
    {
        std::unique_ptr<TfrmYK_JCCYB> screen;
        ShowActiveScreen(screen);
        // The date basis is switched before the refresh, as the choice of rows depends on it.
        screen->RadBSHRQ->setChecked(true);
        screen->StartDate->setDate(QDate(2030, 1, 16));
        screen->EndDate->setDate(QDate(2030, 3, 1));
        screen->BtnRefreshClick();
        // P2 audited on 16 January (44.01, 37.49), P5 on 1 March (19.98, 16.83)
        QCOMPARE(rows(screen->Query, QStringLiteral("RKLXBH")), (QStringList{"01:63.99:54.32:0.00:0.00"}));
        // No issue was audited within the period, so the list is empty although the issue types
        // are still rows of the grid.
        QCOMPARE(rows(screen->Query2, QStringLiteral("CKLXBH")), QStringList());
    }

    // A receipt type opens the receipt statistics of that type for the period, which
    // keep their own date basis; an issue type the issue statistics.
    void drillDown()
    {
        // The dates are given in reverse on purpose. The statistics must open with 1 January
        // first, while 08:00 stays the starting time and 18:00 the ending time.
        auto screen = open(QDate(2030, 1, 31), QDate(2030, 1, 1), QTime(8, 0), QTime(18, 0));
        // Collects the statistics screens now open in the whole application. The checks for
        // exactly one hold only if screens opened earlier have been destroyed.
        const auto statistics = [] {
            QList<TfrmLedgerStatistics *> found;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *s = qobject_cast<TfrmLedgerStatistics *>(w))
                    found << s;
            return found;
        };
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            if (screen->Query->Value(r, QStringLiteral("RKLXBH")).toString().trimmed() == QLatin1String("01"))
                screen->Query->SetRecNo(r);
        screen->DBGridEh1DblClick();
        QList<TfrmLedgerStatistics *> opened = statistics();
        QCOMPARE(opened.size(), 1);
        std::unique_ptr<TfrmLedgerStatistics> stats(opened.first());
        QCOMPARE(stats->objectName(), QStringLiteral("frmYK_RKTJ"));
        QCOMPARE(stats->StartDate->date(), QDate(2030, 1, 1));
        QCOMPARE(stats->EndDate->date(), QDate(2030, 1, 31));
        QCOMPARE(stats->StartTime->time(), QTime(8, 0));
        QCOMPARE(stats->EndTime->time(), QTime(18, 0));
        QCOMPARE(stats->ECmbType->Values().value(stats->ECmbType->ItemIndex()).trimmed(), QStringLiteral("01"));
        // The report was refreshed without touching its date basis, and the statistics are
        // expected to stand on the RBtnQRRQ choice.
        QVERIFY(stats->RBtnQRRQ->isChecked());
        QVERIFY(stats->Query->RecordCount() > 0);
        // The first statistics screen is destroyed before the second double-click; otherwise the
        // next search would find two.
        stats.reset();

        // The issues page is brought to the front before its grid is double-clicked, as a user
        // would have to do.
        screen->PageControl1->setCurrentIndex(1);
        for (int r = 0; r < screen->Query2->RecordCount(); ++r)
            if (screen->Query2->Value(r, QStringLiteral("CKLXBH")).toString().trimmed() == QLatin1String("05"))
                screen->Query2->SetRecNo(r);
        screen->DBGridEh2DblClick();
        opened = statistics();
        QCOMPARE(opened.size(), 1);
        stats.reset(opened.first());
        QCOMPARE(stats->objectName(), QStringLiteral("frmYK_CKTJ"));
        QCOMPARE(stats->ECmbType->Values().value(stats->ECmbType->ItemIndex()).trimmed(), QStringLiteral("05"));
    }

    // Another workstation's refresh writes its own period and commits; a title click
    // here orders this screen's figures, read with this screen's period.
    void sortKeepsThisScreensPeriod()
    {
        auto screen = open(QDate(2030, 1, 1), QDate(2030, 1, 31));
        const QStringList january = rows(screen->Query, QStringLiteral("RKLXBH"));
        QVERIFY(!january.isEmpty());
        {
            // The inner block matters: the query and the connection object must be gone before
            // removeDatabase, since Qt warns about a connection still in use and leaves its
            // queries unusable.
            QSqlDatabase other = f.db->openWorkstation(QStringLiteral("other"));
            QSqlQuery q(other);
            // The other workstation replaces the stored parameter row by one for March. If the
            // sort read that row, the figures of January would no longer come back.
            QVERIFY(q.exec(QStringLiteral("DELETE FROM XT_GYBBCS WHERE BBDH00 = 'YK_JCCYB'")));
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO XT_GYBBCS (BBCS10, BBDH00, KSRQ00, KSSJ00, JSRQ00, JSSJ00)"
                                           " VALUES ('24', 'YK_JCCYB', '20300301', '00:00:00', '20300331',"
                                           " '23:59:59')")),
                     qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        YkGrid *grid = screen->DBGridEh1;
        grid->clickTitle(FindColumnIndex(grid, QStringLiteral("C_LSHJ"))); // ascending
        // The sort is made by the database: the title click puts an ORDER BY as the last line of
        // the statement and opens the query again, which is when a foreign period could slip in.
        QCOMPARE(screen->Query->SQL.last().trimmed(), QStringLiteral("ORDER BY C_LSHJ"));
        QStringList sorted = rows(screen->Query, QStringLiteral("RKLXBH"));
        QCOMPARE(sorted.size(), january.size());
        // January lists "01" with 91.67 before "10" with 0.00. Ascending by the total the two
        // change places, so the first row now is the last one of before.
        QCOMPARE(sorted.first(), january.last());
        // Sorting the strings puts them back in order of the type code, so the comparison covers
        // the figures themselves apart from their order.
        sorted.sort();
        QCOMPARE(sorted, january);
    }

    // The print is the shown page's grid, with its own heading, the period and the figures.
    void printShowsThePage()
    {
        // Both capture objects are declared ahead of the screen and so outlive it; they stay in
        // place for the two prints below.
        PdfCapture pdf;
        PreviewCapture preview;
        SessionEmployeeName = QStringLiteral("张三");
        SessionDeptName = QStringLiteral("西药库");
        // The reversed dates also check the heading, which must print the period in its proper
        // order, 2030.01.01 to 2030.01.31.
        auto screen = open(QDate(2030, 1, 31), QDate(2030, 1, 1));
        screen->BtnPrintClick();
        // The page is changed between the two prints, since the button prints the grid of the page
        // that is showing. Hence two files, the receipts first and the issues last.
        screen->PageControl1->setCurrentIndex(1);
        screen->BtnPrintClick();
        QCOMPARE(pdf.files.size(), 2);
        // The text is compared without its blanks, because spacing in text taken from a PDF
        // depends on the layout. The expected strings below are written without blanks for the
        // same reason.
        const QString receipts = Squeezed(PdfCapture::Text(pdf.files.first()));
        const QString issues = Squeezed(pdf.lastText());
        QVERIFY2(receipts.contains(QStringLiteral("药品本期增加明细表")), qPrintable(receipts));
        QVERIFY2(receipts.contains(QStringLiteral("84.76")), qPrintable(receipts));
        QVERIFY2(issues.contains(QStringLiteral("药品本期减少明细表")), qPrintable(issues));
        QVERIFY2(issues.contains(QStringLiteral("部门:西药库")), qPrintable(issues));
        QVERIFY2(issues.contains(QStringLiteral("制表人:张三日期:2030.01.01至2030.01.31")), qPrintable(issues));
        QVERIFY2(issues.contains(QStringLiteral("出合计")) && issues.contains(QStringLiteral("29.75")),
                 qPrintable(issues));
    }

    // The export is the issues grid's, with the values as numbers and the Chinese intact.
    void exportReadsBack()
    {
        auto screen = open(QDate(2030, 2, 1), QDate(2030, 2, 28));
        QTemporaryDir dir;
        SaveAsDialogs files;
        files.path = dir.filePath(QStringLiteral("period.xlsx"));
        SetFileDialogs(&files);
        // The export form would wait for a user. The runner presses its save button instead, which
        // writes to the path supplied by the file dialogs, and then ends the form as rejected.
        SetModalRunner([](QDialog *d) {
            if (auto *form = qobject_cast<TfrmPrintGrid *>(d))
                form->BtnSaveClick();
            return int(QDialog::Rejected);
        });
        screen->TbtnOutputClick();
        // The workbook is read back from disk, so the checks cover what was really written and not
        // what the form held.
        const WorkbookSheet sheet = ReadFirstSheet(files.path);
        QString all;
        QStringList issued;
        // The type is found in the sheet by its name, read from the type table, so the test does
        // not depend on the row or column where the export puts it.
        const QString name = text(QStringLiteral("SELECT CKLXMC FROM BM_YKCKLX WHERE CKLXBH = '05'"));
        for (const WorkbookRow &row : sheet.rows) {
            for (const WorkbookCell &c : row)
                all += c.text + QLatin1Char('|');
            // the type, then purchase, retail and difference of each class: drug 1, 10
            // capsules at 0.4075 (8.4167 the box of 24); drug 27, half a box at 13.81 (12.01)
            for (int i = 0; i + 5 < row.size(); ++i)
                if (row.at(i).text == name)
                    for (int k = 1; k <= 5; ++k)
                        issued << (row.at(i + k).kind == WorkbookCell::Number ? Fixed(row.at(i + k).number)
                                                                              : QStringLiteral("?"));
        }
        // a report of its period, not of a month, and it says which
        QVERIFY2(all.contains(QStringLiteral("第一医院药品进出存报表（明细）")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("月报")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("日期:2030.02.01 00:00:00 至 2030.02.28 23:59:59")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("制表人:")) && all.contains(QStringLiteral("打印日期:")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("出合计")), qPrintable(all));
        // The third value is retail less purchase, 4.08 - 3.54 = 0.54. Half a box of drug 27 is
        // 6.005 and 6.905, written as 6.01 and 6.91. A cell stored as text would appear as "?" and
        // fail here.
        QCOMPARE(issued, (QStringList{"3.54", "4.08", "0.54", "6.01", "6.91"}));
    }
};

QTEST_MAIN(TestJccyb)
#include "tst_jccyb.moc"
