/*
 * Turns the text typed in a look-up into a parameterised SELECT, runs it and hands back rows of
 * typed values. A TQueryOption describes the table and its columns, and BuildLookupStatement
 * combines it with the edit's settings into SQL whose "?" marks and parameter list must stay in
 * step. RunLookupStatement then sends that statement straight through libpq when no transaction is
 * open, and through the session otherwise. Both ways give the same LookupRows, with columns in
 * select-list order.
 */
#include "foundation/lookupsql.h"

#include "foundation/db.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>

QString TQueryOption::FieldName(int group) const
{
    return FieldList.value(group * 4);
}
QString TQueryOption::FieldCaption(int group) const
{
    return FieldList.value(group * 4 + 1);
}
int TQueryOption::FieldWidth(int group) const
{
    // A missing or non-numeric width gives 0, because toInt reports failure that way.
    return FieldList.value(group * 4 + 2).trimmed().toInt();
}
bool TQueryOption::FieldVisible(int group) const
{
    return FieldList.value(group * 4 + 3) == QStringLiteral("是");
}

QString TQueryOption::ResultFieldName(int group) const
{
    const QString name = FieldName(group);
    // A qualified "a.YGBH00" gives "YGBH00", since a result column carries no table qualifier; a
    // name without a dot is returned whole.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1) : name;
}

QString TQueryOption::SearchField(TSRMValue field) const
{
    switch (field) {
    case svBM:
        return InputFieldBM;
    case svMC:
        return InputFieldMC;
    case svWBM:
        return InputFieldWBM;
    // A search over all columns also ends at the pinyin column, which then serves
    // BuildLookupStatement for sorting and for ranking by position.
    case svPYM:
    case svALL:
        break;
    }
    return InputFieldPYM;
}

QStringList TQueryOption::SelectColumns() const
{
    // Group i of FieldList lands at result position i. The extra columns go last so that they
    // never shift the groups: with six groups the memo is at 6 and the colour at 7, or at 6 when
    // there is no memo.
    QStringList cols;
    for (int i = 0; i < FieldNumber; ++i)
        cols << FieldName(i);
    if (HasMemoColumn())
        cols << MemoFieldName;
    if (HasColorColumn())
        cols << ColorFieldName;
    return cols;
}

QString EscapeLikeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Backslash is PostgreSQL's default LIKE escape, so the statement needs no ESCAPE clause:
        // 5%_ becomes 5\%\_. The backslash itself must be doubled, or a typed one would swallow
        // the character after it.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString WholeMatchPattern(const QString &escapedText)
{
    // One "character" is a code point, or an escape with the character it guards.
    QString out = QStringLiteral("%");
    // An escape pair is copied whole, because a "%" put between its halves would itself become the
    // escaped character: a\% gives %a%\%%. Surrogate pairs stay together so that the text remains
    // valid Unicode. Empty text leaves the single "%".
    for (qsizetype i = 0; i < escapedText.size(); ++i) {
        out += escapedText.at(i);
        if (escapedText.at(i) == QLatin1Char('\\') && i + 1 < escapedText.size())
            out += escapedText.at(++i);
        else if (escapedText.at(i).isHighSurrogate() && i + 1 < escapedText.size())
            out += escapedText.at(++i);
        out += QLatin1Char('%');
    }
    return out;
}

static bool allDigits(const QString &s)
{
    // Empty text does not count as digits, so an empty search never adds the code column.
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

static QString caseBlind(const QString &column)
{
    return QStringLiteral("lower(") + column + QLatin1Char(')');
}

// Initials are stored in upper case, so their case-blind text in byte order sorts
// them as the stored text does; it is also the order of the look-up indexes on
// (lower(initials) COLLATE "C"), which then hand over the first rows of a prefix
// search in order instead of every match being sorted.
static QString sortKey(const QString &column, TSRMValue field)
{
    if (field == svPYM || field == svWBM || field == svALL)
        return caseBlind(column) + QStringLiteral(" collate \"C\"");
    return column;
}

LookupStatement BuildLookupStatement(const TQueryOption &o, const LookupSettings &s, const QString &text,
                                     LookupKind kind)
{
    LookupStatement st;
    // The columns are compared through lower(), so the text has to be lowered too.
    const QString x = text.toLower();
    const bool digits = allDigits(x);
    const QString B = o.InputFieldBM;
    const QString C = o.SearchField(s.InputFieldIndex);
    // Digits typed into a name or initials search are probably a code, so the code column is
    // searched and sorted first as well. When the search column already is the code, a second
    // condition would only repeat it.
    const bool alsoCode = digits && B != C;

    const QString esc = EscapeLikeText(x);
    switch (s.PPFX) {
    case pvXHPP:
        st.pattern = esc + QLatin1Char('%');
        break;
    case pvQHPP:
        st.pattern = QLatin1Char('%') + esc + QLatin1Char('%');
        break;
    case pvWQPP:
        st.pattern = WholeMatchPattern(esc);
        break;
    }

    QString sql =
        QStringLiteral("select ") + o.SelectColumns().join(QLatin1Char(',')) + QStringLiteral(" from ") + o.TableName;
    // Parameters are appended in the order their "?" appear in the text: search, filter, then
    // position. Typing 12 in a "contains" popup by name binds %12% for the name, %12% for the
    // code, then the filter's values, then plain 12 for strpos.
    const QString like = QStringLiteral(" like ?");
    if (s.InputFieldIndex == svALL) {
        sql += QStringLiteral(" where (") + caseBlind(B) + like + QStringLiteral(" or ") + caseBlind(o.InputFieldPYM) +
               like + QStringLiteral(" or ") + caseBlind(o.InputFieldWBM) + like + QLatin1Char(')');
        st.params << st.pattern << st.pattern << st.pattern;
    } else {
        sql += QStringLiteral(" where (") + caseBlind(C) + like;
        st.params << st.pattern;
        if (alsoCode) {
            sql += QStringLiteral(" or ") + caseBlind(B) + like;
            st.params << st.pattern;
        }
        sql += QLatin1Char(')');
    }

    // The parentheses keep an "or" inside the filter from widening the search. A blank filter
    // drops its parameters as well, as no "?" would take them.
    if (!o.FilterStr.trimmed().isEmpty()) {
        sql += QStringLiteral(" and (") + o.FilterStr + QLatin1Char(')');
        st.params += o.FilterParams;
    }

    QStringList order;
    if (!s.OrderField.isEmpty())
        order << s.OrderField;
    if (alsoCode)
        order << B;
    // Rows where the text occurs earlier come first.
    if (kind == LookupKind::Popup && s.PPFX == pvQHPP && st.pattern != QLatin1String("%%")) {
        // For b, "bc" yields 1 and sorts before "ab" with 2. The unescaped text is bound because
        // strpos takes no wildcards. Empty text, whose pattern is "%%", has no position to rank
        // by.
        order << QStringLiteral("strpos(") + caseBlind(C) + QStringLiteral(", ?)");
        st.params << x;
    }
    order << sortKey(C, s.InputFieldIndex);
    if (!s.OrderField1.isEmpty())
        order << s.OrderField1 + QStringLiteral(" desc");
    sql += QStringLiteral(" order by ") + order.join(QLatin1Char(','));

    if (s.DataBaseType != dvOther)
        sql += QStringLiteral(" limit ") + QString::number(o.RecordNumber);
    st.sql = sql;
    return st;
}

namespace {

// A result value typed as the Qt driver would type it.
QVariant resultValue(const PGresult *res, int row, int col)
{
    // A NULL keeps a typed but null QVariant, which LookupValueText turns into empty text.
    if (PQgetisnull(res, row, col))
        return QVariant(QMetaType(QMetaType::QString));
    const QString text = QString::fromUtf8(PQgetvalue(res, row, col), PQgetlength(res, row, col));
    switch (PQftype(res, col)) {
    case 16: // bool
        return text == QLatin1String("t");
    case 20: // int8
        return text.toLongLong();
    case 21: // int2
    case 23: // int4
        return text.toInt();
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return text.toDouble();
    default:
        return text;
    }
}

// One round trip with the values as true statement parameters: the list is
// refilled on every keystroke, so it should cost no more than the SELECT itself.
LookupRows runDirect(PGconn *conn, const LookupStatement &statement)
{
    // PQexecParams expects $1, $2 and so on, while statements are written with "?".
    const QByteArray sql = NumberedPlaceholders(statement.sql);
    // The list owns the bytes that the pointers refer to, so it must outlive the PQexecParams
    // call. Growing it moves the QByteArray objects but not their heap data, so earlier pointers
    // stay valid.
    QList<QByteArray> values;
    QList<const char *> pointers;
    for (const QVariant &v : statement.params) {
        const QString text = v.toString();
        values << text.toUtf8();
        // An empty text is NULL, as everywhere in the data layer.
        pointers << (v.isNull() || text.isEmpty() ? nullptr : values.last().constData());
    }
    // The null type list lets the server infer parameter types; the final 0 asks for results as
    // text, which resultValue parses.
    PGresult *res =
        PQexecParams(conn, sql.constData(), int(pointers.size()), nullptr, pointers.constData(), nullptr, nullptr, 0);
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        // The message belongs to the result and must be copied before PQclear. It is empty when
        // libpq could return no result at all, and the connection's own message is used then.
        const QString msg = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        PQclear(res);
        throw DbError(msg.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : msg);
    }
    LookupRows r;
    const int cols = PQnfields(res);
    for (int c = 0; c < cols; ++c)
        r.columns << QString::fromUtf8(PQfname(res, c));
    const int rows = PQntuples(res);
    r.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QVariantList row;
        row.reserve(cols);
        for (int c = 0; c < cols; ++c)
            row << resultValue(res, i, c);
        r.rows << row;
    }
    PQclear(res);
    return r;
}

} // namespace

LookupRows RunLookupStatement(const QString &connectionName, const LookupStatement &statement)
{
    SqlSession session(connectionName);
    PGconn *conn = PgConnectionOf(session.database());
    if (conn && !session.InTransaction())
        return runDirect(conn, statement);
    // Inside a screen's open transaction a failing look-up must not abort it: the runner's savepoint.
    QSqlQuery q = session.exec(statement.sql, statement.params);
    LookupRows r;
    // Column names are taken before the first row is fetched, so an empty result still has them.
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.columns << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        r.rows << row;
    }
    return r;
}

QString LookupValueText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    // Fifteen significant digits hide binary rounding: 0.30000000000000004 reads as 0.3, and 12.50
    // as 12.5.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

void AddLookupColumn(QStringList &list, const char *name, const QString &title, int width, bool shown)
{
    // These four entries must keep the order in which the TQueryOption getters read them, and
    // FieldVisible compares with exactly this "是".
    list << QLatin1String(name) << title << QString::number(width)
         << (shown ? QStringLiteral("是") : QStringLiteral("否"));
}

QStringList LookupColumns(std::span<const LookupColumnDef> columns)
{
    QStringList list;
    for (const LookupColumnDef &c : columns)
        AddLookupColumn(list, c.name, QString::fromUtf8(c.title), c.width, c.shown);
    return list;
}

TQueryOption LookupOption(const QString &table, const QStringList &fields, const QString &bm, const QString &mc)
{
    TQueryOption o;
    o.TableName = table;
    o.FieldList = fields;
    // SelectColumns loops up to this number, so it has to match the list: 24 entries make 6
    // columns, and an incomplete last group is dropped.
    o.FieldNumber = int(fields.size() / 4);
    o.InputFieldBM = bm;
    o.InputFieldMC = mc;
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    return o;
}

TQueryOption EmployeeLookupOption()
{
    QStringList f;
    AddLookupColumn(f, "ZWXM00", QStringLiteral("姓名"), 80, true);
    AddLookupColumn(f, "XKH000", QStringLiteral("胸卡号"), 80, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 70, true);
    // Hidden columns are still selected, so the number and department are in each result row at
    // positions 4 and 5.
    AddLookupColumn(f, "YGBH00", QStringLiteral("编号"), 50, false);
    AddLookupColumn(f, "BMBH00", QStringLiteral("部门"), 50, false);
    return LookupOption(QStringLiteral("BM_YGBM00"), f, QStringLiteral("XKH000"), QStringLiteral("ZWXM00"));
}
