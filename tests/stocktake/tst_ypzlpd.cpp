// The stock-take actions and screens as the store keeper uses them: the start
// actions with their refusals and the scope dialog, the cancel, the total take
// counted, saved and confirmed, and the batch take counted batch by batch.
#include "foundation/expandcombobox.h"
#include "foundation/modal.h"
#include "foundation/money.h"
#include "foundation/screenhost.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "progressrecorder.h"
#include "screenfixture.h"
#include "stocktake/stocktake.h"
#include "stocktake/stocktakeactions.h"
#include "stocktake/yf_yppd_tmp.h"
#include "stocktake/yk_pdbsc.h"
#include "stocktake/yk_qbyppd.h"
#include "stocktake/yk_ypzlpd.h"
#include "stocktake/yk_ypzlpdsh.h"
#include "stocktakefixture.h"

#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <algorithm>

namespace {

// Records the screens the actions open instead of opening them.
struct RecordingHost : ScreenHost {
    QStringList opened;
    QWidget *HostWindow() const override { return nullptr; }
    QString status;
    QString StatusText(int) const override { return status; }
    void SetStatusText(int, const QString &text) override { status = text; }
    void AddScreen(TfrmRootModel *) override {}
    QList<QWidget *> Screens() const override { return {}; }
    QWidget *OpenScreen(const QString &formName) override
    {
        opened << formName;
        return nullptr;
    }
};

} // namespace

class TestStockTakeScreens : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    RecordingHost host;
    int dialogs = 0;

    // The scope dialog answered with the class at that index (-1: the last, "<全部>").
    void chooseScope(int classIndex)
    {
        SetModalRunner([this, classIndex](QDialog *d) {
            ++dialogs;
            auto *cls = FindControl<TExpandComboBox>(d, QStringLiteral("ECmb_YPLB"));
            cls->SetItemIndex(classIndex < 0 ? cls->count() - 1 : classIndex);
            auto *yl = FindControl<TExpandComboBox>(d, QStringLiteral("ECmb_YPYL"));
            auto *jx = FindControl<TExpandComboBox>(d, QStringLiteral("ECmb_YPJX"));
            yl->SetItemIndex(yl->count() - 1);
            jx->SetItemIndex(jx->count() - 1);
            return int(QDialog::Accepted);
        });
    }
    qint64 startTotal()
    {
        DbTransaction t;
        const qint64 take = StartStockTake(TakeKind::Total, {}, {}, 24, 1002, His());
        t.commit();
        return take;
    }
    // The total take's screen or its audit, after its first show.
    QWidget *shownTake(bool audit)
    {
        if (audit) {
            auto *form = new TfrmYK_YPZLPDSH;
            form->FormShow();
            return form;
        }
        auto *form = new TfrmYK_YPZLPD;
        form->FormShow();
        return form;
    }

    // Drug 2 received in two batches (60 tablets at 0.90, 40 at 0.95 a tablet), then a
    // batch take of the store started.
    qint64 startBatchTakeOfTwoBatches()
    {
        ReceiveTablets(fx, {{60, 0.9, 0.75}, {40, 0.95, 0.8}});
        DbTransaction t;
        const qint64 take = StartStockTake(TakeKind::Batch, {}, {}, 24, 1002, His());
        t.commit();
        return take;
    }
    // The batch take screen with drug 2 current, its batches listed.
    TfrmYK_QBYPPD *batchTakeOnThePartBoxDrug()
    {
        auto *form = new TfrmYK_QBYPPD;
        form->FormShow();
        YkQuery *drugs = form->QueryLines;
        for (int r = 0; r < drugs->RecordCount(); ++r)
            if (drugs->Value(r, QStringLiteral("YPNM00")).toInt() == PartBoxDrug)
                drugs->SetRecNo(r);
        return form;
    }

    // A start action (0 batch, 1 total, 2 input) on a locked store: it says what it is told
    // to and opens what it is told to, and never asks the scope.
    void startRefusedOrReopened(int action, const QString &shown, const QString &opened)
    {
        chooseScope(-1);
        const std::function<void()> actions[] = {&K_QBYPPDExecute, &K_YPZLPDExecute, &K_YPSRPDExecute};
        actions[action]();
        QCOMPARE(fx.prompter->texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        QCOMPARE(host.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(dialogs, 0);
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        host.opened.clear();
        dialogs = 0;
        InstallScreenHost(&host);
        SessionDeptName = QStringLiteral("中心药库");
    }
    void cleanup()
    {
        SetModalRunner({});
        InstallScreenHost(nullptr);
        fx.tearDown();
    }

    // A store already locked: the price change and a take of the other kind refuse,
    // a take of the same kind reopens its screen; nothing is generated.
    void startWithTheStoreLocked_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("batchOpen");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("opened");
        const QString batchRunning = QStringLiteral("正在批次盘点状态,不能同时进行总量盘点！");
        QTest::newRow("price change, batch") << "5" << false << 0 << "药库正在调价状态,不能进行盘点操作."
                                             << "";
        QTest::newRow("price change, input") << "5" << false << 2 << "药库正在调价状态,不能进行盘点操作."
                                             << "";
        QTest::newRow("batch take, batch") << "3" << true << 0 << ""
                                           << "frmYK_QBYPPD";
        QTest::newRow("batch take, total") << "3" << true << 1 << batchRunning << "";
        QTest::newRow("batch take, input") << "3" << true << 2 << batchRunning << "";
        QTest::newRow("no take, batch") << "3" << false << 0 << "正在总量盘点状态,不能同时进行批次盘点！"
                                        << "";
        QTest::newRow("no take, total") << "3" << false << 1 << ""
                                        << "frmYK_YPZLPD";
        QTest::newRow("no take, input") << "3" << false << 2 << ""
                                        << "frmYF_YPPD_TMP";
    }
    void startWithTheStoreLocked()
    {
        QFETCH(QString, lock);
        QFETCH(bool, batchOpen);
        QFETCH(int, action);
        QFETCH(QString, shown);
        QFETCH(QString, opened);
        if (batchOpen) {
            fx.db->admin(QStringLiteral("INSERT INTO YK_YPPD00 (YPPDPC, YKBMBH, PDLB00) VALUES (-1, 24, '0')"));
            fx.db->admin(QStringLiteral("INSERT INTO YK_YPPCPD (YPPDPC, YPRKPC, YPNM00) VALUES (-1, 1, 1)"));
        }
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {lock});
        startRefusedOrReopened(action, shown, opened);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPD00 WHERE YPPDPC > 0")), 0);
    }

    // A batch take over drugs none of which has a batch (the herbal pieces) is a batch take
    // all the same: the batch action opens it again, the total and input actions refuse.
    void aBatchTakeWithoutBatchesIsABatchTake_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("opened");
        const QString batchRunning = QStringLiteral("正在批次盘点状态,不能同时进行总量盘点！");
        QTest::newRow("batch") << 0 << ""
                               << "frmYK_QBYPPD";
        QTest::newRow("total") << 1 << batchRunning << "";
        QTest::newRow("input") << 2 << batchRunning << "";
    }
    void aBatchTakeWithoutBatchesIsABatchTake()
    {
        QFETCH(int, action);
        QFETCH(QString, shown);
        QFETCH(QString, opened);
        {
            DbTransaction t;
            StartStockTake(TakeKind::Batch, {QStringLiteral("2"), QStringLiteral("01"), QStringLiteral("01")}, {}, 24,
                           1002, His());
            t.commit();
        }
        // the herbs are on the take, none of them with a batch
        QVERIFY(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPDMX")) > 0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPCPD")), 0);
        startRefusedOrReopened(action, shown, opened);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPD00")), 1);
    }

    // The scope: a chosen class covers its drugs only and is marked "1"; "<全部>" covers
    // every drug of the store with empty codes and "0".
    void theScopeChosen_data()
    {
        QTest::addColumn<int>("classIndex");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("drugsOutside");
        QTest::newRow("western drugs") << 0 << "1|0||"
                                       << "LBBH00 <> '0'";
        QTest::newRow("every class") << -1 << "0|||"
                                     << "false";
    }
    void theScopeChosen()
    {
        QFETCH(int, classIndex);
        QFETCH(QString, head);
        QFETCH(QString, drugsOutside);
        chooseScope(classIndex);
        K_YPZLPDExecute();
        QCOMPARE(fx.prompter->texts(), QStringList());
        QCOMPARE(host.opened, QStringList{QStringLiteral("frmYK_YPZLPD")});
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('|', PDLB00, COALESCE(LBBH00, ''), COALESCE(YLBH00, ''),"
                                        " COALESCE(JXBH00, '')) FROM YK_YPPD00")),
                 head);
        QCOMPARE(fx.text(QStringLiteral("SELECT btrim(FYBZ00) FROM BM_BMBM00 WHERE BMBH00 = 24")), QStringLiteral("3"));
        const int lines = fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPDMX"));
        QCOMPARE(lines, fx.count(QStringLiteral("SELECT count(*) FROM VW_YK_YPPD WHERE YKBMBH = 24 AND NOT (") +
                                 drugsOutside + QStringLiteral(")")));
        QVERIFY(lines > 0);
    }

    void theCancelAsksFirst()
    {
        startTotal();
        fx.prompter->answer({false});
        K_QXPDZTExecute();
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPD00")), 1);
        fx.prompter->answer({true});
        K_QXPDZTExecute();
        QCOMPARE(fx.prompter->last(), QStringLiteral("取消盘点状态成功."));
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPD00")), 0);
        K_QXPDZTExecute();
        QCOMPARE(fx.prompter->last(), QStringLiteral("现在不是盘点状态,不必进行该操作."));
    }

    // A count typed in stock units is kept in the line's unit, saved, and the
    // confirmation makes it the drug's stock.
    void aTotalTakeCountedAndConfirmed()
    {
        const qint64 take = startTotal();
        QPointer<TfrmYK_YPZLPD> form = new TfrmYK_YPZLPD;
        form->FormShow();
        QCOMPARE(form->TakeNumber(), take);
        YkQuery *lines = form->QueryLines;
        int row = -1;
        for (int r = 0; r < lines->RecordCount(); ++r)
            if (lines->Value(r, QStringLiteral("YPNM00")).toInt() == 1)
                row = r;
        QVERIFY(row >= 0);
        ClickControl(form, QStringLiteral("TBtnEdit"));
        lines->SetValue(row, QStringLiteral("SJSLKC"), 95.5);
        QCOMPARE(lines->Value(row, QStringLiteral("YKSLKC")).toDouble(),
                 RoundQuantity(95.5 - lines->Value(row, QStringLiteral("ZMSLKC")).toDouble()));
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(fx.number(QStringLiteral("SELECT SJSL00 FROM YK_YPPDMX WHERE YPPDPC = ? AND YPNM00 = 1"), {take}),
                 95.5);
        fx.prompter->answer({true, true});
        ClickControl(form, QStringLiteral("TBtnConfirm"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("盘点确认成功!"));
        QCOMPARE(fx.storeStock(1), 95.5);
        QVERIFY(!form || !form->isVisible());
        delete form;
    }

    // 100 tablets in boxes of 24, received in two batches at different prices (60 at
    // 0.90 and 40 at 0.95 a tablet): the book shows 4.167 boxes (2.500 and 1.667 per
    // price). A count typed as the book shows it moves nothing; any other count moves
    // exactly its boxes in tablets. "book" types what the book column shows; lines of
    // the drug are taken by price.
    void partBoxCountsPostExactly_data()
    {
        QTest::addColumn<bool>("perPrice");
        QTest::addColumn<bool>("baseUnits");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<double>("tablets");
        QTest::addColumn<int>("ledgerRows");
        QTest::newRow("one line, the book") << false << false << QStringList{"book"} << 100.0 << 0;
        QTest::newRow("one line, the book, base units") << false << true << QStringList{"book"} << 100.0 << 0;
        QTest::newRow("one line, 4 boxes") << false << false << QStringList{"4"} << 96.0 << 1;
        QTest::newRow("one line, 4.5 boxes, base units") << false << true << QStringList{"4.5"} << 108.0 << 1;
        QTest::newRow("per price, the book") << true << false << QStringList{"book", "book"} << 100.0 << 0;
        QTest::newRow("per price, the book, base units") << true << true << QStringList{"book", "book"} << 100.0 << 0;
        QTest::newRow("per price, one line uncounted") << true << false << QStringList{"book", ""} << 100.0 << 0;
        QTest::newRow("per price, 1 box at the dearer price") << true << false << QStringList{"book", "1"} << 84.0 << 1;
        QTest::newRow("per price, 2 boxes at the cheaper price, base units")
            << true << true << QStringList{"2", "book"} << 88.0 << 1;
    }
    void partBoxCountsPostExactly()
    {
        QFETCH(bool, perPrice);
        QFETCH(bool, baseUnits);
        QFETCH(QStringList, typed);
        QFETCH(double, tablets);
        QFETCH(int, ledgerRows);
        ReceiveTablets(fx, {{60, 0.9, 0.75}, {40, 0.95, 0.8}});
        QCOMPARE(StockInTablets(fx), 100.0);
        if (baseUnits)
            fx.setParam(QStringLiteral("YK_YPZLPDSFYJLDW"), QStringLiteral("Y"));
        qint64 take = 0;
        {
            DbTransaction t;
            take = StartStockTake(TakeKind::Total, {}, TakeOptions{perPrice, baseUnits}, 24, 1002, His());
            t.commit();
        }
        QPointer<TfrmYK_YPZLPD> form = new TfrmYK_YPZLPD;
        form->FormShow();
        YkQuery *lines = form->QueryLines;
        QList<int> rows;
        for (int r = 0; r < lines->RecordCount(); ++r)
            if (lines->Value(r, QStringLiteral("YPNM00")).toInt() == PartBoxDrug)
                rows << r;
        std::sort(rows.begin(), rows.end(), [lines](int a, int b) {
            return lines->Value(a, QStringLiteral("PDDJ00")).toDouble() <
                   lines->Value(b, QStringLiteral("PDDJ00")).toDouble();
        });
        QCOMPARE(rows.size(), typed.size());
        if (!perPrice)
            QCOMPARE(lines->Value(rows[0], QStringLiteral("ZMSLKC")).toDouble(), 4.167);
        ClickControl(form, QStringLiteral("TBtnEdit"));
        for (int i = 0; i < rows.size(); ++i) {
            if (typed[i].isEmpty())
                continue;
            const double book = lines->Value(rows[i], QStringLiteral("ZMSLKC")).toDouble();
            lines->SetValue(rows[i], QStringLiteral("SJSLKC"),
                            typed[i] == QLatin1String("book") ? book : typed[i].toDouble());
            if (typed[i] == QLatin1String("book"))
                QCOMPARE(lines->Value(rows[i], QStringLiteral("YKSLKC")).toDouble(), 0.0);
        }
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("保存成功!"));
        fx.prompter->answer({true, true});
        ClickControl(form, QStringLiteral("TBtnConfirm"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("盘点确认成功!"));
        QCOMPARE(StockInTablets(fx), tablets);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ? AND YPNM00 = ?"),
                          {QString::number(take), PartBoxDrug}),
                 ledgerRows);
        delete form;
    }

    // A batch take, drug 2 in two batches (60 tablets at 0.90, 40 at 0.95 a tablet),
    // every other line counted as the book. The first batch counted as 2 boxes, the
    // second left uncounted: the drug line, the confirmation and the query agree on 88
    // tablets, 12 lost at the first batch's prices; the confirmation asks first. A drug
    // left uncounted shows its book quantity in the query.
    void anUncountedBatchKeepsItsBook()
    {
        const qint64 take = startBatchTakeOfTwoBatches();
        for (const char *table : {"YK_YPPCPD", "YK_YPPDMX"})
            fx.db->admin(QStringLiteral("UPDATE %1 SET SJSL00 = ZMSL00, YKSL00 = 0 WHERE YPPDPC = ? AND YPNM00 <> ?")
                             .arg(QLatin1String(table)),
                         {take, PartBoxDrug});
        QPointer<TfrmYK_QBYPPD> form = batchTakeOnThePartBoxDrug();
        QCOMPARE(form->QueryBatches->RecordCount(), 2);
        ClickControl(form, QStringLiteral("TBtnEdit"));
        form->QueryBatches->SetValue(0, QStringLiteral("SJSLKC"), 2);
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('|', SJSL00::float8, YKSL00::float8) FROM YK_YPPDMX"
                                        " WHERE YPPDPC = ? AND YPNM00 = ?"),
                         {take, PartBoxDrug}),
                 QStringLiteral("88|-12"));

        fx.prompter->answer({false});
        ClickControl(form, QStringLiteral("TBtnConfirm"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("还有药品未输完,是否继续确认操作?"));
        QCOMPARE(fx.text(QStringLiteral("SELECT SFQR00 FROM YK_YPPD00 WHERE YPPDPC = ?"), {take}), QStringLiteral("N"));

        for (const char *table : {"YK_YPPCPD", "YK_YPPDMX"})
            fx.db->admin(QStringLiteral("UPDATE %1 SET SJSL00 = NULL, YKSL00 = NULL WHERE YPPDPC = ? AND YPNM00 = 9")
                             .arg(QLatin1String(table)),
                         {take});
        fx.prompter->answer({true});
        ClickControl(form, QStringLiteral("TBtnConfirm"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("盘点确认成功!"));
        QCOMPARE(StockInTablets(fx), 88.0);
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(PCKCSL::float8::text, '|' ORDER BY YPRKPC) FROM YK_YPRKMX"
                                        " WHERE YPNM00 = ? AND PCKCSL > 0"),
                         {PartBoxDrug}),
                 QStringLiteral("48|40"));
        const QString figures = QStringLiteral(
            "SELECT concat_ws('|', ZMSL00::float8, SJSL00::float8, YKSL00::float8, ZMJE00::float8, SJJE00::float8,"
            " YKJE00::float8, YKGJJE::float8) FROM VW_YK_YPPDCX WHERE YPPDPC = ? AND YPNM00 = ?");
        QCOMPARE(fx.text(figures, {take, PartBoxDrug}), QStringLiteral("4.167|3.667|-0.5|92|81.2|-10.8|-9"));
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('|', SJSL00 = ZMSL00, YKSL00::float8, SJJE00 = ZMJE00)"
                                        " FROM VW_YK_YPPDCX WHERE YPPDPC = ? AND YPNM00 = 9"),
                         {take}),
                 QStringLiteral("t|0|t"));
        delete form;
    }

    // A batch count typed as the book shows it (40 tablets in boxes of 24 show 1.667)
    // is the book itself: no difference is kept and nothing would be posted.
    void aBatchCountedAsShownIsItsBook()
    {
        const qint64 take = startBatchTakeOfTwoBatches();
        QPointer<TfrmYK_QBYPPD> form = batchTakeOnThePartBoxDrug();
        YkQuery *batches = form->QueryBatches;
        QCOMPARE(batches->Value(1, QStringLiteral("ZMSLKC")).toDouble(), 1.667);
        ClickControl(form, QStringLiteral("TBtnEdit"));
        batches->SetValue(1, QStringLiteral("SJSLKC"), 1.667);
        QCOMPARE(batches->Value(1, QStringLiteral("YKSLKC")).toDouble(), 0.0);
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws('|', SJSL00::float8, YKSL00::float8) FROM YK_YPPCPD"
                                        " WHERE YPPDPC = ? AND YPRKPC = ?"),
                         {take, batches->Value(1, QStringLiteral("YPRKPC"))}),
                 QStringLiteral("40|0"));
        delete form;
    }

    // Confirming a total take, on its screen or on its audit, shows a busy progress that
    // offers no cancel, since the confirmation writes from its first step.
    void confirmingShowsProgress_data()
    {
        QTest::addColumn<bool>("audit");
        QTest::newRow("total take") << false;
        QTest::newRow("audit") << true;
    }
    void confirmingShowsProgress()
    {
        QFETCH(bool, audit);
        const qint64 take = startTotal();
        QPointer<QWidget> form = shownTake(audit);
        ProgressRecorder progress;
        fx.prompter->answer({true, true});
        ClickControl(form, QStringLiteral("TBtnConfirm"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("盘点确认成功!"));
        QCOMPARE(progress.steps, (QStringList{"盘点确认", "写入", "完"}));
        QCOMPARE(fx.text(QStringLiteral("SELECT SFQR00 FROM YK_YPPD00 WHERE YPPDPC = ?"), {take}), QStringLiteral("Y"));
        delete form;
    }

    // Enter moves to the next line on the total take and on its audit; on the total
    // take a count typed in the cell is kept as the lines move on.
    void enterMovesToTheNextLine_data()
    {
        QTest::addColumn<bool>("audit");
        QTest::newRow("total take") << false;
        QTest::newRow("audit") << true;
    }
    void enterMovesToTheNextLine()
    {
        QFETCH(bool, audit);
        startTotal();
        QPointer<QWidget> form;
        if (audit)
            form = new TfrmYK_YPZLPDSH;
        else
            form = new TfrmYK_YPZLPD;
        form->resize(900, 420);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        YkQuery *lines = FindControl<YkQuery>(form, QStringLiteral("QueryLines"));
        QVERIFY(lines->RecordCount() > 2);
        YkGrid *g = FindControl<YkGrid>(form, QStringLiteral("DBGridEh1"));
        g->setFocus();
        lines->SetRecNo(0);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(lines->RecNo(), 1);
        if (!audit) {
            ClickControl(form, QStringLiteral("TBtnEdit"));
            g->setFocus();
            g->edit(g->currentIndex());
            auto *editor = g->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
            QVERIFY(editor);
            editor->clear();
            QTest::keyClicks(editor, QStringLiteral("7"));
            QTest::keyClick(editor, Qt::Key_Return);
            QCOMPARE(lines->Value(1, QStringLiteral("SJSLKC")).toDouble(), 7.0);
            QCOMPARE(lines->RecNo(), 2);
        }
        delete form;
    }

    // The sheet title reads larger than the screen's own text.
    void theSheetTitleIsReadable_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("total take") << false;
        QTest::newRow("batch take") << true;
    }
    void theSheetTitleIsReadable()
    {
        QFETCH(bool, batch);
        QPointer<QWidget> form;
        if (batch)
            form = new TfrmYK_QBYPPD;
        else
            form = new TfrmYK_YPZLPD;
        auto *title = form->findChild<QLabel *>(QStringLiteral("LblTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("药品盘点单"));
        QVERIFY2(QFontInfo(title->font()).pixelSize() > QFontInfo(form->font()).pixelSize(),
                 qPrintable(QString::number(QFontInfo(title->font()).pixelSize())));
        delete form;
    }

    // The take confirmed meanwhile on another workstation: the save stops with the
    // system's words and writes nothing.
    void aTakeConfirmedElsewhereIsNotSaved()
    {
        const qint64 take = startTotal();
        QPointer<TfrmYK_YPZLPD> form = new TfrmYK_YPZLPD;
        form->FormShow();
        ClickControl(form, QStringLiteral("TBtnEdit"));
        form->QueryLines->SetValue(0, QStringLiteral("SJSLKC"), 1);
        fx.db->admin(QStringLiteral("SELECT SP_YK_YPZLPD(?, 1003)"), {take});
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->last(), TakeConfirmedText);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPDMX WHERE SJSL00 IS NOT NULL")), 0);
        delete form;
    }

    // A total take cancelled at another workstation: the audit shows what the store has
    // now when it is activated, and its confirmation refuses in the system's words.
    void aTakeCancelledElsewhereLeavesTheAudit_data()
    {
        QTest::addColumn<bool>("confirming");
        QTest::newRow("activated") << false;
        QTest::newRow("confirmed") << true;
    }
    void aTakeCancelledElsewhereLeavesTheAudit()
    {
        QFETCH(bool, confirming);
        const qint64 take = startTotal();
        QPointer<TfrmYK_YPZLPDSH> form = static_cast<TfrmYK_YPZLPDSH *>(shownTake(true));
        QCOMPARE(form->Take->Number(), take);
        QSqlDatabase other = fx.db->openWorkstation(QStringLiteral("second"));
        {
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00='0' WHERE BMBH00=24")));
            for (const char *table : {"YK_YPPDMX", "YK_YPPD00"}) {
                QVERIFY(q.prepare(QStringLiteral("DELETE FROM %1 WHERE YPPDPC=?").arg(QLatin1String(table))));
                q.addBindValue(take);
                QVERIFY(q.exec());
            }
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
        }
        other.close();
        if (confirming) {
            fx.prompter->answer({true, true});
            form->TBtnConfirmClick();
            QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("该盘点单已经被取消了,不能再确认.")});
        } else {
            form->FormActivate();
            QVERIFY(fx.prompter->texts().isEmpty());
        }
        QCOMPARE(form->Take->Number(), 0);
        QCOMPARE(form->Take->QueryLines->RecordCount(), 0);
        delete form;
    }

    // Batches counted in stock units; moving to another drug in edit mode saves the
    // drug's batches and their sum without a word.
    void aBatchTakeCountedBatchByBatch()
    {
        chooseScope(-1);
        K_QBYPPDExecute();
        QPointer<TfrmYK_QBYPPD> form = new TfrmYK_QBYPPD;
        form->FormShow();
        YkQuery *drugs = form->QueryLines;
        int row = -1;
        for (int r = 0; r < drugs->RecordCount(); ++r)
            if (drugs->Value(r, QStringLiteral("YPNM00")).toInt() == 1)
                row = r;
        QVERIFY(row >= 0);
        drugs->SetRecNo(row);
        QVERIFY(form->QueryBatches->RecordCount() > 0);
        ClickControl(form, QStringLiteral("TBtnEdit"));
        form->QueryBatches->SetValue(0, QStringLiteral("SJSLKC"), 2.5);
        const double k2j = fx.number(QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00 = 1"));
        drugs->SetRecNo(row == 0 ? 1 : 0);
        QCOMPARE(fx.prompter->texts(), QStringList());
        const qint64 take = form->TakeNumber();
        QCOMPARE(fx.number(QStringLiteral("SELECT SJSL00 FROM YK_YPPDMX WHERE YPPDPC = ? AND YPNM00 = 1"), {take}),
                 RoundQuantity(2.5 * k2j));
        fx.prompter->answer({true});
        ClickControl(form, QStringLiteral("TBtnCancel"));
        ClickControl(form, QStringLiteral("TBtnConfirm"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("盘点确认成功!"));
        const qint64 batch =
            fx.value(QStringLiteral("SELECT min(YPRKPC) FROM YK_YPPCPD WHERE YPPDPC = ? AND YPNM00 = 1"), {take})
                .toLongLong();
        QCOMPARE(fx.number(QStringLiteral("SELECT PCKCSL FROM YK_YPRKMX WHERE YPRKPC = ?"), {batch}),
                 RoundQuantity(2.5 * k2j));
        delete form;
    }

    // Each screen keeps its own tool row, left to right; the standard buttons a screen
    // does not offer stay out of sight.
    void eachScreenKeepsItsToolRow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("batch take") << QStringLiteral("batch")
                                    << QStringList{"TBtnAdd",     "TBtnEdit",   "TBtnSave",    "TBtnCancel",
                                                   "TBtnConfirm", "TBtnLocate", "TBtnRefresh", "TBtnOption",
                                                   "TBtnPrint",   "TBtnExit"};
        QTest::newRow("total take") << QStringLiteral("total")
                                    << QStringList{"TBtnEdit",   "TBtnSave",    "TBtnCancel", "TBtnConfirm",
                                                   "TBtnLocate", "TBtnRefresh", "TBtnOption", "TBtnPrint",
                                                   "TBtnOutput", "TBtnExit"};
        QTest::newRow("input take") << QStringLiteral("input")
                                    << QStringList{"TBtnAdd",    "TBtnEdit",    "TBtnInsert", "TBtnSave",
                                                   "TBtnCancel", "TBtnConfirm", "TBtnLocate", "TBtnRefresh",
                                                   "TBtnPrint",  "TBtnExit"};
        QTest::newRow("audit") << QStringLiteral("audit") << QStringList{"TBtnConfirm", "TBtnLocate", "TBtnRefresh",
                                                                         "TBtnOption",  "TBtnPrint",  "TBtnExit"};
    }
    void eachScreenKeepsItsToolRow()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, buttons);
        std::unique_ptr<QWidget> form;
        if (screen == QLatin1String("batch"))
            form.reset(new TfrmYK_QBYPPD);
        else if (screen == QLatin1String("total"))
            form.reset(new TfrmYK_YPZLPD);
        else if (screen == QLatin1String("input"))
            form.reset(new TfrmYF_YPPD_TMP);
        else
            form.reset(new TfrmYK_YPZLPDSH);
        QLayout *row = form->layout()->itemAt(0)->layout();
        QVERIFY(row);
        QStringList inRow;
        for (int i = 0; i < row->count(); ++i)
            if (QWidget *w = row->itemAt(i)->widget(); w && !w->isHidden())
                inRow << w->objectName();
        QCOMPARE(inRow, buttons);
        QStringList shown;
        for (const QToolButton *b : form->findChildren<QToolButton *>())
            if (b->objectName().startsWith(QLatin1String("TBtn")) && !b->isHidden())
                shown << b->objectName();
        shown.sort();
        buttons.sort();
        QCOMPARE(shown, buttons);
    }

    // 增加 on the batch take offers the current drug's empty batches and stays in
    // browsing: nothing is being typed.
    void addingABatchStaysInBrowsing()
    {
        startBatchTakeOfTwoBatches();
        QPointer<TfrmYK_QBYPPD> form = batchTakeOnThePartBoxDrug();
        QString offered;
        SetModalRunner([&offered](QDialog *d) {
            offered = d->objectName();
            return int(QDialog::Rejected);
        });
        ClickControl(form, QStringLiteral("TBtnAdd"));
        QCOMPARE(offered, QStringLiteral("frmYK_YPPDPCZJ"));
        QCOMPARE(form->EditMode, 0);
        QVERIFY(form->TBtnEdit->isEnabled());
        QVERIFY(!form->TBtnSave->isEnabled());
        QVERIFY(form->DBGridEh2->isReadOnly());
        delete form;
    }

    // The audit shows the one open take, not a list to choose from: activating it gives
    // no selection hint.
    void theAuditGivesNoSelectionHint()
    {
        startTotal();
        QPointer<TfrmYK_YPZLPDSH> form = new TfrmYK_YPZLPDSH;
        form->FormShow();
        host.status.clear();
        form->FormActivate();
        QCOMPARE(host.status, QString());
        delete form;
    }
};

QTEST_MAIN(TestStockTakeScreens)
#include "tst_ypzlpd.moc"
