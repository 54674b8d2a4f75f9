#include "receipt/researchreceipt.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/receiptamounts.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString RangeNoDiseaseText = QStringLiteral("观察病种不能为空！");
const QString RangeNoDrugText = QStringLiteral("药物名称不能为空！");
const QString RangeNoNumberText = QStringLiteral("用药编号不能为空！");
const QString RangeNoQuantityText = QStringLiteral("数量不能为空！");
const QString RangeNoBatchText = QStringLiteral("批号不能为空！");
const QString RangeAskNoNumberText = QStringLiteral("未输入用药编号，是否继续？");
const QString RangeHalfText = QStringLiteral("请输入连续的用药编号！");

bool isDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A whole number as the parameter of an integer column; a text that is none stays text.
QVariant researchKey(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : v;
}

// A list of whole numbers as one array parameter ("{1,2,3}").
QString researchIdArray(const QList<qlonglong> &ids)
{
    QStringList parts;
    for (qlonglong id : ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The numbered lines of the note: id -> the number text the line shows, in grid order.
struct NumberedLines {
    QList<qlonglong> ids;            // distinct, in the order first met
    QHash<qlonglong, QString> texts; // the number each id is shown as
    QStringList twice;               // numbers on more than one line
};

NumberedLines numberedLinesOf(const YkQuery &lines)
{
    NumberedLines n;
    const qlonglong none = NoMedicationNumberId.toLongLong();
    for (int row = 0; row < lines.RecordCount(); ++row) {
        bool ok = false;
        const qlonglong id = lines.Value(row, QStringLiteral("BHID00")).toString().trimmed().toLongLong(&ok);
        if (!ok || id == none)
            continue;
        const QString text = lines.Value(row, QStringLiteral("YYBH00")).toString().trimmed();
        if (n.texts.contains(id)) {
            if (!n.twice.contains(n.texts.value(id)))
                n.twice << n.texts.value(id);
            continue;
        }
        n.ids << id;
        n.texts.insert(id, text.isEmpty() ? QString::number(id) : text);
    }
    return n;
}

// Locks the number rows in key order, so that two workstations taking the same
// packages queue instead of deadlocking.
void lockNumbers(QList<qlonglong> ids, SqlSession &db)
{
    if (ids.isEmpty())
        return;
    std::sort(ids.begin(), ids.end());
    db.exec(QStringLiteral("SELECT BHID00 FROM KY_YYBH00 WHERE BHID00 = ANY (?::bigint[]) ORDER BY BHID00 FOR UPDATE"),
            {researchIdArray(ids)});
}

// The ids among `ids` that a posted note of the store still holds in stock (not the note
// itself; an empty number, bound as NULL, is no note).
QSet<qlonglong> numbersInStock(const QList<qlonglong> &ids, int store, const QString &ownNumber, SqlSession &db)
{
    QSet<qlonglong> held;
    if (ids.isEmpty())
        return held;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT DISTINCT m.BHID00 FROM YK_YPRKMX m JOIN YK_YPRKD0 h ON h.RKDH00=m.RKDH00"
                               " WHERE m.BHID00 = ANY (?::bigint[]) AND h.YKBMBH=? AND h.RKZT00<>'0'"
                               " AND m.PCKCSL>0 AND h.RKDH00 IS DISTINCT FROM ?"),
                {researchIdArray(ids), store, ownNumber.trimmed()});
    while (q.next())
        held.insert(q.value(0).toLongLong());
    return held;
}

void refuseNumbersHeld(const NumberedLines &n, int store, const QString &ownNumber, SqlSession &db)
{
    const QSet<qlonglong> held = numbersInStock(n.ids, store, ownNumber, db);
    QStringList named;
    for (qlonglong id : n.ids)
        if (held.contains(id))
            named << n.texts.value(id);
    if (!named.isEmpty())
        throw StateConflictError(QStringLiteral("以下用药编号已在库存中:") + named.join(QLatin1Char(',')) +
                                 QStringLiteral(",不能重复入库！"));
}

QString drawReceiptNumber(SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {ReceiptNumberKey});
    if (!q.next())
        throw DbError(QStringLiteral("取入库单号失败!"));
    return q.value(0).toString().trimmed();
}

} // namespace

bool TrialDrugNeedsNumbers(const QVariant &trialDrug, SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT count(1) FROM KY_SYYP00 WHERE YPID00=? AND YPLX00='0'"),
                          {researchKey(trialDrug)});
    return q.next() && q.value(0).toInt() > 0;
}

bool TrialDrugNeedsNumbers(const QVariant &trialDrug)
{
    return TrialDrugNeedsNumbers(trialDrug, His());
}

QString MedicationRange::text(qint64 n) const
{
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

MedicationRange ParseMedicationRange(const QString &firstTyped, const QString &lastTyped, QString &refusal)
{
    refusal.clear();
    MedicationRange r;
    const QString first = firstTyped.trimmed();
    const QString last = lastTyped.trimmed();
    if (first.isEmpty() && last.isEmpty())
        return r; // one line without a number
    if (first.isEmpty() || last.isEmpty()) {
        refusal = RangeHalfText;
        return r;
    }
    if (!isDigits(first) || !isDigits(last)) {
        refusal = QStringLiteral("用药编号只能输入数字！");
        return r;
    }
    if (first.size() > MaxNumberWidth || last.size() > MaxNumberWidth) {
        refusal = QStringLiteral("用药编号最多%1位！").arg(MaxNumberWidth);
        return r;
    }
    r.numbered = true;
    r.width = int(first.size());
    r.from = first.toLongLong();
    r.to = last.toLongLong();
    if (r.to < r.from) {
        refusal = QStringLiteral("结束用药编号(%1)不能小于开始用药编号(%2)！").arg(last, first);
        return r;
    }
    // A number wider than the first as typed would lose its leading digits and name
    // another package: such a range is refused rather than cut.
    if (QString::number(r.to).size() > r.width) {
        refusal = QStringLiteral("结束用药编号(%1)的位数不能多于开始用药编号(%2)！").arg(last, first);
        return r;
    }
    if (r.count() > MaxRangeNumbers) {
        refusal = QStringLiteral("一次最多输入%1个用药编号，当前范围有%2个！").arg(MaxRangeNumbers).arg(r.count());
        return r;
    }
    return r;
}

RangeVerdict CheckRangeEntry(const RangeEntry &e, bool numbersRequired)
{
    const QString first = e.first.trimmed();
    const QString last = e.last.trimmed();
    if (e.diseaseText.trimmed().isEmpty())
        return {RangeVerdict::Refuse, RangeNoDiseaseText, RangeField::Disease};
    if (!e.drugChosen)
        return {RangeVerdict::Refuse, RangeNoDrugText, RangeField::TrialDrug};
    if (numbersRequired && (first.isEmpty() || last.isEmpty()))
        return {RangeVerdict::Refuse, RangeNoNumberText, RangeField::FirstNumber};
    if (e.quantity.trimmed().isEmpty())
        return {RangeVerdict::Refuse, RangeNoQuantityText, RangeField::Quantity};
    if (e.batch.trimmed().isEmpty())
        return {RangeVerdict::Refuse, RangeNoBatchText, RangeField::Batch};
    double quantity = 0;
    if (!ParseDecimal(e.quantity.trimmed(), quantity))
        return {RangeVerdict::Refuse, NotAFloatMessage(e.quantity.trimmed()), RangeField::Quantity};
    if (first.isEmpty() != last.isEmpty())
        return {RangeVerdict::Refuse, RangeHalfText, RangeField::FirstNumber};
    QString refusal;
    ParseMedicationRange(first, last, refusal);
    if (!refusal.isEmpty())
        return {RangeVerdict::Refuse, refusal, RangeField::FirstNumber};
    if (!numbersRequired && first.isEmpty())
        return {RangeVerdict::Ask, RangeAskNoNumberText, RangeField::None};
    return {};
}

QList<QVariantMap> RangeLines(const RangeEntry &e, const MedicationRange &range, const ReceiptAmountRules &rules,
                              SqlSession &db)
{
    QList<QVariantMap> out;
    // The ids of every number of the range at once; the first row found names a number.
    QHash<QString, QString> ids;
    if (range.numbered) {
        QStringList texts;
        for (qint64 n = range.from; n <= range.to; ++n)
            texts << range.text(n);
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT DISTINCT ON (btrim(BH0000)) btrim(BH0000),BHID00 FROM KY_YYBH00"
                                   " WHERE XMID00=? AND GCBZID=? AND btrim(BH0000) = ANY (?::text[])"
                                   " ORDER BY btrim(BH0000),BHID00"),
                    {e.project, e.disease, QLatin1Char('{') + texts.join(QLatin1Char(',')) + QLatin1Char('}')});
        while (q.next())
            ids.insert(q.value(0).toString(), q.value(1).toString());
    }
    double quantity = 0;
    if (!ParseDecimal(e.quantity.trimmed(), quantity))
        throw DbError(NotAFloatMessage(e.quantity.trimmed()));
    QSqlQuery src = db.exec(QStringLiteral("SELECT ypnm00,ypmc00,ypgg00,ypbm00,kcdw00,K2J000,GJJ000,lsj000,pfj000,"
                                           "SFZBYP,zbxh00,ypjcl0,lbbh00,pzwh00,GCBZMC"
                                           " FROM VW_YK_KYRKMX WHERE GCBZID=? AND XMID00=? AND YPID00=?"),
                            {e.disease, e.project, researchKey(e.trialDrug)});
    while (src.next()) {
        const QSqlRecord r = src.record();
        QVariantMap base;
        base[QStringLiteral("YPMC00")] = r.value(QStringLiteral("ypmc00"));
        base[QStringLiteral("KL0000")] = 1;
        base[QStringLiteral("FPGJDJ")] = r.value(QStringLiteral("GJJ000"));
        for (const char *f : {"YPGG00", "YPBM00", "YPNM00", "SFZBYP", "ZBXH00", "YPJCL0", "LBBH00", "PZWH00", "GCBZMC"})
            base[QString::fromLatin1(f)] = r.value(QString::fromLatin1(f));
        base[QStringLiteral("RKDW00")] = r.value(QStringLiteral("kcdw00"));
        base[QStringLiteral("ZHL000")] = r.value(QStringLiteral("K2J000"));
        base[QStringLiteral("LSDJ00")] = r.value(QStringLiteral("lsj000"));
        base[QStringLiteral("PFDJ00")] = r.value(QStringLiteral("pfj000"));
        base[QStringLiteral("RKSL00")] = quantity;
        ReceiptLineValues values;
        values.quantity = quantity;
        values.invoicePrice = r.value(QStringLiteral("GJJ000")).toDouble();
        values.rate = 1;
        const TypedLineAmounts a = AmountsAfterTyping(rules, values, LineEntry::Quantity);
        if (a.purchaseAmount)
            base[QStringLiteral("GJJE00")] = *a.purchaseAmount;
        base[QStringLiteral("ZKJE00")] = a.discountAmount;
        base[QStringLiteral("SCPH00")] = e.batch.trimmed();
        base[QStringLiteral("JHRQ00")] = e.receiptDate;
        for (qint64 n = range.from; n <= range.to; ++n) {
            QVariantMap line = base;
            const QString text = range.numbered ? range.text(n) : QString();
            line[QStringLiteral("YYBH00")] = text;
            line[QStringLiteral("BH0000")] = text;
            if (range.numbered)
                line[QStringLiteral("BHID00")] = ids.contains(text) ? QVariant(ids.value(text)) : QVariant();
            else
                line[QStringLiteral("BHID00")] = NoMedicationNumberId;
            out << line;
        }
    }
    return out;
}

QList<QVariantMap> RangeLines(const RangeEntry &e, const MedicationRange &range, const ReceiptAmountRules &rules)
{
    return RangeLines(e, range, rules, His());
}

QStringList ResearchReceiptLinesSql()
{
    ReceiptLinesView view;
    view.researchNumbers = true;
    return ReceiptLinesSql(view);
}

void FillRangeLine(YkQuery &lines, int row, const QVariantMap &line)
{
    for (auto it = line.cbegin(); it != line.cend(); ++it)
        if (lines.FieldIndex(it.key()) >= 0)
            lines.SetValue(row, it.key(), it.value());
}

ResearchHeadKeys ResearchReceiptKeys(const QString &number, SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT XMID00,GCBZID FROM YK_YPRKD0 WHERE RKDH00=?"), {number.trimmed()});
    if (!q.next())
        return {};
    return {q.value(0), q.value(1)};
}

QString UnknownNumbersText(const YkQuery &lines)
{
    QString list;
    for (int row = 0; row < lines.RecordCount(); ++row)
        if (lines.Value(row, QStringLiteral("BHID00")).toString().trimmed().isEmpty())
            list += lines.Value(row, QStringLiteral("YYBH00")).toString().trimmed() + QLatin1Char(',');
    return list;
}

void CheckNumbersFree(const YkQuery &lines, int store, const QString &ownNumber, SqlSession &db)
{
    RequireTransaction(db);
    const NumberedLines n = numberedLinesOf(lines);
    if (!n.twice.isEmpty())
        throw StateConflictError(QStringLiteral("以下用药编号重复输入:") + n.twice.join(QLatin1Char(',')) +
                                 QStringLiteral(",请核对！"));
    lockNumbers(n.ids, db);
    refuseNumbersHeld(n, store, ownNumber, db);
}

QString SaveResearchReceipt(ReceiptHead &head, YkQuery &lines, bool adding, SqlSession &db)
{
    RequireTransaction(db);
    const QString unknown = UnknownNumbersText(lines);
    if (!unknown.isEmpty())
        throw StateConflictError(UnknownNumbersRefusal(unknown));
    if (adding) {
        // The number is drawn inside the saving transaction: a failed save hands it back.
        head.number = drawReceiptNumber(db);
        CheckNumbersFree(lines, head.store, QString(), db);
        InsertReceiptHead(head, db);
    } else {
        LockEnteredReceipt(head.number, NoteConfirmedEditText, db);
        CheckNumbersFree(lines, head.store, head.number, db);
        UpdateReceiptHead(head, db);
    }
    ApplyReceiptLineUpdates(lines, head.number, db);
    return head.number;
}

QString SaveResearchReceipt(ReceiptHead &head, YkQuery &lines, bool adding)
{
    return SaveResearchReceipt(head, lines, adding, His());
}

void ConfirmResearchReceipt(ReceiptConfirmation &c, SqlSession &db)
{
    RequireTransaction(db);
    QSqlQuery head =
        db.exec(QStringLiteral("SELECT RKZT00,YKBMBH FROM YK_YPRKD0 WHERE RKDH00=? FOR UPDATE"), {c.RKDH00.trimmed()});
    if (!head.next())
        throw StateConflictError(NoteMissingText);
    if (head.value(0).toString().trimmed() != QLatin1String("0"))
        throw StateConflictError(QStringLiteral("入库单%1已确认,不能重复确认.").arg(c.RKDH00.trimmed()));
    const int store = head.value(1).toInt();
    NumberedLines n;
    QSqlQuery q = db.exec(QStringLiteral("SELECT m.BHID00,COALESCE(m.BH0000,btrim(b.BH0000)) FROM YK_YPRKMX m"
                                         " LEFT JOIN KY_YYBH00 b ON b.BHID00=m.BHID00"
                                         " WHERE m.RKDH00=? AND m.BHID00<>? ORDER BY m.YPRKPC"),
                          {c.RKDH00.trimmed(), NoMedicationNumberId.toLongLong()});
    while (q.next()) {
        const qlonglong id = q.value(0).toLongLong();
        if (!n.texts.contains(id)) {
            n.ids << id;
            n.texts.insert(id, q.value(1).toString().trimmed());
        }
    }
    lockNumbers(n.ids, db);
    refuseNumbersHeld(n, store, c.RKDH00, db);
    // A research note is audited as it is confirmed.
    c.separateAudit = false;
    ConfirmReceipt(c, db);
}

void ConfirmResearchReceipt(ReceiptConfirmation &c)
{
    ConfirmResearchReceipt(c, His());
}

namespace {

std::function<void(const QString &, const QString &, int)> &researchReceiptPrinter()
{
    static std::function<void(const QString &, const QString &, int)> print;
    return print;
}

} // namespace

void SetResearchReceiptPrinter(std::function<void(const QString &title, const QString &number, int mode)> print)
{
    researchReceiptPrinter() = std::move(print);
}

void PrintResearchReceipt(const QString &number)
{
    if (researchReceiptPrinter())
        researchReceiptPrinter()(ResearchReceiptTitle, number.trimmed(), 1);
}
