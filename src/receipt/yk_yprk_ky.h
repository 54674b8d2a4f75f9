#pragma once
// The research store's receipt entry (科研药库药品入库单): the ordinary receipt entry
// with the trial project, the observed disease kind and the trial drug in its head,
// and lines made from a range of medication numbers (researchreceipt.h) instead of
// typed one by one. Saving, deleting and the checks of the lines are the ordinary
// screen's, with the numbers checked first.
#include "receipt/yk_yprk.h"

class QLabel;
class QLineEdit;
class TResearchChain;

class TfrmYK_YPRK_KY : public TfrmYK_YPRK
{
    Q_OBJECT
public:
    explicit TfrmYK_YPRK_KY(QWidget *parent = nullptr);

    void FormShow() override;
    void UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers shift) override;

    // The selection chain of project, disease kind and trial drug.
    void IEdtXMBHExit();
    void EcbGCBZChange();
    void EcmbYPMCChange();
    // Fills the head's project boxes and lists from a loaded note.
    void ShowReceiptProject();
    // Enter in the batch box: the range becomes lines.
    void EdtPH00KeyDown(int key, Qt::KeyboardModifiers shift);

    int CurrentProject() const;
    int CurrentDisease() const;

    // The project, disease kind, trial drug and range boxes of the head.
    TResearchChain *Chain;

    // Head of the research note.
    TInputEditBDE *IEdtXMBH;
    QLineEdit *EdtSYLB;
    QLineEdit *EdtPJH000;
    QLineEdit *EdtSBDW;
    QLineEdit *EdtKSRQ;
    QLineEdit *EdtJSRQ;
    TExpandComboBox *EcbGCBZ;
    TExpandComboBox *EcmbYPMC;
    QLineEdit *EdtYWBH;
    TUserMaskEdit *EdtBH01;
    TUserMaskEdit *EdtBH02;
    TUserMaskEdit *EdtSL00;
    QLabel *LblYPDW;
    QLineEdit *EdtPH00;

protected:
    void NewDocument() override;
    std::optional<EntryFault> ValidateDocument() override;
    void ShowFault(const EntryFault &fault) override;
    void CancelEdits() override;
    void PrintDocument() override;
    void EditModeChanged(int mode) override;
    void writeNote(ReceiptHead &head, bool adding) override;
    ReceiptCheckRules noteCheckRules() const override;
    QStringList linesSql() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildResearchHead();
    void hideOrdinaryHead();
    void clearProject();
    bool lastLineOpen() const;
};
