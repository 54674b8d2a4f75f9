/*
 * Builds the catalogue list's statement, checks the rows edited in the grid and writes them back,
 * and answers the stock questions asked about one drug by its key. A YkQuery carries the rows:
 * DrugListStatement gives its SQL and parameters, CheckDrugRows returns the first problem it
 * finds, and SaveDrugRows writes the inserted and changed rows within a transaction the caller has
 * opened. Each listed row brings its xmin as ROWVER, and an update matches on that value, so a row
 * altered by someone else meanwhile is refused. After a save the new versions go back into the
 * list, ready for the next edit. The functions at the end each run one or two statements for
 * stopping, deleting, re-enabling or counting.
 */
#include "catalogue/druglist.h"
#include "catalogue/storemembership.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

// A class code typed into LIKE as a prefix: its own wildcards match only themselves.
QString likePrefix(const QString &code)
{
    QString t = code.trimmed();
    // The backslash must be doubled first: done later, it would also double the ones put before %
    // and _. For example "1_2" becomes "1\_2%", which matches codes starting with a literal "1_2".
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // An empty code leaves just "%", so a filter left open accepts every row whose column is not
    // null; a null class never matches LIKE.
    return t + QLatin1Char('%');
}

// The conditions on the drug rows A that the list and its count share.
QString classConditions(const DrugListFilter &f, QVariantList &params)
{
    // These four values follow the order of the question marks in the returned text. Callers that
    // add conditions must append both text and value after them.
    params << likePrefix(f.category) << likePrefix(f.pharmacology) << likePrefix(f.dosageForm) << f.store;
    return QStringLiteral(" and A.LBBH00 like ? and A.YLBH00 like ? and A.JXBH00 like ? and A.YKBMBH=?") +
           (f.stopped ? QStringLiteral(" and A.TZRQ00 IS NOT NULL") : QStringLiteral(" and A.TZRQ00 IS NULL"));
}

// The columns of BM_YD0000 the catalogue grid writes, in the order of the insert. The
// initials are not among them: the grid only shows them (drawn on the workstation as a
// name is typed), and the database draws them for a new or renamed drug from the word
// tables as they are when the row is written; initials typed elsewhere stay.
const QStringList WrittenColumns = {
    "YPNM00", "YKBMBH", "YPBM00", "YPMC00", "YPTYM0", "YPGG00", "BZGG00", "LBBH00", "YLBH00", "JXBH00",
    "SCCJBH", "JLDW00", "KCDW00", "K2J000", "MZFYDW", "M2J000", "ZYFYDW", "Z2J000", "MZKFDW", "ZJJLDW",
    "ZJJL2J", "K2ZJJL", "F2J000", "YYDW00", "YYZHL0", "GJJ000", "LSJ000", "PFJ000", "ZBJ000", "GJPJDJ",
    "GJZJE0", "GJZSL0", "YPJCL0", "KCSX00", "KCXX00", "ZDXL00", "PDXH00", "CFWZ00", "QZFS00", "MZQZFS",
    "GWYPFL", "YPXZ00", "YPCZFL", "SFZBYP", "SFKYYY", "SFJCYY", "SFPSYY", "SFXY00", "SFOTC0", "DXSYBZ",
    "ZJBZ00", "NSBL00", "NDJCTS", "JKBH00", "YPPZBH", "TPWJMC", "YPMLBZ", "BZ0000"};

// Number columns the user types into; a text that is no number stops the save.
const QList<QPair<QString, QString>> TypedNumbers = {
    {"K2J000", "K/J转换率"},  {"Z2J000", "Z/J转换率"}, {"M2J000", "M/J转换率"},    {"F2J000", "F/J转换率"},
    {"YPJCL0", "加成率"},     {"GJJ000", "购进价"},    {"PFJ000", "批发价"},       {"LSJ000", "零售价"},
    {"ZBJ000", "中标价"},     {"KCSX00", "库存上限"},  {"KCXX00", "库存下限"},     {"ZDXL00", "最大限量"},
    {"YYZHL0", "用药转换率"}, {"NSBL00", "浓缩比率"},  {"K2ZJJL", "K/ZJJL转换率"}, {"ZJJL2J", "ZJJL/J转换率"}};

// An empty number column reads as a null value whose text is "0".
bool blank(const YkQuery &q, int row, const QString &field)
{
    const QVariant v = q.Value(row, field);
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A text of spaces counts as blank too and gives way to the default.
QVariant orDefault(const YkQuery &q, int row, const QString &field, const QVariant &def)
{
    return blank(q, row, field) ? def : q.Value(row, field);
}

// The value as it goes to the database, with defaults for columns that may be left blank in the
// grid. Insert and update both use it, so a default added here applies to both; updateRow has two
// more of its own.
QVariant columnValue(const YkQuery &q, int row, const QString &c)
{
    // A blank unit here takes over the row's dose unit, JLDW00, which requiredProblem insists on.
    if (c == QLatin1String("MZKFDW"))
        return orDefault(q, row, c, q.Value(row, QStringLiteral("JLDW00")));
    // F2J000 is not among the required fields: blank passes the check and is stored as 1, a factor
    // that changes nothing.
    if (c == QLatin1String("F2J000"))
        return orDefault(q, row, c, 1);
    if (c == QLatin1String("YPCZFL") || c == QLatin1String("GWYPFL"))
        return orDefault(q, row, c, QStringLiteral("0"));
    return q.Value(row, c);
}

std::optional<DrugRowProblem> requiredProblem(const YkQuery &q, int row, const DrugRowRules &rules)
{
    QList<QPair<QString, QString>> required = {
        {"YPBM00", "药品编码不能为空!"},  {"YPMC00", "药品名称不能为空!"},     {"KCDW00", "库存单位不能为空!"},
        {"JLDW00", "剂量单位不能为空!"},  {"ZYFYDW", "住院发药单位不能为空!"}, {"MZFYDW", "门诊发药单位不能为空!"},
        {"K2J000", "K/J转换率不能为空!"}, {"Z2J000", "Z/J转换率不能为空!"},    {"M2J000", "M/J转换率不能为空!"}};
    for (const auto &[field, message] : required)
        if (blank(q, row, field))
            return DrugRowProblem{row, field, message};
    for (const auto &[field, label] : TypedNumbers) {
        double v = 0;
        // Blank passes here; whether a field may be blank is settled by the required lists before
        // and after this loop.
        if (!blank(q, row, field) && !ParseDecimal(q.Value(row, field).toString(), v))
            return DrugRowProblem{row, field, QStringLiteral("输入的") + label + QStringLiteral("无效!")};
    }
    // Every stock figure is divided by the factors: zero is refused like a negative one.
    for (const QString &field :
         {QStringLiteral("K2J000"), QStringLiteral("Z2J000"), QStringLiteral("M2J000"), QStringLiteral("F2J000")})
        if (!blank(q, row, field) && q.Value(row, field).toString().toDouble() <= 0)
            return DrugRowProblem{row, field, field.left(1) + QStringLiteral("/J转换率不能为负数或零!")};
    QList<QPair<QString, QString>> more = {{"YPJCL0", "药品加成率不能为空!"}, {"LSJ000", "零售价不能为空!"}};
    // Without this rule a blank purchase price is accepted, though a negative one is still refused
    // below.
    if (rules.purchasePriceRequired)
        more << qMakePair(QStringLiteral("GJJ000"), QStringLiteral("购进价不能为空!"));
    more << qMakePair(QStringLiteral("PDXH00"), QStringLiteral("盘点序号不能为空!"))
         << qMakePair(QStringLiteral("SFKYYY"), QStringLiteral("是否科研用药不能为空!"))
         << qMakePair(QStringLiteral("SFZBYP"), QStringLiteral("是否招标药品不能为空!"))
         << qMakePair(QStringLiteral("LBBH00"), QStringLiteral("药品类别不能为空!"))
         << qMakePair(QStringLiteral("YLBH00"), QStringLiteral("药理不能为空!"))
         << qMakePair(QStringLiteral("JXBH00"), QStringLiteral("剂型不能为空!"));
    for (const auto &[field, message] : more)
        if (blank(q, row, field))
            return DrugRowProblem{row, field, message};
    // Unlike the factors, a price of zero is allowed. Blank prices are skipped, which matters for
    // PFJ000 and ZBJ000, as no list requires them.
    const QList<QPair<QString, QString>> prices = {{"LSJ000", "零售价不能为负数!"},
                                                   {"PFJ000", "批发价不能为负数!"},
                                                   {"GJJ000", "购进价不能为负数!"},
                                                   {"ZBJ000", "中标价不能为负数!"}};
    for (const auto &[field, message] : prices)
        if (!blank(q, row, field) && q.Value(row, field).toString().toDouble() < 0)
            return DrugRowProblem{row, field, message};
    // Folder and file name are joined as they stand, so pictureFolder has to end with a separator.
    // An empty folder setting switches the check off.
    if (!rules.pictureFolder.isEmpty() && !blank(q, row, QStringLiteral("TPWJMC")) &&
        !QFileInfo::exists(rules.pictureFolder + q.Value(row, QStringLiteral("TPWJMC")).toString()))
        return DrugRowProblem{row, QStringLiteral("TPWJMC"),
                              q.Value(row, QStringLiteral("YPMC00")).toString() + QStringLiteral("的图片不存在!")};
    return std::nullopt;
}

// Replaces the drug's insurance pharmacology links by deleting them all and inserting those in
// YBYLID. An empty YBYLID therefore leaves the drug with none.
void writePharmacology(const YkQuery &q, int row)
{
    // The list statement delivers YBYLXG as '0', so rows whose links were not marked as changed
    // keep what is stored.
    if (q.Value(row, QStringLiteral("YBYLXG")).toString() != QLatin1String("1"))
        return;
    const QVariant key = q.Value(row, QStringLiteral("YPNM00"));
    His().exec(QStringLiteral("delete from BM_YDYBYL where YPNM00=?"), {key});
    // Empty parts are dropped: "3,,7" gives the two ids 3 and 7.
    const QStringList ids =
        q.Value(row, QStringLiteral("YBYLID")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        qint64 n = 0;
        // The old links are already deleted at this point; throwing leaves it to the surrounding
        // transaction to bring them back.
        if (!ParseWholeNumber(id, n))
            throw DbError(QStringLiteral("医保药理\"") + id + QStringLiteral("\"无效!"));
        His().exec(QStringLiteral("Insert into BM_YDYBYL(YPNM00,YLID00) values (?,?)"), {key, n});
    }
}

// Placeholders for n values: 3 gives "?,?,?".
QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// The row's version and the initials the database gave it, shown in place of those the
// grid drew.
struct WrittenRow {
    // The xmin of the written row as text; empty means that the statement returned no row.
    QString version;
    QVariant py;
    QVariant wb;
};

// Reads by position, so the returning clauses of insertRow and updateRow must both keep the order
// xmin, PYSM00, WBSM00.
WrittenRow written(QSqlQuery &r)
{
    if (!r.next())
        return {};
    return {r.value(0).toString(), r.value(1), r.value(2)};
}

// WrittenColumns supplies the column names, the number of placeholders and the order of the
// values, so a new column is added there alone. YPNM00 is one of them, hence a new row must hold
// its key before the save. YZYYP0 stands outside the list because the database draws it from a
// sequence.
WrittenRow insertRow(const YkQuery &q, int row)
{
    QVariantList params;
    for (const QString &c : WrittenColumns)
        params << columnValue(q, row, c);
    QSqlQuery r =
        His().exec(QStringLiteral("insert into BM_YD0000 (") + WrittenColumns.join(QLatin1Char(',')) +
                       QStringLiteral(",YZYYP0) values (") + marks(WrittenColumns.size()) +
                       QStringLiteral(",nextval('SQ_BM_YD0000_YPNM00')) returning xmin::text, PYSM00, WBSM00"),
                   params);
    return written(r);
}

// Writes the row only if it still has the version the list read. PostgreSQL gives an updated row
// the xmin of the updating transaction, so a change by another user makes the condition fail
// without any lock being held while the grid is open.
WrittenRow updateRow(const YkQuery &q, int row)
{
    QStringList sets;
    QVariantList params;
    for (const QString &c : WrittenColumns) {
        // The key identifies the row in the where clause and is not itself rewritten.
        if (c == QLatin1String("YPNM00"))
            continue;
        sets << c + QStringLiteral("=?");
        if (c == QLatin1String("YYDW00"))
            params << orDefault(q, row, c, q.Value(row, QStringLiteral("JLDW00")));
        else if (c == QLatin1String("YYZHL0"))
            params << orDefault(q, row, c, 1);
        else
            params << columnValue(q, row, c);
    }
    const QVariant key = q.Value(row, QStringLiteral("YPNM00"));
    // These two fill the where clause and must come after all values of the set list.
    params << key << q.Value(row, QStringLiteral("ROWVER"));
    QSqlQuery r =
        His().exec(QStringLiteral("update BM_YD0000 set ") + sets.join(QLatin1Char(',')) +
                       QStringLiteral(" where YPNM00=? and xmin::text=? returning xmin::text, PYSM00, WBSM00"),
                   params);
    WrittenRow w = written(r);
    // No returned row means the version or the key no longer matches: the drug was changed or
    // deleted after it was read. The exception stops the whole save.
    if (w.version.isEmpty())
        throw StateConflictError(QStringLiteral("药品\"") + q.Value(row, QStringLiteral("YPMC00")).toString() +
                                 QStringLiteral("\"已被其他操作员修改或删除,请刷新后重新修改!"));
    return w;
}

// The mapping of a changed row: its own row when it has one; a first row only when the
// user chose an item for the drug.
void writeMapping(const YkQuery &q, int row, const DrugSaveContext &c)
{
    // The order serves both statements below: it is that of the set list in the update and of the
    // last seven columns in the insert.
    const QVariantList values = {q.Value(row, QStringLiteral("YBXMBH")), q.Value(row, QStringLiteral("YBZYFP")),
                                 q.Value(row, QStringLiteral("YBMZFP")), q.Value(row, QStringLiteral("SFYBXM")),
                                 q.Value(row, QStringLiteral("YBLB00")), q.Value(row, QStringLiteral("ZFBL00")),
                                 q.Value(row, QStringLiteral("YBBRLB"))};
    // SFXMID comes from the left-joined mapping, so it is blank when the list found no mapping row
    // for the drug.
    if (!blank(q, row, QStringLiteral("SFXMID"))) {
        QVariantList params = values;
        params << q.Value(row, QStringLiteral("SFXMID")) << q.Value(row, QStringLiteral("SFYP00"))
               << q.Value(row, QStringLiteral("YBZXLB")) << q.Value(row, QStringLiteral("FBBH00"));
        QSqlQuery r = His().exec(QStringLiteral("update BM_YBSFDY set YBXMBH=?,YBZYFP=?,YBMZFP=?,SFYBXM=?,YBLB00=?,"
                                                "ZFBL00=?,YBBRLB=? where SFXMID=? and SFYP00=? and YBZXLB=? and "
                                                "FBBH00=?"),
                                 params);
        // The mapping has no version column to compare; only a row that has vanished, or whose key
        // values changed, is noticed here.
        if (r.numRowsAffected() != 1)
            throw StateConflictError(QStringLiteral("医保对应已被其他操作员修改或删除,请刷新后重新修改!"));
        return;
    }
    // Without a chosen item there is nothing to map, and without a centre the new row would lack
    // part of its key.
    if (blank(q, row, QStringLiteral("YBXMBH")) || c.centre.isEmpty())
        return;
    QVariantList params = {q.Value(row, QStringLiteral("YPNM00")), c.centre, c.patientClass};
    params << values;
    His().exec(QStringLiteral("insert into BM_YBSFDY (SFXMID,SFYP00,YBZXLB,FBBH00,YBXMBH,YBZYFP,YBMZFP,SFYBXM,"
                              "YBLB00,ZFBL00,YBBRLB) values (?,'Y',?,?,?,?,?,?,?,?,?)"),
               params);
}

} // namespace

// Fills sql with the pieces of the statement and params with the values for its question marks.
// The inner select C picks the drugs and joins their class names; the outer join adds the
// insurance mapping from B. Both outputs are replaced, so nothing the caller left in them
// survives.
void DrugListStatement(const DrugListFilter &f, QStringList &sql, QVariantList &params)
{
    params.clear();
    // Drug values are gathered apart from the mapping values, because the two groups are built
    // interleaved but must be bound one after the other.
    QVariantList drugParams;
    QString drugWhere = classConditions(f, drugParams);
    if (f.byImportDate) {
        // Both ends of the period are included.
        drugWhere += QStringLiteral(" and A.YPDRRQ>=? and A.YPDRRQ<=?");
        drugParams << f.from << f.to;
    }
    if (!f.secondaryClass.isEmpty()) {
        // B here is BM_CJYLBM inside the drug select. It is left-joined, but this condition drops
        // drugs without a secondary class, since null never matches LIKE.
        drugWhere += QStringLiteral(" and B.CJYLBH LIKE ?");
        drugParams << likePrefix(f.secondaryClass);
    }
    // These conditions sit inside the joined select and narrow the mapping rows, not the drugs: a
    // drug whose mapping does not meet them stays in the list with empty mapping columns.
    QString mapWhere = QStringLiteral(" where FBBH00=? and YBZXLB=? and SFYBXM like ? AND TZBZ00 like ?");
    params << f.patientClass << f.centre << f.insuredPattern << f.stopPattern;
    if (!f.secondaryClass.isEmpty()) {
        mapWhere += QStringLiteral(" and CJYLBH LIKE ?");
        params << likePrefix(f.secondaryClass);
    }
    if (f.unmappedOnly)
        mapWhere += QStringLiteral(" and YBXMBH is null");
    // The drug select stands before the mapping select in the statement, so its values go first.
    params = drugParams + params;
    // Class names, insurance classes and pathway classes are joined set-wise: called per
    // row, the database's functions for them cost more than the list itself.
    sql = QStringList{
        QStringLiteral("select C.*,B.FBBH00,B.SFXMID,B.SFYP00,B.YBZXLB,B.YBXMBH,B.XMMC00,B.YBBRLB,B.YBZYFP,B.ZYFPMC,"
                       "B.YBMZFP,B.MZFPMC,B.ZFBL00,B.YBLB00,B.YBLB,B.SFYBXM,B.SFXM00,B.TZBZ00,B.YBPYSM,B.YBWBSM,"),
        QStringLiteral("'0' YBYLXG"),
        QStringLiteral("from (select A.*,A.xmin::text ROWVER,LB.LBMC00 L_YPLB,YL.YLMC00 L_YPYL,JX.JXMC00 L_YPJX,"),
        QStringLiteral("substr(P.IDS,1,100) YBYLID,substr(P.NAMES,1,120) YBYLMC,substr(L.NAMES,1,120) LJYPFL"),
        QStringLiteral(" from bm_yd0000 A left join BM_CJYLBM B on A.CYLLSH=B.LSH000"),
        QStringLiteral(" left join BM_YPLB00 LB on LB.LBBH00=A.LBBH00"),
        QStringLiteral(" left join BM_YPYL00 YL on YL.LBBH00=A.LBBH00 and YL.YLBH00=A.YLBH00"),
        QStringLiteral(" left join BM_YPJX00 JX on JX.LBBH00=A.LBBH00 and JX.JXBH00=A.JXBH00"),
        QStringLiteral(" left join (select y.YPNM00,string_agg(y.YLID00::text,',' order by y.YLID00) IDS,"
                       "string_agg(z.YLMC00,'/' order by y.YLID00) NAMES from BM_YDYBYL y"
                       " left join BM_YBYLZD z on z.YLID00=y.YLID00 group by y.YPNM00) P on P.YPNM00=A.YPNM00"),
        QStringLiteral(" left join (select m.YPNM00,string_agg(distinct f.FLMC00,'/') NAMES from LJ_YPFLMX m"
                       " join LJ_YPFL00 f on f.FLID00=m.FLID00 and coalesce(f.SFYP00,'Y')='Y'"
                       " group by m.YPNM00) L on L.YPNM00=A.YPNM00"),
        QStringLiteral(" where 1=1") + drugWhere + QStringLiteral(") C"),
        QStringLiteral("left join (select FBBH00,SFXMID,SFYP00,YBZXLB,YBXMBH,XMMC00,YBBRLB,YBZYFP,ZYFPMC,YBMZFP,"
                       "MZFPMC,ZFBL00,YBLB00,TZBZ00,YBPYSM,YBWBSM,SFYBXM,"),
        QStringLiteral("CASE YBLB00 WHEN '4' THEN '甲类药品' WHEN '5' THEN '乙类药品' WHEN '6' THEN '民族药品'"
                       " WHEN '7' THEN '非医保药品' WHEN '8' THEN '医保药品' END YBLB,"),
        QStringLiteral("CASE SFYBXM WHEN 'Y' THEN '医保项目' WHEN 'N' THEN '非医保项目' END SFXM00"),
        QStringLiteral(" from VW_BM_YBSFDYYPMCFP") + mapWhere + QStringLiteral(") B on C.YPNM00=B.SFXMID"),
        QStringLiteral(" order by C.YPBM00")};
}

// Counts by store, classes and stopped state only. The import period, the secondary class and the
// mapping filters do not enter, so the figure can differ from the number of rows listed.
qint64 CountDrugs(const DrugListFilter &f)
{
    QVariantList params;
    const QString where = classConditions(f, params);
    QSqlQuery q = His().exec(QStringLiteral("select count(1) count0 from bm_yd0000 A where 1=1") + where, params);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Returns the first problem, or nullopt when the rows may be saved; it writes nothing. Every row
// passes the field checks, including unchanged ones, before the codes are compared, so the
// duplicate search works on a complete set of non-blank codes.
std::optional<DrugRowProblem> CheckDrugRows(const YkQuery &list, const DrugRowRules &rules)
{
    QStringList codes;
    for (int row = 0; row < list.RecordCount(); ++row) {
        if (auto problem = requiredProblem(list, row, rules))
            return problem;
        // Codes are compared trimmed, so "A1" and "A1 " count as the same.
        codes << list.Value(row, QStringLiteral("YPBM00")).toString().trimmed();
    }
    for (int row = 0; row < codes.size(); ++row) {
        const QString message = QStringLiteral("编码\"") + codes.at(row) + QStringLiteral("\"重复!");
        // indexOf finds the first occurrence, so the later row is reported: with A1, B2, A1 the
        // third row finds index 0 instead of 2.
        if (codes.indexOf(codes.at(row)) != row)
            return DrugRowProblem{row, QStringLiteral("YPBM00"), message};
        // The list holds one store's drugs of one category; a code is unique in the whole catalogue.
        if (list.State(row) == YkQuery::Unchanged)
            continue;
        // The row's own key is excluded, otherwise a changed drug would clash with itself. The
        // query sees stored codes, so a code that another row gives up in the same save still
        // counts as taken.
        QSqlQuery q = His().exec(QStringLiteral("SELECT 'X' FROM BM_YD0000 WHERE YPBM00=? AND YPNM00<>?"),
                                 {codes.at(row), list.Value(row, QStringLiteral("YPNM00"))});
        if (q.next())
            return DrugRowProblem{row, QStringLiteral("YPBM00"), message};
    }
    return std::nullopt;
}

// Writes the inserted and changed rows of the list. It expects CheckDrugRows to have passed, as it
// does not repeat those checks. Any failure leaves by exception, and undoing the rows already
// written is up to the caller's transaction.
void SaveDrugRows(YkQuery &list, const DrugSaveContext &context)
{
    RequireTransaction(His());
    // New versions are held back until every statement has succeeded. If one throws, the list
    // keeps its old versions and row states, which fit the database again after a rollback.
    QList<QPair<int, WrittenRow>> versions;
    QList<int> added;
    for (int row = 0; row < list.RecordCount(); ++row) {
        const YkQuery::RowState state = list.State(row);
        if (state == YkQuery::Unchanged)
            continue;
        writePharmacology(list, row);
        if (state == YkQuery::Inserted) {
            versions << qMakePair(row, insertRow(list, row));
            // Only keys collected here receive a store row, and only when the context asks for it.
            if (context.storeRows)
                added << list.Value(row, QStringLiteral("YPNM00")).toInt();
            continue;
        }
        versions << qMakePair(row, updateRow(list, row));
        if (context.mapping)
            writeMapping(list, row, context);
    }
    // Runs after the loop, when all the new drugs are in the catalogue.
    GiveDrugsTheirStoreRow(added);
    for (const auto &[row, w] : versions) {
        // Without the new version the next edit of this row would be refused as a conflict with
        // the user's own save.
        list.SetValue(row, QStringLiteral("ROWVER"), w.version);
        list.SetValue(row, QStringLiteral("PYSM00"), w.py);
        list.SetValue(row, QStringLiteral("WBSM00"), w.wb);
        // Clears the change mark, so a later save does not delete and rewrite the pharmacology
        // links again.
        list.SetValue(row, QStringLiteral("YBYLXG"), QStringLiteral("0"));
    }
    // Comes last, so the values set above are part of what the list takes as saved.
    list.CommitUpdates();
}

// StockHeldCondition supplies bare SQL text; the key is the only bound value, so that text must
// not contain a question mark.
int CountStoresWithStock(qint64 key, bool tinyIsNone)
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT COUNT(1) COUNT0 FROM YK_YPKCXX WHERE YPNM00=? AND ") +
                                 StockHeldCondition(tinyIsNone),
                             {key});
    return q.next() ? q.value(0).toInt() : 0;
}

// With several stores the one with the lowest number is named; an empty string means none was
// found.
QString StoreHoldingDrug(qint64 key)
{
    QSqlQuery q = His().exec(QStringLiteral("select M.BMMC00 from VW_YK_YPKCXX X,BM_BMBM00 M"
                                            " where X.YKBMBH=M.BMBH00 and X.YPNM00=? order by M.BMBH00"),
                             {key});
    return q.next() ? q.value(0).toString() : QString();
}

// Adds up SJKCSL over all pharmacy rows of the drug. Because of the group by, a drug without rows
// returns no record at all, which becomes 0.
double PharmacyStock(qint64 key)
{
    QSqlQuery q = His().exec(QStringLiteral("select sum(SJKCSL) from YF_YPKCXX where YPNM00=? group by YPNM00"), {key});
    return q.next() ? q.value(0).toDouble() : 0;
}

// Counts store rows whatever quantity they hold, so a row with zero stock counts too.
int CountStoreRows(qint64 key)
{
    QSqlQuery q = His().exec(QStringLiteral("select COUNT(1) COUNT0 from YK_YPKCXX X where X.YPNM00=?"), {key});
    return q.next() ? q.value(0).toInt() : 0;
}

// The decision lies in the database function; a null answer becomes an empty string.
QString DrugHeldBy(qint64 key)
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT YK_DRUG_HELD_BY(?, true)"), {key});
    return q.next() ? q.value(0).toString() : QString();
}

// Stopping is just a date in TZRQ00: the list treats any non-null value as stopped. The day comes
// from the database clock as text such as 20240131, and stopping again overwrites the earlier day.
void StopDrug(qint64 key)
{
    His().exec(QStringLiteral("update BM_YD0000 set TZRQ00=TO_CHAR(LOCALTIMESTAMP,'YYYYMMDD') where YPNM00=?"), {key});
}

// A key that matches no row passes silently, as the number of deleted rows is not looked at.
void DeleteDrug(qint64 key)
{
    His().exec(QStringLiteral("delete from BM_YD0000 where YPNM00=?"), {key});
}

// Clears the stop date and, if asked, gives the drug a store row copied from its catalogue row,
// with the six quantity and amount columns at zero. The insert does not look for an existing row,
// so the caller has to decide storeRow beforehand. The two statements belong in one transaction if
// they are to succeed or fail together.
void ReenableDrug(qint64 key, bool storeRow)
{
    His().exec(QStringLiteral("update BM_YD0000 set TZRQ00=null where YPNM00=?"), {key});
    if (storeRow)
        His().exec(QStringLiteral("INSERT INTO YK_YPKCXX (YPNM00,YKBMBH,PDXH00,PFJ000,LSJ000,GJJ000,KCSX00,"
                                  "KCXX00,KCSL00,KCJE00,KCGJJE,ZYJCSL,ZYJCJE,ZYGJJE) "
                                  "(SELECT YPNM00,YKBMBH,PDXH00,PFJ000,LSJ000,GJJ000,KCSX00,KCXX00,0,0,0,0,0,0"
                                  " FROM BM_YD0000 WHERE YPNM00=?)"),
                   {key});
}

// Touches the drug's rows in every pharmacy and also resets their PDXH00 to '0', so the former
// values are lost.
void MarkPharmacyRowsStopped(qint64 key)
{
    His().exec(QStringLiteral("UPDATE YF_YPKCXX SET ZTBZ00='1',PDXH00='0' WHERE YPNM00=?"), {key});
}

// The work is done by a stored procedure; a list already loaded does not show its effects until it
// is read again.
void SynchroniseCatalogue()
{
    His().exec(QStringLiteral("CALL SP_YK_GFYYDTB()"));
}
