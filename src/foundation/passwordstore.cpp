/*
 * Compares and replaces an employee's password hash, with the kind choosing the table and column.
 * Both functions bind the hash and the employee number as parameters and run on the session passed
 * in, so they belong to whatever transaction it has open.
 */
#include "foundation/passwordstore.h"

bool PasswordMatches(PasswordKind kind, int employee, const QString &hash, SqlSession &db)
{
    // Login and LoginConfirmed share the last branch, as both use YHKL00.
    const QString sql = kind == PasswordKind::Second
                            ? QStringLiteral(" Select 1  from BM_YGBM00 where YGBH00=? and YHKL01=?")
                        : kind == PasswordKind::Card
                            ? QStringLiteral(" Select * from IC_YHXX00 where ZT0000='1' and YGBH00=? and ICKMM0=?")
                            : QStringLiteral(" Select 1  from BM_YGBM00 where YGBH00=? and YHKL00=?");
    return db.execCredential(sql, {employee, hash}) != 0;
}

void WritePassword(PasswordKind kind, int employee, const QString &hash, SqlSession &db)
{
    QString sql;
    switch (kind) {
    case PasswordKind::Login:
        sql = QStringLiteral(" Update BM_YGBM00 set YHKL00=? where YGBH00=?");
        break;
    case PasswordKind::Second:
        sql = QStringLiteral(" Update BM_YGBM00 set YHKL01=? where YGBH00=?");
        break;
    case PasswordKind::Card:
        sql = QStringLiteral(" Update IC_YHXX00 set ICKMM0=? where YGBH00=?");
        break;
    case PasswordKind::LoginConfirmed:
        sql = QStringLiteral(" Update BM_YGBM00 set MMQRRQ=to_char(LOCALTIMESTAMP,'YYYYMMDD'),YHKL00=? where YGBH00=?");
        break;
    }
    // The hash comes first here, the reverse of the check above, because SET precedes WHERE.
    db.execCredential(sql, {hash, employee});
}
