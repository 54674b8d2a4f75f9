// What the two price change entry screens show: no control drawn over another, the
// pharmacy lines of the sheet on the screen only, and an unknown number clearing
// what the last sheet left, and where Enter takes the cursor on a line.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykquery.h"
#include "pricechange/yk_yptj.h"
#include "pricechange/yk_yptj_gd.h"
#include "pricefixture.h"
#include "screenfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

// Both entry screens derive from TPriceChangeEntry, so most tests run once on each through the
// rows of variants() and reach the controls by the base class. A saved sheet is brought up by
// typing its number, and the tests then look at what stays or goes when another number or a new
// sheet follows. The walk of the Enter key is tried on the unscheduled screen only.
class TestPriceChangeEntryScreen : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TPriceChangeEntry> form;

    void open(bool scheduled)
    {
        // Both branches are cast to the base because a conditional expression needs one common
        // type.
        form = scheduled ? static_cast<TPriceChangeEntry *>(new TfrmYK_YPTJ_GD)
                         : static_cast<TPriceChangeEntry *>(new TfrmYK_YPTJ);
        form->show();
        // Pending show and layout events are worked off here, so that visibility and geometry are
        // settled before a test looks at them.
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
    }
    void enterNumber(const QString &number)
    {
        // Setting the text sends no key event, so the Return that looks the number up is passed to
        // the handler directly.
        form->UMEdtTJDH->setText(number);
        form->UMEdtTJDHKeyDown(Qt::Key_Return);
    }
    // A sheet of drug 1, which both pharmacies keep, with a basis and a schedule.
    QString savedSheet()
    {
        // Taken from the database's clock, so the schedule lies ahead on whatever day the test
        // runs.
        const QString tomorrow =
            fx.text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP + interval '1 day', 'YYYYMMDD')"));
        PriceChangeLine l = pricefixture::line(*fx.db, 1, 11.37, 9.05);
        PriceChangeHead head;
        head.YKBMBH = 24;
        head.CZYBH0 = 1002;
        head.BZ0000 = QStringLiteral("省物价局文件");
        head.YYTJRQ = tomorrow;
        head.YYTJSJ = QStringLiteral("08:30:00");
        // Committed before the update below, which looks the sheet up by its number.
        DbTransaction t;
        const QString no = SavePriceChange(head, {l}, His());
        t.commit();
        // Marks the schedule as approved straight in the table; the unscheduled screen then labels
        // its button 取消审核.
        fx.db->admin(QStringLiteral("UPDATE YK_YPTJ00 SET YYSHBZ = 'Y', YYSHY0 = 1001 WHERE YPTJPC = ?"), {no});
        return no;
    }

    // Shared by the _data slots. It is kept out of the slots section so that Qt Test does not run
    // it as a test.
    static void variants()
    {
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("price change entry") << false;
        QTest::newRow("scheduled price change entry") << true;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // No pharmacy is named in the condition, so every pharmacy holding drug 1 gets stock and
        // can receive a line.
        fx.db->admin(QStringLiteral("UPDATE YF_YPKCXX SET SJKCSL = 48 WHERE YPNM00 = 1"));
    }
    void cleanup()
    {
        delete form;
        fx.tearDown();
    }

    void noControlOverAnother_data() { variants(); }
    void noControlOverAnother()
    {
        QFETCH(bool, scheduled);
        open(scheduled);
        QList<QWidget *> shown;
        // Only direct children are taken, because geometry() is relative to the parent and
        // rectangles are comparable only under the same one. Edit boxes and grids are left out;
        // check boxes count as buttons.
        for (QWidget *w : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)))
                shown << w;
        // Keeps the test from passing on an empty or half-built screen.
        QVERIFY(shown.size() > 8);
        // Compares each pair once. Rectangles that merely touch do not intersect, so controls may
        // sit edge to edge. The text is read as a property because labels and buttons share no
        // text() in a common base.
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown.at(i)->geometry().intersects(shown.at(j)->geometry()),
                         qPrintable(shown.at(i)->objectName() + QStringLiteral(" ") +
                                    shown.at(i)->property("text").toString() + QStringLiteral(" over ") +
                                    shown.at(j)->objectName() + QStringLiteral(" ") +
                                    shown.at(j)->property("text").toString()));
    }

    void unknownNumberClearsTheLastSheet_data() { variants(); }
    void unknownNumberClearsTheLastSheet()
    {
        QFETCH(bool, scheduled);
        const QString no = savedSheet();
        open(scheduled);
        enterNumber(no);
        // The loaded sheet must first fill the fields, or finding them empty later would prove
        // nothing.
        QCOMPARE(form->EdtBZ->text(), QStringLiteral("省物价局文件"));
        QVERIFY(form->CheckYYTJ->isChecked());
        QVERIFY(form->QueryTJMX_YF->RecordCount() > 0);
        if (!scheduled)
            QCOMPARE(form->TBtnConfirm->text(), QStringLiteral("取消审核(&Q)"));

        // The failed lookup must also empty the fields, not only give its message: the current
        // number, basis, schedule tick, both sets of lines and the pharmacy list all go.
        enterNumber(QStringLiteral("NOSUCH"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("该调价单不存在！"));
        QCOMPARE(form->CurrentPriceChangeNo, QString());
        QCOMPARE(form->EdtBZ->text(), QString());
        QVERIFY(!form->CheckYYTJ->isChecked());
        QCOMPARE(form->QueryTJMX->RecordCount(), 0);
        QCOMPARE(form->ECmbYF->count(), 0);
        QCOMPARE(form->QueryTJMX_YF->RecordCount(), 0);
        // isHidden asks about the button's own state, so the result does not depend on whether the
        // form is visible.
        QVERIFY(form->TBtnConfirm->isHidden());
        QVERIFY(form->TBtnAdd->isEnabled());
    }

    void pharmacyLinesOfTheSheetBeingEntered_data() { variants(); }
    void pharmacyLinesOfTheSheetBeingEntered()
    {
        QFETCH(bool, scheduled);
        const QString no = savedSheet();
        open(scheduled);
        enterNumber(no);
        QVERIFY(form->QueryTJMX_YF->RecordCount() > 0);
        // Starting a new sheet while another is loaded must drop that sheet's pharmacies along
        // with their lines.
        form->TBtnAddClick();
        QCOMPARE(form->ECmbYF->count(), 0);
        QCOMPARE(form->QueryTJMX_YF->RecordCount(), 0);
    }
    // Enter on a line: the name, the wholesale price, the discount or the retail price as
    // the rule prices, the remark, then the next line (a new one only while adding).
    void enterWalksTheLine_data()
    {
        // Each row gives the rule, the edit mode (0 browsing, 1 adding, 2 editing) and the
        // starting cell, then whether the key is taken, the cell reached and the number of lines
        // afterwards.
        QTest::addColumn<bool>("discount");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("lines");
        QTest::newRow("name to wholesale price") << false << 1 << 0 << "YPMC00" << true << 0 << "XPFDJ0" << 2;
        QTest::newRow("wholesale to retail price") << false << 1 << 0 << "XPFDJ0" << true << 0 << "XLSDJ0" << 2;
        // Same start as the row before; only the rule differs, and it leads to KL0000 instead of
        // XLSDJ0.
        QTest::newRow("wholesale to discount under the discount rule")
            << true << 1 << 0 << "XPFDJ0" << true << 0 << "KL0000" << 2;
        QTest::newRow("discount to remark") << true << 1 << 0 << "KL0000" << true << 0 << "BZ0000" << 2;
        QTest::newRow("discount to remark without the rule")
            << false << 1 << 0 << "KL0000" << true << 0 << "BZ0000" << 2;
        QTest::newRow("retail price to remark") << true << 1 << 0 << "XLSDJ0" << true << 0 << "BZ0000" << 2;
        QTest::newRow("remark to the next line's name") << false << 1 << 0 << "BZ0000" << true << 1 << "YPMC00" << 2;
        // Starts on row 1, the last of two, so a third line is appended and the cursor lands on
        // row 2.
        QTest::newRow("remark of the last line adds one") << false << 1 << 1 << "BZ0000" << true << 2 << "YPMC00" << 3;
        // With nothing to append while editing, the cursor goes back to the name on the same row
        // 1.
        QTest::newRow("editing: the last line stays") << false << 2 << 1 << "BZ0000" << true << 1 << "YPMC00" << 2;
        // Not taken means that the handler leaves both the key and the cursor alone.
        QTest::newRow("other columns are the grid's") << false << 1 << 0 << "YPGG00" << false << 0 << "YPGG00" << 2;
        QTest::newRow("browsing: no walk") << false << 0 << 0 << "YPMC00" << false << 0 << "YPMC00" << 2;
    }
    void enterWalksTheLine()
    {
        QFETCH(bool, discount);
        QFETCH(int, mode);
        QFETCH(int, row);
        QFETCH(QString, from);
        QFETCH(bool, taken);
        QFETCH(int, toRow);
        QFETCH(QString, to);
        QFETCH(int, lines);
        open(false);
        form->TBtnAddClick();
        YkQuery *q = form->QueryTJMX;
        // Fills up to two lines whatever the new sheet starts with, so rows 0 and 1 both exist.
        while (q->RecordCount() < 2)
            q->SetRecNo(q->AppendRow());
        // Set after the lines are there, since TBtnAddClick had put the form into its own mode.
        form->SetEditMode(mode);
        // Both parameters are globals. They are put back right after the key press and before the
        // comparisons, because a failed comparison returns at once and would leave them changed
        // for later tests.
        const QString ruleKept = ParamYK_YF_LSJSFDLGL;
        const QString pricingKept = ParamYK_RKLSJSF;
        ParamYK_YF_LSJSFDLGL = discount ? QStringLiteral("Y") : QStringLiteral("N");
        // Held at one value in all cases, so that only the discount rule varies.
        ParamYK_RKLSJSF = QStringLiteral("2");
        q->SetRecNo(row);
        // The column is looked up by field name, so the test does not depend on the order of the
        // grid's columns.
        form->DBGridEh1->setSelectedIndex(FindColumnIndex(form->DBGridEh1, from));
        const bool took = GridKeyDown(form->DBGridEh1, Qt::Key_Return);
        ParamYK_YF_LSJSFDLGL = ruleKept;
        ParamYK_RKLSJSF = pricingKept;
        QCOMPARE(took, taken);
        // Row, column and line count are checked apart, so a right column on a wrong row or an
        // unwanted extra line is noticed.
        QCOMPARE(q->RecNo(), toRow);
        QCOMPARE(form->DBGridEh1->column(form->DBGridEh1->SelectedIndex()).FieldName, to);
        QCOMPARE(q->RecordCount(), lines);
    }
};

QTEST_MAIN(TestPriceChangeEntryScreen)
#include "tst_yptjentry.moc"
