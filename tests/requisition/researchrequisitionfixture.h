#pragma once
// Research requisitions of the demo research store (61) to its research pharmacy (62):
// confirmed research receipts to take from (a numbered package is one batch), entered
// requisitions of the project's numbers, issued through the ordinary batch choice and
// issue, so that stock, batches and ledger move as the issue moves them.
#include "foundation/db.h"
#include "foundation/transaction.h"
#include "requisition/requisitionissue.h"
#include "researchissuefixture.h"
#include "testdb.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace researchrequisition {

inline constexpr int Store = 61;
inline constexpr int Pharmacy = 62;
inline constexpr int Keeper = 1004;
inline constexpr qint64 NoNumber = 999999999;

// A receipt line: the medication number id (NoNumber for none), boxes, purchase and
// retail price, expiry.
struct Received {
    qint64 number;
    double boxes;
    double purchase;
    double retail;
    const char *expiry;
};

// A confirmed research receipt of one catalogue drug of project 1.
inline void receive(TestDb &db, const QString &no, int disease, int drug, const QList<Received> &lines)
{
    db.admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00, LBBH00,"
                            " JHRQ00, JHSJ00, XMID00, GCBZID) VALUES (?, 61, 1004, 10101, '01', '01', 0, '0',"
                            " '20260301', '09:00:00', 1, ?)"),
             {no, disease});
    for (const Received &l : lines)
        db.admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                " FPGJDJ, GJDJ00, KL0000, GJJE00, LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ, JHRQ00,"
                                " BHID00) SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?, ?, ?, 1,"
                                " round(?::numeric * ?::numeric, 2), ?, PFJ000, 0, 'P' || ?, ?, '20260301', ?"
                                " FROM BM_YD0000 WHERE YPNM00 = ?"),
                 {no, l.boxes, l.purchase, l.purchase, l.boxes, l.purchase, l.retail, no, QString::fromLatin1(l.expiry),
                  l.number, drug});
    db.admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', QRRQ00 = '20260301', QRSJ00 = '09:30:00',"
                            " QRRBH0 = 1004 WHERE RKDH00 = ?"),
             {no});
}

// A requisition line: the drug, the boxes asked, and the medication number id (a
// numbered line is bound to the batch that holds its number).
struct Asked {
    int drug;
    double boxes;
    qint64 number = NoNumber;
};

// An entered research requisition of project 1 (kind "05"), asked on the date.
inline QString enter(TestDb &db, const QList<Asked> &lines, int department = Pharmacy, int disease = 11,
                     const QString &date = QStringLiteral("20260302"))
{
    const QString no = db.adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
    db.admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, LYRBH0, CKLXBH, QLRQ00, QLSJ00,"
                            " XMID00, GCBZID) VALUES (?, 61, ?, 1004, 1004, '05', ?, '08:00:00', 1, ?)"),
             {no, department, date, disease});
    for (const Asked &a : lines)
        db.admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, YPGG00, QLDW00, ZHL000, QLSL00,"
                                " QLDJ00, GJDJ00, PFDJ00, BHID00, RKPC00)"
                                " SELECT ?, D.YPNM00, D.YPMC00, D.YPGG00, D.KCDW00, D.K2J000, ?, D.LSJ000, D.GJJ000,"
                                " D.PFJ000, ?, (SELECT M.YPRKPC FROM YK_YPRKMX M JOIN YK_YPRKD0 H"
                                " ON H.RKDH00 = M.RKDH00 WHERE H.YKBMBH = 61 AND M.BHID00 = ? AND ? <> 999999999"
                                " ORDER BY M.YPRKPC LIMIT 1) FROM BM_YD0000 D WHERE D.YPNM00 = ?"),
                 {no, a.boxes, a.number, a.number, a.number, a.drug});
    return no;
}

// Issued through the ordinary batch choice and issue, as the store keeper.
inline void issue(const QString &no)
{
    DbTransaction t;
    ChooseRequisitionBatches(77, Store, no, His());
    ConfirmRequisition(no, 77, Keeper, His());
    t.commit();
}

// The requisition names disease kind 11 (the numbered drug 31); one of the comparator 33,
// received under kind 12, names that kind, as the entry screen makes it.
inline QString enterIssued(TestDb &db, const QList<Asked> &lines, int department = Pharmacy, int disease = 11)
{
    const QString no = enter(db, lines, department, disease);
    issue(no);
    return no;
}

} // namespace researchrequisition
