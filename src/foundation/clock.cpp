/*
 * Adds a program-wide offset in milliseconds to the local time, which comes from the system clock
 * or a replacement source.
 */
#include "foundation/clock.h"

namespace {
qint64 g_offset = 0;
std::function<QDateTime()> g_source;

QDateTime localNow()
{
    return g_source ? g_source() : QDateTime::currentDateTime();
}

} // namespace

QDateTime WorkstationNow()
{
    return localNow().addMSecs(g_offset);
}

void SetWorkstationClockTo(const QDateTime &now)
{
    // With 10:00:00 local and 10:00:05 given, the offset becomes 5000.
    g_offset = localNow().msecsTo(now);
}

void SetWorkstationClockOffset(qint64 msecs)
{
    g_offset = msecs;
}
qint64 WorkstationClockOffset()
{
    return g_offset;
}
void SetClockSource(std::function<QDateTime()> source)
{
    g_source = std::move(source);
}
