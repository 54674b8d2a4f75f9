// The input stock-take as the store keeper uses it: drugs found on the shelves
// typed with their counts, saved, and handed to the take's drug lines; counts the
// take cannot hold are refused and nothing is written.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"
#include "stocktake/stocktake.h"
#include "stocktake/yf_yppd_tmp.h"

#include <QPointer>
#include <QSqlQuery>

class TestInputStockTake : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TfrmYF_YPPD_TMP> form;
    qint64 take = 0;

    // The drug picked in the look-up as the look-up hands its row over.
    void pick(int drug)
    {
        const QStringList &fields = form->IEdtYPMC->QueryOption().FieldList;
        QStringList columns;
        for (qsizetype i = 0; i < fields.size(); i += 4)
            columns << fields.at(i);
        QSqlQuery q =
            His().exec(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                           form->IEdtYPMC->QueryOption().TableName + QStringLiteral(" WHERE YKBMBH=24 AND YPNM00=?"),
                       {drug});
        QVERIFY(q.next());
        QStringList values;
        for (int i = 0; i < columns.size(); ++i)
            values << q.value(i).toString();
        form->IEdtYPMC->SelectedValues = values;
        form->ApplyDrugPick();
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
        QTest::newRow("not a number") << "abc"
                                      << QStringList{QStringLiteral("'abc' is not a valid floating point value"), empty}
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
