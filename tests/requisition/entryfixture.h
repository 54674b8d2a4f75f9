#pragma once
// The demo hospital logged in as the store keeper of the central store (24), with
// the helpers the requisition tests share: a parameter set in the database,
// departments, receivers and drugs handed over the way their look-ups do.
#include "foundation/db.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "lookupfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

class EntryFixture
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
        SessionBadgeNo = QStringLiteral("kg01");
        SessionDeptName = QStringLiteral("中心药库");
        HospitalId = QStringLiteral("770001");
        DeptHospitalId = QStringLiteral("770001");
        reloadParams();
        prompter = std::make_unique<ScriptedPrompter>();
    }

    // Stops and checks that the books still agree.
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

    // A parameter the screens read through the parameter cache.
    void setParam(const QString &name, const QString &value)
    {
        db->admin(QStringLiteral("DELETE FROM XT_XTCS00 WHERE NAME00=?"), {name});
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00,VALUE0,YYID00,SYXT00) VALUES (?,?,'0','999')"),
                  {name, value});
        reloadParams();
    }

    void reloadParams()
    {
        delete ParamCache;
        ParamCache = new Tparameter(SystemCode);
    }

    // The row of a look-up's view as the look-up hands it over: its fields in look-up order.
    static void choose(TInputEditBDE *edit, const QString &where, const QVariantList &params)
    {
        HandOverLookupRow(edit, where, params);
    }

    int count(const QString &table, const QString &where = QString()) const
    {
        return db
            ->adminValue(QStringLiteral("SELECT count(*) FROM ") + table +
                         (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }

    // An entered requisition of the demo from that pharmacy.
    QString demoRequisition(int pharmacy) const
    {
        return db
            ->adminValue(QStringLiteral("SELECT YPQLDH FROM YK_YPQLD0 WHERE CKQXBH=? AND QLZT00='0' LIMIT 1"),
                         {pharmacy})
            .toString();
    }
};
