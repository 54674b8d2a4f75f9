#pragma once
// The editor of a class tree (see classtree.h): the tree on the left, the fields of
// the selected class on the right. Two screens of one design: the insurance
// pharmacology classes and the self-defined clinical-pathway classes.
#include "catalogue/classtree.h"
#include "foundation/basescreens.h"

class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TClassTreeEditor : public TfrmRootModel
{
    Q_OBJECT
public:
    // Handlers, callable without a mouse.
    void BtnAddClick();
    void BtnDeleteClick();
    void BtnEditClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnRefreshClick();
    void TbtnPriorClick();
    void TbtnNextClick();
    void BtnExitClick();
    // Enter in the name field: its initials while adding or editing.
    void EditFLMCEnter();
    // Selects the node of the class id ("0" the root); false when there is none.
    bool SelectNode(const QString &id);
    // The record of the selected node.
    TRFlData Selected() const;

    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QString State = QStringLiteral("BROWSE");
    QToolButton *BtnAdd;
    QToolButton *BtnDelete;
    QToolButton *BtnEdit;
    QToolButton *BtnSave;
    QToolButton *BtnCancel;
    QToolButton *BtnRefresh;
    QToolButton *TbtnPrior;
    QToolButton *TbtnNext;
    QToolButton *BtnExit;
    QLineEdit *EditFLMC;
    QLineEdit *EditPYSM;
    QLineEdit *EditWBSM;
    QLineEdit *EditFourth; // EditBH or EditBZ
    QLineEdit *EditPXH;
    QTreeWidget *TreeViewYZFL;

Q_SIGNALS:
    void exitRequested();

protected:
    TClassTreeEditor(ClassTreeKind kind, const QString &classKind, QWidget *parent);
    ClassTreeTable m_table;

private:
    void buildTree(const QString &selectId);
    void setState(const QString &state);
    void showRecord(const TRFlData &d);
    void currentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    bool fieldsDiffer(const TRFlData &d) const;
    void move(bool up);

    bool m_nameTyped = false;
    bool m_pinyinTyped = false; // the user edited the initials fields (or they were stored as typed)
    bool m_wubiTyped = false;
    bool m_building = false;
};

class TFrmYK_YBYLWH : public TClassTreeEditor
{
    Q_OBJECT
public:
    explicit TFrmYK_YBYLWH(QWidget *parent = nullptr);
};

class TFrmCP_YPZDYFLWH : public TClassTreeEditor
{
    Q_OBJECT
public:
    // classKind: SFYP00 of the classes kept, "Y" for drugs.
    explicit TFrmCP_YPZDYFLWH(const QString &classKind = QStringLiteral("Y"), QWidget *parent = nullptr);
};

// Shows the pathway class editor of the kind modally, until its 退出.
void RunPathwayClassEditor(const QString &classKind);
