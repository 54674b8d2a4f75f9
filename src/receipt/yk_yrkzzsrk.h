#pragma once
// Provisional receipt made formal (预入库转正式入库): confirmed provisional notes get the
// invoice data of their lines and, once every line has its invoice, become formal
// notes waiting for the audit.
#include "receipt/suppliernotelist.h"

#include <QString>

class QLabel;
class QToolButton;
class QVBoxLayout;
class TExpandComboBox;
class TInputEditBDE;
class QKeyEvent;

class TfrmYK_YRKZZSRK : public TSupplierNoteList
{
    Q_OBJECT
public:
    explicit TfrmYK_YRKZZSRK(QWidget *parent = nullptr);

    enum EditState { Browsing = 0, Editing = 2 };

    // Handlers, callable without a mouse.
    void TBtnEditClick();
    void TBtnCancelClick();
    void TBtnSaveClick();
    void TBtnConfirmClick();
    void PurchasePriceSetText(int row);
    // Typing on the invoice kind opens its look-up over the cell.
    bool LinesKeyPress(QKeyEvent *e);
    void IEdtFPZLMCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtFPZLMCExit();

    void RefreshSuppliers();
    void LoadNotes() override;
    void LoadLines() override;
    EditState State() const { return m_state; }

    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnConfirm;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnSelect;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    TInputEditBDE *IEdtFPZLMC;

protected:
    void Refresh() override { RefreshSuppliers(); }
    void ScreenShown() override;
    void PrintNote(const QString &number) override;

private:
    void buildToolBar(QVBoxLayout *layout);
    void buildNotesGrid();
    void setUpLinesGrid();
    void buildInvoiceKindLookup();
    void setState(EditState state);

    EditState m_state = Browsing;
};
