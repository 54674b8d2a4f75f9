// Real message boxes over the main window: their buttons speak Chinese, and a
// screen's text in the status bar outlives them. (Kept apart from the other
// main-window tests: once the program has asked to end, no modal box can run.)
#include "foundation/basescreens.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/prompter.h"
#include "foundation/session.h"
#include "scriptedprompter.h"
#include "shell/frmmain.h"
#include "shell/mainhost.h"
#include "shell/screenregistry.h"
#include "shell/startup.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

class PopupEntry : public TfrmOperateModel
{
};

// Answers the next real message box: keeps its text and its buttons' texts and presses its first button.
class BoxAnswerer : public QObject
{
public:
    QString text;
    QStringList buttons;
    BoxAnswerer()
    {
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            box->buttons().first()->click();
        });
        timer->start(10);
    }
};

} // namespace

class TestPopups : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDb> db;
    TfrmMain *main = nullptr;

    // The session start wants the nine posting triggers and the catalogue's one.
    void completeTriggers()
    {
        db->admin(QStringLiteral("CREATE OR REPLACE FUNCTION tst_noop() RETURNS trigger LANGUAGE plpgsql"
                                 " AS $$BEGIN RETURN NEW; END$$"));
        const int present = db->adminValue(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal"
                                                          " AND upper(tgname) LIKE 'TR\\_YK\\_%'"))
                                .toInt();
        for (int i = present; i < 9; ++i)
            db->admin(QStringLiteral("CREATE TRIGGER tr_yk_tst%1 BEFORE UPDATE ON XT_XTMK00 FOR EACH ROW"
                                     " EXECUTE FUNCTION tst_noop()")
                          .arg(i));
        if (db->adminValue(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'tr_bm_yd0000_bfupddet'"))
                .toInt() == 0)
            db->admin(QStringLiteral("CREATE TRIGGER tr_bm_yd0000_bfupddet BEFORE UPDATE ON BM_YD0000 FOR EACH ROW"
                                     " EXECUTE FUNCTION tst_noop()"));
    }
    // The main window on the screen and in front, its session started (its first prompts answered No).
    void showMain()
    {
        completeTriggers();
        {
            ScriptedPrompter quiet;
            main->setWindowState(Qt::WindowNoState);
            main->show();
        }
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDb>(true);
        db->connectMain();
        SetPrompter(nullptr);
        SystemCode = QStringLiteral("3");
        SessionEmployeeId = 1002;
        SessionDeptId = 24;
        ParamCache = new Tparameter(SystemCode);
        main = new TfrmMain;
    }
    void cleanup()
    {
        delete main;
        main = nullptr;
        UnregisterScreenClass(QStringLiteral("TfrmTstEntry"));
        delete ParamCache;
        ParamCache = nullptr;
        ResetSystemParamsForTest();
        db.reset();
    }

    void buttonsSpeakChinese_data()
    {
        QTest::addColumn<bool>("qtTranslation");
        QTest::addColumn<bool>("question");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("information, the box's own words") << false << false << QStringList{"确定"};
        QTest::newRow("question, the box's own words") << false << true << QStringList{"是", "否"};
        QTest::newRow("information, Qt's translation") << true << false << QStringList{"确定"};
        QTest::newRow("question, Qt's translation") << true << true << QStringList{"是", "否"};
    }
    void buttonsSpeakChinese()
    {
        QFETCH(bool, qtTranslation);
        QFETCH(bool, question);
        QFETCH(QStringList, buttons);
        if (qtTranslation)
            QVERIFY2(LoadQtTranslations(), "qtbase_zh_CN.qm of qt6-translations-l10n is not installed");
        BoxAnswerer answerer;
        if (question)
            QVERIFY(AskYesNo(QStringLiteral("是否打印?"), QStringLiteral("询问")));
        else
            ShowInfo(QStringLiteral("保存成功!"));
        QCOMPARE(answerer.buttons.size(), buttons.size());
        // Qt's translation adds the access key: "是(&Y)".
        for (int i = 0; i < buttons.size(); ++i)
            QVERIFY2(answerer.buttons.contains(buttons[i]) ||
                         answerer.buttons.filter(buttons[i] + QLatin1Char('(')).size() == 1,
                     qPrintable(answerer.buttons.join(QLatin1Char(','))));
    }

    // On a machine set to English the calendars and date boxes still speak Chinese.
    void calendarsSpeakChinese()
    {
        const QLocale machine = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        UseChineseLocale();
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2026, 11, 30));
        QDateEdit edit(QDate(2026, 11, 30));
        const QString month = calendar.locale().standaloneMonthName(11);
        const QString monday = calendar.locale().dayName(1, QLocale::NarrowFormat);
        QLocale::setDefault(machine);
        QCOMPARE(month, QStringLiteral("十一月"));
        QCOMPARE(monday, QStringLiteral("一"));
        QCOMPARE(edit.locale().language(), QLocale::Chinese);
        auto *monthButton = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(monthButton);
        QCOMPARE(monthButton->text(), QStringLiteral("十一月"));
    }

    // The screen's hint in the status bar outlives a message box shown over it.
    void statusTextSurvivesAMessageBox()
    {
        RegisterScreenClass(QStringLiteral("TfrmTstEntry"), &CreateScreen<PopupEntry>);
        showMain();
        main->ShowChildForm(QStringLiteral("frmTstEntry"));
        QCoreApplication::processEvents();
        const QString adding = QStringLiteral("增加 Ctrl+Del删除一行   Ins 插入一行");
        ShowStatus(adding);
        BoxAnswerer answerer;
        ShowInfo(QStringLiteral("保存成功!"));
        QCOMPARE(answerer.text, QStringLiteral("保存成功!"));
        // The window system hands the activation back once the box has gone.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QCoreApplication::processEvents();
        QCOMPARE(main->SBar->panelText(2), adding);
    }

    // With no screen open the main window greets the user again when it comes back to the front.
    void readyWhenNothingIsOpen()
    {
        showMain();
        ShowStatus(QString());
        BoxAnswerer answerer;
        ShowInfo(QStringLiteral("有些药品库存不足!"));
        QCOMPARE(answerer.text, QStringLiteral("有些药品库存不足!"));
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QCoreApplication::processEvents();
        QCOMPARE(main->SBar->panelText(2), StatusReady);
    }
};

QTEST_MAIN(TestPopups)
#include "tst_popups.moc"
