#pragma once
// The store lock (BM_BMBM00.FYBZ00): while a stock-take ("3") or a price change
// ("5") holds a store, no document moves its stock. The database checks the lock
// again inside every posting and stays the authority; this is the workstation's
// early check, so that a screen can refuse before the user's work starts, with
// the one text of each lock state.
#include <QString>

class SqlSession;

enum class StoreLock { Free, StockTake, PriceChange };

inline const QString StockTakeLockText = QStringLiteral("药库正在盘点状态,不能进行任何出入库操作.");
inline const QString PriceChangeLockText = QStringLiteral("药库正在调价状态,不能进行任何出入库操作.");
// What a stock-take and a price change say when the other holds the store.
inline const QString PriceChangeRunningText = QStringLiteral("药库正在调价状态,不能进行盘点操作.");
inline const QString StockTakeRunningText = QStringLiteral("药库正在盘点状态,不能进行调价操作.");

// The store's lock flag, trimmed ("0" when empty or the store is unknown).
QString StoreLockFlag(int store, SqlSession &session);
// The lock holding the store; any other flag leaves the store free.
StoreLock StoreLockOf(int store, SqlSession &session);
StoreLock StoreLockOf(int store);
// The text refusing a stock movement under the lock; empty for a free store.
QString StoreLockText(StoreLock lock);
// The refusal for the store on the main connection; empty while the store is free.
QString StoreLockRefusal(int store);
