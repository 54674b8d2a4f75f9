#pragma once
// What a look-up edit queries and how its SELECT is built from the typed text.
// Widget-free, so that the statements can be checked without a screen.
#include "foundation/lookuptypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <span>

// What is queried and shown. FieldList holds four lines per column, in display
// order: column name (a table qualifier before "." allowed), title, width in
// pixels, "是" when the column is visible.
class TQueryOption
{
public:
    int RecordNumber = 30;
    QString TableName;
    int FieldNumber = 0;
    QStringList FieldList;
    QString MemoFieldName;
    QString ColorFieldName;
    // Extra condition added with AND; "?" in it takes FilterParams in order, so that
    // values a screen got from its user never become SQL text.
    QString FilterStr;
    QVariantList FilterParams;
    bool DisplayMemo = false;
    bool ShowAllFields = false;
    QString InputFieldBM;
    QString InputFieldMC;
    QString InputFieldPYM;
    QString InputFieldWBM;

    // One column group of FieldList (0-based); missing lines read as empty.
    QString FieldName(int group) const;
    QString FieldCaption(int group) const;
    int FieldWidth(int group) const;
    bool FieldVisible(int group) const;
    // The name the result column goes by: the part after the first ".".
    QString ResultFieldName(int group) const;
    // The search column of an input field.
    QString SearchField(TSRMValue field) const;
    // The select list: the FieldList columns, then the memo column, then the colour column.
    QStringList SelectColumns() const;
    bool HasMemoColumn() const { return DisplayMemo && !MemoFieldName.isEmpty(); }
    bool HasColorColumn() const { return !ColorFieldName.isEmpty(); }
};

// Appends one column to a FieldList: name, title, width, "是"/"否" for shown.
void AddLookupColumn(QStringList &list, const char *name, const QString &title, int width, bool shown);
// A look-up column as a row of a constant table; the title in UTF-8.
struct LookupColumnDef {
    const char *name;
    const char *title;
    int width;
    bool shown = true;
};
// The FieldList of a table of columns.
QStringList LookupColumns(std::span<const LookupColumnDef> columns);
// A look-up over a table or view with its columns, searched by code and name and by
// the pinyin and wubi initials (PYSM00, WBSM00).
TQueryOption LookupOption(const QString &table, const QStringList &fields, const QString &bm, const QString &mc);

// The staff (BM_YGBM00) by name and badge number, with their number and department hidden.
TQueryOption EmployeeLookupOption();

// The switches of the edit that shape its statement.
struct LookupSettings {
    TSRMValue InputFieldIndex = svBM;
    TPPFXValue PPFX = pvXHPP;
    TDBTValue DataBaseType = dvOracle;
    QString OrderField;
    QString OrderField1;
};

// Exact: the look-up run on Enter or on leaving the edit. Popup: the list's query,
// which also sorts "contains" matches by where the text occurs.
enum class LookupKind { Exact, Popup };

struct LookupStatement {
    QString sql;         // with "?" placeholders
    QVariantList params; // in placeholder order
    QString pattern;     // the LIKE pattern bound to every search column
};

// The typed text with the LIKE wildcards and the escape character taken literally.
QString EscapeLikeText(const QString &text);
// "%" before and after each character of an escaped text: ab gives %a%b%.
QString WholeMatchPattern(const QString &escapedText);

// The SELECT of a look-up for the typed text. The text reaches SQL only as
// bound values; matching ignores case (initials are stored in upper case
// and typed in lower case). A row limit applies unless the dialect is dvOther.
LookupStatement BuildLookupStatement(const TQueryOption &option, const LookupSettings &settings, const QString &text,
                                     LookupKind kind);

// A look-up's result: column names and rows in select-list order.
struct LookupRows {
    QStringList columns;
    QList<QVariantList> rows;
};

// Runs a look-up statement on a named connection (statement runner rules). Throws DbError.
LookupRows RunLookupStatement(const QString &connectionName, const LookupStatement &statement);

// A value as the look-up hands it on: empty for NULL, numbers without exponent or padding.
QString LookupValueText(const QVariant &value);
