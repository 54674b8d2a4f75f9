#pragma once
// The writes of a one-table code dictionary: every row deleted, added or changed in
// its grid. Widget-free; inside the caller's transaction. The table and column names
// come from the program's own dictionary members, never from the user.
#include <QString>
#include <QStringList>

class SqlSession;
class YkQuery;

struct DictionaryTable {
    QString table;
    QStringList keys;      // the key columns; the grid keeps each one's stored value under "OLD_" + key
    QString keyExpression; // SQL of the first key of a new row; empty: the row gives it
    QStringList written;   // the columns written; empty: every column read
};

void SaveDictionaryEdits(const YkQuery &rows, const DictionaryTable &table, SqlSession &db);
