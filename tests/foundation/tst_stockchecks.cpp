// Stock checks before stock leaves a store or a pharmacy, the operation log of
// dispensing windows, and the identity check of the person taking a step.
#include "foundation/credentials.h"
#include "foundation/db.h"
#include "foundation/identitycheck.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/stockchecks.h"
#include "foundation/syslogin.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

// Runs the stock checks, the operation log and the identity dialog against a database that init()
// builds afresh for each test and each data row, so no case sees rows left by another. The tests
// share the database, the prompter that records messages, and several program-wide globals, which
// init() sets before the checked functions are called. Stock and identity cases are tables: a
// _data slot fills the rows and the slot of the same name runs once per row. The identity test
// also puts a function in place of the dialog's modal loop, which types and clicks as a person
// would.
class TestStockChecks : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Collects the messages the checked code would show. Tests read it afterwards to prove that
    // the right message came up, or none at all.
    ScriptedPrompter *prompter = nullptr;

private Q_SLOTS:
    // QtTest calls this before each test function and again before each data row, so the inserts
    // below never meet their own earlier rows.
    void init()
    {
        db = new TestDb(true);
        prompter = new ScriptedPrompter;
        db->connectMain();
        // Same code as the XTDM00='3' row whose login mode identity() changes. The two have to
        // stay equal for the loginMode column to have an effect.
        SystemCode = QStringLiteral("3");
        TerminateRequested = false;
        // Drug 9001: 20 base units in a stock unit. Store 24 holds 10 stock units, pharmacy 31 100 base
        // units.
        db->admin(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, K2J000) VALUES (9001, 20), (9002, 20), (9003, NULL)"));
        // KCSL00 counts stock units while both SJKCSL columns below count base units: 10 here is
        // 200 base units, and 100 there is 5 stock units. Drug 9002 gets no stock anywhere, which
        // the "no stock row" cases rely on.
        db->admin(QStringLiteral("INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, KCSL00) VALUES (24, 9001, 10)"));
        db->admin(QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) VALUES (31, 9001, 100)"));
        // The batch holds 40 of the pharmacy's 100 base units, so a request for 41 fits the
        // pharmacy's total and can fail only on the batch.
        db->admin(QStringLiteral("INSERT INTO YF_PCKCMX (KCLSH0, YFBMBH, YPNM00, SCPH00, LSDJ00, GJDJ00, SJKCSL)"
                                 " VALUES ('1', 31, 9001, 'B1', 12.34, 10.00, 40)"));
        // The employee number goes into the hash along with the password, so each person needs a
        // hash of their own although all three have the password 1234.
        for (int no : {1001, 1002, 1003})
            db->admin(QStringLiteral("UPDATE BM_YGBM00 SET YHKL00=? WHERE YGBH00=?"),
                      {HashPasswordText(no, QStringLiteral("1234")), no});
    }
    void cleanup()
    {
        // The runner set by identity() captures that function's locals by reference. It has to go
        // before another test opens a dialog, or it would write to variables that no longer exist.
        SetModalRunner({});
        // A global outlives the test, so the value set by an identity row is put back here.
        ParamYK_SFYZQXSZFS = QStringLiteral("0");
        delete prompter;
        delete db;
        db = nullptr;
    }

    // The conversion is the number of base units in one unit of the quantity. Quantity times
    // conversion is weighed against the 200 base units in store 24, and taking exactly all of it
    // is allowed.
    void storeStock_data()
    {
        QTest::addColumn<QString>("drug");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<bool>("enough");
        QTest::newRow("all of it in base units") << "9001"
                                                 << "200"
                                                 << "1" << true;
        QTest::newRow("one base unit more") << "9001"
                                            << "201"
                                            << "1" << false;
        QTest::newRow("all of it in stock units") << "9001"
                                                  << "10"
                                                  << "20" << true;
        // 10.05 times 20 is 201 base units, one more than the store holds, so a fraction of a
        // stock unit is not rounded away.
        QTest::newRow("a little more in stock units") << "9001"
                                                      << "10.05"
                                                      << "20" << false;
        // A store with no row for the drug counts as having enough. The pharmacy check answers the
        // opposite for the same drug.
        QTest::newRow("no stock row") << "9002"
                                      << "5"
                                      << "1" << true;
    }
    void storeStock()
    {
        QFETCH(QString, drug);
        QFETCH(QString, quantity);
        QFETCH(QString, conversion);
        QFETCH(bool, enough);
        QCOMPARE(IsStoreStockEnough(drug, quantity, conversion, QStringLiteral("24")), enough);
    }

    // Unreadable input must end in an exception, not in true or false, so a caller cannot mistake
    // it for an answer about the stock.
    void notANumberPassesToTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(std::exception, IsStoreStockEnough(QStringLiteral("9001"), QStringLiteral("x"),
                                                                    QStringLiteral("1"), QStringLiteral("24")));
        // The drug code has to be a number as a whole. A text that merely begins with a valid code
        // is refused too.
        QVERIFY_THROWS_EXCEPTION(std::exception, IsStoreStockEnough(QStringLiteral("9001 OR 1=1"), QStringLiteral("1"),
                                                                    QStringLiteral("1"), QStringLiteral("24")));
    }

    // Quantities and prices come as texts: one that C would read as a number is refused.
    void numberTextsMustBePlain_data()
    {
        // Read as a number, 1e1 would be 10 base units, well within the 200 in store, and the
        // check would answer true. A nan makes every ordering comparison false, so a test for
        // "more than the stock" would not catch it.
        QTest::addColumn<QString>("text");
        QTest::newRow("nan") << "nan";
        QTest::newRow("infinity") << "inf";
        QTest::newRow("exponent") << "1e1";
    }
    void numberTextsMustBePlain()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, IsStoreStockEnough(QStringLiteral("9001"), text,
                                                                        QStringLiteral("1"), QStringLiteral("24")));
        // Here the text stands in the retail price, with plain numbers around it. init() puts no
        // batch in pharmacy 21, so the exception is expected without any matching stock.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 IsPharmacyBatchStockEnough(QStringLiteral("9001"), QStringLiteral("1"),
                                                            QStringLiteral("1"), QStringLiteral("B1"), text,
                                                            QStringLiteral("1"), QStringLiteral("21")));
    }

    // Requests are weighed against 100 base units in pharmacy 31. Unlike the store cases, a very
    // small shortage is let through; the rows place the limit somewhere between 0.01 and 2 base
    // units.
    void pharmacyStock_data()
    {
        QTest::addColumn<QString>("drug");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<bool>("enough");
        QTest::newRow("all of it") << "9001"
                                   << "100"
                                   << "1" << true;
        QTest::newRow("in stock units") << "9001"
                                        << "5"
                                        << "20" << true;
        // 100.01 is 0.01 base units over the stock; divided by 20 that is 0.0005 stock units,
        // which is tolerated.
        QTest::newRow("shortage of 0.0005 stock units") << "9001"
                                                        << "100.01"
                                                        << "1" << true;
        // 5.1 times 20 is 102 base units against 100 held, which is past the tolerance.
        QTest::newRow("shortage of 0.005 stock units") << "9001"
                                                       << "5.1"
                                                       << "20" << false;
        // No row means no stock here, so even one unit is refused.
        QTest::newRow("no stock row") << "9002"
                                      << "1"
                                      << "1" << false;
    }
    void pharmacyStock()
    {
        QFETCH(QString, drug);
        QFETCH(QString, quantity);
        QFETCH(QString, conversion);
        QFETCH(bool, enough);
        QCOMPARE(IsPharmacyStockEnough(drug, quantity, conversion, QStringLiteral("31")), enough);
    }

    // Enough means that one batch agrees in number, retail price and purchase price and also holds
    // the quantity. Each refused row departs from the first in what it tests, and the price and
    // batch rows ask for a single unit so that quantity cannot be the cause.
    void batchStock_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("retail");
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<bool>("enough");
        // Prices per base unit (the unit of the quantity); per stock unit they are 12.34 and 10.00.
        QTest::newRow("batch and prices match") << "B1"
                                                << "40"
                                                << "0.617"
                                                << "0.5" << true;
        QTest::newRow("more than the batch holds") << "B1"
                                                   << "41"
                                                   << "0.617"
                                                   << "0.5" << false;
        // 0.62 times 20 is 12.40, not the batch's 12.34. The matching price is 0.617, since 0.617
        // times 20 is 12.34.
        QTest::newRow("other retail price") << "B1"
                                            << "1"
                                            << "0.62"
                                            << "0.5" << false;
        // 0.51 times 20 is 10.20 against a stored 10.00, while the retail price still matches.
        QTest::newRow("other purchase price") << "B1"
                                              << "1"
                                              << "0.617"
                                              << "0.51" << false;
        QTest::newRow("other batch") << "B2"
                                     << "1"
                                     << "0.617"
                                     << "0.5" << false;
    }
    void batchStock()
    {
        QFETCH(QString, batch);
        QFETCH(QString, quantity);
        QFETCH(QString, retail);
        QFETCH(QString, purchase);
        QFETCH(bool, enough);
        // The conversion is fixed at 1, so quantities and prices in the table are both per base
        // unit.
        QCOMPARE(IsPharmacyBatchStockEnough(QStringLiteral("9001"), quantity, QStringLiteral("1"), batch, retail,
                                            purchase, QStringLiteral("31")),
                 enough);
    }

    // The employee and the workstation address are not arguments of the log call. They come from
    // the session globals, which therefore have to be set first.
    void operationLogRow()
    {
        SessionEmployeeId = 1002;
        SessionEmployeeName = QStringLiteral("王库管");
        WorkstationIp = QStringLiteral("10.0.0.5");
        WriteOperationLog(QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("0"));
        // One text covers five columns. concat_ws drops a NULL together with its separator, so a
        // column left unset shows as a missing part and fails the comparison.
        QCOMPARE(
            db->adminValue(
                  QStringLiteral("SELECT concat_ws('|', CZTABLE, CZLX00, CZRYBM, DATAID, CZNR00) FROM XT_XTCZRZ"))
                .toString(),
            QStringLiteral("BM_CKBM00|1|1002|3|XTDM:3 操作员:王库管 操作员机器ip:10.0.0.5 操作内容：窗口3状态2->0"));
    }

    // A log entry that cannot be written must not disturb the step being logged: no exception
    // reaches the caller, no row is left and no message is shown.
    void failingOperationLogIsSilent()
    {
        WriteOperationLog(QStringLiteral("not a window"), QString(), QStringLiteral("2"));
        QCOMPARE(db->adminValue(QStringLiteral("SELECT count(*) FROM XT_XTCZRZ")).toInt(), 0);
        QVERIFY(prompter->records.isEmpty());
    }

    // rightsByView and loginMode are settings, dept to confirm are what the caller and the person
    // supply, and the last two are the outcome. Employee 0 means refused or cancelled, an empty
    // message means that nothing is shown, and department 0 accepts a person of any department.
    void identity_data()
    {
        QTest::addColumn<QString>("rightsByView");
        QTest::addColumn<QString>("loginMode");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("employee");
        QTest::addColumn<QString>("message");
        const QString refused = QStringLiteral("对不起，您的权限不够!");
        QTest::newRow("any department") << "0"
                                        << "0"
                                        << "0"
                                        << "kg01"
                                        << "1234" << true << 1002 << QString();
        QTest::newRow("login name in any case") << "0"
                                                << "0"
                                                << "0"
                                                << "KG01"
                                                << "1234" << true << 1002 << QString();
        QTest::newRow("own department") << "0"
                                        << "0"
                                        << "24"
                                        << "kg01"
                                        << "1234" << true << 1002 << QString();
        QTest::newRow("other department") << "0"
                                          << "0"
                                          << "31"
                                          << "kg01"
                                          << "1234" << true << 0 << refused;
        QTest::newRow("wrong password") << "0"
                                        << "0"
                                        << "0"
                                        << "kg01"
                                        << "12345" << true << 0 << QStringLiteral("密码不对!");
        // An unknown login name gets the message about rights, not the one about the password.
        QTest::newRow("unknown person") << "0"
                                        << "0"
                                        << "0"
                                        << "nobody"
                                        << "1234" << true << 0 << refused;
        QTest::newRow("right in the view") << "1"
                                           << "0"
                                           << "24"
                                           << "kg01"
                                           << "1234" << true << 1002 << QString();
        QTest::newRow("no right in the view") << "1"
                                              << "0"
                                              << "31"
                                              << "kg01"
                                              << "1234" << true << 0 << refused;
        // With rights taken from the view, the person's own department no longer decides: admin
        // passes for department 31, where kg01 was refused in the row before.
        QTest::newRow("right beyond own department") << "1"
                                                     << "0"
                                                     << "31"
                                                     << "admin"
                                                     << "1234" << true << 1001 << QString();
        QTest::newRow("card-only mode, typed name, right password") << "0"
                                                                    << "2"
                                                                    << "0"
                                                                    << "kg01"
                                                                    << "1234" << true << 1002 << QString();
        // The x typed here equals the ICKMM0 value of the card that identity() inserts for this
        // employee, yet it is refused: a typed name is checked against the account's password.
        QTest::newRow("card-only mode, typed name, wrong password") << "0"
                                                                    << "2"
                                                                    << "0"
                                                                    << "kg01"
                                                                    << "x" << true << 0 << QStringLiteral("密码不对!");
        // Name and password are both right, so only the cancel click explains the result, and
        // cancelling brings up no message.
        QTest::newRow("cancelled") << "0"
                                   << "0"
                                   << "0"
                                   << "kg01"
                                   << "1234" << false << 0 << QString();
    }
    void identity()
    {
        QFETCH(QString, rightsByView);
        QFETCH(QString, loginMode);
        QFETCH(QString, dept);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, confirm);
        QFETCH(int, employee);
        QFETCH(QString, message);
        ParamYK_SFYZQXSZFS = rightsByView;
        db->admin(QStringLiteral("UPDATE XT_YYXT00 SET DLFS00=? WHERE XTDM00='3'"), {loginMode});
        // Employee 1002 has a card in every row, so the card-only rows test a typed name for
        // somebody who does own one.
        db->admin(
            QStringLiteral("INSERT INTO IC_YHXX00 (ICKH00, YGBH00, ICKMM0, ZT0000) VALUES ('C1002', 1002, 'x', '1')"));
        QString caption, label;
        // Called with the dialog in place of its modal loop. Caption and label are copied out
        // here, while the dialog is certain to exist, and compared after the check returns.
        SetModalRunner([&](QDialog *d) {
            auto *f = qobject_cast<TfrmYF_UserCheck *>(d);
            caption = f->windowTitle();
            label = f->LbUser->text();
            f->EdtUser->setText(user);
            f->EdtPasswd->setText(password);
            if (confirm)
                f->BtnConfirmClick();
            else
                f->BtnCancelClick();
            return f->result();
        });
        int no = 0;
        QString name;
        QCOMPARE(CheckUserIdentity(QStringLiteral("身份验证"), QStringLiteral("领药人"), dept, no, name),
                 employee != 0);
        QCOMPARE(caption, QStringLiteral("身份验证"));
        QCOMPARE(label, QStringLiteral("领药人"));
        QCOMPARE(no, employee);
        if (employee == 1002)
            QCOMPARE(name, QStringLiteral("王库管"));
        // The whole list is compared, so a second message fails the row just as a missing one
        // does.
        QCOMPARE(prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }
};

// The identity dialog is a widget and needs the full application object that this macro creates in
// a program built with Qt Widgets.
QTEST_MAIN(TestStockChecks)
#include "tst_stockchecks.moc"
