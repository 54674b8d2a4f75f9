// Typing a receipt note's lines: amounts and prices that follow what is typed,
// the unit switch, Enter through the columns, the characters a number cell
// refuses, the expiry completion, the line limit and the batch stock panel.
#include "foundation/decimaltext.h"
#include "foundation/money.h"
#include "foundation/sqlroutines.h"
#include "yprkfixture.h"

#include "foundation/frmdisplayinputbde.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

// Drives the receipt-note form through its own widgets and handlers and checks what lands in the
// note's lines. Qt Test runs each private slot, and a slot with a matching _data function runs
// once per row of that table. A typical test sets the global parameters it needs, opens a note
// with one drug through newNoteWithDrug, types into cells with f.type, then reads the cells or the
// recorded messages back through the fixture. The fixture f is shared by all tests, so init and
// cleanup have to bring it up and tear it down around each row. Line numbers passed to f.type,
// f.value and f.number count from zero.
class TestYprkLines : public QObject
{
    Q_OBJECT
    YprkFixture f;

    // Shows the form, starts a note, picks supplier 10101 and puts the drug on the line, in that
    // order. Tests that change a Param global do so before calling this, so the form and the first
    // line already work under the new setting.
    void newNoteWithDrug(int drug)
    {
        f.show();
        f.screen->TBtnAddClick();
        f.chooseSupplier(10101);
        f.fillDrug(drug);
    }

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each data row, not just once per function, so
    // rows of one table do not build on each other's notes.
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    // P, then K, then Q typed into a line; the purchase and discount amounts follow.
    void amounts_data()
    {
        // Column names and types must match the QFETCH calls in amounts exactly, since a fetch
        // under another name or type fails the test. The values of a row are streamed in the order
        // the columns are added here. P is 1.234 and Q is 10 in all rows, so only the settings and
        // the rate vary.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("discountInPrice"); // YK_ZRJRCJ
        QTest::addColumn<QString>("perUnitRounding"); // YK_RKZKJESFXSSWR
        QTest::addColumn<QString>("supplierFlag");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<double>("purchase");
        QTest::addColumn<double>("discount");
        // The price is rounded before it is multiplied: 1.234 becomes 1.23, times 10 is 12.30.
        // Rate 1 leaves no discount.
        QTest::newRow("per-unit rounding") << "0"
                                           << "Y"
                                           << "Y"
                                           << "N"
                                           << "1" << 12.30 << 0.0;
        // Only the product is rounded: 1.234 × 10 = 12.34, so the third decimal of the price still
        // counts.
        QTest::newRow("whole-line rounding") << "0"
                                             << "Y"
                                             << "N"
                                             << "N"
                                             << "1" << 12.34 << 0.0;
        // The discounted price 1.234 × 0.9 = 1.1106 is rounded to 1.11 per unit, giving 11.10. The
        // discount 1.20 is the gap to the undiscounted 12.30, which is rounded per unit too.
        QTest::newRow("rate 0.9, per unit") << "0"
                                            << "Y"
                                            << "Y"
                                            << "N"
                                            << "0.9" << 11.10 << 1.20;
        // 1.234 × 0.9 × 10 = 11.106 is rounded once to 11.11, and 12.34 − 11.11 leaves 1.23.
        QTest::newRow("rate 0.9, whole line") << "0"
                                              << "Y"
                                              << "N"
                                              << "N"
                                              << "0.9" << 11.11 << 1.23;
        // With the discount kept out of the price, the purchase amount stays at the full 12.34,
        // yet the discount 1.234 is still shown as 1.23. The two amounts therefore need not add up
        // to the undiscounted one.
        QTest::newRow("rate not in the purchase price") << "0"
                                                        << "N"
                                                        << "N"
                                                        << "N"
                                                        << "0.9" << 12.34 << 1.23;
        QTest::newRow("site 2, supplier rounds per unit") << "2"
                                                          << "Y"
                                                          << "N"
                                                          << "1"
                                                          << "0.9" << 11.10 << 1.23;
        // At rate 1 the supplier's flag changes nothing: the amount is 12.34, where per-unit
        // rounding would have given 12.30.
        QTest::newRow("site 2, supplier rounds, rate 1") << "2"
                                                         << "Y"
                                                         << "N"
                                                         << "1"
                                                         << "1" << 12.34 << 0.0;
        // Flag "0" gives the same figures as whole-line rounding at rate 0.9, which shows that
        // site 2 alone does not switch on per-unit rounding.
        QTest::newRow("site 2, other supplier") << "2"
                                                << "Y"
                                                << "N"
                                                << "0"
                                                << "0.9" << 11.11 << 1.23;
    }
    void amounts()
    {
        QFETCH(QString, site);
        QFETCH(QString, discountInPrice);
        QFETCH(QString, perUnitRounding);
        QFETCH(QString, supplierFlag);
        QFETCH(QString, rate);
        QFETCH(double, purchase);
        QFETCH(double, discount);
        // These globals hold the settings that the form reads. They are set ahead of
        // newNoteWithDrug, because the supplier and the first line are already worked out in
        // there.
        ParamYK_YYGXH = site;
        ParamYK_ZRJRCJ = discountInPrice;
        ParamYK_RKZKJESFXSSWR = perUnitRounding;
        ParamYK_YF_LSJSFDLGL = QStringLiteral("Y"); // the purchase price can be typed
        // The flag is written to the row of supplier 10101, the one newNoteWithDrug chooses, and
        // has to be there before that choice. Written later, the form could go on with the old
        // flag.
        f.db->admin(QStringLiteral("UPDATE BM_YPGHDW SET SFKLYX=? WHERE GHDWNM=10101"), {supplierFlag});
        newNoteWithDrug(1);
        f.screen->IEdtGHDWKeyDown(Qt::Key_Return, Qt::NoModifier);
        // Checked before any amount, so that a flag the form did not pick up fails here and not as
        // a puzzling rounding difference further down.
        QCOMPARE(f.screen->SupplierFlag(), supplierFlag);
        // f.type reports whether the cell took the text. Verifying it keeps a refused entry from
        // passing as a wrong calculation.
        QVERIFY(f.type(0, QStringLiteral("FPGJDJ"), QStringLiteral("1.234")));
        QVERIFY(f.type(0, QStringLiteral("KL0000"), rate));
        QVERIFY(f.type(0, QStringLiteral("RKSL00"), QStringLiteral("10")));
        QCOMPARE(f.number(0, QStringLiteral("GJJE00")), purchase);
        QCOMPARE(f.number(0, QStringLiteral("ZKJE00")), discount);
        // Working out the amounts must not write back to what was typed: the quantity stays 10 and
        // the rate is compared as text, so "0.9" has to come back as "0.9".
        QCOMPARE(f.number(0, QStringLiteral("RKSL00")), 10.0);
        QCOMPARE(f.value(0, QStringLiteral("KL0000")).toString(), rate);
    }

    // Where the retail price follows the purchase price (YK_YF_LSJSFDLGL "Y").
    void retailFollowsPurchase_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("rule"); // YK_RKLSJSF
        QTest::addColumn<double>("retail");
        // 阿莫西林胶囊: markup 0.1506, so M = 1.1506; P typed 10 after K 0.9.
        QTest::newRow("price times markup factor") << "0"
                                                   << "1" << 11.506;
        // The discounted price is 10 × 0.9 = 9, and 11.2554 is 9 × 1.2506, that is M plus the 0.1
        // taken off by the rate. Plain 9 × 1.1506 would be 10.3554, so this row tells the two
        // formulas apart.
        QTest::newRow("discounted price with the markup") << "0"
                                                          << "2" << 11.2554;
        QTest::newRow("site 2: the line's markup") << "2"
                                                   << "1" << 11.506;
    }
    void retailFollowsPurchase()
    {
        QFETCH(QString, site);
        QFETCH(QString, rule);
        QFETCH(double, retail);
        ParamYK_YYGXH = site;
        ParamYK_RKLSJSF = rule;
        ParamYK_YF_LSJSFDLGL = QStringLiteral("Y");
        newNoteWithDrug(1);
        // The rate goes in first, so it is already on the line when the price is typed and the
        // retail price is worked out. Under rule "1" the rate has no effect: 10 × 1.1506 = 11.506
        // with K at 0.9.
        f.type(0, QStringLiteral("KL0000"), QStringLiteral("0.9"));
        f.type(0, QStringLiteral("FPGJDJ"), QStringLiteral("10"));
        QCOMPARE(f.number(0, QStringLiteral("LSDJ00")), retail);
    }

    // F5 steps the line through the drug's units (site 15); amounts follow at the next typing.
    void unitSwitch_data()
    {
        QTest::addColumn<int>("drug");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("retail");
        QTest::addColumn<QString>("quantity"); // typed after the switch
        QTest::addColumn<double>("purchase");
        // 阿莫西林胶囊: 盒 of 24 粒, 8.50 and 9.78 per 盒.
        QTest::newRow("box to capsule") << 1 << 1 << "粒" << 1.0 << 0.3542 << 0.4075 << "48" << 17.0;
        // The price has to return to exactly 8.5. Multiplying the rounded capsule price back would
        // give 0.3542 × 24 = 8.5008, so this row catches a drift through rounding.
        QTest::newRow("and back to the box") << 1 << 2 << "盒" << 24.0 << 8.5 << 9.78 << "2" << 17.0;
        // The amount follows the rounded capsule price: 10 × 0.3542 = 3.542, stored as 3.54. In
        // the first row 48 × 0.3542 = 17.0016 comes to 17.00, the same as two boxes.
        QTest::newRow("base unit next") << 1 << 3 << "粒" << 1.0 << 0.3542 << 0.4075 << "10" << 3.54;
        // Each press has to land on a unit that differs from the current one, so four presses
        // alternate capsule, box, capsule, box even where the drug names the same unit more than
        // once.
        QTest::newRow("same units are skipped") << 1 << 4 << "盒" << 24.0 << 8.5 << 9.78 << "1" << 8.5;
        // 盐酸氨溴索口服溶液: every unit is 瓶.
        QTest::newRow("one unit only") << 19 << 1 << "瓶" << 1.0 << 14.2 << 16.33 << "3" << 42.6;
    }
    // Checks the switch in two stages: right after F5 the unit, factor and prices are new but the
    // amount is old, and only a newly typed quantity brings the amounts into line.
    void unitSwitch()
    {
        QFETCH(int, drug);
        QFETCH(int, presses);
        QFETCH(QString, unit);
        QFETCH(double, factor);
        QFETCH(double, price);
        QFETCH(double, retail);
        QFETCH(QString, quantity);
        QFETCH(double, purchase);
        ParamYK_YYGXH = QStringLiteral("15");
        newNoteWithDrug(drug);
        f.type(0, QStringLiteral("RKSL00"), QStringLiteral("2"));
        // Kept from before the switch, to prove that F5 leaves the amount alone. For the capsule
        // drug it is 2 × 8.50 = 17.00.
        const double before = f.number(0, QStringLiteral("GJJE00"));
        // Key events go to the grid, so it needs the focus, and the quantity column is selected so
        // that the later check can show that F5 does not move the selection.
        f.grid()->setFocus();
        f.grid()->setSelectedIndex(FindColumnIndex(f.grid(), QStringLiteral("RKSL00")));
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(f.grid(), Qt::Key_F5);
        QCOMPARE(f.value(0, QStringLiteral("RKDW00")).toString(), unit);
        QCOMPARE(f.number(0, QStringLiteral("ZHL000")), factor);
        QCOMPARE(f.number(0, QStringLiteral("FPGJDJ")), price);
        QCOMPARE(f.number(0, QStringLiteral("LSDJ00")), retail);
        // The quantity is still 2 while the unit and price have changed, so the old amount no
        // longer equals quantity times price. That gap is expected until the next typing.
        QCOMPARE(f.number(0, QStringLiteral("GJJE00")), before);
        QCOMPARE(f.selectedField(), QStringLiteral("RKSL00"));
        f.type(0, QStringLiteral("RKSL00"), quantity);
        QCOMPARE(f.number(0, QStringLiteral("GJJE00")), purchase);
        // The retail amount is computed with the program's own AmountOf, so both sides round
        // alike. For 48 capsules that is 48 × 0.4075 = 19.56.
        QCOMPARE(f.number(0, QStringLiteral("LSJE00")), AmountOf(quantity.toDouble(), retail));
    }

    // Sets no site itself, so it relies on the fixture leaving a site other than "15", also after
    // unitSwitch has put "15" into the global. The cycle position must stay at 0, not merely the
    // unit text.
    void f5OnlyOnSite15()
    {
        newNoteWithDrug(1);
        QTest::keyClick(f.grid(), Qt::Key_F5);
        QCOMPARE(f.value(0, QStringLiteral("RKDW00")).toString(), QStringLiteral("盒"));
        QCOMPARE(f.screen->UnitCyclePosition(), 0);
    }

    // A row names the column Enter is pressed in, the column that must be selected afterwards, and
    // the number of lines then in the note. Only the last row expects a second line.
    void enterMovesOn_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("invoice to drug (hidden columns skipped)") << "FPH000"
                                                                  << "YPMC00" << 1;
        QTest::newRow("quantity to rate") << "RKSL00"
                                          << "KL0000" << 1;
        QTest::newRow("rate to batch (read-only columns skipped)") << "KL0000"
                                                                   << "SCPH00" << 1;
        // Enter in the last column of the last line appends a line and selects its invoice column,
        // so the count goes from 1 to 2.
        QTest::newRow("origin ends the line") << "CDMC00"
                                              << "FPH000" << 2;
    }
    void enterMovesOn()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, lineCount);
        newNoteWithDrug(1);
        // The invoice number and code are filled in first. Otherwise the check for carried values
        // below could pass by comparing two empty cells.
        f.type(0, QStringLiteral("FPH000"), QStringLiteral("FP42"));
        f.type(0, QStringLiteral("FPDM00"), QStringLiteral("3301"));
        f.grid()->setFocus();
        f.grid()->setSelectedIndex(FindColumnIndex(f.grid(), from));
        QTest::keyClick(f.grid(), Qt::Key_Return);
        QCOMPARE(f.selectedField(), to);
        QCOMPARE(f.lines()->RecordCount(), lineCount);
        if (lineCount == 2) {
            // RecNo counts from zero, so 1 is the new second line. The invoice number, JHRQ00 and
            // the invoice code are carried over from the line above, while the drug name stays
            // null, which shows that the line is not copied as a whole.
            QCOMPARE(f.lines()->RecNo(), 1);
            for (const char *carried : {"FPH000", "JHRQ00", "FPDM00"})
                QCOMPARE(f.value(1, QLatin1String(carried)), f.value(0, QLatin1String(carried)));
            QVERIFY(f.value(1, QStringLiteral("YPMC00")).isNull());
        }
    }

    // The manufacturer column stays in place or moves before the retail price; its
    // look-up starts from a key typed into it in either place, and in no other layout.
    void makerColumnLayouts_data()
    {
        QTest::addColumn<QString>("layout"); // YK_CJWZTZ
        QTest::addColumn<bool>("beforeRetail");
        QTest::addColumn<bool>("lookup");
        QTest::newRow("in place") << "N" << false << true;
        QTest::newRow("before the retail price") << "Y" << true << true;
        QTest::newRow("the form's own layout") << "X" << false << false;
    }
    // The layout is set before the form is shown, then the position of the manufacturer column and
    // its reaction to a key are checked together, as the look-up has to follow the column when it
    // moves.
    void makerColumnLayouts()
    {
        QFETCH(QString, layout);
        QFETCH(bool, beforeRetail);
        QFETCH(bool, lookup);
        ParamYK_CJWZTZ = layout;
        newNoteWithDrug(1);
        const int maker = FindColumnIndex(f.grid(), QStringLiteral("SCCJZW"));
        // "Before the retail price" means directly before it, one index lower. For the other
        // layouts the comparison has to be false.
        QCOMPARE(maker == FindColumnIndex(f.grid(), QStringLiteral("LSDJ00")) - 1, beforeRetail);
        f.grid()->setSelectedIndex(maker);
        // A look-up that starts shows in two ways: the handler returns true because it has used up
        // the key, and the cell holds a single space. Without a look-up neither may happen, so
        // both are compared with the same flag.
        QCOMPARE(f.screen->DBGridEh1KeyPress(QLatin1Char('g')), lookup);
        QCOMPARE(f.value(0, QStringLiteral("SCCJZW")).toString() == QLatin1String(" "), lookup);
    }

    // A drug code typed into the drug cell finds its row; the line shows the drug's
    // name, as when the row is picked from the list by its initials.
    void aDrugFoundByItsCodeShowsItsName_data()
    {
        // The search field travels through the table as an int and is cast back to TSRMValue in
        // the test.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("by code") << int(svBM) << "XY0014";
        // The lower-case code must find the same drug and the line must still show "XY0014", so
        // what is stored comes from the drug's row and not from the typed text.
        QTest::newRow("by code, lower case") << int(svBM) << "xy0014";
        QTest::newRow("by any field") << int(svALL) << "XY0014";
        QTest::newRow("by initials") << int(svPYM) << "BLFHSJN";
    }
    void aDrugFoundByItsCodeShowsItsName()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        // The search mode is a global, set before the form opens so that the look-up starts in it.
        UserInputField = TSRMValue(field);
        f.show();
        f.screen->TBtnAddClick();
        f.chooseSupplier(10101);
        f.grid()->setFocus();
        f.grid()->setSelectedIndex(FindColumnIndex(f.grid(), QStringLiteral("YPMC00")));
        // The first character goes to the grid's key handler, which returns true when it takes the
        // key and opens the look-up. Only the rest of the text is typed into the look-up
        // afterwards, hence mid(1).
        QVERIFY(f.screen->DBGridEh1KeyPress(typed.at(0)));
        // Qt's key codes for letters are the upper-case character codes, so 'x' has to be raised
        // to 'X' before the cast. The focus widget is asked for anew, because the focus has left
        // the grid by now.
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key(typed.at(0).toUpper().unicode()));
        // The list opens through the event loop and not at once. Typing on before it is visible
        // could lose characters, so the test waits for it.
        QVERIFY(QTest::qWaitFor([this] { return f.screen->IEdtYPMC->popup()->isVisible(); }));
        QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The focus returning to the grid marks the end of the look-up; the line is read only
        // after that.
        QVERIFY(QTest::qWaitFor([this] { return f.grid()->hasFocus(); }));
        QCOMPARE(f.value(0, QStringLiteral("YPMC00")).toString(), QStringLiteral("布洛芬缓释胶囊"));
        QCOMPARE(f.value(0, QStringLiteral("YPBM00")).toString(), QStringLiteral("XY0014"));
        QCOMPARE(f.value(0, QStringLiteral("YPGG00")).toString(), QStringLiteral("0.3g*20粒"));
        // After a drug is taken the selection stands on the quantity, ready for the next entry.
        QCOMPARE(f.selectedField(), QStringLiteral("RKSL00"));
    }

    // With store membership on, a drug of the catalogue that this store has not attached
    // is not in the look-up's list; confirming the empty list says why. Without
    // membership, for a text found nowhere, or when the list is given up, nothing is said.
    void aDrugNotAttachedToTheStoreIsNamed_data()
    {
        // A row gives the setting, the search field, the text, the key that closes the list, and
        // the message expected, where an empty string means that nothing may be said.
        QTest::addColumn<QString>("membership"); // YK_SFQYLSYP
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("closingKey");
        QTest::addColumn<QString>("said");
        const QString told = QStringLiteral("药品复方新药胶囊(XY9001)未隶属本药库,请先在药库系统隶属药品维护菜单添加!");
        QTest::newRow("by code") << "Y" << int(svBM) << "XY9001" << int(Qt::Key_Return) << told;
        QTest::newRow("by initials") << "Y" << int(svPYM) << "FFXYJN" << int(Qt::Key_Return) << told;
        // "XY900" is the start of all three added codes, but the message names only XY9001 and
        // XY9002: the stopped XY9003 is left out. Several drugs are joined into one message.
        QTest::newRow("two not attached")
            << "Y" << int(svBM) << "XY900" << int(Qt::Key_Return)
            << "药品复方新药胶囊(XY9001)、复方新药片(XY9002)未隶属本药库,请先在药库系统隶属药品维护菜单添加!";
        QTest::newRow("membership off") << "N" << int(svBM) << "XY9001" << int(Qt::Key_Return) << "";
        QTest::newRow("found nowhere") << "Y" << int(svBM) << "ZZ0001" << int(Qt::Key_Return) << "";
        // The stopped drug matches the text exactly and still gets no message, even with
        // membership on.
        QTest::newRow("stopped drug") << "Y" << int(svBM) << "XY9003" << int(Qt::Key_Return) << "";
        QTest::newRow("list given up") << "Y" << int(svBM) << "XY9001" << int(Qt::Key_Escape) << "";
    }
    void aDrugNotAttachedToTheStoreIsNamed()
    {
        QFETCH(QString, membership);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(int, closingKey);
        QFETCH(QString, said);
        // Catalogue drugs like 阿莫西林胶囊 with no stock row in any store; the last one stopped.
        const QStringList names{QStringLiteral("复方新药胶囊"), QStringLiteral("复方新药片"),
                                QStringLiteral("停用新药")};
        // Copies the whole row of drug 1 as JSON and overrides a few keys, so columns not named
        // here keep valid values. The keys are lower case because PostgreSQL folds unquoted column
        // names that way. The loop gives ids 9001 to 9003 and codes XY9001 to XY9003; only i == 2
        // gets a stop date. The two null keys keep the copies from inheriting drug 1's values
        // there.
        for (int i = 0; i < names.size(); ++i)
            f.db->admin(QStringLiteral("INSERT INTO BM_YD0000 SELECT * FROM jsonb_populate_record(NULL::BM_YD0000,"
                                       " (SELECT to_jsonb(d) || jsonb_build_object('ypnm00', ?::int, 'ypbm00', ?::text,"
                                       " 'ypmc00', ?::text, 'yptym0', ?::text, 'tzrq00', ?::text,"
                                       " 'pysm00', NULL::text, 'wbsm00', NULL::text)"
                                       " FROM BM_YD0000 d WHERE YPNM00 = 1))"),
                        {9001 + i, QStringLiteral("XY900%1").arg(i + 1), names.at(i), names.at(i),
                         i == 2 ? QVariant(QStringLiteral("20250101")) : QVariant(QString())});
        ParamYK_SFQYLSYP = membership;
        UserInputField = TSRMValue(field);
        f.show();
        f.screen->TBtnAddClick();
        f.chooseSupplier(10101);
        // Drops whatever was said while the note was opened, so that the later comparison sees
        // only messages from the look-up.
        f.prompter->clear();
        f.grid()->setFocus();
        f.grid()->setSelectedIndex(FindColumnIndex(f.grid(), QStringLiteral("YPMC00")));
        QVERIFY(f.screen->DBGridEh1KeyPress(typed.at(0)));
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key(typed.at(0).toUpper().unicode()));
        QVERIFY(QTest::qWaitFor([this] { return f.screen->IEdtYPMC->popup()->isVisible(); }));
        QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
        // The list has to be empty before the closing key is pressed: the message is about a drug
        // that is not offered, and with a row present Return could simply pick it.
        QCOMPARE(f.screen->IEdtYPMC->popup()->Rows->rowCount(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(closingKey));
        QVERIFY(QTest::qWaitFor([this] { return f.grid()->hasFocus(); }));
        // Comparing the whole list also catches a second or unexpected message, and for an empty
        // text it demands complete silence.
        QCOMPARE(f.prompter->texts(), said.isEmpty() ? QStringList() : QStringList{said});
        if (!said.isEmpty())
            QCOMPARE(f.prompter->records.last().kind, QStringLiteral("message"));
        // Message or not, no drug may have been put on the line.
        QCOMPARE(f.value(0, QStringLiteral("YPNM00")).toString(), QString());
    }

    // With a limit of 2, going up to the limit is silent. Past it the two ways of adding a line
    // differ: Enter refuses, while the grid's Insert key warns and adds the line anyway.
    void lineLimit()
    {
        ParamYK_RCKTJDDYHS = 2;
        newNoteWithDrug(1);
        // The second line reaches the limit without exceeding it, so no message is expected yet.
        f.lines()->AppendRow();
        QCOMPARE(f.prompter->texts(), QStringList());
        f.fillDrug(6);
        // Enter does not start a third line.
        f.grid()->setFocus();
        // Enter in this column normally starts a new line, as enterMovesOn shows. At the limit it
        // must give the message, keep two lines and end on the drug cell of the first line.
        f.grid()->setSelectedIndex(FindColumnIndex(f.grid(), QStringLiteral("CDMC00")));
        QTest::keyClick(f.grid(), Qt::Key_Return);
        QCOMPARE(f.prompter->last(), QStringLiteral("一张单据最多允许输入2条药品!"));
        QCOMPARE(f.lines()->RecordCount(), 2);
        QCOMPARE(f.lines()->RecNo(), 0);
        QCOMPARE(f.selectedField(), QStringLiteral("YPMC00"));
        // The grid's own keys still add one, with a warning.
        QTest::keyClick(f.grid(), Qt::Key_Insert);
        // The wording differs from the one for Enter, which tells the two paths apart. The count
        // of 3 shows that this message is a warning and not a refusal.
        QCOMPARE(f.prompter->last(), QStringLiteral("一张入库单最多允许输入2条药品!"));
        QCOMPARE(f.lines()->RecordCount(), 3);
    }

    void numberCellsRefuseCharacters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("refused");
        QTest::newRow("minus in a quantity") << "01"
                                             << "RKSL00"
                                             << "-" << true;
        // The same key in the same column as the row above; only the note type differs, so the
        // type decides whether a minus is let through.
        QTest::newRow("minus in an offsetting note") << "10"
                                                     << "RKSL00"
                                                     << "-" << false;
        // Uses the type that allows a minus, to show that this does not let an exponent through as
        // well.
        QTest::newRow("exponent in a price") << "10"
                                             << "PFDJ00"
                                             << "e" << true;
        QTest::newRow("exponent in a rate") << "01"
                                            << "KL0000"
                                            << "E" << true;
        // The batch number is text, so the filter for number cells must leave it alone.
        QTest::newRow("minus in a batch") << "01"
                                          << "SCPH00"
                                          << "-" << false;
        QTest::newRow("digit in a quantity") << "01"
                                             << "RKSL00"
                                             << "7" << false;
    }
    void numberCellsRefuseCharacters()
    {
        QFETCH(QString, type);
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(bool, refused);
        newNoteWithDrug(1);
        // The box is set by position, so the type code is looked up among its values first. The
        // change handler is then run explicitly, so that the form has taken over the type before a
        // key is tried.
        f.screen->ECmbRKLX->SetItemIndex(int(f.screen->ECmbRKLX->Values().indexOf(type)));
        f.screen->ECmbRKLXChange();
        f.grid()->setSelectedIndex(FindColumnIndex(f.grid(), field));
        // True means that the handler has swallowed the character; false lets it go on into the
        // cell.
        QCOMPARE(f.screen->DBGridEh1KeyPress(key.at(0)), refused);
    }

    // A text that is no plain number never reaches a line, typed into the grid or handed to the
    // field's handler; the user hears why at once instead of finding an empty quantity at saving.
    void numberFieldsRefuseOtherTexts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("throughHandler");
        QTest::newRow("letters as a quantity") << "RKSL00"
                                               << "abc" << false;
        // Qt's own text conversion accepts "nan", "inf" and "1e2" as numbers, so a check that
        // relies on it alone would let these rows through. "abc" and "x" fail even there.
        QTest::newRow("nan as a quantity") << "RKSL00"
                                           << "nan" << false;
        QTest::newRow("infinity as a price") << "FPGJDJ"
                                             << "inf" << false;
        QTest::newRow("exponent as a rate") << "KL0000"
                                            << "1e2" << false;
        QTest::newRow("NaN as a wholesale price") << "PFDJ00"
                                                  << "NaN" << false;
        // From here on the text goes straight to the field's handler and skips the grid, so the
        // handler must refuse it on its own.
        QTest::newRow("nan to the quantity's handler") << "RKSL00"
                                                       << "nan" << true;
        QTest::newRow("infinity to the price's handler") << "FPGJDJ"
                                                         << "-inf" << true;
        QTest::newRow("nan to the retail price's handler") << "LSDJ00"
                                                           << "nan" << true;
        QTest::newRow("letters to the markup's handler") << "YPJCL0"
                                                         << "x" << true;
    }
    void numberFieldsRefuseOtherTexts()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, throughHandler);
        ParamYK_YF_LSJSFDLGL = QStringLiteral("Y"); // prices can be typed
        newNoteWithDrug(1);
        // A valid quantity first gives the line a real amount, so that a bad text which got
        // through would show up as a changed figure.
        QVERIFY(f.type(0, QStringLiteral("RKSL00"), QStringLiteral("10")));
        const QVariant before = f.value(0, field);
        const double purchase = f.number(0, QStringLiteral("GJJE00"));
        const double retail = f.number(0, QStringLiteral("LSDJ00"));
        f.prompter->clear();
        if (!throughHandler) {
            // The grid path must report the refusal to its caller as well as to the user.
            QVERIFY(!f.type(0, field, text));
        } else if (field == QLatin1String("RKSL00")) {
            f.screen->QueryYPRKMXRKSL00SetText(text);
        } else if (field == QLatin1String("FPGJDJ")) {
            f.screen->QueryYPRKMXFPGJDJSetText(text);
        } else if (field == QLatin1String("LSDJ00")) {
            f.screen->QueryYPRKMXLSDJ00SetText(text);
        } else {
            f.screen->QueryYPRKMXYPJCL0SetText(text);
        }
        // Besides the field itself, the purchase amount and the retail price must be unchanged, as
        // both can follow from the fields typed here.
        QCOMPARE(f.value(0, field), before);
        QCOMPARE(f.number(0, QStringLiteral("GJJE00")), purchase);
        QCOMPARE(f.number(0, QStringLiteral("LSDJ00")), retail);
        // Typed into the grid, the text is named by its row and column.
        const QString refused = QStringLiteral("\"%1\"不是有效数字!").arg(text);
        // Exactly one message is expected. From the grid it carries the row, counted from 1 for
        // the user although the line's index is 0, and the column title with its '|' characters
        // removed. The handler knows no position, so its message is the bare text.
        QCOMPARE(
            f.prompter->texts(),
            QStringList{
                throughHandler
                    ? refused
                    : AtRowAndColumn(
                          1, QString(f.grid()->column(FindColumnIndex(f.grid(), field)).Title).remove(QLatin1Char('|')),
                          refused)});
        QCOMPARE(f.prompter->records.first().icon, 1);
    }

    void expiryCompletion_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("monthOnly"); // YK_YXQSFKYZLRDKYF
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The month lengths are fixed for site 13: February gets 28 even though the year typed
        // here is a leap year.
        QTest::newRow("site 13: February ends on the 28th, leap year too") << "13"
                                                                           << "N"
                                                                           << "202802"
                                                                           << "20280228";
        QTest::newRow("site 13: a 30-day month") << "13"
                                                 << "N"
                                                 << "202709"
                                                 << "20270930";
        // Month 13 is not rejected but gets day 31, so the completion does not check the month.
        QTest::newRow("site 13: no such month") << "13"
                                                << "N"
                                                << "202713"
                                                << "20271331";
        // With the parameter on, a bare month means the day before it begins: typing February
        // stores the last day of January.
        QTest::newRow("day before the month") << "0"
                                              << "Y"
                                              << "202802"
                                              << "20280131";
        // Going back from January also has to lower the year, ending on the last day of December.
        QTest::newRow("day before January") << "0"
                                            << "Y"
                                            << "202801"
                                            << "20271231";
        // With neither the site nor the parameter asking for it, the six digits are stored as
        // typed.
        QTest::newRow("not asked for") << "0"
                                       << "N"
                                       << "202802"
                                       << "202802";
        // Eight digits are already a full date, and even site 13 must not move the day to the end
        // of the month.
        QTest::newRow("full date stays") << "13"
                                         << "N"
                                         << "20280215"
                                         << "20280215";
    }
    void expiryCompletion()
    {
        QFETCH(QString, site);
        QFETCH(QString, monthOnly);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ParamYK_YYGXH = site;
        ParamYK_YXQSFKYZLRDKYF = monthOnly;
        newNoteWithDrug(1);
        // The expiry column is selected for the typing and left afterwards, as a user would do.
        // The stored text is read only after the move to SCRQ00, when the completion has to be
        // done.
        f.grid()->setSelectedIndex(FindColumnIndex(f.grid(), QStringLiteral("YPSXRQ")));
        f.type(0, QStringLiteral("YPSXRQ"), typed);
        f.grid()->setSelectedIndex(FindColumnIndex(f.grid(), QStringLiteral("SCRQ00")));
        QCOMPARE(f.value(0, QStringLiteral("YPSXRQ")).toString(), stored);
    }

    // Opens the panel through its check box and closes it through its own close handler, checking
    // that box and panel agree in the end.
    void batchStockPanel()
    {
        newNoteWithDrug(1);
        QVERIFY(f.screen->Panel5->isHidden());
        f.screen->ChkShowYKKC->click();
        // isVisible is true only if the form around the panel is shown too, which newNoteWithDrug
        // has seen to.
        QVERIFY(f.screen->Panel5->isVisible());
        QCOMPARE(f.screen->LabelStockTitle->text(), QStringLiteral("药品名称：阿莫西林胶囊    规格：0.25g*24粒"));
        const QStringList rows = f.screen->LabelStockRows->text().split(QLatin1Char('\n'));
        // Two rows are a heading and a single batch. The batch row is compared with its padding,
        // 22 characters for the batch and 16 for the stock, because the columns of this plain
        // label are lined up by spaces.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1), QStringLiteral("1.  ") + QStringLiteral("A240601").leftJustified(22) +
                                 QStringLiteral("  ") + QStringLiteral("100盒").leftJustified(16));
        // One batch leaves nothing further to page to, so the button has to be disabled.
        QVERIFY(!f.screen->ImgNext->isEnabled());
        f.screen->ImgCloseClick();
        QVERIFY(f.screen->Panel5->isHidden());
        // Closing must also clear the check box; if it stayed ticked, the next click would untick
        // it instead of opening the panel.
        QVERIFY(!f.screen->ChkShowYKKC->isChecked());
    }
};

// Supplies main with an application object and runs the slots. The moc include after it is needed
// because a class with Q_OBJECT is defined in a .cpp file; without it the meta-object code would
// be missing at link time.
QTEST_MAIN(TestYprkLines)
#include "tst_yprk_lines.moc"
