#pragma once
// Turns a loaded print template and its data into pages: the static texts and
// lines, the grid with its merged heading, grown rows, group lines and totals,
// several records per page for label sheets, and a spreadsheet copy of the
// report for its export.
#include "platform/sheet.h"
#include "printing/exportcells.h"
#include "printing/templatepages.h"

#include <QPoint>
#include <stdexcept>

// Thrown when the user cancels a long drawing; the pages drawn so far are dropped.
class TemplateCancelled : public std::runtime_error
{
public:
    TemplateCancelled() : std::runtime_error("cancelled") {}
};

struct TitleLine {
    QString text;
    int fontSize = 9;
    bool bold = false;
    int top = 0;
    int height = 0;
    bool aboveGrid = false;
};

class TTemplateRenderer
{
public:
    TTemplateRenderer(TPrintTemplate &tpl, TemplatePages &pages);

    // The sheet that mirrors the report (when it may be exported); nullptr for none.
    void SetMirror(Sheet *sheet) { m_sheet = sheet; }
    // Asked after every drawn grid row and record; true cancels (TemplateCancelled).
    std::function<bool()> Cancelled;
    // Told whenever a page is finished (the preview shows the first one at once).
    std::function<void(int pageCount)> PageDone;

    void SetPaper(int width, int height);
    void BeginReport();
    void NewReportPage();
    // Finishes the page set: a trailing page left empty by the last record is dropped.
    void EndReport();
    // SetPaper, BeginReport, DrawRecord(0, 0), EndReport.
    void DrawReport();
    void DrawRecord(int &cellColumn, int &cellRow);

    // Writes the closing rows of the mirror (formats and the title lines below the grid).
    void FinishMirror();

    const QList<TitleLine> &TitleLines() const { return m_titles; }

private:
    void DrawStatics(QPoint origin);
    void DrawLine(const TxxLine &line, QPoint origin);
    void DrawTextBox(const QString &text, const TxxFont &font, QRect box, int hAlign, int vAlign, bool disperse);
    void AddTitleLine(const QString &text, const TxxFont &font, int top, int height);
    void SortTitleLines();
    void ApplyMasterFilter();
    void DrawGridPages();
    void DrawGridCells(int &cellColumn, int &cellRow);
    void DrawGridPage(QPoint origin);
    void FitGridColumns();
    bool Shown(int column) const;
    int DrawGridHeader(QPoint origin);
    void DrawGridRows(QPoint origin, int depth);
    bool DrawTotalRow(QPoint origin, int &y, TotalSetKind set);
    void DrawFittedText(const QString &text, QRect box, const TxxFont &font, int alignment);
    int RowHeightFor(const QStringList &texts) const;
    void AddLine(QPoint a, QPoint b, int color, int width);
    void AddFill(const QRect &rect, int color);
    void CheckCancel();
    QSize CellSize() const;

    // The spreadsheet copy.
    // A row of the exported sheet; totals: a row of page or report totals.
    void MirrorRow(const QStringList &texts, int height, bool totals = false);
    ExportColumn MirrorColumn(const TxxGridCol &column, bool totals) const;
    void WriteTitleRow(const TitleLine &title);

    TPrintTemplate &m_tpl;
    TemplatePages &m_pages;
    TemplatePage *m_page = nullptr;
    QList<TitleLine> m_titles;
    Sheet *m_sheet = nullptr;
    bool m_headerMirrored = false;
    int m_sheetRow = 0;
    int m_sheetColumns = 0;
    int m_firstDataRow = -1;
    QList<TitleLine> m_titlesBelow;
};
