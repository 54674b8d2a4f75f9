// The month box of the monthly in/out/stock report typed into as a person does, on a
// real display: the screen opened from the main window's menu, Alt+1 to the box, the
// whole month selected and a month typed over it, Alt+R to refresh. A typed year counts
// as much as a typed month, and a month that was never carried says so.
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/prompter.h"
#include "foundation/session.h"
#include "foundation/sessionstart.h"
#include "foundation/syslogin.h"
#include "foundation/ykquery.h"
#include "mainwindowsession.h"
#include "queries/yk_jccybnew.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "shell/mainhost.h"
#include "testdb.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>

class TestJccybNewMonth : public QObject, MainWindowSession
{
    Q_OBJECT

    // The store's report rows of a month, written by its carry-forward at the moment.
    void carried(const QString &month, const QString &date)
    {
        db->admin(QStringLiteral("INSERT INTO YK_JXCYB0 (YKBMBH, JZYF00, JZRQ00, JZSJ00, CZYBH0, XH0000, XMBH00,"
                                 " XMMC00, XYLSJE, XYGJJE, CYLSJE, CYGJJE, ZYLSJE, ZYGJJE, YXLSJE, YXGJJE)"
                                 " VALUES (24, ?, ?, '08:00:00', 1002, 0, '00', '上月结存', 10.5, 8.25, 0, 0, 0, 0,"
                                 " 0, 0), (24, ?, ?, '08:00:00', 1002, 5, '99', '本月结存', 12.5, 9.75, 0, 0, 0, 0,"
                                 " 0, 0)"),
                  {month, date, month, date});
    }

private Q_SLOTS:
    void init()
    {
        startSession(0, QStringLiteral("王库管"));
        StoreDeptId = 24;
        carried(QStringLiteral("202612"), QStringLiteral("20270101"));
        carried(QStringLiteral("202701"), QStringLiteral("20270201"));
        main = new TfrmMain;
        main->FormShow();
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        prompter->clear(); // the main window's own notices on showing
    }
    void cleanup() { endSession(); }

    void typedMonth_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("carriedAt");
        QTest::addColumn<int>("rows");
        QTest::newRow("an earlier year") << "2026.12"
                                         << "202612"
                                         << "20270101 08:00:00" << 2;
        QTest::newRow("digits only") << "202612"
                                     << "202612"
                                     << "20270101 08:00:00" << 2;
        QTest::newRow("a month never carried") << "2000.01"
                                               << "200001"
                                               << "[200001]月无结转信息" << 0;
    }
    void typedMonth()
    {
        QFETCH(QString, typed);
        QFETCH(QString, month);
        QFETCH(QString, carriedAt);
        QFETCH(int, rows);
        auto *screen = qobject_cast<TfrmYK_JCCYBnew *>(openFromMenu(QStringLiteral("J_YPJCCYBB")));
        QVERIFY(screen);
        QCOMPARE(screen->PickedMonth(), QStringLiteral("202701"));
        QCOMPARE(screen->LabJZRQ->text(), QStringLiteral("20270201 08:00:00"));
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::AltModifier);
        QTRY_VERIFY(screen->StartDate->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QCOMPARE(screen->PickedMonth(), month);
        // the button clicks itself a moment after its key
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(screen->LabJZRQ->text(), carriedAt);
        QCOMPARE(screen->Query->RecordCount(), rows);
        QCOMPARE(prompter->texts().join(QLatin1Char(10)), QString());
    }

    // A store never carried: while the program's box says so, the screen behind it fills the
    // work area and shows the month it keeps; after 确定 the month box has the focus, so a
    // month is typed over it at once.
    void neverCarriedStore()
    {
        db->admin(QStringLiteral("DELETE FROM YK_JXCYB0 WHERE YKBMBH = 24"));
        SetPrompter(nullptr);
        QString said;
        QString monthBehind;
        bool filled = false;
        SetModalRunner([&](QDialog *box) {
            box->setWindowModality(Qt::ApplicationModal);
            box->show();
            (void)QTest::qWaitForWindowActive(box);
            if (auto *m = qobject_cast<QMessageBox *>(box))
                said = m->text();
            auto *screen = main->findChild<TfrmYK_JCCYBnew *>();
            auto *frame = screen ? qobject_cast<QMdiSubWindow *>(screen->parentWidget()) : nullptr;
            // What the user sees behind the box while it is up.
            filled = QTest::qWaitFor([&] {
                return frame && frame->isVisible() && frame->isMaximized() &&
                       frame->size() == main->MdiArea->viewport()->size();
            });
            monthBehind = screen ? screen->StartDate->text() : QString();
            box->done(QMessageBox::Ok);
            // as the window manager gives the main window back its activation
            main->activateWindow();
            (void)QTest::qWaitForWindowActive(main);
            return int(QMessageBox::Ok);
        });
        auto *screen = qobject_cast<TfrmYK_JCCYBnew *>(openFromMenu(QStringLiteral("J_YPJCCYBB")));
        QVERIFY(screen);
        QCOMPARE(said, QStringLiteral("尚未进行月结转，所以没有统计结果！"));
        QVERIFY2(filled, "the screen fills the work area behind the box");
        QCOMPARE(monthBehind, screen->StartDate->text());
        QVERIFY(monthBehind != QLatin1String("2000.01"));
        QTRY_VERIFY(screen->StartDate->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2026.12"));
        QCOMPARE(screen->PickedMonth(), QStringLiteral("202612"));
    }
};

QTEST_MAIN(TestJccybNewMonth)
#include "tst_jccybnewmonth.moc"
