#pragma once
// Buttons of a screen's tool row, and the record navigator of a notes list.
#include <QString>

class QHBoxLayout;
class QToolButton;
class QWidget;
class YkQuery;

// A tool button of a screen's button row, named so tests and people can find it.
QToolButton *AddToolButton(QWidget *form, QHBoxLayout *bar, const QString &name, const QString &caption,
                           const QString &hint = QString());

// The record navigator of a notes list: first, prior, next and last note. The
// buttons come with the button row, before the notes query exists; the screen
// connects them to it once it does.
struct NoteNavigator {
    QToolButton *first;
    QToolButton *prior;
    QToolButton *next;
    QToolButton *last;
};
NoteNavigator AddNoteNavigator(QWidget *form, QHBoxLayout *bar);
void ConnectNoteNavigator(const NoteNavigator &navigator, YkQuery *notes);
