#pragma once
// A store's stock-take: the lock that freezes the store, the take's lines copied
// from the book at the moment the lock is set, and the steps that confirm it. The
// routines run inside their caller's transaction and never end it.
#include "foundation/storelock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class SqlSession;

enum class TakeKind { Batch, Total, Input };

// The scope chosen in the scope dialog; an empty code covers everything.
struct TakeScope {
    QString classCode;
    QString pharmacologyCode;
    QString formCode;
};

inline const QString TakeConfirmedText = QStringLiteral("该盘点单已经被确认了,不能再修改.");

// Whether the store has an open batch take (as its head records; a take started before
// heads recorded their kind is one by batch when it has batch lines).
bool HasOpenBatchTake(int store, SqlSession &session);
// The store's open take; 0 when there is none.
qint64 OpenTakeNumber(int store, SqlSession &session);
// Whether the take is still open (not confirmed, not cancelled).
bool IsTakeOpen(qint64 take, SqlSession &session);

// The parameters the lines depend on: YK_YF_LSJSFDLGL "Y" (lines per drug and retail
// price) and YK_YPZLPDSFYJLDW "Y" (book quantities also in base units).
struct TakeOptions {
    bool pricesSeparately = false;
    bool baseUnits = false;
};

// Sets the store's lock and writes the take's head and lines. The lock is set only
// from a free store: when another workstation set it first (a take or a price change)
// nothing is written and StateConflictError tells which. Waits for a posting that
// holds the lock row, so the lines never hold half a document. Returns the number.
qint64 StartStockTake(TakeKind kind, const TakeScope &scope, const TakeOptions &options, int store, int employee,
                      SqlSession &session);

// Frees the store's lock when a take set it and deletes the store's open takes with
// their lines; false when the store was not in the stock-take state.
bool CancelStockTake(int store, SqlSession &session);

// The confirming procedures (they post the differences and free the lock).
void ConfirmBatchTake(qint64 take, int employee, SqlSession &session);
void ConfirmTotalTake(qint64 take, int employee, bool baseUnits, SqlSession &session);
// Turns the typed lines of an input take into the counts of its lines.
void ProcessInputTake(qint64 take, int store, SqlSession &session);

// Whether the take has a line left uncounted: a drug line with stock on the book, or
// any batch line.
bool HasUncountedLines(qint64 take, SqlSession &session);

// Whether the employee's groups are granted the stock-take module '386'.
bool HasStockTakeRight(int employee, const QString &systemCode, SqlSession &session);

// A counted line as a screen writes it back.
struct TakeLineCount {
    qint64 key = 0;    // the drug of a drug line, the batch of a batch line
    QVariant price;    // a drug line's PDDJ00 (a drug may have lines at several prices)
    QVariant purchase; // and its GJJ000
    QVariant counted;  // SJSL00, empty when not counted
    QVariant difference;
    QVariant remark;
};

// Writes the counts of a total take's drug lines. Refuses with the screens' words
// when the take was confirmed meanwhile.
void SaveDrugCounts(qint64 take, const QList<TakeLineCount> &lines, SqlSession &session);
// Writes the counts of a drug's batch lines, then gives the drug line its book quantity
// changed by what its counted batches differ from theirs (an uncounted batch stays at
// its book quantity, as the confirmation leaves it); a drug with no counted batch stays
// uncounted.
void SaveBatchCounts(qint64 take, qint64 drug, const QList<TakeLineCount> &batches, SqlSession &session);
// The columns of a typed line of an input take that a screen writes (the take's
// number is given apart).
inline const QStringList InputLineFields = {
    QStringLiteral("YPNM00"), QStringLiteral("YPBM00"), QStringLiteral("YPMC00"), QStringLiteral("YPGG00"),
    QStringLiteral("PDDW00"), QStringLiteral("ZHL000"), QStringLiteral("PDDJ00"), QStringLiteral("GJJ000"),
    QStringLiteral("GJPJDJ"), QStringLiteral("PFJ000"), QStringLiteral("SJSL00")};
// A typed line as the screen holds it: its key (empty for a new line) and the
// values of InputLineFields in that order.
struct InputTakeLine {
    QVariant key;
    QVariantList values;
};
// Writes the typed lines of an input take: new lines get a key of their own,
// changed ones are rewritten and the removed keys deleted. Refuses with the
// screens' words when the take was confirmed meanwhile.
void SaveInputLines(qint64 take, const QList<InputTakeLine> &lines, const QList<qint64> &removed, SqlSession &session);
// Adds a batch of the store that held nothing when the take began.
void AddTakeBatch(qint64 take, qint64 batch, SqlSession &session);
