#pragma once
// The store's accounting ledger by class: the drug list with balances, one drug's
// ledger page with its purchase, retail and difference figures, and the opening rows
// ("期初：") written into the ledger from chosen stock-takes.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class SqlSession;

struct AccountingStatement {
    QStringList lines; // the last line is the ORDER BY clause
    QVariantList params;
};

// The node chosen in the pharmacology tree: a pharmacology class (its drug class character
// and its code), with a secondary class whose drugs and those of the classes below it are
// meant; or the drugs without a pharmacology class; nothing: every drug.
struct PharmacologyChoice {
    QString classChar; // LBBH00 of the pharmacology class
    QString code;      // YLBH00
    QString secondary; // CJYLBH
    bool withoutClass = false;
};

// The drugs of a class, pharmacology class and dosage form (empty codes: all) of the
// store; status "1" in use, "2" stopped, anything else all.
AccountingStatement AccountingDrugList(int store, const QString &category, const PharmacologyChoice &pharmacology,
                                       const QString &form, const QString &status);
// One drug's audited and carried rows of the period (dates "YYYYMMDD"), in the ledger's order.
AccountingStatement AccountingLedgerPage(int store, int drug, const QString &start, const QString &end);
// The same for several drugs at once, drug by drug.
AccountingStatement AccountingLedgerPages(int store, const QList<int> &drugs, const QString &start, const QString &end);
// Those of the drugs (in their order) that have audited rows in the period.
QList<int> DrugsWithAuditedRows(int store, const QList<int> &drugs, const QString &start, const QString &end,
                                SqlSession &session);

// The stock-take numbers of a typed list "101,102,103"; nothing when the list holds
// anything but numbers between commas.
std::optional<QList<qint64>> StockTakeNumbers(const QString &text);
inline const QString OpeningSummary = QStringLiteral("期初：");
bool HasOpeningRows(int store, SqlSession &session);
// Replaces the store's opening rows by one per line of the listed stock-takes, inside the
// caller's transaction.
void WriteOpeningRows(int store, const QList<qint64> &takes, SqlSession &session);
