#pragma once
// The receipt entry screen (药品入库): a receipt note's head and its lines, one per
// stock batch, typed, checked and saved entered; the confirmation screens post it
// later. The screen's handlers live in three units: the note and its saving
// (yk_yprk_entry.cpp), line editing (yk_yprk_lines.cpp), and set-up, opening and
// printing (yk_yprk.cpp).
#include "foundation/db.h"
#include "foundation/documententry.h"
#include "receipt/receiptchecks.h"

#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class TDBgridEhAgent;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;
class YkGrid;
class YkQuery;
struct ReceiptHead;
struct ReceiptCheckRules;

// What the arrival conversion reports back to the entry screen.
struct ArrivalConversionResult {
    bool converted = false;
    QString number;  // the new receipt note
    QString message; // the numbers converted, or "0"
};
// The arrival conversion screen plugs in here; while it is missing, "转入库" asks the
// main window for it by its form name.
void SetArrivalConversion(std::function<ArrivalConversionResult()> run);
// The acceptance record's layout file prints through the report-file engine plugged in
// here (true when it printed); without one the built-in acceptance note is printed.
void SetAcceptanceRecordPrinter(std::function<bool(const QString &number, const QString &mode)> print);

class TfrmYK_YPRK : public TfrmDocumentEntry
{
    Q_OBJECT
public:
    explicit TfrmYK_YPRK(QWidget *parent = nullptr);
    ~TfrmYK_YPRK() override;

    // Opens a stored note as the confirmation and query screens do: the screen (created
    // and shown when missing) loads the number and switches to editing while it is entered.
    static TfrmYK_YPRK *OpenReceiptNote(const QString &number);

    // --- the note and its saving (Add, Save, Cancel, Delete, Edit and Exit are the entry base's) ---
    void ECmbRKLXChange();
    void ECmbYKChange();
    bool CheckNote();
    // With the answer of the head's statement read already (headStatement), it is loaded
    // from that answer.
    bool LoadHead(const QString &number, QSqlQuery *answer = nullptr);
    void LoadLines(const QString &number);
    double SumLineDiscounts() const;

    // --- set-up, opening and printing ---
    virtual void FormShow();
    void FormActivate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    virtual void UMEdtRKDHKeyDown(int key, Qt::KeyboardModifiers shift);
    void TBtnInputClick();
    void TbtnYSDClick();
    void TBtnSelectClick();
    void SBtnGHDWClick();
    void IEdtGHDWEnter();
    void IEdtJLREnter();
    void IEdtGHDWKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtGHDWExit();
    void IEdtJLRExit();
    void ECmbRKLXKeyDown(int key);
    void ECmbCGYKeyDown(int key);
    void UMEdtRQKeyDown(int key);

    // --- line editing ---
    bool DBGridEh1KeyPress(QChar key);
    bool DBGridEh1KeyUp(int key, Qt::KeyboardModifiers shift);
    void DBGridEh1ColExit(int column);
    void QueryYPRKMXRKSL00SetText(const QString &text);
    void QueryYPRKMXFPGJDJSetText(const QString &text);
    void QueryYPRKMXKL0000SetText(const QString &text);
    void QueryYPRKMXPFDJ00SetText(const QString &text);
    void QueryYPRKMXYPJCL0SetText(const QString &text);
    void QueryYPRKMXLSDJ00SetText(const QString &text);
    QString QueryYPRKMXYPSXRQGetText(const QString &stored) const;
    void QueryYPRKMXCalcFields(int row);
    void QueryYPRKMXBeforeInsert();
    void QueryYPRKMXAfterScroll();
    void IEdtYPMCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtYPMCExit();
    void IEdtCJKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtCJExit();
    void IEdtCDKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtCDExit();
    void IEdtFPZLMCKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtFPZLMCExit();
    void IEdtCFWZKeyDown(int key, Qt::KeyboardModifiers shift);
    void IEdtCFWZExit();
    void ChkShowYKKCClick();
    void ImgNextClick();
    void ImgCloseClick();
    void FillLineFromDrug();
    void tellIfDrugNotAttached();
    void StartMakerLookup(const QString &text);
    void StartOriginLookup(const QString &text);
    void StartInvoiceKindLookup(const QString &text);
    void MoveGridColumn(int from, int to);
    void ShowBatchStock();
    static QString PadText(const QString &text, int length, QChar ch = QLatin1Char(' '));

    // Screen state (the note loaded, the type in force, the unit cycle...).
    const QString &NoteNumber() const { return m_noteNumber; }
    const QString &NoteClass() const { return m_noteClass; }
    const QString &TypeInForce() const { return m_typeInForce; }
    const QString &SupplierFlag() const { return m_supplierFlag; }
    int UnitCyclePosition() const { return m_unitCycle; }
    const QString &UserStoreList() const { return m_userStores; }
    // The database's words on the last save of the lines that failed.
    QString LastUpdateError;

    // Tool bar: the entry base's buttons and these.
    QToolButton *TBtnSelect;
    QToolButton *TBtnInput;
    QToolButton *TbtnYSD;
    QWidget *DBNav;

    // Head.
    QLabel *LabelTitle;
    QLabel *LabelYK;
    TExpandComboBox *ECmbYK;
    TUserMaskEdit *UMEdtRKDH;
    TExpandComboBox *ECmbRKLX;
    TExpandComboBox *ECmbCGY;
    TInputEditBDE *IEdtGHDW;
    QToolButton *SBtnGHDW;
    TExpandComboBox *ECmbJSFS;
    TUserMaskEdit *UEdtZKJE;
    TInputEditBDE *IEdtJLR;
    QLineEdit *EditJLRBH;
    QLineEdit *EditSWDJH;
    QCheckBox *ChkShowYKKC;

    // Lines.
    YkGrid *DBGridEh1;
    YkQuery *QueryYPRKD;
    YkQuery *QueryYPRKMX;
    TDBgridEhAgent *DBgridEhAgent1;
    TInputEditBDE *IEdtYPMC;
    TInputEditBDE *IEdtCJ;
    TInputEditBDE *IEdtCD;
    TInputEditBDE *IEdtFPZLMC;
    TInputEditBDE *IEdtCFWZ;

    // Batch stock panel.
    QWidget *Panel5;
    QLabel *LabelStockTitle;
    QLabel *LabelStockRows;
    QToolButton *ImgNext;
    QToolButton *ImgClose;

protected:
    // The entry base's steps.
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
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Writes the note inside the saving transaction: a new one under a number drawn now,
    // or the stored one's head, then the line edits. A kind of note with its own rules
    // (the research store's) writes it its own way.
    virtual void writeNote(ReceiptHead &head, bool adding);
    // The rules the save checks the note by.
    virtual ReceiptCheckRules noteCheckRules() const;
    // The statement of a note's lines ("?" takes the number) as this screen shows them.
    virtual QStringList linesSql() const;

    // (The helpers below are shared with the screens built on this one.)
    // construction (yk_yprk.cpp, yk_yprk_lines.cpp)
    void buildToolBar();
    void buildHead();
    void buildLines();
    void buildLookups();
    void buildStockPanel();
    void configureHeadLookups();
    void fillCodeBox(TExpandComboBox *box, const QString &sql, const QString &captionField, const QString &valueField);
    void fillStoreBox();
    void selectByValue(TExpandComboBox *box, const QVariant &value);
    // line helpers (yk_yprk_lines.cpp)
    int column(const QString &field) const;
    void setColumnReadOnly(const QString &field, bool readOnly);
    void setColumnShown(const QString &field, bool shown);
    void applyPriceRelease(bool released);
    void selectCell(int row, const QString &field);
    void setLine(const QString &field, const QVariant &value);
    double lineNumber(const QString &field) const;
    void appendLineAfterEnter();
    void recomputeSupplierAmounts();
    bool switchUnit();
    void completeExpiry();
    void fieldTyped(int row, int field);
    bool priceTypingAllowed() const;
    // entry helpers (yk_yprk_entry.cpp)
    bool lineLimitOn() const;
    void walkLines();
    // While lines are appended in bulk the line-limit warning waits: the caller shows it
    // once afterwards when the limit was passed.
    bool m_holdLineLimitWarning = false;
    bool m_lineLimitPassed = false;
    bool retailPricesAccepted();
    void refuseLine(int row, const QString &field, const QString &text);
    int noteStore() const;
    QString storeValue() const;
    void showHeadInBoxes();
    bool saveNote();
    // The purchase plans' answer for the note being saved: asked in the saving transaction
    // before the note is written, when the checks before it pass; a refusal writes nothing.
    struct PendingPlans {
        ReceiptNoteToCheck note;
        ReceiptCheckRules rules;
        PurchasePlanLookups lookups;
        QString number; // the number the plans were asked for (" " for a new note)
    };
    std::optional<PendingPlans> m_pendingPlans;
    // The plans' refusal of the pending note (none when they let it in); their answer is
    // used up. Throws the DbError of a failed answer.
    ReceiptFault pendingPlanFault();
    // Asks the pending plans before anything that stops or asks before the note is written:
    // their refusal comes first. False when they refused (and said so).
    bool plansLetIn();
    // The note as a successful save leaves it: kept, shown under its number, said so. With
    // the head's and the lines' answers read already (savedNoteReads), they are shown.
    void showSaved(const QString &number, QList<QSqlQuery> *read = nullptr);
    // The statements of a note's head and lines as LoadHead and LoadLines read them.
    QList<SqlStatement> savedNoteReads(const QString &number) const;
    SqlStatement headStatement(const QString &number) const;
    void loadLines(const QString &number, QSqlQuery *answer);

    QString m_noteNumber;
    QString m_noteClass;
    QString m_typeInForce;
    QString m_supplierFlag;
    double m_markupFactor = 1;
    int m_stockPage = 1;
    int m_unitCycle = 0;
    QString m_pendingInvoiceDate;
    QString m_userStores;
    bool m_programWrite = false;
};

// The one receipt entry screen while it is open.
inline TfrmYK_YPRK *frmYK_YPRK = nullptr;
