// The price change audit: the open sheets of the store are listed in the grid, and
// 确认 puts into force only the sheet the user sees as current there.
#include "catalogueline.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/pricechangesheet.h"
#include "pricechange/yk_yptjsh.h"

#include <QPointer>

// Saves two open price change sheets for store 24, opens the audit window on them and checks that
// a confirmation touches only the sheet under the grid cursor. Both tests start from a fresh
// fixture, and the outcome is read back from the tables as well as from the grids.
class TestPriceAudit : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYK_YPTJSH> form;
    QStringList sheets;

    PriceChangeLine line(int drug, double retail) { return CatalogueLine(fx, drug, retail); }
    QString save(const QList<PriceChangeLine> &lines)
    {
        PriceChangeHead head;
        head.YKBMBH = 24;
        head.CZYBH0 = 1002;
        DbTransaction t;
        const QString no = SavePriceChange(head, lines, His());
        t.commit();
        return no;
    }
    QString state(const QString &no)
    {
        return fx.text(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {no});
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // Index 0 is the sheet for drug 1 and index 1 the one for drug 9; the tests expect the
        // grid rows in this order.
        sheets = {save({line(1, 11.37)}), save({line(9, 17.05)})};
        form = new TfrmYK_YPTJSH;
        form->resize(1200, 800);
        form->show();
    }
    void cleanup()
    {
        // The window goes before the fixture it was opened on is torn down.
        delete form;
        fx.tearDown();
    }

    void listsTheOpenSheetsInTheGrid()
    {
        const int column = 0; // 调价单号
        QCOMPARE(form->DBGridEhTJDH->model()->rowCount(), 2);
        QCOMPARE(form->DBGridEhTJDH->cellText(0, column).trimmed(), sheets.at(0));
        QCOMPARE(form->DBGridEhTJDH->cellText(1, column).trimmed(), sheets.at(1));
        // the lines of the sheet under the cursor show too
        QCOMPARE(form->DBGridEhTJMX->model()->rowCount(), 1);
    }

    void confirmsTheSheetChosenInTheGrid()
    {
        YkGrid *grid = form->DBGridEhTJDH;
        // The second row is chosen because a confirmation that simply took the first sheet would
        // then fail the state checks below. RecNo counts from zero: row 1 gives 1.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QCOMPARE(form->QueryYPTJD->RecNo(), 1);
        fx.prompter->answer({true, false, false});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts().value(1), QStringLiteral("调价确认成功!"));
        QCOMPARE(state(sheets.at(1)), QStringLiteral("Y"));
        QCOMPARE(state(sheets.at(0)), QStringLiteral("N"));
        // The 17.05 saved for drug 9 has reached the catalogue, read back with four decimals.
        QCOMPARE(fx.text(QStringLiteral("SELECT LSJ000::text FROM BM_YD0000 WHERE YPNM00 = 9")),
                 QStringLiteral("17.0500"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->cellText(0, 0).trimmed(), sheets.at(0));
    }
};

QTEST_MAIN(TestPriceAudit)
#include "tst_yptjsh.moc"
