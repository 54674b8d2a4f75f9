#pragma once
// Any list screen's grid printed or saved as a spreadsheet: the grid's headings and
// rows on a sheet under a title, a condition line and an optional third heading, with
// the grid's footer totals and two footer lines below.
#include "foundation/printdevice.h"
#include "platform/sheet.h"
#include "printing/sheetview.h"

#include <QDialog>
#include <QString>

class QComboBox;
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
// A list too wide for the page runs on in further bands of columns, each repeating the
// list's code and name columns, unless fitToWidth: a report whose columns belong on one
// sheet of paper is scaled down as far as it takes.
void DrawSheet(const Sheet &sheet, int headingRow, QPagedPaintDevice &device, bool withAbortDialog,
               bool fitToWidth = false);
// The same on a page turned to landscape first when the sheet is wider than it.
void DrawSheetFitted(const Sheet &sheet, int headingRow, QPagedPaintDevice &device, bool fitToWidth = false);

class TfrmPrintGrid : public QDialog
{
    Q_OBJECT
public:
    TfrmPrintGrid(YkGrid *grid, GridPrintTexts texts, QWidget *parent = nullptr);
    ~TfrmPrintGrid() override;

    // "重新统计"
    void BuildSheet();
    // "打印": on the printer or into the file chosen under "打印设置" (else the default
    // printer); without a printer in the preview.
    void BtnPrintClick();
    // "保存文件": an .xlsx workbook.
    void BtnSaveClick();
    // "打开文件": a workbook read into the sheet; a file that cannot be read changes nothing.
    void BtnOpenClick();
    // "打印设置": the printer (or PDF file) the prints of this window go to.
    void BtnPrintSetupClick();
    // "显示比例：" in percent.
    void SetZoom(int percent);
    // "设置字体": the font dialog for the selection.
    void BtnFontClick();
    // "选择": every cell of the sheet.
    void SelectAllClick();
    // The tool bar's alignment: horizontal as given, wrapped, at the bottom.
    void AlignOnToolBar(SheetHAlign align);
    // The menu's alignments, each keeping the other direction.
    void AlignHorizontally(SheetHAlign align);
    void AlignVertically(SheetVAlign align);
    // "普通格式", "货币格式", "千位分隔符", "百分数": the number format of the selection.
    void SetNumberFormat(const QString &format);
    // "清除边框", "生成外边框", "生成内边框", "生成内外边框".
    void SetLines(Sheet::Lines lines);

    const Sheet &CurrentSheet() const { return m_sheet; }
    QTableView *F1Book;
    QPushButton *BtnPrint;
    QPushButton *BtnSave;
    QPushButton *BtnRebuild;
    QPushButton *BtnExit;
    QComboBox *CmbZoom;

private:
    QList<SheetRange> Selection() const;
    template <typename Change> void ChangeSelection(Change change);
    void ShowCurrentSheet();

    YkGrid *m_grid;
    GridPrintTexts m_texts;
    Sheet m_sheet;
    int m_headingRow = 0;
    int m_zoom = 100;
    PrintTarget m_target;
    SheetTableModel *m_model;
};

// Shows the print-grid window modally for the grid (arguments in this order).
void PrintGrid(YkGrid *Grid, const QString &Title, const QString &Subtitle, const QString &Footer1,
               const QString &Footer2, const QString &Heading3, const QString &Text4);
