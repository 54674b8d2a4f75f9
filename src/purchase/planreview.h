#pragma once
// The two review screens of purchase plans, built the same way: the plans waiting
// for the step over the lines of the current plan. Confirmation (采购计划单确认)
// moves an entered plan to "M", audit (采购计划单审核) to "Y"; with purchase orders
// switched on, each step turns the plan into a purchase order.
#include "foundation/documentlist.h"

class QToolButton;

class TPlanReviewList : public TfrmDocumentList
{
    Q_OBJECT
public:
    // audit: the audit screen, else the confirmation screen.
    TPlanReviewList(bool audit, QWidget *parent);

    // Handlers, callable without a mouse.
    void TBtnConfirmClick();
    void TBtnEditClick();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    void Refresh() override;
    void LoadLines() override;
    // The state the plans wait in: "N", or "M" for the audit behind a confirmation step.
    QString WaitingState() const;

    QToolButton *TBtnConfirm;
    QToolButton *TBtnEdit;
    QToolButton *BtnRefresh;
    QToolButton *BtnPrint;
    QToolButton *BtnExit;

protected:
    QString NumberField() const override { return QStringLiteral("CGJHDH"); }
    void ScreenShown() override;
    void PrintNote(const QString &number) override;

private:
    void buildGrids();
    bool m_audit;
};
