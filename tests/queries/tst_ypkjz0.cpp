// The accounting ledger by class: the opening rows written from listed stock-takes
// (replaced, never doubled; a list that is not numbers between commas refused before
// anything is written) and one drug's ledger page in the ledger's order.
#include "../printing/pdfcapture.h"
#include "../stock/stockfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/pharmacologytree.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "listtemplate.h"
#include "printing/gridprint.h"
#include "queries/yk_ypkjz0.h"
#include "screenfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

class TestYpkjz0 : public QObject
{
    Q_OBJECT
    StockFixture f;
    qint64 takeA = 0, takeB = 0;

    QString text(const QString &sql, const QVariantList &params = {})
    {
        return f.db->adminValue(sql, params).toString();
    }

    qint64 take(const QString &confirmed, const QString &time)
    {
        const qint64 n =
            f.db->adminValue(QStringLiteral("INSERT INTO YK_YPPD00 (YKBMBH, PDRQ00, PDSJ00, SFQR00, QRRQ00,"
                                            " QRSJ00) VALUES (24, ?, '08:00:00', 'Y', ?, ?)"
                                            " RETURNING YPPDPC"),
                             {confirmed, confirmed, time})
                .toLongLong();
        return n;
    }

    // "drug:quantity:retail:purchase:audit date" of the store's opening rows.
    QString openingRows()
    {
        return text(QStringLiteral("SELECT string_agg(concat_ws(':', YPNM00, ZYJCSL, ZYJCJE, ZYGJJE, SHRQ00), ','"
                                   " ORDER BY YPNM00) FROM YK_YPMXZ0 WHERE YKBMBH = 24 AND ZY0000 = '期初：'"
                                   " AND SFSH00 = 'J' AND SFJZ00 = 'Z'"));
    }

    // Opens the tree's pop-up and clicks the node at the end of the path of captions.
    static void clickNode(TPharmacologyTree *tree, const QStringList &path)
    {
        tree->showPopup();
        auto *view = qobject_cast<QTreeView *>(tree->view());
        QVERIFY(view);
        QAbstractItemModel *model = tree->model();
        QModelIndex at;
        for (const QString &caption : path) {
            QModelIndex found;
            for (int r = 0; r < model->rowCount(at) && !found.isValid(); ++r)
                if (model->index(r, 0, at).data().toString() == caption)
                    found = model->index(r, 0, at);
            QVERIFY2(found.isValid(), qPrintable(caption));
            if (at.isValid()) {
                // open the node with a click on its branch mark, as a user does: the
                // pop-up stays open and nothing is chosen yet
                const QString before = tree->currentText();
                view->scrollTo(at);
                const QRect node = view->visualRect(at);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  QPoint(node.left() - view->indentation() / 2, node.center().y()));
                QVERIFY2(view->isExpanded(at), qPrintable(caption));
                QVERIFY(view->isVisible());
                QCOMPARE(tree->currentText(), before);
            }
            at = found;
        }
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
    }

    std::unique_ptr<TfrmYK_YPKJZ0> open()
    {
        std::unique_ptr<TfrmYK_YPKJZ0> screen;
        ShowActiveScreen(screen);
        return screen;
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        SessionDeptId = 24;
        takeA = take(QStringLiteral("20250131"), QStringLiteral("17:00:00"));
        takeB = take(QStringLiteral("20250228"), QStringLiteral("16:30:00"));
        // 100 tablets of a 24-tablet box counted as 4.167 boxes, half a box, a drug at nothing
        f.db->admin(QStringLiteral("INSERT INTO YK_YPPDMX (YPPDPC, YPNM00, YPMC00, YPGG00, PDDW00, ZHL000, PDDJ00,"
                                   " GJJ000, SJSL00) VALUES (?, 1, 'A', '24', '盒', 24, 9.7777, 8.3333, 4.167),"
                                   " (?, 27, 'B', '20', '盒', 20, 13.815, 12.01, 0.5),"
                                   " (?, 2, 'C', '12', '盒', 12, 0, 0, 3)"),
                    {takeA, takeA, takeB});
    }
    void cleanup() { f.finish(); }

    // Written once from the listed stock-takes, dated the day after each confirmation,
    // the values rounded once; a second run asks and replaces them.
    void openingFromStockTakes()
    {
        auto screen = open();
        screen->EditPDPC->setText(QStringLiteral(" %1, %2 ").arg(takeA).arg(takeB));
        screen->BtnZQCClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("转期初成功！")});
        const QString rows = QStringLiteral("1:4.167:40.74:34.72:20250201,2:3.000:0.00:0.00:20250301,"
                                            "27:0.500:6.91:6.01:20250201");
        QCOMPARE(openingRows(), rows);

        f.prompter->clear();
        f.prompter->answer({false});
        screen->EditPDPC->setText(QString::number(takeB));
        screen->BtnZQCClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("已存在期初数,是否覆盖?")});
        QCOMPARE(openingRows(), rows);

        f.prompter->clear();
        f.prompter->answer({true});
        screen->BtnZQCClick();
        QCOMPARE(f.prompter->texts(),
                 (QStringList{QStringLiteral("已存在期初数,是否覆盖?"), QStringLiteral("转期初成功！")}));
        QCOMPARE(openingRows(), QStringLiteral("2:3.000:0.00:0.00:20250301"));
    }

    void badLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("shown");
        const QString hint = QStringLiteral("请在[转期初盘点批次]处填入需转期初的所有盘点批次，并用逗号隔开。");
        const QString refused = QStringLiteral("转期初盘点批次只能是用逗号隔开的盘点批次号。");
        QTest::newRow("empty") << "  " << hint;
        QTest::newRow("statement") << "1) OR (1=1" << refused;
        QTest::newRow("empty item") << "1,,2" << refused;
        QTest::newRow("semicolon") << "1;2" << refused;
        QTest::newRow("negative") << "-1" << refused;
    }
    void badLists()
    {
        QFETCH(QString, list);
        QFETCH(QString, shown);
        auto screen = open();
        screen->EditPDPC->setText(list);
        screen->BtnZQCClick();
        QCOMPARE(f.prompter->texts(), QStringList{shown});
        QCOMPARE(openingRows(), QString());
    }

    // One drug's page: the period's audited and carried rows (an end before the start
    // gives the same page), audited rows not yet carried last, the booked purchase amounts.
    void ledgerPage()
    {
        f.history();
        f.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00 = 'Y', SHRQ00 = JZRQ00, SHSJ00 = JZSJ00"
                                   " WHERE YKBMBH = 24 AND YPNM00 = 2"));
        {
            DbTransaction t;
            His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, '20250201', '07:00:00')"));
            His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, '20250201', '07:00:00')"));
            t.commit();
        }
        auto screen = open();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->BtnRefreshClick();
        YkQuery *list = screen->Query;
        int row = -1;
        for (int r = 0; r < list->RecordCount(); ++r)
            if (list->Value(r, QStringLiteral("YPNM00")).toInt() == 2)
                row = r;
        QVERIFY(row >= 0);
        const QString stock =
            text(QStringLiteral("SELECT concat_ws(':', KCSL00::float8, KCGJJE::float8, KCJE00::float8) FROM YK_YPKCXX"
                                " WHERE YKBMBH = 24 AND YPNM00 = 2"));
        QVERIFY(stock != QLatin1String("0:0:0"));
        QCOMPARE(QStringList({list->Value(row, QStringLiteral("ZYJCSL")).toString(),
                              list->Value(row, QStringLiteral("ZYGJJE")).toString(),
                              list->Value(row, QStringLiteral("ZYJCJE")).toString()})
                     .join(QLatin1Char(':')),
                 stock);
        list->SetRecNo(row);
        screen->StartDate->setDate(QDate(2025, 12, 31));
        screen->EndDate->setDate(QDate(2025, 1, 1));
        screen->ShowLedgerPage();
        QCOMPARE(screen->PageControl1->currentIndex(), 1);
        QStringList shown;
        YkQuery *q = screen->QueryMX;
        for (int r = 0; r < q->RecordCount(); ++r) {
            shown << q->Value(r, QStringLiteral("DJH000")).toString().trimmed() + QLatin1Char(':') +
                         q->Value(r, QStringLiteral("SFSH00")).toString();
            if (q->Value(r, QStringLiteral("JZXZ00")).toString() == QLatin1String("R"))
                QCOMPARE(q->Value(r, QStringLiteral("SLJZJE")).toDouble(),
                         q->Value(r, QStringLiteral("GJSLJE")).toDouble());
        }
        QCOMPARE(shown, (QStringList{"HR2501:Y", "HC2501:Y", ":J", "HR2502:Y", "HC2502:Y", "HC2503:Y"}));
    }
    // Between two carry rows the page shows exactly the rows the second one took in: each
    // carry row's balance is the one before plus the rows between, in retail and purchase
    // amounts. An issue confirmed but never audited is on no page and in no carry row.
    void carryRowsAddUpOnThePage()
    {
        f.history();
        f.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00 = 'Y', SHRQ00 = JZRQ00, SHSJ00 = JZSJ00"
                                   " WHERE YKBMBH = 24 AND YPNM00 = 2 AND DJH000 <> 'HC2503'"));
        for (const auto &[date, time] : {std::pair{"20250201", "07:00:00"}, std::pair{"20250303", "08:00:00"}}) {
            DbTransaction t;
            His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, ?, ?)"),
                       {QString::fromLatin1(date), QString::fromLatin1(time)});
            His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, ?, ?)"),
                       {QString::fromLatin1(date), QString::fromLatin1(time)});
            t.commit();
        }
        auto screen = open();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->BtnRefreshClick();
        YkQuery *list = screen->Query;
        for (int r = 0; r < list->RecordCount(); ++r)
            if (list->Value(r, QStringLiteral("YPNM00")).toInt() == 2)
                list->SetRecNo(r);
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->EndDate->setDate(QDate(2025, 12, 31));
        screen->ShowLedgerPage();
        YkQuery *q = screen->QueryMX;
        QStringList shown;
        double retail = 0, purchase = 0;
        int carries = 0;
        for (int r = 0; r < q->RecordCount(); ++r) {
            const QString flag = q->Value(r, QStringLiteral("SFSH00")).toString();
            shown << q->Value(r, QStringLiteral("DJH000")).toString().trimmed() + QLatin1Char(':') + flag;
            if (flag == QLatin1String("J")) {
                // money compared to the cent
                QCOMPARE(qRound64(q->Value(r, QStringLiteral("ZYJCJE")).toDouble() * 100), qRound64(retail * 100));
                QCOMPARE(qRound64(q->Value(r, QStringLiteral("ZYGJJE")).toDouble() * 100), qRound64(purchase * 100));
                ++carries;
                continue;
            }
            retail +=
                q->Value(r, QStringLiteral("SLJE00")).toDouble() - q->Value(r, QStringLiteral("FCJE00")).toDouble();
            purchase +=
                q->Value(r, QStringLiteral("GJSLJE")).toDouble() - q->Value(r, QStringLiteral("GJFCJE")).toDouble();
        }
        QCOMPARE(carries, 2);
        QCOMPARE(shown, (QStringList{"HR2501:Y", "HC2501:Y", ":J", "HR2502:Y", "HC2502:Y", ":J"}));
    }
    // What the user reads: the list's footer with the count and the three stock sums; on
    // the page dates as "YYYY.MM.DD", amounts with their cents, and the carry row in the
    // same unit and at the same average prices as the row before it.
    void pageAndListAsTheBooksWriteThem()
    {
        f.history();
        f.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00 = 'Y', SHRQ00 = JZRQ00, SHSJ00 = JZSJ00"
                                   " WHERE YKBMBH = 24 AND YPNM00 = 2"));
        {
            DbTransaction t;
            His().exec(QStringLiteral("SELECT SP_YK_YPKCJZ(24, 1002, '20250201', '08:00:00')"));
            His().exec(QStringLiteral("SELECT SP_YK_DYPKCJZ(24, 1002, '20250201', '08:00:00')"));
            t.commit();
        }
        auto screen = open();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->BtnRefreshClick();
        YkQuery *list = screen->Query;
        YkGrid *grid = screen->DBGridEh1;
        auto footer = [grid](const char *field) {
            return grid->footerText(0, FindColumnIndex(grid, QLatin1String(field)));
        };
        double purchase = 0, retail = 0;
        int row = -1;
        for (int r = 0; r < list->RecordCount(); ++r) {
            purchase += list->Value(r, QStringLiteral("ZYGJJE")).toDouble();
            retail += list->Value(r, QStringLiteral("ZYJCJE")).toDouble();
            if (list->Value(r, QStringLiteral("YPNM00")).toInt() == 2)
                row = r;
        }
        QCOMPARE(footer("YPMC00"), QStringLiteral("合  计"));
        QCOMPARE(footer("YPGG00"), QString::number(list->RecordCount()));
        QCOMPARE(footer("ZYGJJE"), QString::number(purchase, 'f', 2));
        QCOMPARE(footer("ZYJCJE"), QString::number(retail, 'f', 2));
        QCOMPARE(footer("C_KCCJ"), QString::number(retail - purchase, 'f', 2));

        QVERIFY(row >= 0);
        list->SetRecNo(row);
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->EndDate->setDate(QDate(2025, 12, 31));
        screen->ShowLedgerPage();
        YkQuery *q = screen->QueryMX;
        YkGrid *page = screen->DBGridEh2;
        auto cell = [page](int r, const char *field) {
            return page->cellText(r, FindColumnIndex(page, QLatin1String(field)));
        };
        const QRegularExpression day(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$"));
        const QRegularExpression cents(QStringLiteral("^-?\\d+\\.\\d{2}$"));
        const QString unit = text(QStringLiteral("SELECT KCDW00 FROM BM_YD0000 WHERE YPNM00 = 2"));
        int carry = -1;
        for (int r = 0; r < q->RecordCount(); ++r) {
            QVERIFY2(day.match(cell(r, "JZRQ00")).hasMatch(), qPrintable(cell(r, "JZRQ00")));
            for (const char *f : {"JCGJJE", "JCJE00", "JCCJ00"})
                QVERIFY2(cents.match(cell(r, f)).hasMatch(), qPrintable(cell(r, f)));
            QCOMPARE(cell(r, "JCDW00"), unit);
            if (q->Value(r, QStringLiteral("SFSH00")).toString() == QLatin1String("J"))
                carry = r;
        }
        QVERIFY(carry > 0);
        // the carry row is written in tablets; the page shows it in boxes at the box's price
        for (const char *f : {"JCGJDJ", "JCDJ00"})
            QCOMPARE(cell(carry, f), cell(carry - 1, f));
        QCOMPARE(QString::number(cell(carry, "JCSL00").toDouble() * cell(carry, "JCDJ00").toDouble(), 'f', 2),
                 cell(carry, "JCJE00"));
    }

    // The pharmacology class is a tree: a class with its secondary classes below it, a
    // secondary class with the ones whose code extends its own. Choosing a node lists the
    // drugs of that class and of every class below it; the drugs without a pharmacology
    // class (none, blanks, or a code the list does not hold) have a node of their own. A
    // pharmacology code shared by two drug classes lists only the chosen drug class's.
    void pharmacologyTreeChoosesTheDrugs_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("drugs");
        const QString western = QStringLiteral("西药");
        const QString all = QStringLiteral("<全部>");
        const QString cancer = QStringLiteral("抗肿瘤药");
        const QString alkylating = QStringLiteral("烷化剂");
        QTest::newRow("class whose code has a trailing blank") << western << QStringList{cancer} << "16,17,18,19";
        QTest::newRow("secondary class and the one below it") << western << QStringList{cancer, alkylating} << "16,17";
        QTest::newRow("secondary class below a secondary class")
            << western << QStringList{cancer, alkylating, QStringLiteral("氮芥类")} << "16";
        QTest::newRow("secondary class of a class with a blank")
            << western << QStringList{cancer, QStringLiteral("抗代谢药")} << "18";
        QTest::newRow("without a class, western medicines")
            << western << QStringList{WithoutPharmacologyNode} << "20,21,22";
        QTest::newRow("without a class, every drug class")
            << all << QStringList{WithoutPharmacologyNode} << "20,21,22,30";
        QTest::newRow("patent medicines' class under every drug class")
            << all << QStringList{QStringLiteral("清热解毒类")} << "27,29";
    }
    void pharmacologyTreeChoosesTheDrugs()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, path);
        QFETCH(QString, drugs);
        // a class written with a blank after its code, its secondary classes two levels deep
        f.db->admin(QStringLiteral("INSERT INTO BM_YPYL00 (LBBH00, YLBH00, YLMC00) VALUES ('0', '11 ', '抗肿瘤药')"));
        f.db->admin(QStringLiteral("INSERT INTO BM_CJYLBM (LSH000, LBBH00, YLBH00, CJYLBH, CJYLMC) VALUES"
                                   " (9001, '0', '11 ', '91', '烷化剂'), (9002, '0', '11', '9101', '氮芥类'),"
                                   " (9003, '0', '11', '92 ', '抗代谢药')"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '11 ', CYLLSH = 9002 WHERE YPNM00 = 16"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '11 ', CYLLSH = 9001 WHERE YPNM00 = 17"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '11 ', CYLLSH = 9003 WHERE YPNM00 = 18"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '11 ' WHERE YPNM00 = 19"));
        // without a class: none given; an empty code and "77", whose classes were taken
        // out of the dictionary after the drugs were given them
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = NULL WHERE YPNM00 IN (20, 30)"));
        f.db->admin(
            QStringLiteral("INSERT INTO BM_YPYL00 (LBBH00, YLBH00, YLMC00) VALUES ('0', '', '空'), ('0', '77', '旧')"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '' WHERE YPNM00 = 21"));
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET YLBH00 = '77' WHERE YPNM00 = 22"));
        f.db->admin(QStringLiteral("DELETE FROM BM_YPYL00 WHERE LBBH00 = '0' AND YLBH00 IN ('', '77')"));
        auto screen = open();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->findText(category));
        clickNode(screen->TCMB_YPYL, path);
        QCOMPARE(screen->TCMB_YPYL->currentText(), path.last());
        QTest::mouseClick(screen->BtnRefresh, Qt::LeftButton);
        QStringList listed;
        for (int r = 0; r < screen->Query->RecordCount(); ++r)
            listed << screen->Query->Value(r, QStringLiteral("YPNM00")).toString();
        QCOMPARE(listed.join(QLatin1Char(',')), drugs);
    }

    // "连续输出" exports the pages of the listed drugs with audited rows in the period,
    // drug by drug, and puts the current drug's page back.
    void exportDrugAfterDrug()
    {
        f.history();
        f.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00 = 'Y', SHRQ00 = JZRQ00, SHSJ00 = JZSJ00"
                                   " WHERE YKBMBH = 24 AND YPNM00 IN (2, 4)"));
        auto screen = open();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->BtnRefreshClick();
        YkQuery *list = screen->Query;
        for (int r = 0; r < list->RecordCount(); ++r)
            if (list->Value(r, QStringLiteral("YPNM00")).toInt() == 4)
                list->SetRecNo(r);
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->EndDate->setDate(QDate(2025, 1, 31));
        screen->ShowLedgerPage();
        QStringList exported;
        SetModalRunner([&](QDialog *d) {
            if (qobject_cast<TfrmPrintGrid *>(d))
                for (int r = 0; r < screen->QueryMX->RecordCount(); ++r)
                    exported << screen->QueryMX->Value(r, QStringLiteral("YPNM00")).toString() + QLatin1Char(':') +
                                    screen->QueryMX->Value(r, QStringLiteral("DJH000")).toString().trimmed();
            return int(QDialog::Rejected);
        });
        screen->TBtnLXSCClick();
        SetModalRunner({});
        QCOMPARE(exported, (QStringList{"2:HR2501", "2:HC2501", "4:HR2501", "4:HC2501"}));
        QCOMPARE(screen->QueryMX->RecordCount(), 2);
        QCOMPARE(screen->QueryMX->Value(0, QStringLiteral("YPNM00")).toInt(), 4);
    }

    // "连续打印" prints, through the ledger's template and at once, the page of each drug
    // from the current one to the last that has audited rows in the period; without a
    // template it is refused.
    void printDrugAfterDrugThroughTheTemplate_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::newRow("template 908") << QStringLiteral("908");
        QTest::newRow("no template") << QStringLiteral("N");
    }
    void printDrugAfterDrugThroughTheTemplate()
    {
        QFETCH(QString, slot);
        f.history();
        f.db->admin(QStringLiteral("UPDATE YK_YPMXZ0 SET SFSH00 = 'Y', SHRQ00 = JZRQ00, SHSJ00 = JZSJ00"
                                   " WHERE YKBMBH = 24 AND YPNM00 IN (2, 4)"));
        // the drug's name over its document numbers
        InsertListTemplate(*f.db, 908, QStringLiteral("账页"), QStringLiteral("药品分类明细账"),
                           {{QStringLiteral("Name"), QStringLiteral("YPMC00"), 100}},
                           {{QStringLiteral("单据号"), QStringLiteral("DJH000"), 900, 0, 0}});
        const QStringList flags = CustomPrintFlags;
        CustomPrintFlags = QStringList(26, QStringLiteral("N"));
        CustomPrintFlags[8] = slot;
        PdfCapture pdf;
        auto screen = open();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->BtnRefreshClick();
        YkQuery *list = screen->Query;
        for (int r = list->RecordCount() - 1; r >= 0; --r)
            if (list->Value(r, QStringLiteral("YPNM00")).toInt() == 2)
                list->SetRecNo(r);
        screen->StartDate->setDate(QDate(2025, 1, 1));
        screen->EndDate->setDate(QDate(2025, 1, 31));
        screen->BtnLXDY->click();
        CustomPrintFlags = flags;
        if (slot == QLatin1String("N")) {
            QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("还未设置打印格式，请与管理员联系！")});
            QCOMPARE(pdf.files.size(), 0);
            return;
        }
        QCOMPARE(f.prompter->texts(), QStringList());
        QCOMPARE(pdf.files.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const int drug = i == 0 ? 2 : 4;
            const QString page = Squeezed(PdfCapture::Text(pdf.files.at(i)));
            const QString name = text(QStringLiteral("SELECT YPMC00 FROM BM_YD0000 WHERE YPNM00 = ?"), {drug});
            QVERIFY2(page.contains(name) && page.contains(QStringLiteral("HR2501")), qPrintable(page));
        }
    }

    // With the store choice on, the list is of the chosen drug store, preset to the
    // login store; with nothing chosen the refresh asks for a store.
    void anyDrugStoreWhenTheSiteAllowsIt()
    {
        f.setParam(QStringLiteral("YK_KJFLMXZSFKCQYSJ"), QStringLiteral("Y"));
        f.db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00, FLAG00, CZBZ00, FYBZ00)"
                                   " VALUES (26, '0026', '中药库', '6', '1', '1', '0')"));
        f.db->admin(QStringLiteral("INSERT INTO YK_YPKCXX (YKBMBH, YPNM00, KCSL00, KCJE00, KCGJJE)"
                                   " SELECT 26, YPNM00, 0, 0, 0 FROM YK_YPKCXX WHERE YKBMBH = 24 AND YPNM00 = 2"));
        auto screen = open();
        QVERIFY(screen->ECmbYK->isVisibleTo(screen.get()));
        QCOMPARE(screen->ECmbYK->currentText(), QStringLiteral("中心药库"));
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1);
        screen->ECmbYK->SetItemIndex(screen->ECmbYK->findText(QStringLiteral("中药库")));
        screen->BtnRefreshClick();
        QCOMPARE(screen->Query->RecordCount(), 1);
        QCOMPARE(screen->Query->Value(0, QStringLiteral("YPNM00")).toInt(), 2);
        screen->ECmbYK->SetItemIndex(-1);
        screen->BtnRefreshClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("请先选择要查询的部门!")});
        QCOMPARE(screen->Query->RecordCount(), 1);
    }
};

QTEST_MAIN(TestYpkjz0)
#include "tst_ypkjz0.moc"
