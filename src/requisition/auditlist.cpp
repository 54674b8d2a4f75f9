/*
 * Supplies the parts the audit lists share and turns the user's choice of notes into SQL text. A
 * list sets up its notes grid here, asks ChosenNoteNumbers which notes are meant and passes the
 * result to QuotedNumbers for its texts. Nothing is remembered between calls, and the widgets made
 * here take the given form as their parent.
 */
#include "requisition/auditlist.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QLabel>

TInputEditBDE *NewAuditDeptLookup(QWidget *form, const QString &name, const QString &view, const QStringList &fields)
{
    auto *edit = new TInputEditBDE(form);
    edit->setObjectName(name);
    edit->setMinimumWidth(200);
    TQueryOption o;
    o.TableName = view;
    o.RecordNumber = 30;
    // The list is flat with four entries per column, so 8 strings make 2 columns; an incomplete
    // last group is not counted.
    o.FieldNumber = int(fields.size() / 4);
    o.FieldList = fields;
    o.InputFieldBM = QStringLiteral("bmbh00");
    o.InputFieldMC = QStringLiteral("bmmc00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    edit->setQueryOption(o);
    edit->setDataBaseName(TfrmDB::HisName);
    edit->setInputFieldIndex(svPYM);
    edit->setPPFX(pvQHPP);
    return edit;
}

void SetUpAuditNotesGrid(YkGrid *g, YkQuery *notes)
{
    SetUpPickList(g, notes);
    notes->SetFieldGetText(QStringLiteral("QLRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
}

QStringList ChosenNoteNumbers(YkQuery *notes, YkGrid *grid, bool tickMode)
{
    QStringList numbers;
    // Only "1" after trimming counts as ticked, so a null or blank flag leaves the note out, and
    // selected rows are ignored in this mode.
    if (tickMode) {
        for (int r = 0; r < notes->RecordCount(); ++r)
            if (notes->Value(r, QStringLiteral("FLAG00")).toString().trimmed() == QLatin1String("1"))
                numbers << notes->Value(r, QStringLiteral("YPQLDH")).toString().trimmed();
        return numbers;
    }
    for (int row : grid->selectedRowNumbers())
        numbers << notes->Value(row, QStringLiteral("YPQLDH")).toString().trimmed();
    return numbers;
}

QString QuotedNumbers(const QStringList &numbers)
{
    // A1 and A2 give 'A1','A2'; an empty list gives an empty string, so callers check for a choice
    // first.
    QStringList quoted;
    for (const QString &n : numbers)
        quoted << QLatin1Char('\'') + n + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

TDbGridEhFilter *NewNotesFilter(QWidget *form, YkGrid *notes)
{
    auto *filter = new TDbGridEhFilter(form);
    filter->setObjectName(QStringLiteral("DbGridEhFilter1"));
    filter->DbGridEh = notes;
    return filter;
}

PartyChoice NewPartyChoice(QWidget *form, const QString &label)
{
    PartyChoice p;
    p.label = new QLabel(label, form);
    p.combo = new TExpandComboBox(form);
    p.combo->setObjectName(QStringLiteral("CmbDCBM"));
    p.combo->setMinimumWidth(200);
    // The buddy lets a mnemonic in the label's text move the focus to the combo.
    p.label->setBuddy(p.combo);
    return p;
}
