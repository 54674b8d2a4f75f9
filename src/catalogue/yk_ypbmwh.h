#pragma once
// The other names under which a drug is found: the store's drugs of the chosen
// classes above, the current drug's aliases below, edited in place and written
// in one transaction.
#include "foundation/basescreens.h"

class QToolButton;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmYK_YPBMWH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPBMWH(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void TBtnAddClick();
    void TBtnDeleteClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnExitClick();
    void CategoryChange();
    // Enter in the alias grid: the next editable column; past the last one of a new
    // alias, save it and append the next.
    void AliasGridEnter();

    void SetMode(int mode);

    QToolButton *TBtnAdd;
    QToolButton *TBtnDelete;
    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    TExpandComboBox *ECmb_YPLB;
    TExpandComboBox *ECmb_YPYL;
    TExpandComboBox *ECmb_YPJX;
    YkQuery *QueryDrug;
    YkQuery *QueryAlias;
    YkGrid *DBGridEh1;
    YkGrid *DBGridEh2;

private:
    void loadClassLists();
    void openAliases();
    // Writes the cached aliases; false (after the message) when the database refused them.
    bool applyAliases(const QString &failure);
    void appendAlias();
    void aliasChanged(int row);
    void initialsTyped(int row, const QString &field);
    QString currentDrugKey() const;

    bool m_loading = false;
    bool m_inAliasChange = false;
};
