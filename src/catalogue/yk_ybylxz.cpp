/*
 * Shows the valid insurance pharmacology classes as a tree with ticks and hands the ticked ones
 * back as text. The caller sets InputIds before the dialog appears, because the first show runs
 * FormShow, which builds the tree and ticks those ids. Clicks flip single ticks, and the OK
 * handler walks the tree to fill ChosenIds, ChosenNames and ResultFlag. The results are public
 * members, to be read once the dialog has closed.
 */
#include "catalogue/yk_ybylxz.h"

#include "foundation/db.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const int ChoiceIdRole = Qt::UserRole;
// The bare class name is kept apart from the visible text, which also carries a code in front and
// a remark behind.
const int ChoiceNameRole = Qt::UserRole + 1;
} // namespace

TFrmYK_YBYLXZ::TFrmYK_YBYLXZ(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYK_YBYLXZ"));
    setWindowTitle(QStringLiteral("医保药理选择"));
    auto *layout = new QVBoxLayout(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setStyleSheet(QStringLiteral("QTreeView::item:selected { background: #C6E2FF; color: black; }"));
    layout->addWidget(TreeView1, 1);
    auto *buttons = new QHBoxLayout;
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { RunHandler([this, item] { TreeView1Click(item); }); });
    ConnectHandler(BtnOK, this, &TFrmYK_YBYLXZ::BtnOKClick);
    ConnectHandler(BtnExit, this, &TFrmYK_YBYLXZ::BtnExitClick);
}

void TFrmYK_YBYLXZ::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow.Begun())
        RunHandler([this] { m_firstShow.Run([this] { FormShow(); }); });
}

void TFrmYK_YBYLXZ::FormShow()
{
    // Results are reset first, so closing the window without the OK button still reads as not
    // confirmed.
    ResultFlag = QStringLiteral("0");
    ChosenIds.clear();
    ChosenNames.clear();
    TreeView1->clear();
    auto *root = new QTreeWidgetItem(TreeView1, {QStringLiteral("全部")});
    // The id "0" marks the heading node; the click and OK handlers skip it by this value.
    root->setData(0, ChoiceIdRole, QStringLiteral("0"));
    root->setForeground(0, Qt::blue);
    QHash<QString, QTreeWidgetItem *> nodes;
    // Commas on both ends make whole ids match: "3,12" becomes ",3,12,", in which ",12," is found
    // at position 3 while ",1," is not found.
    const QString wrapped = QLatin1Char(',') + InputIds.trimmed() + QLatin1Char(',');
    QSqlQuery q = His().exec(QStringLiteral("select a.YLID00,a.FLID00,a.YLMC00,a.BZ0000,"
                                            "strpos(?,','||a.YLID00||',') XZBZ00,SF_YK_GETYPCCSM(a.YLID00) CCSM00"
                                            " from BM_YBYLZD a where YXBZ00='1' order by CC0000,PXH000"),
                             {wrapped});
    while (q.next()) {
        const QString id = q.value(0).toString();
        const QString name = q.value(2).toString();
        QString text = q.value(5).toString() + name;
        if (!q.value(3).toString().trimmed().isEmpty())
            text += QLatin1Char(',') + q.value(3).toString();
        // A parent is found only when its row was read earlier, so the order of the statement
        // matters. A class whose parent is not in the map stands at the top level, beside the
        // heading node.
        QTreeWidgetItem *parent = nodes.value(q.value(1).toString(), nullptr);
        auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(TreeView1, {text});
        item->setData(0, ChoiceIdRole, id);
        item->setData(0, ChoiceNameRole, name);
        // strpos counts from 1 and gives 0 for no match, so a value above 0 means the drug has
        // this class.
        item->setCheckState(0, q.value(4).toInt() > 0 ? Qt::Checked : Qt::Unchecked);
        // A click anywhere on the node toggles it, the box included.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        nodes.insert(id, item);
    }
    TreeView1->expandAll();
    TreeView1->setCurrentItem(root);
}

void TFrmYK_YBYLXZ::TreeView1Click(QTreeWidgetItem *item)
{
    if (!item || item->data(0, ChoiceIdRole).toString() == QLatin1String("0"))
        return;
    // The tick is flipped here alone, because the item flags stop Qt from doing it for a click on
    // the box. Parents and children keep independent ticks.
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TFrmYK_YBYLXZ::BtnOKClick()
{
    QStringList ids, names;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->data(0, ChoiceIdRole).toString() == QLatin1String("0") || item->checkState(0) != Qt::Checked)
            continue;
        // Ids and names are added in the same step, so both lists have the same order and length.
        ids << item->data(0, ChoiceIdRole).toString();
        names << item->data(0, ChoiceNameRole).toString();
    }
    // An empty choice is allowed after the question; the caller then gets "1" with empty ids,
    // which differs from a cancelled dialog.
    if (ids.isEmpty() && !AskYesNo(QStringLiteral("未选择药理，是否继续?"), QStringLiteral("询问?")))
        return;
    ChosenIds = ids.join(QLatin1Char(','));
    ChosenNames = names.join(QLatin1Char('/'));
    ResultFlag = QStringLiteral("1");
    accept();
}

void TFrmYK_YBYLXZ::BtnExitClick()
{
    ResultFlag = QStringLiteral("0");
    reject();
}
