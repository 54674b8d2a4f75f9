/*
 * Provides price columns and a select list for the document kinds to share; the audit columns'
 * fields are names which that select list gives, so the two change together.
 */
#include "requisition/outboundkind.h"

OutboundColumns ConfirmPriceColumns()
{
    return {{"GJDJ00", "购进价|单价", 70, false}, {"C_GJJE", "购进价|金额", 80, true},
            {"PFDJ00", "批发价|单价", 70, false}, {"C_PFJE", "批发价|金额", 80, true},
            {"QLDJ00", "零售价|单价", 70, false}, {"C_SFJE", "零售价|金额", 80, true},
            {"C_JXCJ", "进销差价", 70, true}};
}

OutboundColumns AuditPriceColumns()
{
    return {{"GJDJ00", "购进价|单价", 70, false}, {"GJJE00", "购进价|金额", 80, true},
            {"PFDJ00", "批发价|单价", 70, false}, {"PFJE00", "批发价|金额", 80, false},
            {"LSDJ00", "零售价|单价", 70, false}, {"LSJE00", "零售价|金额", 80, false},
            {"JXCJ00", "进销差价", 70, true}};
}

QString AuditIssuedBatchesSql()
{
    // The FROM added by the caller must name the batch rows X. The margin subtracts amounts
    // already rounded, so it agrees with them: one unit at 2.346 and 1.234 gives 2.35 - 1.23 =
    // 1.12, not 1.11.
    return QStringLiteral(
        "SELECT X.YPQLDH, X.BZ0000, X.YPNM00, X.YPMC00, X.YPGG00, X.CKDW00, X.CKSL00, X.GJDJ00,"
        " ROUND(X.CKSL00 * X.GJDJ00, 2) AS GJJE00, X.PFDJ00, ROUND(X.CKSL00 * X.PFDJ00, 2) AS PFJE00, X.LSDJ00,"
        " ROUND(X.CKSL00 * X.LSDJ00, 2) AS LSJE00,"
        " ROUND(ROUND(X.CKSL00 * X.LSDJ00, 2) - ROUND(X.CKSL00 * X.GJDJ00, 2), 2) AS JXCJ00");
}
