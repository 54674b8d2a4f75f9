#pragma once
// The batch panel of the confirmation screens: a title with the 选择(&S) button over
// the grid of the current line's batches. Enter walks down the batches; the batches
// of a line are the store's, so nothing in the grid adds or removes one.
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
