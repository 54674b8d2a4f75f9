#pragma once
// The look-up edit of every screen: a single-line edit bound to one code table
// or view. Typing a code, pinyin or wubi initials opens its pop-up list
// (TfrmdisplayinputBDE); choosing a row keeps the row's values in
// SelectedValues and sends the edit an Enter, on which the screen takes them over.
#include "foundation/lookupsql.h"
#include "foundation/lookuptypes.h"

#include <QChar>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

class QAbstractItemView;
class QVariant;
class TfrmdisplayinputBDE;

// State shared by every look-up edit and pop-up of the process: only the
// focused edit ever uses it.
inline QPointer<QWidget> LookupOwnerForm; // the form the open pop-up serves
inline QString LookupSqlText;             // the SELECT built last
inline bool LookupSuppressed = false;     // no exact look-up on Enter or leaving while set
inline QChar LastLookupChar;              // last character typed into a look-up edit
inline bool ExactLookupFound = false;     // result of the exact look-up of the last Enter

class TInputEditBDE : public QLineEdit
{
    Q_OBJECT
public:
    explicit TInputEditBDE(QWidget *parent = nullptr);
    ~TInputEditBDE() override;

    // The values of the row last chosen, one line per column of the look-up query.
    QStringList SelectedValues;

    QString DataBaseName() const { return m_dataBaseName; }
    void setDataBaseName(const QString &name);
    TDBTValue DataBaseType() const { return m_settings.DataBaseType; }
    void setDataBaseType(TDBTValue v) { m_settings.DataBaseType = v; }
    TPPFXValue PPFX() const { return m_settings.PPFX; }
    void setPPFX(TPPFXValue v) { m_settings.PPFX = v; }
    TSRMValue InputFieldIndex() const { return m_settings.InputFieldIndex; }
    void setInputFieldIndex(TSRMValue v) { m_settings.InputFieldIndex = v; }
    TQueryOption &QueryOption() { return m_queryOption; }
    const TQueryOption &QueryOption() const { return m_queryOption; }
    void setQueryOption(const TQueryOption &option) { m_queryOption = option; }
    bool EnterBh() const { return m_enterBh; }
    void setEnterBh(bool v) { m_enterBh = v; }
    bool ActAsEdit() const { return m_actAsEdit; }
    void setActAsEdit(bool v) { m_actAsEdit = v; }
    int DispWinWidth() const { return m_dispWinWidth; }
    void setDispWinWidth(int v) { m_dispWinWidth = v; }
    bool DispWinAutoFitColWidth() const { return m_dispWinAutoFitColWidth; }
    void setDispWinAutoFitColWidth(bool v) { m_dispWinAutoFitColWidth = v; }
    QString OrderField() const { return m_settings.OrderField; }
    void setOrderField(const QString &v);
    QString OrderField1() const { return m_settings.OrderField1; }
    void setOrderField1(const QString &v);

    const LookupSettings &settings() const { return m_settings; }
    // The connection the look-up queries run on.
    QString connectionName() const;
    TfrmdisplayinputBDE *popup() const { return m_popup; }

    // Resolves a typed code at once (only with EnterBh); true when exactly one row matched.
    bool LookupExact(const QString &text);
    // The exact look-up's SELECT (also kept in LookupSqlText).
    QString BuildLookupSql(const QString &text);

Q_SIGNALS:
    // The screen's key handler: every key the edit lets through, and the Enter
    // that follows a choice or Esc in the pop-up.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The focus left the edit for another control of the screen.
    void Exit();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    // Hands a key to the list's search while the list opens or shows but the window system
    // still delivers keys here (typed faster than the list took the keyboard). True when handed.
    bool passedToOpenList(QKeyEvent *e);
    void openPopup();

    TfrmdisplayinputBDE *m_popup = nullptr;
    TQueryOption m_queryOption;
    LookupSettings m_settings;
    QString m_dataBaseName;
    bool m_enterBh = false;
    bool m_actAsEdit = false;
    int m_dispWinWidth = 0;
    bool m_dispWinAutoFitColWidth = true;
};

// Return or the keypad's Enter.
bool IsEnterKey(int key);
// Null or only blanks.
bool IsBlankValue(const QVariant &v);

// The user's look-up options: rows shown, match direction and input field.
void ApplyUserLookupOptions(TInputEditBDE *edit);
// Lays the edit over the current cell of a grid that shares its parent, shows it
// with the text and gives it the focus.
void PlaceLookupEdit(TInputEditBDE *edit, QAbstractItemView *grid, const QString &text);
// As PlaceLookupEdit, after taking the user's look-up options into the edit.
void StartLookup(TInputEditBDE *edit, QAbstractItemView *grid, const QString &text);
// As StartLookup, and blanks the current line's drug name (column YPMC00) meanwhile.
void StartDrugLookup(TInputEditBDE *edit, QAbstractItemView *grid, const QString &text);
