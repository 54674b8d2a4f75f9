/*
 * Supplies the queries for a research requisition's head and lines, expands a range of medication
 * numbers into new lines, and checks and saves edited lines. Expansion writes nothing: it returns
 * maps keyed by the line's field names. Saving always passes through the number check, which needs
 * the caller's open transaction, locks the numbers and only then reads the stock. A refused check
 * throws, so no line is updated after it.
 */
#include "requisition/researchrequisition.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/ykquery.h"
#include "requisition/issuelines.h"
#include "requisition/requisitiondocument.h"

#include <QSqlQuery>
#include <QSqlRecord>

QString ResearchRequisitionHeadSql()
{
    // Binds the number first, then the store. Only a requisition still at state 0 and of kind 05
    // is found, so one that has moved on yields no row.
    return QStringLiteral(
        "SELECT R.YPQLDH,R.CKQXBH,(SELECT V.BMMC00 FROM VW_YK_YPCKFX V WHERE V.BMBH00=R.CKQXBH LIMIT 1) BMMC00,"
        "R.LYRBH0,G.ZWXM00,G.YGBH00,R.XMID00,R.GCBZID"
        " FROM YK_YPQLD0 R LEFT JOIN BM_YGBM00 G ON R.LYRBH0=G.YGBH00"
        " WHERE R.QLZT00='0' AND R.YPQLDH=? AND R.YKBMBH=? AND R.CKLXBH='05'");
}

QStringList ResearchRequisitionLinesSql()
{
    // Two parts, with room for a further condition between WHERE and ORDER BY. The leading "A."
    // and the ",A." separator qualify each column (X and Y give A.X,A.Y), which YPNM00 needs
    // because both tables have it.
    return {QStringLiteral("SELECT A.YPQLPC,A.") + RequisitionLineColumns().join(QStringLiteral(",A.")) +
                QStringLiteral(",A.BHID00,A.BH0000,A.YPBM00,A.GCBZMC,B.YPTYM0"
                               " FROM VW_YK_YPQLMX A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.YPQLDH=?"),
            QStringLiteral(" ORDER BY A.YPQLPC")};
}

QList<QVariantMap> ResearchRequisitionLines(const RangeEntry &e, const MedicationRange &range, SqlSession &db)
{
    QList<QVariantMap> out;
    // Looked up once for the whole range, before the loops that use it.
    const QHash<QString, QString> ids = MedicationRangeIds(e.project, e.disease, range, db);
    double quantity = 0;
    // An unreadable quantity is refused before any line is built.
    if (!ParseDecimal(e.quantity.trimmed(), quantity))
        throw DbError(NotAFloatMessage(e.quantity.trimmed()));
    bool ok = false;
    const qlonglong trialDrug = e.trialDrug.toString().trimmed().toLongLong(&ok);
    // A trial drug that is no whole number binds as null; the comparison then matches nothing and
    // the result is empty.
    QSqlQuery src = db.exec(QStringLiteral("SELECT ypnm00,ypmc00,ypgg00,ypbm00,YPTYM0,kcdw00,K2J000,GJJ000,lsj000,"
                                           "pfj000,GCBZMC FROM VW_YK_KYRKMX WHERE GCBZID=? AND XMID00=? AND YPID00=?"),
                            {e.disease, e.project, ok ? QVariant(trialDrug) : QVariant()});
    while (src.next()) {
        const QSqlRecord r = src.record();
        QVariantMap base;
        for (const char *f : {"YPMC00", "YPGG00", "YPBM00", "YPNM00", "YPTYM0", "GCBZMC"})
            base[QString::fromLatin1(f)] = r.value(QString::fromLatin1(f));
        // From here the stock view's names are mapped to the requisition line's own.
        base[QStringLiteral("QLDW00")] = r.value(QStringLiteral("kcdw00"));
        base[QStringLiteral("ZHL000")] = r.value(QStringLiteral("K2J000"));
        base[QStringLiteral("QLDJ00")] = r.value(QStringLiteral("lsj000"));
        base[QStringLiteral("GJDJ00")] = r.value(QStringLiteral("GJJ000"));
        base[QStringLiteral("PFDJ00")] = r.value(QStringLiteral("pfj000"));
        base[QStringLiteral("QLSL00")] = quantity;
        // Both ends are included and each line gets the full quantity: numbers 5 to 7 with two
        // source rows give 2 * 3 = 6 lines. Unnumbered lines get an empty BH0000.
        for (qint64 n = range.from; n <= range.to; ++n) {
            QVariantMap line = base;
            const QString text = range.numbered ? range.text(n) : QString();
            line[QStringLiteral("BH0000")] = text;
            line[QStringLiteral("BHID00")] = RangeLineId(range, ids, text);
            out << line;
        }
    }
    return out;
}

ResearchRequisitionKeys ResearchRequisitionKeysOf(const QString &number, SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT XMID00,GCBZID FROM YK_YPQLD0 WHERE YPQLDH=?"), {number.trimmed()});
    if (!q.next())
        return {};
    // A null key reads as 0.
    return {q.value(0).toInt(), q.value(1).toInt()};
}

ResearchRequisitionFirstLine ResearchRequisitionFirstLineOf(const QString &number, SqlSession &db)
{
    // The first line is the one with the lowest YPQLPC.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT GCBZID,YPMC00 FROM VW_YK_YPQLMX WHERE YPQLDH=? ORDER BY YPQLPC LIMIT 1"),
                {number.trimmed()});
    if (!q.next())
        return {};
    return {q.value(0), q.value(1).toString().trimmed()};
}

QString UnknownRequisitionNumbersRefusal(const QString &numbers)
{
    return QStringLiteral("以下用药编号(") + numbers + QStringLiteral(")不存在与相对应科研用药编号!请核对，作出调整！");
}

namespace {

// The drugs the store holds each number as, in stock of a posted receipt: id -> drug -> name.
QHash<qlonglong, QHash<int, QString>> numbersHeldAs(const QList<qlonglong> &ids, int store, SqlSession &db)
{
    QHash<qlonglong, QHash<int, QString>> held;
    // Without ids there is nothing to look up, so the query is saved.
    if (ids.isEmpty())
        return held;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT m.BHID00,m.YPNM00,d.YPMC00 FROM YK_YPRKMX m"
                                         " JOIN YK_YPRKD0 h ON h.RKDH00=m.RKDH00 JOIN BM_YD0000 d ON d.YPNM00=m.YPNM00"
                                         " WHERE m.BHID00 = ANY (?::bigint[]) AND h.YKBMBH=? AND h.RKZT00<>'0'"
                                         " AND m.PCKCSL>0"),
                          {MedicationIdArray(ids), store});
    while (q.next())
        held[q.value(0).toLongLong()].insert(q.value(1).toInt(), q.value(2).toString().trimmed());
    return held;
}

} // namespace

void CheckRequisitionNumbers(const YkQuery &lines, int store, SqlSession &db)
{
    // The number locks must last until the caller's lines are written, which needs an open
    // transaction.
    RequireTransaction(db);
    const NumberedLines n = NumberedLinesOf(lines, QStringLiteral("BH0000"));
    if (const QString twice = NumbersTwiceText(n); !twice.isEmpty())
        throw StateConflictError(twice);
    // Locked before the stock is read, so another holder of these locks cannot change the picture
    // between check and save.
    LockMedicationNumbers(n.ids, db);
    const QHash<qlonglong, QHash<int, QString>> held = numbersHeldAs(n.ids, store, db);
    QStringList missing;
    // Collects all missing numbers first, so one message names them all.
    for (qlonglong id : n.ids)
        if (!held.contains(id))
            missing << n.texts.value(id);
    if (!missing.isEmpty())
        throw StateConflictError(QStringLiteral("以下用药编号在本库没有库存:") + missing.join(QLatin1Char(',')) +
                                 QStringLiteral(",请核对！"));
    // Placebo and active drug share a disease kind's numbers: a number stocked as one
    // drug is never issued as the other.
    for (int row = 0; row < lines.RecordCount(); ++row) {
        bool ok = false;
        // Lines without a numeric BHID00 have no number to compare and are passed over.
        const qlonglong id = lines.Value(row, QStringLiteral("BHID00")).toString().trimmed().toLongLong(&ok);
        if (!ok || !held.contains(id))
            continue;
        // value() returns a copy; binding it to a const reference keeps it alive for this pass.
        const QHash<int, QString> &drugs = held.value(id);
        // A number held as drugs 7 and 9 passes for a line of drug 9 and is refused for drug 8.
        if (drugs.contains(lines.Value(row, QStringLiteral("YPNM00")).toInt()))
            continue;
        // cbegin() is valid because an entry in held has at least one drug; with several, the
        // message names just one.
        throw StateConflictError(QStringLiteral("用药编号") + n.texts.value(id) + QStringLiteral("在库存中是药品\"") +
                                 drugs.cbegin().value() + QStringLiteral("\",不能作为药品\"") +
                                 lines.Value(row, QStringLiteral("YPMC00")).toString().trimmed() +
                                 QStringLiteral("\"申领！"));
    }
}

void SaveResearchRequisitionLines(YkQuery &lines, const QString &number, int store, SqlSession &db)
{
    // Must come first: it throws before any line is written.
    CheckRequisitionNumbers(lines, store, db);
    // The two number fields are added to the usual columns; without them the lines would be saved
    // without their medication numbers.
    ApplyIssueLineUpdates(lines, number,
                          RequisitionLineColumns() << QStringLiteral("BHID00") << QStringLiteral("BH0000"), false, db);
}
