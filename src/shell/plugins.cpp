/*
 * Asks plug-ins for the forms they offer and passes show or close requests on to them.
 * ListPluginForms gets one text per plug-in from CollectPluginFormLists, cuts each with
 * SplitCommaText and keeps the usable name=caption items. The manager owns its plug-ins, so
 * FreePluginLibraries destroys them. A std::exception from a plug-in is shown in a message box at
 * the single call; anything else it throws is dropped by the loop around that call, and the next
 * plug-in still gets its turn.
 */
#include "shell/plugins.h"

#include "foundation/messages.h"

#include <exception>

TpxDllUtilityManager &PluginManager()
{
    static TpxDllUtilityManager manager;
    return manager;
}

QStringList SplitCommaText(const QString &text)
{
    QStringList items;
    const auto blank = [](QChar c) { return c.unicode() <= ' '; };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && blank(text[i]))
        ++i;
    // Each pass takes one item. An empty place between commas counts as an item, so a,,b gives
    // three, and a quote left open runs to the end of the text.
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // What follows a closing quote up to the separator belongs to the item.
            while (i < n && !blank(text[i]) && text[i] != QLatin1Char(','))
                item += text[i++];
        } else {
            while (i < n && !blank(text[i]) && text[i] != QLatin1Char(','))
                item += text[i++];
        }
        items << item;
        while (i < n && blank(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            while (i < n && blank(text[i]))
                ++i;
            // A comma at the very end still opens an item: "a," gives "a" and an empty one.
            if (i == n)
                items << QString();
        }
    }
    return items;
}

void TpxDllUtilityManager::AddPlugin(std::unique_ptr<TFormPlugin> plugin)
{
    // A null pointer is dropped here, so the loops over m_plugins meet only real objects.
    if (plugin)
        m_plugins.push_back(std::move(plugin));
}

void TpxDllUtilityManager::FreePluginLibraries()
{
    m_plugins.clear();
}

TListDataArray TpxDllUtilityManager::ListPluginForms()
{
    TListDataArray forms;
    for (const QString &text : CollectPluginFormLists()) {
        for (const QString &item : SplitCommaText(text)) {
            // A caption with blanks needs the whole item in quotes: F1=Stock list splits into
            // "F1=Stock" and "list", and the second is dropped for want of an equals sign.
            const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
            QString caption = item;
            caption.remove(name + QLatin1Char('='));
            caption = caption.trimmed();
            if (!name.isEmpty() && !caption.isEmpty() && item.contains(QLatin1Char('=')))
                forms << Tlistdata{name, caption};
        }
    }
    return forms;
}

QStringList TpxDllUtilityManager::CollectPluginFormLists()
{
    QStringList texts;
    for (const auto &plugin : m_plugins) {
        try {
            const QString text = GetPluginFormList(plugin.get());
            if (!text.trimmed().isEmpty())
                texts << text;
        } catch (...) {
            // One plug-in failing does not keep the others from answering.
        }
    }
    return texts;
}

QString TpxDllUtilityManager::GetPluginFormList(TFormPlugin *plugin)
{
    if (!plugin)
        return {};
    try {
        return plugin->DllNormalFormList();
    } catch (const std::exception &e) {
        ShowMessageBox(AppCaption, QString::fromUtf8(e.what()), 3);
    }
    return {};
}

void TpxDllUtilityManager::OperatePluginForm(const QString &formName, int operation)
{
    for (const auto &plugin : m_plugins) {
        try {
            // The result is not used: a plug-in that fails does not end the round.
            OperateInPlugin(plugin.get(), formName, operation);
        } catch (...) {
        }
    }
}

bool TpxDllUtilityManager::OperateInPlugin(TFormPlugin *plugin, const QString &formName, int operation)
{
    if (!plugin)
        return false;
    try {
        plugin->OperateDllNormalForm(formName, operation);
        return true;
    } catch (const std::exception &e) {
        ShowMessageBox(AppCaption, QString::fromUtf8(e.what()), 3);
    }
    return false;
}
