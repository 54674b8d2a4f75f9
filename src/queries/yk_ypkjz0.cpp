/*
 * Shows a store's drugs on one page and the ledger of the current drug over a period on another,
 * and prints, exports or carries them over. The conditions pass through BuildStatement() into the
 * frame's Query, which fills the list; the YPNM00 of its current row then feeds refreshLedger(),
 * which fills QueryMX for the second grid. Refreshing, printing and exporting go by the page in
 * front, and chosenStore() decides whose stock is read, with 0 meaning that the handler must stop.
 * The batch export borrows QueryMX for many drugs and puts the single drug's page back afterwards,
 * while template printing builds its own statements and leaves QueryMX alone.
 */
#include "queries/yk_ypkjz0.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/pharmacologytree.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/frmtpl_preview.h"
#include "printing/gridprint.h"
#include "printing/templateroute.h"
#include "queries/accountingledger.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One grid column: the field it shows, its heading and its width. A heading spells its levels from
// the top down with "|" between them, so "库存|单价|购进" and "库存|单价|零售" share their first two levels.
struct AccountColumn {
    const char *field;
    QString title;
    int width;
};

// The order here is the order on the screen. The constructor looks several of these up by field
// name for footers and formats, so rows may be moved freely, but a renamed or removed field must
// be changed there too.
const AccountColumn ListColumns[] = {
    {"YPBM00", QStringLiteral("药品编码"), 70},
    {"YPMC00", QStringLiteral("药品名称"), 140},
    {"YPGG00", QStringLiteral("规格"), 80},
    {"PYSM00", QStringLiteral("拼音首码"), 70},
    {"WBSM00", QStringLiteral("五笔首码"), 70},
    {"KCDW00", QStringLiteral("单位"), 40},
    {"ZYJCSL", QStringLiteral("库存|数量"), 70},
    {"GJJ000", QStringLiteral("库存|单价|购进"), 70},
    {"YPJCL0", QStringLiteral("库存|单价|加成率"), 70},
    {"LSJ000", QStringLiteral("库存|单价|零售"), 70},
    {"ZYGJJE", QStringLiteral("库存|金额|进价"), 80},
    {"ZYJCJE", QStringLiteral("库存|金额|零价"), 80},
    {"C_KCCJ", QStringLiteral("库存|金额|差价"), 80},
    {"YPMLBZ", QStringLiteral("药品目录备注"), 100},
};

// The groups run 收入数 (in), 付出数 (out) and 结存数 (balance), each with quantity, prices and amounts.
// C_CJGJJE is the one column whose visibility ScreenShow() sets from a parameter.
const AccountColumn LedgerColumns[] = {
    {"DJH000", QStringLiteral("单据号"), 100},
    {"JZRQ00", QStringLiteral("日期"), 80},
    {"RCLXMC", QStringLiteral("出入库分类"), 70},
    {"ZY0000", QStringLiteral("摘要"), 140},
    {"SLSL00", QStringLiteral("收入数|数量"), 60},
    {"SLGJDJ", QStringLiteral("收入数|单价|进价"), 70},
    {"SLDJ00", QStringLiteral("收入数|单价|零价"), 70},
    {"KL0000", QStringLiteral("收入数|单价|加成率"), 60},
    {"C_CJGJJE", QStringLiteral("收入数|金额|冲价"), 80},
    {"SLJZJE", QStringLiteral("收入数|金额|进价"), 80},
    {"SLJE00", QStringLiteral("收入数|金额|零价"), 80},
    {"SLCJ00", QStringLiteral("收入数|金额|差价"), 80},
    {"FCSL00", QStringLiteral("付出数|数量"), 60},
    {"FCGJDJ", QStringLiteral("付出数|单价|进价"), 70},
    {"FCDJ00", QStringLiteral("付出数|单价|零价"), 70},
    {"FCJJJE", QStringLiteral("付出数|金额|进价"), 80},
    {"FCJE00", QStringLiteral("付出数|金额|零价"), 80},
    {"FCCJ00", QStringLiteral("付出数|金额|差价"), 80},
    {"JCSL00", QStringLiteral("结存数|数量"), 70},
    {"JCDW00", QStringLiteral("结存数|单位"), 40},
    {"JCGJDJ", QStringLiteral("结存数|平均单价|进价"), 70},
    {"JCDJ00", QStringLiteral("结存数|平均单价|零价"), 70},
    {"JCGJJE", QStringLiteral("结存数|金额|进价"), 80},
    {"JCJE00", QStringLiteral("结存数|金额|零价"), 80},
    {"JCCJ00", QStringLiteral("结存数|金额|差价"), 80},
    {"SCPH00", QStringLiteral("生产批号"), 80},
    {"YPSXRQ", QStringLiteral("有效期"), 80},
};

// Falls back to "N" both when there is no cache and, through GetCS's default, when a parameter is
// not there, so an option counts as off until it is set. Trimming lets a padded "Y " still equal
// "Y" in the callers' comparisons.
QString CachedAccountParam(const char *name)
{
    return ParamCache ? ParamCache->GetCS(QLatin1String(name), QStringLiteral("N")).trimmed() : QStringLiteral("N");
}

} // namespace

TfrmYK_YPKJZ0::TfrmYK_YPKJZ0(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_YPKJZ0"), QStringLiteral("药品会计分类明细账"), parent)
{
    Query->setObjectName(QStringLiteral("QueryYPZM"));
    BookmarkFields = {QStringLiteral("YPNM00")};
    BtnZQC = InsertToolButton(QStringLiteral("BtnZQC"), QStringLiteral("转期初"));
    ConnectHandler(BtnZQC, this, &TfrmYK_YPKJZ0::BtnZQCClick);
    TBtnLXSC = InsertToolButton(QStringLiteral("TBtnLXSC"), QStringLiteral("连续输出"));
    ConnectHandler(TBtnLXSC, this, &TfrmYK_YPKJZ0::TBtnLXSCClick);

    BtnDYCS = InsertToolButton(QStringLiteral("BtnDYCS"), QStringLiteral("打印测试"));
    ConnectHandler(BtnDYCS, this, &TfrmYK_YPKJZ0::BtnDYCSClick);
    BtnLXDY = InsertToolButton(QStringLiteral("BtnLXDY"), QStringLiteral("连续打印"));
    ConnectHandler(BtnLXDY, this, &TfrmYK_YPKJZ0::BtnLXDYClick);

    // The pharmacology classes with their secondary classes, and a node of their own for
    // the drugs that have none (else found only under "全部").
    const QString allFirst = CachedAccountParam("YK_YLJXSFMRQB");
    AddClassLists(allFirst == QLatin1String("Y"), nullptr, PharmacologyTreeOptions{allFirst, true});
    cbb_YPZT = new QComboBox(this);
    cbb_YPZT->setObjectName(QStringLiteral("cbb_YPZT"));
    // The entry's data, not its text, goes to AccountingDrugList(); ScreenShow() picks the start
    // entry by position, so the order of these three matters as well.
    cbb_YPZT->addItem(AllEntry, QStringLiteral("0"));
    cbb_YPZT->addItem(QStringLiteral("在用"), QStringLiteral("1"));
    cbb_YPZT->addItem(QStringLiteral("停用"), QStringLiteral("2"));
    AddCondition(QStringLiteral("药品状态"), cbb_YPZT);
    EditPDPC = new QLineEdit(QStringLiteral("101,102,103"), this);
    EditPDPC->setObjectName(QStringLiteral("EditPDPC"));
    AddCondition(QStringLiteral("转期初盘点批次："), EditPDPC);
    ECmbYK = new TExpandComboBox(this);
    ECmbYK->setObjectName(QStringLiteral("ECmbYK"));
    LblYK = AddCondition(QStringLiteral("药库"), ECmbYK);
    AddPeriod(false, {6, 7});

    // the drug list and the ledger page, each on a page of its own
    auto *page = qobject_cast<QVBoxLayout *>(layout());
    // The position has to be read before the grid leaves the layout: afterwards indexOf() would
    // give -1, and insertWidget() with -1 would append the tabs at the bottom instead of in the
    // grid's old place.
    const int at = page->indexOf(DBGridEh1);
    page->removeWidget(DBGridEh1);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *listPage = new QWidget;
    (new QVBoxLayout(listPage))->addWidget(DBGridEh1);
    // This must stay the first tab and the ledger the second, since ledgerShown() and
    // ShowLedgerPage() know the ledger as index 1.
    PageControl1->addTab(listPage, QStringLiteral("药品信息(&4)"));
    QueryMX = new YkQuery(this);
    QueryMX->setObjectName(QStringLiteral("QueryMX"));
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryMX);
    DBGridEh2->setReadOnly(true);
    auto *ledgerPage = new QWidget;
    (new QVBoxLayout(ledgerPage))->addWidget(DBGridEh2);
    PageControl1->addTab(ledgerPage, QStringLiteral("药品账页(&5)"));
    page->insertWidget(at, PageControl1, 1);

    for (const AccountColumn &c : ListColumns)
        DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
    // The list's footer: the number of drugs and the three stock amounts.
    auto column = [](YkGrid *grid, const char *field) -> YkGridColumn & {
        // The index is used unchecked and the reference points into the grid, so ask only for
        // fields that were added above and use the result at once.
        return grid->column(FindColumnIndex(grid, QLatin1String(field)));
    };
    DBGridEh1->setFooterRowCount(1);
    column(DBGridEh1, "YPMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    column(DBGridEh1, "YPGG00").Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"ZYGJJE", "ZYJCJE", "C_KCCJ"}) {
        column(DBGridEh1, f).Footers[0].kind = YkGridFooter::Sum;
        column(DBGridEh1, f).DisplayFormat = QStringLiteral("0.00");
    }
    // Footers and formats were written straight into the columns, so the grid is told once when
    // all of them are in place.
    DBGridEh1->columnsChanged();
    for (const AccountColumn &c : LedgerColumns)
        DBGridEh2->addColumn(QLatin1String(c.field), c.title, c.width);
    // Amounts show their cents; dates show as the ledger books write them.
    for (const char *f : {"C_CJGJJE", "SLJZJE", "SLJE00", "SLCJ00", "FCJJJE", "FCJE00", "FCCJ00", "JCGJJE", "JCJE00",
                          "JCCJ00", "JCGJDJ", "JCDJ00"})
        column(DBGridEh2, f).DisplayFormat = QStringLiteral("0.00");
    for (const char *f : {"JZRQ00", "YPSXRQ"})
        QueryMX->SetFieldGetText(QLatin1String(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    DBGridEh2->columnsChanged();
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { RunHandler([this] { ShowLedgerPage(); }); });
}

void TfrmYK_YPKJZ0::ScreenShow()
{
    cbb_YPZT->setCurrentIndex(1);
    // The parameter opens the choice of another store. Without "Y" the list stays hidden and
    // unfilled, and chosenStore() answers with StoreDeptId.
    const bool anyStore = CachedAccountParam("YK_KJFLMXZSFKCQYSJ") == QLatin1String("Y");
    LblYK->setVisible(anyStore);
    ECmbYK->setVisible(anyStore);
    if (anyStore) {
        QSqlQuery q = His().exec(QStringLiteral("SELECT BMBH00, BMMC00 FROM BM_BMBM00 WHERE FLAG00='1' AND BMXZ00='6'"
                                                " ORDER BY BMBH00"));
        ECmbYK->Refill(q, QString());
        // Preselects the user's own store: with the values 12, 15, 20 and StoreDeptId 15 the index
        // is 1. If the store is not among the listed departments, indexOf() gives -1, the case in
        // which chosenStore() asks for a choice.
        ECmbYK->SetItemIndex(int(ECmbYK->Values().indexOf(QString::number(StoreDeptId))));
    }
    for (int i = 0; i < DBGridEh2->columnCount(); ++i)
        if (DBGridEh2->column(i).FieldName == QLatin1String("C_CJGJJE"))
            DBGridEh2->setColumnVisible(i, CachedAccountParam("YK_CJJESFDLGL") == QLatin1String("Y"));
    DBGridEh2->columnsChanged();
}

bool TfrmYK_YPKJZ0::ledgerShown() const
{
    return PageControl1->currentIndex() == 1;
}

// Returns the department whose stock is read, or 0 after telling the user to choose one. Callers
// that get 0 should just return, as the message has already been shown.
int TfrmYK_YPKJZ0::chosenStore()
{
    // isVisibleTo() asks whether the list itself was hidden, not whether the screen is showing at
    // the moment, so the answer also holds before the window is up.
    if (!ECmbYK->isVisibleTo(this))
        return StoreDeptId;
    if (ECmbYK->ItemIndex() < 0) {
        ECmbYK->setFocus();
        ShowInfo(QStringLiteral("请先选择要查询的部门!"));
        return 0;
    }
    return ECmbYK->CurrentValue().toInt();
}

// The store is checked before either branch because both ask chosenStore() again while building
// their statement, where a 0 would go in as a department number.
void TfrmYK_YPKJZ0::BtnRefreshClick()
{
    if (chosenStore() == 0)
        return;
    if (ledgerShown())
        refreshLedger();
    else
        TfrmQueryFrame::BtnRefreshClick();
}

// Turns the conditions into the drug list's statement. The values go out through params and must
// stay in the order of the placeholders in the returned lines, so both are taken from the same
// AccountingStatement.
QStringList TfrmYK_YPKJZ0::BuildStatement(QVariantList &params)
{
    PharmacologyChoice pharmacology;
    pharmacology.classChar = TCMB_YPYL->RootClass();
    pharmacology.code = TCMB_YPYL->RootCode();
    // The secondary code is set only when such a class is chosen; otherwise it keeps its default
    // and the root class and code alone narrow the list.
    if (TCMB_YPYL->SecondaryChosen())
        pharmacology.secondary = TCMB_YPYL->ChosenCode();
    pharmacology.withoutClass = TCMB_YPYL->WithoutClassChosen();
    const AccountingStatement s = AccountingDrugList(chosenStore(), ECmb_YPLB->CurrentValue(), pharmacology,
                                                     ECmb_YPJX->CurrentValue(), cbb_YPZT->currentData().toString());
    params = s.params;
    return s.lines;
}

// Loads the ledger of the list's current drug for the chosen store and period. It reads the row
// from Query, not from the ledger grid, so moving in the list changes nothing here until this runs
// again.
void TfrmYK_YPKJZ0::refreshLedger()
{
    DBGridEh2->setFocus();
    const QueryPeriod p = ReadPeriod();
    const AccountingStatement s = AccountingLedgerPage(
        chosenStore(), Query->FieldValue(QStringLiteral("YPNM00")).toInt(), p.StartDate, p.EndDate);
    // The old result is closed before the text and its values are exchanged together; Open() then
    // runs the new pair.
    QueryMX->Close();
    QueryMX->SQL = s.lines;
    QueryMX->Params = s.params;
    QueryMX->Open();
}

void TfrmYK_YPKJZ0::ShowLedgerPage()
{
    PageControl1->setCurrentIndex(1);
    refreshLedger();
}

// Writes the opening rows from the stock takes named in EditPDPC. Both the check and the writing
// use SessionDeptId, whatever store is picked in ECmbYK.
void TfrmYK_YPKJZ0::BtnZQCClick()
{
    RunHandler([this] {
        // The question comes up only when opening rows exist already, since && skips it otherwise;
        // a "no" leaves them untouched.
        if (HasOpeningRows(SessionDeptId, His()) &&
            !AskYesNo(QStringLiteral("已存在期初数,是否覆盖?"), QStringLiteral("询问")))
            return;
        const QString list = EditPDPC->text().trimmed();
        if (list.isEmpty()) {
            ShowInfo(QStringLiteral("请在[转期初盘点批次]处填入需转期初的所有盘点批次，并用逗号隔开。"));
            return;
        }
        // "101,102,103" becomes the three numbers 101, 102 and 103; text that is not such a list
        // gives no value and ends here, before anything is written.
        const std::optional<QList<qint64>> takes = StockTakeNumbers(list);
        if (!takes) {
            ShowInfo(QStringLiteral("转期初盘点批次只能是用逗号隔开的盘点批次号。"));
            return;
        }
        try {
            // The transaction lives only inside the try block. An error in WriteOpeningRows()
            // skips commit(), and t is already destroyed when the error box opens, so no
            // transaction object waits on the user.
            DbTransaction t;
            WriteOpeningRows(SessionDeptId, *takes, His());
            t.commit();
        } catch (const DbError &e) {
            ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
            return;
        }
        ShowInfo(QStringLiteral("转期初成功！"));
    });
}

void TfrmYK_YPKJZ0::BtnPrintClick()
{
    const QString footerLeft = QStringLiteral("操作员:") + SessionEmployeeName;
    const QString footerRight = QStringLiteral("打印日期：") + ServerDate() + QStringLiteral("  ");
    if (ledgerShown()) {
        if (QueryMX->RecordCount() == 0)
            return;
        // The drug's name and specification come from Query's current row, the amounts from
        // QueryMX. "&[Page]" is passed on literally as the spreadsheet code for the page number.
        PreviewGridPrint(DBGridEh2,
                         {HospitalFullName + QStringLiteral("药品分类明细账"),
                          QStringLiteral("品名:") + Query->FieldValue(QStringLiteral("YPMC00")).toString() +
                              QStringLiteral("      规格:") + Query->FieldValue(QStringLiteral("YPGG00")).toString(),
                          QStringLiteral("类别:") + TCMB_YPYL->ChosenText() + QStringLiteral("     第 &[Page] 页"),
                          footerLeft, footerRight});
        return;
    }
    if (ResultEmpty())
        return;
    PreviewGridPrint(DBGridEh1, {HospitalFullName + QStringLiteral("药品信息"), QString(),
                                 QStringLiteral("第: &[Page] 页"), footerLeft, footerRight});
}

void TfrmYK_YPKJZ0::TbtnOutputClick()
{
    const QString footer =
        QStringLiteral("制表人:") + SessionEmployeeName + QStringLiteral("          打印日期:") + ServerDate();
    if (ledgerShown()) {
        // Both results are needed: Query names the drug in the heading and QueryMX holds the rows.
        if (ResultEmpty() || QueryMX->RecordCount() == 0)
            return;
        PrintGrid(DBGridEh2, HospitalFullName + QStringLiteral("药品分类明细账"),
                  QStringLiteral("部门:") + SessionDeptName + QStringLiteral("品名:") +
                      Query->FieldValue(QStringLiteral("YPMC00")).toString().trimmed() + QStringLiteral("      规格:") +
                      Query->FieldValue(QStringLiteral("YPGG00")).toString().trimmed() +
                      QStringLiteral("       类别:") + TCMB_YPYL->ChosenText().trimmed(),
                  footer, QString(), QString(), QString());
        return;
    }
    if (ResultEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品信息"), QStringLiteral("部门:") + SessionDeptName,
              footer, QString(), QString(), QString());
}

// Exports the ledgers of the whole list in one go, from its first row whatever row is current. It
// works from the ledger page only and does nothing on the list page.
void TfrmYK_YPKJZ0::TBtnLXSCClick()
{
    RunHandler([this] {
        if (!ledgerShown() || ResultEmpty())
            return;
        QList<int> listed;
        for (int r = 0; r < Query->RecordCount(); ++r)
            listed << Query->Value(r, QStringLiteral("YPNM00")).toInt();
        const QueryPeriod p = ReadPeriod();
        const int store = chosenStore();
        if (store == 0)
            return;
        // Narrows the list to drugs with audited rows in the period, so the others add no pages;
        // with none left, the grid keeps what it shows.
        const QList<int> drugs = DrugsWithAuditedRows(store, listed, p.StartDate, p.EndDate, His());
        if (drugs.isEmpty())
            return;
        // the single drug's page comes back whatever happens
        struct SingleDrugBack {
            TfrmYK_YPKJZ0 *screen;
            ~SingleDrugBack() { screen->refreshLedger(); }
        } back{this};
        const AccountingStatement s = AccountingLedgerPages(store, drugs, p.StartDate, p.EndDate);
        QueryMX->Close();
        QueryMX->SQL = s.lines;
        QueryMX->Params = s.params;
        QueryMX->Open();
        // The heading names department and class but no drug, because the grid now holds the pages
        // of several.
        PrintGrid(DBGridEh2, HospitalFullName + QStringLiteral("药品分类明细账"),
                  QStringLiteral("部门:") + SessionDeptName + QStringLiteral("       类别:") + TCMB_YPYL->ChosenText(),
                  QStringLiteral("制表人:") + SessionEmployeeName + QString(39, QLatin1Char(' ')) +
                      QStringLiteral("          打印日期:") + ServerDate(),
                  QString(), QString(), QString());
    });
}

// Hands the template two statements: one row describing the drug, and its ledger for the chosen
// store and period. The category, class and form names come from subselects, which give NULL where
// nothing matches, so a drug lacking one of them still yields its row. The mode is passed through:
// "0" from the test print, "1" from the continuous one.
void TfrmYK_YPKJZ0::printByTemplate(int drug, const QString &mode)
{
    const QueryPeriod p = ReadPeriod();
    const AccountingStatement page = AccountingLedgerPage(chosenStore(), drug, p.StartDate, p.EndDate);
    PrintByTemplate(QStringLiteral("SELECT D.YPNM00,D.YPBM00,D.YPMC00,D.YPGG00,D.KCDW00,D.GJJ000,D.LSJ000,"
                                   "(SELECT B.LBMC00 FROM BM_YPLB00 B WHERE B.LBBH00=D.LBBH00) LBBH00,"
                                   "(SELECT B.YLMC00 FROM BM_YPYL00 B WHERE B.YLBH00=D.YLBH00 AND B.LBBH00=D.LBBH00)"
                                   " YLBH00,"
                                   "(SELECT B.JXMC00 FROM BM_YPJX00 B WHERE B.JXBH00=D.JXBH00 AND B.LBBH00=D.LBBH00)"
                                   " JXBH00 FROM BM_YD0000 D WHERE D.YPNM00=?"),
                    {drug}, page.lines.join(QLatin1Char('\n')), page.params, mode, CustomPrintSlot(8));
}

void TfrmYK_YPKJZ0::BtnDYCSClick()
{
    RunHandler([this] {
        // The empty list is tested first, so no store is asked for when there is nothing to print.
        if (ResultEmpty() || chosenStore() == 0)
            return;
        // "N" in this slot means that no layout has been set up, so printing stops with a message.
        // BtnLXDYClick() makes the same test before its loop, giving one message instead of one
        // per drug.
        if (CustomPrintSlot(8) == QLatin1String("N")) {
            ShowErrorDetail(QStringLiteral("警告"), QStringLiteral("还未设置打印格式，请与管理员联系！"));
            return;
        }
        // Brings the ledger grid to the same drug, store and period as the page about to be
        // printed.
        refreshLedger();
        printByTemplate(Query->FieldValue(QStringLiteral("YPNM00")).toInt(), QStringLiteral("0"));
    });
}

// Prints one template page set per drug, from the current row to the end of the list, so a
// broken-off run can be taken up again by selecting the drug to go on from.
void TfrmYK_YPKJZ0::BtnLXDYClick()
{
    RunHandler([this] {
        if (ResultEmpty())
            return;
        const int store = chosenStore();
        if (store == 0)
            return;
        if (CustomPrintSlot(8) == QLatin1String("N")) {
            ShowErrorDetail(QStringLiteral("警告"), QStringLiteral("还未设置打印格式，请与管理员联系！"));
            return;
        }
        QList<int> listed;
        // RecNo() serves as a zero-based row: at 3 of 10 records, rows 3 to 9 are taken, seven
        // drugs. A negative number, with no current row, becomes 0 and takes the whole list.
        for (int r = qMax(0, Query->RecNo()); r < Query->RecordCount(); ++r)
            listed << Query->Value(r, QStringLiteral("YPNM00")).toInt();
        const QueryPeriod p = ReadPeriod();
        for (const int drug : DrugsWithAuditedRows(store, listed, p.StartDate, p.EndDate, His())) {
            try {
                printByTemplate(drug, QStringLiteral("1"));
            } catch (const std::exception &) {
                // One drug's failure leaves the others to print.
                ShowErrorBox(QStringLiteral("警告"), QStringLiteral("打印出现故障!请稍后重试!"));
            }
        }
        // Reloads the ledger grid for the list's current drug, which the loop has not moved, since
        // it walks numbers collected beforehand.
        refreshLedger();
    });
}
