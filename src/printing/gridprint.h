#pragma once
// Any list screen's grid printed or saved as a spreadsheet: the grid's headings and
// rows on a sheet under a title, a condition line and an optional third heading, with
// the grid's footer totals and two footer lines below.
#include "platform/sheet.h"

#include <QDialog>
#include <QString>

class QPagedPaintDevice;
class QPushButton;
class QTableView;
class YkGrid;

struct GridPrintTexts {
    QString Title;
    QString Subtitle;
    QString Footer1;
    QString Footer2;
    QString Heading3;
    QString Text4; // kept, never laid out
};

// The sheet of the grid (rows from 0). headingRow gets the row of the column headings.
// A grid without rows gives the headings only; the caller says so.
Sheet BuildGridSheet(const YkGrid &grid, const GridPrintTexts &texts, int *headingRow = nullptr);

// Draws the sheet on the device, scaled to the page width, the heading row repeated on
// every page and the page number at the foot; the cancel dialog may stop it between pages.
// A sheet too wide to stay readable prints in bands of columns, unless fitToWidth: a
// report whose columns belong on one sheet of paper is scaled down as far as it takes.
void DrawSheet(const Sheet &sheet, int headingRow, QPagedPaintDevice &device, bool withAbortDialog,
               bool fitToWidth = false);

class TfrmPrintGrid : public QDialog
{
    Q_OBJECT
public:
    TfrmPrintGrid(YkGrid *grid, GridPrintTexts texts, QWidget *parent = nullptr);
    ~TfrmPrintGrid() override;

    // "重新统计"
    void BuildSheet();
    // "打印": on the selected printer; without one in the preview.
    void BtnPrintClick();
    // "保存文件": an .xlsx workbook.
    void BtnSaveClick();

    const Sheet &CurrentSheet() const { return m_sheet; }
    QTableView *F1Book;
    QPushButton *BtnPrint;
    QPushButton *BtnSave;
    QPushButton *BtnRebuild;
    QPushButton *BtnExit;

private:
    class SheetModel;
    YkGrid *m_grid;
    GridPrintTexts m_texts;
    Sheet m_sheet;
    int m_headingRow = 0;
    SheetModel *m_model;
};

// Shows the print-grid window modally for the grid (arguments in this order).
void PrintGrid(YkGrid *Grid, const QString &Title, const QString &Subtitle, const QString &Footer1,
               const QString &Footer2, const QString &Heading3, const QString &Text4);
