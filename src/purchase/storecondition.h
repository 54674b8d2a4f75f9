#pragma once
// Which stores' documents the purchasing lists show: the session's store, or on
// the sites that buy for several stores every drug store the user may work in.
#include <QString>
#include <QVariantList>

// " AND <alias>.YKBMBH …" with its values appended to params.
QString StoreCondition(const QString &alias, QVariantList &params);
