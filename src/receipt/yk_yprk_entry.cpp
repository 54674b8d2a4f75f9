// The receipt entry screen: the note's life on the screen (Add, Save with its
// checks, Cancel, Delete, the receipt type and the store box) and its edit modes.
#include "receipt/yk_yprk.h"

#include "foundation/clock.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptchecks.h"
#include "receipt/receiptnote.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const QString SavedText = QStringLiteral("保存成功!");

// The purchase plans refused the note about to be written.
struct PlansRefused {
    ReceiptFault fault;
};
// The purchase plans' answer failed in the saving transaction.
struct PlansUnanswered {
};

EntryFault entryFault(const ReceiptFault &f)
{
    return EntryFault{f.row, f.field, f.text};
}

} // namespace

// ---------------------------------------------------------------------------
// Edit modes and loading

void TfrmYK_YPRK::EditModeChanged(int mode)
{
    const bool browse = mode == 0;
    for (QWidget *w : {static_cast<QWidget *>(TBtnSelect), static_cast<QWidget *>(TBtnInput),
                       static_cast<QWidget *>(TbtnYSD), static_cast<QWidget *>(ECmbYK)})
        w->setEnabled(browse);
    UMEdtRKDH->setReadOnly(!browse);
    for (QWidget *w :
         {static_cast<QWidget *>(ECmbRKLX), static_cast<QWidget *>(IEdtGHDW), static_cast<QWidget *>(IEdtJLR),
          static_cast<QWidget *>(ECmbJSFS), static_cast<QWidget *>(ECmbCGY)})
        w->setEnabled(!browse);
    DBGridEh1->setReadOnly(browse);
    if (browse) {
        ShowStatus(QStringLiteral("浏览"));
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
    } else if (mode == 1) {
        ShowStatus(QStringLiteral("增加 Ctrl+Del删除一行   Ins 插入一行"));
    } else {
        ShowStatus(QStringLiteral("修改 Ctrl+Del删除一行   Ins 插入一行"));
        // A save keeps the head's supplier unless the user picks another one.
        IEdtGHDW->SelectedValues.clear();
        QueryYPRKMX->SetRecNo(QueryYPRKMX->RecordCount() - 1);
    }
}

SqlStatement TfrmYK_YPRK::headStatement(const QString &number) const
{
    ReceiptStoreScope scope;
    scope.userStores = !ECmbYK->isHidden();
    scope.store = StoreDeptId;
    scope.badgeNo = SessionBadgeNo;
    QVariantList params;
    const QStringList sql = ReceiptHeadSql(scope, params, number);
    return {sql.join(QLatin1Char('\n')), params};
}

bool TfrmYK_YPRK::LoadHead(const QString &number, QSqlQuery *answer)
{
    const SqlStatement head = headStatement(number);
    QueryYPRKD->SQL = QStringList{head.sql};
    QueryYPRKD->Params = head.params;
    try {
        if (answer)
            QueryYPRKD->OpenWith(*answer);
        else
            QueryYPRKD->Open();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return false;
    }
    if (QueryYPRKD->IsEmpty()) {
        m_noteNumber.clear();
        return false;
    }
    m_noteNumber = number.trimmed();
    return true;
}

QStringList TfrmYK_YPRK::linesSql() const
{
    return ReceiptLinesSql();
}

void TfrmYK_YPRK::LoadLines(const QString &number)
{
    loadLines(number, nullptr);
}

void TfrmYK_YPRK::loadLines(const QString &number, QSqlQuery *answer)
{
    QueryYPRKMX->SQL = linesSql();
    QueryYPRKMX->Params = {number.trimmed()};
    try {
        if (answer)
            QueryYPRKMX->OpenWith(*answer);
        else
            QueryYPRKMX->Open();
    } catch (const DbError &e) {
        // A lost connection ends the action (the grid has no lines to go on with); the
        // next one opens a new connection.
        if (IsConnectionLoss(e))
            throw;
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

QList<SqlStatement> TfrmYK_YPRK::savedNoteReads(const QString &number) const
{
    // The lines' statement is kept apart from the one that opens the empty grid of a new
    // note (no number), whose plans cost next to nothing: a kept plan is judged by the
    // average of the plans made for the values it ran with.
    return {headStatement(number),
            {QStringLiteral("/* saved note */ ") + linesSql().join(QLatin1Char('\n')), {number.trimmed()}}};
}

double TfrmYK_YPRK::SumLineDiscounts() const
{
    QList<double> discounts;
    for (int row = 0; row < QueryYPRKMX->RecordCount(); ++row)
        discounts << QueryYPRKMX->Value(row, QStringLiteral("ZKJE00")).toDouble();
    return SumAmounts(discounts);
}

QString TfrmYK_YPRK::storeValue() const
{
    return ECmbYK->ItemIndex() >= 0 ? ECmbYK->CurrentValue() : QString();
}

int TfrmYK_YPRK::noteStore() const
{
    const QString v = storeValue();
    bool ok = false;
    const int store = v.toInt(&ok);
    return !ok || v == TemporaryStoreValue ? StoreDeptId : store;
}

void TfrmYK_YPRK::showHeadInBoxes()
{
    YkQuery *h = QueryYPRKD;
    selectByValue(ECmbRKLX, h->FieldValue(QStringLiteral("RKLXBH")));
    m_typeInForce = h->FieldValue(QStringLiteral("RKLXBH")).toString().trimmed();
    IEdtGHDW->setText(h->FieldValue(QStringLiteral("GHDWMC")).toString().trimmed());
    IEdtGHDW->SelectedValues.clear();
    // The tax number comes with a supplier picked in the look-up; the head does not carry it.
    EditSWDJH->clear();
    UEdtZKJE->setText(h->FieldValue(QStringLiteral("ZKJE00")).toString());
    selectByValue(ECmbCGY, h->FieldValue(QStringLiteral("CGYBH0")));
    selectByValue(ECmbJSFS, h->FieldValue(QStringLiteral("FKFSBH")));
    m_supplierFlag = h->FieldValue(QStringLiteral("SFKLYX")).toString().trimmed();
    IEdtJLR->setText(h->FieldValue(QStringLiteral("ZWXM00")).toString().trimmed());
    IEdtJLR->SelectedValues.clear();
    EditJLRBH->setText(h->FieldValue(QStringLiteral("YSRY00")).toString().trimmed());
    if (h->FieldValue(QStringLiteral("BZ0000")).toString().trimmed() == TemporaryNoteRemark)
        selectByValue(ECmbYK, TemporaryStoreValue);
    else
        selectByValue(ECmbYK, h->FieldValue(QStringLiteral("YKBMBH")));
}

// ---------------------------------------------------------------------------
// Add

void TfrmYK_YPRK::NewDocument()
{
    LoadLines(QString());
    UMEdtRKDH->clear();
    IEdtGHDW->clear();
    IEdtGHDW->SelectedValues.clear();
    m_supplierFlag.clear();
    UEdtZKJE->clear();
    IEdtJLR->clear();
    IEdtJLR->SelectedValues.clear();
    EditJLRBH->clear();
    EditSWDJH->clear();
    IEdtGHDW->setFocus();

    QueryYPRKMX->AppendRow();
    const QString today = DateToYMD(WorkstationNow().date());
    setLine(QStringLiteral("JHRQ00"), today);
    if (ParamYK_RKDSRSFXSSWSBZD == QLatin1String("Y") && ParamCache &&
        ParamCache->GetCS(QStringLiteral("YK_RKFPZLSFMR"), QStringLiteral("N")) == QLatin1String("Y"))
        setLine(QStringLiteral("FPZLMC"), QStringLiteral("增值税发票"));
    if (IsSite(Site::S13))
        setLine(QStringLiteral("FPRQ00"), today);
}

// ---------------------------------------------------------------------------
// Save

void TfrmYK_YPRK::PrepareSave()
{
    DBGridEh1->setFocus();
    YkQuery *q = QueryYPRKMX;
    if (!q->Active())
        return;
    // Only a line that lacks a default is made current to take it: the grid and the batch
    // stock panel follow the current line, and a note of hundreds of complete lines need
    // not walk them all.
    for (int row = 0; row < q->RecordCount(); ++row) {
        const bool tender = IsBlankValue(q->Value(row, QStringLiteral("ZBQNM0")));
        const bool certificate = IsBlankValue(q->Value(row, QStringLiteral("SFYHGZ")));
        const bool appearance = IsBlankValue(q->Value(row, QStringLiteral("WGQK00")));
        if (!tender && !certificate && !appearance)
            continue;
        q->SetRecNo(row);
        if (tender)
            setLine(QStringLiteral("ZBQNM0"), 0);
        if (certificate)
            setLine(QStringLiteral("SFYHGZ"), QStringLiteral("0"));
        if (appearance)
            setLine(QStringLiteral("WGQK00"), QStringLiteral("0"));
    }
    // A blank line left at the end is no line of the note.
    if (!q->IsEmpty()) {
        const int last = q->RecordCount() - 1;
        q->SetRecNo(last);
        if (IsBlankValue(q->Value(last, QStringLiteral("FPFLH0"))) &&
            IsBlankValue(q->Value(last, QStringLiteral("YPMC00"))))
            q->DeleteRow(last);
    }
}

bool TfrmYK_YPRK::SaveDocument()
{
    const QString typed = UEdtZKJE->text().trimmed();
    double typedDiscount = 0;
    const bool discountRead = typed.isEmpty() || ParseDecimal(typed, typedDiscount);
    // A question or a refusal before the note is written comes after the plans' refusal.
    if ((IsSite(Site::S15) || !discountRead) && !plansLetIn())
        return false;
    if (!retailPricesAccepted())
        return false;
    double discount = ParamYK_ZRJRCJ == QLatin1String("N") ? SumLineDiscounts() : 0;
    if (!discountRead) {
        ShowError(NotAFloatMessage(typed));
        UEdtZKJE->setFocus();
        return false;
    }
    if (typedDiscount != 0)
        discount = typedDiscount;
    // Shown and saved to the cent as the database rounds, not as printf rounds a binary fraction.
    try {
        discount = RoundAmount(discount);
    } catch (const std::domain_error &) {
        // No amount at all: the database refuses it when the note is saved.
    }
    UEdtZKJE->setText(MoneyText(discount));
    return saveNote();
}

bool TfrmYK_YPRK::saveNote()
{
    YkQuery *q = QueryYPRKMX;
    const QString discountText = UEdtZKJE->text();
    ReceiptHead h;
    h.store = noteStore();
    h.remark = storeValue() == TemporaryStoreValue ? TemporaryNoteRemark : QString();
    h.operatorId = SessionEmployeeId;
    h.buyer = ECmbCGY->ItemIndex() >= 0 ? ECmbCGY->CurrentValue() : QString();
    h.type = ECmbRKLX->ItemIndex() >= 0 ? ECmbRKLX->CurrentValue() : QString();
    h.settlement = ECmbJSFS->ItemIndex() >= 0 ? ECmbJSFS->CurrentValue() : QString();
    h.discount = discountText.toDouble();
    h.drugClass = m_noteClass;
    h.acceptor = EditJLRBH->text().trimmed();
    const QString supplier = LookupValue(IEdtGHDW, QStringLiteral("GHDWNM")).trimmed();
    if (!supplier.isEmpty())
        h.supplier = supplier.toInt();
    else if (EditMode == 2)
        h.supplier = QueryYPRKD->FieldValue(QStringLiteral("GHDWNM"));
    const bool offset = h.type == OffsetReceiptType;

    if (EditMode == 1 && q->IsEmpty()) {
        q->CommitUpdates();
        UMEdtRKDH->clear();
        LoadHead(QString());
        SetEditMode(0);
        return true;
    }
    if (EditMode == 2 && q->IsEmpty()) {
        // Every line gone: the whole note goes.
        try {
            DbTransaction tx;
            DeleteReceiptNote(UMEdtRKDH->text().trimmed(), NoteConfirmedEditText);
            CommitDocument(tx, UMEdtRKDH->text().trimmed());
        } catch (const NoteStateError &e) {
            ShowWarning(e.message());
            return false;
        } catch (const DbError &e) {
            ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
            return false;
        }
        q->CommitUpdates();
        UMEdtRKDH->clear();
        LoadLines(QString());
        SetEditMode(0);
        return true;
    }

    const QString numberBefore = UMEdtRKDH->text();
    const QString noteBefore = m_noteNumber;
    // The lines take the note's number as they are written: the grid fits its columns
    // once, to the saved lines shown again (to the lines as they stand when the save fails).
    std::optional<GridFitHold> fitOnce(std::in_place, DBGridEh1);
    // A refused or failed note hands its number back with the rest of the transaction.
    const auto handBack = [&] {
        fitOnce.reset();
        UMEdtRKDH->setText(numberBefore);
        m_noteNumber = noteBefore;
    };
    std::optional<PendingPlans> plans = std::exchange(m_pendingPlans, std::nullopt);
    std::optional<DbError> plansFailed;
    std::optional<QList<QSqlQuery>> shown;
    const auto askPlans = [&] {
        ReceiptFault f;
        try {
            f = ReceiptPlanFault(plans->note, plans->rules, plans->lookups);
        } catch (const DbError &e) {
            plansFailed = e;
            throw PlansUnanswered{};
        }
        if (f.isFault())
            throw PlansRefused{f};
    };
    try {
        DbTransaction tx(His(), DbTransaction::OpenedByFirstWrite);
        // The plans are asked in the saving transaction before anything is written: they see
        // what other notes hold as a second connection would. A new note's head and its
        // lines' prices go with them in one round trip, none waiting on another's answer,
        // and so does the BEGIN that opens the transaction; a refusal rolls the head back
        // with its number. (The research store's notes, written their own way, are never
        // checked against the plans.)
        if (plans && EditMode == 1 && plans->lookups.planStatement) {
            const auto [planSql, planParams] = plans->lookups.planStatement();
            NewLinePriceLookup prices(*q);
            QList<SqlStatement> statements{{planSql, planParams}, NumberedReceiptHeadInsert(h, ReceiptNumberKey)};
            if (const std::optional<SqlStatement> price = prices.statement())
                statements << *price;
            QList<QSqlQuery> answers;
            // The lines' text is written while the server answers; their number and prices finish it.
            std::optional<NewLinesCopy> written;
            try {
                answers = His().execPipelined(statements, [&] { written.emplace(*q); });
            } catch (const PipelinedStatementError &e) {
                if (e.statement() != 0)
                    throw;
                plansFailed = static_cast<const DbError &>(e);
                throw PlansUnanswered{};
            }
            plans->lookups.takePlanAnswer(answers[0]);
            askPlans();
            h.number = InsertedReceiptNumber(answers[1]);
            UMEdtRKDH->setText(h.number);
            m_noteNumber = h.number;
            if (answers.size() > 2)
                prices.take(answers[2]);
            ApplyReceiptLineUpdates(*q, h.number, His(), &prices, written ? &*written : nullptr);
        } else {
            His().StartTransaction();
            if (plans)
                askPlans();
            writeNote(h, EditMode == 1);
        }
        if (offset)
            ClearOffsetLinePrices(h.number);
        // The saved note as it is shown, read in the saving transaction (nothing changes its
        // rows at the commit) in the commit's own round trip, with the commit's mark; when
        // that read fails, the note is committed without it and read again after the commit,
        // as it always was. Both reads go by the note's number alone, whose plan is the same
        // for every number: kept from note to note for the rest of this transaction, instead
        // of made again at every save as the connection otherwise has it.
        MarkDocument(h.number);
        const QList<SqlStatement> reads =
            QList<SqlStatement>{{QStringLiteral("SET LOCAL plan_cache_mode = auto"), {}}} + savedNoteReads(h.number);
        try {
            shown = tx.commitWith(reads);
            // (none when the connection was lost with the commit's answer and the commit found kept)
            if (shown->size() == reads.size())
                shown->removeFirst();
            else
                shown.reset();
        } catch (const PipelinedStatementError &) {
            shown.reset();
            tx.commit();
        }
    } catch (const PlansRefused &refusal) {
        handBack();
        ShowFault(entryFault(refusal.fault));
        return false;
    } catch (const PlansUnanswered &) {
        handBack();
        throw *plansFailed;
    } catch (const NoteStateError &e) {
        handBack();
        ShowWarning(e.message());
        return false;
    } catch (const DbError &e) {
        handBack();
        LastUpdateError = e.report();
        SaveFailed(e, QString(), h.number, [this, number = h.number] { showSaved(number); });
        return false;
    }
    showSaved(h.number, shown ? &*shown : nullptr);
    return true;
}

void TfrmYK_YPRK::showSaved(const QString &number, QList<QSqlQuery> *read)
{
    QueryYPRKMX->CommitUpdates();
    UMEdtRKDH->setText(number);
    ShowSavedText(SavedText);
    // The grid fits its columns once, to the saved lines as browsing shows them.
    const GridFitHold fitOnce(DBGridEh1);
    SetEditMode(0);
    LoadHead(number, read ? &(*read)[0] : nullptr);
    loadLines(number, read ? &(*read)[1] : nullptr);
}

void TfrmYK_YPRK::writeNote(ReceiptHead &h, bool adding)
{
    if (adding) {
        // The number is drawn inside the saving transaction, by the head's insert: a failed
        // save hands it back.
        InsertNumberedReceiptHead(h, ReceiptNumberKey);
        UMEdtRKDH->setText(h.number);
        m_noteNumber = h.number;
    } else {
        h.number = UMEdtRKDH->text().trimmed();
        UpdateReceiptHead(h);
    }
    ApplyReceiptLineUpdates(*QueryYPRKMX, h.number);
}

ReceiptCheckRules TfrmYK_YPRK::noteCheckRules() const
{
    return ReceiptCheckRules::FromParams();
}

void TfrmYK_YPRK::refuseLine(int row, const QString &field, const QString &text)
{
    QueryYPRKMX->SetRecNo(row);
    selectCell(row, field);
    ShowWarning(text);
}

bool TfrmYK_YPRK::lineLimitOn() const
{
    return ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y");
}

std::optional<EntryFault> TfrmYK_YPRK::ValidateDocument()
{
    m_pendingPlans.reset();
    YkQuery *q = QueryYPRKMX;
    if (!q->Active())
        return EntryFault{-1, QString(), QString()};
    ReceiptNoteToCheck note;
    note.supplierText = IEdtGHDW->text();
    note.supplierChosen = !LookupValue(IEdtGHDW, QStringLiteral("GHDWNM")).trimmed().isEmpty() ||
                          (EditMode == 2 && !IsBlankValue(QueryYPRKD->FieldValue(QStringLiteral("GHDWNM"))));
    note.taxNumber = EditSWDJH->text();
    note.typeCaption = ECmbRKLX->currentText().trimmed();
    note.lines = ReceiptLinesOf(*q);
    m_noteClass = ReceiptNoteClass(note);
    const ReceiptCheckRules rules = noteCheckRules();
    if (const ReceiptFault f = ReceiptFaultBeforePlans(note, rules); f.isFault())
        return entryFault(f);
    if (rules.researchNote) {
        if (const ReceiptFault f = ReceiptFaultAfterPlans(note, rules); f.isFault())
            return entryFault(f);
        return std::nullopt;
    }
    const QString number = UMEdtRKDH->text().trimmed().isEmpty() ? QStringLiteral(" ") : UMEdtRKDH->text().trimmed();
    // The plans sum what the store received of each drug: asked when first wanted, which
    // for a note the checks let through is in the saving transaction.
    m_pendingPlans = PendingPlans{note, rules, DatabasePlanLookups(*q, number, rules.planRoomChecked), number};
    const ReceiptFault after = ReceiptFaultAfterPlans(note, rules);
    if (!after.isFault())
        return std::nullopt;
    if (const ReceiptFault f = pendingPlanFault(); f.isFault())
        return entryFault(f);
    return entryFault(after);
}

ReceiptFault TfrmYK_YPRK::pendingPlanFault()
{
    if (!m_pendingPlans)
        return {};
    const PendingPlans pending = std::move(*m_pendingPlans);
    m_pendingPlans.reset();
    return ReceiptPlanFault(pending.note, pending.rules, pending.lookups);
}

bool TfrmYK_YPRK::plansLetIn()
{
    if (const ReceiptFault f = pendingPlanFault(); f.isFault()) {
        ShowFault(entryFault(f));
        return false;
    }
    return true;
}

void TfrmYK_YPRK::ShowFault(const EntryFault &fault)
{
    if (fault.text.isEmpty())
        return;
    if (fault.row >= 0) {
        refuseLine(fault.row, fault.field, fault.text);
        return;
    }
    ShowWarning(fault.text);
    if (!fault.field.isEmpty())
        IEdtGHDW->setFocus();
}

bool TfrmYK_YPRK::CheckNote()
{
    if (const std::optional<EntryFault> fault = ValidateDocument()) {
        ShowFault(*fault);
        return false;
    }
    return plansLetIn() && retailPricesAccepted();
}

bool TfrmYK_YPRK::retailPricesAccepted()
{
    YkQuery *q = QueryYPRKMX;
    if (IsSite(Site::S15)) {
        // The site's own question: retail prices that differ from the catalogue's.
        QStringList differing;
        for (int row = 0; row < q->RecordCount(); ++row) {
            QSqlQuery same = His().exec(
                QStringLiteral("SELECT COUNT(*) RECORD1 FROM BM_YD0000 WHERE YPNM00=? AND LSJ000=?"),
                {q->Value(row, QStringLiteral("YPNM00")), q->Value(row, QStringLiteral("LSDJ00")).toDouble()});
            if (same.next() && same.value(0).toInt() == 0)
                differing << q->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
        }
        if (!differing.isEmpty() &&
            !AskYesNo(QStringLiteral("以下药品零售价与现行零售价不一致:") + differing.join(QLatin1Char(',')),
                      QStringLiteral("询问"))) {
            selectCell(q->RecNo(), QStringLiteral("LSDJ00"));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Cancel, Delete, Exit

void TfrmYK_YPRK::CancelEdits()
{
    const QString number = UMEdtRKDH->text().trimmed();
    if (number.isEmpty()) {
        LoadLines(QString());
        UMEdtRKDH->setFocus();
        return;
    }
    if (!LoadHead(number)) {
        LoadLines(QString());
        ShowInfo(NoteMissingText);
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
        return;
    }
    LoadLines(m_noteNumber);
    showHeadInBoxes();
}

bool TfrmYK_YPRK::CanDeleteDocument()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return false;
    if (UMEdtRKDH->text().trimmed() != m_noteNumber) {
        QueryYPRKMX->Close();
        ShowInfo(NoteMissingText);
        UMEdtRKDH->setFocus();
        return false;
    }
    return true;
}

DocumentRows TfrmYK_YPRK::SavedRows() const
{
    return {{QStringLiteral("YK_YPRKD0"), QStringLiteral("YK_YPRKMX")}, QStringLiteral("RKDH00")};
}

void TfrmYK_YPRK::RemoveDocument()
{
    const auto gone = [this] {
        UMEdtRKDH->clear();
        IEdtGHDW->clear();
        IEdtGHDW->SelectedValues.clear();
        UEdtZKJE->clear();
        QueryYPRKMX->Close();
    };
    try {
        DbTransaction tx;
        DeleteReceiptNote(m_noteNumber);
        CommitDocument(tx, m_noteNumber);
    } catch (const NoteStateError &e) {
        if (e.message() == NoteMissingText)
            ShowInfo(e.message());
        else
            ShowWarning(e.message());
        return;
    } catch (const DbError &e) {
        DeleteFailed(e, m_noteNumber, gone);
        return;
    }
    gone();
}

// ---------------------------------------------------------------------------
// Receipt type and store

void TfrmYK_YPRK::ECmbRKLXChange()
{
    auto current = [this] { return ECmbRKLX->ItemIndex() >= 0 ? ECmbRKLX->CurrentValue() : QString(); };
    if (m_typeInForce == OffsetReceiptType && current() != OffsetReceiptType) {
        if (AskYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问")))
            TBtnCancelClick();
        else
            selectByValue(ECmbRKLX, OffsetReceiptType);
    }
    const QString value = current();
    applyPriceRelease(value == OffsetReceiptType || ParamYK_YF_LSJSFDLGL == QLatin1String("Y"));
    m_typeInForce = value;
}

void TfrmYK_YPRK::ECmbYKChange()
{
    TBtnAddClick();
}
