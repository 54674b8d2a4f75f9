#pragma once
// A database of its own for one test binary, copied from the template that
// scripts/test builds, and a program folder with the files the program reads.
#include "foundation/credentials.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

struct pg_conn;
struct pg_result;

// Fixed credential secrets for tests (the known answers are computed with them).
CredentialSecrets TestSecrets();

class TestDb
{
public:
    // demo: copy the template that holds the demo hospital.
    explicit TestDb(bool demo = false);
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    const QString &name() const { return m_name; }
    // The Login.INI SERVERNAME of this database.
    QString serverName() const;
    static QString mainRole();
    static QString mainPassword();
    static QString bootRole();
    static QString bootPassword();
    // Closes and forgets every Qt connection of the test, so that its database can be dropped.
    static void closeConnections();

    // Superuser statements on this database (setting up fixtures); fails the test on error.
    void admin(const QString &sql, const QVariantList &params = {});
    QVariant adminValue(const QString &sql, const QVariantList &params = {});
    // Every quantity or value of a batch or store row that differs from the sums of its
    // ledger rows (YK_CHECK_STOCK_LEDGER), one "store/drug/batch figure: stock <> ledger"
    // per entry; empty when the books agree.
    QString stockLedgerDifferences();

    // A program folder with Credential.INI, Login.INI and FirstLogin.INI for this database,
    // and the encoded main account in XT_DBMS00. Sets the program folder and the secrets.
    QString prepareProgramFolder();
    // Creates frmDB (when missing) and opens HIS_DB as the main account, bypassing the login.
    void connectMain();
    // Another workstation: a separate connection as the main account.
    QSqlDatabase openWorkstation(const QString &connectionName);

private:
    pg_result *run(const QString &sql, const QVariantList &params);

    QString m_name;
    pg_conn *m_admin = nullptr; // superuser on this database
    QTemporaryDir m_folder;
};
