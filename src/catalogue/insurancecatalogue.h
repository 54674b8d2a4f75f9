#pragma once
// An insurance centre's item catalogue taken from its workbook: the field map says
// which sheet heading feeds which staging column, the sheet's rows become the
// centre's staging rows, the staging rows are compared with the centre's current
// catalogue, and the new or changed items are applied one by one by the database.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class SqlSession;
struct WorkbookSheet;

// The seventeen staging columns the map feeds, in their order.
const QStringList &InsuranceStagingColumns();

struct InsuranceFieldMapRow {
    QString column;  // the staging column
    QString heading; // the centre's heading for it
    QString keyword; // looked for in the sheet's headings
    bool hidden = false;
};
QList<InsuranceFieldMapRow> LoadInsuranceFieldMap(SqlSession &db);

// The heading chosen for each map row from the sheet's headings (the first 28 count).
QStringList ChooseInsuranceHeadings(const QList<InsuranceFieldMapRow> &map, const QStringList &sheetHeadings);

// The headings of a sheet's first row, as texts.
QStringList SheetHeadings(const WorkbookSheet &sheet);

// The staging rows of a sheet (seventeen texts each, the self-pay ratio empty until the database derives it), read by
// the chosen headings as the sheet gives them; or, for a sheet the staging rows cannot hold (no code column, a formula,
// a text longer than its column), the first fault, its row and column named, and no rows.
struct InsuranceSheetRead {
    QList<QVariantList> rows;
    QString fault;
};
InsuranceSheetRead ReadInsuranceSheet(const WorkbookSheet &sheet, const QStringList &chosenHeadings);

// The first staging row that keeps the applied items from the catalogue: an item
// without a code, or a code that more than one row holds (the catalogue would take
// either one). Rows are counted in the order of stagingCodes, the code column's
// texts in the grid's order.
struct InsuranceItemFault {
    int row = -1;
    QString message;
};
std::optional<InsuranceItemFault> CheckInsuranceItems(const QStringList &stagingCodes, const QStringList &applied);

// Replaces the centre's staging rows and derives their self-pay data. Inside the
// caller's transaction.
void LoadInsuranceStaging(const QList<QVariantList> &rows, const QString &centre, SqlSession &db);

// The comparison lists, each with the centre as its one parameter.
QString InsuranceNewItemsSql();
QString InsuranceChangedItemsSql();

// The update serial passed to every item of one apply.
qint64 InsuranceUpdateSerial(SqlSession &db);
// Applies one staging item (new, or changed); the user's and the database's
// messages, both empty on success. Inside the caller's transaction.
struct InsuranceApplyResult {
    QString userMessage;
    QString systemMessage;
};
InsuranceApplyResult ApplyInsuranceItem(const QString &item, bool add, const QString &centre, qint64 serial,
                                        SqlSession &db);
