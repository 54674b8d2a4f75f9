/*
 * Decides whether a receipt note may be kept and reports the first fault as a row, a field to go
 * to and a message; an empty ReceiptFault means none was found. CheckReceiptNote runs three stages
 * in order: the note's head and its lines, the room left by the purchase plans, then the limits on
 * the note as a whole. The first and last stages work on values alone, while the plan stage gets
 * its figures through PurchasePlanLookups. DatabasePlanLookups fills these from the database with
 * one statement for all lines, and its functions share the answers. Rows are matched by position
 * throughout, so the lines must keep their order while a check runs.
 */
#include "receipt/receiptchecks.h"

#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykquery.h"

#include <QSqlQuery>
#include <memory>
#include <optional>

namespace {

const QString NotEmpty = QStringLiteral("不能为空!");

// Text of nothing but spaces counts as blank; a zero does not.
bool blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A number as a person writes it: no exponent, no trailing zeros.
QString plainNumber(double v)
{
    // Three decimals at most: 12.500 becomes "12.5" and 12.000 becomes "12". The test for the
    // point keeps the zeros of a whole number such as 100.
    QString s = QString::number(v, 'f', 3);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s;
}

// Row -1 marks a fault of the whole note rather than of one line.
ReceiptFault fault(int row, const QString &field, const QString &text)
{
    return {row, field, text};
}

// The checks of one line that need nothing but its values, in their order.
ReceiptFault lineFault(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules, const QString &noteClass,
                       int row)
{
    // A field missing from the map reads as an invalid value and so counts as blank.
    const QVariantMap &line = note.lines.at(row);
    auto v = [&line](const char *field) { return line.value(QLatin1String(field)); };
    if (rules.taxInvoice && blank(v("FPDM00")))
        return fault(row, QStringLiteral("FPDM00"), QStringLiteral("发票代码不能为空!"));
    if (rules.taxInvoice && blank(v("FPZLMC")))
        return fault(row, QStringLiteral("FPZLMC"), QStringLiteral("发票种类名称不能为空!"));
    // The order here decides which message the user sees first when several fields are blank.
    static const std::pair<const char *, const char *> required[] = {
        {"YPMC00", "药品名称"}, {"RKSL00", "数量"}, {"KL0000", "扣率"}, {"FPGJDJ", "购进价|单价"}};
    for (const auto &[field, label] : required)
        if (blank(v(field)))
            return fault(row, QLatin1String(field), QString::fromUtf8(label) + NotEmpty);
    const QString drugClass = v("LBBH00").toString().trimmed();
    // Herbs (class "2") come without batch and expiry.
    if (drugClass != QLatin1String("2")) {
        // A batch is required even on a research note, which is only spared the expiry date.
        if (blank(v("SCPH00")))
            return fault(row, QStringLiteral("SCPH00"), QStringLiteral("批号") + NotEmpty);
        if (!rules.researchNote && blank(v("YPSXRQ")))
            return fault(row, QStringLiteral("YPSXRQ"), QStringLiteral("失效日期") + NotEmpty);
    }
    const double qty = v("RKSL00").toDouble();
    const double rate = v("KL0000").toDouble();
    if (note.typeCaption == QStringLiteral("冲账") && qty < 0)
        return fault(row, QStringLiteral("RKSL00"), QStringLiteral("冲账入库数量应为正，购进金额应为负数!"));
    // Both ends are allowed; 1 means the full price.
    if (rate < 0 || rate > 1)
        return fault(row, QStringLiteral("KL0000"), QStringLiteral("扣率必须在0到1之间!"));
    // Reached by herbs and research notes too, whose date may be blank, so what an empty text
    // counts as is up to IsValidDateStr.
    if (!IsValidDateStr(v("YPSXRQ").toString()))
        return fault(row, QStringLiteral("YPSXRQ"), QStringLiteral("失效日期错误!"));
    if (qty > 999999999)
        return fault(row, QStringLiteral("RKSL00"), QStringLiteral("数量超过有效范围!"));
    if (!rules.researchNote && note.typeCaption == QStringLiteral("正式入库") && blank(v("FPH000")))
        return fault(row, QStringLiteral("FPH000"), QStringLiteral("发票号") + NotEmpty);
    // A quantity with a decimal point is checked for its decimals only; the class and
    // purchase-date checks pass such a line by.
    const QString qtyText = v("RKSL00").toString();
    // Counts the characters after the point in the text, not the value: "1.2345" has 6 - 1 - 1 = 4
    // and is refused, while "1.250" has 3 and passes.
    const qsizetype dot = qtyText.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        if (qtyText.size() - dot - 1 > 3)
            return fault(row, QStringLiteral("RKSL00"), QStringLiteral("入库数量只能保留三位小数!"));
        return {};
    }
    // The first line sets the class, so the fault falls on the first later line that differs from
    // it.
    if (rules.oneClassOnly && drugClass != noteClass)
        return fault(row, QStringLiteral("YPMC00"), QStringLiteral("同一张入库单只能保存相同类别的药品!"));
    if (!blank(v("JHRQ00")) && !IsValidDateStr(v("JHRQ00").toString()))
        return fault(row, QStringLiteral("JHRQ00"), QStringLiteral("进货日期错误!"));
    return {};
}

// Compares the trimmed drug keys of all lines and names one repeated drug.
ReceiptFault repeatedDrugFault(const ReceiptNoteToCheck &note)
{
    QStringList drugs;
    for (const QVariantMap &line : note.lines)
        drugs << line.value(QStringLiteral("YPNM00")).toString().trimmed();
    QString dup;
    bool allDifferent = true;
    FindDuplicate(drugs, dup, allDifferent);
    if (allDifferent)
        return {};
    // Points to the first line holding the drug, not to its repetition.
    const int row = int(drugs.indexOf(dup));
    return fault(row, QStringLiteral("YPMC00"),
                 QStringLiteral("药品\"") + note.lines.at(row).value(QStringLiteral("YPMC00")).toString().trimmed() +
                     QStringLiteral("\"重复输入!"));
}

} // namespace

// researchNote is not among the parameters; whoever knows the kind of note sets it on the result.
ReceiptCheckRules ReceiptCheckRules::FromParams()
{
    ReceiptCheckRules r;
    r.taxInvoice = ParamYK_RKDSRSFXSSWSBZD2 == QLatin1String("Y");
    // Reversed sense: "N" switches the check on.
    r.oneClassOnly = ParamYK_RKSFYXSRBTLBYP == QLatin1String("N");
    r.lineLimitOn = ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y");
    r.lineLimit = ParamYK_RCKTJDDYHS;
    // Text that is not a number converts to 0 and leaves the comparison off.
    r.planRoomChecked = ParamYK_YKZJJTCGD.trimmed().toInt() > 0;
    r.noRepeatedDrug = IsSite(Site::S15);
    return r;
}

// Empty for a note without lines.
QString ReceiptNoteClass(const ReceiptNoteToCheck &note)
{
    return note.lines.isEmpty() ? QString() : note.lines.first().value(QStringLiteral("LBBH00")).toString().trimmed();
}

// Each line goes through its checks before the next is looked at, so the topmost faulty line is
// reported. A note without lines passes.
ReceiptFault CheckReceiptLines(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules)
{
    const QString noteClass = ReceiptNoteClass(note);
    for (int row = 0; row < note.lines.size(); ++row)
        if (const ReceiptFault f = lineFault(note, rules, noteClass, row); f.isFault())
            return f;
    return {};
}

// The purchase plans of recent days limit what may come in; every line is looked at
// before the one refusal that names them all.
ReceiptFault ReceiptPlanFault(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules,
                              const PurchasePlanLookups &plans)
{
    // Without a lookup there is nothing to compare, and the plans do not limit the note.
    if (!plans.planResult)
        return {};
    QStringList withoutPlan;
    QStringList overPlan;
    for (int row = 0; row < note.lines.size(); ++row) {
        const QString name = note.lines.at(row).value(QStringLiteral("YPMC00")).toString().trimmed();
        // The sign carries the answer: zero or more means no room, a negative value means room for
        // that many. With -30, a quantity of 50 is refused and the message allows 30.
        const double left = plans.planResult(row);
        if (left >= 0) {
            withoutPlan << name;
        } else if (rules.planRoomChecked && plans.stockQuantity) {
            // The quantity comes in the drug's stock unit, which also ends the message. The
            // comparison needs lookups made with roomCompared set: without it, -1 merely says that
            // there is room and would be taken here for room of one unit.
            const auto [quantity, unit] = plans.stockQuantity(row);
            if (quantity > -left)
                overPlan << name + QStringLiteral("入库数量已经超过采购计划，本次最多只能入库") + plainNumber(-left) +
                                unit.trimmed();
        }
    }
    if (withoutPlan.isEmpty() && overPlan.isEmpty())
        return {};
    QString text;
    if (!withoutPlan.isEmpty())
        text = withoutPlan.join(QStringLiteral("、")) + QStringLiteral("近期没有采购计划或计划已满，不能入库！");
    return fault(-1, QString(), text + overPlan.join(QStringLiteral("、")));
}

ReceiptFault CheckReceiptNote(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules,
                              const PurchasePlanLookups &plans)
{
    // The checks on values come first, so that the database is asked about plans only for a note
    // that is otherwise in order.
    if (const ReceiptFault f = ReceiptFaultBeforePlans(note, rules); f.isFault())
        return f;
    // Research notes are not bound by purchase plans.
    if (!rules.researchNote)
        if (const ReceiptFault f = ReceiptPlanFault(note, rules, plans); f.isFault())
            return f;
    return ReceiptFaultAfterPlans(note, rules);
}

// The part of CheckReceiptNote that needs no plan figures, for a caller that fetches those itself
// between the two halves.
ReceiptFault ReceiptFaultBeforePlans(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules)
{
    // A supplier name typed but never chosen names no supplier: the note could not be found again.
    if (note.supplierText.trimmed().isEmpty() || !note.supplierChosen)
        return fault(-1, QStringLiteral("GHDWNM"), QStringLiteral("供货单位不能为空!"));
    if (rules.taxInvoice && note.taxNumber.trimmed().isEmpty())
        return fault(-1, QStringLiteral("SWDJH0"), QStringLiteral("税务登记号不能为空!"));
    return CheckReceiptLines(note, rules);
}

// A note with exactly the permitted number of lines passes. The limit is reported before any
// repeated drug.
ReceiptFault ReceiptFaultAfterPlans(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules)
{
    if (rules.lineLimitOn && note.lines.size() > rules.lineLimit)
        return fault(0, QStringLiteral("YPMC00"),
                     QStringLiteral("一张单据最多允许输入") + QString::number(rules.lineLimit) +
                         QStringLiteral("条药品!"));
    if (rules.noRepeatedDrug)
        return repeatedDrugFault(note);
    return {};
}

QList<QVariantMap> ReceiptLinesOf(const YkQuery &lines)
{
    // Only the fields the checks read: a note of a thousand lines is checked at every save.
    static const char *const checked[] = {"FPDM00", "FPZLMC", "YPMC00", "RKSL00", "KL0000", "FPGJDJ",
                                          "LBBH00", "SCPH00", "YPSXRQ", "FPH000", "JHRQ00", "YPNM00"};
    // Positions are looked up once here, not again for every row. A field the dataset lacks is
    // left out and later reads as blank.
    QList<std::pair<QString, int>> fields;
    for (const char *name : checked)
        if (const int f = lines.FieldIndex(QLatin1String(name)); f >= 0)
            fields.append({QLatin1String(name), f});
    QList<QVariantMap> out;
    out.reserve(lines.RecordCount());
    for (int row = 0; row < lines.RecordCount(); ++row) {
        QVariantMap line;
        for (const auto &[name, f] : std::as_const(fields))
            line.insert(name, lines.Value(row, f));
        out << line;
    }
    return out;
}

namespace {

// A grid value as an element of an array's text, as it would be bound alone: no value
// (or an empty text) is NULL.
QString arrayElement(const QVariant &v)
{
    // An empty string in quotes would fail the cast to integer or numeric.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return QStringLiteral("NULL");
    QString text = v.toString();
    // Backslashes must be doubled first; the other way round, those added before the quotes would
    // be doubled too and the quotes would end the element early.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// One column of every line as the text of an array, in the lines' order.
QString columnArray(const YkQuery &lines, const std::function<QVariant(int row)> &value)
{
    // A line without a value still takes its place, as in {"101",NULL,"205"}, so element and row
    // numbers stay in step.
    QStringList items;
    for (int row = 0; row < lines.RecordCount(); ++row)
        items << arrayElement(value(row));
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The room the purchase plans leave each line, in the lines' order.
const QString PlanRoomSql = QStringLiteral("SELECT RESULT FROM YK_PLAN_ROOM_OF_LINES(?::integer[], ?) ORDER BY LINE");
// Whether they leave any, in the lines' order.
const QString PlanRoomLeftSql =
    QStringLiteral("SELECT LEAVES_ROOM FROM YK_PLAN_ROOM_LEFT_OF_LINES(?::integer[], ?) ORDER BY LINE");

QVariantList planRoomParams(const YkQuery &lines, const QString &number)
{
    const YkQuery *q = &lines;
    return {columnArray(lines, [q](int r) { return q->Value(r, QStringLiteral("YPNM00")); }), number};
}

// What the database answered for the lines, asked once for all of them when first wanted.
struct PlanAnswers {
    // Unset means not asked yet, which differs from an empty list, an answer without rows.
    std::optional<QList<double>> left;
    std::optional<QList<std::pair<double, QString>>> stock;
};

} // namespace

// The functions returned keep a pointer to lines, which must outlive them. Answers are kept once
// given, so lines changed afterwards need new lookups.
PurchasePlanLookups DatabasePlanLookups(const YkQuery &lines, const QString &number, bool roomCompared)
{
    const YkQuery *q = &lines;
    // Shared, so that copies of the functions see one set of answers and an answer handed to
    // takePlanAnswer serves planResult.
    const auto answers = std::make_shared<PlanAnswers>();
    PurchasePlanLookups plans;
    // Reads the lines when called, not when the lookups are made.
    plans.planStatement = [q, number, roomCompared] {
        return std::pair{roomCompared ? PlanRoomSql : PlanRoomLeftSql, planRoomParams(*q, number)};
    };
    plans.takePlanAnswer = [answers, roomCompared](QSqlQuery &quota) {
        // Brings both statements to the sign planResult promises: a plain yes becomes -1, a no
        // becomes 0. A NULL reads as 0 too, hence as no room.
        QList<double> left;
        while (quota.next())
            left.append(roomCompared ? quota.value(0).toDouble() : quota.value(0).toBool() ? -1.0 : 0.0);
        answers->left = std::move(left);
    };
    plans.planResult = [ask = plans.planStatement, take = plans.takePlanAnswer, answers](int row) {
        // (kept only once answered: a failed answer is asked for again)
        if (!answers->left) {
            const auto [sql, params] = ask();
            QSqlQuery quota = His().exec(sql, params);
            take(quota);
        }
        // A row beyond the answer gives 0, which ReceiptPlanFault takes as no plan.
        return answers->left->value(row);
    };
    plans.stockQuantity = [q, answers](int row) {
        if (!answers->stock) {
            // A blank quantity goes in as 0, whereas a missing factor stays NULL and the statement
            // takes it as 1.
            const auto quantity = [q](int r) { return QVariant(q->Value(r, QStringLiteral("RKSL00")).toDouble()); };
            const auto factor = [q](int r) {
                const QVariant f = q->Value(r, QStringLiteral("ZHL000"));
                return f.isNull() ? QVariant() : QVariant(f.toDouble());
            };
            // Converts each quantity to the stock unit: 10 with factor 20 and a K2J000 of 10 gives
            // 20. A K2J000 that is zero or missing divides by 1. The left join keeps a row for a
            // drug not in the catalogue, and the ordinal returns the rows in the lines' order;
            // losing either would shift quantities onto other lines.
            QSqlQuery stock = His().exec(
                QStringLiteral("SELECT CASE WHEN D.YPNM00 IS NOT NULL THEN"
                               " round(U.QTY*COALESCE(U.FACTOR,1)/COALESCE(NULLIF(D.K2J000,0),1),3) END RKSL00,"
                               "D.KCDW00 FROM unnest(?::numeric[],?::numeric[],?::integer[]) WITH ORDINALITY"
                               " U(QTY,FACTOR,DRUG,N) LEFT JOIN BM_YD0000 D ON D.YPNM00=U.DRUG ORDER BY U.N"),
                {columnArray(*q, quantity), columnArray(*q, factor),
                 columnArray(*q, [q](int r) { return q->Value(r, QStringLiteral("YPNM00")); })});
            answers->stock.emplace();
            while (stock.next())
                answers->stock->append({stock.value(0).toDouble(), stock.value(1).toString()});
        }
        // A row without an answer counts as quantity 0 and so can never exceed the room.
        return answers->stock->value(row, {0.0, QString()});
    };
    return plans;
}
