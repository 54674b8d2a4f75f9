#pragma once
// The pharmacology tree of the drug filters: the pharmacology classes of a drug class
// with their secondary classes below them, in a combo box whose pop-up is a tree.
#include <QComboBox>
#include <QPersistentModelIndex>
#include <QString>

class QStandardItemModel;

// The caption of the node that holds the drugs whose pharmacology class is not one of
// the class's list (none given, or a code the list does not hold).
inline const QString WithoutPharmacologyNode = QStringLiteral("未分类");

// A combo box whose pop-up is a tree: a top-level node is a pharmacology class
// (code LBBH00||YLBH00), a child node a secondary class (code CJYLBH).
class TPharmacologyTree : public QComboBox
{
    Q_OBJECT
public:
    explicit TPharmacologyTree(QWidget *parent = nullptr);
    // Refills the tree for the class. allSetting is the parameter YK_YLJXSFMRQB: "Y" puts
    // "全部" first, "N" after the classes; any other value leaves it out. withoutClass adds,
    // after the classes, the node of the drugs without a pharmacology class.
    void Fill(const QString &classCode, const QString &allSetting, bool withoutClass = false);
    int TopCount() const;
    // Chooses a node: a top node (child -1) or one of its children.
    void Choose(int top, int child = -1);
    bool SecondaryChosen() const;
    bool WithoutClassChosen() const;
    QString ChosenCode() const;
    QString ChosenText() const;
    // The code of the chosen node's top-level ancestor without its class character.
    QString RootCode() const;
    // The class character of the chosen node's top-level ancestor (empty for the nodes
    // without a code).
    QString RootClass() const;

Q_SIGNALS:
    // A node was chosen: the user's choice, Choose, and the first node at the end of Fill.
    void nodeChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseIndex(const QModelIndex &index);
    QModelIndex root() const;
    QStandardItemModel *m_model;
    QPersistentModelIndex m_chosen;
    bool m_onBranch = false;
};
