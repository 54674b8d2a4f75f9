// The integrated reports: the list a user may run, parameters typed on the screen and
// bound to the report's SQL, the report previewed as a PDF, exported as .xlsx, and
// the faults a user meets reported without leaving half a report.
#include "filedialogstubs.h"
#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/filedialogs.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "pdfcapture.h"
#include "platform/workbook.h"
#include "printing/abortform.h"
#include "printing/customreport.h"
#include "printing/frmbb_form.h"
#include "printing/printpreview.h"
#include "screenfixture.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <zip.h>

namespace {

// Sets up a database with a few reports of its own, opens the report window on it and drives it as
// a user would: pick a report in the tree, type the parameters, then preview or export. The global
// preview, abort dialog, file dialogs and prompter are replaced by objects that record what
// reaches them, so the checks read PDF text, workbook parts and messages. Every report stores this
// one layout, whose data band needs the columns YPMC00 and RKSL00. A few tests pass by the window
// and call the data and binding functions directly.
const QString Layout = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="3.19">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297">
    <TfrxReportTitle Name="ReportTitle1" Height="50" Top="10">
      <TfrxMemoView Name="Memo1" Left="0" Top="0" Width="700" Height="22" Font.Height="-13"
        Text="入库查询 单号:[参数dataset.&#34;DH&#34;] 制表:[参数dataset.&#34;员工姓名&#34;] 操作员:[参数dataset.&#34;CZY&#34;]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="22" Top="80" DataSetName="主数据Dataset">
      <TfrxMemoView Name="Memo2" Left="0" Top="0" Width="300" Height="22" Text="[主数据Dataset.&#34;YPMC00&#34;]"/>
      <TfrxMemoView Name="Memo3" Left="300" Top="0" Width="100" Height="22" Text="[主数据Dataset.&#34;RKSL00&#34;]"/>
    </TfrxMasterData>
    <TfrxReportSummary Name="ReportSummary1" Height="22" Top="120">
      <TfrxMemoView Name="Memo4" Left="0" Top="0" Width="400" Height="22"
        Text="合计数量:[SUM(&#60;主数据Dataset.&#34;RKSL00&#34;&#62;,MasterData1)]"/>
    </TfrxReportSummary>
  </TfrxReportPage>
</TfrxReport>
)");

// Gives every preview a PDF of its own. An empty titles list therefore means that no preview was
// started, which is how the tests tell a refused or cancelled report from an empty one.
class CustomReportPreview : public IPrintPreview
{
public:
    explicit CustomReportPreview(QString pattern) : m_pattern(std::move(pattern)) {}
    void Preview(const QString &title, const DocumentRenderer &render) override
    {
        titles << title;
        // The count is taken before the new path is added, so the first preview goes to
        // preview0.pdf.
        paths << m_pattern.arg(paths.size());
        // Local on purpose: leaving the function completes the PDF, and only then can lastText
        // read it.
        QPdfWriter writer(paths.last());
        writer.setResolution(300);
        render(writer);
    }
    // Blanks are removed, so neighbouring cells read as one word, such as 板蓝根颗粒10 for a name and
    // its quantity.
    QString lastText() const { return paths.isEmpty() ? QString() : Squeezed(PdfCapture::Text(paths.last())); }
    QStringList titles;
    QStringList paths;

private:
    QString m_pattern;
};

class CancelAt : public IAbortDialog
{
public:
    // runs counts from 1, so -1 is never reached and the dialog never cancels unless a test sets
    // this.
    int cancelAt = -1;
    int runs = 0;
    QList<int> progress;
    void Show() override {}
    void ProcessMessages() override
    {
        // Cancels from inside the message pump, the point where a real click on the cancel button
        // would be handled.
        if (++runs == cancelAt)
            AbortPrintJob();
    }
    // Keeps only the count done so far; the list shows how far a read came before it stopped.
    void Progress(int done, int) override { progress << done; }
    void Hide() override {}
};

// Reads one part out of an .xlsx, which is a zip archive. A file that can't be opened and a part
// that isn't there both give an empty text, so a check with contains then fails instead of
// crashing.
QString ReadPart(const QString &path, const char *part)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(z, part, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, part, 0);
        // Sized from the archive's directory entry first, since zip_fread writes straight into
        // this buffer.
        data.resize(static_cast<qsizetype>(st.size));
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return QString::fromUtf8(data);
}

// A parameter as the report definition would supply it. In these tests value kind 1 is text and 2
// a number, and the flag "2" marks one that receives the output of the preparation procedure.
TReportParam Param(const QString &name, int valueKind, const QString &value, const QString &flag = QStringLiteral("0"))
{
    TReportParam p;
    p.name = name;
    p.valueKind = valueKind;
    p.value = value;
    p.systemFlag = flag;
    return p;
}

} // namespace

class TestCustomReport : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;
    // Held by pointer so that init can build a new set for each test and cleanup can choose the
    // order in which they go.
    ScriptedPrompter *prompter = nullptr;
    CustomReportPreview *preview = nullptr;
    CancelAt *dialog = nullptr;
    SaveAsDialogs *files = nullptr;
    QTemporaryDir *dir = nullptr;
    TFrmBB_FORM *form = nullptr;

    // Adds a report with the shared layout and no SQL; setSql supplies that. State "0" is an
    // active report, "1" one that is kept out of the tree.
    void addReport(int id, int type, int order, const QString &name, const QString &state = QStringLiteral("0"))
    {
        db->admin(QStringLiteral("INSERT INTO BB_FR3BB0 (BBID00, BBNAME, MBLX00, BBBH00, ZT0000, SQLLX0, BBDATA)"
                                 " VALUES (?, ?, ?, ?, ?, 0, convert_to(?, 'UTF8'))"),
                  {id, name, type, order, state, Layout});
        // Each report is also a module with the code 0@ and its id, so report 2 is "0@2"; a user
        // group is granted the report by that code.
        db->admin(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKWBMC, BZ0000) VALUES ('0', ?, ?, '1')"),
                  {QStringLiteral("0@%1").arg(id), name});
    }
    // Replaces the whole SQL of a report. The pieces are numbered from 1, and that number gives
    // their order.
    void setSql(int id, const QStringList &pieces)
    {
        db->admin(QStringLiteral("DELETE FROM BB_SQL000 WHERE BBID00=?"), {id});
        for (int i = 0; i < pieces.size(); ++i)
            db->admin(QStringLiteral("INSERT INTO BB_SQL000 (BBID00, XH0000, SQL000) VALUES (?, ?, ?)"),
                      {id, i + 1, pieces.at(i)});
    }
    // Searches all levels, because the reports hang below the nodes of their types. Gives null
    // when the name isn't in the tree.
    QTreeWidgetItem *reportNode(const QString &name)
    {
        const QList<QTreeWidgetItem *> found = form->Treereport->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void openReport(const QString &name)
    {
        QTreeWidgetItem *node = reportNode(name);
        QVERIFY(node);
        // The handler is called directly with the node, so no mouse position or scrolling is
        // involved.
        form->TreereportClick(node);
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb(true);
        db->connectMain();
        // The reports of this test only: the demo hospital's own are set aside.
        for (const char *table : {"BB_SQL000", "BB_CSMX00", "BB_YCLPCS", "BB_FR3BB0", "BB_MBLX00"})
            db->admin(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // addReport adds the modules again for the reports of this test, so the old ones must be
        // gone first.
        db->admin(QStringLiteral("DELETE FROM XT_XTMK00 WHERE XTDM00 = '0'"));
        db->admin(QStringLiteral("INSERT INTO BB_MBLX00 (MBLX00, MBMC00, MBBH00) VALUES (1, '入库报表', 1),"
                                 " (2, '财务报表', 2)"));
        addReport(1, 1, 1, QStringLiteral("入库明细"));
        addReport(2, 2, 1, QStringLiteral("付款汇总"));
        // Disabled, so it must not show up for anyone, not even for employee 0.
        addReport(3, 1, 2, QStringLiteral("停用报表"), QStringLiteral("1"));
        // The cut falls between :DH and AND with no blank on either side, so whatever joins the
        // pieces has to separate them; run together they would read :DHAND, another name.
        setSql(1, {QStringLiteral("SELECT YPMC00, RKSL00 FROM YK_YPRKMX WHERE RKDH00=:DH"),
                   QStringLiteral("AND RKSL00>=:SL AND :CZY<>'' ORDER BY YPMC00")});
        // Has no parameters and one constant row with the two columns the layout asks for, so it
        // can be run without typing anything.
        setSql(2, {QStringLiteral("SELECT 'x' YPMC00, 1 RKSL00")});
        // DH is a required text, SL an optional number, and CZY a system value taken from
        // 'username', which gets no control on the screen.
        db->admin(QStringLiteral(
            "INSERT INTO BB_CSMX00 (BBID00, XH0000, WBXH00, CSMC00, CSWBMC, CSBJLX, CSZLX0, CSZSQL, SFXTCS,"
            " SFBT00) VALUES (1, 1, 1, 'DH', '入库单号', 1, 1, NULL, '0', 'Y'),"
            " (1, 2, 2, 'SL', '最小数量', 2, 2, NULL, '0', 'N'),"
            " (1, 3, 3, 'CZY', '操作员', 0, 1, 'username', '1', 'N')"));
        db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, LBBH00) VALUES ('T260001', 24, '8')"));
        // Quantities 3 and 10 lie on either side of the 5 typed in one test, so a lower limit
        // shows at once whether it was applied.
        db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKSL00, GJDJ00, GJJE00, LSDJ00)"
                                 " VALUES ('T260001', 990001, '阿莫西林胶囊', 3, 2, 6, 2.35),"
                                 " ('T260001', 990002, '板蓝根颗粒', 10, 10, 100, 12)"));
        ResetSystemParamsForTest();
        // Employee 0 sees all active reports, which spares the other tests any granting of rights.
        SessionEmployeeId = 0;
        SessionEmployeeName = QStringLiteral("赵仓管");
        SetClockSource([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
        prompter = new ScriptedPrompter;
        dir = new QTemporaryDir;
        // The %1 stays in the pattern; the preview fills it in for each file.
        preview = new CustomReportPreview(dir->filePath(QStringLiteral("preview%1.pdf")));
        SetPrintPreview(preview);
        dialog = new CancelAt;
        SetAbortDialog(dialog);
        files = new SaveAsDialogs;
        SetFileDialogs(files);
        // Created last, when the session values and all the replacements are in place, so nothing
        // the window does reaches a real dialog.
        form = new TFrmBB_FORM;
        form->show();
    }

    void cleanup()
    {
        // The window goes first, while everything it uses still exists. Then the global pointers
        // are cleared before their objects are deleted, and the database goes last.
        delete form;
        SetFileDialogs(nullptr);
        SetAbortDialog(nullptr);
        SetPrintPreview(nullptr);
        SetClockSource({});
        delete files;
        delete dialog;
        delete preview;
        delete dir;
        delete prompter;
        delete db;
    }

    void treeListsTheReportsTheUserMayRun_data()
    {
        QTest::addColumn<int>("employee");
        QTest::addColumn<QStringList>("granted"); // modules of the employee's group
        QTest::addColumn<QStringList>("shown");
        // Type nodes and reports appear in one list, each type followed by its reports; 停用报表 is
        // missing because it is disabled.
        QTest::newRow("employee 0 sees every active report")
            << 0 << QStringList() << QStringList{"入库报表", "入库明细", "财务报表", "付款汇总"};
        // The grant covers report 2 only, and the type 入库报表 disappears along with its reports.
        QTest::newRow("others only what their group holds")
            << 9901 << QStringList{"0@2"} << QStringList{"财务报表", "付款汇总"};
        // With no report left there is no type node either.
        QTest::newRow("nothing granted") << 9901 << QStringList() << QStringList();
    }
    void treeListsTheReportsTheUserMayRun()
    {
        QFETCH(int, employee);
        QFETCH(QStringList, granted);
        QFETCH(QStringList, shown);
        // Employee 9901 belongs to group G1 in every row of the table; only the modules granted to
        // the group differ.
        db->admin(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (9901, 'G1')"));
        for (const QString &module : granted)
            db->admin(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('0', 'G1', ?)"), {module});
        SessionEmployeeId = employee;
        // init built the window for employee 0, so the tree has to be loaded again after the
        // session changes.
        form->LoadReportTree();
        QStringList texts;
        // The iterator visits a node before its children, which gives the order the expected lists
        // are written in.
        for (QTreeWidgetItemIterator it(form->Treereport); *it; ++it)
            texts << (*it)->text(0);
        QCOMPARE(texts, shown);
    }

    void runsWithTypedParametersBound()
    {
        openReport(QStringLiteral("入库明细"));
        QCOMPARE(form->GroupBox1->title(), QStringLiteral("入库明细"));
        TypeInto(form, QStringLiteral("param1"), QStringLiteral("T260001"));
        // With the limit 5 the line of 10 stays and the line of 3 drops out.
        TypeInto(form, QStringLiteral("param2"), QStringLiteral("5"));
        ClickControl(form, QStringLiteral("BitBtn1"));
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(preview->titles, QStringList{QStringLiteral("入库明细")});
        const QString text = preview->lastText();
        // 赵仓管 appears twice by two routes: as the employee name offered to every layout, and as
        // CZY, the report's own system parameter.
        QVERIFY2(text.contains(QStringLiteral("入库查询单号:T260001制表:赵仓管操作员:赵仓管")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("板蓝根颗粒10")));
        QVERIFY(!text.contains(QStringLiteral("阿莫西林")));
        // The sum covers the printed rows only; with the filtered line it would be 13.
        QVERIFY(text.contains(QStringLiteral("合计数量:10")));
    }

    void typedTextNeverBecomesSql_data()
    {
        QTest::addColumn<QString>("typed");
        // Spliced into the SQL, this would make the condition true for every line.
        QTest::newRow("quote") << QStringLiteral("x' OR '1'='1");
        // Spliced in, this would close the text after a sheet number that exists and comment out
        // what follows on the line.
        QTest::newRow("comment") << QStringLiteral("T260001' --");
        // Spliced in, this would empty the table, which is why the lines are counted before and
        // after.
        QTest::newRow("statement") << QStringLiteral("'; DELETE FROM YK_YPRKMX; --");
    }
    void typedTextNeverBecomesSql()
    {
        QFETCH(QString, typed);
        const int lines = db->adminValue(QStringLiteral("SELECT count(*) FROM YK_YPRKMX")).toInt();
        openReport(QStringLiteral("入库明细"));
        TypeInto(form, QStringLiteral("param1"), typed);
        ClickControl(form, QStringLiteral("BitBtn1"));
        // No message is expected: odd characters are still valid text, merely a number no sheet
        // has.
        QCOMPARE(prompter->texts(), QStringList());
        const QString text = preview->lastText();
        QVERIFY(!text.contains(QStringLiteral("板蓝根")));
        QVERIFY(!text.contains(QStringLiteral("阿莫西林")));
        QCOMPARE(db->adminValue(QStringLiteral("SELECT count(*) FROM YK_YPRKMX")).toInt(), lines);
    }

    void badInputIsReportedAndNothingPrinted_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QStringList>("sql"); // empty: the fixture's
        QTest::addColumn<QString>("message");
        // The quantity is empty too, but SL is optional, so the one message is due to the missing
        // sheet number.
        QTest::newRow("required number missing") << ""
                                                 << "" << QStringList() << "请输入正确的值!";
        QTest::newRow("number of the wrong type") << "T260001"
                                                  << "abc" << QStringList() << "请输入正确的值!";
        // Many number parsers would take 1e3 as 1000; the screen has to refuse it.
        QTest::newRow("exponent is no number") << "T260001"
                                               << "1e3" << QStringList() << "请输入正确的值!";
        // The parameters are right here, so the fault appears only when the query runs, on a
        // column that doesn't exist.
        QTest::newRow("report SQL fails") << "T260001"
                                          << "" << QStringList{"SELECT NOSUCH FROM YK_YPRKMX"} << "sql语句出错";
    }
    void badInputIsReportedAndNothingPrinted()
    {
        QFETCH(QString, number);
        QFETCH(QString, quantity);
        QFETCH(QStringList, sql);
        QFETCH(QString, message);
        // Replaced before the report is opened, so the window can't be working with the old SQL.
        if (!sql.isEmpty())
            setSql(1, sql);
        openReport(QStringLiteral("入库明细"));
        TypeInto(form, QStringLiteral("param1"), number);
        TypeInto(form, QStringLiteral("param2"), quantity);
        ClickControl(form, QStringLiteral("BitBtn1"));
        QCOMPARE(prompter->records.size(), 1);
        // Either field may match, because the messages don't all arrive in the same part of the
        // prompt.
        QVERIFY2(prompter->records.first().caption == message || prompter->records.first().text == message,
                 qPrintable(prompter->records.first().caption + prompter->records.first().text));
        QCOMPARE(preview->titles.size(), 0);
        // The window stays for the user to correct the parameters.
        QVERIFY(form->isVisible());
        QVERIFY(form->BitBtn1->isEnabled());
    }

    void emptyNumberBindsNull()
    {
        openReport(QStringLiteral("入库明细"));
        TypeInto(form, QStringLiteral("param1"), QStringLiteral("T260001"));
        ClickControl(form, QStringLiteral("BitBtn1"));
        QCOMPARE(prompter->texts(), QStringList());
        // SL is left empty and becomes NULL. RKSL00 >= NULL is true for no row, so even the line
        // of 10 is missing; had it been bound as 0, both lines would have been printed.
        QVERIFY(!preview->lastText().contains(QStringLiteral("板蓝根")));
    }

    void badLayoutIsReported()
    {
        // The XML breaks off with its tags open, so the layout can't be parsed, while the report's
        // SQL stays valid.
        db->admin(QStringLiteral("UPDATE BB_FR3BB0 SET BBDATA=convert_to('<TfrxReport><TfrxReportPage>', 'UTF8')"
                                 " WHERE BBID00=2"));
        openReport(QStringLiteral("付款汇总"));
        ClickControl(form, QStringLiteral("BitBtn1"));
        QCOMPARE(prompter->records.size(), 1);
        // Only the start is compared, which leaves room for the parser's details after it.
        QVERIFY(prompter->records.first().text.startsWith(QStringLiteral("报表文件格式错误")));
        QCOMPARE(preview->titles.size(), 0);
    }

    void enterMovesOnToTheNextParameterThenToOk()
    {
        openReport(QStringLiteral("入库明细"));
        auto *first = FindControl<QLineEdit>(form, QStringLiteral("param1"));
        auto *second = FindControl<QLineEdit>(form, QStringLiteral("param2"));
        // Opening a report puts the cursor in its first parameter by itself.
        QCOMPARE(form->focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(form->focusWidget(), second);
        // The next entry is a system value without a control.
        QTest::keyClick(second, Qt::Key_Return);
        // Enter passes over CZY and stops at the button. It only moves the focus: the check after
        // this shows that nothing has run yet.
        QCOMPARE(form->focusWidget(), form->BitBtn1);
        QCOMPARE(preview->titles.size(), 0);
    }

    void preparationProcedureFeedsItsOutput_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("rows");
        // The procedure turns the typed t260001 into T260001, the number the stored lines carry.
        QTest::newRow("output bound") << "yk_test_prep" << QStringList() << true;
        // A failing preparation is reported and the report still runs, without its output.
        QTest::newRow("failure") << "yk_test_missing" << QStringList{"预处理过程执行失败"} << false;
    }
    void preparationProcedureFeedsItsOutput()
    {
        QFETCH(QString, procedure);
        QFETCH(QStringList, messages);
        QFETCH(bool, rows);
        // Created in both cases; the failing one names yk_test_missing, which doesn't exist.
        db->admin(QStringLiteral("CREATE PROCEDURE yk_test_prep(IN a text, INOUT o text) LANGUAGE plpgsql AS"
                                 " $$ BEGIN o := upper(a); END $$"));
        db->admin(QStringLiteral("UPDATE BB_FR3BB0 SET YCLPRO=? WHERE BBID00=1"), {procedure});
        // The input A takes its value from ':dh', which reaches the typed DH although the case
        // differs; O is the output and has no value of its own.
        db->admin(QStringLiteral("INSERT INTO BB_YCLPCS (BBID00, XH0000, CSMC00, OUTBZ0, CSLX00, CSZ000) VALUES"
                                 " (1, 1, 'A', 'in', 'CHAR', ':dh'), (1, 2, 'O', 'OUT', 'CHAR', NULL)"));
        // SFXTCS '2' makes PRE the parameter that receives the output, with no control on the
        // screen.
        db->admin(QStringLiteral("INSERT INTO BB_CSMX00 (BBID00, XH0000, WBXH00, CSMC00, CSBJLX, CSZLX0, SFXTCS)"
                                 " VALUES (1, 4, 4, 'PRE', 0, 1, '2')"));
        // Reads by :PRE alone. The typed number is in small letters and matches no line itself, so
        // rows can appear only if the output was bound.
        setSql(1, {QStringLiteral("SELECT YPMC00, RKSL00 FROM YK_YPRKMX WHERE RKDH00=:PRE ORDER BY YPMC00")});
        openReport(QStringLiteral("入库明细"));
        TypeInto(form, QStringLiteral("param1"), QStringLiteral("t260001"));
        ClickControl(form, QStringLiteral("BitBtn1"));
        QStringList captions;
        for (const PromptRecord &r : prompter->records)
            captions << r.caption;
        QCOMPARE(captions, messages);
        // One preview in both cases: after a failed preparation the report is still shown, only
        // without rows.
        QCOMPARE(preview->titles.size(), 1);
        QCOMPARE(preview->lastText().contains(QStringLiteral("板蓝根颗粒10")), rows);
    }

    // A report of a stored procedure's result runs on the reports' own connection: it reads
    // what is committed, and the main connection's open work stays open and untouched.
    void procedureReportRunsOnItsOwnConnection()
    {
        // Returns the id of the server process in the first column and the count of visible lines
        // in the second, so one row tells both which connection ran it and what that connection
        // could see.
        db->admin(QStringLiteral(
            "CREATE FUNCTION tst_lines(p_dh varchar) RETURNS TABLE (YPMC00 text, RKSL00 bigint) LANGUAGE sql"
            " AS $$ SELECT pg_backend_pid()::text, count(*) FROM YK_YPRKMX WHERE RKDH00 = p_dh $$"));
        // Left uncommitted on the main connection: a third line that no other connection can see.
        ExecSql(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, RKSL00, GJDJ00, GJJE00, LSDJ00)"
                               " VALUES ('T260001', 990003, '未保存的药', 1, 1, 1, 1)"));
        CustomReportDefinition report;
        report.id = 2;
        // Kind 1 runs the function named in procedureName instead of SQL text.
        report.sqlKind = 1;
        report.procedureName = QStringLiteral("tst_lines");
        TReportParam number;
        number.name = QStringLiteral("DH");
        number.value = QStringLiteral("T260001");
        const ReportDataSet data = RunCustomReportData(report, {number}, false);
        QCOMPARE(data.rows.size(), 1);
        // A different process id means a different connection.
        QVERIFY(data.rows[0][0].toString() != QueryValue(QStringLiteral("select pg_backend_pid()")));
        // Two, not three: the open insert stays invisible to the report.
        QCOMPARE(data.rows[0][1].toInt(), 2);
        // The report neither committed nor rolled back the main connection's work; that is done
        // here by the test.
        QVERIFY(His().InTransaction());
        RollbackQuietly();
        // Still two after the rollback, so the insert had not been committed along the way.
        QCOMPARE(db->adminValue(QStringLiteral("SELECT count(*) FROM YK_YPRKMX WHERE RKDH00='T260001'")).toInt(), 2);
    }

    void missingReportIsSaid()
    {
        form->LoadReport(99);
        QCOMPARE(prompter->texts(), QStringList{QStringLiteral("自定义报表不存在!")});
        // No report is left selected after the failure, so the buttons have nothing to run.
        QCOMPARE(form->CurrentReport, 0);
    }

    void exportsTheRowsAsXlsx()
    {
        // The replaced save dialog answers with this path.
        files->path = dir->filePath(QStringLiteral("out.xlsx"));
        openReport(QStringLiteral("入库明细"));
        TypeInto(form, QStringLiteral("param1"), QStringLiteral("T260001"));
        // The limit 0 keeps both lines, and the export has to hold both.
        TypeInto(form, QStringLiteral("param2"), QStringLiteral("0"));
        ClickControl(form, QStringLiteral("BtnExport"));
        QCOMPARE(prompter->texts(), QStringList());
        // The workbook keeps its texts in a shared table and the numbers in the sheet itself, so
        // each is looked for in its own part.
        const QString strings = ReadPart(files->path, "xl/sharedStrings.xml");
        QVERIFY2(strings.contains(QStringLiteral("阿莫西林胶囊")), qPrintable(strings));
        QVERIFY(strings.contains(QStringLiteral("板蓝根颗粒")));
        QVERIFY(ReadPart(files->path, "xl/worksheets/sheet1.xml").contains(QStringLiteral("<v>10</v>")));
    }

    // A spreadsheet program reads the report's numbers as numbers it can sum and its
    // stored dates as dates; codes keep their digits.
    void exportedCellsKeepTheirKinds_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("amount") << "1207.5::numeric(14,2) AS JE0000" << int(WorkbookCell::Number) << QVariant(1207.5);
        QTest::newRow("negative half") << "(-0.25)::numeric(14,2) AS CJ0000" << int(WorkbookCell::Number)
                                       << QVariant(-0.25);
        // 100 / 24 = 4.1666..., rounded to 4.167 by the query; the cell has to hold exactly that,
        // not a text.
        QTest::newRow("part box") << "round(100 / 24.0, 3) AS RKSL00" << int(WorkbookCell::Number) << QVariant(4.167);
        // The same digits come again in the last row as varchar(20). Only the fixed width of eight
        // characters makes them a date here.
        QTest::newRow("stored date") << "'20261214'::char(8) AS RKRQ00" << int(WorkbookCell::Date)
                                     << QVariant(QDate(2026, 12, 14));
        // As a number this would lose its leading zeros and become 123.
        QTest::newRow("code") << "'00123'::varchar(10) AS YPBM00" << int(WorkbookCell::Text)
                              << QVariant(QStringLiteral("00123"));
        QTest::newRow("number of a note")
            << "'20261214'::varchar(20) AS DJH000" << int(WorkbookCell::Text) << QVariant(QStringLiteral("20261214"));
    }
    void exportedCellsKeepTheirKinds()
    {
        QFETCH(QString, expression);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        files->path = dir->filePath(QStringLiteral("kinds.xlsx"));
        // The tested expression becomes the second column, behind a plain text.
        setSql(2, {QStringLiteral("SELECT '药品' AS YPMC00, ") + expression});
        openReport(QStringLiteral("付款汇总"));
        ClickControl(form, QStringLiteral("BtnExport"));
        QCOMPARE(prompter->texts(), QStringList());
        const WorkbookSheet sheet = ReadFirstSheet(files->path);
        // A heading row and one row of data.
        QCOMPARE(sheet.rows.size(), 2);
        // Row 1 is the data and column 1 the tested expression, both counted from zero.
        const WorkbookCell cell = sheet.rows.at(1).value(1);
        QCOMPARE(int(cell.kind), kind);
        if (cell.kind == WorkbookCell::Number)
            QCOMPARE(cell.number, value.toDouble());
        else if (cell.kind == WorkbookCell::Date)
            QCOMPARE(cell.date, value.toDate());
        else
            QCOMPARE(cell.text, value.toString());
        // The amounts keep the decimals of their column.
        if (expression.contains(QLatin1String("numeric(14,2)")))
            QVERIFY(ReadPart(files->path, "xl/styles.xml").contains(QStringLiteral("formatCode=\"0.00\"")));
    }

    void longReadCanBeCancelled()
    {
        // 5000 rows are enough for several progress reports before the read would end by itself.
        setSql(2, {QStringLiteral("SELECT '药品' || g YPMC00, g RKSL00 FROM generate_series(1, 5000) g")});
        openReport(QStringLiteral("付款汇总"));
        // The dialog is asked once per 500 rows, so the second time falls at 1000.
        dialog->cancelAt = 2;
        ClickControl(form, QStringLiteral("BitBtn1"));
        // No 1500 follows, so the read stopped at the cancel instead of running to the end.
        QCOMPARE(dialog->progress, (QList<int>{500, 1000}));
        QCOMPARE(preview->titles.size(), 0);
        // Cancelling is the user's own wish and not a fault, so nothing is reported.
        QCOMPARE(prompter->texts(), QStringList());
    }

    void bindsOnlyTheReportsParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QStringList>("values");
        // The value is bound once for each placeholder, not once for each name.
        QTest::newRow("each occurrence") << "a=:DH or b=:DH"
                                         << "a=? or b=?" << QStringList{"T1", "T1"};
        // Inside quotes :DH is plain text; only the second one is a parameter.
        QTest::newRow("quoted text kept") << "':DH' || :DH"
                                          << "':DH' || ?" << QStringList{"T1"};
        // The second colon of :: must not be taken for the start of a parameter named text.
        QTest::newRow("casts kept") << "x::text=:DH"
                                    << "x::text=?" << QStringList{"T1"};
        // The whole name has to match; replacing the first letters would leave ?X behind.
        QTest::newRow("longer name not cut") << ":DHX and :DH"
                                             << ":DHX and ?" << QStringList{"T1"};
        QTest::newRow("case matters") << ":dh"
                                      << ":dh" << QStringList();
        QTest::newRow("number") << "n>=:SL"
                                << "n>=?" << QStringList{"12.5"};
        // OUT carries an empty value of its own; the 77 bound for it is the preparation output
        // handed to BindReportSql.
        QTest::newRow("pre-processing output") << "k=:OUT"
                                               << "k=?" << QStringList{"77"};
    }
    void bindsOnlyTheReportsParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, bound);
        QFETCH(QStringList, values);
        const QList<TReportParam> params{Param(QStringLiteral("DH"), 1, QStringLiteral("T1")),
                                         Param(QStringLiteral("SL"), 2, QStringLiteral("12.5")),
                                         Param(QStringLiteral("OUT"), 1, QString(), QStringLiteral("2"))};
        const BoundReportSql b = BindReportSql(sql, params, QStringLiteral("77"));
        QCOMPARE(b.sql, bound);
        QStringList got;
        for (const QVariant &v : b.values)
            got << v.toString();
        // Compares the order as well, because each ? takes the value at its own position.
        QCOMPARE(got, values);
    }
};

QTEST_MAIN(TestCustomReport)
#include "tst_customreport.moc"
