// The research requisition entry: the chain of project, disease kind and trial drug in
// the head, the range of medication numbers that becomes lines, and the ordinary
// requisition's saving with the numbers checked in the same transaction.
#include "requisition/yk_ypsrdsr_ky.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/researchchain.h"
#include "foundation/session.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/requisitiondocument.h"
#include "requisition/researchpharmacy.h"
#include "requisition/researchrequisition.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used as the field name of a fault to mean the first-number box of the head rather than a grid
// column; ValidateDocument sets it and ShowFault tests for it.
const QString RequisitionFirstNumberField = QStringLiteral("EdtBH01");

// Takes over the ordinary entry's setup and replaces the columns and the decimal warning. The flag
// in each column tells whether it is typed into: here the drug name, the quantity and the remark.
OutboundEntrySetup researchRequisitionSetup()
{
    OutboundEntrySetup s = RequisitionEntrySetup();
    // A number comes with its id from the range only: the number column is not typed into.
    s.columns = {
        {"GCBZMC", QStringLiteral("观察病种"), false, 90},    {"YPBM00", QStringLiteral("药品编码"), false, 70},
        {"YPMC00", QStringLiteral("药品名称"), true, 170},    {"YPGG00", QStringLiteral("规格"), false, 100},
        {"YPTYM0", QStringLiteral("别名"), false, 120},       {"QLDW00", QStringLiteral("单位"), false, 44},
        {"BH0000", QStringLiteral("用药编号"), false, 70},    {"QLSL00", QStringLiteral("数量"), true, 64},
        {"GJDJ00", QStringLiteral("购进价|单价"), false, 70}, {"C_GJJE", QStringLiteral("购进价|金额"), false, 80},
        {"PFDJ00", QStringLiteral("批发价|单价"), false, 70}, {"C_PFJE", QStringLiteral("批发价|金额"), false, 80},
        {"QLDJ00", QStringLiteral("零售价|单价"), false, 70}, {"C_QLJE", QStringLiteral("零售价|金额"), false, 80},
        {"C_JXCJ", QStringLiteral("进销差价"), false, 80},    {"BZ0000", QStringLiteral("备注"), true, 120},
    };
    // The research screen tells more than two decimals itself.
    s.decimalWarning = false;
    return s;
}

// Null, an empty text and mere spaces count as blank; a zero does not, because its text is "0".
bool requisitionBlank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// More than two digits after the decimal point.
bool moreThanTwoDecimals(double value)
{
    // Counted on the decimal text, since a double cannot hold most decimal fractions exactly. For
    // 1.255 the point is at 1 and the length is 5, so 3 digits follow and the answer is true; 1.25
    // gives 2 and 12 has no point, both false.
    const QString text = DecimalText(value);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point >= 0 && text.size() - point - 1 > 2;
}

} // namespace

TfrmYK_YPSRDSR_KY::TfrmYK_YPSRDSR_KY(QWidget *parent) : TfrmYK_YPSRDSR(researchRequisitionSetup(), parent)
{
    setObjectName(QStringLiteral("frmYK_YPSRDSR_KY"));
    setWindowTitle(QStringLiteral("药品申领单输入"));
    buildResearchHead();
    hideReceiver();
    // Watches the quantity column for typed values. Writes made under m_programWrite are passed
    // over, so filling a range does not raise a warning for each line.
    connect(Lines, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (m_programWrite || field != Lines->FieldIndex(QStringLiteral("QLSL00")))
            return;
        // Told, and kept as typed.
        const QVariant v = Lines->Value(row, field);
        if (!v.isNull() && moreThanTwoDecimals(v.toDouble()))
            ShowWarning(QStringLiteral("小数点后只能输入两位小数！"));
    });
}

void TfrmYK_YPSRDSR_KY::buildResearchHead()
{
    Chain = new TResearchChain(this);
    // The chain creates these controls; the members are shortcuts to the same widgets, so the
    // screen and the chain work on one set of boxes.
    IEdtXMBH = Chain->IEdtXMBH;
    EcbGCBZ = Chain->EcbGCBZ;
    EcmbYPMC = Chain->EcmbYPMC;
    EdtBH01 = Chain->EdtBH01;
    EdtBH02 = Chain->EdtBH02;
    EdtSL00 = Chain->EdtSL00;
    // The filter is what lets eventFilter turn Enter in these boxes into a step to the next one.
    for (QWidget *w :
         {static_cast<QWidget *>(IEdtXMBH), static_cast<QWidget *>(EcbGCBZ), static_cast<QWidget *>(EcmbYPMC),
          static_cast<QWidget *>(EdtBH01), static_cast<QWidget *>(EdtBH02), static_cast<QWidget *>(EdtSL00)})
        w->installEventFilter(this);
    connect(IEdtXMBH, &TInputEditBDE::Exit, this, [this] { IEdtXMBHExit(); });
    connect(IEdtXMBH, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (!IsEnterKey(key))
            return;
        // The project is settled before the focus moves on, so the chain is up to date when the
        // user reaches the department.
        IEdtXMBHExit();
        IEdtLYBM->setFocus();
    });
    // Enter on the department goes on to the disease kind (after the ordinary screen's own step).
    connect(IEdtLYBM, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        // Qt calls slots in the order they were connected. The base constructor connected its
        // handler first, so its move to the hidden receiver comes before this one and the disease
        // kind keeps the focus.
        if (IsEnterKey(key) && EditMode != Browsing)
            EcbGCBZ->setFocus();
    });
    // Inserted at the grid's own index, which puts the chain's row between the ordinary head and
    // the lines.
    if (auto *page = qobject_cast<QVBoxLayout *>(layout()))
        page->insertLayout(page->indexOf(DBGridEh1), Chain->Layout());
}

// A requisition of the research store names no receiver, and is printed from the issue.
void TfrmYK_YPSRDSR_KY::hideReceiver()
{
    const QList<QWidget *> hidden = {IEdtJLR, EditJLRBH, TBtnPrint, TBtnHelp};
    for (QWidget *w : hidden)
        w->setVisible(false);
    // The labels have no members of their own, so they are found through the box each one is buddy
    // to.
    for (QLabel *l : findChildren<QLabel *>())
        if (hidden.contains(l->buddy()))
            l->setVisible(false);
}

void TfrmYK_YPSRDSR_KY::FormShow()
{
    TfrmYK_YPSRDSR::FormShow();
    // Repeated after the base's showing step, so the hidden state is the last one set.
    hideReceiver();
    // Only the research pharmacies receive.
    QList<int> pharmacies;
    // If the query fails, the error is shown and the list stays empty. The filter below then
    // matches no department, as = ANY over an empty array is false for each row.
    try {
        pharmacies = ResearchPharmacies(His());
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    // Replaces the filter the ordinary screen gave the department look-up; the ids are bound as
    // one array parameter.
    IEdtLYBM->QueryOption().FilterStr = QStringLiteral("BMBH00 = ANY (?::int[])");
    IEdtLYBM->QueryOption().FilterParams = {IntArrayValue(pharmacies)};
    Chain->Clear();
    Chain->ClearRange();
}

int TfrmYK_YPSRDSR_KY::CurrentProject() const
{
    return Chain->Project;
}

int TfrmYK_YPSRDSR_KY::CurrentDisease() const
{
    return Chain->Disease;
}

void TfrmYK_YPSRDSR_KY::IEdtXMBHExit()
{
    // With the popup open the user is still choosing a project, so the chain must not react yet.
    if (IEdtXMBH->popup() && IEdtXMBH->popup()->isVisible())
        return;
    Chain->ProjectLeft(EditMode == Adding);
}

void TfrmYK_YPSRDSR_KY::EcbGCBZChange()
{
    Chain->DiseaseChanged();
}

void TfrmYK_YPSRDSR_KY::EcmbYPMCChange()
{
    Chain->DrugChanged();
}

void TfrmYK_YPSRDSR_KY::EditModeChanged(int mode)
{
    TfrmYK_YPSRDSR::EditModeChanged(mode);
    Chain->SetEnabled(mode != Browsing);
}

// ---------------------------------------------------------------------------
// Opening, adding and saving

bool TfrmYK_YPSRDSR_KY::LoadHead(const QString &number)
{
    // Same steps as the ordinary head, but with the research statement, which also supplies the
    // XMID00 and GCBZID that ShowHead reads.
    if (!OpenHead(QueryYPSLD, ResearchRequisitionHeadSql(), {number.trimmed(), StoreDeptId}))
        return false;
    // The receiver a requisition had when it was loaded is kept by an edit.
    IEdtJLR->setText(QueryYPSLD->FieldValue(QStringLiteral("ZWXM00")).toString().trimmed());
    IEdtJLR->SelectedValues.clear();
    // An edit is saved through the ordinary UpdateHead, whose chosenReceiver reads these hidden
    // boxes. Leaving them empty here would save the requisition without its receiver.
    EditJLRBH->setText(QueryYPSLD->FieldValue(QStringLiteral("YGBH00")).toString().trimmed());
    return true;
}

void TfrmYK_YPSRDSR_KY::ShowHead()
{
    TfrmYK_YPSRDSR::ShowHead();
    // The chain is rebuilt from the top down: project, disease kind, drug. It is cleared first, so
    // a requisition without a project does not keep the choices of the one shown before.
    Chain->Clear();
    const QVariant project = QueryYPSLD->FieldValue(QStringLiteral("XMID00"));
    if (requisitionBlank(project) || !Chain->ShowProject(project.toInt()))
        return;
    Chain->Disease = QueryYPSLD->FieldValue(QStringLiteral("GCBZID")).toInt();
    try {
        // The drug is not read from the head but from the first line, and is chosen only once that
        // line's disease kind has been found. A failed query is reported and leaves the project
        // shown.
        const ResearchRequisitionFirstLine first = ResearchRequisitionFirstLineOf(CurrentNumber(), His());
        if (!first.disease.isNull() && Chain->ChooseDisease(first.disease.toInt()))
            Chain->ChooseDrugByCaption(first.drugName);
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

void TfrmYK_YPSRDSR_KY::ClearHead()
{
    TfrmYK_YPSRDSR::ClearHead();
    Chain->Clear();
    Chain->ClearRange();
}

void TfrmYK_YPSRDSR_KY::NewDocument()
{
    TfrmYK_YPSRDSR::NewDocument();
    // The base has just put the focus on the department; here entry starts one step earlier, at
    // the project.
    IEdtXMBH->setFocus();
}

void TfrmYK_YPSRDSR_KY::CancelEdits()
{
    // The stored head is read again only if the number box still shows the current number. With
    // another number typed, no number at all, or a head that cannot be loaded, the head is cleared
    // instead.
    TfrmYK_YPSRDSR::CancelEdits();
    // Back to the stored requisition's head: department, project, disease kind and trial drug.
    if (!CurrentNumber().isEmpty() && UMEdtSLDH->text().trimmed() == CurrentNumber() && LoadHead(CurrentNumber()))
        ShowHead();
    else
        ClearHead();
}

// Leaves out the ordinary screen's receiver check: with that box hidden, a site that makes the
// receiver compulsory could not save a research requisition.
std::optional<EntryFault> TfrmYK_YPSRDSR_KY::HeadFault()
{
    if (IEdtLYBM->text().trimmed().isEmpty() || requisitionBlank(ChosenDepartment(IEdtLYBM, QueryYPSLD)))
        return EntryFault{-1, QStringLiteral("IEdtLYBM"), QStringLiteral("领用部门不能为空!")};
    return std::nullopt;
}

void TfrmYK_YPSRDSR_KY::PrepareSave()
{
    // Noted before the base prepares the lines, so ValidateDocument judges the list as the user
    // left it.
    m_emptyAtSave = !Lines->Active() || Lines->IsEmpty();
    TfrmYK_YPSRDSR::PrepareSave();
}

// Returning a fault stops the save, while an empty result would let it go on. The empty list
// therefore gives a fault without text, which ShowFault passes over in silence.
std::optional<EntryFault> TfrmYK_YPSRDSR_KY::ValidateDocument()
{
    // An empty list is no document: the save does nothing.
    if (m_emptyAtSave)
        return EntryFault{-1, QString(), QString()};
    // Every line must name a package the project knows, before any other check.
    const QString unknown = NumbersWithoutId(*Lines, QStringLiteral("BH0000"));
    if (!unknown.isEmpty())
        return EntryFault{-1, RequisitionFirstNumberField, UnknownRequisitionNumbersRefusal(unknown)};
    return TfrmYK_YPSRDSR::ValidateDocument();
}

void TfrmYK_YPSRDSR_KY::ShowFault(const EntryFault &fault)
{
    if (fault.text.isEmpty())
        return;
    if (fault.field != RequisitionFirstNumberField) {
        TfrmYK_YPSRDSR::ShowFault(fault);
        return;
    }
    ShowWarning(fault.text);
    EdtBH01->setFocus();
}

QStringList TfrmYK_YPSRDSR_KY::LinesSql() const
{
    return ResearchRequisitionLinesSql();
}

void TfrmYK_YPSRDSR_KY::InsertHead(const QString &number)
{
    RequisitionHead h;
    h.number = number;
    h.store = StoreDeptId;
    h.dept = ChosenDepartment(IEdtLYBM, QueryYPSLD);
    h.operatorId = SessionEmployeeId;
    // The chain uses 0 for nothing chosen, and that is stored as null: project 0 becomes null,
    // project 12 is stored as 12. No receiver is set for a new requisition.
    h.project = Chain->Project ? QVariant(Chain->Project) : QVariant();
    h.disease = Chain->Disease ? QVariant(Chain->Disease) : QVariant();
    InsertRequisitionHead(h);
}

void TfrmYK_YPSRDSR_KY::SaveLines(const QString &number)
{
    SaveResearchRequisitionLines(*Lines, number, StoreDeptId, His());
}

// ---------------------------------------------------------------------------
// The range of numbers

bool TfrmYK_YPSRDSR_KY::lastLineOpen() const
{
    if (!Lines->Active() || Lines->IsEmpty())
        return false;
    // This is the state appendRangeLines leaves behind: the current line is the last, newly
    // inserted and blank. If the user moves to another line or fills in this one, the next range
    // replaces the lines instead of adding to them.
    const int last = Lines->RecordCount() - 1;
    return Lines->RecNo() == last && Lines->State(last) == YkQuery::Inserted &&
           requisitionBlank(Lines->Value(last, QStringLiteral("YPMC00"))) &&
           requisitionBlank(Lines->Value(last, QStringLiteral("QLSL00")));
}

void TfrmYK_YPSRDSR_KY::EdtSL00KeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key) || (EditMode != Adding && EditMode != Editing))
        return;
    try {
        if (IEdtLYBM->text().trimmed().isEmpty()) {
            ShowWarning(QStringLiteral("领用部门不能为空！"));
            IEdtLYBM->setFocus();
            return;
        }
        // A copy of what the head boxes hold; later changes to the chain do not reach it.
        RangeEntry e = Chain->Entry();
        // The blank item names no trial drug.
        e.drugChosen = !e.trialDrug.toString().isEmpty() && e.trialDrug.toString() != QLatin1String("0");
        e.needsBatch = false;
        e.reversedGivesNothing = true;
        if (!Chain->ConfirmRange(e))
            return;
        QString refusal;
        const MedicationRange range = ParseMedicationRange(e.first, e.last, refusal);
        // A range right after another adds to it; after the user worked in the grid (or
        // first after a stored requisition was opened) it replaces the lines.
        if (!lastLineOpen()) {
            m_programWrite = true;
            // Emptied from the end, then one blank line is opened and made current, because
            // appendRangeLines writes its first line into an existing last row.
            while (Lines->RecordCount() > 0)
                Lines->DeleteRow(Lines->RecordCount() - 1);
            Lines->SetRecNo(Lines->AppendRow());
            m_programWrite = false;
        }
        // An edit keeps the project and disease kind the requisition was stored with, whatever the
        // head shows now. Both the chain and the copy in e must be set, since the lines are looked
        // up from e.
        if (EditMode == Editing) {
            const ResearchRequisitionKeys keys = ResearchRequisitionKeysOf(CurrentNumber(), His());
            Chain->Project = keys.project;
            Chain->Disease = keys.disease;
            e.project = keys.project;
            e.disease = keys.disease;
        }
        appendRangeLines(ResearchRequisitionLines(e, range, His()));
        EdtSL00->setFocus();
    } catch (const DbError &e) {
        // An exception can leave the flag set. Without this reset the quantity handler would go on
        // ignoring what the user types.
        m_programWrite = false;
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

// Expects a blank last row, fills it and opens a new one after each line: three lines on one blank
// row end as four rows, the last blank. That row is left out of the limit check, so with a limit
// of 10 nine lines pass quietly and ten bring the warning. The lines stay in either case.
void TfrmYK_YPSRDSR_KY::appendRangeLines(const QList<QVariantMap> &lines)
{
    const bool generic = ParamYK_SFYTYMLT == QLatin1String("Y");
    m_programWrite = true;
    for (const QVariantMap &line : lines) {
        const int row = Lines->RecordCount() - 1;
        Lines->SetRecNo(row);
        // Keys that the line query has no field for are skipped, and so is YPTYM0 unless the
        // parameter turns it on.
        for (auto it = line.cbegin(); it != line.cend(); ++it)
            if ((generic || it.key() != QLatin1String("YPTYM0")) && Lines->FieldIndex(it.key()) >= 0)
                Lines->SetValue(row, it.key(), it.value());
        Lines->SetRecNo(Lines->AppendRow());
    }
    m_programWrite = false;
    // One warning for the whole range, not one per line past the limit.
    if (const int limit = LineLimit(); limit > 0 && !lines.isEmpty() && Lines->RecordCount() - 1 >= limit)
        WarnLineLimit();
}

bool TfrmYK_YPSRDSR_KY::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which is valid for key events only.
    if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent *>(event)->key())) {
        if (watched == EcbGCBZ) {
            EcmbYPMC->setFocus();
            return true;
        }
        if (watched == EcmbYPMC || watched == EdtBH01 || watched == EdtBH02) {
            (watched == EcmbYPMC ? EdtBH01 : watched == EdtBH01 ? EdtBH02 : EdtSL00)->setFocus();
            // True ends the event here, so the box itself does not act on Enter as well.
            return true;
        }
        if (watched == EdtSL00) {
            // Return and keypad Enter both arrive here and are passed on as Return.
            EdtSL00KeyDown(Qt::Key_Return);
            return true;
        }
    }
    // Everything else, including the focus-in events the ordinary look-ups depend on, must still
    // reach the base.
    return TfrmYK_YPSRDSR::eventFilter(watched, event);
}
