// Assigning drugs to secondary pharmacology classes on the demo hospital: the
// tree nested by code, ticked drugs written with the selected class, and the
// saves that must fail or write nothing.
#include "../requisition/entryfixture.h"
#include "catalogue/yk_ypcjyl.h"
#include "foundation/expandcombobox.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QApplication>
#include <QTreeWidget>

// open() replaces the demo's classes with a known set; each test then ticks drugs by writing to
// Query1, selects a tree node and calls the save handler directly. Results are read back from the
// database through f, and messages from f.prompter, so a test sees what was stored as well as what
// the user was told.
class TestYpcjyl : public QObject
{
    Q_OBJECT
    EntryFixture f;
    std::unique_ptr<TfrmYK_YPCJYL> screen;

    // The screen on western drugs of the first pharmacology class, with two classes
    // of its own: 05 and 0501 (the demo's classes removed).
    void open()
    {
        // The drugs let go of their classes before the classes are deleted, so none points at a
        // missing one. It also makes any CYLLSH found later the test's own doing.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET CYLLSH=NULL"));
        f.db->admin(QStringLiteral("DELETE FROM BM_CJYLBM"));
        // LSH000 is the value a drug stores in CYLLSH, while CJYLBH is the code the tree nests by.
        // Class 06 belongs to pharmacology 02 and must stay out of the tree while 01 is chosen.
        f.db->admin(QStringLiteral("INSERT INTO BM_CJYLBM (LSH000,LBBH00,YLBH00,CJYLBH,CJYLMC,FLAG00) VALUES "
                                   "(501,'0','01','05','甲类','0'),(502,'0','01','0501','甲一','1'),"
                                   "(601,'0','02','06','乙类','1')"));
        screen = std::make_unique<TfrmYK_YPCJYL>();
        // The unique_ptr owns the screen; if closing deleted it as well, it would be destroyed
        // twice.
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        QTest::qWait(0);
        // The tests rely on these starting choices. A failed QCOMPARE leaves only open(), and the
        // calling test runs on.
        QCOMPARE(screen->ECmb_YPLB->CurrentValue(), QStringLiteral("0"));
        QCOMPARE(screen->ECmb_YPYL->CurrentValue(), QStringLiteral("01"));
        QCOMPARE(screen->ECmb_YPZT->currentText(), QStringLiteral("正常"));
    }

    // Searches all levels for the code kept under Qt::UserRole. A code not in the tree gives
    // nullptr, which setCurrentItem takes as no selection.
    QTreeWidgetItem *node(const QString &code)
    {
        for (QTreeWidgetItemIterator it(screen->fcTreeViewBZFL); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == code)
                return *it;
        return nullptr;
    }

    // Ticks the first n drugs; their keys.
    QStringList tick(int n)
    {
        // n must not exceed the rows listed; 0 ticks nothing and returns an empty list.
        QStringList keys;
        for (int row = 0; row < n; ++row) {
            screen->Query1->SetValue(row, QStringLiteral("XZFLAG"), QStringLiteral("1"));
            keys << screen->Query1->Value(row, QStringLiteral("YPNM00")).toString();
        }
        return keys;
    }

    // keys is pasted into the IN list as it stands, so it needs at least one number, and several
    // are joined by commas.
    int withClass(const QString &keys, int lsh)
    {
        return f.count(QStringLiteral("BM_YD0000"), QStringLiteral("YPNM00 IN (%1) AND CYLLSH=%2").arg(keys).arg(lsh));
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        // Set before open() constructs the screen, whose first category is then expected to be 0.
        SessionDeptName = QStringLiteral("西药库");
    }
    void cleanup()
    {
        // The screen goes before the fixture finishes, so it does not outlive the database it was
        // opened on.
        screen.reset();
        f.finish();
    }

    // The grid's titles are words, the tick column's included.
    void gridTitles()
    {
        open();
        QStringList titles;
        QAbstractItemModel *model = screen->DBGridEh1->model();
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal).toString();
        // The whole list is compared, so a column added, dropped or moved fails here too.
        QCOMPARE(titles, (QStringList{"选择", "次级药理", "药品编码", "药品名称", "通用名", "规格", "单位", "零售价"}));
    }

    void treeNestsByCodePrefix()
    {
        QTreeWidget tree;
        QStringList codes;
        // The codes are given out of order, 0201 ahead of its parent 02, so the nesting cannot
        // lean on the order of the input.
        BuildCodePrefixTree(&tree,
                            {{QStringLiteral("0201"), QStringLiteral("乙一")},
                             {QStringLiteral("01"), QStringLiteral("甲")},
                             {QStringLiteral("020101"), QStringLiteral("乙一一")},
                             {QStringLiteral("0101"), QStringLiteral("甲一")},
                             {QStringLiteral("02"), QStringLiteral("乙")}},
                            codes);
        // In text order a prefix comes before the longer codes that start with it, so parents
        // precede their children.
        QCOMPARE(codes, (QStringList{"01", "0101", "02", "0201", "020101"}));
        QCOMPARE(tree.topLevelItemCount(), 2);
        QTreeWidgetItem *first = tree.topLevelItem(0);
        QTreeWidgetItem *second = tree.topLevelItem(1);
        QCOMPARE(first->text(0), QStringLiteral("甲"));
        QCOMPARE(first->childCount(), 1);
        QCOMPARE(first->child(0)->childCount(), 0);
        // 020101 starts with both 02 and 0201 and must hang under the longer one.
        QCOMPARE(second->child(0)->text(0), QStringLiteral("乙一"));
        QCOMPARE(second->child(0)->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("020101"));
    }

    // The ticked drugs take the selected class, whatever class they had; the grid is
    // reloaded with no ticks and the new class names.
    void saveWritesTheSelectedClass()
    {
        open();
        // Only 05 is at the top: 0501 nests inside it.
        QCOMPARE(screen->fcTreeViewBZFL->topLevelItemCount(), 1);
        QVERIFY(screen->Query1->RecordCount() >= 3);
        const QStringList keys = tick(2);
        // Changed after the grid was loaded, so the first ticked drug already has class 501 and
        // the second has none; both must end with 502.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET CYLLSH=501 WHERE YPNM00=?"), {keys.first().toInt()});
        screen->fcTreeViewBZFL->setCurrentItem(node(QStringLiteral("0501")));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(withClass(keys.join(','), 502), 2);
        // Two drugs with a class in the whole table means no unticked drug was written.
        QCOMPARE(f.count(QStringLiteral("BM_YD0000"), QStringLiteral("CYLLSH IS NOT NULL")), 2);
        QCOMPARE(screen->Query1->Value(0, QStringLiteral("XZFLAG")).toString(), QStringLiteral("0"));
        QCOMPARE(screen->Query1->Value(0, QStringLiteral("CJYLMC")).toString(), QStringLiteral("甲一"));
    }

    // Saves that write nothing: no class selected; no drug ticked; a code two classes share.
    void refusedSaveWritesNothing_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("ticked");
        QTest::addColumn<bool>("sharedCode");
        QTest::addColumn<QString>("message");
        // An empty message stands for a save that says nothing at all.
        QTest::newRow("no class selected") << false << 1 << false << QString();
        QTest::newRow("nothing ticked") << true << 0 << false << QStringLiteral("保存时失败！");
        QTest::newRow("code shared") << true << 1 << true << QStringLiteral("保存时失败！");
    }
    void refusedSaveWritesNothing()
    {
        QFETCH(bool, select);
        QFETCH(int, ticked);
        QFETCH(bool, sharedCode);
        QFETCH(QString, message);
        open();
        // With 502 and 503 both under code 0501, the code no longer leads to one LSH000.
        if (sharedCode) {
            f.db->admin(QStringLiteral("INSERT INTO BM_CJYLBM (LSH000,LBBH00,YLBH00,CJYLBH,CJYLMC,FLAG00) VALUES "
                                       "(503,'0','01','0501','甲一重','1')"));
            screen->TBtnRefreshClick();
        }
        tick(ticked);
        screen->fcTreeViewBZFL->setCurrentItem(select ? node(QStringLiteral("0501")) : nullptr);
        screen->TBtnSaveClick();
        if (message.isEmpty()) {
            QCOMPARE(f.prompter->texts(), QStringList());
        } else {
            QCOMPARE(f.prompter->records.size(), 1);
            QCOMPARE(f.prompter->records.first().caption, QStringLiteral("出错"));
            QVERIFY2(f.prompter->last().startsWith(message), qPrintable(f.prompter->last()));
        }
        if (sharedCode) {
            // The user reads the system's words; the server's text is the detail beneath.
            QVERIFY2(f.prompter->last().endsWith(QStringLiteral("系统出错,请稍候再试.")),
                     qPrintable(f.prompter->last()));
            QVERIFY(f.prompter->records.last().details.contains(QStringLiteral("more than one row")));
        }
        // The count can cover the whole table because open() cleared every drug's class.
        QCOMPARE(f.count(QStringLiteral("BM_YD0000"), QStringLiteral("CYLLSH IS NOT NULL")), 0);
    }

    // 停用 lists only stopped drugs, whose class can be set all the same.
    void stoppedDrugsCanBeAssigned()
    {
        // The stopped drug is picked from category 0 and pharmacology 01, the choices the screen
        // opens with, so it appears once the status is switched.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET TZRQ00='20250101' WHERE YPNM00=(SELECT min(YPNM00) FROM "
                                   "BM_YD0000 WHERE LBBH00='0' AND YLBH00='01')"));
        open();
        const int normal = screen->Query1->RecordCount();
        // Choosing the status reloads the list by itself; no refresh is called before the count.
        screen->ECmb_YPZT->SetItemIndex(1);
        QCOMPARE(screen->Query1->RecordCount(), 1);
        QVERIFY(normal >= 1);
        const QStringList keys = tick(1);
        screen->fcTreeViewBZFL->setCurrentItem(node(QStringLiteral("05")));
        screen->TBtnSaveClick();
        QCOMPARE(withClass(keys.first(), 501), 1);
    }
};

QTEST_MAIN(TestYpcjyl)
#include "tst_ypcjyl.moc"
