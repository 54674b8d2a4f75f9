#pragma once
// The catalogue list of a store as the catalogue screen shows and writes it: the
// list statement of a filter, the count beside it, the check of the rows before a save, the save of the cached rows
// with their insurance pharmacology and mapping, and the facts and statements of stopping, deleting and re-enabling a
// drug. None of them commits.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class YkQuery;

struct DrugListFilter {
    int store = 0;
    QString category; // codes taken as prefixes; empty takes all
    QString pharmacology;
    QString dosageForm;
    QString secondaryClass; // empty: no secondary class chosen
    bool stopped = false;
    bool byImportDate = false;
    QString from; // "YYYYMMDD"
    QString to;
    // The insurance mapping of one patient class and centre.
    int patientClass = 0;
    QString centre;
    QString insuredPattern = QStringLiteral("%");
    QString stopPattern = QStringLiteral("%");
    bool unmappedOnly = false;
};

// The list statement (lines; the last one orders) and its bound values.
void DrugListStatement(const DrugListFilter &filter, QStringList &sql, QVariantList &params);
// The number of drugs of the filter's classes, store and state.
qint64 CountDrugs(const DrugListFilter &filter);

struct DrugRowRules {
    bool purchasePriceRequired = true; // the wholesale price is not the shown price
    QString pictureFolder;             // pictures named by rows must exist there; empty: not checked
};
struct DrugRowProblem {
    int row = -1;
    QString field;
    QString message;
};
// The first row (in list order) that may not be saved, with the field to show.
std::optional<DrugRowProblem> CheckDrugRows(const YkQuery &list, const DrugRowRules &rules);

struct DrugSaveContext {
    bool mapping = false; // the insurance page is on: changed rows write their mapping too
    int patientClass = 0;
    QString centre;
    bool storeRows = false; // new drugs get their empty stock row (GiveDrugsTheirStoreRow)
};
// Writes every added and changed row with its insurance pharmacology and mapping, then
// takes the rows' new versions and forgets their edit states. A row changed meanwhile at
// another workstation stops the save with StateConflictError. Needs an open transaction.
void SaveDrugRows(YkQuery &list, const DrugSaveContext &context);

// Stopping and re-enabling.
// Stores holding stock of the drug (StockHeldCondition).
int CountStoresWithStock(qint64 key, bool tinyIsNone);
// The first store the drug still belongs to; empty when none.
QString StoreHoldingDrug(qint64 key);
// The pharmacies' stock of the drug in base units; 0 without a row.
double PharmacyStock(qint64 key);
int CountStoreRows(qint64 key);
// What keeps the drug from being deleted (stock, documents, ledger rows); empty when nothing.
QString DrugHeldBy(qint64 key);
void StopDrug(qint64 key);
void DeleteDrug(qint64 key);
// Clears the stop date; with storeRow also gives the drug's own store a stock row.
void ReenableDrug(qint64 key, bool storeRow);
// The pharmacies' rows of the drug leave the stock-take and are marked stopped.
void MarkPharmacyRowsStopped(qint64 key);
// Runs the catalogue synchronisation of the database.
void SynchroniseCatalogue();
