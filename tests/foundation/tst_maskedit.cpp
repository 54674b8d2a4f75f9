// The masked edit's kinds of characters and date box, and the code combo box.
#include "foundation/dateedits.h"
#include "foundation/expandcombobox.h"
#include "foundation/usermaskedit.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimeEdit>
#include <stdexcept>

// Drives date, time, masked and code-list widgets through key events, clicks and direct calls,
// then checks their text, value, signals or calendar. Where a test has a partner ending in _data,
// Qt Test runs the partner first to fill a table and then runs the test once per row, with QFETCH
// reading that row's cells. The tests share no fixture: each builds its own widgets on the stack,
// so their order does not matter. The masked edit is set up first, kinds before text or typing,
// because the kinds decide what later keys may do.
Q_DECLARE_METATYPE(TUserMaskValues)

namespace {

// Types the text character by character, as a keyboard (or an input method for
// Chinese characters) would deliver it.
void type(QWidget *w, const QString &text)
{
    // Each character becomes one press and one release. Plain letters and digits use their
    // uppercase code as key, which is how Qt numbers them, so "a" is sent as Key_A with the text
    // "a". A character such as 药 matches no branch and goes out with key 0, leaving only the text
    // to identify it.
    for (QChar ch : text) {
        int key = 0;
        if (ch.unicode() == 8)
            key = Qt::Key_Backspace;
        else if (ch.unicode() < 128 && ch.isLetterOrNumber())
            key = ch.toUpper().unicode();
        else if (ch == QLatin1Char('.'))
            key = Qt::Key_Period;
        else if (ch == QLatin1Char('-'))
            key = Qt::Key_Minus;
        // The event's text keeps the character as typed, case included, and the modifiers stay
        // empty even for capitals. A widget under test therefore has to take the letter's case
        // from the text, not from the key or Shift.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        // sendEvent delivers straight to the widget and returns once it is handled, so the box
        // needs neither focus nor a visible window, and the caller can check the text right away.
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

class TestMaskEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A date box squeezed by its row still shows every digit of the system's date form.
    void dateBoxShowsAllItsDigits_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("12 px") << 12;
        QTest::newRow("15 px, the forms' font") << 15;
        QTest::newRow("20 px") << 20;
    }
    void dateBoxShowsAllItsDigits()
    {
        QFETCH(int, pixels);
        QWidget form;
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(pixels);
        // The font is set on the form before the date box is made, so the box inherits it from its
        // parent and any width worked out at creation can already use it.
        form.setFont(font);
        auto *row = new QHBoxLayout(&form);
        QDateEdit *date = NewDateEdit(&form, QStringLiteral("StartDate"), QDate(2026, 12, 14));
        row->addWidget(date);
        auto *rest = new QLineEdit(&form);
        // The neighbour's 400 pixel minimum, with only 60 pixels asked for the form, leaves no
        // spare room in the row. The date box is thus pressed down to the least width the layout
        // grants it.
        rest->setMinimumWidth(400);
        row->addWidget(rest);
        form.resize(60, 40);
        form.show();
        // Layout and style geometry are settled only once the window is really shown, so the
        // measuring below has to wait for this.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(date->text(), QStringLiteral("2026.12.14"));
        QStyleOptionComboBox option;
        // The option describes the date box as an editable, framed combo box, because the style is
        // asked for a combo box's edit field: the part left for text after the frame and the
        // drop-down button.
        option.initFrom(date);
        option.editable = true;
        option.frame = true;
        const QRect field =
            date->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, date);
        // The field must hold the drawn text plus 2 pixels. On failure the message gives both
        // widths, field first, for example "70 < 75".
        QVERIFY2(
            field.width() >= date->fontMetrics().horizontalAdvance(date->text()) + 2,
            qPrintable(
                QStringLiteral("%1 < %2").arg(field.width()).arg(date->fontMetrics().horizontalAdvance(date->text()))));
    }

    // A time typed into a time box sticks, whether the box was tabbed into or clicked at
    // its hour: "14:35" is 14:35, not 14:00:35 nor the old hour with 35 minutes.
    void timeBoxTakesTypedMinutes_data()
    {
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("time");
        // The box starts at 10:00:00, so typing "14:35" has to replace hour and minutes and leave
        // the seconds at 0. An hour left at 10 or a 35 landing in the seconds would show up as a
        // different time.
        QTest::newRow("tabbed in") << false << "14:35" << QTime(14, 35, 0);
        QTest::newRow("clicked at the hour") << true << "14:35" << QTime(14, 35, 0);
        QTest::newRow("seconds too") << true << "14:35:20" << QTime(14, 35, 20);
        // Without separators the box itself has to move on after two digits: 14 fills the hour and
        // 35 goes to the minutes.
        QTest::newRow("no separators") << false << "1435" << QTime(14, 35, 0);
        // A single digit does not fill the hour, so here the typed colon has to end it: 9, then 05
        // for the minutes.
        QTest::newRow("one-digit hour") << true << "9:05" << QTime(9, 5, 0);
    }
    void timeBoxTakesTypedMinutes()
    {
        QFETCH(bool, clicked);
        QFETCH(QString, typed);
        QWidget form;
        auto *layout = new QHBoxLayout(&form);
        auto *before = new QLineEdit(&form);
        auto *time = new QTimeEdit(&form);
        layout->addWidget(before);
        layout->addWidget(time);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        time->setTime(QTime(10, 0, 0));
        // Fitting comes after the display format and the start time are set, and before the form
        // is shown and any key arrives.
        FitTimeEdit(time);
        form.show();
        // Focus changes take effect only in an active window, so the test activates the form and
        // waits before it moves the focus.
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus starts in the neighbour, so the time box really gains it, either by Tab from there
        // or by the click.
        before->setFocus();
        if (clicked) {
            // A time box keeps its text in an inner line edit, and that child has to receive the
            // click for the cursor to land among the digits.
            auto *line = time->findChild<QLineEdit *>();
            QVERIFY(line);
            // The click lies one digit's width plus 2 pixels from the left edge, which is within
            // the hour of "10:00:00".
            QTest::mouseClick(line, Qt::LeftButton, {},
                              QPoint(line->fontMetrics().horizontalAdvance(QLatin1Char('1')) + 2, line->height() / 2));
        } else {
            QTest::keyClick(before, Qt::Key_Tab);
        }
        // keyClicks hands the keys to the widget it is given whether or not that has the focus, so
        // a failed Tab or click has to be caught here.
        QVERIFY(time->hasFocus());
        QTest::keyClicks(time, typed);
        QTEST(time->time(), "time");
    }

    // Keys that are not typed characters stay what they are in a date box, wherever its
    // cursor lies: Backspace erases the part (here the year, then typed anew), Return and
    // Escape reach the dialog's buttons.
    void dateBoxLeavesControlKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typedAfter");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("result");
        // A result of -1 means the dialog is still open: Backspace and the new year must change
        // the date without closing anything.
        QTest::newRow("Backspace in the year") << int(Qt::Key_Backspace) << "2025" << QDate(2025, 12, 15) << -1;
        QTest::newRow("Return in the year")
            << int(Qt::Key_Return) << "" << QDate(2026, 12, 15) << int(QDialog::Accepted);
        QTest::newRow("Escape in the year")
            << int(Qt::Key_Escape) << "" << QDate(2026, 12, 15) << int(QDialog::Rejected);
    }
    void dateBoxLeavesControlKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, typedAfter);
        QFETCH(int, result);
        QDialog dialog;
        auto *layout = new QHBoxLayout(&dialog);
        auto *date = new QDateEdit(&dialog);
        auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
        layout->addWidget(date);
        layout->addWidget(ok);
        // Return reaches this button only if the date box passes the key on to the dialog, which
        // then clicks its default button. The click accepts the dialog.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        date->setDate(QDate(2026, 12, 15));
        FitDateEdit(date);
        // The start value -1 is neither Accepted nor Rejected, so it stands for a dialog that
        // never finished.
        int finished = -1;
        connect(&dialog, &QDialog::finished, this, [&finished](int r) { finished = r; });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        date->setFocus();
        // The year is selected after the focus is set, so the key that follows meets the box with
        // its cursor in the year.
        date->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClick(date, Qt::Key(key));
        // For Return and Escape the typed text is empty and this sends nothing. The date check
        // then shows that the key left the date untouched.
        QTest::keyClicks(date, typedAfter);
        QTEST(date->date(), "date");
        QCOMPARE(finished, result);
    }

    void normalisesTheKinds_data()
    {
        // TUserMaskValues can be a column type because it is declared to Qt's meta-type system at
        // the top.
        QTest::addColumn<TUserMaskValues>("before");
        QTest::addColumn<TUserMaskValues>("written");
        QTest::addColumn<TUserMaskValues>("stored");
        QTest::addColumn<bool>("dateMask");
        const TUserMaskValues none;
        QTest::newRow("number and date give a date box") << none << (uvInt | uvDate) << TUserMaskValues(uvDate) << true;
        // What is stored depends on the set before as well as on the one written. Writing date and
        // letter over a date box leaves the letter, the kind that was added, while the same pair
        // written over an empty set further down leaves nothing.
        QTest::newRow("a letter ends the date box")
            << TUserMaskValues(uvDate) << (uvDate | uvLetter) << TUserMaskValues(uvLetter) << false;
        QTest::newRow("one letter kind at a time")
            << TUserMaskValues(uvLetter) << (uvLetter | uvUperLetter) << TUserMaskValues(uvUperLetter) << false;
        QTest::newRow("date and letter added together") << none << (uvDate | uvLetter) << none << false;
        // Number kinds do not exclude one another, so integer and minus float stay together,
        // unlike two letter kinds.
        QTest::newRow("number kinds combine")
            << TUserMaskValues(uvInt) << (uvInt | uvMinusFloat) << (uvInt | uvMinusFloat) << false;
        QTest::newRow("a number ends the date box")
            << TUserMaskValues(uvDate) << (uvDate | uvFloat) << TUserMaskValues(uvFloat) << false;
    }
    void normalisesTheKinds()
    {
        QFETCH(TUserMaskValues, before);
        QFETCH(TUserMaskValues, written);
        QFETCH(TUserMaskValues, stored);
        QFETCH(bool, dateMask);
        TUserMaskEdit e;
        // The first write brings the edit to its starting set and the second is the one under
        // test, since the outcome is worked out from the difference between them.
        e.SetUserMaskType(before);
        e.SetUserMaskType(written);
        QCOMPARE(e.UserMaskType(), stored);
        // The input mask has to be present exactly when the box is a date box. This also catches a
        // mask left behind when a letter or number kind ends the date box.
        QCOMPARE(e.inputMask().isEmpty(), !dateMask);
    }

    void filtersTyping_data()
    {
        QTest::addColumn<TUserMaskValues>("kinds");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The ninth digit is dropped at a length of 8. Rows with length 0 set no limit, so their
        // whole text is open to the filter alone.
        QTest::newRow("digits stop at the length") << TUserMaskValues(uvInt) << 8 << "123456789"
                                                   << "12345678";
        // Backspace must still work in a full box: it removes the 8, which makes room for the 9
        // and gives "12345679".
        QTest::newRow("backspace at the length") << TUserMaskValues(uvInt) << 8 << "12345678\b9"
                                                 << "12345679";
        QTest::newRow("integer drops letters") << TUserMaskValues(uvInt) << 0 << "12a3"
                                               << "123";
        QTest::newRow("float drops the minus") << TUserMaskValues(uvFloat) << 0 << "-12.5"
                                               << "12.5";
        QTest::newRow("minus float keeps it") << TUserMaskValues(uvMinusFloat) << 0 << "-12.5"
                                              << "-12.5";
        QTest::newRow("points are not counted") << TUserMaskValues(uvFloat) << 0 << "1.2.3"
                                                << "1.2.3";
        // Letters of the other case are converted, not dropped, so "abc1" gives "ABC" and loses
        // only the digit.
        QTest::newRow("upper letters") << TUserMaskValues(uvUperLetter) << 0 << "abc1"
                                       << "ABC";
        QTest::newRow("lower letters") << TUserMaskValues(uvLowerLetter) << 0 << "ABC1"
                                       << "abc";
        QTest::newRow("letters as typed") << TUserMaskValues(uvLetter) << 0 << "aB1-"
                                          << "aB";
        QTest::newRow("no Chinese in a filtered box") << TUserMaskValues(uvInt) << 0 << "12药3"
                                                      << "123";
        // With no kinds set, letters, Chinese, minus and point all pass, and only the length limit
        // remains, as the next row shows.
        QTest::newRow("an empty set filters nothing") << TUserMaskValues() << 16 << "ab药-1.x"
                                                      << "ab药-1.x";
        QTest::newRow("the edit's own limit without kinds") << TUserMaskValues() << 4 << "abcdef"
                                                            << "abcd";
    }
    void filtersTyping()
    {
        QFETCH(TUserMaskValues, kinds);
        QFETCH(int, maxLength);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TUserMaskEdit e;
        e.SetUserMaskType(kinds);
        e.SetMaxLength(maxLength);
        type(&e, typed);
        QCOMPARE(e.text(), shown);
    }

    void fullBoxIgnoresTypingOverASelection()
    {
        TUserMaskEdit e;
        e.SetUserMaskType(uvInt);
        e.SetMaxLength(8);
        e.setText(QStringLiteral("12345678"));
        e.selectAll();
        // A plain line edit would replace the selected text with the 9. Here the full length is
        // checked first and the key is refused.
        type(&e, QStringLiteral("9"));
        QCOMPARE(e.text(), QStringLiteral("12345678"));
        // Backspace then empties the box, which shows that the refused key also left the selection
        // in place. With the selection lost, only one character would go.
        type(&e, QStringLiteral("\b"));
        QCOMPARE(e.text(), QString());
    }

    void enterReachesTheKeyHandlerOnly()
    {
        TUserMaskEdit e;
        e.SetUserMaskType(uvInt);
        e.setText(QStringLiteral("12"));
        // The spies are attached before the key is sent, since they record only what is emitted
        // afterwards. KeyDown must come once, with the key as its first argument, and
        // returnPressed not at all.
        QSignalSpy keys(&e, &TUserMaskEdit::KeyDown);
        QSignalSpy returned(&e, &QLineEdit::returnPressed);
        QTest::keyClick(&e, Qt::Key_Return);
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys[0][0].toInt(), int(Qt::Key_Return));
        QCOMPARE(returned.size(), 0);
        QCOMPARE(e.text(), QStringLiteral("12"));
    }

    void plainBoxSwallowsDoubleClick()
    {
        TUserMaskEdit e;
        e.setText(QStringLiteral("abc def"));
        e.show();
        // The click falls on the text, where a plain QLineEdit would select the word "abc". An
        // edit without the date kind must neither select nor open the calendar.
        QTest::mouseDClick(&e, Qt::LeftButton, Qt::NoModifier, QPoint(5, e.height() / 2));
        QVERIFY(e.selectedText().isEmpty());
        QVERIFY(!e.Picker()->isVisible());
    }

    void dateBoxCalendar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("opensOn");
        const QDate earlier(2023, 1, 1);
        QTest::newRow("a valid date") << "2024-03-15" << QDate(2024, 3, 15);
        QTest::newRow("no such day keeps the last date") << "2024-02-30" << earlier;
        QTest::newRow("an empty box keeps the last date") << "" << earlier;
    }
    void dateBoxCalendar()
    {
        QFETCH(QString, text);
        QFETCH(QDate, opensOn);
        TUserMaskEdit e;
        e.SetUserMaskType(uvDate);
        e.show();
        e.setText(QStringLiteral("2023-01-01"));
        // Opening and hiding the calendar once makes 2023-01-01 the last date. The rows with an
        // impossible or empty text fall back on it at the second opening.
        e.DoDblClick();
        e.Picker()->hide();
        e.setText(text);
        QTest::mouseDClick(&e, Qt::LeftButton, Qt::NoModifier, QPoint(5, e.height() / 2));
        QVERIFY(e.Picker()->isVisible());
        QCOMPARE(e.Picker()->selectedDate(), opensOn);
        // Dismissing the calendar writes its date over the text.
        e.Picker()->hide();
        QCOMPARE(e.text(), opensOn.toString(QStringLiteral("yyyy-MM-dd")));
        e.DoDblClick();
        // Setting the date in code does not emit clicked, so the signal is sent by hand to stand
        // for the user's choice. The selection is set first so that both name the same day.
        e.Picker()->setSelectedDate(QDate(2024, 4, 1));
        Q_EMIT e.Picker()->clicked(QDate(2024, 4, 1));
        QVERIFY(!e.Picker()->isVisible());
        QCOMPARE(e.text(), QStringLiteral("2024-04-01"));
    }

    void dateBoxTakesDigitsOnly()
    {
        TUserMaskEdit e;
        e.SetUserMaskType(uvDate);
        // Typing starts at the first place of the mask. The letter is refused and the mask
        // supplies the dashes, so eight digits fill the date.
        e.setCursorPosition(0);
        type(&e, QStringLiteral("2024a0315"));
        QCOMPARE(e.text(), QStringLiteral("2024-03-15"));
    }

    void comboCodes()
    {
        TExpandComboBox c;
        c.addItems({QStringLiteral("未确认"), QStringLiteral("已确认")});
        QStringList codes{QStringLiteral("0"), QStringLiteral("1")};
        c.SetValues(codes);
        // The caller's list is changed after it was handed over. The combo box must still give
        // "1", so it has to hold codes of its own.
        codes[1] = QStringLiteral("X");
        c.SetItemIndex(1);
        QCOMPARE(c.CurrentValue(), QStringLiteral("1"));
        c.SetItemIndex(-1);
        // With nothing selected there is no code to give, and the call throws instead of returning
        // an empty text that could pass for a real code, such as the one for <全部> below.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, c.CurrentValue());
        // The lists are kept in step by whoever changes them.
        c.insertItem(0, QStringLiteral("<全部>"));
        // Values gives access to the combo box's own list, so this insert shifts the codes just as
        // insertItem shifted the texts. 已确认 moves from index 1 to 2 and keeps its code "1".
        c.Values().insert(0, QString());
        c.SetItemIndex(0);
        QCOMPARE(c.CurrentValue(), QString());
        QCOMPARE(c.ValueAt(2), QStringLiteral("1"));
    }
};

// Supplies main with a QApplication, which widgets need. The moc output is included after it
// because the class is declared in this source file.
QTEST_MAIN(TestMaskEdit)
#include "tst_maskedit.moc"
