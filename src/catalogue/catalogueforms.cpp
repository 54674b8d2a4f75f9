/*
 * Shared building blocks for forms that list rows in a YkGrid: filter lists above the grid,
 * footers, keyboard movement, printing and the switch between browsing and editing. The functions
 * keep no state of their own and work on the widgets and query passed in. ConnectGridKeys installs
 * the key handler, and WalkFromColumn moves the selection through the columns and on to the next
 * row.
 */
#include "catalogue/catalogueforms.h"

#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/queryframe.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>

// The buddy link makes the caption's mnemonic work: with "(&1)" in the caption, Alt+1 puts the
// focus in the box.
TExpandComboBox *AddFilterList(QWidget *form, QHBoxLayout *row, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, form);
    row->addWidget(label);
    auto *box = new TExpandComboBox(form);
    box->setObjectName(name);
    box->setMinimumWidth(120);
    label->setBuddy(box);
    row->addWidget(box);
    return box;
}

void AddClassFilterLists(QWidget *form, QHBoxLayout *row, TExpandComboBox *&category, TExpandComboBox *&pharmacology,
                         TExpandComboBox *&dosageForm)
{
    category = AddFilterList(form, row, QStringLiteral("ECmb_YPLB"), QStringLiteral("类别(&1)"));
    pharmacology = AddFilterList(form, row, QStringLiteral("ECmb_YPYL"), QStringLiteral("药理(&2)"));
    dosageForm = AddFilterList(form, row, QStringLiteral("ECmb_YPJX"), QStringLiteral("剂型(&3)"));
}

// The query must return the code first and the name second. Names and codes stay parallel by
// index, so the entry for all is added to both, with an empty code: rows 1/A and 2/B with allFirst
// give codes "", 1, 2. A query without rows still leaves that one entry.
void FillFilterList(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst)
{
    const QString all = QStringLiteral("<全部>");
    QSqlQuery q = His().exec(sql, params);
    QStringList names, codes;
    while (q.next()) {
        codes << q.value(0).toString().trimmed();
        names << q.value(1).toString().trimmed();
    }
    if (allFirst) {
        names.prepend(all);
        codes.prepend(QString());
    } else {
        names << all;
        codes << QString();
    }
    box->clear();
    box->addItems(names);
    box->SetValues(codes);
}

// The two columns must differ, since each assignment replaces the column's whole footer list.
void SetTotalAndCountFooters(YkGrid *grid, int totalColumn, int countColumn, const QString &caption)
{
    grid->setFooterRowCount(1);
    YkGridFooter total;
    total.kind = YkGridFooter::Text;
    total.text = caption;
    YkGridFooter count;
    count.kind = YkGridFooter::Count;
    grid->column(totalColumn).Footers = {total};
    grid->column(countColumn).Footers = {count};
}

void ShowColumnChooser(YkGrid *grid)
{
    TDBgridEhAgent agent;
    agent.Source = grid;
    agent.AgentCreate();
    agent.AgentShow();
}

// Replaces any earlier OnKeyDown of the grid. enterTaken is asked at each Enter press, so the
// answer can change with the form's state; when it is false the key is reported as not handled.
void ConnectGridKeys(QWidget *form, YkGrid *grid, std::function<bool()> enterTaken, std::function<void()> onEnter)
{
    grid->OnKeyDown = [form, grid, enterTaken, onEnter](QKeyEvent *e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && enterTaken()) {
            RunHandler(onEnter);
            return true;
        }
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            int key = e->key();
            GridMoveCell(form, grid, key, e->modifiers());
            return true;
        }
        return false;
    };
}

// Leaving the first visible column jumps to firstWalkColumn, so that must be a different column or
// the walk never gets past it. Otherwise the next visible column is taken: from 2 in 0, 2, 3, 5
// with 3 read-only and skipReadOnly set, it is 5.
void WalkFromColumn(YkGrid *grid, YkQuery *rows, int firstWalkColumn, bool skipReadOnly)
{
    const QList<int> shown = grid->visibleColumns();
    if (shown.isEmpty())
        return;
    const int current = grid->SelectedIndex();
    if (current == shown.first()) {
        grid->setSelectedIndex(firstWalkColumn);
        return;
    }
    for (int c : shown)
        if (c > current && !(skipReadOnly && grid->column(c).ReadOnly)) {
            grid->setSelectedIndex(c);
            return;
        }
    // Past the last column the walk wraps to the next row; on the last row it restarts in the same
    // row.
    const int row = rows->RecNo();
    if (row + 1 < rows->RecordCount())
        rows->SetRecNo(row + 1);
    grid->setSelectedIndex(firstWalkColumn);
}

void PrintClassGrid(YkGrid *grid, const QString &title, const QString &pharmacology, const QString &dosageForm)
{
    // The list's own print: the classes chosen in the page head, the page number counted.
    PreviewGridPrint(grid,
                     {title, QStringLiteral("药理类别:") + pharmacology + QStringLiteral("    剂型:") + dosageForm,
                      QStringLiteral("第: &[Page] 页"), QStringLiteral("操作员:") + SessionEmployeeName,
                      QStringLiteral("打印日期：") + ServerDate()});
}

// Tool buttons are found by the "Nav" prefix of their object name, at any depth in the form, so a
// new one needs only the name to follow the browse state.
void SetModeControls(QWidget *form, bool browse, std::initializer_list<QWidget *> browsing,
                     std::initializer_list<QWidget *> editing)
{
    for (QWidget *w : browsing)
        w->setEnabled(browse);
    for (QToolButton *b : form->findChildren<QToolButton *>())
        if (b->objectName().startsWith(QStringLiteral("Nav")))
            b->setEnabled(browse);
    for (QWidget *w : editing)
        w->setEnabled(!browse);
}

// The first matching row wins, and without a match the current record stays where it was.
bool GoToDrug(YkQuery *rows, int drug)
{
    for (int row = 0; row < rows->RecordCount(); ++row)
        if (rows->Value(row, QStringLiteral("YPNM00")).toInt() == drug) {
            rows->SetRecNo(row);
            return true;
        }
    return false;
}
