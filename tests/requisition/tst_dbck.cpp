// The transfer entry screen on the demo hospital: entering, saving, reopening, editing
// and deleting a transfer, the checks before a save, documents of other kinds typed
// into the number box, and a transfer confirmed meanwhile at another workstation.
#include "entryscreenfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/templateroute.h"
#include "requisition/yk_dbck.h"
#include "screenfixture.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>

// Drives the transfer entry screen through its own handlers and checks the outcome in the
// prompter's messages and in the YK_YPQLD0 and YK_YPQLMX rows. New transfers are typed in by
// enter(), while document() stores one directly, which lets a case open kinds, states and
// destinations that the screen itself would refuse. Each case starts from init(), which prepares
// the data before the screen is shown. EditMode tells where the screen stands: 0 when nothing is
// being edited, 1 for a new transfer, 2 for a stored one opened for editing. Cases clear the
// prompter before a step whose own message matters.
class TestDbck : public QObject, EntryScreenFixture<TfrmYK_DBCK>
{
    Q_OBJECT

    void chooseDestination(int dept) { EntryFixture::choose(screen->IEdtDCBM, QStringLiteral("BMBH00=?"), {dept}); }

    // Starts a new transfer and fills it without saving. A positive dest is chosen from the
    // lookup, a negative one only has the name of store 26 typed in without a choice, and 0 leaves
    // the destination empty.
    void enter(int dest, const QList<QPair<int, QString>> &drugs)
    {
        screen->TBtnAddClick();
        if (dest > 0)
            chooseDestination(dest);
        else if (dest < 0)
            screen->IEdtDCBM->setText(QStringLiteral("东院药库"));
        for (int i = 0; i < drugs.size(); ++i) {
            // The first drug goes onto the line that 新增 leaves ready. Each later one needs Enter
            // on the quantity first, which opens the next line.
            if (i > 0)
                enterOnQuantity();
            pickDrug(drugs.at(i).first);
            type(lines()->RecNo(), QStringLiteral("QLSL00"), drugs.at(i).second);
        }
    }

    // Gives the stored lines as drug:quantity:unit in line order, so two lines read
    // 1:5.000:盒,6:3.000:盒. A document without lines gives an empty string, because string_agg over
    // no rows is null.
    QString lineText(const QString &number) const
    {
        return f.db
            ->adminValue(QStringLiteral("SELECT string_agg(YPNM00||':'||QLSL00||':'||QLDW00,',' ORDER BY YPQLPC)"
                                        " FROM YK_YPQLMX WHERE YPQLDH=?"),
                         {number})
            .toString();
    }

    // An entered document of the store of that kind, to the department, with one line of drug 1.
    QString document(const QString &kind, int dest, const QString &state = QStringLiteral("0"))
    {
        // The line holds 4 盒, so an untouched document reads 1:4.000:盒 in lineText(); the cases
        // that expect a refused save compare with that.
        return enteredDocument(kind, dest, state);
    }

private Q_SLOTS:
    void init()
    {
        // Both rows go in before show(), so the screen finds the second store and the second kind
        // when it loads its lists.
        f.start();
        // A second store to send to, and a second transfer kind.
        f.db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00,BH0000,BMMC00,BMXZ00,FLAG00,CZBZ00,FYBZ00,PXXH00,"
                                   "YYID00) VALUES (26,'0026','东院药库','7','1','1','0',5,'770001')"));
        f.db->admin(QStringLiteral("INSERT INTO BM_YKCKLX (CKLXBH,CKLXMC,CKDLX0) VALUES ('22','调拨东院','Y')"));
        // The cycle position is static and outlives the screen, so without this a case would start
        // at the unit the one before it left.
        TfrmYK_DBCK::UnitCycleIndex = 0;
        show();
    }
    void cleanup() { closeAndFinish(); }

    void theKindsAreTheTransferKinds()
    {
        // The list is in the form an SQL IN takes. Kind '22' comes from init(), and kinds such as
        // '05' and '06' stay out of it.
        QCOMPARE(screen->TransferTypeList, QStringLiteral("('21','22')"));
        QCOMPARE(screen->ECmbCKLX->count(), 2);
        QCOMPARE(screen->ECmbCKLX->CurrentValue(), QStringLiteral("21"));
    }

    void savesReopensEditsAndDeletes()
    {
        enter(26, {{1, QStringLiteral("5")}, {6, QStringLiteral("3")}});
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        const QString number = screen->UMEdtDBDH->text().trimmed();
        QVERIFY(!number.isEmpty());
        // A successful save leaves edit mode, so the change further down has to go through 修改
        // again.
        QCOMPARE(screen->EditMode, 0);
        // The head must run from store 24 to store 26, still be in the entered state and carry the
        // operator and a date, while LYRBH0 stays null.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"),
                         QStringLiteral("YPQLDH='") + number +
                             QStringLiteral("' AND YKBMBH=24 AND CKQXBH=26 AND QLZT00='0' AND CKLXBH='21'"
                                            " AND CZYBH0=1002 AND LYRBH0 IS NULL AND QLRQ00 IS NOT NULL")),
                 1);
        QCOMPARE(lineText(number), QStringLiteral("1:5.000:盒,6:3.000:盒"));

        // Reopened through the number box: lines, destination and kind come back.
        screen->TBtnAddClick();
        // Adding and cancelling takes the screen off the document just saved, so that what is
        // checked after open() was read from the database.
        screen->TBtnCancelClick();
        open(number);
        QCOMPARE(lines()->RecordCount(), 2);
        QCOMPARE(screen->IEdtDCBM->text(), QStringLiteral("东院药库"));

        // Edited: another kind, no destination picked again, one quantity changed.
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 2);
        // The second item is kind '22'. The destination is deliberately left alone, and the save
        // must keep it, giving 26:22 below.
        screen->ECmbCKLX->SetItemIndex(1);
        type(0, QStringLiteral("QLSL00"), QStringLiteral("7"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT CKQXBH||':'||CKLXBH FROM YK_YPQLD0 WHERE YPQLDH=?"), {number})
                     .toString(),
                 QStringLiteral("26:22"));
        QCOMPARE(lineText(number), QStringLiteral("1:7.000:盒,6:3.000:盒"));
        open(number);
        QCOMPARE(screen->ECmbCKLX->CurrentValue(), QStringLiteral("22"));

        // The answer is queued before the click, because the question is asked while the handler
        // runs.
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.prompter->records.last().text, QStringLiteral("您真的要删除当前单据吗？"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
    }

    void savingAnEditedTransferWithoutLinesDeletesIt()
    {
        const QString number = document(QStringLiteral("21"), 26);
        open(number);
        screen->TBtnEditClick();
        // The document has one line, so this empties it. Saving then removes the head as well and
        // does not leave a head without lines behind.
        lines()->DeleteRow(0);
        screen->TBtnSaveClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 0);
    }

    void refusals_data()
    {
        // The values follow enter(): 0 leaves the destination empty, -1 types a name without
        // choosing it, and 26 chooses the second store.
        QTest::addColumn<int>("dest");
        QTest::addColumn<QList<int>>("drugs");
        // Quantities are kept as text because they are typed into the grid, which lets a row leave
        // one empty.
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QString>("message");
        QTest::newRow("no destination") << 0 << QList<int>{1} << QStringList{"5"}
                                        << QStringLiteral("调拨部门不能为空!");
        QTest::newRow("a destination typed, not chosen")
            << -1 << QList<int>{1} << QStringList{"5"} << QStringLiteral("调拨部门不能为空!");
        QTest::newRow("no quantity") << 26 << QList<int>{1} << QStringList{""} << QStringLiteral("数量不能为空!");
        QTest::newRow("zero") << 26 << QList<int>{1} << QStringList{"0"} << QStringLiteral("数量为无效数据!");
        QTest::newRow("negative") << 26 << QList<int>{1} << QStringList{"-5"} << QStringLiteral("数量为无效数据!");
        QTest::newRow("too large") << 26 << QList<int>{1} << QStringList{"1000000000"}
                                   << QStringLiteral("数量为无效数据!");
        QTest::newRow("more than the store holds")
            << 26 << QList<int>{1} << QStringList{"101"} << QStringLiteral("阿莫西林胶囊库存不足无法出库");
        // Two lines are still within the limit of 2 that the test sets, so the message must come
        // from the duplicate check and not from the line limit.
        QTest::newRow("a drug twice") << 26 << QList<int>{1, 1} << QStringList{"1", "2"}
                                      << QStringLiteral("药品\"阿莫西林胶囊\"重复输入!");
        QTest::newRow("more lines than the limit") << 26 << QList<int>{1, 6, 9} << QStringList{"1", "1", "1"}
                                                   << QStringLiteral("一张单据最多允许输入2条药品!");
    }
    void refusals()
    {
        QFETCH(int, dest);
        QFETCH(QList<int>, drugs);
        QFETCH(QStringList, quantities);
        QFETCH(QString, message);
        // The limit holds for all the rows, but just the last one, with three lines, goes over it.
        ParamYK_RCKTJDDYHS = 2;
        // Heads and lines are counted before anything is entered, so that a refused save can be
        // shown to have added neither.
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        const int lineRows = f.count(QStringLiteral("YK_YPQLMX"));
        enter(dest, {});
        for (int i = 0; i < drugs.size(); ++i) {
            if (i > 0)
                enterOnQuantity();
            pickDrug(drugs.at(i));
            type(lines()->RecNo(), QStringLiteral("QLSL00"), quantities.at(i));
        }
        // Opening a third line already warns with the same text that the save gives. Without
        // clearing, the last row would pass even if the save said nothing.
        f.prompter->clear();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), message);
        checkNothingSaved(heads, lineRows);
    }

    // A transfer goes to another store. The store itself is not offered as a destination;
    // picked all the same, or stored so before and edited, it is refused at 保存 with the
    // focus on the destination and nothing written: confirmed, it would take the drugs out
    // of the store's stock and put them nowhere.
    void aTransferToTheStoreItself_data()
    {
        QTest::addColumn<int>("stored"); // the destination of an entered transfer opened for editing; 0: a new one
        QTest::addColumn<int>("dest");   // the destination picked; 0: none picked again
        QTest::addColumn<int>("saved");  // the destination saved; 0: refused
        QTest::newRow("new, to the store itself") << 0 << 24 << 0;
        QTest::newRow("new, to the research store") << 0 << 61 << 61;
        QTest::newRow("entered to the store itself, edited") << 24 << 0 << 0;
        QTest::newRow("entered to the store itself, picked again") << 24 << 24 << 0;
        QTest::newRow("entered to the store itself, the research store picked") << 24 << 61 << 61;
    }
    void aTransferToTheStoreItself()
    {
        QFETCH(int, stored);
        QFETCH(int, dest);
        QFETCH(int, saved);
        QString number;
        // A stored transfer is opened and changed, with its destination picked again only if the
        // row names one; otherwise a new two-line transfer is typed in.
        if (stored) {
            number = document(QStringLiteral("21"), stored);
            open(number);
            screen->TBtnEditClick();
            QCOMPARE(screen->EditMode, 2);
            if (dest)
                chooseDestination(dest);
            // Differs from the stored 4, so a refused save that wrote the line anyway would show
            // in the last check.
            type(0, QStringLiteral("QLSL00"), QStringLiteral("2.5"));
        } else {
            enter(dest, {{1, QStringLiteral("2.5")}, {6, QStringLiteral("3")}});
        }
        // Counted after the stored document was made, so a refusal must leave exactly this number
        // of heads.
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        // The focus is put on the grid first, so finding it on the destination afterwards proves
        // that the refusal moved it there.
        screen->DBGridEh1->setFocus();
        f.prompter->clear();
        screen->TBtnSaveClick();
        // The accepted rows end here: the research store is another store, so its number 61 must
        // be in the saved head.
        if (saved) {
            QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
            number = screen->UMEdtDBDH->text().trimmed();
            QCOMPARE(f.db->adminValue(QStringLiteral("SELECT CKQXBH FROM YK_YPQLD0 WHERE YPQLDH=?"), {number}).toInt(),
                     saved);
            return;
        }
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("调拨部门不能是本药库!")});
        QCOMPARE(QApplication::focusWidget(), screen->IEdtDCBM);
        // The screen stays in the mode it was in, new or editing, so the entry is not lost and
        // another destination can be picked.
        QCOMPARE(screen->EditMode, stored ? 2 : 1);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0")), heads);
        if (stored)
            QCOMPARE(lineText(number), QStringLiteral("1:4.000:盒"));
    }

    // A transfer to the store itself stored before 保存 refused it is not issued either:
    // the database refuses it, and nothing leaves the stock.
    void aStoredTransferToItselfIsNotIssued()
    {
        // Stored directly, since the screen would refuse this destination.
        const QString number = document(QStringLiteral("21"), 24);
        // The ledger's row count before the attempt; an unchanged count afterwards shows that no
        // stock movement was booked.
        const QVariant ledger = f.db->adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0"));
        {
            // The block ends the life of the query and the connection object before
            // removeDatabase(), since Qt requires that none of them is still in use when a
            // connection is removed.
            QSqlDatabase ws = f.db->openWorkstation(QStringLiteral("confirm"));
            QSqlQuery q(ws);
            // The call itself must fail, with the refusal arriving as the database's error text.
            QVERIFY(!q.exec(QStringLiteral("SELECT SP_YK_CKDQR('%1', pg_backend_pid(), 1, 'DB')").arg(number)));
            QVERIFY2(q.lastError().databaseText().contains(QStringLiteral("调拨部门不能是本药库!")),
                     qPrintable(q.lastError().databaseText()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("confirm"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT QLZT00 FROM YK_YPQLD0 WHERE YPQLDH=?"), {number}).toString(),
                 QStringLiteral("0"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM YK_YPMXZ0")), ledger);
    }

    // The destination's list offers the other stores, not the store itself.
    void theDestinationsLeaveTheStoreOut()
    {
        // Builds and runs the statement for the popup list from the edit's own settings, with no
        // text typed, so the choices can be read without opening the popup.
        const LookupStatement st =
            BuildLookupStatement(screen->IEdtDCBM->QueryOption(), LookupSettings(), QString(), LookupKind::Popup);
        const LookupRows found = RunLookupStatement(TfrmDB::HisName, st);
        // The column is looked up by name without regard to case, because PostgreSQL returns
        // unquoted names in lower case. It stays -1 if the column is absent, which the check below
        // catches.
        int name = -1;
        for (int c = 0; c < found.columns.size(); ++c)
            if (found.columns.at(c).compare(QLatin1String("BMMC00"), Qt::CaseInsensitive) == 0)
                name = c;
        QVERIFY(name >= 0);
        QStringList names;
        for (const QVariantList &row : found.rows)
            names << row.value(name).toString().trimmed();
        // Sorted so that the comparison does not depend on the order in which the lookup returns
        // the stores.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("东院药库"), QStringLiteral("科研药库")}));
    }

    // The third line comes after the warning all the same; without the limit there is none.
    void theLimitWarnsBeforeALineTooMany()
    {
        // The two lines entered next fill the limit exactly, so the following Enter is the first
        // to go over it.
        ParamYK_RCKTJDDYHS = 2;
        enter(26, {{1, QStringLiteral("1")}, {6, QStringLiteral("1")}});
        f.prompter->clear();
        enterOnQuantity();
        // The warning does not block: the third line is there all the same.
        QCOMPARE(lines()->RecordCount(), 3);
        QCOMPARE(f.prompter->last(), QStringLiteral("一张单据最多允许输入2条药品!"));
        // With N the save accepts three lines although the limit is still 2.
        ParamYK_RCKTJDSFKZSRHS = QStringLiteral("N");
        f.prompter->clear();
        pickDrug(9);
        type(2, QStringLiteral("QLSL00"), QStringLiteral("1"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
    }

    void otherDocumentsAreNotOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("state");
        QTest::newRow("a requisition") << QStringLiteral("05") << QStringLiteral("0");
        QTest::newRow("a loss") << QStringLiteral("06") << QStringLiteral("0");
        QTest::newRow("a confirmed transfer") << QStringLiteral("21") << QStringLiteral("1");
    }
    void otherDocumentsAreNotOpened()
    {
        QFETCH(QString, kind);
        QFETCH(QString, state);
        // The loss is entered to 88888, the other two documents to store 26. The confirmed
        // transfer has a valid kind, so its state alone keeps it closed.
        const QString number = document(kind, kind == QLatin1String("06") ? 88888 : 26, state);
        open(number);
        QCOMPARE(f.prompter->last(), QStringLiteral("该调拨单不存在！"));
        QCOMPARE(lines()->RecordCount(), 0);
        // With nothing opened, 修改 must not enter edit mode and 删除 must not reach the document by
        // the number still typed in the box.
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 0);
        // A yes is queued so that, should the deletion ask, the document is not spared merely
        // because the question went unanswered.
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 1);
    }

    // The confirmation at another workstation takes the transfer while it is open here.
    void aTransferConfirmedMeanwhileStaysAsItIs()
    {
        const QString number = document(QStringLiteral("21"), 26);
        open(number);
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 2);
        // Written straight to the database after editing began, so the screen still holds the
        // transfer as entered and the save itself has to notice the new state.
        f.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00='1' WHERE YPQLDH=?"), {number});
        type(0, QStringLiteral("QLSL00"), QStringLiteral("9"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("该调拨单不存在！"));
        QCOMPARE(lineText(number), QStringLiteral("1:4.000:盒"));
        // A save without lines takes the path that deletes the document, so that path has to check
        // the state too. The stored line must survive both attempts.
        lines()->DeleteRow(0);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("该调拨单不存在！"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='") + number + QLatin1Char('\'')), 1);
    }

    // The screen keeps a unit cycle of its own; the quantity stays as typed and counts the new unit.
    void unitSwitchAndDecimalsOfTheQuantity()
    {
        // Read first so that the step can be checked as one place forward in a cycle of four: from
        // 0 it goes to 1, and from 3 it would return to 0.
        const int start = TfrmYK_DBCK::UnitCycleIndex;
        enter(26, {{1, QStringLiteral("2")}});
        lines()->SetRecNo(0);
        screen->SwitchUnit();
        QCOMPARE(lines()->Value(0, QStringLiteral("QLDW00")).toString(), QStringLiteral("粒"));
        QCOMPARE(lines()->Value(0, QStringLiteral("ZHL000")).toDouble(), 1.0);
        // The price follows the unit, 9.78 for the box divided by 24 pieces. The quantity is not
        // converted, so 2 boxes become 2 pieces.
        QCOMPARE(lines()->Value(0, QStringLiteral("QLDJ00")).toDouble(), 0.4075); // 9.78 / 24
        QCOMPARE(lines()->Value(0, QStringLiteral("QLSL00")).toDouble(), 2.0);
        QCOMPARE(TfrmYK_DBCK::UnitCycleIndex, (start + 1) % 4);
        f.prompter->clear();
        // Four decimals are typed where two are allowed; the message must appear during entry,
        // before any save.
        QVERIFY(type(0, QStringLiteral("QLSL00"), QStringLiteral("1.2345")));
        QVERIFY(f.prompter->shown(QStringLiteral("小数点后只能输入两位小数！")));
    }

    // Site "13" prints an entered transfer through the template it names for transfers.
    void site13PrintsThroughTheTransferTemplate()
    {
        QVERIFY(!screen->TBtnPrePrint->isVisible());
        // The screen made by init() was shown under the earlier site setting, so it is replaced by
        // one that opens after the setting changes. The pointer is cleared between the two, so it
        // never refers to the deleted screen.
        delete screen;
        screen = nullptr;
        ParamYK_YYGXH = QStringLiteral("13");
        show();
        QVERIFY(screen->TBtnPrePrint->isVisible());
        // Every flag starts as N, and just the one at index 11 names a template. The 7 found in
        // the request below can therefore only have come from that place.
        CustomPrintFlags = QStringList(26, QStringLiteral("N"));
        CustomPrintFlags[11] = QStringLiteral("7");
        QList<TemplatePrintRequest> requests;
        SetTemplateEngine([&](const TemplatePrintRequest &r) { requests << r; });
        const QString number = document(QStringLiteral("21"), 26);
        open(number);
        screen->TBtnPrePrintClick();
        // Taken out before the checks, because a failed check returns at once and would leave an
        // engine pointing at a list that no longer exists.
        SetTemplateEngine(nullptr);
        CustomPrintFlags.clear();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().templateId, QStringLiteral("7"));
        QCOMPARE(requests.first().mode, QStringLiteral("0"));
        // The request's own statement is run with its own parameters, which shows that it is valid
        // SQL and that it yields the destination's name for the template.
        QSqlQuery master = His().exec(requests.first().masterSql, requests.first().params);
        QVERIFY(master.next());
        QCOMPARE(master.value(QStringLiteral("DRBMMC")).toString(), QStringLiteral("东院药库"));
    }

    // The way the requisition query hands a transfer over.
    void opensATransferForEditing()
    {
        const QString number = document(QStringLiteral("21"), 26);
        // One call both loads the transfer and enters edit mode, where a user would type the
        // number and then press 修改.
        QVERIFY(screen->OpenForEditing(number));
        QCOMPARE(screen->EditMode, 2);
        QCOMPARE(screen->CurrentTransferNo, number);
    }
};

QTEST_MAIN(TestDbck)
#include "tst_dbck.moc"
