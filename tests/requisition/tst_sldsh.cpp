// The requisition audit screen: the issued requisitions of a department (or of all),
// audited by the rows selected or by the ticks as the parameter says; the heads and
// their issue ledger rows marked, the current document printed, the price-change
// lock refusing and a stock-take not.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/requisitionissue.h"
#include "requisition/yk_sldsh.h"
#include "requisitionfixture.h"

#include <QPointer>

// Drives the audit form against a fixture database and reads the outcome back with SQL. A test
// first issues its requisitions and then opens the form, because the list is loaded on opening.
// The audit tests then pick documents, queue the prompter's answers in the order the questions
// will come, and click confirm. Printing is diverted to a list of strings, so what would have been
// printed can be compared like any other result.
class TestRequisitionAudit : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    // Turns null by itself once the form is deleted, so cleanup may delete it even when a test
    // stopped before opening the screen.
    QPointer<TfrmYK_SLDSH> form;
    // One "number flag slot" entry per call of the print route; init empties it.
    QStringList printed;

    void openScreen()
    {
        form = new TfrmYK_SLDSH;
        // Called directly, as the window itself is never shown; the lists can be read straight
        // afterwards.
        form->FormShow();
    }
    // An issued requisition of the department.
    QString issued(int drug, double quantity, int department = 31)
    {
        // The requisition is entered first; choosing its batches and confirming it then share one
        // transaction, so the audit screen sees both or neither.
        const QString no = requisitionfixture::enter(*fx.db, {{drug, quantity}}, department);
        DbTransaction t;
        ChooseRequisitionBatches(88, 24, no, His());
        ConfirmRequisition(no, 88, 1002, His());
        t.commit();
        return no;
    }
    QString audited(const QString &no)
    {
        // The head's flag comes first, then one letter per issue ledger row, so "YY" is an audited
        // head with one audited row. Without a ledger row string_agg gives NULL and the whole text
        // is NULL, so a head alone cannot pass for "YY".
        return fx.text(QStringLiteral("SELECT SFSH00 || (SELECT string_agg(SFSH00, '') FROM YK_YPMXZ0"
                                      " WHERE DJH000 = Q.YPQLDH AND JZXZ00 = 'C') FROM YK_YPQLD0 Q WHERE YPQLDH = ?"),
                       {no});
    }
    // Gives the row in the list's present order, or -1 when the document is not listed. A sort or
    // a reload moves rows, so look the number up just before use.
    int rowOf(const QString &no) const
    {
        for (int r = 0; r < form->QuerySLDH->RecordCount(); ++r)
            if (form->QuerySLDH->Value(r, QStringLiteral("YPQLDH")).toString() == no)
                return r;
        return -1;
    }

private Q_SLOTS:
    // Qt Test runs this before each test and again before each data row, so rows do not inherit
    // each other's documents.
    void init()
    {
        fx.setUp();
        printed.clear();
        RequisitionScreenRoutes().PrintIssueNote = [this](const QString &no, int flag, int slot) {
            printed << QStringLiteral("%1 %2 %3").arg(no).arg(flag).arg(slot);
        };
    }
    void cleanup()
    {
        // The form goes before the fixture whose data it works on. The print route is reset too,
        // since the recorder installed by init captures this object.
        delete form;
        RequisitionScreenRoutes() = RequisitionRoutes();
        fx.tearDown();
    }

    void auditsTheSelectedDocumentsAndPrintsTheCurrentOne()
    {
        const QString a = issued(1, 2);
        const QString b = issued(9, 3, 32);
        const QString c = issued(6, 1);
        const QString left = issued(22, 1);
        openScreen();
        QCOMPARE(form->QuerySLDH->RecordCount(), 4); // no department chosen: all of them
        // The current row is set apart from the selection: three documents are audited, but only
        // b, the current one, is printed.
        form->QuerySLDH->SetRecNo(rowOf(b));
        for (const QString &no : {a, b, c})
            form->DBGridEhSLDH->selectRowNumber(rowOf(no));
        // The first answer accepts the audit, the second the printing.
        fx.prompter->answer({true, true});
        form->TBtnConfirmClick();
        // The numbers stand in the list's order, newest first, and not in the order of selection:
        // a, b, c were selected, c, b, a are named.
        QCOMPARE(fx.prompter->texts().value(0),
                 QStringLiteral("以下单据号将被审核:('%1','%2','%3'),是否继续?").arg(c, b, a));
        QCOMPARE(fx.prompter->texts().mid(1), (QStringList{QStringLiteral("确认成功!"), QStringLiteral("是否打印?")}));
        for (const QString &no : {a, b, c})
            QCOMPARE(audited(no), QStringLiteral("YY"));
        QCOMPARE(audited(left), QStringLiteral("NN"));
        QCOMPARE(fx.text(QStringLiteral("SELECT SHRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {a}), QStringLiteral("1002"));
        QCOMPARE(printed, QStringList{QStringLiteral("%1 0 10").arg(b)});
        // Four were listed and three audited, so the list was reloaded and only the unselected one
        // is left.
        QCOMPARE(form->QuerySLDH->RecordCount(), 1);
    }

    void auditsTheTickedDocuments()
    {
        fx.setParam(QStringLiteral("YK_CRKDSHDJXZFS"), QStringLiteral("1"));
        const QString a = issued(1, 2);
        const QString b = issued(9, 3);
        openScreen();
        // the grid's selection does not count in this mode
        form->DBGridEhSLDH->selectRowNumber(rowOf(a));
        fx.prompter->answer({true});
        form->TBtnConfirmClick();
        // The whole list of texts is compared, so the refusal came without any audit question
        // before it.
        QCOMPARE(fx.prompter->texts(), QStringList{QStringLiteral("请选择单据后再审核.")});
        // The tick is a field of the query, so writing FLAG00 stands in for a click in the tick
        // column. Document a was selected in the grid but never ticked, and must stay unaudited.
        form->QuerySLDH->SetValue(rowOf(b), QStringLiteral("FLAG00"), QStringLiteral("1"));
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(audited(b), QStringLiteral("YY"));
        QCOMPARE(audited(a), QStringLiteral("NN"));
    }

    void theStoreLock_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("audits");
        QTest::newRow("price change refuses") << QStringLiteral("5") << false;
        QTest::newRow("stock-take does not") << QStringLiteral("3") << true;
    }
    void theStoreLock()
    {
        QFETCH(QString, flag);
        QFETCH(bool, audits);
        const QString a = issued(1, 2);
        openScreen();
        // The flag is changed after the screen is open, so a refusal shows that the lock is
        // checked on confirming, not just on opening.
        fx.db->admin(QStringLiteral("UPDATE BM_BMBM00 SET FYBZ00 = ? WHERE BMBH00 = 24"), {flag});
        form->DBGridEhSLDH->selectRowNumber(0);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(audited(a), audits ? QStringLiteral("YY") : QStringLiteral("NN"));
        if (!audits)
            QCOMPARE(fx.prompter->last(), QStringLiteral("药库正在调价状态,不能进行任何出入库操作."));
    }

    // One of two selected documents audited meanwhile at another workstation: the other
    // is audited, the one skipped is named and keeps its first audit; when none is left
    // the audit is refused without a success.
    void aDocumentAuditedElsewhereIsSkipped_data()
    {
        QTest::addColumn<bool>("both");
        QTest::newRow("one of two") << false;
        QTest::newRow("both") << true;
    }
    void aDocumentAuditedElsewhereIsSkipped()
    {
        QFETCH(bool, both);
        const QString a = issued(1, 2);
        const QString b = issued(9, 3);
        // Opened before the other session audits, so this list still offers both documents as
        // unaudited.
        openScreen();
        const QStringList elsewhere = both ? QStringList{a, b} : QStringList{a};
        {
            // The nested blocks fix the order of release: the session ends before the connection
            // closes, and the handle is gone before removeDatabase, which Qt requires to be called
            // with no handle in use.
            QSqlDatabase c = OpenConnection(QStringLiteral("ws_other"), fx.db->serverName(), TestDb::mainRole(),
                                            TestDb::mainPassword());
            {
                SqlSession other(QStringLiteral("ws_other"));
                other.StartTransaction();
                AuditRequisitions(elsewhere, 1003, {QStringLiteral("20240101"), QStringLiteral("08:00:00")}, other);
                // Until this commit the screen's own connection would not see the other audit.
                other.exec(QStringLiteral("Commit"));
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ws_other"));
        form->DBGridEhSLDH->selectRowNumber(rowOf(a));
        form->DBGridEhSLDH->selectRowNumber(rowOf(b));
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        QCOMPARE(fx.prompter->shown(QStringLiteral("确认成功!")), !both);
        if (both) {
            QVERIFY(fx.prompter->last().endsWith(QStringLiteral("已审核,不能重复审核.")));
            QVERIFY(fx.prompter->last().contains(a) && fx.prompter->last().contains(b));
        } else {
            QVERIFY(fx.prompter->shown(QStringLiteral("出库单%1已审核,不能重复审核.").arg(a)));
            QCOMPARE(audited(b), QStringLiteral("YY"));
            QCOMPARE(fx.text(QStringLiteral("SELECT SHRBH0 FROM YK_YPQLD0 WHERE YPQLDH = ?"), {b}),
                     QString::number(SessionEmployeeId));
        }
        // Employee 1003 and date 20240101 joined: the first audit's values, which a second audit
        // would have overwritten.
        QCOMPARE(fx.text(QStringLiteral("SELECT concat(SHRBH0, SHRQ00) FROM YK_YPQLD0 WHERE YPQLDH = ?"), {a}),
                 QStringLiteral("100320240101"));
    }

    // The number and the two dates sort by a click on their titles, a second click the
    // other way round; the other titles leave the list as it is (newest number first).
    void sortingByTheTitles_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("clicks");
        // The letters name the documents in order of issue, so the untouched list, newest first,
        // reads "cba".
        QTest::addColumn<QString>("order");
        QTest::newRow("number") << QStringLiteral("YPQLDH") << 1 << QStringLiteral("abc");
        QTest::newRow("number twice") << QStringLiteral("YPQLDH") << 2 << QStringLiteral("cba");
        QTest::newRow("requisition date") << QStringLiteral("QLRQ00") << 1 << QStringLiteral("bca");
        QTest::newRow("requisition date twice") << QStringLiteral("QLRQ00") << 2 << QStringLiteral("acb");
        QTest::newRow("confirmation date") << QStringLiteral("QRRQ00") << 1 << QStringLiteral("cab");
        QTest::newRow("receiver does not sort") << QStringLiteral("ZWXM00") << 1 << QStringLiteral("cba");
    }
    void sortingByTheTitles()
    {
        QFETCH(QString, field);
        QFETCH(int, clicks);
        QFETCH(QString, order);
        const QStringList docs{issued(1, 2), issued(9, 3), issued(6, 1)};
        // Each pair is the requisition date, then the confirmation date. By the first, b (0101), c
        // (0102), a (0103) gives "bca"; by the second, c (0201), a (0202), b (0203) gives "cab".
        // Neither matches a number order, so a sort on the wrong field shows.
        const char *dates[][2] = {{"20240103", "20240202"}, {"20240101", "20240203"}, {"20240102", "20240201"}};
        for (int i = 0; i < 3; ++i)
            fx.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLRQ00 = ?, QRRQ00 = ? WHERE YPQLDH = ?"),
                         {QString::fromLatin1(dates[i][0]), QString::fromLatin1(dates[i][1]), docs.at(i)});
        openScreen();
        YkGrid *g = form->DBGridEhSLDH;
        // The column is found by its field, so the test holds when columns are moved; the check
        // below stops it when the field has no column.
        int column = -1;
        for (int i = 0; i < g->columnCount(); ++i)
            if (g->column(i).FieldName == field)
                column = i;
        QVERIFY(column >= 0);
        for (int i = 0; i < clicks; ++i)
            g->clickTitle(column);
        QString shown;
        for (int r = 0; r < form->QuerySLDH->RecordCount(); ++r)
            shown +=
                QLatin1Char('a' + char(docs.indexOf(form->QuerySLDH->Value(r, QStringLiteral("YPQLDH")).toString())));
        QCOMPARE(shown, order);
        // the lines follow the document that is current after the sort
        QCOMPARE(form->QuerySLMX->Value(0, QStringLiteral("YPNM00")).toInt(),
                 (QList<int>{1, 9, 6}).at(order.at(0).toLatin1() - 'a'));
    }

    void theDepartmentComboListsOnlyDepartmentsWaiting()
    {
        SupplierDisplayFlags = QStringList{QStringLiteral("N"), QStringLiteral("Y")};
        issued(1, 2, 32);
        const QString b = issued(9, 3, 41);
        openScreen();
        QVERIFY(!form->CmbSLDW->isHidden());
        QCOMPARE(form->CmbSLDW->Values(), (QStringList{QStringLiteral("32"), QStringLiteral("41")}));
        // Index 1 is department 41, whose only requisition is b, so b becomes the current
        // document.
        form->CmbSLDW->SetItemIndex(1);
        QCOMPARE(form->CurrentNumber(), b);
        form->DBGridEhSLDH->selectRowNumber(0);
        fx.prompter->answer({true, false});
        form->TBtnConfirmClick();
        // Department 41 had nothing else waiting, so its entry goes with the reload.
        QCOMPARE(form->CmbSLDW->Values(), QStringList{QStringLiteral("32")});
    }
};

QTEST_MAIN(TestRequisitionAudit)
#include "tst_sldsh.moc"
