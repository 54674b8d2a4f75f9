/*
 * Provides shared helpers that run statements on the His() connection, read the server's clock,
 * convert dates, codes and lists held as text, write amounts in Chinese capitals and print rows of
 * cells. Dates are handled as eight digits, YYYYMMDD, and gain DateSeparator only for display.
 * Database errors reach the caller as exceptions except from QueryValue, which turns them into a
 * text. PrintRowCells also depends on the shared printer resolution and the PrintAborted flag.
 */
#include "foundation/sqlroutines.h"

#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/textfit.h"

#include <QPainter>
#include <QSqlRecord>
#include <cmath>
#include <stdexcept>

void ExecSql(const QString &sql, const QVariantList &params)
{
    His().exec(sql, params);
}

// The result is true whenever the call returns at all; a failing statement shows itself as an
// exception, not as false.
bool RunSQL(const QString &sql, const QVariantList &params)
{
    His().exec(sql, params);
    return true;
}

// Gives the first column of the first row as text. No row and a NULL both give an empty text,
// while any exception gives "-1", so callers have to test for that value to notice a failure.
QString QueryValue(const QString &sql, const QVariantList &params)
{
    try {
        QSqlQuery q = His().exec(sql, params);
        if (!q.next())
            return QString();
        const QVariant v = q.value(0);
        return v.isNull() ? QString() : v.toString();
    } catch (...) {
        return QStringLiteral("-1");
    }
}

// Every call uses up a number, and PostgreSQL does not give it back on a rollback, so gaps are
// normal. A missing row throws, so that no caller goes on with 0 as a key.
qint64 GetSequenceValue(const QString &sequenceName)
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT nextval(?) AS Val"), {sequenceName.trimmed()});
    if (!q.next())
        throw DbError(QStringLiteral("no value from sequence ") + sequenceName);
    return q.value(0).toLongLong();
}

// Both codes come from one query, hence the text bound twice. Without a row, py and wb keep what
// the caller had in them.
void GetPyWbCode(const QString &text, QString &py, QString &wb)
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT SF_YJ_GETPYSM(?) PYSM00, SF_YJ_GETWBSM(?) WBSM00"), {text, text});
    if (q.next()) {
        py = q.value(0).toString();
        wb = q.value(1).toString();
    }
}

// The mask follows the patterns of PostgreSQL's to_char, such as HH24:MI:SS, and not those of Qt.
QString GetServerDateTimeText(const QString &mask)
{
    const QString m = mask.trimmed().isEmpty() ? QStringLiteral("YYYY.MM.DD") : mask;
    // The wall clock of the server, as the screens expect of a "now" (not the transaction's start).
    QSqlQuery q = His().exec(QStringLiteral("SELECT to_char(clock_timestamp(), ?) OraSysDate"), {m});
    return q.next() ? q.value(0).toString() : QString();
}

QString ServerDate()
{
    return YMDToDisplay(GetServerDateTimeText(QStringLiteral("YYYYMMDD")));
}

QString ServerTime()
{
    return GetServerDateTimeText(QStringLiteral("HH24:MI:SS"));
}

void SyncClockWithServer()
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT to_char(clock_timestamp(), 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')"));
    if (!q.next())
        return;
    // The text carries no zone, so Qt reads it as local time. An unreadable text leaves the clock
    // as it was.
    const QDateTime server = QDateTime::fromString(q.value(0).toString(), Qt::ISODateWithMs);
    if (server.isValid())
        SetWorkstationClockTo(server);
}

QString DateToYMD(const QDate &date)
{
    return QString::number(date.year()) + QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

// With "." as separator "20260531" becomes "2026.05.31". A text of another length comes back
// unchanged, and the characters are not checked for being digits.
QString YMDToDisplay(const QString &text)
{
    if (text.trimmed().size() != 8)
        return text;
    return text.mid(0, 4) + DateSeparator + text.mid(4, 2) + DateSeparator + text.mid(6, 2);
}

QString YMDFieldText(const QString &fieldText)
{
    return fieldText.isEmpty() ? fieldText : YMDToDisplay(fieldText);
}

// An empty date is valid. Spaces are skipped wherever they stand, so "2026 05 31" passes, while
// "20260230" has eight digits but fails as a calendar day.
bool IsValidDateStr(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    // Read by hand: the checks of a note look at every line's dates at each save.
    int digits[8];
    int n = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            continue;
        // The count is tested before the digit is stored, which keeps a ninth digit from being
        // written past the array.
        if (n == 8 || c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        digits[n++] = c.unicode() - '0';
    }
    if (n != 8)
        return false;
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    return QDate::isValid(year, month, day);
}

QString DateToChineseText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("2000年01月01日");
    return text.mid(0, 4) + QStringLiteral("年") + text.mid(4, 2) + QStringLiteral("月") + text.mid(6, 2) +
           QStringLiteral("日");
}

// Returns the following code and keeps leading zeros. A code starting with 1 to 8 counts as one
// number, so "199" gives "200". With any other first character that character stays and only the
// rest counts: "A099" gives "A100", and "A999" grows to "A1000". A code that cannot be read as a
// number comes back unchanged.
QString IncCode(const QString &codeIn)
{
    const QString code = codeIn.trimmed();
    if (code.isEmpty())
        return QString();
    const QChar first = code.at(0);
    bool ok = false;
    if (first >= QLatin1Char('1') && first <= QLatin1Char('8')) {
        const qint64 v = code.toLongLong(&ok);
        if (!ok)
            return code;
        return QStringLiteral("%1").arg(v + 1, code.size(), 10, QLatin1Char('0'));
    }
    const QString rest = code.mid(1);
    const qint64 v = rest.toLongLong(&ok);
    // toLongLong accepts a sign, so without this test "A+5" would be counted on to "A06".
    if (!ok || rest.isEmpty() || rest.startsWith(QLatin1Char('+')) || rest.startsWith(QLatin1Char('-')))
        return code;
    return first + QStringLiteral("%1").arg(v + 1, rest.size(), 10, QLatin1Char('0'));
}

// Writes the amount digit by digit with its unit, holding at most one 零 for a run of zeros. For
// 1005.00 the digits are 100500: 壹仟, one 零 for two zeros, 伍元, a 零 for the 角, which the 分 then
// turns into 整, giving 壹仟零伍元整.
QString MoneyToChinese(double amount)
{
    // A print goes on with the capitals left empty rather than stopping halfway.
    if (!(amount <= 9999999999999.99)) {
        ShowError(QStringLiteral("金额溢出."));
        return QString();
    }
    if (amount == 0)
        return QStringLiteral("零元");
    static const QString figures = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
    // Fifteen significant digits absorb the binary rounding error, so 1.15 gives "115". They also
    // match the fifteen places in units, which the largest amount accepted fills exactly.
    const QString s = QString::number(std::fabs(amount) * 100.0, 'g', 15);
    const int L = static_cast<int>(s.size());
    const QChar ling = figures.at(0);
    QString r;
    for (int i = 1; i <= L; ++i) {
        const QChar c = s.at(i - 1);
        if (!c.isDigit())
            continue;
        const int d = c.digitValue();
        const int ui = L - i; // index into units from the last digit backwards
        if (ui < 0 || ui >= units.size())
            continue;
        const QChar u = units.at(ui);
        if (d != 0) {
            r += figures.at(d);
            r += u;
        } else if (u == QChar(0x4EBF) /*亿*/ || u == QChar(0x4E07) /*万*/ || u == QChar(0x5143) /*元*/) {
            // These units are written even when their digit is zero, so a 零 pending before them is
            // dropped: 100.00 becomes 壹佰元整.
            if (r.endsWith(ling))
                r.chop(1);
            // When the whole 万 group is zero, 万 must not follow 亿 directly; a 零 takes its place.
            if (r.endsWith(QChar(0x4EBF)) && u == QChar(0x4E07))
                r += ling;
            else {
                r += u;
                r += ling;
            }
        } else if (u == QChar(0x5206) /*分*/) {
            if (r.endsWith(ling))
                r[r.size() - 1] = QChar(0x6574); // 整
            else
                r += QChar(0x6574);
        } else if (!r.endsWith(ling)) {
            r += ling;
        }
    }
    return r;
}

// Counts characters after the first point, trailing zeros included: "1.234" passes and "1.2340"
// does not.
bool HasAtMost3Decimals(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 || text.size() - dot - 1 <= 3;
}

QString PadRight(const QString &text, int len, QChar ch)
{
    if (text.size() >= len)
        return text;
    return text + QString(len - text.size(), ch);
}

// Only 0 to 9 count; QChar::isDigit would also accept the digits of other scripts.
bool IsAllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Reports the first value that occurs again later: for A, B, B, A that is A. Without a repetition
// dup is left untouched.
void FindDuplicate(const QStringList &values, QString &dup, bool &allDifferent)
{
    allDifferent = true;
    for (int i = 0; i < values.size(); ++i)
        for (int j = i + 1; j < values.size(); ++j)
            if (values[i] == values[j]) {
                allDifferent = false;
                dup = values[i];
                return;
            }
}

// Position (1-based) of the n-th occurrence of sep in list, 0 when there is none.
static int instr(const QString &list, const QString &sep, int n)
{
    if (sep.isEmpty() || n < 1)
        return 0;
    qsizetype from = 0;
    for (int k = 0; k < n; ++k) {
        const qsizetype p = list.indexOf(sep, from);
        if (p < 0)
            return 0;
        if (k == n - 1)
            return static_cast<int>(p) + 1;
        from = p + 1;
    }
    return 0;
}

// Gives the n-th item, counted from 1, and expects a one-character separator after every item, the
// last included. In "a;b;" item 2 starts at 3 and ends before 4, giving "b"; past the end the
// result is empty.
void ListItemByInstr(const QString &list, const QString &sep, int n, QString &item)
{
    int start = 1;
    if (n != 1)
        start = instr(list, sep, n - 1) + 1;
    const int end = instr(list, sep, n);
    const int count = end - start;
    item = count > 0 ? list.mid(start - 1, count) : QString();
}

void PrintRowCells(QPainter &painter, const QList<PrintCell> &cells, bool frame, const QFont &font, int height, int &y,
                   int left)
{
    const QFont saved = painter.font();
    painter.setFont(font);
    int x = left;
    for (const PrintCell &c : cells) {
        // The cell width is in tenths of an inch: 15 at 600 dots per inch makes 900 dots.
        const int right = x + static_cast<int>(std::lround(PrinterDpiX * c.widthTenths / 10.0));
        // After an abort nothing more is drawn, but x and y still advance, so the caller's
        // positions stay consistent.
        if (!PrintAborted) {
            const QRect r(x, y, right - x, height);
            painter.save();
            painter.setClipRect(r);
            // A text wider than its box shrinks to fit, and past the least size ends in "…":
            // never cut off unseen ("№2026120") nor run into the next box ("A24060120270531").
            const FittedText fitted = FitTextToWidth(c.text, font, right - x - 4, painter.device());
            painter.setFont(fitted.font);
            painter.drawText(QRect(x + 4, y + 5, right - x - 4, height - 5), Qt::AlignLeft | Qt::AlignTop, fitted.text);
            painter.restore();
            // The frame is drawn after the clip is lifted, because drawRect puts its right and
            // bottom lines just outside r.
            if (frame) {
                painter.save();
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                painter.restore();
            }
        }
        x = right;
    }
    // The row advance is fixed by the printer resolution and does not depend on height.
    y += 2 * PrinterDpiY10;
    painter.setFont(saved);
}
