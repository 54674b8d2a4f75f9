#pragma once
// A combo box that completes what the user types from its items (the urgency of a
// plan line): the typed text is extended to the first item it begins, and the part
// still to come stays selected, so the next key either confirms or replaces it.
#include <QComboBox>

class TIEComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TIEComboBox(QWidget *parent = nullptr);

    // Type-ahead on or off (on after creation).
    bool SmartInput = true;

    // One typed text T on a box holding text with the selection [selStart, selStart+selLength):
    // the resulting text, caret and selection, and whether an item completed it.
    struct Completion {
        QString text;
        int caret = 0;
        int selectionLength = 0;
        bool completed = false;
    };
    static Completion Complete(const QStringList &items, const QString &text, int selStart, int selLength,
                               const QString &typed);

Q_SIGNALS:
    // Raised after the text has been completed from an item.
    void OnSmartInputed();
    // The box lost the focus (the screen writes its text back then).
    void Exit();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // Chinese text arrives committed by the input method rather than as key presses.
    void inputMethodEvent(QInputMethodEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void smartInput(const QString &typed);
};
