/*
 * Reads an XML report layout into pages, bands and objects, and works out the text a memo shows
 * for a given scope. Parsing passes one XML reader down from report to page to band, and each
 * level must consume its element to the end so that the caller's loop finds the next sibling. For
 * printing, ExpandMemoText cuts out the bracketed expressions, evaluate resolves them against the
 * data sets, rows and counters of the scope, and FormatReportValue turns the results into text. An
 * expression that is not understood gives an empty value, not an error.
 */
#include "platform/reportfile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

namespace {

// A missing, empty, malformed or infinite number gives the fallback, so one bad attribute does not
// stop the report from loading.
double number(const QXmlStreamAttributes &a, const char *name, double fallback = 0)
{
    const QStringView v = a.value(QLatin1String(name));
    if (v.isEmpty())
        return fallback;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : fallback;
}

bool flag(const QXmlStreamAttributes &a, const char *name, bool fallback)
{
    const QStringView v = a.value(QLatin1String(name));
    if (v.isEmpty())
        return fallback;
    // Only a missing or empty attribute gives the fallback; text other than "True" counts as
    // false.
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString text(const QXmlStreamAttributes &a, const char *name)
{
    return a.value(QLatin1String(name)).toString();
}

// Returns a bit set: left 1, right 2, top 4, bottom 8. The attribute holds either that number or
// the names of the sides: "5" and "[ftLeft,ftTop]" both give 5. A missing attribute gives 0, no
// frame.
int frameSides(const QString &typ)
{
    bool ok = false;
    const int bits = typ.toInt(&ok);
    if (ok)
        return bits & 15;
    // The set notation of newer files: "[ftLeft,ftRight,ftTop,ftBottom]".
    int sides = 0;
    if (typ.contains(QLatin1String("ftLeft")))
        sides |= 1;
    if (typ.contains(QLatin1String("ftRight")))
        sides |= 2;
    if (typ.contains(QLatin1String("ftTop")))
        sides |= 4;
    if (typ.contains(QLatin1String("ftBottom")))
        sides |= 8;
    return sides;
}

ReportFont readFont(const QXmlStreamAttributes &a)
{
    ReportFont f;
    if (a.hasAttribute(QLatin1String("Font.Name")))
        f.name = text(a, "Font.Name");
    // The height is in pixels of a 96 dpi screen, negative for the character height.
    const double height = number(a, "Font.Height", 0);
    // The height takes precedence and Font.Size counts only without one: -13 gives 13 * 72 / 96 =
    // 9.75 points. With neither, the default size of ReportFont stays.
    if (height != 0)
        f.points = std::abs(height) * 72.0 / 96.0;
    else if (a.hasAttribute(QLatin1String("Font.Size")))
        f.points = number(a, "Font.Size", 10);
    // One bit for each style, so 3 is bold and italic.
    const int style = int(number(a, "Font.Style", 0));
    f.bold = style & 1;
    f.italic = style & 2;
    f.underline = style & 4;
    f.strikeOut = style & 8;
    const double color = number(a, "Font.Color", 0);
    // Negative colours are the system's window colours: text prints black.
    f.color = color < 0 ? 0 : quint32(color);
    return f;
}

QByteArray pictureBytes(const QString &hex)
{
    // The picture property holds the graphic's class name, then its stream.
    const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
    if (raw.isEmpty())
        return {};
    // The first byte is the length of the class name. For "TBitmap" it is 7, so the stream begins
    // at byte 8, and at byte 12 once its own length is skipped. A name that would run past the
    // data gives no picture.
    const int nameLength = static_cast<unsigned char>(raw.at(0));
    if (raw.size() < 1 + nameLength)
        return {};
    const QByteArray className = raw.mid(1, nameLength);
    QByteArray data = raw.mid(1 + nameLength);
    // A bitmap stream starts with its length.
    if (className == "TBitmap" && data.size() > 4)
        data = data.mid(4);
    return data;
}

ReportObject readObject(const QStringView element, const QXmlStreamAttributes &a)
{
    // Elements other than lines and pictures keep the default kind of ReportObject.
    ReportObject o;
    if (element == QLatin1String("TfrxLineView"))
        o.kind = ReportObject::Line;
    else if (element == QLatin1String("TfrxPictureView"))
        o.kind = ReportObject::Picture;
    o.name = text(a, "Name");
    o.left = number(a, "Left");
    o.top = number(a, "Top");
    o.width = number(a, "Width");
    o.height = number(a, "Height");
    o.text = text(a, "Text");
    // The text may stand in one of three attributes; the first that is not empty is taken.
    if (o.text.isEmpty())
        o.text = text(a, "Memo.UTF8W");
    if (o.text.isEmpty())
        o.text = text(a, "Memo.UTF8");
    // Reduces the line ends to "\n", so later steps meet only one form.
    o.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    o.dataSet = text(a, "DataSetName");
    if (o.dataSet.isEmpty())
        o.dataSet = text(a, "DataSet");
    o.dataField = text(a, "DataField");
    o.font = readFont(a);
    const QString h = text(a, "HAlign");
    // Missing or unknown alignments fall back to left here and to top below.
    o.hAlign = h == QLatin1String("haRight")    ? ReportObject::Right
               : h == QLatin1String("haCenter") ? ReportObject::Center
               : h == QLatin1String("haBlock")  ? ReportObject::Block
                                                : ReportObject::Left;
    const QString v = text(a, "VAlign");
    o.vAlign = v == QLatin1String("vaBottom")   ? ReportObject::Bottom
               : v == QLatin1String("vaCenter") ? ReportObject::Middle
                                                : ReportObject::Top;
    o.wordWrap = flag(a, "WordWrap", true);
    o.frameSides = frameSides(text(a, "Frame.Typ"));
    o.frameWidth = number(a, "Frame.Width", 1);
    o.diagonal = flag(a, "Diagonal", false);
    if (a.hasAttribute(QLatin1String("Color"))) {
        // A value that cannot be read becomes -1 and so leaves the object unpainted, like the
        // system colours.
        const double c = number(a, "Color", -1);
        // 0x1FFFFFFF is "no colour"; negative values are system colours, left unpainted.
        if (c >= 0 && c < 0x1000000)
            o.fillColor = qint64(c);
    }
    o.formatKind = text(a, "DisplayFormat.Kind");
    o.formatStr = text(a, "DisplayFormat.FormatStr");
    o.hideZeros = flag(a, "HideZeros", false);
    if (o.kind == ReportObject::Picture)
        o.picture = pictureBytes(text(a, "Picture.PropData"));
    return o;
}

ReportBand::Kind bandKind(QStringView element)
{
    static const QHash<QString, ReportBand::Kind> kinds{
        {QStringLiteral("TfrxReportTitle"), ReportBand::ReportTitle},
        {QStringLiteral("TfrxPageHeader"), ReportBand::PageHeader},
        {QStringLiteral("TfrxHeader"), ReportBand::Header},
        {QStringLiteral("TfrxMasterData"), ReportBand::MasterData},
        {QStringLiteral("TfrxFooter"), ReportBand::Footer},
        {QStringLiteral("TfrxPageFooter"), ReportBand::PageFooter},
        {QStringLiteral("TfrxReportSummary"), ReportBand::ReportSummary},
    };
    // An unknown element still becomes a band, of kind Other, and keeps its objects.
    return kinds.value(element.toString(), ReportBand::Other);
}

bool isView(QStringView element)
{
    return element == QLatin1String("TfrxMemoView") || element == QLatin1String("TfrxSysMemoView") ||
           element == QLatin1String("TfrxLineView") || element == QLatin1String("TfrxPictureView");
}

ReportBand readBand(QXmlStreamReader &xml)
{
    // Copied before the loop, because the reader's attributes change as soon as it moves on to a
    // child element.
    const QXmlStreamAttributes a = xml.attributes();
    ReportBand band;
    band.kind = bandKind(xml.name());
    band.name = text(a, "Name");
    band.top = number(a, "Top");
    band.height = number(a, "Height");
    band.dataSet = text(a, "DataSetName");
    if (band.dataSet.isEmpty())
        band.dataSet = text(a, "DataSet");
    band.rowCount = int(number(a, "RowCount", 0));
    band.reprintOnNewPage = flag(a, "ReprintOnNewPage", false);
    band.printOnFirstPage = flag(a, "PrintOnFirstPage", true);
    while (xml.readNextStartElement()) {
        if (isView(xml.name()))
            band.objects.append(readObject(xml.name(), xml.attributes()));
        // Needed after readObject too: that looks only at the attributes and leaves the reader on
        // the start tag. Children that are not views are skipped with all they contain.
        xml.skipCurrentElement();
    }
    return band;
}

ReportPage readPage(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes a = xml.attributes();
    ReportPage page;
    page.name = text(a, "Name");
    page.paperWidth = number(a, "PaperWidth", 210);
    page.paperHeight = number(a, "PaperHeight", 297);
    page.leftMargin = number(a, "LeftMargin", 10);
    page.rightMargin = number(a, "RightMargin", 10);
    page.topMargin = number(a, "TopMargin", 10);
    page.bottomMargin = number(a, "BottomMargin", 10);
    page.landscape = text(a, "Orientation") == QLatin1String("poLandscape");
    page.titleBeforeHeader = flag(a, "TitleBeforeHeader", true);
    while (xml.readNextStartElement()) {
        // Every other "Tfrx" element directly on the page is read as a band; views that lie
        // outside a band are passed over.
        if (xml.name().startsWith(QLatin1String("Tfrx")) && !isView(xml.name()))
            page.bands.append(readBand(xml));
        else
            xml.skipCurrentElement();
    }
    // Bands are ordered by their position on the page, whatever their order in the file. The sort
    // is stable, so bands with the same top keep the file's order.
    std::stable_sort(page.bands.begin(), page.bands.end(),
                     [](const ReportBand &x, const ReportBand &y) { return x.top < y.top; });
    return page;
}

// Exact decimal sums: a value in millionths.
bool toMicros(const QVariant &v, qint64 &out)
{
    if (v.isNull())
        return false;
    // A double is written out with six decimals, which avoids an exponent the pattern below would
    // reject. Other values must be plain decimal text: "1,000" and "1e5" are not taken as numbers.
    const QString s = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 6) : v.toString().trimmed();
    static const QRegularExpression decimal(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = decimal.match(s);
    // The pattern alone would accept "-" or "."; at least one digit is required, so "5." and ".5"
    // pass.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    // The fraction is brought to exactly six digits: "12.5" gives "500000" and so 12500000 units.
    // Further digits are cut off, not rounded.
    const QString frac = m.captured(3).left(6).leftJustified(6, QLatin1Char('0'));
    qint64 units = m.captured(2).toLongLong() * 1000000 + frac.toLongLong();
    out = m.captured(1) == QLatin1String("-") ? -units : units;
    return true;
}

QVariant fromMicros(qint64 units)
{
    // The reverse of toMicros. The sign is set aside and added at the end, since a whole part of 0
    // could not carry it: -500000 becomes "0.500000", then "0.5", then "-0.5".
    QString s = QString::number(std::llabs(units) / 1000000) + QLatin1Char('.') +
                QStringLiteral("%1").arg(std::llabs(units) % 1000000, 6, 10, QLatin1Char('0'));
    // The decimal point stops this loop, so zeros of the whole part survive: "100.000000" becomes
    // "100." and then "100".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (units < 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

// The pointer leads into the scope's own list and is good only while that list is unchanged. Null
// means that the scope has no data sets or none of that name.
const ReportDataSet *findDataSet(const ReportScope &scope, const QString &name)
{
    if (!scope.dataSets)
        return nullptr;
    for (const ReportDataSet &ds : *scope.dataSets)
        if (ds.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ds;
    return nullptr;
}

QVariant fieldValue(const ReportScope &scope, const QString &dataSet, const QString &field)
{
    const ReportDataSet *ds = findDataSet(scope, dataSet);
    if (!ds)
        return {};
    const int column = ds->FieldIndex(field);
    // Fields of a data set no band walks print from its first row, as the head of a note does.
    const int row = scope.currentRow.value(dataSet.toLower(), 0);
    // An unknown field or a row outside the data, as in an empty data set, gives a null value,
    // which prints as nothing.
    if (column < 0 || row < 0 || row >= ds->rows.size())
        return {};
    return ds->rows.at(row).value(column);
}

// `<DataSet."FIELD">` or `DataSet."FIELD"`.
bool parseFieldRef(const QString &expr, QString &dataSet, QString &field)
{
    // The quotes around the field are required; the angle brackets are optional. `<Orders."QTY">`
    // is split into Orders and QTY, while an unquoted name does not match and is left to the other
    // rules of evaluate.
    static const QRegularExpression ref(QStringLiteral("^<?\\s*([^<>\"]+?)\\s*\\.\\s*\"([^\"]+)\"\\s*>?$"));
    const QRegularExpressionMatch m = ref.match(expr.trimmed());
    if (!m.hasMatch())
        return false;
    dataSet = m.captured(1);
    field = m.captured(2);
    return true;
}

// Splits at commas that stand outside quotes, parentheses and angle brackets, so the comma in
// `<A."X,Y">` does not separate. An empty text gives one empty argument, not an empty list.
QStringList splitArguments(const QString &args)
{
    QStringList out;
    int depth = 0;
    bool quoted = false;
    QString current;
    for (QChar c : args) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('(') || c == QLatin1Char('<')))
            ++depth;
        else if (!quoted && (c == QLatin1Char(')') || c == QLatin1Char('>')))
            --depth;
        if (c == QLatin1Char(',') && depth == 0 && !quoted) {
            out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    out << current.trimmed();
    return out;
}

QVariant aggregate(const QString &function, const QStringList &args, const ReportScope &scope)
{
    const QString fn = function.toUpper();
    QString dataSet, field;
    if (fn == QLatin1String("COUNT")) {
        // COUNT(Band): the rows of the band's data set in range.
        qsizetype n = 0;
        // The result is the longest row list among the scope's totals, whatever the argument says:
        // lists of 3 and 5 rows give 5.
        for (auto it = scope.totalRows.cbegin(); it != scope.totalRows.cend(); ++it)
            n = std::max(n, it.value().size());
        return n;
    }
    if (args.isEmpty() || !parseFieldRef(args.first(), dataSet, field))
        return {};
    const ReportDataSet *ds = findDataSet(scope, dataSet);
    if (!ds)
        return {};
    const int column = ds->FieldIndex(field);
    if (column < 0)
        return {};
    // The sums run in whole millionths, so 0.1 and 0.2 add up to 300000 units, exactly "0.3", with
    // no binary rounding.
    qint64 sum = 0, low = 0, high = 0;
    int counted = 0;
    for (int row : scope.totalRows.value(dataSet.toLower())) {
        qint64 v = 0;
        // Rows outside the data and values that are null or not decimal are left out of the count
        // as well, so AVG divides only by the values really found.
        if (row < 0 || row >= ds->rows.size() || !toMicros(ds->rows.at(row).value(column), v))
            continue;
        sum += v;
        low = counted == 0 ? v : std::min(low, v);
        high = counted == 0 ? v : std::max(high, v);
        ++counted;
    }
    // Stands before the test for an empty range on purpose of the result: a SUM over no rows is
    // "0", while AVG, MIN and MAX then give a null value and print nothing.
    if (fn == QLatin1String("SUM"))
        return fromMicros(sum);
    if (counted == 0)
        return {};
    // The division drops what lies beyond the sixth decimal: 10 over 3 values is 10000000 / 3 =
    // 3333333 units, "3.333333".
    if (fn == QLatin1String("AVG"))
        return fromMicros(sum / counted);
    if (fn == QLatin1String("MIN"))
        return fromMicros(low);
    if (fn == QLatin1String("MAX"))
        return fromMicros(high);
    return {};
}

QVariant evaluate(const QString &expression, const ReportScope &scope)
{
    const QString e = expression.trimmed();
    QString dataSet, field;
    // Field references are tried first, then the built-in words, the aggregate functions, quoted
    // text and plain numbers.
    if (parseFieldRef(e, dataSet, field))
        return fieldValue(scope, dataSet, field);
    const QString word = e.toUpper();
    if (word == QLatin1String("PAGE#") || word == QLatin1String("PAGE"))
        return scope.page;
    if (word == QLatin1String("TOTALPAGES#") || word == QLatin1String("TOTALPAGES"))
        return scope.totalPages;
    if (word == QLatin1String("LINE#") || word == QLatin1String("LINE"))
        return scope.line;
    if (word == QLatin1String("DATE"))
        return scope.date;
    if (word == QLatin1String("TIME"))
        return scope.time;
    // The call must be the whole expression. `SUM(<A."X">)+1` does not match and ends as an empty
    // value.
    static const QRegularExpression call(QStringLiteral("^(SUM|COUNT|AVG|MIN|MAX)\\s*\\((.*)\\)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = call.match(e);
    if (m.hasMatch())
        return aggregate(m.captured(1), splitArguments(m.captured(2)), scope);
    // The size test keeps a single quote mark from serving as both the opening and the closing
    // one.
    if (e.size() >= 2 && e.startsWith(QLatin1Char('\'')) && e.endsWith(QLatin1Char('\'')))
        return e.mid(1, e.size() - 2);
    bool numeric = false;
    e.toDouble(&numeric);
    // The number is returned as written, so "1.50" keeps its zero unless a numeric format is
    // applied.
    if (numeric)
        return e;
    // Variables and script expressions are not evaluated.
    return {};
}

QString GroupedNumber(double d, int decimals)
{
    QLocale c(QLocale::C);
    // The C locale leaves out thousands separators by default. Resetting the options brings them
    // back, so 1234.5 with two decimals reads "1,234.50".
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(d, 'f', decimals);
}

QString formatFloat(double d, const QString &pattern)
{
    // A picture such as "#,##0.00": its decimals and its thousands separator.
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    int decimals = 0;
    // "0" and "#" count alike, so "#,##0.##" also prints two decimals: 1234.5 becomes "1,234.50".
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#'); ++i)
            ++decimals;
    return pattern.contains(QLatin1Char(',')) ? GroupedNumber(d, decimals) : QString::number(d, 'f', decimals);
}

} // namespace

// Matches without regard to case and returns the first such column, or -1, which callers must test
// before using it as an index.
int ReportDataSet::FieldIndex(const QString &field) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ReportFile ReportFile::Parse(const QByteArray &xmlText)
{
    QXmlStreamReader xml(xmlText);
    ReportFile report;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("TfrxReport")) {
        // Tells XML that cannot be parsed, reported with its line, from sound XML with another
        // root element.
        if (xml.hasError())
            throw ReportFileError(
                QStringLiteral("报表文件格式错误：%1（第%2行）").arg(xml.errorString()).arg(xml.lineNumber()));
        throw ReportFileError(QStringLiteral("报表文件格式错误：不是报表文件"));
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("TfrxReportPage"))
            report.pages.append(readPage(xml));
        else
            xml.skipCurrentElement();
    }
    // The reading loops simply end when the XML breaks off. Without this check a truncated file
    // would pass for a shorter report.
    if (xml.hasError())
        throw ReportFileError(
            QStringLiteral("报表文件格式错误：%1（第%2行）").arg(xml.errorString()).arg(xml.lineNumber()));
    return report;
}

ReportFile ReportFile::Load(const QString &path)
{
    QFile file(path);
    // Tested before opening so that a missing file and an unreadable one get different messages.
    if (!QFileInfo(path).isFile())
        throw ReportFileError(QStringLiteral("找不到报表文件：%1").arg(QFileInfo(path).fileName()));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportFileError(QStringLiteral("无法读取报表文件：%1").arg(QFileInfo(path).fileName()));
    return Parse(file.readAll());
}

// Returns the first object of that name in page and band order, ignoring case. The pointer leads
// into the report's own lists, so adding or removing pages, bands or objects can make it invalid.
ReportObject *ReportFile::FindObject(const QString &name)
{
    for (ReportPage &page : pages)
        for (ReportBand &band : page.bands)
            for (ReportObject &o : band.objects)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &o;
    return nullptr;
}

bool ReportFile::SetMemoText(const QString &name, const QString &value)
{
    ReportObject *o = FindObject(name);
    if (!o || o->kind != ReportObject::Memo)
        return false;
    o->text = value;
    // ExpandMemoText falls back to the data field when the text is empty. Without clearing it,
    // setting an empty value would print the field instead of nothing.
    o->dataField.clear();
    return true;
}

QString FormatReportValue(const QVariant &value, const QString &kind, const QString &formatStr)
{
    if (value.isNull())
        return QString();
    if (kind == QLatin1String("fkNumeric") && !formatStr.isEmpty()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // A value that is not a number is shown unchanged, not as zero.
        if (!ok)
            return value.toString();
        static const QRegularExpression printf(QStringLiteral("^%-?(\\d*)(?:\\.(\\d+))?([fndgem])$"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Two notations are accepted. In the "%" form the width is ignored and the decimals
        // default to 2, so "%2.1n" turns 1234.56 into "1,234.6" and "%n" gives two decimals. Other
        // text is taken as a picture such as "#,##0.00".
        const QRegularExpressionMatch m = printf.match(formatStr.trimmed());
        if (!m.hasMatch())
            return formatFloat(d, formatStr);
        const QChar type = m.captured(3).at(0).toLower();
        const int decimals = m.captured(2).isEmpty() ? 2 : m.captured(2).toInt();
        if (type == QLatin1Char('d'))
            return QString::number(std::llround(d));
        if (type == QLatin1Char('g'))
            return QString::number(d, 'g', 15);
        if (type == QLatin1Char('e'))
            return QString::number(d, 'e', decimals);
        if (type == QLatin1Char('n') || type == QLatin1Char('m'))
            return GroupedNumber(d, decimals);
        return QString::number(d, 'f', decimals);
    }
    // Reached for the other kinds too, fkDateTime included, and formatStr plays no part here.
    // Fifteen significant digits hide binary residue: the double sum of 0.1 and 0.2 shows as
    // "0.3".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

QString ExpandMemoText(const ReportObject &memo, const ReportScope &scope)
{
    // The data field counts only while the memo has no text of its own.
    if (memo.text.isEmpty() && !memo.dataField.isEmpty())
        return FormatReportValue(fieldValue(scope, memo.dataSet, memo.dataField), memo.formatKind, memo.formatStr);
    QString out;
    const QString &t = memo.text;
    qsizetype i = 0;
    while (i < t.size()) {
        if (t.at(i) != QLatin1Char('[')) {
            out += t.at(i++);
            continue;
        }
        // The matching bracket, past quoted field names.
        qsizetype j = i + 1;
        int depth = 1;
        bool quoted = false;
        // Nested brackets are counted, and a bracket inside a quoted field name is ignored. The
        // loop stops with j on the closing bracket that matches, or at the end of the text if
        // there is none.
        for (; j < t.size(); ++j) {
            if (t.at(j) == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && t.at(j) == QLatin1Char('['))
                ++depth;
            else if (!quoted && t.at(j) == QLatin1Char(']') && --depth == 0)
                break;
        }
        // A bracket that is never closed is ordinary text: it is printed with all that follows it.
        if (j >= t.size()) {
            out += t.mid(i);
            break;
        }
        QString expr = t.mid(i + 1, j - i - 1);
        // Set afresh for each expression, so a format written inside one pair of brackets does not
        // carry over to the next.
        QString kind = memo.formatKind;
        QString format = memo.formatStr;
        // An expression's own format: "[SUM(...) #n%2.2f]".
        static const QRegularExpression own(QStringLiteral("\\s#([nNdD])(.+)$"));
        // The white space required before "#" keeps names such as PAGE# and LINE# whole. For
        // "[PAGE# #n%2.0f]" the expression left is "PAGE#" and the format "%2.0f".
        const QRegularExpressionMatch m = own.match(expr);
        if (m.hasMatch()) {
            kind = m.captured(1).compare(QLatin1String("n"), Qt::CaseInsensitive) == 0 ? QStringLiteral("fkNumeric")
                                                                                       : QStringLiteral("fkDateTime");
            format = m.captured(2);
            expr = expr.left(m.capturedStart());
        }
        // An expression that cannot be evaluated gives a null value and prints as nothing, while
        // the text around it stays.
        const QVariant value = evaluate(expr, scope);
        QString shown = FormatReportValue(value, kind, format);
        if (memo.hideZeros) {
            bool ok = false;
            if (shown.toDouble(&ok) == 0 && ok)
                shown.clear();
        }
        out += shown;
        i = j + 1;
    }
    return out;
}
