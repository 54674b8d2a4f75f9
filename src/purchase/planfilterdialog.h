#pragma once
// The filter of the plan generation (采购计划单生成): drug class, pharmacology class,
// dosage form and "all drugs", asked before the database proposes a plan.
#include <QDialog>

class QCheckBox;
class QPushButton;
class TExpandComboBox;
class TInputEditBDE;

class TfrmYK_CGJHSC : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_CGJHSC(QWidget *parent = nullptr);

    // Refills the pharmacology and dosage-form lists for the chosen class.
    void ECmb_YPLBChange();

    TExpandComboBox *ECmb_YPLB;
    TExpandComboBox *ECmb_YPYL;
    TExpandComboBox *ECmb_YPJX;
    QCheckBox *CheckBox1;
    QPushButton *BtnConfirm;
    QPushButton *BtnCancel;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill(TExpandComboBox *combo, const QString &sql, const QString &classCode);
};

// The supplier and purchase cycle asked first at site "20" (采购计划单生成).
class TfrmYK_CGJDSC : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmYK_CGJDSC(QWidget *parent = nullptr);

    TInputEditBDE *IEdtGHDW;
    TExpandComboBox *ECmb_GHZQ;
    QPushButton *BtnConfirm;
    QPushButton *BtnCancel;
};
