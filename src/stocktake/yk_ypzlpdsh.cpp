/*
 * Shows a total stock-take with its amounts to the person who confirms it; the grid is read only.
 * Take holds the head and line queries and the grid, and QueryNotes, QueryLines, DBGridEh1 and
 * GridLines are further names for them. Refresh fills them, and FormActivate reloads only when the
 * take has vanished from the database meanwhile. TBtnConfirmClick runs its checks in a fixed order
 * and starts its transaction only after the last one has passed.
 */
#include "stocktake/yk_ypzlpdsh.h"

#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/identitycheck.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/progress.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/templatedocs.h"
#include "printing/templateroute.h"
#include "stocktake/stocktake.h"
#include "stocktake/stocktakescreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

double numberAt(const YkQuery &q, int row, const char *field)
{
    return q.Value(row, QString::fromLatin1(field)).toDouble();
}

} // namespace

TfrmYK_YPZLPDSH::TfrmYK_YPZLPDSH(QWidget *parent) : TfrmDocumentList(parent)
{
    setObjectName(QStringLiteral("frmYK_YPZLPDSH"));
    setWindowTitle(QStringLiteral("总量盘点审核"));
    Take = new TTakeView(this);
    QueryNotes = Take->QueryHead;
    QueryLines = Take->QueryLines;
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"),
                                &TfrmYK_YPZLPDSH::TBtnConfirmClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_YPZLPDSH::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    TBtnOption =
        AddListButton(bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"), &TfrmYK_YPZLPDSH::TBtnOptionClick);
    TBtnPrint = AddPrintButton(bar);
    TBtnExit = AddExitButton(bar);
    bar->addStretch(1);
    Take->Build(new QVBoxLayout(this), bar, false);
    Take->EnterMovesToNextLine();
    DBGridEh1 = GridLines = Take->DBGridEh1;

    for (const char *f : {"C_ZMJE", "C_SJJE", "C_YKJE", "GJ_ZMJE00", "GJ_SJJE00", "GJ_YKJE00"})
        QueryLines->AddCalcField(QString::fromLatin1(f), FieldKind::Float);
    // Amounts use PFJ000 when the wholesale option is on and PDDJ00 when it is N: 12 at 2.50 gives
    // 30.00. The C_ fields can thus hold either kind of amount. A line not yet counted reads as
    // quantity 0.
    QueryLines->OnCalcFields = [](YkQuery &q, int row) {
        const bool wholesale = UserYK_SFPFJPD != QLatin1String("N");
        const double price = wholesale ? numberAt(q, row, "PFJ000") : numberAt(q, row, "PDDJ00");
        // The three arrays are read with one index, in the order book, count, difference; an entry
        // moved in one must move in all.
        const char *quantities[] = {"ZMSLKC", "SJSLKC", "YKSLKC"};
        const char *retail[] = {"C_ZMJE", "C_SJJE", "C_YKJE"};
        const char *bought[] = {"GJ_ZMJE00", "GJ_SJJE00", "GJ_YKJE00"};
        for (int i = 0; i < 3; ++i) {
            const double quantity = numberAt(q, row, quantities[i]);
            q.SetCalcValue(row, QString::fromLatin1(retail[i]), AmountOf(quantity, price));
            // the purchase amounts only with the wholesale option on
            q.SetCalcValue(row, QString::fromLatin1(bought[i]),
                           wholesale ? QVariant(AmountOf(quantity, numberAt(q, row, "GJJ000"))) : QVariant());
        }
    };

    YkGrid *g = DBGridEh1;
    const struct {
        const char *field;
        const char *title;
        int width;
        bool sum;
    } columns[] = {{"PDXH00", "序号", 50, false},
                   {"YPMC00", "药品名称", 150, false},
                   {"YPGG00", "规格", 90, false},
                   {"PDDW00", "单位", 40, false},
                   {"PDDJ00", "零售价", 70, false},
                   {"GJJ000", "购进价", 70, false},
                   {"PFJ000", "批发价", 70, false},
                   {"ZMSLKC", "账面数|数量", 70, false},
                   {"C_ZMJE", "账面数|金额", 80, true},
                   {"SJSLKC", "实存数|数量", 70, false},
                   {"C_SJJE", "实存数|金额", 80, true},
                   {"YKSLKC", "盈亏数|数量", 70, false},
                   {"C_YKJE", "盈亏数|金额", 80, true},
                   {"PYSM00", "拼音首码", 70, false},
                   {"WBSM00", "五笔首码", 70, false},
                   {"BZ0000", "备注", 100, false},
                   {"GJ_ZMJE00", "购进|账面金额", 80, true},
                   {"GJ_SJJE00", "购进|实际金额", 80, true},
                   {"GJ_YKJE00", "购进|盈亏金额", 80, false},
                   {"MZFYDW", "门诊发药单位", 80, false},
                   {"M2J000", "比例", 50, false}};
    for (const auto &c : columns) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        if (c.sum) {
            g->column(i).Footers = {YkGridFooter{YkGridFooter::Sum, {}, {}, {}, {}}};
            g->column(i).DisplayFormat = QStringLiteral("0.00");
        }
    }
    g->column(1).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    g->column(2).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    g->setFooterRowCount(1);
    g->setReadOnly(true);
    g->columnsChanged();
}

// Uses the same statement as the entry screen TfrmYK_YPZLPD, so both show a take from the same
// fields.
void TfrmYK_YPZLPDSH::Refresh()
{
    Take->Refresh(TotalTakeLinesSql(), true);
}

// The take may have been cancelled on another screen or workstation while this window was in the
// background. Reloading only then spares reading all lines on each return to the window.
void TfrmYK_YPZLPDSH::FormActivate()
{
    TfrmOperateModel::FormActivate();
    RunHandler([this] {
        if (takeCancelled())
            Refresh();
    });
}

// Cancelled means that the take's row in YK_YPPD00 is gone. Number 0 answers false without a
// query; otherwise FormActivate would reload each time while no take is loaded.
bool TfrmYK_YPZLPDSH::takeCancelled()
{
    if (Take->Number() == 0)
        return false;
    QSqlQuery q = His().exec(QStringLiteral("SELECT 1 FROM YK_YPPD00 WHERE YPPDPC=?"), {Take->Number()});
    return !q.next();
}

void TfrmYK_YPZLPDSH::TBtnLocateClick()
{
    Take->ShowFilter();
}

void TfrmYK_YPZLPDSH::ScreenShown()
{
    YkGrid *g = DBGridEh1;
    const bool wholesale = UserYK_SFPFJPD != QLatin1String("N");
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("PDDJ00")), !wholesale);
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("PFJ000")), wholesale);
    g->columnsChanged();
    Refresh();
}

// Each early return comes before ConfirmTotalTake, so a refusal confirms nothing. A cancelled take
// is caught first and leads to a reload instead of a question.
void TfrmYK_YPZLPDSH::TBtnConfirmClick()
{
    if (takeCancelled()) {
        ShowError(QStringLiteral("该盘点单已经被取消了,不能再确认."));
        Refresh();
        return;
    }
    // IsConfirmed is evaluated only after a yes, since || stops at the first true operand, so it
    // sees the state as it is once the box has closed.
    if (!AskYesNo(QStringLiteral("该次盘点结果将被确认,是否继续?"), AskCaption) || Take->IsConfirmed())
        return;
    // A null SJSL00 is a line without a count, a stored 0 is a count. Two null lines, for example,
    // bring a second question, and the user may still go on.
    QSqlQuery open = His().exec(QStringLiteral("SELECT count(*) FROM YK_YPPDMX WHERE YPPDPC=? AND SJSL00 IS NULL"),
                                {Take->Number()});
    if (open.next() && open.value(0).toLongLong() > 0 &&
        !AskYesNo(QStringLiteral("还有药品未输完,是否继续确认操作?"), AskCaption))
        return;
    // At site S4 someone must pass the identity check, and the employee number it returns must
    // hold the stock-take right for SystemCode. Both tests come before the transaction, so it is
    // not held open while a dialog waits for input.
    if (IsSite(Site::S4)) {
        int employee = 0;
        QString name;
        if (!CheckUserIdentity(QStringLiteral("身份验证"), QStringLiteral("确认人"), QStringLiteral("0"), employee,
                               name))
            return;
        if (!HasStockTakeRight(employee, SystemCode, His())) {
            ShowInfo(QStringLiteral("对不起，你无盘点确认权限！"));
            return;
        }
    }
    // The flag handed to ConfirmTotalTake is true only for a parameter of Y; any other value, an
    // empty one included, counts as no. An error leaves the screen open, success closes it.
    try {
        ProgressScope progress(QStringLiteral("盘点确认"), 1);
        progress.Writing();
        DbTransaction t;
        ConfirmTotalTake(Take->Number(), SessionEmployeeId, ParamYK_YPZLPDSFYJLDW == QLatin1String("Y"), His());
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(QStringLiteral("盘点确认成功!"));
    close();
}

void TfrmYK_YPZLPDSH::TBtnOptionClick()
{
    Take->DBgridEhAgent1->AgentCreate();
    Take->DBgridEhAgent1->AgentShow();
}

// The argument is not used: the take on screen is printed, under Take's number. Slot 19 at N
// selects the grid print with scope and signature texts; any other value selects the template,
// which gets only the number.
void TfrmYK_YPZLPDSH::PrintNote(const QString &)
{
    if (QueryLines->IsEmpty())
        return;
    if (CustomPrintSlot(19) != QLatin1String("N")) {
        PrintStockTakeByTemplate(QString::number(Take->Number()), false);
        return;
    }
    PrintGrid(DBGridEh1, HospitalShortName + QStringLiteral("药品盘点报表"),
              QStringLiteral("盘点部门：") + SessionDeptName + QStringLiteral(" 类别：") + Take->ClassName +
                  QStringLiteral("  药理：") + Take->PharmacologyName + QStringLiteral("  剂型：") + Take->FormName +
                  QStringLiteral("    日期:") + Take->edt_PDRQ->text() + QStringLiteral(" No：") + Take->edt_BH->text(),
              QStringLiteral("主任：          复核：          科主管：          仓管：   "),
              QStringLiteral("制表:") + SessionEmployeeName + QStringLiteral("   打印日期：") + ServerDate(), QString(),
              QString());
}
