#pragma once
// The stock limits (药品库存限额): per drug of the store its upper and lower limit,
// stock-take order, pause and purchase flags and default purchase quantity, edited
// in the list and saved together.
#include "foundation/basescreens.h"

class QToolButton;
class TDbGridEhFilter;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmYK_YPKCSXX : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPKCSXX(QWidget *parent = nullptr);

    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void SetEditMode(int mode);
    void TBtnRefreshClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnLocateClick();
    void ECmb_YPLBChange();
    void LoadClassFilters();
    // A typed limit: the change note first, then the value.
    void SetLimitText(int row, const QString &field, const QVariant &value);
    // Enter while editing: the next editable column, past the last one the next row's first.

    QToolButton *TBtnEdit, *TBtnSave, *TBtnCancel, *TBtnRefresh, *TBtnLocate, *TBtnExit;
    TExpandComboBox *ECmb_YPLB, *ECmb_YPYL, *ECmb_YPJX, *ECmb_TJ;
    YkGrid *DBGridEh1;
    YkQuery *QueryYD;
    TDbGridEhFilter *DbGridEhFilter1;
    QString KeepYPNM00;

protected:
    void FirstShown() override;

private:
    bool m_filling = false;
    bool m_noting = false;
};
