// The base screens as children of a main window: what they tell it when activated
// and closed, the status text, closing with unsaved edits, and key preview.
#include "foundation/basescreens.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "scriptedprompter.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

struct Sent {
    QWidget *window;
    QString text;
    int childrenOpen;
};

class KeyScreen : public TfrmOperateModel
{
public:
    KeyScreen()
    {
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("EditX"));
        auto *inner = new QWidget(this);
        innerEdit = new QLineEdit(inner);
        auto *l = new QVBoxLayout(this);
        l->addWidget(edit);
        l->addWidget(inner);
    }
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override
    {
        TfrmOperateModel::FormKeyDown(key, shift);
        seen << key;
        if (key == Qt::Key_X)
            key = 0;
    }
    QLineEdit *edit;
    QLineEdit *innerEdit;
    QList<int> seen;
};

// Counts its first-show step; the step may fail, and the screen may run its set-up
// itself before it is shown.
class FirstShowScreen : public TfrmOperateModel
{
public:
    void SetUpDirectly() { MarkFirstShown(); }
    int runs = 0;
    bool fails = false;
    bool begunInside = false;
    bool doneInside = true;

protected:
    void FirstShown() override
    {
        ++runs;
        begunInside = FirstShowBegun();
        doneInside = FirstShowDone();
        if (fails)
            throw std::runtime_error("首次显示失败");
    }
};

} // namespace

class TestBaseScreens : public QObject
{
    Q_OBJECT

    QMainWindow *m_main = nullptr;
    QMdiArea *m_area = nullptr;
    MdiScreenHost *m_host = nullptr;
    QList<Sent> m_sent;

    QString status() const { return m_host->StatusText(2); }

private Q_SLOTS:
    void init()
    {
        m_main = new QMainWindow;
        m_area = new QMdiArea(m_main);
        m_main->setCentralWidget(m_area);
        m_main->resize(800, 600);
        m_host = new MdiScreenHost(m_main, m_area);
        InstallScreenHost(m_host);
        m_sent.clear();
        connect(&CopyDataChannel::instance(), &CopyDataChannel::copyData, this,
                [this](QWidget *w, int, const QString &t) {
                    m_sent.append({w, t, MdiChildCount()});
                });
    }
    void cleanup()
    {
        disconnect(&CopyDataChannel::instance(), nullptr, this, nullptr);
        InstallScreenHost(nullptr);
        delete m_main;
        delete m_host;
    }

    // A label's key mark is never printed as text; a label bound to a box keeps its key.
    void labelsShowNoKeyMarkAsText_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unbound") << "领用部门(&1)" << false << "领用部门(1)";
        QTest::newRow("unbound, only the mark") << "(&1)" << false << "(1)";
        QTest::newRow("doubled ampersand") << "进&&出" << false << "进&出";
        QTest::newRow("bound to a box") << "日期(&2)" << true << "日期(&2)";
    }
    // A query screen that sets its own size (to show its columns) opens at that size, not
    // at the little its tool bar and grid ask for; one that sets none opens as it asks.
    void childOpensAtTheSizeItChose()
    {
        m_main->resize(1600, 1000);
        m_main->show();
        auto *wide = new TfrmQueryModel;
        (new QVBoxLayout(wide))->addWidget(new QLineEdit(wide));
        wide->resize(1100, 700);
        m_host->AddScreen(wide);
        QVERIFY(wide->width() >= 1100);
        QVERIFY(wide->height() >= 700);
        auto *plain = new TfrmQueryModel;
        (new QVBoxLayout(plain))->addWidget(new QLineEdit(plain));
        m_host->AddScreen(plain);
        QVERIFY(plain->width() < 1100);
    }

    void labelsShowNoKeyMarkAsText()
    {
        QFETCH(QString, caption);
        QFETCH(bool, bound);
        auto *screen = new KeyScreen;
        auto *label = new QLabel(caption, screen);
        if (bound)
            label->setBuddy(screen->edit);
        ShowMdiChild(screen);
        QTEST(label->text(), "shown");
        screen->close();
    }

    // A message box is at least as wide as its caption, with room for the title bar's buttons.
    void messageBoxIsWideEnoughForItsCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("question");
        QTest::newRow("message") << "入库单审核错误提示信息，请与系统管理员联系" << false;
        QTest::newRow("question") << "还未保存的调价单将被放弃，您真的要退出吗" << true;
    }
    void messageBoxIsWideEnoughForItsCaption()
    {
        QFETCH(QString, caption);
        QFETCH(bool, question);
        int width = 0;
        QString title;
        SetModalRunner([&](QDialog *d) {
            d->show();
            width = d->width();
            title = d->windowTitle();
            d->hide();
            return int(QMessageBox::Yes);
        });
        if (question)
            AskYesNo(QStringLiteral("好"), caption);
        else
            ShowMessageBox(caption, QStringLiteral("好"), 2);
        SetModalRunner({});
        QCOMPARE(title, caption);
        const int needed = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption) + 100;
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    void documentScreenTellsTheMainWindow()
    {
        auto *screen = new TfrmOperateModel;
        QPointer<TfrmOperateModel> alive(screen);
        ShowMdiChild(screen);
        QCOMPARE(screen->windowTitle(), QStringLiteral("子窗体模板--业务类"));
        QVERIFY(qobject_cast<QMdiSubWindow *>(screen->parentWidget())->isMaximized());
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent[0].window, m_main);
        QCOMPARE(m_sent[0].text, QStringLiteral("YFYKXSXTZBJXNULL"));

        QVERIFY(screen->close());
        QCOMPARE(m_sent.size(), 2);
        QCOMPARE(m_sent[1].text, QStringLiteral("YFYKXSXTZBJX"));
        // Sent before the screen goes: the main window still counts it.
        QCOMPARE(m_sent[1].childrenOpen, 1);
        QCOMPARE(MdiChildCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
    }

    void queryScreenSetsTheStatusItself()
    {
        auto *first = new TfrmQueryModel;
        auto *second = new TfrmQueryModel;
        ShowMdiChild(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("子窗体模板--查询统计类"));
        QVERIFY(!qobject_cast<QMdiSubWindow *>(first->parentWidget())->isMaximized());
        m_host->SetStatusText(2, QStringLiteral("浏览"));
        ShowMdiChild(second);
        QCOMPARE(status(), QString());

        second->AclCloseExecute();
        QCOMPARE(MdiChildCount(), 1);
        // Not the last one: the screen that comes to the front only clears the text.
        QCOMPARE(status(), QString());
        // Closing through the frame (the user's close box) runs the same handlers.
        m_area->subWindowList().first()->close();
        QCOMPARE(status(), QStringLiteral("系统准备就绪"));
        QVERIFY(m_sent.isEmpty());
    }

    void closingWithUnsavedEdits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("browsing") << 0 << false << false << true;
        QTest::newRow("adding, No") << 1 << false << true << false;
        QTest::newRow("adding, Yes") << 1 << true << true << true;
        QTest::newRow("editing, No") << 2 << false << true << false;
    }
    void closingWithUnsavedEdits()
    {
        QFETCH(int, mode);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        ScriptedPrompter p;
        p.answer({answer});
        auto *screen = new TfrmOperateModel;
        ShowMdiChild(screen);
        screen->EditMode = mode;
        m_sent.clear();
        m_area->subWindowList().first()->close();
        QCOMPARE(p.records.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(p.records[0].kind, QStringLiteral("ask"));
            QCOMPARE(p.records[0].caption, QStringLiteral("询问"));
            QCOMPARE(p.records[0].text, QStringLiteral("还未保存,您真的要退出吗？"));
        }
        QCOMPARE(MdiChildCount(), closed ? 0 : 1);
        // A screen that stays sends nothing.
        QCOMPARE(m_sent.size(), closed ? 1 : 0);
    }

    void keyPreview()
    {
        auto *screen = new KeyScreen;
        ShowMdiChild(screen);
        QTest::keyClicks(screen->edit, QStringLiteral("axb"));
        QCOMPARE(screen->edit->text(), QStringLiteral("ab"));
        // Each key once, also while it travels up from a nested control.
        QCOMPARE(screen->seen, (QList<int>{Qt::Key_A, Qt::Key_X, Qt::Key_B}));
        screen->seen.clear();
        QTest::keyClick(screen->innerEdit, Qt::Key_F5);
        QCOMPARE(screen->seen, QList<int>{Qt::Key_F5});
    }

    // The first show runs the screen's first-show step once, inside the error frame; a
    // screen set up directly before it is shown is left alone.
    void firstShowRunsOnce_data()
    {
        QTest::addColumn<bool>("setUpFirst");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("shown twice") << false << false << 1 << QStringList{};
        QTest::newRow("set up before the show") << true << false << 0 << QStringList{};
        QTest::newRow("a failing step is told, once") << false << true << 1 << QStringList{"首次显示失败"};
    }
    void firstShowRunsOnce()
    {
        QFETCH(bool, setUpFirst);
        QFETCH(bool, fails);
        ScriptedPrompter p;
        InstallScreenHost(nullptr);
        auto *screen = new FirstShowScreen;
        screen->fails = fails;
        if (setUpFirst)
            screen->SetUpDirectly();
        ShowMdiChild(screen);
        screen->hide();
        screen->show();
        InstallScreenHost(m_host);
        QTEST(screen->runs, "runs");
        QStringList shown;
        for (const PromptRecord &r : p.records)
            shown << r.details.section(QStringLiteral("\r\n"), 0, 0);
        QTEST(shown, "shown");
        if (screen->runs) {
            QVERIFY(screen->begunInside);
            QVERIFY(!screen->doneInside);
        }
        screen->close();
    }

    void screensWithoutMainWindowStandAlone()
    {
        InstallScreenHost(nullptr);
        auto *screen = new TfrmQueryModel;
        QPointer<TfrmQueryModel> alive(screen);
        ShowMdiChild(screen);
        QVERIFY(screen->isWindow());
        screen->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull());
        InstallScreenHost(m_host);
    }
};

QTEST_MAIN(TestBaseScreens)
#include "tst_basescreens.moc"
