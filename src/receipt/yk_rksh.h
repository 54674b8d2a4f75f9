#pragma once
// Receipt audit (入库单审核): confirmed receipt notes waiting for their audit (state
// "3", or "2" for provisional notes made formal) are chosen and marked audited,
// heads and receipt ledger rows together, with the auditor and the workstation's
// date and time; the payment notice may follow.
#include "receipt/receiptgrids.h"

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

class TfrmYK_RKSH : public TReceiptNoteList
{
    Q_OBJECT
public:
    explicit TfrmYK_RKSH(QWidget *parent = nullptr);

    // Handlers, callable without a mouse (refresh, print, summary print and exit are the list's).
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormClose() override;
    void TBtnConfirmClick();
    void TBtnLocateClick();
    void CmbGHDWChange();
    void edt_GHDWEnter();
    void edt_GHDWChange();
    void edt_GHDWKeyDown(int key, Qt::KeyboardModifiers shift);
    void edt_GHDWExit();
    void QueryYPRKMXCalcFields(YkQuery &query, int row);

    void Refresh() override;
    // The notes awaiting the audit of the chosen supplier ("0": of every supplier).
    void LoadNotes();
    void LoadLines() override;
    // True while the supplier is chosen in the look-up edit rather than the combo box.
    bool LookupMode() const { return m_lookupMode; }

    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    QLabel *LblGHDW;
    TExpandComboBox *CmbGHDW;
    TInputEditBDE *edt_GHDW;
    QLabel *Lbl1;
    TDbGridEhFilter *DbGridEhFilter1;
    TDbGridEhFilter *DbGridEhFilter2;

protected:
    void ScreenShown() override;

private:
    void buildToolBar(QVBoxLayout *layout);
    void buildNotesGrid();
    void applyColumnSwitches();
    bool chooseNotes(QStringList &numbers, QString &quoted, QString &plain);
    void printPaymentNotice(const QString &quoted, const QString &plain);
    QString supplierCode() const;
    QString storeCondition(const QString &column, QVariantList &params) const;
    bool tickMode() const;

    bool m_lookupMode = true;
};
