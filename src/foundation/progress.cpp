/*
 * Shows the progress of long work and passes on the user's wish to cancel it. A ProgressScope
 * calls Begin when constructed and End when destroyed, and sends its steps to whichever reporter
 * is installed at that moment. The reporter should therefore change only between scopes, or Begin
 * and End would reach different objects.
 */
#include "foundation/progress.h"

#include "foundation/screenhost.h"

#include <QApplication>
#include <QProgressDialog>
#include <memory>

namespace {

// The program's own: a busy cursor at once, a progress window with 取消 once the work has
// taken more than half a second, and the windows repainted at every step.
class WidgetProgress : public IProgressReporter
{
public:
    void Begin(const QString &title, int total) override
    {
        // Override cursors are stacked, so each Begin needs exactly one End to restore the cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A total of 0 or less gives the range 0 to 0, which Qt shows as a busy bar without a
        // percentage.
        m_dialog = std::make_unique<QProgressDialog>(title, QStringLiteral("取消"), 0, qMax(total, 0), HostWindow());
        m_dialog->setObjectName(QStringLiteral("ProgressDialog"));
        m_dialog->setWindowTitle(title);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(500);
        // Otherwise reaching the maximum would reset and hide the window before End.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setValue(0);
        QCoreApplication::processEvents();
    }
    bool Step(int done, const QString &text) override
    {
        if (!m_dialog)
            return false;
        if (!text.isEmpty())
            m_dialog->setLabelText(text);
        // A count beyond the total stays at the full bar: 12 of 10 is shown as 10.
        m_dialog->setValue(qMin(done, m_dialog->maximum()));
        // Delivers a waiting click on the cancel button, so the answer below includes it.
        QCoreApplication::processEvents();
        return m_dialog->wasCanceled();
    }
    void Writing() override
    {
        if (m_dialog)
            m_dialog->setCancelButton(nullptr);
        QCoreApplication::processEvents();
    }
    void End() override
    {
        m_dialog.reset();
        QApplication::restoreOverrideCursor();
    }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

WidgetProgress g_widgetProgress;
IProgressReporter *g_reporter = nullptr;

} // namespace

IProgressReporter &ProgressReporter()
{
    return g_reporter ? *g_reporter : g_widgetProgress;
}

void SetProgressReporter(IProgressReporter *reporter)
{
    g_reporter = reporter;
}

ProgressScope::ProgressScope(const QString &title, int total)
{
    ProgressReporter().Begin(title, total);
}

ProgressScope::~ProgressScope()
{
    ProgressReporter().End();
}

bool ProgressScope::Step(int done, const QString &text)
{
    const bool asked = ProgressReporter().Step(done, text);
    // A cancellation, once accepted, is reported by every later Step. A request first seen after
    // Writing is dropped, because the work must then run to its end.
    if (asked && !m_writing)
        m_cancelled = true;
    return m_cancelled;
}

void ProgressScope::Writing()
{
    m_writing = true;
    ProgressReporter().Writing();
}
