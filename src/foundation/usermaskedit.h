#pragma once
// A one-line edit that admits only the kinds of characters it is told to, and can
// serve as a date box with a drop-down calendar. The document-number boxes of the
// entry and query screens are of this kind.
#include <QCalendarWidget>
#include <QFlags>
#include <QLineEdit>

enum TUserMaskValue {
    uvInt = 0x01,
    uvMinusInt = 0x02,
    uvFloat = 0x04,
    uvMinusFloat = 0x08,
    uvDate = 0x10,
    uvLetter = 0x20,
    uvLowerLetter = 0x40,
    uvUperLetter = 0x80,
};
Q_DECLARE_FLAGS(TUserMaskValues, TUserMaskValue)
Q_DECLARE_OPERATORS_FOR_FLAGS(TUserMaskValues)

// The calendar of a date box; closing it in any way hands the date back to the box.
class TDatePickerPopup : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit TDatePickerPopup(QWidget *parent = nullptr);

Q_SIGNALS:
    void closeUp();

protected:
    void hideEvent(QHideEvent *event) override;
};

class TUserMaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TUserMaskEdit(QWidget *parent = nullptr);

    TUserMaskValues UserMaskType() const { return m_maskType; }
    // Keeps at most one letter kind and lets a date box admit nothing else; sets the
    // date mask when the set holds uvDate.
    void SetUserMaskType(TUserMaskValues value);

    // 0: no limit of its own.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);

    bool IsDateBox() const { return m_maskType.testFlag(uvDate); }
    // The character filter: false when the character is dropped, else the character as
    // it goes on (letters may change case). Backspace is QChar(8).
    bool FilterChar(QChar &ch) const;
    // Double click: a date box opens its calendar on the date it shows.
    void DoDblClick();
    // The calendar closed: the box takes its date.
    void PickerCloseUp();
    TDatePickerPopup *Picker() const { return m_picker; }

Q_SIGNALS:
    // Every key pressed in the box, before the character filter (the screens' Enter handlers).
    void KeyDown(int key, Qt::KeyboardModifiers shift);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TUserMaskValues m_maskType;
    int m_maxLength = 0;
    TDatePickerPopup *m_picker;
};
