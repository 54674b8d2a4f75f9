#include "requisition/researchissue.h"

#include "foundation/db.h"
#include "foundation/transaction.h"

#include <QSqlQuery>
#include <QStringList>

QList<int> ParseDepartmentList(const QString &list)
{
    QList<int> departments;
    for (const QString &part : list.split(QLatin1Char(','))) {
        bool ok = false;
        const int d = part.trimmed().toInt(&ok);
        if (ok && !departments.contains(d))
            departments << d;
    }
    return departments;
}

QString DepartmentArray(const QList<int> &departments)
{
    QStringList items;
    for (int d : departments)
        items << QString::number(d);
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

QList<int> ResearchPharmacies(SqlSession &db)
{
    QSqlQuery q = db.exec(QStringLiteral("select value0 from xt_xtcs00 where name00='YF_KYYFBMBH'"));
    return q.next() ? ParseDepartmentList(q.value(0).toString()) : QList<int>();
}

void ChooseResearchBatches(qint64 sessionSerial, int store, const QString &number, SqlSession &db)
{
    db.exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC_KY(?,?,?,?)"),
            {sessionSerial, store, number.trimmed(), RequisitionKind});
}

void IssueResearchRequisition(const QString &number, qint64 sessionSerial, int employee,
                              const RequisitionAuditStamp &stamp, SqlSession &db)
{
    RequireTransaction(db);
    // the procedure locks the head first and reads the store lock in this transaction
    db.exec(QStringLiteral("SELECT SP_YK_YPSLCKQR_KY(?,?,?)"), {number.trimmed(), sessionSerial, employee});
    AuditRequisitions({number.trimmed()}, employee, stamp, db);
}
