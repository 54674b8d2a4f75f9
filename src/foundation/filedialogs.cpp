#include "foundation/filedialogs.h"

#include "foundation/screenhost.h"

#include <QDir>
#include <QFileDialog>

namespace {

class WidgetFileDialogs : public IFileDialogs
{
public:
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
};

WidgetFileDialogs g_widgetDialogs;
IFileDialogs *g_dialogs = nullptr;

} // namespace

IFileDialogs &FileDialogs()
{
    return g_dialogs ? *g_dialogs : g_widgetDialogs;
}

void SetFileDialogs(IFileDialogs *dialogs)
{
    g_dialogs = dialogs;
}

QString SaveNameWithExtension(const QString &path, const QString &extension)
{
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

void TellSavedAt(const QString &path)
{
    SetHostStatusText(2, QStringLiteral("已保存到%1").arg(QDir::toNativeSeparators(path)));
}
