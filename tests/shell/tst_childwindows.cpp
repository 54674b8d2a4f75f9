// The child windows of the main window on a real display, reached as a user reaches
// them: through the menu's actions, with the focus where opening leaves it. Ctrl+W
// closes every one of them whatever holds the focus, and every screen opens
// maximised, also as the first window of the work area.
#include "foundation/db.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "foundation/syslogin.h"
#include "mainwindowsession.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "shell/mainhost.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

class TestChildWindows : public QObject, MainWindowSession
{
    Q_OBJECT

    bool showMain()
    {
        main->FormShow();
        prompter->clear(); // the session start's own prompts
        main->show();
        main->activateWindow();
        return QTest::qWaitForWindowActive(main) && !TerminateRequested;
    }
    QWidget *focus() const { return QApplication::focusWidget() ? QApplication::focusWidget() : main; }

private Q_SLOTS:
    void init()
    {
        startSession(1001, QStringLiteral("系统管理员"));
        main = new TfrmMain;
    }
    void cleanup() { endSession(); }

    // Ctrl+W from wherever opening the last screen left the focus: every child window goes.
    void ctrlWClosesEveryChildWindow_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("a document screen alone") << QStringList{"R_YPRK"};
        QTest::newRow("a query screen alone") << QStringList{"T_YPKCCX"};
        QTest::newRow("three screens") << QStringList{"R_YPRK", "T_YPRKCX", "S_YDWH"};
        QTest::newRow("a query screen last") << QStringList{"C_DBCK", "T_LSFPCX"};
    }
    void ctrlWClosesEveryChildWindow()
    {
        QFETCH(QStringList, actions);
        QVERIFY(showMain());
        for (const QString &action : actions)
            QVERIFY2(openFromMenu(action), qPrintable(action));
        QCOMPARE(main->MdiArea->subWindowList().size(), actions.size());
        QTest::keyClick(focus(), Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(main->MdiArea->subWindowList().size(), 0);
        QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join(QLatin1Char('|'))));
    }

    // Ctrl+W belongs to 关闭所有子窗口 alone: nothing else in the window claims it.
    void ctrlWHasOneOwner()
    {
        QVERIFY(showMain());
        QVERIFY(openFromMenu(QStringLiteral("T_YPKCCX")));
        QVERIFY(openFromMenu(QStringLiteral("R_YPRK")));
        QStringList owners;
        for (QAction *a : main->findChildren<QAction *>())
            if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
                owners << a->objectName() + QLatin1Char('/') + a->text();
        QCOMPARE(owners, QStringList{QStringLiteral("W_CloseAllWins/关闭所有子窗口")});
    }

    // The first screen of an empty work area opens maximised, as every later one does.
    void firstScreenOpensMaximised_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *name : {"T_YPKCCX", "T_LSFPCX", "T_YPPDCX", "T_DHBHGQKCX", "R_YPRK", "T_YPRKCX"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void firstScreenOpensMaximised()
    {
        QFETCH(QString, action);
        QVERIFY(showMain());
        QVERIFY(openFromMenu(action));
        QMdiSubWindow *frame = main->MdiArea->activeSubWindow();
        QVERIFY(frame);
        QCOMPARE(main->MdiArea->subWindowList().size(), 1);
        QVERIFY(frame->isMaximized());
        QTRY_COMPARE(frame->geometry(), main->MdiArea->viewport()->rect());
    }
};

QTEST_MAIN(TestChildWindows)
#include "tst_childwindows.moc"
