// The research store's requisition query on the demo research store (61): its lines
// with their medication numbers, the period in either order, the 条件 on issued against
// asked quantities, the top-N lines by issued quantity and a title click that lists
// them all, the edit of an entered requisition in the research entry screen, and the
// print through the research requisition's report file.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/screenhost.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/printky.h"
#include "printing/printpreview.h"
#include "requisition/yk_ypqldcx_ky.h"
#include "researchrequisitionfixture.h"
#include "shell/screenregistry.h"
#include "sourcetree.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace rr = researchrequisition;

namespace {

// A main window that only records the screens asked for by form name.
class KyQueryHost : public MdiScreenHost
{
public:
    using MdiScreenHost::MdiScreenHost;
    QStringList asked;
    QWidget *OpenScreen(const QString &formName) override
    {
        asked << formName;
        return nullptr;
    }
};

class KyQueryPreview : public IPrintPreview
{
public:
    void Preview(const QString &title, const DocumentRenderer &) override { titles << title; }
    QStringList titles;
};

} // namespace

class TestResearchRequisitionQuery : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QMainWindow *main = nullptr;
    KyQueryHost *host = nullptr;
    QTemporaryDir *folder = nullptr;
    KyQueryPreview preview;
    TfrmYK_YPQLDCX_KY *screen = nullptr;
    QString today;
    // Issued: "a" numbers 001-003, "b" 4.17 boxes over two batches, "c" 3 boxes asked
    // where 2.33 are left; entered: "d" number 004.
    QString a, b, c, d;

    YkQuery *rows() const { return screen->QueryYPCKCX; }
    QStringList listed(const QString &field) const
    {
        QStringList out;
        for (int row = 0; row < rows()->RecordCount(); ++row)
            out << rows()->Value(row, field).toString().trimmed();
        return out;
    }
    QList<double> issuedQuantities() const
    {
        QList<double> out;
        for (int row = 0; row < rows()->RecordCount(); ++row)
            out << rows()->Value(row, QStringLiteral("SFSL00")).toDouble();
        return out;
    }
    int rowOf(const QString &number) const { return int(listed(QStringLiteral("YPQLDH")).indexOf(number)); }
    void period(const QString &from, const QString &to)
    {
        screen->StartDate->setDate(QDate::fromString(from, QStringLiteral("yyyyMMdd")));
        screen->EndDate->setDate(QDate::fromString(to, QStringLiteral("yyyyMMdd")));
    }
    int columnOf(const QString &field) const { return FindColumnIndex(screen->DBGridEh1, field); }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        researchissuefixture::dropDemoRequisitions(*fx.db);
        StoreDeptId = 61;
        SessionDeptId = 61;
        SessionEmployeeId = rr::Keeper;
        SessionDeptName = QStringLiteral("科研药库");
        main = new QMainWindow;
        auto *area = new QMdiArea(main);
        main->setCentralWidget(area);
        host = new KyQueryHost(main, area);
        InstallScreenHost(host);
        folder = new QTemporaryDir;
        SetProgramFolder(folder->path());
        const QString file = KYRequisitionTitle + QStringLiteral(".fr3");
        QVERIFY(QFile::copy(sourcePath(QStringLiteral("/reports/")) + file, folder->filePath(file)));
        SetPrintPreview(&preview);
        preview.titles.clear();

        QList<rr::Received> numbered;
        for (int n = 1; n <= 4; ++n)
            numbered << rr::Received{n, 1, 37.45, 43.07, "20271231"};
        rr::receive(*fx.db, QStringLiteral("KR01"), 11, 31, numbered);
        rr::receive(*fx.db, QStringLiteral("KR02"), 12, 33,
                    {{rr::NoNumber, 2, 23.66, 27.21, "20270630"}, {rr::NoNumber, 4.5, 25.05, 28.00, "20271231"}});
        a = rr::enterIssued(*fx.db, {{31, 1, 1}, {31, 1, 2}, {31, 1, 3}});
        b = rr::enterIssued(*fx.db, {{33, 4.17}}, rr::Pharmacy, 12);
        c = rr::enterIssued(*fx.db, {{33, 3}}, rr::Pharmacy, 12);
        d = rr::enter(*fx.db, {{31, 1, 4}});
        today = fx.text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD')"));

        screen = new TfrmYK_YPQLDCX_KY;
        screen->show();
        screen->ECmb_YPLB->SetItemIndex(screen->ECmb_YPLB->count() - 1); // <全部>
        period(QStringLiteral("20260301"), QStringLiteral("20260331"));
    }
    void cleanup()
    {
        delete screen;
        screen = nullptr;
        SetPrintPreview(nullptr);
        SetProgramFolder(QString());
        delete folder;
        InstallScreenHost(nullptr);
        delete host;
        delete main;
        fx.tearDown();
    }

    void registeredForTheResearchStore()
    {
        RegisterMainScreenClasses();
        QVERIFY(FindScreenClass(QStringLiteral("TfrmYK_YPQLDCX_KY")));
    }

    // One row per line with its number, after the unit; prices and amounts start hidden.
    void linesWithTheirMedicationNumbers()
    {
        screen->BtnRefreshClick();
        QCOMPARE(listed(QStringLiteral("YPQLDH")), (QStringList{d, a, a, a, b, c}));
        QCOMPARE(listed(QStringLiteral("YYBH00")), (QStringList{"004", "001", "002", "003", "", ""}));
        QCOMPARE(issuedQuantities(), (QList<double>{0, 1, 1, 1, 4.17, 2.33}));
        QCOMPARE(columnOf(QStringLiteral("YYBH00")), columnOf(QStringLiteral("QLDW00")) + 1);
        QCOMPARE(screen->DBGridEh1->column(columnOf(QStringLiteral("QLSL00"))).DisplayFormat, QStringLiteral("0.00"));
        for (const char *f :
             {"GJDJ00", "C_GJJE", "PFDJ00", "C_PFJE", "QLDJ00", "C_SCJE", "C_JXCJ", "ZKJE00", "FPH000", "KL0000"})
            QVERIFY2(!screen->DBGridEh1->isColumnVisible(columnOf(QLatin1String(f))), f);
        QVERIFY(screen->DBGridEh1->isColumnVisible(columnOf(QStringLiteral("YPMLBZ"))));
        // the total's caption under the drug name, the line count under 规格
        QCOMPARE(screen->DBGridEh1->column(columnOf(QStringLiteral("YPMC00"))).Footers[0].text,
                 QStringLiteral("合  计"));
        QCOMPARE(screen->DBGridEh1->column(columnOf(QStringLiteral("YPGG00"))).Footers[0].kind, YkGridFooter::Count);
        QCOMPARE(screen->DBGridEh1->column(0).Footers[0].kind, YkGridFooter::None);
        // the memo names the current requisition with its amounts at the line's prices:
        // 4.17 x 23.66 = 98.6622, 4.17 x 27.21 = 113.4657
        rows()->SetRecNo(rowOf(b));
        QVERIFY(screen->Memo1->isVisible());
        QCOMPARE(screen->Memo1->text(), QStringLiteral("单号 %1 出库 购进金额 98.66 零售金额 113.47").arg(b));
    }

    void endBeforeStartGivesTheSwappedPeriod()
    {
        fx.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLRQ00 = '20260215' WHERE YPQLDH = ?"), {b});
        period(QStringLiteral("20260301"), QStringLiteral("20260331"));
        screen->BtnRefreshClick();
        const QStringList forward = listed(QStringLiteral("YPQLDH"));
        QCOMPARE(forward, (QStringList{d, a, a, a, c}));
        period(QStringLiteral("20260331"), QStringLiteral("20260301"));
        screen->BtnRefreshClick();
        QCOMPARE(listed(QStringLiteral("YPQLDH")), forward);
    }

    // The requisitions listed, one letter per line: the entered "d" first (state "0").
    void theIssuedAgainstTheAsked_data()
    {
        QTest::addColumn<int>("condition");
        QTest::addColumn<QString>("lines");
        QTest::newRow("全部") << 0 << "daaabc";
        QTest::newRow("大于请领数") << 1 << "";
        QTest::newRow("等于请领数") << 2 << "aaab";
        QTest::newRow("小于请领数") << 3 << "c";
    }
    void theIssuedAgainstTheAsked()
    {
        QFETCH(int, condition);
        QFETCH(QString, lines);
        screen->ECmb_TJ->SetItemIndex(condition);
        screen->BtnRefreshClick();
        QString shown;
        for (const QString &no : listed(QStringLiteral("YPQLDH")))
            shown += no == a   ? QLatin1Char('a')
                     : no == b ? QLatin1Char('b')
                     : no == c ? QLatin1Char('c')
                               : QLatin1Char('d');
        QCOMPARE(shown, lines);
    }

    // By confirmation date, the five lines of kind "05" with the largest issued
    // quantities, largest first; a title click then lists every line of the inner
    // statement in the title's order.
    void topFiveByConfirmationDateThenATitleClick()
    {
        // an issued "07" line with more than any "05" line is not among them
        const QString other = fx.db->adminValue(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')")).toString().trimmed();
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00,"
                                    " QLZT00, QRRQ00, QRSJ00, QRRBH0) VALUES (?, 61, 62, 1004, '07', ?, '08:00:00',"
                                    " '1', ?, '09:00:00', 1004)"),
                     {other, today, today});
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, QLDW00, ZHL000, QLSL00, SFSL00,"
                                    " QLDJ00, GJDJ00) VALUES (?, 33, '苯磺酸氨氯地平片(对照)', '盒', 24, 50, 50,"
                                    " 27.21, 23.66)"),
                     {other});
        screen->RadBQRRQ->setChecked(true);
        period(today, today);
        screen->CHeckB_MC->setChecked(true);
        screen->Edit_MC->setText(QStringLiteral(" 5 "));
        screen->BtnRefreshClick();
        QCOMPARE(issuedQuantities(), (QList<double>{4.17, 2.33, 1, 1, 1}));
        QCOMPARE(listed(QStringLiteral("CKLXBH")), QStringList(5, QStringLiteral("05")));
        screen->Edit_MC->setText(QStringLiteral("2"));
        screen->BtnRefreshClick();
        QCOMPARE(issuedQuantities(), (QList<double>{4.17, 2.33}));
        // Two titles clicked: the limit is gone; every issued "05" line, ordered by them.
        screen->DBGridEh1->clickTitle(columnOf(QStringLiteral("SFSL00")));
        QCOMPARE(issuedQuantities(), (QList<double>{1, 1, 1, 2.33, 4.17}));
        screen->DBGridEh1->clickTitle(columnOf(QStringLiteral("SFSL00")));
        QCOMPARE(issuedQuantities(), (QList<double>{4.17, 2.33, 1, 1, 1}));
        // the next refresh limits again
        screen->BtnRefreshClick();
        QCOMPARE(rows()->RecordCount(), 2);
    }

    // Only an entered "领出" row opens, in the research entry screen; an issued one keeps
    // the button off, another kind opens nothing.
    void editOpensOnlyAnEnteredRequisition()
    {
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPQLD0 (YPQLDH, YKBMBH, CKQXBH, CZYBH0, CKLXBH, QLRQ00, QLSJ00,"
                                    " QLZT00) VALUES ('KBS01', 61, 88888, 1004, '06', '20260302', '08:00:00', '0')"));
        fx.db->admin(QStringLiteral("INSERT INTO YK_YPQLMX (YPQLDH, YPNM00, YPMC00, QLDW00, ZHL000, QLSL00)"
                                    " VALUES ('KBS01', 33, '苯磺酸氨氯地平片(对照)', '盒', 24, 1)"));
        screen->BtnRefreshClick();
        rows()->SetRecNo(rowOf(a));
        QVERIFY(!screen->TBtnEdit->isEnabled());
        screen->TBtnEditClick();
        rows()->SetRecNo(rowOf(QStringLiteral("KBS01")));
        QVERIFY(screen->TBtnEdit->isEnabled());
        screen->TBtnEditClick();
        QCOMPARE(host->asked, QStringList());
        rows()->SetRecNo(rowOf(d));
        QVERIFY(screen->TBtnEdit->isEnabled());
        screen->TBtnEditClick();
        QCOMPARE(host->asked, QStringList{QStringLiteral("frmYK_YPSRDSR_KY")});
    }

    // The print previews the current requisition; the minus key opens its layout, for
    // requisition "0" when the list is empty.
    void printsThroughTheResearchReport()
    {
        screen->BtnPrintClick();
        QCOMPARE(preview.titles, QStringList());
        screen->BtnRefreshClick();
        rows()->SetRecNo(rowOf(a));
        screen->BtnPrintClick();
        QCOMPARE(preview.titles, QStringList{KYRequisitionTitle});
        int key = Qt::Key_Minus;
        screen->FormKeyDown(key, Qt::NoModifier);
        QCOMPARE(key, 0);
        QCOMPARE(preview.titles.size(), 2);
        QCOMPARE(fx.prompter->texts(), QStringList());
    }
};

QTEST_MAIN(TestResearchRequisitionQuery)
#include "tst_ypqldcx_ky.moc"
