#pragma once
// The writes of purchase plans, shared by the plan screen and its review screens.
// Widget-free: every routine runs on the main connection inside its caller's open
// transaction and leaves committing or undoing it to the caller.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class SqlSession;
class YkQuery;

inline const QString PlanNumberKey = QStringLiteral("YKYPCGJHDH");
inline const QString PlanMissing = QStringLiteral("该计划单不存在！");

// The drugs (their numbers) the plan review marked when it handed a plan over to the
// plan screen, which shows them marked and opens the plan on the first; a new plan
// clears them.
void SetMarkedPlanDrugs(const QStringList &drugs);
const QStringList &MarkedPlanDrugs();

// The columns a plan line is written with, as the lines query holds them.
const QStringList &PlanLineColumns();

// A new plan's head: store, maker and the plan's supplier (0 when none).
struct PlanHead {
    int store = 0;
    int employee = 0;
    int supplier = 0;
};

// Writes the lines as new entered plans of at most cut lines each, in their order;
// returns the plan numbers drawn.
QStringList InsertPlans(const PlanHead &head, const QList<QVariantMap> &lines, int cut);

// Writes the edits of an entered plan's lines query (new, changed and removed lines)
// and the head's supplier and change record. A plan no longer entered throws
// StateConflictError with "该计划单不存在！".
void UpdatePlan(const QString &number, int supplier, int employee, YkQuery &lines);

// Deletes an entered plan, lines and head; a plan no longer entered throws.
void DeletePlan(const QString &number);

// Master plans ("3" in preparation, "4" valid, "5" superseded): every line written
// keeps its remaining quantity JHSYSL equal to its planned quantity.
QString InsertMasterPlan(const PlanHead &head, const QList<QVariantMap> &lines);
void UpdateMasterPlan(const QString &number, int supplier, YkQuery &lines);
void DeleteMasterPlan(const QString &number);
// Makes a plan in preparation the store's valid master plan; the store's valid one
// before it is superseded. A plan no longer in preparation throws.
void ConfirmMasterPlan(const QString &number, int store, int employee);

// What the generation is asked for.
struct PlanGeneration {
    int store = 0;
    int employee = 0;
    QString drugClass, pharmacology, dosageForm; // empty: all
    bool splitBySupplier = false;
    QString referenceMonth = QStringLiteral("999999"); // "YYYYMM", or "999999" for the stock limits
    bool allDrugs = false;
    QString supplier; // site "20"
    int cycle = 0;    // site "20": 4, 2 or 1
};
// Runs the generation: the first plan written ("0" when nothing needs buying) and, with
// the split, every plan written separated by ",".
struct GeneratedPlans {
    QString first;
    QString list;
};
GeneratedPlans GeneratePlans(const PlanGeneration &g);

// Cuts every plan of the list that has more than size lines into plans of size lines
// (in the order of its lines), each a new entered plan of the head's store and maker,
// with the supplier of the plan cut when copySupplier; the plan cut goes. Returns the
// plans that result, in order.
QStringList CutPlans(const QStringList &plans, int size, bool copySupplier, const PlanHead &head);

// Splits an entered plan by the suppliers of its lines: the plan kept and the list of
// the resulting plans separated by ",".
GeneratedPlans SplitPlanBySupplier(const QString &number);

// One confirmation ("N" to "M") or audit (to "Y") of a plan.
struct PlanReview {
    QString number;
    int employee = 0;
    QString from;            // "N" or "M"
    QString to;              // "M" or "Y"
    bool orders = false;     // purchase orders are made (YK_SFQYHHCGGN "Y", not site "13")
    bool totalStock = false; // the stock of store and pharmacies (YK_CGJJHSFXSQYKC "Y")
};
struct PlanReviewResult {
    qint64 order = 0; // 0 when no order was made
    int lines = 0;    // lines left on the plan
};
// Locks the plan, checks it is still in the expected state (another workstation's step
// throws StateConflictError) and makes the step; throws DbError with the system's words.
PlanReviewResult ReviewPlan(const PlanReview &r);
PlanReviewResult ReviewPlan(const PlanReview &r, SqlSession &db);
