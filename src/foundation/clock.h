#pragma once
// The workstation clock. The program keeps an offset to the database clock
// instead of setting the system clock; tests fix the time.
#include <QDateTime>
#include <functional>

QDateTime WorkstationNow();
void SetWorkstationClockOffset(qint64 msecs);
// Keeps the offset that makes the workstation clock read the given time now.
void SetWorkstationClockTo(const QDateTime &now);
qint64 WorkstationClockOffset();
// Tests replace the source of the local time; an empty function restores the system clock.
void SetClockSource(std::function<QDateTime()> source);
