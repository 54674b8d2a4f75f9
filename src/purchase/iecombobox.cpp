/*
 * Completes typed text from the box's items. Key presses and text committed by an input method
 * both end in smartInput, which reads the line edit, lets the static Complete work out the new
 * text and selection, and writes them back. Events that carry no finished text go to QComboBox
 * unchanged.
 */
#include "purchase/iecombobox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

TIEComboBox::TIEComboBox(QWidget *parent) : QComboBox(parent)
{
    // Must come before setCompleter, since it creates the line edit together with Qt's own
    // completer.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Our own completion replaces Qt's, which would fight over the selection.
    setCompleter(nullptr);
}

// The first item in list order wins, and case counts. With "apple" in the box, "ple" selected and
// "p" typed, the rest is "ap", the caret goes to 3 and 2 characters stay selected.
TIEComboBox::Completion TIEComboBox::Complete(const QStringList &items, const QString &text, int selStart,
                                              int selLength, const QString &typed)
{
    const int start = qBound(0, selStart, int(text.size()));
    const int length = qBound(0, selLength, int(text.size()) - start);
    const QString rest = text.left(start) + text.mid(start + length);
    for (const QString &item : items)
        if (item.startsWith(rest + typed)) {
            const int caret = int(rest.size() + typed.size());
            return {item, caret, int(item.size()) - caret, true};
        }
    Completion c;
    c.text = rest;
    c.text.insert(start, typed);
    c.caret = start + int(typed.size());
    return c;
}

void TIEComboBox::keyPressEvent(QKeyEvent *e)
{
    const QString typed = e->text();
    QLineEdit *edit = lineEdit();
    // Qt hands over whole characters, so a double-byte character never arrives in halves.
    const bool control = typed.isEmpty() || typed.at(0).category() == QChar::Other_Control;
    if (!SmartInput || !edit || control || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Return ||
        e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        QComboBox::keyPressEvent(e);
        return;
    }
    smartInput(typed);
    e->accept();
}

void TIEComboBox::inputMethodEvent(QInputMethodEvent *e)
{
    if (!SmartInput || !lineEdit() || e->commitString().isEmpty() || !e->preeditString().isEmpty()) {
        QComboBox::inputMethodEvent(e);
        return;
    }
    smartInput(e->commitString());
    e->accept();
}

void TIEComboBox::smartInput(const QString &typed)
{
    QLineEdit *edit = lineEdit();
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    // Without a selection selectionStart gives -1, so the cursor position stands in for it.
    const int selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int selLength = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
    const Completion c = Complete(list, edit->text(), selStart, selLength, typed);
    edit->setText(c.text);
    if (c.selectionLength > 0)
        edit->setSelection(c.caret, c.selectionLength);
    else
        edit->setCursorPosition(c.caret);
    // An item typed out in full also counts as completed, though nothing is left to select.
    if (c.completed)
        Q_EMIT OnSmartInputed();
}

void TIEComboBox::focusOutEvent(QFocusEvent *e)
{
    QComboBox::focusOutEvent(e);
    // Opening its own list is no leaving of the box.
    if (e->reason() != Qt::PopupFocusReason)
        Q_EMIT Exit();
}
