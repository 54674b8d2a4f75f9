#pragma once
// Return-to-store entry (退库入库): the store records the drugs a pharmacy or another
// department gives back, as a receipt note of type "06" naming the returning
// department; the return confirmation posts it later. The note and its saving are
// in yk_yptkrk.cpp, the lines and their look-ups in yk_yptkrk_lines.cpp.
#include "foundation/documententry.h"

#include <QString>

class QCheckBox;
class QLabel;
class QToolButton;
class TDBgridEhAgent;
class TInputEditBDE;
class TUserMaskEdit;
class YkGrid;
class YkQuery;

class TfrmYK_YPTKRK : public TfrmDocumentEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPTKRK(QWidget *parent = nullptr);

    // --- the note ---
    void FormShow();
    void UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtGHDWEnter();
    void IEdtGHDWKeyDown(int key, Qt::KeyboardModifiers shift);
    void edt_TLRYKeyDown(int key, Qt::KeyboardModifiers shift);
    void TBtnSelectClick();
    bool LoadHead(const QString &number);
    void LoadLines(const QString &number);

    // --- the lines ---
    bool DBGridEh1KeyPress(QChar key);
    bool DBGridEh1KeyUp(int key, Qt::KeyboardModifiers shift);
    void CheBSFQLTKClick();
    void QueryYPRKMXRKSL00SetText(const QString &text);
    void QueryYPRKMXBeforeInsert();
    void IEdtYPMC1Exit();
    void IEdtSCPHExit();
    void IEdtSCPH_DJGExit();
    void IEdtCJExit();
    void IEdtCFWZExit();
    void ClearLineBatch();
    void FillLineFromDrug();
    void FillLineFromRequisitionBatch();
    void FillLineFromPharmacyBatch();

    const QString &NoteNumber() const { return m_noteNumber; }
    // The returning department taken over (its number as text); the batch look-ups use it.
    const QString &ReturningDept() const { return m_returningDept; }
    int UnitCyclePosition() const;

    QToolButton *TBtnSelect;
    // The navigator over the lines: first, prior, next and last line.
    QWidget *DBNav;
    QLabel *LabelTitle;
    TUserMaskEdit *UMEdtRKDH;
    TInputEditBDE *IEdtGHDW;
    TInputEditBDE *edt_TLRY;
    QCheckBox *CheBSFQLTK;
    YkGrid *DBGridEh1;
    YkQuery *QueryYPRKD;
    YkQuery *QueryYPRKMX;
    TDBgridEhAgent *DBgridEhAgent1;
    TInputEditBDE *IEdtYPMC1;
    TInputEditBDE *IEdtSCPH;
    TInputEditBDE *IEdtSCPH_DJG;
    TInputEditBDE *IEdtCJ;
    TInputEditBDE *IEdtCFWZ;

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
    void EditModeChanged(int mode) override;

    void FirstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHead();
    void buildLines();
    void buildLookups();
    int column(const QString &field) const;
    void selectCell(int row, const QString &field);
    void focusLastRemark();
    void setLine(const QString &field, const QVariant &value);
    double lineNumber(const QString &field) const;
    void appendLine();
    bool lineLimitOn() const;
    void fieldTyped(int row, int field);
    bool switchUnit();
    int departmentNumber() const;
    QString departmentKind() const;
    std::optional<EntryFault> stockShortage(const QString &kind);
    void reportPriceDifferences();
    void showHeadInBoxes();
    // The return as a successful save leaves it: kept, shown under its number, said so.
    void showSaved(const QString &number);

    QString m_noteNumber;
    QString m_returningDept;
    QString m_pharmacyPrices;
    bool m_programWrite = false;
};
