#pragma once
// The batch panel of the confirmation screens: a title with the 选择(&S) button over
// the grid of the current line's batches. Enter walks down the batches; the batches
// of a line are the store's, so nothing in the grid adds or removes one. With the
// routines the confirmation screens share around it.
#include <QString>
#include <Qt>

class QSplitter;
class QToolButton;
class QWidget;
class YkGrid;
class YkQuery;

struct BatchPanel {
    QToolButton *select;
    YkQuery *batches; // object name QueryPCKC, owned by the screen
    YkGrid *grid;     // object name DBGridEhPCKC, shown on the batches
};
BatchPanel AddBatchPanel(QSplitter *splitter, QWidget *screen);

// Tab walks notes, lines and batches round; Shift+Tab the other way, and from the notes
// to the head; Alt+1 goes to the head. A key taken is set to 0.
void WalkConfirmGrids(int &key, Qt::KeyboardModifiers shift, QWidget *notes, QWidget *lines, QWidget *batches,
                      QWidget *head);
// The note of that number (YPQLDH) becomes current again after a refresh.
void SelectNoteNumbered(YkQuery *notes, const QString &number);
// False, after telling the user, when the store is locked for posting.
bool StoreOpenForPosting();
