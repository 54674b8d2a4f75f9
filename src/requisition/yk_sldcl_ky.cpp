/*
 * Narrows the requisition confirmation screen to research pharmacies by overriding the points
 * where the base class lists departments, builds the document statement, chooses batches and
 * posts. The constructor adds one column to each of two grids, and applyVariants decides which
 * columns and controls the site and parameters leave visible. Batch choice and issue are both
 * given SessionLogSerialCopy. A confirmation runs from the user's consent through the batch checks
 * to one transaction, then offers a print and reloads the list.
 */
#include "requisition/yk_sldcl_ky.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printky.h"
#include "requisition/researchissue.h"

#include <QCheckBox>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>

namespace {

// Matches without regard to case and changes every column bound to the field; a field the grid
// lacks is passed over silently.
void showField(YkGrid *grid, const char *field, bool visible)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            grid->setColumnVisible(i, visible);
}

// Returns the first match, or -1. Callers hand the result straight to column(), so they must name
// a field the grid has.
int fieldColumn(YkGrid *grid, const char *field)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

TfrmYK_SLDCL_KY::TfrmYK_SLDCL_KY(QWidget *parent) : TfrmYK_SLDCL(parent)
{
    setObjectName(QStringLiteral("frmYK_SLDCL_KY"));
    setWindowTitle(QStringLiteral("申领单确认"));
    DBGridEhSLDH->addColumn(QStringLiteral("GCBZMC"), QStringLiteral("观察病种"), 120);
    DBGridEhSLDH->columnsChanged();
    DBGridEhSLMX->addColumn(QStringLiteral("BH0000"), QStringLiteral("用药编号"), 70);
    // The column just added is the last one, hence the index.
    DBGridEhSLMX->column(DBGridEhSLMX->columnCount() - 1).ReadOnly = true;
    DBGridEhSLMX->columnsChanged();
}

TfrmYK_SLDCL_KY::~TfrmYK_SLDCL_KY() = default;

// Hides first and switches on afterwards, so the order matters: PDXH00 is hidden by the loop and
// shown again at site 6, as XYKC00 is at site 15.
void TfrmYK_SLDCL_KY::applyVariants()
{
    YkGrid *l = DBGridEhSLMX;
    YkGrid *b = DBGridEhPCKC;
    // every column from the stock to the stock-take order waits for a switch; the
    // prices and amounts stay hidden whatever the wholesale switch says
    for (const char *f : {"XYKC00", "ZXYFKC", "XYFKC0", "YFKC00", "GJDJ00", "C_GJJE", "PFDJ00", "C_PFJE", "QLDJ00",
                          "C_SFJE", "C_JXCJ", "BZ0000", "PDXH00", "YPMLBZ", "YPTYM0"})
        showField(l, f, false);
    showField(b, "C_SYKC00", false);
    const bool site13 = IsSite(Site::S13);
    const bool site6 = IsSite(Site::S6);
    const bool site15 = IsSite(Site::S15);
    TBtnPrint->setVisible(site13 || site6);
    CheckBox1->setVisible(site13);
    if (site13) {
        DBGridEhSLDH->column(fieldColumn(DBGridEhSLDH, "DJH000")).Width = 115;
        DBGridEhSLDH->column(fieldColumn(DBGridEhSLDH, "QLRQ00")).Width = 65;
        DBGridEhSLDH->columnsChanged();
        showField(b, "C_SYKC00", true);
    }
    if (site6)
        showField(l, "PDXH00", true);
    if (site15) {
        LblTitle->setVisible(false);
        showField(l, "XYKC00", true);
        showField(b, "YPSXRQ", false);
        showField(b, "QLDJ00", false);
        l->column(fieldColumn(l, "QLDW00")).ReadOnly = false;
    }
    // The two pharmacy columns are shown by the switch and stay 0 here (readsPharmacyStock).
    const bool pharmacies = ParamYK_SFXSYFKC == QLatin1String("Y");
    showField(l, "ZXYFKC", pharmacies);
    showField(l, "XYFKC0", pharmacies);
    showField(b, "PCKCSL", ParamYK_YF_LSJSFDLGL == QLatin1String("Y"));
    showField(DBGridEhSLDH, "ZWXM00", false);
    l->columnsChanged();
    b->columnsChanged();
}

// Only the research pharmacies' requisitions are issued here.
QSqlQuery TfrmYK_SLDCL_KY::pendingDepartments()
{
    // The pharmacy codes are bound as one array parameter; an empty array matches no department.
    return pendingDepartmentsWhere(QStringLiteral(" AND Q.CKQXBH = ANY (?::int[])"),
                                   {IntArrayValue(ResearchPharmacies(His()))});
}

void TfrmYK_SLDCL_KY::setDocumentStatement()
{
    // The number is selected twice so that the grid can show it as DJH000 while YPQLDH remains the
    // key. LIMIT 1 holds the disease name to a single value, as a scalar subquery must.
    QuerySLDH->SQL = {
        QStringLiteral("SELECT Q.YPQLDH, Q.YPQLDH AS DJH000, B.ZWXM00, Q.QLRQ00, Q.QLSJ00, Q.CKQXBH, B.XKH000,"
                       " (SELECT G.JBMC00 FROM KY_GCBZBM F JOIN XT_ICD900 G ON G.ICD900 = F.ICD100"
                       " WHERE F.GCBZID = Q.GCBZID LIMIT 1) AS GCBZMC"),
        QStringLiteral(" FROM YK_YPQLD0 Q LEFT JOIN BM_YGBM00 B ON B.YGBH00 = Q.LYRBH0"
                       " WHERE Q.QLZT00 = '0' AND Q.YKBMBH = ? AND Q.CKQXBH = ? AND Q.CKLXBH = '05'"
                       " AND Q.SFSH00 = 'N'"),
        IsSite(Site::S13) ? QStringLiteral(" ORDER BY Q.QLRQ00, B.ZWXM00, Q.YPQLDH") : QString()};
    QuerySLDH->Params = {StoreDeptId, departmentCode().toLongLong()};
}

void TfrmYK_SLDCL_KY::chooseBatches(const QString &number)
{
    ChooseResearchBatches(SessionLogSerialCopy, StoreDeptId, number, His());
}

void TfrmYK_SLDCL_KY::confirmCurrent()
{
    if (!HasNotes())
        return;
    // Kept in a local because the print below must use the number that was posted.
    const QString number = CurrentNumber();
    if (!AskYesNo(QStringLiteral("该申领单将确认出库,是否继续?"), AskCaption))
        return;
    // The short circuit matters: the checks run only once the batch choice has been applied.
    if (!applyBatchChoice() || !checkBeforePosting())
        return;
    // One transaction: the issue, its stock and ledger, and their audit, or nothing.
    try {
        DbTransaction t(His(), DbTransaction::OpenedByFirstWrite);
        IssueResearchRequisition(number, SessionLogSerialCopy, SessionEmployeeId, WorkstationRequisitionStamp(), His());
        t.commit();
    } catch (const DbError &e) {
        // Returning here skips the reload, so the requisition stays listed and the focus lands on
        // the batch quantity for correction.
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        DBGridEhPCKC->setFocus();
        DBGridEhPCKC->setSelectedIndex(fieldColumn(DBGridEhPCKC, "PCLYSL"));
        return;
    }
    ShowInfo(ConfirmedText);
    // The issue is already committed, so declining the print undoes nothing.
    if (AskYesNo(QStringLiteral("是否打印?"), AskCaption))
        PrintKYRequisition(QStringLiteral("临床试验药物申领单"), number, 1);
    LoadDocuments();
    dropDepartmentWhenDone();
    DBGridEhSLDH->setFocus();
}
