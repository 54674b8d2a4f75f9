#pragma once
// Return-to-store audit (退库单审核): confirmed returns waiting for the return audit,
// audited several at a time, by selection or by ticks.
#include "foundation/documentlist.h"

#include <QStringList>

class QLabel;
class QToolButton;
class TDbGridEhFilter;

class TfrmYK_YPTKRKSH : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTKRKSH(QWidget *parent = nullptr);

    void TBtnConfirmClick();
    void TBtnLocateClick();

    QToolButton *TBtnConfirm;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnExit;
    QLabel *LblTitle;
    YkQuery *QueryYPRKDSH = nullptr;
    YkQuery *QueryYPRKMX = nullptr;
    YkGrid *DBGridEh1 = nullptr;
    YkGrid *DBGridEh2 = nullptr;
    TDbGridEhFilter *DbGridEhFilter1 = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("RKDH00"); }
    void Refresh() override;
    void LoadLines() override;
    void ScreenShown() override;

private:
    bool tickMode() const;
    QStringList chosenNotes();
};
