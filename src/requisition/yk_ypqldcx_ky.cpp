#include "requisition/yk_ypqldcx_ky.h"

#include "foundation/gridroutines.h"
#include "foundation/screenhost.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printky.h"

TfrmYK_YPQLDCX_KY::TfrmYK_YPQLDCX_KY(QWidget *parent) : TfrmYK_YPQLDCX(parent)
{
    setObjectName(QStringLiteral("frmYK_YPQLDCX_KY"));
    const int number = DBGridEh1->addColumn(QStringLiteral("YYBH00"), QStringLiteral("用药编号"), 80);
    DBGridEh1->moveColumn(number, FindColumnIndex(DBGridEh1, QStringLiteral("QLDW00")) + 1);
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("QLSL00"))).DisplayFormat = QStringLiteral("0.00");
    // the total's caption stands under the drug name and the line count under 规格
    DBGridEh1->column(0).Footers[0] = {};
    DBGridEh1->column(1).Footers[0] = {};
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("YPGG00"))).Footers[0].kind = YkGridFooter::Count;
    DBGridEh1->columnsChanged();
}

QString TfrmYK_YPQLDCX_KY::QueryView() const
{
    return QStringLiteral("VW_YK_YPQLDCX_KY");
}

// Prices, amounts, discount, invoice and rate start hidden; the column chooser shows them.
void TfrmYK_YPQLDCX_KY::FirstShown()
{
    TfrmYK_YPQLDCX::FirstShown();
    for (const char *f :
         {"GJDJ00", "C_GJJE", "PFDJ00", "C_PFJE", "QLDJ00", "C_SCJE", "C_JXCJ", "ZKJE00", "FPH000", "KL0000"})
        DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QLatin1String(f)), false);
    DBGridEh1->columnsChanged();
}

// The row limit stands alone on the last line, so that a click on the titles, which
// replaces that line, lists every line of the inner statement in the new order.
QStringList TfrmYK_YPQLDCX_KY::TopLinesStatement(const QString &selection, const QString &order, qint64 top,
                                                 QVariantList &params)
{
    params << top;
    m_limitLast = true;
    return {QStringLiteral("SELECT * FROM (") + selection +
                QStringLiteral(" AND CKLXBH='05' ORDER BY SFSL00 DESC NULLS LAST,") + order + QStringLiteral(") T"),
            QStringLiteral(" ORDER BY SFSL00 DESC NULLS LAST,") + order + QStringLiteral(" LIMIT ?")};
}

void TfrmYK_YPQLDCX_KY::SortByTitles()
{
    YkQuery *q = QueryYPCKCX;
    const bool limited = m_limitLast && q->SQL.size() > 1 && q->SQL.last().endsWith(QLatin1String(" LIMIT ?"));
    if (limited) {
        q->Params.removeLast();
        m_limitLast = false;
    }
    ApplyGridSort(DBGridEh1);
}

QString TfrmYK_YPQLDCX_KY::currentNumber() const
{
    YkQuery *q = QueryYPCKCX;
    if (!q->Active() || q->IsEmpty() || q->RecNo() < 0)
        return QString();
    return q->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed();
}

// Only an entered requisition ("领出") opens, in the research requisition entry screen.
void TfrmYK_YPQLDCX_KY::TBtnEditClick()
{
    YkQuery *q = QueryYPCKCX;
    if (currentNumber().isEmpty() ||
        q->FieldValue(QStringLiteral("QLZT00")).toString().trimmed() != QLatin1String("0") ||
        q->FieldValue(QStringLiteral("CKLXMC")).toString().trimmed() != QStringLiteral("领出"))
        return;
    OpenDocumentInScreen(QStringLiteral("frmYK_YPSRDSR_KY"), currentNumber());
}

void TfrmYK_YPQLDCX_KY::BtnPrintClick()
{
    const QString number = currentNumber();
    if (!number.isEmpty())
        PrintKYRequisition(KYRequisitionTitle, number, 1);
}

// The minus key opens the requisition report's layout.
void TfrmYK_YPQLDCX_KY::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmYK_YPQLDCX::FormKeyDown(key, shift);
    if (key == Qt::Key_Minus) {
        const QString number = currentNumber();
        PrintKYRequisition(KYRequisitionTitle, number.isEmpty() ? QStringLiteral("0") : number, 3);
        key = 0;
    }
}
