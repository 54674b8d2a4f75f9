// The main window's choice between the ordinary screens and their research
// variants: a store listed in YK_KYYKBMBH (by whole numbers) opens the research
// screen of each of the nine actions, any other store the ordinary one; the two
// requisition actions count the pending documents first, whatever the store.
#include "foundation/basescreens.h"
#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "foundation/syslogin.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "shell/mainhost.h"
#include "shell/screenregistry.h"
#include "testdb.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

// One empty class is registered under both names of each action, the ordinary and the research
// one, so a test tells which screen opened by the object name of its widget and not by its type.
class TstResearchChoice : public TfrmQueryModel
{
};

// The nine actions with their ordinary forms (the research form adds "_KY").
const QList<QPair<QString, QString>> kResearchActions = {
    {"R_YPRK", "frmYK_YPRK"},     {"R_RKQR", "frmYK_RKQR"},     {"R_RKSH", "frmYK_RKSH"},
    {"C_SLDSR", "frmYK_YPSRDSR"}, {"C_SLDCL", "frmYK_SLDCL"},   {"C_SLDSH", "frmYK_SLDSH"},
    {"T_YPKCCX", "frmYK_YPKCCX"}, {"T_YPRKCX", "frmYK_YPRKCX"}, {"T_YPQLDCX", "frmYK_YPQLDCX"},
};

} // namespace

// Each data row gets its own database and main window, since Qt Test runs init and cleanup around
// every row. A test puts requisitions in the database, starts the session through startIn,
// triggers the action, then looks at the prompts shown and at the name from opened.
class TestResearchScreens : public QObject
{
    Q_OBJECT

    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    // Created last in init, after the hooks, parameters and screen classes are in place, and
    // deleted first in cleanup while they still stand.
    TfrmMain *main = nullptr;
    // The hooks as they were before init replaced them; cleanup puts them back, because they
    // outlive a single test.
    TMainSessionHooks savedHooks;

    void setParam(const QString &name, const QString &value)
    {
        // The old row goes first, so the name has one value after the insert. The parameter cache
        // is then built anew, so a value read before the change cannot answer for the new one.
        db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00=?"), {name});
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES (?, ?, '0', '999')"),
                  {name, value});
        delete ParamCache;
        ParamCache = new Tparameter(SystemCode);
    }
    // The posting triggers the session start asks for: nine TR_YK_% and the catalogue's one.
    void completeTriggers()
    {
        // The function hands the row back unchanged, so the triggers built on it let an update
        // through as it is.
        db->admin(QStringLiteral("CREATE OR REPLACE FUNCTION tst_noop() RETURNS trigger LANGUAGE plpgsql"
                                 " AS $$BEGIN RETURN NEW; END$$"));
        // The names are compared in upper case because PostgreSQL folds unquoted names to lower
        // case.
        const int present = db->adminValue(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal"
                                                          " AND upper(tgname) LIKE 'TR_YK_%'"))
                                .toInt();
        // Tops the triggers up to nine: with six present, i runs from 6 to 8 and adds tr_yk_tst6,
        // tr_yk_tst7 and tr_yk_tst8. The added names match the counted pattern too.
        for (int i = present; i < 9; ++i)
            db->admin(QStringLiteral("CREATE TRIGGER tr_yk_tst%1 BEFORE UPDATE ON XT_XTMK00 FOR EACH ROW"
                                     " EXECUTE FUNCTION tst_noop()")
                          .arg(i));
        if (db->adminValue(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE upper(tgname)"
                                          " = 'TR_BM_YD0000_BFUPDDET'"))
                .toInt() == 0)
            db->admin(QStringLiteral("CREATE TRIGGER tr_bm_yd0000_bfupddet BEFORE UPDATE ON BM_YD0000 FOR EACH ROW"
                                     " EXECUTE FUNCTION tst_noop()"));
    }
    // A session of employee 0 (every module) in the store, with the research stores given.
    void startIn(int store, const QString &researchStores)
    {
        // A null text removes the parameter row, while a text such as "0" is stored as a value;
        // the two are separate cases in the data.
        if (researchStores.isNull())
            db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00='YK_KYYKBMBH'"));
        else
            setParam(QStringLiteral("YK_KYYKBMBH"), researchStores);
        // The store and the employee must be set before FormShow, which starts the session from
        // them.
        SessionDeptId = store;
        SessionEmployeeId = 0;
        main->FormShow();
        QVERIFY(!TerminateRequested);
        // Drops whatever the session start said, so the prompts compared later are those of the
        // action alone.
        prompter->clear();
    }
    QString opened() const
    {
        // The list comes in order of creation, so its last window is the newest one. With no
        // window open the name is empty, which is how a test sees that an action opened nothing.
        const auto windows = main->MdiArea->subWindowList();
        return windows.isEmpty() ? QString() : windows.last()->widget()->objectName();
    }
    // A requisition of the store waiting for its confirmation and one waiting for its audit.
    void pendingRequisitions(int store)
    {
        // The two rows share the store and differ in QLZT00: '0' for the one to confirm, '1' for
        // the one to audit.
        db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKLXBH, CKQXBH, QLZT00, SFSH00) VALUES"
                                 " ('TSTQL1', ?, '05', 31, '0', 'N'), ('TSTQL2', ?, '05', 31, '1', 'N')"),
                  {store, store});
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        completeTriggers();
        // Two more drug stores: 7 is a research store in the rows below, 1 is not.
        db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00,"
                                 " YYID00) VALUES (7, '0007', '七号药库', '6', '1', '1', '0', '770001'),"
                                 " (1, '0001', '一号药库', '6', '1', '1', '0', '770001')"));
        prompter = new ScriptedPrompter;
        TerminateRequested = false;
        SystemCode = QStringLiteral("3");
        SessionEmployeeName = QStringLiteral("王库管");
        DeptHospitalId = QStringLiteral("770001");
        ParamCache = new Tparameter(SystemCode);
        savedHooks = MainSessionHooks();
        // The hook does nothing here, so the window can be taken down without touching a
        // workstation record.
        MainSessionHooks().ReleaseWorkstation = [] {};
        MainSessionHooks().ShowLogoutDialog = nullptr;
        // Gives names such as TfrmYK_YPRK and TfrmYK_YPRK_KY, the form name with a T in front;
        // cleanup removes the same pairs.
        for (const auto &a : kResearchActions) {
            RegisterScreenClass(QLatin1Char('T') + a.second, &CreateScreen<TstResearchChoice>);
            RegisterScreenClass(QLatin1Char('T') + a.second + QStringLiteral("_KY"), &CreateScreen<TstResearchChoice>);
        }
        main = new TfrmMain;
    }
    void cleanup()
    {
        delete main;
        main = nullptr;
        MainSessionHooks() = savedHooks;
        for (const auto &a : kResearchActions) {
            UnregisterScreenClass(QLatin1Char('T') + a.second);
            UnregisterScreenClass(QLatin1Char('T') + a.second + QStringLiteral("_KY"));
        }
        delete ParamCache;
        ParamCache = nullptr;
        ResetSystemParamsForTest();
        delete prompter;
        delete db;
        TerminateRequested = false;
    }

    void storeChoosesTheScreens_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("stores");
        QTest::addColumn<QString>("form");
        // Store 1 against "12,7" is the telling case: the digit 1 occurs in the text, but no
        // listed number equals 1, so the ordinary form is expected.
        for (const auto &a : kResearchActions) {
            const QByteArray name = a.first.toLatin1();
            QTest::newRow(name + ": store 7 of 12,7") << a.first << 7 << "12,7" << a.second + QStringLiteral("_KY");
            QTest::newRow(name + ": store 1 of 12,7") << a.first << 1 << "12,7" << a.second;
            QTest::newRow(name + ": default 0") << a.first << 7 << "0" << a.second;
        }
        QTest::newRow("no parameter row: the default") << "R_YPRK" << 7 << QString() << "frmYK_YPRK";
        // Here 1 occurs inside 12, 71 and 10 and still equals none of them.
        QTest::newRow("a number inside another") << "R_YPRK" << 1 << "12,71,10"
                                                 << "frmYK_YPRK";
        QTest::newRow("the only research store") << "T_YPKCCX" << 12 << "12"
                                                 << "frmYK_YPKCCX_KY";
    }
    void storeChoosesTheScreens()
    {
        QFETCH(QString, action);
        QFETCH(int, store);
        QFETCH(QString, stores);
        QFETCH(QString, form);
        // The database gets stores 7 and 1 in init; store 12 is needed by one row and added for it
        // here.
        if (store == 12)
            db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00,"
                                     " YYID00) VALUES (12, '0012', '十二号药库', '6', '1', '1', '0', '770001')"));
        // Without these documents C_SLDCL and C_SLDSH would open nothing, whichever variant the
        // store calls for.
        pendingRequisitions(store);
        startIn(store, stores);
        // Confirms that the session settled on the intended store before the choice of screen is
        // judged.
        QCOMPARE(StoreDeptId, store);
        main->Action(action)->trigger();
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(opened(), form);
    }

    // With nothing to confirm or audit the requisition actions open nothing, in a research
    // store as in any other.
    void requisitionActionsCountFirst_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("store");
        QTest::newRow("confirmation, research store") << "C_SLDCL" << 7;
        QTest::newRow("audit, research store") << "C_SLDSH" << 7;
        QTest::newRow("confirmation, ordinary store") << "C_SLDCL" << 1;
        QTest::newRow("audit, ordinary store") << "C_SLDSH" << 1;
    }
    void requisitionActionsCountFirst()
    {
        QFETCH(QString, action);
        QFETCH(int, store);
        // Pending documents of another store do not count.
        pendingRequisitions(24);
        // The waiting documents belong to store 24, while the session is in store 7 or 1, so a
        // count that ignored the store would open a screen and fail the test.
        startIn(store, QStringLiteral("12,7"));
        main->Action(action)->trigger();
        // Exactly one message is expected, and after it no window.
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("没有需要处理的申领单!")});
        QCOMPARE(opened(), QString());
    }
};

QTEST_MAIN(TestResearchScreens)
#include "tst_researchscreens.moc"
