#pragma once
// The research store's requisition entry (药品申领单输入 of the research pharmacy): the
// ordinary requisition entry with the trial project, the observed disease kind and the
// trial drug in its head (TResearchChain), lines made from a range of medication
// numbers, and the research pharmacies as the only receivers. The requisition carries
// no receiver and is not printed here; its numbers are checked as it is saved
// (researchrequisition.h).
#include "requisition/yk_ypsrdsr.h"

class QLabel;
class TExpandComboBox;
class TResearchChain;

class TfrmYK_YPSRDSR_KY : public TfrmYK_YPSRDSR
{
    Q_OBJECT
public:
    explicit TfrmYK_YPSRDSR_KY(QWidget *parent = nullptr);

    void FormShow() override;

    // The selection chain of project, disease kind and trial drug.
    void IEdtXMBHExit();
    void EcbGCBZChange();
    void EcmbYPMCChange();
    // Enter in the quantity box: the range becomes lines.
    void EdtSL00KeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier);

    int CurrentProject() const;
    int CurrentDisease() const;

    TResearchChain *Chain;
    TInputEditBDE *IEdtXMBH;
    TExpandComboBox *EcbGCBZ;
    TExpandComboBox *EcmbYPMC;
    TUserMaskEdit *EdtBH01;
    TUserMaskEdit *EdtBH02;
    TUserMaskEdit *EdtSL00;

protected:
    bool LoadHead(const QString &number) override;
    void ShowHead() override;
    void ClearHead() override;
    void NewDocument() override;
    void CancelEdits() override;
    void EditModeChanged(int mode) override;
    std::optional<EntryFault> HeadFault() override;
    bool RefusesDuplicateDrugs() const override { return false; }
    void PrepareSave() override;
    std::optional<EntryFault> ValidateDocument() override;
    void ShowFault(const EntryFault &fault) override;
    QStringList LinesSql() const override;
    void InsertHead(const QString &number) override;
    void SaveLines(const QString &number) override;
    void AfterSaved(const QString &number) override { Q_UNUSED(number); }
    void PrintDocument() override {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildResearchHead();
    void hideReceiver();
    bool lastLineOpen() const;
    void appendRangeLines(const QList<QVariantMap> &lines);

    bool m_emptyAtSave = false;
};
