// The .xlsx writer of the sheet, on libxlsxwriter.
#include "platform/sheet.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {

// Lets WorkbookPtr own the workbook, so an exception still closes and frees it. SaveSheetsAsXlsx
// releases the pointer before its own close to avoid closing twice.
struct WorkbookCloser {
    void operator()(lxw_workbook *wb) const
    {
        // Only reached on an error path: the file is removed by the caller.
        workbook_close(wb);
    }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

uint8_t HAlignOf(SheetHAlign a)
{
    switch (a) {
    case SheetHAlign::Left:
        return LXW_ALIGN_LEFT;
    case SheetHAlign::Centre:
        return LXW_ALIGN_CENTER;
    case SheetHAlign::Right:
        return LXW_ALIGN_RIGHT;
    case SheetHAlign::General:
        break;
    }
    return LXW_ALIGN_NONE;
}

uint8_t VAlignOf(SheetVAlign a)
{
    switch (a) {
    case SheetVAlign::Top:
        return LXW_ALIGN_VERTICAL_TOP;
    case SheetVAlign::Centre:
        return LXW_ALIGN_VERTICAL_CENTER;
    case SheetVAlign::Bottom:
        break;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

// The workbook owns the returned format and frees it on closing, so the pointer must not be freed
// here.
lxw_format *MakeFormat(lxw_workbook *wb, const SheetStyle &s)
{
    lxw_format *f = workbook_add_format(wb);
    const QByteArray font = s.font.name.toUtf8();
    format_set_font_name(f, font.constData());
    format_set_font_size(f, s.font.size);
    if (s.font.bold)
        format_set_bold(f);
    if (s.font.italic)
        format_set_italic(f);
    if (s.font.underline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (s.font.strikeOut)
        format_set_font_strikeout(f);
    if (s.hAlign != SheetHAlign::General)
        format_set_align(f, HAlignOf(s.hAlign));
    // The horizontal and vertical constants do not overlap, so this call leaves the horizontal
    // alignment as set above.
    format_set_align(f, VAlignOf(s.vAlign));
    if (s.wrap)
        format_set_text_wrap(f);
    // A full border overrides the edge bits; without it each bit draws its own side, so EdgeLeft |
    // EdgeBottom gives two lines.
    if (s.border) {
        format_set_border(f, LXW_BORDER_THIN);
    } else {
        if (s.edges & EdgeLeft)
            format_set_left(f, LXW_BORDER_THIN);
        if (s.edges & EdgeTop)
            format_set_top(f, LXW_BORDER_THIN);
        if (s.edges & EdgeRight)
            format_set_right(f, LXW_BORDER_THIN);
        if (s.edges & EdgeBottom)
            format_set_bottom(f, LXW_BORDER_THIN);
    }
    if (!s.numberFormat.isEmpty())
        format_set_num_format(f, s.numberFormat.toUtf8().constData());
    return f;
}

// Excel refuses some characters in sheet names and names longer than 31 characters.
QString SheetNameFor(const Sheet &sheet, int index, QSet<QString> &used)
{
    QString name = sheet.Name();
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, QLatin1Char('_'));
    name = name.left(31);
    // Excel treats names that differ only in case as the same, so they are compared in lower case.
    // With "Stock" taken, a second sheet named "stock" (index 1) becomes "Sheet2".
    if (name.isEmpty() || used.contains(name.toLower()))
        name = QStringLiteral("Sheet%1").arg(index + 1);
    used.insert(name.toLower());
    return name;
}

void CheckResult(lxw_error err, const char *what)
{
    if (err != LXW_NO_ERROR)
        throw std::runtime_error(std::string(what) + ": " + lxw_strerror(err));
}

// Writes the sheet row by row and returns false when progress asks to stop. done runs on from
// sheet to sheet, so the caller must pass the same variable for each.
bool WriteCells(lxw_worksheet *ws, const Sheet &sheet, const QVector<lxw_format *> &formats, int &done, int total,
                const SheetProgress &progress)
{
    for (int r = 0; r < sheet.RowCount(); ++r) {
        // Asked at rows 0, 256, 512 and so on, before the row is counted, so the first call of a
        // save reports 0 done.
        if (progress && r % 256 == 0 && !progress(done, total))
            return false;
        ++done;
        if (sheet.RowHeight(r) != Sheet::DefaultRowHeight)
            worksheet_set_row(ws, r, sheet.RowHeight(r), nullptr);
        for (int c = 0; c < sheet.ColumnCount(); ++c) {
            const SheetRange *merge = sheet.MergeAt(r, c);
            if (merge && (merge->top != r || merge->left != c))
                continue;
            lxw_format *f = formats.at(sheet.StyleIndex(r, c));
            if (merge) {
                // This fills the range with the format and an empty text, so it must come before
                // the value, which then overwrites the top left cell.
                CheckResult(worksheet_merge_range(ws, merge->top, merge->left, merge->bottom, merge->right, "", f),
                            "merge");
            }
            const QVariant v = sheet.Value(r, c);
            switch (v.typeId()) {
            case QMetaType::UnknownType:
                // A blank is written just to carry a style; a merged range already has its format,
                // and style 0 is skipped.
                if (!merge && sheet.StyleIndex(r, c) != 0)
                    worksheet_write_blank(ws, r, c, f);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
            case QMetaType::Float:
                CheckResult(worksheet_write_number(ws, r, c, v.toDouble(), f), "number");
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                // The library stores a date as a day number, so it shows as a date only if the
                // style has a date number format.
                CheckResult(worksheet_write_datetime(ws, r, c, &dt, f), "date");
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime m = v.toDateTime();
                lxw_datetime dt = {m.date().year(), m.date().month(),  m.date().day(),
                                   m.time().hour(), m.time().minute(), double(m.time().second())};
                CheckResult(worksheet_write_datetime(ws, r, c, &dt, f), "date");
                break;
            }
            default:
                // Other types go as text, a boolean as "true" or "false". Text beyond Excel's
                // 32767 characters per cell makes the library return an error, which ends the
                // save.
                CheckResult(worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), f), "text");
                break;
            }
        }
    }
    return true;
}

void WriteLayout(lxw_worksheet *ws, const Sheet &sheet, std::vector<lxw_row_t> &breaks)
{
    for (int c = 0; c < sheet.ColumnCount(); ++c) {
        if (sheet.ColumnWidth(c) != Sheet::DefaultColumnWidth)
            worksheet_set_column(ws, c, c, sheet.ColumnWidth(c), nullptr);
    }
    // The writer takes the row above which a page starts, at most 1023 of them, ended by 0.
    breaks.clear();
    for (int b : sheet.PageBreaks()) {
        // b is counted from 0 and the new page starts below it: 19 becomes 20, the twenty-first
        // row. The added 1 also keeps a break at row 0 from being read as the closing 0.
        if (breaks.size() < 1023)
            breaks.push_back(static_cast<lxw_row_t>(b + 1));
    }
    // The end mark 0 has to be added after sorting; sorted in, it would come first and end the
    // list at once.
    std::sort(breaks.begin(), breaks.end());
    if (!breaks.empty()) {
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(ws, breaks.data());
    }
}

} // namespace

// Returns false when progress cancels the save and throws when the library fails. The sheet
// pointers must not be null. A file already at path is removed first, so it is gone even after a
// cancel.
bool SaveSheetsAsXlsx(const QList<const Sheet *> &sheets, const QString &path, const SheetProgress &progress)
{
    QFile::remove(path);
    const QByteArray fileName = QFile::encodeName(path);
    WorkbookPtr wb(workbook_new(fileName.constData()));
    if (!wb)
        throw std::runtime_error("cannot start the workbook");
    int total = 0;
    for (const Sheet *s : sheets)
        total += s->RowCount();
    int done = 0;
    QSet<QString> used;
    // The page-break arrays must outlive the worksheets until the workbook is closed.
    std::vector<std::vector<lxw_row_t>> breaks(sheets.size());
    bool completed = true;
    for (int i = 0; i < sheets.size() && completed; ++i) {
        const Sheet &sheet = *sheets.at(i);
        const QByteArray name = SheetNameFor(sheet, i, used).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb.get(), name.constData());
        if (!ws)
            throw std::runtime_error("cannot add a worksheet");
        QVector<lxw_format *> formats;
        // formats must keep the order of Styles(), because WriteCells looks them up by StyleIndex.
        for (const SheetStyle &s : sheet.Styles())
            formats.append(MakeFormat(wb.get(), s));
        WriteLayout(ws, sheet, breaks[i]);
        completed = WriteCells(ws, sheet, formats, done, total, progress);
    }
    if (!completed) {
        // Closing writes the file even for a cancelled save, so the removal has to come after it.
        wb.reset();
        QFile::remove(path);
        return false;
    }
    const lxw_error err = workbook_close(wb.release());
    if (err != LXW_NO_ERROR) {
        QFile::remove(path);
        throw std::runtime_error(std::string("cannot write the workbook: ") + lxw_strerror(err));
    }
    if (progress)
        progress(total, total);
    return true;
}

bool SaveSheetAsXlsx(const Sheet &sheet, const QString &path, const SheetProgress &progress)
{
    return SaveSheetsAsXlsx({&sheet}, path, progress);
}
