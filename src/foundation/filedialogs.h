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
