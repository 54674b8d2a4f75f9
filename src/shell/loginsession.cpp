#include "shell/loginsession.h"

#include "foundation/db.h"
#include "foundation/logini.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"

#include <QSqlQuery>

QString QueryFirstValue(const QString &sql, const QVariantList &params) {
    return QueryValue(sql, params);
}

QString LoadDepartmentKinds() {
    QSqlQuery q =
        His().exec(QStringLiteral(" Select BBXH00,BMXZ00 from XT_YYXT00 where XTDM00=?"), {SystemCode});
    return q.next() ? q.value(1).toString().trimmed() : QString();
}

LoginDepartments LoadLoginDepartments(const QString &loginUpper, const QString &deptKinds) {
    const QString user =
        QStringLiteral("(select YGBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=?)");
    QString sql = QStringLiteral(" Select a.BMMC00,a.BMBH00 from BM_BMBM00 a  ");
    QVariantList params;
    const bool withKinds = !deptKinds.isEmpty();
    if (withKinds) {
        sql += QStringLiteral(",(Select BMBH00,PLXH00 from VW_XT_YHBMQX where XTDM00=? and YGBH00=") + user +
               QStringLiteral(") b");
        params << SystemCode << loginUpper;
    }
    sql += QStringLiteral(" where a.FLAG00='1'  ");
    if (withKinds) {
        QStringList marks;
        for (const QChar kind : deptKinds) {
            marks << QStringLiteral("?");
            params << QString(kind);
        }
        sql += QStringLiteral(" and a.BMBH00=b.BMBH00  and  a.BMXZ00 in (") + marks.join(QLatin1Char(',')) +
               QLatin1Char(')');
        if (!LoginIniXZDLBM.isEmpty()) {
            sql += QStringLiteral(" and a.BMBH00=?");
            params << LoginIniXZDLBM.trimmed();
        }
        sql +=
            QStringLiteral(" and a.BMBH00 in (Select BMBH00 from VW_XT_YHBMQX where XTDM00=? and YGBH00=") +
            user + QLatin1Char(')');
        params << SystemCode << loginUpper;
        if (LoginIniDeptOnly != QLatin1String("0")) {
            sql += QStringLiteral(" and a.BMBH00 =?");
            params << LoginIniDeptOnly;
        }
    } else {
        sql += QStringLiteral(
            " and a.BMBH00=(select BMBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=?)");
        params << loginUpper;
    }
    if (!LoginIniYYID00.isEmpty()) {
        sql += QStringLiteral(" AND a.YYID00=? ");
        params << LoginIniYYID00;
    }
    sql += withKinds ? QStringLiteral(" order by b.PLXH00,a.BH0000") : QStringLiteral(" order by a.BH0000");

    LoginDepartments out;
    QSqlQuery q = His().exec(sql, params);
    while (q.next()) {
        out.names << q.value(0).toString();
        out.numbers << q.value(1).toInt();
    }
    return out;
}

bool CheckSystemRightsFor(const QString &firstSelect, const QString &loginName) {
    const QString user =
        QStringLiteral("(select YGBH00 from BM_YGBM00 where CZBZ00='1' and Upper(XKH000)=?)");
    QSqlQuery q = His().exec(firstSelect +
                                 QStringLiteral(" where ?='super' union "
                                                " Select XTDM00 from XT_ZBQX00 where XTDM00=? and ZBDM00 in ("
                                                " Select ZBDM00 from VW_XT_YHZB00 where YGBH00=") +
                                 user +
                                 QStringLiteral(")"
                                                " union "
                                                " select XTDM00 from VW_XT_YHMKQX A where XTDM00=? and "
                                                " YGBH00=") +
                                 user,
                             {loginName.trimmed(), SystemCode, loginName.trimmed().toUpper(), SystemCode,
                              loginName.trimmed().toUpper()});
    return q.next();
}

void LoadEmployeeNames() {
    QSqlQuery q =
        His().exec(QStringLiteral("select ZWXM00,XKH000 from BM_YGBM00 where YGBH00=?"), {SessionEmployeeId});
    if (q.next()) {
        SessionEmployeeName = q.value(0).toString().trimmed();
        SessionBadgeNo = q.value(1).toString().trimmed();
    }
}

#include "foundation/messages.h"

void ShowHandlerError(const std::exception &e) {
    ShowMessageBox(AppCaption, QString::fromUtf8(e.what()), 1);
}
