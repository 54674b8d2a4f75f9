// The input stock-take as the store keeper uses it: drugs found on the shelves
// typed with their counts, saved, and handed to the take's drug lines; counts the
// take cannot hold are refused and nothing is written.
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/modal.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"
#include "stocktake/stocktake.h"
#include "stocktake/yf_yppd_tmp.h"
#include "stocktake/yf_yppdpczj.h"
#include "stocktakefixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QToolButton>
#include <cmath>

class TestInputStockTake : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYF_YPPD_TMP> form;
    qint64 take = 0;

    // The drug picked in the look-up as the look-up hands its row over.
    void pick(int drug)
    {
        choose(form->IEdtYPMC, drug);
        form->ApplyDrugPick();
    }
    void choose(TInputEditBDE *edit, int drug)
    {
        const QStringList &fields = edit->QueryOption().FieldList;
        QStringList columns;
        for (qsizetype i = 0; i < fields.size(); i += 4)
            columns << fields.at(i);
        QSqlQuery q = His().exec(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                                     edit->QueryOption().TableName + QStringLiteral(" WHERE YKBMBH=24 AND YPNM00=?"),
                                 {drug});
        QVERIFY(q.next());
        QStringList values;
        for (int i = 0; i < columns.size(); ++i)
            values << q.value(i).toString();
        edit->SelectedValues = values;
    }
    void reopen()
    {
        delete form;
        form = new TfrmYF_YPPD_TMP;
        form->FormShow();
    }
    bool type(const QString &field, const QString &text)
    {
        form->DBGridEh1->setSelectedIndex(FindColumnIndex(form->DBGridEh1, field));
        const QModelIndex cell =
            form->DBGridEh1->model()->index(form->QueryLines->RecNo(), FindColumnIndex(form->DBGridEh1, field));
        return form->DBGridEh1->model()->setData(cell, text, Qt::EditRole);
    }
    int typedLines() { return fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPDMX_TEMP")); }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        DbTransaction t;
        take = StartStockTake(TakeKind::Input, {}, {}, 24, 1002, His());
        t.commit();
        form = new TfrmYF_YPPD_TMP;
        form->FormShow();
        QCOMPARE(form->TakeNumber(), take);
    }
    void cleanup()
    {
        delete form;
        fx.tearDown();
    }

    // The scope fields show what the take was narrowed to, and 全部 where it was not.
    void scopeFieldsShowWhatWasChosen_data()
    {
        QTest::addColumn<QString>("scope"); // the SET list of the take's head
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("whole store") << "PDLB00='0'" << QStringList{"全部", "全部", "全部"};
        QTest::newRow("a class") << "PDLB00='1', LBBH00='0'" << QStringList{"西药", "全部", "全部"};
        QTest::newRow("a class and a dosage form")
            << "PDLB00='1', LBBH00='0', JXBH00='01'" << QStringList{"西药", "全部", "片剂"};
        QTest::newRow("a class and a pharmacology")
            << "PDLB00='1', LBBH00='0', YLBH00='02'" << QStringList{"西药", "心血管系统用药", "全部"};
    }
    void scopeFieldsShowWhatWasChosen()
    {
        QFETCH(QString, scope);
        QFETCH(QStringList, shown);
        fx.db->admin(QStringLiteral("UPDATE YK_YPPD00 SET ") + scope + QStringLiteral(" WHERE YPPDPC=?"), {take});
        reopen();
        QCOMPARE((QStringList{form->Take->edt_LB->text(), form->Take->edt_YL->text(), form->Take->edt_JX->text()}),
                 shown);
    }

    // Two drugs typed, the second in a row left empty at the end; the save drops the
    // empty row, and the confirmation turns the counts into the take's drug lines.
    void typedDrugsSavedAndConfirmed()
    {
        ClickControl(form, QStringLiteral("TBtnAdd"));
        pick(1);
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("12")));
        form->DBGridEh1->setFocus();
        QTest::keyClick(form->DBGridEh1, Qt::Key_Return);
        QCOMPARE(form->QueryLines->RecordCount(), 2);
        pick(2);
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("3.5")));
        QTest::keyClick(form->DBGridEh1, Qt::Key_Return);
        QCOMPARE(form->QueryLines->RecordCount(), 3);
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws(':', YPPDPC, YPNM00, SJSL00::float8), ','"
                                        " ORDER BY LSH000) FROM YK_YPPDMX_TEMP")),
                 QStringLiteral("%1:1:12,%1:2:3.5").arg(take));
        QCOMPARE(form->QueryLines->RecordCount(), 2);
        QCOMPARE(form->EditMode, 0);

        // a saved line changed and the other removed (Ctrl+Delete) are written back
        ClickControl(form, QStringLiteral("TBtnEdit"));
        form->QueryLines->SetRecNo(0);
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("10")));
        form->QueryLines->SetRecNo(1);
        QTest::keyClick(form->DBGridEh1, Qt::Key_Delete, Qt::ControlModifier);
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws(':', YPNM00, SJSL00::float8), ',')"
                                        " FROM YK_YPPDMX_TEMP")),
                 QStringLiteral("1:10"));

        ClickControl(form, QStringLiteral("TBtnConfirm"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("确认成功!,请进入\"药品盘点\"进行盘点确认操作."));
        QCOMPARE(
            fx.number(QStringLiteral("SELECT sum(SJSL00 * ZHL000) FROM YK_YPPDMX WHERE YPPDPC=? AND YPNM00=1"), {take}),
            fx.number(QStringLiteral("SELECT 10 * K2J000 FROM BM_YD0000 WHERE YPNM00=1")));
        QVERIFY(!form || !form->isVisible());
    }

    // A count the take cannot hold stops the save with the system's words, on the
    // count's cell, and nothing is written; the bounds of the range pass.
    void countsRefusedOrTaken_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("written");
        const QString range = QStringLiteral("数量超过有效范围[0..999999999]!");
        const QString empty = QStringLiteral("数量不能为空!");
        const QString saved = QStringLiteral("保存成功!");
        QTest::newRow("not a number") << "abc" << QStringList{QStringLiteral("第1行数量\"abc\"不是有效数字!"), empty}
                                      << 0;
        QTest::newRow("nothing") << "" << QStringList{empty} << 0;
        QTest::newRow("negative") << "-3" << QStringList{range} << 0;
        QTest::newRow("above the range") << "1000000000" << QStringList{range} << 0;
        QTest::newRow("top of the range") << "999999999" << QStringList{saved} << 1;
        QTest::newRow("zero") << "0" << QStringList{saved} << 1;
    }
    void countsRefusedOrTaken()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, said);
        QFETCH(int, written);
        ClickControl(form, QStringLiteral("TBtnAdd"));
        pick(1);
        type(QStringLiteral("SJSL00"), typed);
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->texts(), said);
        QCOMPARE(typedLines(), written);
        if (written == 0) {
            QCOMPARE(form->EditMode, 1);
            QCOMPARE(form->DBGridEh1->SelectedIndex(), FindColumnIndex(form->DBGridEh1, QStringLiteral("SJSL00")));
        }
    }

    // A line without a drug stops the save unless it is the last one, which is dropped.
    void aLineWithoutDrug()
    {
        ClickControl(form, QStringLiteral("TBtnAdd"));
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("4")));
        form->QueryLines->SetRecNo(form->QueryLines->AppendRow());
        pick(1);
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("5")));
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("药品名称不能为空!")});
        QCOMPARE(typedLines(), 0);
        QCOMPARE(form->QueryLines->RecNo(), 0);
    }

    // F5 walks the units inpatient, stock, base, outpatient from where the run's
    // last press left off, skipping the line's own unit; the prices follow the unit,
    // the count stays. The first press of the run offers the inpatient unit.
    void f5SwitchesTheUnit()
    {
        fx.db->admin(QStringLiteral("UPDATE BM_YD0000 SET ZYFYDW='盒', Z2J000=24, KCDW00='盒', K2J000=24,"
                                    " JLDW00='粒', MZFYDW='板', M2J000=12 WHERE YPNM00=1"));
        ClickControl(form, QStringLiteral("TBtnAdd"));
        pick(1);
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("3")));
        YkQuery *l = form->QueryLines;
        l->SetValue(0, QStringLiteral("PDDJ00"), 48);
        l->SetValue(0, QStringLiteral("GJJ000"), 24);
        l->SetValue(0, QStringLiteral("PFJ000"), 36);
        const auto line = [l] {
            QStringList v{l->Value(0, QStringLiteral("PDDW00")).toString()};
            for (const char *f : {"ZHL000", "PDDJ00", "GJJ000", "PFJ000", "SJSL00"})
                v << QString::number(l->Value(0, QLatin1String(f)).toDouble());
            return v.join(QLatin1Char('|'));
        };
        QCOMPARE(line(), QStringLiteral("盒|24|48|24|36|3"));
        QTest::keyClick(form->DBGridEh1, Qt::Key_F5);
        QCOMPARE(line(), QStringLiteral("粒|1|2|1|1.5|3"));
        QTest::keyClick(form->DBGridEh1, Qt::Key_F5);
        QCOMPARE(line(), QStringLiteral("板|12|24|12|18|3"));
        QTest::keyClick(form->DBGridEh1, Qt::Key_F5);
        QCOMPARE(line(), QStringLiteral("盒|24|48|24|36|3"));
    }

    // A count still in the cell editor when F5 is pressed is posted first and kept
    // with the new unit.
    void f5KeepsTheCountBeingTyped()
    {
        fx.db->admin(QStringLiteral("UPDATE BM_YD0000 SET ZYFYDW='盒', Z2J000=24, KCDW00='盒', K2J000=24,"
                                    " JLDW00='粒', MZFYDW='板', M2J000=12 WHERE YPNM00=1"));
        ClickControl(form, QStringLiteral("TBtnAdd"));
        pick(1);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        YkGrid *g = form->DBGridEh1;
        g->setFocus();
        g->setSelectedIndex(FindColumnIndex(g, QStringLiteral("SJSL00")));
        g->edit(g->currentIndex());
        auto *editor = g->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("36"));
        QCOMPARE(editor->text(), QStringLiteral("36"));
        QTest::keyClick(editor, Qt::Key_F5);
        QVERIFY(form->QueryLines->Value(0, QStringLiteral("PDDW00")).toString() != QStringLiteral("盒"));
        QCOMPARE(form->QueryLines->Value(0, QStringLiteral("SJSL00")).toDouble(), 36.0);
    }

    // Prices kept apart; drug 2 (boxes of 24) held as 40 tablets at 0.85 and 2 boxes
    // at 21.39. Typed: 12 tablets of the 21.39 line after F5 to tablets (its price
    // then rounds to 0.8913 a tablet), and drug 9 in full although the take has no
    // line for it. The count lands on the 21.39 line, drug 9 gets its real book and
    // no difference, and the lines nobody typed stay uncounted; the confirmation
    // then keeps them at the book.
    void typedCountsLandOnTheirOwnLines()
    {
        {
            DbTransaction t;
            QVERIFY(CancelStockTake(24, His()));
            t.commit();
        }
        ReceiveTablets(fx, {{40, 0.85, 0.7}});
        const QString note = fx.enterReceipt(10101, {{PartBoxDrug, 2}});
        ExecSql(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1', SFSH00='Y' WHERE RKDH00=?"), {note});
        ExecSql(QStringLiteral("Commit"));
        fx.setParam(QStringLiteral("YK_YF_LSJSFDLGL"), QStringLiteral("Y"));
        {
            DbTransaction t;
            take = StartStockTake(TakeKind::Input, {}, TakeOptions{true, false}, 24, 1002, His());
            t.commit();
        }
        fx.db->admin(QStringLiteral("DELETE FROM YK_YPPDMX WHERE YPPDPC = ? AND YPNM00 = 9"), {take});
        const double book9 = fx.storeStock(9);
        QVERIFY(book9 > 0);
        reopen();
        ClickControl(form, QStringLiteral("TBtnAdd"));
        pick(PartBoxDrug);
        YkQuery *l = form->QueryLines;
        l->SetValue(0, QStringLiteral("PDDJ00"), 21.39);
        form->DBGridEh1->setFocus();
        for (int i = 0; i < 4 && l->Value(0, QStringLiteral("PDDW00")).toString() != QStringLiteral("片"); ++i)
            form->SwitchUnit();
        QCOMPARE(l->Value(0, QStringLiteral("PDDJ00")).toDouble(), 0.8913);
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("12")));
        QTest::keyClick(form->DBGridEh1, Qt::Key_Return);
        pick(9);
        QVERIFY(type(QStringLiteral("SJSL00"), QString::number(book9)));
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("保存成功!"));
        ClickControl(form, QStringLiteral("TBtnConfirm"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("确认成功!,请进入\"药品盘点\"进行盘点确认操作."));

        const QString lines = QStringLiteral(
            "SELECT string_agg(concat_ws(':', PDDJ00::float8, ZMSL00::float8, COALESCE(SJSL00::float8::text, '-'),"
            " COALESCE(YKSL00::float8::text, '-')), ' ' ORDER BY PDDJ00) FROM YK_YPPDMX WHERE YPPDPC = ? AND YPNM00 = "
            "?");
        QCOMPARE(fx.text(lines, {take, PartBoxDrug}), QStringLiteral("20.4:1.667:-:- 21.39:2:0.5:-1.5"));
        QCOMPARE(fx.text(QStringLiteral("SELECT concat_ws(':', ZMSL00::float8, SJSL00::float8, YKSL00::float8)"
                                        " FROM YK_YPPDMX WHERE YPPDPC = ? AND YPNM00 = 9"),
                         {take}),
                 QStringLiteral("%1:%1:0").arg(book9));
        QVERIFY(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPPDMX WHERE YPPDPC = ? AND SJSL00 IS NULL"
                                        " AND YPNM00 = 1"),
                         {take}) == 1);
        const double book1 = fx.storeStock(1);
        {
            DbTransaction t;
            ConfirmTotalTake(take, 1002, false, His());
            t.commit();
        }
        QCOMPARE(StockInTablets(fx), 52.0);
        QCOMPARE(fx.storeStock(9), book9);
        QCOMPARE(fx.storeStock(1), book1);
    }

    void insertShownWithPricesKeptApart_data()
    {
        QTest::addColumn<QString>("apart");
        QTest::addColumn<bool>("shown");
        QTest::newRow("prices kept apart") << "Y" << true;
        QTest::newRow("one price per drug") << "N" << false;
    }
    void insertShownWithPricesKeptApart()
    {
        QFETCH(QString, apart);
        QFETCH(bool, shown);
        fx.setParam(QStringLiteral("YK_YF_LSJSFDLGL"), apart);
        reopen();
        QCOMPARE(!form->TBtnInsert->isHidden(), shown);
        QVERIFY(!form->TBtnInsert->isEnabled());
        ClickControl(form, QStringLiteral("TBtnAdd"));
        QVERIFY(form->TBtnInsert->isEnabled());
    }

    // 插入 offers the drug's receipt retail prices per stock unit, once each; a pick
    // in the dialog's look-up lists another drug; the chosen price becomes a new line
    // at the cursor, counted and saved like a typed one.
    void insertTakesAReceiptPrice()
    {
        fx.setParam(QStringLiteral("YK_YF_LSJSFDLGL"), QStringLiteral("Y"));
        reopen();
        const QString note = fx.enterReceipt(10102, {{1, 2}, {1, 3}});
        // both lines in base units at 0.5 a unit: one price of the stock unit
        fx.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET ZHL000=1, LSDJ00=0.5 WHERE RKDH00=?"), {note});
        const double factor = fx.number(QStringLiteral("SELECT K2J000 FROM BM_YD0000 WHERE YPNM00=1"));
        const double price = std::round(0.5 * factor * 10000) / 10000;
        ClickControl(form, QStringLiteral("TBtnAdd"));
        pick(1);
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("4")));
        const int other = fx.count(QStringLiteral("SELECT min(M.YPNM00) FROM YK_YPRKMX M JOIN YK_YPKCXX K"
                                                  " ON K.YPNM00=M.YPNM00 AND K.YKBMBH=24 WHERE M.YPNM00<>1"));
        QVERIFY(other > 0);
        QStringList listed, otherDrug;
        QString shownName;
        SetModalRunner([&](QDialog *d) -> int {
            auto *dialog = qobject_cast<TfrmYF_YPPDPCZJ *>(d);
            YkQuery *prices = dialog->QueryPrices;
            shownName = dialog->IEdtYPMC->text();
            int row = -1;
            for (int r = 0; r < prices->RecordCount(); ++r) {
                listed << QString::number(prices->Value(r, QStringLiteral("LSJ000")).toDouble());
                if (qFuzzyCompare(prices->Value(r, QStringLiteral("LSJ000")).toDouble(), price))
                    row = r;
            }
            // a drug chosen in the look-up replaces the list, and back
            choose(dialog->IEdtYPMC, other);
            QTest::keyClick(dialog->IEdtYPMC, Qt::Key_Return);
            for (int r = 0; r < prices->RecordCount(); ++r)
                otherDrug << prices->Value(r, QStringLiteral("YPNM00")).toString();
            choose(dialog->IEdtYPMC, 1);
            QTest::keyClick(dialog->IEdtYPMC, Qt::Key_Return);
            prices->SetRecNo(row);
            ClickControl(dialog, QStringLiteral("BtnConfirm"));
            return d->result();
        });
        ClickControl(form, QStringLiteral("TBtnInsert"));
        SetModalRunner({});
        QCOMPARE(shownName, fx.text(QStringLiteral("SELECT trim(YPMC00) FROM BM_YD0000 WHERE YPNM00=1")));
        QCOMPARE(listed.count(QString::number(price)), 1);
        QCOMPARE(listed.removeDuplicates(), 0);
        QVERIFY(!otherDrug.isEmpty());
        QCOMPARE(otherDrug.filter(QString::number(other)).size(), otherDrug.size());

        YkQuery *l = form->QueryLines;
        QCOMPARE(l->RecordCount(), 2);
        QCOMPARE(l->RecNo(), 0);
        QCOMPARE(l->Value(1, QStringLiteral("SJSL00")).toDouble(), 4.0);
        const QString catalogue = fx.text(
            QStringLiteral("SELECT concat_ws('|', YPMC00, YPGG00, YPBM00, KCDW00, K2J000::float8, GJJ000::float8)"
                           " FROM BM_YD0000 WHERE YPNM00=1"));
        QStringList inserted;
        for (const char *f : {"YPMC00", "YPGG00", "YPBM00", "PDDW00", "ZHL000", "GJJ000"})
            inserted << (QLatin1String(f) == QLatin1String("ZHL000") || QLatin1String(f) == QLatin1String("GJJ000")
                             ? QString::number(l->Value(0, QLatin1String(f)).toDouble())
                             : l->Value(0, QLatin1String(f)).toString().trimmed());
        QCOMPARE(inserted.join(QLatin1Char('|')), catalogue);
        QCOMPARE(l->Value(0, QStringLiteral("YPPDPC")).toLongLong(), take);
        QCOMPARE(form->DBGridEh1->SelectedIndex(), FindColumnIndex(form->DBGridEh1, QStringLiteral("SJSL00")));
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("6")));
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(fx.text(QStringLiteral("SELECT string_agg(concat_ws(':', YPNM00, SJSL00::float8), ',' ORDER BY SJSL00)"
                                        " FROM YK_YPPDMX_TEMP")),
                 QStringLiteral("1:4,1:6"));
        QCOMPARE(fx.number(QStringLiteral("SELECT PDDJ00 FROM YK_YPPDMX_TEMP WHERE SJSL00=6")), price);
    }

    // The take confirmed meanwhile: neither the save nor the confirmation writes.
    void aTakeConfirmedElsewhere()
    {
        ClickControl(form, QStringLiteral("TBtnAdd"));
        pick(1);
        QVERIFY(type(QStringLiteral("SJSL00"), QStringLiteral("2")));
        fx.db->admin(QStringLiteral("SELECT SP_YK_YPZLPD(?, 1003)"), {take});
        ClickControl(form, QStringLiteral("TBtnSave"));
        QCOMPARE(fx.prompter->last(), TakeConfirmedText);
        QCOMPARE(typedLines(), 0);
    }
};

QTEST_MAIN(TestInputStockTake)
#include "tst_yppd_tmp.moc"
