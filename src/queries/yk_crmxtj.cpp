#include "queries/yk_crmxtj.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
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
#include "queries/ledgerfigures.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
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

struct DetailStatColumn {
    const char *field;
    QString title;
    int width;
};

const DetailStatColumn DetailStatColumns[] = {
    {"YPBM00", QStringLiteral("药品编码"), 70},      {"YPMC00", QStringLiteral("药品名称"), 150},
    {"PYSM00", QStringLiteral("拼音首码"), 70},      {"YPGG00", QStringLiteral("规格"), 90},
    {"KCDW00", QStringLiteral("单位"), 40},          {"SLSL00", QStringLiteral("入库数量"), 70},
    {"SLJE00", QStringLiteral("入库|零售金额"), 90}, {"GJSLJE", QStringLiteral("入库|购进金额"), 90},
    {"FCSL00", QStringLiteral("出库数量"), 70},      {"FCJE00", QStringLiteral("出库|零售金额"), 90},
    {"GJFCJE", QStringLiteral("出库|购进金额"), 90}, {"SCPH00", QStringLiteral("生产批号"), 90},
    {"YPMLBZ", QStringLiteral("药品目录备注"), 100}, {"YPXZ00", QStringLiteral("药品性质"), 80},
};

const char *const SummedFields[] = {"SLSL00", "SLJE00", "GJSLJE", "FCSL00", "FCJE00", "GJFCJE"};

// The batch a ledger row counts under: a missing and a blank number are one batch.
QString BatchKey(const QString &alias)
{
    return QStringLiteral("COALESCE(NULLIF(trim(%1.SCPH00),''),'a') AS PHKEY").arg(alias);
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

TfrmYK_CRMXTJ::TfrmYK_CRMXTJ(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_CRMXTJ"), QStringLiteral("药品出入明细统计"), parent)
{
    PrintTitle = QStringLiteral("药品出入明细信息");
    LoadsLayout = false;
    SavesLayout = false;
    RefreshOnShow = true;
    Query->setObjectName(QStringLiteral("QueryCRMX"));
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
    for (const DetailStatColumn &c : DetailStatColumns)
        DBGridEh1->addColumn(QLatin1String(c.field), c.title, c.width);
    DBGridEh1->setFooterRowCount(1);
    auto col = [this](const char *f) -> YkGridColumn & {
        return DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(f)));
    };
    col("YPMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合计："), {}, {}, {}};
    col("YPGG00").Footers[0].kind = YkGridFooter::Count;
    for (const char *f : SummedFields) {
        col(f).Footers[0].kind = YkGridFooter::Sum;
        if (QByteArray(f) != "SLSL00" && QByteArray(f) != "FCSL00")
            col(f).DisplayFormat = QStringLiteral("0.00");
    }
    for (const char *f : {"YPBM00", "PYSM00", "GJSLJE", "SCPH00"})
        col(f).Visible = false;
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

void TfrmYK_CRMXTJ::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    if (ChLERKLX->CheckedValues().isEmpty() && ChLECKLX->CheckedValues().isEmpty()) {
        ShowWarning(QStringLiteral("请选择入库类型或者出库类型!"));
        return;
    }
    TfrmQueryFrame::BtnRefreshClick();
}

QStringList TfrmYK_CRMXTJ::BuildStatement(QVariantList &params)
{
    const bool batch = byBatch();
    BookmarkFields = batch ? QStringList{} : QStringList{QStringLiteral("YPBM00")};
    const LedgerViews views = LedgerViewsFor(ParamYK_TKTHSFHBCRK == QLatin1String("Y"));
    const QStringList receiptTypes = ChLERKLX->CheckedValues();
    const QStringList issueTypes = ChLECKLX->CheckedValues();
    const QString none = QStringLiteral("NULL::numeric");
    const QString keyC = batch ? QStringLiteral(",") + BatchKey(QStringLiteral("c")) : QString();
    const QString keyB = batch ? QStringLiteral(",") + BatchKey(QStringLiteral("b")) : QString();

    // One pass over three sources, summed per drug (and batch): the ledger rows that list
    // a drug (a ticked type in the period and the store, no opening or carry-forward
    // row), and the receipt and issue rows of the views, whatever their type.
    QStringList sql;
    sql << QStringLiteral("SELECT * FROM (")
        << QStringLiteral("SELECT d.YPMC00,d.YPBM00,d.PYSM00,d.YPGG00,d.KCDW00,d.YPMLBZ,s.SCPH00,"
                          "COALESCE(s.SLSL00,0) AS SLSL00,COALESCE(s.SLJE00,0) AS SLJE00,"
                          "COALESCE(s.FCSL00,0) AS FCSL00,COALESCE(s.FCJE00,0) AS FCJE00,"
                          "COALESCE(s.GJSLJE,0) AS GJSLJE,COALESCE(s.GJFCJE,0) AS GJFCJE,d.YPXZ00")
        << (batch ? QStringLiteral("FROM (SELECT u.YPNM00,max(u.SCPH00) AS SCPH00,")
                  : QStringLiteral("FROM (SELECT u.YPNM00,' ' AS SCPH00,")) +
               QStringLiteral("sum(u.SLSL00) AS SLSL00,sum(u.SLJE00) AS SLJE00,sum(u.GJSLJE) AS GJSLJE,"
                              "sum(u.FCSL00) AS FCSL00,sum(u.FCJE00) AS FCJE00,sum(u.GJFCJE) AS GJFCJE FROM (")
        << QStringLiteral("SELECT c.YPNM00") + keyC +
               QStringLiteral(",trim(c.SCPH00) AS SCPH00,true AS LISTED,NULL::numeric AS SLSL00,"
                              "NULL::numeric AS SLJE00,NULL::numeric AS GJSLJE,NULL::numeric AS FCSL00,"
                              "NULL::numeric AS FCJE00,NULL::numeric AS GJFCJE")
        << QStringLiteral(" FROM YK_YPMXZ0 c JOIN BM_YD0000 d ON d.YPNM00=c.YPNM00")
        << QStringLiteral(" WHERE c.SFSH00 IN ('Y','N')") +
               PrefixCondition(QStringLiteral("d.LBBH00"), ECmb_YPLB->CurrentValue(), params);
    sql << PrefixCondition(QStringLiteral("d.YLBH00"), ECmb_YPYL->CurrentValue(), params)
        << PrefixCondition(QStringLiteral("d.JXBH00"), ECmb_YPJX->CurrentValue(), params)
        << PrefixCondition(QStringLiteral("CAST(d.YPXZ00 AS text)"), cmbYPXZ->CurrentValue(), params)
        << storeCondition(QStringLiteral("c"), params);
    QString types = QStringLiteral(" AND ((c.JZXZ00='R'");
    if (!receiptTypes.isEmpty()) {
        types += QStringLiteral(" AND c.RCLXBH IN (") + Placeholders(receiptTypes.size()) + QLatin1Char(')');
        for (const QString &t : receiptTypes)
            params << t;
    }
    types += QStringLiteral(") OR (c.JZXZ00='C'");
    if (!issueTypes.isEmpty()) {
        types += QStringLiteral(" AND c.RCLXBH IN (") + Placeholders(issueTypes.size()) + QLatin1Char(')');
        for (const QString &t : issueTypes)
            params << t;
    }
    sql << types + QStringLiteral("))");
    if (ChkDMJS->isChecked())
        sql << (RBtnDMJSY->isChecked() ? QStringLiteral(" AND (d.MZDJ00<>'0' OR d.SJDJ00<>'0')")
                                       : QStringLiteral(" AND d.MZDJ00='0' AND d.SJDJ00='0'"));
    if (ChkZBYP->isChecked())
        sql << (RBtnZBYPY->isChecked() ? QStringLiteral(" AND d.SFZBYP='Y'") : QStringLiteral(" AND d.SFZBYP='N'"));
    sql << periodCondition(QStringLiteral("c"), params);

    sql << QStringLiteral("UNION ALL SELECT b.YPNM00") + keyB + QStringLiteral(",NULL,false,b.SLSL00,b.SLJE00,") +
               ReceiptPurchaseFigure(PriceDifference::Included) + QLatin1Char(',') +
               QStringList(3, none).join(QLatin1Char(','))
        << QStringLiteral(" FROM ") + views.receipts + QStringLiteral(" b WHERE true")
        << storeCondition(QStringLiteral("b"), params) << periodCondition(QStringLiteral("b"), params);
    sql << QStringLiteral("UNION ALL SELECT b.YPNM00") + keyB + QStringLiteral(",NULL,false,") +
               QStringList(3, none).join(QLatin1Char(',')) + QStringLiteral(",b.FCSL00,b.FCJE00,") +
               IssuePurchaseFigure()
        << QStringLiteral(" FROM ") + views.issues + QStringLiteral(" b WHERE true")
        << storeCondition(QStringLiteral("b"), params) << periodCondition(QStringLiteral("b"), params);
    sql << (batch ? QStringLiteral(") u GROUP BY u.YPNM00,u.PHKEY HAVING bool_or(u.LISTED)) s")
                  : QStringLiteral(") u GROUP BY u.YPNM00 HAVING bool_or(u.LISTED)) s"))
        << QStringLiteral("JOIN BM_YD0000 d ON d.YPNM00=s.YPNM00") << QStringLiteral(") q WHERE FCJE00<>0 OR SLJE00<>0")
        << QStringLiteral("ORDER BY YPBM00");
    return sql;
}

void TfrmYK_CRMXTJ::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品出入明细统计"), QString(), QString(), QString(),
              QString(), QString());
}
