// The scheduled price change audit: ticks reset when the screen opens, a pass with
// nothing ticked refused, a drug ticked for one pharmacy confirmed in every pharmacy
// and nowhere else, and the sheet closed once its last lines are confirmed.
#include "catalogueline.h"
#include "foundation/expandcombobox.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "listtemplate.h"
#include "pricechange/pricechangesheet.h"
#include "pricechange/yk_yptjsh_gd.h"

#include <QPointer>

// Builds one sheet that changes drugs 1 and 9 in store 24 and in the pharmacies stocking them,
// then confirms it in two passes, or prints it. A pass runs from ticks in the query rows, through
// prompts answered in advance, to the line states, the pharmacy prices, the catalogue price and
// the sheet's own state. The second pass works on what the first one left open, so their order
// matters.
class TestScheduledPriceAudit : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYK_YPTJSH_GD> form;
    QString no;

    PriceChangeLine line(int drug, double retail) { return CatalogueLine(fx, drug, retail); }
    // Gives the sheet's lines as one text, ordered by department and drug: "24/1N" is department
    // 24, drug 1, not confirmed; a confirmed line ends in Y.
    QString states()
    {
        return fx.text(QStringLiteral("SELECT string_agg(concat(YXBMBH, '/', YPNM00, SFQR00), ';' ORDER BY YXBMBH,"
                                      " YPNM00) FROM YK_YPTJMX WHERE YPTJPC = ?"),
                       {no});
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // Pharmacy 32 gets stock of both drugs and 31 of drug 1 only, before the sheet is saved,
        // so the sheet has five lines: two for the store, one for 31 and two for 32.
        fx.db->admin(QStringLiteral("UPDATE YF_YPKCXX SET SJKCSL = 48 WHERE YFBMBH = 32 AND YPNM00 IN (1, 9)"));
        fx.db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL, LSDJ00)"
                                    " VALUES (31, 1, '盒', 24, 9.78)"));
        PriceChangeHead head;
        head.YKBMBH = 24;
        head.CZYBH0 = 1002;
        head.chosenLines = true;
        DbTransaction t;
        no = SavePriceChange(head, {line(1, 11), line(9, 17)}, His());
        t.commit();
        form = new TfrmYK_YPTJSH_GD;
        form->FormShow();
    }
    void cleanup()
    {
        delete form;
        fx.tearDown();
    }

    void confirmsTheTickedDrugsInEveryPharmacy()
    {
        QCOMPARE(states(), QStringLiteral("24/1N;24/9N;31/1N;32/1N;32/9N"));
        // One answer is enough, because the pass stops at the refusal. It leaves two texts behind,
        // the question and the refusal, which mid(2) skips further down.
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->last(), QStringLiteral("没有选择任何药品，调价无法继续!"));

        // the outpatient pharmacy (31) is shown first: drug 1 ticked there
        QCOMPARE(form->ECmbYF->CurrentValue(), QStringLiteral("31"));
        form->QueryTJMX_YF->SetValue(0, QStringLiteral("SFQR00"), QStringLiteral("T"));
        fx.prompter->answer({true, false, false});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->texts().mid(2),
                 (QStringList{QStringLiteral("该调价单将被确认,是否继续?"), QStringLiteral("调价确认成功!"),
                              QStringLiteral("是否打印调价单?"), QStringLiteral("是否打印影响药房调价单?")}));
        // Only the row of 31 was ticked, yet 32/1 turns to Y as well, while the store's own 24/1
        // stays open.
        QCOMPARE(states(), QStringLiteral("24/1N;24/9N;31/1Y;32/1Y;32/9N"));
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(LSDJ00::text, ';' ORDER BY YFBMBH) FROM YF_YPKCXX"
                                        " WHERE YPNM00 = 1")),
                 QStringLiteral("11.0000;11.0000"));
        // The catalogue keeps the old price while the store's line for the drug is still open.
        QCOMPARE(fx.text(QStringLiteral("SELECT LSJ000::text FROM BM_YD0000 WHERE YPNM00 = 1")),
                 QStringLiteral("9.7800"));
        QCOMPARE(fx.text(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {no}), QStringLiteral("N"));
        // Pharmacy 31 has drug 1 only, so nothing is left to tick there.
        QCOMPARE(form->QueryTJMX_YF->RecordCount(), 0);

        // the rest in a second pass closes the sheet
        form->ChooseAll(true, true);
        // Between them the two calls tick what remains for the store and the pharmacies: 24/1,
        // 24/9 and 32/9 turn to Y in this pass.
        form->ChooseAll(false, true);
        fx.prompter->answer({true, false, false});
        form->TBtnConfirmClick();
        QCOMPARE(states(), QStringLiteral("24/1Y;24/9Y;31/1Y;32/1Y;32/9Y"));
        QCOMPARE(fx.text(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {no}), QStringLiteral("Y"));
        QCOMPARE(fx.text(QStringLiteral("SELECT LSJ000::text FROM BM_YD0000 WHERE YPNM00 = 9")),
                 QStringLiteral("17.0000"));
        QCOMPARE(form->QueryYPTJD->RecordCount(), 0);
    }

    // 打印 prints the sheet's open store lines through the template of slot 7, at once;
    // with the slot "N" it does nothing.
    void printsThroughTheTemplateOfItsSlot_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("template 907") << QStringLiteral("907");
        QTest::newRow("no template") << QStringLiteral("N");
    }
    void printsThroughTheTemplateOfItsSlot()
    {
        QFETCH(QString, slot);
        const int id = 907;
        InsertListTemplate(*fx.db, id, QStringLiteral("调价"), QStringLiteral("药品调价单"),
                           {{QStringLiteral("No"), QStringLiteral("YPTJPC"), 100},
                            {QStringLiteral("Dept"), QStringLiteral("TJBM00"), 1000}},
                           {{QStringLiteral("药品名称"), QStringLiteral("YPMC00"), 900, 0, 0},
                            {QStringLiteral("现零售价"), QStringLiteral("XLSDJ0"), 500, 1, 2}});
        // All 26 slots start as N, so only slot 7 can bring up a template.
        CustomPrintFlags = QStringList(26, QStringLiteral("N"));
        CustomPrintFlags[7] = slot;
        form->TBtnPrintClick();
        if (slot == QLatin1String("N")) {
            QCOMPARE(fx.printed->files.size(), 0);
            return;
        }
        QCOMPARE(fx.printed->files.size(), 1);
        const QString text = Squeezed(fx.printed->lastText());
        const QString name9 = fx.text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = 9"));
        // Squeezed drops the blanks between cells, so the drug's name directly followed by 17
        // shows that the new price stands on that drug's own line.
        for (const QString &expected : {no, QStringLiteral("中心药库"), name9 + QStringLiteral("17")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
        QVERIFY(fx.prompter->texts().isEmpty());
    }
};

QTEST_MAIN(TestScheduledPriceAudit)
#include "tst_yptjsh_gd.moc"
