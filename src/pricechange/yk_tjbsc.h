#pragma once
// The scope of a generated price change sheet (调价表生成): drug class, pharmacology
// class and dosage form, each with "<全部>" (an empty code) for all.
#include <QDialog>
#include <QString>

class QPushButton;
class TExpandComboBox;

class TfrmYK_TJBSC : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_TJBSC(QWidget *parent = nullptr);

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
