// Every screen of the main window's menu, opened once as a keyboard user would: each
// underlined key of the screen belongs to one of its buttons, and pressing it with Alt
// reaches that button, whatever the main window holds on the same key. The main
// window's own keys are walked the same way.
#include "foundation/db.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "shell/mainactions.h"
#include "shell/mainhost.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace {

// The visible, enabled buttons of the window part that carry an underlined key, by key.
QMap<QKeySequence, QList<QAbstractButton *>> underlinedButtons(QWidget *part)
{
    QMap<QKeySequence, QList<QAbstractButton *>> keys;
    for (QAbstractButton *b : part->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || b->window() != part->window())
            continue;
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        if (!key.isEmpty())
            keys[key] << b;
    }
    return keys;
}

QString texts(const QList<QAbstractButton *> &buttons)
{
    QStringList t;
    for (const QAbstractButton *b : buttons)
        t << b->text();
    return t.join(QLatin1Char('/'));
}

// A widget of the screen that takes the keyboard and is no button, for the keys to start from.
QWidget *typingPlace(QWidget *screen)
{
    for (QWidget *w : screen->findChildren<QWidget *>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !qobject_cast<QAbstractButton *>(w))
            return w;
    return screen;
}

} // namespace

class TestScreenKeys : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    TfrmMain *main = nullptr;
    TMainSessionHooks savedHooks;

    bool showMain()
    {
        SessionEmployeeId = 0; // holds every module
        main->FormShow();
        main->show();
        main->activateWindow();
        return QTest::qWaitForWindowActive(main) && !TerminateRequested;
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        TerminateRequested = false;
        SystemCode = QStringLiteral("3");
        SessionEmployeeName = QStringLiteral("系统管理员");
        SessionDeptId = 24;
        SessionDeptName = QStringLiteral("中心药库");
        DeptHospitalId = QStringLiteral("770001");
        ParamCache = new Tparameter(SystemCode);
        savedHooks = MainSessionHooks();
        MainSessionHooks().ReleaseWorkstation = [] {};
        MainSessionHooks().ShowLogoutDialog = nullptr;
        // Nothing modal runs: a dialog a screen asks on opening is refused.
        SetModalRunner([](QDialog *) { return int(QDialog::Rejected); });
        main = new TfrmMain;
    }
    void cleanup()
    {
        delete main;
        main = nullptr;
        SetModalRunner({});
        MainSessionHooks() = savedHooks;
        delete ParamCache;
        ParamCache = nullptr;
        ResetSystemParamsForTest();
        delete prompter;
        delete db;
        TerminateRequested = false;
    }

    void everyScreensKeys_data()
    {
        QTest::addColumn<QString>("action");
        for (const MainActionDef &def : MainActionDefs())
            if (def.target &&
                (def.kind == ActionKind::Plain || def.kind == ActionKind::Research || def.kind == ActionKind::NewEach))
                QTest::newRow(def.name) << QString::fromLatin1(def.name);
    }
    void everyScreensKeys()
    {
        QFETCH(QString, action);
        QVERIFY(showMain());
        main->ExecuteAction(action);
        QMdiSubWindow *frame = main->MdiArea->activeSubWindow();
        if (!frame)
            QSKIP("the action opened no screen here");
        QWidget *screen = frame->widget();
        const auto keys = underlinedButtons(screen);
        QStringList all;
        for (auto it = keys.begin(); it != keys.end(); ++it)
            all << texts(*it);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            QVERIFY2(it->size() == 1, qPrintable(it.key().toString() + QStringLiteral(": ") + texts(*it) +
                                                 QStringLiteral(" among ") + all.join(QLatin1Char(' '))));
        // The buttons say nothing to their handlers while their keys are tried.
        for (QAbstractButton *b : screen->findChildren<QAbstractButton *>())
            b->blockSignals(true);
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            QAbstractButton *button = it->first();
            QWidget *from = typingPlace(screen);
            from->setFocus();
            const int key = it.key()[0].key();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : from, Qt::Key(key),
                            Qt::AltModifier);
            QVERIFY2(button->isDown(), qPrintable(button->text()));
            button->setDown(false);
        }
    }

    // Alt+X leaves the screen, as its 退出(&X) says, from wherever the typing stands.
    void altXLeavesTheScreen_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *name : {"T_YPJCCBB", "T_CFDPB", "S_ZGDJWH", "S_YPLBWH", "S_ZBQWH"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void altXLeavesTheScreen()
    {
        QFETCH(QString, action);
        QVERIFY(showMain());
        main->ExecuteAction(action);
        QMdiSubWindow *frame = main->MdiArea->activeSubWindow();
        QVERIFY(frame);
        QWidget *screen = frame->widget();
        // From the typing place the screen puts the focus in, else its first box.
        if (!QApplication::focusWidget() || !screen->isAncestorOf(QApplication::focusWidget()))
            typingPlace(screen)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::AltModifier);
        QTRY_COMPARE(main->MdiArea->subWindowList().size(), 0);
    }

    // The main window's own underlined keys, with no screen open: one owner each, and
    // Alt+H opens the 帮助 menu.
    void mainWindowKeys()
    {
        QVERIFY(showMain());
        const auto keys = underlinedButtons(main->ToolBar1);
        QStringList menuKeys;
        for (QAction *top : main->MMenu->actions())
            if (top->isVisible())
                menuKeys << QKeySequence::mnemonic(top->text()).toString();
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            QVERIFY2(it->size() == 1, qPrintable(texts(*it)));
            QVERIFY2(!menuKeys.contains(it.key().toString()), qPrintable(texts(*it)));
        }
        QMenu *help = main->MMenu->findChild<QMenu *>(QStringLiteral("mnuHelp"));
        QVERIFY(help);
        QTest::keyClick(main, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(help->isVisible());
        help->close();
    }
};

QTEST_MAIN(TestScreenKeys)
#include "tst_screenkeys.moc"
