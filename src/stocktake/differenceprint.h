#pragma once
// 增减汇总表打印: the result lines of one stock-take on pages of their own paper, each
// page closed by the subtotal of its amounts, the last one by the grand total and
// ruled empty rows down to the page's end.
#include "printing/canvasnote.h"

#include <QString>

class TfrmYK_YPPDDY : public TCanvasNote
{
public:
    // A page holds this many rows: its lines and, in the last, their subtotal.
    static constexpr int RowsPerPage = 27;

    TfrmYK_YPPDDY(const QString &store, const QString &number, const QString &date);
    // Prints the take's lines ordered by drug code (preview without a printer); throws
    // what the database or the print job throws.
    void Print(qint64 take);

    QString Title;

protected:
    void ResetNoteSums() override;
    void ResetSectionSums() override;
    void PrintSectionHead(TCanvasPrintJob &job, const QSqlRecord &row) override;
    CellRow DataRow(const QSqlRecord &row) const override;
    void AddSums(const QSqlRecord &row) override;
    void PrintSubtotal(TCanvasPrintJob &job) override;
    void PrintSignature(TCanvasPrintJob &job, const QSqlRecord *row, bool afterSection) override;
    CellRow FillerRow() const override;
    void PrintClosing(TCanvasPrintJob &job, const QSqlRecord *lastRow) override;
    bool HasSubtotals(int) const override { return true; }

private:
    struct Sums {
        Money book, counted, difference;
        bool IsZero() const { return book == Money() && counted == Money() && difference == Money(); }
    };
    CellRow sumRow(const QString &label, const Sums &sums) const;
    void pageFooter(TCanvasPrintJob &job);
    void nextPage(TCanvasPrintJob &job);

    QString m_store;
    QString m_number;
    QString m_date;
    QString m_printDate;
    Sums m_page;
    Sums m_total;
    int m_slots = 0; // rows printed on the current page
};
