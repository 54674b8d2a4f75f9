#pragma once
// Receipt audit (入库单审核): confirmed receipt notes waiting for their audit (state
// "3", or "2" for provisional notes made formal) are chosen and marked audited,
// heads and receipt ledger rows together, with the auditor and the workstation's
// date and time; the payment notice may follow.
#include "foundation/basescreens.h"

#include <QString>
#include <QStringList>

class QLabel;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class TDbGridEhFilter;
class TExpandComboBox;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_RKSH : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_RKSH(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormShow();
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormClose() override;
    void TBtnConfirmClick();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnPrintClick();
    void TBtnHZDYClick();
    void TBtnExitClick();
    void CmbGHDWChange();
    void edt_GHDWEnter();
    void edt_GHDWChange();
    void edt_GHDWKeyDown(int key, Qt::KeyboardModifiers shift);
    void edt_GHDWExit();
    void QueryYPRKMXCalcFields(YkQuery &query, int row);

    void Refresh();
    // The notes awaiting the audit of the chosen supplier ("0": of every supplier).
    void LoadNotes();
    void LoadLines();
    // True while the supplier is chosen in the look-up edit rather than the combo box.
    bool LookupMode() const { return m_lookupMode; }

    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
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
    TInputEditBDE *edt_GHDW;
    QLabel *Lbl1;
    QSplitter *Splitter1;
    YkQuery *QueryYPRKD;
    YkQuery *QueryYPRKMX;
    YkQuery *QueryCGY;
    YkGrid *DBGridEhYRKD;
    YkGrid *DBGridEhYRKMX;
    TDbGridEhFilter *DbGridEhFilter1;
    TDbGridEhFilter *DbGridEhFilter2;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildToolBar(QVBoxLayout *layout);
    void buildNotesGrid();
    void applyColumnSwitches();
    bool chooseNotes(QStringList &numbers, QString &quoted, QString &plain);
    void printPaymentNotice(const QString &quoted, const QString &plain);
    QString supplierCode() const;
    QString storeCondition(const QString &column, QVariantList &params) const;
    bool tickMode() const;

    bool m_shown = false;
    bool m_lookupMode = true;
};
