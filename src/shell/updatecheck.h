#pragma once
// The update check before the login: when the program's files on the update share
// differ in age from those beside the program, the updater is started and the
// program ends so that it can replace them. The share is a folder the system has
// mounted; the check itself copies nothing but the share's list of update files.
#include <QString>
#include <QStringList>
#include <functional>

// True when the updater was started (the program is then ending).
bool CheckForUpdates(const QString &systemCode, int mode);

struct UpdateShare {
    QString path;
    QString user;
    QString password;
};
// Splits "path@user/password", "path@user" or "path".
UpdateShare SplitUpdateShare(const QString &connection);
bool ConnectUpdateShare(const QString &connection, UpdateShare &share);
// True when a file of the section differs in age between the share and the program folder.
bool SectionFilesChanged(const QString &section, const QString &shareFolder, const QString &localFolder);
bool CopyFileIfChanged(const QString &source, const QString &target, const QString &other);
bool LaunchUpdater(const QString &systemCode, int mode);
// A relative file name of the update list, resolved inside the folder; empty when it
// would leave the folder (an absolute name, "..").
QString FileInsideFolder(const QString &folder, const QString &relative);
QString EnsureTrailingSlash(const QString &path);
// The file's name without folder and extension; empty when it has no extension.
QString ExtractFileBaseName(const QString &path);
// The updater's arguments: the system code ("ALL" when empty), then "a" in mode 1.
QStringList UpdaterArguments(const QString &systemCode, int mode);

// Starts the updater; replaced by tests. True when it was started.
std::function<bool(const QString &program, const QStringList &arguments)> &UpdaterLauncher();
