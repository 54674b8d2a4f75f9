#pragma once
// Opening a detail ledger for one counterpart from another screen (the statistics'
// drill-down), without that screen knowing the ledger's class.
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

class QWidget;

struct LedgerDrillDown {
    QString itemText;     // the counterpart's text in the statistic
    QVariant counterpart; // its number
    QDate start;
    QDate end;
    QTime startTime;
    QTime endTime;
    bool byAudit = false;
};

// A new receipt (or issue) detail ledger, shown, filled and refreshed for the counterpart.
QWidget *OpenReceiptLedger(const LedgerDrillDown &drill);
QWidget *OpenIssueLedger(const LedgerDrillDown &drill);
