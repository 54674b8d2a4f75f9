// After a price change the stock query's batch tab shows each batch at its own
// prices as booked: the purchase price the change put into force, and the price the
// batch was bought at (in boxes at 8.50, in tablets at 8.30 a box).
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/pricechangesheet.h"
#include "pricefixture.h"
#include "stock/drugfilterbar.h"
#include "stock/yk_ypkccx.h"

#include <QApplication>
#include <QPointer>

class TestPriceChangeStock : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    void batchesShowTheirOwnPrices()
    {
        pricefixture::receiveAt(*fx.db, 1, 3, true, 8.50);
        pricefixture::receiveAt(*fx.db, 1, 17, false, 8.30);
        const QString no = pricefixture::save({pricefixture::line(*fx.db, 1, 12.37, 9.05)});
        {
            DbTransaction t;
            ConfirmPriceChange(no, 1002, 24, His());
            t.commit();
        }
        QPointer<TfrmYK_YPKCCX> screen = new TfrmYK_YPKCCX;
        screen->show();
        QApplication::setActiveWindow(screen);
        screen->FilterBar->ECmb_YPLB->SetItemIndex(screen->FilterBar->ECmb_YPLB->count() - 1); // <全部>
        screen->TBtnRefreshClick();
        YkQuery *drugs = screen->QueryYPKCXX;
        int row = -1;
        for (int r = 0; r < drugs->RecordCount(); ++r)
            if (drugs->Value(r, QStringLiteral("YPNM00")).toInt() == 1)
                row = r;
        QVERIFY(row >= 0);
        drugs->SetRecNo(row);

        YkQuery *batches = screen->QueryYPPCKC;
        YkGrid *grid = screen->DBGridEh2;
        const int bought = FindColumnIndex(grid, QStringLiteral("RKGJDJ"));
        QVERIFY(bought >= 0);
        QCOMPARE(grid->column(bought).Title, QStringLiteral("原购进价"));
        QStringList shown;
        for (int r = 0; r < batches->RecordCount(); ++r)
            if (batches->Value(r, QStringLiteral("SCPH00")).toString().startsWith(QLatin1String("AT")))
                shown << QStringLiteral("%1/%2/%3")
                             .arg(batches->Value(r, QStringLiteral("SCPH00")).toString().trimmed())
                             .arg(batches->Value(r, QStringLiteral("RKGJDJ")).toDouble(), 0, 'f', 2)
                             .arg(batches->Value(r, QStringLiteral("GJDJ00")).toDouble(), 0, 'f', 2);
        shown.sort();
        // per box to the cent: a batch in tablets keeps its prices to 4 decimals a tablet
        QCOMPARE(shown, (QStringList{QStringLiteral("AT8.3/8.30/9.05"), QStringLiteral("AT8.5/8.50/9.05")}));
        delete screen;
    }
};

QTEST_MAIN(TestPriceChangeStock)
#include "tst_pricechangestock.moc"
