#pragma once
// The demo hospital logged in at the central store (24), with a stock history of
// two drugs over two months posted the way the confirmations post it, and the
// check that the books still agree at the end.
#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QTest>
#include <memory>

class StockFixture
{
public:
    std::unique_ptr<TestDb> db;
    std::unique_ptr<ScriptedPrompter> prompter;

    void start()
    {
        db = std::make_unique<TestDb>(true);
        db->connectMain();
        ResetSystemParamsForTest();
        SystemCode = QStringLiteral("3");
        StoreDeptId = 24;
        SessionEmployeeId = 1002;
        SessionDeptName = QStringLiteral("西药库");
        HospitalId = QStringLiteral("770001");
        DeptHospitalId = QStringLiteral("770001");
        reloadParams();
        prompter = std::make_unique<ScriptedPrompter>();
    }

    void finish()
    {
        prompter.reset();
        if (db) {
            const QString diff = db->stockLedgerDifferences();
            db.reset();
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("stock differs from the ledger: ") + diff));
        }
        delete ParamCache;
        ParamCache = nullptr;
    }

    void reloadParams()
    {
        delete ParamCache;
        ParamCache = new Tparameter(SystemCode);
    }

    void setParam(const QString &name, const QString &value)
    {
        db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00=?"), {name});
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00,VALUE0,YYID00,SYXT00) VALUES (?,?,'0','999')"),
                  {name, value});
        reloadParams();
    }

    // A receipt of boxes (stock units) of each drug, confirmed at the given date and time.
    void receive(const QString &no, const QString &date, const QString &time, const QList<QPair<int, double>> &lines)
    {
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH,"
                                 " ZKJE00, LBBH00, JHRQ00, JHSJ00, YSRY00) VALUES (?, 24, 1002, 1003, 10101, '01',"
                                 " '01', 0, '0', ?, ?, 1002)"),
                  {no, date, time});
        for (const auto &l : lines)
            db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                     " FPGJDJ, KL0000, GJJE00, LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ, JHRQ00)"
                                     " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?, GJJ000, 1,"
                                     " round(GJJ000 * ?, 2), LSJ000, PFJ000, 0, ?, '20291231', ?"
                                     " FROM BM_YD0000 WHERE YPNM00 = ?"),
                      {no, l.second, l.second, no, date, l.first});
        db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', QRRQ00 = ?, QRSJ00 = ?, QRRBH0 = 1002"
                                 " WHERE RKDH00 = ?"),
                  {date, time, no});
    }

    // An issue to the outpatient pharmacy of boxes from the drug's batch of a receipt,
    // posted at the given date and time.
    void issue(const QString &no, const QString &date, const QString &time, const QString &receipt,
               const QList<QPair<int, double>> &lines)
    {
        db->admin(
            QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00,"
                           " QLZT00, QRRQ00, QRSJ00, QRRBH0) VALUES (?, 24, 31, 1002, '05', ?, ?, '1', ?, ?, 1002)"),
            {no, date, time, date, time});
        for (const auto &l : lines)
            db->admin(QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00,"
                                     " ZHL000, CKSL00, GJDJ00, PFDJ00, LSDJ00, CXBZ00)"
                                     " SELECT ?, NULL, m.YPRKPC, m.YPNM00, m.YPMC00, m.YPGG00, m.RKDW00, m.ZHL000, ?,"
                                     " m.GJDJ00, m.PFDJ00, m.LSDJ00, 'Z' FROM YK_YPRKMX m"
                                     " WHERE m.RKDH00 = ? AND m.YPNM00 = ?"),
                      {no, l.second, receipt, l.first});
    }

    // Drugs 2 and 4 (which the demo does not stock): received in January and February 2025, issued between.
    void history()
    {
        receive(QStringLiteral("HR2501"), QStringLiteral("20250110"), QStringLiteral("10:00:00"), {{2, 100}, {4, 100}});
        issue(QStringLiteral("HC2501"), QStringLiteral("20250120"), QStringLiteral("09:00:00"),
              QStringLiteral("HR2501"), {{2, 30}, {4, 10}});
        receive(QStringLiteral("HR2502"), QStringLiteral("20250205"), QStringLiteral("11:00:00"), {{2, 40}});
        issue(QStringLiteral("HC2502"), QStringLiteral("20250215"), QStringLiteral("15:30:00"),
              QStringLiteral("HR2502"), {{2, 25}});
        issue(QStringLiteral("HC2503"), QStringLiteral("20250215"), QStringLiteral("15:30:00"),
              QStringLiteral("HR2501"), {{2, 5}});
    }
};
