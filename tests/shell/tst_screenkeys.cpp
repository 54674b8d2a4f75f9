// The keys of the screens as a user meets them on a real display: every screen of the
// main window's menu is opened through its menu, the focus stays where opening left it,
// and the key goes to the window as the keyboard sends it. Each underlined key of a
// screen belongs to one of its buttons and reaches it, whatever the main window holds
// on the same key; Alt+X closes the screen and Alt+R runs its refresh.
#include "foundation/db.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "foundation/ykquery.h"
#include "mainwindowsession.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "shell/mainactions.h"
#include "shell/mainhost.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <memory>
#include <vector>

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

QAbstractButton *buttonOn(QWidget *screen, const QString &text)
{
    for (QAbstractButton *b : screen->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

// Counts the queries of a screen that were opened (a refresh reads its rows again).
class QueryOpenings
{
public:
    explicit QueryOpenings(QWidget *screen)
    {
        for (YkQuery *q : screen->findChildren<YkQuery *>())
            m_spies.append(std::make_shared<QSignalSpy>(q, &YkQuery::opened));
    }
    int count() const
    {
        int n = 0;
        for (const auto &spy : m_spies)
            n += int(spy->count());
        return n;
    }

private:
    QList<std::shared_ptr<QSignalSpy>> m_spies;
};

// What becomes of a button that a key clicks: it is drawn pressed at once, and its click comes
// a moment later, when the button's own timer fires. Whether it is still down at some later
// instant says nothing: on a busy machine the click may have come and gone before one looks.
class KeyClickSeen : public QObject
{
public:
    explicit KeyClickSeen(QAbstractButton *button) : m_button(button) { button->installEventFilter(this); }
    ~KeyClickSeen() override
    {
        if (m_button)
            m_button->removeEventFilter(this);
    }
    QString name() const { return m_button ? m_button->text() : QString(); }
    bool drawnPressed() const { return m_drawnPressed; }
    // The button's timer, which nothing else of it runs here, has fired and clicked it.
    bool clickCame() const { return m_timerCame && m_button && !m_button->isDown(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button)
            return false;
        if (event->type() == QEvent::Paint && m_button->isDown())
            m_drawnPressed = true;
        else if (event->type() == QEvent::Timer && m_drawnPressed)
            m_timerCame = true;
        return false;
    }

private:
    QPointer<QAbstractButton> m_button;
    bool m_drawnPressed = false;
    bool m_timerCame = false;
};

// Hears the short-cuts that reach the main window's actions, and keeps them from running.
class ShortcutsHeard : public QObject
{
public:
    explicit ShortcutsHeard(const QList<QAction *> &actions)
    {
        for (QAction *a : actions)
            a->installEventFilter(this);
    }
    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        names << watched->objectName();
        return true;
    }
};

} // namespace

class TestScreenKeys : public QObject, MainWindowSession
{
    Q_OBJECT

    bool showMain()
    {
        SessionEmployeeId = 0; // holds every module
        main->FormShow();
        main->show();
        main->activateWindow();
        return QTest::qWaitForWindowActive(main) && !TerminateRequested;
    }

    // A key as the keyboard sends it: to the active window, which hands it on to its focus.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
    {
        QWidget *window = QApplication::activeWindow();
        QVERIFY(window && window->windowHandle());
        QTest::keyClick(window->windowHandle(), Qt::Key(key), modifiers);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "keys are tried on a real X display");
    }
    void init()
    {
        startSession(0, QStringLiteral("系统管理员"));
        main = new TfrmMain;
    }
    void cleanup() { endSession(); }

    // Every screen of the menu: each underlined key has one button and pressing it with Alt,
    // from where opening left the focus, reaches that button; Alt+X then closes the screen.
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
        QWidget *screen = openFromMenu(action);
        if (!screen)
            QSKIP("the action opened no screen here");
        if (QApplication::activeWindow() != main)
            QSKIP("the screen opened a window of its own");
        const auto keys = underlinedButtons(screen);
        QStringList all;
        for (auto it = keys.begin(); it != keys.end(); ++it)
            all << texts(*it);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            QVERIFY2(it->size() == 1, qPrintable(it.key().toString() + QStringLiteral(": ") + texts(*it) +
                                                 QStringLiteral(" among ") + all.join(QLatin1Char(' '))));
        // Each key is pressed with the focus where opening left it; the buttons say nothing to
        // their handlers meanwhile, so that no key changes what the next one meets. The clicks
        // come a moment after their keys: they are awaited unheard, so that none is left to
        // reach a handler once the buttons speak again.
        QWidget *focus = QApplication::focusWidget();
        for (QAbstractButton *b : screen->findChildren<QAbstractButton *>())
            b->blockSignals(true);
        std::vector<std::unique_ptr<KeyClickSeen>> clicks;
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            if (focus)
                focus->setFocus();
            QAbstractButton *button = it->first();
            clicks.push_back(std::make_unique<KeyClickSeen>(button));
            press(it.key()[0].key());
            QTRY_VERIFY2(clicks.back()->drawnPressed(), qPrintable(button->text() + QStringLiteral(" went down")));
        }
        for (const auto &seen : clicks)
            QTRY_VERIFY2(seen->clickCame(), qPrintable(seen->name() + QStringLiteral(" clicked")));
        for (QAbstractButton *b : screen->findChildren<QAbstractButton *>())
            b->blockSignals(false);
        if (focus)
            focus->setFocus();
        QAbstractButton *exit = buttonOn(screen, QStringLiteral("退出(&X)"));
        if (!exit || !exit->isEnabled())
            return;
        QPointer<QWidget> open(screen);
        // A screen holding a document it has begun asks first: the user goes all the same.
        prompter->answer({true});
        press(Qt::Key_X);
        QTRY_VERIFY2(!open, "Alt+X closed the screen");
    }

    // Alt+R reads the screen's rows again and Alt+X closes it, right after it opened.
    void refreshAndExitKeys_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *name : {"T_YPJCCBB", "T_CFDPB", "S_YPLBWH", "S_ZBQWH", "ActionYK_YPZDYFLWH"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void refreshAndExitKeys()
    {
        QFETCH(QString, action);
        QVERIFY(showMain());
        QPointer<QWidget> screen = openFromMenu(action);
        QVERIFY(screen);
        // The clinical-pathway classification reads its lists for a chosen class only.
        if (auto *classes = screen->findChild<QTreeWidget *>(QStringLiteral("TreeViewZDYFL")))
            classes->setCurrentItem(classes->topLevelItem(0));
        const QueryOpenings openings(screen);
        press(Qt::Key_R);
        QTRY_VERIFY2(openings.count() > 0, "Alt+R read the rows again");
        QVERIFY(screen);
        press(Qt::Key_X);
        QTRY_VERIFY2(!screen, "Alt+X closed the screen");
        QCOMPARE(main->MdiArea->subWindowList().size(), 0);
    }

    // The keys the menu shows act from the text box an entry screen opens with, right after
    // it opened: each reaches its menu action, Ctrl+Z (注销) switches the user from there,
    // and what is typed still goes into the box.
    void menuKeysFromATextBox_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *name : {"R_YPRK", "C_SLDSR", "C_DBCK", "C_THDSR", "K_BSDJ"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void menuKeysFromATextBox()
    {
        QFETCH(QString, action);
        QVERIFY(showMain());
        QPointer<QWidget> screen = openFromMenu(action);
        QVERIFY(screen);
        QPointer<QLineEdit> box = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY2(box && screen->isAncestorOf(box), "the screen opens with the focus in a text box");

        QList<QAction *> shown;
        QStringList expected;
        for (QAction *a : main->Actions())
            if (!a->shortcut().isEmpty() && a->isVisible() && a->isEnabled() && !menusOf(a).isEmpty()) {
                shown << a;
                expected << a->objectName();
            }
        QVERIFY(expected.contains(QStringLiteral("S_ZX")));
        {
            ShortcutsHeard heard(shown);
            for (QAction *a : std::as_const(shown)) {
                box->setFocus();
                const QKeyCombination key = a->shortcut()[0];
                press(key.key(), key.keyboardModifiers());
            }
            QCOMPARE(heard.names.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
        }

        box->setFocus();
        const QString before = box->text();
        press(Qt::Key_7, Qt::NoModifier);
        QCOMPARE(box->text(), before + QLatin1Char('7'));

        QList<int> modes;
        MainSessionHooks().ShowLogoutDialog = [&modes](int mode) {
            modes << mode;
            return mode;
        };
        prompter->answer({true});
        press(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(modes, QList<int>{1});
        // The switch of user closes the screens of the one before.
        QTRY_VERIFY(!screen);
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
        press(Qt::Key_H);
        QTRY_VERIFY(help->isVisible());
        help->close();
    }
};

QTEST_MAIN(TestScreenKeys)
#include "tst_screenkeys.moc"
