#pragma once
// The tree of secondary pharmacology classes below each pharmacology class of a
// drug class, up to six levels, kept one class at a time.
#include "foundation/basescreens.h"

class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TExpandComboBox;

// What a node of the tree stands for: a pharmacology class carries its drug class and
// pharmacology codes joined as its code and no key.
struct TCjylInfo {
    QString LSH000;
    QString Code;
    QString Name;
};

class TfrmYK_CJYLWH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_CJYLWH(QWidget *parent = nullptr);

    void FormShow();
    void ECmb_YPLBChange();
    void TBtnAddClick();
    void TBtnDeleteClick();
    void TBtnEditClick();
    // 保存 and 确定
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnRefreshClick();
    void TBtnExitClick();
    // Leaving the name while adding or editing: the initials follow the name.
    void edtCJYLMCExit();

    static TCjylInfo NodeInfo(const QTreeWidgetItem *node);
    // 0 for a pharmacology class, else the code's length divided by two.
    static int NodeLevel(const QTreeWidgetItem *node);

    TExpandComboBox *ECmb_YPLB;
    QTreeWidget *TreeView1;
    QLineEdit *edtCJYLMC;
    QLineEdit *edtCJYLBH;
    QLineEdit *edtPYSM00;
    QLineEdit *edtWBSM00;
    QPushButton *BtnOK;
    QToolButton *TBtnAdd;
    QToolButton *TBtnDelete;
    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;

protected:
    void FirstShown() override;

private:
    void buildTree();
    void setState(int mode);
    void showNode(QTreeWidgetItem *node);
    // The pharmacology node at the top of the node's branch.
    static QTreeWidgetItem *topOf(QTreeWidgetItem *node);
    void recomputeParentFlag(const QString &parentCode, const QString &lb, const QString &yl);

    QTreeWidgetItem *m_newNode = nullptr;
    QString m_newLB;
    QString m_newYL;
    QString m_initialsName; // the name the initials in their fields were drawn from
    bool m_pyTyped = false; // the user edited the pinyin initials field (or they were stored as typed)
    bool m_wbTyped = false;
    bool m_loading = false;
};
