// The requisition entry screen: its controls, what it sets up when shown, the head's
// keys and look-ups, opening a requisition by number, and saving, deleting and printing.
#include "requisition/yk_ypsrdsr.h"

#include "foundation/decimaltext.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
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
#include "requisition/requisitiondocument.h"
#include "requisition/requisitionnote.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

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

} // namespace

int TfrmYK_YPSRDSR::UnitCycleIndex = 0;

TfrmYK_YPSRDSR::TfrmYK_YPSRDSR(QWidget *parent) : TfrmDocumentEntry(parent)
{
    setObjectName(QStringLiteral("frmYK_YPSRDSR"));
    setWindowTitle(QStringLiteral("药品申领单输入"));
    QueryYPSLD = new YkQuery(this);
    QueryYPSLD->setObjectName(QStringLiteral("QueryYPSLD"));
    QuerySLMX = new YkQuery(this);
    QuerySLMX->setObjectName(QStringLiteral("QuerySLMX"));

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
    buildHead();
    buildLines();
    page->addLayout(ToolBarRow());

    auto *head = new QGridLayout;
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    head->addWidget(label(QStringLiteral("申领单号"), UMEdtSLDH), 0, 0);
    head->addWidget(UMEdtSLDH, 0, 1);
    head->addWidget(label(QStringLiteral("领用部门"), IEdtLYBM), 0, 2);
    head->addWidget(IEdtLYBM, 0, 3);
    head->addWidget(label(QStringLiteral("经领人(&1)"), IEdtJLR), 0, 4);
    head->addWidget(IEdtJLR, 0, 5);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);
    head->setColumnStretch(5, 1);
    page->addLayout(head);
    page->addWidget(DBGridEh1, 1);
    resize(1024, 640);
}

void TfrmYK_YPSRDSR::buildHead()
{
    UMEdtSLDH = new TUserMaskEdit(this);
    UMEdtSLDH->setObjectName(QStringLiteral("UMEdtSLDH"));
    UMEdtSLDH->SetUserMaskType(uvInt | uvLetter);
    UMEdtSLDH->SetMaxLength(16);
    connect(UMEdtSLDH, &TUserMaskEdit::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { UMEdtSLDHKeyDown(key, shift); });

    IEdtLYBM = new TInputEditBDE(this);
    IEdtLYBM->setObjectName(QStringLiteral("IEdtLYBM"));
    IEdtLYBM->setDataBaseName(QStringLiteral("HIS_DB"));
    QStringList f;
    AddLookupColumn(f, "BMMC00", QStringLiteral("单位名称"), 160, true);
    AddLookupColumn(f, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 70, true);
    AddLookupColumn(f, "BMBH00", QStringLiteral("部门"), 40, false);
    IEdtLYBM->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPCKFX"), f, QStringLiteral("BH0000"), QStringLiteral("BMMC00")));
    IEdtLYBM->QueryOption().FilterStr = QStringLiteral("BMXZ00<>'6'");
    connect(IEdtLYBM, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { IEdtLYBMKeyDown(key, shift); });
    connect(IEdtLYBM, &TInputEditBDE::Exit, this, [this] { IEdtLYBMExit(); });
    // A department typed anew is no longer the one the receiver was chosen for.
    connect(IEdtLYBM, &QLineEdit::textEdited, this, [this] { IEdtJLR->clear(); });

    IEdtJLR = new TInputEditBDE(this);
    IEdtJLR->setObjectName(QStringLiteral("IEdtJLR"));
    IEdtJLR->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtJLR->setQueryOption(EmployeeLookupOption());
    IEdtJLR->QueryOption().FilterStr = QStringLiteral("CZBZ00<>'2'");
    connect(IEdtJLR, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { IEdtJLRKeyDown(key, shift); });
    connect(IEdtJLR, &TInputEditBDE::Exit, this, [this] { IEdtJLRExit(); });
    EditJLRBH = new QLineEdit(this);
    EditJLRBH->setObjectName(QStringLiteral("EditJLRBH"));
    EditJLRBH->setVisible(false);
    IEdtLYBM->installEventFilter(this);
    IEdtJLR->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Showing and keys

void TfrmYK_YPSRDSR::showEvent(QShowEvent *event)
{
    TfrmOperateModel::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

bool TfrmYK_YPSRDSR::eventFilter(QObject *watched, QEvent *event)
{
    if (TfrmOperateModel::eventFilter(watched, event))
        return true;
    if (event->type() == QEvent::FocusIn) {
        if (watched == IEdtLYBM)
            IEdtLYBMEnter();
        else if (watched == IEdtJLR)
            IEdtJLREnter();
    }
    return false;
}

void TfrmYK_YPSRDSR::FormShow()
{
    DBGridEh1->setColumnVisible(column(QStringLiteral("YPTYM0")), ParamYK_SFYTYMLT == QLatin1String("Y"));
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    for (const char *f : {"GJDJ00", "C_GJJE", "C_JXCJ"})
        DBGridEh1->setColumnVisible(column(QLatin1String(f)), !wholesale);
    for (const char *f : {"PFDJ00", "C_PFJE"})
        DBGridEh1->setColumnVisible(column(QLatin1String(f)), wholesale);
    IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH=?");
    IEdtYPMC->QueryOption().FilterParams = {StoreDeptId};
    UMEdtSLDH->clear();
    LoadRequisitionLines(QString());
    SetEditMode(Browsing);
}

void TfrmYK_YPSRDSR::FormActivate()
{
    TfrmOperateModel::FormActivate();
    ShowStatus(QStringLiteral("F5切换药品单位 Ctrl+Del删除一行 Ins 插入一行"));
}

void TfrmYK_YPSRDSR::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmOperateModel::FormKeyDown(key, shift);
    if (EditMode != Adding && EditMode != Editing)
        return;
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        IEdtJLR->setFocus();
        key = 0;
        return;
    }
    if (DBGridEh1->hasFocus() && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        const bool back = key == Qt::Key_Backtab || (shift & Qt::ShiftModifier);
        if (back && QuerySLMX->RecNo() <= 0 && DBGridEh1->SelectedIndex() == column(QStringLiteral("YPMC00"))) {
            IEdtJLR->setFocus();
            key = 0;
            return;
        }
        GridMoveCell(this, DBGridEh1, key, back ? shift | Qt::ShiftModifier : shift);
    }
}

void TfrmYK_YPSRDSR::EditModeChanged(int mode)
{
    const bool browse = mode == Browsing;
    UMEdtSLDH->setReadOnly(!browse);
    IEdtLYBM->setEnabled(!browse);
    DBGridEh1->setReadOnly(browse);
    if (browse) {
        ShowStatus(QStringLiteral("浏览"));
        UMEdtSLDH->setFocus();
        UMEdtSLDH->selectAll();
    } else {
        ShowStatus((mode == Adding ? QStringLiteral("增加") : QStringLiteral("修改")) +
                   QStringLiteral("| F5切换药品单位 Ctrl+Del删除一行 Ins 插入一行"));
    }
}

void TfrmYK_YPSRDSR::IEdtLYBMEnter()
{
    IEdtLYBM->QueryOption().RecordNumber = UserHintRows;
    IEdtLYBM->setPPFX(UserMatchMode);
    IEdtLYBM->setInputFieldIndex(UserInputField);
}

void TfrmYK_YPSRDSR::IEdtJLREnter()
{
    IEdtJLR->QueryOption().RecordNumber = UserHintRows;
    IEdtJLR->setPPFX(UserMatchMode);
    IEdtJLR->setInputFieldIndex(UserInputField);
}

void TfrmYK_YPSRDSR::IEdtLYBMKeyDown(int key, Qt::KeyboardModifiers)
{
    if (isEnter(key))
        IEdtJLR->setFocus();
}

void TfrmYK_YPSRDSR::IEdtJLRKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!isEnter(key))
        return;
    DBGridEh1->setFocus();
    selectCell(-1, QStringLiteral("YPMC00"));
}

void TfrmYK_YPSRDSR::IEdtLYBMExit()
{
    if (IEdtLYBM->popup() && IEdtLYBM->popup()->isVisible())
        return;
    const QString dept = LookupValue(IEdtLYBM, QStringLiteral("BMBH00")).trimmed();
    if ((EditMode != Adding && EditMode != Editing) || dept.isEmpty())
        return;
    const QString mode = ParamYK_SLDRYXSFSNEW;
    TQueryOption &o = IEdtJLR->QueryOption();
    if (mode == QLatin1String("1")) {
        o.FilterStr = QStringLiteral("BMBH00=?");
        o.FilterParams = {dept.toInt()};
    } else if (mode == QLatin1String("2")) {
        o.FilterStr = QStringLiteral("YGBH00 IN (SELECT DISTINCT A.YGBH00 FROM VW_XT_YHBMQX A WHERE A.BMBH00=?)");
        o.FilterParams = {dept.toInt()};
    }
}

void TfrmYK_YPSRDSR::IEdtJLRExit()
{
    if (IEdtJLR->popup() && IEdtJLR->popup()->isVisible())
        return;
    const QString employee = LookupValue(IEdtJLR, QStringLiteral("YGBH00")).trimmed();
    if (!employee.isEmpty())
        EditJLRBH->setText(employee);
}

// ---------------------------------------------------------------------------
// Opening a requisition

void TfrmYK_YPSRDSR::refuseMissing()
{
    LoadRequisitionLines(QString());
    ShowInfo(RequisitionMissingText);
    UMEdtSLDH->setFocus();
    UMEdtSLDH->selectAll();
}

void TfrmYK_YPSRDSR::UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!isEnter(key))
        return;
    if (EditMode == Adding || EditMode == Editing) {
        IEdtLYBM->setFocus();
        return;
    }
    QString number;
    try {
        number = frmDB->SF_YK_GETDJH(RequisitionNumberKey, UMEdtSLDH->text().trimmed()).trimmed();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
        return;
    }
    UMEdtSLDH->setText(number);
    if (!LoadRequisitionHead(number)) {
        refuseMissing();
        return;
    }
    CurrentRequisitionNo = number;
    LoadRequisitionLines(number);
    IEdtLYBM->setText(QueryYPSLD->FieldValue(QStringLiteral("BMMC00")).toString().trimmed());
    IEdtLYBM->SelectedValues.clear();
}

bool TfrmYK_YPSRDSR::LoadRequisitionHead(const QString &number)
{
    QueryYPSLD->SQL = QStringList{RequisitionHeadSql()};
    QueryYPSLD->Params = {number.trimmed(), StoreDeptId};
    try {
        QueryYPSLD->Open();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
        return false;
    }
    if (QueryYPSLD->IsEmpty())
        return false;
    IEdtJLR->setText(QueryYPSLD->FieldValue(QStringLiteral("ZWXM00")).toString().trimmed());
    IEdtJLR->SelectedValues.clear();
    EditJLRBH->setText(QueryYPSLD->FieldValue(QStringLiteral("YGBH00")).toString().trimmed());
    return true;
}

void TfrmYK_YPSRDSR::LoadRequisitionLines(const QString &number)
{
    QuerySLMX->SQL = RequisitionLinesSql();
    QuerySLMX->Params = {number.trimmed()};
    try {
        QuerySLMX->Open();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
}

bool TfrmYK_YPSRDSR::LoadDocument(const QString &number)
{
    UMEdtSLDH->setText(number);
    UMEdtSLDHKeyDown(Qt::Key_Return);
    return !CurrentRequisitionNo.isEmpty() && CurrentRequisitionNo == UMEdtSLDH->text().trimmed() &&
           QueryYPSLD->Active() && !QueryYPSLD->IsEmpty();
}

bool TfrmYK_YPSRDSR::CanEditDocument()
{
    if (UMEdtSLDH->text() != CurrentRequisitionNo) {
        refuseMissing();
        return false;
    }
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return false;
    // Read again: another workstation may have issued it since it was loaded.
    if (!LoadRequisitionHead(CurrentRequisitionNo)) {
        refuseMissing();
        return false;
    }
    // The save keeps the head's department unless the user picks another one.
    IEdtLYBM->SelectedValues.clear();
    QuerySLMX->SetRecNo(qMax(0, QuerySLMX->RecNo()));
    return true;
}

// ---------------------------------------------------------------------------
// Add, save, cancel, delete, print

void TfrmYK_YPSRDSR::NewDocument()
{
    UMEdtSLDH->clear();
    LoadRequisitionLines(QString());
    QueryYPSLD->Close();
    IEdtLYBM->clear();
    IEdtLYBM->SelectedValues.clear();
    IEdtJLR->clear();
    IEdtJLR->SelectedValues.clear();
    EditJLRBH->clear();
    IEdtLYBM->setFocus();
    QuerySLMX->AppendRow();
}

void TfrmYK_YPSRDSR::PrepareSave()
{
    YkQuery *q = QuerySLMX;
    if (!q->Active() || q->IsEmpty())
        return;
    const int last = q->RecordCount() - 1;
    if (blank(q->Value(last, QStringLiteral("YPMC00"))) && blank(q->Value(last, QStringLiteral("QLSL00"))))
        q->DeleteRow(last);
}

QVariant TfrmYK_YPSRDSR::chosenDepartment() const
{
    const QString picked = LookupValue(IEdtLYBM, QStringLiteral("BMBH00")).trimmed();
    if (!picked.isEmpty())
        return picked.toInt();
    if (EditMode == Editing && QueryYPSLD->Active() && !QueryYPSLD->IsEmpty())
        return QueryYPSLD->FieldValue(QStringLiteral("CKQXBH"));
    return QVariant();
}

QVariant TfrmYK_YPSRDSR::chosenReceiver() const
{
    if (IEdtJLR->text().trimmed().isEmpty())
        return QVariant();
    const QString picked = LookupValue(IEdtJLR, QStringLiteral("YGBH00")).trimmed();
    const QString id = picked.isEmpty() ? EditJLRBH->text().trimmed() : picked;
    return id.isEmpty() ? QVariant() : QVariant(id.toInt());
}

std::optional<EntryFault> TfrmYK_YPSRDSR::ValidateDocument()
{
    if (IEdtLYBM->text().trimmed().isEmpty() || blank(chosenDepartment()))
        return EntryFault{-1, QStringLiteral("IEdtLYBM"), QStringLiteral("领用部门不能为空!")};
    if (cachedParam("YK_SLDJLRSFBT", "N") == QLatin1String("Y") && IEdtJLR->text().trimmed().isEmpty())
        return EntryFault{-1, QStringLiteral("IEdtJLR"), QStringLiteral("经领人不能为空!")};
    YkQuery *q = QuerySLMX;
    for (int row = 0; row < q->RecordCount(); ++row) {
        const QString name = q->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
        if (name.isEmpty())
            return EntryFault{row, QStringLiteral("YPMC00"), QStringLiteral("药品名称不能为空!")};
        const QVariant qty = q->Value(row, QStringLiteral("QLSL00"));
        if (blank(qty))
            return EntryFault{row, QStringLiteral("QLSL00"), QStringLiteral("数量不能为空!")};
        const double n = qty.toDouble();
        if (n > 999999999 || n < -999999999 || n == 0)
            return EntryFault{row, QStringLiteral("QLSL00"), QStringLiteral("数量为无效数据!")};
        if (!IsStoreStockEnough(q->Value(row, QStringLiteral("YPNM00")).toString(), DecimalText(n),
                                q->Value(row, QStringLiteral("ZHL000")).toString(), QString::number(StoreDeptId)))
            return EntryFault{row, QStringLiteral("QLSL00"), name + QStringLiteral("库存不足无法出库")};
    }
    if (const int limit = LineLimit(); limit > 0 && q->RecordCount() > limit)
        return EntryFault{-1, QString(),
                          QStringLiteral("一张单据最多允许输入") + QString::number(limit) + QStringLiteral("条药品!")};
    if (IsSite(Site::S13)) {
        // The pharmacy's retail price differing from the store's is told, never refused.
        QStringList differing;
        for (int row = 0; row < q->RecordCount(); ++row) {
            QSqlQuery p = His().exec(QStringLiteral("SELECT 1 FROM YF_YPKCXX A JOIN YK_YPKCXX B ON A.YPNM00=B.YPNM00"
                                                    " WHERE B.YKBMBH=? AND A.YFBMBH=? AND A.YPNM00=?"
                                                    " AND A.LSDJ00<>B.LSJ000 LIMIT 1"),
                                     {StoreDeptId, chosenDepartment(), q->Value(row, QStringLiteral("YPNM00"))});
            if (p.next())
                differing << q->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
        }
        if (!differing.isEmpty())
            ShowInfo(QStringLiteral("以下药品的价格与药房不一致:") + differing.join(QLatin1Char(',')));
    }
    QStringList drugs;
    for (int row = 0; row < q->RecordCount(); ++row)
        drugs << q->Value(row, QStringLiteral("YPNM00")).toString().trimmed();
    QString dup;
    bool allDifferent = true;
    FindDuplicate(drugs, dup, allDifferent);
    if (!allDifferent) {
        const int row = int(drugs.indexOf(dup));
        return EntryFault{row, QStringLiteral("YPMC00"),
                          QStringLiteral("药品\"") + q->Value(row, QStringLiteral("YPMC00")).toString().trimmed() +
                              QStringLiteral("\"重复输入!")};
    }
    return std::nullopt;
}

void TfrmYK_YPSRDSR::ShowFault(const EntryFault &fault)
{
    if (fault.row >= 0) {
        DBGridEh1->setFocus();
        selectCell(fault.row, fault.field);
    }
    ShowWarning(fault.text);
    if (fault.field == QLatin1String("IEdtLYBM"))
        IEdtLYBM->setFocus();
    else if (fault.field == QLatin1String("IEdtJLR"))
        IEdtJLR->setFocus();
}

bool TfrmYK_YPSRDSR::SaveDocument()
{
    YkQuery *q = QuerySLMX;
    if (q->IsEmpty()) {
        if (EditMode == Editing) {
            // Every line gone: the whole requisition goes.
            try {
                DbTransaction tx;
                DeleteRequisition(CurrentRequisitionNo);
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
        UMEdtSLDH->clear();
        CurrentRequisitionNo.clear();
        QueryYPSLD->Close();
        LoadRequisitionLines(QString());
        SetEditMode(Browsing);
        return true;
    }
    RequisitionHead h;
    h.store = StoreDeptId;
    h.dept = chosenDepartment();
    h.operatorId = SessionEmployeeId;
    h.receiver = chosenReceiver();
    const bool adding = EditMode == Adding;
    try {
        DbTransaction tx;
        if (adding) {
            // Drawn inside the saving transaction: a failed save hands the number back.
            h.number = frmDB->SF_YK_GETLSH(RequisitionNumberKey).trimmed();
            InsertRequisitionHead(h);
        } else {
            h.number = CurrentRequisitionNo;
            UpdateRequisitionHead(h);
        }
        ApplyRequisitionLineUpdates(*q, h.number);
        tx.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return false;
    } catch (const DbError &e) {
        if (adding)
            ShowErrorDetail(QStringLiteral("错误"), QStringLiteral("数据出错,可能是数据重复.*"), e.message());
        else
            ShowErrorDetail(QStringLiteral("错误"), e.message());
        return false;
    }
    afterSave(h.number);
    return true;
}

void TfrmYK_YPSRDSR::afterSave(const QString &number)
{
    QuerySLMX->CommitUpdates();
    UMEdtSLDH->setText(number);
    CurrentRequisitionNo = number;
    ShowInfo(QStringLiteral("保存成功!"));
    SetEditMode(Browsing);
    LoadRequisitionHead(number);
    LoadRequisitionLines(number);
    if (cachedParam("YK_YPSLDSRSFDY", "N") == QLatin1String("Y") &&
        AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问")))
        PrintRequisitionIssue(number, 0);
}

void TfrmYK_YPSRDSR::CancelEdits()
{
    // The cached line edits go; the head fields keep their text.
    if (!CurrentRequisitionNo.isEmpty() && UMEdtSLDH->text().trimmed() == CurrentRequisitionNo)
        LoadRequisitionLines(CurrentRequisitionNo);
    else
        LoadRequisitionLines(QString());
}

bool TfrmYK_YPSRDSR::CanDeleteDocument()
{
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty())
        return false;
    if (UMEdtSLDH->text() != CurrentRequisitionNo) {
        QuerySLMX->Close();
        ShowInfo(RequisitionMissingText);
        UMEdtSLDH->setFocus();
        UMEdtSLDH->selectAll();
        return false;
    }
    return true;
}

void TfrmYK_YPSRDSR::RemoveDocument()
{
    try {
        DbTransaction tx;
        DeleteRequisition(CurrentRequisitionNo);
        tx.commit();
    } catch (const StateConflictError &e) {
        ShowInfo(e.message());
        return;
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
        return;
    }
    UMEdtSLDH->clear();
    IEdtLYBM->clear();
    IEdtLYBM->SelectedValues.clear();
    CurrentRequisitionNo.clear();
    QueryYPSLD->Close();
    QuerySLMX->Close();
}

void TfrmYK_YPSRDSR::PrintDocument()
{
    if (!QuerySLMX->Active() || QuerySLMX->IsEmpty() || cachedParam("YK_YPSLDSRSFDY", "N") != QLatin1String("Y"))
        return;
    PrintRequisitionIssue(QuerySLMX->Value(0, QStringLiteral("YPQLDH")).toString().trimmed(), 0);
}
