// Drug aliases on the demo hospital: typed aliases get their initials and are
// written together, Enter past the last column saves and offers the next row,
// and an alias the database refuses is reported with nothing written.
#include "../requisition/entryfixture.h"
#include "catalogue/yk_ypbmwh.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "screenfixture.h"
#include "wireproxy.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

class TestYpbmwh : public QObject
{
    Q_OBJECT
    EntryFixture f;
    std::unique_ptr<TfrmYK_YPBMWH> screen;
    int drug = 0;

    // The screen over every category, on its first drug.
    void open()
    {
        ShowActiveScreen(screen);
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        QVERIFY(screen->QueryDrug->RecordCount() > 0);
        screen->QueryDrug->SetRecNo(0);
        drug = screen->QueryDrug->FieldValue(QStringLiteral("YPNM00")).toInt();
    }

    void typeAlias(const QString &name)
    {
        YkQuery *q = screen->QueryAlias;
        q->SetValue(q->RecNo(), QStringLiteral("BMMC00"), name);
    }

    QString aliases()
    {
        return f.db
            ->adminValue(QStringLiteral("SELECT coalesce(string_agg(BMMC00||':'||coalesce(PYSM00,''),',' ORDER BY "
                                        "BMMC00),'') FROM BM_YPBM00 WHERE YPNM00=?"),
                         {drug})
            .toString();
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        screen.reset();
        f.finish();
    }

    // Enter past the last column of a new alias saves it and opens the next row,
    // which Save drops when left empty.
    void enterSavesThenSaveDropsTheEmptyRow()
    {
        open();
        screen->TBtnAddClick();
        QCOMPARE(screen->EditMode, 1);
        typeAlias(QStringLiteral("安瓿"));
        QCOMPARE(screen->QueryAlias->FieldValue(QStringLiteral("PYSM00")).toString(), QStringLiteral("AB"));
        screen->DBGridEh2->setSelectedIndex(2);
        screen->AliasGridEnter();
        QCOMPARE(aliases(), QStringLiteral("安瓿:AB"));
        QCOMPARE(screen->QueryAlias->RecordCount(), 2);
        QCOMPARE(screen->EditMode, 1);
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(screen->QueryAlias->RecordCount(), 1);
        QCOMPARE(aliases(), QStringLiteral("安瓿:AB"));
    }

    // Initials the user typed into their cell are kept, recorded as typed; those the
    // grid drew as the alias was typed follow a change of the word tables committed
    // before the save, recorded as drawn.
    void typedInitialsAreTheUsersAndDrawnOnesTheDatabases_data()
    {
        QTest::addColumn<QString>("typed"); // into the initials cell, after the alias
        QTest::addColumn<QString>("stored");
        QTest::newRow("drawn") << QString() << "尼群地平缓释片:NQDPQTP:false";
        QTest::newRow("typed") << "NQDP"
                               << "尼群地平缓释片:NQDP:true";
        QTest::newRow("typed as the name draws them") << "NQDPHSP"
                                                      << "尼群地平缓释片:NQDPHSP:true";
    }
    void typedInitialsAreTheUsersAndDrawnOnesTheDatabases()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        open();
        screen->TBtnAddClick();
        typeAlias(QStringLiteral("尼群地平缓释片"));
        QCOMPARE(screen->QueryAlias->FieldValue(QStringLiteral("PYSM00")).toString(), QStringLiteral("NQDPHSP"));
        if (!typed.isEmpty())
            screen->QueryAlias->SetValue(screen->QueryAlias->RecNo(), QStringLiteral("PYSM00"), typed);
        f.db->admin(QStringLiteral("INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('缓释', 'QT')"));
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(BMMC00||':'||PYSM00||':'||PYSMSR::text, ',')"
                                                 " FROM BM_YPBM00 WHERE YPNM00=?"),
                                  {drug})
                     .toString(),
                 stored);
    }

    void cancelDiscardsTypedAliases()
    {
        open();
        screen->TBtnAddClick();
        typeAlias(QStringLiteral("甲名"));
        screen->QueryAlias->SetRecNo(screen->QueryAlias->AppendRow());
        typeAlias(QStringLiteral("乙名"));
        screen->TBtnCancelClick();
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(screen->QueryAlias->RecordCount(), 0);
        QCOMPARE(aliases(), QString());
    }

    void refusedAliasWritesNothing_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("genericName");
        QTest::newRow("already an alias") << QStringLiteral("旧名") << false;
        QTest::newRow("blank") << QStringLiteral("   ") << false;
        QTest::newRow("the generic name") << QString() << true;
    }
    void refusedAliasWritesNothing()
    {
        QFETCH(QString, alias);
        QFETCH(bool, genericName);
        open();
        f.db->admin(QStringLiteral("INSERT INTO BM_YPBM00 (YPNM00,BMMC00,PYSM00,WBSM00) VALUES (?,'旧名','JM','HQ')"),
                    {drug});
        if (genericName) {
            alias = QStringLiteral("通用甲");
            f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YPTYM0=? WHERE YPNM00=?"), {alias, drug});
        }
        screen->TBtnRefreshClick();
        screen->QueryDrug->SetRecNo(0);
        screen->TBtnAddClick();
        typeAlias(alias);
        // A second row so that the refused one is not the empty last row Save drops.
        screen->QueryAlias->SetRecNo(screen->QueryAlias->AppendRow());
        typeAlias(QStringLiteral("新名"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("数据出错,可能是别名为通用名."));
        QCOMPARE(screen->EditMode, 1);
        QCOMPARE(aliases(), QStringLiteral("旧名:JM"));
    }

    // The connection is lost before a save (the server ended the session, or stopped): the
    // save says so in the system's words, not as a duplicate, and the typed alias stays on
    // the screen, to be saved once the server is back.
    void lostConnectionKeepsTheTypedAlias_data()
    {
        QTest::addColumn<bool>("serverStopped");
        QTest::newRow("server session ended") << false;
        QTest::newRow("server stopped") << true;
    }
    void lostConnectionKeepsTheTypedAlias()
    {
        QFETCH(bool, serverStopped);
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        open();
        screen->TBtnAddClick();
        typeAlias(QStringLiteral("安瓿"));
        QVERIFY(LoseMainConnection(proxy, *f.db, serverStopped));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{LostConnectionText});
        QCOMPARE(screen->EditMode, 1);
        QCOMPARE(screen->QueryAlias->FieldValue(QStringLiteral("BMMC00")).toString(), QStringLiteral("安瓿"));
        QCOMPARE(aliases(), QString());

        proxy.setRefusing(false);
        f.prompter->clear();
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(aliases(), QStringLiteral("安瓿:AB"));
    }

    // An alias another workstation deleted after the list was read: the correction is
    // not "saved" into nothing.
    void aliasDeletedElsewhereIsNotSaved()
    {
        open();
        f.db->admin(QStringLiteral("INSERT INTO BM_YPBM00 (YPNM00,BMMC00,PYSM00,WBSM00) VALUES (?,'旧名','JM','HQ')"),
                    {drug});
        screen->TBtnRefreshClick();
        screen->QueryDrug->SetRecNo(0);
        screen->TBtnEditClick();
        typeAlias(QStringLiteral("改名"));
        QSqlDatabase other = f.db->openWorkstation(QStringLiteral("second"));
        {
            QSqlQuery q(other);
            QVERIFY(q.prepare(QStringLiteral("DELETE FROM BM_YPBM00 WHERE YPNM00=?")));
            q.addBindValue(drug);
            QVERIFY(q.exec());
        }
        other.close();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(),
                 QStringList{QStringLiteral("别名\"旧名\"已被其他操作员修改或删除,请刷新后重新修改!")});
        QCOMPARE(screen->EditMode, 2);
        QCOMPARE(aliases(), QString());
    }

    void deleteAsksFirst()
    {
        open();
        f.db->admin(QStringLiteral("INSERT INTO BM_YPBM00 (YPNM00,BMMC00,PYSM00,WBSM00) VALUES (?,'旧名','JM','HQ')"),
                    {drug});
        screen->TBtnRefreshClick();
        screen->QueryDrug->SetRecNo(0);
        QCOMPARE(screen->QueryAlias->RecordCount(), 1);
        f.prompter->answer({false});
        screen->TBtnDeleteClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("真的要删除该别名吗?"));
        QCOMPARE(aliases(), QStringLiteral("旧名:JM"));
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(aliases(), QString());
        QCOMPARE(screen->QueryAlias->RecordCount(), 0);
    }

    // Elsewhere only drugs the store keeps stock of are listed; the site 13 lists the
    // store's whole catalogue.
    void listedDrugs_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("table");
        QTest::newRow("other sites") << QStringLiteral("0") << QStringLiteral("VW_YK_YPKCXX");
        QTest::newRow("site 13") << QStringLiteral("13") << QStringLiteral("BM_YD0000");
    }
    void listedDrugs()
    {
        QFETCH(QString, site);
        QFETCH(QString, table);
        ParamYK_YYGXH = site;
        // A drug of the store without a stock row.
        f.db->admin(
            QStringLiteral("INSERT INTO BM_YD0000 SELECT (jsonb_populate_record(NULL::BM_YD0000, to_jsonb(d) || "
                           "'{\"ypnm00\": 99999, \"ypbm00\": \"T99999\"}'::jsonb)).* FROM BM_YD0000 d "
                           "WHERE YPNM00=(SELECT min(YPNM00) FROM BM_YD0000 WHERE YKBMBH=24)"));
        open();
        QCOMPARE(screen->QueryDrug->RecordCount(),
                 f.db->adminValue(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE YKBMBH=24"))
                     .toInt());
    }
};

QTEST_MAIN(TestYpbmwh)
#include "tst_ypbmwh.moc"
