#include "receipt/receiptnote.h"

#include "foundation/ykquery.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace {

// The line columns the entry screen writes, in statement order.
const QStringList LineColumns = {
    QStringLiteral("RKDH00"), QStringLiteral("YPNM00"), QStringLiteral("YPMC00"), QStringLiteral("YPGG00"),
    QStringLiteral("RKDW00"), QStringLiteral("ZHL000"), QStringLiteral("RKSL00"), QStringLiteral("FPGJDJ"),
    QStringLiteral("KL0000"), QStringLiteral("GJJE00"), QStringLiteral("GJDJ00"), QStringLiteral("LSDJ00"),
    QStringLiteral("PFDJ00"), QStringLiteral("YPJCL0"), QStringLiteral("ZKJE00"), QStringLiteral("SCPH00"),
    QStringLiteral("YPSXRQ"), QStringLiteral("SCRQ00"), QStringLiteral("JHRQ00"), QStringLiteral("FPH000"),
    QStringLiteral("FPDM00"), QStringLiteral("FPRQ00"), QStringLiteral("FPZLMC"), QStringLiteral("FPFLH0"),
    QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW"), QStringLiteral("CDID00"), QStringLiteral("CDMC00"),
    QStringLiteral("CFWZBH"), QStringLiteral("CFWZMC"), QStringLiteral("PZWH00"), QStringLiteral("YPZCZ0"),
    QStringLiteral("SFZBYP"), QStringLiteral("ZBXH00"), QStringLiteral("ZBQNM0"), QStringLiteral("SFYHGZ"),
    QStringLiteral("WGQK00"), QStringLiteral("BZ0000")};
// Written only by the lines that carry them (a research note's).
const QStringList ResearchLineColumns = {QStringLiteral("BHID00"), QStringLiteral("BH0000"), QStringLiteral("GCBZMC")};

QStringList lineColumnsOf(const YkQuery &lines)
{
    QStringList cols = LineColumns;
    for (const QString &c : ResearchLineColumns)
        if (lines.FieldIndex(c) >= 0)
            cols << c;
    return cols;
}

// A blank text is no value at all (the column gets NULL).
bool blank(const QVariant &v)
{
    // Looked at in place: a note's every value passes here.
    if (v.typeId() == QMetaType::QString) {
        const QString &s = *static_cast<const QString *>(v.constData());
        return std::all_of(s.cbegin(), s.cend(), [](QChar ch) { return ch.isSpace(); });
    }
    return v.isNull();
}

QVariant bindable(const QVariant &v)
{
    return blank(v) ? QVariant() : v;
}

// A row's value of a field (null for a field the lines lack), without copying it.
const QVariant &valueIn(const QVariantList &row, int field)
{
    static const QVariant none;
    return field >= 0 && field < row.size() ? row.at(field) : none;
}

// The lines travel as one JSON array of row objects, keyed by the lower-case column
// names the table's row type reads them by; every value goes as text, which the
// column's type reads as it reads a bound text parameter. A line's empty values are
// left out of its object: a member the row type misses reads as NULL, as null would.
// The text is written straight from the grid's values: a note of hundreds of lines
// built as JSON objects took longer than the server took to store them.
class LinesJson
{
public:
    LinesJson(const YkQuery &lines, const QStringList &columns)
    {
        for (const QString &c : columns)
            m_fields << Field{c.toLower(), lines.FieldIndex(c)};
    }

    bool isEmpty() const { return m_rows == 0; }

    // Starts the object of a line with the values of the columns.
    void beginRow(const YkQuery &lines, int row)
    {
        m_text += m_rows++ == 0 ? QLatin1String("[") : QLatin1String(",");
        m_first = true;
        for (const Field &f : std::as_const(m_fields))
            if (f.field >= 0)
                add(f.key, bindable(lines.Value(row, f.field)));
    }

    // A further member of the line's object; an empty value is left out.
    void add(const QString &key, const QVariant &value)
    {
        if (value.isNull())
            return;
        m_text += m_first ? QLatin1String("{\"") : QLatin1String(",\"");
        m_first = false;
        m_text += key;
        m_text += QLatin1String("\":");
        appendString(value.typeId() == QMetaType::Bool
                         ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                         : value.toString());
    }

    void endRow() { m_text += m_first ? QLatin1String("{}") : QLatin1String("}"); }

    QString text() const { return m_text + QLatin1Char(']'); }

private:
    struct Field {
        QString key;
        int field;
    };

    void appendString(const QString &s)
    {
        m_text += QLatin1Char('"');
        for (const QChar ch : s) {
            const char16_t u = ch.unicode();
            if (u == u'"' || u == u'\\') {
                m_text += QLatin1Char('\\');
                m_text += ch;
            } else if (u < 0x20) {
                m_text += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            } else {
                m_text += ch;
            }
        }
        m_text += QLatin1Char('"');
    }

    QList<Field> m_fields;
    QString m_text;
    int m_rows = 0;
    bool m_first = true;
};

// The copy of the invoice price follows it on every change of a stored line.
QString updateLinesSql(const QStringList &columns)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral("=r.") + c;
    return QStringLiteral("UPDATE YK_YPRKMX m SET ") + sets.join(QLatin1Char(',')) +
           QStringLiteral(",YGJDJ0=r.YGJDJ0 FROM json_populate_recordset(NULL::YK_YPRKMX, ?::json) r"
                          " WHERE m.YPRKPC=r.YPRKPC");
}

// The keys of the deleted lines as one array value; a line never stored has none.
QString keyArray(const QList<QVariantList> &deleted, int keyField)
{
    QStringList keys;
    for (const QVariantList &old : deleted) {
        bool ok = false;
        const qlonglong key = old.value(keyField).toLongLong(&ok);
        if (ok && !old.value(keyField).isNull())
            keys << QString::number(key);
    }
    return keys.isEmpty() ? QString() : QLatin1Char('{') + keys.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

// The purchase unit price of the new lines that leave it empty, looked up once for each
// distinct invoice price and rate through the function the line trigger derives it with,
// so that the copied lines carry it and the trigger derives it for none (a call per line
// cost more than the rest of the line's writing). The values go as the copy writes them
// and are read as the columns read them, so the price is the one the trigger would give.
// By the row; a row without one (an invalid value, or none) keeps the price empty.
NewLinePriceLookup::NewLinePriceLookup(const YkQuery &lines) : m_rowCount(lines.RecordCount())
{
    const int purchaseField = lines.FieldIndex(QStringLiteral("GJDJ00"));
    const int invoiceField = lines.FieldIndex(QStringLiteral("FPGJDJ"));
    const int rateField = lines.FieldIndex(QStringLiteral("KL0000"));
    if (purchaseField < 0 || invoiceField < 0)
        return;
    // An invoice price and a rate (none when empty) as one key.
    LinesJson pairs(lines, {});
    // The last line's invoice price and rate, their texts and their key: a range's lines
    // share them.
    QVariant lastInvoice, lastRate;
    std::optional<QByteArray> invoice, rate;
    QByteArray key;
    for (int row = 0; row < lines.RecordCount(); ++row) {
        if (lines.State(row) != YkQuery::Inserted)
            continue;
        const QVariantList values = lines.RowValues(row);
        if (!blank(valueIn(values, purchaseField)))
            continue;
        const QVariant &invoiceValue = valueIn(values, invoiceField);
        const QVariant &rateValue = valueIn(values, rateField);
        if (!CopyText::sameText(invoiceValue, lastInvoice) ||
            (rateValue.isNull() ? !lastRate.isNull() : !CopyText::sameText(rateValue, lastRate))) {
            lastInvoice = QVariant();
            invoice = CopyText::textOf(invoiceValue);
            if (!invoice)
                continue;
            rate = CopyText::textOf(rateValue);
            key = *invoice + (rate ? '\t' + *rate : QByteArray());
            lastInvoice = invoiceValue;
            lastRate = rate ? rateValue : QVariant();
        }
        auto found = m_rowsOf.find(key);
        if (found == m_rowsOf.end()) {
            m_keys << key;
            found = m_rowsOf.insert(key, {});
            pairs.beginRow(lines, row);
            pairs.add(QStringLiteral("fpgjdj"), QString::fromUtf8(*invoice));
            if (rate)
                pairs.add(QStringLiteral("kl0000"), QString::fromUtf8(*rate));
            pairs.endRow();
        }
        found->append(row);
    }
    if (!m_keys.isEmpty())
        m_pairs = pairs.text();
}

std::optional<SqlStatement> NewLinePriceLookup::statement() const
{
    if (m_keys.isEmpty())
        return std::nullopt;
    return SqlStatement{QStringLiteral("SELECT YK_LINE_PURCHASE_PRICE(r.FPGJDJ, r.KL0000)::text"
                                       " FROM json_populate_recordset(NULL::YK_YPRKMX, ?::json) WITH ORDINALITY r"
                                       " ORDER BY r.ordinality"),
                        {m_pairs}};
}

void NewLinePriceLookup::take(QSqlQuery &q)
{
    m_prices.clear();
    if (m_keys.isEmpty())
        return;
    m_prices.resize(m_rowCount);
    for (const QByteArray &key : std::as_const(m_keys)) {
        if (!q.next())
            break;
        if (q.isNull(0))
            continue;
        const QVariant price(q.value(0).toString());
        for (const int row : m_rowsOf.value(key))
            m_prices[row] = price;
    }
}

QStringList ReceiptHeadSql(const ReceiptStoreScope &scope, QVariantList &params, const QString &number)
{
    QStringList sql = {
        QStringLiteral("SELECT R.YKBMBH,R.RKLXBH,R.GHDWNM,G.GHDWMC,R.CGYBH0,R.JHRQ00,R.FKFSBH,R.ZKJE00,G.SFKLYX,"
                       "R.BZ0000,R.YSRY00,K.ZWXM00"),
        QStringLiteral("  FROM YK_YPRKD0 R JOIN BM_YPGHDW G ON R.GHDWNM=G.GHDWNM"),
        QStringLiteral("  LEFT JOIN BM_YKRKLX L ON R.RKLXBH=L.RKLXBH"),
        QStringLiteral("  LEFT JOIN BM_YGBM00 K ON R.YSRY00=K.YGBH00"),
        QStringLiteral(" WHERE R.RKZT00='0' AND R.RKDH00=? AND L.RKDLX0='Y'")};
    params = {number.trimmed()};
    if (scope.userStores) {
        sql << QStringLiteral("   AND R.YKBMBH IN (SELECT BMBH00 FROM VW_YK_YHYKQX WHERE FLAG00='1'"
                              " AND upper(XKH000)=upper(?))");
        params << scope.badgeNo.trimmed();
    } else {
        sql << QStringLiteral("   AND R.YKBMBH=?");
        params << scope.store;
    }
    return sql;
}

QStringList ReceiptLinesSql(const ReceiptLinesView &view)
{
    // The copy price is read by name straight from the parameters, as the reversal always did.
    const QString copyPrice =
        QStringLiteral("(SELECT btrim(VALUE0) FROM XT_XTCS00 WHERE NAME00='YK_RKCXZDTJSY' LIMIT 1)='Y'");
    QStringList columns{QStringLiteral("X.YPRKPC")};
    for (const QString &c : LineColumns) {
        if (view.reversalFigures && c == QLatin1String("FPGJDJ"))
            columns << QStringLiteral("CASE WHEN ") + copyPrice +
                           QStringLiteral(" THEN X.YGJDJ0 ELSE X.FPGJDJ END AS FPGJDJ");
        else if (view.reversalFigures && c == QLatin1String("GJJE00"))
            columns << QStringLiteral("CASE WHEN ") + copyPrice +
                           QStringLiteral(" THEN round(X.RKSL00*X.YGJDJ0,2) ELSE X.GJJE00 END AS GJJE00");
        else
            columns << QStringLiteral("X.") + c;
    }
    columns << QStringLiteral("X.YGJDJ0") << QStringLiteral("X.XXLSDJ") << QStringLiteral("X.CXBZ00")
            << QStringLiteral("X.CXRKPC") << QStringLiteral("X.YPTHPC") << QStringLiteral("X.SFXYTJ")
            << (view.reversalFigures ? QStringLiteral("round(X.PCKCSL/X.ZHL000,2) AS PCKCSL")
                                     : QStringLiteral("X.PCKCSL"))
            << QStringLiteral("D.LBBH00") << QStringLiteral("D.YPBM00") << QStringLiteral("D.YPMLBZ");
    if (view.researchNumbers)
        columns << QStringLiteral("X.BHID00") << QStringLiteral("X.BH0000")
                << QStringLiteral("COALESCE(X.BH0000,btrim(N.BH0000)) AS YYBH00") << QStringLiteral("X.GCBZMC");
    return {QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                QStringLiteral(" FROM YK_YPRKMX X LEFT JOIN BM_YD0000 D ON X.YPNM00=D.YPNM00") +
                (view.researchNumbers ? QStringLiteral(" LEFT JOIN KY_YYBH00 N ON N.BHID00=X.BHID00") : QString()),
            view.ordinaryOnly ? QStringLiteral(" WHERE X.RKDH00=? AND X.CXBZ00='Z'")
                              : QStringLiteral(" WHERE X.RKDH00=?"),
            QStringLiteral(" ORDER BY X.YPRKPC")};
}

namespace {

// The head's insert; `number` is the SQL of the number ("?" for a bound one).
QString insertHeadSql(const QString &number)
{
    return QStringLiteral("INSERT INTO YK_YPRKD0"
                          " (RKDH00,YKBMBH,CZYBH0,CGYBH0,GHDWNM,RKLXBH,FKFSBH,ZKJE00,LBBH00,BZ0000,JHRQ00,JHSJ00,"
                          "YSRY00,XMID00,GCBZID) VALUES (") +
           number +
           QStringLiteral(",?,?,?,?,?,?,?,?,?,"
                          "to_char(LOCALTIMESTAMP,'YYYYMMDD'),to_char(LOCALTIMESTAMP,'HH24:MI:SS'),?,?,?)");
}

QVariantList headValues(const ReceiptHead &h)
{
    return {h.store,
            h.operatorId,
            bindable(h.buyer),
            bindable(h.supplier),
            bindable(h.type),
            bindable(h.settlement),
            h.discount,
            bindable(h.drugClass),
            bindable(h.remark),
            bindable(h.acceptor),
            bindable(h.project),
            bindable(h.disease)};
}

} // namespace

void InsertReceiptHead(const ReceiptHead &h, SqlSession &db)
{
    RequireTransaction(db);
    db.exec(insertHeadSql(QStringLiteral("?")), QVariantList{h.number} + headValues(h));
}

void InsertNumberedReceiptHead(ReceiptHead &h, const QString &numberKey, SqlSession &db)
{
    RequireTransaction(db);
    const SqlStatement insert = NumberedReceiptHeadInsert(h, numberKey);
    QSqlQuery q = db.exec(insert.sql, insert.params);
    h.number = InsertedReceiptNumber(q);
}

SqlStatement NumberedReceiptHeadInsert(const ReceiptHead &h, const QString &numberKey)
{
    return {insertHeadSql(QStringLiteral("SF_YK_GETLSH(?)")) + QStringLiteral(" RETURNING RKDH00"),
            QVariantList{numberKey} + headValues(h)};
}

QString InsertedReceiptNumber(QSqlQuery &answer)
{
    return answer.next() ? answer.value(0).toString() : QString();
}

void LockEnteredReceipt(const QString &number, const QString &confirmedText, SqlSession &db)
{
    RequireTransaction(db);
    QSqlQuery q = db.exec(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00=? FOR UPDATE"), {number.trimmed()});
    if (!q.next())
        throw NoteStateError(NoteMissingText);
    if (q.value(0).toString().trimmed() != QLatin1String("0"))
        throw NoteStateError(confirmedText);
}

void UpdateReceiptHead(const ReceiptHead &h, SqlSession &db)
{
    LockEnteredReceipt(h.number, NoteConfirmedEditText, db);
    const QString stamp = h.keepsReceiptDate ? QString()
                                             : QStringLiteral(",JHRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                                                              "JHSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS')");
    QVariantList params{h.operatorId};
    if (!h.keepsBuyer)
        params << bindable(h.buyer);
    params << bindable(h.supplier) << bindable(h.type) << bindable(h.settlement) << h.discount << bindable(h.acceptor)
           << h.number.trimmed();
    QSqlQuery q = db.exec(QStringLiteral("UPDATE YK_YPRKD0 SET CZYBH0=?") +
                              (h.keepsBuyer ? QString() : QStringLiteral(",CGYBH0=?")) +
                              QStringLiteral(",GHDWNM=?,RKLXBH=?,FKFSBH=?,ZKJE00=?,YSRY00=?") + stamp +
                              QStringLiteral(" WHERE RKDH00=? AND RKZT00='0'"),
                          params);
    if (q.numRowsAffected() != 1)
        throw NoteStateError(NoteConfirmedEditText);
}

NewLinesCopy::NewLinesCopy(const YkQuery &lines)
{
    // The number and the purchase price go last: every other value of a line is written
    // without them, and they are added to each line's text once the server gave them.
    QList<int> fields;
    for (const QString &c : lineColumnsOf(lines)) {
        if (c == QLatin1String("RKDH00"))
            continue;
        if (c == QLatin1String("GJDJ00")) {
            m_price = true;
            continue;
        }
        m_columns << c;
        fields << lines.FieldIndex(c);
    }
    if (m_price)
        m_columns << QStringLiteral("GJDJ00");
    m_columns << QStringLiteral("RKDH00");
    const int purchaseField = lines.FieldIndex(QStringLiteral("GJDJ00"));
    const QVariant none;
    CopyText body;
    for (int row = 0; row < lines.RecordCount(); ++row) {
        if (lines.State(row) != YkQuery::Inserted)
            continue;
        const QVariantList values = lines.RowValues(row);
        for (const int field : std::as_const(fields)) {
            const QVariant &value = valueIn(values, field);
            body.add(blank(value) ? none : value);
        }
        body.endRow();
        m_rows << row;
        m_own << valueIn(values, purchaseField);
    }
    m_body = body.data();
}

QByteArray NewLinesCopy::finish(const QString &number, const QVariantList &prices) const
{
    const QVariant noteValue(number), none;
    CopyText tail;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_price) {
            const QVariant &price = valueIn(prices, m_rows.at(i));
            const QVariant &value = price.isValid() ? price : m_own.at(i);
            tail.add(blank(value) ? none : value);
        }
        tail.add(noteValue);
        tail.endRow();
    }
    // Each line's text ends at its first raw newline: COPY escapes those within values.
    const QByteArray &ends = tail.data();
    QByteArray out;
    out.reserve(m_body.size() + ends.size() + m_rows.size());
    qsizetype b = 0, e = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const qsizetype bodyEnd = m_body.indexOf('\n', b), endEnd = ends.indexOf('\n', e);
        out.append(m_body.constData() + b, bodyEnd - b);
        if (bodyEnd > b)
            out += '\t';
        out.append(ends.constData() + e, endEnd + 1 - e);
        b = bodyEnd + 1;
        e = endEnd + 1;
    }
    return out;
}

void ApplyReceiptLineUpdates(YkQuery &lines, const QString &number, SqlSession &db, const NewLinePriceLookup *looked,
                             const NewLinesCopy *written)
{
    RequireTransaction(db);
    // One statement per kind of edit, whatever the number of lines: deleted lines go
    // first, then the changed ones, then the new ones.
    const int keyField = lines.FieldIndex(QStringLiteral("YPRKPC"));
    const QString deleted = keyArray(lines.DeletedRows(), keyField);
    if (!deleted.isEmpty())
        db.exec(QStringLiteral("DELETE FROM YK_YPRKMX WHERE YPRKPC = ANY (?::bigint[])"), {deleted});
    const QStringList columns = lineColumnsOf(lines);
    const int noteField = lines.FieldIndex(QStringLiteral("RKDH00"));
    const int priceField = lines.FieldIndex(QStringLiteral("FPGJDJ"));
    // New lines go under the note's number as they are written: the saved note is read
    // back into the grid. A stored line under another number takes the note's, all at once
    // (a grid over the lines looks at them once, not once for each line).
    QList<int> renumbered;
    for (int row = 0; row < lines.RecordCount(); ++row)
        if (lines.State(row) != YkQuery::Inserted && lines.Value(row, noteField).toString() != number)
            renumbered << row;
    lines.SetValues(renumbered, noteField, number);
    // New lines go by COPY, in the order the grid holds them: their keys come from the
    // key column's sequence in that order.
    std::optional<NewLinePriceLookup> lookup;
    if (!looked) {
        lookup.emplace(lines);
        if (const std::optional<SqlStatement> s = lookup->statement()) {
            QSqlQuery answer = db.exec(s->sql, s->params);
            lookup->take(answer);
        }
        looked = &*lookup;
    }
    std::optional<NewLinesCopy> writing;
    if (!written)
        written = &writing.emplace(lines);
    LinesJson changed(lines, columns);
    for (int row = 0; row < lines.RecordCount(); ++row) {
        if (lines.State(row) != YkQuery::Modified)
            continue;
        changed.beginRow(lines, row);
        changed.add(QStringLiteral("ygjdj0"), bindable(lines.Value(row, priceField)));
        changed.add(QStringLiteral("yprkpc"), lines.Value(row, keyField));
        changed.endRow();
    }
    if (!changed.isEmpty())
        db.exec(updateLinesSql(columns), {changed.text()});
    if (!written->isEmpty())
        db.copyIn(QStringLiteral("YK_YPRKMX"), written->columns(), written->finish(number, looked->prices()));
}

void DeleteReceiptNote(const QString &number, const QString &confirmedText, SqlSession &db)
{
    LockEnteredReceipt(number, confirmedText, db);
    db.exec(QStringLiteral("DELETE FROM YK_YPRKMX WHERE RKDH00=?"), {number.trimmed()});
    db.exec(QStringLiteral("DELETE FROM YK_YPRKD0 WHERE RKDH00=? AND RKZT00='0'"), {number.trimmed()});
}

void ClearOffsetLinePrices(const QString &number, SqlSession &db)
{
    db.exec(QStringLiteral("UPDATE YK_YPRKMX SET LSDJ00=0,PCKCSL=0 WHERE RKDH00=?"), {number.trimmed()});
}

QString ReverseReceiptBatches(const QString &number, const QString &batches, const QVariant &employee, SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT P_OUT_RKDH, P_OUT_CXDH FROM SP_YK_RKPCCX(?, ?, 0, ?)"),
                          {number, batches, employee});
    return q.next() ? q.value(1).toString().trimmed() : QString();
}
