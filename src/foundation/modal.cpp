/*
 * Runs dialogs through one replaceable function, kept in a function-local static so that it exists
 * on first use.
 */
#include "foundation/modal.h"

#include <QDialog>

namespace {
std::function<int(QDialog *)> &runner()
{
    static std::function<int(QDialog *)> r;
    return r;
}
} // namespace

int ShowModal(QDialog *dialog)
{
    if (runner())
        return runner()(dialog);
    return dialog->exec();
}

void SetModalRunner(std::function<int(QDialog *)> r)
{
    runner() = std::move(r);
}
