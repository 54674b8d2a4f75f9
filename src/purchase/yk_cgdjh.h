#pragma once
// The master purchase plan (药品采购大计划): the store's standing plan for a period,
// prepared here and confirmed as the store's one valid master plan.
#include "foundation/documententry.h"

#include <QString>

class QToolButton;
class QVBoxLayout;
class TInputEditBDE;
class YkGrid;
class YkQuery;
class QLineEdit;

class TfrmYK_CGDJH : public TfrmDocumentEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_CGDJH(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void TBtnConfirmClick();
    void UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers shift);
    void FillMasterLineFromDrug();
    // Enter walks a line drug, quantity, price, maker, supplier, then a new line (site "15":
    // the quantity appends one); true when the key was taken.
    void IEdtCJExit();
    void IEdtGHDWXExit();
    void TBtnOutputClick();
    void TBtnAllOutPutClick();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    void LoadMasterPlanHead(const QString &number);
    void LoadMasterPlanLines(const QString &number);
    void LoadMasterLinesOfSupplier(const QString &number, int supplier);
    void LoadMasterLinesWithoutSupplier(const QString &number);

    // The plan the screen holds.
    QString MasterPlanNo;

    QToolButton *TBtnLocate;
    QToolButton *TBtnConfirm;
    QToolButton *TBtnAllOutPut;
    QToolButton *TBtnOutput;
    QLineEdit *UMEdtSLDH;
    TInputEditBDE *IEdtGHDW;
    YkQuery *QueryYPCGJH;
    YkQuery *QueryCGJHMX;
    YkGrid *DBGridEh1;
    TInputEditBDE *IEdtYPMC;
    TInputEditBDE *IEdtCJ;
    TInputEditBDE *IEdtGHDWX;

protected:
    void NewDocument() override;
    bool LoadDocument(const QString &number) override;
    bool CanEditDocument() override;
    void PrepareSave() override;
    std::optional<EntryFault> ValidateDocument() override;
    void ShowFault(const EntryFault &fault) override;
    bool SaveDocument() override;
    bool CanDeleteDocument() override;
    void RemoveDocument() override;
    void CancelEdits() override;
    DocumentRows SavedRows() const override;
    void PrintDocument() override;
    void EditModeChanged(int mode) override;
    void FirstShown() override;

private:
    // The plan as a successful save leaves it: kept, shown under its number, said so.
    void showSaved(const QString &number);
    void buildLines();
    void buildLookups();
    // The plan's lines, narrowed by the extra condition (bound after the number).
    void loadLines(const QString &number, const QString &extra, const QVariantList &extraParams);
    // The export sheet of the lines on the screen.
    void exportLines(const QString &title, const QString &supplier);
    void gridKey(QKeyEvent *e, bool &handled);
    void startLine();
};
