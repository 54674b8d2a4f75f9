#pragma once
// Purchase plan entry (采购计划管理): the store's buyer writes purchase plans by hand
// or has the database propose one from the store's figures (提取), saves them as
// entered plans, and prints them; the review screens confirm and audit them.
#include "foundation/documententry.h"

#include <QString>

class QCheckBox;
class QDateEdit;
class QMenu;
class QAction;
class TIEComboBox;
class QKeyEvent;
class QToolButton;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class TInputEditBDE;
class YkGrid;
class YkQuery;

class TfrmYK_CGJH : public TfrmDocumentEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_CGJH(QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormShow();
    void TBtnPickupClick();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtGHDWKeyDown(int key, Qt::KeyboardModifiers shift);
    void FillLineFromDrug();
    void IEdtCJExit();
    void IEdtGHDWXExit();
    // Enter walks a line drug, quantity, price, maker, supplier, then a new line; true when
    // the key was taken.
    // The urgency of a line is chosen in a combo over its cell.
    void DBGridEh1DblClick(int row, int column);
    void IECBoxBZExit();
    // The pharmacies' stock and usage of the current line's drug, under the grid.
    void ShowPharmacyInfo();
    // Fills the grid's menu with the drug's remaining quantities in valid master plans.
    void PopupMenu1Popup();
    // Starts a look-up over the current cell of the lines with the typed text.
    void StartCellLookup(const QString &text);

    void LoadPlanHead(const QString &number);
    void LoadPlanLines(const QString &number);
    bool ValidatePlanLines();

    // The plan the screen holds, and the plan the last pick-up wrote.
    QString CurrentPlanNo;
    QString PickedPlanNo;
    int PlanPickedUp = 0;

    QToolButton *TBtnLocate;
    QToolButton *TBtnPickup;
    QLineEdit *UMEdtSLDH;
    TInputEditBDE *IEdtGHDW;
    QCheckBox *CBoxSFZDFD;
    QLineEdit *MaskEMONTH;
    QLabel *LblMonth;
    QLineEdit *Edit1;
    YkQuery *QueryYPCGJH;
    YkQuery *QueryCGJHMX;
    YkGrid *DBGridEh1;
    TInputEditBDE *IEdtYPMC;
    TInputEditBDE *IEdtCJ;
    TInputEditBDE *IEdtGHDWX;
    TIEComboBox *IECBoxBZ;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
    QWidget *Panel5;
    QLabel *LblYFXX;
    QMenu *PopupMenu1;
    QList<QAction *> MasterPlanItems; // N1 to N6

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
    // The plans as a successful save leaves them: kept, shown under the number, said so.
    void showSaved(const QString &number, const QString &message);
    void buildHead(QVBoxLayout *layout);
    void buildLines();
    void buildLookups();
    int lineCut() const;
    bool splitAfterSave() const;
    QString referenceMonth() const;
    void showGenerated(const QString &number);
    void gridKey(QKeyEvent *e, bool &handled);
    void restrictPickedColumns();
    bool appendLineWithinLimit();
    QString pharmacyList(const QString &sql, const QVariantList &params) const;
    QVariantList usagePeriod() const;
    QList<bool> m_baseReadOnly;
    int m_firstZeroLine = -1; // the first line of a plan whose every line has quantity 0
};
