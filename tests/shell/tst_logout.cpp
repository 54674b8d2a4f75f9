// Lock screen, switching user and locking by re-login, password change, and the
// password validity check with its dialog.
#include "foundation/clock.h"
#include "foundation/credentials.h"
#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "foundation/syslogin.h"
#include "scriptedprompter.h"
#include "shell/changepasswd.h"
#include "shell/frmmain.h"
#include "shell/lock.h"
#include "shell/logout.h"
#include "shell/passwordcheck.h"
#include "shell/sessionlog.h"
#include "testdb.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>

namespace {

// What the menu bar offers, as a user sees it: each shown top menu with its shown
// items, a submenu's items in brackets and a shown separator as "-".
QString shownItems(const QMenu *menu)
{
    // Goes into submenus by calling itself. A menu with an entry, a separator, a submenu of two
    // entries and a disabled entry reads as "Open,-,More[One,Two],Print(off)".
    QStringList items;
    for (const QAction *a : menu->actions()) {
        // Visibility is tested first, so hidden separators leave no "-" behind, and a difference
        // between two texts is one the user could see.
        if (!a->isVisible())
            continue;
        if (a->isSeparator())
            items << QStringLiteral("-");
        else if (a->menu())
            items << a->text() + QLatin1Char('[') + shownItems(a->menu()) + QLatin1Char(']');
        else
            items << a->text() + (a->isEnabled() ? QString() : QStringLiteral("(off)"));
    }
    return items.join(QLatin1Char(','));
}

QString shownMenuBar(const QMenuBar *bar)
{
    // One line for each top menu, so a caller can split at line breaks and test how each line
    // starts. Top entries without a menu are left out.
    QStringList tops;
    for (const QAction *top : bar->actions())
        if (top->isVisible() && top->menu())
            tops << top->text() + QStringLiteral(": ") + shownItems(top->menu());
    return tops.join(QLatin1Char('\n'));
}

} // namespace

// Tests what happens to a session that already runs. init() logs the administrator in without a
// form, by filling the globals and writing the log row, so every case starts with one open row in
// XT_XTRZ00. The cases then lock, unlock, switch user or change a password, and check the dialogs,
// the session globals and that table. Messages go to the scripted prompter and modal dialogs to a
// runner set by the case, so no case waits for a person.
class TestLogout : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;

    // Reads one value as text over the admin connection. A boolean arrives as "true" or "false",
    // and NULL as an empty string.
    QString value(const QString &sql, const QVariantList &params = {})
    {
        return db->adminValue(sql, params).toString();
    }
    QString hash(int no, const char *password) { return HashPasswordText(no, QString::fromLatin1(password)); }

private Q_SLOTS:
    // The order matters at the end: the main connection comes first, then the session globals, and
    // then the log row that is written from them. Its serial is kept in SessionLogSerial.
    void init()
    {
        db = new TestDb(true);
        prompter = new ScriptedPrompter;
        db->prepareProgramFolder();
        frmDB = new TfrmDB;
        TerminateRequested = false;
        SystemCode = QStringLiteral("3");
        ReadLoginIni();
        SetLocalIpSource([] { return QStringLiteral("10.0.0.5"); });
        WindowNo.clear();
        for (int no : {1001, 1002, 1003})
            db->admin(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=? WHERE YGBH00=?"),
                      {HashPasswordText(no, QStringLiteral("1234")), no});
        // The running session of the administrator in the central store.
        db->connectMain();
        SessionEmployeeId = 1001;
        SessionBadgeNo = QStringLiteral("admin");
        SessionEmployeeName = QStringLiteral("系统管理员");
        SessionDeptId = 24;
        WriteLoginLog();
        // Set as after a real login, so that a case can see a dialog clear the flag and set it
        // again.
        LoginSucceeded = true;
    }
    // Puts back everything global a case may have changed, also when it failed. The login type is
    // among it because the card rows of changePassword() set it to "IC", and the system parameters
    // because some cases store a password period that must be read anew.
    void cleanup()
    {
        SetModalRunner({});
        SetLocalIpSource({});
        SetClockSource({});
        LoginIniLoginType = QStringLiteral("0");
        delete ParamCache;
        ParamCache = nullptr;
        ResetSystemParamsForTest();
        delete prompter;
        delete db;
        db = nullptr;
    }

    // Blanks around the password are ignored, while an empty password is refused like a wrong one.
    void lockOpensOnlyForTheUsersPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << "1234" << true;
        QTest::newRow("blanks around it") << " 1234 " << true;
        QTest::newRow("wrong") << "4321" << false;
        QTest::newRow("empty") << "" << false;
    }
    void lockOpensOnlyForTheUsersPassword()
    {
        QFETCH(QString, password);
        QFETCH(bool, opens);
        // Unlocking is not a new login, so the serial and the number of log rows must be the same
        // at the end.
        const qint64 serial = SessionLogSerial;
        TfrmLock f;
        QCOMPARE(f.edtUser->text(), QStringLiteral("系统管理员"));
        f.edtPasswd->setText(password);
        f.edtPasswdEnter();
        QCOMPARE(f.result() == QDialog::Accepted, opens);
        QCOMPARE(prompter->texts(), opens ? QStringList() : QStringList{QStringLiteral("密码错误！")});
        if (!opens) {
            // Closing the window runs the same check and stays.
            QVERIFY(!f.close());
            // close() checks the password still in the box and adds a second message. Once the
            // right password is entered, the same call closes the window.
            QCOMPARE(prompter->records.size(), 2);
            f.edtPasswd->setText(QStringLiteral("1234"));
            QVERIFY(f.close());
        }
        QCOMPARE(SessionEmployeeId, 1001);
        QCOMPARE(SessionLogSerial, serial);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM XT_XTRZ00")), QStringLiteral("1"));
    }

    // The Enter that closes "密码错误！", or a held Enter, does not send the refused
    // password again; a changed password is checked again.
    void lockDoesNotResendARefusedPassword()
    {
        TfrmLock f;
        QTest::keyClicks(f.edtPasswd, QStringLiteral("4321"));
        QTest::keyClick(f.edtPasswd, Qt::Key_Return);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("密码错误！")});
        QTest::keyClick(f.edtPasswd, Qt::Key_Return);
        // QTest::keyClick() cannot produce a repeated key, so the event is built by hand. The last
        // argument marks it as an automatic repeat, as from a held key.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(f.edtPasswd, &held);
        QCOMPARE(prompter->records.size(), 1);
        // Turns 4321 into 432, which is also wrong. The second message shows that a changed text
        // is checked again.
        QTest::keyClick(f.edtPasswd, Qt::Key_Backspace);
        QTest::keyClick(f.edtPasswd, Qt::Key_Return);
        QCOMPARE(prompter->records.size(), 2);
        // Typing over the selection replaces 432, so the box holds exactly 1234 and the window
        // opens without a further message.
        f.edtPasswd->selectAll();
        QTest::keyClicks(f.edtPasswd, QStringLiteral("1234"));
        QTest::keyClick(f.edtPasswd, Qt::Key_Return);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(prompter->records.size(), 2);
    }

    // Tag 0 opens the dialog as a lock. Neither closing the window nor the exit button may end it,
    // and just the password is left to fill in.
    void lockModeIsLeftOnlyByLoggingIn()
    {
        const qint64 old = SessionLogSerial;
        TfrmLogout f;
        f.Tag = 0;
        f.FormShow();
        // init() has set this flag. It must be cleared here, or the wait for the new login further
        // down would pass at once.
        QVERIFY(!LoginSucceeded);
        QCOMPARE(f.windowTitle(), QStringLiteral("该系统被系统管理员锁定"));
        QCOMPARE(f.btnOK->text(), QStringLiteral("解锁(&Y)"));
        QVERIFY(!f.btnExit->isEnabled());
        QVERIFY(f.edtUser->isReadOnly());
        QCOMPARE(f.edtUser->text(), QStringLiteral("admin"));
        QVERIFY(!f.cmbDept->isEnabled());
        QVERIFY(!f.close());
        f.btnExitClick();
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QVERIFY(!LoginSucceeded);

        f.edtPasswd->setText(QStringLiteral("1234"));
        // The check lists the store, and the login then follows in the event loop without a press
        // of OK.
        f.edtPasswdExit();
        QCOMPARE(f.cmbDept->currentText(), QStringLiteral("中心药库"));
        QTRY_VERIFY(LoginSucceeded);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // Unlike TfrmLock, this dialog starts a new session: the old row gets its end time, and a
        // new row without one is opened for the same employee and store.
        QVERIFY(SessionLogSerial != old);
        QCOMPARE(value(QStringLiteral("SELECT TCRQ00 IS NOT NULL FROM XT_XTRZ00 WHERE LSH000=?"), {old}),
                 QStringLiteral("true"));
        QCOMPARE(value(QStringLiteral("SELECT concat_ws('|', YGBH00, DLKS00, (TCRQ00 IS NULL)::text) FROM "
                                      "XT_XTRZ00 WHERE LSH000=?"),
                       {SessionLogSerial}),
                 QStringLiteral("1001|24|true"));
    }

    // btnZXClick() turns the lock into a change of user: name and store can be edited again and
    // the title changes.
    void switchingUserStartsTheirSession()
    {
        TfrmLogout f;
        f.Tag = 0;
        f.FormShow();
        f.btnZXClick();
        QVERIFY(!f.edtUser->isReadOnly());
        QVERIFY(f.cmbDept->isEnabled());
        QCOMPARE(f.windowTitle(), QStringLiteral("注销"));
        f.edtUser->setText(QStringLiteral("kg01"));
        // Called after the new name is set and before the password is checked, in the order in
        // which a user leaves the two boxes.
        f.edtUserExit();
        f.edtPasswd->setText(QStringLiteral("1234"));
        f.edtPasswdExit();
        QTRY_VERIFY(LoginSucceeded);
        QCOMPARE(SessionEmployeeId, 1002);
        QCOMPARE(SessionBadgeNo, QStringLiteral("kg01"));
        QCOMPARE(SessionEmployeeName, QStringLiteral("王库管"));
        QCOMPARE(SessionUserCodeUpper, QStringLiteral("KG01"));
        QCOMPARE(SessionRecord.EmployeeId, 1002);
        QCOMPARE(SessionRecord.DeptId, 24);
        // Joins employee and "still open" for each row in the order of the serials. The
        // administrator's older row must be closed and the new row of kg01 open, which gives
        // 1001:false,1002:true.
        QCOMPARE(value(QStringLiteral(
                     "SELECT string_agg(YGBH00 || ':' || (TCRQ00 IS NULL), ',' ORDER BY LSH000) FROM XT_XTRZ00")),
                 QStringLiteral("1001:false,1002:true"));
    }

    // The next user of the main window gets the menus of their own rights, built as at a
    // fresh login: none of the last user's reports, public modules or window list stays.
    void switchingUserBuildsTheNewUsersMenus()
    {
        // A public module the administrator holds and the research store's keeper does not.
        db->admin(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000)"
                                 " VALUES ('+', '+01', 'mnuPublicTest', '公共测试模块', '1')"));
        db->admin(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('+', 'YKADMIN', '+01')"));
        // init() sets passwords for 1001 to 1003 only, so ky01, employee 1004, needs one here to
        // log in through the dialog.
        db->admin(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=? WHERE YGBH00=1004"), {hash(1004, "1234")});
        // ky01 may switch back.
        db->admin(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) SELECT XTDM00, 'YKKY', MKDM00"
                                 " FROM XT_XTMK00 WHERE XTDM00='3' AND MKNBMC='S_ZX'"));
        // No login has filled the parameter cache in this case, so it is created before the first
        // main window.
        ParamCache = new Tparameter(SystemCode);
        SetModalRunner([](QDialog *) { return int(QDialog::Rejected); });

        // What ky01 sees after a login of their own.
        SessionEmployeeId = 1004;
        SessionEmployeeName = QStringLiteral("赵科研");
        SessionDeptId = 61;
        // The yardstick for the switch: the menu bar of a window built for ky01 from the start.
        // The block destroys that window before the administrator's one is created.
        QString fresh;
        {
            TfrmMain main;
            main.FormShow();
            QVERIFY(!TerminateRequested);
            fresh = shownMenuBar(main.MMenu);
        }
        // The yardstick itself must lack reports, public modules and the window list. Otherwise
        // menus left over from the administrator could go unnoticed in the comparison below.
        for (const QString &top : fresh.split(QLatin1Char('\n')))
            QVERIFY2(!top.startsWith(QStringLiteral("报表")) && !top.startsWith(QStringLiteral("公共模块")) &&
                         !top.startsWith(QStringLiteral("窗口")),
                     qPrintable(top));

        // The administrator's session: reports, the public module, a screen in the window list.
        SessionEmployeeId = 1001;
        SessionEmployeeName = QStringLiteral("系统管理员");
        SessionDeptId = 24;
        // This one window is kept through both changes of user, since the case is about what
        // remains in it.
        TfrmMain main;
        main.FormShow();
        QVERIFY(!TerminateRequested);
        // Taken before a screen is opened, and used again at the end as the yardstick for the way
        // back.
        const QString admin = shownMenuBar(main.MMenu);
        for (const char *menu : {"报表", "公共模块", "窗口(&W)"})
            QVERIFY2(admin.contains(QString::fromUtf8(menu) + QStringLiteral(": ")), menu);
        // An open screen gives the window list something to show. Opening and closing the menu
        // afterwards makes it fill itself, as it does for a user.
        main.Action(QStringLiteral("T_YPKCCX"))->trigger();
        QCOMPARE(main.MdiArea->subWindowList().size(), 1);
        QMenu *windows = main.MMenu->findChild<QMenu *>(QStringLiteral("mnuWindow"));
        windows->popup(QPoint(0, 0));
        windows->close();

        // 注销 with the real dialog, filled in as a person does; other dialogs are closed.
        auto logInAs = [](const QString &user, const QString &store) {
            // The runner is called after logInAs() has returned, so name and store are captured by
            // value. A reference would point to arguments that no longer exist.
            SetModalRunner([user, store](QDialog *d) {
                // The cast gives null for any other dialog, and that one is rejected.
                auto *f = qobject_cast<TfrmLogout *>(d);
                if (!f)
                    return int(QDialog::Rejected);
                f->show();
                f->edtUser->setText(user);
                f->edtUserExit();
                f->edtPasswd->setText(QStringLiteral("1234"));
                f->edtPasswdExit();
                // Chooses the store by name, so the case does not depend on its place in the list.
                f->cmbDept->setCurrentText(store);
                f->btnOKClick();
                f->hide();
                return f->result();
            });
        };
        logInAs(QStringLiteral("ky01"), QStringLiteral("科研药库"));
        main.Action(QStringLiteral("S_ZX"))->trigger();
        QCOMPARE(SessionEmployeeId, 1004);
        QCOMPARE(StoreDeptId, 61);
        // The administrator's screen must be closed by the switch, or the next user would see it.
        QCOMPARE(main.MdiArea->subWindowList().size(), 0);
        const QString switched = shownMenuBar(main.MMenu);
        // On failure both menu bars are printed, since a bare comparison would not show which
        // entry differs.
        QVERIFY2(switched == fresh, qPrintable(switched + QStringLiteral("\n--- a fresh login shows ---\n") + fresh));

        // And back: the administrator's menus once each, as at a fresh login.
        prompter->clear();
        // The way back finds menus that were added twice, which the first switch cannot show
        // because ky01 has fewer of them.
        logInAs(QStringLiteral("admin"), QStringLiteral("中心药库"));
        main.Action(QStringLiteral("S_ZX"))->trigger();
        QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join(QLatin1Char('|'))));
        QCOMPARE(SessionEmployeeId, 1001);
        const QString back = shownMenuBar(main.MMenu);
        QVERIFY2(back == admin, qPrintable(back + QStringLiteral("\n--- a fresh login shows ---\n") + admin));
    }

    // Each failure shows a message here, where the login form just sets a label. Five wrong
    // passwords give five messages and the program goes on, and the sixth ends it.
    void sixCountedFailuresEndTheProgram()
    {
        TfrmLogout f;
        f.Tag = 0;
        f.FormShow();
        for (int i = 0; i < 5; ++i) {
            f.edtPasswd->setText(QStringLiteral("bad"));
            f.edtPasswdExit();
        }
        QCOMPARE(prompter->texts(), QStringList(5, QStringLiteral("密码错误！")));
        QVERIFY(!TerminateRequested);
        // Nothing is typed again before this call, and it still counts as the sixth failure.
        f.edtPasswdExit();
        QVERIFY(TerminateRequested);
        QCOMPARE(prompter->last(), QStringLiteral("五次登录不成功,退出系统!"));
    }

    // With the same data the login form ends the program. This dialog stays open, so the user can
    // choose again.
    void hospitalMissingKeepsTheDialogOpen()
    {
        db->admin(QStringLiteral("UPDATE BM_BMBM00 SET YYID00='999999' WHERE BMBH00=24"));
        TfrmLogout f;
        f.Tag = 1;
        f.FormShow();
        f.edtPasswd->setText(QStringLiteral("1234"));
        f.edtPasswdExit();
        QTRY_COMPARE(prompter->records.size(), 1);
        QCOMPARE(prompter->records[0].caption, QStringLiteral("警告"));
        QCOMPARE(prompter->records[0].text,
                 QStringLiteral("您所登录科室的医院ID：(999999)不在系统中\r\n请联系管理员，检查科室是否维护错误！"));
        QVERIFY(!LoginSucceeded);
        QVERIFY(!TerminateRequested);
        // The one row is the one init() wrote. The hospital is therefore looked up before a new
        // session is logged, the other way round from the login form.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM XT_XTRZ00")), QStringLiteral("1"));
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // the password each row of that kind holds afterwards
        QTest::newRow("login password") << "login"
                                        << "1234"
                                        << "5678"
                                        << "5678"
                                        << "密码修改成功！"
                                        << "5678";
        // An empty new password is accepted here and stored as the hash of an empty text, not as
        // NULL.
        QTest::newRow("empty new password") << "login"
                                            << "1234"
                                            << ""
                                            << ""
                                            << "密码修改成功！"
                                            << "";
        // The two refused rows expect the hash of 1234 that init() stored, so a refusal must leave
        // the column untouched.
        QTest::newRow("wrong old password") << "login"
                                            << "4321"
                                            << "5678"
                                            << "5678"
                                            << "旧密码输入有误，修改失败！"
                                            << "1234";
        QTest::newRow("repetition differs") << "login"
                                            << "1234"
                                            << "5678"
                                            << "5679"
                                            << "新密码两次输入不一致，修改失败！"
                                            << "1234";
        QTest::newRow("second password") << "second"
                                         << "2222"
                                         << "3333"
                                         << "3333"
                                         << "密码修改成功！"
                                         << "3333";
        // Both cards of the employee get the new password, although one has state '1' and the
        // other '0'.
        QTest::newRow("card password, every card") << "card"
                                                   << "9999"
                                                   << "8888"
                                                   << "8888"
                                                   << "密码修改成功！"
                                                   << "8888";
    }
    void changePassword()
    {
        QFETCH(QString, kind);
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // Login, second and card password start out different, 1234, 2222 and 9999. Checking the
        // old password against the wrong one of them would fail the row.
        db->admin(QStringLiteral("UPDATE BM_YGBM00 SET YHKL01=? WHERE YGBH00=1001"), {hash(1001, "2222")});
        db->admin(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ICKMM0, ZT0000) VALUES ('C1', 1001, "
                                 "?, '1'), ('C2', 1001, ?, '0')"),
                  {hash(1001, "9999"), hash(1001, "9999")});
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES "
                                 "('XT_SFQYDEGMM', 'Y', '0', '999')"));
        // Created after the parameter row is inserted, so that the cache finds XT_SFQYDEGMM and
        // the form offers the second password.
        ParamCache = new Tparameter(SystemCode);
        // Has to be set before FormShow(), because the caption of the first choice depends on the
        // login type.
        if (kind == QLatin1String("card"))
            LoginIniLoginType = QStringLiteral("IC");
        TfrmChangePasswd f;
        f.FormShow();
        // The form is never shown, so isVisible() would be false for each child. isHidden() tells
        // whether the button itself was hidden.
        QVERIFY(!f.RBtnPWD2->isHidden());
        QCOMPARE(f.RBtnDLMM->text(),
                 kind == QLatin1String("card") ? QStringLiteral("IC卡密码") : QStringLiteral("登录密码"));
        f.RBtnPWD2->setChecked(kind == QLatin1String("second"));
        f.edtOldPasswd->setText(oldPassword);
        f.edtNewPasswd->setText(newPassword);
        f.edtAgainPasswd->setText(again);
        f.btnYesClick();
        QCOMPARE(prompter->texts(), QStringList{message});
        QCOMPARE(f.result() == QDialog::Accepted, message == QStringLiteral("密码修改成功！"));
        const QString expected = HashPasswordText(1001, stored);
        if (kind == QLatin1String("card")) {
            // Both cards are expected to hold the same hash, so the order in which string_agg()
            // joins them does not matter.
            QCOMPARE(value(QStringLiteral("SELECT string_agg(ICKMM0, ',') FROM IC_YHXX00")),
                     expected + QLatin1Char(',') + expected);
        } else {
            const QString column =
                kind == QLatin1String("second") ? QStringLiteral("YHKL01") : QStringLiteral("YHKL00");
            QCOMPARE(value(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM BM_YGBM00 WHERE YGBH00=1001")),
                     expected);
        }
        // An ordinary change leaves the confirmation date empty. The date is written by the dialog
        // for expired passwords, as expiredPasswordDialog() checks.
        QVERIFY(db->adminValue(QStringLiteral("SELECT MMQRRQ FROM BM_YGBM00 WHERE YGBH00=1001")).isNull());
    }

    // The server logs a failing statement; the new password's hash must not be part of it.
    void refusedPasswordChangeLeavesNoHashInTheServerLog()
    {
        const QString logPath = qEnvironmentVariable("YK_TEST_PGLOG");
        // Without the log the case could prove nothing, so it fails instead of being skipped.
        QVERIFY2(QFileInfo(logPath).isFile(), "YK_TEST_PGLOG names no server log");
        // A setting made with ALTER DATABASE applies to new sessions, so the main connection is
        // opened again afterwards.
        db->admin(QStringLiteral("ALTER DATABASE \"%1\" SET log_min_error_statement = 'error'").arg(db->name()));
        db->connectMain();
        // The trigger makes every update of the employee table fail on the server. The database
        // name in the error marks the entry as coming from this case, because the log may hold
        // those of other databases.
        db->admin(QStringLiteral("CREATE FUNCTION t_refuse() RETURNS trigger LANGUAGE plpgsql AS"
                                 " $$BEGIN RAISE EXCEPTION 'refused in %', current_database(); END$$"));
        db->admin(QStringLiteral("CREATE TRIGGER t_refuse BEFORE UPDATE ON BM_YGBM00 FOR EACH ROW"
                                 " EXECUTE FUNCTION t_refuse()"));
        // A random password gives a hash that earlier runs are very unlikely to have left in the
        // same log.
        const QString password = QStringLiteral("n%1").arg(QRandomGenerator::global()->bounded(1u << 30));
        const QString newHash = HashPasswordText(1001, password);
        TfrmChangePasswd f;
        f.edtOldPasswd->setText(QStringLiteral("1234"));
        f.edtNewPasswd->setText(password);
        f.edtAgainPasswd->setText(password);
        f.btnYesClick();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("修改密码失败！")});
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // Comes first, since the missing hash means something only once the failure is known to
        // have reached this log.
        QVERIFY(text.contains("refused in " + db->name().toUtf8()));
        QVERIFY(!text.contains(newHash.toLatin1()));
    }

    // The parameter XT_SFQYDEGMM is not stored here, so there is nothing to choose: both buttons
    // are hidden, and the login password must be the one selected.
    void withoutSecondPasswordsOnlyTheLoginPasswordChanges()
    {
        ParamCache = new Tparameter(SystemCode);
        TfrmChangePasswd f;
        f.FormShow();
        QVERIFY(f.RBtnDLMM->isHidden());
        QVERIFY(f.RBtnPWD2->isHidden());
        QVERIFY(f.RBtnDLMM->isChecked());
    }

    void passwordValidity_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("daysAgo"); // -1: never confirmed
        QTest::addColumn<bool>("asks");
        QTest::newRow("no period") << "" << -1 << false;
        QTest::newRow("period 0") << "0" << -1 << false;
        // The period ends on the day itself: with 30 days, a password confirmed 29 days ago still
        // holds, and one confirmed 30 days ago is asked for.
        QTest::newRow("29 of 30 days") << "30" << 29 << false;
        QTest::newRow("30 of 30 days") << "30" << 30 << true;
        QTest::newRow("never confirmed") << "30" << -1 << true;
    }
    // An empty period adds no parameter row, and -1 leaves the date NULL, so both stand for a
    // setting that was never made.
    void passwordValidity()
    {
        QFETCH(QString, period);
        QFETCH(int, daysAgo);
        QFETCH(bool, asks);
        if (!period.isEmpty())
            db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('DLXTMMXQ', ?)"), {period});
        // The date is stored as eight digits. On 31 January 2024, 30 days ago is written as
        // 20240101.
        if (daysAgo >= 0)
            db->admin(QStringLiteral("UPDATE BM_YGBM00 SET MMQRRQ=? WHERE YGBH00=1001"),
                      {WorkstationNow().date().addDays(-daysAgo).toString(QStringLiteral("yyyyMMdd"))});
        bool shown = false;
        ConfirmPasswordMode = 0;
        // Closes the dialog without a change, so CheckPasswordValidity() must return false
        // whenever it asked. The flag also tells whether it was the expected dialog that came up.
        SetModalRunner([&](QDialog *d) {
            shown = qobject_cast<TFrmConfirmpasswd *>(d) != nullptr;
            return int(QDialog::Rejected);
        });
        QCOMPARE(CheckPasswordValidity(), !asks);
        QCOMPARE(shown, asks);
        QCOMPARE(ConfirmPasswordMode, asks ? 1 : 0);
    }

    void unreadablePeriodOrDateStopsStartUp_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("date");
        // In each row one of the two values is unreadable and the other is good, so the exception
        // can be traced to that value.
        QTest::newRow("period") << "thirty"
                                << "20240101";
        QTest::newRow("date") << "30"
                              << "2024XX01";
    }
    void unreadablePeriodOrDateStopsStartUp()
    {
        QFETCH(QString, period);
        QFETCH(QString, date);
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES ('DLXTMMXQ', ?)"), {period});
        db->admin(QStringLiteral("UPDATE BM_YGBM00 SET MMQRRQ=? WHERE YGBH00=1001"), {date});
        // An unreadable setting must not pass as a password that is still valid, so the check
        // throws instead of returning a result.
        QVERIFY_THROWS_EXCEPTION(std::exception, CheckPasswordValidity());
    }

    void expiredPasswordDialog_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("again");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("new password") << "abc"
                                      << "abc" << false << QStringList{"密码修改成功！"} << true;
        // The blanks are on different sides, so the two entries match only after trimming. The
        // hash expected below is that of the trimmed text.
        QTest::newRow("compared trimmed") << " abc"
                                          << "abc " << false << QStringList{"密码修改成功！"} << true;
        QTest::newRow("repetition differs")
            << "abc"
            << "abd" << false << QStringList{"新密码两次输入不一致，修改失败！"} << false;
        QTest::newRow("empty refused") << ""
                                       << "" << false << QStringList{"真的要把密码改为空吗"} << false;
        // An empty password needs a yes to the question. With a no, in the row above, nothing is
        // stored and no further message appears.
        QTest::newRow("empty accepted") << ""
                                        << "" << true << QStringList{"真的要把密码改为空吗", "密码修改成功！"} << true;
    }
    void expiredPasswordDialog()
    {
        QFETCH(QString, newPassword);
        QFETCH(QString, again);
        QFETCH(bool, yes);
        QFETCH(QStringList, texts);
        QFETCH(bool, confirmed);
        // The answer matters in the two rows with an empty password. The others ask no question.
        prompter->answer({yes});
        PasswordConfirmed = false;
        TFrmConfirmpasswd f;
        f.edtNewPasswd->setText(newPassword);
        f.edtAgainPasswd->setText(again);
        f.ChangeExpiredPassword();
        QCOMPARE(prompter->texts(), texts);
        QCOMPARE(PasswordConfirmed, confirmed);
        QCOMPARE(f.result() == QDialog::Accepted, confirmed);
        if (texts.first() == QStringLiteral("真的要把密码改为空吗"))
            QCOMPARE(prompter->records[0].caption, QStringLiteral("ASK"));
        // concat() treats NULL as empty, so a row without a confirmation date ends in a bare '|'.
        const QString row =
            value(QStringLiteral("SELECT concat(YHKL00, '|', MMQRRQ) FROM BM_YGBM00 WHERE YGBH00=1001"));
        // Hash and date are written together on success. The expected date is taken from the
        // database server and not from this computer. After a refusal the old hash stands and
        // there is still no date.
        if (confirmed)
            QCOMPARE(row, HashPasswordText(1001, newPassword.trimmed()) + QLatin1Char('|') +
                              value(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD')")));
        else
            QCOMPARE(row, HashPasswordText(1001, QStringLiteral("1234")) + QLatin1Char('|'));
    }

    // 确定 with empty boxes, then Enter on the question: the question's own box takes No,
    // so an empty password is never stored by a key pressed out of habit.
    void enterOnTheEmptyPasswordQuestionKeepsThePassword()
    {
        // The scripted prompter would answer without a box, and the case is about the default
        // button of the real one.
        SetPrompter(nullptr); // the real question box
        QString asked;
        // Reads the question while the box still exists: qt_msgbox_label is the name QMessageBox
        // gives its text label. The box is shown before Enter is sent, so that the key reaches its
        // default button.
        SetModalRunner([&asked](QDialog *d) {
            asked = d->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))
                        ? d->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text()
                        : QString();
            d->show();
            QTest::keyClick(d, Qt::Key_Return);
            return d->result();
        });
        PasswordConfirmed = false;
        TFrmConfirmpasswd f;
        f.ChangeExpiredPassword();
        // The runner and the prompter are put back before the first comparison, which would return
        // from the case if it failed.
        SetModalRunner({});
        SetPrompter(prompter);
        QCOMPARE(asked, QStringLiteral("真的要把密码改为空吗"));
        QVERIFY(!PasswordConfirmed);
        QCOMPARE(value(QStringLiteral("SELECT YHKL00 FROM BM_YGBM00 WHERE YGBH00=1001")), hash(1001, "1234"));
    }

    // The dialog may not be accepted without a new password.
    // expiredPasswordNotChangedEndsStartUp() in the login form tests shows what the start-up does
    // then.
    void leavingWithoutANewPasswordIsRefused()
    {
        PasswordConfirmed = false;
        TFrmConfirmpasswd f;
        f.Button2Click();
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("请先修改密码！")});
        QVERIFY(f.result() != QDialog::Accepted);
    }
};

// Each of the two test classes has a main() of its own, so the two files cannot be linked into one
// program.
QTEST_MAIN(TestLogout)
#include "tst_logout.moc"
