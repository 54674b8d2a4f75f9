#pragma once
// The save checks of a receipt note, on the note's values alone: the first fault
// found, in the order the checks run, with the line and column the screen selects
// and the message it shows. What only the database knows (the purchase plans) is
// asked through callbacks, so the checks run without a screen or a database.
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <utility>

class QSqlQuery;
class YkQuery;

// A refusal: the line (from 0) and column to select, or row -1 for the head and for
// the note as a whole; the head's supplier is field "GHDWNM", its tax number "SWDJH0".
struct ReceiptFault {
    int row = -1;
    QString field;
    QString text;
    bool isFault() const { return !text.isEmpty(); }
};

// What the screen holds of the note.
struct ReceiptNoteToCheck {
    QString supplierText;        // the supplier look-up's text
    bool supplierChosen = false; // a supplier picked in the look-up, or the stored note's own
    QString taxNumber;           // the supplier's tax number shown
    QString typeCaption;         // the receipt type's caption
    QList<QVariantMap> lines;    // each line's values by field name, as the grid holds them
};

// The system parameters and the site the checks follow.
struct ReceiptCheckRules {
    bool taxInvoice = false;      // second field of YK_RKDSRSFXSSWSBZD "Y": tax number and invoice code and kind
    bool oneClassOnly = false;    // YK_RKSFYXSRBTLBYP "N": one drug class per note
    bool lineLimitOn = false;     // YK_RCKTJDSFKZSRHS "Y"
    int lineLimit = 10;           // YK_RCKTJDDYHS
    bool planRoomChecked = false; // YK_YKZJJTCGD above 0: the room left in the plans is checked
    bool noRepeatedDrug = false;  // site "15": a drug on one line only
    // A research store's note: its lines may come without expiry and invoice number, and
    // the purchase plans do not limit it.
    bool researchNote = false;

    static ReceiptCheckRules FromParams();
};

// What the database says of a line's drug and the purchase plans.
struct PurchasePlanLookups {
    // SP_YK_YPRKSLBDYCGSL_DGYP: 0 or more, no open plan; negative, minus the quantity the
    // plans still allow, in stock units. Without it the plans are not checked.
    std::function<double(int row)> planResult;
    // The line's quantity in the drug's stock units, and that unit.
    std::function<std::pair<double, QString>(int row)> stockQuantity;
    // For a caller that sends planResult's one statement with others of its own: the
    // statement (its text and values) and the taking of its answer, after which
    // planResult asks nothing. Empty when planResult is not asked of the database.
    std::function<std::pair<QString, QVariantList>()> planStatement;
    std::function<void(QSqlQuery &answer)> takePlanAnswer;
};

// The look-ups above as the database answers them for the lines of the note with the
// number (" " for a new note): the plan quota, and the drug's stock unit factor. Each is
// asked for all the lines in one statement, when the first line's is wanted. Unless the
// quantities are compared with the room (ReceiptCheckRules::planRoomChecked), the quota
// only says whether the plans leave room (-1) or not (0), which is cheaper to answer.
PurchasePlanLookups DatabasePlanLookups(const YkQuery &lines, const QString &number, bool roomCompared = true);

// The first fault of the note; none (isFault() false) when it may be saved.
ReceiptFault CheckReceiptNote(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules,
                              const PurchasePlanLookups &plans = {});
// CheckReceiptNote in its three steps, for a screen that has the plans answered while it
// writes the note: the faults found before the purchase plans are looked at, the plans'
// refusal, and the faults found after them.
ReceiptFault ReceiptFaultBeforePlans(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules);
ReceiptFault ReceiptPlanFault(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules,
                              const PurchasePlanLookups &plans);
ReceiptFault ReceiptFaultAfterPlans(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules);
// The checks of the lines alone (what a line must hold to be received), in the order
// CheckReceiptNote runs them: the rule a note made elsewhere (an arrival note
// converted into a receipt) follows too.
ReceiptFault CheckReceiptLines(const ReceiptNoteToCheck &note, const ReceiptCheckRules &rules);
// The note's drug class: that of its first line.
QString ReceiptNoteClass(const ReceiptNoteToCheck &note);
// The rows of a lines dataset as the checks take them: the fields they read.
QList<QVariantMap> ReceiptLinesOf(const YkQuery &lines);
