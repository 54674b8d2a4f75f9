/*
 * Inserts one log row per call through bound parameters, so the value lists must keep the order of
 * the column lists. Row numbers come from database sequences, and the read date and time from the
 * database's clock, not the workstation's.
 */
#include "foundation/userlogs.h"

void LogErrorReport(int employee, const QString &employeeName, const QString &computer, const QString &system,
                    const QString &message, SqlSession &db)
{
    db.exec(QStringLiteral(" Insert into XT_ERROR0(E_ID00,E_YGBH,E_NAME,E_JSJ0,E_XTDM,E_MSG0) "
                           " Values(nextval('SQ_XT_ERROR0_E_ID00'),?,?,?,?,?)"),
            {employee, employeeName, computer, system, message});
}

void LogMessageRead(const QVariant &message, const QString &system, int department, int employee, SqlSession &db)
{
    db.exec(QStringLiteral("INSERT INTO XT_YHXXRZ(ID0000,XH0000,XTDM00,JSKSBH,JSYGBH,JSRQ00,JSSJ00)"
                           " VALUES(nextval('SQ_XT_YHXXRZ_ID0000'),?,?,?,?,to_char(localtimestamp,'YYYYMMDD'),"
                           "to_char(localtimestamp,'HH24:MI:SS'))"),
            {message, system, department, employee});
}
