#pragma once
// Documents that print only through a print template (lists of chosen documents,
// merged plans, the stock-take list), and the selected-patient texts that the
// insurance approval screens hand on to one another.
#include <QString>
#include <QStringList>

// Issue list of the chosen documents (print slot 12), previewed; period and department
// as the summary screen shows them.
void PrintIssueByTemplate(const QStringList &numbers, const QString &period, const QString &dept);
// Its variant for chosen transfers (slot 25): mode "0" previews, "1" prints at once.
void PrintIssueByTemplateAlt(const QStringList &numbers, const QString &period, const QString &dept,
                             const QString &mode);
// The chosen purchase plans' lines of one supplier in this store, one line per drug,
// unit and price (slot 14), previewed.
void PrintPurchasePlansMerged(const QStringList &numbers, int supplier);
// The stock-take list of a stock-take batch (slot 19).
void PrintStockTakeByTemplate(const QString &batch, bool direct);

// The issue-list print's list argument: document numbers quoted and separated by commas
// ("'A1','A2',"), as the list screens collect them.
QStringList QuotedNumberList(const QString &list);

// The sixteen texts of the selected patient (patient id, name, sex, fee class name, age,
// telephone, outpatient record, inpatient number, admission date and time, stay id, kind,
// fee class code, insurance centre class, insurance patient class, insurance name).
void SetSelectedPatient(const QStringList &texts);
void ClearSelectedPatient();
// Slot 1 to 16; empty outside them.
QString SelectedPatient(int slot);
