#pragma once
// What the return-to-store confirmation and audit lists share: the lines grid and
// the print after the step.
#include "foundation/documentlist.h"
#include "foundation/gridcolumns.h"

#include <QString>

class QLabel;
class QVBoxLayout;
class YkGrid;
class YkQuery;

// What one kind of return list (confirmation, audit) shows: the notes' date, and the
// columns of a note's lines.
struct StoreReturnListKind {
    const char *noteDateField;
    QList<GridColumnDef> noteColumns;
    QList<GridColumnDef> lineColumns;
};
// The confirmation shows the notes' return date and the lines' drug code; the audit
// shows the notes' receipt (confirmation) date, and the supplier's invoice and name of each batch and
// its storage place in place of the drug code.
const StoreReturnListKind &StoreReturnConfirmationList();
const StoreReturnListKind &StoreReturnAuditList();

// The lines grid of a return note: calculated retail amount and margin, dates shown
// as dates, the kind's columns with sums in the footer.
void SetUpStoreReturnLines(YkGrid *grid, YkQuery *query, const StoreReturnListKind &kind);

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
    // The title, the notes over their lines, the notes' date column shown as a date, and
    // the lines grid as the kind shows it (the screen adds the kind's note columns).
    void BuildReturnLists(QVBoxLayout *layout, const StoreReturnListKind &kind);
};
