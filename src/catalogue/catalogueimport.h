#pragma once
// A drug catalogue taken from a workbook: the sheet's rows become texts of the
// store's import buffer, the buffer's rows are checked as a whole, and the rows
// whose codes no drug in use holds become drugs in one statement. Rows of codes
// already in use stay in the buffer for the copy buttons.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SqlSession;
class YkQuery;
struct WorkbookSheet;

// The 29 text columns of the buffer in sheet order (sheet column A to AC).
const QStringList &CatalogueBufferColumns();
// The grid title of a buffer column ("药品编码"); the column name for those not shown.
QString CatalogueColumnTitle(const QString &column);

// One buffer row: a text per buffer column, in the order above.
using CatalogueRow = QStringList;

// The sheet's rows, or the first fault (its row and column named) and no rows.
struct CatalogueSheetRead {
    QList<CatalogueRow> rows;
    QString fault;
};
CatalogueSheetRead ReadCatalogueSheet(const WorkbookSheet &sheet);

// The first row that the save must refuse: its index in the list, the buffer column
// the cursor goes to and the warning.
struct CatalogueRowFault {
    int row = -1;
    QString column;
    QString message;
};
std::optional<CatalogueRowFault> CheckCatalogueRows(const QList<CatalogueRow> &rows);

// Empties the whole buffer and fills it with the rows of the store. Inside the
// caller's transaction.
void ReplaceCatalogueBuffer(const QList<CatalogueRow> &rows, int store, SqlSession &db);

// Rows written so far and in all, after each part of a save.
using CatalogueSaveProgress = std::function<void(int done, int total)>;
// The rows one statement of the save writes.
constexpr int CatalogueSavePart = 500;

// Adds the checked rows whose codes no drug in use holds to the catalogue of the
// store, in the rows' order, and takes their codes out of the buffer; the number
// of drugs added. Inside the caller's transaction.
int SaveCatalogueRows(const QList<CatalogueRow> &rows, int store, SqlSession &db, bool storeRows = false,
                      const CatalogueSaveProgress &progress = {});

// The buffer rows as edited in its grid: removed rows deleted, new rows added to the
// store's buffer, changed rows rewritten by their import number. Whether rows were
// added (they get their numbers once read again). Inside the caller's transaction.
bool SaveCatalogueBufferEdits(const YkQuery &buffer, int store, SqlSession &db);

// The copy buttons: a column of the buffer rows of the store onto the drugs with
// their codes. Inside the caller's transaction.
enum class CatalogueCopy { TenderPeriod, Pharmacology, DosageForm, Name };
void CopyBufferColumn(CatalogueCopy what, int store, SqlSession &db);
