#pragma once
// A look-up edit's chosen row read by field name, so that a screen does not
// depend on where a field stands in the look-up's field list.
#include "foundation/inputeditbde.h"

#include <QString>

// The chosen row's value of the field; empty when the look-up has no such field or no choice.
inline QString LookupValue(const TInputEditBDE *edit, const QString &field)
{
    const QStringList &list = edit->QueryOption().FieldList;
    for (qsizetype i = 0; i < list.size(); i += 4)
        if (list.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return edit->SelectedValues.value(i / 4);
    return QString();
}

// The field's position in the look-up's field list (its title, width and shown flag follow it); -1 when none.
inline qsizetype LookupFieldIndex(const TInputEditBDE *edit, const QString &field)
{
    const QStringList &list = edit->QueryOption().FieldList;
    for (qsizetype i = 0; i < list.size(); i += 4)
        if (list.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
