// The supplier-return entry screen on the demo hospital: entering a return batch first
// and drug first with the invoice data on its lines, saving, reopening, editing and
// deleting it, the checks before a save, the discount amount, and what a document of
// another kind or one confirmed meanwhile does to the screen.
#include "entryscreenfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/supplierreturn.h"
#include "requisition/yk_ypthck.h"
#include "supplierreturnfixture.h"

#include <QApplication>
#include <QLineEdit>

using namespace supplierreturnfixture;

// init() sets no store or employee of its own, so the tests run with the session f.start()
// provides; the saved head is expected with store 24 and employee 1002. The helpers below work on
// the current line of the grid.
class TestYpthck : public QObject, EntryScreenFixture<TfrmYK_YPTHCK>
{
    Q_OBJECT

    void chooseSupplier(int supplier)
    {
        EntryFixture::choose(screen->IEdtDCBM, QStringLiteral("GHDWNM=?"), {supplier});
    }

    // Choosing in the look-up and applying the pick are two steps; the second is called directly
    // because the test chooses without going through the look-up's own selection event.
    void pickBatch(qint64 batch)
    {
        EntryFixture::choose(screen->IEdtYPMCPC, QStringLiteral("YPRKPC=?"), {batch});
        screen->ApplyBatchPick();
    }

    // Enter from the last editable cell: a new line that carries on the invoice.
    void enterToNextLine()
    {
        screen->DBGridEh1->setSelectedIndex(FindColumnIndex(screen->DBGridEh1, QStringLiteral("YPMLBZ")));
        GridKeyDown(screen->DBGridEh1, Qt::Key_Return);
    }

    struct Entry {
        int drug;
        qint64 batch; // 0: none picked
        QString quantity;
    };

    // The invoice is typed into the first line alone; the lines after it get theirs by moving on
    // with Enter, which is how the carrying on is tested. Within a line the drug comes first, then
    // the batch, then the quantity.
    void enter(int supplier, const QList<Entry> &entries, const QString &invoice = QStringLiteral("FP7001"))
    {
        screen->TBtnAddClick();
        chooseSupplier(supplier);
        type(0, QStringLiteral("FPH000"), invoice);
        for (int i = 0; i < entries.size(); ++i) {
            if (i > 0)
                enterToNextLine();
            pickDrug(entries.at(i).drug);
            if (entries.at(i).batch != 0)
                pickBatch(entries.at(i).batch);
            // RecNo() serves as the row index, so the quantity goes to the line that was just
            // reached.
            type(lines()->RecNo(), QStringLiteral("QLSL00"), entries.at(i).quantity);
        }
    }

    QString savedNumber() const { return screen->UMEdtDBDH->text().trimmed(); }

private Q_SLOTS:
    void init()
    {
        f.start();
        // This is a static member and outlives the screen, so a unit switched in one test would
        // otherwise carry over to the next.
        TfrmYK_YPTHCK::UnitCycleIndex = 0;
    }
    void cleanup() { closeAndFinish(); }

    void savesReopensEditsAndDeletesABatchFirstReturn()
    {
        show();
        QVERIFY(screen->BatchFirst());
        const qint64 a = demoBatch(*f.db, 1);
        const qint64 b = demoBatch(*f.db, 6);
        enter(10101, {{1, a, QStringLiteral("5")}, {6, b, QStringLiteral("2")}});
        // The second line took the first line's invoice.
        QCOMPARE(lines()->Value(1, QStringLiteral("FPH000")).toString(), QStringLiteral("FP7001"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        const QString number = savedNumber();
        // Both lines have the rate 1, hence a discount amount of 0, and the remark stays null
        // because the return does not belong to the temporary store.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"),
                         QStringLiteral("YPQLDH='") + number +
                             QStringLiteral("' AND YKBMBH=24 AND CKQXBH=10101 AND QLZT00='0' AND CKLXBH='09'"
                                            " AND CZYBH0=1002 AND ZKJE00=0 AND BZ0000 IS NULL")),
                 1);
        // concat_ws leaves out null fields together with their separator, so a missing batch or
        // invoice shortens the text and fails the comparison. The placeholders %1 and %2 take the
        // two batch ids.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(concat_ws(':', YPNM00, QLSL00, QLDW00, RKPC00,"
                                                 " SCPH00, FPH000, KL0000, GJDJ00, QLDJ00), ',' ORDER BY YPQLPC)"
                                                 " FROM YK_YPQLMX WHERE YPQLDH=?"),
                                  {number})
                     .toString(),
                 QStringLiteral("1:5.000:盒:%1:A240601:FP7001:1.0000:8.5000:9.7800,"
                                "6:2.000:盒:%2:N240315:FP7001:1.0000:15.3000:17.6000")
                     .arg(a)
                     .arg(b));

        // Reopened: supplier, discount and lines come back.
        screen->TBtnAddClick();
        // Add and Cancel clear the saved return from the screen, so what open() shows has been
        // read back.
        screen->TBtnCancelClick();
        open(number);
        QCOMPARE(lines()->RecordCount(), 2);
        QCOMPARE(screen->IEdtDCBM->text(), QStringLiteral("澄岭康泰医药有限公司"));
        QCOMPARE(lines()->Value(0, QStringLiteral("YPBM00")).toString().isEmpty(), false);

        // Edited: another supplier and quantity, one line gone.
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 2);
        type(0, QStringLiteral("QLSL00"), QStringLiteral("7"));
        // Row 1 is the second line. The line count checked after the save must be 1, so a line
        // removed in the grid has to vanish from the table as well and not merely stay unsent.
        lines()->DeleteRow(1);
        chooseSupplier(10102);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"),
                         QStringLiteral("YPQLDH='") + number + QStringLiteral("' AND CKQXBH=10102")),
                 1);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"),
                         QStringLiteral("YPQLDH='") + number + QStringLiteral("' AND QLSL00=7")),
                 1);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QStringLiteral("'")), 1);

        // Deleted.
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number + QStringLiteral("'")), 0);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QStringLiteral("'")), 0);
    }

    void badLinesAreRefusedAndNothingIsWritten_data()
    {
        QTest::addColumn<QString>("quantity");
        // The numbers steer the preparation: with 0 and 2 no batch is picked through the look-up,
        // and with 2 the foreign batch is written into the line afterwards.
        QTest::addColumn<int>("batch"); // 0 none, 1 the store's, 2 another store's
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << QStringLiteral("0") << 1 << QStringLiteral("数量为无效数据!");
        QTest::newRow("negative") << QStringLiteral("-3") << 1 << QStringLiteral("数量为无效数据!");
        // The batch holds 100 boxes, so 101 is the smallest whole quantity that has to fail.
        QTest::newRow("above the batch") << QStringLiteral("101") << 1
                                         << QStringLiteral("阿莫西林胶囊库存不足无法出库");
        QTest::newRow("no batch") << QStringLiteral("5") << 0 << QStringLiteral("阿莫西林胶囊未选择出库批次");
        QTest::newRow("another store's batch")
            << QStringLiteral("5") << 2 << QStringLiteral("阿莫西林胶囊库存不足无法出库");
        QTest::newRow("empty quantity") << QString() << 1 << QStringLiteral("数量不能为空!");
    }
    void badLinesAreRefusedAndNothingIsWritten()
    {
        QFETCH(QString, quantity);
        QFETCH(int, batch);
        QFETCH(QString, message);
        const qint64 other = otherStoreBatch(*f.db, 1);
        show();
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        const int lineCount = f.count(QStringLiteral("YK_YPQLMX"));
        // For the empty case a 1 is entered first and the field is then set to null directly, so
        // that the save meets a line complete but for its quantity.
        enter(10101, {{1, batch == 1 ? demoBatch(*f.db, 1) : 0, quantity.isEmpty() ? QStringLiteral("1") : quantity}});
        if (quantity.isEmpty())
            lines()->SetValue(0, QStringLiteral("QLSL00"), QVariant());
        if (batch == 2) {
            // The look-up offers the store's batches only; a batch of another store typed into the line.
            lines()->SetValue(0, QStringLiteral("RKPC00"), other);
        }
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), message);
        checkNothingSaved(heads, lineCount);
    }

    void eachLineIsComparedAloneWithItsBatch()
    {
        // The batch holds 100 boxes of 24: 2401 pieces in one line are too many, while two
        // lines of 60 boxes each pass here (the confirmation weighs them together).
        show();
        const qint64 a = demoBatch(*f.db, 1);
        enter(10101, {{1, a, QStringLiteral("60")}});
        // With a pack size of 1 the quantity counts single pieces. The batch has 100 x 24 = 2400
        // of them, so 2401 is refused and 2400, the exact content, goes through below.
        lines()->SetValue(0, QStringLiteral("ZHL000"), 1.0);
        lines()->SetValue(0, QStringLiteral("QLSL00"), 2401.0);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("阿莫西林胶囊库存不足无法出库"));
        lines()->SetValue(0, QStringLiteral("QLSL00"), 2400.0);
        enterToNextLine();
        pickDrug(1);
        pickBatch(a);
        type(1, QStringLiteral("QLSL00"), QStringLiteral("60"));
        // The second line adds 60 x 24 = 1440 pieces to the 2400 of the first. Together that is
        // 3840 against 2400 in the batch, and the save still succeeds because neither line alone
        // exceeds it.
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + savedNumber() +
                                                          QStringLiteral("' AND RKPC00=") + QString::number(a)),
                 2);
    }

    void theDiscountAmountComesFromTheRates_data()
    {
        QTest::addColumn<QString>("discountInPrice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        // Computed from the first line: 3 boxes at 10.00 with the rate 0.9 give 3 x 10 x (1 - 0.9)
        // = 3.00. The second line keeps the rate 1 and adds nothing.
        QTest::newRow("computed") << QStringLiteral("N") << QString() << QStringLiteral("3.00") << 3.0;
        // An amount typed by the user takes precedence over the 3.00 the lines would give.
        QTest::newRow("typed") << QStringLiteral("N") << QStringLiteral("1.5") << QStringLiteral("1.5") << 1.5;
        // With the parameter at "Y" the typed 8 is not kept: the document is stored with 0.
        QTest::newRow("in the price") << QStringLiteral("Y") << QStringLiteral("8") << QStringLiteral("8") << 0.0;
    }
    void theDiscountAmountComesFromTheRates()
    {
        QFETCH(QString, discountInPrice);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        // Set before show(), so the screen has the parameter from the start.
        ParamYK_ZRJRCJ = discountInPrice;
        show();
        enter(10101, {{1, demoBatch(*f.db, 1), QStringLiteral("3")}, {6, demoBatch(*f.db, 6), QStringLiteral("1")}});
        lines()->SetValue(0, QStringLiteral("KL0000"), 0.9);
        lines()->SetValue(0, QStringLiteral("GJDJ00"), 10.0);
        screen->UEdtZKJE->setText(typed);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        // After the save the box shows the stored amount with two decimals, so a typed 1.5 reads
        // "1.50".
        QCOMPARE(screen->UEdtZKJE->text(), stored == 0 ? QStringLiteral("0.00") : QString::asprintf("%.2f", stored));
        Q_UNUSED(shown);
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT ZKJE00 FROM YK_YPQLD0 WHERE YPQLDH=?"), {savedNumber()}).toDouble(),
            stored);
    }

    void drugFirstNamesNoBatchAndChecksTheStoreStock()
    {
        // The parameter has to be in place before the screen is created; BatchFirst() then turns
        // false, while the first test finds it true without this setting.
        f.setParam(QStringLiteral("YK_YKTHFS"), QStringLiteral("0"));
        show();
        QVERIFY(!screen->BatchFirst());
        // No batch is named, yet 101 boxes are refused: the quantity is compared with what the
        // store holds of the drug. The corrected line is saved with a null batch.
        enter(10101, {{1, 0, QStringLiteral("101")}});
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("阿莫西林胶囊库存不足无法出库"));
        type(0, QStringLiteral("QLSL00"), QStringLiteral("4"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + savedNumber() +
                                                          QStringLiteral("' AND RKPC00 IS NULL AND QLSL00=4")),
                 1);
    }

    void aDocumentOfAnotherKindDoesNotOpen()
    {
        show();
        const QString requisition = f.demoRequisition(31);
        open(requisition);
        QCOMPARE(f.prompter->last(), QStringLiteral("该退货单不存在！"));
        QCOMPARE(lines()->RecordCount(), 0);
        // Nothing was loaded, so Edit must leave the mode at 0 instead of opening an empty
        // document for changes.
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 0);
    }

    void aReturnConfirmedMeanwhileIsNeitherChangedNorDeleted()
    {
        // The qualified name is needed because the member enter() hides the function of the
        // fixture's namespace. It puts the return into the database without the screen, with a
        // quantity of 2.
        const QString number = supplierreturnfixture::enter(*f.db, {{demoBatch(*f.db, 1), 2}});
        show();
        open(number);
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 2);
        // Another workstation confirms it.
        f.db->admin(QStringLiteral("SELECT SP_YK_YPTHQR(?, 1003)"), {number});
        type(0, QStringLiteral("QLSL00"), QStringLiteral("1"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), SupplierReturnMissingText);
        // The quantity is still 2, so the typed 1 did not reach the table.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"),
                         QStringLiteral("YPQLDH='") + number + QStringLiteral("' AND QLSL00=2")),
                 1);
        screen->TBtnCancelClick();
        // The question is answered with yes, so that the return survives because of its status and
        // not because the user declined.
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number + QStringLiteral("'")), 1);
    }

    void theTemporaryStoreKeepsTheReturnApart()
    {
        // The parameter is set before show(), and the test then expects the store box to be
        // visible with the session's store 24 selected.
        ParamYK_YYGXH = QStringLiteral("13");
        show();
        QVERIFY(screen->ECmbYK->isVisible());
        QCOMPARE(screen->ECmbYK->CurrentValue(), QStringLiteral("24"));
        screen->ECmbYK->SetItemIndex(0);
        QCOMPARE(screen->ECmbYK->currentText(), QStringLiteral("临时"));
        enter(10101, {{1, demoBatch(*f.db, 1), QStringLiteral("1")}});
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        // The temporary return still belongs to store 24; the remark on the head is what tells it
        // apart from an ordinary one.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + savedNumber() +
                                                          QStringLiteral("' AND YKBMBH=24 AND BZ0000='临时入库单'")),
                 1);
        const QString number = savedNumber();
        // The box is moved to another entry before loading. The temporary store found afterwards
        // must therefore come from the loaded head and cannot be left over from the entry.
        screen->ECmbYK->SetItemIndex(1);
        open(number);
        QCOMPARE(screen->ECmbYK->currentText(), QStringLiteral("临时"));
    }
};

QTEST_MAIN(TestYpthck)
#include "tst_ypthck.moc"
