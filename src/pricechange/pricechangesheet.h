#pragma once
// The price change sheet (调价单) as the entry and audit screens write it: a head
// and one line per drug of the store; the database derives the pharmacies' lines
// and puts the prices into force on confirmation.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <optional>

class SqlSession;
struct WorkbookSheet;

struct PriceChangeLine {
    qint64 TJMXPC = 0; // 0 for a line not stored yet
    int YPNM00 = 0;
    QString YPMC00, YPGG00, TJDW00, BZ0000;
    double ZHL000 = 1, ZMKC00 = 0, KL0000 = 1, YPFDJ0 = 0, XPFDJ0 = 0, GJPJDJ = 0, YLSDJ0 = 0;
    std::optional<double> XLSDJ0, SJKC00;
    double ZFZGDJ = 0;
};

struct PriceChangeHead {
    QString YPTJPC;
    int YKBMBH = 0;
    int CZYBH0 = 0;
    QString BZ0000;
    QString ZTYFJG = QStringLiteral("N"); // "N" all, "T" store only, "Y" pharmacies only
    QString YYTJRQ, YYTJSJ;               // empty when not scheduled
    bool chosenLines = false;             // lines inserted chosen for confirmation ("T")
};

// The first line that may not be saved, with the column and the system's message.
struct PriceLineFault {
    int row = -1;
    QString field;
    QString text;
};

// The checks before a save, in the order the screen reports them: new retail price
// present, valid and under the ceiling, real stock present and valid, then the line
// limit (0: none) and a drug entered twice. Ceilings must be read first.
std::optional<PriceLineFault> CheckPriceLines(const QList<PriceChangeLine> &lines, int lineLimit);
// The government ceilings of the lines' drugs, as the catalogue holds them now.
void ReadCeilings(QList<PriceChangeLine> &lines, SqlSession &db);

// The scheduled moment's check: a time without a date, or a date before today.
std::optional<QString> CheckSchedule(bool dateTicked, bool timeTicked, const QDate &date, const QDate &today);

// Writes a new sheet (empty YPTJPC: draws the number) or an open one, with its
// lines, and lets the database derive the pharmacy lines; inside the caller's
// transaction. Returns the number. Throws DbError / StateConflictError.
QString SavePriceChange(PriceChangeHead &head, const QList<PriceChangeLine> &lines, SqlSession &db);
// The drugs a generated sheet is drawn from: codes of drug class, pharmacology class
// and dosage form, each empty for all.
struct PriceChangeScope {
    QString drugClass, pharmacology, dosageForm;
};
// Writes a new sheet of the store holding every drug of the scope that the store
// keeps, at its current prices (new = old), inside the caller's transaction; the
// pharmacies' lines follow at the sheet's first save. Returns the number.
QString GeneratePriceChange(int store, int employee, const PriceChangeScope &scope, bool wholesale, SqlSession &db);
// Deletes an open sheet of the store with all its lines.
void DeletePriceChange(const QString &number, int store, SqlSession &db);
// Deletes every line of the given drugs from the sheet, in every department.
void DeletePriceChangeDrugs(const QString &number, const QList<int> &drugs, SqlSession &db);
// Puts the sheet's prices into force (every open line), inside the caller's transaction.
void ConfirmPriceChange(const QString &number, int employee, int store, SqlSession &db);
// The scheduled audit: the chosen lines only, then closes the sheet once every line is confirmed.
void ConfirmChosenPriceLines(const QString &number, int employee, int store, SqlSession &db);
// The pharmacist's audit of an open sheet (audit true) or its withdrawal, by the employee;
// refused with "该调价单不存在！" when the sheet is not in the state the step expects.
void SetPriceChangeAudit(const QString &number, bool audit, int employee, SqlSession &db);

// The departments whose lines the scheduled audit ticks together: stores or pharmacies.
enum class PriceTickDepartments { Stores, Pharmacies };
// Drops the ticks ("T") left on the open sheets of the store by an audit not finished.
void ClearUnconfirmedPriceTicks(int store, SqlSession &db);
// Ticks ("T") the chosen drugs of the sheet and unticks ("N") the dropped ones, in every
// department of the kind; lines already confirmed keep their mark.
void WritePriceTicks(const QString &number, PriceTickDepartments departments, const QStringList &chosen,
                     const QStringList &dropped, SqlSession &db);
// Ticks or unticks every open line of the sheet in the departments of the kind.
void TickAllPriceLines(const QString &number, PriceTickDepartments departments, bool chosen, SqlSession &db);

// One row of a price import sheet, as read.
struct PriceImportRow {
    int sheetRow = 0; // 1-based row of the sheet
    QString code, name;
    std::optional<double> price; // empty: the cell holds no valid price, the old price stays
    int YPNM00 = 0;              // 0: the catalogue does not know the code, the row is left out
    QString notice;              // what the user is told about this row, empty when nothing
};

// Reads a price import sheet (编码、名称、规格、单位、新单价, the first row the headings)
// and finds each drug in the catalogue. Headings other than these five refuse the
// whole sheet; otherwise every row is kept in order with its notice: a code the
// catalogue does not know is left out, a price cell that holds no valid price (no
// number, or a negative one) keeps the drug's old prices.
struct PriceImportResult {
    QList<PriceImportRow> rows;
    QString fault; // empty when the sheet can be read
};
PriceImportResult ReadPriceImport(const WorkbookSheet &sheet, SqlSession &db);

// The price change screens' rounding to n decimals: x 10^n, plus the guard (0.0000449
// or 0.0000499), to the nearest integer with halves to the even one, / 10^n.
double PriceChangeRound(double value, int decimals, double guard);
