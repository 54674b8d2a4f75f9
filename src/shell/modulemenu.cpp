#include "foundation/db.h"
#include "foundation/handlerframe.h"
#include "foundation/session.h"
#include "printing/frmtpl_preview.h"
#include "shell/frmmain.h"
#include "shell/skins.h"
#include "shell/sysmessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSqlQuery>
#include <QToolBar>
#include <utility>

namespace {

// Modules of this system the session's employee holds; employee 0 holds every one,
// switched off or not.
const char *const GrantedModulesSql =
    "select MKDM00, MKNBMC, MKWBMC from XT_XTMK00 A where XTDM00 = ? and ((? = 0) or (BZ0000 <> '0'"
    " and exists(select 1 from VW_XT_YHMKQX where MKDM00 = A.MKDM00 and YGBH00 = ? and XTDM00 = ?)))";

// The print templates that run as reports, grouped by their type.
const char *const ReportTemplatesSql =
    "select MKDM00, MKWBMC, C.F_TYPENAME from XT_XTMK00 A, T_CTLTEMP B, T_TEMPTYPE C"
    " where A.MKDM00 like ? || '$%' and A.XTDM00 = ? and trim(A.MKDM00) = ? || '$' || trim(B.F_TEMPID::text)"
    " and trim(A.XTDM00) = trim(B.F_SYSID) and B.F_TEMPTYPE = C.F_TYPEID and B.F_SYSID = C.F_SYSID"
    " and BZ0000 <> '0' order by B.F_TEMPTYPE, A.MKDM00";

QMenu *findMenuContaining(QMenuBar *bar, const QString &text, bool secondLevel)
{
    for (QAction *top : bar->actions()) {
        if (!top->menu())
            continue;
        if (!secondLevel && top->text().contains(text))
            return top->menu();
        if (secondLevel) {
            for (QAction *item : top->menu()->actions())
                if (item->menu() && item->text().contains(text))
                    return item->menu();
        }
    }
    return nullptr;
}

// Adds the report templates' items; every item, separator and menu it makes goes into made.
void addReportMenu(QMenuBar *bar, QWidget *owner, const QStringList &grantedReports, QList<QPointer<QAction>> &made)
{
    struct Row {
        QString code, caption, type;
    };
    QList<Row> rows;
    try {
        QSqlQuery q = His().exec(QString::fromLatin1(ReportTemplatesSql), {SystemCode, SystemCode, SystemCode});
        while (q.next())
            rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString()});
    } catch (const DbError &) {
        return; // an unreadable template list counts as none
    }
    if (rows.isEmpty())
        return;
    QMenu *reports = findMenuContaining(bar, QStringLiteral("报表"), false);
    if (reports) {
        made << reports->addSeparator();
    } else {
        reports = new QMenu(QStringLiteral("报表"), owner);
        const QList<QAction *> tops = bar->actions();
        made << bar->insertMenu(tops.size() >= 2 ? tops.at(tops.size() - 2) : nullptr, reports);
    }
    QMenu *typeMenu = nullptr;
    QString lastType;
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        if (i == 0 || r.type != lastType) {
            typeMenu = findMenuContaining(bar, r.type, false);
            if (!typeMenu)
                typeMenu = findMenuContaining(bar, r.type, true);
            if (!typeMenu) {
                typeMenu = reports->addMenu(r.type);
                made << typeMenu->menuAction();
            }
            lastType = r.type;
        }
        const bool granted = grantedReports.contains(r.caption);
        QAction *item = nullptr;
        for (QAction *a : typeMenu->actions())
            if (a->text() == r.caption)
                item = a;
        if (!item) {
            item = typeMenu->addAction(r.caption);
            made << item;
            bool ok = false;
            const int tag = r.code.section(u'$', 1).toInt(&ok);
            item->setData(ok ? tag : 0);
            QObject::connect(item, &QAction::triggered, item, [item] {
                if (item->data().toInt() > 0)
                    ShowTemplateReport(item->data().toInt());
            });
        }
        item->setEnabled(granted);
    }
}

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

QStringList TfrmMain::GrantedReportCaptions() const
{
    QStringList captions;
    QSqlQuery q = His().exec(QString::fromLatin1(GrantedModulesSql),
                             {SystemCode, SessionEmployeeId, SessionEmployeeId, SystemCode});
    while (q.next())
        if (q.value(1).toString().trimmed() == QLatin1String("REPORT"))
            captions << q.value(2).toString().trimmed();
    return captions;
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

    // The items an earlier session added after its user's rights go: the rights of this
    // session build their own, as at a fresh login.
    dropSessionItems();
    const QStringList granted = GrantedModuleNames();
    for (QAction *action : actions)
        decide(action, granted.contains(action->objectName(), Qt::CaseInsensitive));
    addReportMenu(MMenu, this, GrantedReportCaptions(), m_sessionItems);
    addIntegratedReports();
    addHelpItems();
    addPublicModules();
    rollUpMenus();
    applyMenuVisibility();
    // Buttons show while enabled; a separator only between two groups that each show one,
    // so a user without a whole group sees no double separator and none at either end.
    QAction *pendingSeparator = nullptr;
    bool buttonShown = false;
    for (QAction *action : ToolBar1->actions()) {
        if (action->isSeparator()) {
            action->setVisible(false);
            if (buttonShown)
                pendingSeparator = action;
            continue;
        }
        action->setVisible(action->isEnabled());
        if (!action->isVisible())
            continue;
        if (pendingSeparator)
            std::exchange(pendingSeparator, nullptr)->setVisible(true);
        buttonShown = true;
    }
}

void TfrmMain::dropSessionItems()
{
    // Latest first: an item goes before the menu that held it.
    while (!m_sessionItems.isEmpty()) {
        QPointer<QAction> item = m_sessionItems.takeLast();
        if (!item)
            continue;
        if (QMenu *menu = item->menu())
            delete menu; // with its items and the action that showed it
        else
            delete item.data();
    }
    clearWindowList();
}

QMenu *TfrmMain::topMenuInsertedBeforeLastTwo(const QString &caption)
{
    auto *menu = new QMenu(caption, MMenu);
    const QList<QAction *> tops = MMenu->actions();
    QAction *before = tops.size() >= 2 ? tops.at(tops.size() - 2) : nullptr;
    m_sessionItems << MMenu->insertMenu(before, menu);
    return menu;
}

void TfrmMain::addIntegratedReports()
{
    // Reports defined in the database that this employee may run.
    QSqlQuery q = His().exec(
        QStringLiteral("select count(*) from XT_XTMK00 A, BB_FR3BB0 B, BB_MBLX00 C where A.XTDM00='0'"
                       " and trim(A.MKDM00)='0@'||trim(B.BBID00::text) and B.ZT0000='0' and B.MBLX00=C.MBLX00"
                       " and ((?=0) or (BZ0000<>'0' and exists(select 1 from VW_XT_YHMKQX where MKDM00=A.MKDM00"
                       " and YGBH00=? and trim(XTDM00)='0')))"),
        {SessionEmployeeId, SessionEmployeeId});
    if (!q.next() || q.value(0).toInt() <= 0)
        return;
    QMenu *reports = nullptr;
    for (QAction *top : MMenu->actions()) {
        QMenu *menu = top->menu();
        if (!menu || !top->text().contains(QStringLiteral("报表")))
            continue;
        bool present = false;
        for (const QAction *a : menu->actions())
            present = present || a->text().contains(QStringLiteral("集成报表"));
        if (present)
            return;
        reports = menu;
        break;
    }
    if (reports)
        m_sessionItems << reports->addSeparator();
    else
        reports = topMenuInsertedBeforeLastTwo(QStringLiteral("报表"));
    QAction *item = reports->addAction(QStringLiteral("集成报表"));
    item->setObjectName(QStringLiteral("mnuIntegratedReports"));
    m_sessionItems << item;
    connect(item, &QAction::triggered, this, [this] {
        RunHandler([this] {
            // The report window is kept once made: an open one comes to the front.
            if (IsChildFormOpen(QStringLiteral("FrmBB_FORM")))
                ShowChildForm(QStringLiteral("FrmBB_FORM"));
            else
                ShowNewScreen(QStringLiteral("TFrmBB_FORM"));
        });
    });
}

void TfrmMain::addHelpItems()
{
    auto hasItem = [](const QMenu *menu, const QString &text) {
        for (const QAction *a : menu->actions())
            if (a->text().contains(text))
                return true;
        return false;
    };
    for (QAction *top : MMenu->actions()) {
        QMenu *menu = top->menu();
        if (!menu || !top->text().contains(QStringLiteral("帮助")))
            continue;
        if (!hasItem(menu, QStringLiteral("消息查询"))) {
            menu->addSeparator();
            QAction *a = menu->addAction(QStringLiteral("消息查询"));
            a->setObjectName(QStringLiteral("mnuMessageQuery"));
            connect(a, &QAction::triggered, this, [] { RunHandler([] { OpenMessageQuery(); }); });
        }
        if (!hasItem(menu, QStringLiteral("系统换肤"))) {
            menu->addSeparator();
            QAction *a = menu->addAction(QStringLiteral("系统换肤"));
            a->setObjectName(QStringLiteral("mnuSkin"));
            connect(a, &QAction::triggered, this, [] { RunHandler([] { OpenSkinDialog(); }); });
        }
    }
}

void TfrmMain::addPublicModules()
{
    auto publicMenus = [this] {
        QList<QMenu *> menus;
        for (QAction *top : MMenu->actions())
            if (top->menu() && top->text().contains(QStringLiteral("公共")))
                menus << top->menu();
        return menus;
    };
    QSqlQuery all = His().exec(QStringLiteral("select MKDM00,MKNBMC,MKWBMC from XT_XTMK00 where XTDM00='+'"
                                              " order by MKDM00"));
    QList<QStringList> rows;
    while (all.next())
        rows << QStringList{all.value(0).toString(), all.value(1).toString().trimmed(), all.value(2).toString()};
    if (!rows.isEmpty()) {
        QList<QMenu *> menus = publicMenus();
        QMenu *menu = menus.isEmpty() ? nullptr : menus.first();
        if (menu)
            m_sessionItems << menu->addSeparator();
        else
            menu = topMenuInsertedBeforeLastTwo(QStringLiteral("公共模块"));
        for (const QStringList &row : rows) {
            bool present = false;
            for (const QAction *a : menu->actions())
                present = present || a->text() == row.at(2);
            if (present || row.at(1).isEmpty())
                continue;
            QAction *a = menu->addAction(row.at(2));
            a->setObjectName(row.at(1));
            m_sessionItems << a;
            if (row.at(2).trimmed() == QStringLiteral("正式库与查询库相互切换"))
                connect(a, &QAction::triggered, this, [] { RunHandler([] { OpenDatabaseSwitch(); }); });
            // Other public modules belong to a companion library this program does not have:
            // their items do nothing, as when that library is missing.
        }
    }
    // Public rights: only the modules granted to the employee stay usable.
    const QList<QMenu *> menus = publicMenus();
    for (QMenu *menu : menus)
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                a->setEnabled(false);
    QSqlQuery granted = His().exec(
        QStringLiteral("select MKDM00,MKNBMC,MKWBMC from XT_XTMK00 A where XTDM00='+' and ((?=0) or (BZ0000<>'0'"
                       " and exists(select 1 from VW_XT_YHMKQX where MKDM00=A.MKDM00 and YGBH00=? and"
                       " trim(XTDM00)='+')))"),
        {SessionEmployeeId, SessionEmployeeId});
    while (granted.next()) {
        const QString name = granted.value(1).toString().trimmed();
        for (QMenu *menu : menus)
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->objectName() == name) {
                    a->setEnabled(true);
                    menu->menuAction()->setEnabled(true);
                }
    }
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
