/*
 * Runs the confirmation of issue documents: the user picks a document, adjusts how much each stock
 * batch gives to a line, and posts the issue. Data flows one way down three grids, from documents
 * to lines to batches, and each load ends by loading the level below. The batch rows live in a
 * work table keyed by the session serial, so they are prepared when a document is loaded, written
 * back before posting, and dropped when the screen closes. A loading flag, shared by the loaders
 * and signal handlers, stops the reloads from triggering one another. What differs between kinds
 * of issue comes from the descriptor, and prints go through a replaceable table of functions.
 */
#include "requisition/outboundconfirm.h"
#include "requisition/auditlist.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/frmtpl_preview.h"
#include "printing/printsummaries.h"
#include "requisition/batchpanel.h"
#include "requisition/outboundnotes.h"
#include "requisition/supplierreturnnote.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Falls back to the default while no parameter cache exists, so callers need no null test of their
// own.
QString param(const QString &name, const QString &def = QStringLiteral("N"))
{
    return ParamCache ? ParamCache->GetCS(name, def) : def;
}

// False for null and for text that does not parse, which lets callers tell "no quantity" from
// zero; most of them then put 0 in its place themselves.
bool number(const QVariant &v, double &out)
{
    return !v.isNull() && ParseDecimal(v.toString().trimmed(), out);
}

// The transfer note through the template that the site names for transfers, if any.
void printTransferByTemplate(const QString &number)
{
    // Entry 11 holds the template name; a missing entry or "N" means that no template is set and
    // nothing is printed.
    const QString slot = CustomPrintFlags.value(11, QStringLiteral("N"));
    if (slot == QLatin1String("N"))
        return;
    PrintByTemplate(QStringLiteral("SELECT * FROM VW_YK_YKDBDZDYDJ_MSQL WHERE YPQLDH=?"), {number},
                    QStringLiteral("SELECT * FROM VW_YK_YKDBDZDYDJ_DSQL WHERE YPQLDH=?"), {number}, QStringLiteral("0"),
                    slot);
}

// The descriptors' print functions are handed this table instead of calling the printing code
// directly, so replacing one entry redirects that print for every kind that uses it.
OutboundRoutes defaultRoutes()
{
    OutboundRoutes r;
    r.PrintTransfer = [](const QString &n, bool reprint) { PrintTransfer(n, reprint); };
    r.PrintLossNote = [](const QString &n, bool reprint) { PrintLossNote(n, reprint); };
    r.PrintSupplierReturn = [](const QString &n, int flag, int slot) { PrintSupplierReturn(n, flag, slot); };
    r.PrintTransferByTemplate = printTransferByTemplate;
    r.PrintReturnSummary = [](const QString &quoted) { PrintReturnSummary(quoted); };
    r.PrintPaymentNotice = [](const QString &a, const QString &b, const QString &c, const QString &d, const QString &e,
                              const QString &f, const QString &g) { PrintPaymentNotice(a, b, c, d, e, f, g); };
    return r;
}

// Columns are appended in the order given, so lists joined by the caller decide the layout. A
// column flagged as a sum gets a single sum footer, which replaces any footers it had.
void addConfirmColumns(YkGrid *g, const OutboundColumns &cols)
{
    for (const OutboundListColumn &c : cols) {
        const int i = g->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
        if (c.sum) {
            YkGridFooter f;
            f.kind = YkGridFooter::Sum;
            g->column(i).Footers = {f};
        }
    }
}

// A field without a column in this grid is ignored, so one set of rules can be applied to kinds
// whose column lists differ.
void showConfirmField(YkGrid *g, const char *field, bool visible)
{
    const int i = FindColumnIndex(g, QLatin1String(field));
    if (i >= 0)
        g->setColumnVisible(i, visible);
}

} // namespace

// The one shared table, built on first use. It is returned by reference, so an entry assigned by a
// caller stays in force until ResetOutboundScreenRoutes puts the defaults back.
OutboundRoutes &OutboundScreenRoutes()
{
    static OutboundRoutes routes = defaultRoutes();
    return routes;
}

void ResetOutboundScreenRoutes()
{
    OutboundScreenRoutes() = defaultRoutes();
}

// The descriptor must carry an issue kind, because the pointer is dereferenced here without a
// test.
TOutboundConfirm::TOutboundConfirm(const OutboundDescriptor &kind, QWidget *parent)
    : TfrmDocumentList(parent), Kind(kind), Issue(*kind.issue)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"),
                                &TOutboundConfirm::TBtnConfirmClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnPrint = AddPrintButton(bar);
    // Stays hidden until applyVariants has asked the kind whether its reprint is offered.
    TBtnPrint->setVisible(false);
    if (Kind.summaryPrint)
        TBtnHZDY = AddSummaryButton(bar);
    TBtnExit = AddExitButton(bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *head = new QHBoxLayout;
    const PartyChoice party = NewPartyChoice(this, Kind.partyLabel);
    LblDCBM = party.label;
    CmbDCBM = party.combo;
    LblDCBM->setVisible(Kind.hasParty());
    CmbDCBM->setVisible(Kind.hasParty());
    LblTitle = new QLabel(Kind.title, this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont big = LblTitle->font();
    big.setPixelSize(20);
    big.setBold(true);
    LblTitle->setFont(big);
    head->addWidget(LblDCBM);
    head->addWidget(CmbDCBM);
    head->addStretch(1);
    head->addWidget(LblTitle);
    head->addStretch(1);
    layout->addLayout(head);

    // This creates the base class's queries, grids and splitter, so it must run before the aliases
    // below are taken and before the three build methods, which use them.
    BuildNotesOverLines(layout, QStringLiteral("QueryDBDH"), QStringLiteral("QueryDBMX"),
                        QStringLiteral("DBGridEhDBDH"), QStringLiteral("DBGridEhDBMX"));
    QueryDBDH = QueryNotes;
    QueryDBMX = QueryLines;
    DBGridEhDBDH = GridNotes;
    DBGridEhDBMX = GridLines;
    buildDocumentsGrid();
    buildLinesGrid();
    buildBatchGrid(layout);

    // The signals are connected last, so filling and shaping the widgets above runs no handler.
    // Both handlers also check m_loading, since a refill or reopening changes the current row
    // without any choice by the user.
    connect(CmbDCBM, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CmbDCBMChange(); });
    });
    connect(QueryDBMX, &YkQuery::currentChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { LoadBatches(); });
    });
}

TOutboundConfirm::~TOutboundConfirm() = default;

void TOutboundConfirm::buildDocumentsGrid()
{
    YkGrid *d = DBGridEhDBDH;
    d->setDataSet(QueryDBDH);
    d->setReadOnly(true);
    d->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Selecting several documents serves only the summary print, so other kinds keep a single
    // selection.
    d->setMultiSelect(Kind.summaryPrint);
    QueryDBDH->SetFieldGetText(QStringLiteral("QLRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    addConfirmColumns(d, Kind.confirm.notes);
    d->columnsChanged();
}

void TOutboundConfirm::buildLinesGrid()
{
    const bool discounted = Kind.confirm.discountedPurchase;
    QueryDBMX->AddCalcField(QStringLiteral("C_SFJE"), FieldKind::Float);
    QueryDBMX->AddCalcField(QStringLiteral("C_GJJE"), FieldKind::Float);
    QueryDBMX->AddCalcField(QStringLiteral("C_PFJE"), FieldKind::Float);
    QueryDBMX->AddCalcField(QStringLiteral("C_JXCJ"), FieldKind::Float);
    QueryDBMX->AddCalcField(QStringLiteral("C_JXCJL"), FieldKind::Float);
    // Amounts are worked out from the issued quantity, not the requested one. With 10 issued, a
    // retail price of 12 and a purchase price of 10, retail is 120, purchase 100, the difference
    // 20 and the rate 20 percent. A missing quantity counts as 0.
    QueryDBMX->OnCalcFields = [discounted](YkQuery &q, int row) {
        double issued = 0;
        if (!number(q.Value(row, QStringLiteral("SFSL00")), issued))
            issued = 0;
        const auto amount = [&](double price) { return AmountOf(issued, price); };
        const double retail = amount(q.Value(row, QStringLiteral("QLDJ00")).toDouble());
        double purchasePrice = q.Value(row, QStringLiteral("GJDJ00")).toDouble();
        // The discount applies only when the parameter holds something other than "Y"; unset, it
        // defaults to "Y" and the stored price stands. A price of 10 with KL0000 of 0.9 then gives
        // 9, and a null rate leaves 10.
        if (discounted && param(QStringLiteral("YK_ZRJRCJ"), QStringLiteral("Y")) != QLatin1String("Y")) {
            const QVariant rate = q.Value(row, QStringLiteral("KL0000"));
            purchasePrice *= rate.isNull() ? 1.0 : rate.toDouble();
        }
        const double purchase = amount(purchasePrice);
        q.SetCalcValue(row, QStringLiteral("C_SFJE"), retail);
        q.SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), amount(q.Value(row, QStringLiteral("PFDJ00")).toDouble()));
        q.SetCalcValue(row, QStringLiteral("C_JXCJ"), RoundAmount(retail - purchase));
        // With a purchase amount of zero the rate is left null, as there is nothing to divide by.
        q.SetCalcValue(row, QStringLiteral("C_JXCJL"),
                       purchase != 0 ? QVariant(RoundAmount((retail - purchase) / purchase * 100)) : QVariant());
    };
    YkGrid *l = DBGridEhDBMX;
    l->setDataSet(QueryDBMX);
    l->setReadOnly(true);
    addConfirmColumns(l, Kind.confirm.linesLead +
                             OutboundColumns{{"YPMC00", "药品名称", 150, false},
                                             {"YPGG00", "规格", 80, false},
                                             {"QLDW00", "单位", 40, false}} +
                             Kind.confirm.quantities + ConfirmPriceColumns() + Kind.confirm.linesTail);
    // The position is looked up because the kind's leading columns come first and vary in number.
    // The specification column directly follows the name in the list above, so name + 1 carries
    // the row count.
    const int name = FindColumnIndex(l, QStringLiteral("YPMC00"));
    l->column(name).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    l->column(name + 1).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    // The index is used without a test here, so these four columns must remain in the joined
    // column list.
    for (const char *f : {"C_GJJE", "C_PFJE", "C_SFJE", "C_JXCJ"})
        l->column(FindColumnIndex(l, QLatin1String(f))).DisplayFormat = QStringLiteral("0.00");
    l->setFooterRowCount(1);
    // The rate is calculated but hidden by default; a kind can show it through its lineColumns
    // hook, which runs later in applyVariants.
    showConfirmField(l, "C_JXCJL", false);
    l->columnsChanged();
    const auto colour = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    DBGridEhDBDH->OnGetCellParams = colour;
    l->OnGetCellParams = colour;
}

void TOutboundConfirm::buildBatchGrid(QVBoxLayout *)
{
    const BatchPanel panel = AddBatchPanel(Splitter1, this);
    SpeedButton1 = panel.select;
    QueryPCKC = panel.batches;
    DBGridEhPCKC = panel.grid;
    connectFramed(SpeedButton1, [this] { SpeedButton1Click(); });
    QueryPCKC->AddCalcField(QStringLiteral("C_SYKC00"), FieldKind::Float);
    QueryPCKC->OnCalcFields = [](YkQuery &q, int row) {
        double taken = 0;
        if (!number(q.Value(row, QStringLiteral("PCLYSL")), taken))
            taken = 0;
        // Stock left after this issue: a batch holding 50 with 20 taken shows 30. An empty taken
        // quantity counts as 0.
        q.SetCalcValue(row, QStringLiteral("C_SYKC00"), q.Value(row, QStringLiteral("PCKCSL")).toDouble() - taken);
    };
    YkGrid *b = DBGridEhPCKC;
    QueryPCKC->SetFieldGetText(QStringLiteral("YPSXRQ"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    addConfirmColumns(b, Kind.confirm.batches);
    // Only the taken quantity can be typed in. applyVariants may also open the purchase price for
    // kinds that allow it.
    for (int i = 0; i < b->columnCount(); ++i) {
        const QString f = b->column(i).FieldName;
        b->column(i).ReadOnly = f != QLatin1String("PCLYSL");
    }
    b->setFooterRowCount(1);
    b->columnsChanged();
    b->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    Splitter1->setStretchFactor(2, 2);
}

// Column visibility is settled before the first load, so the rows appear in their final layout.
void TOutboundConfirm::ScreenShown()
{
    applyVariants();
    RefreshChoice();
}

// Applies what depends on parameters and site. The lines show either the retail price, its amount
// and the difference, or the wholesale price and its amount, never both sets; the kind's own hook
// runs afterwards and so can override that choice.
void TOutboundConfirm::applyVariants()
{
    YkGrid *l = DBGridEhDBMX;
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    showConfirmField(l, "QLDJ00", !wholesale);
    showConfirmField(l, "C_SFJE", !wholesale);
    showConfirmField(l, "C_JXCJ", !wholesale);
    showConfirmField(l, "PFDJ00", wholesale);
    showConfirmField(l, "C_PFJE", wholesale);
    if (Kind.confirm.lineColumns)
        Kind.confirm.lineColumns([l](const char *field, bool visible) { showConfirmField(l, field, visible); });
    l->columnsChanged();
    YkGrid *b = DBGridEhPCKC;
    showConfirmField(b, "QLDJ00", ParamYK_YF_LSJSFDLGL == QLatin1String("Y"));
    showConfirmField(b, "C_SYKC00", IsSite(Site::S13));
    if (Kind.confirm.batchPriceEditable && Kind.confirm.batchPriceEditable())
        b->column(FindColumnIndex(b, QStringLiteral("GJDJ00"))).ReadOnly = false;
    b->columnsChanged();
    // The button needs both a reprint function and a kind that currently answers yes; if either
    // hook is unset it stays hidden.
    TBtnPrint->setVisible(Kind.confirm.reprint && Kind.confirm.reprintShown && Kind.confirm.reprintShown());
}

// Empty when nothing is selected; LoadDocuments turns that into the number 0 for its query.
QString TOutboundConfirm::choiceCode() const
{
    return CmbDCBM->ItemIndex() < 0 ? QString() : CmbDCBM->CurrentValue();
}

void TOutboundConfirm::RefreshChoice()
{
    // Without a destination there is no combo to fill, so the documents are loaded straight away.
    if (!Kind.hasParty()) {
        LoadDocuments();
        DBGridEhPCKC->setFocus();
        return;
    }
    const QString remembered = CmbDCBM->currentText();
    QSqlQuery q = His().exec(Kind.confirm.partiesSql, {StoreDeptId});
    // Refilling the combo moves its index. The flag keeps that from loading documents, and the
    // explicit call below then loads them once.
    m_loading = true;
    const bool none = CmbDCBM->Refill(q, remembered) == 0;
    m_loading = false;
    if (!none)
        LoadDocuments();
    DBGridEhPCKC->setFocus();
}

void TOutboundConfirm::CmbDCBMChange()
{
    LoadDocuments();
}

void TOutboundConfirm::LoadDocuments()
{
    // Read before the query is reopened, so that the same document can be selected again if it is
    // still listed.
    const QString kept = CurrentNumber();
    QueryDBDH->SQL = {Kind.confirm.notesSql, QStringLiteral(" order by Q.YPQLDH")};
    QueryDBDH->Params = {StoreDeptId};
    // The kind's statement must have a second placeholder exactly when the kind has a destination;
    // the parameters are bound by position.
    if (Kind.hasParty())
        QueryDBDH->Params << choiceCode().toLongLong();
    m_loading = true;
    QueryDBDH->Open();
    SelectNoteNumbered(QueryDBDH, kept);
    m_loading = false;
    // LoadLines returns at once while m_loading is set, so this call has to come after the flag is
    // cleared. It also runs for an empty list, which closes the lines and batches.
    LoadLines();
}

void TOutboundConfirm::LoadLines()
{
    if (m_loading)
        return;
    const QString number = CurrentNumber();
    if (number.isEmpty()) {
        QueryDBMX->Close();
        QueryPCKC->Close();
        return;
    }
    try {
        // The session's batch rows for this document must exist before the lines are read, because
        // the line query adds them up. They are committed separately from any later posting. A
        // failure is shown, and the lines are still loaded.
        DbTransaction t;
        ChooseOutboundBatches(Issue, SessionLogSerialCopy, StoreDeptId, number, His());
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    // A line shows the issued quantity the user chose, or else what its batch rows take;
    // the lines keep no quantity the user did not choose.
    const QString lineColumns = QStringLiteral(
        "select x.YPQLPC,x.YPQLDH,x.YPNM00,x.YPMC00,x.YPGG00,x.QLDW00,x.ZHL000,x.QLSL00,"
        "COALESCE(x.SFSL00,(SELECT SUM(T.PCLYSL) FROM YK_YPQLMX_TEMP T WHERE T.SYSPID=? AND T.YPQLPC=x.YPQLPC),0)"
        " AS SFSL00,x.QLDJ00,x.GJDJ00,x.PFDJ00,x.KL0000,x.RKPC00,x.SCPH00,x.FPH000,x.FPDM00,x.FPRQ00,x.FPZLMC,"
        "x.CXBZ00,x.BHID00,x.BH0000,x.BZ0000");
    // With no stored quantity and batch rows taking 3 and 4, a line shows 7; with a stored 5 it
    // shows 5; with neither it shows 0.
    QueryDBMX->SQL = {lineColumns + Kind.confirm.linesExtra + QStringLiteral(" from YK_YPQLMX x where x.YPQLDH=?"),
                      QStringLiteral(" order by x.YPQLPC")};
    // The session serial comes first because its placeholder stands in the column list, ahead of
    // the one for the document. The kind's linesExtra lies between the two, so a placeholder added
    // there would shift the binding.
    QueryDBMX->Params = {SessionLogSerialCopy, number};
    m_loading = true;
    QueryDBMX->Open();
    m_loading = false;
    // Row changes during the opening were ignored, so the batches of the current line are loaded
    // once here.
    LoadBatches();
}

void TOutboundConfirm::LoadBatches()
{
    // Without a line there is nothing to key the batches on, and the closed query is what the
    // checks before posting and printing test for.
    if (!QueryDBMX->Active() || QueryDBMX->IsEmpty()) {
        QueryPCKC->Close();
        return;
    }
    // The session serial is part of the key, so each workstation session sees and edits only its
    // own batch rows for the line.
    QueryPCKC->SQL = {QStringLiteral("select t.* FROM YK_YPQLMX_TEMP T"
                                     " WHERE T.YPQLDH = ? AND T.YPQLPC = ? AND T.YPNM00 = ? AND T.SYSPID = ?"),
                      Kind.confirm.batchOrder};
    QueryPCKC->Params = {QueryDBMX->FieldValue(QStringLiteral("YPQLDH")),
                         QueryDBMX->FieldValue(QStringLiteral("YPQLPC")),
                         QueryDBMX->FieldValue(QStringLiteral("YPNM00")), SessionLogSerialCopy};
    QueryPCKC->Open();
}

// The batch rows as edited become the current line's issued quantity, committed at
// once; false when a row is refused (nothing is then written).
bool TOutboundConfirm::applyBatchChoice()
{
    // No batch rows means nothing to write, which counts as success; whether that is acceptable
    // for posting is left to checkBeforePosting.
    if (!QueryPCKC->Active() || QueryPCKC->IsEmpty())
        return true;
    const bool prices = Kind.confirm.batchPriceEditable && Kind.confirm.batchPriceEditable();
    double reported = 0;
    if (!number(QueryDBMX->FieldValue(QStringLiteral("QLSL00")), reported))
        reported = 0;
    QList<IssueBatchTaken> taken;
    double sum = 0;
    // Each row is checked before anything is written, so a refusal at the last row leaves the
    // earlier ones unwritten too. An empty quantity counts as 0.
    for (int r = 0; r < QueryPCKC->RecordCount(); ++r) {
        double q = 0;
        if (!number(QueryPCKC->Value(r, QStringLiteral("PCLYSL")), q))
            q = 0;
        QString refusal;
        if (q < 0)
            refusal = Kind.confirm.takenName + QStringLiteral("不能为负!");
        else if (q > QueryPCKC->Value(r, QStringLiteral("PCKCSL")).toDouble())
            refusal = Kind.confirm.takenName + QStringLiteral("不能超过现有库存!");
        else if (Kind.confirm.withinReported && sum + q > reported)
            refusal = QStringLiteral("审批数量不能超过报损数量!");
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            DBGridEhPCKC->setFocus();
            return false;
        }
        sum += q;
        double price = 0;
        // A null price goes along when prices are not editable or the cell holds no number, so
        // that it is not mistaken for a price of 0.
        taken << IssueBatchTaken{
            QueryPCKC->Value(r, QStringLiteral("RKPC00")), q,
            prices && number(QueryPCKC->Value(r, QStringLiteral("GJDJ00")), price) ? QVariant(price) : QVariant()};
    }
    // Records whether the user edited any batch row, as opposed to accepting the proposed ones. It
    // must be read before LoadBatches reopens the query, which replaces the rows and their edit
    // states.
    bool chosen = false;
    for (int r = 0; r < QueryPCKC->RecordCount() && !chosen; ++r)
        chosen = QueryPCKC->State(r) == YkQuery::Modified;
    {
        DbTransaction t;
        ApplyOutboundBatchChoice(CurrentNumber(), QueryDBMX->FieldValue(QStringLiteral("YPQLPC")).toLongLong(), taken,
                                 chosen, SessionLogSerialCopy, His());
        t.commit();
    }
    // The lines are reopened to show the new issued quantity. The position is put back under the
    // flag, so the batches are reloaded once, for the line the user was on.
    const int current = QueryDBMX->RecNo();
    m_loading = true;
    QueryDBMX->Open();
    QueryDBMX->SetRecNo(current);
    m_loading = false;
    LoadBatches();
    DBGridEhPCKC->setFocus();
    return true;
}

void TOutboundConfirm::SpeedButton1Click()
{
    RunHandler([this] { applyBatchChoice(); });
}

// Expects applyBatchChoice to have run, since it reads the refreshed lines. The batch test looks
// at the panel of the current line, the quantity test goes through each line, and whether the
// store is open is asked last.
bool TOutboundConfirm::checkBeforePosting()
{
    if (Kind.confirm.needsBatches && (!QueryPCKC->Active() || QueryPCKC->IsEmpty())) {
        ShowError(QStringLiteral("该药品没有入库批号,不能进行出库操作."));
        return false;
    }
    for (int r = 0; r < QueryDBMX->RecordCount(); ++r) {
        double issued = 0;
        if (!number(QueryDBMX->Value(r, QStringLiteral("SFSL00")), issued)) {
            ShowError(Kind.missingIssuedText);
            return false;
        }
    }
    return StoreOpenForPosting();
}

void TOutboundConfirm::TBtnConfirmClick()
{
    RunHandler([this] { confirmCurrent(); });
}

void TOutboundConfirm::confirmCurrent()
{
    if (!HasNotes())
        return;
    // Kept in a local because the printing must name this document even after the lists have been
    // reloaded.
    const QString document = CurrentNumber();
    if (!Kind.confirm.question.isEmpty() && !AskYesNo(Kind.confirm.question, AskCaption))
        return;
    // The order matters: edits still in the batch grid are stored first, then the reloaded lines
    // are checked. The stored choice is already committed, so it remains if the check or the
    // posting fails.
    if (!applyBatchChoice() || !checkBeforePosting())
        return;
    // The issue, its stock and its ledger, or nothing; a refused document goes no further.
    try {
        DbTransaction t;
        ConfirmOutbound(Issue, document, SessionLogSerialCopy, SessionEmployeeId, His());
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        // A screen that closes when done also re-examines its list after a refusal; other kinds
        // keep the document on screen.
        if (Kind.closesWhenDone)
            closeWhenNothingLeft();
        return;
    }
    // The issue is committed by now, so this has its own handler: a database error in printing is
    // shown without touching the posting.
    try {
        ShowInfo(ConfirmedText);
        printConfirmed(document);
        afterConfirmation();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
    if (Kind.closesWhenDone)
        closeWhenNothingLeft();
}

// With the option "Y" the user is only told to get the printer ready and the note is printed; any
// other value, or a kind without an option, asks first.
void TOutboundConfirm::printConfirmed(const QString &document)
{
    const auto once = [&] {
        if (Kind.print)
            Kind.print(OutboundScreenRoutes(), document);
    };
    const QString option = Kind.printOption ? Kind.printOption() : QStringLiteral("N");
    if (option == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
        once();
    } else if (AskYesNo(QStringLiteral("是否打印?"), AskCaption)) {
        once();
    }
}

// The confirmed document leaves the list; a destination without documents leaves the
// combo, and the list stays empty until another is chosen.
void TOutboundConfirm::afterConfirmation()
{
    // Reloading comes first, because only the fresh list tells whether the destination has
    // documents left.
    LoadDocuments();
    if (Kind.hasParty() && !HasNotes() && CmbDCBM->ItemIndex() >= 0) {
        const int i = CmbDCBM->ItemIndex();
        // The texts and their codes are two parallel lists, so the same index is removed from
        // both. The flag keeps the change of selection from loading the next destination's
        // documents.
        m_loading = true;
        CmbDCBM->removeItem(i);
        CmbDCBM->Values().removeAt(i);
        CmbDCBM->SetItemIndex(CmbDCBM->count() > 0 ? 0 : -1);
        m_loading = false;
    }
    DBGridEhPCKC->setFocus();
}

// Reloads before deciding, so the screen closes on what the database holds now and not on the list
// as last shown.
void TOutboundConfirm::closeWhenNothingLeft()
{
    LoadDocuments();
    if (!HasNotes())
        close();
}

void TOutboundConfirm::PrintNote(const QString &document)
{
    if (!Kind.confirm.reprint)
        return;
    // The reprint is refused when the current line has no batch rows, before the kind's print
    // function is called.
    if (!QueryPCKC->Active() || QueryPCKC->IsEmpty()) {
        ShowError(QStringLiteral("该药品没有入库批号,不能进行打印."));
        return;
    }
    try {
        Kind.confirm.reprint(OutboundScreenRoutes(), document);
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    }
}

void TOutboundConfirm::PrintSummary(const QString &quotedNumbers)
{
    // An unset entry in the table means no summary is printed.
    if (const auto &print = OutboundScreenRoutes().PrintReturnSummary)
        print(quotedNumbers);
}

// Kinds that do not want the list's own activation skip it by calling the class further up
// directly, so the basic activation still runs.
void TOutboundConfirm::FormActivate()
{
    if (Kind.listActivation)
        TfrmDocumentList::FormActivate();
    else
        TfrmOperateModel::FormActivate();
}

// Tab walks documents, lines and batches round; Shift+Tab the other way, and from the
// documents to the combo. A kind without a destination has no combo and leaves Tab alone.
void TOutboundConfirm::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base class handles the key first and gets it by reference, so the grid walk below sees
    // whatever it left there.
    TfrmDocumentList::FormKeyDown(key, shift);
    if (!Kind.hasParty())
        return;
    WalkConfirmGrids(key, shift, DBGridEhDBDH, DBGridEhDBMX, DBGridEhPCKC, CmbDCBM);
}

// Removes the session's batch choices for this kind of issue. Whatever fails here is swallowed, so
// that the window still closes and no exception passes into Qt's event handling.
void TOutboundConfirm::closeEvent(QCloseEvent *event)
{
    try {
        DbTransaction t;
        DropOutboundChoice(Issue, SessionLogSerialCopy, His());
        t.commit();
    } catch (...) {
        // the rows go with the session's next choice or its end
    }
    TfrmDocumentList::closeEvent(event);
}
