// The research store's stock query on the demo research store (61): one row per drug,
// disease kind and medication number, the batches of the row below, rows without stock
// only on request, amounts at each batch's own prices, and the books still agree.
#include "foundation/expandcombobox.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printgridcapture.h"
#include "screenfixture.h"
#include "shell/screenregistry.h"
#include "stock/drugfilterbar.h"
#include "stock/yk_ypkccx_ky.h"
#include "stockfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>

namespace {

// Reads by row index in the query's own order, so a comparison pins the sorting as well as the
// values. Values come back as trimmed text, which means numbers are compared as written ("4.5",
// "56"), and an empty query gives an empty list.
QStringList ResearchColumn(const YkQuery *q, const QString &field)
{
    QStringList out;
    for (int row = 0; row < q->RecordCount(); ++row)
        out << q->Value(row, field).toString().trimmed();
    return out;
}

} // namespace

// Seeds receipts and issues by direct SQL, then reads the screen's two queries: QueryBHKC holds
// the stock rows and QueryYPPCKC the batches of the current row. Most tests run stock(), adjust
// the data or the store globals, call open() and compare whole columns. The globals must be in
// place before the screen is constructed, and the test deletes the screen that open() returns.
class TestYpkccxKy : public QObject
{
    Q_OBJECT
    StockFixture f;

    // A research receipt of the project and disease kind, confirmed: lines of
    // (number id or none, boxes, purchase price, retail price) of one drug.
    void receive(const QString &no, int disease, int drug, const QList<QList<QVariant>> &lines)
    {
        // The note goes in as header, then lines, then the confirming update, so that the
        // confirmation meets a complete note.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                                   " LBBH00, JHRQ00, JHSJ00, XMID00, GCBZID) VALUES (?, 61, 1004, 10101, '01', '01',"
                                   " 0, '0', '20260301', '09:00:00', 1, ?)"),
                    {no, disease});
        // Quantity and purchase price are bound twice, once for their own columns and once for the
        // amount: 4.5 boxes at 23.66 give 106.47. Name, size, unit and wholesale price are copied
        // from the drug's master row, so a drug number unknown there inserts no line and raises no
        // error.
        for (const QList<QVariant> &l : lines)
            f.db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                       " FPGJDJ, GJDJ00, KL0000, GJJE00, LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ,"
                                       " JHRQ00, BHID00) SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, ?, ?, ?, 1,"
                                       " round(?::numeric * ?::numeric, 2), ?, PFJ000, 0, 'P' || ?, '20271231',"
                                       " '20260301', ? FROM BM_YD0000 WHERE YPNM00 = ?"),
                        {no, l[1], l[2], l[2], l[1], l[2], l[3], no, l[0], drug});
        f.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', QRRQ00 = '20260301', QRSJ00 = '09:30:00',"
                                   " QRRBH0 = 1004 WHERE RKDH00 = ?"),
                    {no});
    }
    // The numbered package issued whole to the research pharmacy.
    void issueNumber(int number)
    {
        // The issue header is inserted already confirmed, ahead of its line. Its number is fixed
        // at KC01, so a test can call this helper once.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00,"
                                   " QLZT00, QRRQ00, QRSJ00, QRRBH0, XMID00, GCBZID) VALUES ('KC01', 61, 62, 1004,"
                                   " '05', '20260302', '10:00:00', '1', '20260302', '10:00:00', 1004, 1, 11)"));
        // Quantity, prices and YPRKPC are copied from the receipt line carrying the number, so the
        // issue draws on that very batch and takes all of it. For number 3 that is one box, which
        // leaves zero.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPCKMX (YPQLDH, YPQLPC, YPRKPC, YPNM00, YPMC00, YPGG00, CKDW00,"
                                   " ZHL000, CKSL00, GJDJ00, PFDJ00, LSDJ00, CXBZ00) SELECT 'KC01', NULL, YPRKPC,"
                                   " YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00, GJDJ00, PFDJ00, LSDJ00, 'Z'"
                                   " FROM YK_YPRKMX WHERE BHID00 = ?"),
                    {number});
    }
    // Leaves the screen shown, with the widest filters and freshly queried. The caller owns it.
    TfrmYK_YPKCCX_KY *open()
    {
        auto *screen = new TfrmYK_YPKCCX_KY;
        screen->show();
        QApplication::setActiveWindow(screen);
        // every class, every pharmacology class
        screen->FilterBar->ECmb_YPLB->SetItemIndex(screen->FilterBar->ECmb_YPLB->count() - 1);
        // The guard stops further choices once 全部 is chosen, wherever it stands among the top
        // entries.
        for (int i = 0; i < screen->FilterBar->TCMB_YPYL->TopCount(); ++i)
            if (screen->FilterBar->TCMB_YPYL->ChosenText() != QStringLiteral("全部"))
                screen->FilterBar->TCMB_YPYL->Choose(i);
        // Refreshing comes last so that the rows belong to the filters just set. The tests read
        // the queries as soon as this returns.
        screen->TBtnRefreshClick();
        return screen;
    }
    // Gives five stock rows: three numbered boxes under disease kind 11, and two unnumbered
    // batches under kind 12. The half box makes an amount that needs rounding.
    void stock()
    {
        // drug 31 (boxes of 24): numbers 001-003, one box each
        receive(QStringLiteral("KR01"), 11, 31, {{1, 1, 37.45, 43.07}, {2, 1, 37.45, 43.07}, {3, 1, 37.45, 43.07}});
        // drug 33 without numbers: four and a half boxes, then two at another price
        receive(QStringLiteral("KR02"), 12, 33, {{999999999, 4.5, 23.66, 27.21}});
        // A separate note instead of a second line on KR02, so that RKDH00 tells the two batches
        // of the same drug apart.
        receive(QStringLiteral("KR03"), 12, 33, {{999999999, 2, 25.05, 28.00}});
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        // Some tests overwrite these two globals, so they are set again before each test.
        StoreDeptId = 61;
        SessionDeptName = QStringLiteral("科研药库");
    }
    void cleanup() { f.finish(); }

    void registeredForTheResearchStore()
    {
        RegisterMainScreenClasses();
        QVERIFY(FindScreenClass(QStringLiteral("TfrmYK_YPKCCX_KY")));
    }

    void rowPerNumberWithItsBatches()
    {
        stock();
        auto *screen = open();
        YkQuery *q = screen->QueryBHKC;
        // The numbered rows come first. The two unnumbered ones share drug and disease kind and
        // still stay apart, as their quantities 4.5 and 2 show below.
        QCOMPARE(ResearchColumn(q, QStringLiteral("BH0000")), QStringList({"001", "002", "003", "", ""}));
        QCOMPARE(ResearchColumn(q, QStringLiteral("GCBZMC")),
                 QStringList({"原发性高血压", "原发性高血压", "原发性高血压", "高血压性心脏病", "高血压性心脏病"}));
        QCOMPARE(ResearchColumn(q, QStringLiteral("KCSL00")), QStringList({"1", "1", "1", "4.5", "2"}));
        // each row's amounts at its batch's prices, rounded once: 4.5 x 27.21 = 122.445
        QCOMPARE(ResearchColumn(q, QStringLiteral("KCJE00")), QStringList({"43.07", "43.07", "43.07", "122.45", "56"}));
        // Purchase amounts follow each batch's own price too: 4.5 x 23.66 = 106.47 and 2 x 25.05 =
        // 50.10, written without the closing zero.
        QCOMPARE(ResearchColumn(q, QStringLiteral("GJJE00")),
                 QStringList({"37.45", "37.45", "37.45", "106.47", "50.1"}));
        // Records count from 0, so this is the second row, number 002. Moving the record is enough
        // to reload the batches.
        q->SetRecNo(1);
        QCOMPARE(ResearchColumn(screen->QueryYPPCKC, QStringLiteral("RKDH00")), QStringList{"KR01"});
        QCOMPARE(ResearchColumn(screen->QueryYPPCKC, QStringLiteral("BH0000")), QStringList{"002"});
        // The tab title follows the current row with name, size and 43.07, which for a single box
        // is both price and amount.
        QCOMPARE(screen->PageControl1->tabText(0), QStringLiteral("药品总库存          降压片XH101(10mg*24片) 43.07"));
        // The fifth row must list KR03 alone, although KR02 holds the same drug without a number.
        q->SetRecNo(4);
        QCOMPARE(ResearchColumn(screen->QueryYPPCKC, QStringLiteral("RKDH00")), QStringList{"KR03"});
        screen->DBGridEh1DblClick();
        QCOMPARE(screen->PageControl1->currentIndex(), 1);
        delete screen;
    }

    // Opened, the screen shows the stock of its starting class at once; choosing a
    // pharmacology class shows that class's stock without 刷新.
    void opensOnItsStockAndFollowsThePharmacology()
    {
        stock();
        // Built by hand because open() would change the filters and refresh, which would hide what
        // the screen does by itself.
        auto *screen = new TfrmYK_YPKCCX_KY;
        screen->show();
        QApplication::setActiveWindow(screen);
        // Waits with the event loop running, so the query may become active some time after
        // show().
        QTRY_VERIFY(screen->QueryBHKC->Active());
        // what 刷新 shows for the filters the screen opened with, without pressing it
        const QStringList opened = ResearchColumn(screen->QueryBHKC, QStringLiteral("BH0000"));
        // The parameters are kept along with the rows, since two different filters could happen to
        // return the same numbers.
        const QVariantList openedWith = screen->QueryBHKC->Params;
        screen->TBtnRefreshClick();
        QCOMPARE(screen->QueryBHKC->Params, openedWith);
        QCOMPARE(ResearchColumn(screen->QueryBHKC, QStringLiteral("BH0000")), opened);
        TPharmacologyTree *tree = screen->FilterBar->TCMB_YPYL;
        int own = 0, others = 0;
        for (int i = 0; i < tree->TopCount(); ++i) {
            tree->Choose(i);
            // An entry without a code names no single class, so neither expected count applies to
            // it.
            if (tree->ChosenCode().isEmpty())
                continue;
            const bool drugsClass = tree->RootCode() == QLatin1String("02");
            (drugsClass ? own : others)++;
            // The count is read straight after Choose(), with no refresh between: all five rows
            // under root 02, none under another root.
            QCOMPARE(screen->QueryBHKC->RecordCount(), drugsClass ? 5 : 0);
        }
        // Keeps the loop from passing on nothing: both a class with the stock and one without it
        // must have been met.
        QVERIFY(own > 0 && others > 0);
        delete screen;
    }

    void rowsWithoutStockOnlyOnRequest()
    {
        stock();
        // Issued before the screen opens, so the first query already finds number 003 at zero.
        issueNumber(3);
        auto *screen = open();
        QCOMPARE(ResearchColumn(screen->QueryBHKC, QStringLiteral("BH0000")), QStringList({"001", "002", "", ""}));
        // The click alone must requery, as no refresh follows.
        screen->CheckBoxXSLKC->click();
        QCOMPARE(ResearchColumn(screen->QueryBHKC, QStringLiteral("BH0000")),
                 QStringList({"001", "002", "003", "", ""}));
        // Record 2 is number 003. Its batch is still listed, with quantity 0, instead of the list
        // being empty.
        screen->QueryBHKC->SetRecNo(2);
        QCOMPARE(ResearchColumn(screen->QueryYPPCKC, QStringLiteral("PCKC00")), QStringList{"0"});
        delete screen;
    }

    void otherStoresStockIsNotShown()
    {
        stock();
        // The receipts name store 61 themselves, so the change affects what the screen reads and
        // not where the stock lies.
        StoreDeptId = 24;
        auto *screen = open();
        // Tests for the absence of drug 31 and not for an empty list, since store 24 may show
        // stock of its own.
        QVERIFY(!ResearchColumn(screen->QueryBHKC, QStringLiteral("YPNM00")).contains(QStringLiteral("31")));
        delete screen;
    }

    // The printed and the exported list are dated by the day alone.
    void listDatedByTheDay_data()
    {
        QTest::addColumn<bool>("output");
        QTest::newRow("打印") << false;
        QTest::newRow("输出") << true;
    }
    void listDatedByTheDay()
    {
        QFETCH(bool, output);
        stock();
        auto *screen = open();
        const QString text = CapturePrintGrid([screen, output] {
            ClickControl(screen, output ? QStringLiteral("BtnOutput") : QStringLiteral("BtnPrint"));
        });
        // The two lists differ in the colon: a plain one in the export, a full-width one in print.
        const QString dated = (output ? QStringLiteral("打印日期:") : QStringLiteral("打印日期：")) + ServerDate();
        // The bar must follow the date directly, so a time of day after it would fail the test.
        QVERIFY2(text.contains(dated + QLatin1Char('|')), qPrintable(text));
        delete screen;
    }

    void storeNameChoosesTheFirstClass_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("western") << "西药科研库"
                                 << "西药";
        QTest::newRow("patent") << "中成药科研库"
                                << "中成药";
        // A name containing neither class falls back to 西药.
        QTest::newRow("neither") << "科研药库"
                                 << "西药";
    }
    void storeNameChoosesTheFirstClass()
    {
        QFETCH(QString, name);
        QFETCH(QString, chosen);
        // Set before the screen is constructed, because the class is read below without showing or
        // refreshing it.
        SessionDeptName = name;
        TfrmYK_YPKCCX_KY screen;
        QCOMPARE(screen.FilterBar->ECmb_YPLB->currentText(), chosen);
    }
};

QTEST_MAIN(TestYpkccxKy)
#include "tst_ypkccx_ky.moc"
