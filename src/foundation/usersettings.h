#pragma once
// The writes of an employee's own settings (XT_YHCS00: employee, name, value, remark),
// inside the caller's transaction.
#include "foundation/db.h"

#include <QString>

// Stores a setting: the employee's old row of that name goes, the new one is written.
void StoreUserSetting(int employee, const QString &name, const QString &value, const QString &remark,
                      SqlSession &db = His());
// Changes the value of a setting the employee has; writes nothing when there is none.
void ChangeUserSetting(int employee, const QString &name, const QString &value, SqlSession &db = His());
