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

// A period and a receipt or issue type to open the statistics with (the monthly report's
// drill-down); an empty type is the list's entry for every type.
struct StatisticsDrillDown {
    QDate start;
    QDate end;
    QTime startTime;
    QTime endTime;
    QString typeCode;
    bool keepsBasis = false; // the statistics keep their own date basis instead of the audit date
};

// A new receipt (or issue) statistics screen, shown and refreshed for the period and type,
// counted on the audit date unless the drill-down keeps the screen's own basis.
QWidget *OpenReceiptStatistics(const StatisticsDrillDown &drill);
QWidget *OpenIssueStatistics(const StatisticsDrillDown &drill);

// A new receipt (or issue) detail ledger, shown, filled and refreshed for the counterpart.
QWidget *OpenReceiptLedger(const LedgerDrillDown &drill);
QWidget *OpenIssueLedger(const LedgerDrillDown &drill);
