// The shell gives the issue query the issue side's prints, so that its reprints reach
// the notes of each kind.
#include "queries/issueprints.h"
#include "shell/screenregistry.h"

#include <QTest>

class TestIssueQueryRoutes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyKindHasItsPrint()
    {
        IssueQueryPrints() = {};
        QVERIFY(!RunIssueReprint(IssueReprintFor(QStringLiteral("06"), false, false), QStringLiteral("X")));
        RegisterMainScreenClasses();
        const IssueDocumentPrints &p = IssueQueryPrints();
        QVERIFY(p.PrintLossNote);
        QVERIFY(p.PrintTransfer);
        QVERIFY(p.PrintIssue);
        QVERIFY(p.PrintIssueNote);
        QVERIFY(p.PrintSupplierReturn);
    }
};

QTEST_MAIN(TestIssueQueryRoutes)
#include "tst_issuequeryroutes.moc"
