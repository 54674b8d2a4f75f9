#pragma once
// Drugs put into the self-defined clinical-pathway classes and taken out of them,
// drug by drug or by variety: the class tree, the class's members and the
// candidate drugs side by side.
#include "foundation/basescreens.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class TExpandComboBox;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TFrmCP_YPFL00 : public TfrmRootModel
{
    Q_OBJECT
public:
    explicit TFrmCP_YPFL00(QWidget *parent = nullptr);
    bool ShowsMaximized() const override { return true; }

    // Handlers, callable without a mouse.
    void BtnFLWHClick();
    void BtnRefreshClick();
    void BtnFilterClick();
    void BtnExitClick();
    void BtnFilterYDClick();
    // "<" / "<<": the current candidate, or every ticked one, into the selected class.
    void BtnInClick();
    void BtnInAllClick();
    // ">" / ">>": the current member, or every ticked one, out of its class.
    void BtnOutClick();
    void BtnOutAllClick();
    void CategoryChange();
    void ModeChange();
    // Selects the class of the id; false when there is none.
    bool SelectClass(const QString &id);
    // A click on the title of a grid's tick column: ticks every row or clears them.
    void TickTitleClick(YkGrid *grid);

    QToolButton *BtnFLWH;
    QToolButton *BtnRefresh;
    QToolButton *BtnFilter;
    QToolButton *BtnExit;
    QRadioButton *RbPZ; // 按品种
    QRadioButton *RbMX; // 按药品明细
    QTreeWidget *TreeViewZDYFL;
    TExpandComboBox *ExpComYFBM_FBYX_YF;
    TExpandComboBox *ECmb_YPYL;
    TExpandComboBox *ECmb_YPJX;
    TExpandComboBox *ECmb_YPLB;
    TInputEditBDE *InpEdtXcy_F;
    QPushButton *BtnRefreshYD;
    QPushButton *BtnFilterYD;
    QCheckBox *CbDFL; // 添加多个分类
    QPushButton *BtnIn;
    QPushButton *BtnInAll;
    QPushButton *BtnOut;
    QPushButton *BtnOutAll;
    YkQuery *QueryFLMX;
    YkQuery *QueryYD;
    YkGrid *DBGridFLMX;
    YkGrid *DBGridYD;

private:
    void buildTree();
    void fillPharmacies();
    void fillClassLists();
    void openMembers();
    void openCandidates();
    void putIn(const QList<int> &rows);
    void takeOut(const QList<int> &rows);
    QString mode() const;
    QString classId() const;
    QString chosenDrug() const;

    QString m_herbalPharmacy = QStringLiteral("0");
    bool m_loading = false;
};
