#include "queries/yk_crmxtj.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridcolumns.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "queries/firstdrugs.h"
#include "queries/ledgerfigures.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

TCheckTypeList::TCheckTypeList(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setMinimumWidth(140);
    // A click ticks or unticks the entry and leaves the list open.
    view()->viewport()->installEventFilter(this);
}

void TCheckTypeList::AddType(const QString &caption, const QString &code, bool checked)
{
    auto *item = new QStandardItem(caption);
    item->setData(code, Qt::UserRole);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_model->appendRow(item);
}

void TCheckTypeList::SetChecked(const QString &code, bool checked)
{
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->item(i)->data(Qt::UserRole).toString() == code)
            m_model->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    update();
}

void TCheckTypeList::SetAllChecked(bool checked)
{
    for (int i = 0; i < m_model->rowCount(); ++i)
        m_model->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    update();
}

QStringList TCheckTypeList::CheckedValues() const
{
    QStringList codes;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->item(i)->checkState() == Qt::Checked)
            codes << m_model->item(i)->data(Qt::UserRole).toString();
    return codes;
}

bool TCheckTypeList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (QStandardItem *item = m_model->itemFromIndex(index)) {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            update();
        }
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TCheckTypeList::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QStringList captions;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->item(i)->checkState() == Qt::Checked)
            captions << m_model->item(i)->text();
    option.currentText = captions.join(QLatin1Char(','));
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

namespace {

// Quantities and amounts are summed; the hidden columns are shown by site.
const GridColumnDef DetailStatColumns[] = {
    {"YPBM00", "药品编码", 70},
    {"YPMC00", "药品名称", 150, {}, GridColumnDef::Text, "合计："},
    {"PYSM00", "拼音首码", 70},
    {"YPGG00", "规格", 90, {}, GridColumnDef::Count},
    {"KCDW00", "单位", 40},
    {"SLSL00", "入库数量", 70, {}, GridColumnDef::Sum},
    {"SLJE00", "入库|零售金额", 90, "0.00", GridColumnDef::Sum},
    {"GJSLJE", "入库|购进金额", 90, "0.00", GridColumnDef::Sum},
    {"FCSL00", "出库数量", 70, {}, GridColumnDef::Sum},
    {"FCJE00", "出库|零售金额", 90, "0.00", GridColumnDef::Sum},
    {"GJFCJE", "出库|购进金额", 90, "0.00", GridColumnDef::Sum},
    {"SCPH00", "生产批号", 90},
    {"YPMLBZ", "药品目录备注", 100},
    {"YPXZ00", "药品性质", 80},
};

// The longest period, in days, whose receipt rows look their receipt lines up one by one.
const int LineLookUpDays = 7;

// The rows the planner expects of a statement (its plan's top node); -1 when unknown.
double PlannedRows(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = His().exec(QStringLiteral("EXPLAIN (FORMAT JSON) ") + sql, params);
    if (!q.next())
        return -1;
    const QJsonDocument plan = QJsonDocument::fromJson(q.value(0).toString().toUtf8());
    return plan.array()
        .at(0)
        .toObject()
        .value(QLatin1String("Plan"))
        .toObject()
        .value(QLatin1String("Plan Rows"))
        .toDouble(-1);
}

// The batch a ledger row counts under: a missing and a blank number are one batch.
QString BatchKey(const QString &alias)
{
    return QStringLiteral("COALESCE(NULLIF(trim(%1.SCPH00),''),'a')").arg(alias);
}

QString Placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

QRadioButton *Radio(QWidget *owner, QButtonGroup *group, QHBoxLayout *row, const char *name, const QString &caption,
                    bool checked)
{
    auto *r = new QRadioButton(caption, owner);
    r->setObjectName(QLatin1String(name));
    r->setChecked(checked);
    group->addButton(r);
    row->addWidget(r);
    return r;
}

// A tick box that enables its "是"/"否" pair ("是" preset).
QCheckBox *YesNoFilter(QWidget *owner, QHBoxLayout *row, const char *name, const QString &caption, const char *yesName,
                       const char *noName, QRadioButton *&yes, QRadioButton *&no)
{
    auto *box = new QCheckBox(caption, owner);
    box->setObjectName(QLatin1String(name));
    row->addWidget(box);
    auto *group = new QButtonGroup(box);
    yes = Radio(owner, group, row, yesName, QStringLiteral("是"), true);
    no = Radio(owner, group, row, noName, QStringLiteral("否"), false);
    yes->setEnabled(false);
    no->setEnabled(false);
    QObject::connect(box, &QCheckBox::toggled, owner, [yes, no](bool on) {
        yes->setEnabled(on);
        no->setEnabled(on);
    });
    return box;
}

} // namespace

// With fewer rows per drug the partial sums barely fold and passing them on costs more
// than the workers save: a month of a year's ledger, 2.8 rows per drug, was summed in
// one process in 60 % of the time four workers took; the whole ledger in one month, 33
// rows per drug, took 1.6 times as long in one process.
double TfrmYK_CRMXTJ::ParallelRowsPerDrug = 8;

TfrmYK_CRMXTJ::TfrmYK_CRMXTJ(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_CRMXTJ"), QStringLiteral("药品出入明细统计"), parent)
{
    PrintTitle = QStringLiteral("药品出入明细信息");
    LoadsLayout = false;
    SavesLayout = false;
    RefreshOnShow = true;
    Query->setObjectName(QStringLiteral("QueryCRMX"));
    // The rows come as the server sums them (see BuildStatement), in one plain
    // statement whose sums may spread over the server's parallel workers, which a held
    // cursor never uses (see ReadSettings).
    Query->StreamRows = true;
    TbtnOutput->setText(QStringLiteral("导出"));

    m_filling = true;
    auto list = [this](const char *name) {
        auto *c = new TExpandComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(90);
        return c;
    };
    ECmb_YPLB = list("ECmb_YPLB");
    ECmb_YPYL = list("ECmb_YPYL");
    ECmb_YPJX = list("ECmb_YPJX");
    AddCondition(QStringLiteral("类别"), ECmb_YPLB, 1);
    AddCondition(QStringLiteral("药理"), ECmb_YPYL, 2);
    AddCondition(QStringLiteral("剂型"), ECmb_YPJX, 3);
    RunHandler([this] {
        ECmb_YPLB->FillWithAll(QStringLiteral("SELECT LBMC00,LBBH00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, AllEntry,
                               false);
        // The store's own class first: a western, a patent or a herbal store.
        int start = 0;
        if (SessionDeptName.contains(QStringLiteral("西")))
            start = 0;
        else if (SessionDeptName.contains(QStringLiteral("成")))
            start = 1;
        else if (SessionDeptName.contains(QStringLiteral("草")) || SessionDeptName.contains(QStringLiteral("中")))
            start = 2;
        ECmb_YPLB->SetItemIndex(start < ECmb_YPLB->count() ? start : 0);
        fillClassLists();
    });

    cmbYPXZ = list("cmbYPXZ");
    QHash<QString, QString> natures;
    RunHandler([this] {
        cmbYPXZ->FillWithAll(QStringLiteral("SELECT DISTINCT MC0000,BH0000 FROM BM_TYZD00"
                                            " WHERE ZDMC00='药品性质' ORDER BY BH0000"),
                             {}, AllEntry, true);
    });
    if (cmbYPXZ->count() <= 1) {
        cmbYPXZ->clear();
        cmbYPXZ->Values().clear();
        const QStringList captions = {AllEntry, QStringLiteral("基本药物"), QStringLiteral("临床用处方药"),
                                      QStringLiteral("临床用非处方药"), QStringLiteral("非基本药物")};
        cmbYPXZ->addItems(captions);
        cmbYPXZ->SetValues(
            {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    }
    for (int i = 1; i < cmbYPXZ->count(); ++i)
        natures.insert(cmbYPXZ->ValueAt(i), cmbYPXZ->itemText(i));
    cmbYPXZ->SetItemIndex(0);
    AddCondition(QStringLiteral("药品性质"), cmbYPXZ);

    LblFY = AddCondition(QStringLiteral("分院："), EcombFY = list("EcombFY"));
    LblKF = AddCondition(QStringLiteral("库房："), EcombKF = list("EcombKF"));
    RunHandler([this] { fillBranches(); });
    Conditions->addStretch(1);

    auto *row = new QHBoxLayout;
    ConditionRows->addLayout(row);
    AddPeriod(false, {}, row);
    auto *basis = new QButtonGroup(this);
    RadBQRRQ = Radio(this, basis, row, "RadBQRRQ", QStringLiteral("确认日期"), true);
    RadBSHRQ = Radio(this, basis, row, "RadBSHRQ", QStringLiteral("审核日期"), false);
    ChLERKLX = new TCheckTypeList(this);
    ChLERKLX->setObjectName(QStringLiteral("ChLERKLX"));
    ChLECKLX = new TCheckTypeList(this);
    ChLECKLX->setObjectName(QStringLiteral("ChLECKLX"));
    RunHandler([this] {
        QSqlQuery q = His().exec(QStringLiteral("SELECT RKLXMC,RKLXBH FROM BM_YKRKLX ORDER BY RKLXBH"));
        while (q.next())
            ChLERKLX->AddType(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
        q = His().exec(QStringLiteral("SELECT CKLXMC,CKLXBH FROM BM_YKCKLX ORDER BY CKLXBH"));
        while (q.next())
            ChLECKLX->AddType(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    });
    AddCondition(QStringLiteral("入库类型"), ChLERKLX, 0, row);
    AddCondition(QStringLiteral("出库类型"), ChLECKLX, 0, row);
    ChkDMJS = YesNoFilter(this, row, "ChkDMJS", QStringLiteral("毒麻、精神药品"), "RBtnDMJSY", "RBtnDMJSN", RBtnDMJSY,
                          RBtnDMJSN);
    ChkZBYP =
        YesNoFilter(this, row, "ChkZBYP", QStringLiteral("中标药品"), "RBtnZBYPY", "RBtnZBYPN", RBtnZBYPY, RBtnZBYPN);
    row->addStretch(1);

    buildColumns();
    Query->SetFieldGetText(QStringLiteral("YPXZ00"), [natures](const QVariant &v) {
        const QString code = v.toString().trimmed();
        return natures.value(code, code);
    });
    m_filling = false;

    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            RunHandler([this] {
                fillClassLists();
                BtnRefreshClick();
            });
    });
    for (TExpandComboBox *box : {ECmb_YPYL, ECmb_YPJX, cmbYPXZ, EcombKF})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                RunHandler([this] { BtnRefreshClick(); });
        });
    connect(EcombFY, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            RunHandler([this] { EcombFYChange(); });
    });
}

void TfrmYK_CRMXTJ::buildColumns()
{
    DBGridEh1->setFooterRowCount(1);
    AddGridColumns(DBGridEh1, DetailStatColumns);
    for (const char *f : {"YPBM00", "PYSM00", "GJSLJE", "SCPH00"})
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f))).Visible = false;
    DBGridEh1->columnsChanged();
}

void TfrmYK_CRMXTJ::ScreenShow()
{
    auto show = [this](const char *f, bool on) {
        const int i = FindColumnIndex(DBGridEh1, QLatin1String(f));
        if (i >= 0)
            DBGridEh1->setColumnVisible(i, on);
    };
    show("YPBM00", IsSite(Site::S13));
    show("PYSM00", IsSite(Site::S13) || IsSite(Site::S22));
    show("SLJE00", !IsSite(Site::S10));
    show("GJSLJE", IsSite(Site::S10));
    show("SCPH00", IsSite(Site::S22));
}

void TfrmYK_CRMXTJ::fillClassLists()
{
    const bool was = m_filling;
    m_filling = true;
    const QString category = ECmb_YPLB->CurrentValue();
    // "<全部>" first or last by the parameter; the first entry is chosen either way.
    const bool allFirst = ParamYK_YLJXSFMRQB == QLatin1String("Y");
    ECmb_YPYL->FillWithAll(QStringLiteral("SELECT YLMC00,YLBH00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
                           {category}, AllEntry, allFirst);
    ECmb_YPJX->FillWithAll(QStringLiteral("SELECT JXMC00,JXBH00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"),
                           {category}, AllEntry, allFirst);
    ECmb_YPYL->SetItemIndex(0);
    ECmb_YPJX->SetItemIndex(0);
    m_filling = was;
}

void TfrmYK_CRMXTJ::fillBranches()
{
    const bool was = m_filling;
    m_filling = true;
    QSqlQuery right =
        His().exec(QStringLiteral("SELECT MKDM00,MKNBMC FROM XT_XTMK00 WHERE XTDM00=? AND MKDM00='3a3' AND BZ0000<>'0'"
                                  " AND MKDM00 IN (SELECT MKDM00 FROM XT_ZBQX00 WHERE XTDM00=?"
                                  " AND ZBDM00 IN (SELECT ZBDM00 FROM VW_XT_YHZB00 WHERE YGBH00=?))"),
                   {SystemCode, SystemCode, SessionEmployeeId});
    const bool visible = right.next();
    for (QWidget *w : QList<QWidget *>{LblFY, EcombFY, LblKF, EcombKF})
        w->setVisible(visible);
    EcombFY->clear();
    EcombFY->Values().clear();
    EcombFY->addItem(AllEntry);
    EcombFY->Values() << QStringLiteral("-1");
    QSqlQuery q = His().exec(QStringLiteral("SELECT YYID00,YYJC00 FROM XT_YYXX00 ORDER BY YYID00"));
    while (q.next()) {
        EcombFY->addItem(q.value(1).toString().trimmed());
        EcombFY->Values() << q.value(0).toString().trimmed();
    }
    EcombFY->SetItemIndex(0);
    m_filling = was;
    EcombFYChange();
}

void TfrmYK_CRMXTJ::EcombFYChange()
{
    const bool was = m_filling;
    m_filling = true;
    EcombKF->clear();
    EcombKF->Values().clear();
    EcombKF->addItem(AllEntry);
    EcombKF->Values() << QStringLiteral("-1");
    const QString branch = EcombFY->ItemIndex() < 0 ? QStringLiteral("-1") : EcombFY->CurrentValue();
    QSqlQuery q = His().exec(QStringLiteral("SELECT BMBH00,BMMC00 FROM BM_BMBM00 WHERE BMXZ00='6' AND CZBZ00<>'2'"
                                            " AND (YYID00=? OR '-1'=?) ORDER BY BMBH00"),
                             {branch, branch});
    while (q.next()) {
        EcombKF->addItem(q.value(1).toString().trimmed());
        EcombKF->Values() << q.value(0).toString().trimmed();
    }
    EcombKF->SetItemIndex(0);
    m_filling = was;
}

bool TfrmYK_CRMXTJ::byBatch() const
{
    return ParamYK_CRMXTJSFASCPHTJ == QLatin1String("Y");
}

QString TfrmYK_CRMXTJ::storeCondition(const QString &alias, QVariantList &params) const
{
    const QString column = alias + QStringLiteral(".YKBMBH");
    if (EcombKF->isHidden()) {
        params << StoreDeptId;
        return QStringLiteral(" AND ") + column + QStringLiteral("=?");
    }
    const QString store = EcombKF->ItemIndex() < 0 ? QStringLiteral("-1") : EcombKF->CurrentValue();
    if (store != QLatin1String("-1")) {
        params << store.toLongLong();
        return QStringLiteral(" AND ") + column + QStringLiteral("=?");
    }
    // Every store of the list: the drug stores of the chosen branch.
    const QString branch = EcombFY->ItemIndex() < 0 ? QStringLiteral("-1") : EcombFY->CurrentValue();
    params << branch << branch;
    return QStringLiteral(" AND ") + column +
           QStringLiteral(" IN (SELECT BMBH00 FROM BM_BMBM00 WHERE BMXZ00='6' AND CZBZ00<>'2'"
                          " AND (YYID00=? OR '-1'=?))");
}

QString TfrmYK_CRMXTJ::periodCondition(const QString &alias, QVariantList &params) const
{
    const QueryPeriod p = ReadPeriod();
    const QString column = alias + (RadBSHRQ->isChecked() ? QStringLiteral(".SHRQ00") : QStringLiteral(".JZRQ00"));
    params << p.StartDate << p.EndDate;
    return QStringLiteral(" AND %1>=? AND %1<=?").arg(column);
}

QList<QPair<QString, QString>> TfrmYK_CRMXTJ::ReadSettings(bool oneProcess)
{
    // Up to four parallel workers for this read alone (the server's default gives a
    // statement two), as many as the ledger's size lets the planner use, or none over a
    // short period or when the rows are few per drug (see ParallelRowsPerDrug), and room to
    // sort the rows by drug and batch and the month's groups by code in memory, which
    // at the session's default spill to disk. The sums are formed from sorted rows,
    // never in hash tables: with that room the planner would hash a month's sums in
    // each worker, and combining them took twice as long as sorting them; a day's
    // 27,000 sums of a busy store, hashed in one process, took two and a half times as
    // long as sorted. No compiling of the statement's expressions to machine code: over
    // a month it took 0.4-1 s before the first row, more than it saved.
    return {{QStringLiteral("max_parallel_workers_per_gather"), oneProcess ? QStringLiteral("0") : QStringLiteral("4")},
            {QStringLiteral("jit"), QStringLiteral("off")},
            {QStringLiteral("work_mem"), QStringLiteral("64MB")},
            {QStringLiteral("enable_hashagg"), QStringLiteral("off")}};
}

qint64 TfrmYK_CRMXTJ::periodDays() const
{
    const QueryPeriod period = ReadPeriod();
    return QDate::fromString(period.StartDate, QStringLiteral("yyyyMMdd"))
        .daysTo(QDate::fromString(period.EndDate, QStringLiteral("yyyyMMdd")));
}

void TfrmYK_CRMXTJ::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    if (ChLERKLX->CheckedValues().isEmpty() && ChLECKLX->CheckedValues().isEmpty()) {
        ShowWarning(QStringLiteral("请选择入库类型或者出库类型!"));
        return;
    }
    TfrmQueryFrame::BtnRefreshClick();
}

bool TfrmYK_CRMXTJ::fewRowsPerDrug() const
{
    QVariantList params;
    QString rows = QStringLiteral("SELECT l.YPNM00 FROM YK_YPMXZ0 l WHERE l.JZXZ00 IN ('R','C')");
    rows += storeCondition(QStringLiteral("l"), params);
    rows += periodCondition(QStringLiteral("l"), params);
    const double planned = PlannedRows(rows, params);
    const double drugs = PlannedRows(rows + QStringLiteral(" GROUP BY l.YPNM00"), params);
    return planned >= 0 && drugs > 0 && planned < ParallelRowsPerDrug * drugs;
}

QString TfrmYK_CRMXTJ::listedCondition(QVariantList &params) const
{
    // Each part appends its values: they are added one after the other, in text order.
    QString text = rowListedCondition(params);
    return text + QStringLiteral(" AND ") + drugListedCondition(params);
}

QString TfrmYK_CRMXTJ::rowListedCondition(QVariantList &params) const
{
    const QStringList receiptTypes = ChLERKLX->CheckedValues();
    const QStringList issueTypes = ChLECKLX->CheckedValues();
    QString text = QStringLiteral("r.SFSH00 IN ('Y','N') AND ((r.JZXZ00='R'");
    if (!receiptTypes.isEmpty()) {
        text += QStringLiteral(" AND r.RCLXBH IN (") + Placeholders(receiptTypes.size()) + QLatin1Char(')');
        for (const QString &t : receiptTypes)
            params << t;
    }
    text += QStringLiteral(") OR (r.JZXZ00='C'");
    if (!issueTypes.isEmpty()) {
        text += QStringLiteral(" AND r.RCLXBH IN (") + Placeholders(issueTypes.size()) + QLatin1Char(')');
        for (const QString &t : issueTypes)
            params << t;
    }
    text += QStringLiteral("))");
    return text;
}

QString TfrmYK_CRMXTJ::drugListedCondition(QVariantList &params) const
{
    // Each condition appends its values: they are added one after the other, in text order.
    QString text = QStringLiteral("TRUE");
    text += PrefixCondition(QStringLiteral("d.LBBH00"), ECmb_YPLB->CurrentValue(), params);
    text += PrefixCondition(QStringLiteral("d.YLBH00"), ECmb_YPYL->CurrentValue(), params);
    text += PrefixCondition(QStringLiteral("d.JXBH00"), ECmb_YPJX->CurrentValue(), params);
    text += PrefixCondition(QStringLiteral("CAST(d.YPXZ00 AS text)"), cmbYPXZ->CurrentValue(), params);
    if (ChkDMJS->isChecked())
        text += RBtnDMJSY->isChecked() ? QStringLiteral(" AND (d.MZDJ00<>'0' OR d.SJDJ00<>'0')")
                                       : QStringLiteral(" AND d.MZDJ00='0' AND d.SJDJ00='0'");
    if (ChkZBYP->isChecked())
        text += RBtnZBYPY->isChecked() ? QStringLiteral(" AND d.SFZBYP='Y'") : QStringLiteral(" AND d.SFZBYP='N'");
    return text;
}

QStringList TfrmYK_CRMXTJ::BuildStatement(QVariantList &params)
{
    const bool batch = byBatch();
    BookmarkFields = batch ? QStringList{} : QStringList{QStringLiteral("YPBM00")};
    const qint64 days = periodDays();
    // The settings end with the read; inside someone's open work the read runs as it
    // is, every row at once. A short period is read in one process: a busy store's day
    // is some 30,000 rows, which one process had read and sorted by drug (35 ms) before
    // the workers started for them sent their first row (57 ms).
    const bool oneProcess = days < LineLookUpDays || fewRowsPerDrug();
    Query->StreamSettings = ReadSettings(oneProcess);
    // The first drugs in code order are summed apart, over any period, so the first page
    // shows while the server still sums the rest, and the rows are read as they come. A
    // busy store's day took the server 0.25 s on a quiet machine and 0.5-0.8 s on a
    // loaded one before its first row; its first drugs apart came in 50-70 ms, and the
    // rest, read row by row, took no longer to read whole than one sorted result read
    // whole.
    const int firstDrugs = FirstDrugsCount(Query->FirstPageRows);
    Query->StreamRowByRow = firstDrugs > 0;
    if (firstDrugs == 0) {
        // Every drug in one sum (no first page), sorted by code at its end, so no row
        // comes before the last: the result is read whole. Over a few days too the rows
        // are summed per drug (and batch) first and the drug joined to the sums: a day of
        // a busy store gives nearly as many groups as rows, and grouped with the drug's
        // names and codes each row carried them through the sort, which made the server's
        // part a fifth longer.
        QStringList sql = sumsStatement(params, true, oneProcess, QString(), QString());
        sql << QStringLiteral("ORDER BY YPBM00");
        return sql;
    }
    // The drugs with a ledger row of the store in the period. (Each condition appends
    // its values, so they are written one after the other.)
    QString moved = QStringLiteral(" AND EXISTS (SELECT 1 FROM YK_YPMXZ0 l WHERE l.YPNM00=d.YPNM00"
                                   " AND l.JZXZ00 IN ('R','C')");
    moved += storeCondition(QStringLiteral("l"), params);
    moved += periodCondition(QStringLiteral("l"), params);
    moved += QLatin1Char(')');
    QStringList sql = {QStringLiteral("WITH ") + FirstDrugsTable(moved, firstDrugs), QStringLiteral("SELECT * FROM (")};
    sql << sumsStatement(params, false, true, InFirstDrugs(QStringLiteral("l.YPNM00")), QString());
    sql << QStringLiteral("ORDER BY YPBM00) h UNION ALL SELECT * FROM (");
    sql << sumsStatement(params, true, oneProcess, QString(), AfterFirstDrugs(QStringLiteral("d"), firstDrugs));
    // The last line is the one title clicks rewrite: empty keeps the parts' order.
    sql << QStringLiteral("ORDER BY YPBM00) t") << QString();
    return sql;
}

QStringList TfrmYK_CRMXTJ::sumsStatement(QVariantList &params, bool sumsFirst, bool lookUpLines,
                                         const QString &rowCondition, const QString &drugCondition) const
{
    const bool batch = byBatch();
    const bool merged = ParamYK_TKTHSFHBCRK == QLatin1String("Y");
    // One pass over the ledger rows of the store and period, summed per drug (and
    // batch). A row lists its drug when it is a ticked type that the drug filters
    // keep (no opening or carry-forward row); the figures count every receipt and
    // issue row whatever its type, each row on the side the session's pair of ledger
    // views puts it: with the returns merged, a return to the supplier is a negative
    // receipt and a return from a department a negative issue. Each row carries both
    // sides' columns as those views give them, so the views' figures apply unchanged.
    const QString receiptSide =
        merged
            ? QStringLiteral("((r.JZXZ00='R' AND r.RCLXBH IS DISTINCT FROM '06') OR (r.JZXZ00='C' AND r.RCLXBH='09'))")
            : QStringLiteral("r.JZXZ00='R'");
    const QString issueSide =
        merged
            ? QStringLiteral("((r.JZXZ00='C' AND r.RCLXBH IS DISTINCT FROM '09') OR (r.JZXZ00='R' AND r.RCLXBH='06'))")
            : QStringLiteral("r.JZXZ00='C'");
    // Each figure counts on its side only: NULL on the other, which the sums skip.
    struct Figure {
        QString side;
        QString value;
        const char *name;
    };
    const QList<Figure> figures = {{receiptSide, QStringLiteral("r.SLSL00"), "SLSL00"},
                                   {receiptSide, QStringLiteral("r.SLJE00"), "SLJE00"},
                                   {issueSide, QStringLiteral("r.FCSL00"), "FCSL00"},
                                   {issueSide, QStringLiteral("r.FCJE00"), "FCJE00"},
                                   {receiptSide, ReceiptPurchaseFigure(PriceDifference::Included), "GJSLJE"},
                                   {issueSide, IssuePurchaseFigure(), "GJFCJE"}};
    auto onSide = [](const Figure &f) { return QStringLiteral("CASE WHEN %1 THEN %2 END").arg(f.side, f.value); };
    // A receipt row of the document that received its batch counts the receipt line's
    // own purchase amount. Over a few days (or for a few drugs), and wherever the rows
    // are summed in one process, the receipt rows look their lines up one by one (a
    // look-up per row keeps the workers out of the statement); otherwise the lines are
    // matched in a join (the planner prices the look-ups as reads from disk and would
    // read all lines for a day) whose key only a receipt row has, so that an issue row,
    // four in five of a month's, looks nothing up.
    QStringList sumList;
    for (const Figure &f : figures)
        sumList << QStringLiteral("COALESCE(sum(%1),0) AS %2").arg(onSide(f), QLatin1String(f.name));
    const QString sums = sumList.join(QLatin1Char(','));
    // With the returns apart, a row counts on its own side alone, where the views' columns
    // are the row's own.
    const QString receiptColumns =
        merged ? QStringLiteral("CASE WHEN l.JZXZ00='R' THEN l.SLSL00 ELSE -l.FCSL00 END AS SLSL00,"
                                "CASE WHEN l.JZXZ00='R' THEN l.SLDJ00 ELSE l.FCDJ00 END AS SLDJ00,"
                                "CASE WHEN l.JZXZ00='R' THEN l.SLJE00 ELSE -l.FCJE00 END AS SLJE00,"
                                "CASE WHEN l.JZXZ00='R' THEN l.GJSLJE ELSE -l.GJFCJE END AS GJJE00,")
               : QStringLiteral("l.SLSL00,l.SLDJ00,l.SLJE00,l.GJSLJE AS GJJE00,");
    const QString issueColumns =
        merged ? QStringLiteral("CASE WHEN l.JZXZ00='C' THEN l.FCSL00 ELSE -l.SLSL00 END AS FCSL00,"
                                "CASE WHEN l.JZXZ00='C' THEN l.FCDJ00 ELSE l.SLDJ00 END AS FCDJ00,"
                                "CASE WHEN l.JZXZ00='C' THEN l.FCJE00 ELSE -l.SLJE00 END AS FCJE00,"
                                "CASE WHEN l.JZXZ00='C' THEN l.GJFCJE ELSE -l.GJSLJE END AS GJFCJE")
               : QStringLiteral("l.FCSL00,l.FCDJ00,l.FCJE00,l.GJFCJE");
    // The ledger rows of the store and period as "r" (their values appended). A price
    // sheet's rows carry numbers of a receipt note's form: only a note's own rows look
    // up its lines.
    auto ledgerRows = [&](QStringList &sql) {
        sql << QStringLiteral("FROM (SELECT l.YPNM00,l.SCPH00,l.SFSH00,l.JZXZ00,l.RCLXBH,l.GJDJ00,") + receiptColumns +
                   QStringLiteral("CASE WHEN YK_LEDGER_DOCUMENT(l.JZXZ00,l.RCLXBH)='YK_YPRKD0' THEN ") +
                   (lookUpLines ? QStringLiteral("(SELECT m.GJJE00 FROM YK_YPRKMX m WHERE m.YPRKPC=l.YPRKPC"
                                                 " AND m.RKDH00=l.DJH000)")
                                : QStringLiteral("CASE WHEN m.RKDH00=l.DJH000 THEN m.GJJE00 END")) +
                   QStringLiteral(" END AS YGJJE0,")
            << issueColumns
            << (lookUpLines ? QStringLiteral(" FROM YK_YPMXZ0 l")
                            : QStringLiteral(" FROM YK_YPMXZ0 l LEFT JOIN YK_YPRKMX m"
                                             " ON m.YPRKPC=CASE WHEN l.JZXZ00='R' THEN l.YPRKPC END"))
            << QStringLiteral(" WHERE l.JZXZ00 IN ('R','C')");
        sql << storeCondition(QStringLiteral("l"), params) << periodCondition(QStringLiteral("l"), params);
        if (!rowCondition.isEmpty())
            sql << rowCondition;
        sql << QStringLiteral(") r");
    };
    const QString drugColumns = QStringLiteral("SELECT d.YPMC00,d.YPBM00,d.PYSM00,d.YPGG00,d.KCDW00,d.YPMLBZ,");
    QStringList sql;
    sql << QStringLiteral("SELECT * FROM (");
    if (!sumsFirst) {
        // The first drugs' groups are formed in code order (the code as an expression,
        // which the drug's key does not make redundant), so their part's order needs no
        // sort of its own and its rows leave while the server still sums the rest.
        sql << drugColumns;
        if (batch)
            sql << QStringLiteral("max(trim(r.SCPH00)) FILTER (WHERE ") + listedCondition(params) +
                       QStringLiteral(") AS SCPH00,");
        else
            sql << QStringLiteral("' ' AS SCPH00,");
        sql << sums + QStringLiteral(",d.YPXZ00");
        ledgerRows(sql);
        sql << QStringLiteral("JOIN BM_YD0000 d ON d.YPNM00=r.YPNM00");
        if (!drugCondition.isEmpty())
            sql << drugCondition;
        const QString group = QStringLiteral("GROUP BY d.YPBM00::text,d.YPNM00");
        sql << (batch ? group + QLatin1Char(',') + BatchKey(QStringLiteral("r")) : group)
            << QStringLiteral("HAVING bool_or(") + listedCondition(params) + QLatin1Char(')');
    } else {
        // The rows are summed per drug (and batch) by the drug's key alone and the drug
        // joined to the sums: the groups are nearly as many as the rows over a day or a
        // month of a busy store, and grouped with the drug's names and codes each row
        // would carry them through the sort and the sums. Within a group the drug's half
        // of the listing condition holds for every row or none.
        sql << drugColumns + QStringLiteral("s.SCPH00,s.SLSL00,s.SLJE00,s.FCSL00,s.FCJE00,s.GJSLJE,s.GJFCJE,d.YPXZ00");
        if (lookUpLines) {
            // Summed in one process: each row's figures are worked out as the rows are
            // read, below the sort by drug (and batch), so that the sort carries a row's
            // few figures rather than the dozen columns they come from.
            sql << QStringLiteral("FROM (SELECT f.YPNM00,")
                << (batch ? QStringLiteral("max(f.SCPH00) AS SCPH00,") : QStringLiteral("' ' AS SCPH00,"));
            QStringList summed;
            for (const Figure &f : figures)
                summed << QStringLiteral("COALESCE(sum(f.%1),0) AS %1").arg(QLatin1String(f.name));
            sql << summed.join(QLatin1Char(',')) + QStringLiteral(",bool_or(f.LISTED) AS LISTED")
                << QStringLiteral("FROM (SELECT r.YPNM00,");
            if (batch)
                sql << BatchKey(QStringLiteral("r")) + QStringLiteral(" AS PH,CASE WHEN ") +
                           rowListedCondition(params) + QStringLiteral(" THEN trim(r.SCPH00) END AS SCPH00,");
            QStringList perRow;
            for (const Figure &f : figures)
                perRow << onSide(f) + QStringLiteral(" AS ") + QLatin1String(f.name);
            sql << perRow.join(QLatin1Char(',')) + QLatin1Char(',') + rowListedCondition(params) +
                       QStringLiteral(" AS LISTED");
            ledgerRows(sql);
            // (OFFSET 0 keeps the figures below the sort: merged into the statement above,
            // the planner would work them out from the sorted columns.)
            sql << QStringLiteral("OFFSET 0) f")
                << (batch ? QStringLiteral("GROUP BY f.YPNM00,f.PH") : QStringLiteral("GROUP BY f.YPNM00"));
        } else {
            sql << QStringLiteral("FROM (SELECT r.YPNM00,");
            if (batch)
                sql << QStringLiteral("max(trim(r.SCPH00)) FILTER (WHERE ") + rowListedCondition(params) +
                           QStringLiteral(") AS SCPH00,");
            else
                sql << QStringLiteral("' ' AS SCPH00,");
            sql << sums + QStringLiteral(",bool_or(") + rowListedCondition(params) + QStringLiteral(") AS LISTED");
            ledgerRows(sql);
            sql << (batch ? QStringLiteral("GROUP BY r.YPNM00,") + BatchKey(QStringLiteral("r"))
                          : QStringLiteral("GROUP BY r.YPNM00"));
        }
        sql << QStringLiteral(") s JOIN BM_YD0000 d ON d.YPNM00=s.YPNM00");
        if (!drugCondition.isEmpty())
            sql << drugCondition;
        sql << QStringLiteral("WHERE s.LISTED AND ") + drugListedCondition(params);
    }
    sql << QStringLiteral(") q WHERE FCJE00<>0 OR SLJE00<>0");
    return sql;
}

void TfrmYK_CRMXTJ::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品出入明细统计"), PeriodConditionLine(ReadPeriod()),
              MakerFooter(), QString(), QString(), QString());
}
