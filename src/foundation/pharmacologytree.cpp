#include "foundation/pharmacologytree.h"

#include "foundation/db.h"

#include <QMouseEvent>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

const int CodeRole = Qt::UserRole + 1;
const int WithoutClassRole = Qt::UserRole + 2;

QStandardItem *node(const QString &text, const QString &code)
{
    auto *item = new QStandardItem(text);
    item->setData(code, CodeRole);
    item->setEditable(false);
    return item;
}

// The first node below item, in the tree's order, whose code is the given one.
QStandardItem *firstWithCode(QStandardItem *item, const QString &code)
{
    for (int r = 0; r < item->rowCount(); ++r) {
        QStandardItem *child = item->child(r);
        if (child->data(CodeRole).toString() == code)
            return child;
        if (QStandardItem *found = firstWithCode(child, code))
            return found;
    }
    return nullptr;
}

} // namespace

TPharmacologyTree::TPharmacologyTree(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    auto *view = new QTreeView(this);
    view->setHeaderHidden(true);
    setModel(m_model);
    setView(view);
    connect(view, &QTreeView::pressed, this, [this](const QModelIndex &index) { chooseIndex(index); });
    view->viewport()->installEventFilter(this);
}

bool TPharmacologyTree::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QTreeView *>(this->view());
    if (!view || watched != view->viewport())
        return QComboBox::eventFilter(watched, event);
    // A click on a node's branch mark opens or closes the node, as in any tree: it
    // chooses nothing and leaves the pop-up open, so that secondary classes can be
    // reached with the mouse. The release that follows is swallowed too, or the combo
    // would take it for a choice.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = view->indexAt(at);
        m_onBranch = index.isValid() && m_model->hasChildren(index) && at.x() < view->visualRect(index).left();
        if (m_onBranch) {
            view->setExpanded(index, !view->isExpanded(index));
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && m_onBranch) {
        m_onBranch = false;
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TPharmacologyTree::Fill(const QString &classCode, const QString &allSetting, bool withoutClass)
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
    if (withoutClass) {
        QStandardItem *item = node(WithoutPharmacologyNode, QString());
        item->setData(true, WithoutClassRole);
        m_model->appendRow(item);
    }
    if (allSetting == QLatin1String("N"))
        m_model->appendRow(node(QStringLiteral("全部"), QString()));
    m_model->appendRow(node(QString(), QString()));
    for (int i = 0; i < classes.size(); ++i) {
        // Codes are compared without trailing blanks, as the tree shows them.
        QSqlQuery c = His().exec(QStringLiteral("SELECT CJYLBH, CJYLMC FROM BM_CJYLBM"
                                                " WHERE RTRIM(LBBH00) = ? AND RTRIM(YLBH00) = ? ORDER BY LSH000"),
                                 {keys[i].first, keys[i].second});
        while (c.next()) {
            const QString code = c.value(0).toString().trimmed();
            QStandardItem *child = node(c.value(1).toString().trimmed(), code);
            // A secondary class hangs under the node whose code is its own without
            // the last two characters, else under its class.
            QStandardItem *parent = classes[i];
            if (code.size() > 2)
                if (QStandardItem *up = firstWithCode(m_model->invisibleRootItem(), code.left(code.size() - 2)))
                    parent = up;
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

bool TPharmacologyTree::WithoutClassChosen() const
{
    return m_chosen.isValid() && m_chosen.data(WithoutClassRole).toBool();
}

QModelIndex TPharmacologyTree::root() const
{
    QModelIndex top = m_chosen;
    while (top.parent().isValid())
        top = top.parent();
    return top;
}

QString TPharmacologyTree::RootCode() const
{
    return m_chosen.isValid() ? root().data(CodeRole).toString().mid(1) : QString();
}

QString TPharmacologyTree::RootClass() const
{
    return m_chosen.isValid() ? root().data(CodeRole).toString().left(1) : QString();
}
