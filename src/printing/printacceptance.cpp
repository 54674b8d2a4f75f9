/*
 * Fills a report file kept beside the program with one receipt's head and lines, then previews or
 * prints it. The steps share one try block: load the file, set the title, read both data sets,
 * move the report into a document and output it. A standard exception or a report file error from
 * one of them ends the run with a message box.
 */
#include "printing/printacceptance.h"

#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "printing/canvasjob.h"
#include "printing/reportprint.h"

#include <QFileInfo>

namespace {

const QString MasterSql = QStringLiteral("SELECT A.*,"
                                         "(SELECT GHDWMC FROM BM_YPGHDW WHERE GHDWNM=A.GHDWNM) GHDWMC"
                                         " FROM YK_YPRKD0 a"
                                         " WHERE RKDH00=?");

// The retail amount is rounded to whole units, the purchase amount to cents from the
// original purchase price when the line has one.
const QString DetailSql = QStringLiteral("SELECT ROUND(LSDJ00*RKSL00) LSJE00,"
                                         "COALESCE(round(a.YGJDJ0*a.RKSL00,2),a.GJJE00) GJJE00,A.*"
                                         " FROM YK_YPRKMX a"
                                         " WHERE RKDH00=?");

QString ReportPath()
{
    // Nothing is put between the two parts, so the folder has to end with a separator.
    return ProgramFolder() + AcceptanceReportFileName;
}

} // namespace

bool AcceptanceReportConfigured()
{
    return QFileInfo(ReportPath()).isFile();
}

void PrintAcceptanceFR3(const QString &RKDH00, const QString &Mode)
{
    try {
        ReportFile report = ReportFile::Load(ReportPath());
        // Without a hospital name the title laid out in the report file stays as it is.
        if (!HospitalFullName.isEmpty())
            report.SetMemoText(QStringLiteral("MemoTitle"), HospitalFullName + QStringLiteral("入库验收单"));
        QSqlQuery master = His().exec(MasterSql, {RKDH00});
        QSqlQuery detail = His().exec(DetailSql, {RKDH00});
        // The report is moved away here, so its memos have to be set before this line.
        TReportDocument document(std::move(report), {ReadReportDataSet(QStringLiteral("frxDBDS_Master"), master),
                                                     ReadReportDataSet(QStringLiteral("frxDBDS_Detail"), detail)});
        if (Mode == QLatin1String("1"))
            PreviewReport(document, QStringLiteral("入库验收单"));
        else
            PrintReportNow(document, QStringLiteral("入库验收单"));
    } catch (const ReportFileError &e) {
        // A missing file is named, so that the site knows what to put beside the program.
        if (!AcceptanceReportConfigured())
            ShowError(e.Text());
        else
            ShowError(QStringLiteral("打印错误，请联系管理员!"));
    } catch (const std::exception &) {
        ShowError(QStringLiteral("打印错误，请联系管理员!"));
    }
}
