/*
 * Builds the loss entry screen on TfrmOutboundEntry, whose grid, lines and number box it uses; the
 * overrides give the base what is particular to losses: how a head is found, locked and deleted,
 * what makes a line faulty, where Enter goes. The reason picker is added here. Space on BZ0000
 * opens CmbBSYY over the cell, the box's events come back through eventFilter, and CmbBSYYExit
 * writes the chosen text into the line. The base works on CurrentLossNo and UnitCycleIndex by
 * reference.
 */
#include "requisition/yk_ypbsdj.h"

#include "foundation/db.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/outbounddocument.h"
#include "requisition/outboundnotes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// Static, so all instances of the screen share one value that outlives them; the base reaches it
// by reference through UnitCycle().
int TfrmYK_YPBSDJ::UnitCycleIndex = 0;

TfrmYK_YPBSDJ::TfrmYK_YPBSDJ(QWidget *parent) : TfrmOutboundEntry(LossEntrySetup(), parent)
{
    setObjectName(QStringLiteral("frmYK_YPBSDJ"));
    setWindowTitle(QStringLiteral("报损登记"));
    UMEdtBSDH = NumberBox;
    QueryBSMX = Lines;

    // The box is a child of the screen but sits in no layout: ShowReasonList places it by hand
    // over a grid cell, and the event filter watches its keys and focus.
    CmbBSYY = new QComboBox(this);
    CmbBSYY->setObjectName(QStringLiteral("CmbBSYY"));
    CmbBSYY->addItems({QStringLiteral("失效"), QStringLiteral("变质"), QStringLiteral("破损"), QStringLiteral("丢失"),
                       QStringLiteral("泡制")});
    CmbBSYY->setVisible(false);
    CmbBSYY->installEventFilter(this);
    TBtnPrint->setVisible(false);

    auto *page = NewPage();
    page->addLayout(ToolBarRow({TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, TBtnExit}));
    auto *title = new QLabel(QStringLiteral("药品报损单"), this);
    title->setAlignment(Qt::AlignCenter);
    page->addWidget(title);
    auto *head = new QGridLayout;
    auto *label = new QLabel(QStringLiteral("报损单号"), this);
    label->setBuddy(UMEdtBSDH);
    head->addWidget(label, 0, 0);
    head->addWidget(UMEdtBSDH, 0, 1);
    head->setColumnStretch(2, 3);
    page->addLayout(head);
    page->addWidget(DBGridEh1, 1);
    resize(1024, 640);
}

// The base sees each event first, and a true from it ends the handling. Enter in the reason box is
// consumed here, so the box does not act on it too.
bool TfrmYK_YPBSDJ::eventFilter(QObject *watched, QEvent *event)
{
    if (TfrmOutboundEntry::eventFilter(watched, event))
        return true;
    if (watched != CmbBSYY)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (IsEnterKey(k->key())) {
            CmbBSYYKeyDown(k->key(), k->modifiers());
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && CmbBSYY->isVisible() && !CmbBSYY->view()->isVisible()) {
        // A focus loss while the drop-down list is open is not the end of the choice, hence the
        // test on the list's view.
        CmbBSYYExit();
    }
    return false;
}

void TfrmYK_YPBSDJ::FormShow()
{
    ShowWholesaleColumns({"GJDJ00", "C_GJJE", "C_JXCJ"});
    LimitDrugsToStore();
    StartBrowsing();
}

void TfrmYK_YPBSDJ::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmOutboundEntry::FormKeyDown(key, shift);
    // Tab moves from cell to cell in every mode.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && DBGridEh1->hasFocus()) {
        TabInLines(key, shift);
        return;
    }
    if (key == Qt::Key_Space && DBGridEh1->hasFocus() && (EditMode == Adding || EditMode == Editing) &&
        SelectedField() == QLatin1String("BZ0000")) {
        ShowReasonList();
        key = 0;
    }
}

void TfrmYK_YPBSDJ::EditModeChanged(int mode)
{
    TfrmOutboundEntry::EditModeChanged(mode);
    if (mode == Browsing)
        ShowStatus(QStringLiteral("浏览"));
    else if (mode == Adding)
        ShowStatus(QStringLiteral("增加     F5切换药品单位"));
    else
        ShowStatus(QStringLiteral("修改     F5切换药品单位切换"));
}

void TfrmYK_YPBSDJ::ShowReasonList()
{
    if (Lines->RecNo() < 0)
        return;
    // The cell lies in viewport coordinates and the box in those of the screen, so both offsets
    // are added: a cell at 200,50 in a viewport at 20,25 of a grid at 4,90 puts the box at
    // 224,165.
    const QRect cell = DBGridEh1->visualRect(DBGridEh1->currentIndex());
    const QPoint topLeft = DBGridEh1->viewport()->mapTo(DBGridEh1, cell.topLeft());
    CmbBSYY->setGeometry(DBGridEh1->x() + topLeft.x(), DBGridEh1->y() + topLeft.y(), cell.width() + 3,
                         CmbBSYY->sizeHint().height());
    // Nothing is chosen until the user chooses: leaving without a choice empties the reason.
    CmbBSYY->setCurrentIndex(-1);
    CmbBSYY->setVisible(true);
    CmbBSYY->raise();
    CmbBSYY->setFocus();
    CmbBSYY->showPopup();
}

// Enter writes nothing itself: moving the focus to the grid makes the box lose it, and that event
// leads eventFilter to CmbBSYYExit.
void TfrmYK_YPBSDJ::CmbBSYYKeyDown(int key, Qt::KeyboardModifiers)
{
    if (IsEnterKey(key))
        DBGridEh1->setFocus();
}

void TfrmYK_YPBSDJ::CmbBSYYExit()
{
    const QString reason = CmbBSYY->currentText();
    CmbBSYY->hidePopup();
    // Once hidden, the box fails the visibility test in eventFilter, so a further focus loss does
    // not store the reason again.
    CmbBSYY->setVisible(false);
    DBGridEh1->setFocus();
    SetLine(QStringLiteral("BZ0000"), reason);
}

void TfrmYK_YPBSDJ::FocusAfterNumber()
{
    DBGridEh1->setFocus();
    SelectCell(-1, QStringLiteral("YPMC00"));
}

// A database error is shown and then answered with false, so the caller cannot tell it from a head
// that was not found.
bool TfrmYK_YPBSDJ::LoadHead(const QString &number)
{
    try {
        return FindLossHead(number, StoreDeptId);
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return false;
    }
}

void TfrmYK_YPBSDJ::ClearHead()
{
    DBGridEh1->setFocus();
    SelectCell(-1, QStringLiteral("YPMC00"));
}

bool TfrmYK_YPBSDJ::IsBlankLastLine(int row) const
{
    // A last line without a drug goes, whatever quantity it holds.
    return Lines->Value(row, QStringLiteral("YPMC00")).toString().trimmed().isEmpty();
}

// Only the reason is checked, and one made of blanks counts as missing; nullopt means the line has
// no fault.
std::optional<EntryFault> TfrmYK_YPBSDJ::LineFault(int row) const
{
    if (Lines->Value(row, QStringLiteral("BZ0000")).toString().trimmed().isEmpty())
        return EntryFault{row, QStringLiteral("BZ0000"), QStringLiteral("报损原因不能为空!")};
    return std::nullopt;
}

OutboundHead TfrmYK_YPBSDJ::NewHead()
{
    OutboundHead h;
    h.store = StoreDeptId;
    h.dept = LossDestination;
    h.operatorId = SessionEmployeeId;
    h.kind = LossKind;
    return h;
}

void TfrmYK_YPBSDJ::UpdateHead()
{
    // The head stays as entered; the lock keeps a loss confirmed meanwhile from changing.
    LockEnteredLoss(CurrentLossNo);
}

void TfrmYK_YPBSDJ::DeleteDocumentRows(const QString &number)
{
    DeleteLoss(number);
}

QString TfrmYK_YPBSDJ::SaveErrorText() const
{
    return QStringLiteral("保存数据时出错.*");
}

void TfrmYK_YPBSDJ::AfterSaved(const QString &number)
{
    if (ParamYK_YYGXH == QLatin1String("3") && AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问")))
        PrintLossNote(number, false);
}

bool TfrmYK_YPBSDJ::EnterInColumn(const QString &field)
{
    // The editable cells in turn: the reason, the quantity, then the wholesale price
    // when it is shown; after the last one the reason of the next line.
    if (field == QLatin1String("BZ0000")) {
        SelectCell(-1, QStringLiteral("QLSL00"));
        return true;
    }
    NextLine();
    SelectCell(-1, QStringLiteral("BZ0000"));
    return true;
}

// Names the keys of exponent notation and the minus sign, so that 1e5 or -3 is not typed as a
// quantity.
bool TfrmYK_YPBSDJ::IgnoresQuantityKey(QChar key) const
{
    return key == QLatin1Char('e') || key == QLatin1Char('E') || key == QLatin1Char('-');
}

int TfrmYK_YPBSDJ::LineLimit() const
{
    // The loss note holds as many lines as the printed form, whether or not the site limits other notes.
    return ParamYK_RCKTJDDYHS;
}
