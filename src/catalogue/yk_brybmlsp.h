#pragma once
// Patients' insurance catalogue approvals: the records of outpatients or inpatients
// approved in a period, with adding, changing, voiding and printing.
#include "foundation/basescreens.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class YkGrid;
class YkQuery;

class TfrmYK_BRYBMLSP : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_BRYBMLSP(QWidget *parent = nullptr);

    void FormShow();
    void btnDKClick();
    void TBtnAddClick();
    void TBtnEditClick();
    // 作废
    void ToolButton1Click();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnExitClick();

    QComboBox *CmbBoxBrlb;
    QLineEdit *UMEdtBLH;
    QLineEdit *UMEdtZYH;
    QDateEdit *DTPFrom;
    QDateEdit *DTPEnd;
    QCheckBox *CHBGQ;
    QCheckBox *CHBZF;
    QToolButton *btnDK;
    QToolButton *TBtnAdd;
    QToolButton *TBtnEdit;
    QToolButton *ToolButton1;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExit;
    YkQuery *Query1;
    YkGrid *DBGridEh1;

protected:
    void FirstShown() override;

private:
    bool inpatients() const;
    // The current record's refusal for a change or a void; empty when it may be touched.
    QString refusal(const QString &expired, const QString &voided) const;

    QString m_cardPatientId;
};
