// The scheduled price change audit: ticks reset when the screen opens, a pass with
// nothing ticked refused, a drug ticked for one pharmacy confirmed in every pharmacy
// and nowhere else, and the sheet closed once its last lines are confirmed.
#include "catalogueline.h"
#include "foundation/expandcombobox.h"
#include "foundation/transaction.h"
#include "foundation/ykquery.h"
#include "pricechange/pricechangesheet.h"
#include "pricechange/yk_yptjsh_gd.h"

#include <QPointer>

class TestScheduledPriceAudit : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYK_YPTJSH_GD> form;
    QString no;

    PriceChangeLine line(int drug, double retail) { return CatalogueLine(fx, drug, retail); }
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
        QCOMPARE(states(), QStringLiteral("24/1N;24/9N;31/1Y;32/1Y;32/9N"));
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(LSDJ00::text, ';' ORDER BY YFBMBH) FROM YF_YPKCXX"
                                        " WHERE YPNM00 = 1")),
                 QStringLiteral("11.0000;11.0000"));
        QCOMPARE(fx.text(QStringLiteral("SELECT LSJ000::text FROM BM_YD0000 WHERE YPNM00 = 1")),
                 QStringLiteral("9.7800"));
        QCOMPARE(fx.text(QStringLiteral("SELECT SFQR00 FROM YK_YPTJ00 WHERE YPTJPC = ?"), {no}), QStringLiteral("N"));
        QCOMPARE(form->QueryTJMX_YF->RecordCount(), 0);

        // the rest in a second pass closes the sheet
        form->ChooseAll(true, true);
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
        fx.db->admin(QStringLiteral("INSERT INTO T_TEMPTYPE (F_SYSID, F_TYPEID, F_TYPENAME) VALUES ('3', 1, '调价')"
                                    " ON CONFLICT DO NOTHING"));
        fx.db->admin(QStringLiteral("INSERT INTO T_CTLTEMP (F_SYSID, F_TEMPID, F_TEMPTYPE, F_NAMECN, F_WIDTH, F_HEIGHT,"
                                    " F_ORIENTATION, F_DATASRC, F_MENUSHOW, F_MODEL, F_SQL)"
                                    " VALUES ('3', ?, 1, '药品调价单', 2100, 2970, 0, 0, 0, 0, '')"),
                     {id});
        fx.db->admin(
            QStringLiteral("INSERT INTO T_CTLEDIT (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_FIELD, F_LEFT,"
                           " F_TOP, F_WIDTH, F_HEIGHT, F_FONTNAME, F_FONTSIZE, F_FONTSTYLE, F_HALIGN, F_VALIGN,"
                           " F_PRINT, F_VISUAL) VALUES"
                           " ('3', ?, 1, 'No', 'YPTJPC', 100, 100, 800, 50, '宋体', 10, '00', '0', '2', '1',"
                           " '1'), ('3', ?, 2, 'Dept', 'TJBM00', 1000, 100, 800, 50, '宋体', 10, '00', '0',"
                           " '2', '1', '1')"),
            {id, id});
        fx.db->admin(QStringLiteral(
                         "INSERT INTO T_CTLGRID (F_SYSID, F_TEMPID, F_SEQUENCE, F_NAMEEG, F_SQL, F_LEFT, F_TOP,"
                         " F_WIDTH, F_HEIGHT, F_FIXROWS, F_FIXHEIGHT, F_DETAILHEIGHT, F_INTERVAL, F_FONTNAME1,"
                         " F_FONTSIZE1, F_FONTSTYLE1, F_FONTNAME2, F_FONTSIZE2, F_FONTSTYLE2, F_FIXCOLOR, F_LINECOLOR,"
                         " F_BORDERCOLOR, F_BORDERSTYLE, F_PRINTHEADER, F_PRINTDETAIL, F_PRINTHLINE, F_PRINTVLINE,"
                         " F_FILLALL, F_VISUAL) VALUES ('3', ?, 1, 'Grid', '', 100, 300, 1900, 2000, 1, 60, 50, 0,"
                         " '宋体', 10, '10', '宋体', 9, '00', 16777215, 0, 0, 0, '1', '1', '1', '1', '0', '1')"),
                     {id});
        fx.db->admin(
            QStringLiteral("INSERT INTO T_CTLGRIDCOL (F_SYSID, F_TEMPID, F_SEQUENCE, F_COLID, F_COLCAPTION, F_COLFIELD,"
                           " F_COLWIDTH, F_COLALIGN, F_COLDATATYPE, F_COLPAGETYPE, F_COLDATANAME, F_COLFIXED,"
                           " F_COLPRINT, F_COLVISUAL) VALUES"
                           " ('3', ?, 1, 0, '药品名称', 'YPMC00', 900, 0, 0, 0, '', '0', '1', '1'),"
                           " ('3', ?, 1, 1, '现零售价', 'XLSDJ0', 500, 1, 2, 0, '', '0', '1', '1')"),
            {id, id});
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
        for (const QString &expected : {no, QStringLiteral("中心药库"), name9 + QStringLiteral("17")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
        QVERIFY(fx.prompter->texts().isEmpty());
    }
};

QTEST_MAIN(TestScheduledPriceAudit)
#include "tst_yptjsh_gd.moc"
