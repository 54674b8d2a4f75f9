#pragma once
// Provisional receipt confirmation (预入库确认): entered provisional notes (type "02"),
// taken in before their invoices, are confirmed to wait for them; the database posts
// their stock and ledger, and the drugs may be issued on to a department at once.
#include "receipt/receiptgrids.h"

#include <QString>

class QLabel;
class QToolButton;
class QVBoxLayout;
struct ReceiptConfirmation;
class TExpandComboBox;
class TInputEditBDE;
class YkQuery;

class TfrmYK_YRKSH : public TReceiptNoteList
{
    Q_OBJECT
public:
    explicit TfrmYK_YRKSH(QWidget *parent = nullptr);

    // Handlers, callable without a mouse (refresh, summary print and exit are the list's).
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void TBtnConfirmClick();
    void CmbGHDWChange();
    void IEdtLYBMEnter();

    // Refresh: the suppliers with entered provisional notes, then the notes of the chosen one.
    void RefreshSuppliers();
    void LoadNotes();
    void LoadLines() override;

    QToolButton *TBtnConfirm;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    QLabel *LblGHDW;
    TExpandComboBox *CmbGHDW;
    QLabel *LblLYBM;
    TInputEditBDE *IEdtLYBM;

protected:
    void Refresh() override { RefreshSuppliers(); }
    void ScreenShown() override;
    void PrintNote(const QString &number) override;

private:
    void buildToolBar(QVBoxLayout *layout);
    void buildNotesGrid();
    bool confirmCurrent(ReceiptConfirmation &c);
    void printConfirmed(const QString &number);
    void dropSupplierWhenDone();
    QString supplierCode() const;
    bool issueOnConfigured() const;
};
