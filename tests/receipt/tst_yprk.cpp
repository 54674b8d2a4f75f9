// The receipt entry screen as a store keeper uses it: a note added, checked,
// saved, opened again by its number, edited, deleted and printed; saves that
// fail or meet a note confirmed meanwhile at another workstation.
#include "../printing/pdfcapture.h"
#include "foundation/clock.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "printing/printacceptance.h"
#include "printing/printpreview.h"
#include "screenfixture.h"
#include "sourcetree.h"
#include "wireproxy.h"
#include "wiretrace.h"
#include "yprkfixture.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <tuple>

// Drives the real receipt screen through one shared fixture and checks three things after each
// action: the prompts shown, the state of the screen and the rows in the database. A typical test
// shows the screen, builds a note with the helpers, presses a button and then counts heads and
// lines. The data slots feed variants to the slot of the same name. Tests of concurrency and lost
// answers bring in a second workstation connection or a proxy on the wire, and those of round
// trips and statement order trace the main connection. Program parameters are plain globals, set
// by a test before the action they should affect.
class TestYprk : public QObject
{
    Q_OBJECT
    YprkFixture f;

    // A new note of supplier 10101 with 阿莫西林胶囊 x10 and 硝苯地平缓释片 x5.
    void twoLineNote()
    {
        // Add already opens one blank line, so only the second drug needs AppendRow. The lines
        // come to 10 x 8.5 = 85.00 and 5 x 15.3 = 76.50, and both quantities are whole, which
        // matters for the check on drug classes.
        f.screen->TBtnAddClick();
        f.chooseSupplier(10101);
        f.completeLine(1, QStringLiteral("10"));
        f.lines()->AppendRow();
        f.completeLine(6, QStringLiteral("5"), QStringLiteral("N2502"));
    }

    // Presses 保存 with the main connection's wire traced: what went to the server.
    WireCount savedOnTheWire()
    {
        // The trace lives just for this call and is attached right before the click, so the
        // statements that build the note stay out of the count. Build the note first, then call
        // this.
        WireTrace trace;
        trace.attach(ConnectionOf(frmDB->dbHis()));
        f.screen->TBtnSaveClick();
        return trace.count();
    }

    // Receipt notes; the demo hospital's waiting return to store is none of this screen's.
    int heads() const { return f.count(QStringLiteral("YK_YPRKD0"), QStringLiteral("RKLXBH <> '06'")); }
    // Excludes the same receipt type as heads(), by way of the head rows, so both counts speak of
    // the same notes. The untouched demo data gives 2 heads and 8 lines, and the numbers expected
    // below start from there.
    int allLines() const
    {
        return f.count(QStringLiteral("YK_YPRKMX"),
                       QStringLiteral("RKDH00 IN (SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH <> '06')"));
    }

    // Another workstation confirms the note, and the database posts it.
    void confirmElsewhere(const QString &number)
    {
        // The change goes in over a connection of its own, so the screen under test still holds
        // the note as it read it, unconfirmed.
        QSqlDatabase ws = f.db->openWorkstation(QStringLiteral("ws2"));
        QSqlQuery q(ws);
        // Confirming sets the state, the check flag, both persons and both times in one statement.
        // The condition on RKZT00='0' makes it match a note not yet confirmed, so a second
        // confirmation would touch no row.
        QVERIFY(q.exec(
            QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00='1',SFSH00='Y',QRRBH0=1003,SHRBH0=1003,"
                           "QRRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),QRSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS'),"
                           "SHRQ00=to_char(LOCALTIMESTAMP,'YYYYMMDD'),SHSJ00=to_char(LOCALTIMESTAMP,'HH24:MI:SS')"
                           " WHERE RKDH00='") +
            number + QStringLiteral("' AND RKZT00='0'")));
        // Guards against a wrong number or a note already confirmed, either of which would leave 0
        // rows changed and the caller's scene not set. The macro returns from this helper alone,
        // and the calling test runs on with the failure recorded.
        QCOMPARE(q.numRowsAffected(), 1);
    }

private Q_SLOTS:
    // Qt Test calls this before each data row and cleanup after it, not once per slot, so a row
    // can count on the starting 2 heads and 8 lines whatever the row before it saved or deleted.
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    // A fault is one name or several joined with '+', applied in the order written. Each row
    // expects exactly one message, so a row with two faults shows which check comes first.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        // Lines count from 0: the first drug is row 0, the second row 1. A blank field means the
        // cell is not compared, and the -1 beside it is just a filler.
        QTest::addColumn<int>("row");
        QTest::newRow("no supplier") << "supplier blank"
                                     << "供货单位不能为空!"
                                     << "" << -1;
        // The box shows text but no chosen value stands behind it, and the save goes by the chosen
        // value.
        QTest::newRow("supplier typed, never chosen") << "supplier typed"
                                                      << "供货单位不能为空!"
                                                      << "" << -1;
        // Both the supplier and the quantity of row 1 are missing. The supplier is reported, so
        // the head is checked before the lines.
        QTest::newRow("supplier before the lines") << "supplier blank+quantity"
                                                   << "供货单位不能为空!"
                                                   << "" << -1;
        QTest::newRow("tax number") << "tax number"
                                    << "税务登记号不能为空!"
                                    << "" << -1;
        // Supplier 10101 has a tax number, so with the same parameter on, that check passes and
        // the first line's missing invoice code is the next thing found.
        QTest::newRow("invoice code") << "invoice code"
                                      << "发票代码不能为空!"
                                      << "FPDM00" << 0;
        QTest::newRow("invoice kind") << "invoice kind"
                                      << "发票种类名称不能为空!"
                                      << "FPZLMC" << 0;
        // A blank line is refused when another line follows it. One at the end is dropped without
        // a word, as savedNotes shows.
        QTest::newRow("blank line inside") << "blank line"
                                           << "药品名称不能为空!"
                                           << "YPMC00" << 1;
        QTest::newRow("quantity") << "quantity"
                                  << "数量不能为空!"
                                  << "RKSL00" << 1;
        QTest::newRow("rate") << "rate"
                              << "扣率不能为空!"
                              << "KL0000" << 1;
        QTest::newRow("price") << "price"
                               << "购进价|单价不能为空!"
                               << "FPGJDJ" << 1;
        QTest::newRow("batch") << "batch"
                               << "批号不能为空!"
                               << "SCPH00" << 1;
        QTest::newRow("expiry") << "expiry"
                                << "失效日期不能为空!"
                                << "YPSXRQ" << 1;
        // Quantity and batch are both missing on row 1, and the quantity is named because it is
        // checked earlier within the line.
        QTest::newRow("first fault of a line wins") << "quantity+batch"
                                                    << "数量不能为空!"
                                                    << "RKSL00" << 1;
        // Row 0 has an impossible expiry and row 1 no quantity. Row 0 is named, so each line goes
        // through its checks in full before the next line is looked at, rather than one check
        // running over all the lines.
        QTest::newRow("earlier line wins") << "bad expiry+quantity"
                                           << "失效日期错误!"
                                           << "YPSXRQ" << 0;
        // Under receipt type 10 the quantity of row 1 is -1 and is refused, while row 0 keeps its
        // positive 10 and passes.
        QTest::newRow("offsetting note, negative quantity") << "offset negative"
                                                            << "冲账入库数量应为正，购进金额应为负数!"
                                                            << "RKSL00" << 1;
        QTest::newRow("rate above 1") << "rate 1.5"
                                      << "扣率必须在0到1之间!"
                                      << "KL0000" << 1;
        // The date has eight digits like a good one, but 20271340 means month 13 and day 40.
        QTest::newRow("expiry not a date") << "bad expiry"
                                           << "失效日期错误!"
                                           << "YPSXRQ" << 1;
        QTest::newRow("quantity too large") << "huge quantity"
                                            << "数量超过有效范围!"
                                            << "RKSL00" << 1;
        QTest::newRow("formal receipt without invoice") << "no invoice"
                                                        << "发票号不能为空!"
                                                        << "FPH000" << 1;
        QTest::newRow("four decimals") << "four decimals"
                                       << "入库数量只能保留三位小数!"
                                       << "RKSL00" << 1;
        // Drug 27 takes the place of the second drug while the quantity stays at the whole number
        // 5. With 2.5 the same pair is saved, see savedNotes.
        QTest::newRow("another drug class") << "other class"
                                            << "同一张入库单只能保存相同类别的药品!"
                                            << "YPMC00" << 1;
        QTest::newRow("purchase date") << "bad purchase date"
                                       << "进货日期错误!"
                                       << "JHRQ00" << 1;
        // Neither drug has a plan, and both are named in one message, joined with the list comma,
        // instead of one prompt per line.
        QTest::newRow("no purchase plan") << "quota"
                                          << "阿莫西林胶囊、硝苯地平缓释片近期没有采购计划或计划已满，不能入库！"
                                          << "" << -1;
        QTest::newRow("line limit") << "limit"
                                    << "一张单据最多允许输入1条药品!"
                                    << "YPMC00" << 0;
        // The plans' answer comes while the note would be written; their refusal still comes
        // before the refusals the screen finds after them.
        QTest::newRow("no purchase plan before the line limit")
            << "quota+limit"
            << "阿莫西林胶囊、硝苯地平缓释片近期没有采购计划或计划已满，不能入库！"
            << "" << -1;
        QTest::newRow("no purchase plan before the discount")
            << "quota+bad discount"
            << "阿莫西林胶囊、硝苯地平缓释片近期没有采购计划或计划已满，不能入库！"
            << "" << -1;
        QTest::newRow("discount that is no number") << "bad discount"
                                                    << "\"1.2.3\"不是有效数字!"
                                                    << "" << -1;
    }
    // Starts from a note that would be saved as it stands, spoils it as the row says and presses
    // save once. The refusal must be the sole prompt, nothing may be written, and the cursor must
    // stand on the offending cell where one is named.
    void saveChecks()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, row);
        f.show();
        twoLineNote();
        const QStringList faults = fault.split(QLatin1Char('+'));
        for (const QString &what : faults) {
            if (what == QLatin1String("supplier blank")) {
                f.screen->IEdtGHDW->clear();
                // The text and the chosen value are separate, so both are cleared. Clearing the
                // value alone is the case of a supplier typed but not chosen.
                f.screen->IEdtGHDW->SelectedValues.clear();
            } else if (what == QLatin1String("supplier typed")) {
                f.screen->IEdtGHDW->setText(QStringLiteral("国药"));
                f.screen->IEdtGHDW->SelectedValues.clear();
            } else if (what == QLatin1String("tax number")) {
                ParamYK_RKDSRSFXSSWSBZD2 = QStringLiteral("Y");
                // The number is blanked before the supplier is chosen, because choosing is what
                // brings the tax number onto the screen.
                f.db->admin(QStringLiteral("UPDATE BM_YPGHDW SET SWDJH0=NULL WHERE GHDWNM=10103"));
                f.chooseSupplier(10103);
            } else if (what == QLatin1String("invoice code")) {
                ParamYK_RKDSRSFXSSWSBZD2 = QStringLiteral("Y");
            } else if (what == QLatin1String("invoice kind")) {
                ParamYK_RKDSRSFXSSWSBZD2 = QStringLiteral("Y");
                // The code goes on row 0 alone. Row 1 still lacks one, but the missing kind on row
                // 0 is reported first, since lines are checked in turn.
                f.type(0, QStringLiteral("FPDM00"), QStringLiteral("3301"));
            } else if (what == QLatin1String("blank line")) {
                f.lines()->InsertRow(1);
            } else if (what == QLatin1String("quantity")) {
                f.type(1, QStringLiteral("RKSL00"), QString());
            } else if (what == QLatin1String("rate")) {
                f.type(1, QStringLiteral("KL0000"), QString());
            } else if (what == QLatin1String("price")) {
                // The price setter takes no row and works on the current line, so the cursor has
                // to be moved to row 1 first.
                f.lines()->SetRecNo(1);
                f.screen->QueryYPRKMXFPGJDJSetText(QString());
            } else if (what == QLatin1String("batch")) {
                f.type(1, QStringLiteral("SCPH00"), QString());
            } else if (what == QLatin1String("expiry")) {
                f.type(1, QStringLiteral("YPSXRQ"), QString());
            } else if (what == QLatin1String("bad expiry")) {
                // Alone the bad date goes on row 1. Combined with another fault it goes on row 0,
                // so that it sits on an earlier line than the blank quantity of row 1. The test
                // looks at the whole fault text, not at the part being applied.
                f.type(fault.startsWith(QLatin1String("bad expiry+")) ? 0 : 1, QStringLiteral("YPSXRQ"),
                       QStringLiteral("20271340"));
            } else if (what == QLatin1String("offset negative")) {
                // The type is found by its stored value, not by its position in the list, so the
                // test does not depend on the order of the types.
                f.screen->ECmbRKLX->SetItemIndex(int(f.screen->ECmbRKLX->Values().indexOf(QStringLiteral("10"))));
                f.screen->ECmbRKLXChange();
                f.type(1, QStringLiteral("RKSL00"), QStringLiteral("-1"));
            } else if (what == QLatin1String("rate 1.5")) {
                f.type(1, QStringLiteral("KL0000"), QStringLiteral("1.5"));
            } else if (what == QLatin1String("huge quantity")) {
                f.type(1, QStringLiteral("RKSL00"), QStringLiteral("1000000000"));
            } else if (what == QLatin1String("no invoice")) {
                f.type(1, QStringLiteral("FPH000"), QString());
            } else if (what == QLatin1String("four decimals")) {
                f.type(1, QStringLiteral("RKSL00"), QStringLiteral("2.5001"));
            } else if (what == QLatin1String("other class")) {
                // fillDrug works on the current line, hence the move to row 1. It changes the drug
                // and leaves the quantity typed before.
                f.lines()->SetRecNo(1);
                f.fillDrug(27);
            } else if (what == QLatin1String("bad purchase date")) {
                f.type(1, QStringLiteral("JHRQ00"), QStringLiteral("20261340"));
            } else if (what == QLatin1String("quota")) {
                // the demo's audited plan covers every drug: these two have none
                f.db->admin(QStringLiteral("DELETE FROM YK_CGJHMX WHERE YPMC00 IN ('阿莫西林胶囊', '硝苯地平缓释片')"));
                // The number of days is put in the settings table and, below, in the program's own
                // variable, so both sides hold the same 30.
                f.db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00,VALUE0,YYID00,SYXT00)"
                                           " VALUES ('YK_YKZJJTCGD','30','0','999')"));
                ParamYK_YKZJJTCGD = QStringLiteral("30");
            } else if (what == QLatin1String("limit")) {
                ParamYK_RCKTJDDYHS = 1;
            } else if (what == QLatin1String("bad discount")) {
                f.screen->UEdtZKJE->setText(QStringLiteral("1.2.3"));
            } else {
                // A misspelt fault name in the table would otherwise spoil nothing and fail later
                // with a puzzling message.
                QFAIL(qPrintable(QStringLiteral("unknown fault ") + what));
            }
        }
        // Drops whatever prompts building the note gave, so that the comparison below sees just
        // those of the save.
        f.prompter->clear();
        f.screen->TBtnSaveClick();
        // Compares the whole list, so a second message after the right one fails too.
        QCOMPARE(f.prompter->texts(), QStringList{message});
        QCOMPARE(f.prompter->records.last().kind, QStringLiteral("message"));
        // Mode 1 is a new note being added. The refusal must leave the keeper in it, with the note
        // still open for mending.
        QCOMPARE(f.screen->EditMode, 1);
        QCOMPARE(heads(), 2);
        if (!field.isEmpty()) {
            QCOMPARE(f.selectedField(), field);
            QCOMPARE(f.lines()->RecNo(), row);
        }
    }

    // The purchase plans are asked on the saving connection itself: a second connection that
    // cannot be opened changes nothing, and the note is saved once or refused as before.
    void plansAnsweredWithoutTheSecondConnection_data()
    {
        QTest::addColumn<bool>("planned");
        QTest::newRow("the plans let the note in") << true;
        QTest::newRow("the plans refuse it") << false;
    }
    // Runs the same save twice over, once with plans for both drugs and once with one plan
    // missing, while the password held for the main connection is wrong.
    void plansAnsweredWithoutTheSecondConnection()
    {
        QFETCH(bool, planned);
        f.show();
        twoLineNote();
        // Just the second drug loses its plan, so the refusal must name that one and not the
        // first.
        if (!planned)
            f.db->admin(QStringLiteral("DELETE FROM YK_CGJHMX WHERE YPMC00='硝苯地平缓释片'"));
        const int before = heads();
        // A second connection opened with this account is refused; the main one stays open.
        QSqlDatabase main = His().database();
        const QString password = main.password();
        // A QSqlDatabase copy refers to the same connection, so this changes the settings a new
        // connection would be opened with. The open one is not affected, as the password is used
        // when connecting.
        main.setPassword(QStringLiteral("no such password"));
        f.prompter->clear();
        f.screen->TBtnSaveClick();
        // Put back before the checks, because a failing check returns at once and would leave the
        // wrong password behind.
        main.setPassword(password);
        if (planned) {
            QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
            QCOMPARE(heads(), before + 1);
            QCOMPARE(f.screen->EditMode, 0);
            QCOMPARE(f.count(QStringLiteral("YK_YPRKMX"),
                             QStringLiteral("RKDH00='") + f.screen->UMEdtRKDH->text().trimmed() + QLatin1Char('\'')),
                     2);
        } else {
            QCOMPARE(f.prompter->texts(),
                     QStringList{QStringLiteral("硝苯地平缓释片近期没有采购计划或计划已满，不能入库！")});
            QCOMPARE(heads(), before);
            QCOMPARE(f.screen->EditMode, 1);
            // A refused note shows no number, unlike a saved one.
            QVERIFY(f.screen->UMEdtRKDH->text().trimmed().isEmpty());
        }
    }

    void quotaDaysOutOfRangeAreNamedOnSave()
    {
        f.show();
        twoLineNote();
        // 99999999999 is beyond the upper bound of 999999999. It is set in the table and in the
        // variable alike, so the outcome does not depend on which of them is read.
        f.db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00,VALUE0,YYID00,SYXT00)"
                                   " VALUES ('YK_YKZJJTCGD','99999999999','0','999')"));
        ParamYK_YKZJJTCGD = QStringLiteral("99999999999");
        f.prompter->clear();
        f.screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("系统参数YK_YKZJJTCGD超过有效范围[0..999999999]!")});
        // An unusable setting comes up as an error, whereas the refusals of saveChecks, which the
        // keeper can mend on the note, are plain messages.
        QCOMPARE(f.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(f.screen->EditMode, 1);
        QCOMPARE(heads(), 2);
    }

    // Notes the checks let through, and what the head then holds.
    void savedNotes_data()
    {
        // The variant picks the steps in savedNotes. The discount is compared twice: as the number
        // stored in the head and, with two decimals, as the text left in the box.
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("remark");
        QTest::newRow("herbs need no batch or expiry") << "herbs" << 1 << 0.0 << "";
        QTest::newRow("a decimal quantity skips the class check") << "decimal other class" << 2 << 0.0 << "";
        QTest::newRow("blank line at the end is dropped") << "trailing blank" << 2 << 0.0 << "";
        // The lines give 8.50 and 0.765, together 9.265, which is stored as 9.27.
        QTest::newRow("typed discount of 0 gives the lines' sum") << "discount 0" << 2 << 9.27 << "";
        // The line at rate 0.9 would give 8.50 by itself. A typed amount other than 0 stands
        // against that sum.
        QTest::newRow("typed discount is kept") << "discount 3.5" << 2 << 3.5 << "";
        // As a binary double 1.005 lies a little below its decimal value, and rounding that would
        // give 1.00. The expected 1.01 needs the rounding done on the decimal digits.
        QTest::newRow("typed discount to the cent, as the database rounds") << "discount 1.005" << 2 << 1.01 << "";
        QTest::newRow("a typed discount takes the two decimals of its column") << "discount typed" << 2 << 1207.5 << "";
        QTest::newRow("temporary note") << "temporary" << 2 << 0.0 << "临时入库单";
    }
    // Both parameters are set before the screen is shown, so anything it reads while opening
    // already finds them. The variant's steps then run before or after the two usual lines are
    // entered, and one set of checks serves them all.
    void savedNotes()
    {
        QFETCH(QString, variant);
        QFETCH(int, lineCount);
        QFETCH(double, discount);
        QFETCH(QString, remark);
        if (variant == QLatin1String("temporary"))
            ParamYK_YYGXH = QStringLiteral("13");
        if (variant.startsWith(QLatin1String("discount")))
            ParamYK_ZRJRCJ = QStringLiteral("N");
        f.show();
        if (variant == QLatin1String("herbs")) {
            f.screen->TBtnAddClick();
            f.chooseSupplier(10101);
            // Drug 30 gets an invoice number and a quantity but no batch and no expiry date. On
            // the drugs of twoLineNote a missing batch or expiry is refused, see saveChecks.
            f.fillDrug(30);
            f.type(0, QStringLiteral("FPH000"), QStringLiteral("FP1"));
            f.type(0, QStringLiteral("RKSL00"), QStringLiteral("3"));
        } else {
            if (variant == QLatin1String("temporary")) {
                // The store is chosen before the note is begun. The head must still end up with
                // YKBMBH 24, like the other variants, and the remark is what tells the note apart.
                f.screen->ECmbYK->SetItemIndex(0);
                f.screen->ECmbYKChange();
            }
            twoLineNote();
        }
        if (variant == QLatin1String("decimal other class")) {
            f.lines()->SetRecNo(1);
            f.fillDrug(27);
            // Typed after the drug is filled in. With the whole number 5 this mix of classes would
            // be refused.
            f.type(1, QStringLiteral("RKSL00"), QStringLiteral("2.5"));
        } else if (variant == QLatin1String("trailing blank")) {
            // The grid now has three lines and two are expected in the table.
            f.lines()->AppendRow();
        } else if (variant == QLatin1String("discount 0")) {
            f.type(0, QStringLiteral("KL0000"), QStringLiteral("0.9"));  // 8.5 x 0.1 x 10
            f.type(1, QStringLiteral("KL0000"), QStringLiteral("0.99")); // 15.3 x 0.01 x 5
            // A typed 0 counts as no discount given, so the amount comes from the rates set just
            // above.
            f.screen->UEdtZKJE->setText(QStringLiteral("0"));
        } else if (variant == QLatin1String("discount 3.5")) {
            f.type(0, QStringLiteral("KL0000"), QStringLiteral("0.9"));
            f.screen->UEdtZKJE->setText(QStringLiteral("3.5"));
        } else if (variant == QLatin1String("discount 1.005")) {
            f.screen->UEdtZKJE->setText(QStringLiteral("1.005"));
        } else if (variant == QLatin1String("discount typed")) {
            // Real key presses, so the box's own limit on decimals applies and the last 5 is not
            // taken. setText in the variant before puts all three decimals in, and there the
            // rounding happens on the way to the database.
            QTest::keyClicks(f.screen->UEdtZKJE, QStringLiteral("1207.505"));
            QCOMPARE(f.screen->UEdtZKJE->text(), QStringLiteral("1207.50"));
        }
        f.screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(f.screen->EditMode, 0);
        const QString number = f.screen->UMEdtRKDH->text();
        // The number in the box and the number the screen works with must agree, as later actions
        // on the note go by the second.
        QCOMPARE(f.screen->NoteNumber(), number);
        QCOMPARE(f.count(QStringLiteral("YK_YPRKMX"), QStringLiteral("RKDH00='") + number + QLatin1Char('\'')),
                 lineCount);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT ZKJE00 FROM YK_YPRKD0 WHERE RKDH00=?"), {number}).toDouble(),
                 discount);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT COALESCE(BZ0000,'') FROM YK_YPRKD0 WHERE RKDH00=?"), {number})
                     .toString(),
                 remark);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT YKBMBH FROM YK_YPRKD0 WHERE RKDH00=?"), {number}).toInt(), 24);
        QCOMPARE(f.screen->UEdtZKJE->text(), QString::asprintf("%.2f", discount));
    }

    // What a new user does from an empty screen to a deleted note.
    void addSaveReopenEditDelete()
    {
        f.show();
        // The grid is driven by mouse and keys in the first half to prove the path of the focus.
        // Later cells are filled through the fixture, since their keys have been covered by then.
        YkGrid *grid = f.grid();
        QTest::mouseClick(f.screen->TBtnAdd, Qt::LeftButton);
        QCOMPARE(f.screen->EditMode, 1);
        QCOMPARE(f.lines()->RecordCount(), 1);
        QCOMPARE(f.value(0, QStringLiteral("JHRQ00")).toString(), DateToYMD(WorkstationNow().date()));

        // The supplier through its look-up: initials, then Enter on the list.
        QCOMPARE(QApplication::focusWidget(), f.screen->IEdtGHDW);
        ChooseInLookup(f.screen->IEdtGHDW, QStringLiteral("clkt"));
        QCOMPARE(f.screen->IEdtGHDW->text(), QStringLiteral("澄岭康泰医药有限公司"));
        QCOMPARE(f.screen->EditSWDJH->text(), QStringLiteral("913301000000000101"));
        // Choosing the supplier moves on by itself: the focus lands in the grid on the invoice
        // number, with no key pressed for it.
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(f.selectedField(), QStringLiteral("FPH000"));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(f.selectedField(), QStringLiteral("YPMC00"));

        // The drug through the look-up laid over the grid.
        QTest::keyPress(grid, 'a');
        // The first letter opens the look-up, which takes the focus at once. The release and the
        // remaining letters must therefore go to whichever widget has the focus, not to the grid.
        QCOMPARE(QApplication::focusWidget(), f.screen->IEdtYPMC);
        QTest::keyRelease(QApplication::focusWidget(), 'a');
        QCoreApplication::processEvents();
        // With the letter already pressed this makes amxljn, the initials of 阿莫西林胶囊.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mxljn"));
        QCoreApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // A second pass, so that work queued by the first is done as well before the values are
        // read.
        QCoreApplication::processEvents();
        QCOMPARE(f.value(0, QStringLiteral("YPMC00")).toString(), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(f.value(0, QStringLiteral("RKDW00")).toString(), QStringLiteral("盒"));
        QCOMPARE(f.number(0, QStringLiteral("ZHL000")), 24.0);
        // The prices come from the chosen drug and the rate starts at 1, so nothing but quantity,
        // batch, expiry and invoice remains to be typed.
        QCOMPARE(f.number(0, QStringLiteral("FPGJDJ")), 8.5);
        QCOMPARE(f.number(0, QStringLiteral("LSDJ00")), 9.78);
        QCOMPARE(f.number(0, QStringLiteral("KL0000")), 1.0);
        QVERIFY(f.screen->IEdtYPMC->isHidden());
        QCOMPARE(f.selectedField(), QStringLiteral("RKSL00"));

        // Quantity, batch and expiry typed into the cells; Enter moves on.
        grid->edit(grid->currentIndex());
        // The editor of the open cell is found by its object name, so renaming it in the grid
        // breaks this test.
        auto *cell = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEdit"));
        QVERIFY(cell);
        QTest::keyClicks(cell, QStringLiteral("10"));
        QTest::keyClick(cell, Qt::Key_Return);
        // 10 x 8.5 gives the purchase amount of 85.00, and 10 x 9.78 the retail amount of 97.80.
        // Both follow from the quantity alone, and the footer shows the sum at once.
        QCOMPARE(f.number(0, QStringLiteral("GJJE00")), 85.0);
        QCOMPARE(f.number(0, QStringLiteral("LSJE00")), 97.8);
        QCOMPARE(grid->footerText(0, FindColumnIndex(grid, QStringLiteral("GJJE00"))), QStringLiteral("85.00"));
        QCOMPARE(f.selectedField(), QStringLiteral("KL0000"));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(f.selectedField(), QStringLiteral("SCPH00"));
        f.type(0, QStringLiteral("FPH000"), QStringLiteral("FP7001"));
        f.type(0, QStringLiteral("SCPH00"), QStringLiteral("A250101"));
        f.type(0, QStringLiteral("YPSXRQ"), QStringLiteral("20280131"));
        // Enter at the last column of the line starts the next one with the invoice data.
        grid->setSelectedIndex(FindColumnIndex(grid, QStringLiteral("CDMC00")));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(f.lines()->RecordCount(), 2);
        QCOMPARE(f.lines()->RecNo(), 1);
        QCOMPARE(f.selectedField(), QStringLiteral("FPH000"));
        // The invoice number is carried over from the line above, so that a delivery on one
        // invoice needs it typed once.
        QCOMPARE(f.value(1, QStringLiteral("FPH000")).toString(), QStringLiteral("FP7001"));
        // Completing the line replaces the carried invoice number with FP9001 and gives the expiry
        // 20281231, as the stored row further down shows.
        f.completeLine(9, QStringLiteral("4"), QStringLiteral("J250202"));

        QTest::mouseClick(f.screen->TBtnSave, Qt::LeftButton);
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(f.screen->EditMode, 0);
        const QString number = f.screen->UMEdtRKDH->text();
        // Six digits of period followed by six of serial number. The short number used below is
        // the serial part without its leading zeros.
        QCOMPARE(number.size(), 12);
        // concat_ws leaves nulls out, so a column left null would shorten the text and fail here.
        // The head's date is held against the server's clock, while the date on the screen's line
        // was held against the workstation's.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT concat_ws('|',RKZT00,SFSH00,YKBMBH,CZYBH0,CGYBH0,GHDWNM,"
                                                 "RKLXBH,FKFSBH,LBBH00,JHRQ00) FROM YK_YPRKD0 WHERE RKDH00=?"),
                                  {number})
                     .toString(),
                 QStringLiteral("0|N|24|1002|1002|10101|01|01|0|") + ServerDateText());
        // Ordering by YPRKPC makes the text stable and shows the lines keyed in the order entered.
        // The second line is 4 x 13.5 = 54.00, and YGJDJ0 does not appear because it is null on a
        // line newly stored.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(concat_ws('|',YPNM00,RKSL00,GJJE00,GJDJ00,"
                                                 "PCKCSL,SCPH00,YPSXRQ,FPH000,SFYHGZ,WGQK00,ZBQNM0,YGJDJ0),';'"
                                                 " ORDER BY YPRKPC) FROM YK_YPRKMX WHERE RKDH00=?"),
                                  {number})
                     .toString(),
                 QStringLiteral("1|10.000|85.00|8.5000|0.000|A250101|20280131|FP7001|0|0|0;"
                                "9|4.000|54.00|13.5000|0.000|J250202|20281231|FP9001|0|0|0"));
        QCOMPARE(f.lines()->RecordCount(), 2);
        // After the save the grid holds the stored lines with no change pending, so a further save
        // would have nothing to send.
        QVERIFY(!f.lines()->HasUpdates());

        // Opened again by its short number, as another screen opens it.
        f.screen->TBtnAddClick();
        // A new note begun and given up empties the screen, so opening by number has to fetch the
        // note and cannot pass on what was still shown.
        f.screen->TBtnCancelClick();
        // A serial of 000012 becomes 12. Opening has to put the period and the zeros back.
        const QString shortNumber = QString::number(number.right(6).toInt());
        TfrmYK_YPRK *same = TfrmYK_YPRK::OpenReceiptNote(shortNumber);
        // The open window is used again rather than a second one created.
        QCOMPARE(same, f.screen);
        QCOMPARE(f.screen->UMEdtRKDH->text(), number);
        // Mode 2 is a stored note being edited. OpenReceiptNote goes straight into it, whereas
        // Enter in the number box leaves the note in mode 0, for reading.
        QCOMPARE(f.screen->EditMode, 2);
        QCOMPARE(f.screen->IEdtGHDW->text(), QStringLiteral("澄岭康泰医药有限公司"));
        QCOMPARE(f.lines()->RecNo(), 1);

        // Edit: more of the first drug, the second line goes, a third drug comes.
        f.type(0, QStringLiteral("RKSL00"), QStringLiteral("12"));
        QCOMPARE(f.number(0, QStringLiteral("GJJE00")), 102.0);
        // Ctrl+Delete removes the current line, so the cursor is placed on the second one first.
        f.lines()->SetRecNo(1);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(f.lines()->RecordCount(), 1);
        QTest::keyClick(grid, Qt::Key_Insert);
        f.completeLine(16, QStringLiteral("2"), QStringLiteral("V2503"));
        QTest::mouseClick(f.screen->TBtnSave, Qt::LeftButton);
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        // The amounts are 12 x 8.5 = 102.00 and 2 x 2.8 = 5.60. The changed line now has a value
        // in YGJDJ0, and the new one has null there, which concat_ws drops, so its text ends one
        // part earlier.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(concat_ws('|',YPNM00,RKSL00,GJJE00,YGJDJ0),';'"
                                                 " ORDER BY YPRKPC) FROM YK_YPRKMX WHERE RKDH00=?"),
                                  {number})
                     .toString(),
                 QStringLiteral("1|12.000|102.00|8.5000;16|2.000|5.60"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT GHDWNM FROM YK_YPRKD0 WHERE RKDH00=?"), {number}).toInt(),
                 10101);

        // Delete asks first; No keeps the note, Yes removes head and lines.
        f.prompter->answer({false, true});
        f.screen->TBtnDeleteClick();
        // 2 demo heads and the new one: the answers are used in turn, and the first was No.
        QCOMPARE(heads(), 3);
        f.screen->TBtnDeleteClick();
        QCOMPARE(f.prompter->records.last().text, QStringLiteral("您真的要删除当前单据吗？"));
        QCOMPARE(heads(), 2);
        QCOMPARE(f.count(QStringLiteral("YK_YPRKMX"), QStringLiteral("RKDH00='") + number + QLatin1Char('\'')), 0);
        QCOMPARE(f.screen->UMEdtRKDH->text(), QString());
        // Deleting closes the query of the lines altogether, which is more than an empty grid.
        QVERIFY(!f.lines()->Active());
    }

    // However many lines change, the save writes them with one statement per kind of edit
    // (deleted, changed, new), and the new lines are keyed in the order the grid shows them;
    // the purchase plans are not asked on the connection that writes them.
    void linesAreSavedAsOneSet()
    {
        f.show();
        const QString number = f.enteredDemoNote();
        TfrmYK_YPRK::OpenReceiptNote(number);
        QCOMPARE(f.lines()->RecordCount(), 3);
        f.type(0, QStringLiteral("RKSL00"), QStringLiteral("7"));
        f.type(1, QStringLiteral("SCPH00"), QStringLiteral("CHG2"));
        f.lines()->SetRecNo(2);
        QTest::keyClick(f.grid(), Qt::Key_Delete, Qt::ControlModifier);
        f.lines()->SetRecNo(0);
        // The first new line is inserted from the top of the grid instead of being added at the
        // end, so the order on the grid differs from simply stored lines first and new ones after.
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        f.completeLine(1, QStringLiteral("2"), QStringLiteral("N1"));
        for (const auto &[drug, qty, batch] : {std::tuple{9, "3", "N2"}, std::tuple{16, "4", "N3"}}) {
            // Down adds a line when the cursor is on the last one, so the cursor is set there on
            // each turn.
            f.lines()->SetRecNo(f.lines()->RecordCount() - 1);
            QTest::keyClick(f.grid(), Qt::Key_Down);
            f.completeLine(drug, QString::fromLatin1(qty), QString::fromLatin1(batch));
        }
        // Three lines, less one deleted, plus three new ones.
        QCOMPARE(f.lines()->RecordCount(), 5);

        const WireCount n = savedOnTheWire();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        // Counts the traced statements by how they begin, ignoring case, so the rest of the text
        // may change without breaking the test.
        const auto statements = [&](const char *head) {
            return int(std::count_if(n.texts.cbegin(), n.texts.cend(), [&](const QString &t) {
                return t.startsWith(QLatin1String(head), Qt::CaseInsensitive);
            }));
        };
        QCOMPARE(statements("DELETE FROM YK_YPRKMX"), 1);
        // Two changed lines, one statement. The three new lines likewise share one COPY.
        QCOMPARE(statements("UPDATE YK_YPRKMX"), 1);
        QCOMPARE(statements("COPY YK_YPRKMX"), 1);
        // and the purchase plans of all the lines are asked in one statement, never line by line
        QCOMPARE(statements("SELECT LEAVES_ROOM FROM YK_PLAN_ROOM_LEFT_OF_LINES"), 1);
        // Two other ways of asking for the plans, one of them by single drug, must not turn up on
        // this connection.
        QCOMPARE(statements("SELECT RESULT FROM YK_PLAN_ROOM_OF_LINES"), 0);
        QCOMPARE(statements("SELECT SP_YK_YPRKSLBDYCGSL_DGYP"), 0);
        // Every %1 is replaced by the note's number. The stored lines keep their keys and come
        // first, then N1, N2 and N3 in grid order, though N1 was inserted near the top. Untouched
        // columns such as batch L240805 and quantity 30.000 must come through as they were.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(concat_ws('|',YPNM00,RKSL00,SCPH00,RKDH00),';'"
                                                 " ORDER BY YPRKPC) FROM YK_YPRKMX WHERE RKDH00=?"),
                                  {number})
                     .toString(),
                 QStringLiteral("3|7.000|L240805|%1;14|30.000|CHG2|%1;1|2.000|N1|%1;9|3.000|N2|%1;16|4.000|N3|%1")
                     .arg(number));
    }

    // A new note is saved on the one connection: the purchase plans are asked in the saving
    // transaction before anything is written, and the head's insert draws the note's number.
    void newNoteIsSavedOnOneConnection()
    {
        f.show();
        twoLineNote();
        const WireCount n = savedOnTheWire();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        // Gives the position of the first statement that begins this way, or the size of the list
        // if there is none.
        const auto first = [&](const char *head) {
            return int(std::find_if(n.texts.cbegin(), n.texts.cend(),
                                    [&](const QString &t) { return t.startsWith(QLatin1String(head)); }) -
                       n.texts.cbegin());
        };
        const int plans = first("SELECT LEAVES_ROOM FROM YK_PLAN_ROOM_LEFT_OF_LINES");
        const int head = first("INSERT INTO YK_YPRKD0");
        const int lines = first("COPY YK_YPRKMX");
        // Since a missing statement gives the size of the list, this one chain proves both the
        // order and that all three were sent.
        QVERIFY2(plans < head && head < lines && lines < n.texts.size(), qPrintable(n.texts.join(QLatin1Char('\n'))));
        QVERIFY(n.texts.at(head).contains(QLatin1String("SF_YK_GETLSH")));
        // The position equals the size of the list, so no statement of its own asks for the
        // number.
        QCOMPARE(first("SELECT SF_YK_GETLSH"), int(n.texts.size()));
        const QString number = f.screen->UMEdtRKDH->text().trimmed();
        QCOMPARE(f.count(QStringLiteral("YK_YPRKMX"), QStringLiteral("RKDH00='") + number + QLatin1Char('\'')), 2);
    }

    // From 保存 to the saved note shown, a new note costs the server three round trips: the
    // BEGIN, the purchase plans, the head with its number and the new lines' prices need
    // none of each other's answers and travel together, as do the head and the lines read
    // back with the commit's mark, which is written once, and the COMMIT.
    void newNoteIsSavedInFewRoundTrips()
    {
        f.show();
        twoLineNote();
        const WireCount n = savedOnTheWire();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        // the BEGIN with the plans, the head and the prices; the copy of the lines (waiting
        // once more, for the COPY's go-ahead); the head and the lines read back with the
        // mark and the COMMIT
        QVERIFY2(n.roundTrips == 3 && n.waits() == 4,
                 qPrintable(QString::number(n.roundTrips) + QLatin1Char('\n') + n.texts.join(QLatin1Char('\n'))));
        // The transaction spans the whole trace: nothing of the save is sent before it begins or
        // after it ends.
        QCOMPARE(n.texts.first(), QStringLiteral("BEGIN"));
        QCOMPARE(n.texts.last(), QStringLiteral("COMMIT"));
        QCOMPARE(f.lines()->RecordCount(), 2);
        const QString number = f.screen->UMEdtRKDH->text().trimmed();
        QCOMPARE(f.count(QStringLiteral("XT_BCBJ00"), QStringLiteral("DJH000='") + number + QLatin1Char('\'')), 1);
    }

    // The saved note is read back by its number alone: the server keeps the plans of those
    // reads from save to save instead of making them again at each, and the connection
    // plans every other statement for its values as before.
    void savedNoteReadsKeepTheirPlans()
    {
        f.show();
        // PostgreSQL in its automatic mode makes custom plans for the first five runs of a
        // prepared statement. Seven saves go past that number and repeat the same reads often
        // enough to show they are kept.
        for (int note = 0; note < 7; ++note) {
            twoLineNote();
            f.prompter->clear();
            f.screen->TBtnSaveClick();
            QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        }
        // The view pg_prepared_statements lists the statements of the asking session alone, so the
        // question has to go over the connection that did the saving.
        QSqlQuery kept = His().exec(
            QStringLiteral("SELECT count(*) FILTER (WHERE statement LIKE '%FROM YK_YPRKD0 R%' AND generic_plans > 0),"
                           " count(*) FILTER (WHERE statement LIKE '%FROM YK_YPRKMX X%' AND generic_plans > 0),"
                           " current_setting('plan_cache_mode') FROM pg_prepared_statements"));
        QVERIFY(kept.next());
        // Exactly one prepared statement for the head and, below, one for the lines. A new one at
        // each save would give a higher count.
        QCOMPARE(kept.value(0).toInt(), 1);
        QCOMPARE(kept.value(1).toInt(), 1);
        // The setting must still hold for the connection after the saves, so a kept plan is the
        // exception for those two reads.
        QCOMPARE(kept.value(2).toString(), QStringLiteral("force_custom_plan"));
    }

    // The saved note, read back within the save, shows what the same note opened afresh
    // shows: every line's value and text (the stored scale and padding, the keys, what the
    // triggers and an offsetting note's clearing wrote) and the head.
    void savedNoteShowsWhatAReopenedNoteShows_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("quantities"); // one line each
        QTest::addColumn<QStringList>("prices");     // invoice prices typed, empty to keep the drug's
        QTest::newRow("part boxes, halves, several prices")
            << QString() << QStringList{"4.167", "0.5", "12", "2.5"} << QStringList{"", "3.455", "0.125", "19.99"};
        QTest::newRow("an offsetting note, negative amounts")
            << OffsetReceiptType << QStringList{"2.5", "0.5", "4.167"} << QStringList{"-3.2", "-7.105", "-0.125"};
    }
    void savedNoteShowsWhatAReopenedNoteShows()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, prices);
        f.show();
        f.screen->TBtnAddClick();
        f.chooseSupplier(10101);
        if (!type.isEmpty()) {
            f.screen->ECmbRKLX->SetItemIndex(int(f.screen->ECmbRKLX->Values().indexOf(type)));
            f.screen->ECmbRKLXChange();
        }
        // Enough drugs for the longest row of the table, and the row's quantities decide how many
        // are used.
        const int drugs[] = {1, 6, 9, 16};
        for (qsizetype i = 0; i < quantities.size(); ++i) {
            if (i > 0)
                f.lines()->AppendRow();
            f.completeLine(drugs[i], quantities.at(i), QStringLiteral("P%1").arg(i));
            // A blank price leaves the one that came with the drug. Any other goes through the
            // setter of the current line, after completeLine, which would otherwise bring the
            // drug's price back.
            if (!prices.at(i).isEmpty()) {
                f.lines()->SetRecNo(int(i));
                f.screen->QueryYPRKMXFPGJDJSetText(prices.at(i));
            }
        }
        f.prompter->clear();
        f.screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
        // Writes out each field with its name, type, value and displayed text, so two results that
        // are equal as numbers still differ if the type, the scale or the padding does. A null is
        // written as NULL, to keep it apart from an empty text.
        const auto shown = [](YkQuery *q) {
            QStringList rows;
            for (int row = 0; row < q->RecordCount(); ++row)
                for (int field = 0; field < q->FieldCount(); ++field) {
                    const QVariant v = q->Value(row, field);
                    rows << QStringLiteral("%1 %2: %3 %4 [%5]")
                                .arg(row)
                                .arg(q->Field(field).name, QString::fromLatin1(v.typeName()),
                                     v.isNull() ? QStringLiteral("NULL") : v.toString(), q->DisplayText(row, field));
                }
            return rows;
        };
        // Taken before the note is opened again, because opening fills the same two queries anew.
        const QStringList savedLines = shown(f.lines());
        const QStringList savedHead = shown(f.screen->QueryYPRKD);
        QCOMPARE(f.lines()->RecordCount(), int(quantities.size()));
        QCOMPARE(f.screen->EditMode, 0);
        const QString number = f.screen->UMEdtRKDH->text();
        f.screen->UMEdtRKDH->setText(number);
        // Enter in the number box makes the screen read the note from the database, which gives
        // the picture to compare with.
        f.screen->UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(f.lines()->RecordCount(), int(quantities.size()));
        QCOMPARE(shown(f.lines()), savedLines);
        QCOMPARE(shown(f.screen->QueryYPRKD), savedHead);
    }

    // Whatever a remark holds is stored as it was typed, on a new line and on a changed one;
    // a blank one stores nothing.
    void remarksAreStoredAsTyped_data()
    {
        // One column is what goes into the cell, the other what the table must give back.
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("stored");
        QTest::newRow("quotes and a backslash") << "\"冷藏\" 2~8\\C"
                                                << "\"冷藏\" 2~8\\C";
        // New lines travel by COPY, whose text form parts columns by tabs and rows by line breaks
        // and uses the backslash as its escape. These characters would break a line apart if they
        // were passed on as they are.
        QTest::newRow("a tab and a line break") << "第一行\t备注\n第二行"
                                                << "第一行\t备注\n第二行";
        QTest::newRow("brackets and braces") << "[1,2]{\"a\":null}"
                                             << "[1,2]{\"a\":null}";
        // The query prints (none) for a null, so spaces alone must be stored as null and not as an
        // empty text.
        QTest::newRow("blank") << "   "
                               << "(none)";
    }
    void remarksAreStoredAsTyped()
    {
        QFETCH(QString, remark);
        QFETCH(QString, stored);
        f.show();
        twoLineNote();
        f.lines()->SetValue(0, QStringLiteral("BZ0000"), remark);
        QTest::mouseClick(f.screen->TBtnSave, Qt::LeftButton);
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        const QString number = f.screen->UMEdtRKDH->text();
        const QString remarks = QStringLiteral("SELECT string_agg(COALESCE(BZ0000,'(none)'),'|' ORDER BY YPRKPC)"
                                               " FROM YK_YPRKMX WHERE RKDH00=?");
        // The second line has no remark, so it shows that the remark stays on its own line.
        QCOMPARE(f.db->adminValue(remarks, {number}).toString(), stored + QStringLiteral("|(none)"));

        TfrmYK_YPRK::OpenReceiptNote(number);
        QTest::mouseClick(f.screen->TBtnEdit, Qt::LeftButton);
        // The remark now goes onto a stored line, which takes the other way of writing, the
        // UPDATE. The first line gets a different text in the same save, so a mix-up between rows
        // would show.
        f.lines()->SetValue(1, QStringLiteral("BZ0000"), remark);
        f.lines()->SetValue(0, QStringLiteral("BZ0000"), QStringLiteral("改"));
        QTest::mouseClick(f.screen->TBtnSave, Qt::LeftButton);
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(f.db->adminValue(remarks, {number}).toString(), QStringLiteral("改|") + stored);
    }

    void cancelDropsTheEdits()
    {
        f.show();
        const QString number = f.enteredDemoNote();
        TfrmYK_YPRK::OpenReceiptNote(number);
        QCOMPARE(f.screen->EditMode, 2);
        f.type(0, QStringLiteral("RKSL00"), QStringLiteral("99"));
        f.screen->TBtnCancelClick();
        QCOMPARE(f.screen->EditMode, 0);
        // The stored quantity of 40 replaces the 99 that was typed.
        QCOMPARE(f.number(0, QStringLiteral("RKSL00")), 40.0);
        QVERIFY(!f.lines()->HasUpdates());
        // A new note given up leaves nothing.
        twoLineNote();
        f.screen->TBtnCancelClick();
        QCOMPARE(f.lines()->RecordCount(), 0);
        QCOMPARE(heads(), 2);
    }

    void emptyNotes_data()
    {
        // Tells whether the note emptied is a stored one or one just begun.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("headsAfter");
        QTest::newRow("new note with only a blank line: nothing written") << false << 2;
        QTest::newRow("stored note emptied: the note goes") << true << 1;
    }
    void emptyNotes()
    {
        QFETCH(bool, stored);
        QFETCH(int, headsAfter);
        f.show();
        if (stored) {
            TfrmYK_YPRK::OpenReceiptNote(f.enteredDemoNote());
            while (!f.lines()->IsEmpty())
                f.lines()->DeleteRow(0);
            // Leaves one blank line, the same sight a new note gives, so both variants ask the
            // save to deal with a grid that has a line but no drug.
            f.lines()->AppendRow();
        } else {
            f.screen->TBtnAddClick();
            f.chooseSupplier(10101);
        }
        f.prompter->clear();
        f.screen->TBtnSaveClick();
        // Not even the usual message of success: there is nothing to report when nothing was
        // stored.
        QCOMPARE(f.prompter->texts(), QStringList());
        QCOMPARE(f.screen->EditMode, 0);
        QCOMPARE(f.screen->UMEdtRKDH->text(), QString());
        QCOMPARE(heads(), headsAfter);
        // The demo note had 3 of the 8 lines, which leaves 5 once it is gone. For a new note all 8
        // remain.
        QCOMPARE(allLines(), 8 - (stored ? 3 : 0));
    }

    // The database refuses a line half-way through the save: nothing of the note stays,
    // and the number drawn is handed back.
    void failedSaveLeavesNothing()
    {
        f.show();
        twoLineNote();
        // A name typed straight into the cell names no drug of the catalogue.
        f.lines()->AppendRow();
        f.type(2, QStringLiteral("YPMC00"), QStringLiteral("手写药品"));
        // The decimal quantity keeps the line out of the check on drug classes. The other cells
        // are filled properly for the same reason: the line has to pass the screen's checks and be
        // refused by the database.
        f.type(2, QStringLiteral("RKSL00"), QStringLiteral("1.5"));
        f.type(2, QStringLiteral("KL0000"), QStringLiteral("1"));
        f.type(2, QStringLiteral("FPH000"), QStringLiteral("FP1"));
        f.lines()->SetRecNo(2);
        f.screen->QueryYPRKMXFPGJDJSetText(QStringLiteral("2"));
        f.type(2, QStringLiteral("SCPH00"), QStringLiteral("X1"));
        f.type(2, QStringLiteral("YPSXRQ"), QStringLiteral("20280101"));
        f.lines()->SetRecNo(0);
        // The last serial number drawn, or 0 where none has been. Read before the save, to compare
        // with afterwards.
        const int counter = f.db->adminValue(QStringLiteral("SELECT COALESCE(max(DQXH00),0) FROM XT_DJBHJS"
                                                            " WHERE DJBHJM='YKRKDH'"))
                                .toInt();
        f.screen->TBtnSaveClick();
        QCOMPARE(f.prompter->records.last().kind, QStringLiteral("error"));
        QCOMPARE(f.prompter->records.last().caption, QStringLiteral("错误"));
        // The details name the column at fault, which shows that the database refused the line and
        // not one of the screen's own checks.
        QVERIFY(f.prompter->records.last().details.contains(QStringLiteral("ypnm00")));
        QCOMPARE(heads(), 2);
        QCOMPARE(allLines(), 8);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT COALESCE(max(DQXH00),0) FROM XT_DJBHJS WHERE DJBHJM='YKRKDH'"))
                     .toInt(),
                 counter);
        // A transaction left open would hold its locks and take in whatever is saved next.
        QVERIFY(!frmDB->his().InTransaction());
        // The screen keeps the note as typed; once mended it saves under the number handed back.
        QCOMPARE(f.screen->EditMode, 1);
        QCOMPARE(f.screen->UMEdtRKDH->text(), QString());
        QCOMPARE(f.lines()->RecordCount(), 3);
        // With the faulty line gone, the two good ones save without being typed again.
        f.lines()->DeleteRow(2);
        f.screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        // The next number follows directly on the last one before the failure, so the failed save
        // leaves no gap.
        QCOMPARE(f.screen->UMEdtRKDH->text().right(6).toInt(), counter + 1);
        QCOMPARE(allLines(), 10);
    }

    // The network loses the answer to the save's COMMIT (the server kept the note) or the
    // COMMIT itself (it did not): the screen goes on as the server did, and a note kept is
    // never saved a second time.
    void saveWhoseCommitAnswerWasLost_data()
    {
        QTest::addColumn<WireProxy::Loss>("loss");
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept, its answer lost") << WireProxy::Loss::Answer << true;
        QTest::newRow("the commit lost") << WireProxy::Loss::Request << false;
    }
    void saveWhoseCommitAnswerWasLost()
    {
        QFETCH(WireProxy::Loss, loss);
        QFETCH(bool, kept);
        WireProxy proxy;
        // Opens the main connection again by way of the proxy, to the same test database. This
        // comes before the screen is shown, so all that the screen sends passes through the proxy.
        OpenConnection(TfrmDB::HisName, proxy.serverName(f.db->name()), TestDb::mainRole(), TestDb::mainPassword());
        f.show();
        twoLineNote();
        // Set after the note is built, so the next COMMIT to pass is the save's.
        proxy.loseNextCommit(loss);
        f.screen->TBtnSaveClick();
        // Makes sure the loss did take place. Otherwise an ordinary save would pass the checks for
        // a kept note.
        QVERIFY(proxy.commitLost());
        if (kept) {
            QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("保存成功!")});
            QCOMPARE(f.screen->EditMode, 0);
            // The newest number in the table must be the one shown, so the screen has found the
            // number of a note whose answer never arrived.
            QCOMPARE(f.screen->UMEdtRKDH->text(), f.db->adminValue(QStringLiteral("SELECT max(RKDH00) FROM YK_YPRKD0"
                                                                                  " WHERE RKLXBH <> '06'"))
                                                      .toString());
        } else {
            QCOMPARE(f.prompter->texts(), QStringList{LostConnectionText});
            QCOMPARE(heads(), 2);
            // The note is still on the screen as typed: saved again, it is kept once.
            QCOMPARE(f.screen->EditMode, 1);
            QCOMPARE(f.lines()->RecordCount(), 2);
            // Pressed again without the test reconnecting anything, so the screen has to find its
            // own way back to the server.
            f.screen->TBtnSaveClick();
            QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        }
        // Both ways end alike: 2 + 1 heads and 8 + 2 lines, with the number on the screen found
        // once.
        QCOMPARE(heads(), 3);
        QCOMPARE(allLines(), 10);
        QCOMPARE(f.count(QStringLiteral("YK_YPRKD0"),
                         QStringLiteral("RKDH00 = '") + f.screen->UMEdtRKDH->text() + QLatin1Char('\'')),
                 1);
    }

    // Another workstation confirms the note while it is open here.
    void noteConfirmedMeanwhile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("save") << "save"
                              << "该入库单已经确认过，无法修改";
        QTest::newRow("save with every line removed") << "empty"
                                                      << "该入库单已经确认过，无法修改";
        QTest::newRow("delete") << "delete"
                                << "该入库单已经确认过，无法删除";
        QTest::newRow("edit") << "edit"
                              << "该入库单已经确认过，无法修改";
    }
    void noteConfirmedMeanwhile()
    {
        QFETCH(QString, action);
        QFETCH(QString, message);
        f.show();
        const QString number = f.enteredDemoNote();
        f.screen->UMEdtRKDH->setText(number);
        f.screen->UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        // Saving needs the note in editing before the confirmation arrives. For delete and edit
        // the button itself is what is tried, so it is pressed later.
        if (action != QLatin1String("delete") && action != QLatin1String("edit"))
            f.screen->TBtnEditClick();
        const auto linesBefore = f.db->adminValue(QStringLiteral("SELECT string_agg(concat_ws('|',YPRKPC,RKSL00,GJJE00)"
                                                                 ",';' ORDER BY YPRKPC) FROM YK_YPRKMX WHERE RKDH00=?"),
                                                  {number});
        // Comes after the note is open, so the screen works from a state that no longer holds and
        // must ask the database again.
        confirmElsewhere(number);
        f.prompter->clear();
        // Answers Yes to the question a delete asks first. The other actions need no answer.
        f.prompter->answer({true});
        if (action == QLatin1String("save")) {
            f.type(0, QStringLiteral("RKSL00"), QStringLiteral("41"));
            // Changes the head as well as a line, so a save that writes either of the two before
            // noticing the confirmation is caught by the comparisons below.
            f.chooseSupplier(10103);
            f.screen->TBtnSaveClick();
        } else if (action == QLatin1String("empty")) {
            while (!f.lines()->IsEmpty())
                f.lines()->DeleteRow(0);
            f.screen->TBtnSaveClick();
        } else if (action == QLatin1String("delete")) {
            f.screen->TBtnDeleteClick();
        } else {
            f.screen->TBtnEditClick();
            // The refused edit must leave the note in browsing.
            QCOMPARE(f.screen->EditMode, 0);
        }
        QCOMPARE(f.prompter->records.last().kind, QStringLiteral("message"));
        QCOMPARE(f.prompter->last(), message);
        // State 1 comes from the other workstation, and supplier 10102 is the one the note had,
        // not the 10103 chosen here.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT concat_ws('|',RKZT00,GHDWNM) FROM YK_YPRKD0 WHERE RKDH00=?"),
                                  {number})
                     .toString(),
                 QStringLiteral("1|10102"));
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(concat_ws('|',YPRKPC,RKSL00,GJJE00),';'"
                                                 " ORDER BY YPRKPC) FROM YK_YPRKMX WHERE RKDH00=?"),
                                  {number}),
                 linesBefore);
        // The refusal comes from within the save or the delete, and the transaction must be closed
        // on that way out too.
        QVERIFY(!frmDB->his().InTransaction());
    }

    void openByNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("short number of the entered note") << "1" << true;
        // The word full stands for the number of the demo note, which is not known until the test
        // runs.
        QTest::newRow("full number") << "full" << true;
        QTest::newRow("confirmed note is not offered") << "2" << false;
        QTest::newRow("unknown number") << "999" << false;
    }
    void openByNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        f.show();
        const QString entered = f.enteredDemoNote();
        // The first six digits, which a short number takes as its own when it is filled up.
        const QString period = entered.left(6);
        f.screen->UMEdtRKDH->setText(typed == QLatin1String("full") ? entered : typed);
        QTest::keyClick(f.screen->UMEdtRKDH, Qt::Key_Return);
        QCOMPARE(f.screen->EditMode, 0);
        if (!found) {
            QCOMPARE(f.prompter->last(), QStringLiteral("该入库单不存在！"));
            // A typed 2 is shown as the period and 000002, even though no note is offered for it.
            // The keeper sees which number was looked for.
            QCOMPARE(f.screen->UMEdtRKDH->text(), period + typed.rightJustified(6, QLatin1Char('0')));
            QCOMPARE(f.lines()->RecordCount(), 0);
            QCOMPARE(f.screen->NoteNumber(), QString());
            return;
        }
        QCOMPARE(f.prompter->texts(), QStringList());
        QCOMPARE(f.screen->UMEdtRKDH->text(), entered);
        QCOMPARE(f.screen->NoteNumber(), entered);
        QCOMPARE(f.lines()->RecordCount(), 3);
        QCOMPARE(f.screen->IEdtGHDW->text(), QStringLiteral("澄岭恒安医药有限公司"));
        QCOMPARE(f.screen->ECmbCGY->currentText(), QStringLiteral("李采购"));
        QCOMPARE(f.screen->IEdtJLR->text(), QStringLiteral("王库管"));
        QCOMPARE(f.screen->EditJLRBH->text(), QStringLiteral("1002"));
        QCOMPARE(f.screen->TypeInForce(), QStringLiteral("01"));
        // Browsing shows expiry dates with the date separators.
        QCOMPARE(f.grid()->cellText(0, FindColumnIndex(f.grid(), QStringLiteral("YPSXRQ"))),
                 QStringLiteral("2027.07.31"));
        // A note opened by number is for reading until Edit is pressed: no saving and no typing in
        // the grid.
        QVERIFY(!f.screen->TBtnSave->isEnabled());
        QVERIFY(f.grid()->isReadOnly());
    }

    // The tax number belongs to the supplier picked in the look-up: a note shown from the
    // database (opened by number, or reloaded by Cancel) has none until one is picked.
    void taxNumberOfAnEarlierSupplierGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("opened by number after a new note") << "open";
        QTest::newRow("cancel after picking another supplier") << "cancel";
    }
    void taxNumberOfAnEarlierSupplierGoes()
    {
        QFETCH(QString, how);
        f.show();
        const QString number = f.enteredDemoNote();
        if (how == QLatin1String("open")) {
            // Puts the tax number of supplier 10101 on the screen, then leaves the new note and
            // opens the demo note of another supplier.
            f.screen->TBtnAddClick();
            f.chooseSupplier(10101);
            QCOMPARE(f.screen->EditSWDJH->text(), QStringLiteral("913301000000000101"));
            f.screen->TBtnCancelClick();
            f.screen->UMEdtRKDH->setText(number);
            f.screen->UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        } else {
            TfrmYK_YPRK::OpenReceiptNote(number);
            f.chooseSupplier(10101);
            QCOMPARE(f.screen->EditSWDJH->text(), QStringLiteral("913301000000000101"));
            f.screen->TBtnCancelClick();
        }
        // The right note and its own supplier are shown, so an empty tax number means it was
        // cleared and not that nothing was loaded.
        QCOMPARE(f.screen->NoteNumber(), number);
        QCOMPARE(f.screen->IEdtGHDW->text(), QStringLiteral("澄岭恒安医药有限公司"));
        QCOMPARE(f.screen->EditSWDJH->text(), QString());
    }

    void offsettingNote()
    {
        f.show();
        f.screen->TBtnAddClick();
        f.screen->ECmbRKLX->SetItemIndex(int(f.screen->ECmbRKLX->Values().indexOf(QStringLiteral("10"))));
        f.screen->ECmbRKLXChange();
        // Under type 10 the retail price may be typed, and the check on the column comes before
        // any line is filled.
        QVERIFY(!f.grid()->column(FindColumnIndex(f.grid(), QStringLiteral("LSDJ00"))).ReadOnly);
        f.chooseSupplier(10102);
        f.completeLine(3, QStringLiteral("1"));
        QVERIFY(f.type(0, QStringLiteral("LSDJ00"), QStringLiteral("15")));
        QCOMPARE(f.number(0, QStringLiteral("LSDJ00")), 15.0);
        // Leaving the offsetting type asks first; No keeps it.
        f.screen->ECmbRKLX->SetItemIndex(0);
        f.screen->ECmbRKLXChange();
        // No answer has been queued for this question and it comes out as No, so the type goes
        // back to 10 and the note stays open.
        QCOMPARE(f.prompter->last(), QStringLiteral("还未保存,您真的要退出吗？"));
        QCOMPARE(f.screen->ECmbRKLX->CurrentValue(), QStringLiteral("10"));
        QCOMPARE(f.screen->EditMode, 1);
        f.screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        // The typed price of 15 is stored as 0, and the screen must show what was stored instead
        // of what was typed.
        QCOMPARE(f.number(0, QStringLiteral("LSDJ00")), 0.0);
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT concat_ws('|',LSDJ00,PCKCSL) FROM YK_YPRKMX WHERE RKDH00=?"),
                                  {f.screen->UMEdtRKDH->text()})
                     .toString(),
                 QStringLiteral("0.0000|0.000"));
    }

    // Named after the two buttons. The expected text is a word that has to appear on the printed
    // page.
    void prints_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("note") << "TBtnPrint"
                              << "入库单";
        QTest::newRow("acceptance record") << "TbtnYSD"
                                           << "验收";
    }
    void prints()
    {
        QFETCH(QString, button);
        QFETCH(QString, expected);
        // Set before the screen is shown, and the print button is then expected to be visible.
        ParamYK_YYGXH = QStringLiteral("13");
        PdfCapture pdf;
        f.show();
        QVERIFY(f.screen->TBtnPrint->isVisible());
        const QString number = f.enteredDemoNote();
        f.screen->UMEdtRKDH->setText(number);
        f.screen->UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        if (button == QLatin1String("TBtnPrint"))
            f.screen->TBtnPrintClick();
        else
            f.screen->TbtnYSDClick();
        // One press gives one document.
        QCOMPARE(pdf.files.size(), 1);
        const QString text = Squeezed(pdf.lastText());
        QVERIFY2(text.contains(expected), qPrintable(text));
        QVERIFY(text.contains(number));
        // All three lines of the demo note have to be printed, so a report that stops after its
        // first line is caught.
        for (const char *drug : {"左氧氟沙星片", "布洛芬缓释胶囊", "维生素C片"})
            QVERIFY2(text.contains(QString::fromUtf8(drug)), drug);
    }

    void acceptanceRecordGoesThroughTheSitesReportFile()
    {
        // Stands in as the program's folder, so the report file is looked for here and nothing
        // outside it is touched. It removes itself when the test ends.
        QTemporaryDir folder;
        SetProgramFolder(folder.path());
        QVERIFY(QFile::copy(sourcePath(QStringLiteral("/reports/")) + AcceptanceReportFileName,
                            folder.filePath(AcceptanceReportFileName)));
        QStringList shown;
        // A preview that opens no window: it renders the document into a PDF file and notes down
        // its title and its text.
        class PdfPreview : public IPrintPreview
        {
        public:
            explicit PdfPreview(QString path, QStringList &shown) : m_path(std::move(path)), m_shown(shown) {}
            void Preview(const QString &title, const DocumentRenderer &render) override
            {
                QPdfWriter writer(m_path);
                render(writer);
                m_shown << title << Squeezed(PdfCapture::Text(m_path));
            }

        private:
            QString m_path;
            QStringList &m_shown;
        } preview(folder.filePath(QStringLiteral("preview.pdf")), shown);
        // The pointer leads to a local object, so it has to be taken back before the test returns.
        SetPrintPreview(&preview);
        PdfCapture pdf;
        f.show();
        const QString number = f.enteredDemoNote();
        f.screen->UMEdtRKDH->setText(number);
        f.screen->UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        f.screen->TbtnYSDClick();
        // Taken back before the checks, as is the program folder below. A failing check returns at
        // once and would leave later tests with a dead pointer and a folder that is gone.
        SetPrintPreview(nullptr);
        SetProgramFolder(QString());
        // Previewed, not printed at once.
        QCOMPARE(pdf.files.size(), 0);
        // One preview adds two entries, the title and the text, so 2 also says that it was shown
        // once.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0), QStringLiteral("入库验收单"));
        QVERIFY2(shown.at(1).contains(QStringLiteral("No：") + number), qPrintable(shown.at(1)));
        for (const char *drug : {"左氧氟沙星片", "布洛芬缓释胶囊", "维生素C片"})
            QVERIFY2(shown.at(1).contains(QString::fromUtf8(drug)), drug);
    }

    void closingWhileAddingAsks()
    {
        f.show();
        f.screen->TBtnAddClick();
        // close() returns false when the window turns the closing down. The question gets No here,
        // since no answer was queued.
        QVERIFY(!f.screen->close());
        QCOMPARE(f.prompter->last(), QStringLiteral("还未保存,您真的要退出吗？"));
        QVERIFY(f.screen->isVisible());
    }

    void arrivalConversionGoesThroughTheMainWindow()
    {
        f.show();
        f.screen->TBtnInputClick();
        // With no conversion set, the button gives this message instead of calling anything.
        QCOMPARE(f.prompter->last(), QStringLiteral("frmYK_DHDZRK没有注册,请在TfrmMain.FormShow中注册! "));
        // Reports success with 0 in its last part, which the screen turns into the message that
        // there is nothing to import.
        SetArrivalConversion([] { return ArrivalConversionResult{true, QString(), QStringLiteral("0")}; });
        f.screen->TBtnInputClick();
        // Taken out before the check, so that a failure does not leave the conversion set for
        // later tests.
        SetArrivalConversion({});
        QCOMPARE(f.prompter->last(), QStringLiteral("没有可导入的单据"));
    }

private:
    // The head's date is compared with the server's day, so a workstation clock in another time
    // zone or past midnight does not upset the test.
    static QString ServerDateText() { return GetServerDateTimeText(QStringLiteral("YYYYMMDD")); }
};

// Makes the main function with an application object, which the widgets need. As the class with
// Q_OBJECT stands in a source file, its generated code has to be included at the end.
QTEST_MAIN(TestYprk)
#include "tst_yprk.moc"
