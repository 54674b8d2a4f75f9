/*
 * Proposes a code for a new drug, checks what was typed in the single-drug dialogs and writes it
 * to BM_YD0000. The input arrives as text in a DrugDialogInput; CheckDrugDialog reports the first
 * problem, and the insert or update then converts the texts to numbers and factors. Both writes
 * need a transaction opened by the caller and report trouble by throwing, so the caller has to
 * roll back. The insert guards the code with a lock, the update guards the row with the version
 * read earlier. Statements are put together from a column list and a value list that must stay in
 * step.
 */
#include "catalogue/drugdialogdata.h"

#include "catalogue/drugrecord.h"
#include "catalogue/storemembership.h"
#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"

#include <QSqlQuery>

namespace {

// A number the checks let through; "1..2" passes them and is refused here.
double number(const QString &text)
{
    // A blank field counts as 0 and is no error here; whether blank is allowed is for
    // CheckDrugDialog to say.
    if (text.trimmed().isEmpty())
        return 0;
    double v = 0;
    if (!ParseDecimal(text, v))
        throw DbError(NotAFloatMessage(text));
    return v;
}

// A factor that is no number above zero would divide every stock figure by nothing.
bool validFactor(const QString &text)
{
    // Both tests are needed: IsDialogNumber lets "1..2" pass and ParseDecimal refuses it, while
    // "0" is a proper number and fails on v > 0.
    double v = 0;
    return IsDialogNumber(text) && ParseDecimal(text, v) && v > 0;
}

// An empty text is stored as NULL. Blanks are not trimmed here, so a text of spaces would be
// stored as typed; the form's Input trims these fields beforehand.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Classes "1", "02" and "03" without a last code give "10203001". The result is not compared with
// the catalogue; FreeDrugCode does that.
QString ProposeDrugCode(const QString &category, const QString &pharmacology, const QString &dosageForm,
                        const QString &lastCode)
{
    if (!lastCode.trimmed().isEmpty())
        return IncCode(lastCode.trimmed());
    return category.trimmed() + pharmacology.trimmed() + dosageForm.trimmed() + QStringLiteral("001");
}

// Asks the catalogue once for each candidate and counts the trailing digits up until one is free:
// with "0102009" taken, "0102010" is tried next. The answer reserves nothing, so another
// workstation can still take the code before the save; InsertDialogDrug looks again under a lock.
QString FreeDrugCode(const QString &proposed)
{
    QString code = proposed.trimmed();
    const auto taken = [](const QString &c) {
        QSqlQuery q = His().exec(QStringLiteral("SELECT 1 FROM BM_YD0000 WHERE YPBM00=?"), {c});
        return q.next();
    };
    // Bounded: a category whose every code is taken keeps the last one tried.
    for (int tries = 0; tries < 10000 && !code.isEmpty() && taken(code); ++tries) {
        // Walks back over the trailing digits. isDigit also accepts digits of other scripts, so
        // the test below 128 keeps the number to 0-9, which toLongLong can read.
        qsizetype digits = code.size();
        while (digits > 0 && code.at(digits - 1).isDigit() && code.at(digits - 1).unicode() < 128)
            --digits;
        // Without a trailing digit there is nothing to count up, and the code is returned as it
        // stands.
        if (digits == code.size())
            break;
        // The old width is a minimum: "A009" becomes "A010", but "A999" becomes "A1000", one
        // character longer.
        const QString number = code.mid(digits);
        code =
            code.left(digits) + QStringLiteral("%1").arg(number.toLongLong() + 1, number.size(), 10, QLatin1Char('0'));
    }
    return code;
}

double RetailFromBase(double base, double markup, bool purchaseBase)
{
    // Rounding needs the parameter to be exactly "Y"; without a parameter cache it is off. The
    // overload with five arguments does the calculation.
    const bool rounding = ParamCache && ParamCache->GetCS(QStringLiteral("YK_YDWHLSJSFSYSSWR"), QStringLiteral("N")) ==
                                            QLatin1String("Y");
    return RetailFromBase(base, markup, purchaseBase, IsSite(Site::S18), rounding);
}

// The tests run in a fixed order and stop at the first failure, so moving one changes which
// message the user sees. Blank is tested before invalid to give each its own text. The control
// names must match the object names set in TfrmDrugForm letter for letter, "Ecmb_" and "ECmb_"
// included, because focusField finds the control by name.
DrugDialogCheck CheckDrugDialog(const DrugDialogInput &in, bool isNew)
{
    const auto fail = [](const char *message, const char *control) {
        return DrugDialogCheck{QString::fromUtf8(message), QString::fromUtf8(control)};
    };
    if (in.code.trimmed().isEmpty())
        return fail("药品编码不能为空!", "Edit_BM");
    // An early answer for the user while the dialog is still open; InsertDialogDrug repeats the
    // test under its lock. An edited drug is left out because its own row has the code.
    if (isNew && !QueryValue(QStringLiteral("SELECT 'X' FROM BM_YD0000 WHERE YPBM00=?"), {in.code.trimmed()}).isEmpty())
        return fail("编码不能重复!", "Edit_BM");
    if (in.name.trimmed().isEmpty())
        return fail("药品名称不能为空!", "Edit_SPM");
    if (in.packageUnit.trimmed().isEmpty())
        return fail("包装单位不能为空!", "Ecmb_BZDW");
    if (in.doseUnit.trimmed().isEmpty())
        return fail("剂量单位不能为空!", "Ecmb_JLDW");
    if (in.measureUnit.trimmed().isEmpty())
        return fail("计量单位不能为空!", "Ecmb_ZJJLDW");
    if (in.measureFactor.trimmed().isEmpty())
        return fail("计量系数不能为空!", "Edit_JLXS");
    if (!validFactor(in.measureFactor.trimmed()))
        return fail("输入的计量系数无效!", "Edit_JLXS");
    if (in.packageFactor.trimmed().isEmpty())
        return fail("包装系数不能为空!", "Edit_BZXS");
    if (!validFactor(in.packageFactor.trimmed()))
        return fail("输入的包装系数无效!", "Edit_BZXS");
    if (in.retail.trimmed().isEmpty())
        return fail("零售价不能为空!", "Edit_LSJ");
    if (!IsDialogNumber(in.retail.trimmed()))
        return fail("输入的零售价无效!", "Edit_LSJ");
    // A blank purchase price is refused here just when the parameter is "N".
    if (ParamYK_SFXSPFJ == QLatin1String("N") && in.purchase.trimmed().isEmpty())
        return fail("购进价不能为空!", "Edit_GJJ");
    // The "all" entry also has an empty code, so its flag must be tested before the code; the
    // other way round the user would read that the category is empty. The same holds for
    // pharmacology and dosage form below.
    if (isNew && in.categoryAll)
        return fail("药品类别不能为<全部>!", "ECmb_YPLB");
    if (in.category.isEmpty())
        return fail("药品类别不能为空!", "ECmb_YPLB");
    if (isNew && in.pharmacologyAll)
        return fail("药理不能为<全部>!", "ECmb_YPYL");
    if (in.pharmacology.isEmpty())
        return fail("药理不能为空!", "ECmb_YPYL");
    if (isNew && in.dosageFormAll)
        return fail("剂型不能为<全部>!", "ECmb_YPJX");
    if (in.dosageForm.isEmpty())
        return fail("剂型不能为空!", "ECmb_YPJX");
    if (!IsDialogNumber(in.wholesale.trimmed()))
        return fail("输入的批发价无效!", "Edit_PFJ");
    if (!IsDialogNumber(in.purchase.trimmed()))
        return fail("输入的购进价无效!", "Edit_GJJ");
    // An empty message means that every test passed, as failed() reads it.
    return {};
}

qint64 InsertDialogDrug(const DrugDialogInput &in)
{
    // The advisory lock below lasts until the transaction ends. Without an open transaction it
    // would be gone after its own statement and protect nothing.
    RequireTransaction(His());
    // Two workstations saving a new drug under one code meet here: the second waits for
    // the first to end and then finds its code.
    His().exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('BM_YD0000.YPBM00'), hashtext(?))"),
               {in.code.trimmed()});
    // This look must come after the lock: taken before it, it could miss a row that the other
    // workstation commits in the meantime.
    QSqlQuery taken = His().exec(QStringLiteral("SELECT 1 FROM BM_YD0000 WHERE YPBM00=?"), {in.code.trimmed()});
    if (taken.next())
        throw DbError(QStringLiteral("编码不能重复!"));
    // The typed numbers are converted before a key is drawn or a row written, so a text that
    // number() refuses ends the insert early.
    const DrugFactors f = FactorsFromDialog(number(in.packageFactor), number(in.measureFactor), false);
    const double retail = PriceTo4(number(in.retail));
    const double wholesale = PriceTo4(number(in.wholesale));
    const double purchase = PriceTo4(number(in.purchase));
    // The category's MRJCL0 is stored as the drug's YPJCL0, or NULL if the category has no row.
    QSqlQuery category = His().exec(QStringLiteral("SELECT MRJCL0 FROM BM_YPLB00 WHERE LBBH00=?"), {in.category});
    const QVariant markup = category.next() ? category.value(0) : QVariant();
    const bool natureByDefault = ParamCache && ParamCache->GetCS(QStringLiteral("YK_XZYPYPXZSFMRFJBYW"),
                                                                 QStringLiteral("N")) == QLatin1String("Y");
    const qint64 key = NextDrugKey();
    // The dialog has no initials to type: the database draws them from the name as it
    // writes the row, from the word tables as they are then.
    QString columns = QStringLiteral(
        "YPNM00,YKBMBH,YPBM00,YZYYP0,YPMC00,YPGG00,YPJCL0,KCDW00,JLDW00,ZYFYDW,MZFYDW,K2J000,Z2J000,"
        "M2J000,PFJ000,LSJ000,GJJ000,PDXH00,SFKYYY,SFZBYP,QZFS00,CFJB00,LBBH00,YLBH00,JXBH00,SFPSYY,DXSYBZ,ZJBZ00,");
    // One value for each of the 28 names above, in the same order; a name added there needs its
    // value at the same place here. The key goes in twice, as YPNM00 and as YZYYP0, and the
    // measure unit twice, as ZYFYDW and MZFYDW.
    QVariantList params = {key,
                           StoreDeptId,
                           in.code.trimmed(),
                           key,
                           in.name.trimmed(),
                           textOrNull(in.spec),
                           markup,
                           in.packageUnit,
                           in.doseUnit,
                           in.measureUnit,
                           in.measureUnit,
                           f.K2J000,
                           f.Z2J000,
                           f.M2J000,
                           wholesale,
                           retail,
                           purchase,
                           QStringLiteral("1"),
                           QStringLiteral("N"),
                           QStringLiteral("N"),
                           QStringLiteral("2"),
                           0,
                           in.category,
                           in.pharmacology,
                           in.dosageForm,
                           QStringLiteral("N"),
                           QStringLiteral("0"),
                           QStringLiteral("0")};
    // The optional column and its value are added together and at the same point, or the values
    // after it would land in the wrong columns.
    if (natureByDefault) {
        columns += QStringLiteral("YPXZ00,");
        params << 4;
    }
    // This part closes the list and so has no comma at its end; the parts before it each end with
    // one.
    columns += QStringLiteral("ZJJLDW,K2ZJJL,ZJJL2J,BYFL00,SCCJBH,GHDWNM,ZBXH00,ZBQMC0,YPTYM0,BZ0000,BZGG00");
    // A missing manufacturer is stored as NULL but a missing supplier as 0. The package
    // specification is kept at site S13 and is NULL elsewhere.
    params << in.measureUnit << f.K2ZJJL << f.ZJJL2J << in.dispensingClass
           << (in.manufacturer.toString().isEmpty() ? QVariant() : in.manufacturer)
           << (in.supplier.toString().isEmpty() ? QVariant(0) : in.supplier) << textOrNull(in.tenderSerial)
           << textOrNull(in.tenderPeriod) << textOrNull(in.genericName) << textOrNull(in.remark)
           << (IsSite(Site::S13) ? textOrNull(in.packageSpec) : QVariant());
    // The placeholders are counted from the values: 39, or 40 with YPXZ00.
    QStringList marks;
    for (qsizetype i = 0; i < params.size(); ++i)
        marks << QStringLiteral("?");
    His().exec(QStringLiteral("INSERT INTO BM_YD0000 (") + columns + QStringLiteral(") VALUES (") +
                   marks.join(QLatin1Char(',')) + QLatin1Char(')'),
               params);
    // Without store membership a drug belongs to the store that keeps it: its stock row
    // is what the store's look-ups list.
    if (ParamYK_SFQYLSYP != QLatin1String("Y"))
        GiveDrugsTheirStoreRow({int(key)});
    return key;
}

QString DrugChangedElsewhereMessage()
{
    return QStringLiteral("该药品已被其他用户修改,请重新读取后再修改!");
}

void UpdateDialogDrug(const DrugDialogInput &in, const StoredDrug &stored)
{
    RequireTransaction(His());
    // The factors are worked out for a used drug too, though not written, so both factor texts
    // must be readable numbers in either case.
    const DrugFactors f = FactorsFromDialog(number(in.packageFactor), number(in.measureFactor), true);
    // These 20 names and the 20 values below are matched by position. The code is not among them:
    // it identifies the row and is not changed here.
    QStringList sets = {
        QStringLiteral("YPGG00"), QStringLiteral("LBBH00"), QStringLiteral("YLBH00"), QStringLiteral("JXBH00"),
        QStringLiteral("BYFL00"), QStringLiteral("SCCJBH"), QStringLiteral("GHDWNM"), QStringLiteral("ZBXH00"),
        QStringLiteral("YPMC00"), QStringLiteral("YPTYM0"), QStringLiteral("KCDW00"), QStringLiteral("JLDW00"),
        QStringLiteral("ZYFYDW"), QStringLiteral("PFJ000"), QStringLiteral("LSJ000"), QStringLiteral("GJJ000"),
        QStringLiteral("ZJJLDW"), QStringLiteral("BZ0000"), QStringLiteral("BZGG00"), QStringLiteral("ZBQMC0")};
    QVariantList params = {textOrNull(in.spec),
                           in.category,
                           in.pharmacology,
                           in.dosageForm,
                           in.dispensingClass,
                           in.manufacturer.toString().isEmpty() ? QVariant() : in.manufacturer,
                           in.supplier.toString().isEmpty() ? QVariant(0) : in.supplier,
                           textOrNull(in.tenderSerial),
                           in.name.trimmed(),
                           textOrNull(in.genericName),
                           in.packageUnit,
                           in.doseUnit,
                           in.measureUnit,
                           PriceTo4(number(in.wholesale)),
                           PriceTo4(number(in.retail)),
                           PriceTo4(number(in.purchase)),
                           in.measureUnit,
                           textOrNull(in.remark),
                           IsSite(Site::S13) ? textOrNull(in.packageSpec) : QVariant(),
                           textOrNull(in.tenderPeriod)};
    // The factors of a used drug are shown disabled; recomputing them from the shown
    // package factor (rounded to 3 decimals) would change the stock's meaning.
    if (!stored.used) {
        // MZFYDW is held back together with the factors, so a used drug keeps that unit as well.
        // Names and values are again added in the same order.
        sets << QStringLiteral("MZFYDW") << QStringLiteral("K2J000") << QStringLiteral("Z2J000")
             << QStringLiteral("M2J000") << QStringLiteral("K2ZJJL") << QStringLiteral("ZJJL2J");
        params << in.measureUnit << f.K2J000 << f.Z2J000 << f.M2J000 << f.K2ZJJL << f.ZJJL2J;
    }
    QString sql = QStringLiteral("UPDATE BM_YD0000 SET ");
    // Gives "YPGG00=?,LBBH00=?" and so on, with a comma before each name but the first.
    for (qsizetype i = 0; i < sets.size(); ++i)
        sql += (i ? QStringLiteral(",") : QString()) + sets.at(i) + QStringLiteral("=?");
    // The code and the version come last because their placeholders stand in the WHERE clause,
    // after those of the SET list.
    params << in.code.trimmed() << stored.version;
    // xmin is PostgreSQL's system column with the transaction that wrote this version of the row,
    // so any update since the reading gives another value and the WHERE finds nothing.
    QSqlQuery q = His().exec(sql + QStringLiteral(" WHERE YPBM00=? AND xmin::text=?"), params);
    // No row means that the drug was changed or that its code is gone; both are reported as the
    // same conflict.
    if (q.numRowsAffected() != 1)
        throw StateConflictError(DrugChangedElsewhereMessage());
}
