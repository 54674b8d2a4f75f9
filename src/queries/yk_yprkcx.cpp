#include "queries/yk_yprkcx.h"

#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/templateroute.h"
#include "queries/ledgerfigures.h"
#include "queries/receiptquerycolumns.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int HiddenFrom = 37, HiddenTo = 46;

QString YprkcxStateText(const QString &state)
{
    const QString s = state.trimmed();
    return s == QLatin1String("1")   ? QStringLiteral("已审核")
           : s == QLatin1String("2") ? QStringLiteral("已转正")
           : s == QLatin1String("3") ? QStringLiteral("已确认")
                                     : QStringLiteral("未确认");
}

TExpandComboBox *CodeBox(QWidget *parent, const char *name, const QList<QPair<QString, QString>> &items)
{
    auto *box = new TExpandComboBox(parent);
    box->setObjectName(QLatin1String(name));
    for (const auto &[caption, code] : items) {
        box->addItem(caption);
        box->Values() << code;
    }
    box->SetItemIndex(0);
    return box;
}

// The index of the category the store's name suggests: western, patent or herbal drugs.
int CategoryForStore(const QString &storeName)
{
    if (storeName.contains(QStringLiteral("西")))
        return 0;
    if (storeName.contains(QStringLiteral("成")))
        return 1;
    if (storeName.contains(QStringLiteral("草")) || storeName.contains(QStringLiteral("中")))
        return 2;
    return 0;
}

} // namespace

TfrmYK_YPRKCX::TfrmYK_YPRKCX(QWidget *parent)
    : TfrmYK_YPRKCX({QStringLiteral("frmYK_YPRKCX"), QStringLiteral("VW_YK_RKZBCX"), QStringLiteral("VW_YK_YPRKCX"),
                     QStringLiteral("frmYK_YPRK"), ReceiptQueryColumns()},
                    parent)
{
    DBGridEh1->column(6).Footers[0].kind = YkGridFooter::Count;
    DBGridEh1->column(11).Footers[0] = {YkGridFooter::Text, QStringLiteral("品种数"), {}, {}, {}};
    for (int pos : {7, 8, 15, 18, 20, 22, 23})
        DBGridEh1->column(pos).Footers[0].kind = YkGridFooter::Sum;
    for (int pos : {7, 8, 18, 20, 22, 23, 51})
        DBGridEh1->column(pos).DisplayFormat = QStringLiteral("0.00");
    for (int pos : {17, 19, 21, 42, 46, 48})
        DBGridEh1->column(pos).DisplayFormat = QStringLiteral("0.0000");
    for (int pos = HiddenFrom; pos <= HiddenTo; ++pos)
        DBGridEh1->column(pos).Visible = false;
    DBGridEh1->columnsChanged();
}

TfrmYK_YPRKCX::TfrmYK_YPRKCX(const Variant &variant, QWidget *parent)
    : TfrmQueryFrame(variant.FormName, QStringLiteral("药品入库查询"), parent), m_variant(variant)
{
    Query->setObjectName(QStringLiteral("QueryYPRKCX"));
    // The lines are sorted by the receipt types' names, which no index gives. Read in one
    // plain statement, the parallel workers join and sort them and the rows leave the
    // server as their look-ups are done; a held cursor would do it all alone first.
    Query->StreamRows = true;
    // The drug kinds of a refresh's lines, counted once the last of them is read.
    connect(Query, &YkQuery::fetchFinished, this, [this] {
        if (m_countKinds) {
            m_countKinds = false;
            countKinds();
        }
    });
    QueryShare = new YkQuery(this);
    QueryShare->setObjectName(QStringLiteral("QueryShare"));
    BookmarkFields = {QStringLiteral("RKDH00")};
    buildToolBar();
    buildConditions();
    buildColumns();
    buildPrintGrids();
}

void TfrmYK_YPRKCX::buildToolBar()
{
    BtnRefresh->setText(QStringLiteral("细刷新"));
    BtnRefreshM = InsertToolButton(QStringLiteral("BtnRefreshM"), QStringLiteral("主刷新"), BtnRefresh);
    ConnectHandler(BtnRefreshM, this, &TfrmYK_YPRKCX::BtnRefreshMClick);
    BtnPrint->setText(QStringLiteral("重打(&C)"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    P_RKDGS2 = PopupMenu1->addAction(QStringLiteral("入库单2"));
    P_RKDGS2->setObjectName(QStringLiteral("P_RKDGS2"));
    connect(P_RKDGS2, &QAction::triggered, this, [this] { RunHandler([this] { P_RKDGS2Click(); }); });
    BtnPrint->setMenu(PopupMenu1);
    BtnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    TBtnEdit = InsertToolButton(QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnEdit->setEnabled(false);
    ConnectHandler(TBtnEdit, this, &TfrmYK_YPRKCX::TBtnEditClick);
    BtnPrintHZ = InsertToolButton(QStringLiteral("BtnPrintHZ"), QStringLiteral("汇总(&H)"));
    ConnectHandler(BtnPrintHZ, this, &TfrmYK_YPRKCX::BtnPrintHZClick);
    BtnPrint1 = InsertToolButton(QStringLiteral("BtnPrint1"), QStringLiteral("打印(&P)"));
    ConnectHandler(BtnPrint1, this, &TfrmYK_YPRKCX::BtnPrint1Click);
    TbtnPrintYSD = InsertToolButton(QStringLiteral("TbtnPrintYSD"), QStringLiteral("验收单"));
    ConnectHandler(TbtnPrintYSD, this, &TfrmYK_YPRKCX::TbtnPrintYSDClick);
    // The grid prints through "打印(&P)"; the frame's output and help buttons are not this screen's.
    TbtnOutput->hide();
    BtnHelp->hide();
    // "查找(&L)" counts the drugs that pass the filter afterwards.
    disconnect(TBtnLocate, &QToolButton::clicked, this, nullptr);
    ConnectHandler(TBtnLocate, this, &TfrmYK_YPRKCX::TBtnLocateClick);

    chkSFYL = new QCheckBox(QStringLiteral("单据预览"), TlBar);
    chkSFYL->setObjectName(QStringLiteral("chkSFYL"));
    Memo1 = new QLineEdit(TlBar);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumWidth(420);
    auto *bar = qobject_cast<QHBoxLayout *>(TlBar->layout());
    bar->insertWidget(bar->count() - 1, chkSFYL);
    bar->insertWidget(bar->count() - 1, Memo1);
}

void TfrmYK_YPRKCX::buildConditions()
{
    AddPeriod(false, {1, 0, 2});
    AddDateBasisButtons(this, Conditions, RadBSRRQ, RadBQRRQ, RadBSHRQ);

    auto *row = new QHBoxLayout;
    ConditionRows->addLayout(row);
    AddClassLists(false, row);
    {
        // The category the store's name suggests, without the refresh a change runs.
        const QSignalBlocker block(ECmb_YPLB);
        ECmb_YPLB->SetItemIndex(CategoryForStore(SessionDeptName));
        FillClassLists(ECmb_YPLB->CurrentValue());
    }
    const QString all = AllEntry;
    ECmb_SFZB = CodeBox(this, "ECmb_SFZB",
                        {{all, QStringLiteral("0")},
                         {QStringLiteral("中标"), QStringLiteral("Y")},
                         {QStringLiteral("非中标"), QStringLiteral("N")}});
    ECmb_XZFL = CodeBox(this, "ECmb_XZFL",
                        {{all, QStringLiteral("0")},
                         {QStringLiteral("普通"), QStringLiteral("1")},
                         {QStringLiteral("麻醉、精神"), QStringLiteral("2")}});
    ECmb_YPXZ = CodeBox(this, "ECmb_YPXZ",
                        {{all, QString()},
                         {QStringLiteral("基本药物"), QString()},
                         {QStringLiteral("临时用处方药"), QString()},
                         {QStringLiteral("临时用非处方药"), QString()},
                         {QStringLiteral("非基本药物"), QString()}});
    ECmb_YPJKFL = CodeBox(this, "ECmb_YPJKFL",
                          {{all, QStringLiteral("0")},
                           {QStringLiteral("进口"), QStringLiteral("1")},
                           {QStringLiteral("非进口"), QStringLiteral("2")}});
    AddCondition(QStringLiteral("是否中标"), ECmb_SFZB, 0, row);
    AddCondition(QStringLiteral("分类"), ECmb_XZFL, 0, row);
    AddCondition(QStringLiteral("性质"), ECmb_YPXZ, 0, row);
    LabelYPJKFL = AddCondition(QStringLiteral("是否进口"), ECmb_YPJKFL, 0, row);
    LabelYPJKFL->hide();
    ECmb_YPJKFL->hide();
    for (TExpandComboBox *box : {ECmb_SFZB, ECmb_XZFL, ECmb_YPXZ, ECmb_YPJKFL})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { BtnRefreshClick(); }); });
    row->addStretch(1);
    Conditions->addStretch(1);
}

void TfrmYK_YPRKCX::buildColumns()
{
    AddGridColumns(DBGridEh1, m_variant.Columns);
    for (const char *f : {"C_LSJE", "C_PFJE", "C_JXCJ"})
        Query->AddCalcField(QLatin1String(f), FieldKind::Float);
    Query->OnCalcFields = [this](YkQuery &, int row) { calcFields(row); };
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(0).Checkboxes = true;
    DBGridEh1->column(0).KeyList = {QStringLiteral("Y"), QStringLiteral("N")};
    DBGridEh1->column(0).ReadOnly = true;
    DBGridEh1->column(2).Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    Query->SetFieldGetText(QStringLiteral("RKZT00"), [](const QVariant &v) { return YprkcxStateText(v.toString()); });
    for (const char *f : {"QRRQ00", "SHRQ00", "FPRQ00", "SCRQ00", "YPSXRQ", "JHRQ01", "JHRQ00"})
        Query->SetFieldGetText(QLatin1String(f), [](const QVariant &v) { return YMDFieldText(v.toString()); });

    connect(DBGridEh1, &YkGrid::cellClick, this, [this] { RunHandler([this] { RefreshStatusLine(); }); });
    DBGridEh1->OnKeyUp = [this](QKeyEvent *e) {
        if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && Query->Active() && !Query->IsEmpty())
            RunHandler([this] { RefreshStatusLine(); });
        return false;
    };
    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) {
        // Shift+Tab on the first cell goes back to the period's end.
        if (e->key() == Qt::Key_Backtab && DBGridEh1->SelectedIndex() <= 0 && EndDate) {
            EndDate->setFocus();
            return true;
        }
        return false;
    };
}

void TfrmYK_YPRKCX::calcFields(int row)
{
    YkQuery *q = Query;
    const double qty = q->Value(row, QStringLiteral("RKSL00")).toDouble();
    const double retail = AmountOf(qty, q->Value(row, QStringLiteral("LSDJ00")).toDouble());
    q->SetCalcValue(row, QStringLiteral("C_LSJE"), retail);
    q->SetCalcValue(row, QStringLiteral("C_PFJE"), AmountOf(qty, q->Value(row, QStringLiteral("PFDJ00")).toDouble()));
    q->SetCalcValue(row, QStringLiteral("C_JXCJ"),
                    SumAmounts({retail, -q->Value(row, QStringLiteral("GJJE00")).toDouble()}));
}

// The switches set the columns' flags; the grid lays them out once, at columnsChanged.
void TfrmYK_YPRKCX::setShown(int position, bool shown)
{
    if (position >= 0 && position < DBGridEh1->columnCount())
        DBGridEh1->column(position).Visible = shown;
}

void TfrmYK_YPRKCX::setShown(int first, int last, bool shown)
{
    for (int p = first; p <= last; ++p)
        setShown(p, shown);
}

void TfrmYK_YPRKCX::ScreenShow()
{
    Memo1->hide();
    const bool templated = CustomPrintSlot(1) != QLatin1String("N");
    chkSFYL->setVisible(templated);
    chkSFYL->setChecked(!templated);
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    if (!wholesale) {
        setShown(17, 18, false);
    } else if (!IsSite(Site::S6)) {
        setShown(19, 20, false);
    } else {
        setShown(15, 16, true);
    }
    DBGridEh1->columnsChanged();
    const bool imports = ParamYK_SFZJYPZCZ == QLatin1String("Y");
    LabelYPJKFL->setVisible(imports);
    ECmb_YPJKFL->setVisible(imports);
    BtnPrintHZ->setVisible(ParamYK_RKCXGNKZ == QLatin1String("1") || ParamYK_RKCXGNKZ == QLatin1String("9"));
    if (ParamYK_RKDBZSFGCSHDH == QLatin1String("Y")) {
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("BZ0000"))).Title = QStringLiteral("随货单号");
        DBGridEh1->columnsChanged();
    }
}

// --- conditions ----------------------------------------------------------------

QString TfrmYK_YPRKCX::periodLine(const QString &alias, QVariantList &params, bool withEntryDate) const
{
    const QueryPeriod p = ReadPeriod();
    QString column = RadBSHRQ->isChecked()   ? QStringLiteral("SHRQ00")
                     : RadBQRRQ->isChecked() ? QStringLiteral("QRRQ00")
                                             : QStringLiteral("JHRQ00");
    if (!withEntryDate && column == QLatin1String("JHRQ00"))
        column = QStringLiteral("QRRQ00");
    params << p.StartDate << p.EndDate;
    return QStringLiteral(" AND ") + alias + column + QStringLiteral(">=? AND ") + alias + column +
           QStringLiteral("<=? ");
}

QString TfrmYK_YPRKCX::classLines(const QString &alias, bool withCategory, QVariantList &params) const
{
    QString text;
    if (withCategory && !ECmb_YPLB->CurrentValue().isEmpty())
        text += PrefixCondition(alias + QStringLiteral("LBBH00"), ECmb_YPLB->CurrentValue(), params);
    // Always, so that "<全部>" leaves out the drugs without a class, as a LIKE '%' does.
    text += PrefixCondition(alias + QStringLiteral("YLBH00"), ECmb_YPYL->CurrentValue(), params);
    text += PrefixCondition(alias + QStringLiteral("JXBH00"), ECmb_YPJX->CurrentValue(), params);
    return text;
}

QString TfrmYK_YPRKCX::gradeLine() const
{
    // A drug without a narcotic or psychotropic grade is an ordinary drug.
    const QString code = ECmb_XZFL->CurrentValue();
    if (code == QLatin1String("1"))
        return QStringLiteral(" AND COALESCE(MZDJ00,'0')='0' AND COALESCE(SJDJ00,'0')='0' ");
    if (code == QLatin1String("2"))
        return QStringLiteral(" AND (COALESCE(MZDJ00,'0')<>'0' OR COALESCE(SJDJ00,'0')<>'0') ");
    return {};
}

QString TfrmYK_YPRKCX::natureLine(QVariantList &params) const
{
    if (ECmb_YPXZ->ItemIndex() <= 0)
        return {};
    params << ECmb_YPXZ->currentText();
    return QStringLiteral(" AND YPXZ01=? ");
}

QString TfrmYK_YPRKCX::importLine() const
{
    if (ParamYK_SFZJYPZCZ != QLatin1String("Y"))
        return {};
    const QString code = ECmb_YPJKFL->CurrentValue();
    if (code == QLatin1String("1"))
        return QStringLiteral(" AND YPZCZ0 IS NOT NULL ");
    if (code == QLatin1String("2"))
        return QStringLiteral(" AND YPZCZ0 IS NULL ");
    return {};
}

QString TfrmYK_YPRKCX::tenderLine() const
{
    const QString code = ECmb_SFZB->CurrentValue();
    if (code == QLatin1String("Y"))
        return QStringLiteral(" AND SFZBYP='Y' ");
    if (code == QLatin1String("N"))
        return QStringLiteral(" AND (SFZBYP<>'Y' OR SFZBYP IS NULL) ");
    return {};
}

// --- refreshes -------------------------------------------------------------------

void TfrmYK_YPRKCX::BtnRefreshMClick()
{
    DBGridEh1->setFocus();
    QVariantList params = {StoreDeptId};
    QStringList sql = {QStringLiteral("SELECT A.*,' ' JXMC00,' ' ZLQK00,' ' YSJL00"),
                       QStringLiteral("FROM ") + m_variant.NoteView + QStringLiteral(" A"),
                       QStringLiteral(" WHERE A.YKBMBH=? ")};
    if (!IsSite(Site::S13) && !ECmb_YPLB->CurrentValue().isEmpty())
        sql << PrefixCondition(QStringLiteral("A.LBBH00"), ECmb_YPLB->CurrentValue(), params);
    sql << periodLine(QStringLiteral("A."), params);
    sql << QStringLiteral(" ORDER BY A.RKLXMC,A.RKZT00,A.RKDH00");
    m_countKinds = false;
    // The columns first: a statement of the session's while the rows still come would
    // wait for the last of them.
    showNoteColumns();
    DBGridEh1->columnsChanged();
    RunStatement(sql, params);
    RefreshStatusLine();
}

void TfrmYK_YPRKCX::showNoteColumns()
{
    for (int p : {0, 1, 2, 3, 4, 6, 7, 8, 28, 31, 32, 33, 34, 35, 36, 51})
        setShown(p, true);
    setShown(5, false);
    setShown(9, 25, false);
    setShown(27, false);
    setShown(47, 49, false);
    setShown(52, 56, false);
    DBGridEh1->column(11).Footers[0] = {YkGridFooter::Text, QStringLiteral("品种数"), {}, {}, {}};
}

QStringList TfrmYK_YPRKCX::BuildStatement(QVariantList &params)
{
    QStringList sql = {QStringLiteral("SELECT A.* ")};
    const QString tender = ECmb_SFZB->CurrentValue();
    const QString from = QStringLiteral("FROM ") + m_variant.LineView + QStringLiteral(" A WHERE ");
    if (tender == QLatin1String("Y"))
        sql << from + QStringLiteral("SFZBYP='Y'  ");
    else if (tender == QLatin1String("N"))
        sql << from + QStringLiteral(" (SFZBYP<>'Y' OR SFZBYP IS NULL)  ");
    else
        sql << from + QStringLiteral("1=1");
    sql << gradeLine() << natureLine(params) << importLine();
    sql << QStringLiteral(" AND A.YKBMBH=? ");
    params << StoreDeptId;
    sql << periodLine(QStringLiteral("A."), params);
    sql << classLines(QStringLiteral("A."), true, params);
    sql << QStringLiteral(" ORDER BY A.RKLXMC,A.RKZT00,A.RKDH00,A.YPRKPC");
    return sql;
}

void TfrmYK_YPRKCX::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    QVariantList params;
    const QStringList sql = BuildStatement(params);
    // The columns and the user's layout first: the layout is read from the database, and
    // a statement of the session's while the rows still come would wait for the last of them.
    showLineColumns();
    DBGridEh1->columnsChanged();
    // The user's own layout wins over the switches above.
    if (LoadsLayout)
        LoadGridLayout(QuerySystemName, this);
    DBGridEh1->setFooterValue(0, m_variant.KindsColumn, QStringLiteral("品种数:"));
    m_countKinds = false;
    RunStatement(sql, params);
    if (Query->FetchPending())
        m_countKinds = true;
    else
        countKinds();
    RefreshStatusLine();
}

void TfrmYK_YPRKCX::showLineColumns()
{
    setShown(7, 8, false);
    setShown(6, true);
    setShown(9, 17, true);
    if (ParamYK_SFXSPFJ != QLatin1String("N")) {
        setShown(18, 19, true);
        if (IsSite(Site::S6))
            setShown(20, 21, false);
    } else {
        setShown(20, 21, true);
    }
    setShown(22, 25, true);
    for (int p : {27, 32, 5})
        setShown(p, true);
    setShown(47, 50, true);
    setShown(51, 55, false);
    setShown(56, true);
}

// The distinct drug codes of the refreshed lines, as the server would count them.
void TfrmYK_YPRKCX::countKinds()
{
    DBGridEh1->setFooterValue(0, m_variant.KindsColumn,
                              QStringLiteral("品种数:") +
                                  QString::number(CountDistinct(Query, QStringLiteral("YPBM00"))));
}

// --- the status line, find and edit -------------------------------------------------

void TfrmYK_YPRKCX::RefreshStatusLine()
{
    const bool rows = Query->Active() && !Query->IsEmpty() && Query->RecNo() >= 0;
    const QString number = rows ? Query->FieldValue(QStringLiteral("RKDH00")).toString().trimmed() : QString();
    const QString state = rows ? Query->FieldValue(QStringLiteral("RKZT00")).toString().trimmed() : QString();
    TBtnEdit->setEnabled(rows && state == QLatin1String("0"));
    if (number.isEmpty()) {
        Memo1->hide();
        return;
    }
    auto amount = [this](const char *field) { return MoneyText(Query->FieldValue(QLatin1String(field)).toDouble()); };
    QString text;
    // While the drug's name is shown, the status line names the line's drug.
    const int drugName = FindColumnIndex(DBGridEh1, QStringLiteral("YPMC00"));
    if (drugName >= 0 && DBGridEh1->isColumnVisible(drugName)) {
        text = QStringLiteral("单号 ") + number + YprkcxStateText(state) + QLatin1Char(' ') +
               Query->FieldValue(QStringLiteral("YPMC00")).toString().trimmed() + QLatin1Char('(') +
               Query->FieldValue(QStringLiteral("YPGG00")).toString().trimmed() + QStringLiteral(") 购进额 ") +
               amount("GJJE00") + QStringLiteral(" 零售额 ") + amount("C_LSJE");
    } else {
        text = QStringLiteral("单号 ") + number + QLatin1Char(' ') + YprkcxStateText(state) +
               QStringLiteral(" 购进金额 ") + amount("GJZJE0") + QStringLiteral(" 零售金额 ") + amount("LSZJE0");
    }
    Memo1->setText(text);
    Memo1->show();
}

void TfrmYK_YPRKCX::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
    CountDrugKinds();
}

void TfrmYK_YPRKCX::CountDrugKinds()
{
    if (!Query->Active())
        return;
    DBGridEh1->setFooterValue(0, m_variant.KindsColumn,
                              QStringLiteral("品种数:") + QString::number(CountListedDrugs(Query)));
}

void TfrmYK_YPRKCX::TBtnEditClick()
{
    if (!TBtnEdit->isEnabled() || !Query->Active() || Query->IsEmpty())
        return;
    const QString number = Query->FieldValue(QStringLiteral("RKDH00")).toString().trimmed();
    if (!OpenDocumentInScreen(m_variant.EntryScreen, number))
        return;
    if (!IsSite(Site::S13))
        return;
    // Straight into the lines, on their fourth column.
    if (QWidget *entry = FindOpenScreen(m_variant.EntryScreen))
        if (auto *grid = entry->findChild<YkGrid *>(QStringLiteral("DBGridEh1"))) {
            grid->setFocus();
            grid->setSelectedIndex(3);
        }
}
