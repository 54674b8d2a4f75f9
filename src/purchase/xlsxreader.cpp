// The .xlsx reader, on the spreadsheet model of the orcus library.
#include "purchase/workbook.h"

#include <ixion/address.hpp>
#include <ixion/model_context.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <orcus/types.hpp>

#include <QFileInfo>
#include <cmath>
#include <exception>

namespace {

namespace ss = orcus::spreadsheet;

// The number format of a cell: a workbook numbers its own formats, the built-in ones
// keep their fixed numbers.
bool cellShowsDate(const ss::document &doc, const ss::sheet &sheet, int row, int col)
{
    // A cell carries only an index into the workbook's cell formats; without a format record it is
    // not taken for a date.
    const ss::styles &styles = doc.get_styles();
    const ss::cell_format_t *xf = styles.get_cell_format(sheet.get_cell_format(row, col));
    if (!xf)
        return false;
    const size_t id = xf->number_format;
    // An id the workbook lists is judged together with its format string; any other id goes to the
    // call below alone.
    for (size_t i = 0; i < styles.get_number_format_count(); ++i) {
        const ss::number_format_t *nf = styles.get_number_format(i);
        if (nf && nf->identifier == id)
            return IsDateFormat(int(id),
                                QString::fromUtf8(nf->format_string.data(), qsizetype(nf->format_string.size())));
    }
    return IsDateFormat(int(id), QString());
}

WorkbookCell readCell(const ss::document &doc, const ss::sheet &sheet, int row, int col)
{
    const ixion::model_context &cx = doc.get_model_context();
    const ixion::abs_address_t at(sheet.get_index(), row, col);
    WorkbookCell cell;
    switch (cx.get_celltype(at)) {
    case ixion::celltype_t::string: {
        const std::string_view s = cx.get_string_value(at);
        cell.kind = WorkbookCell::Text;
        cell.text = QString::fromUtf8(s.data(), qsizetype(s.size()));
        break;
    }
    case ixion::celltype_t::numeric:
        cell.number = cx.get_numeric_value(at);
        cell.kind = WorkbookCell::Number;
        if (cellShowsDate(doc, sheet, row, col)) {
            // The origin comes from the workbook, since day numbers may count from 1900 or 1904.
            // floor drops the time of day: with an origin of 1899-12-30, 45000.75 gives
            // 2023-03-15, while number keeps the fraction.
            const orcus::date_time_t origin = doc.get_origin_date();
            cell.date = QDate(origin.year, origin.month, origin.day).addDays(qint64(std::floor(cell.number)));
            cell.kind = WorkbookCell::Date;
        }
        break;
    case ixion::celltype_t::boolean:
        cell.kind = WorkbookCell::Text;
        cell.text = cx.get_boolean_value(at) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        break;
    case ixion::celltype_t::formula:
        // Only the kind is set; neither the formula nor its result is read.
        cell.kind = WorkbookCell::Formula;
        break;
    default:
        break;
    }
    return cell;
}

class OrcusXlsxReader : public WorkbookReader
{
public:
    // Keeps no state between calls: the file is loaded into a document that lives only for this
    // call, and the cells are copied out.
    WorkbookSheet SheetNamedOrFirst(const QString &path, const QString &name) const override
    {
        ss::document doc(ss::range_size_t{1048576, 16384});
        ss::import_factory factory(doc);
        orcus::orcus_xlsx loader(&factory);
        try {
            loader.read_file(QFileInfo(path).absoluteFilePath().toStdString());
        } catch (const std::exception &e) {
            // Callers such as the arrival import catch WorkbookError, so the library's exceptions
            // are turned into it here.
            throw WorkbookError(QStringLiteral("读取Excel文件出错: %1").arg(QString::fromUtf8(e.what())));
        }
        WorkbookSheet result;
        if (doc.get_sheet_count() == 0)
            return result;
        // Stays 0 when name is empty or no sheet bears it, so an unknown name yields the first
        // sheet and no error.
        ss::sheet_t index = 0;
        for (ss::sheet_t i = 0; !name.isEmpty() && i < ss::sheet_t(doc.get_sheet_count()); ++i) {
            const std::string_view sheetName = doc.get_sheet_name(i);
            if (QString::fromUtf8(sheetName.data(), qsizetype(sheetName.size())) == name) {
                index = i;
                break;
            }
        }
        const ss::sheet *sheet = doc.get_sheet(index);
        const ixion::abs_range_t range = sheet->get_data_range();
        if (!range.valid())
            return result;
        // Counts from 0 and not from the start of the data range, so indexes in the result equal
        // sheet positions: data in B3:C4 gives four rows of three cells, the first two rows blank.
        for (int r = 0; r <= range.last.row; ++r) {
            WorkbookRow row;
            for (int c = 0; c <= range.last.column; ++c)
                row << readCell(doc, *sheet, r, c);
            result.rows << row;
        }
        return result;
    }
};

} // namespace

const WorkbookReader &XlsxReader()
{
    static const OrcusXlsxReader reader;
    return reader;
}
