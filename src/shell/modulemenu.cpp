#include "foundation/db.h"
#include "foundation/session.h"
#include "shell/frmmain.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QToolBar>

namespace {

// Modules of this system the session's employee holds; employee 0 holds every one,
// switched off or not.
const char *const GrantedModulesSql =
    "select MKDM00, MKNBMC, MKWBMC from XT_XTMK00 A where XTDM00 = ? and ((? = 0) or (BZ0000 <> '0'"
    " and exists(select 1 from VW_XT_YHMKQX where MKDM00 = A.MKDM00 and YGBH00 = ? and XTDM00 = ?)))";

bool anyEnabled(const QMenu *menu)
{
    // A separator counts as an enabled item, as it always is.
    for (const QAction *item : menu->actions())
        if (item->isSeparator() || item->isEnabled())
            return true;
    return false;
}

// Qt keeps a hidden action disabled whatever it is told: an action is shown before its
// enabled state is decided, and hidden again afterwards when it stays disabled.
void decide(QAction *action, bool enabled)
{
    action->setVisible(true);
    action->setEnabled(enabled);
}

// Items show while enabled; a separator shows only after an enabled item of its group.
void applyVisibility(QMenu *menu)
{
    bool enabledInGroup = false;
    for (QAction *item : menu->actions()) {
        if (item->isSeparator()) {
            item->setVisible(enabledInGroup);
            enabledInGroup = false;
            continue;
        }
        item->setVisible(item->isEnabled());
        enabledInGroup = enabledInGroup || item->isEnabled();
        if (item->menu())
            applyVisibility(item->menu());
    }
}

} // namespace

QStringList TfrmMain::GrantedModuleNames() const
{
    QStringList names;
    QSqlQuery q = His().exec(QString::fromLatin1(GrantedModulesSql),
                             {SystemCode, SessionEmployeeId, SessionEmployeeId, SystemCode});
    while (q.next())
        names << q.value(1).toString().trimmed();
    return names;
}

bool TfrmMain::IsModuleGranted(const QString &actionName) const
{
    QSqlQuery q =
        His().exec(QString::fromLatin1(GrantedModulesSql) + QStringLiteral(" and upper(trim(MKNBMC)) = upper(?)"),
                   {SystemCode, SessionEmployeeId, SessionEmployeeId, SystemCode, actionName});
    return q.next();
}

void TfrmMain::BuildModuleMenu(const QList<QAction *> &actions)
{
    // A picture named like the program stands behind the child windows.
    const QString picture = ProgramFolder() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                            QStringLiteral(".jpg");
    if (QFileInfo::exists(picture) && BackgroundBitmap.load(picture))
        applyBackground();

    const QStringList granted = GrantedModuleNames();
    for (QAction *action : actions)
        decide(action, granted.contains(action->objectName(), Qt::CaseInsensitive));

    rollUpMenus();
    applyMenuVisibility();
    for (QAction *action : ToolBar1->actions())
        if (!action->isSeparator())
            action->setVisible(action->isEnabled());
}

void TfrmMain::rollUpMenus()
{
    for (QAction *top : MMenu->actions()) {
        QMenu *menu = top->menu();
        if (!menu)
            continue;
        for (QAction *item : menu->actions())
            if (item->menu())
                decide(item, anyEnabled(item->menu()));
        // Decided afresh each session, so a menu closed to the last user opens for the next.
        decide(top, anyEnabled(menu));
    }
}

void TfrmMain::applyMenuVisibility()
{
    for (QAction *top : MMenu->actions()) {
        top->setVisible(top->isEnabled());
        if (top->menu())
            applyVisibility(top->menu());
    }
}

void TfrmMain::applyBackground()
{
    if (!BackgroundBitmap.isNull())
        MdiArea->setBackground(QBrush(BackgroundBitmap));
}
