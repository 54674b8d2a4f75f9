/*
 * Builds the flat text buttons of a tool row and wires four of them to move through a record list.
 * AddNoteNavigator makes the buttons first; ConnectNoteNavigator must follow once the query
 * exists, since until then a click does nothing.
 */
#include "foundation/toolbuttons.h"

#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QToolButton>

QToolButton *AddToolButton(QWidget *form, QHBoxLayout *bar, const QString &name, const QString &caption,
                           const QString &hint)
{
    auto *b = new QToolButton(form);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    // A button with a hint may shrink to 30 pixels, its caption being a mere symbol; without one
    // the caption needs the room.
    b->setMinimumSize(hint.isEmpty() ? 76 : 30, 30);
    if (bar)
        bar->addWidget(b);
    return b;
}

NoteNavigator AddNoteNavigator(QWidget *form, QHBoxLayout *bar)
{
    NoteNavigator n;
    n.first = AddToolButton(form, bar, QStringLiteral("NavFirst"), QStringLiteral("|◀"), QStringLiteral("首记录"));
    n.prior = AddToolButton(form, bar, QStringLiteral("NavPrior"), QStringLiteral("◀"), QStringLiteral("上一记录"));
    n.next = AddToolButton(form, bar, QStringLiteral("NavNext"), QStringLiteral("▶"), QStringLiteral("下一记录"));
    n.last = AddToolButton(form, bar, QStringLiteral("NavLast"), QStringLiteral("▶|"), QStringLiteral("末记录"));
    return n;
}

void ConnectNoteNavigator(const NoteNavigator &n, YkQuery *notes)
{
    // The query is the context object, so these connections end with it and no click reaches a
    // deleted query.
    QObject::connect(n.first, &QToolButton::clicked, notes, [notes] { notes->SetRecNo(0); });
    QObject::connect(n.prior, &QToolButton::clicked, notes, [notes] { notes->SetRecNo(qMax(0, notes->RecNo() - 1)); });
    QObject::connect(n.next, &QToolButton::clicked, notes, [notes] { notes->SetRecNo(notes->RecNo() + 1); });
    QObject::connect(n.last, &QToolButton::clicked, notes, [notes] { notes->SetRecNo(notes->RecordCount() - 1); });
}
