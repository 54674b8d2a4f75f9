// Two workstations at one receipt note: one saves or deletes it on the entry
// screen while the other confirms it. Each works on a connection of its own in a
// thread of its own; they must never deadlock, exactly one order of the two must
// show in the books, and the one that comes second hears the system's words.
#include "foundation/ykquery.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptnote.h"
#include "tst_rkqr_fixture.h"

#include <barrier>
#include <memory>
#include <vector>

namespace {

const QString ContentionText = QStringLiteral("数据正被其他用户修改，请稍后重试！");

// Runs work on a connection of its own, opened and closed in the calling thread.
void onWorkstation(const QString &name, const QString &server, const std::function<void(SqlSession &)> &work)
{
    try {
        QSqlDatabase c = OpenConnection(name, server, TestDb::mainRole(), TestDb::mainPassword());
        SqlSession s(name);
        work(s);
        c.close();
    } catch (const std::exception &e) {
        qWarning("workstation %s: %s", qPrintable(name), e.what());
    }
    QSqlDatabase::removeDatabase(name);
}

// Joins the thread when the test leaves, also on a failed check.
struct Joined {
    std::thread thread;
    ~Joined()
    {
        if (thread.joinable())
            thread.join();
    }
};

ReceiptConfirmation confirmationOf(const QString &note)
{
    ReceiptConfirmation c;
    c.RKDH00 = note;
    c.employee = 1003;
    c.store = 24;
    c.sessionSerial = 77;
    return c;
}

// The head as the entry screen saves it for a stored note.
ReceiptHead headOf(const QString &note)
{
    ReceiptHead h;
    h.number = note;
    h.store = 24;
    h.operatorId = 1002;
    h.buyer = QStringLiteral("1003");
    h.supplier = 10101;
    h.type = QStringLiteral("01");
    h.settlement = QStringLiteral("01");
    return h;
}

// A confirmation on its own connection, committed; the error it met, if any.
QString confirmOn(SqlSession &s, const QString &note)
{
    ReceiptConfirmation c = confirmationOf(note);
    try {
        s.StartTransaction();
        ConfirmReceipt(c, s);
        s.exec(QStringLiteral("Commit"));
        return QString();
    } catch (const DbError &e) {
        try {
            s.exec(QStringLiteral("Rollback"));
        } catch (const DbError &) {
        }
        return e.message();
    }
}

} // namespace

class TestReceiptLocks : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;

    // The note's lines as the entry screen holds them, the first quantity changed to 12.
    std::unique_ptr<YkQuery> editedLines(const QString &note)
    {
        auto lines = std::make_unique<YkQuery>();
        lines->SQL = ReceiptLinesSql();
        lines->Params = {note};
        lines->Open();
        lines->SetValue(0, QStringLiteral("RKSL00"), 12.0);
        return lines;
    }

    // Waits until the backend waits for a lock (another transaction holds what it needs).
    bool waitsForALock(const std::atomic<int> &pid, const std::atomic<bool> &finished)
    {
        for (int i = 0; i < 2000 && !finished; ++i) {
            if (pid > 0 && fx.count(QStringLiteral("SELECT count(*) FROM pg_stat_activity"
                                                   " WHERE pid = ? AND wait_event_type = 'Lock'"),
                                    {pid.load()}) == 1)
                return true;
            QTest::qWait(5);
        }
        return false;
    }

    double lineQuantity(const QString &note)
    {
        return fx.number(QStringLiteral("SELECT RKSL00 FROM YK_YPRKMX WHERE RKDH00 = ? ORDER BY YPRKPC LIMIT 1"),
                         {note});
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    // The entry screen holds the head (its first step) when the confirmation starts:
    // the confirmation waits for it without taking any line, and the save or delete
    // finishes; the confirmation then meets the note as it was left.
    void confirmationWaitsForTheHead_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "save";
        QTest::newRow("delete") << "delete";
    }
    void confirmationWaitsForTheHead()
    {
        QFETCH(QString, action);
        const bool save = action == QLatin1String("save");
        const QString note = fx.enterReceipt(10101, {{1, 10}, {6, 2}});
        const std::unique_ptr<YkQuery> lines = editedLines(note);
        const QString server = fx.db->serverName();
        std::atomic<int> pid{0};
        std::atomic<bool> finished{false};
        QString confirmError;
        Joined other;
        QString editError;
        {
            DbTransaction tx;
            try {
                if (save)
                    UpdateReceiptHead(headOf(note));
                else
                    LockEnteredReceipt(note, NoteConfirmedDeleteText);
            } catch (const DbError &e) {
                QFAIL(qPrintable(e.message()));
            }
            other.thread = std::thread([&] {
                onWorkstation(QStringLiteral("ws_confirm"), server, [&](SqlSession &s) {
                    QSqlQuery q = s.exec(QStringLiteral("SELECT pg_backend_pid()"));
                    pid = q.next() ? q.value(0).toInt() : -1;
                    confirmError = confirmOn(s, note);
                });
                finished = true;
            });
            QVERIFY(waitsForALock(pid, finished));
            try {
                if (save)
                    ApplyReceiptLineUpdates(*lines, note);
                else
                    DeleteReceiptNote(note);
                tx.commit();
            } catch (const DbError &e) {
                editError = e.message();
            }
        }
        other.thread.join();
        QCOMPARE(editError, QString());
        if (save) {
            QCOMPARE(confirmError, QString());
            QCOMPARE(fx.state(note), QStringLiteral("1"));
            QCOMPARE(lineQuantity(note), 12.0);
        } else {
            QCOMPARE(confirmError, NoteMissingText);
            QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00 = ?"), {note}), 0);
        }
    }

    // Many pairs started together: whichever comes first, the books show that order,
    // the second is refused in the system's words, and nothing deadlocks.
    void simultaneousPairs_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save against confirm") << "save";
        QTest::newRow("delete against confirm") << "delete";
    }
    void simultaneousPairs()
    {
        QFETCH(QString, action);
        const bool save = action == QLatin1String("save");
        const int pairs = 100;
        QStringList notes;
        std::vector<std::unique_ptr<YkQuery>> lines;
        for (int i = 0; i < pairs; ++i) {
            notes << fx.enterReceipt(10101, {{1, 10}, {6, 2}});
            lines.push_back(editedLines(notes.last()));
        }
        const QString server = fx.db->serverName();
        std::vector<QString> editErrors(pairs), confirmErrors(pairs);
        std::barrier together(2);
        {
            Joined editor{std::thread([&] {
                onWorkstation(QStringLiteral("ws_edit"), server, [&](SqlSession &s) {
                    for (int i = 0; i < pairs; ++i) {
                        together.arrive_and_wait();
                        try {
                            DbTransaction tx(s);
                            if (save) {
                                UpdateReceiptHead(headOf(notes.at(i)), s);
                                ApplyReceiptLineUpdates(*lines.at(i), notes.at(i), s);
                            } else {
                                DeleteReceiptNote(notes.at(i), NoteConfirmedDeleteText, s);
                            }
                            tx.commit();
                        } catch (const DbError &e) {
                            editErrors[i] = e.message();
                        }
                        together.arrive_and_wait();
                    }
                });
            })};
            Joined confirmer{std::thread([&] {
                onWorkstation(QStringLiteral("ws_confirm"), server, [&](SqlSession &s) {
                    for (int i = 0; i < pairs; ++i) {
                        together.arrive_and_wait();
                        confirmErrors[i] = confirmOn(s, notes.at(i));
                        together.arrive_and_wait();
                    }
                });
            })};
        }
        QStringList unexpected;
        for (int i = 0; i < pairs; ++i) {
            const QString &edit = editErrors[i];
            const QString &confirm = confirmErrors[i];
            const QString note = notes.at(i);
            bool serial = false;
            if (save) {
                // Confirmed first: the save is refused. Saved first: the saved note is confirmed.
                serial = confirm.isEmpty() && fx.state(note) == QLatin1String("1") &&
                         ((edit == NoteConfirmedEditText && lineQuantity(note) == 10.0) ||
                          (edit.isEmpty() && lineQuantity(note) == 12.0));
            } else {
                const bool gone =
                    fx.count(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note}) == 0;
                serial =
                    (edit == NoteConfirmedDeleteText && confirm.isEmpty() && fx.state(note) == QLatin1String("1")) ||
                    (edit.isEmpty() && confirm == NoteMissingText && gone);
            }
            if (!serial)
                unexpected << QStringLiteral("%1: [%2] [%3]").arg(i).arg(edit, confirm);
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QStringLiteral("; "))));
    }

    // A deadlock or serialisation failure the database still reports reaches the user in
    // the system's words; other refusals keep the server's own message.
    void contentionInTheSystemsWords_data()
    {
        QTest::addColumn<QString>("sqlState");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<QString>("shown");
        QTest::newRow("deadlock") << "40P01" << true << ContentionText;
        QTest::newRow("deadlock, single statement") << "40P01" << false << ContentionText;
        QTest::newRow("serialisation failure") << "40001" << true << ContentionText;
        QTest::newRow("other refusal") << "P0001" << true << "refused here";
    }
    void contentionInTheSystemsWords()
    {
        QFETCH(QString, sqlState);
        QFETCH(bool, inTransaction);
        QFETCH(QString, shown);
        if (inTransaction)
            His().StartTransaction();
        QString message;
        try {
            // The code is this test's own constant.
            His().exec(QStringLiteral("DO $$BEGIN RAISE EXCEPTION USING ERRCODE = '%1', MESSAGE = 'refused here';"
                                      " END$$")
                           .arg(sqlState));
        } catch (const DbError &e) {
            message = e.message();
        }
        His().exec(QStringLiteral("RollBack"));
        QCOMPARE(message, shown);
    }
};

QTEST_MAIN(TestReceiptLocks)
#include "tst_receiptlocks.moc"
