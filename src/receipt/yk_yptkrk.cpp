/*
 * Runs the entry screen for a note of drugs that a department returns to the store: opening by
 * number, adding, editing, deleting and saving. QueryYPRKD holds the note's head and QueryYPRKMX
 * its lines, while m_noteNumber names the stored note on screen and is empty while a new one is
 * being entered. Opening runs through LoadHead, LoadLines and showHeadInBoxes, which also refills
 * the SelectedValues of the two head boxes, because later steps read the codes there and not the
 * visible text. For a save, PrepareSave drops a blank last line, ValidateDocument yields the first
 * fault or none, SaveDocument writes head and lines in one transaction, and showSaved reloads
 * them. SetEditMode brings the screen back to browsing after an opening or a save.
 */
#include "receipt/yk_yptkrk.h"

#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptnote.h"
#include "receipt/storereturn.h"
#include "receipt/storereturncheck.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ReturnSavedText = QStringLiteral("保存成功!");
// The largest quantity or price a line takes.
const double MaxLineValue = 999999999;

} // namespace

// The order here matters: the two queries exist before the navigator is connected to one of them,
// and buildHead creates the title, boxes and check box before the layout code places them. Called
// later, the layouts would receive unset pointers.
TfrmYK_YPTKRK::TfrmYK_YPTKRK(QWidget *parent) : TfrmDocumentEntry(parent)
{
    setObjectName(QStringLiteral("frmYK_YPTKRK"));
    setWindowTitle(QStringLiteral("退库入库"));
    QueryYPRKD = new YkQuery(this);
    QueryYPRKD->setObjectName(QStringLiteral("QueryYPRKD"));
    QueryYPRKMX = new YkQuery(this);
    QueryYPRKMX->setObjectName(QStringLiteral("QueryYPRKMX"));
    TBtnSelect =
        AddEntryButton(QStringLiteral("TBtnSelect"), QStringLiteral("选项(&O)"), &TfrmYK_YPTKRK::TBtnSelectClick);
    TBtnPrint->setVisible(false);
    DBNav = new QWidget(this);
    DBNav->setObjectName(QStringLiteral("DBNav"));
    auto *nav = new QHBoxLayout(DBNav);
    nav->setContentsMargins(8, 0, 0, 0);
    nav->setSpacing(0);
    const NoteNavigator lineNavigator = AddNoteNavigator(DBNav, nav);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    buildHead();
    buildLines();
    buildLookups();
    page->addLayout(ToolBarRow({TBtnAdd, TBtnDelete, TBtnEdit, TBtnSelect, TBtnSave, TBtnCancel, TBtnExit, DBNav}));
    auto *heading = new QHBoxLayout;
    heading->addStretch(1);
    heading->addWidget(LabelTitle);
    heading->addStretch(1);
    page->addLayout(heading);
    auto *head = new QGridLayout;
    head->setHorizontalSpacing(6);
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    head->addWidget(label(QStringLiteral("退库单号"), UMEdtRKDH), 0, 0);
    head->addWidget(UMEdtRKDH, 0, 1);
    head->addWidget(label(QStringLiteral("退库部门"), IEdtGHDW), 0, 2);
    head->addWidget(IEdtGHDW, 0, 3);
    head->addWidget(label(QStringLiteral("退领人员"), edt_TLRY), 0, 4);
    head->addWidget(edt_TLRY, 0, 5);
    head->addWidget(CheBSFQLTK, 0, 6);
    head->setColumnStretch(3, 2);
    head->setColumnStretch(5, 1);
    page->addLayout(head);
    page->addWidget(DBGridEh1, 1);
    ConnectNoteNavigator(lineNavigator, QueryYPRKMX);

    DBgridEhAgent1 = new TDBgridEhAgent(this);
    DBgridEhAgent1->setObjectName(QStringLiteral("DBgridEhAgent1"));
    DBgridEhAgent1->Source = DBGridEh1;
    DBgridEhAgent1->AgentCreate();
    resize(1024, 640);
}

// Creates the head widgets and their handlers without placing them; the constructor puts them into
// the grid layout.
void TfrmYK_YPTKRK::buildHead()
{
    LabelTitle = new QLabel(QStringLiteral("药品退库单"), this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont big = LabelTitle->font();
    big.setPixelSize(24);
    big.setBold(true);
    LabelTitle->setFont(big);

    UMEdtRKDH = new TUserMaskEdit(this);
    UMEdtRKDH->setObjectName(QStringLiteral("UMEdtRKDH"));
    UMEdtRKDH->SetMaxLength(16);
    connect(UMEdtRKDH, &TUserMaskEdit::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { RunHandler([&] { UMEdtRKDHKeyDown(key, shift); }); });

    IEdtGHDW = new TInputEditBDE(this);
    IEdtGHDW->setObjectName(QStringLiteral("IEdtGHDW"));
    IEdtGHDW->setDataBaseName(QStringLiteral("HIS_DB"));
    // The order of these columns is a contract: SelectedValues follows it, counting from 0, so
    // BMBH00 sits at index 4, where departmentNumber reads it, and BMXZ00 at index 5. A column
    // inserted ahead of them means changing departmentNumber and showHeadInBoxes as well.
    QStringList f;
    AddLookupColumn(f, "BMMC00", QStringLiteral("单位名称"), 150, true);
    AddLookupColumn(f, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "BMBH00", QStringLiteral("部门"), 40, false);
    AddLookupColumn(f, "BMXZ00", QStringLiteral("部门性质"), 60, true);
    IEdtGHDW->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPCKFX"), f, QStringLiteral("BH0000"), QStringLiteral("BMMC00")));
    // Lets eventFilter see the box gain the focus, which is when its look-up filter is renewed.
    IEdtGHDW->installEventFilter(this);
    connect(IEdtGHDW, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { RunHandler([&] { IEdtGHDWKeyDown(key, shift); }); });

    edt_TLRY = new TInputEditBDE(this);
    edt_TLRY->setObjectName(QStringLiteral("edt_TLRY"));
    edt_TLRY->setDataBaseName(QStringLiteral("HIS_DB"));
    // The same list serves the second box, so it has to be emptied first. That puts ygbh00 at
    // index 4, where SaveDocument reads the returning person; with the six department columns
    // still in front it would land at index 10.
    f.clear();
    AddLookupColumn(f, "xkh000", QStringLiteral("胸卡号"), 70, true);
    AddLookupColumn(f, "zwxm00", QStringLiteral("姓名"), 80, true);
    AddLookupColumn(f, "pysm00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "wbsm00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "ygbh00", QStringLiteral("员工编号"), 60, true);
    TQueryOption person =
        LookupOption(QStringLiteral("bm_ygbm00"), f, QStringLiteral("xkh000"), QStringLiteral("zwxm00"));
    person.InputFieldPYM = QStringLiteral("pysm00");
    person.InputFieldWBM = QStringLiteral("wbsm00");
    edt_TLRY->setQueryOption(person);
    edt_TLRY->setPPFX(pvQHPP);
    edt_TLRY->setInputFieldIndex(svPYM);
    connect(edt_TLRY, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { RunHandler([&] { edt_TLRYKeyDown(key, shift); }); });

    CheBSFQLTK = new QCheckBox(QStringLiteral("按请领单退库"), this);
    CheBSFQLTK->setObjectName(QStringLiteral("CheBSFQLTK"));
    CheBSFQLTK->setChecked(true);
    connect(CheBSFQLTK, &QCheckBox::clicked, this, [this] { RunHandler([this] { CheBSFQLTKClick(); }); });
}

void TfrmYK_YPTKRK::FirstShown()
{
    FormShow();
}

bool TfrmYK_YPTKRK::eventFilter(QObject *watched, QEvent *event)
{
    // The base class goes first, and an event it consumes goes no further. The focus event itself
    // is passed on with false, so the box still receives it after its filters are set.
    if (TfrmOperateModel::eventFilter(watched, event))
        return true;
    if (watched == IEdtGHDW && event->type() == QEvent::FocusIn)
        IEdtGHDWEnter();
    return false;
}

void TfrmYK_YPTKRK::FormShow()
{
    MarkFirstShown();
    // "N" is the default when the parameter is not set. Without a ParamCache the value stays
    // empty, and stockShortage then returns without a check, as it does for anything other than
    // "N" or "Y".
    m_pharmacyPrices =
        ParamCache ? ParamCache->GetCS(QStringLiteral("YF_SFDLSJGL"), QStringLiteral("N")).trimmed() : QString();
    IEdtCFWZ->QueryOption().FilterStr = QStringLiteral("BMBH00=?");
    IEdtCFWZ->QueryOption().FilterParams = {StoreDeptId};
    // Setting a check box from code does not emit clicked, so the handler is called once by hand
    // to match the initial state.
    CheBSFQLTKClick();
    SetEditMode(Browsing);
}

void TfrmYK_YPTKRK::EditModeChanged(int mode)
{
    const bool browse = mode == Browsing;
    TBtnSelect->setEnabled(browse);
    // The number box turns read-only instead of being disabled, so it can keep the focus during
    // entry; UMEdtRKDHKeyDown has its own branches for Enter in the Adding and Editing modes. The
    // department and person boxes are disabled outright while browsing.
    UMEdtRKDH->setReadOnly(!browse);
    IEdtGHDW->setEnabled(!browse);
    edt_TLRY->setEnabled(!browse);
    DBGridEh1->setReadOnly(browse);
    if (browse) {
        ShowStatus(QStringLiteral("浏览"));
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
    } else {
        ShowStatus(mode == Adding ? QStringLiteral("增加") : QStringLiteral("修改"));
    }
}

void TfrmYK_YPTKRK::TBtnSelectClick()
{
    DBgridEhAgent1->AgentShow();
}

// ---------------------------------------------------------------------------
// Head boxes

void TfrmYK_YPTKRK::IEdtGHDWEnter()
{
    ApplyUserLookupOptions(IEdtGHDW);
    // The store cannot return goods to itself, so its own department is filtered out of the list.
    // Once a department is chosen, the person look-up is narrowed to it as well; with none chosen,
    // the person filter stays as it was.
    IEdtGHDW->QueryOption().FilterStr = QStringLiteral("BMBH00<>?");
    IEdtGHDW->QueryOption().FilterParams = {StoreDeptId};
    if (departmentNumber() != 0) {
        edt_TLRY->QueryOption().FilterStr = QStringLiteral("bmbh00=?");
        edt_TLRY->QueryOption().FilterParams = {departmentNumber()};
    }
}

void TfrmYK_YPTKRK::IEdtGHDWKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    // A number of 0 means that nothing was chosen. In that case m_returningDept and the person
    // filter keep their earlier values.
    if (departmentNumber() != 0) {
        m_returningDept = QString::number(departmentNumber());
        edt_TLRY->QueryOption().FilterStr = QStringLiteral("bmbh00=?");
        edt_TLRY->QueryOption().FilterParams = {departmentNumber()};
    }
    if (EditMode == Editing && IsSite(Site::S13)) {
        focusLastRemark();
        return;
    }
    DBGridEh1->setFocus();
    selectCell(QueryYPRKMX->RecNo(), QStringLiteral("YPMC00"));
}

void TfrmYK_YPTKRK::edt_TLRYKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    selectCell(QueryYPRKMX->RecNo(), QStringLiteral("YPMC00"));
}

int TfrmYK_YPTKRK::departmentNumber() const
{
    // Gives 0 when no department is chosen: value(4) yields an empty string on a short or cleared
    // list, and toInt turns empty or non-numeric text into 0. Callers treat 0 as "none" and, where
    // a stored note may be open, fall back on the head's GHDWNM.
    return IEdtGHDW->SelectedValues.value(4).trimmed().toInt();
}

QString TfrmYK_YPTKRK::departmentKind() const
{
    // A department chosen in the box outranks the one in the loaded head. ValidateDocument uses
    // the resulting kind to decide whether the stock check applies.
    const int dept =
        departmentNumber() != 0 ? departmentNumber() : QueryYPRKD->FieldValue(QStringLiteral("GHDWNM")).toInt();
    return QueryValue(QStringLiteral("select bmxz00 from bm_bmbm00 where bmbh00=?"), {dept}).trimmed();
}

// Site 13 takes a stored note up again at the remark of its last line.
void TfrmYK_YPTKRK::focusLastRemark()
{
    DBGridEh1->setFocus();
    // Rows count from 0, so with three lines the remark of row 2 is selected.
    selectCell(QueryYPRKMX->RecordCount() - 1, QStringLiteral("BZ0000"));
}

// ---------------------------------------------------------------------------
// Opening

void TfrmYK_YPTKRK::UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    if (EditMode == Editing && IsSite(Site::S13)) {
        if (!QueryYPRKD->Active() || QueryYPRKD->IsEmpty()) {
            ShowInfo(StoreReturnMissingText);
            return;
        }
        focusLastRemark();
        return;
    }
    // While a note is being entered, Enter just moves on to the department box. The look-up below
    // would replace the lines being worked on.
    if (EditMode == Adding || EditMode == Editing) {
        IEdtGHDW->setFocus();
        return;
    }
    // The number as the database function returns it replaces what was typed. The box and
    // m_noteNumber then agree, which CanEditDocument and CanDeleteDocument test before they let a
    // change through.
    const QString number = frmDB->SF_YK_GETDJH(ReceiptNumberKey, UMEdtRKDH->text().trimmed()).trimmed();
    UMEdtRKDH->setText(number);
    // A number without a head clears the lines but leaves m_noteNumber alone. LoadDocument
    // therefore clears it beforehand to tell success from failure.
    if (!LoadHead(number)) {
        LoadLines(QString());
        ShowInfo(StoreReturnMissingText);
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
        return;
    }
    m_noteNumber = number;
    LoadLines(number);
    showHeadInBoxes();
    SetEditMode(Browsing);
}

bool TfrmYK_YPTKRK::LoadDocument(const QString &number)
{
    UMEdtRKDH->setText(number);
    // Cleared before the Enter handler runs, because the handler sets it on success and a number
    // left from an earlier note would pass for one. While a note is being added or edited the
    // handler opens nothing, so the result is false.
    m_noteNumber.clear();
    UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
    return !m_noteNumber.isEmpty();
}

bool TfrmYK_YPTKRK::LoadHead(const QString &number)
{
    QueryYPRKD->SQL = StoreReturnHeadSql();
    // The parameters are bound in order, the store first and the number second. The result tells
    // whether a head was found, and QueryYPRKD stays open for later reads of GHDWNM.
    QueryYPRKD->Params = {StoreDeptId, number.trimmed()};
    QueryYPRKD->Open();
    return !QueryYPRKD->IsEmpty();
}

void TfrmYK_YPTKRK::LoadLines(const QString &number)
{
    QueryYPRKMX->SQL = StoreReturnLinesSql();
    // Callers pass an empty number to clear the grid. Unlike Close, this leaves the query open, so
    // NewDocument can append a line straight afterwards.
    QueryYPRKMX->Params = {number.trimmed()};
    QueryYPRKMX->Open();
}

// The boxes take the loaded head's department and returning person as if chosen,
// so that a save keeps them and the batch look-ups find the department.
void TfrmYK_YPTKRK::showHeadInBoxes()
{
    const QString dept = QueryYPRKD->FieldValue(QStringLiteral("GHDWNM")).toString();
    IEdtGHDW->setText(QueryYPRKD->FieldValue(QStringLiteral("GHDWMC")).toString().trimmed());
    // The values stand in the column order set up in buildHead. With GHDWNM 12 in the head, "12"
    // goes to index 4 and departmentNumber returns 12; the person's TKRY00 goes to index 4 of the
    // other box for the same reason.
    IEdtGHDW->SelectedValues = {
        QueryYPRKD->FieldValue(QStringLiteral("GHDWMC")).toString(), QString(), QString(), QString(), dept,
        QueryYPRKD->FieldValue(QStringLiteral("BMXZ00")).toString(), QString()};
    const QString person = QueryYPRKD->FieldValue(QStringLiteral("TKRYXM")).toString();
    edt_TLRY->setText(person);
    edt_TLRY->SelectedValues = {
        QString(), person, QString(), QString(), QueryYPRKD->FieldValue(QStringLiteral("TKRY00")).toString(),
        QString()};
    m_returningDept = dept;
}

// ---------------------------------------------------------------------------
// Add, Edit, Cancel, Delete

void TfrmYK_YPTKRK::NewDocument()
{
    UMEdtRKDH->clear();
    m_noteNumber.clear();
    // The line query has to be reopened empty before appendLine adds the first blank row, or that
    // row would join the lines of the note shown before.
    LoadLines(QString());
    IEdtGHDW->clear();
    // Both the text and SelectedValues are emptied, since the department number comes from
    // SelectedValues. QueryYPRKD is not touched here and may still hold the head of the last note
    // opened.
    IEdtGHDW->SelectedValues.clear();
    edt_TLRY->clear();
    edt_TLRY->SelectedValues.clear();
    m_returningDept.clear();
    IEdtGHDW->setFocus();
    appendLine();
}

bool TfrmYK_YPTKRK::CanEditDocument()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return false;
    // Catches a number typed over the loaded one without Enter. If note A is open and the box now
    // reads B, the lines on screen belong to A and must not be edited under B's number.
    if (m_noteNumber.isEmpty() || UMEdtRKDH->text().trimmed() != m_noteNumber) {
        LoadLines(QString());
        ShowInfo(StoreReturnMissingText);
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
        return false;
    }
    // The state is read afresh, because another workstation may have deleted or confirmed the note
    // since it was opened. An empty result is taken as a missing note, and any state but "0"
    // refuses the edit.
    const QString state = QueryValue(QStringLiteral("select RKZT00 from YK_YPRKD0 where RKDH00=?"), {m_noteNumber});
    if (state.trimmed().isEmpty()) {
        LoadLines(QString());
        ShowInfo(StoreReturnMissingText);
        return false;
    }
    if (state.trimmed() != QLatin1String("0")) {
        ShowWarning(NoteConfirmedEditText);
        return false;
    }
    return true;
}

void TfrmYK_YPTKRK::CancelEdits()
{
    // Reloads the stored lines over the edited ones. After a cancelled Add the number is empty,
    // because NewDocument cleared it, so the grid ends up without lines.
    LoadLines(m_noteNumber);
}

bool TfrmYK_YPTKRK::CanDeleteDocument()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return false;
    // As in CanEditDocument, the box must still show the loaded number, so that the note deleted
    // is the one the user sees. The note's state is not tested here: RemoveDocument handles a
    // refusal through NoteStateError.
    if (m_noteNumber.isEmpty() || UMEdtRKDH->text().trimmed() != m_noteNumber) {
        QueryYPRKMX->Close();
        ShowInfo(StoreReturnMissingText);
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
        return false;
    }
    return true;
}

// A note confirmed meanwhile at another workstation has posted its stock: it is
// refused, not deleted.
DocumentRows TfrmYK_YPTKRK::SavedRows() const
{
    return {{QStringLiteral("YK_YPRKD0"), QStringLiteral("YK_YPRKMX")}, QStringLiteral("RKDH00")};
}

void TfrmYK_YPTKRK::RemoveDocument()
{
    // Clears the screen once the note no longer exists. It runs after a successful commit and is
    // also handed to DeleteFailed, so that path can clear the same things. After a NoteStateError
    // it is not run and the note stays on screen.
    const auto gone = [this] {
        UMEdtRKDH->clear();
        IEdtGHDW->clear();
        IEdtGHDW->SelectedValues.clear();
        m_noteNumber.clear();
        QueryYPRKMX->Close();
    };
    try {
        DbTransaction tx;
        DeleteReceiptNote(m_noteNumber);
        CommitDocument(tx, m_noteNumber);
    } catch (const NoteStateError &e) {
        ShowWarning(e.message() == NoteMissingText ? StoreReturnMissingText : e.message());
        return;
    } catch (const DbError &e) {
        DeleteFailed(e, m_noteNumber, gone);
        return;
    }
    gone();
}

// ---------------------------------------------------------------------------
// Save

void TfrmYK_YPTKRK::PrepareSave()
{
    DBGridEh1->setFocus();
    YkQuery *q = QueryYPRKMX;
    if (!q->Active() || q->IsEmpty())
        return;
    // Drops the last row if it has no drug name, such as the blank one that NewDocument appends. A
    // blank row higher up stays and is reported by ValidateDocument. If the blank row was the sole
    // one, SaveDocument meets an empty query.
    const int last = q->RecordCount() - 1;
    q->SetRecNo(last);
    if (IsBlankValue(q->Value(last, QStringLiteral("YPMC00"))))
        q->DeleteRow(last);
}

std::optional<EntryFault> TfrmYK_YPTKRK::ValidateDocument()
{
    // A new note needs a department chosen in the box, since QueryYPRKD may still hold another
    // note's head. When editing, the stored GHDWNM is enough: with nothing chosen but GHDWNM 12
    // loaded, the check passes.
    if (IEdtGHDW->text().trimmed().isEmpty() ||
        (departmentNumber() == 0 &&
         (EditMode == Adding || IsBlankValue(QueryYPRKD->FieldValue(QStringLiteral("GHDWNM"))))))
        return EntryFault{-1, QStringLiteral("GHDWNM"), QStringLiteral("退库部门不能为空!")};
    const QString kind = departmentKind();
    YkQuery *q = QueryYPRKMX;
    for (int row = 0; row < q->RecordCount(); ++row) {
        auto v = [q, row](const char *f) { return q->Value(row, QLatin1String(f)); };
        if (IsBlankValue(v("YPMC00")))
            return EntryFault{row, QStringLiteral("YPMC00"), QStringLiteral("药品名称不能为空!")};
        if (IsBlankValue(v("RKSL00")))
            return EntryFault{row, QStringLiteral("RKSL00"), QStringLiteral("数量不能为空!")};
        if (IsBlankValue(v("FPGJDJ")))
            return EntryFault{row, QStringLiteral("FPGJDJ"), QStringLiteral("购进价|单价不能为空!")};
        if (IsBlankValue(v("SCPH00")))
            return EntryFault{row, QStringLiteral("SCPH00"), QStringLiteral("批号不能为空!")};
        // The expiry date may be left blank; once filled in, it has to be a valid date.
        const QString expiry = v("YPSXRQ").toString().trimmed();
        if (!expiry.isEmpty() && !IsValidDateStr(expiry))
            return EntryFault{row, QStringLiteral("YPSXRQ"), QStringLiteral("失效日期错误!")};
        // Nothing is returned by a quantity of nothing or less.
        const double quantity = v("RKSL00").toDouble();
        // The upper limit itself is allowed: 0.5 and 999999999 pass, while 0 and 1000000000 fail.
        // Text that is not a number converts to 0 and is therefore reported as out of range.
        if (quantity <= 0 || quantity > MaxLineValue)
            return EntryFault{row, QStringLiteral("RKSL00"), QStringLiteral("数量超过有效范围!")};
        const double price = v("FPGJDJ").toDouble();
        if (price <= 0 || price > MaxLineValue)
            return EntryFault{row, QStringLiteral("FPGJDJ"), QStringLiteral("购进价|单价超过有效范围!")};
    }
    // Stock is compared after the loop, when each line is known to have a drug name and a quantity
    // in range.
    if (IsPharmacyKind(kind))
        if (auto shortage = stockShortage(kind))
            return shortage;
    if (lineLimitOn() && q->RecordCount() > ParamYK_RCKTJDDYHS)
        return EntryFault{-1, QString(),
                          QStringLiteral("一张单据最多允许输入") + QString::number(ParamYK_RCKTJDDYHS) +
                              QStringLiteral("条药品!")};
    // This is a notice and not a fault: the save goes ahead whatever prices it lists.
    if (IsSite(Site::S13))
        reportPriceDifferences();
    return std::nullopt;
}

std::optional<EntryFault> TfrmYK_YPTKRK::stockShortage(const QString &)
{
    // "Y" asks FindReturnShortage to work with batch prices and "N" without them.
    const bool batchPrices = m_pharmacyPrices == QLatin1String("Y");
    if (m_pharmacyPrices != QLatin1String("N") && !batchPrices)
        return std::nullopt;
    YkQuery *q = QueryYPRKMX;
    QList<ReturnedLine> lines;
    for (int row = 0; row < q->RecordCount(); ++row) {
        ReturnedLine l;
        // The grid row travels with the line, so a shortage found in the collected list can be
        // shown at the right quantity cell.
        l.row = row;
        l.drug = q->Value(row, QStringLiteral("YPNM00")).toString();
        l.name = q->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
        l.quantity = q->Value(row, QStringLiteral("RKSL00")).toDouble();
        l.factor = q->Value(row, QStringLiteral("ZHL000")).toDouble();
        l.batch = q->Value(row, QStringLiteral("SCPH00")).toString();
        l.retail = q->Value(row, QStringLiteral("LSDJ00")).toDouble();
        l.purchase = q->Value(row, QStringLiteral("FPGJDJ")).toDouble();
        lines << l;
    }
    const int dept =
        departmentNumber() != 0 ? departmentNumber() : QueryYPRKD->FieldValue(QStringLiteral("GHDWNM")).toInt();
    if (const auto shortage = FindReturnShortage(lines, dept, batchPrices))
        return EntryFault{shortage->row, QStringLiteral("RKSL00"), shortage->text};
    return std::nullopt;
}

void TfrmYK_YPTKRK::reportPriceDifferences()
{
    const int dept =
        departmentNumber() != 0 ? departmentNumber() : QueryYPRKD->FieldValue(QStringLiteral("GHDWNM")).toInt();
    QStringList names;
    for (int row = 0; row < QueryYPRKMX->RecordCount(); ++row) {
        // One matching pair of stock rows with differing prices is enough to name the drug, hence
        // LIMIT 1. A drug missing from either stock table joins to nothing and is not named, and
        // neither is one with a null price, as the comparison is then not true. A drug entered on
        // two lines is named twice.
        QSqlQuery q = His().exec(QStringLiteral("SELECT 1 FROM YF_YPKCXX A JOIN YK_YPKCXX B ON A.YPNM00=B.YPNM00"
                                                " WHERE B.YKBMBH=? AND A.YFBMBH=? AND A.YPNM00=?"
                                                " AND A.LSDJ00<>B.LSJ000 LIMIT 1"),
                                 {StoreDeptId, dept, QueryYPRKMX->Value(row, QStringLiteral("YPNM00"))});
        if (q.next())
            names << QueryYPRKMX->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
    }
    if (!names.isEmpty())
        ShowInfo(QStringLiteral("以下药品的价格与药房不一致:") + names.join(QLatin1Char(',')));
}

void TfrmYK_YPTKRK::ShowFault(const EntryFault &fault)
{
    // Row -1 marks a fault of the whole note. With a field, as for the missing department, the
    // focus goes to the department box; without one, as for too many lines, the message is all
    // there is.
    if (fault.row >= 0) {
        selectCell(fault.row, fault.field);
        ShowWarning(fault.text);
        return;
    }
    ShowWarning(fault.text);
    if (!fault.field.isEmpty())
        IEdtGHDW->setFocus();
}

bool TfrmYK_YPTKRK::SaveDocument()
{
    YkQuery *q = QueryYPRKMX;
    // A new note without lines writes nothing; the screen is cleared and the result is still true.
    if (q->IsEmpty()) {
        if (EditMode == Editing) {
            // Every line gone: the whole note goes, without a question.
            DbTransaction tx;
            DeleteReceiptNote(m_noteNumber, NoteConfirmedEditText);
            CommitDocument(tx, m_noteNumber);
        }
        q->CommitUpdates();
        UMEdtRKDH->clear();
        m_noteNumber.clear();
        LoadLines(QString());
        SetEditMode(Browsing);
        return true;
    }
    StoreReturnHead h;
    h.store = StoreDeptId;
    h.operatorId = SessionEmployeeId;
    h.department =
        departmentNumber() != 0 ? departmentNumber() : QueryYPRKD->FieldValue(QStringLiteral("GHDWNM")).toInt();
    const QString person = edt_TLRY->SelectedValues.value(4).trimmed();
    // Both the visible text and the chosen code must be present, otherwise -1 stands for no
    // person. If the text was erased while index 4 still holds "305", the result is -1, and so it
    // is for typed text with nothing chosen.
    h.returner = !edt_TLRY->text().trimmed().isEmpty() && !person.isEmpty() ? person.toInt() : -1;
    try {
        DbTransaction tx;
        if (EditMode == Adding) {
            // Drawn inside the saving transaction: a failed save hands the number back.
            h.number = frmDB->SF_YK_GETLSH(ReceiptNumberKey);
            InsertStoreReturnHead(h);
        } else {
            h.number = m_noteNumber;
            UpdateStoreReturnHead(h);
        }
        // The lines follow the head because they need its number, which for a new note has just
        // been drawn. Both share one transaction, so a failure in the lines does not leave a head
        // without them.
        ApplyStoreReturnLines(*q, h.number);
        CommitDocument(tx, h.number);
    } catch (const NoteStateError &e) {
        // The screen stays in its editing mode with the entries in place, so nothing typed is
        // lost.
        ShowWarning(e.message());
        return false;
    } catch (const DbError &e) {
        // The number is captured by value, because h is local and the callback must not depend on
        // it. SaveFailed can use the callback to finish the screen just as a normal save does.
        SaveFailed(e, QString(), h.number, [this, number = h.number] { showSaved(number); });
        return false;
    }
    showSaved(h.number);
    return true;
}

void TfrmYK_YPTKRK::showSaved(const QString &number)
{
    // The pending changes are settled before LoadLines replaces the rows. Head and lines are then
    // read back, so the screen shows what was stored, and the fresh head serves the GHDWNM
    // fallbacks in a later edit.
    QueryYPRKMX->CommitUpdates();
    m_noteNumber = number;
    UMEdtRKDH->setText(number);
    ShowSavedText(ReturnSavedText);
    SetEditMode(Browsing);
    LoadHead(number);
    LoadLines(number);
}
