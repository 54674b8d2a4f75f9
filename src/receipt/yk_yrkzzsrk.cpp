/*
 * Turns confirmed provisional notes (state '3', type '02') into formal receipts once their
 * invoices are entered. Suppliers lead to notes and notes to lines, and m_state decides what the
 * user may do: while Browsing a note can be chosen and confirmed, while Editing only its lines can
 * be changed, then saved or cancelled. Saving sends the modified lines to SaveProvisionalInvoices;
 * confirming calls MakeReceiptFormal, which can report missing invoices. Each runs in its own
 * DbTransaction. The invoice kind is picked through a lookup that stays hidden until a key is
 * typed in its column.
 */
#include "receipt/yk_yrkzzsrk.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/receiptamounts.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printreceipt.h"
#include "receipt/receiptnote.h"
#include "receipt/receiptprovisional.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// setUpLinesGrid leaves these columns writable and makes the others read-only. A new column for
// the user to fill in has to be named here as well as added to the grid.
const QStringList InvoiceFields{QStringLiteral("FPH000"), QStringLiteral("FPRQ00"), QStringLiteral("FPDM00"),
                                QStringLiteral("FPZLMC")};

// Site "16" works on the normal lines only.
bool normalLinesOnly()
{
    // The supplier list, the note list, the lines and the confirmation all ask this function, so
    // they agree on which lines count. Where it is true, a note without a line of CXBZ00 'Z' isn't
    // offered at all.
    return IsSite(Site::S16);
}

} // namespace

TfrmYK_YRKZZSRK::TfrmYK_YRKZZSRK(QWidget *parent) : TSupplierNoteList(parent)
{
    setObjectName(QStringLiteral("frmYK_YRKZZSRK"));
    setWindowTitle(QStringLiteral("预入库转正式入库"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildToolBar(layout);

    auto *head = new QHBoxLayout;
    AddSupplierCombo(head);
    head->addWidget(new QLabel(QStringLiteral("(&1)"), this));
    head->addStretch(1);
    layout->addLayout(head);

    BuildReceiptLists(layout, ReceiptConfirmationList());
    buildNotesGrid();
    // Needs the columns made by BuildReceiptLists, since it places its own next to FPH000.
    setUpLinesGrid();

    buildInvoiceKindLookup();
    // PurchasePriceSetText itself writes GJJE00; the test for FPGJDJ keeps that change from
    // starting another calculation.
    connect(QueryYPRKMX, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (QueryYPRKMX->Field(field).name.compare(QLatin1String("FPGJDJ"), Qt::CaseInsensitive) == 0)
            RunHandler([this, row] { PurchasePriceSetText(row); });
    });
}

void TfrmYK_YRKZZSRK::buildInvoiceKindLookup()
{
    IEdtFPZLMC = new TInputEditBDE(this);
    IEdtFPZLMC->setObjectName(QStringLiteral("IEdtFPZLMC"));
    IEdtFPZLMC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtFPZLMC->setVisible(false);
    QStringList f;
    AddLookupColumn(f, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "MC0000", QStringLiteral("名称"), 200, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔码"), 80, true);
    IEdtFPZLMC->setQueryOption(
        LookupOption(QStringLiteral("VW_WZ_FPZL00"), f, QStringLiteral("BH0000"), QStringLiteral("MC0000")));
    IEdtFPZLMC->setDispWinWidth(700);
    connect(IEdtFPZLMC, &TInputEditBDE::KeyDown, this,
            [this](int k, Qt::KeyboardModifiers m) { RunHandler([this, k, m] { IEdtFPZLMCKeyDown(k, m); }); });
    connect(IEdtFPZLMC, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtFPZLMCExit(); }); });
    // The result tells the grid whether the key has been used up. It stays false unless
    // LinesKeyPress comes to its end and returns true.
    DBGridEhYRKMX->OnKeyPress = [this](QKeyEvent *e) {
        bool handled = false;
        RunHandler([&] { handled = LinesKeyPress(e); });
        return handled;
    };
}

// Opens the invoice kind lookup over the cell when the user starts typing in the FPZLMC column. A
// false result leaves the key to the grid.
bool TfrmYK_YRKZZSRK::LinesKeyPress(QKeyEvent *e)
{
    YkGrid *g = DBGridEhYRKMX;
    const int row = QueryYPRKMX->RecNo();
    // Keys that carry no text, such as the arrows, fall out here and go on moving through the
    // grid.
    if (m_state != Editing || row < 0 || e->text().isEmpty() ||
        g->column(g->SelectedIndex()).FieldName != QLatin1String("FPZLMC"))
        return false;
    const QChar ch = e->text().at(0);
    // Accepts a space, plus, minus, digits and Latin-1 letters. toLatin1 gives 0 for a character
    // outside Latin-1, so a Chinese character doesn't start the lookup. Enter and Backspace do
    // carry text, but it is a control character and is turned away too.
    if (!(ch == QLatin1Char(' ') || ch == QLatin1Char('+') || ch == QLatin1Char('-') || ch.isDigit() ||
          (ch.toLatin1() && ch.isLetter())))
        return false;
    // The earlier choice is forgotten, or IEdtFPZLMCExit could write it into this row. The cell
    // holds a single space until a new choice replaces it.
    IEdtFPZLMC->SelectedValues.clear();
    QueryYPRKMX->SetValue(row, QStringLiteral("FPZLMC"), QStringLiteral(" "));
    // The typed text is handed over, so the first key already counts for the search.
    StartLookup(IEdtFPZLMC, g, e->text());
    return true;
}

void TfrmYK_YRKZZSRK::IEdtFPZLMCKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    YkGrid *g = DBGridEhYRKMX;
    // The grid takes the focus before the column is set, which also makes the user leave the
    // lookup.
    g->setFocus();
    const int date = FindColumnIndex(g, QStringLiteral("FPRQ00"));
    // Goes on to the invoice date if that column is there and visible, otherwise to YPMC00.
    // ScreenShown hides the date at some sites, so its index alone isn't enough.
    g->setSelectedIndex(date >= 0 && g->isColumnVisible(date) ? date : FindColumnIndex(g, QStringLiteral("YPMC00")));
}

void TfrmYK_YRKZZSRK::IEdtFPZLMCExit()
{
    // While the popup is open the user is still choosing: nothing is stored yet and the editor has
    // to stay.
    if (IEdtFPZLMC->popup() && IEdtFPZLMC->popup()->isVisible())
        return;
    const int row = QueryYPRKMX->RecNo();
    // LinesKeyPress empties SelectedValues, so more than one value here means that a record was
    // picked since. Without a pick the cell is left as it is.
    if (IEdtFPZLMC->SelectedValues.size() > 1 && row >= 0)
        QueryYPRKMX->SetValue(row, QStringLiteral("FPZLMC"), LookupValue(IEdtFPZLMC, QStringLiteral("MC0000")));
    IEdtFPZLMC->hide();
    IEdtFPZLMC->clear();
}

// Site "13" enters the invoice price here: the line's amount follows it.
void TfrmYK_YRKZZSRK::PurchasePriceSetText(int row)
{
    if (!IsSite(Site::S13))
        return;
    // An empty or non-numeric quantity or price leaves the amount as it was. With 10 pieces at 2.5
    // the amount becomes 25.
    bool okQty = false, okPrice = false;
    const double quantity = QueryYPRKMX->Value(row, QStringLiteral("RKSL00")).toDouble(&okQty);
    const double price = QueryYPRKMX->Value(row, QStringLiteral("FPGJDJ")).toDouble(&okPrice);
    if (!okQty || !okPrice)
        return;
    try {
        QueryYPRKMX->SetValue(row, QStringLiteral("GJJE00"), AmountOf(quantity, price));
    } catch (const std::domain_error &) {
        // No amount follows from a value that is none; the database refuses the line on saving.
    }
}

void TfrmYK_YRKZZSRK::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnEdit =
        AddListButton(bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"), &TfrmYK_YRKZZSRK::TBtnEditClick);
    TBtnSave =
        AddListButton(bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"), &TfrmYK_YRKZZSRK::TBtnSaveClick);
    TBtnCancel =
        AddListButton(bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"), &TfrmYK_YRKZZSRK::TBtnCancelClick);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"),
                                &TfrmYK_YRKZZSRK::TBtnConfirmClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnSelect = AddToolButton(this, bar, QStringLiteral("TBtnSelect"), QStringLiteral("选项(&O)"));
    TBtnPrint = AddPrintButton(bar);
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddExitButton(bar);
    TBtnPrint->setVisible(false);
    TBtnHelp->setVisible(false);
    bar->addStretch(1);
    layout->addLayout(bar);
}

void TfrmYK_YRKZZSRK::buildNotesGrid()
{
    SetUpNotesGrid(false);
    YkGrid *g = DBGridEhYRKD;
    g->addColumn(QStringLiteral("RKDH00"), QStringLiteral("入库单号"), 130);
    const int type = g->addColumn(QStringLiteral("RKLXBH"), QStringLiteral("入库类型"), 80);
    // Captions and codes belong together by position: a stored code shows the caption at the same
    // index, so neither list may be reordered alone.
    g->column(type).PickList = ReceiptTypeCaptions();
    g->column(type).KeyList = ReceiptTypeCodes();
    g->addColumn(QStringLiteral("JHRQ00"), QStringLiteral("进货日期"), 100);
    AddPaymentModeColumn(g);
    g->addColumn(QStringLiteral("L_CGYXM"), QStringLiteral("采购员"), 70);
    g->columnsChanged();
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// The invoice columns are the only ones the user writes; code and kind of the invoice
// join the grid beside its number.
void TfrmYK_YRKZZSRK::setUpLinesGrid()
{
    YkGrid *g = DBGridEhYRKMX;
    // Columns are added at the end and then moved. With FPH000 at index 5, FPDM00 goes to 6 and
    // FPZLMC to 7.
    const int at = FindColumnIndex(g, QStringLiteral("FPH000")) + 1;
    const int code = g->addColumn(QStringLiteral("FPDM00"), QStringLiteral("发票代码"), 90);
    g->moveColumn(code, at);
    const int kind = g->addColumn(QStringLiteral("FPZLMC"), QStringLiteral("发票种类"), 90);
    g->moveColumn(kind, at + 1);
    // Runs after both columns are added, so that it settles their ReadOnly as well.
    for (int i = 0; i < g->columnCount(); ++i)
        g->column(i).ReadOnly = !InvoiceFields.contains(g->column(i).FieldName);
    if (const int date = FindColumnIndex(g, QStringLiteral("FPRQ00")); date >= 0) {
        g->column(date).EditMask = QStringLiteral("0000.00.00");
        // The dots of the mask belong to the display only: 2001.02.03 is kept as 20010203.
        g->column(date).MaskSaveLiterals = false;
    }
    g->columnsChanged();
}

void TfrmYK_YRKZZSRK::ScreenShown()
{
    YkGrid *g = DBGridEhYRKMX;
    ApplyReceiptLineSwitches(g);
    // Only the part before the first semicolon counts: "Y;N" shows invoice code and kind, "N;Y"
    // hides both.
    const bool invoiceCode = ParamYK_RKDSRSFXSSWSBZD.section(QLatin1Char(';'), 0, 0) == QLatin1String("Y");
    g->setColumnVisible(FindColumnIndex(g, QStringLiteral("FPDM00")), invoiceCode);
    g->setColumnVisible(FindColumnIndex(g, QStringLiteral("FPZLMC")), invoiceCode);
    const bool invoiceDate = IsSite(Site::S13) || (ParamCache && ParamCache->GetCS(QStringLiteral("YK_SFXXFPRQ"),
                                                                                   QStringLiteral("N")) == "Y");
    g->setColumnVisible(FindColumnIndex(g, QStringLiteral("FPRQ00")), invoiceDate);
    if (const int code = FindColumnIndex(g, QStringLiteral("YPBM00")); code >= 0)
        g->setColumnVisible(code, false);
    // setUpLinesGrid made these two read-only. Site 13 enters the price here, and
    // PurchasePriceSetText works out the amount from it.
    if (IsSite(Site::S13))
        for (const char *f : {"FPGJDJ", "GJJE00"})
            g->column(FindColumnIndex(g, QString::fromLatin1(f))).ReadOnly = false;
    g->columnsChanged();
    RefreshSuppliers();
    // Comes after the loading, because setState enables TBtnEdit by HasNotes().
    setState(Browsing);
}

// The one place where m_state is set, so buttons and grids can't drift away from it. While
// Editing, the supplier, the note list, refresh, confirm and exit are disabled: each could
// otherwise replace or leave lines with unsaved changes.
void TfrmYK_YRKZZSRK::setState(EditState state)
{
    m_state = state;
    const bool browsing = state == Browsing;
    TBtnEdit->setEnabled(browsing && HasNotes());
    TBtnSave->setEnabled(!browsing);
    TBtnCancel->setEnabled(!browsing);
    TBtnExit->setEnabled(browsing);
    TBtnConfirm->setEnabled(browsing);
    TBtnRefresh->setEnabled(browsing);
    CmbGHDW->setEnabled(browsing);
    DBGridEhYRKD->setEnabled(browsing);
    DBGridEhYRKMX->setReadOnly(browsing);
    ShowStatus(browsing ? QStringLiteral("浏览") : QStringLiteral("修改     可修改发票号"));
}

void TfrmYK_YRKZZSRK::RefreshSuppliers()
{
    // The same condition stands in LoadNotes. Both have to change together, or a supplier appears
    // whose notes are then filtered out.
    const QString normal = normalLinesOnly() ? QStringLiteral(" AND EXISTS (SELECT 1 FROM YK_YPRKMX M"
                                                              " WHERE M.RKDH00 = A.RKDH00 AND M.CXBZ00 = 'Z')")
                                             : QString();
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT A.GHDWNM, B.GHDWMC FROM YK_YPRKD0 A"
                                            " JOIN VW_YK_GHDW00 B ON B.GHDWNM = A.GHDWNM"
                                            " WHERE A.RKZT00 = '3' AND A.YKBMBH = ? AND A.RKLXBH = '02'") +
                                 normal + QStringLiteral(" ORDER BY A.GHDWNM"),
                             {StoreDeptId});
    FillSuppliers(q, QString(), true);
}

void TfrmYK_YRKZZSRK::LoadNotes()
{
    QStringList sql{QStringLiteral("SELECT A.RKDH00, A.RKLXBH, A.JHRQ00, A.FKFSBH, A.CGYBH0 FROM YK_YPRKD0 A"),
                    QStringLiteral(" WHERE A.RKZT00 = '3' AND A.YKBMBH = ? AND A.GHDWNM = ? AND A.RKLXBH = '02'")};
    if (normalLinesOnly())
        sql << QStringLiteral(" AND EXISTS (SELECT 1 FROM YK_YPRKMX M WHERE M.RKDH00 = A.RKDH00 AND M.CXBZ00 = 'Z')");
    sql << QStringLiteral(" ORDER BY A.JHRQ00");
    QueryYPRKD->SQL = sql;
    QueryYPRKD->Params = {StoreDeptId, supplierCode().toLongLong()};
    QueryYPRKD->Open();
    // Notes are also reloaded without a change of state, as after a confirmation, so the button is
    // set again here.
    TBtnEdit->setEnabled(m_state == Browsing && HasNotes());
}

// The price column shows the line's copy price and its amount where the line has one;
// site "16" shows (and so saves) the line's own invoice price and amount.
void TfrmYK_YRKZZSRK::LoadLines()
{
    QStringList sql = ReceiptLinesSql({.ordinaryOnly = normalLinesOnly()});
    if (!normalLinesOnly()) {
        // These replacements depend on the exact text in ReceiptLinesSql; if it is spelled
        // differently there, replace finds nothing and the stored values show without any error.
        // With YGJDJ0 1.25 and RKSL00 10 the line shows 1.25 and 12.50. If YGJDJ0 is null, the
        // product is null too and COALESCE falls back to FPGJDJ and GJJE00.
        sql[0].replace(QStringLiteral("X.FPGJDJ,"), QStringLiteral("COALESCE(X.YGJDJ0,X.FPGJDJ) AS FPGJDJ,"));
        sql[0].replace(QStringLiteral("X.GJJE00,"),
                       QStringLiteral("COALESCE(ROUND(X.YGJDJ0*X.RKSL00,2),X.GJJE00) AS GJJE00,"));
    }
    QueryYPRKMX->SQL = sql;
    QueryYPRKMX->Params = {CurrentNumber()};
    try {
        // A failed query is closed before the error goes on, so that no lines of another note stay
        // in the grid to be edited.
        QueryYPRKMX->Open();
    } catch (...) {
        QueryYPRKMX->Close();
        throw;
    }
}

void TfrmYK_YRKZZSRK::PrintNote(const QString &number)
{
    PrintReceipt(number, false, 1);
}

void TfrmYK_YRKZZSRK::TBtnEditClick()
{
    if (m_state != Browsing || !HasNotes())
        return;
    setState(Editing);
    DBGridEhYRKMX->setFocus();
}

void TfrmYK_YRKZZSRK::TBtnCancelClick()
{
    // Loading the lines again from the database is what discards the unsaved changes.
    LoadLines();
    setState(Browsing);
}

void TfrmYK_YRKZZSRK::TBtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    YkQuery *q = QueryYPRKMX;
    QList<ProvisionalInvoiceLine> lines;
    for (int r = 0; r < q->RecordCount(); ++r) {
        // Untouched rows are skipped, so their stored prices aren't overwritten with the ones
        // LoadLines put in for display.
        if (q->State(r) != YkQuery::Modified)
            continue;
        ProvisionalInvoiceLine l;
        l.YPRKPC = q->Value(r, QStringLiteral("YPRKPC")).toLongLong();
        // An emptied cell is passed on as a null value and not as an empty string.
        const auto text = [&](const char *f) {
            const QString v = q->Value(r, QString::fromLatin1(f)).toString();
            return v.isEmpty() ? QVariant() : QVariant(v);
        };
        l.FPH000 = text("FPH000");
        l.FPRQ00 = text("FPRQ00");
        l.FPDM00 = text("FPDM00");
        l.FPZLMC = text("FPZLMC");
        // These are the values as shown: for a modified line with a YGJDJ0, that price and the
        // amount worked out from it are handed over.
        l.FPGJDJ = q->Value(r, QStringLiteral("FPGJDJ"));
        l.GJJE00 = q->Value(r, QStringLiteral("GJJE00"));
        lines << l;
    }
    // On a failure the method returns while still Editing and without CommitUpdates. The rows keep
    // their Modified state, so the user can correct them and save again.
    try {
        DbTransaction tx;
        SaveProvisionalInvoices(CurrentNumber(), lines);
        tx.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("保存数据时出错.*"), e);
        return;
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QStringLiteral("保存数据时出错.*"), QString::fromUtf8(e.what()), false);
        return;
    }
    // Only after the database has committed do the rows stop counting as modified; done earlier, a
    // failed save would lose track of them.
    q->CommitUpdates();
    ShowInfo(QStringLiteral("保存成功!"));
    setState(Browsing);
}

void TfrmYK_YRKZZSRK::TBtnConfirmClick()
{
    if (!HasNotes())
        return;
    const QString number = CurrentNumber();
    try {
        DbTransaction tx;
        const bool formalType = IsSite(Site::S6) || IsSite(Site::S9);
        // Missing invoices leave before commit, so the note remains provisional and stays in the
        // list.
        if (MakeReceiptFormal(number, formalType, normalLinesOnly()) == FormalResult::InvoicesMissing) {
            ShowError(QStringLiteral("还有发票未输完,不能确认."));
            return;
        }
        tx.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("确认失败!"), e);
        return;
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QStringLiteral("确认失败!"), QString::fromUtf8(e.what()), false);
        return;
    }
    ShowInfo(ConfirmedText);
    // Printing and reloading have a handler each, so trouble with the printout doesn't keep the
    // confirmed note from leaving the list.
    RunHandler([&] {
        if (AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问")))
            PrintReceipt(number, false, 1);
    });
    RunHandler([this] {
        // Reloaded first, so that dropSupplierWhenDone judges by the notes that are left.
        LoadNotes();
        dropSupplierWhenDone();
    });
}
