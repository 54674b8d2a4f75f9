#pragma once
// Values the main window's session start sets for every screen.
#include <QString>
#include <QStringList>

// Name of the drug class "3" (herbs), read at every session start.
inline QString HerbCategoryName;

// Splits a ";" list into count slots, each field trimmed; slots without a (non-empty) field are "N".
// Fields beyond the last slot are ignored.
QStringList FlagSlots(const QString &value, int count);
