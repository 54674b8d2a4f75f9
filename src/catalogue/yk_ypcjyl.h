#pragma once
// Assigning drugs to a secondary pharmacology class: the classes of the chosen
// drug and pharmacology class in a tree, the drugs in a grid with a tick each.
#include "foundation/basescreens.h"

#include <QStringList>
#include <utility>

class QToolButton;
class QTreeWidget;
class TExpandComboBox;
class YkGrid;
class YkQuery;

// Nests the rows (code, name) by code prefix: each node hangs under the deepest
// node before it whose code its own code begins with. Codes are upper-cased unless
// exactCase; withCode puts "&&" and the code after the name; a root text makes one
// node above every top branch. codes receives the codes in tree order. Each node
// keeps its code in Qt::UserRole.
void BuildCodePrefixTree(QTreeWidget *tree, const QList<std::pair<QString, QString>> &rows, QStringList &codes,
                         bool exactCase = false, bool withCode = false, const QString &rootText = QString(),
                         const QString &rootCode = QString());

class TfrmYK_YPCJYL : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPCJYL(QWidget *parent = nullptr);

    void FormShow();
    void ECmb_YPLBChange();
    void TBtnSaveClick();
    void TBtnRefreshClick();
    void TBtnExitClick();

    QToolButton *TBtnSave;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    TExpandComboBox *ECmb_YPLB;
    TExpandComboBox *ECmb_YPYL;
    TExpandComboBox *ECmb_YPZT;
    QTreeWidget *fcTreeViewBZFL;
    YkQuery *Query1;
    YkGrid *DBGridEh1;
    QStringList TreeCodes;

protected:
    void FirstShown() override;

private:
    void fillPharmacology();
    void buildTree();
    void openDrugs();

    bool m_loading = false;
};
