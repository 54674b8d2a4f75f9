#pragma once
// Receipt confirmation (入库单确认): the store confirms the entered receipt notes of
// one supplier at a time; the database then posts their stock and ledger rows. By
// the parameters the same step copies the note into a requisition and issues the
// received drugs straight on to a department.
#include "foundation/basescreens.h"
#include "receipt/receiptgrids.h"

#include <QString>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class TExpandComboBox;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_RKQR : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_RKQR(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormShow();
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void TBtnConfirmClick();
    void TBtnRefreshClick();
    void TbtnEDITClick();
    void TBtnPrintClick();
    void TBtnHZDYClick();
    void TBtnExitClick();
    void CmbGHDWChange();
    void IEdtLYBMEnter();
    void IEdtLYBMKeyDown(int key, Qt::KeyboardModifiers shift);
    void QueryYPRKMXCalcFields(YkQuery &query, int row);

    // Refresh: the suppliers with entered notes, then the notes of the chosen one.
    void RefreshSuppliers();
    // The notes of the supplier chosen in the combo ("0" when none is).
    void LoadNotes();
    // The current note's lines.
    void LoadLines();

    QToolButton *TBtnConfirm;
    QToolButton *TBtnRefresh;
    QToolButton *TbtnEDIT;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    QToolButton *NavFirst;
    QToolButton *NavPrior;
    QToolButton *NavNext;
    QToolButton *NavLast;
    QLabel *LblGHDW;
    TExpandComboBox *CmbGHDW;
    QLabel *LblLYBM;
    TInputEditBDE *IEdtLYBM;
    QLabel *LblTitle;
    QSplitter *Splitter1;
    YkQuery *QueryYPRKD;
    YkQuery *QueryYPRKMX;
    YkQuery *QueryCGY;
    YkGrid *DBGridEhYRKD;
    YkGrid *DBGridEhYRKMX;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolBar(QVBoxLayout *layout);
    void buildNotesGrid();
    void applyColumnSwitches();
    void confirmCurrent();
    bool printConfirmed(const QString &number);
    void openRequisition(const QString &number);
    void dropSupplierWhenDone();
    QString supplierCode() const;
    bool issueOnConfigured() const;

    bool m_shown = false;
};

// More pieces the audit and reversal screens share with this one (the button rows
// and grids they share are in receiptgrids.h).

// The summary print of the notes selected in a grid, when the printing side offers it.
void PrintSelectedSummary(YkGrid *grid);
