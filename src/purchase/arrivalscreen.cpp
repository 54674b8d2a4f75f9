/*
 * Builds the title label and moves the focus between two grids on Alt with a digit.
 */
#include "purchase/arrivalscreen.h"

#include <QLabel>

QLabel *NewArrivalTitle(QWidget *owner)
{
    auto *title = new QLabel(QStringLiteral("药品到货单"), owner);
    title->setObjectName(QStringLiteral("LblTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPixelSize(20);
    big.setBold(true);
    title->setFont(big);
    return title;
}

void FocusArrivalGridByKey(int &key, Qt::KeyboardModifiers shift, QWidget *notes, QWidget *lines)
{
    // Other modifiers held along with Alt do not matter; without Alt the key stays untouched for
    // the caller.
    if (!(shift & Qt::AltModifier))
        return;
    if (key == Qt::Key_1) {
        notes->setFocus();
        key = 0;
    } else if (key == Qt::Key_2) {
        lines->setFocus();
        key = 0;
    }
}
