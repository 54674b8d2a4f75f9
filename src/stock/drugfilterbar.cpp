#include "stock/drugfilterbar.h"

#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/params.h"
#include "foundation/session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

const int CodeRole = Qt::UserRole + 1;
const QString All = QStringLiteral("<全部>");

QStandardItem *node(const QString &text, const QString &code)
{
    auto *item = new QStandardItem(text);
    item->setData(code, CodeRole);
    item->setEditable(false);
    return item;
}

void fillCombo(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst)
{
    box->FillWithAll(sql, params, All, allFirst);
}

} // namespace

TPharmacologyTree::TPharmacologyTree(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    auto *view = new QTreeView(this);
    view->setHeaderHidden(true);
    setModel(m_model);
    setView(view);
    connect(view, &QTreeView::pressed, this, [this](const QModelIndex &index) { chooseIndex(index); });
}

void TPharmacologyTree::Fill(const QString &classCode, const QString &allSetting)
{
    m_model->clear();
    m_chosen = QPersistentModelIndex();
    if (allSetting == QLatin1String("Y"))
        m_model->appendRow(node(QStringLiteral("全部"), QString()));
    QSqlQuery q = His().exec(QStringLiteral("SELECT LBBH00, YLBH00, YLMC00 FROM BM_YPYL00 WHERE LBBH00 LIKE ?"
                                            " ORDER BY LBBH00, YLBH00"),
                             {classCode + QLatin1Char('%')});
    QList<QStandardItem *> classes;
    QList<QPair<QString, QString>> keys;
    while (q.next()) {
        const QString lb = q.value(0).toString().trimmed();
        const QString yl = q.value(1).toString().trimmed();
        QStandardItem *item = node(q.value(2).toString().trimmed(), lb + yl);
        m_model->appendRow(item);
        classes << item;
        keys << qMakePair(lb, yl);
    }
    if (allSetting == QLatin1String("N"))
        m_model->appendRow(node(QStringLiteral("全部"), QString()));
    m_model->appendRow(node(QString(), QString()));
    for (int i = 0; i < classes.size(); ++i) {
        QSqlQuery c = His().exec(QStringLiteral("SELECT CJYLBH, CJYLMC FROM BM_CJYLBM WHERE LBBH00 = ? AND YLBH00 = ?"
                                                " ORDER BY LSH000"),
                                 {keys[i].first, keys[i].second});
        while (c.next()) {
            const QString code = c.value(0).toString().trimmed();
            QStandardItem *child = node(c.value(1).toString().trimmed(), code);
            // A secondary class hangs under the node whose code is its own without
            // the last two characters, else under its class.
            QStandardItem *parent = classes[i];
            if (code.size() > 2) {
                const QString up = code.left(code.size() - 2);
                const QList<QStandardItem *> found =
                    m_model->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive);
                for (QStandardItem *candidate : found)
                    if (candidate->data(CodeRole).toString() == up && candidate != child) {
                        parent = candidate;
                        break;
                    }
            }
            parent->appendRow(child);
        }
    }
    if (m_model->rowCount() > 0)
        Choose(0);
}

int TPharmacologyTree::TopCount() const
{
    return m_model->rowCount();
}

int TPharmacologyTree::ChildCount(int top) const
{
    QStandardItem *item = m_model->item(top);
    return item ? item->rowCount() : 0;
}

void TPharmacologyTree::Choose(int top, int child)
{
    QModelIndex index = m_model->index(top, 0);
    if (child >= 0)
        index = m_model->index(child, 0, index);
    chooseIndex(index);
}

void TPharmacologyTree::chooseIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_chosen = index;
    // The combo shows the row of its root: point the root at the node's parent for the choice.
    setRootModelIndex(index.parent());
    setCurrentIndex(index.row());
    setRootModelIndex(QModelIndex());
    hidePopup();
    Q_EMIT nodeChosen();
}

bool TPharmacologyTree::SecondaryChosen() const
{
    return m_chosen.isValid() && m_chosen.parent().isValid();
}

QString TPharmacologyTree::ChosenCode() const
{
    return m_chosen.isValid() ? m_chosen.data(CodeRole).toString() : QString();
}

QString TPharmacologyTree::ChosenText() const
{
    return m_chosen.isValid() ? m_chosen.data(Qt::DisplayRole).toString() : QString();
}

QString TPharmacologyTree::RootCode() const
{
    if (!m_chosen.isValid())
        return QString();
    QModelIndex root = m_chosen;
    while (root.parent().isValid())
        root = root.parent();
    return root.data(CodeRole).toString().mid(1);
}

TDrugFilterBar::TDrugFilterBar(QWidget *form, QHBoxLayout *row, const DrugFilterBarOptions &options)
    : QObject(form), m_options(options)
{
    ECmb_YPLB = new TExpandComboBox(form);
    ECmb_YPLB->setObjectName(QStringLiteral("ECmb_YPLB"));
    TCMB_YPYL = new TPharmacologyTree(form);
    TCMB_YPYL->setObjectName(QStringLiteral("TCMB_YPYL"));
    TCMB_YPYL->setMinimumWidth(140);
    ECmb_YPJX = new TExpandComboBox(form);
    ECmb_YPJX->setObjectName(QStringLiteral("ECmb_YPJX"));
    auto add = [&](const QString &caption, QWidget *w) {
        auto *label = new QLabel(caption, form);
        label->setBuddy(w);
        row->addWidget(label);
        row->addWidget(w);
    };
    add(QStringLiteral("类别(&1)"), ECmb_YPLB);
    add(QStringLiteral("药理(&2)"), TCMB_YPYL);
    add(QStringLiteral("剂型(&3)"), ECmb_YPJX);
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            Q_EMIT classChanged();
    });
    connect(TCMB_YPYL, &TPharmacologyTree::nodeChosen, this, [this] {
        if (!m_filling)
            Q_EMIT pharmacologyChanged();
    });
    connect(ECmb_YPJX, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            Q_EMIT dosageFormChanged();
    });
}

void TDrugFilterBar::FillClasses()
{
    m_filling = true;
    fillCombo(ECmb_YPLB, QStringLiteral("SELECT LBMC00, LBBH00 FROM BM_YPLB00"), {}, m_options.classAllFirst);
    ECmb_YPLB->SetItemIndex(DefaultClassIndex(SessionDeptName, ECmb_YPLB->count()));
    m_filling = false;
    LoadClassFilters();
}

void TDrugFilterBar::LoadClassFilters()
{
    const bool was = m_filling;
    m_filling = true;
    const QString cls = ECmb_YPLB->ItemIndex() >= 0 ? ECmb_YPLB->CurrentValue() : QString();
    TCMB_YPYL->Fill(cls, ParamYK_YLJXSFMRQB);
    if (m_options.dosageFormsLike)
        fillCombo(ECmb_YPJX, QStringLiteral("SELECT JXMC00, JXBH00 FROM BM_YPJX00 WHERE LBBH00 LIKE ?"),
                  {QLatin1Char('%') + cls + QLatin1Char('%')}, m_options.dosageAllFirst);
    else
        fillCombo(ECmb_YPJX, QStringLiteral("SELECT JXMC00, JXBH00 FROM BM_YPJX00 WHERE LBBH00 = ?"), {cls},
                  m_options.dosageAllFirst);
    ECmb_YPJX->SetItemIndex(0);
    m_filling = was;
}

DrugFilter TDrugFilterBar::Filter() const
{
    DrugFilter f;
    f.classCode = ECmb_YPLB->ItemIndex() >= 0 ? ECmb_YPLB->CurrentValue() : QString();
    f.pharmRoot = TCMB_YPYL->RootCode();
    f.dosageForm = ECmb_YPJX->ItemIndex() >= 0 ? ECmb_YPJX->CurrentValue() : QString();
    if (TCMB_YPYL->SecondaryChosen())
        f.secondary = TCMB_YPYL->ChosenCode();
    return f;
}

QString TDrugFilterBar::ClassCaption() const
{
    return ECmb_YPLB->currentText();
}

QString TDrugFilterBar::TreeText() const
{
    return TCMB_YPYL->ChosenText();
}

QString TDrugFilterBar::DosageCaption() const
{
    return ECmb_YPJX->currentText();
}

QMap<int, QWidget *> TDrugFilterBar::AltKeys() const
{
    return {{Qt::Key_1, ECmb_YPLB}, {Qt::Key_2, TCMB_YPYL}, {Qt::Key_3, ECmb_YPJX}};
}
