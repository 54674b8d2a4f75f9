#pragma once
// File dialogs for tests: one answers every save with a path, the other every open with a
// file; every other question is answered with nothing.
#include "foundation/filedialogs.h"

class SaveAsDialogs : public IFileDialogs
{
public:
    QString path;
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return path; }
    QString getExistingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
};

class ChosenFileDialogs : public IFileDialogs
{
public:
    QString file;
    QString getOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return file; }
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString getExistingDirectory(QWidget *, const QString &, const QString &) override { return {}; }
};
