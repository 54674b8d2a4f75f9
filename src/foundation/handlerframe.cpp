/*
 * Calls a handler inside a try block and turns whatever it throws into an error box, so that a
 * button's click gets false back instead of an exception.
 */
#include "foundation/handlerframe.h"

#include "foundation/db.h"
#include "foundation/messages.h"

#include <QAbstractButton>
#include <exception>

bool RunHandler(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
    } catch (const std::exception &e) {
        ShowErrorDetail(QStringLiteral("错误"), QString::fromUtf8(e.what()));
    } catch (...) {
        ShowErrorDetail(QStringLiteral("错误"), QStringLiteral("系统错误,请与系统管理员联系."));
    }
    // Reached only after one of the catch blocks has shown its message.
    return false;
}

void ConnectFramed(QAbstractButton *button, QObject *context, std::function<void()> handler)
{
    QObject::connect(button, &QAbstractButton::clicked, context,
                     [handler = std::move(handler)] { RunHandler(handler); });
}
