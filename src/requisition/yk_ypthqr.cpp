/*
 * Lists the open returns of one chosen supplier above the lines of the current return, and
 * confirms and prints them. Refresh fills the supplier box, loadDocuments reads that supplier's
 * returns and LoadLines reads the lines; the first two share storeCondition, so the box and the
 * list cover the same stores. confirm takes its numbers from DocumentsToConfirm, handles them one
 * by one, prints and then reloads. m_loading is raised while code changes the supplier box, which
 * keeps the box's change handler quiet, so such code has to call loadDocuments itself afterwards.
 */
#include "requisition/yk_ypthqr.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/storelock.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/documentroutes.h"
#include "printing/printsummaries.h"
#include "requisition/requisitionissue.h"
#include "requisition/supplierreturn.h"
#include "requisition/supplierreturnnote.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

QString cachedParam(const char *name, const char *def)
{
    // The default also serves while there is no parameter cache yet.
    return ParamCache ? ParamCache->GetCS(QLatin1String(name), QLatin1String(def)) : QLatin1String(def);
}

// Ticking documents is how several are confirmed at once.
bool ticking()
{
    return ParamYK_CRKDSHDJXZFS == QLatin1String("1");
}

} // namespace

TfrmYK_YPTHQR::TfrmYK_YPTHQR(QWidget *parent) : TfrmDocumentList(parent)
{
    setObjectName(QStringLiteral("frmYK_YPTHQR"));
    setWindowTitle(QStringLiteral("退货单确认"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm =
        AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"), &TfrmYK_YPTHQR::TBtnConfirmClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_YPTHQR::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    ToolButton1 = AddListButton(bar, QStringLiteral("ToolButton1"), QStringLiteral("汇总打印(&Z)"),
                                &TfrmYK_YPTHQR::ToolButton1Click);
    TBtnExit = AddExitButton(bar);
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *head = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("退货单位(&1)"), this);
    CmbDCBM = new TExpandComboBox(this);
    CmbDCBM->setObjectName(QStringLiteral("CmbDCBM"));
    CmbDCBM->setMinimumWidth(240);
    label->setBuddy(CmbDCBM);
    head->addWidget(label);
    head->addWidget(CmbDCBM);
    head->addStretch(1);
    layout->addLayout(head);
    connect(CmbDCBM, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CmbDCBMChange(); });
    });
    // Has to run before the filter is bound: DBGridEhDBDH is null until buildGrids sets it.
    buildGrids(layout);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEhDBDH;
}

TfrmYK_YPTHQR::~TfrmYK_YPTHQR() = default;

void TfrmYK_YPTHQR::buildGrids(QVBoxLayout *layout)
{
    BuildNotesOverLines(layout, QStringLiteral("QueryDBDH"), QStringLiteral("QueryDBMX"),
                        QStringLiteral("DBGridEhDBDH"), QStringLiteral("DBGridEhDBMX"));
    // Second names for the base's queries and grids, not copies. HasNotes, CurrentNumber and the
    // code here therefore work on the same rows.
    QueryDBDH = QueryNotes;
    QueryDBMX = QueryLines;
    DBGridEhDBDH = GridNotes;
    DBGridEhDBMX = GridLines;

    YkGrid *d = DBGridEhDBDH;
    d->setDataSet(QueryDBDH);
    d->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QueryDBDH->SetFieldGetText(QStringLiteral("QLRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    const int tick = d->addColumn(QStringLiteral("FLAG00"), QStringLiteral("选择"), 40);
    d->column(tick).Checkboxes = true;
    // First the ticked value, then the unticked one. loadDocuments selects '0' for this column and
    // DocumentsToConfirm looks for "1", so the three have to change together.
    d->column(tick).KeyList = {QStringLiteral("1"), QStringLiteral("0")};
    for (const auto &[field, title, width] :
         {std::tuple{"YKBMMC", "药库部门", 100}, std::tuple{"YPQLDH", "退货单号", 120},
          std::tuple{"QLRQ00", "退货日期", 90}, std::tuple{"ZKJE00", "折扣金额", 80},
          std::tuple{"BZ0000", "备注", 120}}) {
        const int i = d->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), width);
        // Only the tick column stays open to editing.
        d->column(i).ReadOnly = true;
    }
    d->setFooterRowCount(1);
    // These two footers go by position: the tick column is 0, the store name 1 and the return
    // number 2. A column put in before them would shift both; the sum below is found by name.
    d->column(1).Footers[0] = {YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}};
    d->column(2).Footers[0].kind = YkGridFooter::Count;
    d->column(FindColumnIndex(d, QStringLiteral("ZKJE00"))).Footers[0].kind = YkGridFooter::Sum;
    d->columnsChanged();
    d->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };

    YkGrid *l = DBGridEhDBMX;
    l->setDataSet(QueryDBMX);
    l->setReadOnly(true);
    QueryDBMX->SetFieldGetText(QStringLiteral("FPRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    // sum marks the columns that get a footer total with two decimals: C_GJJE and C_JXCJ.
    struct Col {
        const char *field;
        const char *title;
        int width;
        bool sum;
    };
    const Col lines[] = {{"FPH000", "发票号", 90, false},      {"FPRQ00", "发票日期", 80, false},
                         {"YPBM00", "药品编码", 70, false},    {"YPMC00", "药品名称", 150, false},
                         {"YPGG00", "规格", 80, false},        {"CKDW00", "单位", 40, false},
                         {"CKSL00", "数量", 60, false},        {"GJDJ00", "购进价|单价", 70, false},
                         {"C_GJJE", "购进价|金额", 80, true},  {"PFDJ00", "批发价|单价", 70, false},
                         {"C_PFJE", "批发价|金额", 80, false}, {"LSDJ00", "零售价|单价", 70, false},
                         {"C_LSJE", "零售价|金额", 80, false}, {"C_JXCJ", "进销差价", 70, true},
                         {"SCCJZW", "生产厂家", 120, false},   {"YPMLBZ", "药品目录备注", 100, false}};
    for (const Col &c : lines)
        l->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
    l->setFooterRowCount(1);
    for (const Col &c : lines) {
        if (!c.sum)
            continue;
        const int i = FindColumnIndex(l, QString::fromUtf8(c.field));
        l->column(i).Footers[0].kind = YkGridFooter::Sum;
        l->column(i).DisplayFormat = QStringLiteral("0.00");
    }
    l->column(FindColumnIndex(l, QStringLiteral("YPMC00"))).Footers[0] = {
        YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    l->column(FindColumnIndex(l, QStringLiteral("YPGG00"))).Footers[0].kind = YkGridFooter::Count;
    l->columnsChanged();
    l->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
}

// Fits the columns to the parameters and the site before the first load. The grids are built with
// every column, and this only shows or hides them, so the look-ups by name keep working whatever
// is visible.
void TfrmYK_YPTHQR::ScreenShown()
{
    YkGrid *d = DBGridEhDBDH;
    d->setColumnVisible(FindColumnIndex(d, QStringLiteral("FLAG00")), ticking());
    YkGrid *l = DBGridEhDBMX;
    // One pair of columns is shown at a time: wholesale price and amount with the parameter at Y,
    // purchase price and amount otherwise.
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    for (const char *f : {"GJDJ00", "C_GJJE"})
        l->setColumnVisible(FindColumnIndex(l, QLatin1String(f)), !wholesale);
    for (const char *f : {"PFDJ00", "C_PFJE"})
        l->setColumnVisible(FindColumnIndex(l, QLatin1String(f)), wholesale);
    const bool site15 = IsSite(Site::S15);
    l->setColumnVisible(FindColumnIndex(l, QStringLiteral("FPRQ00")), !site15);
    l->setColumnVisible(FindColumnIndex(l, QStringLiteral("SCCJZW")), !site15);
    ToolButton1->setVisible(site15);
    Refresh();
}

void TfrmYK_YPTHQR::FormActivate()
{
    TfrmDocumentList::FormActivate();
    ShowStatus(MultiSelectHint);
}

void TfrmYK_YPTHQR::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmOperateModel::FormKeyDown(key, shift);
    // Alt+1 is the key shown in the supplier label. key is passed by reference, and setting it to
    // zero marks the stroke as used.
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        CmbDCBM->setFocus();
        key = 0;
    }
}

// Gives the store part of a WHERE clause and appends its parameter. Both branches add exactly one
// question mark and one value, so a caller may append its own values afterwards, provided its
// question marks come after this text. The query has to name YK_YPQLD0 as q.
QString TfrmYK_YPTHQR::storeCondition(QVariantList &params) const
{
    if (IsSite(Site::S13)) {
        params << SessionEmployeeId;
        // At this site the employee's department rights decide, so returns of several stores can
        // appear together.
        return QStringLiteral(" AND q.YKBMBH IN (SELECT BMBH00 FROM VW_XT_YHBMQX WHERE XTDM00='3'"
                              " AND BMXZ00 IN ('6') AND YGBH00=?)");
    }
    params << StoreDeptId;
    return QStringLiteral(" AND q.YKBMBH=?");
}

void TfrmYK_YPTHQR::Refresh()
{
    // Read before the box is refilled, so Refill can be given the supplier that was chosen.
    const QString remembered = CmbDCBM->currentText();
    QVariantList params;
    const QString store = storeCondition(params);
    // Only suppliers with an open return are offered, and the join leaves out one that has no row
    // in BM_YPGHDW.
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT q.CKQXBH AS bmbh00,v.GHDWMC AS bmmc00"
                                            " FROM YK_YPQLD0 q JOIN BM_YPGHDW v ON q.CKQXBH=v.GHDWNM"
                                            " WHERE q.QLZT00='0'") +
                                 store + QStringLiteral(" AND q.CKLXBH='09' ORDER BY 2"),
                             params);
    // Refilling changes the box's index. With the flag up that starts no load, and the single
    // loadDocuments below does the work.
    m_loading = true;
    CmbDCBM->Refill(q, remembered);
    m_loading = false;
    loadDocuments();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYK_YPTHQR::CmbDCBMChange()
{
    loadDocuments();
}

void TfrmYK_YPTHQR::loadDocuments()
{
    QVariantList params;
    const QString store = storeCondition(params);
    // The order of the values follows the question marks: store condition first, supplier second.
    // With no supplier chosen a null is bound, and as CKQXBH = NULL is never true in SQL, the list
    // comes back empty.
    params << (CmbDCBM->ItemIndex() < 0 ? QVariant() : QVariant(CmbDCBM->CurrentValue().toInt()));
    // FLAG00 is a constant in the query and not a stored field, so a reload clears the ticks.
    QueryDBDH->SQL = {QStringLiteral("SELECT q.*,(SELECT M.BMMC00 FROM BM_BMBM00 M WHERE M.BMBH00=q.YKBMBH) YKBMMC,"
                                     "'0' FLAG00 FROM YK_YPQLD0 q WHERE q.QLZT00='0'") +
                          store + QStringLiteral(" AND q.CKQXBH=? AND q.CKLXBH='09'"),
                      QStringLiteral(" ORDER BY YKBMBH,YPQLDH")};
    QueryDBDH->Params = params;
    QueryDBDH->Open();
    LoadLines();
}

void TfrmYK_YPTHQR::LoadLines()
{
    // C_JXCJ subtracts amounts that are already rounded. For quantity 3, retail 1.236 and purchase
    // 1.118 it is 3.71 - 3.35 = 0.36, matching the columns beside it, where the unrounded 0.354
    // would give 0.35. The maker comes from a subquery, so a line whose batch has no receipt row
    // is still listed, with the maker empty; a drug without a row in BM_YD0000 drops its line.
    QueryDBMX->SQL = {
        QStringLiteral("SELECT Q.YPQLDH,Q.FPH000,Q.FPRQ00,Q.YPNM00,D.YPBM00,Q.YPMC00,Q.YPGG00,Q.QLDW00 AS CKDW00,"
                       "Q.QLSL00 AS CKSL00,Q.QLDJ00 AS LSDJ00,Q.PFDJ00,Q.GJDJ00,"
                       "ROUND(Q.QLSL00*Q.GJDJ00,2) AS C_GJJE,ROUND(Q.QLSL00*Q.PFDJ00,2) AS C_PFJE,"
                       "ROUND(Q.QLSL00*Q.QLDJ00,2) AS C_LSJE,"
                       "ROUND(ROUND(Q.QLSL00*Q.QLDJ00,2)-ROUND(Q.QLSL00*Q.GJDJ00,2),2) AS C_JXCJ,"
                       "(SELECT R.SCCJZW FROM YK_YPRKMX R WHERE R.YPRKPC=Q.RKPC00) AS SCCJZW,D.YPMLBZ"
                       " FROM YK_YPQLMX Q JOIN BM_YD0000 D ON Q.YPNM00=D.YPNM00 WHERE Q.YPQLDH=? ORDER BY Q.YPQLPC")};
    QueryDBMX->Params = {CurrentNumber()};
    QueryDBMX->Open();
}

QStringList TfrmYK_YPTHQR::DocumentsToConfirm() const
{
    QStringList numbers;
    // Checked first, because the return below makes a list of one entry whatever CurrentNumber
    // gives, and confirm would not see it as empty.
    if (!HasNotes())
        return numbers;
    if (!ticking())
        return {CurrentNumber()};
    // When ticking is on, the current row counts only if it is ticked; with no ticks the list is
    // empty and confirm asks for a choice.
    for (int row = 0; row < QueryDBDH->RecordCount(); ++row)
        if (QueryDBDH->Value(row, QStringLiteral("FLAG00")).toString().trimmed() == QLatin1String("1"))
            numbers << QueryDBDH->Value(row, QStringLiteral("YPQLDH")).toString().trimmed();
    return numbers;
}

void TfrmYK_YPTHQR::TBtnConfirmClick()
{
    RunHandler([this] { confirm(); });
}

void TfrmYK_YPTHQR::confirm()
{
    const QStringList numbers = DocumentsToConfirm();
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请选择单据后再确认."));
        return;
    }
    if (!AskYesNo(QStringLiteral("以下单据号将被审核:") + numbers.join(QLatin1Char(',')) + QStringLiteral(",是否继续?"),
                  AskCaption))
        return;
    // Read once, after the question and before the first document. A price change in progress
    // stops the whole run.
    if (StoreLockOf(StoreDeptId) == StoreLock::PriceChange) {
        ShowInfo(PriceChangeLockText);
        return;
    }
    const QString current = CurrentNumber();
    // One transaction per document: those confirmed before a failure stay confirmed.
    for (const QString &number : numbers) {
        try {
            // The transaction lives inside the loop and the try, so a failure leaves before commit
            // and touches this document alone. With three numbers and a failure on the second, the
            // first stays confirmed and the third is not tried; the list is then read again to
            // show what remains.
            DbTransaction t;
            ConfirmSupplierReturn(number, SessionEmployeeId);
            t.commit();
        } catch (const DbError &e) {
            ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
            loadDocuments();
            dropSupplierWhenDone();
            return;
        }
    }
    ShowInfo(ConfirmedText);
    if (!printConfirmed(current))
        return;
    // The reload has to come first, since dropSupplierWhenDone judges by the rows now in the list.
    loadDocuments();
    dropSupplierWhenDone();
}

bool TfrmYK_YPTHQR::printConfirmed(const QString &number)
{
    int copies = 1;
    // With the parameter at Y there is no question, only a reminder about printer and paper.
    // Answering no to the question returns true, so confirm still reloads the list.
    if (UserYK_SFDYRKD == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
    } else if (!AskYesNo(QStringLiteral("是否打印?"), AskCaption)) {
        return true;
    }
    // Both parameters must be Y for the number of copies to be asked; otherwise one copy is
    // printed.
    if (cachedParam("YK_RCKDQRSFDYDF", "N") == QLatin1String("Y") && ParamYK_THCKSFXSRKPC == QLatin1String("Y")) {
        copies = AskCopiesToPrint();
        if (copies <= 0)
            return false;
    }
    // Copies come out in sets: two copies give note, price change sheet, note, price change sheet.
    for (int i = 0; i < copies; ++i) {
        PrintSupplierReturn(number, 0, 6);
        PrintReturnPriceChange(number);
    }
    return true;
}

void TfrmYK_YPTHQR::PrintReturnPriceChange(const QString &number)
{
    const QString sheet = ReturnPriceChangeSheet(number);
    const auto &print = SupplierReturnScreenRoutes().PrintPriceChange;
    // An empty sheet number or a print route that was not set ends here without printing.
    if (!sheet.isEmpty() && print)
        print(sheet, QString::number(StoreDeptId), SessionDeptName, 0);
}

void TfrmYK_YPTHQR::dropSupplierWhenDone()
{
    // Relies on a list loaded just before for the current supplier; while returns remain, the
    // supplier stays in the box.
    if (HasNotes() || CmbDCBM->ItemIndex() < 0)
        return;
    // Kept aside because removing the item changes the box's own index.
    const int i = CmbDCBM->ItemIndex();
    m_loading = true;
    CmbDCBM->removeItem(i);
    // The values run parallel to the items. Without removing the same position here, the suppliers
    // after it would each answer with the value of the one before.
    CmbDCBM->Values().removeAt(i);
    CmbDCBM->SetItemIndex(CmbDCBM->count() > 0 ? 0 : -1);
    m_loading = false;
    // The handler was quiet while the first supplier was selected, so its returns are loaded here.
    // With A, B and C in the box and B finished, A and C remain and A is loaded.
    if (CmbDCBM->count() > 0)
        loadDocuments();
}

void TfrmYK_YPTHQR::TBtnLocateClick()
{
    RunHandler([this] { DbGridEhFilter1->ShowFilterDialog(); });
}

void TfrmYK_YPTHQR::ToolButton1Click()
{
    TBtnHZDYClick();
}

void TfrmYK_YPTHQR::PrintNote(const QString &number)
{
    // Prints the note with the same arguments as printConfirmed, but without the price change
    // sheet.
    PrintSupplierReturn(number, 0, 6);
}

void TfrmYK_YPTHQR::PrintSummary(const QString &quotedNumbers)
{
    PrintReturnSummary(quotedNumbers);
}

void TfrmYK_YPTHQR::closeEvent(QCloseEvent *event)
{
    TfrmDocumentList::closeEvent(event);
    // The base may refuse the close; the screen then stays open and the session's choice must be
    // kept.
    if (!event->isAccepted())
        return;
    // This screen makes no batch choice rows; the session's requisition kind goes as elsewhere.
    try {
        // A database error is dropped without a message, as the close has already been accepted.
        DbTransaction t;
        DropRequisitionChoice(SessionLogSerialCopy, His());
        t.commit();
    } catch (const DbError &) {
    }
}
