// Special attributes of the store's drugs: a chosen attribute is written at once
// with the workstation's date and time, a removed one is deleted, sequence numbers
// wait for Save, and a refused write is reported with the database's words.
#include "../requisition/entryfixture.h"
#include "catalogue/classfilterbar.h"
#include "catalogue/yk_tssxwh.h"
#include "foundation/clock.h"
#include "foundation/expandcombobox.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"

#include <QApplication>

// Checks how attributes move between a drug's available and held lists, and when each change
// reaches BM_YDTSSX. Each test begins with open, which fixes the clock, adds three attributes,
// shows the screen and stores the first listed drug in drug. The helpers rely on that: held reads
// the table for this drug, and chooseAvailable sets the current row that BtnSelectClick acts on.
class TestTssxwh : public QObject
{
    Q_OBJECT
    EntryFixture f;
    std::unique_ptr<TfrmYK_TSSXWH> screen;
    // The clock source reads this member at each call, so changing it moves the screen's time at
    // once.
    QDateTime now{QDate(2026, 3, 5), QTime(9, 7, 30)};
    int drug = 0;

    void open()
    {
        // One object runs all the tests, and one of them moves the time on, so it is set back
        // here.
        now = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 30));
        SetClockSource([this] { return now; });
        f.db->admin(QStringLiteral("INSERT INTO BM_YPSX00 (SXBH00,SXMC00,PYSM00) VALUES ('01','GMP','GMP'),"
                                   "('02','进口','JK'),('03','冷藏','LC')"));
        ShowActiveScreen(screen);
        TExpandComboBox *box = screen->FilterBar->ECmb_YPLB;
        QCOMPARE(box->itemText(0), QStringLiteral("<全部>"));
        box->SetItemIndex(0);
        screen->QueryDrug->SetRecNo(0);
        drug = screen->QueryDrug->FieldValue(QStringLiteral("YPNM00")).toInt();
    }

    QString held()
    {
        // concat_ws skips nulls, so a row without a number ends after its time and one without a
        // date reads "03/5". With no rows the result is empty text.
        return f.db
            ->adminValue(QStringLiteral("SELECT coalesce(string_agg(concat_ws('/',SXBH00,QSRQ00,QSSJ00,XH0000),','"
                                        " ORDER BY SXBH00),'') FROM BM_YDTSSX WHERE YPNM00=?"),
                         {drug})
            .toString();
    }

    void chooseAvailable(const QString &code)
    {
        YkQuery *q = screen->QueryAvailable;
        for (int row = 0; row < q->RecordCount(); ++row)
            if (q->Value(row, QStringLiteral("SXBH00")).toString() == code)
                q->SetRecNo(row);
        // Catches a code that isn't listed: the loop would then leave the current row on another
        // attribute.
        QCOMPARE(q->FieldValue(QStringLiteral("SXBH00")).toString(), code);
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        screen.reset();
        SetClockSource({});
        f.finish();
    }

    void selectAndRemoveAreWrittenAtOnce()
    {
        open();
        QCOMPARE(screen->QueryAvailable->RecordCount(), 3);
        QVERIFY(screen->QueryHeld->IsEmpty());
        chooseAvailable(QStringLiteral("02"));
        screen->BtnSelectClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(held(), QStringLiteral("02/20260305/09:07:30"));
        QCOMPARE(screen->QueryAvailable->RecordCount(), 2);
        QCOMPARE(screen->QueryHeld->RecordCount(), 1);
        // Changes the number on screen only; the Save that follows puts the "/7" into the table.
        screen->QueryHeld->SetValue(0, QStringLiteral("XH0000"), QStringLiteral("7"));
        screen->BtnSaveClick();
        QCOMPARE(held(), QStringLiteral("02/20260305/09:07:30/7"));
        // Removed and chosen again: a new start, the old number gone.
        screen->BtnRemoveClick();
        QCOMPARE(held(), QString());
        QCOMPARE(screen->QueryAvailable->RecordCount(), 3);
        // An hour on, 09:07:30 becomes 10:07:30, which shows that the second choice takes a fresh
        // time.
        now = now.addSecs(3600);
        chooseAvailable(QStringLiteral("02"));
        screen->BtnSelectClick();
        QCOMPARE(held(), QStringLiteral("02/20260305/10:07:30"));
    }

    void unsavedNumberIsDroppedOnMove()
    {
        open();
        chooseAvailable(QStringLiteral("01"));
        screen->BtnSelectClick();
        screen->QueryHeld->SetValue(0, QStringLiteral("XH0000"), QStringLiteral("9"));
        screen->QueryDrug->SetRecNo(1);
        // Moving away and back loads the held list again. The typed 9 is lost, while the attribute
        // itself stays because it was written when chosen.
        screen->QueryDrug->SetRecNo(0);
        QCOMPARE(screen->QueryHeld->Value(0, QStringLiteral("XH0000")).toString(), QString());
        QCOMPARE(held(), QStringLiteral("01/20260305/09:07:30"));
    }

    void emptyListsDoNothing()
    {
        open();
        for (const QString &code : {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}) {
            chooseAvailable(code);
            screen->BtnSelectClick();
        }
        QVERIFY(screen->QueryAvailable->IsEmpty());
        // Emitted directly, so no cell has to exist. With nothing left to choose, it must neither
        // add a row nor raise a message.
        Q_EMIT screen->DBGridEhTSSX->cellDblClick(0, 0);
        QCOMPARE(screen->QueryHeld->RecordCount(), 3);
        QVERIFY(f.prompter->texts().isEmpty());
    }

    // Another workstation gave the drug the attribute meanwhile: the database's refusal
    // is shown and nothing else is written.
    void secondAssignmentIsRefused()
    {
        open();
        // Inserted after open, so the screen's list still offers 03. The row has a number but no
        // date, which tells it apart from one the screen would write.
        f.db->admin(QStringLiteral("INSERT INTO BM_YDTSSX (YPNM00,SXBH00,XH0000) VALUES (?,'03','5')"), {drug});
        chooseAvailable(QStringLiteral("03"));
        screen->BtnSelectClick();
        QCOMPARE(f.prompter->texts().size(), 1);
        QCOMPARE(f.prompter->last(), QStringLiteral("数据出错."));
        // Still the other workstation's row: no date was added and its number is unchanged.
        QCOMPARE(held(), QStringLiteral("03/5"));
    }
};

QTEST_MAIN(TestTssxwh)
#include "tst_tssxwh.moc"
