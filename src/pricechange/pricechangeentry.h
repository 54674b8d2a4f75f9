#pragma once
// The price change entry (调价单输入) of both screens: new purchase and retail prices
// per drug of the store, saved as a sheet; the database lists the pharmacies the
// change reaches and puts the prices into force when the sheet is confirmed. The
// scheduled variant chooses the departments the change reaches, schedules date and
// time apart, imports lines from a workbook and leaves confirming to its audit.
#include "foundation/documententry.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;
class YkGrid;
class YkQuery;
struct PriceImportRow;
struct PriceChangeLine;

class TPriceChangeEntry : public TfrmDocumentEntry
{
    Q_OBJECT
public:
    TPriceChangeEntry(bool scheduled, QWidget *parent);
    const bool Scheduled;

    void UMEdtTJDHKeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier);
    bool LoadPriceChangeHead(const QString &number);
    void LoadPriceChangeLines(const QString &number);
    void LoadAffectedPharmacies();
    void LoadAffectedStores();
    void LoadSchedule();
    void ShowConfirmMode();
    void ForgetDocument();
    QString CurrentPriceChangeNo;

    void TBtnDeleteMXClick();
    void TBtnConfirmClick();
    void BtnSelectAllClick();
    void BtnClearAllClick();
    void BtnMBJCLClick();
    void ECmbYFChange();
    void ECmbYKChange();
    void TBtnImportClick();
    void TBtnPickupClick();

    // Lines.
    bool DBGridEh1KeyPress(QChar key);
    void IEdtYPMCExit();
    void ApplyDrugPick();
    int LineLimit() const;

    TUserMaskEdit *UMEdtTJDH;
    QCheckBox *CheckMBJCL;
    QLineEdit *edMBJCL;
    QToolButton *BtnMBJCL;
    QCheckBox *CheckYYTJ;
    QDateEdit *DateYYTJ;
    QTimeEdit *TimeYYTJ;
    QCheckBox *CheckBZTZYFJG;
    QCheckBox *CheckYYTJSJ = nullptr;       // the scheduled variant's time box
    QButtonGroup *RadioGroupTJFS = nullptr; // 调价方式: "N", "T", "Y"
    TExpandComboBox *ECmbYK = nullptr;
    QLineEdit *EdtBZ;
    TExpandComboBox *ECmbYF;
    YkGrid *DBGridEh1;
    YkGrid *DBGridEh2;
    YkQuery *QueryTJMX;
    YkQuery *QueryTJMX_YF;
    TInputEditBDE *IEdtYPMC;
    QToolButton *TBtnDeleteMX;
    QToolButton *TBtnConfirm;
    QToolButton *BtnSelectAll;
    QToolButton *BtnClearAll;
    QToolButton *TBtnImport = nullptr;
    QToolButton *TBtnPickup;

protected:
    void NewDocument() override;
    bool LoadDocument(const QString &number) override;
    bool CanEditDocument() override;
    std::optional<EntryFault> ValidateDocument() override;
    void ShowFault(const EntryFault &fault) override;
    bool SaveDocument() override;
    bool CanDeleteDocument() override;
    QString DeleteQuestion() const override;
    void RemoveDocument() override;
    void CancelEdits() override;
    DocumentRows SavedRows() const override;
    void EditModeChanged(int mode) override;
    void FirstShown() override;

private:
    // The sheet as a successful save leaves it: kept, shown under its number, said so.
    void showSaved(const QString &number);
    void buildLines();
    YkGrid *makeGrid(const QString &name, YkQuery *query, bool store);
    void calcFields(YkQuery &q, int row, bool store);
    void newRetailFromPurchase(int row);
    QList<PriceChangeLine> typedLines() const;
    void selectCell(int row, const QString &field);
    void tickAll(const QString &value);
    void buildScheduled();
    int upperDepartment() const;
    void importRow(int row, const PriceImportRow &line);

    QString m_headYYSHBZ;
    bool m_programWrite = false;
};
