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

// The pharmacies' stock of a line's drug in stock units (P.YFZSL0), joined to the lines
// so that the lines of one drug read it once.
const QString PharmacyStockJoin =
    QStringLiteral(" LEFT JOIN LATERAL (SELECT ROUND(SUM(COALESCE(E.SJKCSL,0)/COALESCE(NULLIF(F.K2J000,0),1)),3)"
                   " YFZSL0 FROM YF_YPKCXX E JOIN BM_YD0000 F ON E.YPNM00=F.YPNM00 WHERE E.YPNM00=C.YPNM00) P ON true");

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
    // The names are joined on the employees' and suppliers' keys: one name or none per plan.
    return {QStringLiteral("SELECT R.CGJHDH,Y.ZWXM00,R.QRRQ00,R.SFQR00,R.JHBZRQ,W.GHDWMC,R.CGDBH0,R.YKBMBH,"),
            QStringLiteral("A.ZWXM00 QRR000,R.BZ0000,R.CGQRRQ,Q.ZWXM00 CGQRXM "),
            QStringLiteral("FROM YK_YPCGJH R LEFT JOIN BM_YGBM00 Y ON R.CZYBH0=Y.YGBH00"
                           " LEFT JOIN BM_YPGHDW W ON R.GHDWNM=W.GHDWNM"
                           " LEFT JOIN BM_YGBM00 A ON R.QRRBH0=A.YGBH00 LEFT JOIN BM_YGBM00 Q ON R.CGQRR0=Q.YGBH00 "),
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
    // The plans' lines over the store's stock view, read once for the lines and for their
    // total row. The total row counts the lines over the store's stock view whatever the
    // lines join: both stock views hold one row per drug the store stocks, so the lines
    // over either are the same lines.
    sql << QStringLiteral("WITH L AS MATERIALIZED (")
        << QStringLiteral("SELECT C.CGMXXH,C.CGJHDH,C.YPNM00,C.YPMC00,C.YPGG00,C.CGDW00,C.JHCGSL,C.GJDJ00,C.SCCJBH,"
                          "C.SCCJZW,C.GMP000,C.JHSYSL,C.GHDWNM,C.YFZSL0,C.KCSL00,")
        << QStringLiteral("D.ZBXH00,D.ZBQMC0,D.YPTYM0,D.YPBM00,D.YPMLBZ,D.LBBH00,D.YLBH00,D.JXBH00")
        << QStringLiteral(" FROM YK_CGJHMX C JOIN %1 D ON C.YPNM00=D.YPNM00").arg(stockView);
    params << r.store;
    sql << QStringLiteral(" WHERE D.YKBMBH=? AND C.CGJHDH IN (%1)),").arg(Placeholders(r.plans, params));
    // The pharmacies' stock of each drug of the plans in stock units, unrounded, summed
    // once per drug: a line shows its drug's, rounded; the total row rounds the sum over
    // every line of the plans.
    sql << QStringLiteral("P AS MATERIALIZED (")
        << QStringLiteral("SELECT E.YPNM00,SUM(COALESCE(E.SJKCSL,0)/COALESCE(NULLIF(F.K2J000,0),1)) YFKC"
                          " FROM YF_YPKCXX E JOIN BM_YD0000 F ON E.YPNM00=F.YPNM00")
        << QStringLiteral(" WHERE E.YPNM00 IN (SELECT G.YPNM00 FROM YK_CGJHMX G WHERE G.CGJHDH IN (%1))"
                          " GROUP BY E.YPNM00),")
               .arg(Placeholders(r.plans, params));
    // The rows the grid shows (S), then their total row: it counts and sums those rows
    // and no other, whichever joins left a line out.
    sql << QStringLiteral("S AS MATERIALIZED (")
        << QStringLiteral("SELECT COALESCE(L.CGMXXH,1) CGMXXH,L.CGJHDH,L.YPMC00,L.YPGG00,L.CGDW00,"
                          "trim_scale(L.JHCGSL) JHCGSL,")
        << QStringLiteral("trim_scale(L.GJDJ00) GJDJ00,L.SCCJBH,L.SCCJZW,L.GMP000,trim_scale(L.JHSYSL) JHSYSL,")
        << QStringLiteral("ROUND(L.GJDJ00*L.JHCGSL,2) GJJE00,COALESCE(L.GHDWNM,1) GHDWNM,L.YFZSL0 YFZSL1,")
        << QStringLiteral("ROUND(P.YFKC,3) YFZSL0,");
    if (r.withUsage) {
        sql << QStringLiteral("(SELECT ROUND(SUM(COALESCE(FCSL00*ZHL000/NULLIF(K2J000,0),0)),3) FROM VW_YK_YFYPSYL"
                              " WHERE YPNM00=L.YPNM00 AND JZRQ00 BETWEEN ? AND ?) YFSYL0,");
        params << r.usageStart << r.usageEnd;
    } else {
        sql << QStringLiteral("NULL::numeric YFSYL0,");
    }
    sql << QStringLiteral("trim_scale(L.KCSL00) KCSL00,L.ZBXH00,L.ZBQMC0,L.YPTYM0,L.YPBM00,L.YPMLBZ, ")
        << QStringLiteral(" W.GHDWMC,L.LBBH00,L.YLBH00,L.JXBH00, ") << QStringLiteral("E.SXH000,NULL::bigint HJTS00 ");
    // The supplier's name and the dosage form's sort number are joined on their tables'
    // keys; with the form order, a line without a form is left out.
    sql << QStringLiteral(" FROM L")
        << (r.withFormOrder ? QStringLiteral(" JOIN") : QStringLiteral(" LEFT JOIN")) +
               QStringLiteral(" BM_YPJX00 E ON L.LBBH00=E.LBBH00 AND L.JXBH00=E.JXBH00")
        << QStringLiteral(" LEFT JOIN BM_YPGHDW W ON L.GHDWNM=W.GHDWNM LEFT JOIN P ON P.YPNM00=L.YPNM00)");

    sql << QStringLiteral("SELECT * FROM (SELECT * FROM S") << QStringLiteral(" UNION ALL ")
        << QStringLiteral("SELECT 9999999999999,NULL,'合 计',count(1)::text,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
                          "SUM(S.GJJE00),%1,SUM(S.YFZSL1),SUM(S.YFZSL0),")
               .arg(PlanTotalRowSupplier);
    // the count of lines again as a number (HJTS00), for the spreadsheet
    sql << QStringLiteral("NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,99999,count(1) ")
        << QStringLiteral(" FROM S) M");
    sql << (r.byLineOrder ? QStringLiteral(" ORDER BY GHDWNM,CGMXXH")
                          : QStringLiteral(" ORDER BY GHDWNM,LBBH00,SXH000,JXBH00,YLBH00"));
    return sql;
}

QStringList DrugPlanLinesStatement(int store, const PlanPeriod &period, const QVariant &drug, QVariantList &params)
{
    const QString column = QStringLiteral("R.") + PlanDateColumn(period.basis);
    params << store << period.start << period.end << drug << store;
    return {QStringLiteral("SELECT R.CGJHDH,Y.ZWXM00,R.QRRQ00,R.SFQR00,R.JHBZRQ,W.GHDWMC,R.YKBMBH,"),
            QStringLiteral("A.ZWXM00 QRR000,C.YPNM00,"),
            QStringLiteral(
                " COALESCE(C.CGMXXH,1) CGMXXH,C.YPMC00,C.YPGG00,C.CGDW00,trim_scale(COALESCE(C.JHCGSL,0)) JHCGSL,"
                "trim_scale(C.GJDJ00) GJDJ00,"),
            QStringLiteral(" C.SCCJBH,C.SCCJZW,C.GMP000,trim_scale(C.JHSYSL) JHSYSL,"
                           "ROUND(COALESCE(C.GJDJ00,0)*COALESCE(C.JHCGSL,0),2) GJJE00,"),
            QStringLiteral(" COALESCE(C.GHDWNM,1) GHDWNM,C.YFZSL0 YFZSL1,P.YFZSL0,"),
            QStringLiteral(" NULL::numeric YFSYL0,D.ZBXH00,D.ZBQMC0,D.YPTYM0,D.YPBM00,D.LBBH00,D.YLBH00,D.JXBH00,"),
            QStringLiteral(" E.SXH000 "),
            QStringLiteral("FROM YK_YPCGJH R LEFT JOIN BM_YGBM00 Y ON R.CZYBH0=Y.YGBH00"
                           " LEFT JOIN BM_YPGHDW W ON R.GHDWNM=W.GHDWNM LEFT JOIN BM_YGBM00 A ON R.QRRBH0=A.YGBH00"),
            QStringLiteral(" JOIN YK_CGJHMX C ON R.CGJHDH=C.CGJHDH JOIN VW_YK_YPZKC0 D ON C.YPNM00=D.YPNM00"
                           " LEFT JOIN BM_YPJX00 E ON D.LBBH00=E.LBBH00 AND D.JXBH00=E.JXBH00") +
                PharmacyStockJoin + QLatin1Char(' '),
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
