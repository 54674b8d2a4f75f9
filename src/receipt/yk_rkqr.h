#pragma once
// Receipt confirmation (入库单确认): the store confirms the entered receipt notes of
// one supplier at a time; the database then posts their stock and ledger rows. By
// the parameters the same step copies the note into a requisition and issues the
// received drugs straight on to a department.
#include "receipt/suppliernotelist.h"

#include <QString>
#include <QStringList>

class QHBoxLayout;
struct ReceiptConfirmation;
class QLabel;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class TExpandComboBox;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_RKQR : public TIssuingNoteList
{
    Q_OBJECT
public:
    explicit TfrmYK_RKQR(QWidget *parent = nullptr);

    // Handlers, callable without a mouse (refresh, print, summary print and exit are the list's).
    void TBtnConfirmClick();
    void TbtnEDITClick();
    void IEdtLYBMKeyDown(int key, Qt::KeyboardModifiers shift);
    void QueryYPRKMXCalcFields(YkQuery &query, int row);

    // Refresh: the suppliers with entered notes, then the notes of the chosen one.
    void RefreshSuppliers();
    // The notes of the supplier chosen in the combo ("0" when none is).
    void LoadNotes() override;
    // The current note's lines.
    void LoadLines() override;

    QToolButton *TBtnConfirm;
    QToolButton *TBtnRefresh;
    QToolButton *TbtnEDIT;
    QToolButton *TBtnPrint;
    QToolButton *TBtnHZDY;
    QToolButton *TBtnHelp;
    QToolButton *TBtnExit;
    QLabel *LblTitle;

protected:
    void Refresh() override { RefreshSuppliers(); }
    void ScreenShown() override;
    // The confirmation of the current note inside the handler's transaction, and its print;
    // the research store confirms and prints its notes its own way.
    virtual bool confirmCurrent(ReceiptConfirmation &c);
    virtual bool printConfirmed(const QString &number);

private:
    void buildToolBar(QVBoxLayout *layout);
    void buildNotesGrid();
    void applyColumnSwitches();
    void afterConfirmation(const ReceiptConfirmation &c);
    void openRequisition(const QString &number);
};
