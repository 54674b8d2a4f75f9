/*
 * Lists, loads and runs the reports configured in the database. A run starts from a definition
 * made by LoadCustomReport and a copy of its parameters whose values the caller has filled in,
 * with FillSystemValues supplying those that come from the session. RunCustomReportData then
 * either joins the SQL pieces, runs the optional preparation procedure and binds the values, or
 * selects from a named routine on the separate report connection. CustomReportTitleData turns the
 * same parameters into the one-row data set of display texts that goes with the main data.
 */
#include "printing/customreport.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/syslogin.h"
#include "printing/reportprint.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool IsIdentifierChar(QChar c)
{
    // Letters of any script count, so a parameter named in Chinese characters is read to its end
    // as one name.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// A procedure's name from the report tables becomes part of a statement: only a plain
// (optionally schema-qualified) name is accepted.
QString CheckedRoutineName(const QString &name)
{
    // A routine name cannot be bound as a value, so it is matched from start to end: "bb.sp_list"
    // passes, while "a.b.c", "f(1)" and an empty name are refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    const QString trimmed = name.trimmed();
    if (!plain.match(trimmed).hasMatch())
        throw CustomReportError(QStringLiteral("sql语句出错"), QStringLiteral("过程名无效：%1").arg(trimmed));
    return trimmed;
}

// A typed value as the parameter's kind binds it.
QVariant TypedValue(const TReportParam &p, const QString &text)
{
    // Kinds other than 2, dates included, are bound as the text stands, even when it is empty.
    if (p.valueKind != 2)
        return text;
    if (text.trimmed().isEmpty())
        return QVariant(); // the original's '' is NULL to the database
    double d = 0;
    if (!ParseDecimal(text.trimmed(), d))
        throw CustomReportError(QString(), QStringLiteral("请输入正确的值!"),
                                (p.label.isEmpty() ? p.name : p.label.trimmed()) + QStringLiteral("：") + text);
    // The parsed double serves only as a check. Binding the text keeps the digits as typed,
    // without the rounding of a binary number.
    return text.trimmed();
}

} // namespace

QList<ReportTreeRow> LoadReportTree(int employeeId)
{
    // A report is permitted through a module whose code is "0@" and the report's number, so report
    // 12 belongs to module "0@12". The employee number is bound twice: 0 makes the first half of
    // the OR true and skips the group rights, any other number must find the module among the
    // rights of the employee's groups.
    QSqlQuery q =
        His().exec(QStringLiteral("SELECT B.MBLX00, C.MBMC00, B.BBID00, B.BBNAME"
                                  " FROM XT_XTMK00 A, BB_FR3BB0 B, BB_MBLX00 C"
                                  " WHERE A.XTDM00='0' AND trim(A.MKDM00)='0@'||trim(B.BBID00::text) AND B.ZT0000='0'"
                                  " AND B.MBLX00=C.MBLX00"
                                  " AND (?::integer = 0 OR (A.BZ0000<>'0' AND A.MKDM00 IN"
                                  "  (SELECT Z.MKDM00 FROM XT_ZBQX00 Z WHERE Z.XTDM00='0' AND Z.ZBDM00 IN"
                                  "   (SELECT G.ZBDM00 FROM VW_XT_YHZB00 G WHERE G.YGBH00=?::integer))))"
                                  " ORDER BY C.MBBH00, B.BBBH00"),
                   {employeeId, employeeId});
    QList<ReportTreeRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString()});
    return rows;
}

std::optional<CustomReportDefinition> LoadCustomReport(int reportId)
{
    QSqlQuery head = His().exec(
        QStringLiteral("SELECT BBID00, BBNAME, SQLLX0, YCLPRO, BBDATA FROM BB_FR3BB0 WHERE BBID00=?"), {reportId});
    if (!head.next())
        return std::nullopt;
    CustomReportDefinition r;
    r.id = head.value(0).toInt();
    r.name = head.value(1).toString();
    r.sqlKind = head.value(2).toInt();
    r.preProcedure = head.value(3).toString().trimmed();
    r.layout = head.value(4).toByteArray();
    // This order is kept in params and matters twice: it is the argument order of a procedure
    // report, and the order in which the form stacks its controls.
    QSqlQuery q = His().exec(QStringLiteral("SELECT CSMC00, CSWBMC, CSBJLX, CSZLX0, XH0000, CSZSQL, SFXTCS, SFBT00,"
                                            " NAME00 FROM BB_CSMX00 WHERE BBID00=? ORDER BY WBXH00, XH0000"),
                             {reportId});
    while (q.next()) {
        TReportParam p;
        p.name = q.value(0).toString().trimmed();
        p.label = q.value(1).toString();
        p.controlKind = q.value(2).toInt();
        p.valueKind = q.value(3).toInt();
        p.sequence = q.value(4).toInt();
        p.systemFlag = q.value(6).toString().trimmed();
        p.required = q.value(7).toString().trimmed();
        if (p.systemFlag == QLatin1String("0")) {
            // Only a typed parameter gets a control name. The form's required check relies on that
            // and passes over parameters whose name is empty.
            p.controlName = QStringLiteral("param%1").arg(p.sequence);
            p.listSql = q.value(5).toString();
            // The last typed parameter's procedure name is the one a procedure report runs.
            if (r.sqlKind == 1 && !q.value(8).toString().trimmed().isEmpty())
                r.procedureName = q.value(8).toString().trimmed();
        } else {
            p.listSql = q.value(5).toString();
        }
        r.params.append(p);
    }
    return r;
}

QString CustomReportSql(int reportId)
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT SQL000 FROM BB_SQL000 WHERE BBID00=? ORDER BY XH0000"), {reportId});
    QString sql;
    // The blanks keep the last word of one piece from running into the first word of the next.
    while (q.next())
        sql += q.value(0).toString() + QStringLiteral("  ");
    return sql;
}

QString ReportUserValue(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("username"))
        return SessionEmployeeName;
    if (key == QLatin1String("usercode"))
        return SessionBadgeNo;
    if (key == QLatin1String("userid"))
        return QString::number(SessionEmployeeId);
    if (key == QLatin1String("yymc0000"))
        return HospitalFullName;
    if (key == QLatin1String("userdep"))
        return SessionDeptName;
    if (key == QLatin1String("userdepid"))
        return QString::number(SessionDeptId);
    return QString();
}

void FillSystemValues(QList<TReportParam> &params)
{
    for (TReportParam &p : params)
        if (p.systemFlag == QLatin1String("1")) {
            // For a system value listSql holds the name of a session value, not a statement.
            // Parameters with flag "2" are left as they are, since their value is known only once
            // the preparation procedure has run.
            p.value = ReportUserValue(p.listSql);
            p.display = p.value;
        }
}

BoundReportSql BindReportSql(const QString &sql, const QList<TReportParam> &params, const QVariant &preOutput)
{
    // The text is copied from left to right, and each replaced name adds one value, so
    // placeholders and values stay in step. "A=:KS AND B=':KS' AND C::text=:KS" becomes "A=? AND
    // B=':KS' AND C::text=?" with the value of KS bound twice.
    BoundReportSql out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Quoted texts and names are the administrator's and are left alone.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote without its partner takes the rest of the SQL with it. A doubled quote
            // inside a text, as in 'it''s', is simply read as two quoted texts in a row.
            qsizetype j = sql.indexOf(c, i + 1);
            j = j < 0 ? n : j + 1;
            out.sql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        // "::type" casts are not parameters.
        if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            out.sql += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && IsIdentifierChar(sql.at(i + 1))) {
            qsizetype j = i + 1;
            // The whole name is read before it is looked up, so ":KS001" is never taken for
            // parameter KS followed by "001".
            while (j < n && IsIdentifierChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            const TReportParam *param = nullptr;
            // Names must agree in case here, and of several parameters with the same name the last
            // one is bound.
            for (const TReportParam &p : params)
                if (p.name == name)
                    param = &p;
            if (param) {
                out.sql += QLatin1Char('?');
                // The procedure's output goes through the same kind check as a typed value. A null
                // output, as when there was no preparation or it failed, binds NULL.
                if (param->systemFlag == QLatin1String("2"))
                    out.values << (preOutput.isNull() ? QVariant() : TypedValue(*param, preOutput.toString()));
                else
                    out.values << TypedValue(*param, param->value);
                i = j;
                continue;
            }
        }
        // A colon whose name is no parameter ends up here as well. It is copied alone and the name
        // follows character by character, so the text reaches the database unchanged.
        out.sql += c;
        ++i;
    }
    return out;
}

QVariant RunPreProcedure(int reportId, const QString &procedureName, const QList<TReportParam> &params)
{
    const QString name = CheckedRoutineName(procedureName);
    QSqlQuery q = His().exec(
        QStringLiteral("SELECT CSMC00, OUTBZ0, CSLX00, CSZ000 FROM BB_YCLPCS WHERE BBID00=? ORDER BY XH0000"),
        {reportId});
    QStringList args;
    QVariantList values;
    int lastOutput = -1;
    int position = 0;
    while (q.next()) {
        // Whatever is not marked "IN" is treated as an output.
        const bool input = q.value(1).toString().trimmed().toUpper() == QLatin1String("IN");
        const bool number = q.value(2).toString().trimmed().toUpper() == QLatin1String("NUMBER");
        const QString fixed = q.value(3).toString();
        QString text = fixed;
        // The stored value is either a constant or, as a whole, one ":NAME" whose case is ignored.
        // A text that merely contains a colon, such as "08:00", matches no parameter and is passed
        // as it stands.
        if (fixed.contains(QLatin1Char(':')))
            for (const TReportParam &p : params)
                if (QStringLiteral(":") + p.name.toUpper() == fixed.trimmed().toUpper())
                    text = p.value;
        if (!input)
            lastOutput = position;
        // Output parameters of a PostgreSQL procedure are passed as NULL and come back as its row.
        args << (number ? QStringLiteral("?::numeric") : QStringLiteral("?::text"));
        if (!input)
            values << QVariant();
        else if (number && !text.trimmed().isEmpty()) {
            double d = 0;
            if (!ParseDecimal(text.trimmed(), d))
                throw CustomReportError(QString(), QStringLiteral("请输入正确的值!"), text);
            values << text.trimmed();
        } else
            values << (text.isEmpty() ? QVariant() : QVariant(text));
        ++position;
    }
    QSqlQuery call = His().exec(
        QStringLiteral("CALL ") + name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'), values);
    // Without an output parameter, or without a row from the call, the result is a null variant,
    // which BindReportSql binds as NULL.
    if (lastOutput < 0 || !call.next())
        return {};
    // The row holds the output parameters only, in their order: the last one is read back.
    return call.value(call.record().count() - 1);
}

ReportDataSet RunCustomReportData(const CustomReportDefinition &report, const QList<TReportParam> &params,
                                  bool withAbortDialog)
{
    QString sql;
    QVariantList values;
    if (report.sqlKind != 0) {
        // A procedure report reads the result of the named routine, its arguments in list order.
        QStringList args;
        // The arguments are bound by position and not by name, so the order of params must be that
        // of the routine's own parameters.
        for (const TReportParam &p : params) {
            args << QStringLiteral("?");
            values << TypedValue(p, p.value);
        }
        sql = QStringLiteral("SELECT * FROM ") + CheckedRoutineName(report.procedureName) + QLatin1Char('(') +
              args.join(QLatin1Char(',')) + QLatin1Char(')');
    } else {
        QVariant preOutput;
        if (!report.preProcedure.isEmpty()) {
            // The report still runs when its preparation fails, as it always did.
            try {
                // Only a DbError is reported and passed over, leaving preOutput null. A
                // CustomReportError, such as a bad procedure name or number, ends the run.
                preOutput = RunPreProcedure(report.id, report.preProcedure, params);
            } catch (const DbError &e) {
                ShowErrorDetail(QStringLiteral("预处理过程执行失败"), QString(), e.report());
            }
        }
        const BoundReportSql bound = BindReportSql(CustomReportSql(report.id), params, preOutput);
        sql = bound.sql;
        values = bound.values;
    }
    if (report.sqlKind != 0 && !OpenReportConnection())
        throw CustomReportError(QString(), QStringLiteral("ADO连接不成功"));
    SqlSession reportSession(ReportConnectionName);
    // Only procedure reports use the separate connection. SQL reports run on the main session,
    // which is neither committed nor rolled back below.
    SqlSession &session = report.sqlKind != 0 ? reportSession : His();
    try {
        QSqlQuery q = session.exec(sql, values);
        // The rows are read in full before the commit, so the returned data no longer depends on
        // the query.
        ReportDataSet data = ReadReportDataSet(QStringLiteral("主数据Dataset"), q, withAbortDialog);
        // What the procedure wrote for the report is kept, as its own connection always did.
        if (&session == &reportSession)
            session.Commit();
        return data;
    } catch (const DbError &e) {
        if (&session == &reportSession)
            session.Rollback();
        // The detail carries the statement after the database's report, so that whoever maintains
        // the report can see what was run.
        throw CustomReportError(QStringLiteral("sql语句出错"), e.message(), e.report() + QStringLiteral("\r\n") + sql);
    }
}

ReportDataSet CustomReportTitleData(const QList<TReportParam> &params)
{
    ReportDataSet ds;
    ds.name = QStringLiteral("参数dataset");
    QVariantList row;
    for (const TReportParam &p : params) {
        ds.fields << p.name;
        // The display text is used because it can differ from the bound value: a look-up binds a
        // code but shows a name.
        row << p.display;
    }
    ds.fields << QStringLiteral("员工姓名") << QStringLiteral("操作员胸卡号") << QStringLiteral("医院名称")
              << QStringLiteral("员工部门") << QStringLiteral("操作员部门ID");
    // These five values must stay in the order of the five names above, since fields and row are
    // matched by position.
    row << SessionEmployeeName << SessionBadgeNo << HospitalFullName << SessionDeptName << SessionDeptId;
    ds.rows << row;
    return ds;
}
