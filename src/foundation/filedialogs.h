#pragma once
// Every choice of a file or folder goes through this interface, so that tests can
// answer in place of a person.
#include <QString>

class QWidget;

class IFileDialogs
{
public:
    virtual ~IFileDialogs() = default;
    // An empty text when the user cancels.
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter) = 0;
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) = 0;
};

IFileDialogs &FileDialogs();
// Installs the dialogs (not owned); nullptr restores the widget dialogs.
void SetFileDialogs(IFileDialogs *dialogs);

// A name the user typed for a file to save, with the extension of what is saved (".xlsx")
// added when the name lacks it, so that the file opens with its program.
QString SaveNameWithExtension(const QString &path, const QString &extension);
// Tells in the main window's status bar where a file was saved, so that a save needs no
// extra click to be confirmed.
void TellSavedAt(const QString &path);
