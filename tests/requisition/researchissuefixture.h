#pragma once
// Research requisitions of the demo hospital's research store (61) to its research
// pharmacy (62): numbered packages of the trial drug stocked as drug 31 (boxes of 24
// tablets, medication numbers 1..200 of disease kind 11), received one batch per
// number, un-numbered batches beside them, and requisitions entered as the research
// entry screen saves them (one line per package, the number on the line).
#include "testdb.h"

#include <QList>
#include <QString>

namespace researchissuefixture {

inline constexpr int Store = 61;
inline constexpr int Pharmacy = 62;
inline constexpr int TrialDrug = 31;

// A package received: its number (999999999: none), quantity in the receipt unit, the
// receipt unit's factor (24: boxes, 1: tablets), purchase price per receipt unit, expiry.
struct Package {
    qlonglong number;
    double quantity;
    double factor = 24;
    double price = 37.45;
    QString expiry = QStringLiteral("20271231");
};

// The demo hospital's entered research requisition (packages 001-005) is left out: the
// tests list and count only the research pharmacy's requisitions they enter themselves.
inline void dropDemoRequisitions(TestDb &db)
{
    db.admin(QStringLiteral("DELETE FROM YK_YPQLMX WHERE YPQLDH IN (SELECT YPQLDH FROM YK_YPQLD0 WHERE YKBMBH = 61)"));
    db.admin(QStringLiteral("DELETE FROM YK_YPQLD0 WHERE YKBMBH = 61"));
}

// A confirmed receipt of drug 31 into the research store, one batch per package.
inline QString receivePackages(TestDb &db, const QList<Package> &packages)
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKRKDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00,"
                            " XMID00, GCBZID) VALUES (?, 61, 1004, 10101, '01', '01', 0, '0', 1, 11)"),
             {no});
    for (const Package &p : packages)
        db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                " FPGJDJ, KL0000, GJJE00, LSDJ00, SCPH00, YPSXRQ, BHID00, BH0000)"
                                " SELECT ?, YPNM00, YPMC00, YPGG00, CASE WHEN f = 1 THEN JLDW00 ELSE KCDW00 END, f, q,"
                                " p, 1, round(p * q, 2), round(LSJ000 / K2J000 * f, 4), 'PH' || n, ?, n,"
                                " CASE WHEN n = 999999999 THEN NULL ELSE lpad(n::text, 3, '0') END"
                                " FROM BM_YD0000, (SELECT ?::numeric AS f, ?::numeric AS q, ?::numeric AS p,"
                                " ?::bigint AS n) v WHERE YPNM00 = 31"),
                 {no, p.expiry, p.factor, p.quantity, p.price, p.number});
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', SFSH00 = 'Y' WHERE RKDH00 = ?"), {no});
    return no;
}

// A requisition line: the package's number (999999999: none) and the quantity asked, in
// boxes, or in tablets where the line's unit was switched to them (factor 1).
struct Asked {
    qlonglong number;
    double boxes = 1;
    double factor = 24;
};

// An entered research requisition of the department, one line per package asked.
inline QString enterResearch(TestDb &db, const QList<Asked> &lines, int department = Pharmacy)
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, LYRBH0, CKLXBH, QLRQ00, QLSJ00,"
                            " XMID00, GCBZID) VALUES (?, 61, ?::int, 1004, 1004, '05', '20250801', '09:00:00', 1, 11)"),
             {no, department});
    for (const Asked &a : lines)
        db.admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00,"
                                " QLDJ00, GJDJ00, PFDJ00, BHID00, BH0000)"
                                " SELECT ?, YPNM00, YPMC00, YPGG00, CASE WHEN f = 1 THEN JLDW00 ELSE KCDW00 END, f,"
                                " q, round(LSJ000 / K2J000 * f, 4), round(GJJ000 / K2J000 * f, 4), PFJ000, n,"
                                " CASE WHEN n = 999999999 THEN NULL ELSE lpad(n::text, 3, '0') END"
                                " FROM BM_YD0000, (SELECT ?::numeric AS q, ?::bigint AS n, ?::numeric AS f) v"
                                " WHERE YPNM00 = 31"),
                 {no, a.boxes, a.number, a.factor});
    return no;
}

// The stock left in a numbered package (tablets), summed over its batches.
inline double packageStock(TestDb &db, qlonglong number)
{
    return db
        .adminValue(QStringLiteral("SELECT COALESCE(sum(m.PCKCSL), 0) FROM YK_YPRKMX m JOIN YK_YPRKD0 h"
                                   " ON h.RKDH00 = m.RKDH00 WHERE h.YKBMBH = 61 AND m.BHID00 = ?::bigint"),
                    {number})
        .toDouble();
}

} // namespace researchissuefixture
