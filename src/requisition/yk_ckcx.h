#pragma once
// Issue correction (出库错误更正): wrongly issued lines of an issued document of any
// kind are reversed; the database writes the reversal document and puts the issued
// batches back, and the reversal document can be printed at once.
#include "foundation/basescreens.h"

#include <QString>

class QLabel;
class QToolButton;
class TUserMaskEdit;
class YkGrid;
class YkQuery;

class TfrmYK_CKCX : public TfrmOperateModel
{
    Q_OBJECT
public:
    explicit TfrmYK_CKCX(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormShow();
    void FormActivate() override;
    void UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers shift);
    void TBtnCXClick();
    void TBtnPrintClick();
    void TBtnExitClick();
    void QuerySLMXCalcFields(YkQuery &query, int row);

    // The head of an issued document of this store (empty when there is none).
    void LoadIssueHead(const QString &number);
    // Its lines not reversed yet.
    void LoadIssueLines(const QString &number);

    const QString &LoadedNumber() const { return m_number; }
    const QString &LoadedKind() const { return m_kind; }
    // The reversal document of the last reversal.
    const QString &LastReversal() const { return m_reversal; }

    QToolButton *TBtnCX;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    QLabel *LblTitle;
    TUserMaskEdit *UMEdtSLDH;
    QLabel *stLYBM;
    QLabel *stJLR;
    QLabel *stCKLX;
    YkQuery *QueryYPSLD;
    YkQuery *QuerySLMX;
    YkGrid *DBGridEh1;

protected:
    void FirstShown() override;

private:
    void openDocument();
    void showHead();
    void reverse(const QString &starList);
    void printReversal(const QString &number);

    QString m_number;
    QString m_kind;
    QString m_reversal;
};
