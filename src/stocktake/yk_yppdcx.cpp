/*
 * Fills a combo box with the store's stock-takes between two dates and shows the lines of the
 * chosen one, read only. TBtnRefreshClick loads the take numbers and then calls CmbPDPCChange,
 * which builds the SQL, opens QueryResult and fills the boxes above the grid; choosing another
 * number enters at CmbPDPCChange directly. m_loading keeps the combo's own signals from starting
 * that second step while the list is rebuilt. FirstShown must load the saved layout and set the
 * dates before the first refresh. Printing and export work on the lines QueryResult then holds.
 */
#include "stocktake/yk_yppdcx.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/templatedocs.h"
#include "printing/templateroute.h"
#include "stocktake/differenceprint.h"
#include "stocktake/stocktakescreen.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// setSumFooters looks each of these names up in the grid and uses the resulting index unchecked,
// so a name listed here must also stand in the constructor's column table.
const char *const MoneyColumns[] = {"ZMGJJE", "ZMJE00", "C_ZMCJ", "SJGJJE", "SJJE00", "C_SJCJ",
                                    "YKGJJE", "YKJE00", "C_YKCJ", "ZMPFJE", "SJPFJE", "YKPFJE"};

} // namespace

TfrmYK_YPPDCX::TfrmYK_YPPDCX(QWidget *parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPPDCX"));
    setWindowTitle(QStringLiteral("药品盘点查询"));
    ApplyFormDefaults(this);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    const auto button = [&](const char *name, const char *caption, void (TfrmYK_YPPDCX::*handler)()) {
        QToolButton *b = AddToolButton(this, bar, QString::fromLatin1(name), QString::fromUtf8(caption));
        ConnectHandler(b, this, handler);
        return b;
    };
    TBtnLocate = button("TBtnLocate", "查找(&L)", &TfrmYK_YPPDCX::TBtnLocateClick);
    TBtnRefresh = button("TBtnRefresh", "刷新(&R)", &TfrmYK_YPPDCX::TBtnRefreshClick);
    TBtnOption = button("TBtnOption", "选项(&O)", &TfrmYK_YPPDCX::TBtnOptionClick);
    TBtnPrint = button("TBtnPrint", "打印(&P)", &TfrmYK_YPPDCX::TBtnPrintClick);
    TBtnExport = button("TBtnExport", "导出(&T)", &TfrmYK_YPPDCX::TBtnExportClick);
    TBtnExit = button("TBtnExit", "退出(&X)", &TfrmYK_YPPDCX::TBtnExitClick);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *head = new QHBoxLayout;
    const auto labelled = [&](const char *caption, QWidget *w) {
        auto *l = new QLabel(QString::fromUtf8(caption), this);
        l->setBuddy(w);
        head->addWidget(l);
        head->addWidget(w);
    };
    DtpFrom = new QDateEdit(this);
    DtpFrom->setObjectName(QStringLiteral("DtpFrom"));
    DtpTo = new QDateEdit(this);
    DtpTo->setObjectName(QStringLiteral("DtpTo"));
    for (QDateEdit *d : {DtpFrom, DtpTo}) {
        FitDateEdit(d);
        d->setCalendarPopup(true);
    }
    CmbPDPC = new TExpandComboBox(this);
    CmbPDPC->setObjectName(QStringLiteral("CmbPDPC"));
    CmbPDPC->setMinimumWidth(100);
    labelled("日期(&1)", DtpFrom);
    labelled("至(&2)", DtpTo);
    labelled("盘点批次(&3)", CmbPDPC);
    const struct {
        QLineEdit **edit;
        const char *name;
        const char *label;
    } fields[] = {{&edt_PDRQ, "edt_PDRQ", "盘点日期"},
                  {&edt_PDSJ, "edt_PDSJ", "时间"},
                  {&edt_LB, "edt_LB", "类别"},
                  {&edt_YL, "edt_YL", "药理"},
                  {&edt_JX, "edt_JX", "剂型"}};
    for (const auto &f : fields) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(f.name));
        e->setReadOnly(true);
        labelled(f.label, e);
        *f.edit = e;
    }
    ChkFilter = new QCheckBox(QStringLiteral("过滤账面实存数量为0"), this);
    ChkFilter->setObjectName(QStringLiteral("ChkFilter"));
    head->addWidget(ChkFilter);
    head->addStretch(1);
    layout->addLayout(head);

    QueryResult = new YkQuery(this);
    QueryResult->setObjectName(QStringLiteral("QueryResult"));
    for (const char *f : {"C_ZMCJ", "C_SJCJ", "C_YKCJ"})
        QueryResult->AddCalcField(QString::fromLatin1(f), FieldKind::Float);
    QueryResult->OnCalcFields = [](YkQuery &q, int row) {
        const auto v = [&](const char *f) { return q.Value(row, QString::fromLatin1(f)).toDouble(); };
        q.SetCalcValue(row, QStringLiteral("C_ZMCJ"), RoundAmount(v("ZMJE00") - v("ZMGJJE")));
        q.SetCalcValue(row, QStringLiteral("C_SJCJ"), RoundAmount(v("SJJE00") - v("SJGJJE")));
        q.SetCalcValue(row, QStringLiteral("C_YKCJ"), RoundAmount(v("YKJE00") - v("YKGJJE")));
    };
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryResult);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSortMarking(true);
    const struct {
        const char *field;
        const char *title;
        int width;
    } columns[] = {{"PDXH00", "序号", 50},
                   {"YPBM00", "药品编码", 80},
                   {"YPMC00", "药品名称", 150},
                   {"YPGG00", "规格", 90},
                   {"PDDW00", "单位", 40},
                   {"PDDJ00", "零售价", 70},
                   {"PFJ000", "批发价", 70},
                   {"GJJ000", "购进价", 70},
                   {"ZMSL00", "账面数|数量", 70},
                   {"ZMGJJE", "账面数|购进金额", 80},
                   {"ZMJE00", "账面数|零售金额", 80},
                   {"C_ZMCJ", "账面数|差价", 70},
                   {"SJSL00", "实存数|数量", 70},
                   {"SJGJJE", "实存数|购进金额", 80},
                   {"SJJE00", "实存数|零售金额", 80},
                   {"C_SJCJ", "实存数|差价", 70},
                   {"YKSL00", "盈亏数|数量", 70},
                   {"YKGJJE", "盈亏数|购进金额", 80},
                   {"YKJE00", "盈亏数|零售金额", 80},
                   {"C_YKCJ", "盈亏数|差价", 70},
                   {"QRRXM0", "确认人", 60},
                   {"JBRXM0", "经办人", 60},
                   {"BZ0000", "备注", 100},
                   {"ZMPFJE", "批发|账面金额", 80},
                   {"SJPFJE", "批发|实际金额", 80},
                   {"YKPFJE", "批发|盈亏金额", 80},
                   {"YPMLBZ", "药品目录备注", 100},
                   {"MZFYDW", "门诊发药单位", 80},
                   {"M2J000", "比例", 50}};
    for (const auto &c : columns)
        DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    // Positions in the table above, counted from 0: ZMPFJE, SJPFJE and YKPFJE. A column inserted
    // before them shifts these numbers, and the footers set on columns 0, 1 and, in setSumFooters,
    // 2 depend on position in the same way.
    for (int i : {23, 24, 25})
        DBGridEh1->setColumnVisible(i, false);
    DBGridEh1->column(0).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("记录数"), {}, {}, {}}};
    DBGridEh1->column(1).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
    };
    DBGridEh1->columnsChanged();
    connect(DBGridEh1, &YkGrid::titleClick, this, [this] { RunHandler([this] { ApplyGridSort(DBGridEh1); }); });
    layout->addWidget(DBGridEh1, 1);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    DBgridEhAgent1 = new TDBgridEhAgent(this);
    DBgridEhAgent1->Source = DBGridEh1;
    // Rebuilding the list in TBtnRefreshClick changes the current index too; m_loading drops those
    // signals so that a half-filled list starts no query.
    connect(CmbPDPC, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CmbPDPCChange(); });
    });
}

void TfrmYK_YPPDCX::FormShow()
{
    RunFirstShown();
}

// The price columns are switched after LoadGridLayout, so the wholesale option wins over what a
// saved layout says about them. The two exclude each other: UserYK_SFPFJPD equal to N shows
// PDDJ00, and any other value, an empty one included, shows PFJ000.
void TfrmYK_YPPDCX::FirstShown()
{
    LoadGridLayout(AppCaption, this);
    const bool wholesale = UserYK_SFPFJPD != QLatin1String("N");
    DBGridEh1->setColumnVisible(GridColumnIndex(DBGridEh1, QStringLiteral("PDDJ00")), !wholesale);
    DBGridEh1->setColumnVisible(GridColumnIndex(DBGridEh1, QStringLiteral("PFJ000")), wholesale);
    const QDate today = WorkstationNow().date();
    DtpFrom->setDate(today);
    DtpTo->setDate(today);
    // With the parameter at Y the totals depend on the take, and CmbPDPCChange switches them for
    // each one; otherwise they are set once here and stay on.
    if (ParamYK_PDCXSFALBHJ != QLatin1String("Y"))
        setSumFooters(true);
    TBtnRefreshClick();
}

// Writes the footers whole in both directions, so switching off leaves no total behind and
// repeated calls add nothing. The two-decimal format applies either way.
void TfrmYK_YPPDCX::setSumFooters(bool on)
{
    YkGrid *g = DBGridEh1;
    g->column(2).Footers = {YkGridFooter{
        on ? YkGridFooter::Text : YkGridFooter::None, on ? QStringLiteral("合计") : QString(), {}, {}, {}}};
    for (const char *f : MoneyColumns) {
        const int i = GridColumnIndex(g, QString::fromLatin1(f));
        g->column(i).Footers = {YkGridFooter{on ? YkGridFooter::Sum : YkGridFooter::None, {}, {}, {}, {}}};
        g->column(i).DisplayFormat = QStringLiteral("0.00");
    }
    g->columnsChanged();
}

QString TfrmYK_YPPDCX::number() const
{
    return CmbPDPC->currentText().trimmed();
}

void TfrmYK_YPPDCX::TBtnRefreshClick()
{
    DBGridEh1->setFocus();
    QString from = DateToYMD(DtpFrom->date());
    QString to = DateToYMD(DtpTo->date());
    // YMD text sorts in date order, so reversed dates can be compared and swapped as strings.
    // BETWEEN with the later date first would find no take.
    if (to < from)
        std::swap(from, to);
    QSqlQuery q =
        His().exec(QStringLiteral("SELECT YPPDPC, QRRQ00 FROM YK_YPPD00 WHERE YKBMBH=? AND PDRQ00 BETWEEN ? AND ?"
                                  " ORDER BY YPPDPC"),
                   {StoreDeptId, from, to});
    QStringList numbers, dates;
    while (q.next()) {
        numbers << q.value(0).toString();
        dates << q.value(1).toString();
    }
    // Held until the list, its values and the index agree. CmbPDPCChange is then called once by
    // hand, also for an empty list, so that the boxes of an earlier take are emptied.
    m_loading = true;
    CmbPDPC->clear();
    CmbPDPC->addItems(numbers);
    CmbPDPC->SetValues(dates);
    CmbPDPC->SetItemIndex(numbers.isEmpty() ? -1 : 0);
    m_loading = false;
    CmbPDPCChange();
}

void TfrmYK_YPPDCX::CmbPDPCChange()
{
    const qint64 take = number().isEmpty() ? 0 : number().toLongLong();
    QString view = QStringLiteral("VW_YK_YPPDCX");
    // A take whose drugs fall into two or more classes is read from the _LB view and gets no total
    // footers; one with a single class, or none, keeps the plain view with totals. Drugs in
    // classes 1, 1 and 2 give a count of 2, so several is true. DISTINCT leaves out null classes.
    if (ParamYK_PDCXSFALBHJ == QLatin1String("Y")) {
        QSqlQuery classes = His().exec(QStringLiteral("SELECT count(DISTINCT B.LBBH00) FROM YK_YPPDMX A"
                                                      " JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00 WHERE A.YPPDPC=?"),
                                       {take});
        const bool several = classes.next() && classes.value(0).toInt() >= 2;
        setSumFooters(!several);
        if (several)
            view = QStringLiteral("VW_YK_YPPDCX_LB");
    }
    // Remembered before Open replaces the rows, and restored at the end if the new result is long
    // enough: row 7 is set again among 10 rows, but with 5 rows the query stays where Open left
    // it.
    const int row = QueryResult->RecNo();
    // With the box ticked a line stays if either quantity is not 0: book 0 with count 3 stays,
    // book 0 with count 0 goes, and so does book 0 with a null count, since a comparison with null
    // is not true.
    QueryResult->SQL = {QStringLiteral("SELECT * FROM ") + view + QStringLiteral(" WHERE YPPDPC=? ") +
                            (ChkFilter->isChecked() ? QStringLiteral("and (ZMSL00<>0 or SJSL00<>0) ") : QString()),
                        QStringLiteral(" ORDER BY YPBM00")};
    QueryResult->Params = {take};
    QueryResult->Open();
    const QString all = QStringLiteral("全部");
    if (CmbPDPC->ItemIndex() < 0) {
        for (QLineEdit *e : {edt_PDRQ, edt_PDSJ, edt_LB, edt_YL, edt_JX})
            e->clear();
    } else {
        edt_PDRQ->setText(YMDToDisplay(CmbPDPC->CurrentValue()));
        // The time comes from the first line, not from the take's header, so it is blank when the
        // take has no lines or the filter box leaves none.
        edt_PDSJ->setText(QueryResult->IsEmpty() ? QString()
                                                 : QueryResult->Value(0, QStringLiteral("QRSJ00")).toString());
        QSqlQuery h =
            His().exec(QStringLiteral("SELECT PDLB00, LBBH00, YLBH00, JXBH00 FROM YK_YPPD00 WHERE YPPDPC=?"), {take});
        edt_LB->setText(all);
        edt_YL->setText(all);
        edt_JX->setText(all);
        // 全部 stays in all three boxes while PDLB00 is 0. For another value each box gets a
        // looked-up name instead, and turns blank, not back to 全部, where no name matches.
        if (h.next() && h.value(0).toString().trimmed() != QLatin1String("0")) {
            const auto name = [](const QString &sql, const QVariantList &params) {
                QSqlQuery q = His().exec(sql, params);
                return q.next() ? q.value(0).toString().trimmed() : QString();
            };
            const QString cls = h.value(1).toString();
            edt_LB->setText(name(QStringLiteral("SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00=?"), {cls}));
            // Form and pharmacology codes are matched together with the take's class, so the same
            // code under another class gives no name here.
            edt_JX->setText(
                name(QStringLiteral("SELECT JXMC00 FROM BM_YPJX00 WHERE JXBH00=? AND LBBH00=?"), {h.value(3), cls}));
            edt_YL->setText(
                name(QStringLiteral("SELECT YLMC00 FROM BM_YPYL00 WHERE YLBH00=? AND LBBH00=?"), {h.value(2), cls}));
        }
    }
    DbGridEhFilter1->ClearFilter();
    if (row >= 0 && row < QueryResult->RecordCount())
        QueryResult->SetRecNo(row);
}

void TfrmYK_YPPDCX::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_YPPDCX::TBtnOptionClick()
{
    DBgridEhAgent1->AgentCreate();
    DBgridEhAgent1->AgentShow();
    SaveGridLayout(DBGridEh1, AppCaption, objectName(), QStringLiteral("0"));
}

// Three ways out, tried in order: site S1 has its own report and ends there even if that fails;
// next the template, unless slot 19 is N; last the grid itself. Nothing is printed for an empty
// result.
void TfrmYK_YPPDCX::TBtnPrintClick()
{
    if (QueryResult->IsEmpty())
        return;
    if (IsSite(Site::S1)) {
        try {
            TfrmYK_YPPDDY report(SessionDeptName, number(), edt_PDRQ->text());
            report.Print(number().toLongLong());
        } catch (const std::exception &) {
            ShowErrorBox(QStringLiteral("警告"), QStringLiteral("打印出现故障!请稍后重试!"));
        }
        return;
    }
    if (CustomPrintSlot(19) != QLatin1String("N")) {
        PrintStockTakeByTemplate(number(), false);
        return;
    }
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品盘点信息"),
              QStringLiteral("盘点科室：") + SessionDeptName + QStringLiteral("   盘点批次：") + number() +
                  QStringLiteral("   盘点日期:") + edt_PDRQ->text(),
              QStringLiteral("仓管员：              科室负责人：") + QStringLiteral("      药品会计："),
              QStringLiteral("打印日期：") + ServerDate(), QString(), QString());
}

// Unlike printing, this goes straight to PrintGrid, with no site report and no template, and puts
// signatures and print date into one text.
void TfrmYK_YPPDCX::TBtnExportClick()
{
    if (QueryResult->IsEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品盘点信息"),
              QStringLiteral("盘点科室：") + SessionDeptName + QStringLiteral("          盘点批次：") + number() +
                  QStringLiteral("          盘点日期:") + edt_PDRQ->text(),
              QStringLiteral("仓管员：           科室负责人：               药品会计：               打印日期：") +
                  ServerDate(),
              QString(), QString(), QString());
}

void TfrmYK_YPPDCX::TBtnExitClick()
{
    close();
}
