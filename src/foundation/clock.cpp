#include "foundation/clock.h"

namespace {
qint64 g_offset = 0;
std::function<QDateTime()> g_source;
} // namespace

QDateTime WorkstationNow()
{
    const QDateTime base = g_source ? g_source() : QDateTime::currentDateTime();
    return base.addMSecs(g_offset);
}

void SetWorkstationClockOffset(qint64 msecs) { g_offset = msecs; }
qint64 WorkstationClockOffset() { return g_offset; }
void SetClockSource(std::function<QDateTime()> source) { g_source = std::move(source); }
