#pragma once
// The common screen of the one-table code dictionaries: one editable grid over
// the table, browse / add / edit modes, the required-column and duplicate-code
// checks, and one transaction that writes every row added, changed or deleted.
// Each dictionary is a member that says its table, columns, keys and what it lacks.
#include "catalogue/dictionaryrows.h"
#include "foundation/basescreens.h"

#include <QList>
#include <QString>
#include <QStringList>

class QToolButton;
class TExpandComboBox;
class YkGrid;
class YkQuery;

struct DictionaryColumn {
    QString field;
    QString title;
    int width = 80;
    bool visible = true;
    bool readOnly = false;
    bool checkbox = false; // "1" ticked, "0" cleared
};

struct DictionaryMember {
    QString formName;   // object name of the form
    QString caption;    // window title
    QString printTitle; // after the hospital's name; empty: no print
    QString table;
    QStringList sql; // the list statement; "?" takes the store or the category
    bool byStore = false;
    bool byCategory = false;
    QList<DictionaryColumn> columns;
    QStringList keys;      // the key columns an update or delete looks for
    QString codeField;     // the code proposed by Add
    QString seedCode;      // the first code of an empty list
    QString nameField;     // the name whose initials the database draws
    QStringList required;  // in grid order
    QString blankField;    // an appended row empty here is dropped by Save
    QString keyExpression; // SQL of the key of a new row (internal numbers)
    QStringList written;   // the columns written; empty: every column read
    DictionaryUse usedBy;  // where drugs point at the rows, for a delete or a re-code
    bool newVoidFlag = false;
    bool reduced = false; // always editable; Save, Refresh and Exit only
    bool insertable = true;
    bool showDelete = true;
    bool showHelp = false;
    bool showLocate = true;
    bool showOptions = true;
    bool showPrint = true;
    bool supplierExport = false;
    bool editAllOnAdd = false;
    bool keepsLayout = false; // the user's grid layout is applied on show and stored by Options
    QString deleteError = QStringLiteral("删除出错.*");
};

class TfrmCodeDictionary : public TfrmOperateModel
{
    Q_OBJECT
public:
    TfrmCodeDictionary(DictionaryMember member, QWidget *parent = nullptr);

    // Handlers, callable without a mouse.
    void FormShow();
    void TBtnAddClick();
    void TBtnDeleteClick();
    void TBtnEditClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnLocateClick();
    void TBtnRefreshClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnExportClick();
    void TBtnExitClick();
    void ECmb_YPLBChange();
    // Enter in the grid: the next editable column; on the last one of a new row, save it
    // and append the next.
    void GridEnter();
    void FormCloseQuery(bool &canClose) override;

    void SetMode(int mode);
    // The required-column and duplicate-code checks over the shown rows.
    bool CheckRows();
    const DictionaryMember &Member() const { return m_member; }

    QToolButton *TBtnAdd;
    QToolButton *TBtnDelete;
    QToolButton *TBtnEdit;
    QToolButton *TBtnSave;
    QToolButton *TBtnCancel;
    QToolButton *TBtnLocate;
    QToolButton *TBtnRefresh;
    QToolButton *TBtnOption;
    QToolButton *TBtnPrint;
    QToolButton *TBtnExport = nullptr;
    QToolButton *TBtnExit;
    QToolButton *TBtnHelp;
    TExpandComboBox *ECmb_YPLB = nullptr;
    YkQuery *Query1;
    YkGrid *DBGridEh1;

protected:
    void FirstShown() override;

private:
    void openList();
    void appendRow(const QString &code);
    // Writes the cached rows in one transaction; false (after the message) when it failed.
    bool applyUpdates();
    GeneratedKeys writeRows();
    // After a write the rows' keys are what the next update looks for.
    void rememberKeys();
    void nameChanged(int row);
    void initialsTyped(int row, const QString &field);
    void setTyped(int row, const QString &field, bool typed);
    QString labelOf(const QString &field) const;
    QString currentCategory() const;

    DictionaryMember m_member;
    bool m_inNameChange = false;
    int m_bookmark = -1;
};
