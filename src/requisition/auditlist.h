#pragma once
// What the audit lists of outgoing documents and of requisitions build and read alike:
// the department look-up of their head, the ticked or selected notes, the notes' find;
// and the head's department choice the outgoing audit and confirmation lists share.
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
// The label (the kind's partyLabel) naming the combo of the parties.
PartyChoice NewPartyChoice(QWidget *form, const QString &label);
