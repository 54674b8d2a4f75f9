/*
 * Writes settings rows with bound values. StoreUserSetting deletes before it inserts, so both
 * statements belong in one transaction: otherwise a failed insert would lose the old value.
 */
#include "foundation/usersettings.h"

void StoreUserSetting(int employee, const QString &name, const QString &value, const QString &remark, SqlSession &db)
{
    db.exec(QStringLiteral("delete from XT_YHCS00 where YGBH00=? and NAME00=?"), {employee, name});
    db.exec(QStringLiteral("insert into XT_YHCS00(YGBH00,NAME00,VALUE0,BZ0000) values(?,?,?,?)"),
            {employee, name, value, remark});
}

void ChangeUserSetting(int employee, const QString &name, const QString &value, SqlSession &db)
{
    db.exec(QStringLiteral("update xt_yhcs00 set value0=? where name00=? and ygbh00=?"), {value, name, employee});
}
