#pragma once
// 增加入库批次 of the input take: the prices a drug of the store was received at,
// per stock unit, one of which the user picks for a new typed line.
#include <QDialog>
#include <QString>

class QPushButton;
class TDbGridEhFilter;
class TInputEditBDE;
class YkGrid;
class YkQuery;

// The row the user picked, as the typed line takes it over.
struct ReceiptPricePick {
    QString name;
    QString spec;
    qint64 drug = 0;
    QString unit; // the stock unit
    double factor = 0;
    double retailPrice = 0; // per stock unit
    double purchasePrice = 0;
    QString code;
};

class TfrmYF_YPPDPCZJ : public QDialog
{
    Q_OBJECT
public:
    // drug: the current line's drug (0 none), name: its name shown in the look-up.
    TfrmYF_YPPDPCZJ(qint64 drug, const QString &name, QWidget *parent = nullptr);

    void BtnConfirmClick();
    void BtnRefreshClick();
    // The drug picked in the look-up replaces the listed one.
    void ApplyDrugPick();
    qint64 Drug() const { return m_drug; }
    // Set once the user confirmed a row.
    bool Picked = false;
    ReceiptPricePick Pick;

    TInputEditBDE *IEdtYPMC;
    YkQuery *QueryPrices;
    YkGrid *DBGridEh1;
    TDbGridEhFilter *DbGridEhFilter1;
    QPushButton *BtnConfirm;
    QPushButton *BtnLocate;
    QPushButton *BtnRefresh;
    QPushButton *BtnExit;

private:
    qint64 m_drug;
};
