/*
 * Builds the SQL condition that ties a purchasing list to the session's store, or on S13 to a set
 * of stores found through the user's badge number.
 */
#include "purchase/storecondition.h"

#include "foundation/session.h"
#include "foundation/site.h"

// Each branch appends one value for its single ?, so params must follow placeholder order.
QString StoreCondition(const QString &alias, QVariantList &params)
{
    if (!IsSite(Site::S13)) {
        params << StoreDeptId;
        return QStringLiteral(" AND ") + alias + QStringLiteral(".YKBMBH=?");
    }
    params << SessionBadgeNo.trimmed();
    return QStringLiteral(" AND ") + alias +
           QStringLiteral(".YKBMBH IN (SELECT BMBH00 FROM BM_BMBM00 WHERE FLAG00='1' AND BMXZ00 IN ('6')"
                          " AND BMBH00 IN (SELECT BMBH00 FROM VW_XT_YHBMQX WHERE XTDM00='3'"
                          " AND YGBH00=(SELECT YGBH00 FROM BM_YGBM00 WHERE upper(XKH000)=upper(?))))");
}
