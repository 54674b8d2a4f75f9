// The look-up edit and its pop-up list as a user drives them: typing initials,
// moving in the list, choosing, giving up, the switches and the exact look-up.
#include "foundation/db.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/inputeditbde.h"
#include "foundation/params.h"
#include "testdb.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Inserts one drug into store 24. The name is bound three times, once as text and twice through
// the database functions that compute PYSM00 and WBSM00, so the searches run on computed initials,
// not on values written by hand.
void addDrug(TestDb &db, int id, const QString &name, const QString &code, const QString &note = QString(),
             int color = 0)
{
    db.admin(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, PYSM00, WBSM00, BZ0000, CFWZ00) "
                            "VALUES (?, 24, ?, ?, SF_YJ_GETPYSM(?), SF_YJ_GETWBSM(?), ?, ?)"),
             {id, code, name, name, name, note, QString::number(color)});
}

// A screen with a drug look-up and another control to move the focus to.
struct Screen {
    // The form holds the edit and the other control as children and deletes them with itself, so
    // the two raw pointers need no delete. As a QWidget cannot be copied, neither can a Screen,
    // which keeps the this pointer held by the lambdas below valid.
    QWidget form;
    TInputEditBDE *edit;
    QLineEdit *other;
    // Keys the edit announces through KeyDown, in order. Tests compare this list to tell what the
    // screen hears from what the look-up keeps to itself.
    QList<int> keys;
    int exits = 0;

    // Builds a visible, active screen that searches by pinyin, with the focus in the edit. The
    // option and switches are set before the first key; a test that needs others changes them
    // after this and before it types.
    Screen()
    {
        edit = new TInputEditBDE(&form);
        edit->setObjectName("IEdtYPMC");
        edit->setGeometry(10, 10, 120, 22);
        other = new QLineEdit(&form);
        other->setGeometry(10, 40, 120, 22);
        TQueryOption o;
        o.TableName = "BM_YD0000";
        o.FieldNumber = 6;
        // Each column takes four strings: field, title, width and whether it is shown. Six columns
        // make 24 strings, and FieldNumber must agree with that. A column's place here is also its
        // place in the list and in SelectedValues.
        o.FieldList =
            QStringList{"YPMC00", "药品名称", "150", "是", "YPBM00", "编码", "60", "是", "PYSM00", "拼音", "60", "是",
                        "WBSM00", "五笔",     "60",  "是", "YPNM00", "内码", "40", "否", "YKBMBH", "药库", "40", "否"};
        o.InputFieldBM = "YPBM00";
        o.InputFieldMC = "YPMC00";
        o.InputFieldPYM = "PYSM00";
        o.InputFieldWBM = "WBSM00";
        // The question mark takes its value from FilterParams, so the two are set together and in
        // the same order.
        o.FilterStr = "YKBMBH=?";
        o.FilterParams = {24};
        edit->setQueryOption(o);
        edit->setDataBaseName("HIS_DB");
        edit->setInputFieldIndex(svPYM);
        QObject::connect(edit, &TInputEditBDE::KeyDown, [this](int key, Qt::KeyboardModifiers) { keys << key; });
        QObject::connect(edit, &TInputEditBDE::Exit, [this] { ++exits; });
        form.resize(300, 200);
        form.show();
        // type() and key() send to QApplication::focusWidget(), which needs an active window. The
        // wait therefore comes before setFocus(), and the warning explains the failures that would
        // follow without activation.
        QApplication::setActiveWindow(&form);
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the screen did not become active");
        edit->setFocus();
    }
    TfrmdisplayinputBDE *popup() const { return edit->popup(); }
    QStringList listed() const
    {
        // Takes the first column of each row, the drug name, in list order, so comparing the
        // result checks the sorting as well as the matches.
        QStringList names;
        for (const QVariantList &r : popup()->Rows->rows())
            names << r.value(0).toString();
        return names;
    }
};

// Types into whatever has the focus, as a person would, letting queued work run between keys.
void type(const QString &text)
{
    // The focus is looked up again for each character, because the first one may open the list,
    // which then takes the keyboard. In type("as") the a goes to the edit and the s to the list's
    // input.
    for (const QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        // ASCII characters go as a key press and release. Others, such as Chinese characters, have
        // no key of their own and arrive as text committed by an input method.
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QInputMethodEvent e;
            e.setCommitString(QString(c));
            QCoreApplication::sendEvent(w, &e);
        }
        // The list opens from queued work, so without this the next character would still find the
        // focus in the edit.
        QCoreApplication::processEvents();
    }
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    // Sends to the list while it has the focus and to the edit otherwise. The queued work is run
    // afterwards, so a caller can check at once whether the list has opened or closed.
    QTest::keyClick(QApplication::focusWidget(), k, m);
    QCoreApplication::processEvents();
}

} // namespace

// All tests share one database, filled once in initTestCase(), and each builds its own Screen.
// None of them writes to the stored drugs, so the expected lists hold in whatever order the tests
// run; a new test must keep to that.
class TestLookupEdit : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so that the database exists from initTestCase() to cleanupTestCase() and not
    // for the whole life of the test object.
    std::unique_ptr<TestDb> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDb>();
        m_db->connectMain();
        addDrug(*m_db, 1, "阿莫西林胶囊", "A001", "饭后服用", 255);
        addDrug(*m_db, 2, "阿莫西林克拉维酸钾片", "A002");
        addDrug(*m_db, 3, "阿奇霉素片", "A003");
        addDrug(*m_db, 4, "阿司匹林肠溶片", "A004");
        addDrug(*m_db, 5, "氨茶碱片", "A005");
        // This name and the next part at their third character. A typed 50% that worked as a
        // wildcard would find both, while as plain text it finds this one. The two 维生素 names below
        // do the same for the underscore.
        addDrug(*m_db, 6, "50%葡萄糖注射液", "G050");
        addDrug(*m_db, 7, "505葡萄糖", "G505");
        addDrug(*m_db, 8, "维生素_B1片", "W001");
        addDrug(*m_db, 9, "维生素AB1片", "W002");
        addDrug(*m_db, 10, "D'Amico软膏", "D001");
        // Two drugs share code 1001 and one has 2001, which gives the exact look-up its cases of
        // several rows and of one row.
        addDrug(*m_db, 11, "双份编码甲", "1001");
        addDrug(*m_db, 12, "双份编码乙", "1001");
        addDrug(*m_db, 13, "单份编码", "2001");
        addDrug(*m_db, 14, "维生素C片", "W003");
        addDrug(*m_db, 15, "林可霉素注射液", "L001");
    }
    void cleanupTestCase() { m_db.reset(); }
    void init()
    {
        // These are globals, not members of the edit, so a value left by one test would reach the
        // next. drugLookupOverAGridCell() sets UserHintRows to 3, for example. QTest calls init()
        // before each test and each data row.
        LookupSuppressed = false;
        LastLookupChar = QChar();
        ExactLookupFound = false;
        UserHintRows = 10;
    }

    // The first letter opens the list and moves into its input, leaving the edit itself empty. The
    // five names come in order of their initials, and the first row is current at once, so its
    // name stands in StTxtResult.
    void typingInitialsListsMatches()
    {
        Screen s;
        type("a");
        QVERIFY(s.popup()->isVisible());
        QCOMPARE(s.popup()->EditInput->text(), QString("a"));
        QCOMPARE(s.edit->text(), QString());
        QCOMPARE(s.listed(),
                 (QStringList{"氨茶碱片", "阿莫西林胶囊", "阿莫西林克拉维酸钾片", "阿奇霉素片", "阿司匹林肠溶片"}));
        QCOMPARE(s.popup()->StTxtResult->text(), QString("氨茶碱片"));
        QCOMPARE(s.popup()->Rows->headerData(0, Qt::Horizontal).toString(), QString("药品名称"));
        // Column 4 is YPNM00, described as not shown. It is hidden in the grid but still fetched,
        // so a choice can return it.
        QVERIFY(s.popup()->DbGridEhInputHint->isColumnHidden(4));
        QTest::keyClicks(QApplication::focusWidget(), "mx");
        QCOMPARE(s.listed(), (QStringList{"阿莫西林胶囊", "阿莫西林克拉维酸钾片"}));
        // The typed text is bound, never part of the statement.
        QVERIFY(!LookupSqlText.contains("amx", Qt::CaseInsensitive));
        // The pattern is the typed text with a wildcard after it, as the starting direction 向后
        // asks.
        QCOMPARE(s.popup()->pattern(), QString("amx%"));
    }

    // Keys typed faster than the list takes the keyboard still reach the edit: they are the
    // list's search all the same, Enter included, and the screen hears none of them.
    void keysBeforeTheListHasTheKeyboardAreItsSearch()
    {
        // Here the keys go straight to the edit with QTest::keyClick() and no event processing
        // between them, unlike type(), because the moment before the list opens and takes the
        // focus is what is tested.
        Screen s;
        // the second key comes before the list has opened, the third before it has the keyboard
        QTest::keyClick(s.edit, 'a');
        QTest::keyClick(s.edit, 'm');
        QVERIFY(!s.popup()->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(s.popup()->isVisible());
        QTest::keyClick(s.edit, 'x');
        QCOMPARE(s.popup()->EditInput->text(), QString("amx"));
        QCOMPARE(s.edit->text(), QString());
        QCOMPARE(s.listed(), (QStringList{"阿莫西林胶囊", "阿莫西林克拉维酸钾片"}));
        // The list starts on row 0, so one Down makes row 1 current and Return takes the second of
        // the two names.
        QTest::keyClick(s.edit, Qt::Key_Down);
        QTest::keyClick(s.edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(!s.popup()->isVisible());
        QCOMPARE(s.edit->text(), QString("阿莫西林克拉维酸钾片"));
        // The opening letter and the closing Enter are announced. The m, the x and Down belong to
        // the list's search and are not.
        QCOMPARE(s.keys, (QList<int>{Qt::Key_A, Qt::Key_Return}));
    }

    // From row 0, Down, Down and Up lead through rows 1 and 2 back to row 1, which is 阿莫西林胶囊.
    void arrowsAndEnterChooseARow()
    {
        Screen s;
        type("a");
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Up);
        QCOMPARE(s.popup()->DbGridEhInputHint->currentIndex().row(), 1);
        QCOMPARE(s.popup()->StTxtResult->text(), QString("阿莫西林胶囊"));
        key(Qt::Key_Return);
        QVERIFY(!s.popup()->isVisible());
        QCOMPARE(s.edit->text(), QString("阿莫西林胶囊"));
        // The values follow the field list and include the two columns that are not shown, the
        // inner number 1 and the store 24.
        QCOMPARE(s.edit->SelectedValues, (QStringList{"阿莫西林胶囊", "A001", "AMXLJN", "BASSEG", "1", "24"}));
        // The screen hears Enter after the choice, and only that.
        QCOMPARE(s.keys, (QList<int>{Qt::Key_A, Qt::Key_Return}));
        QCOMPARE(QApplication::focusWidget(), s.edit);
    }

    // Escape gives the list up; Enter on a list that found nothing chooses nothing: the
    // edit keeps its earlier choice either way.
    void escapeGivesUp_data()
    {
        // The text column is what the edit must show at the end. The ending key travels as an int
        // and is cast back to Qt::Key when pressed.
        QTest::addColumn<bool>("chosenBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ending");
        QTest::newRow("nothing chosen before: edit stays empty") << false << "" << int(Qt::Key_Escape);
        QTest::newRow("earlier choice comes back") << true << "氨茶碱片" << int(Qt::Key_Escape);
        QTest::newRow("Enter on an empty list, nothing chosen before") << false << "" << int(Qt::Key_Return);
        QTest::newRow("Enter on an empty list keeps the earlier choice") << true << "氨茶碱片" << int(Qt::Key_Return);
    }
    void escapeGivesUp()
    {
        QFETCH(bool, chosenBefore);
        QFETCH(QString, text);
        QFETCH(int, ending);
        Screen s;
        if (chosenBefore) {
            // Typing a and pressing Enter takes the first row, 氨茶碱片, which becomes the earlier
            // choice.
            type("a");
            key(Qt::Key_Return);
        }
        // Kept for comparison, so one check serves both cases: an empty list of values when
        // nothing was chosen, the full row otherwise.
        const QStringList chosen = s.edit->SelectedValues;
        // The earlier choice has already announced an Enter. Without clearing, the count at the
        // end would be 2 in the rows with chosenBefore.
        s.keys.clear();
        type("q");
        QVERIFY(s.popup()->isVisible());
        // No initials begin with q, yet the list opens, empty.
        QVERIFY(s.popup()->Rows->rows().isEmpty());
        key(Qt::Key(ending));
        QVERIFY(!s.popup()->isVisible());
        QCOMPARE(s.edit->text(), text);
        QCOMPARE(s.edit->SelectedValues, chosen);
        // The screen hears one Enter in all four cases, Escape included, so giving up is announced
        // in the same way as choosing.
        QCOMPARE(s.keys.count(Qt::Key_Return), 1);
    }

    void clickingElsewhereClosesWithoutChoice()
    {
        Screen s;
        type("a");
        // Above the edit (the list hangs below it), through the window system as a real click comes.
        QTest::mouseClick(s.form.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 3));
        QCoreApplication::processEvents();
        QVERIFY(!s.popup()->isVisible());
        // Unlike Escape, a click outside closes the list without announcing an Enter to the
        // screen.
        QVERIFY(!s.keys.contains(Qt::Key_Return));
        QCOMPARE(s.edit->text(), QString());
        QVERIFY(s.edit->SelectedValues.isEmpty());
    }

    // The digit counts from 0, so Ctrl+3 means the fourth row. It names a place in the list, not a
    // distance from the current row: after two Downs it still takes 阿奇霉素片. The letter w finds
    // three rows, 0 to 2, so 3 has no row.
    void ctrlDigitChoosesLabelledRow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("moves");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("fourth row of five") << "a" << 0 << "阿奇霉素片";
        QTest::newRow("also after moving with the arrows") << "a" << 2 << "阿奇霉素片";
        QTest::newRow("row 3 of three rows does not exist") << "w" << 0 << "";
    }
    void ctrlDigitChoosesLabelledRow()
    {
        QFETCH(QString, typed);
        QFETCH(int, moves);
        QFETCH(QString, chosen);
        Screen s;
        type(typed);
        for (int i = 0; i < moves; ++i)
            key(Qt::Key_Down);
        key(Qt::Key_3, Qt::ControlModifier);
        // An empty chosen stands for two results at once: the list stays open and the edit stays
        // empty.
        QCOMPARE(s.popup()->isVisible(), chosen.isEmpty());
        QCOMPARE(s.edit->text(), chosen);
    }

    // A space typed in the open list takes the current row, as Enter does, and does not become
    // part of the search text.
    void spaceChoosesWithoutSearchingAgain()
    {
        Screen s;
        type("as");
        QCOMPARE(s.listed(), QStringList{"阿司匹林肠溶片"});
        const QString sql = LookupSqlText;
        type(" ");
        QCOMPARE(LookupSqlText, sql);
        QVERIFY(!s.popup()->isVisible());
        QCOMPARE(s.edit->text(), QString("阿司匹林肠溶片"));
    }

    void switchesCycleAndSearchAgain()
    {
        Screen s;
        type("a");
        QCOMPARE(s.popup()->TlBtnInputField->text(), QString("拼音"));
        QCOMPARE(s.popup()->TlBtnPPFX->text(), QString("向后"));
        // Searching starts by pinyin, so the five captions end where they began: the last Ctrl+M
        // must close the circle. The three directions below are checked in the same way, and the
        // menu marks must follow.
        const QStringList fields{"五笔", "所有", "编码", "名称", "拼音"};
        for (const QString &caption : fields) {
            key(Qt::Key_M, Qt::ControlModifier);
            QCOMPARE(s.popup()->TlBtnInputField->text(), caption);
        }
        QVERIFY(s.popup()->menupym->isChecked());
        const QStringList directions{"前后", "完全", "向后"};
        for (const QString &caption : directions) {
            key(Qt::Key_P, Qt::ControlModifier);
            QCOMPARE(s.popup()->TlBtnPPFX->text(), caption);
        }
        QVERIFY(s.popup()->menuxhpp->isChecked());

        // Name, contains: a fragment in the middle of the name, earlier occurrence first.
        s.popup()->menumc->trigger();
        s.popup()->menuqhpp->trigger();
        // The menu entries change the settings of the edit itself, not just the captions in the
        // list.
        QCOMPARE(s.edit->InputFieldIndex(), svMC);
        QCOMPARE(s.edit->PPFX(), pvQHPP);
        // The input still holds the a typed at the start, which would otherwise stand before 林.
        s.popup()->EditInput->clear();
        type("林");
        // In 林可霉素注射液 the character is the first; in the other three it is the fourth, and those
        // ties are ordered by name.
        QCOMPARE(s.listed(), (QStringList{"林可霉素注射液", "阿司匹林肠溶片", "阿莫西林克拉维酸钾片", "阿莫西林胶囊"}));
        QCOMPARE(s.popup()->TlBtnInputField->text(), QString("名称"));
    }

    void typedWildcardsAndQuotesAreCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("percent") << "50%" << QStringList{"50%葡萄糖注射液"};
        QTest::newRow("underscore") << "素_" << QStringList{"维生素_B1片"};
        QTest::newRow("quote") << "D'A" << QStringList{"D'Amico软膏"};
    }
    void typedWildcardsAndQuotesAreCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        Screen s;
        s.edit->setInputFieldIndex(svMC);
        s.edit->setPPFX(pvQHPP);
        // The closed edit ignores a Chinese character, as keyFilter() shows, so a space opens the
        // list first. The input is then cleared and takes the real text.
        type(" ");
        s.popup()->EditInput->clear();
        type(typed);
        QCOMPARE(s.listed(), names);
    }

    // One match fills the edit and lets Enter through to the screen. Otherwise Enter is held back
    // and the list opens: with two matches the earlier values stay, with none they are emptied.
    void exactLookupOnEnter_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("screenSeesEnter");
        QTest::addColumn<bool>("listOpens");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("one row") << "2001" << true << false
                                 << QStringList{"单份编码", "2001", "DFBM", "UWXD", "13", "24"};
        QTest::newRow("two rows") << "1001" << false << true << QStringList{"kept"};
        QTest::newRow("no row") << "9999" << false << true << QStringList{};
    }
    void exactLookupOnEnter()
    {
        QFETCH(QString, code);
        QFETCH(bool, screenSeesEnter);
        QFETCH(bool, listOpens);
        QFETCH(QStringList, values);
        Screen s;
        // With this switch typed characters stay in the edit and the list does not open, as the
        // two checks after type() confirm. The look-up waits for Enter.
        s.edit->setEnterBh(true);
        s.edit->setInputFieldIndex(svBM);
        // A marker that no look-up could return, so it shows whether the values were kept,
        // replaced or emptied.
        s.edit->SelectedValues = QStringList{"kept"};
        type(code);
        QVERIFY(!s.popup()->isVisible());
        QCOMPARE(s.edit->text(), code);
        key(Qt::Key_Return);
        QCOMPARE(s.keys.contains(Qt::Key_Return), screenSeesEnter);
        QCOMPARE(s.popup()->isVisible(), listOpens);
        QCOMPARE(s.edit->SelectedValues, values);
        // An opened list takes over the code as its search text, so the user can go on from it.
        // After a single match the edit shows the name in place of the code.
        if (listOpens)
            QCOMPARE(s.popup()->EditInput->text(), code);
        else
            QCOMPARE(s.edit->text(), QString("单份编码"));
    }

    // In look-up mode a Chinese character or a comma neither enters the edit nor opens the list.
    // As a plain edit it takes both, and even the letter a opens no list.
    void keyFilter_data()
    {
        QTest::addColumn<bool>("actAsEdit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese character and comma ignored") << false << "阿,"
                                                             << "";
        QTest::newRow("plain edit takes anything") << true << "阿,a"
                                                   << "阿,a";
    }
    void keyFilter()
    {
        QFETCH(bool, actAsEdit);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        Screen s;
        s.edit->setActAsEdit(actAsEdit);
        type(typed);
        QCOMPARE(s.edit->text(), text);
        QVERIFY(!s.popup()->isVisible());
    }

    // One Backspace removes the whole of 20, not just the 0, and drops the chosen values with it,
    // so no values stay behind an empty text.
    void backspaceEmptiesTheWholeEdit()
    {
        Screen s;
        s.edit->setEnterBh(true);
        type("20");
        s.edit->SelectedValues = QStringList{"x"};
        key(Qt::Key_Backspace);
        QCOMPARE(s.edit->text(), QString());
        QVERIFY(s.edit->SelectedValues.isEmpty());
    }

    void leavingRunsTheExactLookup()
    {
        Screen s;
        s.edit->setEnterBh(true);
        s.edit->setInputFieldIndex(svBM);
        type("2001");
        // Moving the focus away runs the exact look-up without an Enter. Exit must be announced
        // once, and value 1 is the code because YPBM00 is the second column described.
        s.other->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(s.exits, 1);
        QCOMPARE(s.edit->text(), QString("单份编码"));
        QCOMPARE(s.edit->SelectedValues.value(1), QString("2001"));
    }

    // Columns 1 to 3 hold the code, pinyin and wubi. While searching by pinyin, column 2 alone of
    // these is shown. Two Ctrl+M lead through wubi to the search over all codes, where all three
    // are hidden and the name remains.
    void showAllFieldsShowsOnlyTheSearchedCode()
    {
        Screen s;
        s.edit->QueryOption().ShowAllFields = true;
        type("a");
        QTableView *grid = s.popup()->DbGridEhInputHint;
        QVERIFY(grid->isColumnHidden(1));
        QVERIFY(!grid->isColumnHidden(2));
        QVERIFY(grid->isColumnHidden(3));
        key(Qt::Key_M, Qt::ControlModifier);
        key(Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(s.edit->InputFieldIndex(), svALL);
        QVERIFY(grid->isColumnHidden(1) && grid->isColumnHidden(2) && grid->isColumnHidden(3));
        QVERIFY(!grid->isColumnHidden(0));
    }

    // However narrow a column is described, the list shows its texts and its title whole.
    void listColumnsShowTheirTextsWhole()
    {
        Screen s;
        // Entry 2 is the width of the first column, the name. Setting it to 40 makes the described
        // width too small for the two long names that amxl finds.
        s.edit->QueryOption().FieldList[2] = "40";
        type("amxl");
        QTableView *grid = s.popup()->DbGridEhInputHint;
        // Cells and titles are measured separately, as the header may use another font than the
        // grid.
        const QFontMetrics cells(grid->font());
        const QFontMetrics titles(grid->horizontalHeader()->font());
        QCOMPARE(s.popup()->Rows->rowCount(), 2);
        for (int c = 0; c < 4; ++c) {
            QVERIFY(!grid->isColumnHidden(c));
            const QString title = s.popup()->Rows->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(grid->columnWidth(c) >= titles.horizontalAdvance(title), qPrintable(title));
            for (int r = 0; r < s.popup()->Rows->rowCount(); ++r) {
                const QString text = s.popup()->Rows->index(r, c).data().toString();
                // A cell needs six pixels beyond its text, while the title above is measured
                // without a margin.
                QVERIFY2(grid->columnWidth(c) >= cells.horizontalAdvance(text) + 6, qPrintable(text));
            }
        }
    }

    void memoAndRowColour()
    {
        Screen s;
        // A reference to the edit's own option, so these changes reach the search that the typing
        // below starts.
        TQueryOption &o = s.edit->QueryOption();
        o.DisplayMemo = true;
        o.MemoFieldName = "BZ0000";
        o.ColorFieldName = "CFWZ00";
        type("amxlj");
        QVERIFY(s.popup()->DBMemo1->isVisible());
        QCOMPARE(s.popup()->DBMemo1->toPlainText(), QString("饭后服用"));
        // The stored colour 255 comes out as pure red, so the lowest byte of the number is the red
        // part, unlike in a QRgb, where it is blue.
        QCOMPARE(s.popup()->Rows->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        key(Qt::Key_Return);
        // The memo and colour fields follow the six described columns, so they are values 6 and 7
        // of eight.
        QCOMPARE(s.edit->SelectedValues.size(), 8);
        QCOMPARE(s.edit->SelectedValues.mid(6), (QStringList{"饭后服用", "255"}));
    }

    void drugLookupOverAGridCell()
    {
        Screen s;
        auto *model = new QSqlTableModel(&s.form, QSqlDatabase::database(TfrmDB::HisName));
        model->setTable("yk_yprkmx");
        // The inserted row stays in the model and is not written to the table, so the shared
        // database is unchanged.
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        QVERIFY(model->select());
        model->insertRow(0);
        auto *grid = new QTableView(&s.form);
        grid->setGeometry(10, 70, 280, 120);
        grid->setModel(model);
        grid->show();
        const int ypmc = model->record().indexOf("ypmc00");
        grid->setCurrentIndex(model->index(0, ypmc));
        grid->setFocus();
        s.edit->hide();
        // Becomes the record limit of the look-up: five drugs match a, but three rows are listed.
        UserHintRows = 3;

        // What a screen's grid does with a letter typed in the drug column; its key-up reaches the edit.
        StartDrugLookup(s.edit, grid, "a");
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_A);
        QCoreApplication::processEvents();

        const QRect cell = grid->visualRect(grid->currentIndex());
        // The cell's rectangle is relative to the grid's viewport. It is mapped into the grid and
        // then moved by the grid's own position, because the edit and the grid have the form as
        // their common parent.
        QCOMPARE(s.edit->x(), grid->x() + grid->viewport()->mapTo(grid, cell.topLeft()).x());
        QCOMPARE(s.edit->width(), cell.width() + 3);
        // Starting the look-up leaves a single space in the cell; the typed a goes to the list's
        // input.
        QCOMPARE(model->index(0, ypmc).data().toString(), QString(" "));
        QCOMPARE(s.edit->QueryOption().RecordNumber, 3);
        QVERIFY(s.popup()->isVisible());
        QCOMPARE(s.popup()->EditInput->text(), QString("a"));
        QCOMPARE(s.popup()->Rows->rowCount(), 3);
    }

    // The list normally goes 1 pixel left and 2 up from the edit's bottom left corner. At y 700
    // its 289 pixels would pass the 768 of the screen, so it goes above: 700 - 22 - 289 - 2 = 387.
    // At x 900 its 400 pixels would pass 1024, so x becomes 624.
    void popupPosition_data()
    {
        QTest::addColumn<QPoint>("editBottomLeft");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("under the edit") << QPoint(100, 100) << QPoint(99, 98);
        QTest::newRow("above the edit near the bottom") << QPoint(100, 700) << QPoint(99, 700 - 22 - 289 - 2);
        QTest::newRow("shifted left at the right edge") << QPoint(900, 100) << QPoint(1024 - 400, 98);
    }
    void popupPosition()
    {
        QFETCH(QPoint, editBottomLeft);
        QFETCH(QPoint, expected);
        QCOMPARE(PopupPosition(editBottomLeft, 22, QSize(400, 289), QSize(1024, 768)), expected);
    }
};

// Widgets need a full QApplication, which this macro creates before the test object.
QTEST_MAIN(TestLookupEdit)
#include "tst_lookupedit.moc"
