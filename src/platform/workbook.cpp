/*
 * Chooses the reader for a workbook by its content and holds the conversions that both readers
 * share. ReaderForFile opens the file just to look at its head; the chosen reader then opens it
 * again by path. The readers pass number formats through IsDateFormat and values through
 * NumberCell, and turn day numbers into dates with SerialToDate. Nothing is kept between calls,
 * and failures leave as WorkbookError.
 */
#include "platform/workbook.h"

#include <QFile>
#include <cmath>

const WorkbookReader &ReaderForFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("文件%1打不开!").arg(path));
    const QByteArray head = f.read(8);
    if (head.startsWith("PK\x03\x04"))
        return XlsxReader();
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return XlsReader();
    throw WorkbookError(QStringLiteral("文件%1不是Excel工作簿!").arg(path));
}

WorkbookSheet ReadFirstSheet(const QString &path)
{
    return ReaderForFile(path).FirstSheet(path);
}

WorkbookSheet ReadSheetNamedOrFirst(const QString &path, const QString &name)
{
    return ReaderForFile(path).SheetNamedOrFirst(path, name);
}

bool IsDateFormat(int builtinId, const QString &code)
{
    // The built-in formats that show a date (the Chinese ones included).
    if ((builtinId >= 14 && builtinId <= 17) || builtinId == 22 || (builtinId >= 27 && builtinId <= 36) ||
        (builtinId >= 50 && builtinId <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // A day, month or year part outside quoted texts and [colour] or [$-locale] tags.
    bool quoted = false, bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // A backslash makes the next character literal, so both are passed over: the d in 0\d is
        // no day part.
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            bracket = true;
        else if (!quoted && c == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket) {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('d') || l == QLatin1Char('m'))
                return true;
        }
    }
    return false;
}

QDate SerialToDate(double serial)
{
    // The floor drops the time of day: 45000.75 gives day 45000, which is 2023-03-15.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
}

WorkbookCell NumberCell(double value, const QString &written)
{
    WorkbookCell cell;
    if (std::isfinite(value)) {
        cell.kind = WorkbookCell::Number;
        cell.number = value;
    } else {
        cell.kind = WorkbookCell::Text;
        cell.text = written.trimmed();
    }
    return cell;
}

QString WorkbookColumnLetter(int column)
{
    QString letters;
    // There is no zero digit, hence the c - 1 at each step. Column 27 starts as 28, gives "B",
    // goes on with 1, gives "A" and ends as "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString WorkbookSheetNote(const WorkbookSheet &sheet)
{
    if (sheet.sheetNames.size() < 2)
        return QString();
    return QStringLiteral("(读取的是工作表\"%1\",工作簿共有%2个工作表: %3)")
        .arg(sheet.name)
        .arg(sheet.sheetNames.size())
        .arg(sheet.sheetNames.join(QStringLiteral("、")));
}
