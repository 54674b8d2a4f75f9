#pragma once
// The writes of arrival notes, shared by the screens that make, confirm and convert
// them. Widget-free: every routine runs inside the caller's open transaction and
// leaves committing or undoing it to the caller. Every path that changes a note
// locks its lines first (in key order), then the purchase order rows it touches,
// and changes a line only from the state it expects, so two workstations cannot
// confirm one note twice, change a note confirmed meanwhile, or convert it twice.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

class SqlSession;
class YkQuery;

inline const QString RejectedAboveArrivedText = QStringLiteral("退回数量不能大于到货数量，请修改!");
inline const QString ArrivalConfirmedNoDeleteText = QStringLiteral("当前单句已确认，无发删除!");
inline const QString ArrivalConfirmedNoChangeText = QStringLiteral("当前到货单已确认,不能修改!");
inline const QString ArrivalConfirmedTwiceText = QStringLiteral("当前到货单已确认,不能重复确认!");
inline const QString ArrivalMissingText = QStringLiteral("当前到货单不存在!");

// The 28 columns the generation screen stores of a typed line, in statement order.
const QStringList &ArrivalLineColumns();

// Saves the generation screen's cached lines of one order as the note: every line
// gets the note number and the database's date and time; new lines are inserted,
// the others updated and the deleted ones removed, each only while still entered.
// A line confirmed or removed meanwhile throws StateConflictError.
void SaveArrivalLines(YkQuery &lines, qint64 note, SqlSession &db);

// What the confirmation screen holds of one line: the quantities and remark typed.
struct ArrivalConfirmLine {
    qint64 key = 0;    // DHDLSH
    QVariant arrived;  // DHSL00
    QVariant rejected; // THSL00; empty counts as 0
    QVariant remark;   // DHBZ00
};

// The first line whose rejected quantity exceeds its arrived one; -1 when none does.
int FirstOverRejected(const QList<ArrivalConfirmLine> &lines);

// Confirms an entered note: the typed quantities stored, each purchase order row's
// received and outstanding quantities moved on by what was kept, the lines in state
// "1" with the confirmer and the database's stamps. Throws DbError with
// RejectedAboveArrivedText, and StateConflictError when the note is gone or was
// confirmed meanwhile.
void ConfirmArrival(qint64 note, const QList<ArrivalConfirmLine> &lines, int employee, SqlSession &db);

// Deletes an entered note; StateConflictError with ArrivalConfirmedNoDeleteText when
// it was confirmed meanwhile.
void DeleteArrival(qint64 note, SqlSession &db);

// The conversion of a confirmed note into a receipt note, made by the database.
struct ArrivalConversion {
    QString receiptNumber; // P_RKDH00, trimmed
    QString message;       // P_MESSAGE, trimmed: the receipt numbers, "0" when none was made
};
// Refuses the conversion (DbError naming the note, the drug and the rule's text) when
// the receipt rule installed below refuses one of the lines it would write.
ArrivalConversion ConvertArrival(int store, qint64 note, qint64 order, int employee, int supplier, SqlSession &db);

// What a receipt line must hold, as the receipt entry checks it: given the lines a
// conversion would write (by receipt field name), the first refused and why. The
// program installs the receipt entry's own rule; without one nothing is checked.
struct ConvertedLineFault {
    int row = -1;
    QString text;
};
using ConvertedLineRule = std::function<std::optional<ConvertedLineFault>(const QList<QVariantMap> &lines)>;
void SetConvertedLineRule(ConvertedLineRule rule);
