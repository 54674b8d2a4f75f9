/*
 * Prints one return-to-store note, given by its number, either through the site's template or in
 * the built-in list layout. The template route hands two view queries and the number to the
 * template printer and returns, so nothing after it runs. The built-in route reads the lines with
 * one statement, fills a TListNote with captions, columns, sums and signatures, and prints the
 * rows last. One parameter decides between purchase and wholesale prices, and the columns and the
 * sum fields have to follow it together.
 */
#include "printing/printstockreturn.h"

#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "printing/listnote.h"
#include "printing/templateroute.h"

#include <QSqlQuery>

namespace {

// Amounts are rounded line by line here, so the sums add the same rounded figures. Where YGJDJ0 is
// null its product is null too, and COALESCE falls back to the stored GJJE00. Example: 3 units at
// purchase 1.999 and retail 2.35 give 6.00 and 7.05, and a JXCJ00 of 1.05. The inner joins drop a
// line whose head or department has no match.
const QString ReturnPrintLinesSql = QStringLiteral(
    "SELECT D.QRRQ00,D.QRSJ00,D.RKDH00,D.ZKJE00,X.FPH000,X.YPMC00,X.YPGG00,X.RKDW00,X.RKSL00,X.KL0000,X.LSDJ00,"
    "X.PFDJ00,H.CRBMMC,COALESCE(X.YGJDJ0,X.GJDJ00) AS FPGJDJ,"
    "COALESCE(round(X.YGJDJ0*X.RKSL00,2),X.GJJE00) AS GJJE00,"
    "round(X.RKSL00*X.LSDJ00,2) AS LSJE00,round(X.RKSL00*X.PFDJ00,2) AS PFJE00,"
    "round(X.RKSL00*X.LSDJ00,2)-round(X.RKSL00*X.PFDJ00,2) AS PLCJ00,"
    "(SELECT Q.ZWXM00 FROM BM_YGBM00 Q WHERE Q.YGBH00=D.QRRBH0) AS QRR000,"
    "round(round(X.RKSL00*X.LSDJ00,2)-COALESCE(round(X.YGJDJ0*X.RKSL00,2),X.GJJE00),2) AS JXCJ00"
    " FROM YK_YPRKMX X JOIN YK_YPRKD0 D ON X.RKDH00=D.RKDH00 JOIN VW_YK_YPCRKDW H ON D.GHDWNM=H.CRBMNM"
    " WHERE X.RKDH00=? ORDER BY X.YPRKPC");

// A field that is null or not in the record gives an empty text, so its caption prints bare.
QString text(const QSqlRecord &row, const char *field)
{
    return row.value(QLatin1String(field)).toString().trimmed();
}

} // namespace

void PrintStockReturnNote(const QString &RKDH00, bool Reprint, int Slot)
{
    const QString number = RKDH00.trimmed();
    const QString templateId = CustomPrintSlot(Slot);
    // "N" stands for no template in this slot; that, or a missing template engine, falls through
    // to the built-in layout.
    if (templateId != QLatin1String("N") && HasTemplateEngine()) {
        TemplatePrintRequest request;
        request.masterSql = QStringLiteral("SELECT * FROM VW_YK_YPTKZDYDJ_MSQL WHERE RKDH00=?");
        request.detailSql =
            QStringLiteral("SELECT a.*,row_number() OVER () AS No0000 FROM VW_YK_YPTKZDYDJ_DSQL a WHERE RKDH00=?");
        request.params = {number};
        // "0" is the preview a reprint asks for, "1" prints at once.
        request.mode = Reprint ? QStringLiteral("0") : QStringLiteral("1");
        request.templateId = templateId;
        PrintThroughTemplate(request);
        return;
    }
    QSqlQuery q = His().exec(ReturnPrintLinesSql, {number});
    const QList<QSqlRecord> rows = ReadRows(q);
    const QSqlRecord first = TListNote::FirstRow(rows);
    const bool purchase = ParamYK_SFXSPFJ == QLatin1String("N");

    TListNote note;
    note.Title =
        HospitalShortName + SessionDeptName + (Reprint ? QStringLiteral("退库单(补打)") : QStringLiteral("退库单"));
    QString date = QStringLiteral("  日期:") + YMDToDisplay(text(first, "QRRQ00"));
    if (IsSite(Site::S2))
        date += QLatin1Char(' ') + text(first, "QRSJ00");
    note.InformationLine = {{date, 30},
                            {QStringLiteral("退库部门:") + text(first, "CRBMMC"), 30},
                            {QStringLiteral("№") + text(first, "RKDH00"), 12}};
    // Apart from the drug name the columns take 59 in either price variant, so a name setting of
    // 12 gives 13 + 59 = 72, the width of the information line and the signature row. A larger
    // setting makes the table wider than those.
    note.Columns = {{QStringLiteral("YPMC00"), QStringLiteral("     品    名"), ParamYK_CRDJPMKD + 1},
                    {QStringLiteral("YPGG00"), QStringLiteral("    规  格"), 7},
                    {QStringLiteral("RKDW00"), QStringLiteral("单位"), 3},
                    {QStringLiteral("RKSL00"), QStringLiteral(" 数 量"), 6, ListCell::Number8}};
    if (purchase)
        note.Columns << ListColumn{QStringLiteral("FPGJDJ"), QStringLiteral(" 购进价"), 6, ListCell::Number8}
                     << ListColumn{QStringLiteral("GJJE00"), QStringLiteral("  金   额"), 8, ListCell::Amount11};
    else
        note.Columns << ListColumn{QStringLiteral("PFDJ00"), QStringLiteral(" 批发价"), 6, ListCell::Number6}
                     << ListColumn{QStringLiteral("PFJE00"), QStringLiteral(" 批发金额"), 8, ListCell::Number6};
    note.Columns << ListColumn{QStringLiteral("LSDJ00"), QStringLiteral("零 售 价"), 6, ListCell::Number8}
                 << ListColumn{QStringLiteral("LSJE00"), QStringLiteral(" 零售金额"), 8, ListCell::Amount11};
    if (purchase)
        note.Columns << ListColumn{QStringLiteral("JXCJ00"), QStringLiteral("  进销差价"), 8, ListCell::Amount11};
    else
        note.Columns << ListColumn{QStringLiteral("PLCJ00"), QStringLiteral("  批零差价"), 8, ListCell::Number6};
    note.Columns << ListColumn{QStringLiteral("BZ0000"), QStringLiteral("  备   注"), 7, ListCell::Empty};
    // These names must be among the columns added for the same price variant.
    note.SumFields = purchase
                         ? QStringList{QStringLiteral("GJJE00"), QStringLiteral("LSJE00"), QStringLiteral("JXCJ00")}
                         : QStringList{QStringLiteral("PFJE00"), QStringLiteral("LSJE00"), QStringLiteral("PLCJ00")};
    note.SumWidth = 11;
    note.FillerField = QStringLiteral("RKSL00");
    note.FillerText = QStringLiteral("   ---");
    // last() may not be called on an empty list, hence the fallback to first. The name comes from
    // the note's head, so it does not depend on which line is read.
    const QString name =
        ParamYK_DJSFDYXM == QLatin1String("N") ? QString() : text(rows.isEmpty() ? first : rows.last(), "QRR000");
    const QString printed = QStringLiteral("打印日期:") + ServerDate();
    // Both rows add up to 72. Site 2 has a place of its own for the maker of the note and puts the
    // name there; elsewhere it stands beside the storekeeper.
    if (IsSite(Site::S2))
        note.SignatureRows = {{{QStringLiteral("  药品会计:"), 14},
                               {QStringLiteral("仓管员:"), 12},
                               {QStringLiteral("制单人:") + name, 14},
                               {QStringLiteral("经办:"), 14},
                               {printed, 18}}};
    else
        note.SignatureRows = {{{QStringLiteral("  药品会计:"), 18},
                               {QStringLiteral("仓管员:") + name, 18},
                               {QStringLiteral("经办:"), 18},
                               {printed, 18}}};
    note.RowsPerSection = ParamYK_RCKTJDDYHS;
    note.Print(rows);
}
