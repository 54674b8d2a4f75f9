#pragma once
// What the audit lists of outgoing documents and of requisitions build and read alike:
// the department look-up of their head, the ticked or selected notes, the notes' find;
// and the head's department choice the outgoing audit and confirmation lists share.
#include "requisition/outboundissue.h"

#include <QString>
#include <QStringList>

class QLabel;
class QWidget;
class TExpandComboBox;
class TDbGridEhFilter;
class TInputEditBDE;
class YkGrid;
class YkQuery;

// A look-up over the view, taking code, name, initials and five-stroke codes; fields is
// the look-up's field list (field, title, width, shown) with bmbh00 and bmmc00 in it.
TInputEditBDE *NewAuditDeptLookup(QWidget *form, const QString &name, const QString &view, const QStringList &fields);
// The notes grid: whole rows chosen, several at once, no rows added or removed there.
void SetUpAuditNotesGrid(YkGrid *grid, YkQuery *notes);
// The numbers of the notes ticked in FLAG00 (tick mode), else of the selected rows.
QStringList ChosenNoteNumbers(YkQuery *notes, YkGrid *grid, bool tickMode);
// The numbers each in single quotes, separated by commas.
QString QuotedNumbers(const QStringList &numbers);
// The find over the notes grid.
TDbGridEhFilter *NewNotesFilter(QWidget *form, YkGrid *notes);

struct PartyChoice {
    QLabel *label;
    TExpandComboBox *combo; // object name CmbDCBM
};
// "退货单位(&1)" for a supplier return, else "调出部门(&1)", naming the combo of the parties.
PartyChoice NewPartyChoice(QWidget *form, OutboundFamily family);
