#pragma once
// The list a look-up edit opens under itself while the user types: an input box
// that takes over the typing, the matching rows, and the switches for the input
// field and the match direction.
#include "foundation/lookupsql.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableView;
class QToolButton;
class TInputEditBDE;

// Where the pop-up goes: under the edit, or above it when it would leave the
// bottom of the screen; shifted left to end at the screen's right edge.
QPoint PopupPosition(QPoint editBottomLeft, int editHeight, QSize popupSize, QSize screenSize);

// Process-wide: the first column of every list is bold (system parameter XT_SRFSLXSCT).
inline bool BoldFirstLookupColumn = false;

// The rows of one look-up, with the columns the edit's FieldList describes.
class TLookupRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Columns: the result names and titles, then the memo and colour columns when queried.
    void setColumns(const QStringList &names, const QStringList &titles, int colorColumn, bool boldFirst);
    void setRows(const QList<QVariantList> &rows);
    void clearRows() { setRows({}); }
    const QList<QVariantList> &rows() const { return m_rows; }
    const QStringList &names() const { return m_names; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The list holds the rows of a new query.
    void rowsReplaced();

private:
    QStringList m_names;
    QStringList m_titles;
    QList<QVariantList> m_rows;
    int m_colorColumn = -1;
    bool m_boldFirst = false;
};

class TfrmdisplayinputBDE : public QWidget
{
    Q_OBJECT
public:
    // Posted by the edit after it set Tag to 1: open (or close) the list.
    static constexpr QEvent::Type LookupPopupMessage = QEvent::Type(QEvent::User + 100);

    explicit TfrmdisplayinputBDE(TInputEditBDE *edit);

    // 1 while the list is opening or open, 0 when it is to close.
    int Tag = 0;
    // Asked to open and not yet shown. Keys typed meanwhile (faster than the list opens)
    // wait here and are typed into its search once it shows.
    bool OpenPending = false;
    void HoldKey(const QKeyEvent &e);
    QString OrderField;
    QString OrderField1;

    QLineEdit *EditInput;
    QLabel *StTxtResult;
    QToolButton *TlBtnInputField;
    QToolButton *TlBtnPPFX;
    QMenu *PopupInputField;
    QMenu *PopupPPFX;
    QAction *menubm;
    QAction *menumc;
    QAction *menupym;
    QAction *menuwbm;
    QAction *MenuAll;
    QAction *menuxhpp;
    QAction *menuqhpp;
    QAction *MenuWqpp;
    QAction *ActionPPFX;
    QAction *ActionInputField;
    QTableView *DbGridEhInputHint;
    QPlainTextEdit *DBMemo1;
    TLookupRowsModel *Rows;

    TInputEditBDE *edit() const { return m_edit; }
    // The typed text handed over by the edit; runs no query.
    void SetInputText(const QString &text);
    void SetPopupDatabase(const QString &name) { m_connectionName = name; }
    // The match pattern of the last query.
    const QString &pattern() const { return m_pattern; }
    int recordedRow() const { return m_recordedRow; }

    void ShowOrClosePopup();
    void RefreshPopup();
    LookupStatement BuildPopupSql();
    void BuildPopupColumns();
    void SyncPopupSwitches();
    void ChoosePopupRow();
    // Whether the list was last closed by Enter while it showed no row (Esc clears it).
    bool ClosedOnEmptyList() const { return m_closedOnEmptyList; }
    void CancelPopup();

    // The switches: the next input field or match direction, or a given one.
    void TlBtnInputFieldClick();
    void TlBtnPPFXClick();
    void SetInputField(TSRMValue field);
    void SetMatchDirection(TPPFXValue direction);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    std::vector<std::unique_ptr<QKeyEvent>> m_heldKeys;
    bool m_closedOnEmptyList = false;
    void EditInputChange(const QString &text);
    void handleKeyUp(QKeyEvent *e);
    void currentRowChanged();
    void fitColumns();
    void widenColumnsToRows();
    void applyShowAllFields();

    TInputEditBDE *m_edit;
    QString m_connectionName;
    QString m_pattern;
    int m_recordedRow = 0;
    QActionGroup *m_fieldGroup;
    QActionGroup *m_ppfxGroup;
};
