#include "foundation/medicationrange.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/ykquery.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

const QString RangeNoDiseaseText = QStringLiteral("观察病种不能为空！");
const QString RangeNoDrugText = QStringLiteral("药物名称不能为空！");
const QString RangeNoNumberText = QStringLiteral("用药编号不能为空！");
const QString RangeNoQuantityText = QStringLiteral("数量不能为空！");
const QString RangeNoBatchText = QStringLiteral("批号不能为空！");
const QString RangeAskNoNumberText = QStringLiteral("未输入用药编号，是否继续？");
const QString RangeHalfText = QStringLiteral("请输入连续的用药编号！");
const QString RangeNoQuantityValue = QStringLiteral("数量为无效数据!");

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
QVariant rangeKey(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : v;
}

// Both numbers typed in digits, the last below the first.
bool isReversed(const QString &first, const QString &last)
{
    return isDigits(first) && isDigits(last) && first.size() <= MaxNumberWidth && last.size() <= MaxNumberWidth &&
           last.toLongLong() < first.toLongLong();
}

} // namespace

bool TrialDrugNeedsNumbers(const QVariant &trialDrug, SqlSession &db)
{
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT count(1) FROM KY_SYYP00 WHERE YPID00=? AND YPLX00='0'"), {rangeKey(trialDrug)});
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
    if (e.needsBatch && e.batch.trimmed().isEmpty())
        return {RangeVerdict::Refuse, RangeNoBatchText, RangeField::Batch};
    double quantity = 0;
    if (!ParseDecimal(e.quantity.trimmed(), quantity))
        return {RangeVerdict::Refuse, NotAFloatMessage(e.quantity.trimmed()), RangeField::Quantity};
    // A package of nothing (or less) would be received, or asked for, as a line that moves nothing.
    if (quantity <= 0)
        return {RangeVerdict::Refuse, RangeNoQuantityValue, RangeField::Quantity};
    if (first.isEmpty() != last.isEmpty())
        return {RangeVerdict::Refuse, RangeHalfText, RangeField::FirstNumber};
    if (e.reversedGivesNothing && isReversed(first, last))
        return {RangeVerdict::Nothing, QString(), RangeField::None};
    QString refusal;
    ParseMedicationRange(first, last, refusal);
    if (!refusal.isEmpty())
        return {RangeVerdict::Refuse, refusal, RangeField::FirstNumber};
    if (!numbersRequired && first.isEmpty())
        return {RangeVerdict::Ask, RangeAskNoNumberText, RangeField::None};
    return {};
}

QHash<QString, QString> MedicationRangeIds(int project, int disease, const MedicationRange &range, SqlSession &db)
{
    QHash<QString, QString> ids;
    if (!range.numbered)
        return ids;
    ids.reserve(range.count());
    // The range's texts are digits of one width, so they lie between its first and its last
    // in any collation: the number index is read over that stretch only, where the list
    // alone left thousands of texts to a scan of every project's numbers. A text of the
    // stretch that is no number of the range is looked up by none of its lines; a list of
    // the range's texts to leave them out cost more to plan than they cost to read.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT ON (btrim(BH0000)) btrim(BH0000),BHID00 FROM KY_YYBH00"
                                         " WHERE XMID00=? AND GCBZID=? AND btrim(BH0000) BETWEEN ? AND ?"
                                         " AND length(btrim(BH0000)) = ?"
                                         " ORDER BY btrim(BH0000),BHID00"),
                          {project, disease, range.text(range.from), range.text(range.to), range.width});
    while (q.next())
        ids.insert(q.value(0).toString(), q.value(1).toString());
    return ids;
}

QVariant RangeLineId(const MedicationRange &range, const QHash<QString, QString> &ids, const QString &text)
{
    if (!range.numbered)
        return NoMedicationNumberId;
    const auto found = ids.constFind(text);
    return found == ids.cend() ? QVariant() : QVariant(*found);
}

QString NumbersWithoutId(const YkQuery &lines, const QString &textField)
{
    QString list;
    const int idField = lines.FieldIndex(QStringLiteral("BHID00")), text = lines.FieldIndex(textField);
    for (int row = 0; row < lines.RecordCount(); ++row)
        if (lines.Value(row, idField).toString().trimmed().isEmpty())
            list += lines.Value(row, text).toString().trimmed() + QLatin1Char(',');
    return list;
}

NumberedLines NumberedLinesOf(const YkQuery &lines, const QString &textField)
{
    NumberedLines n;
    const qlonglong none = NoMedicationNumberId.toLongLong();
    const int idField = lines.FieldIndex(QStringLiteral("BHID00")), textIndex = lines.FieldIndex(textField);
    for (int row = 0; row < lines.RecordCount(); ++row) {
        bool ok = false;
        const qlonglong id = lines.Value(row, idField).toString().trimmed().toLongLong(&ok);
        if (!ok || id == none)
            continue;
        const QString text = lines.Value(row, textIndex).toString().trimmed();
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

QString MedicationIdArray(const QList<qlonglong> &ids)
{
    QStringList parts;
    for (qlonglong id : ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

void LockMedicationNumbers(QList<qlonglong> ids, SqlSession &db)
{
    if (ids.isEmpty())
        return;
    std::sort(ids.begin(), ids.end());
    // The list goes in as a value the statement reads when it runs (a sub-select), not as
    // a constant the planner weighs number by number: its plan, the key's index, is the
    // same, and planning it took milliseconds at thousands of numbers.
    db.exec(QStringLiteral("SELECT BHID00 FROM KY_YYBH00 WHERE BHID00 = ANY ((SELECT ?::bigint[])::bigint[])"
                           " ORDER BY BHID00 FOR UPDATE"),
            {MedicationIdArray(ids)});
}

QString NumbersTwiceText(const NumberedLines &n)
{
    if (n.twice.isEmpty())
        return QString();
    return QStringLiteral("以下用药编号重复输入:") + n.twice.join(QLatin1Char(',')) + QStringLiteral(",请核对！");
}

QSet<qlonglong> MedicationNumbersInStock(const QList<qlonglong> &ids, int store, const QString &exceptReceipt,
                                         SqlSession &db)
{
    QSet<qlonglong> held;
    if (ids.isEmpty())
        return held;
    // The numbers' own lines first, through the index of numbered lines (its condition
    // repeated, so that the planner may use it for a list of numbers), then their notes:
    // taken from the notes' side, every line of the store's posted notes was read.
    // An empty receipt number, bound as NULL, is no receipt. The list is read when the
    // statement runs, as the lock reads it.
    QSqlQuery q =
        db.exec(QStringLiteral("WITH numbered AS MATERIALIZED (SELECT RKDH00, BHID00 FROM YK_YPRKMX"
                               " WHERE BHID00 = ANY ((SELECT ?::bigint[])::bigint[]) AND BHID00 <> ") +
                    NoMedicationNumberId +
                    QStringLiteral(" AND PCKCSL>0)"
                                   " SELECT DISTINCT m.BHID00 FROM numbered m JOIN YK_YPRKD0 h ON h.RKDH00=m.RKDH00"
                                   " WHERE h.YKBMBH=? AND h.RKZT00<>'0' AND h.RKDH00 IS DISTINCT FROM ?"),
                {MedicationIdArray(ids), store, exceptReceipt.trimmed()});
    while (q.next())
        held.insert(q.value(0).toLongLong());
    return held;
}
