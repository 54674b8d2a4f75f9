#pragma once
// Forms that live in plug-ins: the open-window bar lists them beside the program's own
// windows and asks their plug-in to show or close them. Nothing in this program loads a
// plug-in, so the manager normally holds none and every request answers with nothing;
// a plug-in is an object of our own interface rather than a library export.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct Tlistdata {
    QString name;
    QString caption;
};
using TListDataArray = QList<Tlistdata>;

// What a plug-in offers: its forms as "name=caption" items of a comma list (several
// lines allowed), and an operation on one of them (1 show, 2 close).
class TFormPlugin
{
public:
    virtual ~TFormPlugin() = default;
    virtual QString DllNormalFormList() = 0;
    virtual void OperateDllNormalForm(const QString &formName, int operation) = 0;
};

class TpxDllUtilityManager
{
public:
    enum Operation { Show = 1, Close = 2 };

    void AddPlugin(std::unique_ptr<TFormPlugin> plugin);
    void FreePluginLibraries();
    int PluginCount() const { return int(m_plugins.size()); }

    // Every plug-in form with both a name and a caption, in plug-in order.
    TListDataArray ListPluginForms();
    // Every plug-in gets the request, whether or not it owns a form of that name.
    void OperatePluginForm(const QString &formName, int operation);

private:
    QStringList CollectPluginFormLists();
    QString GetPluginFormList(TFormPlugin *plugin);
    bool OperateInPlugin(TFormPlugin *plugin, const QString &formName, int operation);

    std::vector<std::unique_ptr<TFormPlugin>> m_plugins;
};

// The one manager of the program, alive from start to end.
TpxDllUtilityManager &PluginManager();

// Splits a comma list: items separated by commas or blanks (any character up to the
// space), an item in double quotes keeps its blanks and commas, "" inside quotes is one quote.
QStringList SplitCommaText(const QString &text);
