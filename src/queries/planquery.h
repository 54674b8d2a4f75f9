#pragma once
// The statements of the purchase-plan query: the store's plans of a period, the lines
// of one or several plans closed by their total row, every plan line of one drug, and
// the purchase orders in the column layout of the purchasing interface. Each gives its
// lines (the last one the ORDER BY clause) and fills its bound values in order.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The date a plan is counted on: entered (JHBZRQ), confirmed (CGQRRQ), audited (QRRQ00).
enum class PlanDateBasis { Entered, Confirmed, Audited };
QString PlanDateColumn(PlanDateBasis basis);

struct PlanPeriod {
    QString start; // "YYYYMMDD"
    QString end;
    PlanDateBasis basis = PlanDateBasis::Entered;
    bool master = false; // master plans ("大计划", states "4" and "5"), else ordinary ones
};

// The plans of the store in the period, newest number first.
QStringList PlansStatement(int store, const PlanPeriod &period, QVariantList &params);

// The first and last day ("YYYYMMDD") of the month before the month of a date "YYYYMMDD";
// empty texts for a text that is no date.
QPair<QString, QString> PreviousMonth(const QString &ymd);

struct PlanLinesRequest {
    QStringList plans; // plan numbers, one or several
    int store = 0;
    bool totalStock = false; // the lines join the total stock view (YK_CGJJHSFXSQYKC "Y")
    bool withUsage = false;  // the pharmacies' usage of usageStart..usageEnd
    QString usageStart;      // "YYYYMMDD"
    QString usageEnd;
    bool withFormOrder = false; // lines join the dosage forms (their sort number); lines without one are left out
    bool byLineOrder = false;   // the lines in the plan's own order (YK_CGJHDDYPLSX "0")
};
// The plans' lines, then one total row "合 计" (规格 the number of lines) that sorts last.
QStringList PlanLinesStatement(const PlanLinesRequest &request, QVariantList &params);
// The supplier key of the total row.
inline constexpr int PlanTotalRowSupplier = 999999999;

// Every plan line of one drug in the store's plans of the period (drug: its number,
// a null value when no drug was found).
QStringList DrugPlanLinesStatement(int store, const PlanPeriod &period, const QVariant &drug, QVariantList &params);

// The purchase orders' lines of the store, in the purchasing interface's order.
QStringList InterfaceStatement(const QStringList &orders, int store, bool byLineOrder, QVariantList &params);

// The purchasing interface's export layout: the fields in order with their headings.
struct InterfaceColumn {
    const char *field;
    const char *heading;
};
inline constexpr InterfaceColumn InterfaceColumns[] = {
    {"CGDBH0", "cgdbh"}, {"YPNM00", "ypbm"},   {"YPMC00", "ypmc"},   {"JXMC00", "jxmc"},   {"YPGG00", "ggmc"},
    {"KCDW00", "bzdw"},  {"JLDW00", "zxsydw"}, {"ZHL000", "zhb"},    {"SCCJBH", "scqybm"}, {"SCCJMC", "scqymc"},
    {"YKBMBH", "ykbm"},  {"YKBMMC", "ykmc"},   {"ZBJ000", "zbj"},    {"GJJ000", "gjj"},    {"LSJ000", "lsj"},
    {"JHSL00", "gmsl"},  {"GHDWNM", "psqybm"}, {"GHDWMC", "psqymc"},
};
