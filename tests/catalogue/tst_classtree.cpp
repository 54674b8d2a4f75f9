// The two class tree editors: a new class takes its level, parent and next sort
// number from the selected node, moves exchange sort numbers within a level, and
// a class with lower classes, drugs or grants is never deleted.
#include "../requisition/entryfixture.h"
#include "catalogue/classtreeeditor.h"
#include "foundation/handlerframe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

// Drives both tree editors through their common base class, with ClassTreeKind choosing the table,
// its columns and the screen to build. A test seeds classes written as short strings, opens the
// editor, selects a node by id, clicks, and then compares the messages, the editor's state and the
// table. Seeding comes before open(), so that the new screen finds the classes in the table. The
// fixture is started and finished around each data row, and the screen is destroyed before the
// fixture ends. The declaration on this line lets the kind be a column of test data.
Q_DECLARE_METATYPE(ClassTreeKind)

class TestClassTree : public QObject
{
    Q_OBJECT
    EntryFixture f;
    // Held by the base type, so the same test code can work either editor. open() replaces the
    // screen held before.
    std::unique_ptr<TClassTreeEditor> screen;

    // Classes "id:parent:level:sort:code" of the kind; pathway rows are drug classes.
    void seed(ClassTreeKind kind, const QStringList &rows)
    {
        for (const QString &row : rows) {
            // "3:1:2:4" is class 3 under parent 1, on level 2, with sort number 4. The first four
            // parts must be there, even if empty; the code may be left out, since value(4) then
            // gives an empty string. Insurance rows ignore the code.
            const QStringList v = row.split(QLatin1Char(':'));
            // An empty fourth part, as in "1:0:1:", is stored as NULL and not as 0, which gives a
            // class without a sort number.
            const QVariant sort = v.at(3).isEmpty() ? QVariant() : QVariant(v.at(3).toInt());
            // FLID00 means different things in the two tables: the class's own id in LJ_YPFL00,
            // but the parent's id in BM_YBYLZD, where the own id is YLID00. Both branches name a
            // class 类 and its id, and tests rely on that name.
            if (kind == ClassTreeKind::Pathway)
                f.db->admin(QStringLiteral("INSERT INTO LJ_YPFL00(FLID00,FQID00,CC0000,PXH000,BH0000,FLMC00,SFYP00) "
                                           "VALUES (?,?,?,?,?,?,'Y')"),
                            {v.at(0).toInt(), v.at(1).toInt(), v.at(2).toInt(), sort, v.value(4),
                             QStringLiteral("类") + v.at(0)});
            else
                f.db->admin(QStringLiteral("INSERT INTO BM_YBYLZD(YLID00,FLID00,CC0000,PXH000,YLMC00,YXBZ00) "
                                           "VALUES (?,?,?,?,?,'1')"),
                            {v.at(0).toInt(), v.at(1).toInt(), v.at(2).toInt(), sort, QStringLiteral("类") + v.at(0)});
        }
    }

    void open(ClassTreeKind kind)
    {
        if (kind == ClassTreeKind::Pathway)
            screen = std::make_unique<TFrmCP_YPZDYFLWH>();
        else
            screen = std::make_unique<TFrmYK_YBYLWH>();
        screen->show();
        QApplication::setActiveWindow(screen.get());
    }

    // "id:sort" of every class of the kind, by id.
    QString sorts(ClassTreeKind kind)
    {
        // Without coalesce a NULL sort number would make the whole "id:sort" text NULL, and
        // string_agg would skip the class. With it, class 1 without a number reads "1:".
        const QString sql =
            kind == ClassTreeKind::Pathway
                ? QStringLiteral("SELECT string_agg(FLID00||':'||coalesce(PXH000::text,''),',' ORDER BY "
                                 "FLID00) FROM LJ_YPFL00")
                : QStringLiteral("SELECT string_agg(YLID00||':'||coalesce(PXH000::text,''),',' ORDER BY "
                                 "YLID00) FROM BM_YBYLZD");
        return f.db->adminValue(sql).toString();
    }

    // Counts the whole table, so a refused save or a refused deletion shows as an unchanged
    // number.
    int count(ClassTreeKind kind)
    {
        return f.db
            ->adminValue(kind == ClassTreeKind::Pathway ? QStringLiteral("SELECT count(*) FROM LJ_YPFL00")
                                                        : QStringLiteral("SELECT count(*) FROM BM_YBYLZD"))
            .toInt();
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        // Each case starts from its own classes, without the demo hospital's.
        f.db->admin(QStringLiteral("DELETE FROM LJ_YPFLMX"));
        // The drugs filed in LJ_YPFLMX are removed as well: left behind, they could belong to a
        // test class that happens to get the same id, and would then block its deletion.
        f.db->admin(QStringLiteral("DELETE FROM LJ_YPFL00"));
        // New classes draw their ids past the fixture's.
        f.db->adminValue(QStringLiteral("SELECT setval('SQ_BM_YBYLZD_YLID00', 1000)"));
    }
    void cleanup()
    {
        // The screen goes first, while the database it works on is still up.
        screen.reset();
        f.finish();
    }

    void addTakesLevelParentAndNextSort_data()
    {
        QTest::addColumn<ClassTreeKind>("kind");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("expected"); // level:parent:sort
        // The gap between 1 and 7 on the top level tells the two ways of numbering apart: the
        // highest number plus one gives the expected 8, while counting the classes would give 3.
        const QStringList tree{QStringLiteral("1:0:1:1"), QStringLiteral("2:0:1:7"), QStringLiteral("3:1:2:4")};
        for (auto kind : {ClassTreeKind::Pathway, ClassTreeKind::Insurance}) {
            // Put into the row names, so that the rows of the two kinds can be told apart in the
            // test output.
            const char *k = kind == ClassTreeKind::Pathway ? "pathway" : "insurance";
            // Id "0" selects the root. A class added there is on level 1 with parent 0, and with
            // no other class it gets number 1.
            QTest::addRow("%s, first top class", k) << kind << QStringList() << "0"
                                                    << "1:0:1";
            QTest::addRow("%s, top beside others", k) << kind << tree << "0"
                                                      << "1:0:8";
            QTest::addRow("%s, under a class", k) << kind << tree << "1"
                                                  << "2:1:5";
            // Class 3 is on level 2, so the new class is the first one on level 3 and starts at 1.
            QTest::addRow("%s, under a leaf", k) << kind << tree << "3"
                                                 << "3:3:1";
        }
    }
    void addTakesLevelParentAndNextSort()
    {
        QFETCH(ClassTreeKind, kind);
        QFETCH(QStringList, rows);
        QFETCH(QString, under);
        QFETCH(QString, expected);
        seed(kind, rows);
        open(kind);
        QVERIFY(screen->SelectNode(under));
        screen->BtnAddClick();
        QCOMPARE(screen->State, QStringLiteral("ADD"));
        // The sort number is proposed as soon as adding begins, before anything is saved.
        // section() takes the text after the second colon: "8" from "1:0:8".
        QCOMPARE(screen->EditPXH->text(), expected.section(QLatin1Char(':'), 2));
        screen->EditFLMC->setText(QStringLiteral("抗生素"));
        if (kind == ClassTreeKind::Pathway)
            screen->EditFourth->setText(QStringLiteral("K01"));
        screen->BtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(screen->State, QStringLiteral("BROWSE"));
        // The five values are joined in SQL, where one NULL makes the whole result NULL, so a
        // column the save left unset fails the comparison. Adding under class 1 in the pathway
        // table should give "2:1:5:KSS:Y".
        const QString sql =
            kind == ClassTreeKind::Pathway
                ? QStringLiteral("SELECT CC0000||':'||FQID00||':'||PXH000||':'||PYSM00||':'||SFYP00 FROM LJ_YPFL00 "
                                 "WHERE FLMC00='抗生素'")
                : QStringLiteral("SELECT CC0000||':'||FLID00||':'||PXH000||':'||PYSM00||':'||YXBZ00 FROM BM_YBYLZD "
                                 "WHERE YLMC00='抗生素'");
        QCOMPARE(f.db->adminValue(sql).toString(),
                 expected + (kind == ClassTreeKind::Pathway ? QStringLiteral(":KSS:Y") : QStringLiteral(":KSS:1")));
        // The saved class is selected in the rebuilt tree.
        QCOMPARE(screen->Selected().Name, QStringLiteral("抗生素"));
    }

    void saveRefusesWithNothingWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("message");
        // Two blanks, not an empty text: a name of blanks only counts as no name.
        QTest::newRow("empty name") << "  "
                                    << ""
                                    << "1"
                                    << "请输入[类别名称]";
        QTest::newRow("code of another class") << "新类"
                                               << "A1"
                                               << "1"
                                               << "编号已存在！";
        // B9 is a free code and the name is filled in, so only the sort number can be the reason
        // for the refusal.
        QTest::newRow("sort number not a number") << "新类"
                                                  << "B9"
                                                  << "x1"
                                                  << "数据出错,输入的内容格式不正确.";
    }
    void saveRefusesWithNothingWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, sort);
        QFETCH(QString, message);
        seed(ClassTreeKind::Pathway, {QStringLiteral("1:0:1:1:A1")});
        open(ClassTreeKind::Pathway);
        // No node is selected first: the editor opens on the root, so the class would be added at
        // the top.
        screen->BtnAddClick();
        screen->EditFLMC->setText(name);
        screen->EditFourth->setText(code);
        screen->EditPXH->setText(sort);
        RunHandler([this] { screen->BtnSaveClick(); });
        // Looks for the message within the collected texts, so other text around it doesn't
        // matter.
        QVERIFY2(f.prompter->texts().join('|').contains(message), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(count(ClassTreeKind::Pathway), 1);
    }

    // A changed code may stay the class's own.
    void editKeepsOwnCodeAndRedrawsInitials()
    {
        seed(ClassTreeKind::Pathway, {QStringLiteral("1:0:1:1:A1")});
        open(ClassTreeKind::Pathway);
        QVERIFY(screen->SelectNode(QStringLiteral("1")));
        screen->BtnEditClick();
        // Empties the field first, so that the typed text replaces the old name instead of being
        // added to it.
        screen->EditFLMC->setText(QString());
        // Typed as an input method hands it over: one key event carrying the text.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("青霉素"));
        // QLineEdit reports typed text through textEdited but stays silent there for setText(), so
        // the event takes the path of a user's typing.
        QApplication::sendEvent(screen->EditFLMC, &typed);
        screen->BtnSaveClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT FLMC00||':'||PYSM00||':'||BH0000 FROM LJ_YPFL00")).toString(),
                 QStringLiteral("青霉素:QMS:A1"));
    }

    void move_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // Two top classes, and under each one class of level 2.
        const QStringList tree{"1:0:1:1", "2:0:1:2", "3:1:2:1", "4:2:2:2"};
        // Classes 4 and 3 have different parents but share level 2, so they exchange 2 and 1. The
        // top classes have the same two numbers and keep them.
        QTest::newRow("up past another parent's class") << tree << "4" << true << ""
                                                        << "1:1,2:2,3:2,4:1";
        QTest::newRow("down") << tree << "1" << false << ""
                              << "1:2,2:1,3:1,4:2";
        // Class 3 has the lowest number on its level. The message comes and no number changes.
        QTest::newRow("first of the level") << tree << "3" << true << "不能前移了!"
                                            << "1:1,2:2,3:1,4:2";
        QTest::newRow("last of the level") << tree << "2" << false << "不能下移了!"
                                           << "1:1,2:2,3:1,4:2";
        // Exchanging 5 with 5 would move nothing, so the class that ends up behind gets one more:
        // class 2 goes before class 1, which becomes 6.
        QTest::newRow("equal numbers, up") << QStringList{"1:0:1:5", "2:0:1:5"} << "2" << true << ""
                                           << "1:6,2:5";
        // The same pair seen from the other side: class 1 moves behind class 2 and gets 6, so both
        // ways of asking end in the same order.
        QTest::newRow("equal numbers, down") << QStringList{"1:0:1:5", "2:0:1:5"} << "1" << false << ""
                                             << "1:6,2:5";
        // A class without a number comes last in the level's order.
        QTest::newRow("no sort number") << QStringList{"1:0:1:", "2:0:1:5"} << "1" << true
                                        << "数据异常不能移动!(sPXH1=, sPXH2=5)"
                                        << "1:,2:5";
    }
    void move()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, id);
        QFETCH(bool, up);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        for (auto kind : {ClassTreeKind::Pathway, ClassTreeKind::Insurance}) {
            // Both kinds run within one data row, without init() between them, so each round
            // clears the tables itself.
            f.db->admin(QStringLiteral("DELETE FROM LJ_YPFL00"));
            f.db->admin(QStringLiteral("DELETE FROM BM_YBYLZD"));
            // Messages of the first round would otherwise be counted again in the second.
            f.prompter->clear();
            seed(kind, rows);
            open(kind);
            QVERIFY(screen->SelectNode(id));
            up ? screen->TbtnPriorClick() : screen->TbtnNextClick();
            // With no messages the joined text is empty, so a row with an empty message also
            // checks that the move was silent.
            QCOMPARE(f.prompter->texts().join('|'), message);
            QCOMPARE(sorts(kind), expected);
            // The class stays selected after a move and after a refusal, so a further click acts
            // on the same class.
            QCOMPARE(screen->Selected().Id, id);
        }
    }

    // Classes of treatment items share the table and the levels, but never take part
    // in reordering the drug classes.
    void moveStaysWithinTheDrugClasses()
    {
        // Class 9 gets number 2, right between these two. If it took part, moving class 2 up would
        // exchange 3 with 2 and leave class 1 at 1.
        seed(ClassTreeKind::Pathway, {"1:0:1:1", "2:0:1:3"});
        f.db->admin(QStringLiteral("INSERT INTO LJ_YPFL00(FLID00,FQID00,CC0000,PXH000,FLMC00,SFYP00) "
                                   "VALUES (9,0,1,2,'检查','N')"));
        open(ClassTreeKind::Pathway);
        QVERIFY(screen->SelectNode(QStringLiteral("2")));
        screen->TbtnPriorClick();
        QVERIFY2(f.prompter->texts().isEmpty(), qPrintable(f.prompter->texts().join('|')));
        // sorts() reads the table without regard to SFYP00, so the untouched number of class 9 can
        // be checked here too.
        QCOMPARE(sorts(ClassTreeKind::Pathway), QStringLiteral("1:3,2:1,9:2"));
    }

    void deleteRefusals_data()
    {
        QTest::addColumn<ClassTreeKind>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("attach");
        QTest::addColumn<QString>("message");
        const QString children = QStringLiteral("必须先删除子节点，再删除父节点！");
        QTest::newRow("pathway class with a lower class") << ClassTreeKind::Pathway << "1"
                                                          << "" << children;
        // The root is refused with the same message as a class that has lower classes.
        QTest::newRow("pathway root with classes") << ClassTreeKind::Pathway << "0"
                                                   << "" << children;
        QTest::newRow("insurance class with a lower class") << ClassTreeKind::Insurance << "1"
                                                            << "" << children;
        // Class 2 has no lower class in the seeded tree, so only the attached row can be what
        // stops the deletion. The same holds for the two insurance rows below.
        QTest::newRow("pathway class with a drug") << ClassTreeKind::Pathway << "2"
                                                   << "INSERT INTO LJ_YPFLMX VALUES (2, 1, ' ', '0')"
                                                   << "该分类下还有药品，不能删除！";
        QTest::newRow("insurance class of a drug") << ClassTreeKind::Insurance << "2"
                                                   << "INSERT INTO BM_YDYBYL(YPNM00,YLID00) VALUES (1, 2)"
                                                   << "该分类下还有药品，不能删除！";
        QTest::newRow("insurance class granted to a disease") << ClassTreeKind::Insurance << "2"
                                                              << "INSERT INTO BM_TSBZYL VALUES (1, 'M01', '12', 2)"
                                                              << "该分类已对应特殊病种，不能删除！";
    }
    void deleteRefusals()
    {
        QFETCH(ClassTreeKind, kind);
        QFETCH(QString, id);
        QFETCH(QString, attach);
        QFETCH(QString, message);
        seed(kind, {"1:0:1:1", "2:1:2:1"});
        if (!attach.isEmpty())
            f.db->admin(attach);
        open(kind);
        QVERIFY(screen->SelectNode(id));
        // Any question is answered with yes, so the classes can't have been kept just because the
        // user declined.
        f.prompter->answer({true});
        screen->BtnDeleteClick();
        // Only the end is compared, since a question may come before the refusal.
        QVERIFY2(f.prompter->texts().join('|').endsWith(message), qPrintable(f.prompter->texts().join('|')));
        QCOMPARE(count(kind), 2);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("left");
        QTest::newRow("yes") << true << 1;
        QTest::newRow("no") << false << 2;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        QFETCH(int, left);
        seed(ClassTreeKind::Insurance, {"1:0:1:1", "2:1:2:1"});
        open(ClassTreeKind::Insurance);
        QVERIFY(screen->SelectNode(QStringLiteral("2")));
        f.prompter->answer({yes});
        screen->BtnDeleteClick();
        // The list must hold the question alone, so a deletion that succeeds reports nothing more.
        // The question gives the plain name, without the outline number shown in the tree.
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("是否删除此节点[类2]?")});
        QCOMPARE(count(ClassTreeKind::Insurance), left);
        QCOMPARE(screen->State, QStringLiteral("BROWSE"));
    }

    // A class whose parent is missing still shows, as a top node beside the root;
    // insurance classes read with their outline number and remark.
    void treeShape()
    {
        // No class has id 77, so class 5 has no parent to hang under, although its level is 2.
        seed(ClassTreeKind::Insurance, {"1:0:1:2", "2:1:2:3", "5:77:2:1"});
        f.db->admin(QStringLiteral("UPDATE BM_YBYLZD SET BZ0000='注' WHERE YLID00=2"));
        open(ClassTreeKind::Insurance);
        QTreeWidget *tree = screen->TreeViewYZFL;
        QCOMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("全部"));
        // The outline number is built from the sort numbers down the branch, not from ids: class 1
        // has number 2, and class 2 below it has number 3, hence "2.3.". Class 5 without its
        // parent shows only its own 1.
        QCOMPARE(root->child(0)->text(0), QStringLiteral("2.类1"));
        QCOMPARE(root->child(0)->child(0)->text(0), QStringLiteral("2.3.类2,注"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("1.类5"));
        QCOMPARE(tree->currentItem(), root);
    }

    void leavingAnEditedNodeAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("selected");
        QTest::newRow("keep the edit") << false << "1";
        QTest::newRow("give it up") << true << "2";
    }
    void leavingAnEditedNodeAsks()
    {
        QFETCH(bool, yes);
        QFETCH(QString, selected);
        seed(ClassTreeKind::Pathway, {"1:0:1:1", "2:0:1:2"});
        open(ClassTreeKind::Pathway);
        QVERIFY(screen->SelectNode(QStringLiteral("1")));
        screen->BtnEditClick();
        screen->EditFLMC->setText(QStringLiteral("改名"));
        // Queued before the selection changes, because the question comes up while SelectNode() is
        // still running.
        f.prompter->answer({yes});
        // The result isn't checked here, since staying on class 1 is the right outcome when the
        // answer is no.
        screen->SelectNode(QStringLiteral("2"));
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("是否放弃当前节点的数据修改?")});
        // After a no the selection must be back on class 1, so that the fields being edited and
        // the selected node still belong together.
        QCOMPARE(screen->Selected().Id, selected);
    }
};

QTEST_MAIN(TestClassTree)
#include "tst_classtree.moc"
