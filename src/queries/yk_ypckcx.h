#pragma once
// The issue query (药品出库查询): the store's outgoing documents of a period of every
// kind, one row per document (main refresh) or one row per issued batch (line
// refresh), narrowed on the lines by drug class, tender and nature; a row's document
// is reprinted in the layout of its kind, and the grid prints through the
// spreadsheet form.
#include "printing/queryframe.h"

class QAction;
class QLabel;
class QRadioButton;

class TfrmYK_YPCKCX : public TfrmQueryFrame
{
    Q_OBJECT
public:
    explicit TfrmYK_YPCKCX(QWidget *parent = nullptr);

    QRadioButton *RadBQRRQ;
    QRadioButton *RadBSHRQ;
    TExpandComboBox *ECmb_SFZB;
    TExpandComboBox *ECmb_YPXZ;
    QToolButton *BtnRefreshZ;
    QToolButton *BtnPrint1;
    QAction *P_ckd2;
    QLabel *Memo1;

    // "细刷新(&R)": the issued batches (also every class, tender and nature change).
    void BtnRefreshClick() override;
    // "主刷新(&Z)": one row per document.
    void BtnRefreshZClick();
    // "重打(&A)" and its "出库单2": the current row's document in the layout of its kind.
    void BtnPrintClick() override;
    void P_ckd2Click();
    // "打印(&P)": the grid through the spreadsheet form.
    void BtnPrint1Click();
    // The status line over the grid, for the current row.
    void ShowRowStatus();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    bool LineView() const { return m_lineView; }

protected:
    QStringList BuildStatement(QVariantList &params) override;
    void ScreenShow() override;

private:
    void buildColumns();
    void calcFields(int row);
    void showColumns(const QList<const char *> &fields, bool visible);
    // The documents (or their issued batches) of the conditions, with the view's columns.
    void refreshView(bool lines);
    void showViewColumns();
    // The conditions of the line view after its store condition, with their values.
    QStringList lineConditions(QVariantList &params) const;
    QString periodLine() const;
    void reprint(bool second);
    bool m_lineView = true;
};
