// Login.INI as the start-up reads it, and the start-up's refusals.
#include "foundation/credentials.h"
#include "foundation/logini.h"
#include "foundation/modal.h"
#include "foundation/session.h"
#include "platform/gbk.h"
#include "platform/singleinstance.h"
#include "scriptedprompter.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/startup.h"
#include "testdb.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Feeds Login.INI texts to ReadLoginIni and runs StartApplication as far as its early exits,
// checking the exit code, the prompts shown and the connection log. The program folder is the link
// between a test and the code: it is pointed at a temporary or prepared folder first, and the
// start-up finds its files there. No test goes on to a main window; the longest path ends when the
// login form is left.
class TestStartup : public QObject
{
    Q_OBJECT

    void writeLoginIni(const QTemporaryDir &dir, const QString &text)
    {
        SetProgramFolder(dir.path());
        QFile f(dir.filePath(QStringLiteral("Login.INI")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text is written in GBK, so Chinese values pass through the decoding as well. The
        // file closes when f goes out of scope, before the caller reads it.
        f.write(gbk::encode(text));
    }

private Q_SLOTS:
    void defaults()
    {
        QTemporaryDir dir;
        // An empty file leaves every key to its default; the DZQBJK folder then falls back to the
        // program folder.
        writeLoginIni(dir, QString());
        ReadLoginIni();
        QCOMPARE(LoginIniUSERNAME, QStringLiteral("du_Zavudoze"));
        QCOMPARE(LoginIniCOM, QStringLiteral("1;"));
        QCOMPARE(LoginIniICKJ, QStringLiteral("MW-RD-KW;"));
        QCOMPARE(LoginIniBRKL, QStringLiteral("SLE4442;"));
        QCOMPARE(LoginIniCWXSSJ, QStringLiteral("2"));
        QCOMPARE(LoginIniYBJKEXE, QStringLiteral("INSLINK1.EXE"));
        QCOMPARE(LoginIniMZCFLJ, QStringLiteral("..\\MZCFFY"));
        QCOMPARE(LoginIniDZQBJKDIR, ProgramFolder());
        QCOMPARE(LoginIniYB96, 0);
    }

    void specialKeys()
    {
        QTemporaryDir dir;
        writeLoginIni(dir, QStringLiteral(
                               "[ICK]\r\nCWXSSJ=1\r\nCOMIN=3\r\n[YBJK]\r\nDIR=/ins\r\n[LOGIN]\r\nAUTOUSER=  zhang  \r\n"
                               "[OTHER]\r\nYBJKLB=ABC\r\nXZDLBM=药库\r\n[DZQBJK]\r\nDIR=/x\r\n[TLJK]\r\nCOMIN=5\r\n"));
        ReadLoginIni();
        // CWXSSJ=1 is read as 2. Further down, COMIN of [ICK] lands in the YBJK setting, DIR of
        // [YBJK] fills two globals, AUTOUSER loses its blanks, YBJKLB turns to lower case, and /x
        // gains its closing slash.
        QCOMPARE(LoginIniCWXSSJ, QStringLiteral("2"));
        QCOMPARE(LoginIniYBJKCOMIN, QStringLiteral("3"));
        QCOMPARE(LoginIniTLJKCOMIN, QStringLiteral("5"));
        QCOMPARE(LoginIniNHJKDIR, QStringLiteral("/ins"));
        QCOMPARE(LoginIniYBJKDIRCopy, QStringLiteral("/ins"));
        QCOMPARE(LoginIniAUTOUSER, QStringLiteral("zhang"));
        QCOMPARE(LoginIniYBJKLB, QStringLiteral("abc"));
        QCOMPARE(LoginIniXZDLBM, QStringLiteral("药库"));
        QCOMPARE(LoginIniDZQBJKDIR, QStringLiteral("/x/"));
    }

    void nonNumericValuesStopStartUp_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::newRow("YB96") << "[ICK]\r\nYB96=x\r\n";
        QTest::newRow("CWXSSJ") << "[ICK]\r\nCWXSSJ=two\r\n";
    }
    void nonNumericValuesStopStartUp()
    {
        QFETCH(QString, ini);
        QTemporaryDir dir;
        writeLoginIni(dir, ini);
        // Called directly, the reader throws; StartApplication below meets the same file, turns
        // the exception into one error message and returns 1.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReadLoginIni());
        ScriptedPrompter p;
        QCOMPARE(StartApplication(), 1);
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records[0].kind, QStringLiteral("error"));
        QVERIFY(p.records[0].details.startsWith(QStringLiteral("初始化失败！")));
    }

    void startUpConnectsAndReadsTheInstance()
    {
        TestDb db(true);
        db.prepareProgramFolder();
        // The employee number goes into the hash along with the password, so it must be the number
        // of the row being updated.
        db.admin(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=? WHERE YGBH00=1001"),
                 {HashPasswordText(1001, QStringLiteral("1234"))});
        SystemCode = QStringLiteral("3");
        ScriptedPrompter p;
        // The login form's password check connects; the user then leaves the form.
        SetModalRunner([](QDialog *d) {
            // This runs in place of the dialog's own loop. Leaving the password box is what
            // triggers the check, so both texts are filled in before edtPasswdExit is called.
            auto *f = qobject_cast<TfrmLogin *>(d);
            f->edtUser->setText(QStringLiteral("admin"));
            f->edtPasswd->setText(QStringLiteral("1234"));
            f->edtPasswdExit();
            return int(QDialog::Rejected);
        });
        // Leaving the login form is an ordinary end: exit code 0, no message and no main window.
        QCOMPARE(StartApplication(), 0);
        // The runner is global and would otherwise answer the dialogs of later tests.
        SetModalRunner({});
        QVERIFY(p.records.isEmpty());
        QVERIFY(!frmMain);
        QCOMPARE(DbInstanceName, db.name());
        QCOMPARE(db.adminValue(QStringLiteral("select count(*) from XT_XTLJ00")).toInt(), 2);
        QCOMPARE(db.adminValue(QStringLiteral("select max(BZ0000) from XT_XTLJ00")).toString(),
                 TestDb::mainRole() + QStringLiteral("@admin:"));
    }

    void secondInstanceIsRefused()
    {
        TestDb db;
        db.prepareProgramFolder();
        // Held until the test ends, under the name StartApplication itself tries to acquire, so
        // that the start-up finds it taken.
        SingleInstance running(QStringLiteral("药库管理系统"));
        QVERIFY(running.tryAcquire());
        ScriptedPrompter p;
        QCOMPARE(StartApplication(), 0);
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records[0].caption, QStringLiteral("注意"));
        QCOMPARE(p.records[0].text, QStringLiteral("应用程序正在运行!"));
        // No connection was logged, so the refusal came before the login.
        QCOMPARE(db.adminValue(QStringLiteral("select count(*) from XT_XTLJ00")).toInt(), 0);
    }

    void temporaryTablesAreDeleted()
    {
        QTemporaryDir dir;
        SetProgramFolder(dir.path());
        QFile f(dir.filePath(QStringLiteral("export.db")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The empty file is closed first, so InitGlobals deletes a file that nobody holds open.
        f.close();
        InitGlobals();
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("export.db"))));
        QCOMPARE(SystemCode, QStringLiteral("3"));
        QCOMPARE(StoreDeptId, 24);
    }
};

// The login form is a widget, so these tests need the QApplication that this macro creates when Qt
// Widgets is in use.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
