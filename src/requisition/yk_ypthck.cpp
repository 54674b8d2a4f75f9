// The supplier-return entry screen: its controls, what it sets up when shown, the
// head's keys and look-up, the store box, and the return's own part of opening,
// saving and printing.
#include "requisition/yk_ypthck.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/stockchecks.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "requisition/supplierreturn.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {

// Caption of the first entry of the store box. The code finds that entry by TemporaryStoreValue or
// by index 0, not by this text.
const QString Temporary = QStringLiteral("临时");

} // namespace

int TfrmYK_YPTHCK::UnitCycleIndex = 0;

// Builds the controls first and lays them out afterwards. What depends on the site, the parameters
// or the user is left to FormShow, so the constructor shows no difference between sites.
TfrmYK_YPTHCK::TfrmYK_YPTHCK(QWidget *parent) : TfrmOutboundEntry(SupplierReturnEntrySetup(), parent)
{
    setObjectName(QStringLiteral("frmYK_YPTHCK"));
    setWindowTitle(QStringLiteral("退货出库"));
    // These two are further names for the number box and the line set of the base class, not
    // objects of their own. UMEdtDBDH has to be set before the head layout below uses it.
    UMEdtDBDH = NumberBox;
    QueryDBMX = Lines;
    QueryDBDH = new YkQuery(this);
    QueryDBDH->setObjectName(QStringLiteral("QueryDBDH"));

    auto *page = NewPage();
    // The layout further down adds the controls these calls create, so they have to run before it.
    buildHead();
    buildLookups();
    // Enter walks the line's cells that are shown and typed in (the discount is set by the
    // drug), then goes on to the invoice of the next line.
    LineWalk walk;
    walk.passOver = {QStringLiteral("KL0000")};
    walk.lineStart = QStringLiteral("FPH000");
    walk.needsLine = true;
    walk.newLine = [this] {
        NextLine();
        return true;
    };
    WalkLines(DBGridEh1, walk);
    page->addLayout(ToolBarRow());

    auto *title = new QLabel(QStringLiteral("药品退货单"), this);
    title->setObjectName(QStringLiteral("LblTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPixelSize(20);
    big.setBold(true);
    title->setFont(big);
    page->addWidget(title);

    auto *head = new QGridLayout;
    head->addWidget(HeadLabel(QStringLiteral("退货单号"), UMEdtDBDH), 0, 0);
    head->addWidget(UMEdtDBDH, 0, 1);
    head->addWidget(HeadLabel(QStringLiteral("退货单位"), IEdtDCBM), 0, 2);
    head->addWidget(IEdtDCBM, 0, 3);
    head->addWidget(HeadLabel(QStringLiteral("折扣金额"), UEdtZKJE), 0, 4);
    head->addWidget(UEdtZKJE, 0, 5);
    QLabel *storeLabel = HeadLabel(QStringLiteral("药库"), ECmbYK);
    // FormShow finds the label by this name to hide it together with the store box; the two names
    // must stay the same.
    storeLabel->setObjectName(QStringLiteral("LblYK"));
    head->addWidget(storeLabel, 0, 6);
    head->addWidget(ECmbYK, 0, 7);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);
    head->setColumnStretch(5, 1);
    head->setColumnStretch(7, 1);
    page->addLayout(head);
    page->addWidget(DBGridEh1, 1);
    auto *status = new QLabel(QStringLiteral("F5--切换单位"), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    page->addWidget(status);
    resize(1024, 640);
}

// Creates the supplier look-up, the discount box and the store box. The last is filled later by
// buildStoreBox.
void TfrmYK_YPTHCK::buildHead()
{
    IEdtDCBM = new TInputEditBDE(this);
    IEdtDCBM->setObjectName(QStringLiteral("IEdtDCBM"));
    IEdtDCBM->setDataBaseName(QStringLiteral("HIS_DB"));
    QStringList f;
    AddLookupColumn(f, "GHDWMC", QStringLiteral("供货单位名称"), 200, true);
    AddLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    // Hidden in the list but needed: chosenSupplier reads the supplier's key from this column.
    AddLookupColumn(f, "GHDWNM", QStringLiteral("内码"), 40, false);
    IEdtDCBM->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
    connect(IEdtDCBM, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { IEdtDCBMKeyDown(key, shift); });
    IEdtDCBM->installEventFilter(this);

    UEdtZKJE = new QLineEdit(this);
    UEdtZKJE->setObjectName(QStringLiteral("UEdtZKJE"));
    // The pattern lets through digits and points in any order, such as "1.2.3", so PrepareHead
    // still has to parse the text before a save.
    UEdtZKJE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), UEdtZKJE));

    ECmbYK = new TExpandComboBox(this);
    ECmbYK->setObjectName(QStringLiteral("ECmbYK"));
    // Qt sends activated only for a choice made by the user. Selections set by code, as when a
    // return is opened, therefore do not start a new document.
    connect(ECmbYK, &QComboBox::activated, this, [this] { RunHandler([this] { ECmbYKChange(); }); });
    ECmbYK->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Showing and keys

bool TfrmYK_YPTHCK::eventFilter(QObject *watched, QEvent *event)
{
    // The base class sees the event first, and one it has used goes no further.
    if (TfrmOperateModel::eventFilter(watched, event))
        return true;
    // The look-up's options are renewed each time it gets the focus. The event is not swallowed,
    // because the control still needs it to take the focus.
    if (event->type() == QEvent::FocusIn && watched == IEdtDCBM)
        IEdtDCBMEnter();
    if (event->type() == QEvent::KeyPress && watched == ECmbYK && IsEnterKey(static_cast<QKeyEvent *>(event)->key())) {
        IEdtDCBM->setFocus();
        return true;
    }
    return false;
}

// Decides which price cells FormShow unlocks and which stock check StockFault makes, so both
// follow the same parameter.
bool TfrmYK_YPTHCK::BatchFirst() const
{
    return CachedParam("YK_YKTHFS", "1") == QLatin1String("1");
}

// Refills the store box for the current user. Captions and Values() are two parallel lists, so
// each entry has to be added to both, in the same order.
void TfrmYK_YPTHCK::buildStoreBox()
{
    ECmbYK->clear();
    ECmbYK->Values().clear();
    UserStoreList.clear();
    // The temporary entry must come first: the code below and LoadReturnHead select it by index 0.
    ECmbYK->addItem(Temporary);
    ECmbYK->Values() << TemporaryStoreValue;
    // Lists the stores the user has rights to, with the user found by badge number whatever its
    // letter case. A badge that matches nobody leaves only the temporary entry.
    QSqlQuery q = His().exec(QStringLiteral("SELECT BMMC00,BMBH00 FROM BM_BMBM00 WHERE FLAG00='1' AND BMXZ00 IN ('6')"
                                            " AND BMBH00 IN (SELECT BMBH00 FROM VW_XT_YHBMQX WHERE XTDM00='3'"
                                            " AND YGBH00=(SELECT YGBH00 FROM BM_YGBM00"
                                            " WHERE upper(XKH000)=upper(?) LIMIT 1)) ORDER BY BMBH00"),
                             {SessionBadgeNo.trimmed()});
    while (q.next()) {
        ECmbYK->addItem(q.value(0).toString().trimmed());
        ECmbYK->Values() << q.value(1).toString().trimmed();
        // Collected for the temporary entry, which draws on all these stores at once. Prepending
        // puts them in the reverse of the box's order.
        UserStoreList.prepend(q.value(1).toInt());
    }
    // When the session's store is not among the user's stores this is -1 and nothing is selected;
    // headStore then falls back to the session's store.
    int chosen = int(ECmbYK->Values().indexOf(QString::number(StoreDeptId)));
    if (IsSite(Site::S13) && UserYK_SYLSRKD == QLatin1String("Y"))
        chosen = 0;
    ECmbYK->SetItemIndex(chosen);
}

// Fits the grid and the head to the site and parameters, fills the store box and then enters
// browsing. The store box comes before StartBrowsing, so the screen starts with its store already
// chosen.
void TfrmYK_YPTHCK::FormShow()
{
    const bool invoiceDetails = ParamYK_RKDSRSFXSSWSBZD == QLatin1String("Y");
    const bool site13 = IsSite(Site::S13);
    const bool batchFirst = BatchFirst();
    auto show = [this](const char *field, bool on) { DBGridEh1->setColumnVisible(Column(QLatin1String(field)), on); };
    ShowWholesaleColumns({"QLDJ00", "C_QLJE", "C_JXCJ"});
    show("SCPH00", batchFirst);
    show("FPDM00", invoiceDetails);
    show("FPZLMC", invoiceDetails);
    show("FPRQ00", invoiceDetails || site13);
    show("YPBM00", site13);
    show("SCCJZW", site13);
    show("KL0000", !site13);
    // The purchase price can be typed with batch first or at site S13, the retail price with batch
    // first only.
    DBGridEh1->column(Column(QStringLiteral("GJDJ00"))).ReadOnly = !(batchFirst || site13);
    DBGridEh1->column(Column(QStringLiteral("QLDJ00"))).ReadOnly = !batchFirst;
    // The column settings above are written straight into the column objects, so the grid is told
    // once, after the last of them.
    DBGridEh1->columnsChanged();
    TBtnPrint->setVisible(site13);
    const bool storeBox = site13 || IsSite(Site::S15);
    ECmbYK->setVisible(storeBox);
    if (QLabel *l = findChild<QLabel *>(QStringLiteral("LblYK")))
        l->setVisible(storeBox);
    // Filled at sites where the box is hidden too, because headStore and lookupStores read it
    // everywhere.
    buildStoreBox();
    StartBrowsing();
}

void TfrmYK_YPTHCK::FormActivate()
{
    TfrmOperateModel::FormActivate();
}

// The key is passed by reference, so TabInLines gets it as the base class left it. Outside adding
// and editing the lines do not handle it.
void TfrmYK_YPTHCK::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmOperateModel::FormKeyDown(key, shift);
    if (EditMode != Adding && EditMode != Editing)
        return;
    TabInLines(key, shift);
}

// The supplier can be changed only in a document being entered, the store only while browsing,
// since another store starts another document. At site S15 the store box is shown but stays
// locked.
void TfrmYK_YPTHCK::EditModeChanged(int mode)
{
    TfrmOutboundEntry::EditModeChanged(mode);
    const bool browse = mode == Browsing;
    IEdtDCBM->setEnabled(!browse);
    ECmbYK->setEnabled(browse && !IsSite(Site::S15));
    ShowModeStatus(mode, QStringLiteral("     F5切换药品单位"));
}

void TfrmYK_YPTHCK::IEdtDCBMEnter()
{
    ApplyUserLookupOptions(IEdtDCBM);
}

// Enter leaves the supplier for the invoice cell of the current line, the same cell in which the
// grid's Enter walk begins a line.
void TfrmYK_YPTHCK::IEdtDCBMKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    SelectCell(-1, QStringLiteral("FPH000"));
}

void TfrmYK_YPTHCK::ECmbYKChange()
{
    // Another store starts another document.
    if (EditMode == Browsing)
        TBtnAddClick();
}

// With nothing selected this is false, and the index is tested before the value is read.
bool TfrmYK_YPTHCK::temporaryStore() const
{
    return ECmbYK->ItemIndex() >= 0 && ECmbYK->CurrentValue() == TemporaryStoreValue;
}

// A temporary return is filed under the session's own store; only the remark set in returnHead
// tells it from an ordinary one.
int TfrmYK_YPTHCK::headStore() const
{
    if (ECmbYK->ItemIndex() < 0 || temporaryStore())
        return StoreDeptId;
    return ECmbYK->CurrentValue().toInt();
}

// For a temporary return these are all of the user's stores, otherwise just the head's. The list
// can be empty when the user has no store.
QList<int> TfrmYK_YPTHCK::lookupStores() const
{
    if (temporaryStore())
        return UserStoreList;
    return {headStore()};
}

// Adds the stores to the look-up's filter. The caller must first set FilterParams to the values
// for the marks in "before", because the stores are appended to what is there. With "before" empty
// and stores 3 and 5 the filter is "YKBMBH IN (?,?)" with 3 and 5 added. A second call without
// resetting FilterParams would leave more values than marks.
void TfrmYK_YPTHCK::setLookupStoreFilter(TInputEditBDE *edit, const QString &before)
{
    const QList<int> stores = lookupStores();
    QStringList marks;
    QVariantList params = edit->QueryOption().FilterParams;
    for (int s : stores) {
        marks << QStringLiteral("?");
        params << s;
    }
    // An empty list would give "IN ()", which is not valid SQL, so the session's store takes its
    // place.
    if (marks.isEmpty()) {
        marks << QStringLiteral("?");
        params << StoreDeptId;
    }
    edit->QueryOption().FilterStr =
        before + QStringLiteral("YKBMBH IN (") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
    edit->QueryOption().FilterParams = params;
}

// ---------------------------------------------------------------------------
// The return's part of opening, saving and printing

bool TfrmYK_YPTHCK::LoadReturnHead(const QString &number)
{
    const bool site13 = IsSite(Site::S13);
    // The second value is the employee at site S13 and the store elsewhere. It has to fit the
    // statement, which is chosen by the same flag.
    if (!OpenHead(QueryDBDH, SupplierReturnHeadSql(site13),
                  {number.trimmed(), site13 ? SessionEmployeeId : headStore()}))
        return false;
    // A discount that was never stored leaves the box empty, which lets ComputeDiscountAmount work
    // it out at the next save. A stored one is shown and then kept.
    const QVariant discount = QueryDBDH->FieldValue(QStringLiteral("ZKJE00"));
    UEdtZKJE->setText(discount.isNull() ? QString() : MoneyText(discount.toDouble()));
    IEdtDCBM->setText(QueryDBDH->FieldValue(QStringLiteral("BMMC00")).toString().trimmed());
    // The name shown comes from the record, not from a pick. Without values left from an earlier
    // pick, chosenSupplier takes the supplier of the opened head.
    IEdtDCBM->SelectedValues.clear();
    // The head has no field of its own for a temporary return; it is recognised by the remark that
    // returnHead writes.
    const bool temporary =
        QueryDBDH->FieldValue(QStringLiteral("BZ0000")).toString().trimmed() == TemporaryReturnRemark;
    const int at =
        temporary ? 0
                  : int(ECmbYK->Values().indexOf(QueryDBDH->FieldValue(QStringLiteral("YKBMBH")).toString().trimmed()));
    // A store that is not in the user's box leaves the selection as it was.
    if (at >= 0)
        ECmbYK->SetItemIndex(at);
    return true;
}

QStringList TfrmYK_YPTHCK::LinesSql() const
{
    return SupplierReturnLinesSql();
}

// The base class's success is not enough: the return counts as opened only if its head was found
// as well.
bool TfrmYK_YPTHCK::LoadDocument(const QString &number)
{
    return TfrmOutboundEntry::LoadDocument(number) && QueryDBDH->Active() && !QueryDBDH->IsEmpty();
}

// Closing the head query keeps chosenSupplier from using the supplier of the document shown
// before. The store box is left alone, because the store chosen there is the one a new document is
// for.
void TfrmYK_YPTHCK::ClearHead()
{
    QueryDBDH->Close();
    IEdtDCBM->clear();
    IEdtDCBM->SelectedValues.clear();
    UEdtZKJE->clear();
}

void TfrmYK_YPTHCK::FocusAfterNumber()
{
    IEdtDCBM->setFocus();
}

void TfrmYK_YPTHCK::EditStarted()
{
    // The save keeps the head's supplier unless the user picks another one.
    IEdtDCBM->SelectedValues.clear();
}

void TfrmYK_YPTHCK::NewDocument()
{
    TfrmOutboundEntry::NewDocument();
    IEdtDCBM->setFocus();
    // The default invoice kind is written only where the invoice columns are shown. It goes into
    // row 0, so the base class's part has to come first.
    if (ParamYK_RKDSRSFXSSWSBZD == QLatin1String("Y") && CachedParam("YK_RKFPZLSFMR", "N") == QLatin1String("Y")) {
        m_programWrite = true;
        Lines->SetValue(0, QStringLiteral("FPZLMC"), QStringLiteral("增值税发票"));
        m_programWrite = false;
    }
}

// Only the drug name and the quantity count. A line holding nothing but invoice data, such as the
// default kind from NewDocument, is still blank.
bool TfrmYK_YPTHCK::IsBlankLastLine(int row) const
{
    return IsBlankValue(Lines->Value(row, QStringLiteral("YPMC00"))) &&
           IsBlankValue(Lines->Value(row, QStringLiteral("QLSL00")));
}

// A fresh pick wins; while editing, the supplier already in the head comes next; otherwise the
// result is null. The head is used only in editing, so a new return cannot inherit a supplier.
QVariant TfrmYK_YPTHCK::chosenSupplier() const
{
    const QString picked = LookupValue(IEdtDCBM, QStringLiteral("GHDWNM")).trimmed();
    if (!picked.isEmpty())
        return picked.toInt();
    if (EditMode == Editing && QueryDBDH->Active() && !QueryDBDH->IsEmpty())
        return QueryDBDH->FieldValue(QStringLiteral("CKQXBH"));
    return QVariant();
}

std::optional<EntryFault> TfrmYK_YPTHCK::HeadFault()
{
    // Row -1 marks a fault in the head rather than in a line, and the field is the control's name,
    // which ShowFault compares to set the focus.
    if (IEdtDCBM->text().trimmed().isEmpty())
        return EntryFault{-1, QStringLiteral("IEdtDCBM"), QStringLiteral("退货部门不能为空!")};
    return std::nullopt;
}

// Without batch first the drug's stock in the head's store has to cover the quantity. With it the
// line must name a batch, and that batch is checked against the stores the look-ups use, which for
// a temporary return are all of the user's.
std::optional<EntryFault> TfrmYK_YPTHCK::StockFault(int row, const QString &name, double quantity) const
{
    const QVariant factor = Lines->Value(row, QStringLiteral("ZHL000"));
    const QString shortage = name + QStringLiteral("库存不足无法出库");
    if (!BatchFirst()) {
        if (!IsStoreStockEnough(Lines->Value(row, QStringLiteral("YPNM00")).toString(), DecimalText(quantity),
                                factor.toString(), QString::number(headStore())))
            return EntryFault{row, QStringLiteral("QLSL00"), shortage};
        return std::nullopt;
    }
    const QVariant batch = Lines->Value(row, QStringLiteral("RKPC00"));
    if (IsBlankValue(batch))
        return EntryFault{row, QStringLiteral("SCPH00"), name + QStringLiteral("未选择出库批次")};
    // A batch that is not one of the store's holds nothing the store can return.
    const std::optional<double> left = BatchStockLeft(batch, factor.toDouble(), quantity, lookupStores());
    // A remainder of zero passes, so a batch can be returned completely: 10 out of 10 leaves 0.
    // Only a shortfall is refused.
    if (!left || *left < 0)
        return EntryFault{row, QStringLiteral("QLSL00"), shortage};
    return std::nullopt;
}

// The base class deals with the fault first and the focus is set afterwards, so it ends in the
// supplier box.
void TfrmYK_YPTHCK::ShowFault(const EntryFault &fault)
{
    TfrmOutboundEntry::ShowFault(fault);
    if (fault.field == QLatin1String("IEdtDCBM"))
        IEdtDCBM->setFocus();
}

void TfrmYK_YPTHCK::ComputeDiscountAmount()
{
    // An amount already in the box, typed or loaded, is never overwritten. To have it worked out
    // again the user empties the box.
    if (!UEdtZKJE->text().trimmed().isEmpty())
        return;
    // Each line's discount rounded to the cent, as the database rounds, then summed.
    try {
        Decimal total;
        for (int row = 0; row < Lines->RecordCount(); ++row) {
            const Decimal rate = DecimalOf(Lines->Value(row, QStringLiteral("KL0000")).toDouble());
            const Decimal price = DecimalOf(Lines->Value(row, QStringLiteral("GJDJ00")).toDouble());
            const Decimal qty = DecimalOf(Lines->Value(row, QStringLiteral("QLSL00")).toDouble());
            // The rate is the part that is paid, so the discount is 1 minus the rate. At rate 0.9,
            // price 1.06 and quantity 1 a line gives 0.106, rounded to 0.11. Two such lines make
            // 0.22, where rounding only the sum of 0.212 would give 0.21.
            total = total + Rounded((Decimal{1, 0} - rate) * price * qty, 2);
        }
        // Written only after the last line, so a failure halfway leaves no partial sum in the box.
        UEdtZKJE->setText(MoneyText(DoubleOf(total)));
    } catch (const std::domain_error &) {
        // A line without a usable amount: the field stays empty and the database refuses the line.
    }
}

// Settles the discount before the head is written; returnHead reads it from m_discount. A false
// result means the text is not a number, and the focus goes back to the box.
bool TfrmYK_YPTHCK::PrepareHead()
{
    // Reset first, so that a save without a discount does not carry over the one from the save
    // before. Unless ParamYK_ZRJRCJ is "N" the box is not read and 0 is saved.
    m_discount = 0;
    if (ParamYK_ZRJRCJ != QLatin1String("N"))
        return true;
    ComputeDiscountAmount();
    const QString typed = UEdtZKJE->text().trimmed();
    // An empty box is not an error; the discount then stays 0.
    if (!typed.isEmpty() && !ParseDecimal(typed, m_discount)) {
        ShowWarning(NotAFloatMessage(typed));
        UEdtZKJE->setFocus();
        return false;
    }
    return true;
}

// Collects the head's values from the screen for both insert and update. PrepareHead must have run
// before it. The number is left out because the two callers take it from different places.
SupplierReturnHead TfrmYK_YPTHCK::returnHead() const
{
    SupplierReturnHead h;
    h.discount = m_discount;
    h.store = headStore();
    h.supplier = chosenSupplier();
    h.operatorId = SessionEmployeeId;
    if (temporaryStore())
        h.remark = TemporaryReturnRemark;
    return h;
}

void TfrmYK_YPTHCK::InsertHead(const QString &number)
{
    SupplierReturnHead h = returnHead();
    h.number = number;
    InsertSupplierReturnHead(h);
}

void TfrmYK_YPTHCK::UpdateHead()
{
    SupplierReturnHead h = returnHead();
    // An edited return keeps its number; only InsertHead is given a new one.
    h.number = CurrentReturnNo;
    UpdateSupplierReturnHead(h);
}

void TfrmYK_YPTHCK::SaveLines(const QString &number)
{
    ApplySupplierReturnLineUpdates(*Lines, number);
}

void TfrmYK_YPTHCK::DeleteDocumentRows(const QString &number)
{
    DeleteSupplierReturn(number);
}

void TfrmYK_YPTHCK::PrintDocument()
{
    // Printing belongs to site S13, where FormShow also shows the button. The test is repeated
    // here for calls that do not come from the button, and a return without lines prints nothing.
    if (!IsSite(Site::S13) || !Lines->Active() || Lines->IsEmpty())
        return;
    // The supplier and the number are taken from the boxes, so the sheet carries what the screen
    // shows at that moment.
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品退货单"), QString(), QStringLiteral("药品会计："),
              QStringLiteral("仓管员：           经办人:"), QStringLiteral("退货单位:") + IEdtDCBM->text(),
              QStringLiteral("№") + UMEdtDBDH->text().trimmed() + QStringLiteral(" 第: &[Page] 页"));
}
