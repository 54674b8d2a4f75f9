#pragma once
// The research store's receipt note: an ordinary note (receiptnote.h) whose head
// names the trial project and the observed disease kind, and whose lines are made
// from a range of medication numbers, one line per numbered package of a trial
// drug. Widget-free: the entry screen hands over what was typed and appends the
// lines returned; saving, loading, deleting and confirming run the receipt
// family's routines inside the caller's transaction, with the checks a numbered
// package needs (one package is received once and held once).
#include "foundation/medicationrange.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptnote.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class SqlSession;
class YkQuery;
struct ReceiptAmountRules;

// The lines the range appends: one per number and per row of VW_YK_KYRKMX for the disease
// kind, project and trial drug, each with the catalogue drug's values, the number text and
// its id in KY_YYBH00 (empty when the project has no such number; "999999999" for a line
// without numbers). Throws DbError.
QList<QVariantMap> RangeLines(const RangeEntry &e, const MedicationRange &range, const ReceiptAmountRules &rules,
                              SqlSession &db);
QList<QVariantMap> RangeLines(const RangeEntry &e, const MedicationRange &range, const ReceiptAmountRules &rules);

// The line query of a research note: the ordinary lines with the number id, its text and
// the disease kind name ("?" takes the number).
QStringList ResearchReceiptLinesSql();
// Fills the row just appended to the lines from one of RangeLines' lines.
void FillRangeLine(YkQuery &lines, int row, const QVariantMap &line);
// Appends RangeLines' lines to the lines, each filled as FillRangeLine fills it, without
// making them one by one first: the fields are looked up once for the range. Throws DbError.
void AppendRangeLines(YkQuery &lines, const RangeEntry &e, const MedicationRange &range,
                      const ReceiptAmountRules &rules, SqlSession &db);

// The project and disease kind a note's head names (null when it names none).
struct ResearchHeadKeys {
    QVariant project;
    QVariant disease;
};
ResearchHeadKeys ResearchReceiptKeys(const QString &number, SqlSession &db);

// A line whose number the project does not know (no id): the numbers, each followed by ",".
QString UnknownNumbersText(const YkQuery &lines);
inline QString UnknownNumbersRefusal(const QString &numbers)
{
    return QStringLiteral("以下用药编号(") + numbers + QStringLiteral(")没有对应不存在!请核对，作出调整！");
}

// Refuses, naming them, the numbers that stand on two lines of the note and those the store
// holds in stock (a numbered package is held once). The numbers are locked for the rest
// of the transaction first, so that a second workstation receiving the same package
// waits and then sees it. Throws StateConflictError with the user's message.
void CheckNumbersFree(const YkQuery &lines, int store, const QString &ownNumber, SqlSession &db);

// Saves a new note (drawing its number, "YKRKDH") or an edited one: head, then the cached
// line edits, after the number checks. Returns the note number. Inside the caller's
// transaction; nothing is kept unless it commits.
QString SaveResearchReceipt(ReceiptHead &head, YkQuery &lines, bool adding, SqlSession &db);
QString SaveResearchReceipt(ReceiptHead &head, YkQuery &lines, bool adding);

// Confirms a research note into stock and audits it at once (whatever the separate-audit
// parameter says), after refusing numbers that another note has taken into the store's
// stock meanwhile: of two workstations confirming the same package one posts and the
// other is refused. Inside the caller's transaction.
void ConfirmResearchReceipt(ReceiptConfirmation &c, SqlSession &db);
void ConfirmResearchReceipt(ReceiptConfirmation &c);

// The research receipt's print ("临床试验药物入库单", the note number, mode 1) plugs in here
// (the report-file print, installed with the receipt screens' routes);
// until a print is installed, printing a research receipt does nothing.
inline const QString ResearchReceiptTitle = QStringLiteral("临床试验药物入库单");
void SetResearchReceiptPrinter(std::function<void(const QString &title, const QString &number, int mode)> print);
void PrintResearchReceipt(const QString &number);
