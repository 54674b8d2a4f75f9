#pragma once
// A progress reporter for tests: records the steps of long work (its title, each step
// done, "写入" when it starts writing, "完" at the end) and cancels at a chosen step.
#include "foundation/progress.h"

#include <QStringList>

class ProgressRecorder : public IProgressReporter
{
public:
    int cancelAt = -1; // the step at which the user cancels; -1: never
    QStringList steps;

    ProgressRecorder() { SetProgressReporter(this); }
    ~ProgressRecorder() override { SetProgressReporter(nullptr); }
    ProgressRecorder(const ProgressRecorder &) = delete;
    ProgressRecorder &operator=(const ProgressRecorder &) = delete;

    void Begin(const QString &title, int) override { steps << title; }
    bool Step(int done, const QString &) override
    {
        steps << QString::number(done);
        return done == cancelAt;
    }
    void Writing() override { steps << QStringLiteral("写入"); }
    void End() override { steps << QStringLiteral("完"); }
};
