#pragma once
// Showing a dialog modally. The program runs the dialog's own event loop; tests
// install a runner that fills the dialog and presses its buttons instead.
#include <functional>

class QDialog;

// Shows the dialog modally and returns its result.
int ShowModal(QDialog *dialog);
// Replaces the way dialogs are run; an empty function restores exec().
void SetModalRunner(std::function<int(QDialog *)> runner);
