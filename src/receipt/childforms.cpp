#include "receipt/childforms.h"

#include "foundation/messages.h"

namespace {
std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> f;
    return f;
}
} // namespace

void SetChildFormOpener(std::function<void(const QString &)> f)
{
    opener() = std::move(f);
}

void OpenChildForm(const QString &formName)
{
    if (opener()) {
        opener()(formName);
        return;
    }
    // The main window's own words for a screen it cannot create.
    ShowError(formName + QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! "));
}
