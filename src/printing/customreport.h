#pragma once
// The integrated reports kept in the database (BB_* tables): the list a user may run,
// a report's definition and parameters, and its run. The report's own SQL is the
// administrator's configuration and runs as written; what the user types reaches it
// only as bound values in place of the report's ":NAME" parameters.
#include "platform/reportfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

// One BB_CSMX00 row.
struct TReportParam {
    QString name;        // CSMC00
    QString label;       // CSWBMC
    int controlKind = 0; // CSBJLX: 1, 2 edit; 3 date; 4 code combo box; 5 look-up
    int valueKind = 1;   // CSZLX0: 1 text, 2 number, 3 date and time
    int sequence = 0;    // XH0000
    QString controlName; // "param" + sequence; empty for a system parameter
    QString listSql;     // CSZSQL: a combo box's or look-up's SQL, or a system value's name
    QString systemFlag;  // SFXTCS: "0" typed, "1" a system value, "2" the pre-processing output
    QString required;    // SFBT00
    QString value;
    QString display;
};

struct ReportTreeRow {
    int type = 0;
    QString typeName;
    int id = 0;
    QString name;
};

struct CustomReportDefinition {
    int id = 0;
    QString name;
    int sqlKind = 0; // SQLLX0: 0 the SQL pieces; other a procedure's result
    QString preProcedure;
    QString procedureName;
    QByteArray layout;
    QList<TReportParam> params;
};

// A report's fault the user is told about in the system's words; nothing is printed.
class CustomReportError : public std::runtime_error
{
public:
    CustomReportError(QString caption, QString message, QString detail = QString())
        : std::runtime_error(message.toStdString()), Caption(std::move(caption)), Message(std::move(message)),
          Detail(std::move(detail))
    {}
    QString Caption, Message, Detail;
};

// The active reports the employee may run, ordered by type and place (employee 0 sees all).
QList<ReportTreeRow> LoadReportTree(int employeeId);
// Nothing when the report does not exist.
std::optional<CustomReportDefinition> LoadCustomReport(int reportId);
// The report's SQL pieces in order, each followed by two blanks.
QString CustomReportSql(int reportId);

// The session value a system parameter names (case and blanks ignored); '' for other names.
QString ReportUserValue(const QString &name);
// Fills the values of system parameters from the session.
void FillSystemValues(QList<TReportParam> &params);

// The report SQL with each ":NAME" of a parameter (outside quoted texts) replaced by a
// placeholder, and the values bound to them. A number parameter must hold a plain decimal
// (empty binds NULL, as the original's '' did); otherwise CustomReportError. Parameters
// filled by the pre-processing procedure take preOutput.
struct BoundReportSql {
    QString sql;
    QVariantList values;
};
BoundReportSql BindReportSql(const QString &sql, const QList<TReportParam> &params, const QVariant &preOutput = {});

// Runs the pre-processing procedure of the report with its BB_YCLPCS parameters and
// returns its last output; throws DbError or CustomReportError.
QVariant RunPreProcedure(int reportId, const QString &procedureName, const QList<TReportParam> &params);

// The report's rows: its SQL (kind 0) or the result of its procedure (other kinds),
// read with the cancel dialog when asked. Throws CustomReportError ("sql语句出错") or
// PrintCancelled.
ReportDataSet RunCustomReportData(const CustomReportDefinition &report, const QList<TReportParam> &params,
                                  bool withAbortDialog);
// The title data: one row with a column per parameter (its display text) and the user's
// columns, built here rather than in SQL so that typed texts never become statement text.
ReportDataSet CustomReportTitleData(const QList<TReportParam> &params);
