/*
 * Runs Qt's event delivery inside RunHandler; handled stays false if delivery throws.
 */
#include "shell/application.h"

#include "foundation/handlerframe.h"

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    RunHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
