/*
 * Turns a store's flag into a lock state and that state into the text a screen shows, each
 * function building on the one before. The flag is read from the database on each call and nothing
 * is kept between calls.
 */
#include "foundation/storelock.h"

#include "foundation/db.h"

#include <QSqlQuery>

QString StoreLockFlag(int store, SqlSession &session)
{
    QSqlQuery q = session.exec(QStringLiteral("SELECT FYBZ00 FROM BM_BMBM00 WHERE BMBH00=?"), {store});
    const QString flag = q.next() ? q.value(0).toString().trimmed() : QString();
    // A missing row, a NULL and a blank flag all arrive here as empty text.
    return flag.isEmpty() ? QStringLiteral("0") : flag;
}

StoreLock StoreLockOf(int store, SqlSession &session)
{
    const QString flag = StoreLockFlag(store, session);
    if (flag == QLatin1String("3"))
        return StoreLock::StockTake;
    if (flag == QLatin1String("5"))
        return StoreLock::PriceChange;
    return StoreLock::Free;
}

StoreLock StoreLockOf(int store)
{
    return StoreLockOf(store, His());
}

QString StoreLockText(StoreLock lock)
{
    switch (lock) {
    case StoreLock::StockTake:
        return StockTakeLockText;
    case StoreLock::PriceChange:
        return PriceChangeLockText;
    case StoreLock::Free:
        // Without a default branch, the compiler can warn when a new lock state has no text.
        break;
    }
    return QString();
}

QString StoreLockRefusal(int store)
{
    return StoreLockText(StoreLockOf(store));
}
