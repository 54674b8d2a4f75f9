// The main window: rights on the menu and at run time, the database checks of the
// session start, opening screens by name, the status texts, the prompts of the first
// show, the actions' checks, switching user, idling and exit.
#include "foundation/basescreens.h"
#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/frmabout.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "foundation/syslogin.h"
#include "foundation/toolbuttons.h"
#include "printing/frmtpl_preview.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "shell/mainhost.h"
#include "shell/screenregistry.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Follows the form name in the message for a screen that is not registered, so tests compare with
// opened + NotRegistered. The space after the exclamation mark is part of the compared text and
// must stay.
const QString NotRegistered = QStringLiteral("没有注册,请在TfrmMain.FormShow中注册! ");

// Adds nothing to its base. Tests register it under more than one class name, TfrmTstEntry and
// TfrmTstOther, when they need two different screens open at once, and exitQuestion uses the
// EditMode it inherits.
class TstEntry : public TfrmOperateModel
{
};
// Stands in for query screens. screensOfTheActions registers it twice, once as a screen found by
// its form name and once as one created anew at each call.
class TstQuery : public TfrmQueryModel
{
};
// A screen with the usual tool buttons, a box to type in and an editable grid.
class TstKeys : public TfrmOperateModel
{
public:
    TstKeys()
    {
        // The captions carry the mnemonics I, P and X. Two of them, P and I, are also claimed by
        // the main window's tool bar and menu, which is the clash
        // screenMnemonicsWinOverTheMainWindow needs.
        auto *bar = new QHBoxLayout;
        for (const char *caption : {"导入(&I)", "打印(&P)", "退出(&X)"}) {
            QToolButton *b = AddToolButton(this, bar, QString(), QString::fromUtf8(caption));
            // Records the caption instead of acting, so a test can tell which button a key reached
            // and how often. The button pointer is captured by value because b goes out of scope
            // with the loop.
            connect(b, &QToolButton::clicked, this, [this, b] { clicked << b->text(); });
        }
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(bar);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
        model.setRowCount(2);
        model.setColumnCount(2);
        grid = new QTableView(this);
        grid->setModel(&model);
        layout->addWidget(grid);
    }
    QStringList clicked;
    QLineEdit *edit;
    QTableView *grid;
    // Held by value and therefore constructed before the constructor body hands it to the grid. On
    // destruction it goes before the grid, which is a child widget deleted later by the base
    // class; Qt's views cope with a model that disappears first.
    QStandardItemModel model;
};
// A screen whose construction fails, as one does when its opening statement is refused.
class TstBroken : public TfrmOperateModel
{
public:
    // Throws from the constructor, so no object comes into being and the caller gets no pointer to
    // clean up. The text has to reach the error prompt unchanged, where
    // screenThatCannotBeBuiltSaysWhy compares it.
    TstBroken() { throw DbError(QStringLiteral("relation \"yk_nosuch\" does not exist")); }
};

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row, so a test
// begins with a new database object, prompter and main window. A typical test writes rights and
// parameters through db, calls startAs, runs an action, then reads the prompter's records and the
// open sub windows. The session data, hooks, clock source and screen registry are global, so
// whatever a test changes there has to be undone in cleanup() or set again in init().
class TestMainWindow : public QObject
{
    Q_OBJECT

    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    TfrmMain *main = nullptr;
    // The hooks as they were before the test. Tests install lambdas that capture their own locals
    // by reference, so the hooks must be put back before another test can call them.
    TMainSessionHooks savedHooks;
    // Counts calls of the ReleaseWorkstation hook set in init(). exitQuestion expects one call
    // when the window really closes and none when the exit is refused.
    int releases = 0;

    // Gives the employee exactly these modules of this system, through a group of their own.
    void grantOnly(int employee, const QStringList &actions)
    {
        // Employee 1002 gets the group TST1002. Old memberships and the group's old modules are
        // deleted first, so a second call replaces the rights instead of adding to them. With an
        // empty list the employee still belongs to a group, but one without modules.
        const QString group = QStringLiteral("TST%1").arg(employee);
        db->admin(QStringLiteral("DELETE FROM XT_YHZB00 WHERE YGBH00=?"), {employee});
        db->admin(QStringLiteral("DELETE FROM XT_ZBQX00 WHERE ZBDM00=?"), {group});
        db->admin(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (?, ?)"), {employee, group});
        // The action name is looked up as MKNBMC among the modules of system 3, the SystemCode set
        // in init(). A name without a matching row inserts nothing and raises no error, so a
        // misspelt action shows up later as a right that was not granted.
        for (const QString &a : actions)
            db->admin(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) SELECT XTDM00, ?, MKDM00"
                                     " FROM XT_XTMK00 WHERE XTDM00='3' AND MKNBMC=?"),
                      {group, a});
    }
    void setParam(const QString &name, const QString &value)
    {
        // Deleting before inserting leaves a single row for the name, whatever the demo data held.
        db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00=?"), {name});
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES (?, ?, '0', '999')"),
                  {name, value});
        // The cache object is replaced after the row is written, so a value it had already read
        // cannot hide the new one. This lets parameterSwitches change a parameter in the middle of
        // a session.
        delete ParamCache;
        ParamCache = new Tparameter(SystemCode);
    }
    int triggerCount(const QString &like)
    {
        // PostgreSQL folds unquoted names to lower case, hence upper() and patterns written in
        // capitals. In LIKE an underscore matches any one character. Triggers that the server
        // makes for constraints are left out by tgisinternal, and triggers of all tables count
        // together.
        return db
            ->adminValue(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal"
                                        " AND upper(tgname) LIKE ?"),
                         {like})
            .toInt();
    }
    // The posting triggers the session start asks for: exactly nine TR_YK_% and the catalogue's one.
    void completeTriggers()
    {
        // Returning NEW from a BEFORE UPDATE trigger lets the update through unchanged, so the
        // fillers satisfy the count without affecting the data.
        db->admin(QStringLiteral("CREATE OR REPLACE FUNCTION tst_noop() RETURNS trigger LANGUAGE plpgsql"
                                 " AS $$BEGIN RETURN NEW; END$$"));
        // The count is taken once, as the starting index. With seven triggers present the loop
        // creates tr_yk_tst7 and tr_yk_tst8; with nine or more it creates none, and it does not
        // remove a surplus.
        for (int i = triggerCount(QStringLiteral("TR_YK_%")); i < 9; ++i)
            db->admin(QStringLiteral("CREATE TRIGGER tr_yk_tst%1 BEFORE UPDATE ON XT_XTMK00 FOR EACH ROW"
                                     " EXECUTE FUNCTION tst_noop()")
                          .arg(i));
        if (triggerCount(QStringLiteral("TR_BM_YD0000_BFUPDDET")) == 0)
            db->admin(QStringLiteral("CREATE TRIGGER tr_bm_yd0000_bfupddet BEFORE UPDATE ON BM_YD0000 FOR EACH ROW"
                                     " EXECUTE FUNCTION tst_noop()"));
    }
    QStringList ykTriggers()
    {
        // Fetches the names one by one, because adminValue yields a single value, in alphabetical
        // order and in capitals. The sorting matters: entries 0 and 1 are the ones the
        // switched-off check is expected to name, in that order. It relies on completeTriggers
        // having brought the number to nine.
        QStringList names;
        for (int i = 0; i < 9; ++i)
            names << db->adminValue(QStringLiteral("SELECT upper(tgname) FROM pg_trigger WHERE NOT tgisinternal AND"
                                                   " upper(tgname) LIKE 'TR_YK_%' ORDER BY 1 OFFSET ?"),
                                    {i})
                         .toString();
        return names;
    }
    QString tableOf(const QString &trigger)
    {
        // A PostgreSQL trigger belongs to a table, and both DROP TRIGGER and ALTER TABLE need that
        // table's name. The trigger name must be given in capitals, as ykTriggers returns it.
        return db
            ->adminValue(QStringLiteral("SELECT c.relname::text FROM pg_trigger t JOIN pg_class c ON"
                                        " c.oid = t.tgrelid WHERE upper(t.tgname) = ?"),
                         {trigger})
            .toString();
    }
    QAction *act(const char *name) { return main->Action(QString::fromLatin1(name)); }
    QAction *topMenu(const char *objectName)
    {
        // Returns the action that represents the menu in the menu bar; its visible and enabled
        // states are those of the menu's entry. The result of findChild is used unchecked, so the
        // object name must exist.
        return main->MMenu->findChild<QMenu *>(QString::fromLatin1(objectName))->menuAction();
    }
    int children() const { return int(main->MdiArea->subWindowList().size()); }
    // The key test screen, open and focused in the shown, active main window.
    TstKeys *openKeysScreen()
    {
        // The class is registered with a leading T and opened by the form name without it:
        // TfrmTstKeys and frmTstKeys.
        RegisterScreenClass(QStringLiteral("TfrmTstKeys"), &CreateScreen<TstKeys>);
        main->ShowChildForm(QStringLiteral("frmTstKeys"));
        main->show();
        main->activateWindow();
        // Mnemonics and shortcuts are delivered to the active window, so without activation the
        // key tests would prove nothing. A null result tells the caller to fail, which is why
        // callers check it with QVERIFY.
        if (!QTest::qWaitForWindowActive(main))
            return nullptr;
        // The cast is unchecked and takes the first sub window, so this helper must be called
        // before any other screen is opened.
        auto *screen = static_cast<TstKeys *>(main->MdiArea->subWindowList().first()->widget());
        screen->edit->setFocus();
        return screen;
    }
    // Panel 2 holds the status text that screens write. Elsewhere the tests read the user from
    // panel 0, the department from panel 1 and the clock from panel 4.
    QString status() const { return main->SBar->panelText(2); }
    // The session of a user with these modules, shown for the first time.
    void startAs(int employee, const QStringList &actions)
    {
        // Rights and employee must be in place before FormShow, since that call starts the session
        // and sets the menu from them.
        grantOnly(employee, actions);
        SessionEmployeeId = employee;
        main->FormShow();
        // QVERIFY returns from this helper and not from the test that called it; the failure is
        // recorded, but the test continues with its next line.
        QVERIFY(!TerminateRequested);
        // Drops whatever the session start asked or reported, so that tests count prompts from
        // zero. Scripted answers are therefore added after this call, as exitQuestion does.
        prompter->clear();
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        // The database comes first: the connection and the posting triggers must be ready before a
        // session start can pass its checks.
        db->connectMain();
        completeTriggers();
        prompter = new ScriptedPrompter;
        TerminateRequested = false;
        SystemCode = QStringLiteral("3");
        SessionEmployeeId = 1002;
        SessionEmployeeName = QStringLiteral("王库管");
        // Department 24 is the drug store that the tests' own SQL refers to in YKBMBH=24 and
        // BMBH00=24. Changing it here means changing those statements too.
        SessionDeptId = 24;
        SessionDeptName = QStringLiteral("中心药库");
        DeptHospitalId = QStringLiteral("770001");
        ParamCache = new Tparameter(SystemCode);
        savedHooks = MainSessionHooks();
        releases = 0;
        // Replaced by a counter so that closing the main window can be observed. The logout dialog
        // is left empty; tests that switch user or idle supply their own function.
        MainSessionHooks().ReleaseWorkstation = [this] { ++releases; };
        MainSessionHooks().ShowLogoutDialog = nullptr;
        // Created last, when the session data, the parameter cache and the hooks already have
        // their values for the test.
        main = new TfrmMain;
    }
    void cleanup()
    {
        // The main window goes first, while the parameter cache, prompter and database it worked
        // with still exist.
        delete main;
        main = nullptr;
        MainSessionHooks() = savedHooks;
        // An empty source removes the fixed time that clockReadsTheWorkstationClock installs.
        SetClockSource({});
        // The screen registry outlives the main window. The last two names are real screens of the
        // program that screensOfTheActions overlays with test classes, and those must not remain
        // for later tests.
        for (const char *c : {"TfrmTstEntry", "TfrmTstOther", "TfrmTstKeys", "TfrmTstQuery", "TfrmTstBroken",
                              "TfrmYK_YPKCCX", "TfrmYK_RKTJ"})
            UnregisterScreenClass(QString::fromLatin1(c));
        delete ParamCache;
        ParamCache = nullptr;
        ResetSystemParamsForTest();
        delete prompter;
        delete db;
        TerminateRequested = false;
    }

    void actionsFollowRights_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("employee");
        QTest::addColumn<bool>("switchedOff");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        QTest::newRow("granted") << "R_YPRK" << 1002 << false << true << true;
        QTest::newRow("not granted") << "K_CGJHGL" << 1002 << false << false << false;
        QTest::newRow("granted but switched off") << "R_YPRK" << 1002 << true << false << false;
        // This row switches the module off as well, yet expects the action to stay: for employee 0
        // neither a missing grant nor BZ0000='0' takes anything away.
        QTest::newRow("employee 0 holds every module") << "K_CGJHGL" << 0 << true << true << true;
        QTest::newRow("switching user, module held by none") << "S_ZX" << 0 << true << true << true;
        // A hidden action is out of reach (Qt disables what it hides).
        QTest::newRow("switching user without the module") << "S_ZX" << 1002 << false << false << false;
        // Here even employee 0 does not see the action, because the test sets YK_SFQYHHCGGN to N.
        // The parameter outranks the rights.
        QTest::newRow("arrivals hidden while unused") << "K_CGDDHQR" << 0 << false << false << false;
    }
    void actionsFollowRights()
    {
        QFETCH(QString, action);
        QFETCH(int, employee);
        QFETCH(bool, switchedOff);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        // Has to happen before startAs, since the states compared below are those set by the
        // session start.
        if (switchedOff)
            db->admin(QStringLiteral("UPDATE XT_XTMK00 SET BZ0000='0' WHERE MKNBMC=?"), {action});
        // The demo hospital buys through purchase orders; these rows expect the system's default.
        setParam(QStringLiteral("YK_SFQYHHCGGN"), QStringLiteral("N"));
        startAs(employee, {QStringLiteral("R_YPRK"), QStringLiteral("S_Exit")});
        QAction *a = main->Action(action);
        QCOMPARE(a->isEnabled(), enabled);
        QCOMPARE(a->isVisible(), visible);
    }

    void menusAndToolBarShowOnlyWhatIsGranted()
    {
        startAs(1002, {QStringLiteral("R_YPRK"), QStringLiteral("T_CRMXTJ")});
        QVERIFY(topMenu("mnuRKGL")->isVisible());
        QVERIFY(!topMenu("mnuCKGL")->isVisible());
        QVERIFY(!topMenu("mnuCKGL")->isEnabled());
        QVERIFY(topMenu("mnuCXTJ")->isVisible());
        auto *query = main->MMenu->findChild<QMenu *>(QStringLiteral("mnuCXTJ"));
        // A granted module keeps the menus above it visible: T_CRMXTJ shows its submenu and the
        // top menu mnuCXTJ. The neighbouring submenu has nothing granted and disappears although
        // its parent stays.
        QVERIFY(query->findChild<QMenu *>(QStringLiteral("药品出入统计"))->menuAction()->isVisible());
        QVERIFY(!query->findChild<QMenu *>(QStringLiteral("药品其他统计"))->menuAction()->isVisible());
        QVERIFY(act("R_YPRK")->isVisible());
        QVERIFY(!act("R_RKSH")->isVisible());
        // A button without right is hidden, not removed from the tool bar. Code that walks through
        // ToolBar1->actions() must therefore test isVisible() itself, as the tool bar tests below
        // do.
        QVERIFY(main->ToolBar1->actions().contains(act("R_RKSH")));
        QCOMPARE(act("S_XGKL")->iconText(), QStringLiteral("改密(&P)"));
        QCOMPARE(main->SBar->panelText(0), QStringLiteral("王库管"));
        QCOMPARE(main->SBar->panelText(1), QStringLiteral("中心药库"));
    }

    void disabledActionDoesNothing()
    {
        startAs(1002, {QStringLiteral("R_YPRK")});
        // Two different paths are tried. Qt itself ignores trigger() on a disabled action, while
        // ExecuteAction is called by name and has to turn the request down on its own. Both must
        // stay silent and open nothing.
        act("K_CGJHGL")->trigger();
        main->ExecuteAction(QStringLiteral("K_CGJHGL"));
        QVERIFY(prompter->records.isEmpty());
        QCOMPARE(children(), 0);
    }

    void rightIsCheckedAgainWhenTheActionRuns()
    {
        startAs(1002, {QStringLiteral("R_YPRK")});
        act("R_YPRK")->trigger();
        QVERIFY(prompter->records.isEmpty());
        QVERIFY(main->findChild<QWidget *>(QStringLiteral("frmYK_YPRK")));
        // The right is taken away while the menu still offers the action.
        grantOnly(1002, {});
        prompter->clear();
        // The menu has not been rebuilt since the right was withdrawn, so the action is still
        // enabled and the request gets as far as the check at run time. That check reports the
        // refusal and then disables and hides the action, so menu and rights agree again.
        act("R_YPRK")->trigger();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("对不起，您没有该菜单的使用权限！")});
        QVERIFY(!act("R_YPRK")->isEnabled());
        QVERIFY(!act("R_YPRK")->isVisible());
    }

    void sessionStartChecksTriggers_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("detail");
        QTest::newRow("complete") << ""
                                  << "";
        // Eight and ten triggers give the same message: the check wants exactly nine, so one too
        // many is refused like one too few.
        QTest::newRow("eight") << "drop"
                               << "系统缺少必要的触发器";
        QTest::newRow("ten") << "add"
                             << "系统缺少必要的触发器";
        QTest::newRow("catalogue trigger missing") << "dropBm"
                                                   << "触发器TR_BM_YD0000_BFUPDDET缺少或已经失效";
        // The placeholders are filled in the test with the first two trigger names, which depend
        // on the database. The two spaces between them and the full stop belong to the expected
        // text.
        QTest::newRow("two switched off") << "disable"
                                          << "系统如下触发器不可用:  %1  %2.";
        QTest::newRow("catalogue trigger off") << "disableBm"
                                               << "触发器TR_BM_YD0000_BFUPDDET不可用";
    }
    void sessionStartChecksTriggers()
    {
        QFETCH(QString, change);
        QFETCH(QString, detail);
        // Read before anything is dropped or disabled, while the nine names are still complete.
        const QStringList yk = ykTriggers();
        if (change == QLatin1String("drop"))
            db->admin(QStringLiteral("DROP TRIGGER %1 ON %2").arg(yk[0], tableOf(yk[0])));
        else if (change == QLatin1String("add"))
            db->admin(QStringLiteral("CREATE TRIGGER tr_yk_tst_extra BEFORE UPDATE ON XT_XTMK00 FOR EACH ROW"
                                     " EXECUTE FUNCTION tst_noop()"));
        else if (change == QLatin1String("dropBm"))
            db->admin(QStringLiteral("DROP TRIGGER tr_bm_yd0000_bfupddet ON BM_YD0000"));
        else if (change == QLatin1String("disableBm"))
            db->admin(QStringLiteral("ALTER TABLE BM_YD0000 DISABLE TRIGGER tr_bm_yd0000_bfupddet"));
        else if (change == QLatin1String("disable"))
            for (int i : {1, 0})
                db->admin(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER %2").arg(tableOf(yk[i]), yk[i]));
        // Granted so that the successful row can show that the session start went on to apply the
        // rights.
        grantOnly(1002, {QStringLiteral("R_YPRK")});

        // InitSession is called directly because its return value is under test. A refusal has to
        // show twice, as false and as TerminateRequested.
        const bool started = main->InitSession();
        QCOMPARE(started, detail.isEmpty());
        QCOMPARE(TerminateRequested, !started);
        if (started) {
            QVERIFY(prompter->records.isEmpty());
            QVERIFY(act("R_YPRK")->isEnabled());
            return;
        }
        QCOMPARE(prompter->records.size(), 1);
        const PromptRecord &r = prompter->records[0];
        QCOMPARE(r.kind, QStringLiteral("error"));
        QCOMPARE(r.caption, QStringLiteral("错误"));
        QCOMPARE(r.text, QStringLiteral("系统错误,请与系统管理员联系."));
        // The triggers were disabled with index 1 before index 0, yet the message must name yk[0]
        // first. The list therefore follows the names and not the order of switching off.
        const QString expected = change == QLatin1String("disable") ? detail.arg(yk[0], yk[1]) : detail;
        // Just the end of the details is compared, so text in front of the message does not
        // matter.
        QVERIFY2(r.details.endsWith(expected), qPrintable(r.details));
        // Nothing further of the session runs: the menu stays as built, everything on.
        QCOMPARE(main->SBar->panelText(0), QStringLiteral("用户名"));
    }

    void sessionNeedsADrugStore()
    {
        // Department 31 is refused as not being a drug store, unlike 24 from init().
        SessionDeptId = 31;
        QVERIFY(!main->InitSession());
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("您选择的部门无登录该系统的权限!")});
        QCOMPARE(prompter->records[0].icon, 0);
        QVERIFY(TerminateRequested);
        // StoreDeptId already holds the chosen department although the session is refused, so its
        // value does not prove that a session started.
        QCOMPARE(StoreDeptId, 31);
    }

    void printAndSupplierFlags_data()
    {
        QTest::addColumn<QString>("print");
        QTest::addColumn<QStringList>("expected");
        QStringList allN;
        for (int i = 0; i < 26; ++i)
            allN << QStringLiteral("N");
        // Slot 1, counted from 0, is the second field of the parameter. From N;12;N the first
        // three slots become N, 12, N and the other 23 are filled with N.
        QStringList one = allN;
        one[1] = QStringLiteral("12");
        QStringList numbered, values;
        // Gives 26 different values with blanks around them: " 7 " must arrive as "7" in slot 6. A
        // shifted slot or a missing trim would show at once.
        for (int i = 1; i <= 26; ++i) {
            numbered << QString::number(i);
            values << QStringLiteral(" %1 ").arg(i);
        }
        // A null string means that the parameter is not written at all, which the test
        // distinguishes with isNull() from a written value.
        QTest::newRow("built-in default") << QString() << allN;
        QTest::newRow("one template") << "N;12;N" << one;
        QTest::newRow("every slot") << values.join(QLatin1Char(';')) << numbered;
        // The separator at the end leaves the third field empty, and an empty field counts as N,
        // so the result equals that of N;12;N.
        QTest::newRow("trailing separator") << "N;12;" << one;
    }
    void printAndSupplierFlags()
    {
        QFETCH(QString, print);
        QFETCH(QStringList, expected);
        if (!print.isNull())
            setParam(QStringLiteral("YK_DJSFSYZDYGS"), print);
        setParam(QStringLiteral("YK_GHDWSFXSCXLK"), QStringLiteral("Y"));
        QVERIFY(main->InitSession());
        QCOMPARE(CustomPrintFlags, expected);
        // The parameter holds a single Y for three flags; the two it does not mention become N.
        QCOMPARE(SupplierDisplayFlags, (QStringList{QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("N")}));
        // Compared with the name in the category table rather than with a literal, so the test
        // holds whatever the demo data calls category 3.
        QCOMPARE(HerbCategoryName,
                 db->adminValue(QStringLiteral("SELECT trim(LBMC00) FROM BM_YPLB00 WHERE LBBH00='3'")).toString());
    }

    void registeredAndUnregisteredScreens()
    {
        RegisterScreenClass(QStringLiteral("TfrmTstQuery"), &CreateScreen<TstQuery>);
        main->ShowChildForm(QStringLiteral("frmTstQuery"));
        // The second call differs in capitals alone. It must find the screen already open instead
        // of making another, and the object name keeps the spelling of the first call.
        main->ShowChildForm(QStringLiteral("FRMTSTQUERY"));
        QCOMPARE(children(), 1);
        QCOMPARE(main->MdiArea->subWindowList().first()->widget()->objectName(), QStringLiteral("frmTstQuery"));
        QVERIFY(main->IsChildFormOpen(QStringLiteral("frmtstquery")));
        QVERIFY(prompter->records.isEmpty());

        // The message quotes the name exactly as it was passed, and the screen opened before is
        // left alone.
        main->ShowChildForm(QStringLiteral("frmYK_NOSUCH"));
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records[0].kind, QStringLiteral("message"));
        QCOMPARE(prompter->records[0].icon, 1);
        QCOMPARE(prompter->records[0].caption, QStringLiteral("药库管理系统"));
        QCOMPARE(prompter->records[0].text, QStringLiteral("frmYK_NOSUCH没有注册,请在TfrmMain.FormShow中注册! "));
        QCOMPARE(children(), 1);
    }

    void screenThatCannotBeBuiltSaysWhy_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::newRow("by form name") << true;
        QTest::newRow("a new one each time") << false;
    }
    void screenThatCannotBeBuiltSaysWhy()
    {
        QFETCH(bool, byName);
        // The third argument decides whether the class can be opened by its form name. When it is
        // false the test goes through ShowNewScreen, which takes the class name with its leading
        // T.
        RegisterScreenClass(QStringLiteral("TfrmTstBroken"), &CreateScreen<TstBroken>, byName);
        if (byName)
            main->ShowChildForm(QStringLiteral("frmTstBroken"));
        else
            main->ShowNewScreen(QStringLiteral("TfrmTstBroken"));
        QCOMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records[0].kind, QStringLiteral("error"));
        QCOMPARE(prompter->records[0].caption, QStringLiteral("错误"));
        QCOMPARE(prompter->records[0].text, QStringLiteral("relation \"yk_nosuch\" does not exist"));
        // A failed construction must not leave an empty sub window behind.
        QCOMPARE(children(), 0);
    }

    // Maximised, and filling the screen even where no window manager does it.
    void opensMaximised()
    {
        // Checked before show(), so state and geometry must come from the constructor and not from
        // a window manager.
        QVERIFY(main->windowState() & Qt::WindowMaximized);
        QCOMPARE(main->geometry(), main->screen()->availableGeometry());
        main->show();
        QVERIFY(main->isMaximized());
    }

    // Every button of the tool bar, 帮助 and 退出 last, shows on a screen 1366 pixels wide.
    void toolBarFitsA1366PixelScreen()
    {
        // Employee 0 is used because no right hides a button from it, which gives the widest tool
        // bar a user can meet.
        startAs(0, {});
        // The window starts maximised, and that state has to be dropped before the size of 1366
        // pixels can be set.
        main->setWindowState(Qt::WindowNoState);
        main->resize(1366, 738);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCoreApplication::processEvents();
        QCOMPARE(main->ToolBar1->width(), 1366);
        int shown = 0;
        for (QAction *a : main->ToolBar1->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QWidget *button = main->ToolBar1->widgetForAction(a);
            QVERIFY2(button && button->isVisible(), qPrintable(a->objectName()));
            // QToolBar moves buttons that do not fit into an extension menu and hides them. Both
            // the visibility of the button and its place inside the bar are checked, so a cut-off
            // button fails too.
            QVERIFY2(main->ToolBar1->rect().contains(button->geometry()), qPrintable(a->objectName()));
            ++shown;
        }
        // Without this count the loop would also pass if buttons had been hidden by their actions.
        // A button added to or taken from the tool bar changes the number.
        QCOMPARE(shown, 17);
        QVERIFY(main->ToolBar1->widgetForAction(act("H_XTBZ"))->isVisible());
        QVERIFY(main->ToolBar1->widgetForAction(act("S_Exit"))->isVisible());
    }

    void clockReadsTheWorkstationClock()
    {
        // Hour, minute and second have one digit each here, as do month and day, so the expected
        // text also proves the leading zeros.
        SetClockSource([] { return QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9)); });
        main->ShowClock();
        QCOMPARE(main->SBar->panelText(4), QStringLiteral("2026.03.01 08:05:09"));
    }

    void screensOfTheActions()
    {
        startAs(1002, {QStringLiteral("T_YPKCCX"), QStringLiteral("T_YPRKTJ")});
        // After the main window's own classes, so that these stand in for them.
        RegisterScreenClass(QStringLiteral("TfrmYK_YPKCCX"), &CreateScreen<TstQuery>);
        // Registered as a class created anew at each call. Two triggers of T_YPKCCX leave one
        // screen, two of T_YPRKTJ add two more, which makes three.
        RegisterScreenClass(QStringLiteral("TfrmYK_RKTJ"), &CreateScreen<TstQuery>, false);
        act("T_YPKCCX")->trigger();
        act("T_YPKCCX")->trigger();
        QCOMPARE(children(), 1);
        act("T_YPRKTJ")->trigger();
        act("T_YPRKTJ")->trigger();
        QCOMPARE(children(), 3);
        // A class created each time is not looked up by its form name.
        main->ShowChildForm(QStringLiteral("frmYK_RKTJ"));
        QCOMPARE(prompter->last(), QStringLiteral("frmYK_RKTJ") + NotRegistered);
    }

    void researchStoreVariant_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("stores");
        QTest::addColumn<QString>("opened");
        QTest::newRow("listed") << "R_RKQR"
                                << "12,24"
                                << "frmYK_RKQR_KY";
        QTest::newRow("not listed") << "R_RKQR"
                                    << "12,35"
                                    << "frmYK_RKQR";
        // The text 124,2 contains the characters 24 but not the number 24. The list must be
        // compared entry by entry, since a plain search for the text would wrongly open the
        // research screen; 240 below tries the same with one entry.
        QTest::newRow("only part of a number") << "R_RKQR"
                                               << "124,2"
                                               << "frmYK_RKQR";
        QTest::newRow("receipt entry, listed") << "R_YPRK"
                                               << "24"
                                               << "frmYK_YPRK_KY";
        QTest::newRow("receipt entry, not listed") << "R_YPRK"
                                                   << "240"
                                                   << "frmYK_YPRK";
    }
    void researchStoreVariant()
    {
        QFETCH(QString, action);
        QFETCH(QString, stores);
        QFETCH(QString, opened);
        // Set before the session starts, so the list holds for the whole session whenever it is
        // read.
        setParam(QStringLiteral("YK_KYYKBMBH"), stores);
        startAs(1002, {action});
        act(qPrintable(action))->trigger();
        // A research screen not built yet is named as missing.
        if (FindScreenClass(QLatin1Char('T') + opened))
            QVERIFY(main->findChild<QWidget *>(opened));
        else
            QCOMPARE(prompter->last(), opened + NotRegistered);
    }

    void pendingDocumentChecks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no requisition to confirm") << "C_SLDCL"
                                                   << ""
                                                   << ""
                                                   << "没有需要处理的申领单!";
        // A registered screen opens without a word.
        QTest::newRow("a requisition to confirm") << "C_SLDCL"
                                                  << "05"
                                                  << "0"
                                                  << "";
        QTest::newRow("confirmed, not audited") << "C_SLDSH"
                                                << "07"
                                                << "1"
                                                << "";
        // State 0 is a requisition that was entered but not confirmed. Confirming looks for this
        // state, auditing does not, so the same document counts for C_SLDCL and not for C_SLDSH.
        QTest::newRow("only entered, nothing to audit") << "C_SLDSH"
                                                        << "05"
                                                        << "0"
                                                        << "没有需要处理的申领单!";
        QTest::newRow("a transfer to confirm") << "C_DBCKQR"
                                               << "91"
                                               << "0"
                                               << "";
        // A pending document exists, but of kind 05, which is a requisition and not a loss. The
        // kind has to be checked as well as the state.
        QTest::newRow("no loss to confirm") << "K_BSQR"
                                            << "05"
                                            << "0"
                                            << "没有需要处理的报损单!";
        QTest::newRow("a loss to audit") << "K_BSSP"
                                         << "06"
                                         << "2"
                                         << "";
    }
    void pendingDocumentChecks()
    {
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(QString, state);
        QFETCH(QString, shown);
        // Kind 91 is the transfer type of the C_DBCKQR row. It is inserted just when the table
        // lacks it, because a database may already contain it.
        db->admin(QStringLiteral("INSERT INTO BM_YKCKLX (CKLXBH, CKLXMC, CKDLX0) SELECT '91', '调拨', 'Y'"
                                 " WHERE NOT EXISTS (SELECT 1 FROM BM_YKCKLX WHERE CKLXBH='91')"));
        // Clears the store's documents, so that the single one inserted below, or none at all,
        // decides the outcome.
        db->admin(QStringLiteral("DELETE FROM YK_YPQLD0 WHERE YKBMBH=24"));
        if (!kind.isEmpty())
            db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKLXBH, QLZT00, SFSH00)"
                                     " VALUES ('T0001', 24, ?, ?, 'N')"),
                      {kind, state});
        startAs(1002, {action});
        main->ExecuteAction(action);
        QCOMPARE(prompter->texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        // Screen names do not follow from action names: K_BSSP opens frmYK_YPBSSP. K_BSQR needs no
        // entry because its row expects a message and no screen.
        const QHash<QString, QString> screens{{QStringLiteral("C_SLDCL"), QStringLiteral("frmYK_SLDCL")},
                                              {QStringLiteral("C_SLDSH"), QStringLiteral("frmYK_SLDSH")},
                                              {QStringLiteral("C_DBCKQR"), QStringLiteral("frmYK_DBCKQR")},
                                              {QStringLiteral("K_BSSP"), QStringLiteral("frmYK_YPBSSP")}};
        if (shown.isEmpty())
            QVERIFY(FindOpenScreen(screens.value(action)));
    }

    void storeLockChecks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("shown");
        // The rows use FYBZ00 with 3 for a stock-take, 5 for a price change and 0 for neither. The
        // two actions react in opposite ways to 3: it blocks the price audit and is the condition
        // for the stock-take audit.
        QTest::newRow("price audit during a stock-take") << "J_YPTJSH"
                                                         << "3"
                                                         << "药库正在盘点状态,不能进行调价操作.";
        QTest::newRow("price audit during a price change") << "J_YPTJSH"
                                                           << "5"
                                                           << "";
        QTest::newRow("stock-take audit, no stock-take") << "K_YPZLPDSH"
                                                         << "0"
                                                         << "非盘点状态!无须审核.";
        QTest::newRow("stock-take audit") << "K_YPZLPDSH"
                                          << "3"
                                          << "";
    }
    void storeLockChecks()
    {
        QFETCH(QString, action);
        QFETCH(QString, lock);
        QFETCH(QString, shown);
        db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00=? WHERE BMBH00=24"), {lock});
        startAs(1002, {action});
        main->ExecuteAction(action);
        QCOMPARE(prompter->texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        if (shown.isEmpty())
            QVERIFY(FindOpenScreen(action == QLatin1String("C_SLDCL")      ? QStringLiteral("frmYK_SLDCL")
                                   : action == QLatin1String("J_YPTJSH")   ? QStringLiteral("frmYK_YPTJSH")
                                   : action == QLatin1String("K_YPZLPDSH") ? QStringLiteral("frmYK_YPZLPDSH")
                                                                           : QStringLiteral("frmYK_SLDSH")));
    }

    void parameterSwitches()
    {
        // All three rights are granted, so whatever is refused below is refused by a parameter.
        startAs(1002, {QStringLiteral("K_CGJHDQR"), QStringLiteral("C_THDQR"), QStringLiteral("J_YPTJ")});
        main->ExecuteAction(QStringLiteral("K_CGJHDQR"));
        QCOMPARE(prompter->last(), QStringLiteral("不启用确认流程，此菜单无效"));
        QCOMPARE(prompter->records.last().icon, 0);
        // Remembers the number of prompts, because the message for K_CGJHDQR is still in the
        // records; an unchanged number means that the next action opened its screen silently.
        const qsizetype before = prompter->records.size();
        main->ExecuteAction(QStringLiteral("C_THDQR"));
        QVERIFY(FindOpenScreen(QStringLiteral("frmYK_YPTHQR")));
        QCOMPARE(prompter->records.size(), before);
        // Changed while the session runs and without a new startAs. The same two actions must now
        // behave differently, which shows that the parameters are read when the action runs.
        setParam(QStringLiteral("YK_YKTHFS"), QStringLiteral("2"));
        setParam(QStringLiteral("YK_SFQYCGJHQR"), QStringLiteral("Y"));
        qsizetype shown = prompter->records.size();
        main->ExecuteAction(QStringLiteral("C_THDQR"));
        QCOMPARE(prompter->records.size(), shown);
        QVERIFY(FindOpenScreen(QStringLiteral("frmYK_YPTHCKQR")));
        main->ExecuteAction(QStringLiteral("K_CGJHDQR"));
        QCOMPARE(prompter->records.size(), shown);
        QVERIFY(FindOpenScreen(QStringLiteral("frmYK_CGJHQR")));
        // Assigned directly to the global variable and not through setParam, so no new cache is
        // involved. With this value the price change opens the variant whose name ends in _GD.
        ParamYK_YYGXH = QStringLiteral("13");
        main->ExecuteAction(QStringLiteral("J_YPTJ"));
        QVERIFY(FindOpenScreen(QStringLiteral("frmYK_YPTJ_GD")));
    }

    void usageStatisticsConfirmers_data()
    {
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("opened");
        QTest::newRow("no confirmer needed") << "0" << QList<int>{} << "" << true;
        // The column persons is how many people must confirm, and answers are the employees who do
        // so, one after another.
        QTest::newRow("two different confirmers") << "2" << QList<int>{1001, 1002} << "" << true;
        QTest::newRow("the same person twice") << "2" << QList<int>{1001, 1001} << "确认人不能重复！" << false;
        QTest::newRow("a confirmer without the right")
            << "1" << QList<int>{1003} << "对不起，您没有该菜单的使用权限！" << false;
        // Two people are needed and one answer is given. The second request finds the list empty
        // and returns false, which means cancelled: no screen and no message.
        QTest::newRow("the check cancelled") << "2" << QList<int>{1001} << "" << false;
        QTest::newRow("no number") << "x" << QList<int>{} << "\"x\"不是有效整数!" << false;
        // All eleven answers name the same person, yet the expected message is about the number.
        // The limit is therefore checked before anybody is compared.
        QTest::newRow("more than ten") << "11" << QList<int>(11, 1001) << "确认人数不能超过10个！" << false;
    }
    void usageStatisticsConfirmers()
    {
        QFETCH(QString, persons);
        QFETCH(QList<int>, answers);
        QFETCH(QString, shown);
        QFETCH(bool, opened);
        setParam(QStringLiteral("YK_MMYZCSSZ"), persons);
        startAs(1002, {QStringLiteral("T_YPSYQK")});
        // Employee 1001 can confirm, 1003 cannot. Both are set explicitly, since the demo data may
        // give them other rights.
        grantOnly(1001, {QStringLiteral("T_YPSYQK")});
        grantOnly(1003, {});
        QStringList asked;
        // Takes the place of the identity dialog. It writes the next scripted employee into no and
        // returns true, or returns false once the answers are used up, leaving no untouched. asked
        // keeps the arguments of each request for the comparison below.
        MainSessionHooks().CheckUserIdentity = [&](const QString &caption, const QString &label, const QString &dept,
                                                   int &no) {
            asked << caption + QLatin1Char('/') + label + QLatin1Char('/') + dept;
            if (answers.isEmpty())
                return false;
            no = answers.takeFirst();
            return true;
        };
        main->ExecuteAction(QStringLiteral("T_YPSYQK"));
        QCOMPARE(prompter->texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        if (!asked.isEmpty())
            QCOMPARE(asked.first(), QStringLiteral("身份验证/确认人/0"));
        QCOMPARE(FindOpenScreen(QStringLiteral("frmYK_YPSYQKTJ")) != nullptr, opened);
    }

    void statusTextsFromScreens()
    {
        RegisterScreenClass(QStringLiteral("TfrmTstEntry"), &CreateScreen<TstEntry>);
        RegisterScreenClass(QStringLiteral("TfrmTstOther"), &CreateScreen<TstEntry>);
        main->ShowChildForm(QStringLiteral("frmTstEntry"));
        // Writes a text as a screen would, so that the next step can show it being cleared when
        // another screen opens.
        main->SBar->setPanelText(2, QStringLiteral("浏览"));
        main->ShowChildForm(QStringLiteral("frmTstOther"));
        QCOMPARE(status(), QString());

        main->SBar->setPanelText(2, QStringLiteral("浏览"));
        // With two screens open this text must leave the panel as it is. Closing one of them
        // empties the panel, and the ready text appears when the last one has closed.
        SendCopyData(0, main, QStringLiteral("YFYKXSXTZBJX"));
        QCOMPARE(status(), QStringLiteral("浏览"));
        main->MdiArea->subWindowList().last()->close();
        QCOMPARE(children(), 1);
        QCOMPARE(status(), QString());
        main->MdiArea->subWindowList().last()->close();
        QCOMPARE(status(), QStringLiteral("系统准备就绪"));
        // Texts are compared ignoring case; others are ignored.
        SendCopyData(0, main, QStringLiteral("yfykxsxtzbjxnull"));
        QCOMPARE(status(), QString());
        // An unknown text must neither be shown nor change the panel.
        SendCopyData(0, main, QStringLiteral("HELLO"));
        QCOMPARE(status(), QString());
    }

    void firstShowPrompts_data()
    {
        QTest::addColumn<bool>("lowStock");
        QTest::addColumn<bool>("expiry");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("opened");
        QTest::newRow("nothing to say") << false << false << QStringList() << QString();
        QTest::newRow("low stock") << true << false << QStringList{"有些药品库存不足!", "是否显示库存不足药品信息?"}
                                   << "frmYK_YPKQYJ";
        QTest::newRow("expiry") << false << true << QStringList{"是否打开有效期管理?"} << "frmYK_YPYXQGL";
    }
    void firstShowPrompts()
    {
        QFETCH(bool, lowStock);
        QFETCH(bool, expiry);
        QFETCH(QStringList, shown);
        // Brings the whole table below the warning level first, so the demo data cannot cause the
        // low stock prompt by itself.
        db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = 0"));
        // Raises KCXX00 for the drug with the lowest number in store 24 to one more than its
        // KCSL00: a quantity of 40 gets the value 41. One such row is enough for the prompt.
        if (lowStock)
            db->admin(QStringLiteral("UPDATE YK_YPKCXX SET KCXX00 = KCSL00 + 1 WHERE YKBMBH = 24"
                                     " AND YPNM00 = (SELECT min(YPNM00) FROM YK_YPKCXX WHERE YKBMBH = 24)"));
        if (expiry)
            setParam(QStringLiteral("YK_SFTSXQGLXX"), QStringLiteral("Y"));
        grantOnly(1002, {QStringLiteral("K_YPKCYJ")});
        QFETCH(QString, opened);
        // Agrees to whatever is asked. Rows with fewer prompts simply leave answers unused.
        prompter->answer({true, true});
        // Called directly instead of through startAs, which would clear the very prompts this test
        // compares. The employee is still 1002 from init().
        main->FormShow();
        QCOMPARE(prompter->texts(), shown);
        QStringList screens;
        for (QMdiSubWindow *w : main->MdiArea->subWindowList())
            screens << w->widget()->objectName();
        QCOMPARE(screens, opened.isEmpty() ? QStringList() : QStringList{opened});
    }

    void idleInterval_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("on");
        QTest::newRow("one field") << "30"
                                   << "30" << true;
        // The interval is the seventh field. A shorter list yields its last field, so a plain 30
        // works as well as 0,0,0,0,0,0,15.
        QTest::newRow("the seventh field") << "0,0,0,0,0,0,15"
                                           << "15" << true;
        QTest::newRow("no row") << QString() << "-1" << false;
        QTest::newRow("empty") << ""
                               << "-1" << false;
        // The last separator closes the list and adds no field, so 30,, consists of 30 and an
        // empty field. The empty one is last and gives -1, meaning off, while 30, below still
        // gives 30.
        QTest::newRow("empty last field") << "30,,"
                                          << "-1" << false;
        QTest::newRow("closing separator") << "30,"
                                           << "30" << true;
        QTest::newRow("no number") << "1,2,3,4,5,6,x"
                                   << "x" << false;
        // The text is kept as read, but just a whole number above zero switches the timer on; 2.5,
        // x and 0 leave it off.
        QTest::newRow("a fraction") << "2.5"
                                    << "2.5" << false;
        QTest::newRow("zero") << "0"
                              << "0" << false;
    }
    void idleInterval()
    {
        QFETCH(QString, value);
        QFETCH(QString, minutes);
        QFETCH(bool, on);
        if (!value.isNull())
            setParam(QStringLiteral("SF_XTZDZXSJJG"), value);
        startAs(1002, {});
        QCOMPARE(main->IdleLogoutMinutes, minutes);
        // One tick is simulated by hand. It raises IdleSeconds to 1 when idling is watched and
        // leaves 0 when it is not.
        main->tmrZDZXTimer();
        QCOMPARE(main->IdleSeconds, on ? 1 : 0);
    }

    void idleLogoutLocksOnce()
    {
        setParam(QStringLiteral("SF_XTZDZXSJJG"), QStringLiteral("1"));
        startAs(1002, {});
        QList<int> modes;
        // The value -1 cannot come from the counter, so it would reveal that the dialog function
        // did not run.
        int idleAfterKey = -1;
        MainSessionHooks().ShowLogoutDialog = [&](int mode) {
            modes << mode;
            // While the lock dialog is open the user types, then idles again: no second dialog.
            QTest::keyClick(main->MdiArea, Qt::Key_A);
            idleAfterKey = main->IdleSeconds;
            // 200 ticks are well beyond the one minute limit. A second call would add another
            // entry to modes, so the single entry expected below proves that the open dialog
            // blocks it.
            for (int i = 0; i < 200; ++i)
                main->tmrZDZXTimer();
            return mode;
        };
        // With one minute configured, 61 ticks pass without a dialog and the next one opens it.
        // The test pins this exact boundary.
        for (int tick = 1; tick <= 61; ++tick)
            main->tmrZDZXTimer();
        QVERIFY(modes.isEmpty());
        main->tmrZDZXTimer();
        // Mode 0 is the lock after idling; switching user by S_ZX calls the same hook with mode 1.
        QCOMPARE(modes, QList<int>{0});
        QCOMPARE(idleAfterKey, 0);

        // A key press starts the count again.
        QTest::keyClick(main->MdiArea, Qt::Key_B);
        QCOMPARE(main->IdleSeconds, 0);
        // Another 61 ticks after the key press stay just under the limit, so still one dialog in
        // all. Had the count not restarted at zero, a second would have come.
        for (int tick = 1; tick <= 61; ++tick)
            main->tmrZDZXTimer();
        QCOMPARE(modes.size(), 1);
    }

    void getDelimitedField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("field");
        QTest::newRow("middle") << "a,b,c" << 2 << "b";
        // Fields are counted from 1. Asking for the seventh of two fields gives the last one, and
        // blanks around the text are trimmed away.
        QTest::newRow("fewer fields give the last") << " a,b " << 7 << "b";
        QTest::newRow("closing separator") << "a,b," << 2 << "b";
        // An empty field in the middle is returned as empty; the fallback to the last field
        // applies to numbers beyond the end.
        QTest::newRow("empty field") << "a,,c" << 2 << "";
        QTest::newRow("empty text") << "" << 1 << "";
    }
    void getDelimitedField()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, field);
        QCOMPARE(GetDelimitedField(text, QStringLiteral(","), n), field);
    }

    void switchingUserRebuildsTheMenu()
    {
        RegisterScreenClass(QStringLiteral("TfrmTstEntry"), &CreateScreen<TstEntry>);
        startAs(1002, {QStringLiteral("R_YPRK"), QStringLiteral("S_ZX")});
        main->ShowChildForm(QStringLiteral("frmTstEntry"));
        // The rights of the next user are stored before the switch, because the menu is rebuilt as
        // soon as the logout dialog returns.
        grantOnly(1003, {QStringLiteral("K_CGJHGL")});
        QList<int> modes;
        // Plays the part of the login: it changes the session data to employee 1003 and returns
        // the mode it was given. Everything checked below has to be derived from that new session
        // data.
        MainSessionHooks().ShowLogoutDialog = [&](int mode) {
            modes << mode;
            SessionEmployeeId = 1003;
            SessionEmployeeName = QStringLiteral("李采购");
            return mode;
        };
        act("S_ZX")->trigger();
        QCOMPARE(modes, QList<int>{1});
        // The screens of the previous user are closed, so nothing opened under the old rights
        // remains usable.
        QCOMPARE(children(), 0);
        QVERIFY(!act("R_YPRK")->isEnabled());
        QVERIFY(!topMenu("mnuRKGL")->isVisible());
        QVERIFY(act("K_CGJHGL")->isEnabled());
        QVERIFY(act("K_CGJHGL")->isVisible());
        QVERIFY(topMenu("mnuKCGL")->isVisible());
        QVERIFY(!act("S_ZX")->isVisible());
        QCOMPARE(main->SBar->panelText(0), QStringLiteral("李采购"));
    }

    // The integrated reports of the last user are not offered to one who holds none.
    void switchingUserDropsTheLastUsersReports()
    {
        grantOnly(1002, {QStringLiteral("S_ZX")});
        // grantOnly handles just the modules of system 3, so this module of system 0 is written
        // into the group directly. It must follow grantOnly(1002), which creates the group and
        // would delete the row.
        db->admin(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('0', 'TST1002', '0@1')"));
        // Employee 1003 also needs S_ZX, since the second switch below is triggered through it.
        grantOnly(1003, {QStringLiteral("K_CGJHGL"), QStringLiteral("S_ZX")});
        SessionEmployeeId = 1002;
        main->FormShow();
        // Looks the action up afresh at each use. A stored pointer could dangle if switching user
        // deletes and recreates the entry.
        auto reports = [this] { return main->findChild<QAction *>(QStringLiteral("mnuIntegratedReports")); };
        QVERIFY(reports());
        QVERIFY(reports()->isEnabled());
        QVERIFY(reports()->isVisible());
        MainSessionHooks().ShowLogoutDialog = [&](int mode) {
            SessionEmployeeId = 1003;
            return mode;
        };
        act("S_ZX")->trigger();
        QCOMPARE(SessionEmployeeId, 1003);
        // Both removing the entry and hiding it are acceptable; what counts is that the new user
        // cannot see it.
        QVERIFY(!reports() || !reports()->isVisible());
        // Back to a user who holds it: offered again, once.
        MainSessionHooks().ShowLogoutDialog = [&](int mode) {
            SessionEmployeeId = 1002;
            return mode;
        };
        act("S_ZX")->trigger();
        QCOMPARE(SessionEmployeeId, 1002);
        QVERIFY(reports());
        QVERIFY(reports()->isEnabled());
        QVERIFY(reports()->isVisible());
        // Guards against the entry being added a second time when the right returns.
        QCOMPARE(main->findChildren<QAction *>(QStringLiteral("mnuIntegratedReports")).size(), 1);
    }

    // The tool bar of a user without whole groups: no separator beside another, none at an end.
    void toolBarSeparatorsOnlyBetweenShownGroups_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::newRow("receipts and exit") << QStringList{"R_YPRK", "S_Exit"};
        QTest::newRow("one group in the middle") << QStringList{"J_YPTJ"};
        QTest::newRow("groups apart") << QStringList{"R_RKSH", "T_YPKCCX", "W_CloseAllWins"};
        // An empty list stands for employee 0, who sees all groups; the other rows use employee
        // 1002.
        QTest::newRow("everything") << QStringList();
    }
    void toolBarSeparatorsOnlyBetweenShownGroups()
    {
        QFETCH(QStringList, granted);
        startAs(granted.isEmpty() ? 0 : 1002, granted);
        // Writes the visible tool bar as one line, a separator as |, for instance R_YPRK | S_Exit.
        // Two separators side by side then appear as "| |", and one at an end is the first or last
        // entry.
        QStringList shown;
        for (QAction *a : main->ToolBar1->actions())
            if (a->isVisible())
                shown << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        const QString row = shown.join(QLatin1Char(' '));
        QVERIFY2(!shown.isEmpty() && shown.first() != QLatin1String("|") && shown.last() != QLatin1String("|"),
                 qPrintable(row));
        QVERIFY2(!row.contains(QStringLiteral("| |")), qPrintable(row));
        // Six separators with none adjacent or at an end divide the full bar into seven groups.
        if (granted.isEmpty())
            QCOMPARE(shown.count(QStringLiteral("|")), 6);
    }

    // The demo's report of the report menu asks for its period in words, not field names.
    void demoReportAsksForItsPeriodInWords()
    {
        QStringList labels;
        // Takes the place of running the dialog: it collects the label texts and answers Rejected,
        // so nobody has to close a window. It captures a local list by reference and is therefore
        // removed right after the report call.
        SetModalRunner([&labels](QDialog *d) {
            for (const QLabel *l : d->findChildren<QLabel *>())
                labels << l->text();
            return int(QDialog::Rejected);
        });
        ShowTemplateReport(201);
        SetModalRunner({});
        QVERIFY2(labels.contains(QStringLiteral("开始日期")) && labels.contains(QStringLiteral("结束日期")),
                 qPrintable(labels.join(QLatin1Char(','))));
    }

    void exitQuestion_data()
    {
        QTest::addColumn<bool>("viaAction");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("editMode");
        QTest::addColumn<bool>("closed");
        // The first answer is for the exit question, a second one for the screen with unsaved
        // edits. EditMode 0 means that the screen has nothing to ask; with 1 and 2 it does.
        QTest::newRow("No") << false << QList<bool>{false} << 0 << false;
        QTest::newRow("Yes") << false << QList<bool>{true} << 0 << true;
        QTest::newRow("Yes from the menu") << true << QList<bool>{true} << 0 << true;
        QTest::newRow("Yes, a screen keeps its edits") << false << QList<bool>{true, false} << 1 << false;
        QTest::newRow("Yes, a screen gives up its edits") << false << QList<bool>{true, true} << 2 << true;
    }
    void exitQuestion()
    {
        QFETCH(bool, viaAction);
        QFETCH(QList<bool>, answers);
        QFETCH(int, editMode);
        QFETCH(bool, closed);
        RegisterScreenClass(QStringLiteral("TfrmTstEntry"), &CreateScreen<TstEntry>);
        startAs(1002, {QStringLiteral("S_Exit")});
        main->show();
        main->ShowChildForm(QStringLiteral("frmTstEntry"));
        qobject_cast<TfrmOperateModel *>(main->MdiArea->subWindowList().first()->widget())->EditMode = editMode;
        // Added after startAs, which clears the prompter, and in the order in which the questions
        // come.
        for (bool a : answers)
            prompter->answers << a;
        if (viaAction)
            act("S_Exit")->trigger();
        else
            main->close();
        QCOMPARE(prompter->records.first().text, QStringLiteral("您真的要退出本系统吗？"));
        QCOMPARE(prompter->records.first().caption, QStringLiteral("询问"));
        // As many prompts as answers: no question may be left out and none may come twice, also
        // when exit is chosen from the menu instead of closing the window.
        QCOMPARE(prompter->records.size(), answers.size());
        // Refusing at either question must leave everything as it was: window visible, screen
        // open, workstation not released and no termination requested.
        QCOMPARE(main->isVisible(), !closed);
        QCOMPARE(children(), closed ? 0 : 1);
        QCOMPARE(releases, closed ? 1 : 0);
        QCOMPARE(TerminateRequested, closed);
    }

    void dialogsOfTheMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("about") << "H_About"
                               << "TfrmAbout";
        QTest::newRow("options") << "S_Options"
                                 << "TfrmOptions";
    }
    void dialogsOfTheMenu()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        startAs(1002, {action});
        QStringList shown;
        // Notes the class of the dialog instead of showing it, so the test does not wait for a
        // user. Clearing the runner afterwards matters because the lambda refers to a local list.
        SetModalRunner([&](QDialog *d) {
            shown << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Accepted);
        });
        main->ExecuteAction(action);
        SetModalRunner({});
        QCOMPARE(shown, QStringList{dialog});
    }

    // The active screen's mnemonics win over the tool bar's 改密(&P) and the menu 入库管理(&I).
    void screenMnemonicsWinOverTheMainWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("Alt+P") << int(Qt::Key_P) << "打印(&P)";
        QTest::newRow("Alt+I") << int(Qt::Key_I) << "导入(&I)";
    }
    void screenMnemonicsWinOverTheMainWindow()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        // Both rights are needed for a real conflict: S_XGKL shows the tool bar button with P, and
        // R_YPRK shows the menu with I. Without them the main window would not compete for the
        // keys.
        startAs(1002, {QStringLiteral("R_YPRK"), QStringLiteral("S_XGKL")});
        QStringList dialogs;
        // If the main window won Alt+P, its password dialog would arrive here. It is noted and
        // rejected at once, so the test fails on the comparison instead of hanging.
        SetModalRunner([&](QDialog *d) {
            dialogs << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
        TstKeys *screen = openKeysScreen();
        QVERIFY(screen);
        QTest::keyClick(screen->edit, Qt::Key(key), Qt::AltModifier);
        // Retries for a while, because the click may arrive only after further events have been
        // processed.
        QTRY_COMPARE(screen->clicked, QStringList{button});
        SetModalRunner({});
        QCOMPARE(dialogs, QStringList());
        QCOMPARE(children(), 1);
        // The key must not end up as a letter in the box that has the focus.
        QCOMPARE(screen->edit->text(), QString());
    }

    // F2 in a grid edits the cell; it does not open the receipt entry.
    void f2InAGridEditsTheCell()
    {
        // As in actionsFollowRights, the demo's parameter is replaced by the default; the next
        // check makes sure that F2 really has an enabled action to compete with.
        setParam(QStringLiteral("YK_SFQYHHCGGN"), QStringLiteral("N"));
        startAs(1002, {QStringLiteral("R_YPRK")});
        QVERIFY(act("R_YPRK")->isEnabled());
        TstKeys *screen = openKeysScreen();
        QVERIFY(screen);
        screen->grid->setFocus();
        screen->grid->setCurrentIndex(screen->model.index(1, 1));
        QTest::keyClick(screen->grid, Qt::Key_F2);
        // The grid opens its editor as a line edit inside itself and gives it the focus, so the
        // focus widget shows that the key reached the cell.
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(editor));
        QVERIFY(screen->grid->isAncestorOf(editor));
        QCOMPARE(children(), 1);
        // Outside a grid F2 is still the main window's key.
        QTest::keyClick(editor, Qt::Key_Escape);
        screen->edit->setFocus();
        QTest::keyClick(screen->edit, Qt::Key_F2);
        // The second sub window is the receipt entry, opened by F2 from the text box. This shows
        // that the grid is an exception and that the shortcut itself still works.
        QCOMPARE(children(), 2);
    }

    void wheelOverAGridMovesItsRow()
    {
        QStandardItemModel model(5, 1);
        // A grid on its own, outside any screen. The wheel rule must therefore hold for grids in
        // general and not depend on a screen's class.
        QTableView grid;
        grid.setModel(&model);
        grid.setCurrentIndex(model.index(0, 0));
        // An angle of 120 is one notch in Qt, and a negative value turns towards the user. The
        // event goes to the viewport, where item views receive their wheel events. One notch must
        // move the current row by one, from 0 to 1.
        QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid.viewport(), &down);
        QCoreApplication::processEvents();
        QCOMPARE(grid.currentIndex().row(), 1);
        QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid.viewport(), &up);
        QCoreApplication::processEvents();
        QCOMPARE(grid.currentIndex().row(), 0);
    }

    void aboutBoxVersions_data()
    {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("recordedLine");
        QTest::addColumn<QString>("databaseLine");
        // When the recorded versions match those of the program both lines stay empty; they
        // appear, in brackets, when the recorded versions differ.
        QTest::newRow("as built") << "05.00.151216.000"
                                  << "(03.00,05.00).151216"
                                  << ""
                                  << "";
        QTest::newRow("older") << "05.00.140101.000"
                               << "(03.00,05.00).140101"
                               << "〖05.00.140101.000〗"
                               << "〖(03.00,05.00).140101〗";
    }
    void aboutBoxVersions()
    {
        QFETCH(QString, recorded);
        QFETCH(QString, database);
        QFETCH(QString, recordedLine);
        QFETCH(QString, databaseLine);
        LoadedVersion = recorded;
        // Updates an existing version row and inserts one if the table is empty, so the test does
        // not depend on what the demo data contains.
        db->admin(QStringLiteral("UPDATE XT_DBMS00 SET DBBB00=?"), {database});
        db->admin(QStringLiteral("INSERT INTO XT_DBMS00 (DBBB00) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM XT_DBMS00)"),
                  {database});
        TfrmAbout about;
        about.FormShow();
        // The program's own version is shown in both rows, whatever was recorded.
        QCOMPARE(about.lblVerSJXTBB->text(), QStringLiteral("【05.00.151216.000】"));
        QCOMPARE(about.lblVer->text(), recordedLine);
        QCOMPARE(about.lblDBVer->text(), databaseLine);
        QCOMPARE(about.lblSystem->text(), QStringLiteral("药库管理系统"));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots. The moc
// include after it is required because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
