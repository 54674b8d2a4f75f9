/*
 * Shows one store's carried-forward stock report, lets the user adjust one row of it, cancels the
 * latest carry-forward, and prints or exports the result. One site picks a carry-forward moment
 * from a box and the others pick a month; byTime() makes that choice and the query, the cancel,
 * the drill-down and the export text follow it. A refresh closes the edit grid first, then runs
 * the SQL from BuildStatement, so an edit has to be opened after a refresh and ends with the next
 * one. The column positions set up in the constructor are relied on by number in applyColumnRules,
 * and both walk the same class table.
 */
#include "queries/yk_jccybnew.h"

#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/ledgerdrill.h"
#include "queries/ledgerwrites.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The four drug classes: column prefix and the class's group title.
struct ClassColumns {
    // Joined to a suffix to form field names, so "XY" gives XYGJJE, XYLSJE and XYCJJE, and also to
    // form the aliases R10_XY and P_XY in the month query.
    const char *prefix;
    // An empty title makes the constructor use "药械" as the group title until applyColumnRules puts
    // the database name in its place.
    QString title;
};

// The order is fixed by its users: applyColumnRules indexes its shown[] flags by it, the grid
// columns follow it, and the save passes its amounts in it.
const ClassColumns Classes[] = {
    {"XY", QStringLiteral("西药")},
    {"CY", QStringLiteral("中成药")},
    {"ZY", QStringLiteral("中草药")},
    {"YX", QString()}, // the name of class "3"
};

const QString Asking = QStringLiteral("询问");
const QString Cancelled = QStringLiteral("取消结转成功!");

// Gives "N" when the parameter cache does not exist. Only an exact "Y" after trimming turns the
// switch on, as the callers compare with "Y".
QString PriceDifferenceSwitch()
{
    return ParamCache ? ParamCache->GetCS(QStringLiteral("YK_CJJESFDLGL"), QStringLiteral("N")).trimmed()
                      : QStringLiteral("N");
}

// An empty result, from a missing row or a blank name, hides the fourth class in applyColumnRules.
QString Category3Name()
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00 = '3'"));
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString Field(const char *prefix, const char *suffix)
{
    return QLatin1String(prefix) + QLatin1String(suffix);
}

// The differences and totals of each row, over the row's figures x.
QString ComputedColumns()
{
    // The expressions read the alias x, so they fit only around an inner query named x that
    // supplies GJJE, LSJE and CJJE for each class. The first class, for example, yields
    // x.XYLSJE-x.XYGJJE AS C_XYCJ.
    QStringList cols, purchase, retail, offset;
    for (const ClassColumns &c : Classes) {
        const QString gj = QStringLiteral("x.") + Field(c.prefix, "GJJE");
        const QString ls = QStringLiteral("x.") + Field(c.prefix, "LSJE");
        cols << ls + QLatin1Char('-') + gj + QStringLiteral(" AS C_") + Field(c.prefix, "CJ");
        purchase << gj;
        retail << ls;
        offset << QStringLiteral("x.") + Field(c.prefix, "CJJE");
    }
    // In C_CJHJ the brackets around the purchase sum matter: retail 10+20 less purchase 8+15 is 7,
    // while without them only the 8 would be subtracted and the 15 added.
    cols << purchase.join(QLatin1Char('+')) + QStringLiteral(" AS C_GJHJ")
         << retail.join(QLatin1Char('+')) + QStringLiteral(" AS C_LSHJ")
         << QStringLiteral("(") + retail.join(QLatin1Char('+')) + QStringLiteral(")-(") +
                purchase.join(QLatin1Char('+')) + QStringLiteral(") AS C_CJHJ")
         << offset.join(QLatin1Char('+')) + QStringLiteral(" AS C_CJJEHJ");
    return cols.join(QLatin1Char(','));
}

// A carry-forward moment as the exports write one: "2025.03.01 08:00:00".
QString ExportedMoment(const QString &date, const QString &time)
{
    return YMDToDisplay(date.trimmed()) + QLatin1Char(' ') + time.trimmed();
}

// Needs the ledger alias j in the surrounding query. It turns the stored "20250301" and "08:00:00"
// into "2025-03-01 08:00:00" for the grid's last column.
const QString MomentText =
    QStringLiteral("SUBSTR(j.JZRQ00,1,4)||'-'||SUBSTR(j.JZRQ00,5,2)||'-'||SUBSTR(j.JZRQ00,7,2)||' '||"
                   "j.JZSJ00 AS JZRQSJ");

} // namespace

TfrmYK_JCCYBnew::TfrmYK_JCCYBnew(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_JCCYBnew"), QStringLiteral("药品进、出、存月报表"), parent)
{
    // Qt deletes the screen when it is closed, so no pointer to it or to its child widgets may be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    Query->setObjectName(QStringLiteral("QueryJCCYB"));
    BookmarkFields = {QStringLiteral("XH0000"), QStringLiteral("XMBH00")};
    ActivateHint = QStringLiteral("双击项目或按Enter键可查询明细");
    RefreshOnShow = true;
    SortsByTitles = false;

    TBtnUpdate = InsertToolButton(QStringLiteral("TBtnUpdate"), QStringLiteral("修改(U)"), BtnRefresh);
    ConnectHandler(TBtnUpdate, this, &TfrmYK_JCCYBnew::TBtnUpdateClick);
    TBtnSave = InsertToolButton(QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"), BtnRefresh);
    ConnectHandler(TBtnSave, this, &TfrmYK_JCCYBnew::TBtnSaveClick);
    TBtnSave->setEnabled(false);
    BtnCancle = InsertToolButton(QStringLiteral("BtnCancle"), QStringLiteral("取消(&C)"));
    ConnectHandler(BtnCancle, this, &TfrmYK_JCCYBnew::BtnCancleClick);
    auto *menu = new QMenu(TbtnOutput);
    QAction *edited = menu->addAction(QStringLiteral("导出"));
    edited->setObjectName(QStringLiteral("N_Output"));
    QAction *detail = menu->addAction(QStringLiteral("导出（明细）"));
    detail->setObjectName(QStringLiteral("N_OutputDetail"));
    TbtnOutput->setMenu(menu);
    // With this mode the arrow opens the menu while a click on the button itself still acts as a
    // plain click. "导出" exports the edited row, and "导出（明细）" exports the whole report.
    TbtnOutput->setPopupMode(QToolButton::MenuButtonPopup);
    connect(edited, &QAction::triggered, this, [this] { RunHandler([this] { OutputEditedRow(); }); });
    connect(detail, &QAction::triggered, this, [this] { TbtnOutputClick(); });

    // A month is typed as any date is ("2026.12", "202612"), its year as well as its month.
    StartDate = NewDateEdit(this, QStringLiteral("StartDate"));
    // The editor shows no day, but its date still holds one. PickedMonth drops it and the
    // drill-down goes back to the 1st, so the day never matters.
    StartDate->setDisplayFormat(QStringLiteral("yyyy.MM"));
    FitDateEditWidth(StartDate);
    QLabel *pickerCaption = AddCondition(QStringLiteral("月份"), StartDate, 1);
    LabJZRQ = new QLabel(this);
    LabJZRQ->setObjectName(QStringLiteral("LabJZRQ"));
    LabJZRQ->setMinimumWidth(140);
    QLabel *monthCaption = AddCondition(QStringLiteral("结转日期"), LabJZRQ);
    ECMB_JZRQ = new QComboBox(this);
    ECMB_JZRQ->setObjectName(QStringLiteral("ECMB_JZRQ"));
    ECMB_JZRQ->setFixedWidth(162);
    QLabel *momentCaption = AddCondition(QStringLiteral("结转日期"), ECMB_JZRQ);
    Label4 = new QLabel(QStringLiteral("结转范围"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFixedWidth(539);
    Conditions->addWidget(Label4);
    Conditions->addStretch(1);
    // Clearing and filling the box emit this signal too. Without the m_filling test fillMoments
    // would run the range query and a refresh while the list is only half built.
    connect(ECMB_JZRQ, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ECMB_JZRQChange();
    });
    // each variant shows only its own selection
    const bool time = byTime();
    // The widgets of the unused selection are hidden, not left out, so code for either variant can
    // still reach them. The time variant, for one, reads StartDate's minimum date in its
    // drill-down.
    StartDate->setVisible(!time);
    LabJZRQ->setVisible(!time);
    monthCaption->setVisible(!time);
    pickerCaption->setVisible(!time);
    momentCaption->setVisible(time);
    ECMB_JZRQ->setVisible(time);
    Label4->setVisible(time);

    connect(DBGridEh1, &YkGrid::cellDblClick, this, [this] { RunHandler([this] { DBGridEh1DblClick(); }); });
    // Return and the keypad's Enter do the same as a double click. The result tells the grid
    // whether the key was dealt with, and other keys are left to it.
    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        RunHandler([this] { DBGridEh1DblClick(); });
        return true;
    };

    // The column order is a contract with applyColumnRules: column 0 is the item name, 1 to 16 are
    // four columns for each class, 17 to 20 are the totals and 21 is the moment.
    DBGridEh1->addColumn(QStringLiteral("XMMC00"), QStringLiteral("项  目"), 160);
    for (const ClassColumns &c : Classes) {
        const QString group = c.title.isEmpty() ? QStringLiteral("药械") : c.title;
        // The text before the bar is the group title, and applyColumnRules later replaces just
        // that part for the fourth class.
        DBGridEh1->addColumn(Field(c.prefix, "CJJE"), group + QStringLiteral("|冲价金额"), 90);
        DBGridEh1->addColumn(Field(c.prefix, "GJJE"), group + QStringLiteral("|购进金额"), 90);
        DBGridEh1->addColumn(Field(c.prefix, "LSJE"), group + QStringLiteral("|零售金额"), 90);
        DBGridEh1->addColumn(QStringLiteral("C_") + Field(c.prefix, "CJ"), group + QStringLiteral("|进销差价"), 90);
    }
    DBGridEh1->addColumn(QStringLiteral("C_CJJEHJ"), QStringLiteral("合计|冲价金额"), 90);
    DBGridEh1->addColumn(QStringLiteral("C_GJHJ"), QStringLiteral("合计|购进金额"), 90);
    DBGridEh1->addColumn(QStringLiteral("C_LSHJ"), QStringLiteral("合计|零售金额"), 90);
    DBGridEh1->addColumn(QStringLiteral("C_CJHJ"), QStringLiteral("合计|进销差价"), 90);
    DBGridEh1->addColumn(QStringLiteral("JZRQSJ"), QStringLiteral("转结日期"), 140);
    // Runs over columns 1 to 20 of 22, leaving out the item name and the moment because they hold
    // text.
    for (int i = 1; i < DBGridEh1->columnCount() - 1; ++i)
        DBGridEh1->column(i).DisplayFormat = QStringLiteral("0.00");
    DBGridEh1->columnsChanged();

    // the edit grid above the report
    QueryEdit = new YkQuery(this);
    QueryEdit->setObjectName(QStringLiteral("QueryEdit"));
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryEdit);
    DBGridEh2->addColumn(QStringLiteral("XMMC00"), QStringLiteral("项  目"), 160);
    for (const ClassColumns &c : Classes) {
        const QString group = c.title.isEmpty() ? QStringLiteral("药械") : c.title;
        // Only purchase and retail amounts can be edited. The save reads these same eight fields,
        // so a column added here must be added there as well.
        DBGridEh2->addColumn(Field(c.prefix, "GJJE"), group + QStringLiteral("|购进金额"), 90);
        DBGridEh2->addColumn(Field(c.prefix, "LSJE"), group + QStringLiteral("|零售金额"), 90);
    }
    DBGridEh2->columnsChanged();
    DBGridEh2->setMaximumHeight(90);
    auto *page = qobject_cast<QVBoxLayout *>(layout());
    // Inserting at the report's own index puts the edit grid directly above it. The cast relies on
    // the base screen using a QVBoxLayout.
    page->insertWidget(page->indexOf(DBGridEh1), DBGridEh2);
    // Without the "Y" option the edit grid and its two buttons stay hidden, so no edit can be
    // opened from the screen.
    const bool editable = ParamYK_SFYXXGJCCYBB.trimmed() == QLatin1String("Y");
    DBGridEh2->setVisible(editable);
    TBtnUpdate->setVisible(editable);
    TBtnSave->setVisible(editable);
}

// Brings the edit back to its idle state: no open row and no Save. A refresh and an edit that
// finds no row both end here.
void TfrmYK_JCCYBnew::closeEdit()
{
    QueryEdit->Close();
    TBtnSave->setEnabled(false);
}

void TfrmYK_JCCYBnew::TBtnUpdateClick()
{
    RunHandler([this] {
        // The refresh comes first because it closes the edit query; run after Open, it would throw
        // away the row just loaded.
        BtnRefreshClick();
        // The edit works on a single row of the picked month, item "55" in group 5. A month
        // without that row cannot be edited.
        QueryEdit->SQL = {QStringLiteral("SELECT * FROM YK_JXCYB0 WHERE YKBMBH = ? AND JZYF00 = ? AND XMBH00 = '55'"
                                         " AND XH0000 = 5 ORDER BY JZRQ00, JZSJ00, XH0000, XMBH00")};
        QueryEdit->Params = {StoreDeptId, PickedMonth()};
        QueryEdit->Open();
        if (QueryEdit->RecordCount() == 0) {
            closeEdit();
            ShowInfo(QStringLiteral("无可修改的数据!"));
            return;
        }
        // the save writes this row back, whatever month the picker shows by then
        m_editedStore = QueryEdit->Value(0, QStringLiteral("YKBMBH")).toInt();
        m_editedMonth = QueryEdit->Value(0, QStringLiteral("JZYF00")).toString().trimmed();
        TBtnSave->setEnabled(true);
        DBGridEh2->setFocus();
    });
}

// Writes the edited row back, the month's rows checked by the database, in one transaction.
void TfrmYK_JCCYBnew::TBtnSaveClick()
{
    RunHandler([this] {
        if (!QueryEdit->Active() || QueryEdit->RecordCount() == 0)
            return;
        QVariantList amounts;
        // Stays true while every amount is empty or zero. Such a row is not written, and the edit
        // simply stays open.
        bool allZero = true;
        for (const ClassColumns &c : Classes)
            for (const char *kind : {"GJJE", "LSJE"}) {
                const QString typed = QueryEdit->Value(0, Field(c.prefix, kind)).toString().trimmed();
                double v = 0;
                // The parsed number serves only for this check and the zero test. The text itself
                // is passed on, so an amount loses nothing by going through a double. An empty
                // cell skips the check.
                if (!typed.isEmpty() && !ParseDecimal(typed, v)) {
                    ShowInfo(NotAFloatMessage(typed));
                    return;
                }
                allZero = allZero && v == 0;
                // The amounts go by position, purchase before retail within each class in the
                // order of Classes, eight in all. An empty cell is sent as "0" so that the
                // positions hold.
                amounts << (typed.isEmpty() ? QStringLiteral("0") : typed);
            }
        if (allZero)
            return;
        try {
            // The commit is reached only when the write has not thrown. After an error the method
            // returns without a refresh, so the typed figures stay in the grid for another try.
            DbTransaction tx;
            WriteMonthlyAdjustment(m_editedStore, m_editedMonth, QueryEdit->Value(0, QStringLiteral("XMMC00")),
                                   amounts);
            tx.commit();
        } catch (const DbError &e) {
            ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
            return;
        }
        ShowInfo(QStringLiteral("保存成功!"));
        // Reloads the report with the saved figures and, through closeEdit, ends the edit and
        // disables Save.
        BtnRefreshClick();
    });
}

bool TfrmYK_JCCYBnew::byTime() const
{
    return IsSite(Site::S13);
}

QString TfrmYK_JCCYBnew::PickedMonth() const
{
    // In a Qt format "MM" is the month and "mm" the minutes, so the case matters. March 2026 gives
    // "202603", the form JZYF00 is compared with.
    return StartDate->date().toString(QStringLiteral("yyyyMM"));
}

void TfrmYK_JCCYBnew::ScreenShow()
{
    // Done on each show and not once in the constructor, so changed options or a new class name
    // take effect when the screen is shown again.
    applyColumnRules();
    QSqlQuery n = His().exec(QStringLiteral("SELECT count(1) FROM YK_JXCYB0 WHERE YKBMBH = ? AND JZYF00 IS NOT NULL"),
                             {StoreDeptId});
    if (!n.next() || n.value(0).toInt() < 1) {
        // the month the store's first carry-forward will carry (the last that has ended), not
        // the picker's first day
        QSqlQuery today =
            His().exec(QStringLiteral("SELECT to_char(LOCALTIMESTAMP - interval '1 month', 'YYYYMM') || '01'"));
        // On 15 March 2026 the query gives "20260201". PostgreSQL shortens a day that the earlier
        // month lacks, so 31 March also lands in February.
        if (today.next())
            StartDate->setDate(QDate::fromString(today.value(0).toString(), QStringLiteral("yyyyMMdd")));
        // The box waits until the screen stands in the work area behind it; the month is
        // what the user types next.
        QTimer::singleShot(0, this, [this] {
            ShowWarning(QStringLiteral("尚未进行月结转，所以没有统计结果！"));
            StartDate->setFocus();
        });
    } else {
        QSqlQuery last =
            His().exec(QStringLiteral("SELECT max(JZYF00) FROM YK_JXCYB0 WHERE YKBMBH = ?"), {StoreDeptId});
        // max() works on text here, which is right because year and month have a fixed width.
        // Adding "01" makes a full date that the picker can take.
        if (last.next())
            StartDate->setDate(QDate::fromString(last.value(0).toString().trimmed() + QStringLiteral("01"),
                                                 QStringLiteral("yyyyMMdd")));
    }
    if (byTime())
        fillMoments();
}

// The class columns by the per-user options and the name of class "3"; the totals when
// at most one class is switched off; the price-difference columns by their parameter, last.
void TfrmYK_JCCYBnew::applyColumnRules()
{
    const QString category3 = Category3Name();
    // The flags stand in the order of Classes, where the option names are easy to mix up: the
    // second class, 中成药, follows the ZCY option and the third, 中草药, follows the CY option. The
    // fourth has no option and is shown when its name exists.
    const bool shown[] = {UserYK_RCKTJ_XY != QLatin1String("N"), UserYK_RCKTJ_ZCY != QLatin1String("N"),
                          UserYK_RCKTJ_CY != QLatin1String("N"), !category3.isEmpty()};
    // Only the three classes with an option are counted. With two or more switched off the totals
    // are hidden, whether or not the fourth class is shown.
    const int off = int(!shown[0]) + int(!shown[1]) + int(!shown[2]);
    const bool offsets = PriceDifferenceSwitch() == QLatin1String("Y");
    // Starts after the item name and runs on through both loops, so it stands at 17 when the
    // totals are reached.
    int col = 1;
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k, ++col) {
            // Only the part from the bar onward is kept from the old title, so repeated shows
            // replace the group name and do not pile names up.
            if (c == 3 && !category3.isEmpty())
                DBGridEh1->column(col).Title = category3 + DBGridEh1->column(col).Title.mid(
                                                               DBGridEh1->column(col).Title.indexOf(QLatin1Char('|')));
            // k = 0 is the class's 冲价金额 column, which needs the price-difference switch as well as
            // the class itself.
            DBGridEh1->setColumnVisible(col, shown[c] && (k != 0 || offsets));
        }
    }
    for (int k = 0; k < 4; ++k, ++col)
        DBGridEh1->setColumnVisible(col, off < 2 && (k != 0 || offsets));
    // Shows columns 1, 5, 9, 13 and 17 even for a class that is switched off. With 西药 off and the
    // switch on, column 1 stays visible while 2 to 4 are hidden.
    if (offsets)
        for (int i = 1; i < 21; i += 4)
            DBGridEh1->setColumnVisible(i, true);
    DBGridEh1->columnsChanged();
}

void TfrmYK_JCCYBnew::fillMoments()
{
    m_filling = true;
    ECMB_JZRQ->clear();
    // Date and time are joined into one text of fixed width, so sorting it downward puts the
    // newest moment first.
    QSqlQuery q = His().exec(QStringLiteral("SELECT DISTINCT JZRQ00 || JZSJ00 AS SJ0000 FROM YK_JXCYB0 WHERE YKBMBH = ?"
                                            " ORDER BY SJ0000 DESC"),
                             {StoreDeptId});
    while (q.next())
        ECMB_JZRQ->addItem(q.value(0).toString(), q.value(0).toString());
    m_filling = false;
    if (ECMB_JZRQ->count() == 0) {
        Label4->setText(QStringLiteral("结转范围"));
        return;
    }
    // Qt already made the first item current when it was added, while m_filling was set. This call
    // therefore normally emits no signal, which is why the range is shown explicitly and callers
    // that want new rows must refresh themselves.
    ECMB_JZRQ->setCurrentIndex(0);
    showRange();
}

// The range of the chosen moment S: from the store's previous carry-forward (the
// latest on an earlier date) to S.
void TfrmYK_JCCYBnew::showRange()
{
    const QString s = ECMB_JZRQ->currentText().trimmed();
    if (s.isEmpty()) {
        Label4->setText(QStringLiteral("结转范围"));
        return;
    }
    Label4->setText(rangeText(s, false));
}

// "结转范围:" and the range of the moment S: the moments as stored ("2025030108:00:00"),
// or for an export in the date form of the other exports.
QString TfrmYK_JCCYBnew::rangeText(const QString &s, bool exported) const
{
    // The first eight characters of a moment are the date and the rest is the time.
    const auto shown = [exported](const QString &moment) {
        return exported ? ExportedMoment(moment.left(8), moment.mid(8)) : moment;
    };
    const QString previous = previousMoment(s);
    // "0" is what previousMoment gives when nothing lies before, and the range then reads "起始至"
    // and the moment.
    return previous == QLatin1String("0")
               ? QStringLiteral("结转范围:起始至") + shown(s)
               : QStringLiteral("结转范围:") + shown(previous) + QStringLiteral("至") + shown(s);
}

QString TfrmYK_JCCYBnew::previousMoment(const QString &moment) const
{
    // The date must be strictly earlier, so carry-forwards of one day share their start: with
    // moments at 08:00:00 and 18:00:00 on 20250301, both ranges begin at the latest moment before
    // 20250301. COALESCE turns the null of an empty max() into "0".
    QSqlQuery p = His().exec(QStringLiteral("SELECT COALESCE(max(JZRQ00 || JZSJ00), '0') FROM YK_JXCYB0"
                                            " WHERE YKBMBH = ? AND JZRQ00 < substr(?, 1, 8) AND JZRQ00 || JZSJ00 < ?"),
                             {StoreDeptId, moment, moment});
    return p.next() ? p.value(0).toString() : QStringLiteral("0");
}

// Groups 1 and 3 are the rows of one receipt or issue type, groups 2 and 4 their totals;
// the other rows open nothing. By month the period is the picked month; by time it is the
// chosen moment's range, from the first day the pickers know when it begins at "起始".
void TfrmYK_JCCYBnew::DBGridEh1DblClick()
{
    if (ResultEmpty() || Query->RecNo() < 0)
        return;
    const int group = Query->FieldValue(QStringLiteral("XH0000")).toInt();
    if (group < 1 || group > 4)
        return;
    StatisticsDrillDown d;
    if (byTime()) {
        const QString s = ECMB_JZRQ->currentText().trimmed();
        if (s.isEmpty())
            return;
        const QString previous = previousMoment(s);
        const auto day = [](const QString &m) { return QDate::fromString(m.left(8), QStringLiteral("yyyyMMdd")); };
        const auto time = [](const QString &m) { return QTime::fromString(m.mid(8, 8), QStringLiteral("HH:mm:ss")); };
        // With no earlier carry-forward the range is left open at the start by using the earliest
        // date the month picker accepts, from midnight on.
        d.start = previous == QLatin1String("0") ? StartDate->minimumDate() : day(previous);
        d.startTime = previous == QLatin1String("0") ? QTime(0, 0, 0) : time(previous);
        d.end = day(s);
        d.endTime = time(s);
    } else {
        const QDate picked = StartDate->date();
        d.start = QDate(picked.year(), picked.month(), 1);
        // Stepping a month on and a day back finds the last day whatever the month's length: 1
        // February 2024 gives 29 February.
        d.end = d.start.addMonths(1).addDays(-1);
        d.startTime = QTime(0, 0, 1);
        d.endTime = QTime(23, 59, 59);
    }
    const bool receipts = group <= 2;
    // The report row holds only the type's name, so its code is looked up by that name in the
    // receipt or issue type table. For the totals, and for a name no longer found there, typeCode
    // is left unset.
    if (group == 1 || group == 3) {
        const QString name = Query->FieldValue(QStringLiteral("XMMC00")).toString().trimmed();
        QSqlQuery t = His().exec(receipts ? QStringLiteral("SELECT RKLXBH FROM BM_YKRKLX WHERE RKLXMC = ?")
                                          : QStringLiteral("SELECT CKLXBH FROM BM_YKCKLX WHERE CKLXMC = ?"),
                                 {name});
        if (t.next())
            d.typeCode = t.value(0).toString().trimmed();
    }
    if (receipts)
        OpenReceiptStatistics(d);
    else
        OpenIssueStatistics(d);
}

void TfrmYK_JCCYBnew::ECMB_JZRQChange()
{
    RunHandler([this] {
        // The range label is updated before the refresh, so it already matches the chosen moment
        // if the refresh reports an error.
        showRange();
        BtnRefreshClick();
    });
}

// Builds the SQL together with its parameters, which must be appended in the order the question
// marks stand in the text. An empty list means there is no moment to ask for.
QStringList TfrmYK_JCCYBnew::BuildStatement(QVariantList &params)
{
    const bool time = byTime();
    QStringList figures;
    for (const ClassColumns &c : Classes) {
        const QString gj = QStringLiteral("j.") + Field(c.prefix, "GJJE");
        const QString r10 = QStringLiteral("f.R10_") + QLatin1String(c.prefix);
        const QString p = QStringLiteral("f.P_") + QLatin1String(c.prefix);
        figures << QStringLiteral("j.") + Field(c.prefix, "LSJE");
        // By time the purchase figures are taken as stored and CJJE is a constant zero, since
        // ComputedColumns and the grid expect that field in both variants.
        if (time) {
            figures << gj << QStringLiteral("0.00 AS ") + Field(c.prefix, "CJJE");
            continue;
        }
        // with the price-difference switch the rows "10" move to the price-difference
        // columns and the opening, receipts and closing figures leave them out
        figures << QStringLiteral("CASE WHEN o.F = 'Y' THEN CASE j.XMBH00 WHEN '10' THEN 0.00 WHEN '97' THEN ") + gj +
                       QLatin1Char('-') + r10 + QStringLiteral(" WHEN '99' THEN ") + gj + QLatin1Char('-') + r10 +
                       QLatin1Char('-') + p + QStringLiteral(" WHEN '00' THEN ") + gj + QLatin1Char('-') + p +
                       QStringLiteral(" ELSE ") + gj + QStringLiteral(" END ELSE ") + gj + QStringLiteral(" END AS ") +
                       Field(c.prefix, "GJJE")
                << QStringLiteral("CASE WHEN o.F = 'Y' AND j.XMBH00 = '10' THEN ") + gj +
                       QStringLiteral(" ELSE 0.00 END AS ") + Field(c.prefix, "CJJE");
    }
    // The adjusted figures are built in an inner query because SQL does not let a select list use
    // its own aliases. The outer one can then compute differences and totals from the adjusted
    // values.
    QStringList lines{
        QStringLiteral("SELECT x.*,") + ComputedColumns() + QStringLiteral(" FROM ("),
        QStringLiteral("SELECT j.JZRQ00,j.JZSJ00,j.YKBMBH,j.XMBH00,j.XMMC00,j.XH0000,j.JZYF00,j.CZYBH0,") +
            figures.join(QLatin1Char(',')) + QLatin1Char(',') + MomentText};
    if (time) {
        const QString s = ECMB_JZRQ->currentText().trimmed();
        if (s.isEmpty())
            return {};
        lines << QStringLiteral("FROM YK_JXCYB0 j WHERE j.YKBMBH = ? AND j.JZRQ00 = ? AND j.JZRQ00 || j.JZSJ00 = ?")
              << QStringLiteral(") x") << QStringLiteral("ORDER BY XH0000,XMBH00");
        params = {StoreDeptId, s.left(8), s};
        return lines;
    }
    const QString month = PickedMonth();
    QStringList sums;
    params = {PriceDifferenceSwitch()};
    for (const ClassColumns &c : Classes) {
        const QString gj = Field(c.prefix, "GJJE");
        // The P_ sum runs from 201206 up to, but not including, the picked month. COALESCE gives 0
        // when no row matches; a null there would blank the figures it is subtracted from.
        sums << QStringLiteral("COALESCE(sum(") + gj + QStringLiteral(") FILTER (WHERE JZYF00 = ?), 0) AS R10_") +
                    QLatin1String(c.prefix)
             << QStringLiteral("COALESCE(sum(") + gj +
                    QStringLiteral(") FILTER (WHERE JZYF00 >= '201206' AND JZYF00 < ?), 0) AS P_") +
                    QLatin1String(c.prefix);
        params << month << month;
    }
    // The cast gives the bound switch a definite text type. The subquery f has aggregates and no
    // GROUP BY, so it returns exactly one row, and the cross join neither drops nor repeats report
    // rows even when there are no rows "10".
    lines << QStringLiteral("FROM YK_JXCYB0 j CROSS JOIN (SELECT CAST(? AS text) AS F) o")
          << QStringLiteral("CROSS JOIN (SELECT ") + sums.join(QLatin1Char(',')) +
                 QStringLiteral(" FROM YK_JXCYB0 WHERE YKBMBH = ? AND XMBH00 = '10') f")
          << QStringLiteral("WHERE j.YKBMBH = ? AND j.JZYF00 = ?") << QStringLiteral(") x")
          << QStringLiteral("ORDER BY JZRQ00,JZSJ00,XH0000,XMBH00");
    // Completes twelve parameters: the switch, the month twice for each of the four classes, the
    // store for the sums, then the store and month for the report rows.
    params << StoreDeptId << StoreDeptId << month;
    return lines;
}

void TfrmYK_JCCYBnew::BtnRefreshClick()
{
    closeEdit();
    try {
        TfrmQueryFrame::BtnRefreshClick();
        // With no moment chosen BuildStatement gives no SQL, so the query is closed here and rows
        // of an earlier moment, such as one just cancelled, do not stay on screen.
        if (byTime() && ECMB_JZRQ->currentText().trimmed().isEmpty())
            Query->Close();
        // A month never carried has no rows: the label says so rather than leave an empty
        // report unexplained.
        if (!byTime())
            LabJZRQ->setText(Query->RecordCount() > 0
                                 ? Query->Value(0, QStringLiteral("JZRQ00")).toString().trimmed() + QLatin1Char(' ') +
                                       Query->Value(0, QStringLiteral("JZSJ00")).toString().trimmed()
                                 : QStringLiteral("[%1]月无结转信息").arg(PickedMonth()));
    } catch (const DbError &e) {
        // A database error ends here as a message, so callers such as the save carry on as after a
        // normal refresh.
        ShowMessageBox(AppCaption, e.message(), 3);
    }
}

// The column argument is unused, so the colour applies to the whole row. Groups 0, 2, 4 and 5 are
// marked, and the colour comes from the palette so that it follows the desktop's theme.
void TfrmYK_JCCYBnew::RowParams(int row, int, YkCellParams &params)
{
    static const QList<int> yellow = {0, 2, 4, 5};
    if (yellow.contains(Query->Value(row, QStringLiteral("XH0000")).toInt()))
        params.background = QPalette().color(QPalette::ToolTipBase);
}

void TfrmYK_JCCYBnew::BtnCancleClick()
{
    RunHandler([this] {
        if (byTime())
            cancelMoment();
        else
            cancelMonth();
    });
}

// By month: the picked month, when it is the store's last carried month and its
// carry-forward marked the ledger.
void TfrmYK_JCCYBnew::cancelMonth()
{
    // The month is read once, so the question, the checks and the cancel all speak of the same
    // one.
    const QString m = PickedMonth();
    if (!AskYesNo(QStringLiteral("是否取消结转[%1]月库存?").arg(m), Asking))
        return;
    QSqlQuery moment =
        His().exec(QStringLiteral("SELECT JZRQ00, JZSJ00 FROM YK_JXCYB0 WHERE JZYF00 = ? AND YKBMBH = ? LIMIT 1"),
                   {m, StoreDeptId});
    // Comes before the other checks because the moment found here is what the ledger is searched
    // for below.
    if (!moment.next()) {
        ShowMessageBox(AppCaption, QStringLiteral("[%1]月无结转信息，无法取消！").arg(m), 3);
        return;
    }
    const QString d = moment.value(0).toString(), t = moment.value(1).toString();
    // Only the newest month may be cancelled, so months come off one at a time from the end and no
    // gap can arise in the middle.
    QSqlQuery last = His().exec(QStringLiteral("SELECT max(JZYF00) FROM YK_JXCYB0 WHERE YKBMBH = ?"), {StoreDeptId});
    if (!last.next() || last.value(0).toString().trimmed() != m) {
        ShowMessageBox(AppCaption, QStringLiteral("[%1]月不为最后一个月的结转信息，无法取消！").arg(m), 3);
        return;
    }
    // One ledger row stamped with exactly this date and time is enough. Without it the
    // carry-forward left no mark in the ledger, and the cancel is refused.
    QSqlQuery stamped = His().exec(QStringLiteral("SELECT 1 FROM YK_YPMXZ0 WHERE YKBMBH = ? AND YJZRQ0 = ?"
                                                  " AND YJZSJ0 = ? LIMIT 1"),
                                   {StoreDeptId, d, t});
    if (!stamped.next()) {
        ShowMessageBox(AppCaption, QStringLiteral("功能增加以前的月的结转信息，无法取消！"), 3);
        return;
    }
    try {
        DbTransaction tx;
        CancelMonthCarryForward(StoreDeptId, m);
        tx.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(Cancelled);
    BtnRefreshClick();
}

// By time: the chosen moment, when it is the store's last carry-forward.
void TfrmYK_JCCYBnew::cancelMoment()
{
    if (ResultEmpty()) {
        ShowMessageBox(AppCaption, QStringLiteral("无结转信息，无法取消！"), 3);
        return;
    }
    const QString s = ECMB_JZRQ->currentText().trimmed();
    // Asks the database again and does not trust the box, whose list may be older than a
    // carry-forward made elsewhere since it was filled.
    QSqlQuery last =
        His().exec(QStringLiteral("SELECT max(JZRQ00 || JZSJ00) FROM YK_JXCYB0 WHERE YKBMBH = ?"), {StoreDeptId});
    const QString l = last.next() ? last.value(0).toString() : QString();
    if (s != l) {
        ShowMessageBox(AppCaption, QStringLiteral("[%1]月不是最后一次的结转信息，无法取消！").arg(s), 3);
        return;
    }
    // Here the question follows the checks, so the user is asked only about a moment that can be
    // cancelled.
    if (!AskYesNo(QStringLiteral("是否取消结转[%1]月库存?").arg(l), Asking))
        return;
    try {
        DbTransaction tx;
        CancelMomentCarryForward(StoreDeptId, l);
        tx.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(Cancelled);
    // The list is rebuilt before the refresh because BuildStatement takes the moment from the box,
    // which would otherwise still name the cancelled one.
    fillMoments();
    BtnRefreshClick();
}

void TfrmYK_JCCYBnew::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    const QString month = PickedMonth();
    QString operatorText = QStringLiteral("操作员:") + SessionEmployeeName;
    // This site gets a whole line of signature places in place of the operator text, while the
    // other site below only adds one to its end.
    if (IsSite(Site::S4))
        operatorText = QStringLiteral("财务科长：       审核：     会计：     操作员:") + SessionEmployeeName;
    if (IsSite(Site::S12))
        operatorText += QStringLiteral("          仓管：");
    GridPageTexts texts{HospitalFullName + QStringLiteral("药库药品进、出、存月报表"),
                        QStringLiteral("部门:") + SessionDeptName + QStringLiteral("          月份:") + month.left(4) +
                            QLatin1Char('.') + month.mid(4),
                        QStringLiteral("单位:元"), operatorText, QStringLiteral("打印日期：") + ServerDate()};
    texts.FitToWidth = true;
    PreviewGridPrint(DBGridEh1, texts);
}

// What an export covers: the store and the month with its carry-forward moment (by time,
// the carry-forward's range), the moments in the date form of every other export.
QString TfrmYK_JCCYBnew::OutputCondition() const
{
    // By month the moment is read from the report's first row, so a caller has to make sure that
    // there are rows. "202603" is written as "2026.03".
    const QString month = PickedMonth();
    const QString period = byTime() ? rangeText(ECMB_JZRQ->currentText().trimmed(), true)
                                    : QStringLiteral("月份:") + month.left(4) + QLatin1Char('.') + month.mid(4) +
                                          QStringLiteral("    结转日期:") +
                                          ExportedMoment(Query->Value(0, QStringLiteral("JZRQ00")).toString(),
                                                         Query->Value(0, QStringLiteral("JZSJ00")).toString());
    return QStringLiteral("部门:") + SessionDeptName + QStringLiteral("    ") + period;
}

void TfrmYK_JCCYBnew::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品进出存月报（明细）"), OutputCondition(),
              QStringLiteral("制表人:") + SessionEmployeeName, QStringLiteral("打印日期:") + ServerDate(), QString(),
              QString());
}

void TfrmYK_JCCYBnew::OutputEditedRow()
{
    // There is something to export only while an edit is open. Any refresh closes it, so the user
    // has to press 修改 again first.
    if (!QueryEdit->Active() || QueryEdit->RecordCount() == 0)
        return;
    PrintGrid(DBGridEh2, HospitalFullName + QStringLiteral("药品进出存月报"), OutputCondition(),
              QStringLiteral("制表人:") + SessionEmployeeName, QStringLiteral("打印日期:") + ServerDate(), QString(),
              QString());
}
