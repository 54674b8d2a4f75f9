/*
 * Opens, fills, cancels and confirms stock-takes through SQL, with the store's flag FYBZ00 and the
 * head's SFQR00 as the shared state. StartStockTake locks the store, then writes the head and
 * copies the book into drug lines and, for a batch take, batch lines. The Save routines and
 * AddTakeBatch lock the open head before they touch a line, so that counts cannot slip into a take
 * that is being confirmed. Confirmation itself is left to database procedures. The routines that
 * change data insist on a running transaction, because their row locks last only until it ends.
 */
#include "stocktake/stocktake.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QSqlQuery>

namespace {

// The scope as the views are filtered: each code followed by "%" (an empty code
// matches every class, pharmacology class and dosage form).
const QString ScopeFilter = QStringLiteral(" AND LBBH00 LIKE ? AND YLBH00 LIKE ? AND JXBH00 LIKE ?");

// The order follows the placeholders of ScopeFilter, so these values come right after the store in
// the queries below. A class code "02" becomes "02%" and also takes in the classes whose codes
// begin with it.
QVariantList scopeParams(const TakeScope &scope)
{
    return {scope.classCode + QLatin1Char('%'), scope.pharmacologyCode + QLatin1Char('%'),
            scope.formCode + QLatin1Char('%')};
}

// A free store becomes locked; a store that another workstation locked meanwhile
// (a take or a price change) stays as it is. The update waits for a posting that
// holds the store row, so what the lines copy afterwards holds whole documents.
void setLock(int store, SqlSession &db)
{
    // Test and change are one statement, so two workstations cannot both find the store free: the
    // second waits for the row, sees the '3' of the first and changes nothing. A flag that is NULL
    // or padded with blanks is compared as its bare value.
    QSqlQuery q = db.exec(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00='3' WHERE BMBH00=?"
                                         " AND btrim(COALESCE(FYBZ00,'0')) NOT IN ('3','5')"),
                          {store});
    if (q.numRowsAffected() == 1)
        return;
    // No row changed, so the flag is read again just to choose the message.
    throw StateConflictError(StoreLockOf(store, db) == StoreLock::PriceChange ? PriceChangeRunningText
                                                                              : StockTakeLockText);
}

void insertHead(qint64 take, TakeKind kind, const TakeScope &scope, int store, int employee, SqlSession &db)
{
    // the head says the take's kind: a batch take over drugs without batches has no batch lines
    const QString way = kind == TakeKind::Batch   ? QStringLiteral("P")
                        : kind == TakeKind::Total ? QStringLiteral("Z")
                                                  : QStringLiteral("S");
    // Date and time both come from LOCALTIMESTAMP, which stands still within a transaction, so
    // they cannot fall on two sides of midnight. The mark '0' or '1' before them depends on the
    // class code alone: a scope limited only by dosage form still gets '0'. SFQR00 is not set
    // here, so the 'N' that marks an open take has to come from the table.
    db.exec(QStringLiteral("INSERT INTO YK_YPPD00 (YPPDPC, YKBMBH, JBRBH0, LBBH00, YLBH00, JXBH00, PDLB00,"
                           " PDRQ00, PDSJ00, PDFS00) VALUES (?, ?, ?, ?, ?, ?, ?, to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                           " to_char(LOCALTIMESTAMP,'HH24:MI:SS'), ?)"),
            {take, store, employee, scope.classCode, scope.pharmacologyCode, scope.formCode,
             scope.classCode.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"), way});
}

void insertBatchLines(qint64 take, const TakeScope &scope, int store, SqlSession &db)
{
    // The first placeholder is the take's number as a selected column and the second the store,
    // hence the order of the parameters in both inserts.
    db.exec(QStringLiteral("INSERT INTO YK_YPPDMX (YPPDPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00, ZHL000,"
                           " ZMSL00, PDXH00, GJJ000, GJPJDJ, PFJ000)"
                           " SELECT ?, YPNM00, YPBM00, YPMC00, YPGG00, KCDW00, LSJ000, 1, KCSLJL, PDXH00, GJJ000,"
                           " GJPJDJ, PFJ000 FROM VW_YK_YPPD WHERE YKBMBH=? AND QYRQ00 IS NOT NULL"
                           " AND KCSL00 IS NOT NULL") +
                ScopeFilter,
            QVariantList{take, store} + scopeParams(scope));
    // Only batches with stock get a line; one that stands at zero can be brought in later through
    // AddTakeBatch.
    db.exec(QStringLiteral("INSERT INTO YK_YPPCPD (YPPDPC, YPRKPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00,"
                           " ZHL000, ZMSL00, GJJ000, GJPJDJ, PFJ000)"
                           " SELECT ?, YPRKPC, YPNM00, YPBM00, YPMC00, YPGG00, KCDW00, LSJ000, 1, PCSLJL, GJJ000,"
                           " GJPJDJ, PFJ000 FROM VW_YK_YPPCPD WHERE YKBMBH=? AND PCKCSL>0") +
                ScopeFilter,
            QVariantList{take, store} + scopeParams(scope));
}

// Lines in stock units, from the drug view or the drug-and-price view.
void insertTotalLines(qint64 take, TakeKind kind, const TakeScope &scope, const TakeOptions &o, int store,
                      SqlSession &db)
{
    // Both views supply the same columns, so one column list serves all three inserts. ZMJLSL
    // stays NULL unless base units are asked for.
    const QString columns = QStringLiteral("INSERT INTO YK_YPPDMX (YPPDPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00,"
                                           " PDDJ00, PFJ000, GJJ000, GJPJDJ, ZHL000, ZMSL00, ZMJLSL, PDXH00)"
                                           " SELECT ?, YPNM00, YPBM00, YPMC00, YPGG00, KCDW00, LSJ000, PFJ000,"
                                           " GJJ000, GJPJDJ, K2J000, KCSL00, ") +
                            (o.baseUnits ? QStringLiteral("KCSLJL") : QStringLiteral("NULL")) +
                            QStringLiteral(", PDXH00 FROM ");
    const QVariantList params = QVariantList{take, store} + scopeParams(scope);
    if (!o.pricesSeparately) {
        db.exec(columns + QStringLiteral("VW_YK_YPPD WHERE YKBMBH=?") + ScopeFilter, params);
        return;
    }
    // Only a total take leaves out prices without stock, measured in the unit that the option
    // selects; an input take keeps them all.
    QString stock;
    if (kind == TakeKind::Total)
        stock = o.baseUnits ? QStringLiteral(" AND KCSLJL>0") : QStringLiteral(" AND KCSL00>0");
    db.exec(columns + QStringLiteral("VW_YK_YPDJPD WHERE YKBMBH=?") + stock + ScopeFilter, params);
    // Runs second because it looks at the lines just written: a drug that got none by price
    // receives one from the drug view. In a total take, a drug with stock 5 at one price and 0 at
    // another has a single line from the first insert, and a drug with no stock at all has its
    // line from this one. The extra take number at the end of the parameters belongs to the
    // subquery.
    db.exec(columns + QStringLiteral("VW_YK_YPPD V WHERE YKBMBH=?") + ScopeFilter +
                QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM YK_YPPDMX L WHERE L.YPPDPC=? AND L.YPNM00=V.YPNM00)"),
            params + QVariantList{take});
}

} // namespace

bool HasOpenBatchTake(int store, SqlSession &session)
{
    QSqlQuery q = session.exec(QStringLiteral("SELECT 1 FROM YK_YPPD00 A WHERE A.YKBMBH=? AND A.SFQR00='N'"
                                              " AND (A.PDFS00='P' OR (A.PDFS00 IS NULL"
                                              " AND EXISTS (SELECT 1 FROM YK_YPPCPD B WHERE B.YPPDPC=A.YPPDPC)))"),
                               {store});
    return q.next();
}

qint64 OpenTakeNumber(int store, SqlSession &session)
{
    // Should a store have several open takes, the lowest number is returned.
    QSqlQuery q = session.exec(
        QStringLiteral("SELECT YPPDPC FROM YK_YPPD00 WHERE YKBMBH=? AND SFQR00='N' ORDER BY YPPDPC"), {store});
    return q.next() ? q.value(0).toLongLong() : 0;
}

bool IsTakeOpen(qint64 take, SqlSession &session)
{
    // A cancelled take has no head left, so it reads as not open, just like a confirmed one. No
    // lock is taken, so the answer may be outdated by the time of a write; the Save routines ask
    // again under a lock.
    QSqlQuery q = session.exec(QStringLiteral("SELECT 1 FROM YK_YPPD00 WHERE YPPDPC=? AND SFQR00='N'"), {take});
    return q.next();
}

qint64 StartStockTake(TakeKind kind, const TakeScope &scope, const TakeOptions &options, int store, int employee,
                      SqlSession &session)
{
    RequireTransaction(session);
    // where the batches' index cannot serve, the drugs' latest batches are found by
    // sorting the store's batches, and prices taken separately group them all: at the
    // server's default work_mem either spills to disk; this transaction only
    session.exec(QStringLiteral("SET LOCAL work_mem = '64MB'"));
    // Comes before any line is copied: from here on the store is frozen, and a refusal throws
    // before a number is drawn or a head written.
    setLock(store, session);
    // A sequence does not roll back, so an abandoned start leaves a gap in the numbers.
    QSqlQuery seq = session.exec(QStringLiteral("SELECT nextval('SQ_YK_YPPD00_YPPDPC')"));
    seq.next();
    const qint64 take = seq.value(0).toLongLong();
    insertHead(take, kind, scope, store, employee, session);
    if (kind == TakeKind::Batch)
        insertBatchLines(take, scope, store, session);
    else
        insertTotalLines(take, kind, scope, options, store, session);
    return take;
}

// All open takes of the store go, not just the latest. When false is returned nothing has been
// changed, but the heads stay locked until the caller ends the transaction.
bool CancelStockTake(int store, SqlSession &session)
{
    RequireTransaction(session);
    // the heads first, as a confirmation locks them, so the two never wait on each other
    session.exec(
        QStringLiteral("SELECT YPPDPC FROM YK_YPPD00 WHERE YKBMBH=? AND SFQR00='N' ORDER BY YPPDPC FOR UPDATE"),
        {store});
    // Only the stock-take's own '3' is cleared, so a price change that holds the store keeps its
    // lock.
    QSqlQuery q = session.exec(
        QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00='0' WHERE BMBH00=? AND btrim(COALESCE(FYBZ00,'0'))='3'"), {store});
    if (q.numRowsAffected() != 1)
        return false;
    // The lines are found through their open heads, so the heads have to be deleted last.
    const QString open =
        QStringLiteral(" WHERE YPPDPC IN (SELECT YPPDPC FROM YK_YPPD00 WHERE YKBMBH=? AND SFQR00='N')");
    session.exec(QStringLiteral("DELETE FROM YK_YPPCPD") + open, {store});
    session.exec(QStringLiteral("DELETE FROM YK_YPPDMX") + open, {store});
    session.exec(QStringLiteral("DELETE FROM YK_YPPD00 WHERE YKBMBH=? AND SFQR00='N'"), {store});
    return true;
}

void ConfirmBatchTake(qint64 take, int employee, SqlSession &session)
{
    RequireTransaction(session);
    session.exec(QStringLiteral("SELECT SP_YK_YPPD(?, ?)"), {take, employee});
}

void ConfirmTotalTake(qint64 take, int employee, bool baseUnits, SqlSession &session)
{
    RequireTransaction(session);
    // The flag alone picks the procedure; the take is not asked how its lines were written, so the
    // caller passes the setting it was started with.
    session.exec(baseUnits ? QStringLiteral("SELECT SP_YK_YPZLPD_LN(?, ?)")
                           : QStringLiteral("SELECT SP_YK_YPZLPD(?, ?)"),
                 {take, employee});
}

void ProcessInputTake(qint64 take, int store, SqlSession &session)
{
    RequireTransaction(session);
    session.exec(QStringLiteral("SELECT SP_YK_SRPDQR(?, ?)"), {take, store});
}

bool HasUncountedLines(qint64 take, SqlSession &session)
{
    // Uncounted means NULL: a count of 0 is a count. A drug line with nothing on the book may stay
    // empty, whereas an empty batch line is reported even at a book quantity of 0.
    QSqlQuery q = session.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM YK_YPPDMX WHERE YPPDPC=? AND SJSL00 IS NULL"
                                              " AND COALESCE(ZMSL00,0)<>0)"
                                              " OR EXISTS (SELECT 1 FROM YK_YPPCPD WHERE YPPDPC=? AND SJSL00 IS NULL)"),
                               {take, take});
    return q.next() && q.value(0).toBool();
}

bool HasStockTakeRight(int employee, const QString &systemCode, SqlSession &session)
{
    // Two conditions have to hold for the same system code: the module is switched on, with BZ0000
    // filled and not '0', and one of the employee's groups has it granted.
    QSqlQuery q = session.exec(QStringLiteral("SELECT 1 FROM XT_XTMK00 WHERE XTDM00=? AND MKDM00='386' AND BZ0000<>'0'"
                                              " AND MKDM00 IN (SELECT MKDM00 FROM XT_ZBQX00 WHERE XTDM00=?"
                                              " AND ZBDM00 IN (SELECT ZBDM00 FROM VW_XT_YHZB00 WHERE YGBH00=?))"),
                               {systemCode, systemCode, employee});
    return q.next();
}

namespace {

// The head first, so a confirmation that runs meanwhile waits or has already won.
void lockOpenTake(qint64 take, SqlSession &db)
{
    // If a confirmation holds the head, this waits and then tests SFQR00 anew, so a take confirmed
    // in between yields no row. A cancelled take yields none either and is refused with the same
    // words.
    QSqlQuery q = db.exec(QStringLiteral("SELECT 1 FROM YK_YPPD00 WHERE YPPDPC=? AND SFQR00='N' FOR UPDATE"), {take});
    if (!q.next())
        throw StateConflictError(TakeConfirmedText);
}

} // namespace

// A drug may have several lines, so price and purchase price belong to the key. IS NOT DISTINCT
// FROM lets a NULL price match a NULL one, which a plain equals sign would never do. The
// difference is stored as the caller gives it.
void SaveDrugCounts(qint64 take, const QList<TakeLineCount> &lines, SqlSession &session)
{
    RequireTransaction(session);
    lockOpenTake(take, session);
    for (const TakeLineCount &l : lines)
        session.exec(QStringLiteral("UPDATE YK_YPPDMX SET SJSL00=?, YKSL00=?, BZ0000=? WHERE YPPDPC=? AND YPNM00=?"
                                    " AND PDDJ00 IS NOT DISTINCT FROM ? AND GJJ000 IS NOT DISTINCT FROM ?"),
                     {l.counted, l.difference, l.remark, take, l.key, l.price, l.purchase});
}

// The batches are written first, because the drug line is then computed from what the table holds,
// including batches counted earlier. With a book quantity of 100 in batches of 60 and 40, a count
// of 57 for the first and none for the second moves the drug by -3, to 97. With no counted batch
// the sum is NULL, which makes count and difference of the drug line NULL as well.
void SaveBatchCounts(qint64 take, qint64 drug, const QList<TakeLineCount> &batches, SqlSession &session)
{
    RequireTransaction(session);
    lockOpenTake(take, session);
    for (const TakeLineCount &b : batches)
        session.exec(QStringLiteral("UPDATE YK_YPPCPD SET SJSL00=?, YKSL00=?, BZ0000=? WHERE YPPDPC=? AND YPRKPC=?"),
                     {b.counted, b.difference, b.remark, take, b.key});
    // the confirmation leaves an uncounted batch at its book quantity, so the drug line
    // does too; a drug none of whose batches is counted stays uncounted
    session.exec(QStringLiteral("UPDATE YK_YPPDMX M SET SJSL00=COALESCE(M.ZMSL00,0)+S.MOVED, YKSL00=S.MOVED"
                                " FROM (SELECT SUM(SJSL00-COALESCE(ZMSL00,0)) AS MOVED FROM YK_YPPCPD"
                                " WHERE YPPDPC=? AND YPNM00=? AND SJSL00 IS NOT NULL) S"
                                " WHERE M.YPPDPC=? AND M.YPNM00=?"),
                 {take, drug, take, drug});
}

// The join with the head admits only a batch of the take's own store; for another store's batch
// nothing is inserted. The new line has no count yet, so HasUncountedLines reports it until one is
// saved.
void AddTakeBatch(qint64 take, qint64 batch, SqlSession &session)
{
    RequireTransaction(session);
    lockOpenTake(take, session);
    session.exec(
        QStringLiteral("INSERT INTO YK_YPPCPD (YPPDPC, YPRKPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00, PDDJ00,"
                       " ZHL000, ZMSL00, GJJ000, GJPJDJ, PFJ000)"
                       " SELECT A.YPPDPC, V.YPRKPC, V.YPNM00, V.YPBM00, V.YPMC00, V.YPGG00, V.KCDW00, V.LSJ000,"
                       " 1, V.PCSLJL, V.GJJ000, V.GJPJDJ, V.PFJ000 FROM VW_YK_YPPCPD V, YK_YPPD00 A"
                       " WHERE A.YPPDPC=? AND V.YPRKPC=? AND V.YKBMBH=A.YKBMBH"),
        {take, batch});
}

void SaveInputLines(qint64 take, const QList<InputTakeLine> &lines, const QList<qint64> &removed, SqlSession &session)
{
    RequireTransaction(session);
    lockOpenTake(take, session);
    for (qint64 key : removed)
        session.exec(QStringLiteral("DELETE FROM YK_YPPDMX_TEMP WHERE LSH000=? AND YPPDPC=?"), {key, take});
    // Column list, placeholders and assignments all come from InputLineFields, so each line has to
    // bring exactly as many values, in that order.
    const QString columns = InputLineFields.join(QLatin1Char(','));
    QStringList marks;
    QStringList sets;
    for (const QString &f : InputLineFields) {
        marks << QStringLiteral("?");
        sets << f + QStringLiteral("=?");
    }
    for (const InputTakeLine &l : lines) {
        QVariantList params = l.values;
        // A new line's key is drawn inside the INSERT, so the take's number is the only parameter
        // put before the values: 12 in all for the 11 fields.
        if (l.key.isNull()) {
            params.prepend(take);
            session.exec(QStringLiteral("INSERT INTO YK_YPPDMX_TEMP (LSH000,YPPDPC,") + columns +
                             QStringLiteral(") VALUES (nextval('SQ_YK_YPPDMX_TEMP_LSH000'),?,") +
                             marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                         params);
        } else {
            // Here key and take follow the values, as the WHERE clause stands last. The take is
            // part of it so that a key of another take's line changes nothing.
            params << l.key << take;
            session.exec(QStringLiteral("UPDATE YK_YPPDMX_TEMP SET ") + sets.join(QLatin1Char(',')) +
                             QStringLiteral(" WHERE LSH000=? AND YPPDPC=?"),
                         params);
        }
    }
}
