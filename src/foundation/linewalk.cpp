/*
 * Moves the cursor of a lines grid from cell to cell on Enter, and on to another line after the
 * last cell. KeyDown filters the keys and picks one of two ways: enterInOrder follows the screen's
 * list of fields, while walkGridOrder searches the columns from left to right for one that can be
 * typed in. Both ask the hooks of LineWalk first and share goToNextLine for the end of a line.
 * Nothing is remembered between keys except the grid's own selected column and current record.
 */
#include "foundation/linewalk.h"

#include "foundation/handlerframe.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QKeyEvent>
#include <memory>

namespace {

bool walkSameField(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

LineKeyWalk::LineKeyWalk(YkGrid *grid, LineWalk walk) : m_grid(grid), m_walk(std::move(walk)) {}

bool LineKeyWalk::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    YkQuery *lines = m_grid->dataSet();
    const bool active = m_walk.active ? m_walk.active() : lines && lines->Active();
    if (!active || (m_walk.needsLine && (!lines || lines->RecNo() < 0)))
        return false;
    // The hook comes before the Enter test, so it sees every key, but only while the walk is
    // active and its line condition is met.
    if (m_walk.before && m_walk.before(key, modifiers))
        return true;
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const int at = m_grid->SelectedIndex();
    if (m_walk.order.isEmpty())
        return walkGridOrder(at);
    const QString field = fieldAt(at);
    for (int position = 0; position < m_walk.order.size(); ++position)
        if (walkSameField(m_walk.order.at(position), field))
            return enterInOrder(position);
    if (m_walk.othersInGridOrder)
        return walkGridOrder(at);
    return m_walk.elsewhere && m_walk.elsewhere(field);
}

bool LineKeyWalk::enterInOrder(int position)
{
    // The order is the screen's own: its cells are gone to whether or not they are shown.
    QString target = m_walk.next ? m_walk.next(m_walk.order.at(position)) : QString();
    // An answer from the next hook wins, otherwise the following field is used. On the last field
    // the target stays empty, which ends the line.
    if (target.isEmpty() && position + 1 < m_walk.order.size())
        target = m_walk.order.at(position + 1);
    const QString stop = m_walk.endsBefore ? m_walk.endsBefore() : QString();
    if (target.isEmpty() || (!stop.isEmpty() && walkSameField(target, stop))) {
        // If no line was made the selection is left alone, since the newLine hook may have placed
        // it. The key still counts as taken.
        if (goToNextLine())
            select(m_walk.lineStart.isEmpty() ? m_walk.order.first() : m_walk.lineStart);
        return true;
    }
    select(target);
    return true;
}

bool LineKeyWalk::walkGridOrder(int from)
{
    const int count = m_grid->columnCount();
    bool any = false;
    for (int c = 0; c < count && !any; ++c)
        any = typedIn(c);
    // With no column to type in, the key is left to the grid instead of adding a line that the
    // cursor could not enter.
    if (!any)
        return false;
    const QString stop = m_walk.endsBefore ? m_walk.endsBefore() : QString();
    int index = from;
    // Bounded: a line whose typed cells all lie past its end never stops the walk.
    for (int steps = 0; steps <= 2 * count + 2; ++steps) {
        // The hook is asked at each step, so also for the columns passed on the way, not only for
        // the one where Enter was pressed.
        const QString jump = m_walk.next ? m_walk.next(fieldAt(index)) : QString();
        int next = jump.isEmpty() ? index + 1 : columnOf(jump);
        if (m_walk.reached && next >= 0 && next < count)
            m_walk.reached(fieldAt(next));
        if (next >= count || (!stop.isEmpty() && walkSameField(fieldAt(next), stop))) {
            if (!goToNextLine())
                return true;
            if (!m_walk.lineStart.isEmpty()) {
                select(m_walk.lineStart);
                return true;
            }
            // The search restarts at column 0 of the new line. With columns 0 to 3 of which 1 and
            // 3 are typed in, Enter in 1 passes 2 and stops in 3; Enter in 3 changes the line,
            // passes 0 and stops in 1.
            next = 0;
        }
        if (typedIn(next)) {
            m_grid->setSelectedIndex(next);
            return true;
        }
        index = next;
    }
    return true;
}

bool LineKeyWalk::goToNextLine()
{
    YkQuery *lines = m_grid->dataSet();
    switch (m_walk.lineEnd) {
    case LineWalk::LineEnd::NewLine:
        // The hook replaces the plain append completely, so it has to make the new line current
        // itself.
        if (m_walk.newLine)
            return m_walk.newLine();
        if (!lines)
            return false;
        lines->SetRecNo(lines->AppendRow());
        return true;
    case LineWalk::LineEnd::NextRow:
        if (lines && lines->RecNo() + 1 < lines->RecordCount())
            lines->SetRecNo(lines->RecNo() + 1);
        // True on the last row too: the record stays and the cursor returns to the start of the
        // same line.
        return true;
    }
    return true;
}

bool LineKeyWalk::typedIn(int column) const
{
    if (column < 0 || column >= m_grid->columnCount())
        return false;
    const YkGridColumn &c = m_grid->column(column);
    if (!c.Visible || c.ReadOnly)
        return false;
    for (const QString &passed : m_walk.passOver)
        if (walkSameField(passed, c.FieldName))
            return false;
    return true;
}

// Field names are compared without regard to case, and the first match wins; -1 means that no
// column has the field.
int LineKeyWalk::columnOf(const QString &field) const
{
    for (int i = 0; i < m_grid->columnCount(); ++i)
        if (walkSameField(m_grid->column(i).FieldName, field))
            return i;
    return -1;
}

QString LineKeyWalk::fieldAt(int column) const
{
    return column >= 0 && column < m_grid->columnCount() ? m_grid->column(column).FieldName : QString();
}

void LineKeyWalk::select(const QString &field)
{
    m_grid->setSelectedIndex(columnOf(field));
}

void InstallLineWalk(YkGrid *grid, LineWalk walk)
{
    // Copies of the handler share this one walker through the pointer, and it is freed with the
    // last of them.
    auto walker = std::make_shared<LineKeyWalk>(grid, std::move(walk));
    grid->OnKeyDown = [walker](QKeyEvent *e) {
        bool taken = false;
        RunHandler([&] { taken = walker->KeyDown(e->key(), e->modifiers()); });
        return taken;
    };
}
