#pragma once
// Receipt reversal (药品入库更正): batches of a confirmed receipt note are taken back;
// the database writes the reversal note and takes the stock out, and the reversal
// note can be printed at once.
#include "foundation/basescreens.h"

#include <QString>

class QLabel;
class QToolButton;
class TExpandComboBox;
class TUserMaskEdit;
class YkGrid;
class YkQuery;

class TfrmYK_RKCX : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_RKCX(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormCreate();
    void FormShow();
    void FormActivate() override;
    void UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers shift);
    void TBtnCXClick();
    void TBtnExitClick();
    void QueryYPRKMXCalcFields(YkQuery &query, int row);

    // The head of a confirmed note of this store; its type ("" when there is none).
    void LoadReversalHead(const QString &number);
    void LoadReversalLines(const QString &number);

    // The note loaded by the last Enter and its receipt type.
    const QString &LoadedNumber() const { return m_number; }
    const QString &LoadedType() const { return m_type; }

    QToolButton *TBtnCX;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    QLabel *LblTitle;
    TUserMaskEdit *UMEdtRKDH;
    QLabel *LblRKLX;
    QLabel *LblGHDW;
    QLabel *LblJSFS;
    QLabel *LblCGY;
    QLabel *LblZKJE;
    TExpandComboBox *ECmbRKLX;
    TExpandComboBox *ECmbJSFS;
    TExpandComboBox *ECmbCGY;
    YkQuery *QueryYPRKD;
    YkQuery *QueryYPRKMX;
    YkGrid *DBGridEh1;

protected:
    void FirstShown() override;

private:
    void openNote();
    void showHead();
    void reverse(const QString &starList, const QString &commaList);

    QString m_number;
    QString m_type;
};
