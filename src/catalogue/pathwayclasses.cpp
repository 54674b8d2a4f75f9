/*
 * Adds and removes the LJ_YPFLMX rows that tie a drug to a class; both functions require a
 * transaction already open, so the caller decides when the change is committed.
 */
#include "catalogue/pathwayclasses.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

void AddPathwayClassDrug(int cls, int drug, const QString &variety, const QString &kind, SqlSession &db)
{
    RequireTransaction(db);
    db.exec(QStringLiteral("INSERT INTO LJ_YPFLMX(FLID00,YPNM00,YPPZBH,WHLB00) VALUES (?,?,?,?)"),
            {cls, drug, variety, kind});
}

void RemovePathwayClassDrug(int cls, int drug, const QString &variety, SqlSession &db)
{
    RequireTransaction(db);
    db.exec(QStringLiteral("DELETE FROM LJ_YPFLMX WHERE FLID00=? AND YPNM00=? AND YPPZBH=?"), {cls, drug, variety});
}
