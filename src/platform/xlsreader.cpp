// The .xls reader (the older binary workbooks), on the freexl library.
#include "platform/workbook.h"

#include <QFile>
#include <freexl.h>

namespace {

class Handle
{
public:
    explicit Handle(const QString &path)
    {
        if (freexl_open(QFile::encodeName(path).constData(), &m_handle) != FREEXL_OK) {
            m_handle = nullptr;
            throw WorkbookError(QStringLiteral("读取Excel文件出错: %1").arg(path));
        }
    }
    ~Handle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

WorkbookCell readCell(const void *h, unsigned row, unsigned short col)
{
    FreeXL_CellValue v;
    WorkbookCell cell;
    if (freexl_get_cell_value(h, row, col, &v) != FREEXL_OK)
        return cell;
    switch (v.type) {
    case FREEXL_CELL_INT:
        cell.kind = WorkbookCell::Number;
        cell.number = v.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = WorkbookCell::Number;
        cell.number = v.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = WorkbookCell::Text;
        cell.text = QString::fromUtf8(v.value.text_value);
        break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
        // freexl gives dates as "YYYY-MM-DD" (and a time after a blank).
        cell.kind = WorkbookCell::Date;
        cell.date = QDate::fromString(QString::fromUtf8(v.value.text_value).left(10), QStringLiteral("yyyy-MM-dd"));
        break;
    default:
        break;
    }
    return cell;
}

class FreexlReader : public WorkbookReader
{
public:
    WorkbookSheet SheetNamedOrFirst(const QString &path, const QString &name) const override
    {
        Handle h(path);
        WorkbookSheet result;
        unsigned int rows = 0;
        unsigned short cols = 0;
        unsigned int sheets = 0;
        unsigned short index = 0;
        bool found = false;
        if (freexl_get_info(h.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK)
            for (unsigned short i = 0; i < sheets; ++i) {
                const char *sheetName = nullptr;
                const QString text = freexl_get_worksheet_name(h.get(), i, &sheetName) == FREEXL_OK && sheetName
                                         ? QString::fromUtf8(sheetName)
                                         : QString();
                result.sheetNames << text;
                if (!found && !name.isEmpty() && text == name) {
                    index = i;
                    found = true;
                }
            }
        result.name = result.sheetNames.value(index);
        if (freexl_select_active_worksheet(h.get(), index) != FREEXL_OK ||
            freexl_worksheet_dimensions(h.get(), &rows, &cols) != FREEXL_OK)
            return result;
        for (unsigned r = 0; r < rows; ++r) {
            WorkbookRow row;
            for (unsigned short c = 0; c < cols; ++c)
                row << readCell(h.get(), r, c);
            result.rows << row;
        }
        return result;
    }
};

} // namespace

const WorkbookReader &XlsReader()
{
    static const FreexlReader reader;
    return reader;
}
