/*
 * Compares the files listed for a system on a mounted share with those beside the program, by
 * modification time alone, and hands over to a separate updater process when one differs.
 * CheckForUpdates drives the sequence: the settings in AutoUpdate.ini, the share, a local copy of
 * the share's list, the comparison, then LaunchUpdater. The list has to be copied before the
 * comparison, because SectionFilesChanged reads the local copy. A step that fails ends the check
 * with false.
 */
#include "shell/updatecheck.h"

#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {
const QString DefaultUpdater = QStringLiteral("RIViduZerivu.exe");

// The name is appended as it is, so this relies on ProgramFolder() ending in a separator.
QString autoUpdateIni()
{
    return ProgramFolder() + QStringLiteral("AutoUpdate.ini");
}

// A missing file or a folder gives an invalid time. That differs from a valid one, so a file
// present on the share but absent locally counts as changed.
QDateTime ageOf(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? info.lastModified() : QDateTime();
}
} // namespace

// Returns a reference to one static function object, so assigning through it replaces the launcher
// for later calls. The default starts the updater detached, as it has to outlive this process,
// with the updater's own folder as working directory.
std::function<bool(const QString &, const QStringList &)> &UpdaterLauncher()
{
    static std::function<bool(const QString &, const QStringList &)> launcher = [](const QString &program,
                                                                                   const QStringList &arguments) {
        return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
    };
    return launcher;
}

// Either kind of slash at the end is kept. An empty path would become "/", the root; for the
// share, ConnectUpdateShare has ruled that out beforehand.
QString EnsureTrailingSlash(const QString &path)
{
    QString p = path.trimmed();
    if (!p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1Char('\\')))
        p += QLatin1Char('/');
    return p;
}

// With "C:\app\main.exe" the last separator is at 6 and the dot at 11, so 4 characters from 7 on
// give "main". In "/opt/v1.2/main" the last dot lies before the last separator, belongs to a
// folder and gives an empty result.
QString ExtractFileBaseName(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    qsizetype sep = -1;
    for (QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        sep = qMax(sep, path.lastIndexOf(c));
    if (dot < 0 || dot < sep)
        return {};
    return path.mid(sep + 1, dot - sep - 1);
}

QStringList UpdaterArguments(const QString &systemCode, int mode)
{
    QStringList args{systemCode.isEmpty() ? QStringLiteral("ALL") : systemCode};
    if (mode == 1)
        args << QStringLiteral("a");
    return args;
}

// Cuts at the first "@" and then at the first "/" behind it. Slashes in the path do no harm, and
// the password may contain both characters, but the path cannot contain "@".
UpdateShare SplitUpdateShare(const QString &connection)
{
    UpdateShare share;
    const qsizetype at = connection.indexOf(QLatin1Char('@'));
    if (at < 0) {
        share.path = connection;
        return share;
    }
    share.path = connection.left(at);
    const QString rest = connection.mid(at + 1);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    share.user = slash < 0 ? rest : rest.left(slash);
    share.password = slash < 0 ? QString() : rest.mid(slash + 1);
    return share;
}

// The parts are stored in share before the folder is tested, so they are filled in on failure too.
// The failure is reported here; the caller need not show another message.
bool ConnectUpdateShare(const QString &connection, UpdateShare &share)
{
    // The share is mounted by the system with its own credentials; a user and password
    // in the connection string are not needed to reach it and are never shown.
    share = SplitUpdateShare(connection);
    if (!share.path.isEmpty() && QFileInfo(share.path).isDir())
        return true;
    const QString shown = share.user.isEmpty() ? share.path : share.path + QLatin1Char('@') + share.user;
    ShowMessageBox(QStringLiteral("错误提示"),
                   shown + QStringLiteral("无法连接;无效的连接字符串；或者用户名/口令不正确！！！!!!"), 1);
    return false;
}

QString FileInsideFolder(const QString &folder, const QString &relative)
{
    QString name = relative.trimmed();
    // Outside Windows a backslash is an ordinary character to QDir, so "..\x" would not be
    // recognised as leading upwards unless converted first.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1Char(':')))
        return {};
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + name);
    // The slash belongs to the comparison: with the folder "/app", the name "../app2/x" resolves
    // to "/app2/x", which starts with "/app" but not with "/app/".
    if (!full.startsWith(base + QLatin1Char('/')))
        return {};
    return full;
}

// Stops at the first difference. Both folders belong to the caller, and localFolder must end in a
// slash because the list's name is appended directly.
bool SectionFilesChanged(const QString &section, const QString &shareFolder, const QString &localFolder)
{
    const TIniFile list(localFolder + QStringLiteral("UpdateFileList.ini"));
    for (const QString &key : list.ReadSection(section)) {
        const QString relative = list.ReadString(section, key, QString());
        if (relative.trimmed().isEmpty())
            continue;
        const QString remote = FileInsideFolder(shareFolder, relative);
        const QString local = FileInsideFolder(localFolder, relative);
        // A name that leads out of either folder is not an update file.
        if (remote.isEmpty() || local.isEmpty())
            continue;
        const QDateTime remoteAge = ageOf(remote);
        // Any difference counts, so an older file on the share is a change as well. An entry
        // missing on the share is passed over.
        if (remoteAge.isValid() && remoteAge != ageOf(local))
            return true;
    }
    return false;
}

// True means that the target is usable, not that something was copied: it is also returned when
// the source has the same age as other or target.
bool CopyFileIfChanged(const QString &source, const QString &target, const QString &other)
{
    try {
        const QDateTime age = ageOf(source);
        if (!age.isValid())
            return false;
        if (age == ageOf(other) || age == ageOf(target))
            return true;
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString temporary = target + QStringLiteral(".part");
        // QFile::copy and QFile::rename do not overwrite, so a leftover part file must go first,
        // and the old target before the rename below.
        QFile::remove(temporary);
        if (!QFile::copy(source, temporary))
            return false;
        QFile::remove(target);
        if (!QFile::rename(temporary, target))
            return false;
        // The copy keeps the share's age, so the next start finds nothing changed.
        QFile copied(target);
        if (copied.open(QIODevice::ReadWrite))
            copied.setFileTime(age, QFileDevice::FileModificationTime);
        return true;
    } catch (...) {
        return false;
    }
}

bool LaunchUpdater(const QString &systemCode, int mode)
{
    const QString local = EnsureTrailingSlash(ProgramFolder());
    TIniFile ini(autoUpdateIni());
    // Only a program of the program folder is started, whatever the setting names.
    const QString name =
        QFileInfo(ini.ReadString(QStringLiteral("Option"), QStringLiteral("Updater"), DefaultUpdater)).fileName();
    // A setting that ends in a slash leaves no file name and falls back to the default updater.
    const QString program = local + (name.isEmpty() ? DefaultUpdater : name);
    // The launcher is called only when the file exists. A missing file and a failed start end in
    // the same message.
    if (!QFileInfo(program).isFile() || !UpdaterLauncher()(program, UpdaterArguments(systemCode, mode))) {
        ShowMessageBox(QStringLiteral("错误更新"),
                       QStringLiteral("更新文件：") + program + QStringLiteral("不存在！！！"), 1);
        return false;
    }
    // Programs here carry no extension: the whole file name is then the base name.
    const QString self = QCoreApplication::applicationFilePath();
    const QString base = ExtractFileBaseName(self);
    ini.WriteString(QStringLiteral("Option"), QStringLiteral("ExeName"),
                    base.isEmpty() ? QFileInfo(self).fileName() : base);
    try {
        ini.UpdateFile();
    } catch (const std::exception &) {
        // The updater runs all the same; it falls back to its own default program name.
    }
    // Reached only after the updater has started; on failure the program keeps running.
    RequestTerminate();
    return true;
}

bool CheckForUpdates(const QString &systemCode, int mode)
{
    try {
        const QString local = EnsureTrailingSlash(ProgramFolder());
        if (!QFileInfo::exists(autoUpdateIni()))
            return false;
        const TIniFile ini(autoUpdateIni());
        if (!ini.ReadBool(QStringLiteral("Option"), QStringLiteral("AutoUpdateMode"), false))
            return false;
        const QString server =
            ini.ReadString(QStringLiteral("Option"), QStringLiteral("DefaultServer"), QStringLiteral("server"));
        // DefaultServer holds a key of the ServerList section, not a path. A key without an entry
        // gives an empty connection, which ConnectUpdateShare reports and refuses.
        const QString connection = ini.ReadString(QStringLiteral("ServerList"), server, QString()).trimmed();
        UpdateShare share;
        if (!ConnectUpdateShare(connection, share))
            return false;
        const QString remote = EnsureTrailingSlash(share.path);
        const QString remoteList = remote + QStringLiteral("UpdateFileList.ini");
        if (!ageOf(remoteList).isValid()) {
            ShowMessageBox(QStringLiteral("错误提示"),
                           QStringLiteral("服务器连接失败，无法完成") + remoteList +
                               QStringLiteral("的更新！！\n无法从服务器:") + remote +
                               QStringLiteral(";取得升级信息!!!"),
                           1);
            return false;
        }
        const QString localList = local + QStringLiteral("UpdateFileList.ini");
        // The result is also true when the list was already current, so the files are still
        // compared then, for instance after an update that did not complete.
        if (!CopyFileIfChanged(remoteList, localList, localList))
            return false;
        const TIniFile list(localList);
        // ExeIDList maps the system code to the name of the section that lists its files; a code
        // without an entry is not updated.
        const QString section = list.ReadString(QStringLiteral("ExeIDList"), systemCode, QString()).trimmed();
        if (section.isEmpty())
            return false;
        const bool changed = SectionFilesChanged(section, remote, local) ||
                             SectionFilesChanged(QStringLiteral("PublicFile"), remote, local);
        return changed && LaunchUpdater(systemCode, mode);
    } catch (const std::exception &) {
        // An update list or settings file that cannot be read: the program starts as it is.
        return false;
    }
}
