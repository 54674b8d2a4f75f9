// The purchase unit price of a new receipt line saved with it empty: the save finds it
// itself, and it must be the price the line trigger derives for a line written without
// one, for any invoice price, rate, unit and parameter.
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "receipt/receiptnote.h"
#include "tst_rkqr_fixture.h"

#include <memory>

namespace {

// A new line of the grid: the price (GJDJ00) empty unless `purchase` is given.
struct NewLine {
    int drug;
    QString unit;
    double factor;
    double quantity;
    QVariant invoice;
    QVariant rate;
    QVariant purchase = QVariant();
};

} // namespace

Q_DECLARE_METATYPE(QList<NewLine>)

class TestReceiptLinePrice : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;

    // The lines' purchase unit prices as saved, in the grid's order.
    QVariantList savedPrices(const QString &note, const QString &marked)
    {
        QVariantList prices;
        QSqlQuery q = His().exec(QStringLiteral("SELECT GJDJ00::text FROM YK_YPRKMX WHERE RKDH00 = ? AND") + marked +
                                     QStringLiteral(" ORDER BY YPRKPC"),
                                 {note});
        while (q.next())
            prices << q.value(0);
        return prices;
    }

private slots:
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    void savedPriceIsTheTriggers_data()
    {
        QTest::addColumn<QString>("rateInPrice"); // YK_ZRJRCJ
        QTest::addColumn<QList<NewLine>>("lines");
        // 100 tablets in boxes of 24, a box at 37.4567 less a rate of 0.8765.
        const QList<NewLine> partBoxes = {{3, QStringLiteral("盒"), 24, 4.167, 37.4567, 0.8765},
                                          {3, QStringLiteral("片"), 1, 4, 1.5607, 0.8765}};
        // Several batches of one drug at different prices; one rate empty.
        const QList<NewLine> batches = {{14, QStringLiteral("盒"), 10, 3, 12.3456, 0.955},
                                        {14, QStringLiteral("盒"), 10, 0.5, 12.35, 1},
                                        {14, QStringLiteral("盒"), 10, 7, 0.0333, QVariant()}};
        // Values finer than the columns hold: the price is taken from what is stored
        // (2.0001 x 1.0000), not from what was typed (2.00005 x 0.99995 = 2.0000).
        const QList<NewLine> finer = {{16, QStringLiteral("瓶"), 1, 2, 2.00005, 0.99995},
                                      {16, QStringLiteral("瓶"), 1, 1, 0.00005, 0.5}};
        // A price the line gives is kept; the line beside it without one gets its own.
        const QList<NewLine> given = {{3, QStringLiteral("盒"), 24, 1, 37.45, 0.9, 33.3333},
                                      {3, QStringLiteral("盒"), 24, 1, 37.45, 0.9}};
        for (const QString &rate : {QStringLiteral("Y"), QStringLiteral("N")}) {
            QTest::addRow("part boxes and a unit other than the base, rate in price %s", qPrintable(rate))
                << rate << partBoxes;
            QTest::addRow("batches at different prices, rate in price %s", qPrintable(rate)) << rate << batches;
            QTest::addRow("values finer than the columns, rate in price %s", qPrintable(rate)) << rate << finer;
            QTest::addRow("a price given, rate in price %s", qPrintable(rate)) << rate << given;
        }
    }
    // The lines are saved with the line trigger off, so that only what the save wrote is
    // there, then written again without a price with the trigger on: the two must agree.
    void savedPriceIsTheTriggers()
    {
        try {
            savePricesAndCompare();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.report()));
        }
    }

private:
    void savePricesAndCompare()
    {
        QFETCH(QString, rateInPrice);
        QFETCH(QList<NewLine>, lines);
        fx.setParam(QStringLiteral("YK_ZRJRCJ"), rateInPrice);
        const QString note = fx.enterReceipt(10101, {});
        YkQuery grid;
        grid.SQL = ReceiptLinesSql();
        grid.Params = {note};
        grid.Open();
        for (const NewLine &l : lines) {
            const int row = grid.AppendRow();
            grid.SetValue(row, QStringLiteral("RKDH00"), note);
            grid.SetValue(row, QStringLiteral("YPNM00"), l.drug);
            grid.SetValue(row, QStringLiteral("RKDW00"), l.unit);
            grid.SetValue(row, QStringLiteral("ZHL000"), l.factor);
            grid.SetValue(row, QStringLiteral("RKSL00"), l.quantity);
            grid.SetValue(row, QStringLiteral("FPGJDJ"), l.invoice);
            grid.SetValue(row, QStringLiteral("KL0000"), l.rate);
            grid.SetValue(row, QStringLiteral("GJDJ00"), l.purchase);
            grid.SetValue(row, QStringLiteral("SCPH00"), QStringLiteral("P1"));
            grid.SetValue(row, QStringLiteral("YPSXRQ"), QStringLiteral("20291231"));
        }
        DbTransaction tx;
        ExecSql(QStringLiteral("ALTER TABLE YK_YPRKMX DISABLE TRIGGER TR_YK_YPRKMX_BFID"));
        ApplyReceiptLineUpdates(grid, note);
        // the checks deferred to the commit are done now, so the table may be altered again
        ExecSql(QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
        ExecSql(QStringLiteral("ALTER TABLE YK_YPRKMX ENABLE TRIGGER TR_YK_YPRKMX_BFID"));
        const QVariantList saved = savedPrices(note, QStringLiteral(" SCPH00 = 'P1'"));
        QCOMPARE(saved.size(), lines.size());
        // The same lines once more, the price left to the trigger where the grid left it.
        ExecSql(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, RKDW00, ZHL000, RKSL00, FPGJDJ, KL0000,"
                               " GJDJ00, SCPH00, YPSXRQ)"
                               " SELECT RKDH00, YPNM00, RKDW00, ZHL000, RKSL00, FPGJDJ, KL0000,"
                               " CASE WHEN (row_number() OVER (ORDER BY YPRKPC)) = ANY (?::int[]) THEN GJDJ00 END,"
                               " 'P2', YPSXRQ FROM YK_YPRKMX WHERE RKDH00 = ? AND SCPH00 = 'P1' ORDER BY YPRKPC"),
                {[&] {
                     QStringList given;
                     for (int i = 0; i < lines.size(); ++i)
                         if (!lines.at(i).purchase.isNull())
                             given << QString::number(i + 1);
                     return QStringLiteral("{%1}").arg(given.join(QLatin1Char(',')));
                 }(),
                 note});
        const QVariantList derived = savedPrices(note, QStringLiteral(" SCPH00 = 'P2'"));
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(!saved.at(i).isNull(), qPrintable(QStringLiteral("line %1 saved without a price").arg(i + 1)));
            QCOMPARE(saved.at(i).toString(), derived.at(i).toString());
            if (!lines.at(i).purchase.isNull())
                QCOMPARE(saved.at(i).toDouble(), lines.at(i).purchase.toDouble());
        }
        tx.rollback();
    }
};

QTEST_MAIN(TestReceiptLinePrice)
#include "tst_receiptlineprice.moc"
