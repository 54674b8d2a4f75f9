/*
 * One screen serves several kinds of outgoing document: an OutboundDescriptor supplies SQL,
 * columns, texts and switches, and the code branches on them. The constructor builds the widgets;
 * ScreenShown then reads the parameters, settles m_lookupMode and starts the loading. Data runs
 * from RefreshChoice through LoadDocuments to LoadLines, so a new party choice reloads the notes
 * and then the lines. audit() checks, asks and marks the notes in one transaction, then hands over
 * to afterAudit for printing and reloading. m_loading silences the combo's change handler while
 * code alters its items.
 */
#include "requisition/outboundaudit.h"
#include "requisition/auditlist.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/storelock.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/issuelines.h"
#include "requisition/outboundconfirm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void addColumns(YkGrid *g, const OutboundColumns &cols)
{
    for (const OutboundListColumn &c : cols) {
        const int i = g->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
        // FLAG00 alone stays writable, so that notes can be ticked while their data cannot be
        // edited.
        g->column(i).ReadOnly = QLatin1String(c.field) != QLatin1String("FLAG00");
        if (c.sum) {
            YkGridFooter f;
            f.kind = YkGridFooter::Sum;
            g->column(i).Footers = {f};
            g->column(i).DisplayFormat = QStringLiteral("0.00");
        }
    }
}

void showField(YkGrid *g, const char *field, bool visible)
{
    // A column the kind does not have is passed over, so callers may name columns that only some
    // kinds show.
    const int i = FindColumnIndex(g, QLatin1String(field));
    if (i >= 0)
        g->setColumnVisible(i, visible);
}

} // namespace

TOutboundAudit::TOutboundAudit(const OutboundDescriptor &kind, QWidget *parent)
    : TfrmDocumentList(parent), Kind(kind), Issue(*kind.issue)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"),
                                &TOutboundAudit::TBtnConfirmClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TOutboundAudit::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    if (Kind.summaryPrint)
        TBtnHZDY = AddSummaryButton(bar);
    TBtnExit = AddExitButton(bar);
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *head = new QHBoxLayout;
    const PartyChoice party = NewPartyChoice(this, Kind.partyLabel);
    LblDCBM = party.label;
    CmbDCBM = party.combo;
    head->addWidget(LblDCBM);
    head->addWidget(CmbDCBM);
    // Later code takes edt_DCBM being set as the sign that this kind can work with a look-up.
    if (!Kind.audit.lookupView.isEmpty()) {
        edt_DCBM = NewAuditDeptLookup(this, QStringLiteral("edt_DCBM"), Kind.audit.lookupView, Kind.audit.lookupFields);
        head->addWidget(edt_DCBM);
        connect(edt_DCBM, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { edt_DCBMExit(); }); });
    }
    head->addStretch(1);
    layout->addLayout(head);
    LblDCBM->setVisible(Kind.hasParty());
    // a kind with a look-up shows one of the two once its option is read
    CmbDCBM->setVisible(Kind.hasParty() && !edt_DCBM);

    BuildNotesOverLines(layout, QStringLiteral("QuerySLDH"), QStringLiteral("QueryDBMX"),
                        QStringLiteral("DBGridEhSLDH"), QStringLiteral("DBGridEhDBMX"));
    // These are the base's own queries and grids under this screen's names. They have to be set
    // before the two grid builders and the find, which use them.
    QuerySLDH = QueryNotes;
    QueryDBMX = QueryLines;
    DBGridEhSLDH = GridNotes;
    DBGridEhDBMX = GridLines;
    buildDocumentsGrid();
    buildLinesGrid();
    DbGridEhFilter1 = NewNotesFilter(this, DBGridEhSLDH);

    // Refilling the combo or removing an item changes its index as well; without the m_loading
    // test the notes would be loaded in the middle of that.
    connect(CmbDCBM, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CmbDCBMChange(); });
    });
}

void TOutboundAudit::buildDocumentsGrid()
{
    YkGrid *g = DBGridEhSLDH;
    SetUpAuditNotesGrid(g, QuerySLDH);
    OutboundColumns cols;
    // The tick column has to come first, because the code below and ScreenShown address it as
    // column 0.
    if (Kind.audit.ticks)
        cols << OutboundListColumn{"FLAG00", "选择", 36, false};
    addColumns(g, cols + Kind.audit.noteColumns);
    if (Kind.audit.ticks) {
        g->column(0).Checkboxes = true;
        // The first key stands for ticked and the second for not ticked; ChosenNoteNumbers looks
        // for "1".
        g->column(0).KeyList = QStringList{QStringLiteral("1"), QStringLiteral("0")};
    }
    // The caption goes under the number and the note count under the next column, so noteColumns
    // must hold YPQLDH with another column after it.
    const int first = FindColumnIndex(g, QStringLiteral("YPQLDH"));
    g->column(first).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}}};
    g->column(first + 1).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    g->setFooterRowCount(1);
    g->columnsChanged();
}

void TOutboundAudit::buildLinesGrid()
{
    YkGrid *l = DBGridEhDBMX;
    l->setDataSet(QueryDBMX);
    l->setReadOnly(true);
    addColumns(l, Kind.audit.lines);
    const int name = FindColumnIndex(l, QStringLiteral("YPMC00"));
    l->column(name).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    l->column(name + 1).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    l->setFooterRowCount(1);
    l->columnsChanged();
    // The lambda captures nothing, so both grids can share it.
    const auto colour = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    DBGridEhSLDH->OnGetCellParams = colour;
    l->OnGetCellParams = colour;
}

void TOutboundAudit::ScreenShown()
{
    YkGrid *l = DBGridEhDBMX;
    // The parameter swaps purchase price, amount and margin for the wholesale price and amount.
    // Other columns are not touched here.
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    showField(l, "GJDJ00", !wholesale);
    showField(l, "GJJE00", !wholesale);
    showField(l, "JXCJ00", !wholesale);
    showField(l, "PFDJ00", wholesale);
    showField(l, "PFJE00", wholesale);
    // The kind's own rule runs after the general one and so has the last word on a column.
    if (Kind.audit.lineColumns)
        Kind.audit.lineColumns([l](const char *field, bool visible) { showField(l, field, visible); });
    l->columnsChanged();
    if (Kind.audit.ticks) {
        DBGridEhSLDH->setColumnVisible(0, ParamYK_CRKDSHDJXZFS != QLatin1String("0"));
        DBGridEhSLDH->columnsChanged();
    }
    if (edt_DCBM) {
        // Only an explicit "Y" brings the combo; a missing setting, or no parameter cache at all,
        // means the look-up.
        m_lookupMode = !ParamCache ||
                       ParamCache->GetCS(QStringLiteral("YK_THDWSFXSCXLK"), QStringLiteral("N")) != QLatin1String("Y");
        CmbDCBM->setVisible(!m_lookupMode);
        edt_DCBM->setVisible(m_lookupMode);
        // The cast gives both branches one pointer type, which the conditional operator needs.
        LblDCBM->setBuddy(m_lookupMode ? static_cast<QWidget *>(edt_DCBM) : CmbDCBM);
        if (m_lookupMode)
            edt_DCBM->setFocus();
    }
    // This comes last because m_lookupMode decides which way RefreshChoice goes.
    RefreshChoice();
}

bool TOutboundAudit::tickMode() const
{
    // Ticks count only where the kind has them and the parameter is "1"; otherwise the selected
    // rows are the choice.
    return Kind.audit.ticks && ParamYK_CRKDSHDJXZFS == QLatin1String("1");
}

// The stores whose documents are listed: the own store, or every drug store of the user
// where the kind lists those.
QString TOutboundAudit::storeCondition(QVariantList &params) const
{
    // Either branch appends exactly one parameter for its one mark, so callers can add theirs
    // after it without knowing which branch ran.
    if (Kind.audit.allUserStores && Kind.audit.allUserStores()) {
        params << SessionEmployeeId;
        return QStringLiteral(" AND q.YKBMBH IN (Select BMBH00 from VW_XT_YHBMQX where XTDM00='3'"
                              " AND BMXZ00 in ('6') and YGBH00=?)");
    }
    params << StoreDeptId;
    return QStringLiteral(" and q.YKBMBH=?");
}

// "0" when no supplier is chosen: then no return is listed.
QString TOutboundAudit::supplierCode() const
{
    // Both a text and a selected row are needed: once the text is cleared, an earlier selection no
    // longer counts and the result is "0".
    if (m_lookupMode) {
        const QString code = edt_DCBM->text().trimmed().isEmpty() || edt_DCBM->SelectedValues.isEmpty()
                                 ? QString()
                                 : LookupValue(edt_DCBM, QStringLiteral("bmbh00")).trimmed();
        return code.isEmpty() ? QStringLiteral("0") : code;
    }
    return CmbDCBM->ItemIndex() < 0 ? QStringLiteral("0") : CmbDCBM->CurrentValue();
}

void TOutboundAudit::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TOutboundAudit::RefreshChoice()
{
    // The find is cleared first, so that an old condition does not hide notes about to be loaded.
    DbGridEhFilter1->ClearFilter();
    if (!Kind.hasParty()) {
        LoadDocuments();
        return;
    }
    if (m_lookupMode) {
        // The look-up is limited to the same stores as storeCondition, so it offers parties of the
        // stores whose notes are listed.
        if (Kind.audit.allUserStores && Kind.audit.allUserStores()) {
            edt_DCBM->QueryOption().FilterStr =
                QStringLiteral("YKBMBH IN (Select BMBH00 from VW_XT_YHBMQX where XTDM00='3'"
                               " AND BMXZ00 in ('6') and YGBH00=?)");
            edt_DCBM->QueryOption().FilterParams = {SessionEmployeeId};
        } else {
            edt_DCBM->QueryOption().FilterStr = QStringLiteral("YKBMBH = ?");
            edt_DCBM->QueryOption().FilterParams = {StoreDeptId};
        }
        LoadDocuments();
        return;
    }
    // The text is read before the refill replaces the items, and handed to Refill.
    const QString remembered = CmbDCBM->currentText();
    QVariantList params;
    const QString sql = Kind.audit.parties.head + storeCondition(params) + Kind.audit.parties.tail;
    QSqlQuery q = His().exec(sql, params);
    m_loading = true;
    // With no party left there is nothing to list, so the notes are closed instead of queried.
    const bool none = CmbDCBM->Refill(q, remembered) == 0;
    m_loading = false;
    if (!none)
        LoadDocuments();
    else
        QuerySLDH->Close();
}

void TOutboundAudit::CmbDCBMChange()
{
    LoadDocuments();
}

void TOutboundAudit::edt_DCBMExit()
{
    // Leaving without a selected row clears whatever was typed, and the reload then runs with code
    // "0". With a row selected its name replaces the typed text.
    if (edt_DCBM->SelectedValues.isEmpty())
        edt_DCBM->setText(QString());
    else
        edt_DCBM->setText(LookupValue(edt_DCBM, QStringLiteral("bmmc00")));
    LoadDocuments();
}

void TOutboundAudit::LoadDocuments()
{
    QVariantList params;
    const QString cond = storeCondition(params);
    // The party's parameter follows the store's because the store condition stands before the
    // tail. A code that is not a number converts to 0, the same as no choice.
    if (Kind.hasParty())
        params << supplierCode().toLongLong();
    QuerySLDH->SQL = {Kind.audit.notes.head + cond + Kind.audit.notes.tail,
                      Kind.audit.notesOrder ? Kind.audit.notesOrder() : QStringLiteral(" order by Q.YPQLDH")};
    QuerySLDH->Params = params;
    QuerySLDH->Open();
    LoadLines();
}

void TOutboundAudit::LoadLines()
{
    // The lines belong to the current note; without one they are closed, so that those of an
    // earlier note do not stay on screen.
    const QString number = CurrentNumber();
    if (number.isEmpty()) {
        QueryDBMX->Close();
        return;
    }
    QueryDBMX->SQL = {Kind.audit.linesSql()};
    QueryDBMX->Params = {number};
    QueryDBMX->Open();
}

QStringList TOutboundAudit::chosenNumbers() const
{
    if (!HasNotes())
        return {};
    return ChosenNoteNumbers(QuerySLDH, DBGridEhSLDH, tickMode());
}

void TOutboundAudit::TBtnConfirmClick()
{
    RunHandler([this] { audit(); });
}

// The checks run from cheap to binding: invoices, choice, question, quantities, store lock, and
// only then the transaction. Each one that fails tells the user and returns before anything is
// written; answering no just returns.
void TOutboundAudit::audit()
{
    if (Kind.audit.needsInvoices && Kind.audit.needsInvoices())
        for (int r = 0; r < QueryDBMX->RecordCount(); ++r)
            if (QueryDBMX->Value(r, QStringLiteral("FPH000")).toString().trimmed().isEmpty()) {
                ShowError(QStringLiteral("发票号为空，不允许退货"));
                return;
            }
    const QStringList numbers = chosenNumbers();
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请选择单据后再审核."));
        return;
    }
    const QString list = QuotedNumbers(numbers);
    // The question is copied first because replace() works in place and would otherwise change the
    // text meant for the next audit.
    if (!AskYesNo(QString(Kind.audit.question).replace(QStringLiteral("%1"), list), AskCaption))
        return;
    for (int r = 0; r < QueryDBMX->RecordCount(); ++r)
        if (QueryDBMX->Value(r, Kind.audit.quantityField).isNull()) {
            ShowError(Kind.missingIssuedText);
            return;
        }
    // The lock is read once, so the decision and the text shown rest on the same state. A price
    // change refuses for each kind, other locks only where anyLockRefuses is set, as for losses.
    const StoreLock lock = StoreLockOf(StoreDeptId);
    const QString refusal = StoreLockText(lock);
    if (lock == StoreLock::PriceChange || (Kind.audit.anyLockRefuses && lock != StoreLock::Free)) {
        ShowInfo(refusal);
        return;
    }
    try {
        QStringList skipped;
        {
            // The inner block ends the transaction before afterAudit opens its questions and
            // prints, so no row stays locked while the user thinks. skipped is declared outside
            // because it is needed afterwards.
            DbTransaction t;
            skipped = AuditOutbound(Issue, numbers, SessionEmployeeId, WorkstationOutboundStamp(), His());
            t.commit();
        }
        // Still inside the try, so a DbError while reloading or printing is reported in the same
        // way, though the audit is committed by then.
        afterAudit(numbers, skipped);
    } catch (const DbError &e) {
        RollbackQuietly();
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    // This is also reached after a caught error, so the list shows the database's present state in
    // that case too.
    if (Kind.closesWhenDone) {
        // the refresh; the screen goes once nothing is left to audit
        RefreshChoice();
        if (!HasNotes())
            close();
    }
}

void TOutboundAudit::afterAudit(const QStringList &numbers, const QStringList &skipped)
{
    ShowInfo(ConfirmedText);
    if (!skipped.isEmpty())
        ShowInfo(AlreadyAuditedText(skipped));
    // The number is taken before any reload, which may make another note current. Only this note
    // is printed, even when several were audited.
    const QString current = CurrentNumber();
    // "Y" prints after a reminder about the paper; another value, or a kind without the option,
    // asks first.
    const QString option = Kind.printOption ? Kind.printOption() : QStringLiteral("N");
    if (option == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
        PrintNote(current);
    } else if (AskYesNo(QStringLiteral("是否打印?"), AskCaption)) {
        PrintNote(current);
    }
    // The notice reads the current line and the grid's selection, so it has to come before the
    // reload below.
    if (Kind.audit.paymentNotice)
        offerPaymentNotice(numbers);
    if (!Kind.hasParty())
        return;
    if (m_lookupMode) {
        RefreshChoice();
        return;
    }
    LoadDocuments();
    // A party whose last note was audited leaves the combo. Its text and its entry in Values()
    // must go at the same index, or later codes would belong to the wrong names. Of A, B and C
    // with B done, A becomes current and its notes are loaded, by hand because m_loading held the
    // handler back.
    if (!HasNotes() && CmbDCBM->ItemIndex() >= 0) {
        const int i = CmbDCBM->ItemIndex();
        m_loading = true;
        CmbDCBM->removeItem(i);
        CmbDCBM->Values().removeAt(i);
        CmbDCBM->SetItemIndex(CmbDCBM->count() > 0 ? 0 : -1);
        m_loading = false;
        if (CmbDCBM->count() > 0)
            LoadDocuments();
    }
}

void TOutboundAudit::offerPaymentNotice(const QStringList &numbers)
{
    if (ParamYK_CRKDSHDJXZFS != QLatin1String("1") || !AskYesNo(QStringLiteral("是否打印付款通知书?"), AskCaption))
        return;
    // The class is that of the current line's drug; without lines or a matching row it stays
    // empty.
    QString className;
    if (QueryDBMX->Active() && !QueryDBMX->IsEmpty()) {
        QSqlQuery q = His().exec(QStringLiteral("SELECT B.LBMC00 FROM BM_YPLB00 B,BM_YD0000 D"
                                                " WHERE B.LBBH00=D.LBBH00 AND D.YPNM00=?"),
                                 {QueryDBMX->FieldValue(QStringLiteral("YPNM00"))});
        if (q.next())
            className = q.value(0).toString().trimmed();
    }
    QString selected;
    GridSelectedQuoted(DBGridEhSLDH, QStringLiteral("YPQLDH"), QStringLiteral(","), selected);
    // A trailing separator is cut, so 'A','B', becomes 'A','B'.
    if (selected.endsWith(QLatin1Char(',')))
        selected.chop(1);
    // The routine may be unset, and then nothing is printed. It gets both the audited numbers and
    // the grid's own selection, which can differ when notes are ticked.
    if (const auto &print = OutboundScreenRoutes().PrintPaymentNotice)
        print(QString(), QuotedNumbers(numbers), className, QString(), supplierCode(), QString(), selected);
}

void TOutboundAudit::PrintNote(const QString &number)
{
    if (Kind.print)
        Kind.print(OutboundScreenRoutes(), number);
}

void TOutboundAudit::PrintSummary(const QString &quotedNumbers)
{
    if (const auto &print = OutboundScreenRoutes().PrintReturnSummary)
        print(quotedNumbers);
}

void TOutboundAudit::FormActivate()
{
    // The qualified call in the other branch passes over TfrmDocumentList's activation for kinds
    // that do not want it.
    if (Kind.listActivation)
        TfrmDocumentList::FormActivate();
    else
        TfrmOperateModel::FormActivate();
}

void TOutboundAudit::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base sees the key first; if it sets it to 0, the Alt+1 test below no longer matches.
    TfrmDocumentList::FormKeyDown(key, shift);
    if (!Kind.hasParty() || key != Qt::Key_1 || !(shift & Qt::AltModifier))
        return;
    if (m_lookupMode)
        edt_DCBM->setFocus();
    else
        CmbDCBM->setFocus();
    // 0 marks the key as taken.
    key = 0;
}
