// Reading employee cards through the card reader, and the file links to the insurance
// interface and the display program.
#include "foundation/cardread.h"
#include "foundation/identitycheck.h"
#include "foundation/insurancelink.h"
#include "foundation/logini.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "platform/cardreader.h"
#include "platform/gbk.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A reader holding one card, or none; counts the card types it was asked for.
class FakeReader : public CardReader
{
public:
    // Type of the card on the reader; empty means no card is there.
    QString type;
    QString number;
    QString inner;
    QStringList asked;
    // Notes the type before any check, so refused attempts are counted too. Without a card it
    // returns CardNotRead, with a card of another type CardTypeNotRead; n and i are filled only on
    // success.
    int ReadCard(const QString &, int, const QString &, const QString &cardType, QString &n, QString &i) override
    {
        asked << cardType;
        if (type.isEmpty())
            return CardNotRead;
        if (type != cardType)
            return CardTypeNotRead;
        n = number;
        i = inner;
        return CardReadOk;
    }
    // Builds a predictable text from the code alone, so that code 24 reads 代码24 in the expected
    // messages.
    QString ErrorString(int code, const QString &, const QString &) override
    {
        return QStringLiteral("代码%1").arg(code);
    }
};

// Replaces the whole file. A failed QVERIFY leaves only this helper, so the calling test runs on
// although it is already marked as failed.
void writeText(const QString &path, const QString &text)
{
    // The local QFile closes on return, so the text is complete on disk before the code under test
    // reads it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The interface programs write GBK.
    f.write(gbk::encode(text));
}

} // namespace

// The login settings are globals that the code under test reads, so init() and employeeCardSetup()
// assign them before a read. A test then puts a card on the fake reader, calls the code and
// compares its result with the texts the prompter recorded.
class TestCardRead : public QObject
{
    Q_OBJECT

    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    // Not owned: it points into the reader handed to InstallCardReader and is valid until
    // cleanup() replaces that reader.
    FakeReader *card = nullptr;

    // Configures one reader on port 1. The first entry of types also becomes the employee card
    // type, and second is tried after it. PrepareCardReaders comes last because it works from
    // these settings and from the card types init() stored.
    void employeeCardSetup(const QString &types = QStringLiteral("SLE4442"), const QString &second = {})
    {
        LoginIniCOM = QStringLiteral("1;");
        LoginIniICKJ = QStringLiteral("MW-RD-KW;");
        LoginIniBRKL = types + QLatin1Char(';');
        LoginIniYGKL = types.section(QLatin1Char(','), 0, 0);
        LoginIniYGKL2 = second;
        PrepareCardReaders();
    }
    // Keeps only the result and the employee number; the other outputs of ReadCardLogin are
    // dropped.
    bool readEmployee(int &employee)
    {
        QString number, kmh, patient;
        return ReadCardLogin(QStringLiteral("0"), number, employee, kmh, patient);
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        ParamCache = new Tparameter(QStringLiteral("3"));
        HospitalId = QStringLiteral("770001");
        LoginIniCWXSFS = QStringLiteral("0");
        LoginIniICKCOMIN = QStringLiteral("0");
        LoginIniAUTOC = QStringLiteral("0");
        LoginIniAUTOO = QStringLiteral("0");
        LoginIniYBJKEXE = QStringLiteral("no-such-insurance-link.exe");
        LoginIniTLJKEXE = QStringLiteral("no-such-insurance-link.exe");
        // The card types are replaced by a known set because the tests compare whole type lists.
        db->admin(QStringLiteral("DELETE FROM IC_KLDM00"));
        db->admin(QStringLiteral("INSERT INTO IC_KLDM00 (KLDH00, KLLB00, KHQZBH, SYBZ00) VALUES"
                                 " ('SLE4442', '0', '', '1'), ('M1', '0', '', '2'), ('YB-CPUK', '1', 'YB', '3')"));
        // Digits 2 to 7 of a number hold the hospital: 1770001000001 carries 770001, which matches
        // HospitalId, while the third card carries 880001. The second card differs in its state,
        // '2', and is the suspended one.
        db->admin(QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, YGBH00, ZT0000) VALUES"
                                 " ('1770001000001', '1770001900001', 1002, '1'),"
                                 " ('1770001000002', '1770001900002', 1003, '2'),"
                                 " ('1880001000003', '1880001900003', 1003, '1')"));
        auto reader = std::make_unique<FakeReader>();
        // The raw pointer is taken before the move; the object itself stays where it is, so tests
        // can still change the card.
        card = reader.get();
        InstallCardReader(std::move(reader));
    }
    void cleanup()
    {
        InstallCardReader(nullptr);
        card = nullptr;
        delete ParamCache;
        // Reset so that the global does not keep pointing at a deleted object.
        ParamCache = nullptr;
        delete prompter;
        delete db;
    }

    void employeeCards_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("employee");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << "1770001000001"
                               << "1770001900001" << true << 1002 << "";
        // The card is refused, yet its employee number 1003 is still handed back.
        QTest::newRow("suspended") << "1770001000002"
                                   << "1770001900002" << false << 1003 << "此卡为暂停使用卡";
        QTest::newRow("not issued") << "1770001000009"
                                    << "1770001900009" << false << 0 << "在数据库中不存在此IC卡,请入库登记！";
        // The first 代码24 is the fake reader's own text; the reader name, the card type and the
        // code are appended to it.
        QTest::newRow("blank F") << "FFFFFFFFFFFFFFF"
                                 << "FFFFFFFFFFFFFFF" << false << 0 << "代码24:MW-RD-KW:SLE4442:24";
        QTest::newRow("blank 0") << "000000000000000"
                                 << "000000000000000" << false << 0 << "代码24:MW-RD-KW:SLE4442:24";
        // This card is stored with state '1', so only its hospital digits lead to the refusal.
        QTest::newRow("other hospital") << "1880001000003"
                                        << "1880001900003" << false << 0 << "该卡不是本院合法使用卡片！";
        // The number carries hospital 770001 but the inner number 660001, so the two cannot belong
        // to one card; the message shows both.
        QTest::newRow("numbers of two cards")
            << "1770001000001"
            << "1660001900001" << false << 0 << "该卡不是合法卡片！:1770001000001:1660001900001";
        QTest::newRow("bad characters") << "17700010000a1"
                                        << "1770001900001" << false << 0 << "读卡号失败，该卡不是合法卡片！:11";
    }
    void employeeCards()
    {
        QFETCH(QString, number);
        QFETCH(QString, inner);
        QFETCH(bool, read);
        QFETCH(int, employee);
        QFETCH(QString, message);
        employeeCardSetup();
        card->type = QStringLiteral("SLE4442");
        card->number = number;
        card->inner = inner;
        int got = 0;
        QCOMPARE(readEmployee(got), read);
        // For a refused card with an expected employee of 0 the output is not compared. The
        // suspended card is compared although the read returns false.
        if (read || employee)
            QCOMPARE(got, employee);
        // The whole list is compared, so a valid card must bring up no message and a refused one
        // exactly one.
        QCOMPARE(prompter->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    }

    // The card refused as "other hospital" in employeeCards is accepted once its hospital, 880001,
    // is listed in IC_YYID00.
    void acceptedHospitalOfAnotherCard()
    {
        db->admin(QStringLiteral("INSERT INTO IC_YYID00 (YYID00) VALUES ('880001')"));
        employeeCardSetup();
        card->type = QStringLiteral("SLE4442");
        card->number = QStringLiteral("1880001000003");
        card->inner = QStringLiteral("1880001900003");
        int got = 0;
        QVERIFY(readEmployee(got));
        QCOMPARE(got, 1003);
    }

    void identityConfirmedByCard_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("own department") << "24" << true;
        QTest::newRow("other department") << "31" << false;
    }
    // The same valid card of employee 1002 is shown for both departments, so the department alone
    // decides the outcome.
    void identityConfirmedByCard()
    {
        QFETCH(QString, dept);
        QFETCH(bool, confirmed);
        LoginIniLoginType = QStringLiteral("IC");
        employeeCardSetup();
        card->type = QStringLiteral("SLE4442");
        card->number = QStringLiteral("1770001000001");
        card->inner = QStringLiteral("1770001900001");
        int employee = 0;
        QString name;
        QCOMPARE(CheckUserIdentity(QStringLiteral("确认"), QStringLiteral("确认人"), dept, employee, name), confirmed);
        // The employee number is set even when the department is refused; the name is filled only
        // on confirmation.
        QCOMPARE(employee, 1002);
        QCOMPARE(name, confirmed ? QStringLiteral("王库管") : QString());
        QCOMPARE(prompter->texts(), confirmed ? QStringList{} : QStringList{QStringLiteral("对不起，您的权限不够!")});
        LoginIniLoginType = QStringLiteral("0");
    }

    void noReaderConfigured()
    {
        // Cleared explicitly because the setting is a global and may still hold "1;" from an
        // earlier test.
        LoginIniCOM = QString();
        ParsePortList(LoginIniCOM);
        int got = 0;
        QVERIFY(!readEmployee(got));
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("login.ini中卡参数设置错误！")});
        // The setup error must be told before a card is asked for.
        QVERIFY(card->asked.isEmpty());
    }

    // The reader's own list names just M1. SLE4442 comes from the second employee type, so it must
    // be tried on that reader after M1 fails, in this order.
    void secondEmployeeTypeIsTriedOnTheSameReader()
    {
        employeeCardSetup(QStringLiteral("M1"), QStringLiteral("SLE4442"));
        card->type = QStringLiteral("SLE4442");
        card->number = QStringLiteral("1770001000001");
        card->inner = QStringLiteral("1770001900001");
        int got = 0;
        QVERIFY(readEmployee(got));
        QCOMPARE(card->asked, (QStringList{QStringLiteral("M1"), QStringLiteral("SLE4442")}));
    }

    void cardTypeListsFromLoginIni()
    {
        ParsePortList(QStringLiteral("2;x;"));
        QCOMPARE(CardSetup().ReaderCount, 2);
        // The second port, "x", is not a number and becomes 1.
        QCOMPARE(CardSetup().ReaderPorts[1], 1);
        // YY-ALL expands to SLE4442 and M1 but leaves out YB-CPUK, which is stored with KLLB00
        // '1'. The unknown NOSUCH is dropped from the second list, and each list ends with END.
        ParseCardTypeLists(QStringLiteral("YY-ALL;SLE4442,NOSUCH;"));
        QCOMPARE(CardSetup().ReaderCardTypes[0],
                 (QStringList{QStringLiteral("SLE4442"), QStringLiteral("M1"), QStringLiteral("END")}));
        QCOMPARE(CardSetup().ReaderCardTypes[1], (QStringList{QStringLiteral("SLE4442"), QStringLiteral("END")}));
        ParseCardTypeLists(QStringLiteral("NOSUCH;;"));
        // Just one message for both calls: NOSUCH beside a known type was dropped silently, and
        // only the list without a known type is reported.
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("该ICKL卡类型在数据库中不存在")});
    }

    void fileDeviceReadsTheCardOnTheReader()
    {
        QTemporaryDir dir;
        const QString device = dir.filePath(QStringLiteral("card.txt"));
        FileCardReader reader(device);
        QString n, i;
        // The file does not exist yet, which counts as no card. The same reader object finds the
        // card once the file is written, so it looks at the file on each read.
        QCOMPARE(reader.ReadCard(QStringLiteral("1"), 1, {}, QStringLiteral("SLE4442"), n, i), int(CardNotRead));
        writeText(device, QStringLiteral("type=SLE4442\nnumber=1770001000001\ninner=1770001900001\n"));
        QCOMPARE(reader.ReadCard(QStringLiteral("1"), 1, {}, QStringLiteral("M1"), n, i), int(CardTypeNotRead));
        QCOMPARE(reader.ReadCard(QStringLiteral("1"), 1, {}, QStringLiteral("SLE4442"), n, i), int(CardReadOk));
        QCOMPARE(n, QStringLiteral("1770001000001"));
        QCOMPARE(i, QStringLiteral("1770001900001"));
    }

    // --- links through files -------------------------------------------------------

    void identityNumbers_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // A 15-digit number becomes 18 characters: 19 goes in after the sixth digit and a check
        // character is appended. Here the weighted sum is 167, which leaves 2 modulo 11, and 2
        // stands for x.
        QTest::newRow("15 digits") << "110105491231002"
                                   << "11010519491231002x";
        // The weighted sum is 182, which leaves 6 modulo 11, and the check character for 6 is 6.
        QTest::newRow("check digit 1") << "130503670401001"
                                       << "130503196704010016";
        // Input that is not 15 characters long, or that contains a letter as in the next row,
        // gives an empty result.
        QTest::newRow("16 digits") << "1101054912310021"
                                   << "";
        QTest::newRow("letter") << "11010549123100X"
                                << "";
    }
    void identityNumbers()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(IdCardCheckDigit(in), out);
    }

    void insuranceCardNumber_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // Blanks around the key and the value are trimmed, so "cardno = A123456 " gives A123456.
        QTest::newRow("answered") << "[mzghsk]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno = A123456 \r\n"
                                  << true << "A123456"
                                  << "";
        QTest::newRow("no reply") << "[mzghsk]\r\nreply=FALSE\r\nsuccess=TRUE\r\n卡未插好\r\n"
                                  << false << ""
                                  << "医保读卡失败,卡未插好";
        // Both flags are TRUE, but the fourth line has no cardno, so it is shown as the failure
        // text.
        QTest::newRow("other key") << "[mzghsk]\r\nreply=TRUE\r\nsuccess=TRUE\r\nid=1\r\n"
                                   << false << ""
                                   << "医保读卡失败,id=1";
    }
    void insuranceCardNumber()
    {
        QFETCH(QString, reply);
        QFETCH(bool, ok);
        QFETCH(QString, number);
        QFETCH(QString, message);
        QTemporaryDir link;
        LoginIniYBJKDIRCopy = link.path();
        LoginIniTLJKDIR.clear();
        InsLink1Running = QStringLiteral("Y");
        InsLink2Running = QStringLiteral("N");
        QString request;
        // The read waits by calling this hook, so the test's replacement can play the interface
        // program during the wait. The former hook is kept to be put back.
        const auto saved = InsuranceLinkPause();
        // The interface program: takes the request and answers it.
        InsuranceLinkPause() = [&](int) {
            QFile r(link.filePath(QStringLiteral("Request.txt")));
            if (r.exists()) {
                QVERIFY(r.open(QIODevice::ReadOnly));
                request = QString::fromLatin1(r.readAll());
                r.close();
                // The request is taken away so that a later pause does not answer it a second
                // time.
                r.remove();
                writeText(link.filePath(QStringLiteral("reply.txt")), reply);
            }
        };
        QString got, second;
        const bool result = ReadInsuranceCard(QStringLiteral("2"), got, second);
        // Put back before the checks: a failed QCOMPARE returns at once and would leave a hook
        // that refers to this test's local variables.
        InsuranceLinkPause() = saved;
        QCOMPARE(request, QStringLiteral("[mzghsk]\r\nrequest=true\r\n"));
        QCOMPARE(result, ok);
        QCOMPARE(got, number);
        QCOMPARE(prompter->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    }

    void callBoard()
    {
        QTemporaryDir dir;
        SetProgramFolder(dir.path());
        HospitalShortName = QStringLiteral("澄岭医院");
        SessionUserCodeUpper = QStringLiteral("KG01");
        LoginIniCallBoard = QStringLiteral("N");
        QVERIFY(!SendCallBoard(QStringLiteral("0"), {}));
        // When switched off, the call must return false and also leave the folder empty.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        LoginIniCallBoard = QStringLiteral("Y");
        writeText(dir.filePath(QStringLiteral("CallBoard.ini")), QStringLiteral("[MAIN]\r\ncomport=3\r\n"));
        QVERIFY(SendCallBoard(QStringLiteral("0"), {}));
        QFile board(dir.filePath(QStringLiteral("CallBoard.ini")));
        QVERIFY(board.open(QIODevice::ReadOnly));
        // Carriage returns are removed before the split, so index 3, the fourth line, compares
        // without a trailing one.
        QCOMPARE(QString::fromUtf8(board.readAll().replace("\r", "")).split(QLatin1Char('\n'))[3],
                 QStringLiteral("UserNo=KG01"));
        // The display program has not answered the last request yet: nothing new is written.
        QVERIFY(!SendCallBoard(QStringLiteral("1"), QStringLiteral("x")));
        // The reply file marks the last request as answered. The next send goes through and
        // removes the reply, so each answer releases one request.
        writeText(dir.filePath(QStringLiteral("CallBoardReply.ini")), QStringLiteral("[Reply]\r\n"));
        QVERIFY(SendCallBoard(QStringLiteral("1"), QStringLiteral("x")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("CallBoardReply.ini"))));
    }
};

QTEST_MAIN(TestCardRead)
#include "tst_cardread.moc"
