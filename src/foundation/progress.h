#pragma once
// Long work (imports, stock-take steps, exports, long prints) shows its progress with a busy
// cursor, keeps its window painted, and may be cancelled while nothing has been written yet.
// Tests replace the reporter to see the steps and to cancel.
#include <QString>

class IProgressReporter
{
public:
    virtual ~IProgressReporter() = default;
    // A piece of work of `total` steps starts; cancellable until Writing().
    virtual void Begin(const QString &title, int total) = 0;
    // The work has done `done` steps; true when the user asked to cancel.
    virtual bool Step(int done, const QString &text) = 0;
    // From here on the work writes: cancelling is no longer offered.
    virtual void Writing() = 0;
    virtual void End() = 0;
};

IProgressReporter &ProgressReporter();
// Installs a reporter (not owned); nullptr restores the program's own.
void SetProgressReporter(IProgressReporter *reporter);

// One piece of long work, ended when the scope ends, however it ends.
class ProgressScope
{
public:
    ProgressScope(const QString &title, int total);
    ~ProgressScope();
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    // Reports a step; true when the user cancelled (only before Writing()).
    bool Step(int done, const QString &text = QString());
    void Writing();
    bool Cancelled() const { return m_cancelled; }

private:
    bool m_writing = false;
    bool m_cancelled = false;
};
