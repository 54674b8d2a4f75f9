#pragma once
// The sheet on the screen and on paper: a table model that shows its cells with
// their fonts and alignment, the merges and sizes applied to a table view, and
// the sheet printed row by row through the canvas job.
#include "platform/sheet.h"

#include <QAbstractTableModel>

class QPagedPaintDevice;
class QTableView;
class TCanvasPrintJob;

class SheetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SheetTableModel(const Sheet *sheet, QObject *parent = nullptr);
    // Shows another sheet (or the same one after it changed).
    void SetSheet(const Sheet *sheet);
    const Sheet *GetSheet() const { return m_sheet; }
    // Tells the views that the looks or values of the same cells changed (the selection stays).
    void CellsChanged();
    // Fonts shown at this share of their size.
    void SetZoom(double zoom);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const Sheet *m_sheet;
    double m_zoom = 1;
};

// Puts the model into the view and gives the view the sheet's merges, widths and heights.
void ShowSheet(QTableView *view, SheetTableModel *model);
// Widens the columns and heightens the rows of the view (never narrows them) until every
// wrapped cell outside a merge, the column titles of a list, shows its whole text as the
// view draws it, a line wider than half the screen wrapping there.
void FitWrappedCells(QTableView *view, const Sheet &sheet);

// Prints the sheet on a begun canvas job: one printed row per sheet row, merged cells as
// one cell, a new page at every page break of the sheet. Stops when the job is aborted.
void PrintSheet(const Sheet &sheet, TCanvasPrintJob &job);
// Prints the sheet as a job of that name on the selected printer.
void PrintSheet(const Sheet &sheet, const QString &jobName);
