// The receipt note as it comes out of the printer: read back from a PDF.
#include "foundation/db.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "pdfcapture.h"
#include "printing/abortform.h"
#include "printing/printpreview.h"
#include "printing/printreceipt.h"
#include "printing/templateroute.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QHash>
#include <QTest>

namespace {

// A preview that draws the document twice, as a preview window does before printing it.
class TwicePreview : public IPrintPreview
{
public:
    // The pattern must hold a %1 mark, which Preview replaces with a running number; without it
    // both drawings would go to the same path.
    explicit TwicePreview(QString pattern) : m_pattern(std::move(pattern)) {}
    // Calls the renderer twice, each time on a new PDF writer. The renderer therefore has to start
    // from the same state on each call: a total or row position kept from the first drawing would
    // show up in the second file.
    void Preview(const QString &title, const DocumentRenderer &render) override
    {
        titles << title;
        for (int i = 0; i < 2; ++i) {
            // The size is read before the new path is appended, so the first drawing gets number 0
            // and the second number 1. With "preview%1.pdf" that gives preview0.pdf and
            // preview1.pdf.
            paths << m_pattern.arg(paths.size());
            // The writer lives for one round of the loop. Its destruction ends the PDF file, so
            // both files are complete by the time a test reads them back.
            QPdfWriter writer(paths.last());
            writer.setResolution(600);
            render(writer);
        }
    }
    QStringList titles;
    QStringList paths;

private:
    QString m_pattern;
};

// Presses the cancel button of the abort form at the given message run.
class ReceiptCancelAt : public IAbortDialog
{
public:
    // Message run at which to cancel, counted from 1. The default -1 is out of reach because runs
    // starts at 0 and only grows.
    int cancelAt = -1;
    int runs = 0;
    int shown = 0;
    int hidden = 0;
    void Show() override { ++shown; }
    void ProcessMessages() override
    {
        // Counts first and compares afterwards, so cancelAt = 1 means the very first call. The
        // equality test presses the button once, and runs goes on counting, which lets a test see
        // whether the job really stopped asking.
        if (++runs == cancelAt)
            form.bbtnAbortClick();
    }
    void Hide() override { ++hidden; }
    TAbortForm form;
};

// Hands out the address of the global parameter rather than its value, so that ApplyParams can
// assign through it. A parameter needs an entry in the table before a data row can name it.
QString *ParamByName(const QString &key)
{
    static const QHash<QString, QString *> params{
        {QStringLiteral("YK_YYGXH"), &ParamYK_YYGXH},
        {QStringLiteral("YK_SFXSPFJ"), &ParamYK_SFXSPFJ},
        {QStringLiteral("YK_SFXSCJPH"), &ParamYK_SFXSCJPH},
        {QStringLiteral("YK_SFGWPFJ"), &ParamYK_SFGWPFJ},
        {QStringLiteral("YK_YF_LSJSFDLGL"), &ParamYK_YF_LSJSFDLGL},
        {QStringLiteral("YK_RKDSFCJTHBZ"), &ParamYK_RKDSFCJTHBZ},
        {QStringLiteral("YK_RKDBZSFGCSHDH"), &ParamYK_RKDBZSFGCSHDH},
        {QStringLiteral("YK_ZRJRCJ"), &ParamYK_ZRJRCJ},
        {QStringLiteral("YK_DJSFDYXM"), &ParamYK_DJSFDYXM},
        {QStringLiteral("YK_CKDSFFYDY"), &ParamYK_CKDSFFYDY},
        {QStringLiteral("YK_RCKTJDSFDYKH"), &ParamYK_RCKTJDSFDYKH},
        {QStringLiteral("YK_MJYPRKZDYDJ"), &ParamYK_MJYPRKZDYDJ},
    };
    // The lookup gives a null pointer for an unknown key. Ending the whole run there keeps a
    // misspelt name in a data row from passing as a test of the default settings.
    QString *p = params.value(key);
    if (!p)
        qFatal("unknown parameter %s", qPrintable(key));
    return p;
}

// Writes "NAME=value" entries into the global parameters. The values stay until
// ResetSystemParamsForTest in the next init, so call this after init and before printing.
void ApplyParams(const QStringList &settings)
{
    for (const QString &s : settings) {
        // Splits at the first equals sign: "YK_YYGXH=15" has it at position 8, giving the key
        // "YK_YYGXH" and the value "15". Each entry needs such a sign; further ones would belong
        // to the value.
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        *ParamByName(s.left(eq)) = s.mid(eq + 1);
    }
}

} // namespace

// Each test prints a receipt from a newly built database, reads the captured PDF back as text and
// compares it without the spacing. Expected strings are therefore cell values run together. The
// printing code takes its settings from globals, so init sets them all again before each test and
// each data row.
class TestPrintReceipt : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    PdfCapture *pdf = nullptr;
    // Owned by the test but registered with SetAbortDialog as a bare pointer, so it has to be
    // unregistered before it is deleted.
    ReceiptCancelAt *dialog = nullptr;
    ScriptedPrompter *prompter = nullptr;

    // A receipt of `lines` copies of the first fixture line.
    void addLongReceipt(const QString &number, int lines)
    {
        // The header has a discount of 0, so the totals of these receipts are plain sums of the
        // rows: 11 rows give 110.00 purchase, 132.00 retail and 22.00 difference.
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, LBBH00, ZKJE00, CGYBH0, QRRBH0,"
                                 " QRRQ00, QRSJ00) VALUES (?, 24, 99001, '8', 0, 9902, 9901, '20260306', '09:00:00')"),
                  {number});
        // One row per number from generate_series, with that number appended to the drug name so
        // that a test can tell which row landed on which page. The quantity is 1, unlike the 10 of
        // the fixture line, so a row is worth 10.00 at purchase and 12.00 at retail price.
        db->admin(
            QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, RKSL00, FPGJDJ, GJDJ00,"
                           " GJJE00, LSDJ00, PFDJ00, KL0000)"
                           " SELECT ?, 990001, '阿莫西林胶囊' || g, '0.25g*24', '盒', 1, 10, 10, 10.00, 12, 11, 1"
                           "   FROM generate_series(1, ?) g"),
            {number, lines});
    }

    // Prints and returns the text of the resulting PDF, or an empty string if printing threw or
    // produced no file. An empty result is no failure by itself when nothing was thrown; the
    // caller's comparisons have to catch it.
    QString print(const QString &number, bool reprint = false, int slot = 1)
    {
        // Remembered so that a call which prints nothing is not answered with the text of an
        // earlier document.
        const int before = static_cast<int>(pdf->files.size());
        try {
            PrintReceipt(number, reprint, slot);
        } catch (const std::exception &e) {
            // Records the failure without leaving the test function, which is why an empty text is
            // returned and the caller carries on with it.
            QTest::qFail(e.what(), __FILE__, __LINE__);
            return QString();
        }
        return pdf->files.size() > before ? pdf->lastText() : QString();
    }

    // QString::count also counts overlapping matches. A run of four dashes would count twice for
    // "---", so the filler counts in the tests also fix the length of each filler.
    static int count(const QString &text, const QString &what) { return static_cast<int>(Squeezed(text).count(what)); }

    // Returns the first matching line only. Where a text stands in several lines, as the subtotals
    // of a sectioned note do, the later ones have to be picked by filtering SqueezedLines.
    static QString lineWith(const QString &text, const QString &what)
    {
        for (const QString &l : SqueezedLines(text))
            if (l.contains(what))
                return l;
        return QString();
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        db->admin(QStringLiteral("INSERT INTO BM_YPGHDW (GHDWNM, GHDWBH, GHDWMC, ZFBZ00) VALUES (99001, "
                                 "'9901', '测试医药公司', '0')"));
        // The receipt refers to these two by number: 9901 confirmed it and is printed as
        // storekeeper, 9902 is printed as buyer.
        db->admin(QStringLiteral("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00, CZBZ00, YGXZ00) VALUES"
                                 " (9901, 't9901', '赵仓管', 24, '1', '1'), (9902, 't9902', '钱采购', 24, '1', '6')"));
        db->admin(
            QStringLiteral("INSERT INTO BM_YPLB00 (LBBH00, LBMC00) VALUES ('8', '测试西药'), ('9', '测试中成药')"));
        db->admin(QStringLiteral(
            "INSERT INTO BM_YD0000 (YPNM00, YPMC00, LBBH00, MZDJ00, DPDJ00, SJDJ00) VALUES"
            " (990001, '阿莫西林胶囊', '8', '0', '0', '0'), (990002, '板蓝根颗粒', '9', '0', '0', '0')"));
        // The discount of 12.50 belongs to the header. In the standard layout it turns the
        // purchase total of 150.00 into 137.50 and the difference of 35.00 into 47.50; several
        // layouts leave it out, which the variants check.
        db->admin(
            QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, GHDWNM, LBBH00, ZKJE00, CGYBH0, QRRBH0, QRRQ00,"
                           " QRSJ00) VALUES ('T260001', 24, 99001, '8', 12.50, 9902, 9901, '20260305', '10:20:30')"));
        // The rows give purchase amounts of 100.00 and 50.00, retail amounts of 10 x 12 = 120.00
        // and 5 x 13 = 65.00, and wholesale amounts of 10 x 11 = 110.00 and 5 x 11.5 = 57.50. The
        // sums 150.00, 185.00 and 167.50 recur in the expected totals, so a changed price or
        // quantity here touches many tests.
        db->admin(QStringLiteral(
            "INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, RKSL00, FPGJDJ, GJDJ00, GJJE00, "
            "LSDJ00,"
            " PFDJ00, KL0000, ZKJE00, SCPH00, YPSXRQ, FPH000, SCCJZW, BZ0000, ZBQNM0) VALUES"
            " ('T260001', 990001, '阿莫西林胶囊', '0.25g*24', '盒', 10, 10, 10, 100.00, 12, 11, 1, 3.00,"
            "  'B2601', '20280101', 'F001', '华东制药', '备注一', NULL),"
            " ('T260001', 990002, '板蓝根颗粒', '10g*20', '袋', 5, 10, 10, 50.00, 13, 11.5, 0.95, 0,"
            "  'B2602', '20270630', 'F002', '白鹭山', '', NULL)"));
        ResetSystemParamsForTest();
        // "N" in a slot means that no template is set. templateRoute writes to entry 17, so the
        // list needs its full length before a test indexes it.
        CustomPrintFlags = QStringList(26, QStringLiteral("N"));
        HospitalShortName = QStringLiteral("澄岭医院");
        SessionDeptName = QStringLiteral("中心药库");
        pdf = new PdfCapture;
        dialog = new ReceiptCancelAt;
        SetAbortDialog(dialog);
        prompter = new ScriptedPrompter;
    }

    // The registered pointers and callbacks go first, the objects after them. The engine must be
    // dropped too: templateRoute installs a lambda that refers to a local list which is gone once
    // the test returns.
    void cleanup()
    {
        SetAbortDialog(nullptr);
        SetTemplateEngine(nullptr);
        delete prompter;
        delete dialog;
        delete pdf;
        delete db;
        db = nullptr;
    }

    void printsTheWholeNote()
    {
        const QString text = print(QStringLiteral("T260001"));
        const QString flat = Squeezed(text);
        QCOMPARE(Pages(text), 1);
        QVERIFY(flat.contains(QStringLiteral("澄岭医院中心药库入库单")));
        QVERIFY(!flat.contains(QStringLiteral("补打")));
        QVERIFY(flat.contains(QStringLiteral("日期:2026.03.05")));
        QVERIFY(flat.contains(QStringLiteral("供货单位:测试医药公司")));
        QVERIFY(flat.contains(QStringLiteral("№T260001")));
        QCOMPARE(lineWith(text, QStringLiteral("发票号")),
                 QStringLiteral("发票号品名规格单位数量购进价扣率购进金额零售价零售金额进销差价备注"));
        // Read as columns: F001, name, 0.25g*24, 盒, quantity 10, price 10, rate 1, amount 100.00,
        // retail price 12, retail amount 120.00, difference 20.00, remark.
        QCOMPARE(lineWith(text, QStringLiteral("阿莫西林")),
                 QStringLiteral("F001阿莫西林胶囊0.25g*24盒10101100.0012120.0020.00备注一"));
        QCOMPARE(lineWith(text, QStringLiteral("板蓝根")),
                 QStringLiteral("F002板蓝根颗粒10g*20袋5100.9550.001365.0015.00"));
        // A section has room for ten rows. Two are taken by drugs, and the other eight are filled
        // with dashes.
        QCOMPARE(count(text, QStringLiteral("---")), 8);
        QCOMPARE(lineWith(text, QStringLiteral("折扣金额")), QStringLiteral("折扣金额12.50"));
        // The discount comes off the purchase total and onto the difference.
        QCOMPARE(lineWith(text, QStringLiteral("合计")), QStringLiteral("合计137.50185.0047.50"));
        // Only the storekeeper and the buyer are filled in from the receipt; the first two places
        // stay blank for signing by hand. The print date is compared with the date of the database
        // server, not that of the test machine.
        QCOMPARE(lineWith(text, QStringLiteral("主管:")),
                 QStringLiteral("主管:药品会计:仓管员:赵仓管采购员:钱采购打印日期:") + Squeezed(ServerDate()));
        QCOMPARE(dialog->shown, 1);
        QCOMPARE(dialog->hidden, 1);
    }

    void reprintIsTitledSo()
    {
        const QString flat = Squeezed(print(QStringLiteral("T260001"), true));
        QVERIFY(flat.contains(QStringLiteral("澄岭医院中心药库入库单(补打)")));
    }

    // Each row names settings, line beginnings that must occur and texts that must not occur
    // anywhere on the note. A heading given up to its last column still allows more columns after
    // it, so the absent list is what proves a column is gone.
    void variants_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("lines");  // squeezed lines that must be printed
        QTest::addColumn<QStringList>("absent"); // texts that must not be
        // This layout ignores the header discount: the purchase total stays at 150.00 and the
        // difference is 185.00 - 150.00 = 35.00.
        QTest::newRow("site 1")
            << QStringList{"YK_YYGXH=1"}
            << QStringList{"发票号品名规格单位数量购进价购进金额批发价零售价零售金额生产厂家有效期批号",
                           "F001阿莫西林胶囊0.25g*24盒1010100.001012120.00华东制药2028.01.01B2601",
                           "购进金额合计:150.00零售金额合计:185.00进售差价合计:35.00批发金额合计:150.00"}
            << QStringList{"扣率", "折扣金额"};
        // The difference is wholesale less purchase here: 110.00 - 100.00 = 10.00 for the row and
        // 167.50 - 150.00 = 17.50 in total.
        QTest::newRow("wholesale") << QStringList{"YK_SFXSPFJ=Y"}
                                   << QStringList{"发票号品名规格单位数量购进价购进金额批发价批发金额差价批号备注",
                                                  "F001阿莫西林胶囊0.25g*24盒1010100.0011110.0010.00B2601备注一",
                                                  "合计150.00167.5017.50"}
                                   << QStringList{"折扣金额", "扣率"};
        QTest::newRow("wholesale site 6") << QStringList{"YK_SFXSPFJ=Y", "YK_YYGXH=6"}
                                          << QStringList{"发票号品名规格单位数量购进价购进金额批发价批发金额"
                                                         "零售价零售金额折扣金额进销差价批号",
                                                         "合计150.00167.50185.0017.5035.00"}
                                          << QStringList{"备注"};
        // The absent text joins two neighbouring headings because "零售金额" alone still occurs in the
        // totals line, although its column is gone.
        QTest::newRow("manufacturer and batch")
            << QStringList{"YK_SFXSCJPH=Y"}
            << QStringList{"发票号品名规格单位数量购进价扣率购进金额零售价生产厂家批号备注", "折扣金额12.50",
                           "购进金额合计:137.50零售金额合计:185.00进售差价合计:47.50"}
            << QStringList{"零售金额进销"};
        QTest::newRow("manufacturer, batch and retail amount")
            << QStringList{"YK_SFXSCJPH=Y", "YK_YF_LSJSFDLGL=Y"}
            << QStringList{"发票号品名规格单位数量购进价扣率购进金额零售价零售金额生产厂家批号备注"} << QStringList{};
        // The 3.00 at the end is the discount of the line itself, stored in YK_YPRKMX, and is
        // independent of the 12.50 in the header.
        QTest::newRow("site 4 line discount")
            << QStringList{"YK_YYGXH=4"}
            << QStringList{"发票号品名规格单位数量购进价扣率购进金额零售价零售金额进销差价备注折扣金额",
                           "F001阿莫西林胶囊0.25g*24盒10101100.0012120.0020.00备注一3.00"}
            << QStringList{};
        // Nothing is listed here; the class of the receipt is checked by the extra condition at
        // the end of variants().
        QTest::newRow("site 9 class") << QStringList{"YK_YYGXH=9"} << QStringList{} << QStringList{};
        QTest::newRow("wholesale as purchase")
            << QStringList{"YK_SFGWPFJ=Y"}
            << QStringList{"发票号品名规格单位数量批发价扣率批发金额零售价零售金额批零差价备注"} << QStringList{"购进"};
        // Only the heading changes. The value below it is still the remark of the line, as the
        // expected row shows.
        QTest::newRow("delivery number")
            << QStringList{"YK_RKDBZSFGCSHDH=Y"}
            << QStringList{"发票号品名规格单位数量购进价扣率购进金额零售价零售金额进销差价随货单号",
                           "F001阿莫西林胶囊0.25g*24盒10101100.0012120.0020.00备注一"}
            << QStringList{};
        // With these two settings the discount lowers the purchase total to 137.50 but is not
        // added to the difference, which stays 185.00 - 150.00 = 35.00.
        QTest::newRow("manufacturer instead of remark")
            << QStringList{"YK_RKDSFCJTHBZ=Y", "YK_ZRJRCJ=N"}
            << QStringList{"发票号品名规格单位数量购进价扣率购进金额零售价零售金额进销差价生产厂家",
                           "合计137.50185.0035.00"}
            << QStringList{"备注"};
        // The squeezed empty string adds nothing, so the expected line ends at the colon and any
        // print date may follow.
        QTest::newRow("no names") << QStringList{"YK_DJSFDYXM=N"}
                                  << QStringList{"主管:药品会计:仓管员:采购员:打印日期:" + Squeezed(QString())}
                                  << QStringList{"赵仓管", "钱采购"};
    }

    void variants()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        ApplyParams(settings);
        const QString text = print(QStringLiteral("T260001"));
        const QStringList printed = SqueezedLines(text);
        for (const QString &l : lines) {
            const bool found =
                std::any_of(printed.begin(), printed.end(), [&l](const QString &p) { return p.startsWith(l); });
            // The whole note is written out before the check because QVERIFY2 leaves the function
            // on failure.
            if (!found)
                qWarning().noquote() << text;
            QVERIFY2(found, qPrintable(l));
        }
        for (const QString &a : absent)
            QVERIFY2(!Squeezed(text).contains(a), qPrintable(a));
        if (ParamYK_YYGXH == QLatin1String("9"))
            QVERIFY(Squeezed(text).contains(QStringLiteral("供货单位:测试医药公司类别:测试西药№T260001")));
    }

    void sections_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("sectioned");
        QTest::addColumn<int>("heads");
        QTest::addColumn<int>("subtotals");
        QTest::addColumn<int>("signatures");
        QTest::addColumn<int>("fillers");
        // Ten rows fill the section exactly: no filler is needed and no second, empty section may
        // be started.
        QTest::newRow("exactly one section") << 10 << "Y" << 1 << 0 << 1 << 0;
        // Eleven rows split into 10 and 1. Heading and signatures appear twice, each section gets
        // its subtotal, and the second is padded with 10 - 1 = 9 fillers.
        QTest::newRow("one row more") << 11 << "Y" << 2 << 2 << 2 << 9;
        QTest::newRow("not sectioned") << 11 << "N" << 1 << 0 << 1 << 0;
        QTest::newRow("short") << 3 << "Y" << 1 << 0 << 1 << 7;
    }

    void sections()
    {
        QFETCH(int, lines);
        QFETCH(QString, sectioned);
        QFETCH(int, heads);
        QFETCH(int, subtotals);
        QFETCH(int, signatures);
        QFETCH(int, fillers);
        ParamYK_CKDSFFYDY = sectioned;
        addLongReceipt(QStringLiteral("T260002"), lines);
        const QString text = print(QStringLiteral("T260002"));
        QCOMPARE(count(text, QStringLiteral("中心药库入库单")), heads);
        QCOMPARE(count(text, QStringLiteral("发票号")), heads);
        QCOMPARE(count(text, QStringLiteral("小计")), subtotals);
        QCOMPARE(count(text, QStringLiteral("主管:")), signatures);
        QCOMPARE(count(text, QStringLiteral("---")), fillers);
        QCOMPARE(count(text, QStringLiteral("阿莫西林胶囊")), lines);
        if (subtotals == 2) {
            // Each section sums its own rows; the total covers the note.
            QCOMPARE(lineWith(text, QStringLiteral("小计")), QStringLiteral("小计100.00120.0020.00"));
            // lineWith would find the first section's subtotal again, so the last match is taken:
            // one row of 10.00, 12.00 and 2.00.
            QCOMPARE(SqueezedLines(text).filter(QStringLiteral("小计")).last(), QStringLiteral("小计10.0012.002.00"));
            QCOMPARE(lineWith(text, QStringLiteral("合计")), QStringLiteral("合计110.00132.0022.00"));
        }
    }

    void longNoteContinuesOnTheNextPage()
    {
        addLongReceipt(QStringLiteral("T260003"), 70);
        const QString text = print(QStringLiteral("T260003"));
        QCOMPARE(Pages(text), 2);
        // The captured text has a form feed between pages, so index 1 is the second page.
        const QStringList pages = text.split(QLatin1Char('\f'));
        QCOMPARE(count(text, QStringLiteral("阿莫西林胶囊")), 70);
        // Without sections the column heading is not repeated on the following page, even though
        // the rows run on.
        QCOMPARE(count(text, QStringLiteral("发票号")), 1);
        QVERIFY(Squeezed(pages.at(0)).contains(QStringLiteral("中心药库入库单")));
        QVERIFY(Squeezed(pages.at(1)).contains(QStringLiteral("阿莫西林胶囊70")));
        QVERIFY(Squeezed(pages.at(1)).contains(QStringLiteral("合计700.00840.00140.00")));
        QVERIFY(Squeezed(pages.at(1)).contains(QStringLiteral("主管:")));
    }

    void unknownNumberPrintsAnEmptyForm()
    {
        const QString text = print(QStringLiteral("NOSUCH"));
        QVERIFY(!text.contains(QStringLiteral("入库单")));
        QVERIFY(!text.contains(QStringLiteral("发票号")));
        // With no row found, all ten places of the section are fillers, and the totals are printed
        // as zeros rather than left out.
        QCOMPARE(count(text, QStringLiteral("---")), 10);
        QCOMPARE(lineWith(text, QStringLiteral("折扣金额")), QStringLiteral("折扣金额0.00"));
        QCOMPARE(lineWith(text, QStringLiteral("合计")), QStringLiteral("合计0.000.000.00"));
        QVERIFY(lineWith(text, QStringLiteral("主管:"))
                    .startsWith(QStringLiteral("主管:药品会计:仓管员:采购员:打印日期:2")));
    }

    void cancelStopsTheJob()
    {
        addLongReceipt(QStringLiteral("T260003"), 70);
        // Messages run once when the job starts and once before each row: the third row is cancelled.
        dialog->cancelAt = 4;
        const QString text = print(QStringLiteral("T260003"));
        QVERIFY(PrintAborted);
        // Rows drawn before the cancel stay in the PDF; what must be missing is everything after
        // them, including totals and signatures.
        QCOMPARE(count(text, QStringLiteral("阿莫西林胶囊")), 2);
        QCOMPARE(Pages(text), 1);
        QVERIFY(!Squeezed(text).contains(QStringLiteral("合计")));
        QVERIFY(!Squeezed(text).contains(QStringLiteral("主管:")));
        QCOMPARE(dialog->runs, 4);
        QCOMPARE(dialog->hidden, 1);
    }

    // Mode "1" asks the engine to print at once, "0" to show a preview. The template id comes from
    // the CustomPrintFlags entry of the slot unless a setting overrides it.
    void templateRoute_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("templateId");
        QTest::newRow("first print") << false << 1 << QStringList{} << "1"
                                     << "7";
        QTest::newRow("reprint previews") << true << 1 << QStringList{} << "0"
                                          << "7";
        // Slot 17 holds " 21 " with blanks around it, and the request has to carry the trimmed
        // "21".
        QTest::newRow("second format") << false << 17 << QStringList{} << "1"
                                       << "21";
        // The number in YK_MJYPRKZDYDJ replaces the slot's template 7, and the note goes to the
        // preview even on its first print. With "N", as in the next row, the slot's template is
        // used again.
        QTest::newRow("site 15 narcotic") << false << 1 << QStringList{"YK_YYGXH=15", "YK_MJYPRKZDYDJ=55"} << "0"
                                          << "55";
        QTest::newRow("site 15 ordinary") << false << 1 << QStringList{"YK_YYGXH=15", "YK_MJYPRKZDYDJ=N"} << "1"
                                          << "7";
        QTest::newRow("site 2 template") << true << 1 << QStringList{"YK_YYGXH=2"} << "0"
                                         << "7";
    }

    void templateRoute()
    {
        QFETCH(bool, reprint);
        QFETCH(int, slot);
        QFETCH(QStringList, settings);
        QFETCH(QString, mode);
        QFETCH(QString, templateId);
        ApplyParams(settings);
        // Flags one of the two drugs on the receipt. This holds for all data rows, so the ordinary
        // site 15 case shows that the flag alone does not change the route.
        db->admin(QStringLiteral("UPDATE BM_YD0000 SET MZDJ00 = '1' WHERE YPNM00 = 990002"));
        CustomPrintFlags[1] = QStringLiteral("7");
        CustomPrintFlags[17] = QStringLiteral(" 21 ");
        QList<TemplatePrintRequest> requests;
        SetTemplateEngine([&requests](const TemplatePrintRequest &r) { requests << r; });
        PrintReceipt(QStringLiteral("T260001"), reprint, slot);
        QCOMPARE(pdf->files.size(), 0);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].mode, mode);
        QCOMPARE(requests[0].templateId, templateId);
        QCOMPARE(requests[0].params, QVariantList{QStringLiteral("T260001")});
        QVERIFY(requests[0].masterSql.contains(QStringLiteral("VW_YK_YPRKDZDYDJ_MSQL")));
        QVERIFY(requests[0].detailSql.contains(QStringLiteral("VW_YK_YPRKDZDYDJ_DSQL")));
    }

    void templateWithoutEngineKeepsTheBuiltInLayout()
    {
        // A slot with a template number but no engine installed has to fall back to the built-in
        // layout instead of printing nothing.
        CustomPrintFlags[1] = QStringLiteral("7");
        QVERIFY(Squeezed(print(QStringLiteral("T260001"), true)).contains(QStringLiteral("入库单(补打)")));
    }

    void site2PrintsTheAcceptanceNote_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::newRow("first print") << false;
        QTest::newRow("reprint") << true;
    }

    void site2PrintsTheAcceptanceNote()
    {
        QFETCH(bool, reprint);
        ParamYK_YYGXH = QStringLiteral("2");
        db->admin(QStringLiteral("INSERT INTO BM_ZBQZD0 (ZBQNM0, ZBQBH0, ZBQMC0) VALUES (71, '71', '2026上')"));
        // Only the first drug gets a tender period; the other line keeps its NULL and must still
        // be printed.
        db->admin(QStringLiteral("UPDATE YK_YPRKMX SET ZBQNM0 = 71 WHERE YPNM00 = 990001"));
        const QString text = print(QStringLiteral("T260001"), reprint);
        const QString flat = Squeezed(text);
        QVERIFY(flat.contains(QStringLiteral("澄岭医院中心药库入库验收单")));
        QVERIFY(!flat.contains(QStringLiteral("补打")));
        QVERIFY(flat.contains(QStringLiteral("日期:2026.03.0510:20:30")));
        QCOMPARE(lineWith(text, QStringLiteral("品名")),
                 QStringLiteral("品名规格单位数量购进价购进金额零售价零售金额批号有效期生产厂家备注中标期"));
        QCOMPARE(lineWith(text, QStringLiteral("阿莫西林")),
                 QStringLiteral("阿莫西林胶囊0.25g*24盒1010100.0012120.00B26012028.01.01华东制药备注一2026上"));
        QCOMPARE(count(text, QStringLiteral("--")), 8);
        QVERIFY(!flat.contains(QStringLiteral("折扣金额")));
        QCOMPARE(lineWith(text, QStringLiteral("合计")),
                 QStringLiteral("购进金额合计:150.00零售金额合计:185.00进售差价合计:35.00"));
        QCOMPARE(lineWith(text, QStringLiteral("验收:")),
                 QStringLiteral("验收:仓管员:制单人:赵仓管采购员:钱采购打印日期:") + Squeezed(ServerDate()));
    }

    void noPrinterShowsThePreview()
    {
        // Without a printer the note is still there to look at and to save as a PDF file.
        SetPrintDeviceFactory([](const QString &, const QString &) { return std::unique_ptr<QPagedPaintDevice>(); });
        QTemporaryDir dir;
        TwicePreview preview(dir.filePath(QStringLiteral("preview%1.pdf")));
        SetPrintPreview(&preview);
        PrintReceipt(QStringLiteral("T260001"), false, 1);
        // The preview is a local object, so it has to be unregistered before the function ends.
        SetPrintPreview(nullptr);
        QCOMPARE(preview.titles, QStringList{QStringLiteral("澄岭医院中心药库入库单")});
        QCOMPARE(dialog->shown, 0);
        // Drawn once for the screen and once more for the paper: the totals stay the note's own.
        for (const QString &path : preview.paths) {
            const QString text = PdfCapture::Text(path);
            QCOMPARE(lineWith(text, QStringLiteral("合计")), QStringLiteral("合计137.50185.0047.50"));
        }
    }
};

// The test class is declared in a source file, so the moc output has to be included below for its
// Q_OBJECT code to be compiled.
QTEST_MAIN(TestPrintReceipt)
#include "tst_printreceipt.moc"
