#pragma once
// What the two arrival-note screens show alike: the title and the keys between their grids.
#include <Qt>

class QLabel;
class QWidget;

// The big "药品到货单" title over the notes.
QLabel *NewArrivalTitle(QWidget *owner);
// Alt+1 focuses the notes, Alt+2 the lines; a key taken is set to 0.
void FocusArrivalGridByKey(int &key, Qt::KeyboardModifiers shift, QWidget *notes, QWidget *lines);
