/*
 * Changes the pharmacology classes granted to special diseases, either singly through a database
 * procedure or by copying one centre's grants to the others. Both need the caller's open
 * transaction.
 */
#include "catalogue/diseasepharmacology.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

void GrantDiseaseClass(const QString &disease, int cls, const QString &centre, const QString &kind, SqlSession &db)
{
    RequireTransaction(db);
    db.exec(QStringLiteral("CALL SP_YK_TSBZYBYLWH(?, ?, ?, ?)"), {disease, cls, centre, kind});
}

void CopyDiseaseClassesFromCentre(const QString &centre, SqlSession &db)
{
    RequireTransaction(db);
    // The delete comes first so classes this centre lacks disappear elsewhere. If it grants
    // disease 05 classes 3 and 7, another centre's 05 ends with just those.
    db.exec(QStringLiteral("DELETE FROM BM_TSBZYL WHERE YBZXLB<>? AND BH0000 IN "
                           "(SELECT BH0000 FROM BM_TSBZB0 WHERE YBZXLB=?)"),
            {centre, centre});
    db.exec(QStringLiteral("INSERT INTO BM_TSBZYL(ID0000,BH0000,YBZXLB,YLID00) "
                           "SELECT nextval('SQ_BM_TSBZYL_ID0000'), a.BH0000, a.YBZXLB, b.YLID00 "
                           "FROM BM_TSBZB0 a, BM_TSBZYL b "
                           "WHERE a.YBZXLB<>? AND a.BH0000=b.BH0000 AND b.YBZXLB=? "
                           "AND NOT EXISTS (SELECT 1 FROM BM_TSBZYL WHERE YBZXLB=a.YBZXLB AND BH0000=a.BH0000 "
                           "AND YLID00=b.YLID00)"),
            {centre, centre});
}
