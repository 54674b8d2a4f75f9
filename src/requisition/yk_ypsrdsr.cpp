// The requisition entry screen: its controls, what it sets up when shown, the head's
// keys and look-ups, and the requisition's own part of opening, saving and printing.
#include "requisition/yk_ypsrdsr.h"

#include "foundation/db.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/requisitiondocument.h"
#include "requisition/requisitionnote.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

QString inputLimitText(int limit)
{
    return QStringLiteral("一张单据最多允许输入") + QString::number(limit) + QStringLiteral("条药品!");
}

} // namespace

// UnitCycle() hands the base this very variable by reference, so the position one entry screen
// leaves behind is where the next one goes on, the research screen included.
int TfrmYK_YPSRDSR::UnitCycleIndex = 0;

// The ordinary screen takes the stock column setup; the research screen calls the protected
// constructor below with a setup of its own.
TfrmYK_YPSRDSR::TfrmYK_YPSRDSR(QWidget *parent) : TfrmYK_YPSRDSR(RequisitionEntrySetup(), parent) {}

TfrmYK_YPSRDSR::TfrmYK_YPSRDSR(const OutboundEntrySetup &setup, QWidget *parent) : TfrmOutboundEntry(setup, parent)
{
    setObjectName(QStringLiteral("frmYK_YPSRDSR"));
    setWindowTitle(QStringLiteral("药品申领单输入"));
    // These two are second names for the base's number box and line query, not new objects, so a
    // change made through either name is seen by both classes.
    UMEdtSLDH = NumberBox;
    QuerySLMX = Lines;
    QueryYPSLD = new YkQuery(this);
    QueryYPSLD->setObjectName(QStringLiteral("QueryYPSLD"));

    auto *page = NewPage();
    // The look-ups must exist before the head row is laid out, because the labels and the grid
    // layout below take their pointers.
    buildHead();
    page->addLayout(ToolBarRow());

    auto *head = new QGridLayout;
    head->addWidget(HeadLabel(QStringLiteral("申领单号"), UMEdtSLDH), 0, 0);
    head->addWidget(UMEdtSLDH, 0, 1);
    head->addWidget(HeadLabel(QStringLiteral("领用部门"), IEdtLYBM), 0, 2);
    head->addWidget(IEdtLYBM, 0, 3);
    head->addWidget(HeadLabel(QStringLiteral("经领人(&1)"), IEdtJLR), 0, 4);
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
    IEdtLYBM = NewDepartmentLookup(this, QStringLiteral("IEdtLYBM"), QStringLiteral("BMXZ00<>'6'"));
    connect(IEdtLYBM, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { IEdtLYBMKeyDown(key, shift); });
    connect(IEdtLYBM, &TInputEditBDE::Exit, this, [this] { IEdtLYBMExit(); });
    // A department typed anew is no longer the one the receiver was chosen for.
    connect(IEdtLYBM, &QLineEdit::textEdited, this, [this] { IEdtJLR->clear(); });

    IEdtJLR = new TInputEditBDE(this);
    IEdtJLR->setObjectName(QStringLiteral("IEdtJLR"));
    IEdtJLR->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtJLR->setQueryOption(EmployeeLookupOption());
    // This starting filter stands until a department is left under setting 1 or 2, when
    // IEdtLYBMExit puts its own in place.
    IEdtJLR->QueryOption().FilterStr = QStringLiteral("CZBZ00<>'2'");
    connect(IEdtJLR, &TInputEditBDE::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers shift) { IEdtJLRKeyDown(key, shift); });
    connect(IEdtJLR, &TInputEditBDE::Exit, this, [this] { IEdtJLRExit(); });
    // Hidden partner of the receiver box: the box shows the name, this holds the employee id.
    // Loading a head and leaving the receiver box fill it, and chosenReceiver falls back on it
    // when nothing was picked.
    EditJLRBH = new QLineEdit(this);
    EditJLRBH->setObjectName(QStringLiteral("EditJLRBH"));
    EditJLRBH->setVisible(false);
    // Without these two installs the focus-in events of the look-ups would not reach eventFilter,
    // and their Enter steps would not run.
    IEdtLYBM->installEventFilter(this);
    IEdtJLR->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Showing and keys

bool TfrmYK_YPSRDSR::eventFilter(QObject *watched, QEvent *event)
{
    // The base sees the event first and may consume it. The focus-in branch below ends in false,
    // so the box still receives the event and takes the focus normally.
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
    // The same parameter decides in PickedDrug whether the column is filled, so the two tests must
    // stay alike.
    DBGridEh1->setColumnVisible(Column(QStringLiteral("YPTYM0")), ParamYK_SFYTYMLT == QLatin1String("Y"));
    ShowWholesaleColumns({"GJDJ00", "C_GJJE", "C_JXCJ"});
    LimitDrugsToStore();
    StartBrowsing();
}

void TfrmYK_YPSRDSR::FormActivate()
{
    TfrmOperateModel::FormActivate();
    ShowStatus(QStringLiteral("F5切换药品单位 Ctrl+Del删除一行 Ins 插入一行"));
}

void TfrmYK_YPSRDSR::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base handles the key before this screen does. Below, setting key to 0 marks it as used
    // up.
    TfrmOperateModel::FormKeyDown(key, shift);
    if (EditMode != Adding && EditMode != Editing)
        return;
    if ((shift & Qt::AltModifier) && key == Qt::Key_1) {
        IEdtJLR->setFocus();
        key = 0;
        return;
    }
    // Qt usually reports Shift+Tab as Key_Backtab, but a plain Tab with the Shift modifier is
    // accepted too.
    const bool back = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (shift & Qt::ShiftModifier));
    // Going back from the drug name of the first line leaves the grid for the receiver. Rows count
    // from 0, so the test holds on row 0 and also when the row number is negative. In other cells
    // the key goes on to TabInLines.
    if (DBGridEh1->hasFocus() && back && QuerySLMX->RecNo() <= 0 &&
        DBGridEh1->SelectedIndex() == Column(QStringLiteral("YPMC00"))) {
        IEdtJLR->setFocus();
        key = 0;
        return;
    }
    TabInLines(key, shift);
}

void TfrmYK_YPSRDSR::EditModeChanged(int mode)
{
    TfrmOutboundEntry::EditModeChanged(mode);
    IEdtLYBM->setEnabled(mode != Browsing);
    ShowModeStatus(mode, QStringLiteral("| F5切换药品单位 Ctrl+Del删除一行 Ins 插入一行"));
}

void TfrmYK_YPSRDSR::IEdtLYBMEnter()
{
    ApplyUserLookupOptions(IEdtLYBM);
}

void TfrmYK_YPSRDSR::IEdtJLREnter()
{
    ApplyUserLookupOptions(IEdtJLR);
}

void TfrmYK_YPSRDSR::IEdtLYBMKeyDown(int key, Qt::KeyboardModifiers)
{
    if (IsEnterKey(key))
        IEdtJLR->setFocus();
}

void TfrmYK_YPSRDSR::IEdtJLRKeyDown(int key, Qt::KeyboardModifiers)
{
    if (!IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    SelectCell(-1, QStringLiteral("YPMC00"));
}

void TfrmYK_YPSRDSR::IEdtLYBMExit()
{
    // An open popup means the user is still choosing from the list, so the box has not really been
    // left.
    if (IEdtLYBM->popup() && IEdtLYBM->popup()->isVisible())
        return;
    const QString dept = LookupValue(IEdtLYBM, QStringLiteral("BMBH00")).trimmed();
    // The receiver filter is narrowed only while adding or editing and only when the look-up
    // yields a department number; otherwise it stays as it is.
    if ((EditMode != Adding && EditMode != Editing) || dept.isEmpty())
        return;
    const QString mode = ParamYK_SLDRYXSFSNEW;
    // Taken by reference: the assignments below must change the look-up's own option, and a copy
    // would leave the filter untouched.
    TQueryOption &o = IEdtJLR->QueryOption();
    // With setting 1 and department 105 the receiver list is filtered by BMBH00=? bound to 105.
    // Setting 2 instead takes the employees whom the view VW_XT_YHBMQX ties to 105. Other settings
    // leave the filter alone.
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
    // With no employee picked, the id already in EditJLRBH stays, such as the one loaded with the
    // requisition.
    const QString employee = LookupValue(IEdtJLR, QStringLiteral("YGBH00")).trimmed();
    if (!employee.isEmpty())
        EditJLRBH->setText(employee);
}

// ---------------------------------------------------------------------------
// The requisition's part of opening, saving and printing

bool TfrmYK_YPSRDSR::LoadRequisitionHead(const QString &number)
{
    // The number is looked up together with this store's id. When nothing is opened, the receiver
    // boxes are left untouched.
    if (!OpenHead(QueryYPSLD, RequisitionHeadSql(), {number.trimmed(), StoreDeptId}))
        return false;
    IEdtJLR->setText(QueryYPSLD->FieldValue(QStringLiteral("ZWXM00")).toString().trimmed());
    // The name just shown comes from the stored head, not from a pick. An earlier pick left here
    // would take precedence over the stored id in chosenReceiver.
    IEdtJLR->SelectedValues.clear();
    EditJLRBH->setText(QueryYPSLD->FieldValue(QStringLiteral("YGBH00")).toString().trimmed());
    return true;
}

void TfrmYK_YPSRDSR::ShowHead()
{
    IEdtLYBM->setText(QueryYPSLD->FieldValue(QStringLiteral("BMMC00")).toString().trimmed());
    IEdtLYBM->SelectedValues.clear();
}

void TfrmYK_YPSRDSR::ClearHead()
{
    QueryYPSLD->Close();
    IEdtLYBM->clear();
    IEdtLYBM->SelectedValues.clear();
    IEdtJLR->clear();
    IEdtJLR->SelectedValues.clear();
    EditJLRBH->clear();
}

void TfrmYK_YPSRDSR::FocusAfterNumber()
{
    IEdtLYBM->setFocus();
}

void TfrmYK_YPSRDSR::EditStarted()
{
    // The save keeps the head's department unless the user picks another one.
    IEdtLYBM->SelectedValues.clear();
}

bool TfrmYK_YPSRDSR::LoadDocument(const QString &number)
{
    // The base's success is not enough: the head query must also be open and hold a row, since the
    // department and receiver are read from it.
    return TfrmOutboundEntry::LoadDocument(number) && QueryYPSLD->Active() && !QueryYPSLD->IsEmpty();
}

void TfrmYK_YPSRDSR::NewDocument()
{
    TfrmOutboundEntry::NewDocument();
    IEdtLYBM->setFocus();
}

bool TfrmYK_YPSRDSR::IsBlankLastLine(int row) const
{
    // Both cells must be blank. A line with a quantity but no drug name is not taken for the blank
    // last one, nor is a name without a quantity.
    return IsBlankValue(Lines->Value(row, QStringLiteral("YPMC00"))) &&
           IsBlankValue(Lines->Value(row, QStringLiteral("QLSL00")));
}

QVariant TfrmYK_YPSRDSR::chosenDepartment() const
{
    return ChosenDepartment(IEdtLYBM, QueryYPSLD);
}

QVariant TfrmYK_YPSRDSR::chosenReceiver() const
{
    // An emptied box means no receiver, even though EditJLRBH may still hold an id, so this test
    // has to come first.
    if (IEdtJLR->text().trimmed().isEmpty())
        return QVariant();
    const QString picked = LookupValue(IEdtJLR, QStringLiteral("YGBH00")).trimmed();
    // A fresh pick wins over the stored id. For a loaded id of 57, keeping the name and picking
    // nothing gives 57, picking employee 60 gives 60, and clearing the box gives null.
    const QString id = picked.isEmpty() ? EditJLRBH->text().trimmed() : picked;
    return id.isEmpty() ? QVariant() : QVariant(id.toInt());
}

std::optional<EntryFault> TfrmYK_YPSRDSR::HeadFault()
{
    // Text alone does not pass: the box must also resolve to a department id. Row -1 stands for
    // the head, and the field name tells ShowFault which box gets the focus.
    if (IEdtLYBM->text().trimmed().isEmpty() || IsBlankValue(chosenDepartment()))
        return EntryFault{-1, QStringLiteral("IEdtLYBM"), QStringLiteral("领用部门不能为空!")};
    // The receiver is compulsory only where this parameter is Y; it defaults to N.
    if (CachedParam("YK_SLDJLRSFBT", "N") == QLatin1String("Y") && IEdtJLR->text().trimmed().isEmpty())
        return EntryFault{-1, QStringLiteral("IEdtJLR"), QStringLiteral("经领人不能为空!")};
    return std::nullopt;
}

// So -5 and 999999999 pass, while 0 and 1000000000 are refused.
bool TfrmYK_YPSRDSR::QuantityInRange(double quantity) const
{
    // A requisition line may hand drugs back: only nothing and the absurd are refused.
    return quantity != 0 && quantity <= 999999999 && quantity >= -999999999;
}

void TfrmYK_YPSRDSR::LinesChecked()
{
    if (!IsSite(Site::S13))
        return;
    // The pharmacy's retail price differing from the store's is told, never refused.
    QStringList differing;
    for (int row = 0; row < Lines->RecordCount(); ++row) {
        // One query per line, comparing the receiving pharmacy's LSDJ00 with this store's LSJ000
        // for the same drug. A drug absent from either stock table, or with a null price, gives no
        // row and so is not listed.
        QSqlQuery p = His().exec(QStringLiteral("SELECT 1 FROM YF_YPKCXX A JOIN YK_YPKCXX B ON A.YPNM00=B.YPNM00"
                                                " WHERE B.YKBMBH=? AND A.YFBMBH=? AND A.YPNM00=?"
                                                " AND A.LSDJ00<>B.LSJ000 LIMIT 1"),
                                 {StoreDeptId, chosenDepartment(), Lines->Value(row, QStringLiteral("YPNM00"))});
        if (p.next())
            differing << Lines->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
    }
    if (!differing.isEmpty())
        ShowInfo(QStringLiteral("以下药品的价格与药房不一致:") + differing.join(QLatin1Char(',')));
}

void TfrmYK_YPSRDSR::ShowFault(const EntryFault &fault)
{
    // The base's handling runs first, so that the focus set here for a head box is the last one.
    TfrmOutboundEntry::ShowFault(fault);
    if (fault.field == QLatin1String("IEdtLYBM"))
        IEdtLYBM->setFocus();
    else if (fault.field == QLatin1String("IEdtJLR"))
        IEdtJLR->setFocus();
}

void TfrmYK_YPSRDSR::InsertHead(const QString &number)
{
    RequisitionHead h;
    h.number = number;
    h.store = StoreDeptId;
    h.dept = chosenDepartment();
    h.operatorId = SessionEmployeeId;
    h.receiver = chosenReceiver();
    InsertRequisitionHead(h);
}

void TfrmYK_YPSRDSR::UpdateHead()
{
    RequisitionHead h;
    // An edit writes under the number of the opened requisition, whereas InsertHead is handed the
    // number to use.
    h.number = CurrentRequisitionNo;
    h.store = StoreDeptId;
    h.dept = chosenDepartment();
    h.operatorId = SessionEmployeeId;
    h.receiver = chosenReceiver();
    UpdateRequisitionHead(h);
}

void TfrmYK_YPSRDSR::DeleteDocumentRows(const QString &number)
{
    DeleteRequisition(number);
}

QString TfrmYK_YPSRDSR::SaveErrorText() const
{
    // The duplicate message is given for a new requisition only; in other modes the text is empty.
    return EditMode == Adding ? QStringLiteral("数据出错,可能是数据重复.*") : QString();
}

void TfrmYK_YPSRDSR::AfterSaved(const QString &number)
{
    // The parameter is tested before the question, so where it is not Y the user is not asked at
    // all.
    if (CachedParam("YK_YPSLDSRSFDY", "N") == QLatin1String("Y") &&
        AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问")))
        PrintRequisitionIssue(number, 0);
}

void TfrmYK_YPSRDSR::PrintDocument()
{
    // Printing needs the same parameter as the question after a save. The tests for an open and
    // non-empty list come first because the number is read from row 0.
    if (!Lines->Active() || Lines->IsEmpty() || CachedParam("YK_YPSLDSRSFDY", "N") != QLatin1String("Y"))
        return;
    PrintRequisitionIssue(Lines->Value(0, QStringLiteral("YPQLDH")).toString().trimmed(), 0);
}

// ---------------------------------------------------------------------------
// Lines

int TfrmYK_YPSRDSR::LineLimit() const
{
    // Zero means no limit, which NextLine relies on. With the parameter at Y, the value 21 in
    // ParamYK_YYGXH fixes the limit at 10 and any other value takes ParamYK_RCKTJDDYHS.
    if (ParamYK_RCKTJDSFKZSRHS != QLatin1String("Y"))
        return 0;
    return ParamYK_YYGXH == QLatin1String("21") ? 10 : ParamYK_RCKTJDDYHS;
}

void TfrmYK_YPSRDSR::NextLine()
{
    // Only a new requisition is held to the limit here; in other modes the base decides about the
    // next line.
    if (EditMode != Adding) {
        TfrmOutboundEntry::NextLine();
        return;
    }
    // A full requisition takes no further line: the user is told and stays on this one.
    const int limit = LineLimit();
    // With a limit of 10, the ninth line still opens a tenth, and on the tenth the user gets the
    // warning instead. The blank last line counts as a line.
    if (limit > 0 && Lines->RecordCount() >= limit) {
        ShowWarning(inputLimitText(limit));
        return;
    }
    // The flag marks the append as the program's own, so that change handlers testing it do not
    // take it for typing.
    m_programWrite = true;
    Lines->AppendRow();
    m_programWrite = false;
}

bool TfrmYK_YPSRDSR::EnterInColumn(const QString &)
{
    return false;
}

void TfrmYK_YPSRDSR::PickedDrug()
{
    if (ParamYK_SFYTYMLT == QLatin1String("Y"))
        SetLine(QStringLiteral("YPTYM0"), LookupValue(IEdtYPMC, QStringLiteral("YPTYM0")).trimmed());
    SetLine(QStringLiteral("YPMLBZ"), LookupValue(IEdtYPMC, QStringLiteral("YPMLBZ")).trimmed());
}
