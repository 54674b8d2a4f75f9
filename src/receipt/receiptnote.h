#pragma once
// The receipt note as the entry screen writes it: head YK_YPRKD0, one line of
// YK_YPRKMX per stock batch. Widget-free, so that every screen that loads,
// saves or deletes a note (entry, return to store, arrival conversion) runs
// the same statements. None of the routines commits: the caller owns the
// transaction (DbTransaction) and ends it. They run on the main connection
// unless another workstation's connection is given.
#include "foundation/transaction.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSqlQuery;
class YkQuery;

inline const QString ReceiptNumberKey = QStringLiteral("YKRKDH");
// The type whose lines carry amounts only (no retail price, no batch stock).
inline const QString OffsetReceiptType = QStringLiteral("10");
// The store box's entry for a temporary note, and the remark that marks one.
inline const QString TemporaryStoreValue = QStringLiteral("99999");
inline const QString TemporaryNoteRemark = QStringLiteral("临时入库单");

inline const QString NoteMissingText = QStringLiteral("该入库单不存在！");
inline const QString NoteConfirmedEditText = QStringLiteral("该入库单已经确认过，无法修改");
inline const QString NoteConfirmedDeleteText = QStringLiteral("该入库单已经确认过，无法删除");

// A save or delete found the note gone or no longer entered (another workstation
// confirmed or deleted it meanwhile). The message is the one the user sees.
using NoteStateError = StateConflictError;

// The head columns the entry screen writes.
struct ReceiptHead {
    QString number;      // RKDH00
    int store = 0;       // YKBMBH
    int operatorId = 0;  // CZYBH0
    QString buyer;       // CGYBH0; empty for none
    QVariant supplier;   // GHDWNM
    QString type;        // RKLXBH
    QString settlement;  // FKFSBH
    double discount = 0; // ZKJE00
    QString drugClass;   // LBBH00
    QString remark;      // BZ0000
    QString acceptor;    // YSRY00; empty for none
    QVariant project;    // XMID00 of a research note; null for none
    QVariant disease;    // GCBZID of a research note; null for none
    // An edit stamps the note with the moment of the edit; a research note keeps the
    // receipt date it was entered with.
    bool keepsReceiptDate = false;
    // An edit writes the buyer chosen; a research note, which names none of its own
    // choosing, keeps the buyer it was stored with.
    bool keepsBuyer = false;
};

// Which entered notes the head query finds: the current store's, or (site "13")
// those of every drug store the user may work in.
struct ReceiptStoreScope {
    bool userStores = false;
    int store = 0;
    QString badgeNo; // the login name, for the user's stores
};

// The head of an entered note of an offered type within the scope; "?" takes the number first.
QStringList ReceiptHeadSql(const ReceiptStoreScope &scope, QVariantList &params, const QString &number);
// Which of a note's lines the lines query reads, and how.
struct ReceiptLinesView {
    // Only the ordinary lines (CXBZ00 "Z"), as the reversal offers them.
    bool ordinaryOnly = false;
    // The reversal's figures: with YK_RKCXZDTJSY "Y" the copy price YGJDJ0 and its amount
    // stand for FPGJDJ and GJJE00; PCKCSL is the batch stock in line units.
    bool reversalFigures = false;
    // A research note's lines: the medication number id BHID00, its text BH0000 and as
    // shown (YYBH00), and the disease kind name GCBZMC.
    bool researchNumbers = false;
};
// The note's lines ("?" takes the number) with every line column a receipt screen shows
// or writes, and the drug's class, code and catalogue remark; the last line orders them.
QStringList ReceiptLinesSql(const ReceiptLinesView &view = {});

// Inserts the head of a new note (head.number drawn already). Entry date and time from the database clock.
void InsertReceiptHead(const ReceiptHead &head, SqlSession &db = His());
// Inserts the head of a new note under a number drawn from the counter `numberKey` by the
// same statement, and sets head.number to it.
void InsertNumberedReceiptHead(ReceiptHead &head, const QString &numberKey, SqlSession &db = His());
// InsertNumberedReceiptHead's statement, for a caller that sends it with others, and the
// number its answer gives.
SqlStatement NumberedReceiptHeadInsert(const ReceiptHead &head, const QString &numberKey);
QString InsertedReceiptNumber(QSqlQuery &answer);

// The purchase unit prices of the new lines that leave them empty, looked up ahead of
// ApplyReceiptLineUpdates, so that the look-up can travel with other statements of the
// saving transaction. The lines' new rows must stay as they are until they are written.
class NewLinePriceLookup
{
public:
    explicit NewLinePriceLookup(const YkQuery &lines);
    // The look-up; none when no new line needs a price.
    std::optional<SqlStatement> statement() const;
    // Takes the look-up's answer.
    void take(QSqlQuery &answer);
    // The price of each row (invalid for a row that keeps its own or gets none).
    const QVariantList &prices() const { return m_prices; }

private:
    QHash<QByteArray, QList<int>> m_rowsOf;
    QList<QByteArray> m_keys;
    QString m_pairs;
    int m_rowCount = 0;
    QVariantList m_prices;
};
// The new lines' COPY text, written before the note's number and their looked-up prices
// are known (while the server draws and looks them up), and finished with them.
class NewLinesCopy
{
public:
    explicit NewLinesCopy(const YkQuery &lines);
    // The columns in the text's order: the number and the purchase price last.
    const QStringList &columns() const { return m_columns; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // The text of the new lines under the number, each with its looked-up price (its own
    // where none was looked up).
    QByteArray finish(const QString &number, const QVariantList &prices) const;

private:
    QStringList m_columns;
    QByteArray m_body;    // each new line's other values, a line of text each
    QList<int> m_rows;    // the grid row of each new line
    QVariantList m_own;   // each new line's own purchase price
    bool m_price = false; // whether the purchase price is written
};
// Locks an entered note's head for the rest of the transaction; NoteStateError when it is
// gone or no longer entered (refusing with the given text).
void LockEnteredReceipt(const QString &number, const QString &confirmedText, SqlSession &db = His());
// Updates the head of a stored note (locked first); store, class and remark stay.
void UpdateReceiptHead(const ReceiptHead &head, SqlSession &db = His());
// Writes the cached line edits: new lines keyed from SQ_YK_YPRKMX_YPRKPC, changed and
// deleted lines addressed by their batch key. Every line gets the note number. Lines
// read with the research columns write BHID00, BH0000 and GCBZMC too.
// With prices given (looked up already, in the same transaction), no look-up is made.
// With the new lines' text written already (from the lines as they stand), it is finished.
void ApplyReceiptLineUpdates(YkQuery &lines, const QString &number, SqlSession &db = His(),
                             const NewLinePriceLookup *prices = nullptr, const NewLinesCopy *written = nullptr);
// Deletes a whole entered note (locked first; refused with the given text once confirmed).
void DeleteReceiptNote(const QString &number, const QString &confirmedText = NoteConfirmedDeleteText,
                       SqlSession &db = His());
// Lines of an offsetting note keep no retail price and no batch stock.
void ClearOffsetLinePrices(const QString &number, SqlSession &db = His());
// Reverses the chosen batches (keys separated by "*") of a receipt note in the caller's
// transaction, the employee as the one who reversed them; the reversal note's number.
QString ReverseReceiptBatches(const QString &number, const QString &batches, const QVariant &employee,
                              SqlSession &db = His());
