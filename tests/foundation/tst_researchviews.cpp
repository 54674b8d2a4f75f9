// The research store's views over the ordinary documents: which trial drugs a disease
// kind offers, the number, project and disease kind of each query row, and the pharmacy
// a numbered package went to.
#include "testdb.h"

#include <QTest>

// Checks the research store's views against one small set of documents written once before the
// first test. Each test reads a view folded into a single string and compares it whole, so a row
// too many, a row missing or a wrong name shows alike. The tests only read, so they can run in any
// order; a test that wrote rows would change what the others expect.
class TestResearchViews : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    QString text(const QString &sql) { return db->adminValue(sql).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        db = new TestDb;
        db->admin(QStringLiteral("INSERT INTO KY_XMBM00 (XMID00, XMBH00, XMMC00, SBDWMC) VALUES (1, 'KY01', '降压研究',"
                                 " '华康制药')"));
        db->admin(QStringLiteral("INSERT INTO XT_ICD900 (ICD900, JBMC00) VALUES ('I10', '原发性高血压'),"
                                 " ('I11', '高血压性心脏病')"));
        db->admin(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, KCDW00, K2J000, LSJ000)"
                                 " VALUES (901, 61, 'KY01', '降压片', '盒', 24, 43.07), (902, 61, 'KY02', '模拟片',"
                                 " '盒', 24, 13.86)"));
        db->admin(QStringLiteral("INSERT INTO KY_SYYP00 (YPID00, XMID00, YPBM00, YPMC00, YPLX00, YPNM00) VALUES"
                                 " (101, 1, 'SY101', '降压片', '0', 901), (102, 1, 'SY102', '模拟片', '0', 902)"));
        // Both disease kinds have drug 101 as their own, so one drug must come out once for each
        // kind, and a number's kind can't be told from its drug.
        db->admin(QStringLiteral("INSERT INTO KY_GCBZBM (GCBZID, XMID00, YPID00, ICD100) VALUES (11, 1, 101, 'I10'),"
                                 " (12, 1, 101, 'I11')"));
        // Kind 11 gets drug 102 as a further drug, while kind 12 gets none; its absence under 12
        // is part of what is checked.
        db->admin(QStringLiteral("INSERT INTO KY_GCBZHB (GCBZID, YPID00) VALUES (11, 102)"));
        // Number 1 has a prefix and a suffix and reads XH-0001A; number 2 has NULL for both and
        // must still read 002, which a plain || over the three columns would turn into NULL.
        db->admin(QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, QZ0000, BH0000, HZ0000) VALUES"
                                 " (1, 1, 11, 'XH-', '0001', 'A'), (2, 1, 12, NULL, '002', NULL)"));
        db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BH0000, BMMC00, BMXZ00) VALUES (62, '0062',"
                                 " '科研药房', '2'), (63, '0063', '二号药房', '2')"));
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, XMID00, GCBZID) VALUES ('R1', 61, 1, 11)"));
        // The receipt is for kind 11, but package 9002 carries number 2, which belongs to kind 12.
        // Package 9003 carries an id with no row in KY_YYBH00.
        db->admin(
            QStringLiteral("INSERT INTO YK_YPRKMX (YPRKPC, RKDH00, YPNM00, RKSL00, BHID00) VALUES"
                           " (9001, 'R1', 901, 1, 1), (9002, 'R1', 901, 0.5, 2), (9003, 'R1', 902, 2, 999999999)"));
        // Number 1 went to pharmacy 63 first, then to 62; an unissued requisition does not count.
        db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKLXBH, CKQXBH, QLZT00, QRRQ00, QRSJ00,"
                                 " XMID00, GCBZID) VALUES ('Q1', 61, '05', 63, '1', '20260301', '09:00:00', 1, 11),"
                                 " ('Q2', 61, '05', 62, '2', '20260305', '09:00:00', 1, 11),"
                                 " ('Q3', 61, '05', 63, '0', NULL, NULL, 1, 11)"));
        // Q3 is the sole requisition for number 2, so that number has no issue behind it.
        db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, QLSL00, BHID00) VALUES ('Q1', 901, 1, 1),"
                                 " ('Q2', 901, 1, 1), ('Q3', 901, 1, 2)"));
    }
    void cleanupTestCase() { delete db; }

    void diseaseKindOffersItsOwnAndFurtherDrugs()
    {
        // A NULL in any joined column makes the whole || NULL, and string_agg then skips the row,
        // so a name not found shows as a missing entry.
        QCOMPARE(text(QStringLiteral("SELECT string_agg(GCBZID || ':' || YPID00 || ':' || YPNM00 || ':' || GCBZMC, ','"
                                     " ORDER BY GCBZID, YPID00) FROM VW_YK_KYRKMX")),
                 QStringLiteral("11:101:901:原发性高血压,11:102:902:原发性高血压,12:101:901:高血压性心脏病"));
        QCOMPARE(text(QStringLiteral("SELECT string_agg(XMID00 || ':' || GCBZID, ',' ORDER BY GCBZID, YPNM00)"
                                     " FROM VW_KY_GCBZBM WHERE YPNM00 = 901")),
                 QStringLiteral("1:11,1:12"));
    }

    void queryRowsNameNumberProjectAndDiseaseKind()
    {
        // The kind of 9002 comes from its number (12), not from its receipt (11); 9003 falls back
        // to the receipt's kind. concat_ws leaves out a NULL together with its separator, so the
        // two bars after 9003 also require the number to be an empty text.
        QCOMPARE(text(QStringLiteral("SELECT string_agg(concat_ws('|', YPRKPC, YYBH00, XMMC00, GCBZMC), ','"
                                     " ORDER BY YPRKPC) FROM VW_YK_YPRKCX_KY")),
                 QStringLiteral("9001|XH-0001A|降压研究|原发性高血压,9002|002|降压研究|高血压性心脏病,"
                                "9003||降压研究|原发性高血压"));
        // The count keeps the receipt at one row although it has three lines.
        QCOMPARE(text(QStringLiteral("SELECT concat_ws('|', count(*), max(XMMC00), max(GCBZMC)) FROM VW_YK_RKZBCX_KY")),
                 QStringLiteral("1|降压研究|原发性高血压"));
        // Q3 is listed though not issued, and its kind again follows number 2 rather than the
        // requisition.
        QCOMPARE(text(QStringLiteral("SELECT string_agg(concat_ws('|', YPQLDH, YYBH00, GCBZMC), ',' ORDER BY YPQLDH)"
                                     " FROM VW_YK_YPQLDCX_KY")),
                 QStringLiteral("Q1|XH-0001A|原发性高血压,Q2|XH-0001A|原发性高血压,Q3|002|高血压性心脏病"));
    }

    void packageIsInThePharmacyItWasLastIssuedTo()
    {
        // No order is given because one row is expected: pharmacy 63 for number 1, or any row for
        // number 2, would lengthen the string.
        QCOMPARE(text(QStringLiteral("SELECT string_agg(BHID00 || ':' || BMMC00, ',') FROM VW_KY_YFYYBH")),
                 QStringLiteral("1:科研药房"));
        // Number 1 appears once, with the kind's own drug 101, although its kind also offers 102.
        QCOMPARE(text(QStringLiteral("SELECT string_agg(YYBH00 || ':' || GCBZMC || ':' || YPID00, ',' ORDER BY BHID00)"
                                     " FROM VW_KY_YYBH00")),
                 QStringLiteral("XH-0001A:原发性高血压:101,002:高血压性心脏病:101"));
    }
};

QTEST_MAIN(TestResearchViews)
#include "tst_researchviews.moc"
