// The research store's receipt entry: the project, disease kind and trial drug
// chain of the head, the range of medication numbers that becomes lines, and the
// ordinary screen's saving with the numbers checked first.
#include "receipt/yk_yprk_ky.h"

#include "foundation/clock.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/receiptamounts.h"
#include "foundation/researchchain.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptchecks.h"
#include "receipt/researchreceipt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

// The field a refused range sends the user back to, as the save's fault names it.
const QString FirstNumberField = QStringLiteral("EdtBH01");

// NULL and text made only of spaces both count as blank, so a space-padded empty column is not
// mistaken for an entry.
bool isBlankText(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

// The ordinary constructor runs first, so its boxes and grid exist before the research head goes
// in above the grid and the unused boxes are hidden. The two added grid columns are read-only, so
// the user cannot type into them.
TfrmYK_YPRK_KY::TfrmYK_YPRK_KY(QWidget *parent) : TfrmYK_YPRK(parent)
{
    setObjectName(QStringLiteral("frmYK_YPRK_KY"));
    setWindowTitle(QStringLiteral("药品入库"));
    // The ordinary screen's handle names the ordinary screen only.
    if (frmYK_YPRK == this)
        frmYK_YPRK = nullptr;
    LabelTitle->setText(QStringLiteral("科研药库药品入库单"));
    buildResearchHead();
    hideOrdinaryHead();
    for (const auto &[field, title, width] :
         {std::tuple{"GCBZMC", QStringLiteral("观察病种"), 90}, std::tuple{"YYBH00", QStringLiteral("用药编号"), 70}}) {
        const int i = DBGridEh1->addColumn(QLatin1String(field), title, width);
        DBGridEh1->column(i).ReadOnly = true;
    }
    DBGridEh1->columnsChanged();
}

// The box members are shortcuts to widgets that Chain created, so they must not be deleted or
// replaced on their own. Only EdtPH00 is made here. The boxes given an event filter get their
// Enter handling in eventFilter; the project and supplier boxes report Enter through their own
// KeyDown signal.
void TfrmYK_YPRK_KY::buildResearchHead()
{
    Chain = new TResearchChain(this);
    IEdtXMBH = Chain->IEdtXMBH;
    EdtSYLB = Chain->EdtSYLB;
    EdtPJH000 = Chain->EdtPJH000;
    EdtSBDW = Chain->EdtSBDW;
    EdtKSRQ = Chain->EdtKSRQ;
    EdtJSRQ = Chain->EdtJSRQ;
    EcbGCBZ = Chain->EcbGCBZ;
    EcmbYPMC = Chain->EcmbYPMC;
    EdtYWBH = Chain->EdtYWBH;
    EdtBH01 = Chain->EdtBH01;
    EdtBH02 = Chain->EdtBH02;
    EdtSL00 = Chain->EdtSL00;
    LblYPDW = Chain->LblYPDW;
    for (QWidget *w :
         {static_cast<QWidget *>(EcbGCBZ), static_cast<QWidget *>(EcmbYPMC), static_cast<QWidget *>(EdtBH01),
          static_cast<QWidget *>(EdtBH02), static_cast<QWidget *>(EdtSL00)})
        w->installEventFilter(this);
    connect(IEdtXMBH, &TInputEditBDE::Exit, this, [this] { IEdtXMBHExit(); });
    connect(IEdtXMBH, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (!IsEnterKey(key))
            return;
        // The project is taken over before the focus moves on to the disease box.
        IEdtXMBHExit();
        EcbGCBZ->setFocus();
    });
    EdtPH00 = new QLineEdit(this);
    EdtPH00->setObjectName(QStringLiteral("EdtPH00"));
    EdtPH00->installEventFilter(this);
    // Enter on the supplier goes on to the numbers (after the ordinary screen's own step).
    connect(IEdtGHDW, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (IsEnterKey(key) && EditMode != 0)
            EdtBH01->setFocus();
    });
    QGridLayout *g = Chain->Layout({{QStringLiteral("批号"), EdtPH00}});
    // Inserting at the grid's own index puts the research head directly above it and moves the
    // grid down one place.
    if (auto *page = qobject_cast<QVBoxLayout *>(layout()))
        page->insertLayout(page->indexOf(DBGridEh1), g);
}

// The research note carries no type, buyer, settlement, discount or acceptor of its own
// choosing: those boxes keep their first entries out of sight.
void TfrmYK_YPRK_KY::hideOrdinaryHead()
{
    const QList<QWidget *> hidden = {ECmbRKLX,  ECmbCGY,     ECmbJSFS,  UEdtZKJE, IEdtJLR,
                                     EditSWDJH, ChkShowYKKC, TBtnInput, TbtnYSD};
    for (QWidget *w : hidden)
        w->setVisible(false);
    // The captions are found through their buddy box, so a label is hidden only if it was tied to
    // one of the hidden boxes.
    for (QLabel *l : findChildren<QLabel *>())
        if (hidden.contains(l->buddy()))
            l->setVisible(false);
}

// Hiding and clearing come after the ordinary step, so whatever that step does to the boxes, the
// screen ends with them out of sight and no project chosen.
void TfrmYK_YPRK_KY::FormShow()
{
    TfrmYK_YPRK::FormShow();
    hideOrdinaryHead();
    clearProject();
}

// loadLines and savedNoteReads take their statement from here and bind the trimmed note number as
// its one parameter, so the statement must keep exactly that one placeholder.
QStringList TfrmYK_YPRK_KY::linesSql() const
{
    return ResearchReceiptLinesSql();
}

// The ordinary step runs first because it sets the focus and the enabled state of the shared
// boxes. When entering, the focus set here is the last one and wins.
void TfrmYK_YPRK_KY::EditModeChanged(int mode)
{
    TfrmYK_YPRK::EditModeChanged(mode);
    const bool entering = mode != 0;
    Chain->SetEnabled(entering);
    EdtPH00->setEnabled(entering);
    if (entering)
        IEdtXMBH->setFocus();
}

// ---------------------------------------------------------------------------
// Project, disease kind and trial drug

int TfrmYK_YPRK_KY::CurrentProject() const
{
    return Chain->Project;
}

int TfrmYK_YPRK_KY::CurrentDisease() const
{
    return Chain->Disease;
}

void TfrmYK_YPRK_KY::clearProject()
{
    Chain->Clear();
}

void TfrmYK_YPRK_KY::IEdtXMBHExit()
{
    // True is passed only while a note is being added. That is also the only mode in which
    // writeNote takes the project and disease from Chain.
    Chain->ProjectLeft(EditMode == 1);
}

void TfrmYK_YPRK_KY::EcbGCBZChange()
{
    Chain->DiseaseChanged();
}

void TfrmYK_YPRK_KY::EcmbYPMCChange()
{
    Chain->DrugChanged();
}

// Fills the research head from the stored note: first the project and disease keys, then the
// captions and drug code read from its lines. A database error is shown and not passed on, so the
// loaded note stays on the screen.
void TfrmYK_YPRK_KY::ShowReceiptProject()
{
    try {
        const ResearchHeadKeys keys = ResearchReceiptKeys(NoteNumber(), His());
        const int disease = keys.disease.toInt();
        if (!Chain->ShowProject(keys.project.toInt())) {
            // The stored disease is set after ShowProject on both paths, so it stands whatever
            // that call leaves in Chain.
            Chain->Disease = disease;
            return;
        }
        Chain->Disease = disease;
        // DISTINCT folds the lines of one drug and disease together: a note of 40 medication
        // numbers for one drug gives a single row here.
        QSqlQuery l = His().exec(QStringLiteral("SELECT DISTINCT b.YPBM00,a.GCBZMC,a.YPMC00 FROM VW_YK_YPRKMX a"
                                                " JOIN BM_YD0000 b ON a.YPNM00=b.YPNM00 WHERE a.RKDH00=?"),
                                 {NoteNumber()});
        if (!l.next())
            return;
        // When the caption cannot be chosen, the disease step is still run before the drug is
        // looked for.
        if (!Chain->ChooseDiseaseByCaption(l.value(1).toString()))
            Chain->DiseaseChanged();
        EdtYWBH->setText(l.value(0).toString().trimmed());
        Chain->ChooseDrugByCaption(l.value(2).toString());
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

// ---------------------------------------------------------------------------
// Loading, adding, saving, cancelling, printing

void TfrmYK_YPRK_KY::UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (!IsEnterKey(key))
        return;
    if (EditMode == 1 || EditMode == 2) {
        // The receipt type box is out of sight here: the head starts at the project.
        IEdtXMBH->setFocus();
        return;
    }
    TfrmYK_YPRK::UMEdtRKDHKeyDown(key, shift);
    // Cleared whether or not the note was found, so the project of the note shown before never
    // stands beside another number.
    clearProject();
    if (!NoteNumber().isEmpty() && QueryYPRKD->Active() && !QueryYPRKD->IsEmpty())
        ShowReceiptProject();
}

void TfrmYK_YPRK_KY::NewDocument()
{
    // The ordinary step appends the first empty line with today's date. lastLineOpen recognises
    // that line, so the first range fills it.
    TfrmYK_YPRK::NewDocument();
    clearProject();
    for (QLineEdit *e : {static_cast<QLineEdit *>(EdtBH01), static_cast<QLineEdit *>(EdtBH02),
                         static_cast<QLineEdit *>(EdtSL00), EdtPH00})
        e->clear();
    IEdtXMBH->setFocus();
}

// The fault carries row -1 and FirstNumberField, by which ShowFault knows to send the user to the
// number box. A closed lines query is left to the ordinary check, which refuses it without a text.
std::optional<EntryFault> TfrmYK_YPRK_KY::ValidateDocument()
{
    // A line without a number id stops the save before any other check.
    if (QueryYPRKMX->Active()) {
        const QString unknown = UnknownNumbersText(*QueryYPRKMX);
        if (!unknown.isEmpty())
            return EntryFault{-1, FirstNumberField, UnknownNumbersRefusal(unknown)};
    }
    return TfrmYK_YPRK::ValidateDocument();
}

// The ordinary screen would answer a fault with no row but a named field by focusing the supplier,
// so the number fault is handled here.
void TfrmYK_YPRK_KY::ShowFault(const EntryFault &fault)
{
    if (fault.field != FirstNumberField) {
        TfrmYK_YPRK::ShowFault(fault);
        return;
    }
    ShowWarning(fault.text);
    EdtBH01->setFocus();
}

// Runs inside the transaction saveNote has started. head.number must be filled on return, because
// saveNote marks the note and reads it back by that number. If the save fails, saveNote puts back
// the number box and m_noteNumber.
void TfrmYK_YPRK_KY::writeNote(ReceiptHead &head, bool adding)
{
    if (adding) {
        // A key of 0 means nothing chosen and goes on as an empty value, not as the number 0.
        head.project = Chain->Project ? QVariant(Chain->Project) : QVariant();
        head.disease = Chain->Disease ? QVariant(Chain->Disease) : QVariant();
    } else {
        head.number = UMEdtRKDH->text().trimmed();
    }
    SaveResearchReceipt(head, *QueryYPRKMX, adding);
    if (adding) {
        UMEdtRKDH->setText(head.number);
        m_noteNumber = head.number;
    }
}

// With researchNote set, ValidateDocument returns before it stores any pending plans. saveNote
// then finds none and takes the branch that calls writeNote; the other branch writes the head and
// lines itself and would bypass the research saving.
ReceiptCheckRules TfrmYK_YPRK_KY::noteCheckRules() const
{
    ReceiptCheckRules rules = TfrmYK_YPRK::noteCheckRules();
    rules.researchNote = true;
    return rules;
}

void TfrmYK_YPRK_KY::CancelEdits()
{
    LblYPDW->clear();
    TfrmYK_YPRK::CancelEdits();
    // An abandoned new note has no number, so its project goes too. After a cancelled change the
    // number remains and the project stays shown.
    if (UMEdtRKDH->text().trimmed().isEmpty())
        clearProject();
}

void TfrmYK_YPRK_KY::PrintDocument()
{
    if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty())
        return;
    PrintResearchReceipt(NoteNumber());
}

// ---------------------------------------------------------------------------
// The range of numbers

bool TfrmYK_YPRK_KY::lastLineOpen() const
{
    // The date does not count: a new line already carries JHRQ00 and is still open. PrepareSave
    // judges a blank last line by the same two fields.
    const YkQuery *q = QueryYPRKMX;
    if (!q->Active() || q->IsEmpty())
        return false;
    const int last = q->RecordCount() - 1;
    return q->State(last) == YkQuery::Inserted && isBlankText(q->Value(last, QStringLiteral("YPMC00"))) &&
           isBlankText(q->Value(last, QStringLiteral("FPFLH0")));
}

void TfrmYK_YPRK_KY::EdtPH00KeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key) || (EditMode != 1 && EditMode != 2))
        return;
    YkQuery *q = QueryYPRKMX;
    try {
        RangeEntry e = Chain->Entry();
        e.batch = EdtPH00->text();
        if (!Chain->ConfirmRange(e, EdtPH00))
            return;
        QString refusal;
        const MedicationRange range = ParseMedicationRange(e.first, e.last, refusal);
        // A range right after another adds to it; after the user worked in the grid (or
        // first after a stored note was opened) it replaces the lines.
        if (!lastLineOpen()) {
            // Rows are deleted from the end, so no remaining row changes its index. The line
            // appended afterwards is the one the range starts on.
            while (q->RecordCount() > 0)
                q->DeleteRow(q->RecordCount() - 1);
            q->AppendRow();
        }
        // A note being changed keeps the project and disease it was stored with, so the new lines
        // are built from those keys and not from what the boxes show.
        if (EditMode == 2) {
            const ResearchHeadKeys keys = ResearchReceiptKeys(NoteNumber(), His());
            Chain->Project = keys.project.toInt();
            Chain->Disease = keys.disease.toInt();
            e.project = Chain->Project;
            e.disease = Chain->Disease;
        }
        const int last = q->RecordCount() - 1;
        // The open line's date applies to the whole range, including a date the user changed
        // there; today is used only when it is blank.
        e.receiptDate = q->Value(last, QStringLiteral("JHRQ00")).toString().trimmed();
        if (e.receiptDate.isEmpty())
            e.receiptDate = DateToYMD(WorkstationNow().date());
        const QList<QVariantMap> lines = RangeLines(e, range, ReceiptAmountRules::FromParams());
        // One warning for the whole range, not one per line past the limit.
        m_holdLineLimitWarning = true;
        // Reset before the lines are written, so the warning below speaks of this range only. The
        // guard lets go of the hold even when a line throws.
        m_lineLimitPassed = false;
        const auto release = qScopeGuard([this] { m_holdLineLimitWarning = false; });
        // Each pass fills the open last line and appends a new one. With one open line and three
        // numbers, rows 0 to 2 are filled and row 3 is left open for the next range; PrepareSave
        // drops it if it stays blank.
        for (const QVariantMap &line : lines) {
            q->SetRecNo(q->RecordCount() - 1);
            // setLine writes to the current line, so SetRecNo must come first. The map yields its
            // fields sorted by name, not in the order they were put in.
            for (auto it = line.cbegin(); it != line.cend(); ++it)
                setLine(it.key(), it.value());
            q->SetRecNo(q->AppendRow());
            setLine(QStringLiteral("JHRQ00"), e.receiptDate);
        }
        // Released before the message is shown, since the guard acts only when the block is left.
        m_holdLineLimitWarning = false;
        if (m_lineLimitPassed)
            ShowWarning(QStringLiteral("一张入库单最多允许输入") + QString::number(ParamYK_RCKTJDDYHS) +
                        QStringLiteral("条药品!"));
    } catch (const DbError &e) {
        // The rollback comes before the message, so no transaction waits on the user. Lines
        // already filled stay in the grid.
        RollbackQuietly();
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

// Enter walks from disease to drug to supplier, and from EdtBH01 through EdtBH02 and EdtSL00 to
// EdtPH00, where it turns the range into lines. Returning true stops the key there; everything
// else goes to the ordinary screen's filter.
bool TfrmYK_YPRK_KY::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (IsEnterKey(k->key())) {
            if (watched == EcbGCBZ) {
                EcmbYPMC->setFocus();
                return true;
            }
            if (watched == EcmbYPMC) {
                IEdtGHDW->setFocus();
                return true;
            }
            if (watched == EdtBH01 || watched == EdtBH02 || watched == EdtSL00) {
                (watched == EdtBH01   ? static_cast<QWidget *>(EdtBH02)
                 : watched == EdtBH02 ? static_cast<QWidget *>(EdtSL00)
                                      : static_cast<QWidget *>(EdtPH00))
                    ->setFocus();
                return true;
            }
            if (watched == EdtPH00) {
                EdtPH00KeyDown(k->key(), k->modifiers());
                return true;
            }
        }
    }
    return TfrmYK_YPRK::eventFilter(watched, event);
}
