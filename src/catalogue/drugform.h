#pragma once
// The form both single-drug dialogs share: the fields of one drug in the package /
// measuring / dose layout, their lists, the Enter order, and the input they hold.
#include "catalogue/drugdialogdata.h"
#include "foundation/firstshow.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TExpandComboBox;
class TInputEditBDE;

class TfrmDrugForm : public QDialog
{
    Q_OBJECT
public:
    TfrmDrugForm(const QString &formName, const QString &caption, QWidget *parent = nullptr);

    // What the fields hold, as the save takes it.
    DrugDialogInput Input() const;

    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnExit;
    QLabel *LblSPM;
    QLabel *LblTYMC;
    QLineEdit *Edit_BM;
    QLineEdit *Edit_SPM;
    QLineEdit *Edit_TYMC;
    TExpandComboBox *ECmb_YPLB;
    QLineEdit *Edit_GG;
    QLineEdit *Edit_BZGG;
    TExpandComboBox *ECmb_YPJX;
    TExpandComboBox *ECmb_YPYL;
    QComboBox *Ecmb_JLDW;
    QLineEdit *Edit_BZ;
    QComboBox *Ecmb_ZJJLDW;
    QComboBox *Ecmb_BZDW;
    QLineEdit *Edit_JLXS;
    QLineEdit *Edit_BZXS;
    QLineEdit *Edit_LSJ;
    QLineEdit *Edit_PFJ;
    QLineEdit *Edit_GJJ;
    QComboBox *Ecmb_BYFL;
    QComboBox *Ecmb_ZBQ;
    QLineEdit *Edit_ZBXH;
    TInputEditBDE *IEdtSCCJ;
    TInputEditBDE *IEdtGHDW;

protected:
    // The dialog's set-up on its first show; the first show event runs it once, inside
    // the error frame.
    virtual void FirstShown() {}
    void showEvent(QShowEvent *event) override;
    // Fills the category list (with "<全部>" last when withAll).
    void FillCategories(bool withAll);
    // Fills pharmacology and dosage forms of the chosen category ("<全部>" first when withAll).
    void FillClasses(bool withAll);
    void FillUnitsAndPeriods();
    // Selects the item of a list by its caption; false when there is none.
    static bool SelectByText(QComboBox *box, const QString &text);
    // The fields in the order Enter walks them.
    QList<QWidget *> EnterOrder;
    // The manufacturer and supplier kept for a drug whose look-ups were not used.
    QVariant KeptManufacturer;
    QVariant KeptSupplier;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusField(const QString &name);

private:
    FirstShowStep m_firstShow;
};
