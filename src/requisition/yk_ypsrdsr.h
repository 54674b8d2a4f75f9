#pragma once
// The requisition entry screen (药品申领单输入): the store enters what a pharmacy or
// ward asks for, one line per drug, saved entered; the confirmation screen issues it
// later. Set-up, the head, saving and opening live in yk_ypsrdsr.cpp; the lines
// (drug look-up, unit switch, keys, amounts) in yk_ypsrdsr_lines.cpp.
#include "foundation/documententry.h"

#include <QString>

class QLineEdit;
class TInputEditBDE;
class TUserMaskEdit;
class YkGrid;
class YkQuery;

class TfrmYK_YPSRDSR : public TfrmDocumentEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPSRDSR(QWidget *parent = nullptr);

    // --- opening a requisition (also the way other screens hand one over) ---
    void UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier);
    // The head of an entered requisition of the store; false when there is none.
    bool LoadRequisitionHead(const QString &number);
    void LoadRequisitionLines(const QString &number);
    QString CurrentRequisitionNo;

    // --- head ---
    void FormShow();
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void IEdtLYBMKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtJLRKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtLYBMExit();
    void IEdtJLRExit();
    void IEdtLYBMEnter();
    void IEdtJLREnter();

    // --- lines ---
    bool DBGridEh1KeyDown(int key, Qt::KeyboardModifiers shift);
    bool DBGridEh1KeyPress(QChar key);
    bool DBGridEh1KeyUp(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCExit();
    void ApplyDrugPick();
    // F5: the next unit of the drug's four that differs from the line's.
    void SwitchUnit();
    void QuerySLMXCalcFields(int row);
    // The line limit in force; 0 when there is none.
    int LineLimit() const;

    // The position in the unit cycle, shared by every line and opening for the run of the program.
    static int UnitCycleIndex;

    // Head.
    TUserMaskEdit *UMEdtSLDH;
    TInputEditBDE *IEdtLYBM;
    TInputEditBDE *IEdtJLR;
    QLineEdit *EditJLRBH;

    // Lines.
    YkGrid *DBGridEh1;
    YkQuery *QueryYPSLD;
    YkQuery *QuerySLMX;
    TInputEditBDE *IEdtYPMC;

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
    void PrintDocument() override;
    void EditModeChanged(int mode) override;

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHead();
    void buildLines();
    int column(const QString &field) const;
    void selectCell(int row, const QString &field);
    void setLine(const QString &field, const QVariant &value);
    void refuseMissing();
    void afterSave(const QString &number);
    QVariant chosenDepartment() const;
    QVariant chosenReceiver() const;
    void warnLineLimit();

    bool m_shown = false;
    bool m_programWrite = false;
};
