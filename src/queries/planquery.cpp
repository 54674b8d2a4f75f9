#include "queries/planquery.h"

namespace {

// "?,?,?" for the values, appended to params.
QString Placeholders(const QStringList &values, QVariantList &params)
{
    QStringList marks;
    for (const QString &v : values) {
        marks << QStringLiteral("?");
        params << v.trimmed();
    }
    return marks.isEmpty() ? QStringLiteral("NULL") : marks.join(QLatin1Char(','));
}

QString KindCondition(bool master)
{
    return master ? QStringLiteral("AND R.SFQR00 IN ('4','5') ") : QStringLiteral("AND R.SFQR00 IN ('N','Y','2') ");
}

// The pharmacies' stock of a drug in stock units.
const QString PharmacyStock =
    QStringLiteral("(SELECT ROUND(SUM(COALESCE(E.SJKCSL,0)/COALESCE(NULLIF(F.K2J000,0),1)),3) FROM YF_YPKCXX E"
                   " JOIN BM_YD0000 F ON E.YPNM00=F.YPNM00 WHERE E.YPNM00=C.YPNM00) YFZSL0,");

} // namespace

QString PlanDateColumn(PlanDateBasis basis)
{
    switch (basis) {
    case PlanDateBasis::Confirmed:
        return QStringLiteral("CGQRRQ");
    case PlanDateBasis::Audited:
        return QStringLiteral("QRRQ00");
    case PlanDateBasis::Entered:
        break;
    }
    return QStringLiteral("JHBZRQ");
}

QStringList PlansStatement(int store, const PlanPeriod &period, QVariantList &params)
{
    const QString column = QStringLiteral("R.") + PlanDateColumn(period.basis);
    params << store << period.start << period.end;
    return {QStringLiteral("SELECT R.CGJHDH,Y.ZWXM00,R.QRRQ00,R.SFQR00,R.JHBZRQ,W.GHDWMC,R.CGDBH0,R.YKBMBH,"),
            QStringLiteral("(SELECT Z.ZWXM00 FROM BM_YGBM00 Z WHERE R.QRRBH0=Z.YGBH00) QRR000,R.BZ0000,R.CGQRRQ,"
                           "(SELECT Z.ZWXM00 FROM BM_YGBM00 Z WHERE R.CGQRR0=Z.YGBH00) CGQRXM "),
            QStringLiteral("FROM YK_YPCGJH R LEFT JOIN BM_YGBM00 Y ON R.CZYBH0=Y.YGBH00"
                           " LEFT JOIN BM_YPGHDW W ON R.GHDWNM=W.GHDWNM "),
            QStringLiteral("WHERE R.YKBMBH=? "),
            QStringLiteral("AND %1>=? AND %1<=? ").arg(column),
            KindCondition(period.master),
            QStringLiteral("ORDER BY R.CGJHDH DESC")};
}

QPair<QString, QString> PreviousMonth(const QString &ymd)
{
    const QDate d = QDate::fromString(ymd.trimmed(), QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        return {};
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(-1);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    return {first.toString(QStringLiteral("yyyyMMdd")), last.toString(QStringLiteral("yyyyMMdd"))};
}

QStringList PlanLinesStatement(const PlanLinesRequest &r, QVariantList &params)
{
    const QString stockView = r.totalStock ? QStringLiteral("VW_YK_YPZKC0") : QStringLiteral("VW_YK_YPKCXX");
    QStringList sql;
    sql << QStringLiteral("SELECT * FROM (")
        << QStringLiteral("SELECT COALESCE(C.CGMXXH,1) CGMXXH,C.CGJHDH,C.YPMC00,C.YPGG00,C.CGDW00,"
                          "trim_scale(C.JHCGSL) JHCGSL,")
        << QStringLiteral("trim_scale(C.GJDJ00) GJDJ00,C.SCCJBH,C.SCCJZW,C.GMP000,trim_scale(C.JHSYSL) JHSYSL,")
        << QStringLiteral("ROUND(C.GJDJ00*C.JHCGSL,2) GJJE00,COALESCE(C.GHDWNM,1) GHDWNM,C.YFZSL0 YFZSL1,")
        << PharmacyStock;
    if (r.withUsage) {
        sql << QStringLiteral("(SELECT ROUND(SUM(COALESCE(FCSL00*ZHL000/NULLIF(K2J000,0),0)),3) FROM VW_YK_YFYPSYL"
                              " WHERE YPNM00=C.YPNM00 AND JZRQ00 BETWEEN ? AND ?) YFSYL0,");
        params << r.usageStart << r.usageEnd;
    } else {
        sql << QStringLiteral("NULL::numeric YFSYL0,");
    }
    sql << QStringLiteral("trim_scale(C.KCSL00) KCSL00,D.ZBXH00,D.ZBQMC0,D.YPTYM0,D.YPBM00,D.YPMLBZ, ")
        << QStringLiteral(" (SELECT W.GHDWMC FROM BM_YPGHDW W WHERE C.GHDWNM=W.GHDWNM) GHDWMC,"
                          "D.LBBH00,D.YLBH00,D.JXBH00, ");
    if (r.withFormOrder)
        sql << QStringLiteral("E.SXH000 ")
            << QStringLiteral(" FROM YK_CGJHMX C JOIN %1 D ON C.YPNM00=D.YPNM00"
                              " JOIN BM_YPJX00 E ON D.LBBH00=E.LBBH00 AND D.JXBH00=E.JXBH00")
                   .arg(stockView);
    else
        sql << QStringLiteral("(SELECT E.SXH000 FROM BM_YPJX00 E WHERE D.LBBH00=E.LBBH00 AND D.JXBH00=E.JXBH00)"
                              " SXH000 ")
            << QStringLiteral(" FROM YK_CGJHMX C JOIN %1 D ON C.YPNM00=D.YPNM00").arg(stockView);
    params << r.store;
    sql << QStringLiteral(" WHERE D.YKBMBH=? AND C.CGJHDH IN (%1) ").arg(Placeholders(r.plans, params));

    // The total row: the lines counted over the store's stock view, whatever the lines join.
    sql << QStringLiteral(" UNION ALL ")
        << QStringLiteral("SELECT 9999999999999,NULL,'合 计',count(1)::text,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
                          "SUM(ROUND(C.GJDJ00*C.JHCGSL,2)),%1,SUM(C.YFZSL0),")
               .arg(PlanTotalRowSupplier);
    sql << QStringLiteral("(SELECT ROUND(SUM(COALESCE(E.SJKCSL,0)/COALESCE(NULLIF(F.K2J000,0),1)),3) FROM YF_YPKCXX E"
                          " JOIN BM_YD0000 F ON E.YPNM00=F.YPNM00 JOIN YK_CGJHMX G ON E.YPNM00=G.YPNM00"
                          " WHERE G.CGJHDH IN (%1)),")
               .arg(Placeholders(r.plans, params));
    params << r.store;
    sql << QStringLiteral("NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,99999 ")
        << QStringLiteral(" FROM YK_CGJHMX C JOIN VW_YK_YPKCXX D ON C.YPNM00=D.YPNM00")
        << QStringLiteral(" WHERE D.YKBMBH=? AND C.CGJHDH IN (%1)) M").arg(Placeholders(r.plans, params));
    sql << (r.byLineOrder ? QStringLiteral(" ORDER BY GHDWNM,CGMXXH")
                          : QStringLiteral(" ORDER BY GHDWNM,LBBH00,SXH000,JXBH00,YLBH00"));
    return sql;
}

QStringList DrugPlanLinesStatement(int store, const PlanPeriod &period, const QVariant &drug, QVariantList &params)
{
    const QString column = QStringLiteral("R.") + PlanDateColumn(period.basis);
    params << store << period.start << period.end << drug << store;
    return {QStringLiteral("SELECT R.CGJHDH,Y.ZWXM00,R.QRRQ00,R.SFQR00,R.JHBZRQ,W.GHDWMC,R.YKBMBH,"),
            QStringLiteral("(SELECT Z.ZWXM00 FROM BM_YGBM00 Z WHERE R.QRRBH0=Z.YGBH00) QRR000,C.YPNM00,"),
            QStringLiteral(
                " COALESCE(C.CGMXXH,1) CGMXXH,C.YPMC00,C.YPGG00,C.CGDW00,trim_scale(COALESCE(C.JHCGSL,0)) JHCGSL,"
                "trim_scale(C.GJDJ00) GJDJ00,"),
            QStringLiteral(" C.SCCJBH,C.SCCJZW,C.GMP000,trim_scale(C.JHSYSL) JHSYSL,"
                           "ROUND(COALESCE(C.GJDJ00,0)*COALESCE(C.JHCGSL,0),2) GJJE00,"),
            QStringLiteral(" COALESCE(C.GHDWNM,1) GHDWNM,C.YFZSL0 YFZSL1,") + PharmacyStock,
            QStringLiteral(" NULL::numeric YFSYL0,D.ZBXH00,D.ZBQMC0,D.YPTYM0,D.YPBM00,D.LBBH00,D.YLBH00,D.JXBH00,"),
            QStringLiteral(" (SELECT E.SXH000 FROM BM_YPJX00 E WHERE D.LBBH00=E.LBBH00 AND D.JXBH00=E.JXBH00) SXH000 "),
            QStringLiteral("FROM YK_YPCGJH R LEFT JOIN BM_YGBM00 Y ON R.CZYBH0=Y.YGBH00"
                           " LEFT JOIN BM_YPGHDW W ON R.GHDWNM=W.GHDWNM"),
            QStringLiteral(" JOIN YK_CGJHMX C ON R.CGJHDH=C.CGJHDH JOIN VW_YK_YPZKC0 D ON C.YPNM00=D.YPNM00 "),
            QStringLiteral("WHERE R.YKBMBH=? "),
            QStringLiteral("AND %1>=? AND %1<=? ").arg(column),
            KindCondition(period.master),
            QStringLiteral(" AND C.YPNM00=? AND D.YKBMBH=? "),
            QStringLiteral("ORDER BY R.CGJHDH DESC")};
}

QStringList InterfaceStatement(const QStringList &orders, int store, bool byLineOrder, QVariantList &params)
{
    QStringList sql{
        QStringLiteral("SELECT * FROM (SELECT A.CGDBH0,A.YPNM00,A.YPMC00,A.JXMC00,A.YPGG00,"),
        QStringLiteral("A.KCDW00,A.JLDW00,trim_scale(A.ZHL000) ZHL000,A.SCCJBH,A.SCCJMC,A.YKBMMC,"),
        QStringLiteral("A.YKBMBH,trim_scale(A.ZBJ000) ZBJ000,trim_scale(A.GJJ000) GJJ000,"
                       "trim_scale(A.LSJ000) LSJ000,trim_scale(A.JHSL00) JHSL00,"),
        QStringLiteral("A.GHDWNM,A.GHDWMC,B.LBBH00,B.YLBH00,B.JXBH00,C.SXH000, "),
        QStringLiteral("(SELECT COALESCE(L.CGMXXH,1) FROM YK_CGJHMX L JOIN YK_YPCGJH H ON L.CGJHDH=H.CGJHDH"),
        QStringLiteral("  WHERE H.CGDBH0=A.CGDBH0 AND L.YPNM00=B.YPNM00 ORDER BY L.CGMXXH LIMIT 1) CGMXXH "),
        QStringLiteral(" FROM YK_YPCGD0 A JOIN BM_YD0000 B ON A.YPNM00=B.YPNM00"
                       " JOIN BM_YPJX00 C ON B.LBBH00=C.LBBH00 AND B.JXBH00=C.JXBH00")};
    // Order numbers are whole numbers; a text that is none finds no order.
    QStringList marks;
    for (const QString &o : orders) {
        bool ok = false;
        const qlonglong n = o.trimmed().toLongLong(&ok);
        marks << QStringLiteral("?");
        params << (ok ? QVariant(n) : QVariant(QMetaType::fromType<qlonglong>()));
    }
    sql << QStringLiteral(" WHERE A.CGDBH0 IN (%1) AND A.YKBMBH=?) X")
               .arg(marks.isEmpty() ? QStringLiteral("NULL") : marks.join(QLatin1Char(',')));
    params << store;
    sql << (byLineOrder ? QStringLiteral(" ORDER BY GHDWNM,CGMXXH ")
                        : QStringLiteral(" ORDER BY GHDWNM,LBBH00,SXH000,JXBH00,YLBH00"));
    return sql;
}
