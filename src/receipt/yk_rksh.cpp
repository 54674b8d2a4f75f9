/*
 * Lists the receipt notes in state 2 or 3 and marks the chosen ones audited. ScreenShown decides
 * whether the supplier is picked in the look-up edit or in the combo box; Refresh then prepares
 * that control and runs LoadNotes, which asks supplierCode for the supplier and storeCondition for
 * the stores. Confirming gathers the note numbers through chooseNotes, audits them after a
 * question, may print a payment notice from the current note and line, and reloads. The supplier
 * mode and the current record of the notes dataset are the state these steps share.
 */
#include "receipt/yk_rksh.h"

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
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printreceipt.h"
#include "receipt/receiptcolumns.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptgrids.h"
#include "receipt/receiptnote.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {} // namespace

// Builds both supplier controls, the combo box and the look-up edit, at the same place in the
// head; ScreenShown hides one of them. The notes grid set-up and the two filters work on the
// list's grids, so they come after BuildReceiptLists.
TfrmYK_RKSH::TfrmYK_RKSH(QWidget *parent) : TReceiptNoteList(parent)
{
    setObjectName(QStringLiteral("frmYK_RKSH"));
    setWindowTitle(QStringLiteral("入库单审核"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    buildToolBar(layout);

    auto *head = new QHBoxLayout;
    LblGHDW = new QLabel(QStringLiteral("供货单位"), this);
    CmbGHDW = new TExpandComboBox(this);
    CmbGHDW->setObjectName(QStringLiteral("CmbGHDW"));
    CmbGHDW->setMinimumWidth(260);
    edt_GHDW = new TInputEditBDE(this);
    edt_GHDW->setObjectName(QStringLiteral("edt_GHDW"));
    edt_GHDW->setMinimumWidth(260);
    TQueryOption o;
    o.TableName = QStringLiteral("VW_YK_RKSHGHDW");
    o.RecordNumber = 30;
    o.FieldNumber = 5;
    // Four strings describe one column: field, caption, width and a yes flag. A column added with
    // fewer would shift the meaning of those after it. GHDWNM and GHDWMC must stay, since
    // supplierCode and edt_GHDWKeyDown read them from the picked row.
    o.FieldList = QStringList{
        QStringLiteral("GHDWNM"), QStringLiteral("编号"),         QStringLiteral("60"),  QStringLiteral("是"),
        QStringLiteral("GHDWMC"), QStringLiteral("供货单位名称"), QStringLiteral("180"), QStringLiteral("是"),
        QStringLiteral("YKBMMC"), QStringLiteral("药库"),         QStringLiteral("80"),  QStringLiteral("是"),
        QStringLiteral("PYSM00"), QStringLiteral("拼音首码"),     QStringLiteral("70"),  QStringLiteral("是"),
        QStringLiteral("WBSM00"), QStringLiteral("五笔首码"),     QStringLiteral("70"),  QStringLiteral("是")};
    o.InputFieldBM = QStringLiteral("GHDWNM");
    o.InputFieldMC = QStringLiteral("GHDWMC");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    edt_GHDW->setQueryOption(o);
    edt_GHDW->setDataBaseName(TfrmDB::HisName);
    edt_GHDW->setInputFieldIndex(svPYM);
    edt_GHDW->setPPFX(pvQHPP);
    Lbl1 = new QLabel(QStringLiteral("(&1)"), this);
    Lbl1->setObjectName(QStringLiteral("Lbl1"));
    head->addWidget(LblGHDW);
    head->addWidget(CmbGHDW);
    head->addWidget(edt_GHDW);
    head->addWidget(Lbl1);
    head->addStretch(1);
    auto *title = new QLabel(QStringLiteral("入库单审核"), this);
    QFont big = title->font();
    big.setPixelSize(20);
    big.setBold(true);
    title->setFont(big);
    head->addWidget(title);
    head->addStretch(2);
    layout->addLayout(head);

    BuildReceiptLists(layout, ReceiptAuditList());
    buildNotesGrid();

    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    DbGridEhFilter1->DbGridEh = DBGridEhYRKD;
    DbGridEhFilter2 = new TDbGridEhFilter(this);
    DbGridEhFilter2->setObjectName(QStringLiteral("DbGridEhFilter2"));
    DbGridEhFilter2->DbGridEh = DBGridEhYRKMX;

    // This signal also fires when code changes the index, which is why Refresh blocks it while it
    // refills the box.
    connect(CmbGHDW, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { CmbGHDWChange(); }); });
    connect(edt_GHDW, &TInputEditBDE::KeyDown, this, &TfrmYK_RKSH::edt_GHDWKeyDown);
    connect(edt_GHDW, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { edt_GHDWExit(); }); });
    // textEdited fires for typing but not for setText, so writing the full supplier name in
    // edt_GHDWKeyDown does not close the lists.
    connect(edt_GHDW, &QLineEdit::textEdited, this, [this] { edt_GHDWChange(); });
    // Entering the edit is noticed through the application's focus change. With this screen as
    // context object, the connection ends when the screen is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now == edt_GHDW)
            edt_GHDWEnter();
    });
}

void TfrmYK_RKSH::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm =
        AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"), &TfrmYK_RKSH::TBtnConfirmClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_RKSH::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnPrint = AddPrintButton(bar);
    AddOutputButton(bar);
    TBtnHZDY = AddSummaryButton(bar);
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnExit = AddExitButton(bar);
    TBtnHelp->setVisible(false);
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);
}

void TfrmYK_RKSH::buildNotesGrid()
{
    // The buyer's name is looked up in QueryCGY, which Refresh opens before it loads the notes.
    AddBuyerNameField(QueryYPRKD, QueryCGY);
    // Only the shown text is formatted; the field keeps its stored digits.
    QueryYPRKD->SetFieldGetText(QStringLiteral("QRRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });

    YkGrid *g = DBGridEhYRKD;
    // The tick column's index is kept because FinishTickedNotesGrid needs it once the other
    // columns are in place.
    const int tick = AddTickColumn(g, QueryYPRKD);
    g->addColumn(QStringLiteral("YKBMMC"), QStringLiteral("药库"), 100);
    g->addColumn(QStringLiteral("RKDH00"), QStringLiteral("入库单号"), 130);
    g->addColumn(QStringLiteral("RKLXMC"), QStringLiteral("入库类型"), 80);
    g->addColumn(QStringLiteral("QRRQ00"), QStringLiteral("入库日期"), 100);
    g->column(g->addColumn(QStringLiteral("ZKJE00"), QStringLiteral("折扣金额"), 80)).DisplayFormat =
        QStringLiteral("0.00");
    AddPaymentModeColumn(g);
    g->addColumn(QStringLiteral("CGYXM0"), QStringLiteral("采购员"), 70);
    g->addColumn(QStringLiteral("BZ0000"), QStringLiteral("备注"), 120);
    g->addColumn(QStringLiteral("CZYXM0"), QStringLiteral("录入员"), 70);
    FinishTickedNotesGrid(g, tick, QStringLiteral("RKLXMC"));
}

// Runs the set-up that depends on parameters. The mode must be settled before Refresh, because
// both Refresh and supplierCode branch on it.
void TfrmYK_RKSH::ScreenShown()
{
    applyColumnSwitches();
    // Anything but "Y" selects the look-up edit. An empty flag list also does, since value(0) then
    // gives an empty string.
    m_lookupMode = SupplierDisplayFlags.value(0) != QLatin1String("Y");
    CmbGHDW->setVisible(!m_lookupMode);
    edt_GHDW->setVisible(m_lookupMode);
    // The label's Alt+1 must lead to the control that is visible; a hidden buddy could not take
    // the focus.
    Lbl1->setBuddy(m_lookupMode ? static_cast<QWidget *>(edt_GHDW) : CmbGHDW);
    Refresh();
}

void TfrmYK_RKSH::applyColumnSwitches()
{
    ApplyColumnSwitches(DBGridEhYRKD, AuditNoteColumnSwitches());
    ApplyReceiptLineSwitches(DBGridEhYRKMX);
}

void TfrmYK_RKSH::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TReceiptNoteList::FormKeyDown(key, shift);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Qt reports Shift+Tab as Key_Backtab, so Shift is passed explicitly to make the move go
        // backwards.
        GridMoveCell(this, DBGridEhYRKMX, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : shift);
    } else if (key == Qt::Key_1 && (shift & Qt::AltModifier)) {
        if (m_lookupMode)
            edt_GHDW->setFocus();
        else
            CmbGHDW->setFocus();
        // The key is handed back by reference as 0, so the caller no longer sees it as Alt+1.
        key = 0;
    }
}

void TfrmYK_RKSH::FormClose()
{
    TReceiptNoteList::FormClose();
    // The filters' conditions name this screen's datasets: they go with it.
    DbGridEhFilter1->ClearFilter();
    DbGridEhFilter2->ClearFilter();
}

bool TfrmYK_RKSH::tickMode() const
{
    // "1" means notes are chosen by ticking FLAG00; with another value the rows selected in the
    // grid count. chooseNotes and the offer of a payment notice depend on it.
    return ParamYK_CRKDSHDJXZFS == QLatin1String("1");
}

// The stores whose notes are listed: this store, or at site "13" every drug store of the user.
QString TfrmYK_RKSH::storeCondition(const QString &column, QVariantList &params) const
{
    // Adds exactly one value to params for the one placeholder in the returned text. A caller must
    // therefore put the text into its statement at the place that matches the order of its
    // parameters.
    if (IsSite(Site::S13)) {
        params << SessionEmployeeId;
        return column + QStringLiteral(" IN (SELECT BMBH00 FROM VW_YK_YHYKQX WHERE YGBH00 = ?)");
    }
    params << StoreDeptId;
    return column + QStringLiteral(" = ?");
}

QString TfrmYK_RKSH::supplierCode() const
{
    // Both tests are needed: the text may have been cleared after a row was picked, or typed
    // without picking one. Either case gives "0", which LoadNotes takes as no restriction by
    // supplier.
    if (m_lookupMode)
        return edt_GHDW->text().trimmed().isEmpty() || edt_GHDW->SelectedValues.isEmpty()
                   ? QStringLiteral("0")
                   : LookupValue(edt_GHDW, QStringLiteral("GHDWNM")).trimmed();
    return CmbGHDW->ItemIndex() < 0 ? QStringLiteral("0") : CmbGHDW->CurrentValue();
}

void TfrmYK_RKSH::Refresh()
{
    // The look-up edit needs no list of suppliers here; its own query is narrowed to the stores
    // whose notes are shown.
    if (m_lookupMode) {
        QVariantList params;
        edt_GHDW->QueryOption().FilterStr = storeCondition(QStringLiteral("YKBMBH"), params);
        edt_GHDW->QueryOption().FilterParams = params;
    } else {
        const QString remembered = CmbGHDW->currentText();
        // The employee is the first placeholder of the statement and the store, added outside site
        // 13, the second, so the values must be appended in that order.
        QVariantList params{SessionEmployeeId};
        QString sql = QStringLiteral("SELECT DISTINCT G.RKDWBH AS GHDWNM, G.RKDWMC AS GHDWMC FROM YK_YPRKD0 A"
                                     " LEFT JOIN VW_YK_YPRKLY G ON A.GHDWNM = G.RKDWBH"
                                     " WHERE A.RKZT00 IN ('2', '3') AND COALESCE(A.RKLXBH, '') <> '06'"
                                     " AND A.YKBMBH IN (SELECT BMBH00 FROM VW_YK_YHYKQX WHERE YGBH00 = ?)");
        if (!IsSite(Site::S13)) {
            sql += QStringLiteral(" AND A.YKBMBH = ?");
            params << StoreDeptId;
        }
        QSqlQuery q = His().exec(sql + QStringLiteral(" ORDER BY 1"), params);
        QStringList captions, codes;
        while (q.next()) {
            codes << q.value(0).toString();
            captions << q.value(1).toString();
        }
        // Without the block, clearing and filling the box would run CmbGHDWChange in the middle,
        // while captions and codes do not yet match. The notes are loaded once, at the end of
        // Refresh.
        const QSignalBlocker block(CmbGHDW);
        CmbGHDW->clear();
        CmbGHDW->addItems(captions);
        CmbGHDW->SetValues(codes);
        // Keeps the supplier chosen before, found by its caption. If its last note has just been
        // audited, indexOf gives -1 and qMax turns that into 0, the first supplier in the list.
        if (!captions.isEmpty())
            CmbGHDW->SetItemIndex(qMax(0, int(captions.indexOf(remembered))));
    }
    QueryCGY->Open();
    // The filters are cleared before the reload, so that the new notes are not hidden by a
    // condition set on the old ones.
    DbGridEhFilter1->ClearFilter();
    DbGridEhFilter2->ClearFilter();
    LoadNotes();
}

void TfrmYK_RKSH::LoadNotes()
{
    // storeCondition fills params while the statement list is being built, and the supplier is
    // appended afterwards; this matches the order of the placeholders. COALESCE keeps notes
    // without a type, because NULL <> '06' would not be true and would drop them. FLAG00 is a
    // constant '0', so a reload starts with nothing ticked.
    QVariantList params;
    QStringList sql{
        QStringLiteral("SELECT A.RKDH00, A.RKLXBH, A.QRRQ00, A.FKFSBH, A.CGYBH0, A.ZKJE00, A.BZ0000, '0' AS FLAG00,"
                       " S.BMMC00 AS YKBMMC, C.ZWXM00 AS CGYXM0, L.RKLXMC, Y.ZWXM00 AS CZYXM0"),
        QStringLiteral(" FROM YK_YPRKD0 A LEFT JOIN BM_BMBM00 S ON S.BMBH00 = A.YKBMBH"
                       " LEFT JOIN BM_YGBM00 C ON C.YGBH00 = A.CGYBH0 LEFT JOIN BM_YKRKLX L ON L.RKLXBH = A.RKLXBH"
                       " LEFT JOIN BM_YGBM00 Y ON Y.YGBH00 = A.CZYBH0"),
        QStringLiteral(" WHERE A.RKZT00 IN ('2', '3') AND COALESCE(A.RKLXBH, '') <> '06' AND ") +
            storeCondition(QStringLiteral("A.YKBMBH"), params)};
    const QString supplier = supplierCode();
    if (supplier != QLatin1String("0")) {
        sql << QStringLiteral(" AND A.GHDWNM = ?");
        // The code is bound as a number, not as text; text that is not a number would become 0.
        params << supplier.toLongLong();
    }
    // Site 13 lists several stores together and groups the notes by remark first; elsewhere the
    // remark plays no part in the order.
    sql << (IsSite(Site::S13) ? QStringLiteral(" ORDER BY A.BZ0000, A.YKBMBH, A.RKDH00")
                              : QStringLiteral(" ORDER BY A.YKBMBH, A.RKDH00"));
    QueryYPRKD->SQL = sql;
    QueryYPRKD->Params = params;
    QueryYPRKD->Open();
}

void TfrmYK_RKSH::LoadLines()
{
    QueryYPRKMX->SQL = ReceiptLinesSql();
    QueryYPRKMX->Params = {QueryYPRKD->FieldValue(QStringLiteral("RKDH00")).toString()};
    // After a failed open the lines are closed before the error goes on to the caller, so the
    // dataset is not left in a half-opened state under the new note.
    try {
        QueryYPRKMX->Open();
    } catch (...) {
        QueryYPRKMX->Close();
        throw;
    }
}

void TfrmYK_RKSH::QueryYPRKMXCalcFields(YkQuery &q, int row)
{
    ReceiptLineCalcFields(q, row);
}

void TfrmYK_RKSH::CmbGHDWChange()
{
    LoadNotes();
}

void TfrmYK_RKSH::edt_GHDWEnter()
{
    ApplyUserLookupOptions(edt_GHDW);
}

// A supplier being typed no longer matches the notes shown.
void TfrmYK_RKSH::edt_GHDWChange()
{
    // Both lists stay closed until leaving the edit runs LoadNotes through edt_GHDWExit.
    QueryYPRKMX->Close();
    QueryYPRKD->Close();
}

void TfrmYK_RKSH::edt_GHDWKeyDown(int key, Qt::KeyboardModifiers)
{
    // More than one selected value means a supplier row was picked. Its full name replaces the
    // typed text, and moving the focus to the notes leaves the edit, whose Exit loads that
    // supplier's notes.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && edt_GHDW->SelectedValues.size() > 1) {
        edt_GHDW->setText(LookupValue(edt_GHDW, QStringLiteral("GHDWMC")));
        DBGridEhYRKD->setFocus();
    }
}

void TfrmYK_RKSH::edt_GHDWExit()
{
    LoadNotes();
}

// Fills three forms of the same choice: numbers for the audit, quoted for the question and the
// notice, plain for the notice. Notes R1 and R2 give quoted 'R1','R2' and plain R1,R2. Returns
// false when nothing is chosen.
bool TfrmYK_RKSH::chooseNotes(QStringList &numbers, QString &quoted, QString &plain)
{
    numbers.clear();
    if (tickMode()) {
        // The walk over the list leaves the last note current, as the payment notice expects.
        for (int r = 0; r < QueryYPRKD->RecordCount(); ++r)
            if (QueryYPRKD->Value(r, QStringLiteral("FLAG00")).toString().trimmed() == QLatin1String("1"))
                numbers << QueryYPRKD->Value(r, QStringLiteral("RKDH00")).toString().trimmed();
        // Record numbers start at 0, so with five notes this is record 4. The caller has already
        // checked that there are notes.
        QueryYPRKD->SetRecNo(QueryYPRKD->RecordCount() - 1);
        QStringList q;
        for (const QString &n : numbers)
            q << QLatin1Char('\'') + n + QLatin1Char('\'');
        quoted = q.join(QLatin1Char(','));
        plain = numbers.join(QLatin1Char(','));
    } else {
        GridSelectedQuoted(DBGridEhYRKD, QStringLiteral("RKDH00"), QStringLiteral(","), quoted);
        GridSelectedValues(DBGridEhYRKD, QStringLiteral("RKDH00"), QStringLiteral(","), plain);
        // A comma left at the end is cut off, so "R1,R2," becomes "R1,R2".
        if (quoted.endsWith(QLatin1Char(',')))
            quoted.chop(1);
        if (plain.endsWith(QLatin1Char(',')))
            plain.chop(1);
        // SkipEmptyParts makes an empty selection give no numbers at all, rather than one empty
        // number that would pass for a choice.
        for (const QString &n : plain.split(QLatin1Char(','), Qt::SkipEmptyParts))
            numbers << n.trimmed();
    }
    return !numbers.isEmpty();
}

void TfrmYK_RKSH::TBtnConfirmClick()
{
    RunHandler([this] {
        if (!HasNotes())
            return;
        QStringList numbers;
        QString quoted, plain;
        if (!chooseNotes(numbers, quoted, plain)) {
            ShowInfo(QStringLiteral("请选择单据后再审核."));
            return;
        }
        const QString question = QStringLiteral("以下单据号将被审核:") + quoted + QStringLiteral(",是否继续?");
        // When AskAndCommit returns false the handler ends here, without the success message or a
        // reload, and the choice stays as it was.
        if (!AskAndCommit(question, [&] {
                AuditReceipts(numbers, SessionEmployeeId, WorkstationAuditStamp());
                return true;
            }))
            return;
        ShowInfo(ConfirmedText);
        // The notice must come before Refresh: it reads the current note and line, which the
        // reload replaces. It has a RunHandler of its own because the audit is already done by
        // then.
        if (tickMode() && AskYesNo(QStringLiteral("是否打印付款通知书?"), AskCaption))
            RunHandler([&] { printPaymentNotice(quoted, plain); });
        Refresh();
        if (QueryYPRKD->IsEmpty())
            LoadNotes();
    });
}

void TfrmYK_RKSH::printPaymentNotice(const QString &quoted, const QString &plain)
{
    // One drug class, taken from the current line, and one settlement mode, taken from the current
    // note, stand for the whole notice. In tick mode the current note is the last in the list,
    // where chooseNotes left it, even if that note is not ticked.
    const QString className = QueryValue(QStringLiteral("SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00 ="
                                                        " (SELECT LBBH00 FROM BM_YD0000 WHERE YPNM00 = ?)"),
                                         {QueryYPRKMX->FieldValue(QStringLiteral("YPNM00"))})
                                  .trimmed();
    const QString settlement = QueryValue(QStringLiteral("SELECT FKFSMC FROM BM_FKFS00 WHERE FKFSBH = ?"),
                                          {QueryYPRKD->FieldValue(QStringLiteral("FKFSBH")).toString()})
                                   .trimmed();
    // The route may be unset; then nothing is printed.
    if (const auto &print = ReceiptScreenRoutes().PrintPaymentNotice)
        print(quoted, QString(), className, settlement, supplierCode(), plain, QString());
}

void TfrmYK_RKSH::TBtnLocateClick()
{
    QWidget *focus = QApplication::focusWidget();
    // isAncestorOf does not count the widget itself, hence the separate comparison. With the focus
    // anywhere else, or nowhere, the lines' filter opens.
    if (focus && (focus == DBGridEhYRKD || DBGridEhYRKD->isAncestorOf(focus)))
        DbGridEhFilter1->ShowFilterDialog();
    else
        DbGridEhFilter2->ShowFilterDialog();
}
