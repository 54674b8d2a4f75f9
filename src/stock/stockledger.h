#pragma once
// The store's stock ledger (YK_YPMXZ0) as its ledger screen reads it: the window of
// dates and times, one drug's ledger page, the rows of every drug of a filter closed
// by one summary row per drug, and the rows written into the ledger spreadsheet.
#include "stock/drugfilter.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

struct LedgerWindow {
    QString startDate, startTime, endDate, endTime; // "YYYYMMDD" and "HH:MM:SS"
    // An end date before the start date swaps the two dates; the times stay.
    void Normalise();
    QString st1() const { return startDate + startTime; }
    QString st2() const { return endDate + endTime; }
};

// A statement and its ORDER BY apart, so that a grid's sort marks can replace the order.
struct LedgerStatement {
    QString sql;
    QString order;
    QVariantList params;
    QString text() const { return sql + order; }
};

// One drug's ledger rows in the window (with the opening rows when showOpening).
LedgerStatement SingleDrugLedger(int store, int drug, const LedgerWindow &window, bool showOpening);
// The drug's last row at or before the window's end, shown when the window has none.
LedgerStatement LastDrugBalance(int store, int drug, const LedgerWindow &window, bool showOpening);

// The rows of every drug of the filter in the window, all values as text, each drug's
// rows followed by its summary row (JB0000 "2"). drug -1: every drug; status "0" in
// use, "1" stopped, "-1" all. The statement reads the opening-row switch itself.
LedgerStatement AllDrugLedger(int store, int drug, const LedgerWindow &window, const DrugFilter &filter,
                              const QString &status);

// The rows of the ledger spreadsheet: the store's rows in the window of the filter's
// drugs in use, in the sheet's 25 columns.
LedgerStatement LedgerSheetRows(int store, const LedgerWindow &window, const DrugFilter &filter);
// The sheet's column captions, in order (the second and third heading rows).
QStringList LedgerSheetColumns();
