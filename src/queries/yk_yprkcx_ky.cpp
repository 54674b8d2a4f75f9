#include "queries/yk_yprkcx_ky.h"

#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printky.h"
#include "queries/ledgerfigures.h"
#include "queries/receiptquerycolumns.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QToolButton>

namespace {

QString ResearchStateText(const QString &state)
{
    const QString s = state.trimmed();
    return s == QLatin1String("1")   ? QStringLiteral("已审核")
           : s == QLatin1String("2") ? QStringLiteral("已转正")
           : s == QLatin1String("3") ? QStringLiteral("已确认")
                                     : QStringLiteral("未确认");
}

int ResearchCategoryForStore(const QString &storeName)
{
    if (storeName.contains(QStringLiteral("西")))
        return 0;
    if (storeName.contains(QStringLiteral("成")))
        return 1;
    if (storeName.contains(QStringLiteral("草")) || storeName.contains(QStringLiteral("中")))
        return 2;
    return 0;
}

QList<int> Positions(int first, int last)
{
    QList<int> out;
    for (int p = first; p <= last; ++p)
        out << p;
    return out;
}

} // namespace

TfrmYK_YPRKCX_KY::TfrmYK_YPRKCX_KY(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_YPRKCX_KY"), QStringLiteral("药品入库查询"), parent)
{
    Query->setObjectName(QStringLiteral("QueryYPRKCX"));
    BookmarkFields = {QStringLiteral("RKDH00")};
    LoadsLayout = false;
    buildToolBar();

    AddPeriod(false, {1, 0, 2});
    AddDateBasisButtons(this, Conditions, RadBSRRQ, RadBQRRQ, RadBSHRQ);
    auto *row = new QHBoxLayout;
    ConditionRows->addLayout(row);
    AddClassLists(false, row);
    {
        const QSignalBlocker block(ECmb_YPLB);
        ECmb_YPLB->SetItemIndex(ResearchCategoryForStore(SessionDeptName));
        FillClassLists(ECmb_YPLB->CurrentValue());
    }
    buildColumns();
}

void TfrmYK_YPRKCX_KY::buildToolBar()
{
    BtnRefresh->setText(QStringLiteral("细刷新"));
    BtnRefreshM = InsertToolButton(QStringLiteral("BtnRefreshM"), QStringLiteral("主刷新"), BtnRefresh);
    ConnectHandler(BtnRefreshM, this, &TfrmYK_YPRKCX_KY::BtnRefreshMClick);
    BtnPrint->setText(QStringLiteral("重打(&P)"));
    TBtnEdit = InsertToolButton(QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnEdit->setEnabled(false);
    ConnectHandler(TBtnEdit, this, &TfrmYK_YPRKCX_KY::TBtnEditClick);
    BtnPrintHZ = InsertToolButton(QStringLiteral("BtnPrintHZ"), QStringLiteral("汇总(&H)"));
    BtnPrint1 = InsertToolButton(QStringLiteral("BtnPrint1"), QStringLiteral("打印(&P)"));
    TbtnPrintYSD = InsertToolButton(QStringLiteral("TbtnPrintYSD"), QStringLiteral("验收单"));
    for (QToolButton *b : {BtnPrintHZ, BtnPrint1, TbtnPrintYSD, TbtnOutput, BtnHelp})
        b->hide();
    disconnect(TBtnLocate, &QToolButton::clicked, this, nullptr);
    ConnectHandler(TBtnLocate, this, &TfrmYK_YPRKCX_KY::TBtnLocateClick);
    // Shown and unticked; the research receipt always previews.
    chkSFYL = new QCheckBox(QStringLiteral("单据预览"), TlBar);
    chkSFYL->setObjectName(QStringLiteral("chkSFYL"));
    Memo1 = new QLineEdit(TlBar);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    auto *bar = qobject_cast<QHBoxLayout *>(TlBar->layout());
    bar->insertWidget(bar->count() - 1, chkSFYL);
    bar->insertWidget(bar->count() - 1, Memo1);
}

void TfrmYK_YPRKCX_KY::buildColumns()
{
    AddGridColumns(DBGridEh1, ResearchReceiptQueryColumns());
    for (const char *f : {"C_LSJE", "C_PFJE", "C_JXCJ"})
        Query->AddCalcField(QLatin1String(f), FieldKind::Float);
    Query->OnCalcFields = [](YkQuery &q, int row) {
        const double qty = q.Value(row, QStringLiteral("RKSL00")).toDouble();
        const double retail = AmountOf(qty, q.Value(row, QStringLiteral("LSDJ00")).toDouble());
        q.SetCalcValue(row, QStringLiteral("C_LSJE"), retail);
        q.SetCalcValue(row, QStringLiteral("C_PFJE"), AmountOf(qty, q.Value(row, QStringLiteral("PFDJ00")).toDouble()));
        q.SetCalcValue(row, QStringLiteral("C_JXCJ"),
                       SumAmounts({retail, -q.Value(row, QStringLiteral("GJJE00")).toDouble()}));
    };
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(0).Checkboxes = true;
    DBGridEh1->column(0).KeyList = {QStringLiteral("Y"), QStringLiteral("N")};
    DBGridEh1->column(0).ReadOnly = true;
    DBGridEh1->column(2).Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    DBGridEh1->column(6).Footers[0] = {YkGridFooter::Text, QString(), {}, {}, {}};
    for (int pos : {17, 20, 22, 24, 25})
        DBGridEh1->column(pos).Footers[0].kind = YkGridFooter::Sum;
    for (int pos : {9, 10, 20, 22, 24, 25, 51})
        DBGridEh1->column(pos).DisplayFormat = QStringLiteral("0.00");
    for (int pos : {9,  10, 12, 18, 19, 20, 21, 22, 23, 24, 25, 27, 29, 30, 31, 32, 36, 37,
                    38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 54, 55, 56, 57})
        DBGridEh1->column(pos).Visible = false;
    DBGridEh1->columnsChanged();
    Query->SetFieldGetText(QStringLiteral("RKZT00"), [](const QVariant &v) { return ResearchStateText(v.toString()); });
    for (const char *f : {"QRRQ00", "SHRQ00", "FPRQ00", "SCRQ00", "YPSXRQ", "JHRQ01", "JHRQ00"})
        Query->SetFieldGetText(QLatin1String(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    connect(DBGridEh1, &YkGrid::cellClick, this, [this] { RunHandler([this] { RefreshStatusLine(); }); });
    DBGridEh1->OnKeyUp = [this](QKeyEvent *e) {
        if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && Query->Active() && !Query->IsEmpty())
            RunHandler([this] { RefreshStatusLine(); });
        return false;
    };
}

void TfrmYK_YPRKCX_KY::ScreenShow()
{
    // The frame sets both dates to today.
    Memo1->hide();
}

QString TfrmYK_YPRKCX_KY::periodLine(QVariantList &params) const
{
    const QueryPeriod p = ReadPeriod();
    const QString column = RadBSHRQ->isChecked()   ? QStringLiteral("A.SHRQ00")
                           : RadBQRRQ->isChecked() ? QStringLiteral("A.QRRQ00")
                                                   : QStringLiteral("A.JHRQ00");
    params << p.StartDate << p.EndDate;
    return QStringLiteral(" AND ") + column + QStringLiteral(">=? AND ") + column + QStringLiteral("<=? ");
}

QString TfrmYK_YPRKCX_KY::classLines(QVariantList &params) const
{
    QString text;
    if (!ECmb_YPLB->CurrentValue().isEmpty())
        text += PrefixCondition(QStringLiteral("A.LBBH00"), ECmb_YPLB->CurrentValue(), params);
    text += PrefixCondition(QStringLiteral("A.YLBH00"), ECmb_YPYL->CurrentValue(), params);
    text += PrefixCondition(QStringLiteral("A.JXBH00"), ECmb_YPJX->CurrentValue(), params);
    return text;
}

// The line statement; the main refresh runs its own.
QStringList TfrmYK_YPRKCX_KY::BuildStatement(QVariantList &params)
{
    params << StoreDeptId;
    // One after the other: the operands of one "+" may be evaluated in either order, and
    // each appends its values to params.
    QString where = QStringLiteral(" AND A.YKBMBH=? ");
    where += periodLine(params);
    where += classLines(params);
    return {QStringLiteral("SELECT A.* FROM VW_YK_YPRKCX_KY A WHERE 1=1") + where,
            QStringLiteral(" ORDER BY A.RKLXMC,A.RKZT00,A.RKDH00,A.YPRKPC")};
}

void TfrmYK_YPRKCX_KY::showColumns(const QList<int> &shown, const QList<int> &hidden)
{
    for (int p : shown)
        DBGridEh1->column(p).Visible = true;
    for (int p : hidden)
        DBGridEh1->column(p).Visible = false;
    DBGridEh1->columnsChanged();
}

void TfrmYK_YPRKCX_KY::BtnRefreshMClick()
{
    QVariantList params{StoreDeptId};
    QString sql = QStringLiteral("SELECT A.*,' ' JXMC00,' ' ZLQK00,' ' YSJL00 FROM VW_YK_RKZBCX_KY A"
                                 " WHERE A.YKBMBH=? ");
    if (!IsSite(Site::S13) && !ECmb_YPLB->CurrentValue().isEmpty())
        sql += PrefixCondition(QStringLiteral("A.LBBH00"), ECmb_YPLB->CurrentValue(), params);
    sql += periodLine(params);
    m_lineView = false;
    // The view's columns are set before its rows come, so that the first rows shown are
    // drawn in them.
    showColumns({0, 1, 2, 3, 4, 6, 34, 35, 37, 58, 59},
                Positions(5, 5) + Positions(7, 33) + Positions(36, 36) + Positions(45, 57));
    RunStatement({sql, QStringLiteral(" ORDER BY A.RKLXMC,A.RKZT00,A.RKDH00")}, params);
    DBGridEh1->setFooterValue(0, 6, QString());
    RefreshStatusLine();
}

void TfrmYK_YPRKCX_KY::BtnRefreshClick()
{
    QVariantList params;
    const QStringList lines = BuildStatement(params);
    m_lineView = true;
    showColumns({6, 7, 8, 13, 14, 15, 16, 26, 28, 34, 35, 52, 53, 58, 59},
                Positions(5, 5) + Positions(9, 12) + Positions(17, 20) + Positions(22, 25) + Positions(27, 27) +
                    Positions(29, 33) + Positions(36, 51) + Positions(54, 57));
    RunStatement(lines, params);
    // The distinct drugs of the period, counted by the database.
    QSqlQuery count = His().exec(QStringLiteral("SELECT COUNT(DISTINCT YPBM00) YPBM00") +
                                     lines.first().mid(lines.first().indexOf(QStringLiteral(" FROM "))),
                                 params);
    const QString kinds = count.next() ? count.value(0).toString() : QStringLiteral("0");
    DBGridEh1->setFooterValue(0, 6, QStringLiteral("品种数:") + kinds);
    if (Query->Active() && !Query->IsEmpty())
        Query->SetRecNo(Query->RecordCount() - 1);
    RefreshStatusLine();
}

void TfrmYK_YPRKCX_KY::RefreshStatusLine()
{
    const bool any = Query->Active() && !Query->IsEmpty();
    const QString state = any ? Query->FieldValue(QStringLiteral("RKZT00")).toString().trimmed() : QString();
    TBtnEdit->setEnabled(any && state == QLatin1String("0"));
    if (!any) {
        Memo1->clear();
        return;
    }
    const QString number = Query->FieldValue(QStringLiteral("RKDH00")).toString().trimmed();
    if (m_lineView)
        Memo1->setText(QStringLiteral("单号 ") + number + ResearchStateText(state) + QLatin1Char(' ') +
                       Query->FieldValue(QStringLiteral("YPMC00")).toString() + QLatin1Char('(') +
                       Query->FieldValue(QStringLiteral("YPGG00")).toString() + QStringLiteral(") 购进额 ") +
                       MoneyText(Query->FieldValue(QStringLiteral("GJJE00")).toDouble()) + QStringLiteral(" 零售额 ") +
                       MoneyText(Query->FieldValue(QStringLiteral("C_LSJE")).toDouble()));
    else
        Memo1->setText(
            QStringLiteral("单号 ") + number + QLatin1Char(' ') + ResearchStateText(state) +
            QStringLiteral(" 购进金额 ") + MoneyText(Query->FieldValue(QStringLiteral("GJZJE0")).toDouble()) +
            QStringLiteral(" 零售金额 ") + MoneyText(Query->FieldValue(QStringLiteral("LSZJE0")).toDouble()));
}

void TfrmYK_YPRKCX_KY::TBtnLocateClick()
{
    if (!Query->Active() || Query->IsEmpty())
        return;
    DbGridEhFilter1->ShowFilterDialog();
    CountDrugKinds();
}

void TfrmYK_YPRKCX_KY::CountDrugKinds()
{
    if (!Query->Active())
        return;
    DBGridEh1->setFooterValue(0, 6, QStringLiteral("品种数:") + QString::number(CountListedDrugs(Query)));
}

void TfrmYK_YPRKCX_KY::BtnPrintClick()
{
    if (!Query->Active() || Query->IsEmpty())
        return;
    if (Query->FieldValue(QStringLiteral("RKZT00")).toString().trimmed() == QLatin1String("0")) {
        ShowWarning(QStringLiteral("入库单尚未确认，无法重打!"));
        return;
    }
    if (ParamYK_YSHDJSFYXCD == QLatin1String("Y") &&
        Query->FieldValue(QStringLiteral("SFSH00")).toString().trimmed() == QLatin1String("Y"))
        return;
    PrintKYReceipt(KYReceiptTitle, Query->FieldValue(QStringLiteral("RKDH00")).toString().trimmed(), 1);
}

void TfrmYK_YPRKCX_KY::TBtnEditClick()
{
    if (!TBtnEdit->isEnabled() || !Query->Active() || Query->IsEmpty())
        return;
    const QString number = Query->FieldValue(QStringLiteral("RKDH00")).toString().trimmed();
    if (!OpenDocumentInScreen(QStringLiteral("frmYK_YPRK_KY"), number) || !IsSite(Site::S13))
        return;
    if (QWidget *entry = FindOpenScreen(QStringLiteral("frmYK_YPRK_KY")))
        if (auto *grid = entry->findChild<YkGrid *>(QStringLiteral("DBGridEh1"))) {
            grid->setFocus();
            grid->setSelectedIndex(3);
        }
}

void TfrmYK_YPRKCX_KY::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The minus key shows the research receipt's layout filled with the current note.
    if (key == Qt::Key_Minus && shift == Qt::NoModifier) {
        const QString number = Query->Active() && !Query->IsEmpty()
                                   ? Query->FieldValue(QStringLiteral("RKDH00")).toString().trimmed()
                                   : QStringLiteral("0");
        PrintKYReceipt(KYReceiptTitle, number, 3);
        key = 0;
        return;
    }
    TfrmQueryFrame::FormKeyDown(key, shift);
}
