#pragma once
// The research store's receipt query (药品入库查询): its receipt notes of a period, one
// row per note ("主刷新") or per line ("细刷新"), each with its medication number,
// project and observed disease kind. A confirmed note reprints through the research
// receipt's report file; an entered one opens in the research receipt entry screen.
#include "printing/queryframe.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class TfrmYK_YPRKCX_KY : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_YPRKCX_KY(QWidget *parent = nullptr);

    QRadioButton *RadBSRRQ;
    QRadioButton *RadBQRRQ;
    QRadioButton *RadBSHRQ;
    // Tool bar beyond the frame's ("细刷新" is the frame's BtnRefresh, "重打(&P)" its BtnPrint).
    QToolButton *BtnRefreshM;
    QToolButton *TBtnEdit;
    QToolButton *BtnPrintHZ;
    QToolButton *BtnPrint1;
    QToolButton *TbtnPrintYSD;
    QCheckBox *chkSFYL;
    QLineEdit *Memo1;

    void BtnRefreshMClick();
    void BtnRefreshClick() override;
    void BtnPrintClick() override;
    void TBtnEditClick();
    void TBtnLocateClick();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    // The edit button and the memo from the current row.
    void RefreshStatusLine();
    // The distinct drugs of the rows that pass the grid's filter, into the footer.
    void CountDrugKinds();

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;

private:
    void buildToolBar();
    void buildColumns();
    void showColumns(const QList<int> &shown, const QList<int> &hidden);
    QString periodLine(QVariantList &params) const;
    QString classLines(QVariantList &params) const;
    bool m_lineView = false;
};
