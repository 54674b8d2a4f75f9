#pragma once
// The requisition query (申领单查询): the lines of the store's issue documents of
// every kind over a date range, filtered by drug class and by how the issued
// quantity compares with the asked one; prints a requisition again and opens an
// entered document in its entry screen.
#include "foundation/basescreens.h"

#include <QString>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;
class YkGrid;
class YkQuery;

class TfrmYK_YPQLDCX : public TfrmQueryModel
{
    Q_OBJECT
public:
    explicit TfrmYK_YPQLDCX(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    bool ShowsMaximized() const override { return true; }
    void BtnRefreshClick();
    void BtnSelectClick();
    void TBtnLocateClick();
    virtual void TBtnEditClick();
    virtual void BtnPrintClick();
    void BtnExitClick();
    void ECmb_YPLBChange();
    // The row shown: the edit button and the note follow it.
    void ShowCurrentRow();
    void QueryYPCKCXCalcFields(int row);

    QToolButton *TBtnLocate;
    QToolButton *BtnRefresh;
    QToolButton *BtnSelect;
    QToolButton *TBtnEdit;
    QToolButton *BtnPrint;
    QToolButton *BtnExit;
    QLabel *Memo1;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    QRadioButton *RadBSRRQ;
    QRadioButton *RadBQRRQ;
    QRadioButton *RadBSHRQ;
    TExpandComboBox *ECmb_YPLB;
    TExpandComboBox *ECmb_YPYL;
    TExpandComboBox *ECmb_YPJX;
    TExpandComboBox *ECmb_TJ;
    QCheckBox *CHeckB_MC;
    QLineEdit *Edit_MC;
    YkGrid *DBGridEh1;
    YkQuery *QueryYPCKCX;
    TDbGridEhFilter *DbGridEhFilter1;
    TDBgridEhAgent *DBgridEhAgent1;

protected:
    void FirstShown() override;
    // The view whose lines are listed.
    virtual QString QueryView() const;
    // The top-N statement over the selection (the view's lines of the period and
    // conditions): its lines of kind "05" with the largest issued quantities.
    virtual QStringList TopLinesStatement(const QString &selection, const QString &order, qint64 top,
                                          QVariantList &params);
    // A click on the titles: the statement's last line becomes their order.
    virtual void SortByTitles();

private:
    void buildGrid();
    void fillClassCombos();
    QStringList selectionSql(QVariantList &params) const;

    bool m_filling = false;
};
