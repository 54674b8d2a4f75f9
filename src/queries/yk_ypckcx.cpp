/*
 * Shows a store's issues in one grid and one query that serve two views: a row for each document,
 * or a row for each issued batch. A refresh sets m_lineView, and from that flag follow the visible
 * columns, the statement and its sort order. The status line below the conditions follows the
 * current row. The batch conditions are built in one place, because the printed totals of one site
 * have to cover the same rows as the list. Reprinting works from the current row's document
 * number, so it serves both views.
 */
#include "queries/yk_ypckcx.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/issueprints.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct IssueQueryColumn {
    const char *field;
    QString title;
    int width;
};

// The grid's columns in their designed order (the drug name is the 14th).
const IssueQueryColumn IssueQueryColumns[] = {
    {"SFSH00", QStringLiteral("是否审核"), 50},
    {"QLZT00", QStringLiteral("出库状态"), 60},
    {"CKQXMC", QStringLiteral("出库去向"), 100},
    {"CKLXMC", QStringLiteral("出库类型"), 70},
    {"QRRQ00", QStringLiteral("出库日期"), 80},
    {"SHRQ00", QStringLiteral("审核日期"), 80},
    {"RFPH00", QStringLiteral("售证号（发票号）"), 90},
    {"CFPH00", QStringLiteral("出库单|发票号"), 80},
    {"FPRQ00", QStringLiteral("出库单|发票日期"), 80},
    {"YPQLDH", QStringLiteral("请领单号"), 110},
    {"GJZJE0", QStringLiteral("购进总金额"), 90},
    {"LSZJE0", QStringLiteral("零售总金额"), 90},
    {"YPBM00", QStringLiteral("药品编码"), 70},
    {"YPMC00", QStringLiteral("药品名称"), 150},
    {"YPGG00", QStringLiteral("规格"), 90},
    {"QLDW00", QStringLiteral("单位"), 40},
    {"QLSL00", QStringLiteral("预出库数"), 60},
    {"SFSL00", QStringLiteral("实出数"), 60},
    {"GJDJ00", QStringLiteral("购进价|单价"), 70},
    {"C_GJJE", QStringLiteral("购进价|金额"), 80},
    {"PFDJ00", QStringLiteral("批发价|单价"), 70},
    {"C_PFJE", QStringLiteral("批发价|金额"), 80},
    {"QLDJ00", QStringLiteral("零售价|单价"), 70},
    {"C_SCJE", QStringLiteral("零售价|金额"), 80},
    {"C_JXCJ", QStringLiteral("进销差价"), 80},
    {"LYRXM0", QStringLiteral("领药人"), 60},
    {"QRRXM0", QStringLiteral("确认人"), 60},
    {"SHRXM0", QStringLiteral("审核人"), 60},
    {"CZYXM0", QStringLiteral("操作员"), 60},
    {"BZ0000", QStringLiteral("备注"), 100},
    {"YPSXRQ", QStringLiteral("有效期"), 80},
    {"SCPH00", QStringLiteral("批号"), 80},
    {"SCCJZW", QStringLiteral("生产厂家"), 120},
    {"PYSM00", QStringLiteral("拼音首码"), 70},
    {"YPXZ01", QStringLiteral("药品性质"), 80},
    {"YPMLBZ", QStringLiteral("药品目录备注"), 100},
    {"ZBQMC0", QStringLiteral("中标期"), 80},
};
// Counted from 0, so the 14th entry is 13. ShowRowStatus tells the two views apart by this column;
// a column inserted before YPMC00 has to move the number too.
constexpr int DrugNameColumn = 13;

// Both sorts share their first four keys, so documents follow the same order in either view; only
// the last key, which orders rows within a document, differs.
const QString OrderMain = QStringLiteral("ORDER BY CKQXMC,CKLXMC,QLZT00,YPQLDH,YPNM00");
const QString OrderLines = QStringLiteral("ORDER BY CKQXMC,CKLXMC,QLZT00,YPQLDH,YPCKPC");

// Takes YYYYMMDD without checking its length: "20240315" becomes "2024.03.15".
QString IssueDottedDate(const QString &ymd)
{
    return ymd.left(4) + QLatin1Char('.') + ymd.mid(4, 2) + QLatin1Char('.') + ymd.mid(6, 2);
}

// States other than "1" and "2", a blank one included, read as a department request. Trimming lets
// a value padded with blanks match.
QString StateText(const QString &state)
{
    const QString s = state.trimmed();
    if (s == QLatin1String("1"))
        return QStringLiteral("药库出库");
    if (s == QLatin1String("2"))
        return QStringLiteral("部门入库");
    return QStringLiteral("部门请领");
}

// Decides which of the two price pairs, wholesale or retail, the batch view shows.
bool Wholesale()
{
    return ParamYK_SFXSPFJ == QLatin1String("Y");
}

} // namespace

TfrmYK_YPCKCX::TfrmYK_YPCKCX(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_YPCKCX"), QStringLiteral("药品出库查询"), parent)
{
    Query->setObjectName(QStringLiteral("QueryYPCKCX"));
    // The issued batches are sorted by the documents' names, which no index gives. Read
    // in one plain statement, the parallel workers join and sort the batches and the
    // rows leave the server as the look-ups of each batch are done; a held cursor would
    // do it all alone before its first row.
    Query->StreamRows = true;
    BookmarkFields = {QStringLiteral("YPQLDH")};
    // the stored layout is applied over the view's columns at show (ScreenShow)
    LoadsLayout = false;

    // The base's refresh button becomes the batch refresh; the document refresh is a button of its
    // own, placed by BtnSelect.
    BtnRefresh->setText(QStringLiteral("细刷新(&R)"));
    BtnRefreshZ = InsertToolButton(QStringLiteral("BtnRefreshZ"), QStringLiteral("主刷新(&Z)"), BtnSelect);
    ConnectHandler(BtnRefreshZ, this, &TfrmYK_YPCKCX::BtnRefreshZClick);
    // The base's print button reprints the current document here, which is why printing the grid
    // needs a separate button.
    BtnPrint->setText(QStringLiteral("重打(&A)"));
    auto *menu = new QMenu(BtnPrint);
    P_ckd2 = menu->addAction(QStringLiteral("出库单2"));
    P_ckd2->setObjectName(QStringLiteral("P_ckd2"));
    connect(P_ckd2, &QAction::triggered, this, [this] { RunHandler([this] { P_ckd2Click(); }); });
    BtnPrint->setMenu(menu);
    // With this mode a press on the button still runs its own handler; only the arrow beside it
    // opens the menu.
    BtnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    BtnPrint1 = InsertToolButton(QStringLiteral("BtnPrint1"), QStringLiteral("打印(&P)"));
    ConnectHandler(BtnPrint1, this, &TfrmYK_YPCKCX::BtnPrint1Click);
    // The grid prints through "打印(&P)"; this screen has no export of its own.
    TbtnOutput->hide();
    BtnHelp->setEnabled(false);

    AddPeriod(false, {1, 0, 2});
    RadBQRRQ = new QRadioButton(QStringLiteral("确认日期"), this);
    RadBQRRQ->setObjectName(QStringLiteral("RadBQRRQ"));
    // Radio buttons under one parent exclude each other, so periodLine needs to look at only one
    // of them.
    RadBQRRQ->setChecked(true);
    RadBSHRQ = new QRadioButton(QStringLiteral("审核日期"), this);
    RadBSHRQ->setObjectName(QStringLiteral("RadBSHRQ"));
    Conditions->addWidget(RadBQRRQ);
    Conditions->addWidget(RadBSHRQ);

    RunHandler([this] {
        AddClassLists(false);
        // The class the store mostly keeps comes first: western, patent or herbal medicines.
        const QString store = SessionDeptName;
        // The order of the tests matters: a store named "中成药库" contains both "成" and "中" and has
        // to get 1, so "成" is tested first. A name that matches nothing keeps 0.
        int first = 0;
        if (store.contains(QStringLiteral("西")))
            first = 0;
        else if (store.contains(QStringLiteral("成")))
            first = 1;
        else if (store.contains(QStringLiteral("草")) || store.contains(QStringLiteral("中")))
            first = 2;
        {
            // The signal is held back so that presetting the class does not set off the box's
            // handlers while the screen is still being built. The index is capped to the list:
            // with two entries, 2 becomes 1, and an empty list gives -1, no selection.
            const QSignalBlocker quiet(ECmb_YPLB);
            ECmb_YPLB->SetItemIndex(qMin(first, ECmb_YPLB->count() - 1));
        }
        // Filled by hand, because the blocked signal above told nobody of the new class.
        FillClassLists(ECmb_YPLB->CurrentValue());
    });

    ECmb_SFZB = new TExpandComboBox(this);
    ECmb_SFZB->setObjectName(QStringLiteral("ECmb_SFZB"));
    ECmb_SFZB->addItems({AllEntry, QStringLiteral("中标"), QStringLiteral("非中标")});
    // Values run parallel to the entries. lineConditions tests only for "Y" and "N", so "0" adds
    // no condition.
    ECmb_SFZB->SetValues({QStringLiteral("0"), QStringLiteral("Y"), QStringLiteral("N")});
    ECmb_SFZB->SetItemIndex(0);
    AddCondition(QStringLiteral("是否中标"), ECmb_SFZB);
    ECmb_YPXZ = new TExpandComboBox(this);
    ECmb_YPXZ->setObjectName(QStringLiteral("ECmb_YPXZ"));
    const QStringList natures = {QStringLiteral("基本药物"), QStringLiteral("临时用处方药"),
                                 QStringLiteral("临时用非处方药"), QStringLiteral("非基本药物")};
    ECmb_YPXZ->addItem(AllEntry);
    ECmb_YPXZ->addItems(natures);
    // The texts double as the values compared with ypxz01 in the statement, so changing the
    // wording of an entry also changes what is searched for. The empty first value belongs to the
    // entry for all.
    ECmb_YPXZ->SetValues(QStringList{QString()} + natures);
    ECmb_YPXZ->SetItemIndex(0);
    AddCondition(QStringLiteral("性质"), ECmb_YPXZ);
    // Connected only after both boxes have their first index, so setting that index starts no
    // query. A change here lists the batches even if documents were showing, as only the batch
    // statement uses these two conditions.
    for (TExpandComboBox *box : {ECmb_SFZB, ECmb_YPXZ})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { BtnRefreshClick(); }); });
    Conditions->addStretch(1);

    Memo1 = new QLabel(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Memo1->hide();
    ConditionRows->addWidget(Memo1);

    buildColumns();
    // Moving to another row rewrites the status line; refreshView also does so itself once the
    // refresh has been started.
    connect(Query, &YkQuery::currentChanged, this, [this] { ShowRowStatus(); });
}

// Sets up what both views share: the full set of columns, the computed amounts, the display texts
// and the footers. Which columns are visible is settled later by showViewColumns.
void TfrmYK_YPCKCX::buildColumns()
{
    for (const IssueQueryColumn &c : IssueQueryColumns)
        DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
    for (const char *f : {"C_SCJE", "C_GJJE", "C_PFJE", "C_JXCJ"})
        Query->AddCalcField(QLatin1String(f), FieldKind::Float);
    Query->OnCalcFields = [this](YkQuery &, int row) { calcFields(row); };
    for (const char *f : {"QRRQ00", "SHRQ00", "FPRQ00", "YPSXRQ"})
        Query->SetFieldGetText(QLatin1String(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    // A null state stays blank; passed through StateText it would read as a department request.
    Query->SetFieldGetText(QStringLiteral("QLZT00"),
                           [](const QVariant &v) { return v.isNull() ? QString() : StateText(v.toString()); });
    // The index is used unchecked, so only fields listed in IssueQueryColumns may be asked for.
    auto col = [this](const char *f) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f)));
    };
    col("SFSH00").Checkboxes = true;
    col("SFSH00").KeyList = {QStringLiteral("Y"), QStringLiteral("N")};
    DBGridEh1->setFooterRowCount(1);
    col("YPMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    col("YPQLDH").Footers[0].kind = YkGridFooter::Count;
    col("YPGG00").Footers[0].kind = YkGridFooter::Count;
    for (const char *f : {"GJZJE0", "LSZJE0", "QLSL00", "SFSL00", "C_GJJE", "C_PFJE", "C_SCJE", "C_JXCJ"})
        col(f).Footers[0].kind = YkGridFooter::Sum;
    for (const char *f : {"GJZJE0", "LSZJE0", "C_GJJE", "C_PFJE", "C_SCJE", "C_JXCJ"})
        col(f).DisplayFormat = QStringLiteral("0.00");
    // These start hidden; the batch view switches them on.
    for (const char *f : {"RFPH00", "CFPH00", "FPRQ00", "QLSL00"})
        col(f).Visible = false;
    DBGridEh1->columnsChanged();
}

void TfrmYK_YPCKCX::showColumns(const QList<const char *> &fields, bool visible)
{
    // Showing a column fits every column to the rows again: only what changes is switched.
    for (const char *f : fields) {
        // A field that has no column gives a negative index and is passed over.
        const int i = FindColumnIndex(DBGridEh1, QLatin1String(f));
        if (i >= 0 && DBGridEh1->isColumnVisible(i) != visible)
            DBGridEh1->setColumnVisible(i, visible);
    }
}

// The screen opens on the view its refresh lists (the issued batches), so its columns
// stand as the refresh will show them, the user's stored layout over them.
void TfrmYK_YPCKCX::ScreenShow()
{
    Memo1->hide();
    showViewColumns();
}

void TfrmYK_YPCKCX::calcFields(int row)
{
    YkQuery *q = Query;
    const QVariant issued = q->Value(row, QStringLiteral("SFSL00"));
    if (issued.isNull())
        return; // a document row has no line figures
    const double qty = issued.toDouble();
    // Ten units at a retail price of 3.50 and a purchase price of 2.80 give 35.00 and 28.00, and
    // the difference column then shows 7.00. The difference is taken from the two finished amounts
    // and not from the prices, so it agrees with the columns beside it.
    auto amount = [&](const char *price) { return AmountOf(qty, q->Value(row, QLatin1String(price)).toDouble()); };
    const double retail = amount("QLDJ00");
    const double purchase = amount("GJDJ00");
    q->SetCalcValue(row, QStringLiteral("C_SCJE"), retail);
    q->SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    q->SetCalcValue(row, QStringLiteral("C_PFJE"), amount("PFDJ00"));
    q->SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
}

// Both forms hold two marks, start then end, so callers bind the same values whichever date is
// chosen. The text begins with AND and has to follow an existing condition.
QString TfrmYK_YPCKCX::periodLine() const
{
    return RadBSHRQ->isChecked() ? QStringLiteral(" AND SHRQ00>=? AND SHRQ00<=? ")
                                 : QStringLiteral(" AND QRRQ00>=? AND QRRQ00<=? ");
}

// Appends values in the order of its marks: the nature if one is chosen, start, end, then the
// three class prefixes. The caller must already have bound whatever stands before these
// conditions, here the store.
QStringList TfrmYK_YPCKCX::lineConditions(QVariantList &params) const
{
    QStringList lines;
    const QString tender = ECmb_SFZB->CurrentValue();
    if (tender == QLatin1String("Y"))
        lines << QStringLiteral("AND SFZBYP='Y'");
    else if (tender == QLatin1String("N"))
        lines << QStringLiteral("AND SFZBYP='N'");
    if (!ECmb_YPXZ->CurrentValue().isEmpty()) {
        lines << QStringLiteral(" and ypxz01=? ");
        params << ECmb_YPXZ->CurrentValue();
    }
    const QueryPeriod p = ReadPeriod();
    lines << periodLine();
    params << p.StartDate << p.EndDate;
    // The class codes are matched as prefixes: a value of "2" finds "2" as well as "21", and an
    // empty value leaves just "%", which lets through every code that is not null.
    lines << QStringLiteral("AND LBBH00 LIKE ? AND YLBH00 LIKE ? AND JXBH00 LIKE ? ");
    params << ECmb_YPLB->CurrentValue() + QLatin1Char('%') << ECmb_YPYL->CurrentValue() + QLatin1Char('%')
           << ECmb_YPJX->CurrentValue() + QLatin1Char('%');
    return lines;
}

QStringList TfrmYK_YPCKCX::BuildStatement(QVariantList &params)
{
    params = {StoreDeptId};
    // The document view is narrowed only by store and period; the tender, nature and class boxes
    // have no effect on it.
    if (!m_lineView) {
        const QueryPeriod p = ReadPeriod();
        params << p.StartDate << p.EndDate;
        return {QStringLiteral("select * from VW_YK_CKZBCX"), QStringLiteral("WHERE YKBMBH=?"), periodLine(),
                OrderMain};
    }
    QStringList sql = {QStringLiteral("select * from VW_YK_YPCKCX "), QStringLiteral("WHERE YKBMBH=?")};
    sql << lineConditions(params) << OrderLines;
    return sql;
}

void TfrmYK_YPCKCX::BtnRefreshZClick()
{
    refreshView(false);
}

// As the override of the base's refresh, this makes the batch view the usual one; the tender and
// nature boxes come through here too.
void TfrmYK_YPCKCX::BtnRefreshClick()
{
    refreshView(true);
}

void TfrmYK_YPCKCX::refreshView(bool lines)
{
    // The flag has to be set first: both the column switch and BuildStatement, which supplies the
    // text of the query, read it.
    m_lineView = lines;
    showViewColumns();
    // The base is named explicitly: an unqualified call would reach this class's override, which
    // calls refreshView again without end.
    TfrmQueryFrame::BtnRefreshClick();
    ShowRowStatus();
}

// The view's columns and the user's stored layout, set before the statement is sent: the
// layout is read from the database, and a statement of the session's while the rows
// still come would wait for the last of them.
void TfrmYK_YPCKCX::showViewColumns()
{
    if (!m_lineView) {
        showColumns({"SFSH00", "QLZT00", "CKQXMC", "CKLXMC", "QRRQ00", "SHRQ00", "YPQLDH", "GJZJE0", "LSZJE0", "LYRXM0",
                     "QRRXM0", "SHRXM0", "CZYXM0"},
                    true);
        showColumns({"YPBM00", "YPMC00", "YPGG00", "QLDW00", "QLSL00", "SFSL00", "GJDJ00", "C_GJJE",
                     "PFDJ00", "C_PFJE", "QLDJ00", "C_SCJE", "C_JXCJ", "BZ0000", "YPSXRQ", "SCPH00",
                     "SCCJZW", "PYSM00", "RFPH00", "CFPH00", "FPRQ00", "YPMLBZ", "ZBQMC0"},
                    false);
        // The document view ends here, so the stored layout is applied only to the batch view.
        return;
    }
    // Document totals would repeat on each batch of a document, and the footer would add them up
    // again.
    showColumns({"GJZJE0", "LSZJE0"}, false);
    showColumns({"YPBM00", "YPMC00", "YPGG00", "QLDW00", "QLSL00", "SFSL00", "GJDJ00", "C_GJJE"}, true);
    // Exactly one of the two price pairs is switched on, before the stored layout is applied.
    showColumns({"PFDJ00", "C_PFJE"}, Wholesale());
    showColumns({"QLDJ00", "C_SCJE"}, !Wholesale());
    showColumns({"CZYXM0", "BZ0000", "YPSXRQ", "SCPH00", "SCCJZW", "RFPH00", "CFPH00", "FPRQ00"}, true);
    // the user's stored layout wins over the view's columns
    LoadGridLayout(QuerySystemName, this);
}

void TfrmYK_YPCKCX::ShowRowStatus()
{
    YkQuery *q = Query;
    // The line is hidden when there is no row to describe: query closed, result empty or no
    // current row.
    if (!q->Active() || q->IsEmpty() || q->RecNo() < 0) {
        Memo1->hide();
        return;
    }
    const QString number = q->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed();
    if (number.isEmpty()) {
        Memo1->hide();
        return;
    }
    const QString state = StateText(q->FieldValue(QStringLiteral("QLZT00")).toString());
    auto money = [q](const char *f) { return MoneyText(q->FieldValue(QLatin1String(f)).toDouble()); };
    // The drug name column shows which kind of row is on screen. Batch rows take their amounts
    // from the computed fields; document rows have none, because calcFields skips them, and use
    // the view's totals.
    if (DBGridEh1->isColumnVisible(DrugNameColumn))
        Memo1->setText(QStringLiteral("单号 ") + number + state + QLatin1Char(' ') +
                       q->FieldValue(QStringLiteral("YPMC00")).toString().trimmed() + QLatin1Char('(') +
                       q->FieldValue(QStringLiteral("YPGG00")).toString().trimmed() + QLatin1Char(')') +
                       QStringLiteral(" 购进额 ") + money("C_GJJE") + QStringLiteral(" 零售额 ") + money("C_SCJE"));
    else
        Memo1->setText(QStringLiteral("单号 ") + number + QLatin1Char(' ') + state + QStringLiteral(" 购进金额 ") +
                       money("GJZJE0") + QStringLiteral(" 零售金额 ") + money("LSZJE0"));
    Memo1->show();
}

void TfrmYK_YPCKCX::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmQueryFrame::FormKeyDown(key, shift);
    // Qt reports Shift+Tab as Key_Backtab. On the first row (0), or with no current row (-1), and
    // in the first visible column there is nothing further back in the grid, so the focus returns
    // to the end date. Setting the key to 0 marks it as used.
    if (key == Qt::Key_Backtab && DBGridEh1->hasFocus() && Query->RecNo() <= 0 &&
        DBGridEh1->SelectedIndex() == DBGridEh1->visibleColumns().value(0)) {
        EndDate->setFocus();
        key = 0;
    }
}

void TfrmYK_YPCKCX::reprint(bool second)
{
    // A result with rows can still lack a current one, so both are checked before any field is
    // read.
    if (ResultEmpty() || Query->RecNo() < 0)
        return;
    // Audited documents may not be printed again where the site says so.
    if (ParamYK_YSHDJSFYXCD == QLatin1String("Y") &&
        Query->FieldValue(QStringLiteral("SFSH00")).toString().trimmed() == QLatin1String("Y"))
        return;
    const QString number = Query->FieldValue(QStringLiteral("YPQLDH")).toString().trimmed();
    if (number.isEmpty())
        return;
    const bool transfer = Query->FieldValue(QStringLiteral("CKDLX0")).toString().trimmed() == QLatin1String("Y");
    // The printed form follows from the issue type, the transfer mark and whether the second form
    // was asked for; the document is then printed by its number.
    RunIssueReprint(IssueReprintFor(Query->FieldValue(QStringLiteral("CKLXBH")).toString(), transfer, second), number);
}

void TfrmYK_YPCKCX::BtnPrintClick()
{
    reprint(false);
}

void TfrmYK_YPCKCX::P_ckd2Click()
{
    reprint(true);
}

// Prints the grid under a title that follows the tender choice. One site gets money totals and
// places for signatures in the footer; the others get the preparer's name and the dates there.
void TfrmYK_YPCKCX::BtnPrint1Click()
{
    if (ResultEmpty())
        return;
    const QueryPeriod p = ReadPeriod();
    const bool site15 = IsSite(Site::S15);
    const QString dates = IssueDottedDate(p.StartDate) + QStringLiteral(" 至 ") + IssueDottedDate(p.EndDate);
    QString purchaseTotal, retailTotal;
    if (site15) {
        // The totals are the sums of the lines' own amounts, as the grid's footers add them.
        QVariantList params = {StoreDeptId};
        // The store is already in params, matching the first mark of the statement below; this
        // call appends the rest in order.
        const QStringList conditions = lineConditions(params);
        // Each line is rounded before the sum: three lines of 1.004 total 3.00, where rounding
        // only the sum would give 3.01. The conditions are joined with line breaks because some of
        // them have no blank at their ends.
        QSqlQuery totals = His().exec(QStringLiteral("select COALESCE(SUM(ROUND(QLDJ00*SFSL00,2)),0) AS LSJE_HJ,"
                                                     "COALESCE(SUM(ROUND(GJDJ00*SFSL00,2)),0) AS GJJE_HJ"
                                                     " from VW_YK_YPCKCX WHERE YKBMBH=? ") +
                                          conditions.join(QLatin1Char('\n')),
                                      params);
        // An aggregate without grouping returns exactly one row, and COALESCE makes its sums 0
        // when no batch matches. Retail is the first column, purchase the second.
        totals.next();
        retailTotal = MoneyText(totals.value(0).toDouble());
        purchaseTotal = MoneyText(totals.value(1).toDouble());
    }
    const QString tender = ECmb_SFZB->CurrentValue();
    const QString title = tender == QLatin1String("Y")   ? QStringLiteral("中标药品出库查询表")
                          : tender == QLatin1String("N") ? QStringLiteral("非中标药品出库查询表")
                                                         : QStringLiteral("药品出库查询表");
    QString condition = QStringLiteral("类别:") + ECmb_YPLB->currentText() + QStringLiteral("   药理:") +
                        ECmb_YPYL->currentText() + QStringLiteral("   剂型:") + ECmb_YPJX->currentText() +
                        QString(15, QLatin1Char(' '));
    QString footer;
    // The period is printed once in either form: at this site in the condition line, since the
    // footer is taken up by totals and signatures, elsewhere in the footer.
    if (site15) {
        condition += QStringLiteral("日期:") + dates;
        const QString gap(8, QLatin1Char(' '));
        footer = QStringLiteral("购进金额合计：") + purchaseTotal + QStringLiteral("  零售金额合计：") + retailTotal +
                 QString(21, QLatin1Char(' ')) + QStringLiteral("科主任:") + gap + QStringLiteral("会计：") + gap +
                 QStringLiteral("仓管：") + gap + QStringLiteral("采购：") + gap + QStringLiteral(" 打印日期:") +
                 ServerDate();
    } else {
        footer = QStringLiteral("制表人:") + SessionEmployeeName + QString(34, QLatin1Char(' ')) +
                 QStringLiteral("日期:") + dates + QString(41, QLatin1Char(' ')) + QStringLiteral("打印日期:") +
                 ServerDate();
    }
    PrintGrid(DBGridEh1, title, condition, footer, QString(), QString(), QString());
}
