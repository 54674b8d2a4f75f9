#pragma once
// What the receipt confirmation, audit and reversal tests share: the demo hospital
// logged in as the store keeper, receipt notes entered as the entry screen saves
// them, system parameters, a second workstation, and the check that the stock of
// every batch and drug still equals the ledger.
#include "../printing/pdfcapture.h"
#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "lockwait.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

struct ReceiptLine {
    int drug;
    double quantity;
};

class ReceiptFixture
{
public:
    TestDb *db = nullptr;
    ScriptedPrompter *prompter = nullptr;
    PdfCapture *printed = nullptr;

    void setUp()
    {
        db = new TestDb(true);
        db->connectMain();
        prompter = new ScriptedPrompter;
        printed = new PdfCapture;
        SystemCode = QStringLiteral("3");
        SessionEmployeeId = 1002;
        SessionDeptId = 24;
        StoreDeptId = 24;
        DeptHospitalId = QStringLiteral("770001");
        SessionLogSerialCopy = 4711;
        ResetSystemParamsForTest();
        UserYK_SFDYRKD = QStringLiteral("N");
        CustomPrintFlags.clear();
        SupplierDisplayFlags.clear();
        reloadParams();
    }

    // Fails the test when a batch or a drug's store stock differs from its ledger rows.
    void tearDown()
    {
        RunSQL(QStringLiteral("RollBack"));
        const QString diff = db->stockLedgerDifferences();
        delete ParamCache;
        ParamCache = nullptr;
        ResetSystemParamsForTest();
        delete printed;
        delete prompter;
        delete db;
        db = nullptr;
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("stock differs from the ledger: ") + diff));
    }

    QVariant value(const QString &sql, const QVariantList &params = {}) { return db->adminValue(sql, params); }
    int count(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toInt(); }
    double number(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toDouble(); }
    QString text(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toString(); }

    // A parameter of this system for every hospital, as the database and the session copies see it.
    void setParam(const QString &name, const QString &v)
    {
        db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00 = ?"), {name});
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00) VALUES (?, ?, '0', '999')"),
                  {name, v});
        reloadParams();
    }
    void reloadParams()
    {
        delete ParamCache;
        ParamCache = new Tparameter(SystemCode);
        LoadSystemParams();
        UserYK_SFDYRKD = QStringLiteral("N");
    }

    // An entered note saved and committed as the entry screen saves it: the drug's stock
    // unit, factor and prices, purchase amount = price x quantity.
    QString enterReceipt(int supplier, const QList<ReceiptLine> &lines, const QString &type = QStringLiteral("01"),
                         const QString &remark = QString())
    {
        const QString no = frmDB->SF_YK_GETLSH(QStringLiteral("YKRKDH"));
        ExecSql(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                               " LBBH00, BZ0000) VALUES (?, 24, 1002, 1003, ?, ?, '01', 0, '0', ?)"),
                {no, supplier, type, remark});
        for (const ReceiptLine &l : lines)
            ExecSql(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                   " FPGJDJ, YGJDJ0, KL0000, GJJE00, LSDJ00, PFDJ00, SCPH00, YPSXRQ, CXBZ00)"
                                   " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?, GJJ000, GJJ000, 1,"
                                   " round(GJJ000 * ?, 2), LSJ000, PFJ000, 'T1', '20291231', 'Z'"
                                   " FROM BM_YD0000 WHERE YPNM00 = ?"),
                    {no, l.quantity, l.quantity, l.drug});
        ExecSql(QStringLiteral("Commit"));
        return no;
    }

    // The entered note of the demo hospital (supplier 10102: drugs 3, 14 and 16).
    QString demoEnteredNote()
    {
        return text(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '0' AND RKLXBH <> '06'"));
    }
    QString demoConfirmedNote() { return text(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00 = '1'")); }

    double storeStock(int drug)
    {
        return number(QStringLiteral("SELECT COALESCE(sum(KCSL00), 0) FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = ?"),
                      {drug});
    }
    int ledgerRows(const QString &document)
    {
        return count(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0 WHERE DJH000 = ?"), {document});
    }
    QString state(const QString &note)
    {
        return text(QStringLiteral("SELECT RKZT00 FROM YK_YPRKD0 WHERE RKDH00 = ?"), {note});
    }

    // Another workstation: runs its work on a connection of its own in a thread of its
    // own, holds its transaction open until the main thread has started waiting on
    // it, then commits. Returns once that workstation has done its first step.
    std::thread otherWorkstation(const std::function<void(SqlSession &)> &work, std::atomic<int> &stage, QString &error)
    {
        const QString server = db->serverName();
        std::thread t([&stage, &error, work, server] {
            {
                QSqlDatabase c =
                    OpenConnection(QStringLiteral("ws_other"), server, TestDb::mainRole(), TestDb::mainPassword());
                SqlSession s(QStringLiteral("ws_other"));
                try {
                    s.StartTransaction();
                    work(s);
                    stage = 1;
                    // Until the main thread's statement queues behind this transaction (it did within
                    // 700 ms when that was a fixed pause).
                    WaitUntilAnotherSessionQueues(s, 700);
                    s.exec(QStringLiteral("Commit"));
                } catch (const std::exception &e) {
                    error = QString::fromUtf8(e.what());
                    stage = 1;
                }
                c.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("ws_other"));
            stage = 2;
        });
        while (stage.load() == 0)
            QTest::qWait(10);
        return t;
    }
};
