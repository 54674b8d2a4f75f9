#pragma once
// Provisional receipt confirmation (预入库确认): entered provisional notes (type "02"),
// taken in before their invoices, are confirmed to wait for them; the database posts
// their stock and ledger, and the drugs may be issued on to a department at once.
#include "receipt/suppliernotelist.h"

#include <QString>

class QLabel;
class QToolButton;
class QVBoxLayout;
struct ReceiptConfirmation;
class TExpandComboBox;
class TInputEditBDE;
class YkQuery;

class TfrmYK_YRKSH : public TIssuingNoteList
{
    Q_OBJECT
public:
    explicit TfrmYK_YRKSH(QWidget *parent = nullptr);

    // Handlers, callable without a mouse (refresh, summary print and exit are the list's).
    void TBtnConfirmClick();

    // Refresh: the suppliers with entered provisional notes, then the notes of the chosen one.
    void RefreshSuppliers();
    void LoadNotes() override;
    void LoadLines() override;

    QToolButton *TBtnConfirm;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;

protected:
    void Refresh() override { RefreshSuppliers(); }
    void ScreenShown() override;
    void PrintNote(const QString &number) override;

private:
    void buildToolBar(QVBoxLayout *layout);
    void buildNotesGrid();
    bool confirmCurrent(ReceiptConfirmation &c);
    void printConfirmed(const QString &number);
};
