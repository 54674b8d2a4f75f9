#pragma once
// A range of medication numbers as the research entry screens take it: the boxes of
// the head (disease kind, trial drug, first and last number, quantity) checked in the
// screens' order, the range they name, the ids of its numbers, and the checks a
// document's numbered lines share (a number twice, the numbers locked while a
// document that names them is saved). Widget-free; the receipt and the requisition
// of the research store both build their lines from it.
#include "foundation/medicationnumber.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class SqlSession;
class YkQuery;

// The number id of a line entered without any medication number.
inline const QString NoMedicationNumberId = MedicationNumberNoneText;
// The most numbers one range appends; a longer range is refused before any line is made.
inline constexpr qint64 MaxRangeNumbers = 10000;
// The widest number text a line keeps (BH0000 of the document lines).
inline constexpr int MaxNumberWidth = 10;

// What the range entry reads from the head boxes.
struct RangeEntry {
    int project = 0;     // the screen's current project
    int disease = 0;     // the current disease kind (GCBZID)
    QString diseaseText; // the disease kind box's caption; empty for the blank item
    bool drugChosen = false;
    QVariant trialDrug;                // YPID00 of the trial drug box ("0" for its blank item)
    QString first;                     // EdtBH01
    QString last;                      // EdtBH02
    QString quantity;                  // EdtSL00
    QString batch;                     // EdtPH00
    QString receiptDate;               // "YYYYMMDD", JHRQ00 of new receipt lines
    bool needsBatch = true;            // the receipt asks for a batch; the requisition has none
    bool reversedGivesNothing = false; // a last number below the first makes no line, unsaid
};

// The box a refused range entry sends the user back to.
enum class RangeField { None, Disease, TrialDrug, FirstNumber, Quantity, Batch };

// What the checks of a range entry decided.
struct RangeVerdict {
    enum Kind { Go, Ask, Refuse, Nothing } kind = Go;
    QString text; // the warning, or the question to ask first
    RangeField focus = RangeField::None;
};

// Whether the trial drug's packages must carry numbers (KY_SYYP00.YPLX00 "0").
bool TrialDrugNeedsNumbers(const QVariant &trialDrug, SqlSession &db);
bool TrialDrugNeedsNumbers(const QVariant &trialDrug);

// The checks of the boxes, in the screens' order: disease kind, trial drug, numbers,
// quantity, batch (where asked for), then the question for a range without numbers.
RangeVerdict CheckRangeEntry(const RangeEntry &e, bool numbersRequired);

// A typed range: every integer from `from` to `to`, each written `width` digits wide.
struct MedicationRange {
    bool numbered = false; // false: one line without a number
    qint64 from = 1;
    qint64 to = 1;
    int width = 0;
    qint64 count() const { return to - from + 1; }
    QString text(qint64 n) const;
};
// The range the boxes name, or a refusal (digits only, the end not before the start, the
// end no wider than the start as typed, at most MaxRangeNumbers numbers).
MedicationRange ParseMedicationRange(const QString &first, const QString &last, QString &refusal);

// The id of every number of the range the project and disease kind know, by number text
// (the first row found names a number). Throws DbError.
QHash<QString, QString> MedicationRangeIds(int project, int disease, const MedicationRange &range, SqlSession &db);

// The id the line of number text `text` carries: its id among `ids`, null when the project
// has no such number, "999999999" on the line of a range without numbers.
QVariant RangeLineId(const MedicationRange &range, const QHash<QString, QString> &ids, const QString &text);

// The lines whose number has no id: their number texts (field textField), each followed by ",".
QString NumbersWithoutId(const YkQuery &lines, const QString &textField);

// The numbered lines of a document: id -> the number text the line shows, in line order.
struct NumberedLines {
    QList<qlonglong> ids;            // distinct, in the order first met
    QHash<qlonglong, QString> texts; // the number each id is shown as
    QStringList twice;               // numbers on more than one line
};
NumberedLines NumberedLinesOf(const YkQuery &lines, const QString &textField);
// A list of whole numbers (ids, department numbers) as one array parameter ("{1,2,3}").
QString MedicationIdArray(const QList<qlonglong> &ids);
// Locks the number rows in key order, so that two workstations taking the same packages
// queue instead of deadlocking. Inside the caller's transaction.
void LockMedicationNumbers(QList<qlonglong> ids, SqlSession &db);
// "以下用药编号重复输入:…,请核对！" for numbers that stand on two lines; empty when none do.
QString NumbersTwiceText(const NumberedLines &n);
// The ids among `ids` that a posted receipt of the store still holds in stock, leaving out
// the receipt exceptReceipt (empty for none).
QSet<qlonglong> MedicationNumbersInStock(const QList<qlonglong> &ids, int store, const QString &exceptReceipt,
                                         SqlSession &db);
