/*
 * Lets a store enter, edit, confirm, print and export a purchase plan made of a head row
 * (QueryYPCGJH) and its lines (QueryCGJHMX). The class fills in the hooks of TfrmDocumentEntry for
 * loading, checking, saving, deleting and cancelling, and writes to the database inside a
 * DbTransaction. MasterPlanNo holds the number of the plan last loaded or saved, while UMEdtSLDH
 * may hold something typed since; edit, delete and cancel compare the two before they act on the
 * plan. Three look-ups fill the line cells, and their Exit handlers write the choice into the
 * current row.
 */
#include "purchase/yk_cgdjh.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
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
#include "printing/gridprint.h"
#include "printing/planprint.h"
#include "printing/templateroute.h"
#include "purchase/planlookups.h"
#include "purchase/purchaseplan.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Saved = QStringLiteral("保存成功!");
const QString MasterPlanSaveFailedText = QStringLiteral("保存数据时出错!*");

} // namespace

TfrmYK_CGDJH::TfrmYK_CGDJH(QWidget *parent) : TfrmDocumentEntry(parent)
{
    setObjectName(QStringLiteral("frmYK_CGDJH"));
    setWindowTitle(QStringLiteral("药品采购大计划"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    TBtnLocate = AddEntryButton(QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_CGDJH::TBtnExitClick);
    TBtnLocate->setVisible(false);
    TBtnConfirm =
        AddEntryButton(QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"), &TfrmYK_CGDJH::TBtnConfirmClick);
    TBtnAllOutPut = AddEntryButton(QStringLiteral("TBtnAllOutPut"), QStringLiteral("按供货单位导出(&O)"),
                                   &TfrmYK_CGDJH::TBtnAllOutPutClick);
    TBtnOutput =
        AddEntryButton(QStringLiteral("TBtnOutput"), QStringLiteral("导出(&T)"), &TfrmYK_CGDJH::TBtnOutputClick);
    layout->addLayout(ToolBarRow({TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, TBtnLocate, TBtnConfirm,
                                  TBtnAllOutPut, TBtnOutput, TBtnPrint, TBtnExit}));
    layout->addWidget(NewPlanTitle(this));
    auto *head = new QHBoxLayout;
    UMEdtSLDH = new QLineEdit(this);
    UMEdtSLDH->setObjectName(QStringLiteral("UMEdtSLDH"));
    UMEdtSLDH->setMaxLength(12);
    IEdtGHDW = new TInputEditBDE(this);
    IEdtGHDW->setObjectName(QStringLiteral("IEdtGHDW"));
    IEdtGHDW->setMinimumWidth(240);
    ConfigurePlanSupplierLookup(IEdtGHDW);
    head->addWidget(new QLabel(QStringLiteral("计划单号"), this));
    head->addWidget(UMEdtSLDH);
    head->addWidget(new QLabel(QStringLiteral("供货单位"), this));
    head->addWidget(IEdtGHDW);
    head->addStretch(1);
    layout->addLayout(head);
    QueryYPCGJH = new YkQuery(this);
    QueryCGJHMX = new YkQuery(this);
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    layout->addWidget(DBGridEh1, 1);
    buildLines();
    buildLookups();
    connect(UMEdtSLDH, &QLineEdit::returnPressed, this,
            [this] { RunHandler([this] { UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier); }); });
    connect(IEdtGHDW, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && EditMode != Browsing)
            RunHandler([this] { startLine(); });
    });
}

void TfrmYK_CGDJH::buildLines()
{
    BuildPlanLinesGrid(QueryCGJHMX, DBGridEh1,
                       {{"YPBM00", "药品编码", 70, true, true},
                        {"YPMC00", "药品名称", 160, true, true},
                        {"YPGG00", "规格", 90, true, true},
                        {"YPTYM0", "别名", 100, true, false},
                        {"CGDW00", "单位", 40, true, true},
                        {"JHCGSL", "计划数量", 70, false, true},
                        {"ZBQMC0", "中标期", 80, true, false},
                        {"GJDJ00", "购进价", 70, false, true},
                        {"C_GJJE", "金额", 80, true, true},
                        {"SCCJZW", "生产厂家", 150, true, true},
                        {"GHDWMC", "供货单位", 150, true, true},
                        {"KCSL00", "库存数量", 70, true, true},
                        {"KCSX00", "库存上限", 70, true, true},
                        {"KCXX00", "库存下限", 70, true, true},
                        {"ZBXH00", "中标序号", 70, false, true},
                        {"BZ0000", "备注", 60, false, false},
                        {"PYSM00", "拼音首码", 70, true, true}});
    YkGrid *g = DBGridEh1;
    g->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    g->OnKeyPress = [this](QKeyEvent *e) {
        bool handled = false;
        RunHandler([&] { gridKey(e, handled); });
        return handled;
    };
    LineWalk walk = PlanLinesWalk();
    // A line without its drug stays on the drug: the letters typed next are its look-up,
    // not a quantity.
    walk.next = [this](const QString &field) {
        const int row = QueryCGJHMX->RecNo();
        if (field == QLatin1String("YPMC00") &&
            (row < 0 || QueryCGJHMX->Value(row, QStringLiteral("YPMC00")).toString().trimmed().isEmpty()))
            return QStringLiteral("YPMC00");
        return QString();
    };
    WalkLines(g, walk);
}

void TfrmYK_CGDJH::startLine()
{
    // A blank last line is the one to type into; otherwise a new one.
    YkQuery *q = QueryCGJHMX;
    // With three rows last is 2, and that row is reused if its YPMC00 is blank; with no rows last
    // is -1 and a row is appended. Pressing Enter on the supplier twice therefore does not pile up
    // blank lines.
    const int last = q->RecordCount() - 1;
    if (last >= 0 && q->Value(last, QStringLiteral("YPMC00")).toString().trimmed().isEmpty())
        q->SetRecNo(last);
    else
        q->SetRecNo(q->AppendRow());
    DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("YPMC00")));
    DBGridEh1->setFocus();
}

void TfrmYK_CGDJH::buildLookups()
{
    CreatePlanLineLookups(this, IEdtYPMC, IEdtCJ, IEdtGHDWX);
    // Enter just moves the focus back to the grid. The choice is written by the Exit handlers
    // connected below, so leaving a look-up in another way fills the line too.
    for (TInputEditBDE *edit : {IEdtYPMC, IEdtCJ, IEdtGHDWX})
        connect(edit, &TInputEditBDE::KeyDown, this, [this, edit](int key, Qt::KeyboardModifiers) {
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return;
            DBGridEh1->setFocus();
            // After the drug, the quantity is typed next.
            if (edit == IEdtYPMC)
                DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("JHCGSL")));
        });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { FillMasterLineFromDrug(); }); });
    connect(IEdtCJ, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtCJExit(); }); });
    connect(IEdtGHDWX, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtGHDWXExit(); }); });
}

void TfrmYK_CGDJH::FirstShown()
{
    YkGrid *g = DBGridEh1;
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("YPTYM0")), ParamYK_SFYTYMLT == QLatin1String("Y"));
    if (IsSite(Site::S15)) {
        g->setColumnVisible(GridColumnIndex(g, QStringLiteral("ZBQMC0")), true);
        g->setColumnVisible(GridColumnIndex(g, QStringLiteral("KCSX00")), false);
        TBtnLocate->setVisible(true);
    }
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("BZ0000")), IsSite(Site::S13));
    // The ? in the filter is bound from FilterParams, so these two settings belong together; they
    // limit the drug look-up to rows of this store.
    IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH = ?");
    IEdtYPMC->QueryOption().FilterParams = {StoreDeptId};
    LoadMasterPlanLines(QString());
    SetEditMode(Browsing);
}

void TfrmYK_CGDJH::EditModeChanged(int mode)
{
    const bool browse = mode == Browsing;
    TBtnLocate->setEnabled(browse);
    TBtnConfirm->setEnabled(browse);
    // The number box and the grid are writable in turn. While a plan is edited its number must not
    // change, because SaveDocument passes the text of the box to UpdateMasterPlan; while browsing,
    // the box is where the next plan is asked for.
    UMEdtSLDH->setReadOnly(!browse);
    DBGridEh1->setReadOnly(browse);
    ShowStatus(browse ? QStringLiteral("浏览") : mode == Adding ? QStringLiteral("增加") : QStringLiteral("修改"));
    if (browse) {
        UMEdtSLDH->selectAll();
        UMEdtSLDH->setFocus();
    }
}

void TfrmYK_CGDJH::LoadMasterPlanHead(const QString &number)
{
    // A plan counts as found when it is in state '3' and belongs to this store. For other numbers
    // the query opens empty, which LoadDocument reports as missing and confirm and export take as
    // nothing to do. The left join keeps a plan whose GHDWNM has no supplier row.
    QueryYPCGJH->SQL = QStringList{
        QStringLiteral("SELECT D.CGJHDH, D.YKBMBH, D.CZYBH0, D.QRRBH0, D.SFQR00, D.JHBZRQ, D.QRRQ00, D.GHDWNM,"
                       " W.GHDWMC FROM YK_YPCGJH D LEFT JOIN BM_YPGHDW W ON D.GHDWNM = W.GHDWNM"
                       " WHERE D.SFQR00 = '3' AND D.YKBMBH = ? AND D.CGJHDH = ?")};
    QueryYPCGJH->Params = {StoreDeptId, number};
    QueryYPCGJH->Open();
}

void TfrmYK_CGDJH::LoadMasterPlanLines(const QString &number)
{
    loadLines(number, QString(), {});
}

void TfrmYK_CGDJH::LoadMasterLinesOfSupplier(const QString &number, int supplier)
{
    loadLines(number, QStringLiteral(" AND C.GHDWNM = ?"), {supplier});
}

void TfrmYK_CGDJH::LoadMasterLinesWithoutSupplier(const QString &number)
{
    // In SQL an equals test does not match NULL, so lines without a supplier need a condition of
    // their own, with no extra value to bind.
    loadLines(number, QStringLiteral(" AND C.GHDWNM IS NULL"), {});
}

void TfrmYK_CGDJH::loadLines(const QString &number, const QString &extra, const QVariantList &extraParams)
{
    // %1 becomes D.KCZSL0 when ParamYK_CGJJHSFXSQYKC is "Y" and D.KCSL00 otherwise. Either comes
    // back under the name KCSL00, which is why the line's own C.KCSL00 is renamed KCSL_LINE. The
    // inner join drops a line whose drug has no row in VW_YK_YPZKC0 for this store.
    QueryCGJHMX->SQL = QStringList{
        QStringLiteral("SELECT C.CGJHDH, C.YPNM00, C.YPMC00, C.YPGG00, C.CGDW00, C.ZHL000, C.BZ0000, C.LSDJ00,"
                       " C.SCCJBH, C.SCCJZW, C.GMP000, C.CGCKSL, C.GHDWNM, C.CGMXXH, C.JHCGSL, C.GJDJ00, C.KCSL00 AS"
                       " KCSL_LINE, C.YFZSL0, D.YPBM00, D.KCSX00, D.KCXX00, D.ZBXH00, D.PYSM00, %1 AS KCSL00,"
                       " (SELECT W.GHDWMC FROM BM_YPGHDW W WHERE C.GHDWNM = W.GHDWNM) AS GHDWMC,"
                       " (SELECT YPTYM0 FROM BM_YD0000 WHERE YPNM00 = C.YPNM00) AS YPTYM0,"
                       " (SELECT ZBQMC0 FROM BM_YD0000 WHERE YPNM00 = C.YPNM00) AS ZBQMC0"
                       " FROM YK_CGJHMX C JOIN VW_YK_YPZKC0 D ON D.YPNM00 = C.YPNM00 AND D.YKBMBH = ?"
                       " WHERE C.CGJHDH = ?")
                .arg(ParamYK_CGJJHSFXSQYKC == QLatin1String("Y") ? QStringLiteral("D.KCZSL0")
                                                                 : QStringLiteral("D.KCSL00")) +
            extra,
        QStringLiteral(" ORDER BY C.GHDWNM, C.CGMXXH")};
    // Values are bound by position: the store in the join, the number in the WHERE, then the extra
    // ones, because extra is appended behind that condition. A placeholder added earlier in the
    // text would shift them.
    QueryCGJHMX->Params = QVariantList{StoreDeptId, number} + extraParams;
    QueryCGJHMX->Open();
}

void TfrmYK_CGDJH::NewDocument()
{
    // MasterPlanNo is left as it was. The empty box no longer matches it, so CancelEdits blanks
    // the grid instead of bringing back the plan shown before.
    UMEdtSLDH->clear();
    LoadMasterPlanLines(QString());
    IEdtGHDW->clear();
    IEdtGHDW->SelectedValues.clear();
    // The first thing typed is the first line's drug: a key there starts the line and its look-up.
    DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("YPMC00")));
    DBGridEh1->setFocus();
}

void TfrmYK_CGDJH::UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (EditMode != Browsing) {
        DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("YPMC00")));
        DBGridEh1->setFocus();
        return;
    }
    LoadDocument(UMEdtSLDH->text());
}

bool TfrmYK_CGDJH::LoadDocument(const QString &number)
{
    // The number goes through SF_YK_GETDJH and the result is written back, so the box holds the
    // same text that becomes MasterPlanNo below.
    UMEdtSLDH->setText(frmDB->SF_YK_GETDJH(QStringLiteral("YKYPQLDH"), number.trimmed()).trimmed());
    LoadMasterPlanHead(UMEdtSLDH->text());
    if (QueryYPCGJH->IsEmpty()) {
        LoadMasterPlanLines(QString());
        ShowInfo(PlanMissing);
        UMEdtSLDH->selectAll();
        UMEdtSLDH->setFocus();
        return false;
    }
    SetEditMode(Browsing);
    // Set after the head has been found, not before. A missing number leaves the earlier value in
    // place, and the differing text in the box then makes CanEditDocument and CanDeleteDocument
    // refuse.
    MasterPlanNo = UMEdtSLDH->text();
    ShowPlanSupplier(IEdtGHDW, QueryYPCGJH);
    LoadMasterPlanLines(MasterPlanNo);
    return true;
}

bool TfrmYK_CGDJH::CanEditDocument()
{
    // Catches a number typed without Enter: with plan A loaded and B in the box, the lines on the
    // screen are still those of A, so editing is refused and the grid is blanked.
    if (UMEdtSLDH->text().trimmed() != MasterPlanNo || MasterPlanNo.isEmpty()) {
        LoadMasterPlanLines(QString());
        ShowInfo(PlanMissing);
        return false;
    }
    return QueryCGJHMX->Active() && !QueryCGJHMX->IsEmpty();
}

void TfrmYK_CGDJH::gridKey(QKeyEvent *e, bool &handled)
{
    if (EditMode == Browsing || e->text().isEmpty())
        return;
    const QString field = DBGridEh1->column(DBGridEh1->SelectedIndex()).FieldName;
    const QChar ch = e->text().at(0);
    if (field == QLatin1String("JHCGSL") &&
        (ch == QLatin1Char('e') || ch == QLatin1Char('E') || ch == QLatin1Char('-'))) {
        handled = true;
        return;
    }
    // toLatin1 gives 0 for a character outside Latin-1, so a Chinese character stops here and
    // stays with the grid, while a space, a digit or a letter such as p is offered to the cell's
    // look-up.
    if (!(ch == QLatin1Char(' ') || ch.isDigit() || (ch.toLatin1() && ch.isLetter())))
        return;
    handled = StartPlanCellLookup(QueryCGJHMX, DBGridEh1, IEdtYPMC, IEdtCJ, IEdtGHDWX, e->text());
}

void TfrmYK_CGDJH::FillMasterLineFromDrug()
{
    IEdtYPMC->setVisible(false);
    const int row = QueryCGJHMX->RecNo();
    // Having more than six selected values is the test for a picked record. Without one, or
    // without a current row, the line keeps what it had and the look-up is just hidden and
    // cleared.
    if (IEdtYPMC->SelectedValues.size() > 6 && row >= 0) {
        auto drug = [this](const char *f) { return LookupValue(IEdtYPMC, QLatin1String(f)); };
        auto set = [this, row](const char *f, const QVariant &v) { QueryCGJHMX->SetValue(row, QLatin1String(f), v); };
        try {
            set("YPMC00", drug("SPM000"));
            if (ParamYK_SFYTYMLT == QLatin1String("Y"))
                set("YPTYM0", drug("YPTYM0"));
            // These fields have the same name in the drug record and in the line. Others change
            // name on the way: KCDW00 becomes CGDW00, K2J000 becomes ZHL000 and GJJ000 becomes
            // GJDJ00.
            for (const char *f : {"YPGG00", "YPNM00", "KCSX00", "KCXX00", "ZBXH00", "SCCJBH", "SCCJZW", "GHDWNM",
                                  "GHDWMC", "ZBQMC0", "PYSM00", "YPBM00"})
                set(f, drug(f));
            set("CGDW00", drug("KCDW00"));
            set("ZHL000", drug("K2J000"));
            set("GJDJ00", drug("GJJ000"));
            set("GMP000", PlanDrugGmp(drug("YPNM00")));
        } catch (const std::exception &) {
        }
    }
    IEdtYPMC->clear();
}

void TfrmYK_CGDJH::IEdtCJExit()
{
    TakePlanLineMaker(IEdtCJ, QueryCGJHMX);
}

void TfrmYK_CGDJH::IEdtGHDWXExit()
{
    TakePlanLineSupplier(IEdtGHDWX, QueryCGJHMX);
}

void TfrmYK_CGDJH::PrepareSave()
{
    // Moving to the drug column leaves a quantity cell still being typed. Unfilled lines are
    // dropped after that, so a blank row from startLine is not saved.
    DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("YPMC00")));
    DropUnfilledPlanLines(QueryCGJHMX);
}

std::optional<EntryFault> TfrmYK_CGDJH::ValidateDocument()
{
    const QString rule = ParamYK_CGSLSFMRWL;
    for (int row = 0; row < QueryCGJHMX->RecordCount(); ++row) {
        const QVariant v = QueryCGJHMX->Value(row, QStringLiteral("JHCGSL"));
        const bool blank = v.toString().trimmed().isEmpty();
        const auto n = PlanNumber(v);
        // The order of the tests guards *n: text that is no number ends at the first one, and a
        // blank ends at its rule before n is read. A quantity of 0 is refused under "N" and
        // accepted under "Y"; with another setting blanks, zeros and negative numbers pass.
        if ((!blank && !n) || (rule == QLatin1String("N") && (blank || *n <= 0)) ||
            (rule == QLatin1String("Y") && (blank || *n < 0)))
            return EntryFault{row, QStringLiteral("JHCGSL"), QStringLiteral("计划采购数量无效!")};
    }
    return std::nullopt;
}

void TfrmYK_CGDJH::ShowFault(const EntryFault &fault)
{
    ShowPlanFault(fault, QueryCGJHMX, DBGridEh1);
}

bool TfrmYK_CGDJH::SaveDocument()
{
    YkQuery *q = QueryCGJHMX;
    // InsertMasterPlan's number replaces both values before the commit, so they are kept here to
    // be put back if the commit fails.
    const QString numberBefore = UMEdtSLDH->text();
    const QString planBefore = MasterPlanNo;
    try {
        DbTransaction tx;
        // A plan saved with no lines left is deleted rather than kept as a bare head. If the box
        // holds no number, as for a new plan, there is nothing to delete and the screen just
        // returns to browsing.
        if (q->RecordCount() == 0) {
            if (!UMEdtSLDH->text().trimmed().isEmpty())
                DeleteMasterPlan(UMEdtSLDH->text().trimmed());
            CommitDocument(tx, UMEdtSLDH->text().trimmed());
            UMEdtSLDH->clear();
            LoadMasterPlanLines(QString());
            SetEditMode(Browsing);
            return true;
        }
        if (EditMode == Adding) {
            QList<QVariantMap> lines = PlanLinesToInsert(q);
            // In this query KCSL00 is the stock read from the view, not the column of YK_CGJHMX,
            // so it is taken out before the line is inserted.
            for (QVariantMap &m : lines) {
                m.remove(QStringLiteral("YFZSL0"));
                m.remove(QStringLiteral("KCSL00"));
            }
            MasterPlanNo = InsertMasterPlan({StoreDeptId, SessionEmployeeId, PlanSupplierNumber(IEdtGHDW)}, lines);
            UMEdtSLDH->setText(MasterPlanNo);
        } else {
            UpdateMasterPlan(UMEdtSLDH->text().trimmed(), PlanSupplierNumber(IEdtGHDW), *q);
        }
        // The commit has a try of its own because its failure leaves open whether the rows were
        // kept, so SaveFailed gets the number and a way to show the plan. An error from
        // InsertMasterPlan or UpdateMasterPlan reaches the outer catch, with the box and
        // MasterPlanNo still unchanged.
        try {
            CommitDocument(tx, UMEdtSLDH->text().trimmed());
        } catch (const DbError &e) {
            const QString number = UMEdtSLDH->text().trimmed();
            // A save not known to be kept hands its number back, as a refused one does: no
            // document stands under it for the screen to show.
            UMEdtSLDH->setText(numberBefore);
            MasterPlanNo = planBefore;
            SaveFailed(e, MasterPlanSaveFailedText, number, [this, number] { showSaved(number); });
            return false;
        }
        showSaved(UMEdtSLDH->text().trimmed());
        return true;
    } catch (const DbError &e) {
        SaveFailed(e, MasterPlanSaveFailedText, QString(), {});
        return false;
    }
}

void TfrmYK_CGDJH::showSaved(const QString &number)
{
    // Makes MasterPlanNo and the box equal, as the checks before edit and delete need. Head and
    // lines are then read again, which also fills QueryYPCGJH for confirming or exporting a plan
    // saved for the first time.
    QueryCGJHMX->CommitUpdates();
    MasterPlanNo = number;
    UMEdtSLDH->setText(number);
    ShowSavedText(Saved);
    SetEditMode(Browsing);
    LoadMasterPlanHead(number);
    LoadMasterPlanLines(number);
}

bool TfrmYK_CGDJH::CanDeleteDocument()
{
    // While a plan is being typed, deleting removes just the current line; returning false keeps
    // the stored plan.
    if (EditMode != Browsing) {
        if (QueryCGJHMX->RecNo() >= 0)
            QueryCGJHMX->DeleteRow(QueryCGJHMX->RecNo());
        return false;
    }
    if (UMEdtSLDH->text().trimmed() != MasterPlanNo || MasterPlanNo.isEmpty()) {
        QueryCGJHMX->Close();
        ShowInfo(QStringLiteral("该采购计划单不存在！"));
        return false;
    }
    return true;
}

DocumentRows TfrmYK_CGDJH::SavedRows() const
{
    return {{QStringLiteral("YK_YPCGJH"), QStringLiteral("YK_CGJHMX")}, QStringLiteral("CGJHDH")};
}

void TfrmYK_CGDJH::RemoveDocument()
{
    // Shared by two ways out: it runs directly after a successful delete, but is handed to
    // DeleteFailed on an error, so the catch does not itself clear a plan that may still exist.
    const auto gone = [this] {
        UMEdtSLDH->clear();
        QueryCGJHMX->Close();
    };
    try {
        DbTransaction tx;
        DeleteMasterPlan(MasterPlanNo);
        CommitDocument(tx, MasterPlanNo);
    } catch (const DbError &e) {
        DeleteFailed(e, MasterPlanNo, gone);
        return;
    }
    gone();
}

void TfrmYK_CGDJH::CancelEdits()
{
    RollbackQuietly();
    if (MasterPlanNo.isEmpty() || UMEdtSLDH->text().trimmed() != MasterPlanNo)
        LoadMasterPlanLines(QString());
    else
        LoadMasterPlanLines(MasterPlanNo);
}

void TfrmYK_CGDJH::TBtnConfirmClick()
{
    if (QueryYPCGJH->IsEmpty() || UMEdtSLDH->text().trimmed().isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("该大计划单将确认,成为有效大计划单,是否继续?"), QStringLiteral("询问")))
        return;
    // The question is asked before the transaction starts, so nothing is held open while it waits.
    // After a DbError the return skips the success message.
    try {
        DbTransaction tx;
        ConfirmMasterPlan(UMEdtSLDH->text().trimmed(), StoreDeptId, SessionEmployeeId);
        tx.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(QStringLiteral("确认成功!"));
}

void TfrmYK_CGDJH::PrintDocument()
{
    const QString number = UMEdtSLDH->text().trimmed();
    if (CustomPrintSlot(0) != QLatin1String("N")) {
        PrintPurchasePlan(number, false);
        return;
    }
    PrintGrid(DBGridEh1, QStringLiteral("药品采购计划单"), PlanPrintHead(IEdtGHDW->text().trimmed(), number), QString(),
              QString(), QString(), QString());
}

// Prints the lines QueryCGJHMX holds at the moment, so a caller has to load the ones it wants
// first. The runs of blanks space out the parts of the sheet's head line.
void TfrmYK_CGDJH::exportLines(const QString &title, const QString &supplier)
{
    PrintGrid(DBGridEh1, HospitalFullName + title,
              QStringLiteral("药库:") + SessionDeptName + QString(29, QLatin1Char(' ')) + QStringLiteral("供货单位:") +
                  supplier + QString(25, QLatin1Char(' ')) + QStringLiteral("采购单号:") + UMEdtSLDH->text().trimmed(),
              QStringLiteral("审核人：                        申请人：                    采购人：                     "
                             "               打印日期:") +
                  ServerDate(),
              QString(), QString(), QString());
}

void TfrmYK_CGDJH::TBtnOutputClick()
{
    // Saving first makes the sheet match the stored plan. A mode other than Browsing afterwards
    // means the save did not go through, and the export stops.
    TBtnSaveClick();
    if (EditMode != Browsing || QueryYPCGJH->IsEmpty() || !QueryCGJHMX->Active() || QueryCGJHMX->IsEmpty())
        return;
    exportLines(QStringLiteral("药品采购大计划单"), IEdtGHDW->text().trimmed());
}

void TfrmYK_CGDJH::TBtnAllOutPutClick()
{
    TBtnSaveClick();
    if (EditMode != Browsing || QueryYPCGJH->IsEmpty())
        return;
    const QString number = UMEdtSLDH->text().trimmed();
    if (number.isEmpty()) {
        if (QueryCGJHMX->Active() && !QueryCGJHMX->IsEmpty())
            ShowInfo(QStringLiteral("请先保存计划单！"));
        return;
    }
    QList<QPair<int, QString>> suppliers;
    // The test C.GHDWNM >= 0 leaves out NULL, so lines without a supplier get a sheet of their own
    // at the end. With suppliers 3 and 7 and one line without, the sheets come out as 7, 3 and
    // then one with a blank name.
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT C.GHDWNM, W.GHDWMC FROM YK_YPCGJH D"
                                            " JOIN YK_CGJHMX C ON D.CGJHDH = C.CGJHDH"
                                            " LEFT JOIN BM_YPGHDW W ON C.GHDWNM = W.GHDWNM"
                                            " WHERE D.SFQR00 = '3' AND D.YKBMBH = ? AND D.CGJHDH = ?"
                                            " AND C.GHDWNM >= 0 ORDER BY C.GHDWNM DESC"),
                             {StoreDeptId, number});
    while (q.next())
        suppliers.append({q.value(0).toInt(), q.value(1).toString()});
    const QString title = QStringLiteral("分单位药品采购大计划单");
    for (const auto &[id, name] : suppliers) {
        LoadMasterLinesOfSupplier(number, id);
        exportLines(title, name);
    }
    LoadMasterLinesWithoutSupplier(number);
    if (!QueryCGJHMX->IsEmpty())
        exportLines(title, QString(35, QLatin1Char(' ')));
    // The exports leave the grid narrowed to one group; without this reload the user would go on
    // working with part of the plan.
    LoadMasterPlanLines(number);
}

void TfrmYK_CGDJH::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmDocumentEntry::FormKeyDown(key, shift);
    // Qt reports Shift+Tab as Key_Backtab, so Shift is added to let GridMoveCell see the backward
    // direction. The base runs first and gets key by reference, so this test sees the key as the
    // base left it.
    if ((EditMode == Adding || EditMode == Editing) && (key == Qt::Key_Tab || key == Qt::Key_Backtab))
        GridMoveCell(this, DBGridEh1, key, key == Qt::Key_Backtab ? shift | Qt::ShiftModifier : shift);
}
