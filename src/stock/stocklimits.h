#pragma once
// The stock limits a store keeps per drug (YK_YPKCXX): the check every row must pass
// before a save, and the save of the edited rows in one transaction.
#include <QString>
#include <QVariant>

class YkQuery;

// The limit a failing row's message points at.
enum class LimitField { None, Upper, Lower };

// The first failure of a row's limits with its message; None when the row passes.
LimitField CheckLimitRow(const QVariant &upper, const QVariant &lower, QString &message);

// The first row of the query that fails, from the first; -1 when every row passes.
int CheckLimitRows(const YkQuery &query, LimitField &field, QString &message);

// Writes every modified row of the query to its store row (keyed by the row's former
// YKBMBH and YPNM00) inside the caller's transaction; throws DbError.
void WriteLimitRows(YkQuery &query);

// The condition of the limits list for a value of its condition box ("0" to "3").
QString LimitCondition(const QString &value);
