#pragma once
// A research project in the demo hospital: one disease kind whose trial drug is
// numbered (numbers "001" to "120" and "08" to "11"), stocked as drug 1 (boxes of
// 24 at 8.50), and one whose trial drug is not numbered, stocked as drug 5.
#include "testdb.h"

namespace ResearchFixture {

inline constexpr int Project = 9001;
inline constexpr int NumberedDisease = 601;
inline constexpr int FreeDisease = 602;
inline constexpr int NumberedDrug = 501;
inline constexpr int FreeDrug = 502;
inline constexpr int NumberedCatalogueDrug = 1;
inline constexpr int FreeCatalogueDrug = 5;

// The id of number n of the three-digit numbers, and of the two-digit ones.
inline qlonglong numberId(int n)
{
    return 800000 + n;
}
inline qlonglong shortNumberId(int n)
{
    return 810000 + n;
}

inline void create(TestDb &db)
{
    db.admin(QStringLiteral("INSERT INTO XT_ICD900 (ICD900, JBMC00) VALUES ('T-I10', '高血压'), ('T-E11', '糖尿病')"));
    db.admin(QStringLiteral(
        "INSERT INTO KY_SYYP00 (YPID00, XMID00, YPBM00, YPMC00, YPDW00, YPLX00, YPNM00) VALUES"
        " (501, 9001, 'SY001', '试验药甲', '盒', '0', 1), (502, 9001, 'SY002', '试验药乙', '瓶', '1', 5)"));
    db.admin(QStringLiteral("INSERT INTO KY_GCBZBM (GCBZID, XMID00, YPID00, ICD100) VALUES"
                            " (601, 9001, 501, 'T-I10'), (602, 9001, 502, 'T-E11')"));
    db.admin(
        QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, QZ0000, BH0000, HZ0000)"
                       " SELECT 800000 + n, 9001, 601, 'A-', lpad(n::text, 3, '0'), '' FROM generate_series(1, 120) n"
                       " UNION ALL"
                       " SELECT 810000 + n, 9001, 601, 'B-', lpad(n::text, 2, '0'), '' FROM generate_series(8, 11) n"));
}

} // namespace ResearchFixture
