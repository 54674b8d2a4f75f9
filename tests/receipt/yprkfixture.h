#pragma once
// The receipt entry screen on the demo hospital, logged in as the store keeper of
// the central store, with the helpers its tests share: choosing a supplier or a
// drug the way the look-ups hand them over, typing into the grid, reading rows.
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/yk_yprk.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <memory>

class YprkFixture
{
public:
    std::unique_ptr<TestDb> db;
    std::unique_ptr<ScriptedPrompter> prompter;
    TfrmYK_YPRK *screen = nullptr;

    // A fresh database and session; parameters are set by the caller before show().
    void start()
    {
        db = std::make_unique<TestDb>(true);
        db->connectMain();
        ResetSystemParamsForTest();
        SystemCode = QStringLiteral("3");
        StoreDeptId = 24;
        SessionEmployeeId = 1002;
        SessionBadgeNo = QStringLiteral("kg01");
        HospitalId = QStringLiteral("770001");
        delete ParamCache;
        ParamCache = new Tparameter(SystemCode);
        prompter = std::make_unique<ScriptedPrompter>();
    }

    void show()
    {
        screen = new TfrmYK_YPRK;
        screen->show();
        QApplication::setActiveWindow(screen);
        if (!QTest::qWaitForWindowActive(screen))
            qWarning("the receipt screen did not become active");
    }

    // Closes the screen without its question and checks that the books still agree.
    void finish()
    {
        if (screen) {
            screen->EditMode = 0;
            delete screen;
            screen = nullptr;
        }
        prompter.reset();
        if (db) {
            const QString diff = db->stockLedgerDifferences();
            db.reset();
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("stock differs from the ledger: ") + diff));
        }
        delete ParamCache;
        ParamCache = nullptr;
    }

    YkQuery *lines() const { return screen->QueryYPRKMX; }
    YkGrid *grid() const { return screen->DBGridEh1; }

    // The supplier as its look-up hands it over (its row of VW_YK_GHDWXZ in look-up order).
    void chooseSupplier(int supplier)
    {
        QSqlQuery q = His().exec(QStringLiteral("SELECT GHDWMC,GHDWNM,GHDWBH,PYSM00,WBSM00,SFKLYX,SWDJH0"
                                                " FROM VW_YK_GHDWXZ WHERE GHDWNM=?"),
                                 {supplier});
        QVERIFY(q.next());
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString().trimmed();
        screen->IEdtGHDW->setText(values.first());
        screen->IEdtGHDW->SelectedValues = values;
        screen->IEdtGHDWExit();
    }

    // The drug as its look-up hands it over, filled into the current line.
    void fillDrug(int drug)
    {
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT YPMC00,YPGG00,YPBM00,PYSM00,WBSM00,YPNM00,KCDW00,K2J000,LSJ000,Z2J000,M2J000,"
                           "GJJ000,KC0000,SFZBYP,PFJ000,SCCJZW,SCCJBH,YPJCL0,SPM000,ZBXH00,LBBH00,ZBQNM0,PZWH00,"
                           "CDMC00,CDID00,YPMLBZ FROM VW_YK_YPSRTS WHERE YPNM00=? AND YKBMBH=24"),
            {drug});
        QVERIFY(q.next());
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << LookupValueText(q.value(i)).trimmed();
        screen->IEdtYPMC->setText(values.first());
        screen->IEdtYPMC->SelectedValues = values;
        screen->FillLineFromDrug();
    }

    // A value typed into a cell of the grid (what the cell editor hands the grid).
    bool type(int row, const QString &field, const QString &text)
    {
        lines()->SetRecNo(row);
        const QModelIndex cell = grid()->model()->index(row, FindColumnIndex(grid(), field));
        return grid()->model()->setData(cell, text, Qt::EditRole);
    }

    QVariant value(int row, const QString &field) const { return lines()->Value(row, field); }
    double number(int row, const QString &field) const { return lines()->Value(row, field).toDouble(); }
    QString selectedField() const { return grid()->column(grid()->SelectedIndex()).FieldName; }

    // A complete line of an ordinary drug on the current line.
    void completeLine(int drug, const QString &qty, const QString &batch = QStringLiteral("B2501"))
    {
        fillDrug(drug);
        const int row = lines()->RecNo();
        type(row, QStringLiteral("FPH000"), QStringLiteral("FP9001"));
        type(row, QStringLiteral("RKSL00"), qty);
        type(row, QStringLiteral("SCPH00"), batch);
        type(row, QStringLiteral("YPSXRQ"), QStringLiteral("20281231"));
    }

    int count(const QString &table, const QString &where = QString()) const
    {
        return db
            ->adminValue(QStringLiteral("SELECT count(*) FROM ") + table +
                         (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }

    QString enteredDemoNote() const
    {
        return db->adminValue(QStringLiteral("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKZT00='0' AND RKLXBH<>'06'"))
            .toString();
    }
};
