#pragma once
// A spreadsheet sheet held in memory: cell values, their fonts, alignment,
// borders and merges, column widths, row heights and page breaks. Reports and
// grids write into it; a table view shows it, the canvas code prints it and
// the export writes it as an .xlsx workbook.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

struct SheetFont {
    QString name = QStringLiteral("宋体");
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const SheetFont &, const SheetFont &) = default;
};

enum class SheetHAlign { General, Left, Centre, Right };
enum SheetEdge { EdgeLeft = 1, EdgeTop = 2, EdgeRight = 4, EdgeBottom = 8, EdgeAll = 15 };
enum class SheetVAlign { Top, Centre, Bottom };

struct SheetStyle {
    // The sides a cell has a line on (border or edges).
    int Edges() const { return border ? EdgeAll : edges; }

    SheetFont font;
    SheetHAlign hAlign = SheetHAlign::General;
    SheetVAlign vAlign = SheetVAlign::Bottom;
    bool wrap = false;
    bool border = false; // a thin frame on all four sides
    // Thin lines on single sides (SheetEdge bits), where border does not frame the whole cell.
    int edges = 0;
    // How a number or a date shows, in the workbook's own codes ("0.00", "#,##0.00",
    // "yyyy.mm.dd"); empty: the general form.
    QString numberFormat;
    friend bool operator==(const SheetStyle &, const SheetStyle &) = default;
};

// Rows and columns counted from 0, both ends included.
struct SheetRange {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    bool Contains(int row, int column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    friend bool operator==(const SheetRange &, const SheetRange &) = default;
};

class Sheet
{
public:
    static constexpr double DefaultColumnWidth = 8.43; // characters of the default font
    static constexpr double DefaultRowHeight = 15;     // points

    explicit Sheet(QString name = QStringLiteral("Sheet1"));

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }

    // The extent of the sheet: every written cell, style, merge and size lies inside.
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const { return m_columns; }
    // Grows (never shrinks) the extent, e.g. for rows that are only styled.
    void Extend(int rows, int columns);

    // A text, a number (any numeric variant), a date (QDate) or a moment (QDateTime); a
    // null variant clears the cell. Numbers and dates are written to a workbook as numbers
    // and dates.
    void SetValue(int row, int column, const QVariant &value);
    void SetText(int row, int column, const QString &text) { SetValue(row, column, text); }
    QVariant Value(int row, int column) const;
    // The value as the sheet shows it: numbers with the fixed decimals of their
    // format ("0.00"), else in their shortest form; dates as "yyyy.MM.dd", moments as
    // "yyyy.MM.dd HH:mm:ss".
    QString Text(int row, int column) const;

    const SheetStyle &Style(int row, int column) const;
    void SetStyle(const SheetRange &range, const SheetStyle &style);
    // Change one property of every cell of the range, keeping the others.
    void SetFont(const SheetRange &range, const SheetFont &font);
    void SetAlignment(const SheetRange &range, SheetHAlign hAlign, SheetVAlign vAlign);
    void SetWrap(const SheetRange &range, bool wrap);
    void SetBorder(const SheetRange &range, bool border);
    // Lines of a range: its outer frame, the lines between its cells, or both; none
    // clears every line of the range.
    enum class Lines { None, Outer, Inner, All };
    void SetLines(const SheetRange &range, Lines lines);
    void SetNumberFormat(const SheetRange &range, const QString &format);

    // The top left cell holds the value of a merged range. Throws std::invalid_argument
    // when the range overlaps one merged before.
    void Merge(const SheetRange &range);
    const QList<SheetRange> &Merges() const { return m_merges; }
    // The merged range that covers the cell, or nullptr.
    const SheetRange *MergeAt(int row, int column) const;

    void SetColumnWidth(int column, double characters);
    double ColumnWidth(int column) const;
    void SetRowHeight(int row, double points);
    double RowHeight(int row) const;

    // A new printed page starts after this row.
    void AddPageBreak(int afterRow);
    const QList<int> &PageBreaks() const { return m_breaks; }

    // The distinct styles, and the index of a cell's style among them.
    const QVector<SheetStyle> &Styles() const { return m_styles; }
    int StyleIndex(int row, int column) const;

private:
    struct Cell {
        QVariant value;
        int style = 0;
    };
    struct Row {
        QVector<Cell> cells;
        double height = 0; // 0: the default height
    };
    Cell &CellAt(int row, int column);
    int Intern(const SheetStyle &style);
    template <typename Change> void ChangeStyles(const SheetRange &range, Change change);

    QString m_name;
    QVector<Row> m_rows;
    int m_columns = 0;
    QVector<double> m_widths; // 0: the default width
    QVector<SheetStyle> m_styles;
    QList<SheetRange> m_merges;
    QList<int> m_breaks;
};

// Called now and then while a long job runs, with the rows done and the rows in all;
// false cancels the job.
using SheetProgress = std::function<bool(int done, int total)>;

// Writes the sheets as one .xlsx workbook, replacing a file of that name. Throws
// std::runtime_error when the file cannot be written; returns false, leaving no file,
// when progress cancels.
bool SaveSheetsAsXlsx(const QList<const Sheet *> &sheets, const QString &path, const SheetProgress &progress = {});
bool SaveSheetAsXlsx(const Sheet &sheet, const QString &path, const SheetProgress &progress = {});
