#pragma once
// The writes of a one-table code dictionary: every row deleted, added or changed in
// its grid. Widget-free; inside the caller's transaction. The table and column names
// come from the program's own dictionary members, never from the user.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class SqlSession;
class YkQuery;

// Where drugs point at a dictionary's rows: the table and its columns that hold the
// dictionary's keys, in the order of the keys.
struct DictionaryUse {
    QString table;
    QStringList columns;
};

struct DictionaryTable {
    QString table;
    QStringList keys;      // the key columns; the grid keeps each one's stored value under "OLD_" + key
    QString keyExpression; // SQL of the first key of a new row; empty: the row gives it
    QStringList written;   // the columns written; empty: every column read
    QString codeField;     // the code a message names
    DictionaryUse usedBy;  // empty table: no drug points at the rows
};

// A new row's key, read back from the database: the row (as the grid counts it) and its value.
using GeneratedKeys = QList<QPair<int, QVariant>>;

// Throws DbError with the server's words, and StateConflictError (in the user's words)
// when a changed row is no longer there as it was read, or when a code still used by
// drugs would be deleted or changed. Returns the keys the database gave new rows.
GeneratedKeys SaveDictionaryEdits(const YkQuery &rows, const DictionaryTable &table, SqlSession &db);
