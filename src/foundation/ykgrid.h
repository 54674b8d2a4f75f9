#pragma once
// The data grid of every screen: a table view over a YkQuery with stacked titles
// ("A|B" puts B under a title A that neighbouring "A|…" columns share), footer
// rows with sums, counts and texts, sort marks set by clicking titles, pick
// lists and check boxes in cells, read-only and editable columns, row colours
// chosen by the screen, and multi-row selection.
#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>

#include "foundation/ykquery.h"

class QKeyEvent;
class YkGridModel;
class YkGridDelegate;
class YkGridHeader;
class YkGridFooterBar;

// Down is the first mark a click gives (ascending); Up orders descending.
enum class SortMarker { None, Down, Up };

struct YkGridFooter {
    enum Kind { None, Text, Sum, Count, Value };
    Kind kind = None;
    QString text;          // the text of a Text footer, or the value a screen sets for a Value footer
    QString fieldName;     // field summed; the column's own field when empty
    QString displayFormat; // the column's format when empty
    QColor color;
};

struct YkGridColumn {
    QString FieldName;
    QString Title;
    int Width = 80;
    bool Visible = true;
    bool ReadOnly = false;
    QString DisplayFormat;
    // Qt input mask of the cell editor; unless MaskSaveLiterals, its literal characters are not stored.
    QString EditMask;
    bool MaskSaveLiterals = false;
    // Captions offered in the cell; with KeyList the parallel codes are what the field stores.
    QStringList PickList;
    QStringList KeyList;
    // A check box cell: KeyList[0] is stored when ticked, KeyList[1] when cleared ("Y"/"N" by default).
    bool Checkboxes = false;
    Qt::Alignment Alignment; // by the field's kind when empty
    QColor TitleColor;
    QColor Color;
    QList<YkGridFooter> Footers; // one per footer row
    SortMarker Marker = SortMarker::None;
    int MarkOrder = 0; // position in the marking order, from 1; 0 when not marked
};

// What a cell is drawn with; the screen's OnGetCellParams may change it.
struct YkCellParams {
    QColor background;
    QColor foreground;
    QFont font;
};

class YkGrid : public QTableView
{
    Q_OBJECT
public:
    using QTableView::edit;
    explicit YkGrid(QWidget *parent = nullptr);
    ~YkGrid() override;

    void setDataSet(YkQuery *query);
    YkQuery *dataSet() const { return m_ds; }

    // Columns, in grid order (hidden ones included).
    int addColumn(const QString &fieldName, const QString &title, int width = 0);
    int columnCount() const { return int(m_columns.size()); }
    YkGridColumn &column(int i) { return m_columns[i]; }
    const YkGridColumn &column(int i) const { return m_columns.at(i); }
    // Apply property changes made through column().
    void columnsChanged();
    void moveColumn(int from, int to);
    void clearColumns();
    void setColumnVisible(int i, bool visible);
    bool isColumnVisible(int i) const { return m_columns.at(i).Visible; }
    void setColumnWidthPx(int i, int width);
    // Widens the shown columns that are too narrow for their title, their footers or the texts
    // of these rows (all rows when lastRow is -1); a column never becomes narrower than it is.
    // A count or sum footer reads every row: when only some rows changed it is measured once
    // the changes have settled (from the event loop), so that lines filled in one by one
    // measure it once, not once for each line.
    void fitColumnsToContent(int firstRow, int lastRow);
    // While held, fitting is put off: the rows asked for are fitted once, when the last hold
    // ends. A screen holds it while its rows are replaced and its edit mode changes, so that
    // neither the rows on their way out nor each step is measured.
    void holdFitting();
    void releaseFitting();
    int columnWidthPx(int i) const { return m_columns.at(i).Width; }
    int fieldIndexOf(int column) const;
    QList<int> visibleColumns() const;

    // The current cell: SelectedIndex is the current column (from 0, hidden columns counted).
    int SelectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int column);
    int currentRow() const;

    // Stacked titles.
    QStringList titleParts(int column) const;
    int titleLevels() const;

    // Footers.
    void setFooterRowCount(int n);
    int footerRowCount() const { return m_footerRows; }
    QString footerText(int footerRow, int column) const;
    void setFooterValue(int footerRow, int column, const QString &text);
    // The rows a Count footer counts; every row when unset. A statement that closes its
    // lines with a total row of its own leaves that row out of the count of lines.
    std::function<bool(int row)> CountsRow;

    // Sort marks by title clicks (several with Ctrl when multiSort).
    void setSortMarking(bool on, bool multiSort = true);
    void clickTitle(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void setSortMarker(int column, SortMarker marker);
    void clearSortMarks();
    // Marked columns in the order in which they were marked.
    QList<int> sortMarkedColumns() const;

    // Editing: the grid's own keys insert (Ins), delete (Ctrl+Del) and append (Down on the last row) lines.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    bool AllowInsert = true;
    bool AllowDelete = true;
    bool AllowAppend = true;

    // Multi-row selection: Ctrl+click adds or removes a row, Shift+click a range; a plain click
    // or a move clears the selection.
    void setMultiSelect(bool on);
    bool isMultiSelect() const { return m_multiSelect; }
    // Selected rows in row order.
    QList<int> selectedRowNumbers() const;
    void selectRowNumber(int row, bool selected = true);

    // What the grid shows (printing and export use these).
    QString cellText(int row, int column) const;
    YkCellParams cellParams(int row, int column) const;

    // Screen handlers. Key handlers return true when they consumed the key.
    std::function<void(YkGrid &, int row, int column, YkCellParams &)> OnGetCellParams;
    std::function<bool(QKeyEvent *)> OnKeyDown;
    std::function<bool(QKeyEvent *)> OnKeyPress;
    std::function<bool(QKeyEvent *)> OnKeyUp;

    // Used by the cell editors: gives an editor's keys to the screen handlers first.
    bool dispatchEditorKey(QKeyEvent *e);

    // Posts the text of an open cell editor into its field and closes the editor, as
    // Enter would; false when the text was refused (the user has been told, and the
    // editor stays open for it to be put right). True when no editor was open.
    bool commitOpenEditor();

Q_SIGNALS:
    void sortMarkingChanged();
    void titleClick(int column);
    void colExit(int column);
    void colEnter(int column);
    void cellClick(int row, int column);
    void cellDblClick(int row, int column);
    void columnMoved(int from, int to);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // A click on the current cell opens its editor once a double click can no longer come;
    // a key typed meanwhile opens it at once, with that key.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void timerEvent(QTimerEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    // cellText of a column whose dataset field is already known (field >= 0).
    QString cellTextOf(int row, int column, int field) const;
    friend class YkGridModel;
    friend class YkGridDelegate;
    friend class YkGridHeader;
    friend class YkGridFooterBar;
    void applyColumnGeometry();
    void datasetCurrentChanged(int row);
    void headerSectionResized(int logical, int oldSize, int newSize);
    void headerSectionMoved(int logical, int oldVisual, int newVisual);
    int footerHeight() const;
    int countedRows() const;
    int footerRowHeight() const;
    void placeFooter();
    bool grid_own_key(QKeyEvent *e);

    QPointer<YkQuery> m_ds;
    YkGridFooterBar *m_footer = nullptr;
    YkGridModel *m_model = nullptr;
    YkGridHeader *m_header = nullptr;
    QList<YkGridColumn> m_columns;
    int m_footerRows = 0;
    int m_selectedIndex = 0;
    bool m_readOnly = false;
    bool m_multiSelect = false;
    bool m_sortMarking = false;
    bool m_multiSort = true;
    int m_markCounter = 0;
    bool m_applying = false;
    int m_fitHolds = 0;
    int m_heldFirst = -1;        // the rows asked to be fitted while held: none when m_heldFirst < 0
    int m_heldLast = -1;         // ... up to the last row when -1
    bool m_footersToFit = false; // a fit of the count and sum footers is on its way
    void fitFootersLater();
    // Widens the shown columns that are too narrow for their footers.
    void fitFooters();
    // Widens the column to need pixels when it is narrower.
    void widenColumn(int c, int need);
    bool m_syncing = false;
    bool m_inGeometry = false;
    bool m_editRefused = false; // the last text posted from a cell editor was refused
    QPointer<QWidget> m_openEditor;
    QBasicTimer m_clickEdit; // the pause after a click on the current cell
    QPersistentModelIndex m_clickEditIndex;
};

// Posts the open cell editor of every grid on the screen; false when a typed value
// was refused. Saves and every step that leaves a screen call it first, so the value
// in the cell being edited is never lost.
bool CommitCellEditors(QWidget *screen);

// Holds a grid's fitting for a scope (see YkGrid::holdFitting).
class GridFitHold
{
public:
    explicit GridFitHold(YkGrid *grid) : m_grid(grid)
    {
        if (m_grid)
            m_grid->holdFitting();
    }
    ~GridFitHold()
    {
        if (m_grid)
            m_grid->releaseFitting();
    }
    GridFitHold(const GridFitHold &) = delete;
    GridFitHold &operator=(const GridFitHold &) = delete;

private:
    QPointer<YkGrid> m_grid;
};

// The class name the screens give their data grids.
using TDBGridEh = YkGrid;
