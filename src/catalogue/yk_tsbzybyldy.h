#pragma once
// The insurance pharmacology classes granted to each special disease of an
// insurance centre: the centre's diseases above, the class tree of the current
// disease with a tick on each granted class beside them.
#include "foundation/basescreens.h"

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TFrmYK_TSBZYBYLDY : public TfrmRootModel
{
    Q_OBJECT
public:
    explicit TFrmYK_TSBZYBYLDY(QWidget *parent = nullptr);
    bool ShowsMaximized() const override { return true; }

    // Handlers, callable without a mouse.
    void BtnAddClick();
    void BtnCancelClick();
    void BtnSaveClick();
    void BtnSyncClick();
    void BtnRefreshClick();
    void BtnExitClick();
    // A click on a node while editing: toggles its tick and gives the branch the same.
    void TreeNodeClick(QTreeWidgetItem *item);
    // The node of the class id, nullptr when there is none.
    QTreeWidgetItem *NodeOf(int classId) const;

    bool Editing = false;
    QToolButton *BtnAdd;
    QToolButton *BtnCancel;
    QToolButton *BtnSave;
    QToolButton *BtnSync;
    QToolButton *BtnRefresh;
    QToolButton *BtnDelete;
    QToolButton *BtnFilter;
    QToolButton *BtnExit;
    TExpandComboBox *CmbYBZX;
    YkQuery *QueryTSBZ;
    YkGrid *DBGridTSBZ;
    QTreeWidget *TreeViewYBYL;

private:
    void fillCentres();
    void buildTree();
    void setEditing(bool editing);
    QString centre() const;

    bool m_opening = false;
};
