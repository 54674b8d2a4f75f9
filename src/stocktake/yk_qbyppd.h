#pragma once
// Batch stock-take (药品批次盘点): the drug lines of the store's open batch take over the
// receipt batches of the current drug, counted batch by batch; a drug line carries
// the sum of its batches' counts.
#include "stocktake/stocktakescreen.h"

#include <QDialog>

class QPushButton;

class TfrmYK_QBYPPD : public TStockTakeEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_QBYPPD(QWidget *parent = nullptr);

    void TBtnOptionClick();
    // The batches of the current drug line.
    void LoadBatches();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QToolButton *TBtnOption;
    YkQuery *QueryBatches = nullptr;
    YkGrid *DBGridEh2 = nullptr;

protected:
    QStringList LinesSql() const override;
    void ScreenShown() override;
    bool ShowsEmptyScopeNames() const override { return false; }
    // Add: a batch of the current drug that held nothing when the take began.
    void AddDocument() override;
    void EditModeChanged(int mode) override;
    bool SaveDocument() override;
    void CancelEdits() override { LoadBatches(); }
    void ConfirmTake() override;
    void PrintDocument() override;

private:
    // The counts as a successful save leaves them (said so unless saved on the way).
    void showSaved(bool silent);
    // Writes the batches' counts and the drug's sum; false (with the message shown) when it failed.
    bool saveBatches(bool silent);
    void countTyped(int row);
    // The keys both grids share; true when the key was used up.
    bool gridKeyDown(YkGrid *grid, QKeyEvent *e);
    qint64 m_drug = 0; // the drug whose batches are shown
    bool m_writing = false;
};

// 增加入库批次: the store's batches of a drug that held nothing when the take began.
class TfrmYK_YPPDPCZJ : public QDialog
{
    Q_OBJECT
public:
    TfrmYK_YPPDPCZJ(qint64 take, qint64 drug, QWidget *parent = nullptr);

    void BtnConfirmClick();
    void BtnRefreshClick();

    YkQuery *QueryBatches;
    YkGrid *DBGridEh1;
    QPushButton *BtnConfirm;
    QPushButton *BtnLocate;
    QPushButton *BtnRefresh;
    QPushButton *BtnExit;

private:
    qint64 m_take;
    qint64 m_drug;
};
