#pragma once
// Desktop tables written from a query's rows: dBASE (.dbf, code page 936) and
// Paradox (.db), their texts in GBK; and a reader of the Paradox tables written here.
#include <QList>
#include <QString>
#include <QVariant>

class YkQuery;

// Both throw std::runtime_error; an existing file of the name is replaced.
void WriteDbfTable(const QString &path, const YkQuery &query);
void WriteParadoxTable(const QString &path, const YkQuery &query);

struct ParadoxTable {
    struct Field {
        QString name;
        int type = 0; // 0x01 alpha, 0x02 date, 0x03 short, 0x04 long, 0x06 number, 0x09 logical, 0x14 time,
                      // 0x15 timestamp
        int size = 0;
    };
    QList<Field> fields;
    QList<QVariantList> rows;
    int codePage = 0;
    QString tableName;
};
// Reads a Paradox table (the field types above); throws std::runtime_error.
ParadoxTable ReadParadoxTable(const QString &path);

class YkGrid;

// Copies the query's rows into a table in the program folder: ".dbf" gives a dBASE table
// (code page 936, texts in GBK), ".db" or no extension a Paradox table. Reports in its own boxes.
void ExportToParadox(YkGrid *grid, const QString &tableName);
void ExportToParadox(YkQuery *query, const QString &tableName);
