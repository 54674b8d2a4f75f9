#pragma once
// The research pharmacies: the only departments that receive research requisitions,
// named by the system parameter YF_KYYFBMBH as a comma list of department numbers.
#include <QList>
#include <QString>

class SqlSession;

// The department numbers of the list; an entry that is no whole number names none.
QList<int> ResearchPharmacyList(const QString &list);
// The list as the research screens read it (any hospital's, any system's row).
QList<int> ResearchPharmacies(SqlSession &db);
// The numbers as one value to bind where a statement reads "= ANY(?::int[])".
QString IntArrayValue(const QList<int> &numbers);
