#pragma once
// File dialogs that answer every save with one path and every other question with nothing.
#include "foundation/filedialogs.h"

class SaveAsDialogs : public IFileDialogs
{
public:
    QString path;
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return path; }
    QString getExistingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
};
