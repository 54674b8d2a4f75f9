#pragma once
// Which catalogue drugs a store keeps: a drug belongs to a store while the store
// holds a stock row for it. Attaching creates the rows with no stock; detaching
// deletes them, refused while stock or unaudited ledger rows of a drug remain.
#include <QList>
#include <QString>

// True when the store is one of the research stores listed, comma-separated, in
// the parameter's value (whole numbers compared: 1 is not taken for 12).
bool IsResearchStore(int store, const QString &researchStores);

// One stock row per drug, with the drug's stock-take order, prices and limits and
// no stock, in one transaction (DbError when the database refuses any of them).
void AttachDrugsToStore(int store, const QList<int> &drugs);

// The condition on a stock row (YK_YPKCXX or a view of it with JLKCSL) that still
// holds stock: any quantity in stock units or in base units, or any amount left. A
// row of 0.000 boxes can still hold tablets. With tinyIsNone, quantities under 0.001
// of either unit count as none.
QString StockHeldCondition(bool tinyIsNone);

// Without store membership a new drug belongs to the store that keeps it (its
// YKBMBH): its empty stock row is what the store's look-ups, the receipt's among
// them, list. A drug that has its row keeps it. Needs an open transaction.
void GiveDrugsTheirStoreRow(const QList<int> &drugs);

// Deletes the drugs' stock rows of the store in one transaction, all or none. The
// rows are locked first, so no posting can bring stock in between the checks and
// the delete. Returns the reason in the user's words when nothing was detached,
// empty when every drug was. ignoreBelowThousandth: stock under 0.001 does not block.
QString DetachDrugsFromStore(int store, const QList<int> &drugs, bool ignoreBelowThousandth);
