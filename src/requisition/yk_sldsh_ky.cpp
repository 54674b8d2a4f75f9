/*
 * Adapts the requisition audit to research pharmacies: the base class keeps the selection, audit
 * and print flow, while this class supplies its own columns and statements. The amount fields
 * carry a C_ prefix here, and the column lists, the statements and the price switch must all use
 * those same names. Departments come only from the drop-down list, and the code selected there
 * feeds LoadDocuments.
 */
#include "requisition/yk_sldsh_ky.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/researchpharmacy.h"

#include <QSqlQuery>

// The base constructor has already built its own columns and connections, so this body replaces
// them rather than adding to them.
TfrmYK_SLDSH_KY::TfrmYK_SLDSH_KY(QWidget *parent) : TfrmYK_SLDSH(parent)
{
    setObjectName(QStringLiteral("frmYK_SLDSH_KY"));
    // The research list keeps its number order: its titles do not sort.
    disconnect(DBGridEhSLDH, &YkGrid::titleClick, this, nullptr);
    // The clerk and confirmer columns of the base are left out, matching LoadDocuments below,
    // which does not select LRRXM0 or QRRXM0.
    SetNotesColumns({{"YPQLDH", "请领单号", 130, false},
                     {"ZWXM00", "经领人", 70, false},
                     {"QLRQ00", "请领日期", 90, false},
                     {"QRRQ00", "确认日期", 90, false},
                     {"BZ0000", "备注", 120, false}});
    SetLinesColumns({{"YPMC00", "药品名称", 150, false},
                     {"YPGG00", "规格", 80, false},
                     {"CKDW00", "单位", 40, false},
                     {"CKSL00", "数量", 60, false},
                     {"GJDJ00", "购进价|单价", 70, false},
                     {"C_GJJE", "购进价|金额", 80, true},
                     {"PFDJ00", "批发价|单价", 70, false},
                     {"C_PFJE", "批发价|金额", 80, true},
                     {"LSDJ00", "零售价|单价", 70, false},
                     {"C_LSJE", "零售价|金额", 80, true},
                     {"C_JXCJ", "进销差价", 70, true}});
    // The confirmation date reads as a date, as the request date beside it does.
    QuerySLDH->SetFieldGetText(QStringLiteral("QRRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
}

// ScreenShown compares field names exactly. With the base's GJJE00 and JXCJ00 it would find no
// such column here, and the purchase amount and margin would stay visible when wholesale prices
// are switched on.
QStringList TfrmYK_SLDSH_KY::PurchaseColumns() const
{
    return {QStringLiteral("GJDJ00"), QStringLiteral("C_GJJE"), QStringLiteral("C_JXCJ")};
}

QStringList TfrmYK_SLDSH_KY::WholesaleColumns() const
{
    return {QStringLiteral("PFDJ00"), QStringLiteral("C_PFJE")};
}

QSqlQuery TfrmYK_SLDSH_KY::DepartmentsAwaitingAudit()
{
    // Adds the research pharmacy array to the base's conditions; an empty array leaves the list
    // without departments.
    return His().exec(QStringLiteral("SELECT DISTINCT V.BMBH00, V.BMMC00 FROM YK_YPQLD0 Q"
                                     " JOIN VW_YK_YPCKQX V ON V.BMBH00 = Q.CKQXBH"
                                     " WHERE Q.QLZT00 IN ('1', '2') AND Q.YKBMBH = ? AND Q.CKLXBH IN ('05', '07')"
                                     " AND Q.SFSH00 = 'N' AND Q.CKQXBH = ANY(?::int[]) ORDER BY V.BMBH00"),
                      {StoreDeptId, IntArrayValue(ResearchPharmacies(His()))});
}

// Only a research pharmacy chosen in the list shows requisitions.
void TfrmYK_SLDSH_KY::LoadDocuments()
{
    QuerySLDH->SQL = {QStringLiteral("SELECT Q.YPQLDH, B.ZWXM00, Q.QLRQ00, Q.QRRQ00, Q.BZ0000, '0' AS FLAG00"
                                     " FROM YK_YPQLD0 Q LEFT JOIN BM_YGBM00 B ON B.YGBH00 = Q.LYRBH0"
                                     " WHERE Q.QLZT00 IN ('1', '2') AND Q.YKBMBH = ? AND Q.CKQXBH = ?"
                                     " AND Q.CKLXBH IN ('05', '07') AND Q.SFSH00 = 'N'"),
                      QStringLiteral(" ORDER BY Q.YPQLDH")};
    // With nothing selected a null is bound, and a comparison with NULL is not true for any row,
    // so the list comes back empty. The base differs: its -1 lists every department.
    const QVariant department = CmbSLDW->ItemIndex() < 0 ? QVariant() : QVariant(CmbSLDW->CurrentValue().toLongLong());
    QuerySLDH->Params = {StoreDeptId, department};
    QuerySLDH->Open();
}

// The batches issued; at site 13 the requisition lines with their issued quantity.
void TfrmYK_SLDSH_KY::LoadLines()
{
    if (IsSite(Site::S13)) {
        // Request unit, issued quantity and request price are renamed to CKDW00, CKSL00 and
        // LSDJ00, so one set of grid columns serves both statements.
        QuerySLMX->SQL = {
            QStringLiteral("SELECT Q.YPQLDH, Q.BZ0000, Q.YPMC00, Q.YPGG00, Q.QLDW00 AS CKDW00, Q.SFSL00 AS CKSL00,"
                           " Q.GJDJ00, Q.QLDJ00 AS LSDJ00, Q.PFDJ00, ROUND(Q.SFSL00 * Q.GJDJ00, 2) AS C_GJJE,"
                           " ROUND(Q.SFSL00 * Q.PFDJ00, 2) AS C_PFJE, ROUND(Q.SFSL00 * Q.QLDJ00, 2) AS C_LSJE,"
                           " ROUND(ROUND(Q.SFSL00 * Q.QLDJ00, 2) - ROUND(Q.SFSL00 * Q.GJDJ00, 2), 2) AS C_JXCJ"
                           " FROM YK_YPQLMX Q WHERE Q.YPQLDH = ? ORDER BY Q.YPQLPC")};
    } else {
        // Reads the issue entries alone, without the receipt and drug joins of the base, since no
        // batch or maker column is shown. As there, the margin is the difference of the two
        // rounded amounts.
        QuerySLMX->SQL = {QStringLiteral(
            "SELECT X.YPQLDH, X.BZ0000, X.YPMC00, X.YPGG00, X.CKDW00, X.CKSL00, X.GJDJ00, X.LSDJ00, X.PFDJ00,"
            " ROUND(X.CKSL00 * X.GJDJ00, 2) AS C_GJJE, ROUND(X.CKSL00 * X.PFDJ00, 2) AS C_PFJE,"
            " ROUND(X.CKSL00 * X.LSDJ00, 2) AS C_LSJE,"
            " ROUND(ROUND(X.CKSL00 * X.LSDJ00, 2) - ROUND(X.CKSL00 * X.GJDJ00, 2), 2) AS C_JXCJ"
            " FROM YK_YPCKMX X WHERE X.YPQLDH = ? ORDER BY X.YPCKPC")};
    }
    QuerySLMX->Params = {CurrentNumber()};
    QuerySLMX->Open();
}
