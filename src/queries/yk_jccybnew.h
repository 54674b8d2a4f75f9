#pragma once
// The monthly in/out/stock report (药品进、出、存月报表): the rows a carry-forward
// wrote for the store, by carried month or, at site "13", by carry-forward moment;
// printed and exported like the other query screens, and the cancel of the store's
// last carry-forward.
#include "printing/queryframe.h"

class QComboBox;
class QLabel;

class TfrmYK_JCCYBnew : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_JCCYBnew(QWidget *parent = nullptr);

    QToolButton *TBtnUpdate;
    QToolButton *TBtnSave;
    QToolButton *BtnCancle;
    YkGrid *DBGridEh2; // the month's row "55", edited where the parameter allows it
    YkQuery *QueryEdit;
    QLabel *LabJZRQ;      // the month's carry-forward moment
    QComboBox *ECMB_JZRQ; // the store's carry-forward moments, newest first (site "13")
    QLabel *Label4;       // the chosen moment's range (site "13")

    // "修改(U)": the month's row "55" into the edit grid; "保存(&S)": written back.
    void TBtnUpdateClick();
    void TBtnSaveClick();
    // "取消(&C)": cancels the store's last carry-forward.
    void BtnCancleClick();
    void BtnRefreshClick() override;
    void BtnPrintClick() override;
    // "导出（明细）" (and the button): the report grid; "导出": the edit grid's row.
    void TbtnOutputClick() override;
    void OutputEditedRow();
    // The range of the chosen moment, then the refresh.
    void ECMB_JZRQChange();
    // Opens the receipt or issue statistics of the row's type for the report's period.
    void DBGridEh1DblClick();

    // The carried month "YYYYMM" of the month picker.
    QString PickedMonth() const;

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void RowParams(int row, int column, YkCellParams &params) override;
    void ScreenShow() override;

private:
    bool byTime() const;
    void applyColumnRules();
    void fillMoments();
    void showRange();
    QString previousMoment(const QString &moment) const;
    QString rangeText(const QString &moment, bool exported) const;
    void cancelMonth();
    void cancelMoment();
    void closeEdit();
    QString OutputCondition() const;
    bool m_filling = false;
    // the row "55" that "修改(U)" loaded
    int m_editedStore = 0;
    QString m_editedMonth;
};
