/*
 * Checks, stores, confirms and deletes price change sheets, and reads workbooks of new prices. A
 * sheet is a head in YK_YPTJ00 and lines in YK_YPTJMX, tied by YPTJPC. SFQR00 carries the state: a
 * head is open at N, a line is unchosen at N, chosen at T and confirmed at Y, and the edits here
 * leave Y lines alone. SavePriceChange does not validate, so ReadCeilings and CheckPriceLines come
 * before it. Heavier work runs in database functions through runStep, and most writers insist on
 * the caller's transaction so that their steps succeed or fail together.
 */
#include "pricechange/pricechangesheet.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/transaction.h"
#include "platform/workbook.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace {

const QString RetailLabel = QStringLiteral("零售价|现价");
const QString StockLabel = QStringLiteral("实际库存");
// Upper bound for both the new retail price and the real stock; the value itself is still
// accepted.
constexpr double Largest = 999999999;

// Position counts: readPriceRows compares these by column index and then takes the code from cell
// 0, the name from 1 and the price from 4.
const QStringList ImportHeadings{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("规格"),
                                 QStringLiteral("单位"), QStringLiteral("新单价")};

// A missing value is bound as a NULL of type double, so the database can tell an empty entry from
// a typed 0.
QVariant orNull(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

// These 15 values must keep the order of the SET list in the UPDATE and of the columns YPNM00 to
// ZFZGDJ in the INSERT of writeLines. The markers are positional, so a swap would put values in
// the wrong columns.
QVariantList lineValues(const PriceChangeLine &l)
{
    return {l.YPNM00, l.YPMC00, l.YPGG00, l.TJDW00, l.ZHL000,         l.ZMKC00, orNull(l.SJKC00), l.KL0000,
            l.YPFDJ0, l.XPFDJ0, l.GJPJDJ, l.YLSDJ0, orNull(l.XLSDJ0), l.BZ0000, l.ZFZGDJ};
}

// The head is locked before its lines, and only an open sheet of the store is changed.
void lockOpenHead(const QString &number, int store, SqlSession &db)
{
    // FOR UPDATE makes a second session wait here until the first one's transaction ends, so two
    // edits of a sheet cannot interleave. A missing sheet, one of another store and one no longer
    // open all end in the same error.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC=? AND YKBMBH=? FOR UPDATE"), {number, store});
    if (!q.next() || q.value(0).toString().trimmed() != QLatin1String("N"))
        throw StateConflictError(QStringLiteral("该调价单不存在！"));
}

// The drawn number is written back into the head, because the lines and the later steps are stored
// under it. Date and time come from the database's clock, not the workstation's.
void insertHead(PriceChangeHead &head, SqlSession &db)
{
    QSqlQuery n = db.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {QStringLiteral("YKYPTJDH")});
    head.YPTJPC = n.next() ? n.value(0).toString().trimmed() : QString();
    db.exec(QStringLiteral("INSERT INTO YK_YPTJ00 (YPTJPC,YKBMBH,CZYBH0,BZ0000,TJRQ00,TJSJ00,ZTYFJG,YYTJRQ,YYTJSJ)"
                           " VALUES (?,?,?,?,to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                           "to_char(LOCALTIMESTAMP,'HH24:MI:SS'),?,?,?)"),
            {head.YPTJPC, head.YKBMBH, head.CZYBH0, head.BZ0000.trimmed(), head.ZTYFJG, head.YYTJRQ, head.YYTJSJ});
}

void updateHead(const PriceChangeHead &head, SqlSession &db)
{
    lockOpenHead(head.YPTJPC, head.YKBMBH, db);
    // When the lines are not saved as chosen, a null is passed for ZTYFJG and COALESCE keeps the
    // stored value.
    db.exec(QStringLiteral("UPDATE YK_YPTJ00 SET BZ0000=?,YYTJRQ=?,YYTJSJ=?,ZTYFJG=COALESCE(?,ZTYFJG)"
                           " WHERE YPTJPC=? AND SFQR00='N'"),
            {head.BZ0000.trimmed(), head.YYTJRQ, head.YYTJSJ, head.chosenLines ? head.ZTYFJG : QString(), head.YPTJPC});
}

// The store's lines as typed: stored ones updated by key, new ones inserted, the
// rest of the store's open lines deleted.
void writeLines(const PriceChangeHead &head, const QList<PriceChangeLine> &lines, SqlSession &db)
{
    // The 0 keeps the list from being empty and protects nothing, as stored lines have keys above
    // 0. Lines with keys 12, 0 and 15 give 0,12,15, and the store's other open lines are deleted.
    QStringList kept{QStringLiteral("0")};
    for (const PriceChangeLine &l : lines)
        if (l.TJMXPC > 0)
            kept << QString::number(l.TJMXPC);
    // Runs before the inserts below, whose new keys are not in the list and would otherwise be
    // deleted again. The YXBMBH condition leaves other departments' lines alone, and a null flag
    // counts as open.
    db.exec(QStringLiteral("DELETE FROM YK_YPTJMX WHERE YPTJPC=? AND YXBMBH=? AND COALESCE(SFQR00,'N')<>'Y'"
                           " AND NOT (TJMXPC = ANY (string_to_array(?, ',')::bigint[]))"),
            {head.YPTJPC, head.YKBMBH, kept.join(QLatin1Char(','))});
    for (const PriceChangeLine &l : lines) {
        QVariantList v = lineValues(l);
        if (l.TJMXPC > 0) {
            // The two keys go last to match the WHERE clause, after the 15 values of the SET list.
            v << head.YPTJPC << l.TJMXPC;
            db.exec(QStringLiteral("UPDATE YK_YPTJMX SET YPNM00=?,YPMC00=?,YPGG00=?,TJDW00=?,ZHL000=?,ZMKC00=?,"
                                   "SJKC00=?,KL0000=?,YPFDJ0=?,XPFDJ0=?,GJPJDJ=?,YLSDJ0=?,XLSDJ0=?,BZ0000=?,"
                                   "ZFZGDJ=? WHERE YPTJPC=? AND TJMXPC=? AND COALESCE(SFQR00,'N')<>'Y'"),
                    v);
        } else {
            // The store is prepended first and the number second, so the number ends up in front,
            // as the column list wants.
            v.prepend(head.YKBMBH);
            v.prepend(head.YPTJPC);
            v << (head.chosenLines ? QStringLiteral("T") : QStringLiteral("N"));
            db.exec(QStringLiteral("INSERT INTO YK_YPTJMX (YPTJPC,YXBMBH,YPNM00,YPMC00,YPGG00,TJDW00,ZHL000,ZMKC00,"
                                   "SJKC00,KL0000,YPFDJ0,XPFDJ0,GJPJDJ,YLSDJ0,XLSDJ0,BZ0000,ZFZGDJ,SFQR00)"
                                   " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    v);
        }
    }
}

// Builds one marker for each parameter: SP_YK_YPTJ with three parameters becomes SELECT
// SP_YK_YPTJ(?,?,?). The name is spliced into the SQL, so it must be a constant of the program.
// The function's return value is not read.
void runStep(const QString &function, const QVariantList &params, SqlSession &db)
{
    QStringList marks;
    for (qsizetype i = 0; i < params.size(); ++i)
        marks << QStringLiteral("?");
    db.exec(QStringLiteral("SELECT %1(%2)").arg(function, marks.join(QLatin1Char(','))), params);
}

// Brings a cell to text whatever its kind, so a drug code typed as a number can be looked up like
// one typed as text. Kinds other than text, number and date give an empty string.
QString cellText(const WorkbookCell &c)
{
    switch (c.kind) {
    case WorkbookCell::Text:
        return c.text.trimmed();
    case WorkbookCell::Number:
        return DecimalText(c.number);
    case WorkbookCell::Date:
        return c.date.toString(QStringLiteral("yyyyMMdd"));
    default:
        return QString();
    }
}

} // namespace

std::optional<PriceLineFault> CheckPriceLines(const QList<PriceChangeLine> &lines, int lineLimit)
{
    for (int i = 0; i < lines.size(); ++i) {
        const PriceChangeLine &l = lines.at(i);
        const QString retail = QStringLiteral("XLSDJ0");
        // Must come first, because the checks below dereference the price.
        if (!l.XLSDJ0)
            return PriceLineFault{i, retail, RetailLabel + QStringLiteral("不能为空!")};
        if (*l.XLSDJ0 > Largest || *l.XLSDJ0 <= 0)
            return PriceLineFault{i, retail, RetailLabel + QStringLiteral("为无效数据!")};
        // A ceiling of 0 means none. With a ceiling of 12.5, a price of 12.5 passes and 12.6 is
        // refused.
        if (l.ZFZGDJ > 0 && *l.XLSDJ0 > l.ZFZGDJ)
            return PriceLineFault{i, retail, RetailLabel + QStringLiteral("不能高于政府最高定价!")};
        if (!l.SJKC00)
            return PriceLineFault{i, QStringLiteral("SJKC00"), StockLabel + QStringLiteral("不能为空!")};
        // Zero stock is valid, unlike a zero price.
        if (*l.SJKC00 > Largest || *l.SJKC00 < 0)
            return PriceLineFault{i, QStringLiteral("SJKC00"), StockLabel + QStringLiteral("为无效数据!")};
    }
    // Row -1 with an empty field says that the fault belongs to the sheet and not to a line.
    if (lineLimit > 0 && lines.size() > lineLimit)
        return PriceLineFault{-1, QString(), QStringLiteral("一张单据最多允许输入%1条药品!").arg(lineLimit)};
    // Remembers where each drug first appeared, and the fault points at that row: for drugs 3, 5,
    // 3 the repeat is found at index 2 and row 0 is reported.
    QHash<int, int> first;
    for (int i = 0; i < lines.size(); ++i) {
        const int drug = lines.at(i).YPNM00;
        if (first.contains(drug)) {
            const int row = first.value(drug);
            return PriceLineFault{row, QStringLiteral("YPMC00"),
                                  QStringLiteral("药品\"%1\"重复输入!").arg(lines.at(row).YPMC00)};
        }
        first.insert(drug, i);
    }
    return std::nullopt;
}

// A drug missing from the catalogue, or one with a null ceiling, gets 0, which CheckPriceLines
// takes as no ceiling. The value overwrites whatever the line held before.
void ReadCeilings(QList<PriceChangeLine> &lines, SqlSession &db)
{
    for (PriceChangeLine &l : lines) {
        QSqlQuery q = db.exec(QStringLiteral("select ZFZGDJ from BM_YD0000 where YPNM00=?"), {l.YPNM00});
        l.ZFZGDJ = q.next() ? q.value(0).toDouble() : 0;
    }
}

std::optional<QString> CheckSchedule(bool dateTicked, bool timeTicked, const QDate &date, const QDate &today)
{
    if (timeTicked && !dateTicked)
        return QStringLiteral("选中预约调价时间时必须同时给予调价日期！");
    // The date is compared even when it is not ticked, so callers must pass today or later for an
    // unscheduled sheet too. Today itself is accepted.
    if (date < today)
        return QStringLiteral("预约调价日期小于今天,请重新确认！");
    return std::nullopt;
}

// The head goes first because a new sheet gets its number there, and the database steps go last
// because they work from the stored lines. The chosen variant uses a different function and needs
// one more step after it.
QString SavePriceChange(PriceChangeHead &head, const QList<PriceChangeLine> &lines, SqlSession &db)
{
    RequireTransaction(db);
    if (head.YPTJPC.isEmpty())
        insertHead(head, db);
    else
        updateHead(head, db);
    writeLines(head, lines, db);
    runStep(head.chosenLines ? QStringLiteral("SP_YK_YPTJYKYFSY") : QStringLiteral("SP_YK_YPTJYFSY"),
            {head.YPTJPC, head.YKBMBH}, db);
    if (head.chosenLines)
        runStep(QStringLiteral("SF_YK_FYTBTJSRSJSC"), {head.YPTJPC, head.YKBMBH}, db);
    return head.YPTJPC;
}

// Writes head and lines in two statements without reading the drugs into the program. The head
// records the scope's codes, with TJLB00 0 when no drug class was given and 1 otherwise.
QString GeneratePriceChange(int store, int employee, const PriceChangeScope &scope, bool wholesale, SqlSession &db)
{
    RequireTransaction(db);
    QSqlQuery n = db.exec(QStringLiteral("SELECT SF_YK_GETLSH(?)"), {QStringLiteral("YKYPTJDH")});
    const QString number = n.next() ? n.value(0).toString().trimmed() : QString();
    db.exec(QStringLiteral("INSERT INTO YK_YPTJ00 (YPTJPC,YKBMBH,CZYBH0,TJRQ00,TJSJ00,LBBH00,YLBH00,JXBH00,TJLB00)"
                           " VALUES (?,?,?,to_char(LOCALTIMESTAMP,'YYYYMMDD'),to_char(LOCALTIMESTAMP,'HH24:MI:SS'),"
                           "?,?,?,?)"),
            {number, store, employee, scope.drugClass, scope.pharmacology, scope.dosageForm,
             scope.drugClass.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")});
    // an empty code must still match every code, hence the pattern is never null
    const QString price = wholesale ? QStringLiteral("PFJ000") : QStringLiteral("GJJ000");
    // Both %1 become the same column, so old and new price start equal, as do both retail prices
    // and both stocks. The codes match by prefix: 01 becomes 01% and also takes 0102, while an
    // empty code becomes % alone.
    db.exec(QStringLiteral("INSERT INTO YK_YPTJMX (YPTJPC,YXBMBH,YPNM00,YPMC00,YPGG00,TJDW00,ZHL000,ZMKC00,SJKC00,"
                           "KL0000,YPFDJ0,XPFDJ0,GJPJDJ,YLSDJ0,XLSDJ0,ZFZGDJ)"
                           " SELECT ?,YKBMBH,YPNM00,YPMC00,YPGG00,KCDW00,K2J000,KCSL00,KCSL00,1,%1,%1,GJJ000,"
                           "LSJ000,LSJ000,ZFZGDJ FROM VW_YK_YPXX00 WHERE LBBH00 LIKE ? AND YLBH00 LIKE ?"
                           " AND JXBH00 LIKE ? AND YKBMBH=? ORDER BY YPNM00")
                .arg(price),
            {number, scope.drugClass + QLatin1Char('%'), scope.pharmacology + QLatin1Char('%'),
             scope.dosageForm + QLatin1Char('%'), store});
    return number;
}

void DeletePriceChange(const QString &number, int store, SqlSession &db)
{
    RequireTransaction(db);
    lockOpenHead(number, store, db);
    // Counts confirmed lines in all departments, not just the store's, since the delete below
    // removes them all. It runs after the head is locked and before anything is deleted.
    QSqlQuery done = db.exec(QStringLiteral("SELECT count(*) FROM YK_YPTJMX WHERE YPTJPC=? AND SFQR00='Y'"), {number});
    if (done.next() && done.value(0).toInt() > 0)
        throw StateConflictError(QStringLiteral("部分药品已被审核，不得编辑！"));
    db.exec(QStringLiteral("DELETE FROM YK_YPTJMX WHERE YPTJPC=?"), {number});
    db.exec(QStringLiteral("DELETE FROM YK_YPTJ00 WHERE YPTJPC=? AND SFQR00='N'"), {number});
}

// The drug numbers travel as one comma-separated text that the database splits into integers, so a
// single marker serves a list of any length. An empty list deletes nothing, and confirmed lines
// stay.
void DeletePriceChangeDrugs(const QString &number, const QList<int> &drugs, SqlSession &db)
{
    RequireTransaction(db);
    QStringList keys;
    for (int d : drugs)
        keys << QString::number(d);
    db.exec(QStringLiteral("SELECT 1 FROM YK_YPTJ00 WHERE YPTJPC=? AND SFQR00='N' FOR UPDATE"), {number});
    db.exec(QStringLiteral("DELETE FROM YK_YPTJMX WHERE YPTJPC=? AND COALESCE(SFQR00,'N')<>'Y'"
                           " AND YPNM00 = ANY (string_to_array(?, ',')::integer[])"),
            {number, keys.join(QLatin1Char(','))});
}

void ConfirmPriceChange(const QString &number, int employee, int store, SqlSession &db)
{
    RequireTransaction(db);
    runStep(QStringLiteral("SP_YK_YPTJ"), {number, employee, store}, db);
}

// The four steps run in this order in one transaction, so a failure in a later one lets the caller
// roll back the earlier ones.
void ConfirmChosenPriceLines(const QString &number, int employee, int store, SqlSession &db)
{
    RequireTransaction(db);
    runStep(QStringLiteral("SF_YK_FYTBTJSCLSSJ"), {number, store}, db);
    // This function takes the store before the employee, while the next takes the employee first.
    // Both are integers, so a swap would raise no type error.
    runStep(QStringLiteral("SP_YK_YPTJ_GD"), {number, store, employee}, db);
    runStep(QStringLiteral("SF_YK_FYTBTJ"), {number, employee, store}, db);
    runStep(QStringLiteral("SP_YK_YPTJZQRBZ_GD"), {number}, db);
}

// The expected state stands in the WHERE clause, so one statement both tests and changes it.
// Auditing an audited sheet matches no row and throws. A withdrawal fills its own QXSH fields and
// leaves the auditor's name and time in place.
void SetPriceChangeAudit(const QString &number, bool audit, int employee, SqlSession &db)
{
    QSqlQuery q = db.exec(
        audit ? QStringLiteral("UPDATE YK_YPTJ00 SET YYSHBZ='Y',YYSHY0=?,YYSHRQ=to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                               "YYSHSJ=to_char(LOCALTIMESTAMP,'HH24:MI:SS') WHERE YPTJPC=? AND SFQR00='N'"
                               " AND COALESCE(YYSHBZ,'N')<>'Y'")
              : QStringLiteral("UPDATE YK_YPTJ00 SET YYSHBZ='N',QXSHY0=?,QXSHRQ=to_char(LOCALTIMESTAMP,'YYYYMMDD'),"
                               "QXSHSJ=to_char(LOCALTIMESTAMP,'HH24:MI:SS') WHERE YPTJPC=? AND SFQR00='N'"
                               " AND YYSHBZ='Y'"),
        {employee, number});
    if (q.numRowsAffected() != 1)
        throw StateConflictError(QStringLiteral("该调价单不存在！"));
}

namespace {

// The department kinds (BMXZ00) of each side, a constant of the program.
QString PriceTickKinds(PriceTickDepartments departments)
{
    // A finished SQL list that callers splice in through %1, so it must stay built from constants.
    return departments == PriceTickDepartments::Stores ? QStringLiteral("('6')") : QStringLiteral("('2','3')");
}

} // namespace

// Covers every open sheet of the store and the lines of all departments on them, not just one
// sheet.
void ClearUnconfirmedPriceTicks(int store, SqlSession &db)
{
    db.exec(QStringLiteral("UPDATE YK_YPTJMX SET SFQR00='N' WHERE YPTJPC IN (SELECT YPTJPC FROM YK_YPTJ00"
                           " WHERE YKBMBH=? AND SFQR00='N') AND SFQR00<>'Y'"),
            {store});
}

void WritePriceTicks(const QString &number, PriceTickDepartments departments, const QStringList &chosen,
                     const QStringList &dropped, SqlSession &db)
{
    // Chosen drugs are written before dropped ones, so a drug in both lists ends up unticked. An
    // empty list is skipped without touching the database. The entries must be drug numbers as
    // text, since the database casts them to integers.
    for (const auto &[mark, drugs] : {std::pair{QStringLiteral("T"), chosen}, std::pair{QStringLiteral("N"), dropped}})
        if (!drugs.isEmpty())
            db.exec(QStringLiteral("UPDATE YK_YPTJMX SET SFQR00=? WHERE YPTJPC=? AND YXBMBH IN (SELECT BMBH00"
                                   " FROM BM_BMBM00 WHERE BMXZ00 IN %1) AND YPNM00 = ANY"
                                   " (string_to_array(?, ',')::integer[]) AND SFQR00<>'Y'")
                        .arg(PriceTickKinds(departments)),
                    {mark, number, drugs.join(QLatin1Char(','))});
}

// Takes no drug list, so it also reaches lines the caller has not named.
void TickAllPriceLines(const QString &number, PriceTickDepartments departments, bool chosen, SqlSession &db)
{
    db.exec(QStringLiteral("UPDATE YK_YPTJMX SET SFQR00=? WHERE YPTJPC=? AND YXBMBH IN (SELECT BMBH00 FROM"
                           " BM_BMBM00 WHERE BMXZ00 IN %1) AND SFQR00<>'Y'")
                .arg(PriceTickKinds(departments)),
            {chosen ? QStringLiteral("T") : QStringLiteral("N"), number});
}

namespace {
// Declared ahead so that ReadPriceImport can stand before the definition further down.
PriceImportResult readPriceRows(const WorkbookSheet &sheet, SqlSession &db);
}

PriceImportResult ReadPriceImport(const WorkbookSheet &sheet, SqlSession &db)
{
    PriceImportResult r = readPriceRows(sheet, db);
    // Keeps the rule that a refused sheet has no rows, even if reading is later changed to fail
    // partway through.
    if (!r.fault.isEmpty())
        r.rows.clear();
    return r;
}

namespace {

PriceImportResult readPriceRows(const WorkbookSheet &sheet, SqlSession &db)
{
    PriceImportResult r;
    // A sheet without rows yields an empty heading row here, so it is refused at column 1.
    const WorkbookRow heading = sheet.rows.value(0);
    for (int c = 0; c < ImportHeadings.size(); ++c) {
        // A heading row that is too short counts as having empty cells; columns past the fifth are
        // not looked at.
        const QString text = c < heading.size() ? cellText(heading.at(c)) : QString();
        if (text != ImportHeadings.at(c)) {
            r.fault = QStringLiteral("第1行第%1列应为\"%2\",导入取消!请确认excel文件依次为  编码、名称、规格、单位、"
                                     "新单价 的五列信息!")
                          .arg(c + 1)
                          .arg(ImportHeadings.at(c));
            return r;
        }
    }
    for (int i = 1; i < sheet.rows.size(); ++i) {
        const WorkbookRow &row = sheet.rows.at(i);
        // Rows may hold fewer than five cells; a default cell stands in for those beyond the end.
        auto cell = [&](int c) { return c < row.size() ? row.at(c) : WorkbookCell(); };
        bool blank = true;
        for (int c = 0; c < 5; ++c)
            blank = blank && cellText(cell(c)).isEmpty();
        // Blank rows are passed over without a notice, but they still count in sheetRow.
        if (blank)
            continue;
        PriceImportRow p;
        // The index starts at 0 with the headings, so the first data row, index 1, is reported as
        // row 2.
        p.sheetRow = i + 1;
        p.code = cellText(cell(0));
        p.name = cellText(cell(1));
        // Only the code identifies the drug; name, specification and unit are not compared with
        // the catalogue. A drug whose SFKYYY is not N counts as not found.
        QSqlQuery q =
            db.exec(QStringLiteral("select YPNM00 from VW_YK_YPJBXX where YPBM00=? and SFKYYY='N'"), {p.code});
        if (!q.next()) {
            p.notice = QStringLiteral("编码名称为: %1--%2 的药品依据药品编码未能检索到正确的药品信息,\n\n"
                                      "导入功能过滤该药品！")
                           .arg(p.code, p.name);
            // The row is kept with YPNM00 0, so its notice can still be shown in sheet order.
            r.rows << p;
            continue;
        }
        p.YPNM00 = q.value(0).toInt();
        const WorkbookCell price = cell(4);
        double value = price.number;
        // A number cell is taken as it is and a text cell must parse; any other kind leaves ok
        // false, so the row gets a notice and no price.
        bool ok = price.kind == WorkbookCell::Number;
        if (price.kind == WorkbookCell::Text)
            ok = ParseDecimal(price.text, value);
        // A unit price holds ten whole digits: a larger one is no price either.
        if (ok && value >= 0 && value < 1e10)
            p.price = value;
        else
            p.notice = QStringLiteral("excel中编码名称为: %1--%2 的药品新购进价 %3 为非有效数字，默认为原价！\n\n"
                                      "请确认excel文件依次为  编码、名称、规格、单位、新单价 的五列信息!")
                           .arg(p.code, p.name, cellText(price));
        r.rows << p;
    }
    return r;
}

} // namespace

double PriceChangeRound(double value, int decimals, double guard)
{
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale + guard) / scale;
}
