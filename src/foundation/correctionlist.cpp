/*
 * Builds a form for reversing lines of a posted note and drives it from number entry to the
 * printed reversal. Enter in the number box runs openNote, which completes the number, reads head
 * and lines through the kind's virtual steps and records the note in m_number only when no check
 * refuses it. The reverse button works on that recorded note alone: it collects the selected line
 * keys, runs the kind's reversal in a transaction, offers to print and reads the note again.
 * CorrectionKind supplies texts, fields and columns, and its flags decide when the head is redrawn
 * and when a note is refused.
 */
#include "foundation/correctionlist.h"

#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// The kind is kept by reference, not copied, so it must outlive the form.
TfrmCorrectionList::TfrmCorrectionList(const CorrectionKind &kind, QWidget *parent)
    : TfrmDocumentList(parent), m_kind(kind)
{
    setObjectName(kind.formName);
    setWindowTitle(kind.caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnCX = AddListButton(bar, QStringLiteral("TBtnCX"), QStringLiteral("冲销(&B)"), &TfrmCorrectionList::TBtnCXClick);
    if (kind.printButton)
        TBtnPrint = AddPrintButton(bar);
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    TBtnExit = AddExitButton(bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    LblTitle = new QLabel(kind.title, this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblTitle->setAlignment(Qt::AlignCenter);
    QFont big = LblTitle->font();
    big.setPixelSize(22);
    big.setBold(true);
    LblTitle->setFont(big);
    layout->addWidget(LblTitle);

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(kind.numberCaption, this), 0, 0);
    NumberBox = new TUserMaskEdit(this);
    NumberBox->setObjectName(kind.numberBox);
    NumberBox->SetMaxLength(16);
    head->addWidget(NumberBox, 0, 1);
    int lastCol = 0;
    // Each head field takes two grid columns, caption then value: a field with col 1 lands in
    // columns 2 and 3. The object name set here is what HeadField searches for.
    for (const CorrectionField &f : kind.head) {
        head->addWidget(new QLabel(f.caption, this), f.row, f.col * 2);
        auto *value = new QLabel(this);
        value->setObjectName(f.name);
        value->setMinimumWidth(160);
        value->setFrameShape(QFrame::StyledPanel);
        head->addWidget(value, f.row, f.col * 2 + 1);
        lastCol = qMax(lastCol, f.col);
    }
    // The first column after the last value takes the spare width; with lastCol 1 that is column
    // 4.
    head->setColumnStretch(lastCol * 2 + 2, 1);
    layout->addLayout(head);

    QueryNotes = new YkQuery(this);
    QueryNotes->setObjectName(kind.headQuery);
    QueryLines = new YkQuery(this);
    QueryLines->setObjectName(kind.linesQuery);
    for (const QString &f : kind.calcFields)
        QueryLines->AddCalcField(f, FieldKind::Float);
    if (kind.calc)
        QueryLines->OnCalcFields = kind.calc;

    DBGridEh1 = GridLines = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    YkGrid *g = DBGridEh1;
    SetUpPickList(g, QueryLines);
    g->setReadOnly(true);
    g->setFooterRowCount(1);
    for (const CorrectionColumn &c : kind.columns) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        // The footer entry must exist before Footers[0] is written here and after the loop.
        g->column(i).Footers.resize(1);
        if (c.money)
            g->column(i).DisplayFormat = QStringLiteral("0.00");
        if (c.sum)
            g->column(i).Footers[0].kind = YkGridFooter::Sum;
    }
    // Set after the loop so that the label replaces a sum on this column. The kind's columns must
    // include YPMC00, because the index is used directly.
    g->column(FindColumnIndex(g, QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    layout->addWidget(g, 1);

    connect(NumberBox, &TUserMaskEdit::KeyDown, this, &TfrmCorrectionList::NumberKeyDown);
}

QLabel *TfrmCorrectionList::HeadField(const QString &name) const
{
    // Gives null when no label carries the name.
    return findChild<QLabel *>(name);
}

void TfrmCorrectionList::NumberKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    RunHandler([this] { openNote(); });
}

void TfrmCorrectionList::readHead(const QString &number)
{
    // Kinds with clearsWhenMissing redraw the head even when nothing was found, which blanks the
    // old values. For the others openNote draws it, once all checks have passed.
    LoadHead(number);
    if (m_kind.clearsWhenMissing)
        ShowHead();
}

void TfrmCorrectionList::refuse(const QString &text)
{
    ShowInfo(text);
    // Focus and selection let the next typed number replace the refused one.
    NumberBox->setFocus();
    NumberBox->selectAll();
}

void TfrmCorrectionList::openNote()
{
    // The completed number goes back into the box because TBtnCXClick later compares the box with
    // m_number.
    const QString number = frmDB->SF_YK_GETDJH(m_kind.numberKey, NumberBox->text().trimmed()).trimmed();
    NumberBox->setText(number);
    readHead(number);
    if (QueryNotes->IsEmpty()) {
        if (m_kind.clearsWhenMissing)
            QueryLines->Close();
        refuse(m_kind.missingText);
        return;
    }
    if (const QString refusal = HeadRefusal(); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    LoadNoteLines(number);
    if (m_kind.refusesEmptyLines && QueryLines->IsEmpty()) {
        refuse(m_kind.missingText);
        return;
    }
    // Set only after every refusal has been ruled out. A refused number leaves m_number on the
    // earlier note, and the mismatch with the box then keeps the reverse button from acting.
    m_number = number;
    if (!m_kind.clearsWhenMissing)
        ShowHead();
}

void TfrmCorrectionList::Refresh()
{
    readHead(m_number);
    LoadNoteLines(m_number);
}

void TfrmCorrectionList::LoadLines()
{
    if (!m_number.isEmpty())
        LoadNoteLines(m_number);
}

void TfrmCorrectionList::TBtnCXClick()
{
    RunHandler([this] {
        // Does nothing unless the box still shows the opened note and its lines are loaded. Typing
        // another number without Enter therefore cannot reverse lines of the former note.
        if (m_number.isEmpty() || NumberBox->text().trimmed() != m_number || !QueryLines->Active() ||
            QueryLines->IsEmpty())
            return;
        QString starList;
        GridSelectedValues(DBGridEh1, m_kind.lineKey, QStringLiteral("*"), starList);
        if (starList.isEmpty()) {
            ShowInfo(m_kind.noSelectionText);
            return;
        }
        reverse(starList);
    });
}

void TfrmCorrectionList::reverse(const QString &starList)
{
    QString commaList;
    GridSelectedValues(DBGridEh1, m_kind.lineKey, QStringLiteral(","), commaList);
    QStringList keys;
    for (const QString &k : commaList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys << k.trimmed();
    // Asked before the transaction opens, so a question put to the user here does not hold one
    // open.
    if (!MayReverse(keys))
        return;
    {
        // The procedure leaves its work in this connection's transaction.
        DbTransaction tx;
        // If this throws, commit is skipped and m_reversal keeps its former value.
        m_reversal = ReverseLines(m_number, starList);
        tx.commit();
    }
    // The inner block has ended, so the transaction is over before these dialogs wait for an
    // answer.
    ShowInfo(QStringLiteral("冲销成功."));
    if (AskYesNo(QStringLiteral("是否打印冲销单?"), AskCaption))
        PrintReversal(m_reversal);
    // Runs whether or not the note was printed, so that the grid shows the lines still left to
    // reverse.
    Refresh();
}
