// The keyboard of the batch stock-take: Alt+1 and Alt+2 between the grids, Alt+Up and
// Alt+Down from drug to drug while counting, Enter on to the next line, Down and Tab
// on the last line in view on to the next one, and no line made or removed by keys.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"
#include "stocktake/stocktake.h"
#include "stocktake/yk_qbyppd.h"

#include <QPointer>

// Sends single keys to the batch stock-take form and looks at where focus and records end up.
// init() starts a take and gives the second drug extra batches, so that both grids have a next
// line to move to. Each data row names a start line, the grid that gets the key and the expected
// moves. keys() then compares focus, record numbers, batch count and column with what they were
// before the key.
class TestBatchTakeKeys : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYK_QBYPPD> form;

    // Any name other than "drugs" means the batch grid.
    YkGrid *grid(const QString &name) { return name == QLatin1String("drugs") ? form->DBGridEh1 : form->DBGridEh2; }
    // The last drug line wholly in view.
    int bottomLine()
    {
        YkGrid *g = form->DBGridEh1;
        const int height = g->viewport()->height();
        // The row under the lowest visible pixel may be cut off, and then the one above counts. In
        // a view 100 high, a row starting at 90 with height 24 ends at 114, so it is stepped over.
        // When the rows end above the bottom edge the result is -1, which keys() rejects.
        int row = g->rowAt(height - 1);
        if (row > 0 && g->rowViewportPosition(row) + g->rowHeight(row) > height)
            --row;
        return row;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        {
            // The take is committed and the transaction closed before the form is made, so the
            // form finds it in the tables.
            DbTransaction t;
            StartStockTake(TakeKind::Batch, {}, {}, 24, 1002, His());
            t.commit();
        }
        form = new TfrmYK_QBYPPD;
        // The size decides how many lines fit, and so which one is the bottom line. The wait below
        // makes sure the grids are laid out before rows are measured.
        form->resize(900, 420);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(form->QueryLines->RecordCount() > 3);
        // the second drug gets two more batches, received after the take began
        const int drug = form->QueryLines->Value(1, QStringLiteral("YPNM00")).toInt();
        const QString note = fx.enterReceipt(10102, {{drug, 1}, {drug, 2}});
        // Adds the new batches to the running take with book quantity 0. Without them Enter in the
        // batches might have no next line.
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPPCPD (YPPDPC, YPRKPC, YPNM00, YPBM00, YPMC00, YPGG00, PDDW00,"
                                    " PDDJ00, ZHL000, ZMSL00) SELECT ?, YPRKPC, YPNM00, '', YPMC00, YPGG00, RKDW00,"
                                    " LSDJ00, ZHL000, 0 FROM YK_YPRKMX WHERE RKDH00=?"),
                     {form->TakeNumber(), note});
    }
    void cleanup()
    {
        // The form goes first, while the fixture it works on still stands.
        delete form;
        fx.tearDown();
    }

    void keys_data()
    {
        QTest::addColumn<QString>("start");   // the drug line: "second", "batches" or "bottom"
        QTest::addColumn<bool>("editing");    // after 修改(&E)
        QTest::addColumn<QString>("focused"); // the grid the key goes to
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<int>("drugMove");
        QTest::addColumn<int>("batchMove");
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt+1 to the drugs")
            << "second" << false << "batches" << int(Qt::Key_1) << alt << "drugs" << 0 << 0;
        QTest::newRow("Alt+2 to the batches")
            << "second" << false << "drugs" << int(Qt::Key_2) << alt << "batches" << 0 << 0;
        QTest::newRow("Alt+Down while counting")
            << "second" << true << "batches" << int(Qt::Key_Down) << alt << "batches" << 1 << 0;
        // Counted from the second drug, so -1 ends on the first line.
        QTest::newRow("Alt+Up while counting")
            << "second" << true << "batches" << int(Qt::Key_Up) << alt << "batches" << -1 << 0;
        QTest::newRow("Enter in the drugs")
            << "second" << false << "drugs" << int(Qt::Key_Return) << 0 << "drugs" << 1 << 0;
        QTest::newRow("Enter in the batches")
            << "second" << true << "batches" << int(Qt::Key_Return) << 0 << "batches" << 0 << 1;
        // Both moves are 0, and the batch count compared in keys() shows that no line was removed.
        QTest::newRow("Ctrl+Delete in the batches")
            << "second" << true << "batches" << int(Qt::Key_Delete) << int(Qt::ControlModifier) << "batches" << 0 << 0;
        QTest::newRow("Insert in the batches")
            << "second" << true << "batches" << int(Qt::Key_Insert) << 0 << "batches" << 0 << 0;
        QTest::newRow("Down on the last line in view")
            << "bottom" << false << "drugs" << int(Qt::Key_Down) << 0 << "drugs" << 1 << 0;
        // Tab has to go down a line and keep its column, unlike the usual step to the next cell.
        QTest::newRow("Tab on the last line in view")
            << "bottom" << false << "drugs" << int(Qt::Key_Tab) << 0 << "drugs" << 1 << 0;
    }
    void keys()
    {
        QFETCH(QString, start);
        QFETCH(bool, editing);
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focusAfter);
        QFETCH(int, drugMove);
        QFETCH(int, batchMove);
        const int drug = start == QLatin1String("bottom") ? bottomLine() : 1;
        // A line must follow the start line, or a move of 1 could not be seen.
        QVERIFY(drug >= 0 && drug < form->QueryLines->RecordCount() - 1);
        form->QueryLines->SetRecNo(drug);
        // Loads the batches of the chosen drug outright, so that the counts taken next belong to
        // it.
        form->LoadBatches();
        QVERIFY(drug != 1 || form->QueryBatches->RecordCount() > 1);
        // Starting from record 0 makes batchMove the expected record number itself.
        form->QueryBatches->SetRecNo(0);
        if (editing)
            ClickControl(form, QStringLiteral("TBtnEdit"));
        const int batches = form->QueryBatches->RecordCount();
        YkGrid *g = grid(focused);
        g->setFocus();
        const int column = g->SelectedIndex();
        QTest::keyClick(g, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(form->focusWidget(), grid(focusAfter));
        QCOMPARE(form->QueryLines->RecNo(), drug + drugMove);
        // After a move to another drug the batch grid holds that drug's lines, so the old count
        // and position no longer apply.
        if (drugMove == 0) {
            QCOMPARE(form->QueryBatches->RecNo(), batchMove);
            QCOMPARE(form->QueryBatches->RecordCount(), batches);
        }
        if (focusAfter == focused)
            QCOMPARE(g->SelectedIndex(), column);
        // None of the keys may bring up a message.
        QCOMPARE(fx.prompter->texts(), QStringList());
    }
};

QTEST_MAIN(TestBatchTakeKeys)
#include "tst_qbyppd_keys.moc"
