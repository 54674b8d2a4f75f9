/*
 * Turns query values and shown texts into typed workbook cells. ExportColumnOf derives a column's
 * kind and format from its field, ExportCellOf uses these to choose between number, date, moment
 * and text, and WriteExportCell puts the result into the sheet. A value that fits no typed form
 * stays text.
 */
#include "printing/exportcells.h"

#include "foundation/decimaltext.h"
#include "platform/sheet.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace {

constexpr int MostDecimals = 6;
const QString DateFormat = QStringLiteral("yyyy.mm.dd");
const QString MomentFormat = QStringLiteral("yyyy.mm.dd hh:mm:ss");

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A date as the screens show one ("yyyy.MM.dd", or "yyyy-MM-dd"), or the stored
// "YYYYMMDD" of a date field.
QDate dateOf(const QString &text, const QString &field)
{
    static const QRegularExpression dotted(QStringLiteral("^\\d{4}[.-]\\d{2}[.-]\\d{2}$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    // Both separators are dropped so that one format reads either form. A day that does not exist,
    // such as 2024.02.30, gives an invalid date, and the cell stays text.
    if (dotted.match(text).hasMatch())
        return QDate::fromString(text.left(4) + text.mid(5, 2) + text.mid(8, 2), QStringLiteral("yyyyMMdd"));
    // Eight digits alone could be a code, so the field name decides: "20240305" is a date in a
    // field named "KDRQ00" but text in "BH0000".
    if (digits.match(text).hasMatch() && field.contains(QLatin1String("RQ"), Qt::CaseInsensitive))
        return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return QDate();
}

// A moment as the screens show one ("yyyy-MM-dd HH:mm:ss" or with dots).
QDateTime momentOf(const QString &text)
{
    static const QRegularExpression moment(QStringLiteral("^\\d{4}[.-]\\d{2}[.-]\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    if (!moment.match(text).hasMatch())
        return QDateTime();
    // The part from position 10 starts with the blank before the time, which the format expects.
    return QDateTime::fromString(text.left(4) + text.mid(5, 2) + text.mid(8, 2) + text.mid(10),
                                 QStringLiteral("yyyyMMdd HH:mm:ss"));
}

int shownDecimals(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(text.size() - point - 1);
}

} // namespace

bool IsNumberValue(const QVariant &value)
{
    return isNumberType(value.typeId());
}

QString DecimalsFormat(int decimals)
{
    // An empty result means the general number format.
    if (decimals < 0 || decimals > MostDecimals)
        return QString();
    return decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

ExportColumn ExportColumnOf(const QSqlField &field)
{
    ExportColumn column;
    column.field = field.name();
    column.number = isNumberType(field.metaType().id());
    // A scale of 2 gives "0.00"; a negative precision leaves the format empty.
    if (column.number && field.precision() >= 0)
        column.format = DecimalsFormat(field.precision());
    return column;
}

QList<ExportColumn> ExportColumnsOf(const QSqlRecord &record)
{
    QList<ExportColumn> columns;
    for (int i = 0; i < record.count(); ++i)
        columns << ExportColumnOf(record.field(i));
    return columns;
}

ExportCell ExportCellOf(const QVariant &value, const ExportColumn &column)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return {value, DateFormat};
    if (value.typeId() == QMetaType::QDateTime)
        return {value, MomentFormat};
    // A number variant becomes a number even when the column is not marked as one.
    if (isNumberType(value.typeId()))
        return {value.toDouble(), column.format};
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    double number = 0;
    // Without a column format the text's own decimals are kept: "12.50" is written as 12.5 with
    // the format "0.00".
    if (column.number && ParseDecimal(text, number))
        return {number, column.format.isEmpty() ? DecimalsFormat(shownDecimals(text)) : column.format};
    const QDate date = dateOf(text, column.field);
    if (date.isValid())
        return {date, DateFormat};
    const QDateTime moment = momentOf(text);
    if (moment.isValid())
        return {moment, MomentFormat};
    return {text, QString()};
}

void WriteExportCell(Sheet &sheet, int row, int column, const QVariant &value, const ExportColumn &kind,
                     const SheetStyle &style)
{
    const ExportCell cell = ExportCellOf(value, kind);
    sheet.SetValue(row, column, cell.value);
    // The caller's style is copied because its number format is replaced for this one cell.
    SheetStyle s = style;
    s.numberFormat = cell.format;
    sheet.SetStyle({row, column, row, column}, s);
}
