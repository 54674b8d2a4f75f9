#pragma once
// The chooser of a drug's insurance pharmacology classes (医保药理选择): the valid
// classes as a tree with ticks, the drug's own classes ticked.
#include "foundation/firstshow.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFrmYK_YBYLXZ : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmYK_YBYLXZ(QWidget *parent = nullptr);

    // In: the drug's class ids joined with ",". Out: "1" confirmed, "0" not; the chosen
    // ids joined with "," and names with "/", in tree order.
    QString InputIds;
    QString ResultFlag = QStringLiteral("0");
    QString ChosenIds;
    QString ChosenNames;

    void FormShow();
    void TreeView1Click(QTreeWidgetItem *item);
    void BtnOKClick();
    void BtnExitClick();

    QTreeWidget *TreeView1;
    QPushButton *BtnOK;
    QPushButton *BtnExit;

protected:
    void showEvent(QShowEvent *event) override;

private:
    FirstShowStep m_firstShow;
};
