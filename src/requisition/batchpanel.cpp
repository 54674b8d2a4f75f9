/*
 * Builds the batch grid of a confirmation screen and handles the keys, reselection and lock check
 * around it. The panel's widgets belong to the splitter's side while the query belongs to the
 * screen, and the grid's key handlers hold that query, so it has to live as long as the grid. The
 * other routines keep no state and work on what they are given.
 */
#include "requisition/batchpanel.h"

#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/storelock.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

BatchPanel AddBatchPanel(QSplitter *splitter, QWidget *screen)
{
    auto *panel = new QWidget(splitter);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("药品批次库存"), panel));
    auto *select = new QToolButton(panel);
    select->setObjectName(QStringLiteral("SpeedButton1"));
    select->setText(QStringLiteral("选择(&S)"));
    titleRow->addWidget(select);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    auto *batches = new YkQuery(screen);
    batches->setObjectName(QStringLiteral("QueryPCKC"));
    auto *grid = new YkGrid(panel);
    grid->setObjectName(QStringLiteral("DBGridEhPCKC"));
    grid->AllowAppend = false;
    grid->AllowInsert = false;
    grid->AllowDelete = false;
    layout->addWidget(grid);
    // Enter is answered with true even on the last row or without rows, so the walk simply stops
    // there.
    grid->OnKeyDown = [batches](QKeyEvent *e) {
        const bool rows = batches->Active() && !batches->IsEmpty();
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // RecNo counts from 0: with 3 batches Enter goes from 0 to 1 and from 1 to 2, then
            // stays at 2.
            if (rows && batches->RecNo() < batches->RecordCount() - 1)
                batches->SetRecNo(batches->RecNo() + 1);
            return true;
        case Qt::Key_Down:
            return !rows || batches->RecNo() >= batches->RecordCount() - 1;
        case Qt::Key_Delete:
            return bool(e->modifiers() & Qt::ControlModifier);
        default:
            return false;
        }
    };
    // Typing is answered with true while there is no batch row to type into.
    grid->OnKeyPress = [batches](QKeyEvent *) { return !batches->Active() || batches->IsEmpty(); };
    grid->setDataSet(batches);
    return {select, batches, grid};
}

void WalkConfirmGrids(int &key, Qt::KeyboardModifiers shift, QWidget *notes, QWidget *lines, QWidget *batches,
                      QWidget *head)
{
    QWidget *const order[] = {notes, lines, batches};
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Qt may report Shift+Tab as Key_Backtab or as Key_Tab with Shift held, hence both tests.
        const bool back = key == Qt::Key_Backtab || (shift & Qt::ShiftModifier);
        for (int i = 0; i < 3; ++i) {
            if (!order[i]->hasFocus())
                continue;
            // One step back is plus 2 modulo 3: from the batches (2) it gives 1, the lines, while
            // one step forward gives 0, the notes.
            if (back && i == 0)
                head->setFocus();
            else
                order[(i + (back ? 2 : 1)) % 3]->setFocus();
            key = 0;
            return;
        }
    } else if (key == Qt::Key_1 && (shift & Qt::AltModifier)) {
        head->setFocus();
        key = 0;
    }
}

void SelectNoteNumbered(YkQuery *notes, const QString &number)
{
    // The first match wins, and a number no longer listed leaves the current row alone. Only the
    // field is trimmed, so the number must come in trimmed.
    for (int r = 0; r < notes->RecordCount(); ++r)
        if (notes->Value(r, QStringLiteral("YPQLDH")).toString().trimmed() == number) {
            notes->SetRecNo(r);
            break;
        }
}

bool StoreOpenForPosting()
{
    const QString refusal = StoreLockRefusal(StoreDeptId);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return false;
    }
    return true;
}
