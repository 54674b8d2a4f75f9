#pragma once
// Arrival workbooks written for the tests and the benchmark with libxlsxwriter: a
// row of titles, then one arrived line a row in the sheet's 27 columns. A cell is
// given as a QVariant: a text, a number, a QDate (a date cell in the built-in date
// format), or a DateCell (a day number shown in a workbook's own date format).
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <xlsxwriter.h>

struct DateCell {
    double serial;
};
Q_DECLARE_METATYPE(DateCell)

namespace arrivalsheet {

// Column positions in the sheet (from 0).
enum Col {
    CGDBH0 = 0,
    YPNM00 = 1,
    YPMC00 = 2,
    YPGG00 = 4,
    KCDW00 = 5,
    SCCJBH = 8,
    SCCJMC = 9,
    YKBMBH = 10,
    ZBJ000 = 12,
    GJJ000 = 13,
    LSJ000 = 14,
    JHSL00 = 15,
    GHDWNM = 16,
    GHDWMC = 17,
    DHRQ00 = 18,
    FPH000 = 19,
    FPRQ00 = 20,
    DHSL00 = 22,
    SCPH00 = 23,
    YPSXRQ = 24,
    PZWH00 = 25,
    DHBZ00 = 26,
    Count = 27
};

// A line as a supplier's sheet gives it: numbers in number cells, dates as text.
inline QVariantList Line(qint64 order, int drug, double arrived, const QString &batch, int supplier = 10101)
{
    QVariantList v;
    for (int i = 0; i < Count; ++i)
        v << QString();
    v[CGDBH0] = double(order);
    v[YPNM00] = drug;
    v[YPMC00] = QStringLiteral("药品%1").arg(drug);
    v[YPGG00] = QStringLiteral("10mg*20片");
    v[KCDW00] = QStringLiteral("盒");
    v[YKBMBH] = 24;
    v[ZBJ000] = QStringLiteral("12.5");
    v[GJJ000] = 12.5;
    v[LSJ000] = 15.8;
    v[JHSL00] = 100;
    v[GHDWNM] = supplier;
    v[GHDWMC] = QStringLiteral("澄岭康泰");
    v[DHRQ00] = QStringLiteral("20260105");
    v[FPH000] = QStringLiteral("FP7001");
    v[FPRQ00] = QStringLiteral("20260104");
    v[DHSL00] = arrived;
    v[SCPH00] = batch;
    v[YPSXRQ] = QStringLiteral("20280531");
    v[PZWH00] = QStringLiteral("国药准字H0001");
    return v;
}

// Writes the workbook; false when libxlsxwriter could not.
inline bool Write(const QString &path, const QList<QVariantList> &rows, bool titles = true)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *builtinDate = workbook_add_format(wb);
    format_set_num_format_index(builtinDate, 14);
    lxw_format *ownDate = workbook_add_format(wb);
    format_set_num_format(ownDate, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_row_t r = 0;
    if (titles) {
        for (int c = 0; c < Count; ++c)
            worksheet_write_string(ws, r, lxw_col_t(c), QStringLiteral("列%1").arg(c + 1).toUtf8().constData(),
                                   nullptr);
        ++r;
    }
    for (const QVariantList &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row.at(c);
            const lxw_col_t col = lxw_col_t(c);
            if (v.canConvert<DateCell>() && v.typeId() == qMetaTypeId<DateCell>()) {
                worksheet_write_number(ws, r, col, v.value<DateCell>().serial, ownDate);
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, r, col, &dt, builtinDate);
            } else if (v.typeId() == QMetaType::QString) {
                if (!v.toString().isEmpty())
                    worksheet_write_string(ws, r, col, v.toString().toUtf8().constData(), nullptr);
            } else if (v.isValid()) {
                worksheet_write_number(ws, r, col, v.toDouble(), nullptr);
            }
        }
        ++r;
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace arrivalsheet
