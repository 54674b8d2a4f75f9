#pragma once
// With store membership on, a drug of the catalogue is received only once it is
// attached to the store; the receipt's drug look-up, which lists the store's drugs,
// then finds nothing for it. These routines find what the user was looking for among
// the catalogue's drugs that are not attached, so the screen can say so.
#include "foundation/lookupsql.h"

#include <QStringList>

// The drugs in use that the typed text finds, searched as the look-up searched
// (its input field, match direction and row limit), that have no stock row in the
// store: each as "name(code)", in the look-up's order. Throws DbError.
QStringList UnattachedDrugsMatching(const TQueryOption &lookup, const LookupSettings &settings, const QString &typed,
                                    int store);
// What the user is told about them.
QString UnattachedDrugsMessage(const QStringList &drugs);
