#pragma once
// What the requisition, transfer, loss and supplier-return entry screens share: a number box over a
// grid of drug lines typed through the drug look-up, the unit switch, the amounts
// shown, the line checks and the save of an issue document in the entered state. Each
// kind lays out its lines through its OutboundEntrySetup (outboundkind.h); each screen
// adds its head and its rules through the hooks below.
#include "foundation/documententry.h"
#include "requisition/outboundkind.h"

#include <QList>
#include <QString>

class QLabel;
class QVBoxLayout;
class TInputEditBDE;
class TUserMaskEdit;
class YkGrid;
class YkQuery;
struct OutboundHead;

// A parameter read through the parameter cache; the default while there is none.
QString CachedParam(const char *name, const char *def);

// A look-up of the departments (VW_YK_YPCKFX) within the given filter.
TInputEditBDE *NewDepartmentLookup(QWidget *form, const QString &name, const QString &filter);

class TfrmOutboundEntry : public TfrmDocumentEntry
{
    Q_OBJECT
public:
    // Enter in the number box: in browse mode opens the entered document of that number.
    void NumberBoxKeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier);
    void LoadLines(const QString &number);

    virtual bool DBGridEh1KeyPress(QChar key);
    bool DBGridEh1KeyUp(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCExit();
    void ApplyDrugPick();
    // F5: the next unit of the drug's four that differs from the line's.
    void SwitchUnit();
    virtual void LinesCalcFields(int row);
    // The line limit in force; 0 when there is none.
    virtual int LineLimit() const = 0;
    // What the screen sets up when it is first shown.
    virtual void FormShow() = 0;

    TUserMaskEdit *NumberBox;
    YkGrid *DBGridEh1;
    YkQuery *Lines;
    TInputEditBDE *IEdtYPMC;

protected:
    TfrmOutboundEntry(const OutboundEntrySetup &setup, QWidget *parent);

    // --- the screen's own part ---
    virtual QString &CurrentNumber() = 0;
    virtual int &UnitCycle() = 0;
    // Reads the head of an entered document of the store; false when there is none.
    virtual bool LoadHead(const QString &number) = 0;
    // Shows the loaded head in the head fields.
    virtual void ShowHead() {}
    virtual void ClearHead() {}
    // Where Enter in the number box goes while adding or editing.
    virtual void FocusAfterNumber() = 0;
    virtual void EditStarted() {}
    // The last line a save drops.
    virtual bool IsBlankLastLine(int row) const = 0;
    virtual std::optional<EntryFault> HeadFault() { return std::nullopt; }
    // A line's own checks between its name and its quantity (the loss reason).
    virtual std::optional<EntryFault> LineFault(int row) const
    {
        Q_UNUSED(row);
        return std::nullopt;
    }
    virtual bool ChecksStock() const = 0;
    // A line taking more than its store holds; the default asks the store's stock when ChecksStock().
    virtual std::optional<EntryFault> StockFault(int row, const QString &name, double quantity) const;
    // Whether two lines may not name the same drug.
    virtual bool RefusesDuplicateDrugs() const { return true; }
    // Whether a typed quantity is one a line may hold.
    virtual bool QuantityInRange(double quantity) const { return quantity > 0 && quantity <= 999999999; }
    // After every line passed its checks, before duplicates are looked for.
    virtual void LinesChecked() {}
    // Read before the saving transaction; false keeps the document unsaved (the user was told).
    virtual bool PrepareHead() { return true; }
    // The head of a new document; the default writes NewHead() as an outgoing head.
    virtual void InsertHead(const QString &number);
    virtual OutboundHead NewHead();
    // Writes the head of an edited document (locked first).
    virtual void UpdateHead() = 0;
    virtual void DeleteDocumentRows(const QString &number) = 0;
    // The lines' statement ("?" takes the number) and the write of their edits.
    virtual QStringList LinesSql() const;
    virtual void SaveLines(const QString &number);
    // The text a failed save shows above the database's message; empty for none.
    virtual QString SaveErrorText() const = 0;
    virtual void AfterSaved(const QString &number) { Q_UNUSED(number); }
    // Enter in a column other than the name and the quantity; true when handled.
    virtual bool EnterInColumn(const QString &field) = 0;
    // The column Enter in the drug look-up selects.
    virtual QString AfterLookupField() const { return m_afterLookup; }
    // Leaving the drug look-up, before a pick is applied.
    virtual void DrugLookupLeft() {}
    // A drug picked in the look-up, after the shared fields were set.
    virtual void PickedDrug() {}
    virtual bool IgnoresQuantityKey(QChar key) const
    {
        Q_UNUSED(key);
        return false;
    }

    // --- what the screens build and show alike ---
    // The screen's page: tool bar, title, head and lines are added to it in turn.
    QVBoxLayout *NewPage();
    // A head label, right-aligned, naming the control beside it.
    QLabel *HeadLabel(const QString &text, QWidget *buddy);
    // The department picked in the look-up; while editing without a pick, the loaded head's.
    QVariant ChosenDepartment(TInputEditBDE *edit, YkQuery *head) const;
    // Opens a head; false when there is none or the read failed (the user was told).
    bool OpenHead(YkQuery *head, const QString &sql, const QVariantList &params);
    // Under YK_SFXSPFJ "Y" the wholesale price columns instead of the given ones.
    void ShowWholesaleColumns(std::initializer_list<const char *> otherwise);
    // The drug look-up offers the store's drugs only.
    void LimitDrugsToStore();
    // No document on the screen, browsing.
    void StartBrowsing();
    // Tab and Shift+Tab in the lines move from cell to cell.
    void TabInLines(int key, Qt::KeyboardModifiers shift);
    // "浏览" when browsing, else "增加" or "修改" followed by the keys.
    void ShowModeStatus(int mode, const QString &keys);
    void FirstShown() override;

    // The next line: a new one while adding, the following one while editing.
    virtual void NextLine();
    void SelectCell(int row, const QString &field);
    QString SelectedField() const;
    int Column(const QString &field) const;
    void SetLine(const QString &field, const QVariant &value);
    void RefuseMissing();
    void WarnLineLimit();
    bool m_programWrite = false;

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

private:
    void buildLines(const OutboundEntrySetup &setup);
    void afterSave(const QString &number);

    QString m_missingText;
    QString m_afterLookup;
};
