// The drug alias query: one row per alias of the store's drugs in use, counted in the
// footer, sorted by the column titles.
#include "../stock/stockfixture.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/yk_ypbmcx.h"
#include "screenfixture.h"

#include <QToolButton>

// Runs the alias query screen against seeded aliases and compares its rows, its footer count and
// the hidden export button. Qt Test calls init() before and cleanup() after each test slot, so
// each one starts from freshly seeded rows.
class TestYpbmcx : public QObject
{
    Q_OBJECT
    StockFixture f;

    // Joins drug code, alias and the alias's own PYSM00 (field BMPYSM) with colons, in query
    // order; only the code is trimmed.
    static QStringList rows(YkQuery *q)
    {
        QStringList out;
        for (int r = 0; r < q->RecordCount(); ++r)
            out << q->Value(r, QStringLiteral("YPBM00")).toString().trimmed() + QLatin1Char(':') +
                       q->Value(r, QStringLiteral("BMMC00")).toString() + QLatin1Char(':') +
                       q->Value(r, QStringLiteral("BMPYSM")).toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        // Set before a screen exists; drugs of store 24 are the ones expected in the listing.
        SessionDeptId = StoreDeptId = 24;
        // three aliases of one drug, one of a stopped drug, one of another store's drug
        f.db->admin(QStringLiteral("INSERT INTO BM_YPBM00 (YPNM00, BMMC00, PYSM00, WBSM00, PYSMSR, WBSMSR)"
                                   " SELECT YPNM00, a, p, 'W', true, true FROM BM_YD0000,"
                                   " (VALUES ('阿莫仙', 'AMX'), ('再林''s', 'ZLS'), ('100%阿莫', 'AM')) v(a, p)"
                                   " WHERE YPNM00 = 1"));
        // The stop date alone must keep drug 2's alias out.
        f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET TZRQ00 = '20250101' WHERE YPNM00 = 2"));
        f.db->admin(QStringLiteral("INSERT INTO BM_YPBM00 (YPNM00, BMMC00, PYSM00) VALUES (2, '停用别名', 'TYBM')"));
        // Drug 990 has no stop date, so only its store, 25, can exclude it.
        f.db->admin(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YKBMBH, YPBM00, YPMC00, K2J000, Z2J000, M2J000)"
                                   " VALUES (990, 25, 'Q990', '别库药', 1, 1, 1)"));
        f.db->admin(QStringLiteral("INSERT INTO BM_YPBM00 (YPNM00, BMMC00, PYSM00) VALUES (990, '别库', 'BK')"));
    }
    void cleanup() { f.finish(); }

    void listsTheAliasesOfDrugsInUse()
    {
        std::unique_ptr<TfrmYK_YPBMCX> screen;
        ShowActiveScreen(screen);
        const QString code =
            f.db->adminValue(QStringLiteral("SELECT YPBM00 FROM BM_YD0000 WHERE YPNM00 = 1")).toString();
        // No refresh is clicked: showing the screen must already have filled the query.
        QStringList shown = rows(screen->Query);
        // Sorted by code point, so the screen's own row order isn't checked here.
        shown.sort();
        QCOMPARE(shown, (QStringList{code + QStringLiteral(":100%阿莫:AM"), code + QStringLiteral(":再林's:ZLS"),
                                     code + QStringLiteral(":阿莫仙:AMX")}));
        QCOMPARE(screen->DBGridEh1->footerText(0, 1), QStringLiteral("3"));
        // Means something only once the screen is shown, as children of an unshown window also
        // report not visible.
        QVERIFY(!screen->TbtnOutput->isVisible());
    }
};

QTEST_MAIN(TestYpbmcx)
#include "tst_ypbmcx.moc"
