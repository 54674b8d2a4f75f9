#pragma once
// Input stock-take (输入式药品盘点): the drugs found on the shelves typed freely with
// the quantity and the unit they were counted in, saved as the take's typed lines
// and handed to the total stock-take, which confirms the take.
#include "stocktake/stocktakescreen.h"

class TInputEditBDE;

class TfrmYF_YPPD_TMP : public TStockTakeEntry
{
    Q_OBJECT
public:
    explicit TfrmYF_YPPD_TMP(QWidget *parent = nullptr);

    void TBtnInsertClick();
    void FormActivate() override;
    // Takes the drug picked in the look-up into the current line.
    void ApplyDrugPick();
    // F5: the current line counted in the drug's next unit, its prices carried over.
    void SwitchUnit();

    QToolButton *TBtnInsert;
    TInputEditBDE *IEdtYPMC;

protected:
    QStringList LinesSql() const override;
    void ScreenShown() override;
    // A take narrowed to a class shows its pharmacology and dosage form, or 全部 where it
    // was not narrowed further.
    bool ShowsEmptyScopeNames() const override { return false; }
    // Add: a new typed line at the end.
    void NewDocument() override;
    void EditModeChanged(int mode) override;
    // A blank last line is no line.
    void PrepareSave() override;
    std::optional<EntryFault> ValidateDocument() override;
    void ShowFault(const EntryFault &fault) override;
    bool SaveDocument() override;
    void ConfirmTake() override;
    void PrintDocument() override;

private:
    // The take as a successful save leaves it, said so.
    void showSaved();
    bool gridKeyDown(int key);
    bool gridKeyPress(QChar key);
    void selectCell(int row, const QString &field);
    void appendLine();
};
