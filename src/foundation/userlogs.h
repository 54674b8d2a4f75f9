#pragma once
// The rows the program logs for its user, inside the caller's transaction: an error
// report sent from the error message, and a system message the user has read.
#include "foundation/db.h"

#include <QString>
#include <QVariant>

// An error report (XT_ERROR0) of the employee on the computer, in the system.
void LogErrorReport(int employee, const QString &employeeName, const QString &computer, const QString &system,
                    const QString &message, SqlSession &db = His());
// The employee of the department has read the message (its XH0000) of the system, now.
void LogMessageRead(const QVariant &message, const QString &system, int department, int employee,
                    SqlSession &db = His());
