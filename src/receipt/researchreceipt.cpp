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

void refuseNumbersHeld(const NumberedLines &n, int store, const QString &ownNumber, SqlSession &db)
{
    const QSet<qlonglong> held = MedicationNumbersInStock(n.ids, store, ownNumber, db);
    QStringList named;
    for (qlonglong id : n.ids)
        if (held.contains(id))
            named << n.texts.value(id);
    if (!named.isEmpty())
        throw StateConflictError(QStringLiteral("以下用药编号已在库存中:") + named.join(QLatin1Char(',')) +
                                 QStringLiteral(",不能重复入库！"));
}

// A line of nothing (or less) would be confirmed with nothing stocked: refused, naming
// its numbers.
void refuseEmptyLines(const YkQuery &lines)
{
    QStringList named;
    bool unnumbered = false;
    const int quantityField = lines.FieldIndex(QStringLiteral("RKSL00"));
    const int numberField = lines.FieldIndex(QStringLiteral("YYBH00"));
    for (int row = 0; row < lines.RecordCount(); ++row) {
        double quantity = 0;
        if (ParseDecimal(lines.Value(row, quantityField).toString().trimmed(), quantity) && quantity > 0)
            continue;
        const QString text = lines.Value(row, numberField).toString().trimmed();
        if (text.isEmpty())
            unnumbered = true;
        else
            named << text;
    }
    if (!named.isEmpty())
        throw StateConflictError(QStringLiteral("以下用药编号的数量为无效数据:") + named.join(QLatin1Char(',')) +
                                 QStringLiteral(",请核对！"));
    if (unnumbered)
        throw StateConflictError(QStringLiteral("数量为无效数据!"));
}

// The database keeps a number to one line of a note when the saving transaction ends;
// asked now, it names the number while the save can still say so.
void RefuseNumberTwiceInNote(SqlSession &db)
{
    try {
        db.exec(QStringLiteral("SET CONSTRAINTS YK_YPRKMX_NUMBER_ONCE IMMEDIATE"));
    } catch (const DbError &e) {
        throw StateConflictError(e.message());
    }
    db.exec(QStringLiteral("SET CONSTRAINTS YK_YPRKMX_NUMBER_ONCE DEFERRED"));
}

QString drawReceiptNumber(SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {ReceiptNumberKey});
    if (!q.next())
        throw DbError(QStringLiteral("取入库单号失败!"));
    return q.value(0).toString().trimmed();
}

} // namespace

namespace {

// What a range's lines share: one set of values for each row of VW_YK_KYRKMX, each set
// repeated for every number of the range, and the ids of the numbers.
struct RangeLineBases {
    QList<QVariantMap> bases;
    QHash<QString, QString> ids;
};

RangeLineBases rangeLineBases(const RangeEntry &e, const MedicationRange &range, const ReceiptAmountRules &rules,
                              SqlSession &db)
{
    RangeLineBases out;
    // The ids of every number of the range at once; the first row found names a number.
    out.ids = MedicationRangeIds(e.project, e.disease, range, db);
    double quantity = 0;
    if (!ParseDecimal(e.quantity.trimmed(), quantity))
        throw DbError(NotAFloatMessage(e.quantity.trimmed()));
    QSqlQuery src = db.exec(QStringLiteral("SELECT ypnm00,ypmc00,ypgg00,ypbm00,kcdw00,K2J000,GJJ000,lsj000,pfj000,"
                                           "SFZBYP,zbxh00,ypjcl0,lbbh00,pzwh00,GCBZMC"
                                           " FROM VW_YK_KYRKMX WHERE GCBZID=? AND XMID00=? AND YPID00=?"),
                            {e.disease, e.project, e.trialDrug.toString().trimmed().toLongLong()});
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
        out.bases << base;
    }
    return out;
}

// The number's own values on its line: its text twice and its id.
const QStringList NumberFields{QStringLiteral("YYBH00"), QStringLiteral("BH0000"), QStringLiteral("BHID00")};

QVariantList numberValues(const MedicationRange &range, const QHash<QString, QString> &ids, qint64 n)
{
    const QString text = range.numbered ? range.text(n) : QString();
    return {text, text, RangeLineId(range, ids, text)};
}

} // namespace

QList<QVariantMap> RangeLines(const RangeEntry &e, const MedicationRange &range, const ReceiptAmountRules &rules,
                              SqlSession &db)
{
    QList<QVariantMap> out;
    const RangeLineBases parts = rangeLineBases(e, range, rules, db);
    for (const QVariantMap &base : parts.bases)
        for (qint64 n = range.from; n <= range.to; ++n) {
            QVariantMap line = base;
            const QVariantList number = numberValues(range, parts.ids, n);
            for (int i = 0; i < NumberFields.size(); ++i)
                line[NumberFields.at(i)] = number.at(i);
            out << line;
        }
    return out;
}

void AppendRangeLines(YkQuery &lines, const RangeEntry &e, const MedicationRange &range,
                      const ReceiptAmountRules &rules, SqlSession &db)
{
    const RangeLineBases parts = rangeLineBases(e, range, rules, db);
    for (const QVariantMap &base : parts.bases) {
        // The fields resolved once for the whole range; each line writes its number's values
        // over the last three.
        QList<int> fields;
        QVariantList values;
        for (auto it = base.cbegin(); it != base.cend(); ++it)
            if (!NumberFields.contains(it.key())) {
                fields << lines.FieldIndex(it.key());
                values << it.value();
            }
        const qsizetype own = fields.size();
        for (const QString &f : NumberFields) {
            fields << lines.FieldIndex(f);
            values << QVariant();
        }
        for (qint64 n = range.from; n <= range.to; ++n) {
            const QVariantList number = numberValues(range, parts.ids, n);
            for (int i = 0; i < NumberFields.size(); ++i)
                values[own + i] = number.at(i);
            lines.SetRowValues(lines.AppendRow(), fields, values);
        }
    }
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
    QList<int> fields;
    for (auto it = line.cbegin(); it != line.cend(); ++it)
        fields << lines.FieldIndex(it.key());
    lines.SetRowValues(row, fields, line.values());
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
    return NumbersWithoutId(lines, QStringLiteral("YYBH00"));
}

void CheckNumbersFree(const YkQuery &lines, int store, const QString &ownNumber, SqlSession &db)
{
    RequireTransaction(db);
    const NumberedLines n = NumberedLinesOf(lines, QStringLiteral("YYBH00"));
    if (const QString twice = NumbersTwiceText(n); !twice.isEmpty())
        throw StateConflictError(twice);
    LockMedicationNumbers(n.ids, db);
    refuseNumbersHeld(n, store, ownNumber, db);
}

QString SaveResearchReceipt(ReceiptHead &head, YkQuery &lines, bool adding, SqlSession &db)
{
    RequireTransaction(db);
    const QString unknown = UnknownNumbersText(lines);
    if (!unknown.isEmpty())
        throw StateConflictError(UnknownNumbersRefusal(unknown));
    refuseEmptyLines(lines);
    // A research note names no buyer when it is made, and keeps its buyer and receipt date
    // when edited, whoever edits it.
    head.keepsReceiptDate = true;
    head.keepsBuyer = true;
    if (adding) {
        head.buyer.clear();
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
    // The note's own stored lines, not only this workstation's: a number another
    // workstation added to the note meanwhile is found here, under the note's lock.
    RefuseNumberTwiceInNote(db);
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
    // The note's lines by the note's index, the registered text read only for a line that
    // keeps none: a note just saved has no statistics yet, and the planner then walked the
    // index of every numbered line, or read every registered number, to find its lines.
    QSqlQuery q = db.exec(QStringLiteral("SELECT m.BHID00,COALESCE(m.BH0000,(SELECT btrim(b.BH0000) FROM KY_YYBH00 b"
                                         " WHERE b.BHID00=m.BHID00)) FROM YK_YPRKMX m"
                                         " WHERE m.RKDH00=? ORDER BY m.YPRKPC"),
                          {c.RKDH00.trimmed()});
    const qlonglong none = NoMedicationNumberId.toLongLong();
    while (q.next()) {
        if (q.isNull(0) || q.value(0).toLongLong() == none)
            continue;
        const qlonglong id = q.value(0).toLongLong();
        const QString text = q.value(1).toString().trimmed();
        if (!n.texts.contains(id)) {
            n.ids << id;
            n.texts.insert(id, text);
        } else if (!n.twice.contains(text)) {
            n.twice << text;
        }
    }
    // One package on two lines would be stocked twice.
    if (const QString twice = NumbersTwiceText(n); !twice.isEmpty())
        throw StateConflictError(twice);
    LockMedicationNumbers(n.ids, db);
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
