// The secondary pharmacology tree on the demo hospital: numbering within the drug
// class, the six-level limit, the parent's leaf flag, deleting a branch, cancelling
// an addition and the class chooser's "<全部>".
#include "../requisition/entryfixture.h"
#include "catalogue/yk_cjylwh.h"
#include "foundation/expandcombobox.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

class TestCjylwh : public QObject
{
    Q_OBJECT
    EntryFixture f;
    std::unique_ptr<TfrmYK_CJYLWH> screen;

    // Western drugs' classes: the rows given (pharmacology, code, flag), the demo's removed.
    void open(const QList<QStringList> &rows)
    {
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET CYLLSH=NULL"));
        f.db->admin(QStringLiteral("DELETE FROM BM_CJYLBM"));
        for (const QStringList &r : rows)
            f.db->admin(QStringLiteral("INSERT INTO BM_CJYLBM (LSH000,LBBH00,YLBH00,CJYLBH,CJYLMC,FLAG00) VALUES "
                                       "(nextval('SQ_BM_CJYLBM_LSH000'),'0',?,?,'类'||?,?)"),
                        {r.at(0), r.at(1), r.at(1), r.at(2)});
        screen = std::make_unique<TfrmYK_CJYLWH>();
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QTest::qWait(0);
        QCOMPARE(screen->ECmb_YPLB->currentText(), QStringLiteral("西药"));
        screen->TBtnRefreshClick();
    }

    QTreeWidgetItem *node(const QString &code)
    {
        for (QTreeWidgetItemIterator it(screen->TreeView1); *it; ++it)
            if (TfrmYK_CJYLWH::NodeInfo(*it).Code == code)
                return *it;
        return nullptr;
    }

    QTreeWidgetItem *pharmacology(int index) { return screen->TreeView1->topLevelItem(index); }

    QString flag(const QString &code)
    {
        return f.db->adminValue(QStringLiteral("SELECT FLAG00 FROM BM_CJYLBM WHERE CJYLBH=?"), {code}).toString();
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        SessionDeptName = QStringLiteral("西药库");
    }
    void cleanup()
    {
        screen.reset();
        f.finish();
    }

    // A new top class under another pharmacology class is numbered after the drug
    // class's top classes; saved, it keeps the typed name and its initials.
    void topClassNumberedWithinTheDrugClass()
    {
        open({{"01", "01", "1"}, {"01", "02", "1"}});
        QCOMPARE(screen->TreeView1->currentItem(), node(QStringLiteral("01")));
        screen->TreeView1->setCurrentItem(pharmacology(1));
        screen->TBtnAddClick();
        QCOMPARE(screen->EditMode, 1);
        QVERIFY(!screen->TreeView1->isEnabled());
        QVERIFY(screen->TBtnSave->isEnabled() && !screen->TBtnAdd->isEnabled());
        QCOMPARE(screen->edtCJYLBH->text(), QStringLiteral("03"));
        QCOMPARE(screen->edtCJYLMC->text(), QStringLiteral("新药理03"));
        screen->edtCJYLMC->setText(QStringLiteral("抗心律失常药"));
        screen->edtCJYLMCExit();
        QCOMPARE(screen->edtPYSM00->text(), QStringLiteral("KXLSCY"));
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT YLBH00||' '||CJYLMC||' '||PYSM00||' '||FLAG00 FROM BM_CJYLBM "
                                                 "WHERE CJYLBH='03'"))
                     .toString(),
                 QStringLiteral("02 抗心律失常药 KXLSCY 1"));
        QCOMPARE(node(QStringLiteral("03"))->text(0), QStringLiteral("抗心律失常药"));
    }

    // Level 6 gets no sub-class, level 5 does; a sub-class of a leaf makes it a parent.
    void levelsAndTheParentFlag_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("message");
        QTest::newRow("level 5") << QStringLiteral("0102030405") << QString();
        QTest::newRow("level 6") << QStringLiteral("010203040506") << QStringLiteral("层次数目超过6，不能添加！");
    }
    void levelsAndTheParentFlag()
    {
        QFETCH(QString, parent);
        QFETCH(QString, message);
        QList<QStringList> rows;
        for (int n = 2; n <= parent.length(); n += 2)
            rows.append({"01", parent.left(n), n == parent.length() ? "1" : "0"});
        open(rows);
        screen->TreeView1->setCurrentItem(node(parent));
        screen->TBtnAddClick();
        if (!message.isEmpty()) {
            QCOMPARE(f.prompter->texts(), QStringList{message});
            QCOMPARE(screen->EditMode, 0);
            QCOMPARE(f.count(QStringLiteral("BM_CJYLBM")), rows.size());
            return;
        }
        QCOMPARE(screen->edtCJYLBH->text(), parent + QStringLiteral("01"));
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(flag(parent), QStringLiteral("0"));
        QCOMPARE(flag(parent + QStringLiteral("01")), QStringLiteral("1"));
    }

    // A class with 99 sub-classes gets no hundredth: its code would be of another level.
    void noHundredthSubClass()
    {
        QList<QStringList> rows{{"01", "01", "0"}};
        for (int n = 1; n <= 99; ++n)
            rows.append({"01", QStringLiteral("01%1").arg(n, 2, 10, QLatin1Char('0')), "1"});
        open(rows);
        screen->TreeView1->setCurrentItem(node(QStringLiteral("01")));
        screen->TBtnAddClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("    添加失败！   ")});
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(node(QStringLiteral("01"))->childCount(), 99);
    }

    void cancelDropsTheNewClass()
    {
        open({{"01", "01", "1"}});
        screen->TBtnAddClick();
        QCOMPARE(screen->edtCJYLBH->text(), QStringLiteral("0101"));
        screen->TBtnCancelClick();
        QCOMPARE(screen->EditMode, 0);
        QVERIFY(!node(QStringLiteral("0101")));
        QCOMPARE(f.count(QStringLiteral("BM_CJYLBM")), 1);
    }

    // Deleting takes the class and its sub-classes of the same drug class, after the question.
    void deleteTakesTheBranch()
    {
        open({{"01", "01", "0"}, {"01", "0101", "1"}, {"01", "02", "1"}});
        f.db->admin(QStringLiteral("INSERT INTO BM_CJYLBM (LSH000,LBBH00,YLBH00,CJYLBH,CJYLMC,FLAG00) VALUES "
                                   "(900,'1','01','0101','成药类','1')"));
        screen->TreeView1->setCurrentItem(pharmacology(0));
        screen->TBtnDeleteClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("选择的是主药理,不可删除!")});
        screen->TreeView1->setCurrentItem(node(QStringLiteral("01")));
        f.prompter->answer({false});
        screen->TBtnDeleteClick();
        QCOMPARE(f.count(QStringLiteral("BM_CJYLBM")), 4);
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("删除成功!"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(LBBH00||CJYLBH, ',' ORDER BY LBBH00) FROM "
                                                 "BM_CJYLBM"))
                     .toString(),
                 QStringLiteral("002,10101"));
        QVERIFY(!node(QStringLiteral("0101")));
    }

    // A typed code is compared as text: "0_" takes only itself, not every code "0" and one more.
    void typedCodeDeletesOnlyItsBranch()
    {
        open({{"01", "01", "1"}, {"01", "02", "1"}});
        f.db->admin(QStringLiteral("UPDATE BM_CJYLBM SET CJYLBH='0_' WHERE CJYLBH='02'"));
        screen->TBtnRefreshClick();
        screen->TreeView1->setCurrentItem(node(QStringLiteral("0_")));
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(CJYLBH, ',') FROM BM_CJYLBM")).toString(),
                 QStringLiteral("01"));
    }

    // Saved from the tool bar (or Alt+S) while the name field still has the focus: the
    // initials follow the name saved.
    void saveTakesTheInitialsOfTheNameSaved()
    {
        open({{"01", "01", "1"}});
        screen->TreeView1->setCurrentItem(node(QStringLiteral("01")));
        screen->TBtnEditClick();
        screen->edtCJYLMC->setText(QStringLiteral("抗菌药"));
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT CJYLMC||' '||PYSM00 FROM BM_CJYLBM WHERE CJYLBH='01'")).toString(),
            QStringLiteral("抗菌药 KJY"));
        // Initials typed after the name's were drawn stay.
        screen->TBtnEditClick();
        screen->edtCJYLMC->setText(QStringLiteral("抗生素"));
        screen->edtCJYLMCExit();
        screen->edtPYSM00->selectAll();
        QTest::keyClicks(screen->edtPYSM00, QStringLiteral("KSS1"));
        screen->TBtnSaveClick();
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT PYSM00 FROM BM_CJYLBM WHERE CJYLBH='01'")).toString(),
                 QStringLiteral("KSS1"));
    }

    // A code typed for a class is two digits after its parent's and unique in the drug
    // class; otherwise nothing is written and the screen stays in its mode.
    void codeCheckedOnEntry_data()
    {
        QTest::addColumn<QString>("under"); // the node selected: a code, or empty for the second pharmacology
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "" << true << "01A"
                                 << "编码\"01A\"应为两位数字!";
        QTest::newRow("one digit") << "" << true << "3"
                                   << "编码\"3\"应为两位数字!";
        QTest::newRow("a code of the drug class") << "" << true << "01"
                                                  << "编码\"01\"重复!";
        QTest::newRow("under another parent") << "01" << true << "0201"
                                              << "编码\"0201\"应为上级编码\"01\"后加两位数字!";
        QTest::newRow("changed to a code in use") << "02" << false << "01"
                                                  << "编码\"01\"重复!";
    }
    void codeCheckedOnEntry()
    {
        QFETCH(QString, under);
        QFETCH(bool, adding);
        QFETCH(QString, code);
        QFETCH(QString, message);
        open({{"01", "01", "1"}, {"01", "02", "1"}});
        screen->TreeView1->setCurrentItem(under.isEmpty() ? pharmacology(1) : node(under));
        if (adding)
            screen->TBtnAddClick();
        else
            screen->TBtnEditClick();
        screen->edtCJYLBH->setText(code);
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{message});
        QCOMPARE(screen->EditMode, adding ? 1 : 2);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(CJYLBH, ',' ORDER BY CJYLBH) FROM BM_CJYLBM"))
                     .toString(),
                 QStringLiteral("01,02"));
    }

    // A branch with drugs filed under any of its classes stays, and the message says how
    // many drugs would point at nothing.
    void branchWithDrugsStays()
    {
        open({{"01", "01", "0"}, {"01", "0101", "1"}, {"01", "02", "1"}});
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET CYLLSH=(SELECT LSH000 FROM BM_CJYLBM WHERE CJYLBH='0101')"
                                   " WHERE YPNM00 IN (1,2)"));
        screen->TreeView1->setCurrentItem(node(QStringLiteral("01")));
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("该药理及其子药理已有2种药品使用,不能删除!"));
        QCOMPARE(f.count(QStringLiteral("BM_CJYLBM")), 3);
        QVERIFY(node(QStringLiteral("0101")));
    }

    void allClassesGiveAnEmptyTree()
    {
        open({{"01", "01", "1"}});
        QVERIFY(screen->TreeView1->topLevelItemCount() > 0);
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        QCOMPARE(screen->ECmb_YPLB->currentText(), QStringLiteral("<全部>"));
        QCOMPARE(screen->TreeView1->topLevelItemCount(), 0);
    }
};

QTEST_MAIN(TestCjylwh)
#include "tst_cjylwh.moc"
