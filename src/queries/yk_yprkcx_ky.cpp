#include "queries/yk_yprkcx_ky.h"

#include "foundation/expandcombobox.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printky.h"
#include "queries/receiptquerycolumns.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TfrmYK_YPRKCX_KY::TfrmYK_YPRKCX_KY(QWidget *parent)
    : TfrmYK_YPRKCX({QStringLiteral("frmYK_YPRKCX_KY"), QStringLiteral("VW_YK_RKZBCX_KY"),
                     QStringLiteral("VW_YK_YPRKCX_KY"), QStringLiteral("frmYK_YPRK_KY"), ResearchReceiptQueryColumns(),
                     6},
                    parent)
{
    LoadsLayout = false;
    // The line view ends on its last line (the drug kinds are counted by walking the
    // lines), so they are read whole before the refresh returns.
    Query->StreamRows = false;

    BtnPrint->setText(QStringLiteral("重打(&P)"));
    BtnPrint->setMenu(nullptr);
    BtnPrint->setPopupMode(QToolButton::DelayedPopup);
    for (QToolButton *b : {BtnPrintHZ, BtnPrint1, TbtnPrintYSD})
        b->hide();
    // Shown and unticked; the research receipt always previews.
    chkSFYL->show();
    chkSFYL->setChecked(false);
    const QList<QWidget *> hidden = {ECmb_SFZB, ECmb_XZFL, ECmb_YPXZ, ECmb_YPJKFL};
    for (QWidget *box : hidden)
        box->hide();
    for (QLabel *label : findChildren<QLabel *>())
        if (hidden.contains(label->buddy()))
            label->hide();

    DBGridEh1->column(6).Footers[0] = {YkGridFooter::Text, QString(), {}, {}, {}};
    for (int pos : {17, 20, 22, 24, 25})
        DBGridEh1->column(pos).Footers[0].kind = YkGridFooter::Sum;
    for (int pos : {9, 10, 20, 22, 24, 25, 51})
        DBGridEh1->column(pos).DisplayFormat = QStringLiteral("0.00");
    for (int pos : {9,  10, 12, 18, 19, 20, 21, 22, 23, 24, 25, 27, 29, 30, 31, 32, 36, 37,
                    38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 54, 55, 56, 57})
        DBGridEh1->column(pos).Visible = false;
    DBGridEh1->columnsChanged();
}

// None of the receipt query's column and caption switches: the dates are today's (the
// frame's) and the memo waits for a row.
void TfrmYK_YPRKCX_KY::ScreenShow()
{
    Memo1->hide();
}

void TfrmYK_YPRKCX_KY::showNoteColumns()
{
    for (int p : {0, 1, 2, 3, 4, 6, 34, 35, 37, 58, 59})
        setShown(p, true);
    setShown(5, false);
    setShown(7, 33, false);
    setShown(36, false);
    setShown(45, 57, false);
    DBGridEh1->column(6).Footers[0] = {YkGridFooter::Text, QString(), {}, {}, {}};
}

void TfrmYK_YPRKCX_KY::showLineColumns()
{
    for (int p : {6, 7, 8, 13, 14, 15, 16, 26, 28, 34, 35, 52, 53, 58, 59})
        setShown(p, true);
    setShown(5, false);
    setShown(9, 12, false);
    setShown(17, 20, false);
    setShown(22, 25, false);
    setShown(27, false);
    setShown(29, 33, false);
    setShown(36, 51, false);
    setShown(54, 57, false);
}

// The kinds are counted as after a find, which leaves the last line current.
void TfrmYK_YPRKCX_KY::countKinds()
{
    CountDrugKinds();
    RefreshStatusLine();
}

void TfrmYK_YPRKCX_KY::TBtnLocateClick()
{
    if (!Query->Active() || Query->IsEmpty())
        return;
    TfrmYK_YPRKCX::TBtnLocateClick();
}

// Every receipt type reprints through the research receipt, always previewed.
void TfrmYK_YPRKCX_KY::reprintNote(const QString &number, bool)
{
    PrintKYReceipt(KYReceiptTitle, number, 1);
}

void TfrmYK_YPRKCX_KY::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The minus key shows the research receipt's layout filled with the current note.
    if (key == Qt::Key_Minus && shift == Qt::NoModifier) {
        const QString number = Query->Active() && !Query->IsEmpty()
                                   ? Query->FieldValue(QStringLiteral("RKDH00")).toString().trimmed()
                                   : QStringLiteral("0");
        PrintKYReceipt(KYReceiptTitle, number, 3);
        key = 0;
        return;
    }
    TfrmYK_YPRKCX::FormKeyDown(key, shift);
}
