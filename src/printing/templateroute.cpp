/*
 * Keeps the installed template engine in one file-wide variable, passes print requests to it, and
 * looks up template ids in CustomPrintFlags.
 */
#include "printing/templateroute.h"

#include "foundation/params.h"

namespace {
TemplateEngine g_engine;
}

void SetTemplateEngine(TemplateEngine engine)
{
    g_engine = std::move(engine);
}

bool HasTemplateEngine()
{
    return static_cast<bool>(g_engine);
}

bool PrintThroughTemplate(const TemplatePrintRequest &request)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!g_engine)
        return false;
    g_engine(request);
    return true;
}

QString CustomPrintSlot(int slot)
{
    if (slot < 0 || slot >= CustomPrintFlags.size())
        return QStringLiteral("N");
    const QString v = CustomPrintFlags.at(slot).trimmed();
    return v.isEmpty() ? QStringLiteral("N") : v;
}
