#pragma once
// A look-up edit given the row of its view the way the look-up hands one over when a
// person picks it: the edit's fields in look-up order, the first one as its text.
#include "foundation/db.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QVariantList>

inline void HandOverLookupRow(TInputEditBDE *edit, const QString &where, const QVariantList &params)
{
    const QStringList &f = edit->QueryOption().FieldList;
    QStringList fields;
    for (qsizetype i = 0; i < f.size(); i += 4)
        fields << f.at(i);
    QSqlQuery q = His().exec(QStringLiteral("SELECT ") + fields.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                                 edit->QueryOption().TableName + QStringLiteral(" WHERE ") + where,
                             params);
    QVERIFY2(q.next(), qPrintable(where));
    QStringList values;
    for (int i = 0; i < fields.size(); ++i)
        values << LookupValueText(q.value(i)).trimmed();
    edit->setText(values.first());
    edit->SelectedValues = values;
}
