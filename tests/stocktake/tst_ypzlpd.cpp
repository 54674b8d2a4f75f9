// The stock-take actions and screens as the store keeper uses them: the start
// actions with their refusals and the scope dialog, the cancel, the total take
// counted, saved and confirmed, and the batch take counted batch by batch.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/modal.h"
#include "foundation/money.h"
#include "foundation/screenhost.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"
#include "stocktake/stocktake.h"
#include "stocktake/stocktakeactions.h"
#include "stocktake/yk_pdbsc.h"
#include "stocktake/yk_qbyppd.h"
#include "stocktake/yk_ypzlpd.h"

#include <QPointer>

namespace {

// Records the screens the actions open instead of opening them.
struct RecordingHost : ScreenHost {
    QStringList opened;
    QWidget *HostWindow() const override { return nullptr; }
    QString StatusText(int) const override { return {}; }
    void SetStatusText(int, const QString &) override {}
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
        chooseScope(-1);
        const std::function<void()> actions[] = {&K_QBYPPDExecute, &K_YPZLPDExecute, &K_YPSRPDExecute};
        actions[action]();
        QCOMPARE(fx.prompter->texts(), shown.isEmpty() ? QStringList() : QStringList{shown});
        QCOMPARE(host.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(dialogs, 0);
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPD00 WHERE YPPDPC > 0")), 0);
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

    // Batches counted in stock units; moving to another drug in edit mode saves the
    // drug's batches and their sum without a word; an uncounted drug gets 0 there.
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
};

QTEST_MAIN(TestStockTakeScreens)
#include "tst_ypzlpd.moc"
