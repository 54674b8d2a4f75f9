#pragma once
// What the return-to-store confirmation and audit lists share: the lines grid and
// the print after the step.
#include "foundation/documentlist.h"

#include <QString>

class QLabel;
class QVBoxLayout;
class YkGrid;
class YkQuery;

// The lines grid of a return note: calculated retail amount and margin, dates shown
// as dates, sums in the footer. The audit's grid adds the supplier's invoice and
// name of each batch and its storage place, and leaves out the drug code.
enum class StoreReturnLineLayout { Confirmation, Audit };
void SetUpStoreReturnLines(YkGrid *grid, YkQuery *query, StoreReturnLineLayout layout);

// After a confirmation or audit: print at once (the user's option) or on Yes; with
// the copies parameter as many copies as chosen. False when the copies dialog was
// cancelled (the list is then not refreshed).
bool PrintConfirmedReturn(const QString &number, bool askCopies);

// The confirmation and audit lists of returns to the store: the title over the notes
// and their lines, under the names the two screens share.
class TStoreReturnList : public TfrmDocumentList
{
    Q_OBJECT
public:
    using TfrmDocumentList::TfrmDocumentList;

    QLabel *LblTitle = nullptr;
    YkQuery *QueryYPRKDSH = nullptr;
    YkQuery *QueryYPRKMX = nullptr;
    YkGrid *DBGridEh1 = nullptr;
    YkGrid *DBGridEh2 = nullptr;

protected:
    QString NumberField() const override { return QStringLiteral("RKDH00"); }
    // The title, the notes over their lines, and the notes' date column shown as a date.
    void BuildReturnLists(QVBoxLayout *layout, const QString &dateField);
};
