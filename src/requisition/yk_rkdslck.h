#pragma once
// Receipt-to-requisition (入库单申领出库): a whole audited receipt becomes one
// requisition for a pharmacy, whose lines are the receipt's batches; the screen
// also changes the pharmacy and receiver of such a requisition, deletes it (which
// offers the receipt again) and prints its lines.
#include "foundation/basescreens.h"

#include <QString>
#include <QVariant>

class QDateEdit;
class QLabel;
class QToolButton;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_RKDSLCK : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_RKDSLCK(QWidget *parent = nullptr);

    void FormShow();
    void TlBttnReFreshClick();
    void TbtnADDClick();
    void TbtnEditClick();
    void TBtnDeleteClick();
    void TBtnPrintClick();
    void TBtnExitClick();
    // The lines of the current receipt, or of the current requisition (whose department
    // and receiver then stand in the two fields as if picked).
    void ShowReceiptLines();
    void ShowRequisitionLines();
    void IEdtLYBMExit();
    void IEdtJLRExit();
    void IEdtLYBMEnter();
    void IEdtJLREnter();
    void QueryLinesCalcFields(int row);

    QToolButton *TlBttnReFresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    QToolButton *TbtnADD;
    QToolButton *TBtnDelete;
    QToolButton *TbtnEdit;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    TInputEditBDE *IEdtLYBM;
    TInputEditBDE *IEdtJLR;
    YkGrid *DBGridEhYRKD;
    YkGrid *DBGridEhSLDH;
    YkGrid *DBGridEh1;
    YkQuery *QueryYRKD;
    YkQuery *QuerySLDH;
    YkQuery *QueryLines;

    // The department and receiver the fields hold (picked, or taken from a requisition).
    QVariant ChosenDepartment;
    QVariant ChosenReceiver;

protected:
    void FirstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    YkGrid *makeListGrid(const char *name, YkQuery *query);
    void buildLinesGrid();
    void dateRange(QString &from, QString &to) const;
    void reloadRequisitions();
    bool oneSelected(YkGrid *grid, YkQuery *query, const QString &none, const QString &noCurrent,
                     const QString &notSelected);
    bool pharmacyStocksAll(const QString &receipt);
    void printLines();

    bool m_receiptLinesShown = false;
};
