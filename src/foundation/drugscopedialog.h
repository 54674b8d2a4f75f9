#pragma once
// The scope of a sheet generated from the catalogue (a stock-take, a price change):
// drug class, pharmacology class and dosage form, each with "<全部>" (an empty code)
// for all. The pharmacology and dosage-form lists follow the chosen class.
#include <QDialog>
#include <QString>

class QPushButton;
class TExpandComboBox;

class TDrugScopeDialog : public QDialog
{
    Q_OBJECT
public:
    // firstKey: the accelerator digit of the class row; presetClass: the class row
    // chosen at first.
    TDrugScopeDialog(const QString &name, const QString &title, int firstKey, int presetClass, QWidget *parent);

    // Refills the pharmacology and dosage-form lists for the chosen class.
    void ECmb_YPLBChange();

    QString ClassCode() const;
    QString PharmacologyCode() const;
    QString FormCode() const;

    TExpandComboBox *ECmb_YPLB;
    TExpandComboBox *ECmb_YPYL;
    TExpandComboBox *ECmb_YPJX;
    QPushButton *BtnConfirm;
    QPushButton *BtnCancel;

private:
    bool m_filling = false;
};
