#pragma once
// A query's column as the grid shows it: every row's value of FIELD, trimmed.
#include "foundation/ykquery.h"

#include <QStringList>

inline QStringList QueryColumn(const YkQuery *q, const QString &field)
{
    QStringList values;
    for (int row = 0; row < q->RecordCount(); ++row)
        values << q->Value(row, field).toString().trimmed();
    return values;
}
