/*
 * Prints the loss, transfer and issue notes of one document, given its number. Loss and transfer
 * are first offered to the template slot of their note; only when that declines are the rows read
 * and laid out through TListNote. In the built-in layout the head's data is repeated on every row,
 * so the heading is filled from the first row and the signatures from the last. The columns find
 * their values by field name, so each statement must give the names its note's columns use. The
 * issue note has no template route, and one further transfer print has no built-in layout.
 */
#include "requisition/outboundnotes.h"

#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "printing/listnote.h"
#include "printing/templateroute.h"

#include <QSqlQuery>

namespace {

// The head columns every note shows; the confirming person by the head's QRRBH0.
const QString HeadColumns = QStringLiteral("D.QLRQ00,D.YPQLDH,D.QRRQ00,D.QRSJ00,"
                                           "(SELECT Q.ZWXM00 FROM BM_YGBM00 Q WHERE Q.YGBH00=D.QRRBH0) AS QRR000,");

// The issued batches of a loss, with the remark (the loss reason) of the document line of their drug.
const QString LossBatchesSql =
    QStringLiteral("SELECT ") + HeadColumns +
    QStringLiteral("X.YPMC00,X.YPGG00,X.CKDW00 AS QLDW00,X.CKSL00 AS SFSL00,X.LSDJ00 AS QLDJ00,M.BZ0000,X.GJDJ00,"
                   "round(X.CKSL00*X.GJDJ00,2) AS C_GJJE,round(X.CKSL00*X.LSDJ00,2) AS C_SFJE,"
                   "round(round(X.CKSL00*X.LSDJ00,2)-round(X.CKSL00*X.GJDJ00,2),2) AS C_JXCJ"
                   " FROM YK_YPCKMX X JOIN YK_YPQLMX M ON M.YPQLDH=X.YPQLDH AND M.YPNM00=X.YPNM00"
                   " JOIN YK_YPQLD0 D ON X.YPQLDH=D.YPQLDH WHERE D.YPQLDH=? ORDER BY X.YPCKPC");

// The document lines of a loss: reported and approved quantities.
QString lossLinesSql(bool wholesalePair)
{
    // The amounts rest on SFSL00, not on the reported QLSL00: 10 reported and 8 approved at a
    // retail price of 2.50 give C_SFJE 20.00, not 25.00. The names match those of LossBatchesSql,
    // so PrintLossNote can put the same price and amount columns over either statement.
    return QStringLiteral("SELECT ") + HeadColumns +
           QStringLiteral("X.YPMC00,X.YPGG00,X.QLDW00,X.QLSL00,X.SFSL00,X.QLDJ00,X.BZ0000,") +
           (wholesalePair ? QStringLiteral("X.PFDJ00 AS GJDJ00,round(X.SFSL00*X.PFDJ00,2) AS C_GJJE,")
                          : QStringLiteral("X.GJDJ00,round(X.SFSL00*X.GJDJ00,2) AS C_GJJE,")) +
           QStringLiteral("round(X.SFSL00*X.QLDJ00,2) AS C_SFJE,"
                          "round(round(X.SFSL00*X.QLDJ00,2)-round(X.SFSL00*X.GJDJ00,2),2) AS C_JXCJ"
                          " FROM YK_YPQLMX X JOIN YK_YPQLD0 D ON X.YPQLDH=D.YPQLDH WHERE D.YPQLDH=?"
                          " ORDER BY X.YPQLPC");
}

// With wholesale set, the wholesale price and its amount go out under the names QLDJ00 and C_SFJE,
// so transferColumns keeps its fields and changes only the headings.
QString transferLinesSql(bool wholesale)
{
    // The department is an inner join: a head whose CKQXBH is not in BM_BMBM00 gives no rows at
    // all, while IssueLinesSql keeps its lines through left joins and leaves the name null.
    return QStringLiteral("SELECT ") + HeadColumns +
           QStringLiteral("X.YPMC00,X.YPGG00,X.QLDW00,X.QLSL00,X.SFSL00,X.GJDJ00,H.BMMC00,") +
           (wholesale ? QStringLiteral("X.PFDJ00 AS QLDJ00,round(X.SFSL00*X.PFDJ00,2) AS C_SFJE,")
                      : QStringLiteral("X.QLDJ00,round(X.SFSL00*X.QLDJ00,2) AS C_SFJE,")) +
           QStringLiteral("round(X.SFSL00*X.GJDJ00,2) AS C_GJJE,"
                          "round(round(X.SFSL00*X.QLDJ00,2)-round(X.SFSL00*X.GJDJ00,2),2) AS C_JXCJ"
                          " FROM YK_YPQLMX X JOIN YK_YPQLD0 D ON X.YPQLDH=D.YPQLDH"
                          " JOIN BM_BMBM00 H ON D.CKQXBH=H.BMBH00 WHERE X.YPQLDH=? ORDER BY X.YPQLPC");
}

// Lines that agree in every printed column print once.
const QString IssueLinesSql = QStringLiteral(
    "SELECT DISTINCT D.QLRQ00,D.YPQLDH,D.QRRQ00,D.QRSJ00,K.CKLXMC,X.YPMC00,X.YPGG00,X.QLDW00,X.QLSL00,X.SFSL00,"
    "X.GJDJ00,X.QLDJ00,H.BMMC00,round(X.SFSL00*X.GJDJ00,2) AS C_GJJE,round(X.SFSL00*X.QLDJ00,2) AS C_SFJE,"
    "round(round(X.SFSL00*X.QLDJ00,2)-round(X.SFSL00*X.GJDJ00,2),2) AS C_JXCJ"
    " FROM YK_YPQLMX X JOIN YK_YPQLD0 D ON X.YPQLDH=D.YPQLDH"
    " LEFT JOIN BM_YKCKLX K ON K.CKLXBH=D.CKLXBH LEFT JOIN BM_BMBM00 H ON H.BMBH00=D.CKQXBH"
    " WHERE X.YPQLDH=? ORDER BY X.YPMC00");

QList<QSqlRecord> readNote(const QString &sql, const QString &number)
{
    // The number is the only value bound, so a statement passed here must hold exactly one "?".
    // The print routines do not stop on an empty list; they read their head fields from FirstRow
    // and go on to Print.
    QSqlQuery q = His().exec(sql, {number});
    return ReadRows(q);
}

QString text(const QSqlRecord &row, const char *field)
{
    // A field the record lacks gives an invalid QVariant and so an empty string, just as a null
    // does. A name missing from a statement therefore shows as a blank in the heading or
    // signature, not as an error.
    return row.value(QLatin1String(field)).toString().trimmed();
}

// "  日期:" and the confirmation date, with its time at site "2".
QString dateCell(const QSqlRecord &row)
{
    QString date = QStringLiteral("  日期:") + YMDToDisplay(text(row, "QRRQ00"));
    if (IsSite(Site::S2))
        date += QLatin1Char(' ') + text(row, "QRSJ00");
    return date;
}

QString keeper(const QSqlRecord &row)
{
    // Only the name is left out under "N"; transferSignature still prints the label in front of
    // it.
    return ParamYK_DJSFDYXM == QLatin1String("N") ? QString() : text(row, "QRR000");
}

// The template route of a slot; false when the slot keeps the built-in layout or no engine is installed.
bool printByTemplate(int slot, const QString &master, const QString &detail, const QString &number)
{
    const QString templateId = CustomPrintSlot(slot);
    // False here sends the caller on to its built-in layout, so a slot set to "N" and a
    // workstation without an engine behave alike.
    if (templateId == QLatin1String("N") || !HasTemplateEngine())
        return false;
    TemplatePrintRequest request;
    request.masterSql = master;
    request.detailSql = detail;
    // One parameter list is given for both statements, and each of them has a single "?" for the
    // number.
    request.params = {number};
    request.mode = QStringLiteral("0");
    request.templateId = templateId;
    // The result decides whether the caller prints: true ends it, false lets the built-in note
    // follow. A path that printed and still returned false would give two notes.
    return PrintThroughTemplate(request);
}

// The transfer note and the issue note share their columns; only the first quantity's heading differs.
QList<ListColumn> transferColumns(const QString &askedHeading, bool wholesale)
{
    // The fields stay the same for retail and wholesale; the flag must agree with the statement
    // that filled the rows, or the headings would name the wrong price. Neither statement gives
    // BZ0000, whose cells are of the Empty kind.
    return {{QStringLiteral("YPMC00"), QStringLiteral("     品    名"), ParamYK_CRDJPMKD},
            {QStringLiteral("YPGG00"), QStringLiteral("  规  格"), 7},
            {QStringLiteral("QLDW00"), QStringLiteral("单位"), 3},
            {QStringLiteral("QLSL00"), askedHeading, 5, ListCell::Number6},
            {QStringLiteral("SFSL00"), QStringLiteral(" 实发数"), 5, ListCell::Number6},
            {QStringLiteral("GJDJ00"), QStringLiteral(" 购进价"), 6, ListCell::Number8},
            {QStringLiteral("C_GJJE"), QStringLiteral("  金  额"), 7, ListCell::Amount9},
            {QStringLiteral("QLDJ00"), wholesale ? QStringLiteral("批  发 价") : QStringLiteral("零 售 价"), 6,
             ListCell::Number8},
            {QStringLiteral("C_SFJE"), wholesale ? QStringLiteral(" 批发金额") : QStringLiteral(" 零售金额"), 7,
             ListCell::Amount9},
            {QStringLiteral("C_JXCJ"), QStringLiteral(" 进销差价"), 7, ListCell::Amount9},
            {QStringLiteral("BZ0000"), QStringLiteral("  备   注"), 7, ListCell::Empty}};
}

CellRow transferSignature(const QString &name)
{
    const QString printed = QStringLiteral("打印日期:") + ServerDate();
    // The name stands beside a different label by site: the 制单人 at S2, the 仓管员 elsewhere. The S2
    // row has five cells adding up to 76, the other four cells adding up to 71.
    if (IsSite(Site::S2))
        return {{QStringLiteral("药品会计:"), 15},
                {QStringLiteral("仓管员:"), 15},
                {QStringLiteral("制单人:") + name, 15},
                {QStringLiteral("经领:"), 15},
                {printed, 16}};
    return {{QStringLiteral("药品会计:"), 20},
            {QStringLiteral("仓管员:") + name, 18},
            {QStringLiteral("经领:"), 17},
            {printed, 16}};
}

} // namespace

void PrintLossNote(const QString &YPQLDH, bool Reprint)
{
    const QString number = YPQLDH.trimmed();
    // Reprint is not handed to the template, so it affects the title of the built-in note only.
    if (printByTemplate(4, QStringLiteral("SELECT * FROM VW_YK_YKBSZDYDJ_MSQL WHERE YPQLDH=?"),
                        QStringLiteral("SELECT * FROM VW_YK_YKBSZDYDJ_DSQL WHERE YPQLDH=?"), number))
        return;
    // The setting picks both the source and the quantities. "N" and "YN" print the issued batches
    // with one quantity; "Y" and "NY" print the document lines with reported and approved
    // quantities; any other value prints the lines with SFSL00 alone. Batches and approved can
    // never both be true, which matters because LossBatchesSql gives no QLSL00.
    const QString mode = ParamYK_QLDSFDYYZ;
    const bool batches = mode == QLatin1String("N") || mode == QLatin1String("YN");
    const bool approved = mode == QLatin1String("Y") || mode == QLatin1String("NY");
    // Site S6 stays with purchase and retail prices even when the setting is "Y".
    const bool wholesalePair = ParamYK_SFXSPFJ == QLatin1String("Y") && !IsSite(Site::S6);
    const QList<QSqlRecord> rows = readNote(batches ? LossBatchesSql : lossLinesSql(wholesalePair), number);
    const QSqlRecord first = TListNote::FirstRow(rows);

    TListNote note;
    note.Title = HospitalShortName + (Reprint ? QStringLiteral("药品报损单(报损单)") : QStringLiteral("药品报损单"));
    // Neither loss statement reads a department, so the heading names the session's.
    note.InformationLine = {
        {dateCell(first), 30}, {QStringLiteral("报损部门:") + SessionDeptName, 30}, {QStringLiteral("№") + number, 12}};
    note.Columns = {{QStringLiteral("YPMC00"), QStringLiteral("     品    名"), 11},
                    {QStringLiteral("YPGG00"), QStringLiteral("  规 格"), 6},
                    {QStringLiteral("QLDW00"), QStringLiteral("单位"), 3},
                    {approved ? QStringLiteral("QLSL00") : QStringLiteral("SFSL00"), QStringLiteral(" 报损数"), 5,
                     ListCell::Number6}};
    // Without this column the one quantity shown is SFSL00, under the heading that otherwise
    // belongs to QLSL00.
    if (approved)
        note.Columns << ListColumn{QStringLiteral("SFSL00"), QStringLiteral(" 审批数"), 5, ListCell::Number6};
    note.Columns << ListColumn{QStringLiteral("GJDJ00"), QStringLiteral(" 购进价"), 5, ListCell::Number6}
                 << ListColumn{QStringLiteral("C_GJJE"), QStringLiteral(" 购进金额"), 7, ListCell::Amount9}
                 << ListColumn{QStringLiteral("QLDJ00"),
                               wholesalePair ? QStringLiteral("批发价") : QStringLiteral("零售价"), 5,
                               ListCell::Number6}
                 << ListColumn{QStringLiteral("C_SFJE"),
                               wholesalePair ? QStringLiteral(" 批发金额") : QStringLiteral(" 零售金额"), 7,
                               ListCell::Amount9}
                 << ListColumn{QStringLiteral("C_JXCJ"), QStringLiteral("进销差价"), 6, ListCell::Amount8}
                 << ListColumn{QStringLiteral("BZ0000"), QStringLiteral("报损原因"), 6}
                 << ListColumn{QStringLiteral("PSBF00"), QStringLiteral("批示办法"), 6, ListCell::Empty};
    note.SumFields = {QStringLiteral("C_GJJE"), QStringLiteral("C_SFJE"), QStringLiteral("C_JXCJ")};
    // Index 3 is the first quantity column, QLSL00 or SFSL00 by mode. It has to be read after the
    // columns are set, and a column inserted before it would move the filler to another field.
    note.FillerField = note.Columns.at(3).field;
    note.FillerText = QStringLiteral("  ---");
    // The loss note names the person who confirmed it whatever the name setting says.
    const QList<int> widths = approved ? QList<int>{15, 17, 14, 11, 15} : QList<int>{12, 16, 13, 10, 16};
    // Each set of widths adds up to the total of the columns above: 72 with the approved quantity,
    // 67 without. Changing a column's width calls for the same change here.
    note.SignatureRows = {{{QStringLiteral("院领导:"), widths[0]},
                           {QStringLiteral("药剂科负责人:"), widths[1]},
                           {QStringLiteral("药品会计:"), widths[2]},
                           {QStringLiteral("经办:") + text(rows.isEmpty() ? first : rows.last(), "QRR000"), widths[3]},
                           {QStringLiteral("打印日期:") + ServerDate(), widths[4]}}};
    if (IsSite(Site::S4))
        note.SignatureRows << CellRow{{QStringLiteral("财务负责人:"), 15}};
    note.RowsPerSection = ParamYK_RCKTJDDYHS;
    note.Print(rows);
}

void PrintTransfer(const QString &YPQLDH, bool Reprint)
{
    const QString number = YPQLDH.trimmed();
    // The detail statement numbers its rows as No0000 without an order of its own, so the numbers
    // follow whatever order the database returns.
    if (printByTemplate(
            5, QStringLiteral("SELECT * FROM VW_YK_YKDBDZDYDJ_MSQL1 WHERE YPQLDH=?"),
            QStringLiteral("SELECT a.*,row_number() OVER () AS No0000 FROM VW_YK_YKDBDZDYDJ_DSQL1 a WHERE YPQLDH=?"),
            number))
        return;
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    // The same flag goes to the statement and to transferColumns below, which keeps prices and
    // headings in step.
    const QList<QSqlRecord> rows = readNote(transferLinesSql(wholesale), number);
    const QSqlRecord first = TListNote::FirstRow(rows);

    TListNote note;
    note.Title = HospitalShortName + SessionDeptName +
                 (Reprint ? QStringLiteral("药品调拨单(补打)") : QStringLiteral("药品调拨单"));
    note.InformationLine = {{dateCell(first), 30},
                            {QStringLiteral("调出部门:") + text(first, "BMMC00"), 30},
                            {QStringLiteral("№") + number, 12}};
    note.Columns = transferColumns(QStringLiteral(" 预调数"), wholesale);
    note.SumFields = {QStringLiteral("C_GJJE"), QStringLiteral("C_SFJE"), QStringLiteral("C_JXCJ")};
    note.FillerField = QStringLiteral("QLSL00");
    note.FillerText = QStringLiteral("   ---");
    // All rows come from one head, so the last carries the same confirming person as the first.
    // With no rows the record from FirstRow stands in, since last() must not be called on an empty
    // list.
    note.SignatureRows = {transferSignature(keeper(rows.isEmpty() ? first : rows.last()))};
    note.RowsPerSection = ParamYK_RCKTJDDYHS;
    note.Print(rows);
}

void PrintIssue(const QString &YPQLDH, bool Reprint)
{
    const QString number = YPQLDH.trimmed();
    const QList<QSqlRecord> rows = readNote(IssueLinesSql, number);
    const QSqlRecord first = TListNote::FirstRow(rows);

    TListNote note;
    // The kind's name is set between 药品 and 出库单. It comes through a left join, so a kind not in
    // BM_YKCKLX leaves the title as plain 药品出库单.
    note.Title = HospitalShortName + SessionDeptName + QStringLiteral("药品") + text(first, "CKLXMC") +
                 (Reprint ? QStringLiteral("出库单(补打)") : QStringLiteral("出库单"));
    note.InformationLine = {{dateCell(first), 30},
                            {QStringLiteral("出库部门:") + text(first, "BMMC00"), 30},
                            {QStringLiteral("№") + number, 12}};
    // False because IssueLinesSql gives QLDJ00 as the line holds it, whatever ParamYK_SFXSPFJ
    // says.
    note.Columns = transferColumns(QStringLiteral(" 预出数"), false);
    note.SumFields = {QStringLiteral("C_GJJE"), QStringLiteral("C_SFJE"), QStringLiteral("C_JXCJ")};
    note.FillerField = QStringLiteral("QLSL00");
    note.FillerText = QStringLiteral("   ---");
    // No names on the issue note.
    note.SignatureRows = {transferSignature(QString())};
    // Fixed at 10 here, while the loss and transfer notes take the number from ParamYK_RCKTJDDYHS.
    note.RowsPerSection = 10;
    note.Print(rows);
}

// Uses slot 11 and views of its own, apart from slot 5 in PrintTransfer, so the two can be set up
// independently. No built-in layout stands behind it: with the slot at "N" or no engine it returns
// without printing or telling the caller.
void PrintTransferByTemplate(const QString &YPQLDH)
{
    const QString templateId = CustomPrintSlot(11);
    if (templateId == QLatin1String("N") || !HasTemplateEngine())
        return;
    TemplatePrintRequest request;
    request.masterSql = QStringLiteral("SELECT * FROM VW_YK_YKDBDZDYDJ_MSQL WHERE YPQLDH=?");
    request.detailSql = QStringLiteral("SELECT * FROM VW_YK_YKDBDZDYDJ_DSQL WHERE YPQLDH=?");
    request.params = {YPQLDH.trimmed()};
    request.mode = QStringLiteral("0");
    request.templateId = templateId;
    PrintThroughTemplate(request);
}
