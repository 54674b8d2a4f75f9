#pragma once
// What the stock queries write: a pharmacy's stock limits, the parameter row a ledger
// report reads its period from, and the store's monthly ledger adjustments and
// carry-forward withdrawals. Each runs inside the caller's transaction.
#include "foundation/db.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// The pharmacies' upper and lower stock limits of a drug (NULL clears one).
void WritePharmacyLimits(int drug, const QVariant &upper, const QVariant &lower, SqlSession &db = His());

// The period a ledger report's views read (XT_GYBBCS, report "YK_JCCYB"). The row is
// locked for the caller's transaction first, so that a refresh on another workstation
// waits until this one has read its own figures.
struct LedgerReportPeriod {
    QString startDate, startTime, endDate, endTime;
    QString tender;
};
void WriteLedgerReportPeriod(int store, const LedgerReportPeriod &period, SqlSession &db = His());

// The month's adjustment row (item 55) of the store's monthly ledger: its name and the
// purchase and retail amounts of the four classes (XY, CY, ZY, YX; purchase before
// retail, as typed), then the month's balance check.
void WriteMonthlyAdjustment(int store, const QString &month, const QVariant &name, const QVariantList &amounts,
                            SqlSession &db = His());
// Withdraws the store's last carry-forward: of a month, or of a moment ("YYYYMMDDHH24:MI:SS").
void CancelMonthCarryForward(int store, const QString &month, SqlSession &db = His());
void CancelMomentCarryForward(int store, const QString &moment, SqlSession &db = His());
