#pragma once
// Small workbooks written for a test: a cell is a text (QString; one starting with
// "=" is a formula), a number (double) or a date (QDate, shown as a date).
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <xlsxwriter.h>

#include <utility>

inline void WriteSheetRows(lxw_worksheet *ws, lxw_format *date, const QList<QVariantList> &rows)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant &v = rows.at(r).at(c);
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, row, col, &dt, date);
            } else if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString();
                if (s.startsWith(QLatin1Char('=')))
                    worksheet_write_formula(ws, row, col, s.toUtf8().constData(), nullptr);
                else if (!s.isEmpty())
                    worksheet_write_string(ws, row, col, s.toUtf8().constData(), nullptr);
            } else if (v.isValid()) {
                worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
            }
        }
}

// Sheets in order, each with its name (empty: the writer's default name) and rows.
inline bool WriteSheets(const QString &path, const QList<std::pair<QString, QList<QVariantList>>> &sheets)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    for (const auto &[name, rows] : sheets) {
        const QByteArray utf8 = name.toUtf8();
        WriteSheetRows(workbook_add_worksheet(wb, name.isEmpty() ? nullptr : utf8.constData()), date, rows);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

inline bool WriteWorkbook(const QString &path, const QList<QVariantList> &rows)
{
    return WriteSheets(path, {{QString(), rows}});
}
