// Patients' insurance catalogue approvals on the demo hospital: the period checks
// of the editor, the overlap rule held by the database against a second
// workstation, changing and voiding only valid records, finding the patient, the
// list filters and the printed conditions.
#include "../requisition/entryfixture.h"
#include "catalogue/approvaleditor.h"
#include "catalogue/patientinfo.h"
#include "catalogue/patientpicker.h"
#include "catalogue/yk_brybmlsp.h"
#include "foundation/modal.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "screenfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QThread>
#include <QTimeEdit>
#include <atomic>
#include <future>
#include <thread>

namespace {

// The tests drive the real screen, editor and picker against a test database, calling button
// handlers directly and answering dialogs through SetModalRunner. Records are seeded by SQL under
// approver 1003, while whatever the editor or the void button writes carries operator 1002, so a
// query can tell the two apart. The chosen patient travels in the global PatientInfo, which must
// be filled before an editor is built. Messages are collected by the fixture's prompter and
// compared word for word. Periods are given as day offsets from today, so the cases do not age.
const qlonglong Patient = 900001;

// The same yyyyMMdd text as the table's date columns, whose text order is also date order. An
// offset of 0 is today and a negative one lies in the past.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

class TestBrybmlsp : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // Built by open() and destroyed in cleanup() before the fixture finishes, so the screen does
    // not outlive the database it reads.
    std::unique_ptr<TfrmYK_BRYBMLSP> screen;

    // A record of the patient written directly, as another workstation would have.
    qlonglong record(const QString &kind, int from, int to, bool voided = false, const QString &fromTime = "00:00:00",
                     const QString &toTime = "23:59:59")
    {
        // A valid record has 20991231 as its void date and a null voider; a voided one has today
        // and 1003. The null is typed as an integer to suit the column. The serial LSH000 is
        // returned so that a test can edit or update exactly this row.
        return f.db
            ->adminValue(QStringLiteral("INSERT INTO YK_YBMLSP (BRXM00,BRID00,ZYID00,BRBLH0,ZYH000,MZZYBZ,KSSYRQ,"
                                        "KSSYSJ,JSSYRQ,JSSYSJ,SPBM00,SPR000,SPJG00,SPRQ00,SPSJ00,ZFRQ00,ZFR000) "
                                        "VALUES ('张明',?,0,'MZ0001',NULL,?,?,?,?,?,24,1003,'1',?,'08:00:00',?,?) "
                                        "RETURNING LSH000"),
                         {Patient, kind, day(from), fromTime, day(to), toTime, day(0),
                          voided ? day(0) : QStringLiteral("20991231"),
                          voided ? QVariant(1003) : QVariant(QMetaType(QMetaType::Int))})
            .toLongLong();
    }

    // Stands in for the patient search by filling the global the editor reads. The kind is 0 for
    // outpatient and 1 for inpatient; the other fields stay the same, so cases differ in the kind
    // alone.
    void choosePatient(const QString &kind)
    {
        ClearPatientInfo();
        PatientInfo.BRID00 = QString::number(Patient);
        PatientInfo.BRXM00 = QStringLiteral("张明");
        PatientInfo.BRBLH0 = QStringLiteral("MZ0001");
        PatientInfo.ZYID00 = QStringLiteral("0");
        PatientInfo.MZZYBZ = kind;
    }

    static void setPeriod(TfrmYK_BRYBMLSPBJ &editor, int from, const QString &fromTime, int to, const QString &toTime)
    {
        editor.StartDate->setDate(QDate::currentDate().addDays(from));
        editor.StartTime->setTime(QTime::fromString(fromTime, QStringLiteral("HH:mm:ss")));
        editor.EndDate->setDate(QDate::currentDate().addDays(to));
        editor.EndTime->setTime(QTime::fromString(toTime, QStringLiteral("HH:mm:ss")));
    }

    int validRecords() { return f.count(QStringLiteral("YK_YBMLSP"), QStringLiteral("ZFRQ00='20991231'")); }

    void open() { ShowActiveScreen(screen); }

private Q_SLOTS:
    void init()
    {
        f.start();
        // Several tests count rows of the whole table, so each starts with it empty.
        f.db->admin(QStringLiteral("DELETE FROM YK_YBMLSP"));
        // The editor test expects this department, 24, in SPBM00 of the record it writes.
        SessionDeptId = 24;
    }
    void cleanup()
    {
        // The runner's lambda refers to locals of the test that set it, so it is removed here even
        // when a failed check left that test early.
        SetModalRunner({});
        screen.reset();
        f.finish();
    }

    // The editor's checks, in their order, against a valid outpatient record from
    // day 5 to day 10; an accepted period is written with the approver.
    void editorChecksThePeriod_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("otherVoided");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("fromTime");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("toTime");
        QTest::addColumn<QString>("message");
        const QString order = QStringLiteral("截止日期应比开始日期大!");
        const QString overlap = QStringLiteral("病人的有效审批记录，时间存在交叉，请修改!");
        QTest::newRow("end date before start") << "0" << false << 2 << "00:00:00" << 1 << "23:59:59" << order;
        // The end must be strictly later than the start: 10:00:00 to 10:00:00 on one day is
        // refused.
        QTest::newRow("same day, end not after start") << "0" << false << 2 << "10:00:00" << 2 << "10:00:00" << order;
        // From 00:00:00 to 00:00:01 today the order is right, so it is the second check, against
        // the present moment, that refuses it.
        QTest::newRow("ends today, already past")
            << "0" << false << 0 << "00:00:00" << 0 << "00:00:01" << QStringLiteral("截止日期应应在当前日期后!");
        QTest::newRow("covers the other") << "0" << false << 1 << "00:00:00" << 20 << "23:59:59" << overlap;
        // Both ends of a period belong to it. Ending on day 5 at 00:00:00 shares that one second
        // with the other record, which is already an overlap.
        QTest::newRow("touches its start") << "0" << false << 1 << "00:00:00" << 5 << "00:00:00" << overlap;
        QTest::newRow("touches its end") << "0" << false << 10 << "23:59:59" << 12 << "00:00:00" << overlap;
        // Ending on day 4 at 23:59:59 leaves the periods adjacent without a shared second, so this
        // is accepted.
        QTest::newRow("just before it") << "0" << false << 1 << "00:00:00" << 4 << "23:59:59" << QString();
        QTest::newRow("other voided") << "0" << true << 1 << "00:00:00" << 20 << "23:59:59" << QString();
        // Only records of the same kind are compared: the same patient may hold an outpatient and
        // an inpatient approval for the same days.
        QTest::newRow("inpatient against outpatient")
            << "1" << false << 1 << "00:00:00" << 20 << "23:59:59" << QString();
    }
    void editorChecksThePeriod()
    {
        QFETCH(QString, kind);
        QFETCH(bool, otherVoided);
        QFETCH(int, from);
        QFETCH(QString, fromTime);
        QFETCH(int, to);
        QFETCH(QString, toTime);
        QFETCH(QString, message);
        record(QStringLiteral("0"), 5, 10, otherVoided);
        choosePatient(kind);
        // The braces matter: with round brackets this line would declare a function. No serial is
        // passed, so the editor adds a record.
        TfrmYK_BRYBMLSPBJ editor{QString()};
        QCOMPARE(editor.StartTime->time(), QTime(0, 0, 0));
        QCOMPARE(editor.EndTime->time(), QTime(23, 59, 59));
        setPeriod(editor, from, fromTime, to, toTime);
        editor.CHBSPJG->setChecked(true);
        editor.BtnOKClick();
        // The seeded record cannot be counted here, because its approver is 1003 and this asks for
        // 1002.
        const int written = f.count(QStringLiteral("YK_YBMLSP"),
                                    QStringLiteral("MZZYBZ='%1' AND KSSYRQ='%2' AND SPR000=1002 AND SPBM00=24 "
                                                   "AND SPJG00='1' AND ZFRQ00='20991231' AND BRXM00='张明'")
                                        .arg(kind, day(from)));
        if (message.isEmpty()) {
            QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
            QCOMPARE(editor.result(), int(QDialog::Accepted));
            QCOMPARE(written, 1);
        } else {
            QCOMPARE(f.prompter->texts(), QStringList{message});
            QCOMPARE(written, 0);
        }
    }

    // Changing a record to a period that overlaps only itself is accepted.
    void changeOverlappingItselfIsAccepted()
    {
        // The new period, day 3 to day 12, covers this record's old one of day 5 to day 10 but
        // stays clear of the second record, which starts on day 20.
        const qlonglong serial = record(QStringLiteral("0"), 5, 10);
        record(QStringLiteral("0"), 20, 25);
        choosePatient(QStringLiteral("0"));
        TfrmYK_BRYBMLSPBJ editor(QString::number(serial));
        // The editor shows the stored period and result of the serial it was given, not the
        // defaults of a new record.
        QCOMPARE(editor.StartDate->date(), QDate::currentDate().addDays(5));
        QCOMPARE(editor.EndTime->time(), QTime(23, 59, 59));
        QVERIFY(editor.CHBSPJG->isChecked());
        setPeriod(editor, 3, QStringLiteral("08:00:00"), 12, QStringLiteral("18:00:00"));
        editor.BtnOKClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        // The four columns are joined so that one comparison covers the whole period.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT KSSYRQ||KSSYSJ||JSSYRQ||JSSYSJ FROM YK_YBMLSP WHERE "
                                                 "LSH000=?"),
                                  {serial})
                     .toString(),
                 day(3) + "08:00:00" + day(12) + "18:00:00");
        // Into the other record it is refused.
        setPeriod(editor, 3, QStringLiteral("08:00:00"), 20, QStringLiteral("00:00:00"));
        // The end, day 20 at 00:00:00, is exactly the first second of the other record. Leaving
        // out the record's own serial must not hide a clash with a different one.
        editor.BtnOKClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("病人的有效审批记录，时间存在交叉，请修改!"));
    }

    // Two workstations approve overlapping periods at once: the second one's count
    // finds nothing because the first has not committed, yet only one record is kept.
    void secondWorkstationCannotOverlap()
    {
        choosePatient(QStringLiteral("0"));
        TfrmYK_BRYBMLSPBJ editor{QString()};
        setPeriod(editor, 1, QStringLiteral("00:00:00"), 20, QStringLiteral("23:59:59"));
        // Fulfilled once the other workstation's row is inserted but not committed, the moment at
        // which the editor has to try its own save.
        std::promise<void> inserted;
        // Lets the other thread leave its loop and commit if the editor returns without ever
        // having waited for a lock.
        std::atomic<bool> firstDone = false;
        std::future<void> ready = inserted.get_future();
        const QString server = f.db->serverName();
        // The second workstation needs its own thread because BtnOKClick blocks this one while it
        // waits, and its own connection because a Qt database connection may be used only in the
        // thread that opened it.
        std::thread other([&] {
            {
                QSqlDatabase db =
                    OpenConnection(QStringLiteral("ws2"), server, TestDb::mainRole(), TestDb::mainPassword());
                QSqlQuery q(db);
                q.exec(QStringLiteral("BEGIN"));
                q.exec(QStringLiteral("INSERT INTO YK_YBMLSP (BRXM00,BRID00,ZYID00,MZZYBZ,KSSYRQ,KSSYSJ,JSSYRQ,"
                                      "JSSYSJ,SPBM00,SPR000,SPJG00) VALUES ('张明',%1,0,'0','%2','00:00:00','%3',"
                                      "'23:59:59',24,1003,'1')")
                           .arg(Patient)
                           .arg(day(5), day(10)));
                inserted.set_value();
                // Commit once the first workstation waits for this one (or has written without waiting).
                while (!firstDone) {
                    // An advisory lock not yet granted means a session is queued behind another.
                    // That is the sign that the editor's write has reached the database and is
                    // waiting for this transaction to end.
                    q.exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype='advisory' AND NOT granted"));
                    if (q.next() && q.value(0).toInt() > 0)
                        break;
                    QThread::msleep(10);
                }
                q.exec(QStringLiteral("COMMIT"));
            }
            // The inner block has ended, so the connection and query objects are gone; Qt requires
            // that before a connection is removed.
            QSqlDatabase::removeDatabase(QStringLiteral("ws2"));
        });
        ready.wait();
        editor.BtnOKClick();
        // Set only after the click has returned, and before the join, which would otherwise wait
        // for ever if no lock had been seen.
        firstDone = true;
        other.join();
        // The user reads the same message whether the editor's own count or the database found the
        // overlap.
        QCOMPARE(f.prompter->last(), QStringLiteral("病人的有效审批记录，时间存在交叉，请修改!"));
        QCOMPARE(f.count(QStringLiteral("YK_YBMLSP")), 1);
        // The surviving row is the one committed first, by approver 1003.
        QCOMPARE(f.count(QStringLiteral("YK_YBMLSP"), QStringLiteral("SPR000=1003")), 1);
    }

    // Expired and voided records are neither changed nor voided.
    void onlyValidRecordsAreTouched_data()
    {
        QTest::addColumn<bool>("voidIt");
        QTest::addColumn<bool>("voided");
        QTest::addColumn<QString>("message");
        // The expired record runs from day -5 to day -1 and is not voided; the voided one runs
        // from today to day 5 and is not expired. Each message therefore has a single possible
        // cause.
        QTest::newRow("change expired") << false << false << QStringLiteral("记录已过期不能修改!请用增加操作.");
        QTest::newRow("change voided") << false << true << QStringLiteral("记录已作废不能修改!请用增加操作.");
        QTest::newRow("void expired") << true << false << QStringLiteral("记录已过期不能作废！");
        QTest::newRow("void voided") << true << true << QStringLiteral("记录已作废不能再次作废!");
    }
    void onlyValidRecordsAreTouched()
    {
        QFETCH(bool, voidIt);
        QFETCH(bool, voided);
        QFETCH(QString, message);
        if (voided)
            record(QStringLiteral("0"), 0, 5, true);
        else
            record(QStringLiteral("0"), -5, -1);
        open();
        // Voided records are listed only with this box ticked; expired ones are listed by default.
        screen->CHBZF->setChecked(true);
        screen->TBtnRefreshClick();
        QCOMPARE(screen->Query1->RecordCount(), 1);
        int dialogs = 0;
        // Counting the dialogs shows that the refusal comes before an editor is opened, not when
        // it is saved.
        SetModalRunner([&](QDialog *) {
            ++dialogs;
            return int(QDialog::Rejected);
        });
        voidIt ? screen->ToolButton1Click() : screen->TBtnEditClick();
        QCOMPARE(f.prompter->texts(), QStringList{message});
        QCOMPARE(dialogs, 0);
        // The voided record keeps the voider it was seeded with, which gives 1, and the expired
        // one must still have none, which gives 0.
        QCOMPARE(f.count(QStringLiteral("YK_YBMLSP"), QStringLiteral("ZFR000 IS NOT NULL")), voided ? 1 : 0);
    }

    // Voiding stamps the voider; the list without 含作废 then leaves it out.
    void voidStampsTheVoider()
    {
        record(QStringLiteral("0"), 0, 5);
        open();
        screen->TBtnRefreshClick();
        QCOMPARE(screen->Query1->RecordCount(), 1);
        QCOMPARE(screen->DBGridEh1->cellText(0, 13), QStringLiteral("通过"));
        screen->ToolButton1Click();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        // The void date is compared with the database's own current date, and the voider is
        // operator 1002, not the approver 1003.
        QCOMPARE(f.count(QStringLiteral("YK_YBMLSP"), QStringLiteral("ZFRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD') AND "
                                                                     "ZFR000=1002 AND ZFSJ00 IS NOT NULL")),
                 1);
        // No refresh is clicked in between: voiding reads the list again by itself.
        QCOMPARE(screen->Query1->RecordCount(), 0);
    }

    // A record voided at another workstation after this list was read is neither
    // voided again nor changed, and keeps its voider.
    void recordVoidedMeanwhileIsLeftAlone_data()
    {
        QTest::addColumn<bool>("voidIt");
        QTest::addColumn<QString>("message");
        QTest::newRow("void") << true << QStringLiteral("记录已作废不能再次作废!");
        QTest::newRow("change") << false << QStringLiteral("记录已作废不能修改!请用增加操作.");
    }
    void recordVoidedMeanwhileIsLeftAlone()
    {
        QFETCH(bool, voidIt);
        QFETCH(QString, message);
        const qlonglong serial = record(QStringLiteral("0"), 0, 5);
        open();
        screen->TBtnRefreshClick();
        // The screen still holds the row as valid, so only a fresh look at the database can reveal
        // the void.
        f.db->admin(QStringLiteral("UPDATE YK_YBMLSP SET ZFRQ00=?, ZFSJ00='09:00:00', ZFR000=1003 WHERE LSH000=?"),
                    {day(0), serial});
        // If the change path opens the editor, this fills in an acceptable period and presses OK,
        // so a refusal at saving time is caught as well as an earlier one.
        SetModalRunner([&](QDialog *d) {
            auto *editor = qobject_cast<TfrmYK_BRYBMLSPBJ *>(d);
            if (!editor)
                return int(QDialog::Rejected);
            setPeriod(*editor, 1, QStringLiteral("00:00:00"), 3, QStringLiteral("23:59:59"));
            editor->BtnOKClick();
            return editor->result();
        });
        voidIt ? screen->ToolButton1Click() : screen->TBtnEditClick();
        QCOMPARE(f.prompter->last(), message);
        // All three values must be those of the other workstation's state. A second void would
        // replace 1003 and 09:00:00, and a saved change would move the start from today to day 1.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT ZFR000||' '||ZFSJ00||' '||KSSYRQ FROM YK_YBMLSP")).toString(),
                 QStringLiteral("1003 09:00:00 ") + day(0));
    }

    // 增加 finds the patient by the number typed: nothing typed, nobody found, one
    // patient straight into the editor, two into the picker first.
    void addFindsThePatient_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // Object names of the dialogs expected, in the order they open; an empty list means the
        // message alone ends the action.
        QTest::addColumn<QStringList>("dialogs");
        QTest::newRow("outpatient, no number")
            << 0 << QString() << QStringLiteral("门诊病人请输入病历号或直接读卡!") << QStringList();
        QTest::newRow("inpatient, no number")
            << 1 << QString() << QStringLiteral("住院病人请输入住院号或直接读卡!") << QStringList();
        QTest::newRow("nobody") << 0 << QStringLiteral("MZ9999") << QStringLiteral("没有有效的病人!") << QStringList();
        QTest::newRow("one outpatient") << 0 << QStringLiteral("MZ0002") << QString()
                                        << QStringList{QStringLiteral("frmYK_BRYBMLSPBJ")};
        // Both stays carry number ZY0009, so the picker opens. The runner rejects it, and the
        // editor must not follow.
        QTest::newRow("two stays, picker cancelled")
            << 1 << QStringLiteral("ZY0009") << QString() << QStringList{QStringLiteral("frmYK_BRXXXZ")};
    }
    void addFindsThePatient()
    {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(QStringList, dialogs);
        // One admission number for two different patients, which forces a choice.
        f.db->admin(QStringLiteral("INSERT INTO ZY_BRXXB0 (ZYID00,BRID00,ZYH000,XM0000,ZYZT00) VALUES "
                                   "(800011,900001,'ZY0009','张明','1'),(800012,900003,'ZY0009','赵强','3')"));
        open();
        screen->CmbBoxBrlb->setCurrentIndex(kind);
        (kind == 1 ? screen->UMEdtZYH : screen->UMEdtBLH)->setText(number);
        QStringList shown;
        QString memo;
        // The memo is copied while the dialog is open, since the editor may no longer exist once
        // the click returns.
        SetModalRunner([&](QDialog *d) {
            shown << d->objectName();
            if (auto *editor = qobject_cast<TfrmYK_BRYBMLSPBJ *>(d))
                memo = editor->Memo1->toPlainText();
            return int(QDialog::Rejected);
        });
        screen->TBtnAddClick();
        QCOMPARE(shown, dialogs);
        QCOMPARE(f.prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // PatientInfo is left filled after the editor was cancelled, so it can be checked here
        // along with the text the editor showed.
        if (dialogs == QStringList{QStringLiteral("frmYK_BRYBMLSPBJ")}) {
            QCOMPARE(memo, QStringLiteral("李芳 女 62岁 市医保"));
            QCOMPARE(PatientInfo.BRID00, QStringLiteral("900002"));
            QCOMPARE(PatientInfo.MZZYBZ, QStringLiteral("0"));
        }
        QCOMPARE(f.count(QStringLiteral("YK_YBMLSP")), 0);
    }

    // The picker takes the chosen stay, its flag from the admission id.
    void pickerTakesTheChosenStay()
    {
        f.db->admin(QStringLiteral("INSERT INTO ZY_BRXXB0 (ZYID00,BRID00,ZYH000,XM0000,ZYZT00) VALUES "
                                   "(800011,900001,'ZY0009','张明','1'),(800012,900003,'ZY0009','赵强','3')"));
        // Emptied first, so that the values checked below can only come from the picker.
        ClearPatientInfo();
        // The picker runs the query it is given with the bound values. Ordering by ZYID00 puts
        // stay 800011 in row 0 and 800012 in row 1, which the row numbers below depend on.
        TfrmYK_BRXXXZ picker({QStringLiteral("select * from VW_YK_BRXXB0_ZY a where ZYH000=? order by ZYID00")},
                             {QStringLiteral("ZY0009")});
        QCOMPARE(picker.DBGridEh1->cellText(1, 6), QStringLiteral("出院"));
        // Record numbers count from zero here: 1 selects the second stay, that of 赵强.
        picker.Query1->SetRecNo(1);
        picker.ChoosePatient();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(PatientInfo.BRXM00, QStringLiteral("赵强"));
        QCOMPARE(PatientInfo.ZYID00, QStringLiteral("800012"));
        QCOMPARE(PatientInfo.MZZYBZ, QStringLiteral("1"));
    }

    // The list by kind, 含过期 and 含作废.
    void listFilters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("voided");
        QTest::addColumn<int>("rows");
        // Of the three outpatient records one is valid, one expired and one voided. The valid one
        // is always listed and each ticked box adds one more, giving 1, 2, 2 and 3; the inpatient
        // record appears only under its own kind.
        QTest::newRow("valid only") << 0 << false << false << 1;
        QTest::newRow("with expired") << 0 << true << false << 2;
        QTest::newRow("with voided") << 0 << false << true << 2;
        QTest::newRow("all") << 0 << true << true << 3;
        QTest::newRow("inpatients") << 1 << true << true << 1;
    }
    void listFilters()
    {
        QFETCH(int, kind);
        QFETCH(bool, expired);
        QFETCH(bool, voided);
        QFETCH(int, rows);
        record(QStringLiteral("0"), 0, 5);
        record(QStringLiteral("0"), -5, -1);
        // The voided period lies ahead, day 6 to day 9, so the expired filter cannot be what
        // removes it.
        record(QStringLiteral("0"), 6, 9, true);
        record(QStringLiteral("1"), 0, 5);
        open();
        QVERIFY(screen->CHBGQ->isChecked());
        QVERIFY(!screen->CHBZF->isChecked());
        screen->CmbBoxBrlb->setCurrentIndex(kind);
        screen->CHBGQ->setChecked(expired);
        screen->CHBZF->setChecked(voided);
        screen->TBtnRefreshClick();
        QCOMPARE(screen->Query1->RecordCount(), rows);
        QCOMPARE(screen->DBGridEh1->cellText(0, 0), kind ? QStringLiteral("住院") : QStringLiteral("门诊"));
        QCOMPARE(screen->DBGridEh1->cellText(0, 15), QStringLiteral("李采购"));
    }

    void printShowsTheConditions()
    {
        record(QStringLiteral("0"), 0, 5);
        // The printed title starts with this name, so it is set before the print button is
        // pressed.
        HospitalFullName = QStringLiteral("澄岭省人民医院");
        open();
        screen->UMEdtBLH->setText(QStringLiteral("MZ0001"));
        QStringList texts;
        // The preview is read while it is open: the title and the conditions are looked for in the
        // first column of its top three rows, or fewer if the sheet is shorter.
        SetModalRunner([&](QDialog *d) {
            if (auto *w = qobject_cast<TfrmPrintGrid *>(d)) {
                const Sheet &sheet = w->CurrentSheet();
                for (int r = 0; r < 3 && r < sheet.RowCount(); ++r)
                    texts << sheet.Value(r, 0).toString();
            }
            return int(QDialog::Rejected);
        });
        screen->TBtnPrintClick();
        QVERIFY2(texts.contains(QStringLiteral("澄岭省人民医院审批记录")), qPrintable(texts.join('|')));
        // The one argument fills both places marked %1, as the approval date range starts and ends
        // today. The remaining words follow the untouched filters: outpatients, expired included,
        // voided left out.
        QVERIFY2(texts.contains(QStringLiteral("类别:门诊 病历号:MZ0001 含过期 不含作废 审批日期:%1-%1").arg(day(0))),
                 qPrintable(texts.join('|')));
    }
};

// These tests create widgets, so they need the full application object.
QTEST_MAIN(TestBrybmlsp)
#include "tst_brybmlsp.moc"
