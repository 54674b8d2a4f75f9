// The supplier-return entry screen: its controls, what it sets up when shown, the
// head's keys and look-up, the store box, opening a return by number, and saving,
// deleting and printing.
#include "requisition/yk_ypthck.h"

#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/frmdisplayinputbde.h"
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

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString cachedParam(const char *name, const char *def)
{
    return ParamCache ? ParamCache->GetCS(QLatin1String(name), QLatin1String(def)) : QLatin1String(def);
}

bool blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

const QString Temporary = QStringLiteral("临时");

} // namespace

int TfrmYK_YPTHCK::UnitCycleIndex = 0;

TfrmYK_YPTHCK::TfrmYK_YPTHCK(QWidget *parent) : TfrmDocumentEntry(parent)
{
    setObjectName(QStringLiteral("frmYK_YPTHCK"));
    setWindowTitle(QStringLiteral("退货出库"));
    QueryDBDH = new YkQuery(this);
    QueryDBDH->setObjectName(QStringLiteral("QueryDBDH"));
    QueryDBMX = new YkQuery(this);
    QueryDBMX->setObjectName(QStringLiteral("QueryDBMX"));

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    buildHead();
    buildLines();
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
    auto label = [this](const QString &text, QWidget *buddy, const QString &name = QString()) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (!name.isEmpty())
            l->setObjectName(name);
        return l;
    };
    head->addWidget(label(QStringLiteral("退货单号"), UMEdtDBDH), 0, 0);
    head->addWidget(UMEdtDBDH, 0, 1);
    head->addWidget(label(QStringLiteral("退货单位"), IEdtDCBM), 0, 2);
    head->addWidget(IEdtDCBM, 0, 3);
    head->addWidget(label(QStringLiteral("折扣金额"), UEdtZKJE), 0, 4);
    head->addWidget(UEdtZKJE, 0, 5);
    head->addWidget(label(QStringLiteral("药库"), ECmbYK, QStringLiteral("LblYK")), 0, 6);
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

void TfrmYK_YPTHCK::buildHead()
{
    UMEdtDBDH = new TUserMaskEdit(this);
    UMEdtDBDH->setObjectName(QStringLiteral("UMEdtDBDH"));
    UMEdtDBDH->SetUserMaskType(uvInt | uvLetter);
    UMEdtDBDH->SetMaxLength(16);
    connect(UMEdtDBDH, &TUserMaskEdit::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { UMEdtDBDHKeyDown(key, shift); });

    IEdtDCBM = new TInputEditBDE(this);
    IEdtDCBM->setObjectName(QStringLiteral("IEdtDCBM"));
    IEdtDCBM->setDataBaseName(QStringLiteral("HIS_DB"));
    QStringList f;
    AddLookupColumn(f, "GHDWMC", QStringLiteral("供货单位名称"), 200, true);
    AddLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "GHDWNM", QStringLiteral("内码"), 40, false);
    IEdtDCBM->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
    connect(IEdtDCBM, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { IEdtDCBMKeyDown(key, shift); });
    IEdtDCBM->installEventFilter(this);

    UEdtZKJE = new QLineEdit(this);
    UEdtZKJE->setObjectName(QStringLiteral("UEdtZKJE"));
    UEdtZKJE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), UEdtZKJE));

    ECmbYK = new TExpandComboBox(this);
    ECmbYK->setObjectName(QStringLiteral("ECmbYK"));
    connect(ECmbYK, &QComboBox::activated, this, [this] { RunHandler([this] { ECmbYKChange(); }); });
    ECmbYK->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Showing and keys

void TfrmYK_YPTHCK::showEvent(QShowEvent *event)
{
    TfrmOperateModel::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

bool TfrmYK_YPTHCK::eventFilter(QObject *watched, QEvent *event)
{
    if (TfrmOperateModel::eventFilter(watched, event))
        return true;
    if (event->type() == QEvent::FocusIn && watched == IEdtDCBM)
        IEdtDCBMEnter();
    if (event->type() == QEvent::KeyPress && watched == ECmbYK && isEnter(static_cast<QKeyEvent *>(event)->key())) {
        IEdtDCBM->setFocus();
        return true;
    }
    return false;
}

bool TfrmYK_YPTHCK::BatchFirst() const
{
    return cachedParam("YK_YKTHFS", "1") == QLatin1String("1");
}

void TfrmYK_YPTHCK::buildStoreBox()
{
    ECmbYK->clear();
    ECmbYK->Values().clear();
    UserStoreList.clear();
    ECmbYK->addItem(Temporary);
    ECmbYK->Values() << TemporaryStoreValue;
    QSqlQuery q = His().exec(QStringLiteral("SELECT BMMC00,BMBH00 FROM BM_BMBM00 WHERE FLAG00='1' AND BMXZ00 IN ('6')"
                                            " AND BMBH00 IN (SELECT BMBH00 FROM VW_XT_YHBMQX WHERE XTDM00='3'"
                                            " AND YGBH00=(SELECT YGBH00 FROM BM_YGBM00"
                                            " WHERE upper(XKH000)=upper(?) LIMIT 1)) ORDER BY BMBH00"),
                             {SessionBadgeNo.trimmed()});
    while (q.next()) {
        ECmbYK->addItem(q.value(0).toString().trimmed());
        ECmbYK->Values() << q.value(1).toString().trimmed();
        UserStoreList.prepend(q.value(1).toInt());
    }
    int chosen = int(ECmbYK->Values().indexOf(QString::number(StoreDeptId)));
    if (IsSite(Site::S13) && UserYK_SYLSRKD == QLatin1String("Y"))
        chosen = 0;
    ECmbYK->SetItemIndex(chosen);
}

void TfrmYK_YPTHCK::FormShow()
{
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    const bool invoiceDetails = ParamYK_RKDSRSFXSSWSBZD == QLatin1String("Y");
    const bool site13 = IsSite(Site::S13);
    const bool batchFirst = BatchFirst();
    auto show = [this](const char *field, bool on) { DBGridEh1->setColumnVisible(column(QLatin1String(field)), on); };
    for (const char *f : {"QLDJ00", "C_QLJE", "C_JXCJ"})
        show(f, !wholesale);
    for (const char *f : {"PFDJ00", "C_PFJE"})
        show(f, wholesale);
    show("SCPH00", batchFirst);
    show("FPDM00", invoiceDetails);
    show("FPZLMC", invoiceDetails);
    show("FPRQ00", invoiceDetails || site13);
    show("YPBM00", site13);
    show("SCCJZW", site13);
    show("KL0000", !site13);
    DBGridEh1->column(column(QStringLiteral("GJDJ00"))).ReadOnly = !(batchFirst || site13);
    DBGridEh1->column(column(QStringLiteral("QLDJ00"))).ReadOnly = !batchFirst;
    DBGridEh1->columnsChanged();
    TBtnPrint->setVisible(site13);
    const bool storeBox = site13 || IsSite(Site::S15);
    ECmbYK->setVisible(storeBox);
    if (QLabel *l = findChild<QLabel *>(QStringLiteral("LblYK")))
        l->setVisible(storeBox);
    buildStoreBox();
    UMEdtDBDH->clear();
    LoadReturnLines(QString());
    SetEditMode(Browsing);
}

void TfrmYK_YPTHCK::FormActivate()
{
    TfrmOperateModel::FormActivate();
}

void TfrmYK_YPTHCK::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmOperateModel::FormKeyDown(key, shift);
    if (EditMode != Adding && EditMode != Editing)
        return;
    if (DBGridEh1->hasFocus() && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        const bool back = key == Qt::Key_Backtab || (shift & Qt::ShiftModifier);
        GridMoveCell(this, DBGridEh1, key, back ? shift | Qt::ShiftModifier : shift);
    }
}

void TfrmYK_YPTHCK::EditModeChanged(int mode)
{
    const bool browse = mode == Browsing;
    UMEdtDBDH->setReadOnly(!browse);
    IEdtDCBM->setEnabled(!browse);
    ECmbYK->setEnabled(browse && !IsSite(Site::S15));
    DBGridEh1->setReadOnly(browse);
    if (browse) {
        ShowStatus(QStringLiteral("浏览"));
        UMEdtDBDH->setFocus();
        UMEdtDBDH->selectAll();
    } else {
        ShowStatus((mode == Adding ? QStringLiteral("增加") : QStringLiteral("修改")) +
                   QStringLiteral("     F5切换药品单位"));
    }
}

void TfrmYK_YPTHCK::IEdtDCBMEnter()
{
    IEdtDCBM->QueryOption().RecordNumber = UserHintRows;
    IEdtDCBM->setPPFX(UserMatchMode);
    IEdtDCBM->setInputFieldIndex(UserInputField);
}

void TfrmYK_YPTHCK::IEdtDCBMKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!isEnter(key))
        return;
    DBGridEh1->setFocus();
    selectCell(-1, QStringLiteral("FPH000"));
}

void TfrmYK_YPTHCK::ECmbYKChange()
{
    // Another store starts another document.
    if (EditMode == Browsing)
        TBtnAddClick();
}

bool TfrmYK_YPTHCK::temporaryStore() const
{
    return ECmbYK->ItemIndex() >= 0 && ECmbYK->CurrentValue() == TemporaryStoreValue;
}

int TfrmYK_YPTHCK::headStore() const
{
    if (ECmbYK->ItemIndex() < 0 || temporaryStore())
        return StoreDeptId;
    return ECmbYK->CurrentValue().toInt();
}

QList<int> TfrmYK_YPTHCK::lookupStores() const
{
    if (temporaryStore())
        return UserStoreList;
    return {headStore()};
}

void TfrmYK_YPTHCK::setLookupStoreFilter(TInputEditBDE *edit, const QString &before)
{
    const QList<int> stores = lookupStores();
    QStringList marks;
    QVariantList params = edit->QueryOption().FilterParams;
    for (int s : stores) {
        marks << QStringLiteral("?");
        params << s;
    }
    if (marks.isEmpty()) {
        marks << QStringLiteral("?");
        params << StoreDeptId;
    }
    edit->QueryOption().FilterStr =
        before + QStringLiteral("YKBMBH IN (") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
    edit->QueryOption().FilterParams = params;
}

// ---------------------------------------------------------------------------
// Opening a return

void TfrmYK_YPTHCK::refuseMissing()
{
    LoadReturnLines(QString());
    ShowInfo(SupplierReturnMissingText);
    UMEdtDBDH->setFocus();
    UMEdtDBDH->selectAll();
}

void TfrmYK_YPTHCK::UMEdtDBDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!isEnter(key))
        return;
    if (EditMode == Adding || EditMode == Editing) {
        IEdtDCBM->setFocus();
        return;
    }
    QString number;
    try {
        number = frmDB->SF_YK_GETDJH(QStringLiteral("YKYPQLDH"), UMEdtDBDH->text().trimmed()).trimmed();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
        return;
    }
    UMEdtDBDH->setText(number);
    if (!LoadReturnHead(number)) {
        refuseMissing();
        return;
    }
    CurrentReturnNo = number;
    LoadReturnLines(number);
}

bool TfrmYK_YPTHCK::LoadReturnHead(const QString &number)
{
    const bool site13 = IsSite(Site::S13);
    QueryDBDH->SQL = QStringList{SupplierReturnHeadSql(site13)};
    QueryDBDH->Params = {number.trimmed(), site13 ? SessionEmployeeId : headStore()};
    try {
        QueryDBDH->Open();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
        return false;
    }
    if (QueryDBDH->IsEmpty())
        return false;
    const QVariant discount = QueryDBDH->FieldValue(QStringLiteral("ZKJE00"));
    UEdtZKJE->setText(discount.isNull() ? QString() : QString::asprintf("%.2f", discount.toDouble()));
    IEdtDCBM->setText(QueryDBDH->FieldValue(QStringLiteral("BMMC00")).toString().trimmed());
    IEdtDCBM->SelectedValues.clear();
    const bool temporary =
        QueryDBDH->FieldValue(QStringLiteral("BZ0000")).toString().trimmed() == TemporaryReturnRemark;
    const int at =
        temporary ? 0
                  : int(ECmbYK->Values().indexOf(QueryDBDH->FieldValue(QStringLiteral("YKBMBH")).toString().trimmed()));
    if (at >= 0)
        ECmbYK->SetItemIndex(at);
    return true;
}

void TfrmYK_YPTHCK::LoadReturnLines(const QString &number)
{
    QueryDBMX->SQL = SupplierReturnLinesSql();
    QueryDBMX->Params = {number.trimmed()};
    try {
        QueryDBMX->Open();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
}

bool TfrmYK_YPTHCK::LoadDocument(const QString &number)
{
    UMEdtDBDH->setText(number);
    UMEdtDBDHKeyDown(Qt::Key_Return);
    return !CurrentReturnNo.isEmpty() && CurrentReturnNo == UMEdtDBDH->text().trimmed() && QueryDBDH->Active() &&
           !QueryDBDH->IsEmpty();
}

bool TfrmYK_YPTHCK::CanEditDocument()
{
    if (UMEdtDBDH->text() != CurrentReturnNo) {
        refuseMissing();
        return false;
    }
    if (!QueryDBMX->Active() || QueryDBMX->IsEmpty())
        return false;
    // Read again: another workstation may have confirmed it since it was loaded.
    if (!LoadReturnHead(CurrentReturnNo)) {
        refuseMissing();
        return false;
    }
    // The save keeps the head's supplier unless the user picks another one.
    IEdtDCBM->SelectedValues.clear();
    QueryDBMX->SetRecNo(qMax(0, QueryDBMX->RecNo()));
    return true;
}

// ---------------------------------------------------------------------------
// Add, save, cancel, delete, print

void TfrmYK_YPTHCK::NewDocument()
{
    UMEdtDBDH->clear();
    CurrentReturnNo.clear();
    LoadReturnLines(QString());
    QueryDBDH->Close();
    IEdtDCBM->clear();
    IEdtDCBM->SelectedValues.clear();
    UEdtZKJE->clear();
    IEdtDCBM->setFocus();
    m_programWrite = true;
    const int row = QueryDBMX->AppendRow();
    m_programWrite = false;
    if (ParamYK_RKDSRSFXSSWSBZD == QLatin1String("Y") && cachedParam("YK_RKFPZLSFMR", "N") == QLatin1String("Y"))
        QueryDBMX->SetValue(row, QStringLiteral("FPZLMC"), QStringLiteral("增值税发票"));
}

void TfrmYK_YPTHCK::PrepareSave()
{
    YkQuery *q = QueryDBMX;
    if (!q->Active() || q->IsEmpty())
        return;
    const int last = q->RecordCount() - 1;
    if (blank(q->Value(last, QStringLiteral("YPMC00"))) && blank(q->Value(last, QStringLiteral("QLSL00"))))
        q->DeleteRow(last);
}

QVariant TfrmYK_YPTHCK::chosenSupplier() const
{
    const QString picked = LookupValue(IEdtDCBM, QStringLiteral("GHDWNM")).trimmed();
    if (!picked.isEmpty())
        return picked.toInt();
    if (EditMode == Editing && QueryDBDH->Active() && !QueryDBDH->IsEmpty())
        return QueryDBDH->FieldValue(QStringLiteral("CKQXBH"));
    return QVariant();
}

std::optional<EntryFault> TfrmYK_YPTHCK::ValidateDocument()
{
    if (IEdtDCBM->text().trimmed().isEmpty())
        return EntryFault{-1, QStringLiteral("IEdtDCBM"), QStringLiteral("退货部门不能为空!")};
    YkQuery *q = QueryDBMX;
    const bool batchFirst = BatchFirst();
    for (int row = 0; row < q->RecordCount(); ++row) {
        const QString name = q->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
        if (name.isEmpty())
            return EntryFault{row, QStringLiteral("YPMC00"), QStringLiteral("药品名称不能为空!")};
        const QVariant qty = q->Value(row, QStringLiteral("QLSL00"));
        if (blank(qty))
            return EntryFault{row, QStringLiteral("QLSL00"), QStringLiteral("数量不能为空!")};
        const double n = qty.toDouble();
        // A negative quantity would put the drugs back into the batch instead of returning them.
        if (n > 999999999 || n <= 0)
            return EntryFault{row, QStringLiteral("QLSL00"), QStringLiteral("数量为无效数据!")};
        const QVariant factor = q->Value(row, QStringLiteral("ZHL000"));
        const QString shortage = name + QStringLiteral("库存不足无法出库");
        if (!batchFirst) {
            if (!IsStoreStockEnough(q->Value(row, QStringLiteral("YPNM00")).toString(), DecimalText(n),
                                    factor.toString(), QString::number(headStore())))
                return EntryFault{row, QStringLiteral("QLSL00"), shortage};
            continue;
        }
        const QVariant batch = q->Value(row, QStringLiteral("RKPC00"));
        if (blank(batch))
            return EntryFault{row, QStringLiteral("SCPH00"), name + QStringLiteral("未选择出库批次")};
        // A batch that is not one of the store's holds nothing the store can return.
        const std::optional<double> left = BatchStockLeft(batch, factor.toDouble(), n, lookupStores());
        if (!left || *left < 0)
            return EntryFault{row, QStringLiteral("QLSL00"), shortage};
    }
    if (const int limit = LineLimit(); limit > 0 && q->RecordCount() > limit)
        return EntryFault{-1, QString(),
                          QStringLiteral("一张单据最多允许输入") + QString::number(limit) + QStringLiteral("条药品!")};
    return std::nullopt;
}

void TfrmYK_YPTHCK::ShowFault(const EntryFault &fault)
{
    if (fault.row >= 0) {
        DBGridEh1->setFocus();
        selectCell(fault.row, fault.field);
    }
    ShowWarning(fault.text);
    if (fault.field == QLatin1String("IEdtDCBM"))
        IEdtDCBM->setFocus();
}

void TfrmYK_YPTHCK::ComputeDiscountAmount()
{
    if (!UEdtZKJE->text().trimmed().isEmpty())
        return;
    YkQuery *q = QueryDBMX;
    // Whole cents per line, half away from zero, as the database rounds.
    qint64 cents = 0;
    for (int row = 0; row < q->RecordCount(); ++row) {
        const double rate = q->Value(row, QStringLiteral("KL0000")).toDouble();
        const double price = q->Value(row, QStringLiteral("GJDJ00")).toDouble();
        const double qty = q->Value(row, QStringLiteral("QLSL00")).toDouble();
        cents += qint64(std::llround(RoundMoney((1 - rate) * price * qty) * 100));
    }
    UEdtZKJE->setText(QString::asprintf("%.2f", double(cents) / 100));
}

bool TfrmYK_YPTHCK::SaveDocument()
{
    YkQuery *q = QueryDBMX;
    if (q->IsEmpty()) {
        if (EditMode == Editing) {
            // Every line gone: the whole return goes.
            try {
                DbTransaction tx;
                DeleteSupplierReturn(CurrentReturnNo);
                tx.commit();
            } catch (const StateConflictError &e) {
                ShowWarning(e.message());
                return false;
            } catch (const DbError &e) {
                ShowErrorDetail(QStringLiteral("错误"), e.message());
                return false;
            }
        }
        q->CommitUpdates();
        UMEdtDBDH->clear();
        CurrentReturnNo.clear();
        QueryDBDH->Close();
        LoadReturnLines(QString());
        SetEditMode(Browsing);
        return true;
    }
    SupplierReturnHead h;
    if (ParamYK_ZRJRCJ == QLatin1String("N")) {
        ComputeDiscountAmount();
        double typed = 0;
        if (!UEdtZKJE->text().trimmed().isEmpty() && !ParseDecimal(UEdtZKJE->text().trimmed(), typed)) {
            ShowWarning(NotAFloatMessage(UEdtZKJE->text().trimmed()));
            UEdtZKJE->setFocus();
            return false;
        }
        h.discount = typed;
    }
    h.store = headStore();
    h.supplier = chosenSupplier();
    h.operatorId = SessionEmployeeId;
    if (temporaryStore())
        h.remark = TemporaryReturnRemark;
    const bool adding = EditMode == Adding;
    try {
        DbTransaction tx;
        if (adding) {
            // Drawn inside the saving transaction: a failed save hands the number back.
            h.number = frmDB->SF_YK_GETLSH(QStringLiteral("YKYPQLDH")).trimmed();
            InsertSupplierReturnHead(h);
        } else {
            h.number = CurrentReturnNo;
            UpdateSupplierReturnHead(h);
        }
        ApplySupplierReturnLineUpdates(*q, h.number);
        tx.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return false;
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
        return false;
    }
    afterSave(h.number);
    return true;
}

void TfrmYK_YPTHCK::afterSave(const QString &number)
{
    QueryDBMX->CommitUpdates();
    UMEdtDBDH->setText(number);
    CurrentReturnNo = number;
    ShowInfo(QStringLiteral("保存成功!"));
    SetEditMode(Browsing);
    LoadReturnHead(number);
    LoadReturnLines(number);
}

void TfrmYK_YPTHCK::CancelEdits()
{
    if (!CurrentReturnNo.isEmpty() && UMEdtDBDH->text().trimmed() == CurrentReturnNo)
        LoadReturnLines(CurrentReturnNo);
    else
        LoadReturnLines(QString());
}

bool TfrmYK_YPTHCK::CanDeleteDocument()
{
    if (!QueryDBMX->Active() || QueryDBMX->IsEmpty())
        return false;
    if (UMEdtDBDH->text() != CurrentReturnNo) {
        QueryDBMX->Close();
        ShowInfo(SupplierReturnMissingText);
        UMEdtDBDH->setFocus();
        UMEdtDBDH->selectAll();
        return false;
    }
    return true;
}

void TfrmYK_YPTHCK::RemoveDocument()
{
    try {
        DbTransaction tx;
        DeleteSupplierReturn(CurrentReturnNo);
        tx.commit();
    } catch (const StateConflictError &e) {
        ShowInfo(e.message());
        return;
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
        return;
    }
    UMEdtDBDH->clear();
    IEdtDCBM->clear();
    IEdtDCBM->SelectedValues.clear();
    CurrentReturnNo.clear();
    QueryDBDH->Close();
    QueryDBMX->Close();
}

void TfrmYK_YPTHCK::PrintDocument()
{
    if (!IsSite(Site::S13) || !QueryDBMX->Active() || QueryDBMX->IsEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品退货单"), QString(), QStringLiteral("药品会计："),
              QStringLiteral("仓管员：           经办人:"), QStringLiteral("退货单位:") + IEdtDCBM->text(),
              QStringLiteral("№") + UMEdtDBDH->text().trimmed() + QStringLiteral(" 第: &[Page] 页"));
}
