// The system parameters have one table of built-in defaults, the client's in
// foundation/params.h.  The database's defaults (db/services/param_defaults.sql)
// are generated from it; this test fails while the generated file is out of
// date, and writes it afresh when YK_WRITE_PARAM_DEFAULTS names the file
// (the build target param_defaults_sql does that).
#include "foundation/params.h"
#include "sourcetree.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

struct Default {
    QString name;
    QString value;
};

// Expands the client's parameter table with macros that append each entry to the list, strings
// first and then integers in the table's own order. #key turns the parameter's name into text. The
// SQL below is written in this order, so reordering the table also changes the generated file.
QList<Default> clientDefaults()
{
    QList<Default> all;
#define YK_LIST_S(key, def) all.append({QStringLiteral(#key), QStringLiteral(def)});
#define YK_LIST_I(key, def) all.append({QStringLiteral(#key), QString::number(def)});
    // The string table takes two macros; both are given the same one, so that its two kinds of
    // entry are listed alike.
    YK_PARAM_STRINGS(YK_LIST_S, YK_LIST_S)
    YK_PARAM_INTS(YK_LIST_I)
#undef YK_LIST_S
#undef YK_LIST_I
    return all;
}

// Makes an SQL literal by doubling each apostrophe: a'b becomes 'a''b'. The text is taken by value
// because replace changes it in place.
QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The result is compared with the file in the source tree character by character, so a change to
// the heading or the indentation also calls for generating it again. The CASE has no ELSE, so an
// unknown name gives NULL.
QString generatedSql()
{
    QString sql = QStringLiteral("-- Built-in defaults of the system parameters (XT_XTCS00), for the database's\n"
                                 "-- own reads of them through YK_PARAM.  Generated from the client's table in\n"
                                 "-- src/foundation/params.h by the build target param_defaults_sql: edit that\n"
                                 "-- table, not this file, so that client and database never differ.\n"
                                 "-- No settings of its own, so that it is planned into its callers: one with\n"
                                 "-- settings is parsed and planned again at every call from another function,\n"
                                 "-- which made every receipt line's trigger cost a quarter of a millisecond.\n"
                                 "CREATE OR REPLACE FUNCTION YK_PARAM_DEFAULT(p_name text) RETURNS text\n"
                                 "LANGUAGE sql IMMUTABLE\n"
                                 "AS $$\n"
                                 "    SELECT CASE p_name\n");
    // The two-argument arg fills both places in one pass, so a default that itself contains %1 is
    // not expanded.
    for (const Default &d : clientDefaults())
        sql += QStringLiteral("        WHEN %1 THEN %2\n").arg(quoted(d.name), quoted(d.value));
    sql += QStringLiteral("    END\n$$;\n");
    return sql;
}

// A file that cannot be opened reads as empty, which the comparison then reports as a difference.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestParamDefaults : public QObject
{
    Q_OBJECT
    const QString root = sourcePath();

private Q_SLOTS:
    void databaseDefaultsAreGeneratedFromTheClients()
    {
        const QByteArray target = qgetenv("YK_WRITE_PARAM_DEFAULTS");
        if (!target.isEmpty()) {
            // The file lives in this inner block, so it is flushed and closed before the
            // comparison below reads the tree's copy.
            QFile out(QString::fromLocal8Bit(target));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(generatedSql().toUtf8());
        }
        QVERIFY2(readText(root + QStringLiteral("/db/services/param_defaults.sql")) == generatedSql(),
                 "db/services/param_defaults.sql is out of date: cmake --build build --target param_defaults_sql");
    }

    // A parameter the database reads without a default of the client's would
    // read as NULL there and as the client's default on the screens.
    void everyParameterTheDatabaseReadsHasAClientDefault()
    {
        QSet<QString> known;
        for (const Default &d : clientDefaults())
            known.insert(d.name);
        // Matches a call with a literal name straight after the bracket and captures that name;
        // YK_PARAM_DEFAULT( does not match. Matches are gathered over all the SQL files, so one
        // run names every unknown parameter together with its file.
        const QRegularExpression read(QStringLiteral("YK_PARAM\\('([A-Z0-9_]+)'"));
        QStringList unknown;
        int reads = 0;
        const QDir services(root + QStringLiteral("/db/services"));
        for (const QString &file : services.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
            auto it = read.globalMatch(readText(services.filePath(file)));
            while (it.hasNext()) {
                const QString name = it.next().captured(1);
                ++reads;
                if (!known.contains(name))
                    unknown << file + QLatin1Char(':') + name;
            }
        }
        // With a wrong directory or a pattern that no longer matches, the list of unknown names
        // would be empty too and the test would pass without having looked at anything.
        QVERIFY(reads > 0);
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestParamDefaults)
#include "tst_paramdefaults.moc"
