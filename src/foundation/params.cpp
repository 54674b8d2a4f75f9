/*
 * Fills the program's settings from the database and turns some of them into calculation rules. A
 * Tparameter keeps the name and value rows for one system code and answers lookups from memory.
 * LoadSystemParams takes one setting from ParamCache, then copies the other system keys and the
 * employee's own options into globals that the rest of the program reads directly. The key lists
 * in params.h drive declaring, loading and resetting alike, so a key added there is covered by all
 * three. DeptHospitalId and SessionEmployeeId must be set before the queries that bind them, and
 * ReceiptAmountRules::FromParams sees whatever the globals hold when it is called.
 */
#include "foundation/params.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/site.h"

#include <QMessageBox>
#include <QSqlRecord>
#include <stdexcept>

#include "foundation/messages.h"

Tparameter::Tparameter(const QString &systemCode)
{
    LoadParameter(systemCode);
}

bool Tparameter::LoadParameter(const QString &systemCode)
{
    m_rows.clear();
    // The commas added around both the list and the code keep a code from matching inside a longer
    // one: ',1,12,' contains ',12,' but not ',2,'.
    try {
        // Rows of the user's hospital (or hospital "0") meant for all systems ("999") or listing this one.
        QSqlQuery q =
            His().exec(QStringLiteral("SELECT a.NAME00, a.VALUE0 FROM XT_XTCS00 a"
                                      " WHERE (a.YYID00 = ? OR trim(a.YYID00) = '0')"
                                      " AND (a.SYXT00 = '999' OR strpos(',' || a.SYXT00 || ',', ',' || ? || ',') > 0)"),
                       {DeptHospitalId, systemCode});
        while (q.next())
            m_rows.append(TCS{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
    } catch (const std::exception &e) {
        // A failed read is shown to the user and goes no further; the list was cleared beforehand,
        // so after a failed query GetCS answers with its callers' defaults.
        ShowMessageBox(AppCaption, QString::fromUtf8(e.what()), 3);
    }
    return false;
}

// Compares names without regard to case and takes the first match in the order the server sent the
// rows. An empty stored value counts as not set: it gives def at once, without looking for a later
// row of the same name.
QString Tparameter::GetCS(const QString &name, const QString &def) const
{
    const QString key = name.trimmed().toUpper();
    for (const TCS &r : m_rows) {
        if (r.NAME00.toUpper() == key)
            return r.VALUE0.isEmpty() ? def : r.VALUE0;
    }
    return def;
}

// Throws instead of falling back to 0, so a mistyped setting cannot pass as a number: "10" gives
// 10, while an empty text, "10.5" or a value beyond int throws.
static int strictInt(const QString &v)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw std::runtime_error(NotAnIntegerMessage(v).toStdString());
    return n;
}

// Assigns row by row, so a key without a row keeps the value its global already had, and an
// integer that throws midway leaves the earlier assignments in place.
void LoadSystemParams()
{
    try {
        const QString v = ParamCache ? ParamCache->GetCS(QStringLiteral("YK_RKDSRSFXSSWSBZD"), QStringLiteral("N"))
                                     : QStringLiteral("N");
        ParamYK_RKDSRSFXSSWSBZD = v;
        const qsizetype semi = v.indexOf(QLatin1Char(';'));
        if (semi >= 0) {
            // Only the one character after the semicolon is taken: "Y;N" gives Y and N, "Y;" gives
            // Y and an empty second value. Without a semicolon the second global is left as it
            // was.
            ParamYK_RKDSRSFXSSWSBZD2 = v.mid(semi + 1, 1).trimmed();
            ParamYK_RKDSRSFXSSWSBZD = v.left(semi).trimmed();
        }
    } catch (...) {
    }

    // One row per name, chosen by the same rule as the database's own reads (YK_PARAM).
    QSqlQuery q =
        His().exec(QStringLiteral("select NAME00, VALUE0 from YK_PARAM_ROWS where NAME00 like 'YK\\_%' or NAME00 "
                                  "like 'YF\\_%' or NAME00 like 'ZS\\_%'"));
    // The backslash in the patterns makes the underscore literal; unescaped it would stand for any
    // character and let in names such as YKX1.
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        const QString raw = q.value(1).toString();
        const QString val = raw.trimmed();
// The continue belongs to the while loop around the expansion, so the macro must be expanded
// directly in the loop body. It ends the work on a row once its key is found; def is unused here
// but is part of the list's shape.
#define YK_SET_S(key, def)                                                                                             \
    if (name == QLatin1String(#key)) {                                                                                 \
        Param##key = val;                                                                                              \
        continue;                                                                                                      \
    }
// For keys marked U, whose leading and trailing spaces are kept.
#define YK_SET_U(key, def)                                                                                             \
    if (name == QLatin1String(#key)) {                                                                                 \
        Param##key = raw;                                                                                              \
        continue;                                                                                                      \
    }
#define YK_SET_I(key, def)                                                                                             \
    if (name == QLatin1String(#key)) {                                                                                 \
        Param##key = strictInt(raw);                                                                                   \
        continue;                                                                                                      \
    }
        // Expands into one comparison for each listed key; a name that matches none is passed
        // over.
        YK_PARAM_STRINGS(YK_SET_S, YK_SET_U)
        YK_PARAM_INTS(YK_SET_I)
#undef YK_SET_S
#undef YK_SET_U
#undef YK_SET_I
    }

    QSqlQuery u =
        His().exec(QStringLiteral("select NAME00, VALUE0 from XT_YHCS00 where YGBH00 = ?"), {SessionEmployeeId});
    while (u.next()) {
        const QString name = u.value(0).toString().trimmed();
        const QString val = u.value(1).toString().trimmed();
        if (name == QLatin1String("YK_HZSRM"))
            UserInputMethod = val;
        else if (name == QLatin1String("YK_DJYS"))
            UserRowColors = val == QLatin1String("Y");
        else if (name == QLatin1String("YK_FZSRM_FHJLS"))
            UserHintRows = strictInt(u.value(1).toString());
        else if (name == QLatin1String("YK_FZSRM_PPFX")) {
            // The options are stored as their Chinese captions, so these texts must stay equal to
            // the stored ones. An unknown caption leaves the mode unchanged.
            if (val == QStringLiteral("向后模糊匹配"))
                UserMatchMode = pvXHPP;
            else if (val == QStringLiteral("前后模糊匹配"))
                UserMatchMode = pvQHPP;
        } else if (name == QLatin1String("YK_FZSRM_CXFS")) {
            if (val == QStringLiteral("编码"))
                UserInputField = svBM;
            else if (val == QStringLiteral("名称"))
                UserInputField = svMC;
            else if (val == QStringLiteral("拼音首码"))
                UserInputField = svPYM;
            else if (val == QStringLiteral("五笔首码"))
                UserInputField = svWBM;
        }
// clang-format off
#define YK_USER(key) else if (name == QLatin1String(#key)) User##key = val;
        // Each use continues the else-if chain above, so no statement or semicolon may come
        // between them.
        YK_USER(YK_SFDYRKD) YK_USER(YK_SFDYCKD)
        YK_USER(YK_RKTJ_XY) YK_USER(YK_RKTJ_ZCY) YK_USER(YK_RKTJ_CY)
        YK_USER(YK_CKTJ_XY) YK_USER(YK_CKTJ_ZCY) YK_USER(YK_CKTJ_CY)
        YK_USER(YK_RCKTJ_XY) YK_USER(YK_RCKTJ_ZCY) YK_USER(YK_RCKTJ_CY)
        YK_USER(YK_GXGHDW) YK_USER(YK_SFPFJPD) YK_USER(YK_SYLSRKD)
#undef YK_USER
        // clang-format on
    }
}

void ResetSystemParamsForTest()
{
#define YK_RESET_S(key, def) Param##key = QStringLiteral(def);
#define YK_RESET_I(key, def) Param##key = def;
    // Both kinds of string key share one macro, because trimming matters only when a value is
    // loaded.
    YK_PARAM_STRINGS(YK_RESET_S, YK_RESET_S)
    YK_PARAM_INTS(YK_RESET_I)
#undef YK_RESET_S
#undef YK_RESET_I
    ParamYK_RKDSRSFXSSWSBZD = QStringLiteral("N");
    ParamYK_RKDSRSFXSSWSBZD2 = QStringLiteral("N");
    // These values repeat the initialisers in params.h by hand; a default changed there must be
    // changed here too.
    UserInputMethod = QStringLiteral("中文 (简体) - 智能 ABC");
    UserRowColors = true;
    UserHintRows = 10;
    UserMatchMode = pvXHPP;
    UserInputField = svPYM;
    for (QString *s : {&UserYK_SFDYRKD, &UserYK_SFDYCKD, &UserYK_GXGHDW, &UserYK_SFPFJPD, &UserYK_SYLSRKD})
        *s = QStringLiteral("N");
    for (QString *s : {&UserYK_RKTJ_XY, &UserYK_RKTJ_ZCY, &UserYK_RKTJ_CY, &UserYK_CKTJ_XY, &UserYK_CKTJ_ZCY,
                       &UserYK_CKTJ_CY, &UserYK_RCKTJ_XY, &UserYK_RCKTJ_ZCY, &UserYK_RCKTJ_CY})
        *s = QStringLiteral("Y");
}

// The amount rules of a receipt line under the parameters in force.
ReceiptAmountRules ReceiptAmountRules::FromParams()
{
    // The result is a copy, so parameters loaded later do not alter rules already handed out. The
    // comparisons are exact: a lower-case "y" counts as no.
    ReceiptAmountRules r;
    r.rateInPurchase = ParamYK_ZRJRCJ == QLatin1String("Y");
    r.perUnitRounding = ParamYK_RKZKJESFXSSWR == QLatin1String("Y");
    r.supplierChoosesRounding = IsSite(Site::S2);
    r.retailFollowsPurchase = ParamYK_YF_LSJSFDLGL == QLatin1String("Y");
    r.retailFromLineMarkup = IsSite(Site::S2);
    r.retailRule = ParamYK_RKLSJSF;
    r.retailPlaces = IsSite(Site::S18) ? 4 : 2;
    return r;
}
