#pragma once
// Arrival confirmation (采购到货单确认): the entered arrival notes of the store over
// the current note's lines, where the store records what it rejected and sent back,
// confirms the note (the purchase order's received quantities then grow by what was
// kept), or deletes a note that should not exist.
#include "foundation/documentlist.h"

class QLabel;
class QToolButton;

class TfrmYK_CGDHZRK : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_CGDHZRK(QWidget *parent = nullptr);

    void TBtnConfirmClick();
    void TBtnDeleteClick();
    void BtnRefreshClick();
    void TBtnLocateClick();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    // A query screen: activation clears the status text (no multi-row selection here).
    void FormActivate() override { TfrmOperateModel::FormActivate(); }
    bool DBGridEh1KeyPress(QChar ch);

    QToolButton *TBtnConfirm;
    QToolButton *TBtnDelete;
    QToolButton *BtnRefresh;
    QToolButton *TBtnLocate;
    QToolButton *BtnExit;
    QToolButton *BtnHelp;
    QLabel *LblTitle;
    YkQuery *QueryYPCKD = nullptr;
    YkQuery *QueryYPCKMX = nullptr;
    YkGrid *DBGridEh2 = nullptr;
    YkGrid *DBGridEh1 = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("DHDBH0"); }
    void Refresh() override;
    void LoadLines() override;

private:
    void buildGrids();
};
