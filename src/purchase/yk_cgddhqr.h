#pragma once
// Arrival note generation (采购到货单生成): the store's open purchase orders over the
// arrived lines of the current one, typed line by line or imported from a
// supplier's workbook as a new note.
#include "foundation/documentlist.h"

class QLabel;
class QToolButton;
class TInputEditBDE;

class TfrmYK_CGDDHQR : public TfrmDocumentList
{
    Q_OBJECT
public:
    explicit TfrmYK_CGDDHQR(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void BtnRefreshClick();
    void TBtnConfirmClick();
    void TBtnLocateClick();
    void TBtnInputClick();
    void TBtnPrintOrderClick();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    // A query screen: activation clears the status text (no multi-row selection here).
    void FormActivate() override { TfrmOperateModel::FormActivate(); }
    bool DBGridEh1KeyPress(QChar ch);
    void IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCExit();

    // The note number the next save writes on the current order's lines.
    qint64 NoteNumber() const { return m_note; }
    bool Modified() const { return m_modified; }

    QToolButton *TBtnConfirm;
    QToolButton *BtnRefresh;
    QToolButton *TBtnLocate;
    QToolButton *TBtnPrint;
    QToolButton *TBtnInput;
    QToolButton *BtnExit;
    QToolButton *BtnHelp;
    QLabel *LblTitle;
    TInputEditBDE *IEdtYPMC;
    YkQuery *QueryYPCKD = nullptr;
    YkQuery *QueryYPCKMX = nullptr;
    YkGrid *DBGridEh2 = nullptr;
    YkGrid *DBGridEh1 = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("CGDBH0"); }
    void Refresh() override;
    void LoadLines() override;
    void ScreenShown() override;
    void PrintNote(const QString &number) override;

private:
    void buildToolBar(class QVBoxLayout *layout);
    void buildOrderGrid();
    void buildLineGrid();
    void buildLookup();
    bool save();
    void openLines();
    void returnToLinesOrder();
    void appendLineAfter(int row);
    qint64 currentOrder() const;
    qint64 currentSupplier() const;

    bool m_modified = false;
    bool m_loading = false;
    qint64 m_note = 0;
    qint64 m_linesOrder = -1;
};
