// The shell's periphery: the bar of open windows and plug-in forms, skins and the
// database switch, system messages, and the update check before the login.
#include "foundation/basescreens.h"
#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "platform/inifile.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "shell/plugins.h"
#include "shell/skins.h"
#include "shell/sysmessages.h"
#include "shell/updatecheck.h"
#include "shell/windowtabs.h"
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Adds nothing to its base class, so a tab made from it shows just the object name and window
// title that openScreen() sets.
class TstScreen : public TfrmOperateModel
{
};

// Stands in for a loaded plug-in. It answers with whatever text the test puts in list and records
// each operation as name:number, so activating frmP1 leaves "frmP1:1" in calls.
class FakePlugin : public TFormPlugin
{
public:
    QString list;
    QStringList calls;
    QString DllNormalFormList() override { return list; }
    void OperateDllNormalForm(const QString &formName, int operation) override
    {
        calls << formName + QLatin1Char(':') + QString::number(operation);
    }
};

// Writes content over whatever the file held, creating its folder first. Without a valid age the
// file keeps the time of writing. A failed QVERIFY in here returns from this helper alone, so the
// calling test runs on after the failure is recorded.
void writeFile(const QString &path, const QByteArray &content, const QDateTime &age = {})
{
    // QFile does not create missing folders, so opening skins/Blue.skn would fail before skins
    // exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    // The bytes must reach the disk before the time is set. Left in the buffer, they would be
    // written on closing and move the modification time to now, which would spoil the "same age"
    // case of the update check.
    f.flush();
    if (age.isValid())
        f.setFileTime(age, QFileDevice::FileModificationTime);
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so a case starts with its
// own database, main window and session values. Much of the shell's state is global, and whatever
// a test changes there has to be put back by the test itself or by cleanup().
class TestPeriphery : public QObject
{
    Q_OBJECT

    TestDb *db = nullptr;
    // Created in init() and deleted in cleanup(). Tests read from it what the program said,
    // through texts(), last() and records.
    ScriptedPrompter *prompter = nullptr;
    TfrmMain *main = nullptr;
    // Tests append relative names straight to it, as in folder + "skins/Blue.skn", so it has to
    // end with a slash.
    QString folder;

    // The area wraps the screen in a sub-window and owns it from then on. The returned pointer is
    // that frame, while the object name sits on the screen inside, reached through widget().
    QMdiSubWindow *openScreen(const QString &name, const QString &caption)
    {
        auto *screen = new TstScreen;
        screen->setObjectName(name);
        screen->setWindowTitle(caption);
        QMdiSubWindow *w = main->MdiArea->addSubWindow(screen);
        w->show();
        return w;
    }
    // Inserts one message from department 24. validUntil is text in the form yyyymmdd and
    // departments is a comma list such as "1,24". The tests expect an empty list to reach
    // department 24 too, and system "-1" to be shown in system 3.
    void publish(int xh, const QString &system, const QString &kind, const QString &validUntil,
                 const QString &departments, const QString &title = QStringLiteral("标题"))
    {
        db->admin(QStringLiteral("INSERT INTO XT_XTXX00 (XH0000, XTDM00, XXXZ00, TITLE0, XXNR00, CZYKS0, CZYBH0,"
                                 " CZRQ00, YXQ000, JSKSBH) VALUES (?, ?, ?, ?, '内容', 24, 1001, '20261201', ?, ?)"),
                  {xh, system, kind, title, validUntil, departments});
    }
    // Sets one parameter for a test. The old row is deleted first, so repeated calls leave one row
    // per name.
    void setParam(const QString &name, const QString &value)
    {
        db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00=?"), {name});
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES (?, ?, '0', '999')"),
                  {name, value});
        // A new cache object replaces the old one, so a value read before the insert cannot answer
        // for the new one.
        delete ParamCache;
        ParamCache = new Tparameter(SystemCode);
    }

private Q_SLOTS:
    // The order matters: the database and program folder come before Login.INI is read, and the
    // session values, parameter cache and clock are in place before the main window is built.
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        db->prepareProgramFolder();
        folder = ProgramFolder();
        ReadLoginIni();
        prompter = new ScriptedPrompter;
        TerminateRequested = false;
        SystemCode = QStringLiteral("3");
        // The tests rely on these values: the popup's greeting shows the name and badge number,
        // read marks are counted for employee 1002 in department 24, and message lists are
        // filtered by that department.
        SessionEmployeeId = 1002;
        SessionEmployeeName = QStringLiteral("王库管");
        SessionBadgeNo = QStringLiteral("kg01");
        SessionDeptId = 24;
        ParamCache = new Tparameter(SystemCode);
        // A fixed clock makes expiry predictable: on 13 December 2026 a message valid until
        // 20261213 is still current and one valid until 20261212 has expired.
        SetClockSource([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 0)); });
        // The message tests count exact results, such as two unread messages in the popup, so rows
        // that came with the test database must go.
        db->admin(QStringLiteral("DELETE FROM XT_XTXX00"));
        main = new TfrmMain;
    }
    // The main window goes first, while the parameter cache, prompter and database it may still
    // use exist. The database goes after the objects that were built on it.
    void cleanup()
    {
        delete main;
        main = nullptr;
        DestroyUserMessageWindow();
        // Deleting a null pointer does nothing, so this line also suits the tests that start no
        // timer.
        delete MessagePromptTimer();
        PluginManager().FreePluginLibraries();
        // A skin is applied to the style sheet of the whole application, so an active one would
        // carry over into the next test.
        SkinData().Deactivate();
        // loginShowsTheListOnlyWhenSomethingWaits() leaves its runner installed, and that runner
        // refers to a local counter that no longer exists once the test has returned.
        SetModalRunner({});
        SetClockSource({});
        delete ParamCache;
        ParamCache = nullptr;
        delete prompter;
        delete db;
        // The database switch and the update check set these flags. Left on, they would make the
        // next test start in a program that has already been asked to end.
        TerminateRequested = false;
        RestartRequested = false;
    }

    // --- the bar of open windows -------------------------------------------------

    void barFollowsTheWindows()
    {
        // As a local object the bar is destroyed when the test returns, before cleanup() deletes
        // the main window it was given.
        TWindowTabBar bar(main, main->MdiArea);
        QMdiSubWindow *a = openScreen(QStringLiteral("frmYK_A"), QStringLiteral("入库单录入"));
        openScreen(QStringLiteral("frmYK_B"), QStringLiteral("入库确认"));
        bar.SyncWindowTabs();
        QCOMPARE(bar.TabWindowNames(), (QStringList{QStringLiteral("frmYK_A"), QStringLiteral("frmYK_B")}));
        QCOMPARE(bar.WindowTabs->tabText(0), QStringLiteral("入库单录入"));
        // The tab's data is the screen's object name with the suffix _XTBST, while
        // TabWindowNames() gives the name without it.
        QCOMPARE(bar.WindowTabs->tabData(1).toString(), QStringLiteral("frmYK_B_XTBST"));
        // A click on the first tab brings its window to the front.
        bar.WindowTabs->setCurrentIndex(0);
        QCOMPARE(main->MdiArea->activeSubWindow(), a);
        // Closing a sub-window leaves its destruction to the event loop. The delete takes it out
        // of the area at once, so the next sync finds one window; a pending deferred deletion is
        // dropped together with the object.
        a->close();
        delete a;
        bar.SyncWindowTabs();
        QCOMPARE(bar.TabWindowNames(), QStringList{QStringLiteral("frmYK_B")});
    }

    void closeFromTheTabMenu()
    {
        TWindowTabBar bar(main, main->MdiArea);
        openScreen(QStringLiteral("frmYK_A"), QStringLiteral("甲"));
        openScreen(QStringLiteral("frmYK_B"), QStringLiteral("乙"));
        bar.SyncWindowTabs();
        // A press beside the tabs offers no menu; one on a tab does, even after that.
        bar.WindowTabMouseDown(QPoint(5000, 5));
        QVERIFY(bar.PressedTabName.isEmpty());
        QCOMPARE(bar.WindowTabs->contextMenuPolicy(), Qt::NoContextMenu);
        // tabRect() and WindowTabMouseDown() use the same bar coordinates, so the centre hits the
        // first tab whatever width the font gives it.
        bar.WindowTabMouseDown(bar.WindowTabs->tabRect(0).center());
        QCOMPARE(bar.PressedTabName, QStringLiteral("frmYK_A"));
        QCOMPARE(bar.WindowTabs->contextMenuPolicy(), Qt::CustomContextMenu);
        // Closing goes by the remembered PressedTabName: frmYK_A was pressed, so it closes and
        // frmYK_B stays, although frmYK_B was opened last.
        bar.CloseTabWindow();
        // The window may leave the list only after events have been processed, so the check is
        // repeated until it holds or times out.
        QTRY_COMPARE(main->MdiArea->subWindowList().size(), 1);
        QCOMPARE(main->MdiArea->subWindowList().first()->widget()->objectName(), QStringLiteral("frmYK_B"));
    }

    void pluginFormsJoinTheBar()
    {
        auto plugin = std::make_unique<FakePlugin>();
        // Ownership moves to the plug-in manager below. The plain pointer is kept to look into the
        // fake and must not be used after FreePluginLibraries().
        FakePlugin *p = plugin.get();
        // Entries are separated by commas or line breaks, and quotes keep the blank inside "外挂 二".
        // Five entries go in and two come out: noCaption= lacks a caption, =x lacks a name and
        // justName has no equals sign.
        p->list = QStringLiteral("frmP1=外挂一,\"frmP2=外挂 二\"\nnoCaption=,=x,justName");
        PluginManager().AddPlugin(std::move(plugin));
        const TListDataArray forms = PluginManager().ListPluginForms();
        QCOMPARE(forms.size(), 2);
        QCOMPARE(forms.at(1).name, QStringLiteral("frmP2"));
        QCOMPARE(forms.at(1).caption, QStringLiteral("外挂 二"));

        TWindowTabBar bar(main, main->MdiArea);
        openScreen(QStringLiteral("frmYK_A"), QStringLiteral("甲"));
        bar.SyncWindowTabs();
        QCOMPARE(bar.TabWindowNames(),
                 (QStringList{QStringLiteral("frmYK_A"), QStringLiteral("frmP1"), QStringLiteral("frmP2")}));
        // Open windows come first and plug-in forms after them, so index 1 is frmP1 and index 2 is
        // frmP2. A plug-in form has no sub-window in the area; selecting its tab sends operation 1
        // to the plug-in instead.
        bar.WindowTabs->setCurrentIndex(1);
        QCOMPARE(p->calls, QStringList{QStringLiteral("frmP1:1")});
        bar.WindowTabMouseDown(bar.WindowTabs->tabRect(2).center());
        bar.CloseTabWindow();
        // Closing a plug-in form from its tab is passed on as operation 2, and again it goes to
        // the pressed tab, not the selected one.
        QCOMPARE(p->calls.last(), QStringLiteral("frmP2:2"));
        // Without plug-ins the manager answers with nothing.
        PluginManager().FreePluginLibraries();
        QVERIFY(PluginManager().ListPluginForms().isEmpty());
        bar.SyncWindowTabs();
        QCOMPARE(bar.TabWindowNames(), QStringList{QStringLiteral("frmYK_A")});
    }

    // N in either case switches the bar off. The empty value stands for a key that is not written
    // at all, and then the bar is built.
    void barSwitchedOffInLoginIni_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("built");
        QTest::newRow("N") << "N" << false;
        QTest::newRow("n") << "n" << false;
        QTest::newRow("Y") << "Y" << true;
        QTest::newRow("missing") << "" << true;
    }
    void barSwitchedOffInLoginIni()
    {
        QFETCH(QString, value);
        QFETCH(bool, built);
        TIniFile ini(LoginIniPath());
        if (!value.isEmpty())
            ini.WriteString(QStringLiteral("other"), QStringLiteral("SFXSGJL"), value);
        // The change has to be in the file before the bar is built, since the builder is not
        // handed this ini object.
        ini.UpdateFile();
        // The builder returns null when the bar is switched off. The unique_ptr accepts that, and
        // otherwise deletes the bar before cleanup() deletes the main window.
        std::unique_ptr<TWindowTabBar> bar(BuildWindowTabBar(main, main->MdiArea));
        QCOMPARE(bar != nullptr, built);
    }

    // --- skins and the database switch ---------------------------------------------

    void skinListAndSave()
    {
        writeFile(folder + QStringLiteral("skins/Blue.skn"), "QWidget { color: #123456; }");
        writeFile(folder + QStringLiteral("skins/aqua.skn"), "QWidget { color: #00ffff; }");
        writeFile(folder + QStringLiteral("skins/readme.txt"), "x");
        // The order ignores case: by character code "Blue.skn" (B is 66) would stand before
        // "aqua.skn" (a is 97). The text file is left out, and the entry 无 for no skin comes last.
        QCOMPARE(FillSkinList(SkinsFolder()),
                 (QStringList{QStringLiteral("aqua.skn"), QStringLiteral("Blue.skn"), QStringLiteral("无")}));
        {
            TfrmSetSkin dialog;
            QCOMPARE(dialog.cbSkin->currentText(), QStringLiteral("无"));
            dialog.cbSkin->setCurrentText(QStringLiteral("Blue.skn"));
            // Choosing a skin applies it straight away as a preview; the choice is stored on OK.
            dialog.SkinChosen(QStringLiteral("Blue.skn"));
            QVERIFY(SkinData().Active());
            QVERIFY(qApp->styleSheet().contains(QStringLiteral("#123456")));
            dialog.OKClick();
            // The second OK must replace the stored choice. If it inserted again, the count below
            // would be 2.
            dialog.OKClick();
        }
        QCOMPARE(db->adminValue(QStringLiteral("SELECT count(*) FROM XT_YHCS00 WHERE YGBH00=1002 AND"
                                               " NAME00='SYSTEMSKIN'"))
                     .toInt(),
                 1);
        QCOMPARE(ReadUserSkin(), QStringLiteral("Blue.skn"));
        // The skin is switched off first, so that finding it active afterwards proves
        // LoadUserSkin() applied the stored one.
        SkinData().Deactivate();
        LoadUserSkin();
        QVERIFY(SkinData().Active());
        // A stored name never reaches outside the skins folder.
        db->admin(QStringLiteral("UPDATE XT_YHCS00 SET VALUE0='../Login.INI' WHERE YGBH00=1002"));
        // Blue.skn is still active at this point, so a refused name has to switch the skin off and
        // not just leave the old one in place.
        LoadUserSkin();
        QVERIFY(!SkinData().Active());
    }

    // In these rows "N" means that no such database is defined. "CURRENT" is replaced in the test
    // by the server name now in use, which is known only after Login.INI has been read.
    void databaseSwitchRefuses_data()
    {
        QTest::addColumn<bool>("production");
        QTest::addColumn<QString>("zsk");
        QTest::addColumn<QString>("cxk");
        QTest::addColumn<QString>("message");
        QTest::newRow("no production") << true << "N"
                                       << "q@h:1"
                                       << "您没有定义正式库，无法切换!";
        QTest::newRow("no query") << false << "p@h:1"
                                  << "N"
                                  << "您没有定义查询库，无法切换!";
        QTest::newRow("already production") << true << "CURRENT"
                                            << "q@h:1"
                                            << "您当前使用的已经是正式库，无需切换!";
        QTest::newRow("already query") << false << "p@h:1"
                                       << "CURRENT"
                                       << "您当前使用的已经是查询库，无需切换!";
    }
    void databaseSwitchRefuses()
    {
        QFETCH(bool, production);
        QFETCH(QString, zsk);
        QFETCH(QString, cxk);
        QFETCH(QString, message);
        LoginIniZSKSERVERNAME = zsk == QLatin1String("CURRENT") ? LoginIniSERVERNAME : zsk;
        LoginIniCXKSERVERNAME = cxk == QLatin1String("CURRENT") ? LoginIniSERVERNAME : cxk;
        TFrmZSKYCXKQH dialog;
        // True asks for the production database (ZSK) and false for the query database (CXK). A
        // refusal gives exactly one message and leaves both flags alone, so the program carries
        // on.
        dialog.SwitchTo(production);
        QCOMPARE(prompter->texts(), QStringList{message});
        QVERIFY(!TerminateRequested);
        QVERIFY(!RestartRequested);
    }

    void databaseSwitchRewritesLoginIni()
    {
        const QString current = LoginIniSERVERNAME;
        LoginIniZSKSERVERNAME = current;
        LoginIniCXKSERVERNAME = QStringLiteral("yk_query@localhost:5432");
        int released = 0;
        // The hooks are global, so a copy is kept. It is put back before the first QCOMPARE,
        // because a failing check returns from the test at once and would otherwise leave a hook
        // that refers to the local counter.
        const TMainSessionHooks saved = MainSessionHooks();
        MainSessionHooks().ReleaseWorkstation = [&released] { ++released; };
        TFrmZSKYCXKQH dialog;
        // A successful switch releases the workstation once, writes the query server into
        // Login.INI and asks the program both to end and to start again.
        dialog.SwitchTo(false);
        MainSessionHooks() = saved;
        QCOMPARE(released, 1);
        QVERIFY(TerminateRequested);
        QVERIFY(RestartRequested);
        // A new TIniFile reads the value back from disk, which is what the restarted program will
        // see, not the copy in memory.
        QCOMPARE(TIniFile(LoginIniPath()).ReadString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), {}),
                 QStringLiteral("yk_query@localhost:5432"));
        QString started;
        const auto savedHook = RestartProgramHook();
        RestartProgramHook() = [&started](const QString &program) {
            started = program;
            return true;
        };
        // The request is used up here: the program's own path goes to the hook and
        // RestartRequested is cleared, so a further call would not start it again.
        RestartIfRequested();
        RestartProgramHook() = savedHook;
        QCOMPARE(started, QCoreApplication::applicationFilePath());
        QVERIFY(!RestartRequested);
    }

    void databaseSwitchKeepsUnsavedWork()
    {
        LoginIniCXKSERVERNAME = QStringLiteral("yk_query@localhost:5432");
        openScreen(QStringLiteral("frmYK_A"), QStringLiteral("甲"));
        // The screen refuses to close (as one with unsaved edits does when the user keeps them).
        auto *keeper = new QObject(main);
        // Overriding eventFilter() needs no signals or slots, so this local class does without
        // Q_OBJECT, which moc does not support in local classes.
        struct Refuse : QObject {
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Close) {
                    // Both steps are needed. Returning true keeps the event from the window, but a
                    // close event starts out accepted, so without ignore() close() would count as
                    // agreed.
                    e->ignore();
                    return true;
                }
                return false;
            }
        };
        auto *refuse = new Refuse;
        // Hung below the main window through keeper, the filter outlives this function and is
        // deleted with the window in cleanup().
        refuse->setParent(keeper);
        main->MdiArea->subWindowList().first()->installEventFilter(refuse);
        TFrmZSKYCXKQH dialog;
        // The switch has to get the open windows closed before it changes anything. One refusal
        // leaves both flags off and the server name in Login.INI as it was.
        dialog.SwitchTo(false);
        QVERIFY(!TerminateRequested);
        QVERIFY(!RestartRequested);
        QCOMPARE(TIniFile(LoginIniPath()).ReadString(QStringLiteral("MAIN"), QStringLiteral("SERVERNAME"), {}),
                 LoginIniSERVERNAME);
    }

    void helpAndPublicMenus()
    {
        // Two public modules are entered under the system code +. The program has a screen for the
        // first one, and the second shows that the catalogue may list others.
        db->admin(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES"
                                 " ('+', '+01', 'P_QH', '正式库与查询库相互切换', '1'),"
                                 " ('+', '+02', 'P_OTHER', '其他公共模块', '1')"));
        // For employee 0 the menu comes up with usable public items; the end of the test repeats
        // the build for employee 1002, who lacks the right.
        SessionEmployeeId = 0;
        main->BuildModuleMenu(main->Actions());
        QMenu *help = main->MMenu->findChild<QMenu *>(QStringLiteral("mnuHelp"));
        QVERIFY(help->findChild<QAction *>(QStringLiteral("mnuMessageQuery")) || !help->actions().isEmpty());
        QStringList helpItems;
        for (QAction *a : help->actions())
            helpItems << a->text();
        QVERIFY(helpItems.contains(QStringLiteral("消息查询")));
        QVERIFY(helpItems.contains(QStringLiteral("系统换肤")));
        // Each session start builds the menu after its own user's rights.
        auto publicMenu = [this] {
            // Finds the menu by its title and returns null when it is absent. It is called again
            // after each build, since a pointer from before may no longer be the menu in the bar.
            QMenu *menu = nullptr;
            for (QAction *top : main->MMenu->actions())
                if (top->text() == QStringLiteral("公共模块"))
                    menu = top->menu();
            return menu;
        };
        QMenu *pub = publicMenu();
        QVERIFY(pub);
        // The public menu stands before the window and help menus.
        const QList<QAction *> tops = main->MMenu->actions();
        // Third from the end: with n menus at the top, the public one has index n-3, followed by
        // the window and help menus.
        QCOMPARE(tops.at(tops.size() - 3)->menu(), pub);
        // A second session start finds the items again instead of adding them twice.
        main->BuildModuleMenu(main->Actions());
        pub = publicMenu();
        QVERIFY(pub);
        int switches = 0;
        for (QAction *a : pub->actions())
            switches += a->text() == QStringLiteral("正式库与查询库相互切换") ? 1 : 0;
        QCOMPARE(switches, 1);
        // The database switch is the one public module this program carries: its item opens it.
        QStringList opened;
        // The runner takes the place of running the dialog, which would otherwise wait for a user.
        // It notes the dialog's class and answers as if it had been cancelled.
        SetModalRunner([&opened](QDialog *d) {
            opened << d->metaObject()->className();
            return int(QDialog::Rejected);
        });
        for (QAction *a : pub->actions())
            if (a->text() == QStringLiteral("正式库与查询库相互切换"))
                a->trigger();
        SetModalRunner({});
        QCOMPARE(opened, QStringList{QStringLiteral("TFrmZSKYCXKQH")});
        // An employee without the public right cannot use it.
        SessionEmployeeId = 1002;
        main->BuildModuleMenu(main->Actions());
        pub = publicMenu();
        QVERIFY(pub);
        // Without the right the menu is hidden and its items are disabled as well, so an item
        // cannot be triggered by another way such as a shortcut. Separators have no such state to
        // check.
        QVERIFY(!pub->menuAction()->isVisible());
        for (QAction *a : pub->actions())
            if (!a->isSeparator())
                QVERIFY(!a->isEnabled());
    }

    // --- system messages --------------------------------------------------------------

    void messageFont_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("empty") << ""
                               << "宋体" << 11 << false << false;
        QTest::newRow("name alone") << "黑体"
                                    << "宋体" << 11 << false << false;
        QTest::newRow("name and size") << "黑体,14pt"
                                       << "黑体" << 14 << false << false;
        QTest::newRow("bold") << "宋体,12pt,Bold"
                              << "宋体" << 12 << true << false;
        QTest::newRow("bold italic") << "宋体,12pt,Bold, Italic"
                                     << "宋体" << 12 << true << true;
        QTest::newRow("size not digits") << "宋体,abpt,Italic"
                                         << "宋体" << 11 << false << true;
    }
    void messageFont()
    {
        QFETCH(QString, description);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        const QFont f = MessageFont(description);
        // family() returns the name that was asked for, not the font the system found, so the test
        // passes on a machine without these Chinese fonts.
        QCOMPARE(f.family(), family);
        QCOMPARE(f.pointSize(), size);
        QCOMPARE(f.bold(), bold);
        QCOMPARE(f.italic(), italic);
    }

    void messageListByDepartmentAndDate()
    {
        // The four messages separate the rules: 1 is on its last valid day and goes to all
        // departments, 2 expired the day before, 3 goes to departments 12 and 35, and 4 goes to 1
        // and 24. Department 24 should therefore see 1 and 4.
        publish(1, QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("20261213"), QString(),
                QStringLiteral("今天到期的通知"));
        publish(2, QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("20261212"), QString(),
                QStringLiteral("昨天到期的通知"));
        publish(3, QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("20271231"), QStringLiteral("12,35"),
                QStringLiteral("给十二和三十五科"));
        publish(4, QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("20271231"), QStringLiteral("1,24"),
                QStringLiteral("给一和二十四科"));
        // The constructor already loads the list, so the text can be read without showing the
        // dialog.
        TFrmXT_Message list;
        const QString text = list.RichEdit1->toPlainText();
        QVERIFY(text.contains(QStringLiteral("今天到期的通知")));
        QVERIFY(!text.contains(QStringLiteral("昨天到期的通知")));
        QVERIFY(!text.contains(QStringLiteral("给十二和三十五科")));
        QVERIFY(text.contains(QStringLiteral("给一和二十四科")));
        QVERIFY(text.contains(QStringLiteral("发布科室:中心药库")));
        QVERIFY(text.contains(QString(73, QLatin1Char('-'))));
        // Ticking the box reloads the list and swaps the current messages for the expired ones; it
        // does not add them.
        list.cdSfgq->setChecked(true);
        QVERIFY(list.RichEdit1->toPlainText().contains(QStringLiteral("昨天到期的通知")));
        QVERIFY(!list.RichEdit1->toPlainText().contains(QStringLiteral("今天到期的通知")));
        // Department 35 sees the message to 12 and 35; department 1 does not.
        SessionDeptId = 35;
        // Changing the session's department does not refresh the text, so the list is loaded
        // again. The false asks for current messages, although the box is still ticked.
        list.LoadMessageList(SystemCode, false);
        QVERIFY(list.RichEdit1->toPlainText().contains(QStringLiteral("给十二和三十五科")));
        // Department numbers have to match whole: a plain text search would find 1 inside "12,35"
        // and show message 3 to the wrong department.
        SessionDeptId = 1;
        list.LoadMessageList(SystemCode, false);
        QVERIFY(!list.RichEdit1->toPlainText().contains(QStringLiteral("给十二和三十五科")));
        // A quote in a department list stays data.
        SessionDeptId = 24;
        list.ComKS->addItem(QStringLiteral("x"), QStringLiteral("1' or '1'='1"));
        list.ComKS->setCurrentIndex(list.ComKS->count() - 1);
        QVERIFY(!list.RichEdit1->toPlainText().contains(QStringLiteral("给一和二十四科")));
    }

    // With XT_SFTPTSXXGN at N only kind 1, the notices, opens the list at login. With Y a message
    // of kind 0 is enough.
    void loginShowsTheListOnlyWhenSomethingWaits_data()
    {
        QTest::addColumn<QString>("both");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("notice, notices only") << "N"
                                              << "1" << true;
        QTest::newRow("message, notices only") << "N"
                                               << "0" << false;
        QTest::newRow("message, both kinds") << "Y"
                                             << "0" << true;
    }
    void loginShowsTheListOnlyWhenSomethingWaits()
    {
        QFETCH(QString, both);
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        // This must come before ShowUnreadMessages(), because it also renews the parameter cache.
        setParam(QStringLiteral("XT_SFTPTSXXGN"), both);
        publish(7, QStringLiteral("3"), kind, QStringLiteral("20271231"), QString());
        int opened = 0;
        SetModalRunner([&opened](QDialog *d) {
            ++opened;
            // Counts each dialog and answers 1 only for the message list, so a different dialog
            // would be treated as cancelled.
            return d->objectName() == QStringLiteral("FrmXT_Message") ? 1 : 0;
        });
        ShowUnreadMessages(SystemCode);
        QCOMPARE(opened, shown ? 1 : 0);
    }

    void popupReadsAndRecordsMessages()
    {
        publish(11, QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("20991231"), QString(),
                QStringLiteral("第一条"));
        publish(12, QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("20991231"), QStringLiteral("24"),
                QStringLiteral("第二条"));
        publish(13, QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("20991231"), QStringLiteral("31"),
                QStringLiteral("别的科室"));
        // Called directly, this does what a timer tick does. Of the three messages, 11 has no
        // department list, 12 is for all systems and names department 24, and 13 is for department
        // 31, so two remain.
        CheckUnreadMessages();
        TFrmUserMessage *popup = UserMessageWindow();
        QVERIFY(popup);
        QCOMPARE(popup->qryMsg.size(), 2);
        QVERIFY(popup->TrayActive());
        // New messages first show up as a tray icon. The double click opens the popup and takes
        // the icon away.
        popup->TrayDoubleClick();
        QVERIFY(!popup->TrayActive());
        // isVisibleTo() asks whether the arrow would show along with the popup, so the answer does
        // not depend on the popup really being on the screen. With two messages waiting there is a
        // next one.
        QVERIFY(popup->ImgNext->isVisibleTo(popup));
        QCOMPARE(popup->lblTitle->text(), QStringLiteral("王库管（kg01），您好"));
        // This moves on to the last message, so the arrow disappears, and both messages now have a
        // read record for this employee and department. Those records keep them out of the next
        // check.
        popup->ReadMsgWriteLog();
        QVERIFY(!popup->ImgNext->isVisibleTo(popup));
        QCOMPARE(
            db->adminValue(QStringLiteral("SELECT count(*) FROM XT_YHXXRZ WHERE JSYGBH=1002 AND JSKSBH=24")).toInt(),
            2);
        // Once read, the next tick has nothing: the tray icon goes off.
        CheckUnreadMessages();
        QVERIFY(popup->qryMsg.isEmpty());
        QVERIFY(!popup->TrayActive());
    }

    void promptTimerFollowsItsParameters()
    {
        db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00 IN ('HT_SFQYXTXXTSGN','HT_XTXXTSSJJG')"));
        StartMessagePromptTimer();
        QVERIFY(!MessagePromptTimer());
        // Unlike setParam(), this does not renew ParamCache, so the start has to notice a row
        // added after the cache was created.
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES"
                                 " ('HT_SFQYXTXXTSGN', 'Y', '0', '999')"));
        StartMessagePromptTimer();
        QVERIFY(MessagePromptTimer());
        // Without an interval parameter the timer ticks every 10000 milliseconds.
        QCOMPARE(MessagePromptTimer()->interval(), 10000);
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES"
                                 " ('HT_XTXXTSSJJG', '3000', '0', '999')"));
        // A QPointer turns null when its object is destroyed. It shows that a second start deletes
        // the old timer at once; otherwise two timers would tick side by side.
        QPointer<QTimer> first = MessagePromptTimer();
        StartMessagePromptTimer();
        QVERIFY(first.isNull());
        QCOMPARE(MessagePromptTimer()->interval(), 3000);
    }

    // --- the update check -----------------------------------------------------------

    void shareConnectionStrings_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("path") << "/mnt/upd"
                              << "/mnt/upd"
                              << ""
                              << "";
        QTest::newRow("path@user") << "/mnt/upd@admin"
                                   << "/mnt/upd"
                                   << "admin"
                                   << "";
        QTest::newRow("path@user/password") << "/mnt/upd@admin/s3cret"
                                            << "/mnt/upd"
                                            << "admin"
                                            << "s3cret";
    }
    void shareConnectionStrings()
    {
        QFETCH(QString, connection);
        QFETCH(QString, path);
        QFETCH(QString, user);
        QFETCH(QString, password);
        const UpdateShare s = SplitUpdateShare(connection);
        QCOMPARE(s.path, path);
        QCOMPARE(s.user, user);
        QCOMPARE(s.password, password);
    }

    void baseNameAndArguments()
    {
        // A name without an extension gives an empty result, not the name itself. Backslashes
        // count as separators on any platform, and the dot in the folder a.b is not taken for an
        // extension.
        QCOMPARE(ExtractFileBaseName(QStringLiteral("/opt/yk/ykclient")), QString());
        QCOMPARE(ExtractFileBaseName(QStringLiteral("C:\\yk\\药库.exe")), QStringLiteral("药库"));
        QCOMPARE(ExtractFileBaseName(QStringLiteral("/opt/a.b/prog.bin")), QStringLiteral("prog"));
        // The system code comes first, and mode 1 adds "a". An empty code becomes ALL, and mode 0
        // adds nothing.
        QCOMPARE(UpdaterArguments(QStringLiteral("3"), 1), (QStringList{QStringLiteral("3"), QStringLiteral("a")}));
        QCOMPARE(UpdaterArguments(QString(), 0), QStringList{QStringLiteral("ALL")});
        // A path that climbs out of the folder, or an absolute one, gives an empty result.
        // Backslashes are turned into slashes, so lists written on Windows work here.
        QCOMPARE(FileInsideFolder(QStringLiteral("/p"), QStringLiteral("../etc/passwd")), QString());
        QCOMPARE(FileInsideFolder(QStringLiteral("/p"), QStringLiteral("/etc/passwd")), QString());
        QCOMPARE(FileInsideFolder(QStringLiteral("/p"), QStringLiteral("lib\\a.so")), QStringLiteral("/p/lib/a.so"));
    }

    // Only "changed file" starts the updater; each other row alters one condition of it. exeIdList
    // maps a system code to the section with its files, so 5=OTHER leaves system 3 without any.
    void updateCheck_data()
    {
        QTest::addColumn<QString>("autoUpdate");
        QTest::addColumn<QString>("exeIdList");
        QTest::addColumn<QString>("shareAge"); // "newer", "same", "absent"
        QTest::addColumn<bool>("updaterPresent");
        QTest::addColumn<bool>("started");
        QTest::newRow("mode off") << "0"
                                  << "3=YKFILES"
                                  << "newer" << true << false;
        QTest::newRow("changed file") << "1"
                                      << "3=YKFILES"
                                      << "newer" << true << true;
        QTest::newRow("same age") << "1"
                                  << "3=YKFILES"
                                  << "same" << true << false;
        QTest::newRow("file only local") << "1"
                                         << "3=YKFILES"
                                         << "absent" << true << false;
        QTest::newRow("no entry for the system") << "1"
                                                 << "5=OTHER"
                                                 << "newer" << true << false;
        QTest::newRow("updater missing") << "1"
                                         << "3=YKFILES"
                                         << "newer" << false << false;
    }
    void updateCheck()
    {
        QFETCH(QString, autoUpdate);
        QFETCH(QString, exeIdList);
        QFETCH(QString, shareAge);
        QFETCH(bool, updaterPresent);
        QFETCH(bool, started);
        QTemporaryDir share;
        const QDateTime old(QDate(2026, 1, 1), QTime(8, 0));
        // DefaultServer names the key to look up in ServerList, which holds path, user and
        // password in one string. Both values go into one arg() call, so a percent sign in the
        // folder's path is not taken for a placeholder.
        writeFile(folder + QStringLiteral("AutoUpdate.ini"),
                  QStringLiteral("[Option]\r\nAutoUpdateMode=%1\r\nDefaultServer=server\r\n[ServerList]\r\n"
                                 "server=%2@upd/pw\r\n")
                      .arg(autoUpdate, share.path())
                      .toUtf8());
        // System 3 leads to the section YKFILES with two files. The second one points outside the
        // program folder.
        writeFile(share.filePath(QStringLiteral("UpdateFileList.ini")),
                  QStringLiteral("[ExeIDList]\r\n%1\r\n[YKFILES]\r\nf1=lib/ykdata.bin\r\nf2=../outside.bin\r\n"
                                 "[PublicFile]\r\n")
                      .arg(exeIdList)
                      .toUtf8());
        writeFile(folder + QStringLiteral("lib/ykdata.bin"), "old", old);
        // The local file dates from 1 January 2026, and the newer copy on the share from 4
        // January. For "absent" nothing is written, and a file missing on the share does not count
        // as changed.
        if (shareAge == QLatin1String("newer"))
            writeFile(share.filePath(QStringLiteral("lib/ykdata.bin")), "new", old.addDays(3));
        else if (shareAge == QLatin1String("same"))
            writeFile(share.filePath(QStringLiteral("lib/ykdata.bin")), "old", old);
        // This copy is nine days newer, yet the "same age" row expects no start, so the check has
        // to skip an entry that leaves the folder.
        writeFile(share.filePath(QStringLiteral("../outside.bin")), "x", old.addDays(9));
        if (updaterPresent)
            writeFile(folder + QStringLiteral("RIViduZerivu.exe"), "#!/bin/sh\n");
        QString program;
        QStringList arguments;
        const auto saved = UpdaterLauncher();
        UpdaterLauncher() = [&](const QString &p, const QStringList &a) {
            program = p;
            arguments = a;
            return true;
        };
        const bool result = CheckForUpdates(QStringLiteral("3"), 1);
        UpdaterLauncher() = saved;
        QCOMPARE(result, started);
        // The path stays empty unless the launcher was called, so this catches a start that the
        // return value does not admit to.
        QCOMPARE(!program.isEmpty(), started);
        if (started) {
            QCOMPARE(program, folder + QStringLiteral("RIViduZerivu.exe"));
            QCOMPARE(arguments, (QStringList{QStringLiteral("3"), QStringLiteral("a")}));
            // The program must end so that the updater can replace its files; the ExeName entry
            // written to AutoUpdate.ini must not be empty by then.
            QVERIFY(TerminateRequested);
            QVERIFY(!TIniFile(folder + QStringLiteral("AutoUpdate.ini"))
                         .ReadString(QStringLiteral("Option"), QStringLiteral("ExeName"), {})
                         .isEmpty());
        }
        if (!updaterPresent)
            QVERIFY(prompter->last().startsWith(QStringLiteral("更新文件：")));
        // The check copies the list and nothing else; the program's files stay as they were.
        QFile local(folder + QStringLiteral("lib/ykdata.bin"));
        QVERIFY(local.open(QIODevice::ReadOnly));
        QCOMPARE(local.readAll(), QByteArray("old"));
        // With the mode on, the list is copied in each of these rows, even where nothing is
        // started afterwards.
        if (autoUpdate == QLatin1String("1"))
            QVERIFY(QFile::exists(folder + QStringLiteral("UpdateFileList.ini")));
    }

    void unreachableShareKeepsThePasswordHidden()
    {
        writeFile(folder + QStringLiteral("AutoUpdate.ini"),
                  "[Option]\r\nAutoUpdateMode=1\r\n[ServerList]\r\nserver=/no/such/share@upd/s3cret\r\n");
        // The folder does not exist, so the check gives up with false. Exactly one message tells
        // the user, and it must not quote the connection string as it stands in the file, since
        // that ends with the password.
        QVERIFY(!CheckForUpdates(QStringLiteral("3"), 1));
        QCOMPARE(prompter->records.size(), 1);
        QVERIFY(prompter->last().contains(QStringLiteral("无法连接")));
        QVERIFY(!prompter->last().contains(QStringLiteral("s3cret")));
    }
};

// Provides main() with a QApplication, which the widgets need, and runs the private slots. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestPeriphery)
#include "tst_periphery.moc"
