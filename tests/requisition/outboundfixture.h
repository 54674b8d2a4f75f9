#pragma once
// Transfers, losses and supplier returns of the demo hospital's central store (24),
// entered as their entry screens save them, for the tests of their confirmation and
// audit: a transfer (kind "21") goes to a second store (25), a loss to "88888", a
// return to the supplier 10101.
#include "requisition/outbounddocument.h"
#include "requisition/outboundissue.h"
#include "requisition/supplierreturn.h"
#include "testdb.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

// The three families of documents taken out of the store besides requisitions; the
// tests take the family as a column of their tables of cases.
enum class OutboundFamily { Transfer, Loss, SupplierReturn };
Q_DECLARE_METATYPE(OutboundFamily)

namespace outboundfixture {

// How the issue routines confirm and audit the family's documents.
inline const OutboundIssueKind &issueOf(OutboundFamily family)
{
    return family == OutboundFamily::Transfer ? TransferIssue()
           : family == OutboundFamily::Loss   ? LossIssue()
                                              : SupplierReturnIssue();
}

// A line: the drug, in its stock unit, and the quantity entered.
using Line = QPair<int, double>;

inline QString kindOf(OutboundFamily family)
{
    return family == OutboundFamily::Transfer ? QStringLiteral("21")
           : family == OutboundFamily::Loss   ? QStringLiteral("06")
                                              : QStringLiteral("09");
}

inline int destinationOf(OutboundFamily family)
{
    return family == OutboundFamily::Transfer ? 25 : family == OutboundFamily::Loss ? 88888 : 10101;
}

// The second store a transfer goes to.
inline void addSecondStore(TestDb &db)
{
    db.admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00, PXXH00,"
                            " YYID00) SELECT 25, '0025', '西药库', '6', '1', '1', '0', 5, '770001'"
                            " WHERE NOT EXISTS (SELECT 1 FROM BM_BMBM00 WHERE BMBH00 = 25)"));
}

// An entered document of the family with one line per entry, in the given order; the
// lines' prices follow the catalogue. The number may be given (a number a receipt has too).
inline QString enter(TestDb &db, OutboundFamily family, const QList<Line> &lines, QString no = QString())
{
    if (family == OutboundFamily::Transfer)
        addSecondStore(db);
    if (no.isEmpty())
        no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, ZKJE00, QLRQ00, QLSJ00)"
                            " VALUES (?, 24, ?, 1002, ?, 0, '20240102', '09:00:00')"),
             {no, destinationOf(family), kindOf(family)});
    for (const Line &l : lines)
        db.admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00,"
                                " QLDJ00, GJDJ00, PFDJ00, KL0000, FPH000, BZ0000)"
                                " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?, LSJ000, GJJ000, PFJ000, 1,"
                                " 'FP' || YPNM00, '破损' FROM BM_YD0000 WHERE YPNM00 = ?"),
                 {no, l.second, l.first});
    return no;
}

// A confirmed, unaudited receipt of one batch under the given number (receipt and issue
// numbers are drawn from counters of the same form, so they meet).
inline void receiveUnder(TestDb &db, const QString &no, int drug, double quantity)
{
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00)"
                            " VALUES (?, 24, 1002, 10101, '01', '01', 0, '0')"),
             {no});
    db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, FPGJDJ,"
                            " KL0000, GJJE00, LSDJ00, SCPH00, YPSXRQ)"
                            " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?, GJJ000, 1, round(GJJ000 * ?, 2),"
                            " LSJ000, 'SAME', '20291231' FROM BM_YD0000 WHERE YPNM00 = ?"),
             {no, quantity, quantity, drug});
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1' WHERE RKDH00 = ?"), {no});
}

} // namespace outboundfixture
