#pragma once
// A price change line of a demo drug at its catalogue prices, with a new retail
// price and no stock, for the audit screens' tests.
#include "../receipt/tst_rkqr_fixture.h"
#include "pricechange/pricechangesheet.h"

inline PriceChangeLine CatalogueLine(ReceiptFixture &fx, int drug, double retail)
{
    PriceChangeLine l;
    l.YPNM00 = drug;
    l.YPMC00 = fx.text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug});
    l.YLSDJ0 = fx.number(QStringLiteral("SELECT LSJ000 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug});
    l.YPFDJ0 = fx.number(QStringLiteral("SELECT GJJ000 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug});
    l.XPFDJ0 = l.YPFDJ0;
    l.XLSDJ0 = retail;
    l.SJKC00 = 0;
    return l;
}
