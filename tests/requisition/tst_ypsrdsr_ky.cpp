// The research requisition entry on the demo research store (61) for the research
// pharmacy (62): lines built from a range of medication numbers of the demo project 1,
// saved, reopened, edited and deleted; the checks before a save; numbers written twice
// or not held by the store refused; a failed save leaves nothing; and the screen opened
// by form name for editing, as the requisition query opens it.
#include "entryscreenfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/screenhost.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/yk_ypsrdsr_ky.h"
#include "shell/screenregistry.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

namespace {

// Demo project 1: disease kind 11 (numbered trial drug 101, stocked as drug 31 in boxes of
// 24 at 37.45 / 43.07, numbers "001"-"200" with ids 1-200), disease kind 12 (trial drug
// 103 without numbers, drug 33).
constexpr int KyProject = 1;
constexpr int KyNumbered = 11;
constexpr int KyFree = 12;
constexpr int KyNumberedDrug = 101;
constexpr int KyFreeDrug = 103;

// A host that opens a screen from its registered class, as the main window does.
class KyRegistryHost : public MdiScreenHost
{
public:
    using MdiScreenHost::MdiScreenHost;
    // Answers with a screen that is already open, then with a new one from the class registered
    // under "T" plus the form name, and leaves names without a registered class to the base host.
    // "frmYK_YPSRDSR_KY" is therefore looked up as "TfrmYK_YPSRDSR_KY".
    QWidget *OpenScreen(const QString &formName) override
    {
        if (QWidget *open = FindOpenScreen(formName))
            return open;
        const ScreenFactory create = FindScreenClass(QLatin1Char('T') + formName);
        if (!create)
            return MdiScreenHost::OpenScreen(formName);
        TfrmRootModel *screen = create();
        // The screen is handed to the host before it is returned, so a later search by form name
        // can find it.
        AddScreen(screen);
        return screen;
    }
};

// One entry per row in row order. A null field gives an empty string rather than being skipped, so
// positions in the list match row numbers.
QStringList kyColumn(const YkQuery *q, const QString &field)
{
    QStringList out;
    for (int row = 0; row < q->RecordCount(); ++row)
        out << q->Value(row, field).toString().trimmed();
    return out;
}

} // namespace

// Each test drives the screen through its public handlers and then compares three things: the
// messages collected by f.prompter, the grid's query behind lines(), and the rows in the database.
// init() prepares stock and session anew for each test, so no test builds on another.
class TestYpsrdsrKy : public QObject, EntryScreenFixture<TfrmYK_YPSRDSR_KY>
{
    Q_OBJECT

    // A confirmed research receipt of the numbered packages (one box each) of drug 31.
    void receive(const QString &no, int from, int to, int drug = 31)
    {
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, GHDWNM, RKLXBH, FKFSBH, ZKJE00,"
                                   " LBBH00, JHRQ00, JHSJ00, XMID00, GCBZID) VALUES (?, 61, 1004, 10101, '01', '01',"
                                   " 0, '0', '20260301', '09:00:00', 1, 11)"),
                    {no});
        // generate_series makes one line per number, with the id equal to the number and the text
        // padded to three digits: 1 to 12 gives twelve lines from "001" with id 1 to "012" with id
        // 12. These pairs must agree with the demo's own numbers, or the stock would belong to
        // other packages.
        f.db->admin(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                   " FPGJDJ, GJDJ00, KL0000, GJJE00, LSDJ00, PFDJ00, ZKJE00, SCPH00, YPSXRQ, JHRQ00,"
                                   " BHID00, BH0000) SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 1, GJJ000,"
                                   " GJJ000, 1, GJJ000, LSJ000, PFJ000, 0, 'XH250301', '20271231', '20260301', n,"
                                   " lpad(n::text, 3, '0') FROM BM_YD0000, generate_series(?::int, ?::int) n"
                                   " WHERE YPNM00 = ? ORDER BY n"),
                    {no, from, to, drug});
        // The status changes in a statement of its own after the lines are in, so the receipt is
        // complete at the moment it becomes confirmed.
        f.db->admin(QStringLiteral("UPDATE YK_YPRKD0 SET RKZT00 = '1', QRRQ00 = '20260301', QRSJ00 = '09:30:00',"
                                   " QRRBH0 = 1004 WHERE RKDH00 = ?"),
                    {no});
    }

    // The choice is followed by a direct call of the exit handler, so the screen reacts to the
    // project without the test having to move the focus. chooseDepartment() works the same way.
    void chooseProject(int project)
    {
        EntryFixture::choose(screen->IEdtXMBH, QStringLiteral("XMID00=?"), {project});
        screen->IEdtXMBHExit();
    }
    void chooseDepartment(int dept)
    {
        EntryFixture::choose(screen->IEdtLYBM, QStringLiteral("BMBH00=?"), {dept});
        screen->IEdtLYBMExit();
    }
    // Selects by the stored value, not by the caption. A value that is not in the list gives index
    // -1, so the box must already be filled with the entries that belong to the choices made
    // before.
    static void chooseValue(TExpandComboBox *box, int value)
    {
        box->SetItemIndex(int(box->Values().indexOf(QString::number(value))));
    }
    void chooseDisease(int disease)
    {
        chooseValue(screen->EcbGCBZ, disease);
        screen->EcbGCBZChange();
    }
    void chooseDrug(int drug)
    {
        chooseValue(screen->EcmbYPMC, drug);
        screen->EcmbYPMCChange();
    }
    // Typed into the range boxes and Enter in the quantity.
    void range(const QString &first, const QString &last, const QString &quantity = QStringLiteral("1"))
    {
        screen->EdtBH01->setText(first);
        screen->EdtBH02->setText(last);
        screen->EdtSL00->setText(quantity);
        screen->EdtSL00KeyDown(Qt::Key_Return);
    }
    // Add with the pharmacy, project 1, the disease kind and its trial drug.
    void start(int disease = KyNumbered, int drug = KyNumberedDrug)
    {
        // The order matters: the project comes before its disease kind and the disease kind before
        // its trial drug, because chooseValue() can find a value only once the box lists it.
        screen->TBtnAddClick();
        chooseProject(KyProject);
        chooseDepartment(62);
        chooseDisease(disease);
        chooseDrug(drug);
    }
    // Lines of the grid without the blank one a range leaves at the end.
    QStringList numbers() const
    {
        // At most one row is dropped, and only when its drug name is null. After the range 001 to
        // 003 the grid has four rows and this returns three numbers; a reopened document without a
        // blank row loses nothing.
        QStringList n = kyColumn(lines(), QStringLiteral("BH0000"));
        if (!n.isEmpty() && lines()->Value(lines()->RecordCount() - 1, QStringLiteral("YPMC00")).isNull())
            n.removeLast();
        return n;
    }
    QString saved() const { return screen->UMEdtSLDH->text().trimmed(); }
    QString storedNumbers(const QString &number) const
    {
        // Gives number and id pairs in line order, such as "001:1,002:2". Without lines string_agg
        // returns null, which becomes an empty string here.
        return f.db
            ->adminValue(QStringLiteral("SELECT string_agg(BH0000||':'||BHID00,',' ORDER BY YPQLPC) FROM YK_YPQLMX"
                                        " WHERE YPQLDH=?"),
                         {number})
            .toString();
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        // The session values are set after f.start() and before show(), so the screen is created
        // for store 61 and employee 1004. The saved head is later checked for these same values.
        StoreDeptId = 61;
        SessionEmployeeId = 1004;
        SessionDeptName = QStringLiteral("科研药库");
        // Two-digit numbers of the hypertension kind, beside the demo's three-digit ones.
        f.db->admin(QStringLiteral("INSERT INTO KY_YYBH00 (BHID00, XMID00, GCBZID, BH0000) SELECT 90000 + n, 1, 11,"
                                   " lpad(n::text, 2, '0') FROM generate_series(8, 11) n"));
        // Packages 001 to 012 are now in stock, while 013 and 014 exist as numbers without stock;
        // the refusal tests depend on that border. The two-digit numbers inserted above have no
        // receipt either, so they serve for building lines and not for saving.
        receive(QStringLiteral("KYR001"), 1, 12);
        show();
    }
    // Qt Test runs this after each test, also after a failed one, so a screen left in editing does
    // not reach the next test.
    void cleanup() { closeAndFinish(); }

    void rangeBuildsOneLinePerNumber_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ids");
        // "08" must keep its padding and find id 90008. Matching by numeric value could hit "008"
        // with id 8 instead, which is why both lengths are present in the same disease kind.
        QTest::newRow("08-11") << "08"
                               << "11" << QStringList{"08", "09", "10", "11"}
                               << QStringList{"90008", "90009", "90010", "90011"};
        QTest::newRow("001-003") << "001"
                                 << "003" << QStringList{"001", "002", "003"} << QStringList{"1", "2", "3"};
        // A first number above the last one builds no line and, as the test checks, gives no
        // message.
        QTest::newRow("5-3 nothing") << "5"
                                     << "3" << QStringList{} << QStringList{};
    }
    void rangeBuildsOneLinePerNumber()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ids);
        start();
        // Messages from the preparation are dropped, so the empty list expected below speaks for
        // the range alone.
        f.prompter->clear();
        range(first, last);
        QCOMPARE(f.prompter->texts(), QStringList());
        QCOMPARE(numbers(), texts);
        QStringList gotIds = kyColumn(lines(), QStringLiteral("BHID00"));
        // The last row is the blank one the range leaves. It is there even when no number was
        // built, so for 5 to 3 the list goes from one empty entry to none.
        gotIds.removeLast();
        QCOMPARE(gotIds, ids);
        // Without numbers row 0 is the blank line, and the field checks below would have nothing
        // to compare.
        if (texts.isEmpty())
            return;
        // One box of drug 31 per number at the catalogue's prices.
        for (const auto &[field, value] :
             {std::pair{"YPNM00", "31"}, std::pair{"QLDW00", "盒"}, std::pair{"ZHL000", "24"},
              std::pair{"QLDJ00", "43.07"}, std::pair{"GJDJ00", "37.45"}, std::pair{"QLSL00", "1"},
              std::pair{"GCBZMC", "原发性高血压"}, std::pair{"C_QLJE", "43.07"}})
            QCOMPARE(lines()->Value(0, QLatin1String(field)).toString(), QString::fromUtf8(value));
    }

    void aDrugWithoutNumbersGivesOneLineWhenTheUserGoesOn_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void aDrugWithoutNumbersGivesOneLineWhenTheUserGoesOn()
    {
        QFETCH(bool, goOn);
        start(KyFree, KyFreeDrug);
        // The answer has to be queued before the range is entered, because the question comes up
        // inside that call.
        f.prompter->answer({goOn});
        range(QString(), QString(), QStringLiteral("2"));
        QCOMPARE(f.prompter->last(), QStringLiteral("未输入用药编号，是否继续？"));
        // Going on gives the drug line plus a new blank one, two rows in all; declining leaves the
        // single blank row that Add created.
        QCOMPARE(lines()->RecordCount(), goOn ? 2 : 1);
        if (!goOn)
            return;
        // A line without a package number carries the id 999999999 together with an empty number
        // text, so the id field is filled on such lines too.
        QCOMPARE(lines()->Value(0, QStringLiteral("BHID00")).toString(), QStringLiteral("999999999"));
        QCOMPARE(lines()->Value(0, QStringLiteral("BH0000")).toString(), QString());
        // The line holds the stocked drug 33, not the trial drug 103 that was chosen in the box.
        QCOMPARE(lines()->Value(0, QStringLiteral("YPNM00")).toInt(), 33);
    }

    void theRangeChecksStopWithTheirMessages_data()
    {
        // The column names the choice left out. "free" leaves nothing out but switches to the
        // disease kind without numbers, and an empty text makes all choices for the numbered drug.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::newRow("department") << "department"
                                    << "001"
                                    << "002"
                                    << "1"
                                    << "领用部门不能为空！";
        QTest::newRow("disease kind") << "disease"
                                      << "001"
                                      << "002"
                                      << "1"
                                      << "观察病种不能为空！";
        QTest::newRow("trial drug") << "drug"
                                    << "001"
                                    << "002"
                                    << "1"
                                    << "药物名称不能为空！";
        QTest::newRow("last number") << ""
                                     << "001"
                                     << ""
                                     << "1"
                                     << "用药编号不能为空！";
        QTest::newRow("quantity") << ""
                                  << "001"
                                  << "002"
                                  << ""
                                  << "数量不能为空！";
        // A first number without a last one gets a different message here than for the numbered
        // drug in the row "last number", although the boxes are filled alike; the chosen drug
        // decides.
        QTest::newRow("one box of a free drug") << "free"
                                                << "1"
                                                << ""
                                                << "1"
                                                << "请输入连续的用药编号！";
    }
    void theRangeChecksStopWithTheirMessages()
    {
        QFETCH(QString, missing);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        screen->TBtnAddClick();
        chooseProject(KyProject);
        if (missing != QLatin1String("department"))
            chooseDepartment(62);
        if (missing != QLatin1String("disease"))
            chooseDisease(missing == QLatin1String("free") ? KyFree : KyNumbered);
        // Without a disease kind the drug is skipped as well, since its box depends on it. Two
        // choices are then missing, and the expected message shows that the disease kind is
        // checked before the drug.
        if (missing != QLatin1String("drug") && missing != QLatin1String("disease"))
            chooseDrug(missing == QLatin1String("free") ? KyFreeDrug : KyNumberedDrug);
        f.prompter->clear();
        range(first, last, quantity);
        // The whole list is compared, so a check that reported its message and then ran on into
        // the next one would fail here.
        QCOMPARE(f.prompter->texts(), QStringList{message});
        // The blank row from Add is still the only one: a stopped range adds no line.
        QCOMPARE(lines()->RecordCount(), 1);
    }

    void savesReopensAndShowsTheChain()
    {
        const int before = f.count(QStringLiteral("YK_YPQLD0"));
        start();
        range(QStringLiteral("001"), QStringLiteral("003"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        const QString number = saved();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0")), before + 1);
        // The head is checked for its owner, target and state in one condition: store 61 requests
        // from pharmacy 62, the status is '0', and project and disease kind are stored on the
        // head. Reopening needs the last two to fill the boxes again.
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"),
                         QStringLiteral("YPQLDH='%1' AND YKBMBH=61 AND CKQXBH=62 AND CZYBH0=1004 AND LYRBH0 IS NULL"
                                        " AND QLZT00='0' AND CKLXBH='05' AND XMID00=1 AND GCBZID=11")
                             .arg(number)),
                 1);
        QCOMPARE(storedNumbers(number), QStringLiteral("001:1,002:2,003:3"));

        // Add followed by Cancel takes the saved document off the screen, so that the values
        // compared after open() have to come from the database.
        screen->TBtnAddClick();
        screen->TBtnCancelClick();
        open(number);
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(numbers(), (QStringList{"001", "002", "003"}));
        QCOMPARE(screen->IEdtLYBM->text(), QStringLiteral("科研药房"));
        QCOMPARE(screen->IEdtXMBH->text(), QStringLiteral("降压片XH101随机双盲对照研究"));
        QCOMPARE(screen->EcbGCBZ->currentText(), QStringLiteral("原发性高血压"));
        QCOMPARE(screen->EcmbYPMC->currentText(), QStringLiteral("降压片XH101"));
        // Besides the captions, the numeric keys must be restored, because a later edit works with
        // them and not with the displayed names.
        QCOMPARE(screen->CurrentProject(), KyProject);
        QCOMPARE(screen->CurrentDisease(), KyNumbered);
    }

    void anEditedRangeReplacesTheLines()
    {
        start();
        range(QStringLiteral("001"), QStringLiteral("003"));
        screen->TBtnSaveClick();
        const QString number = saved();
        screen->TBtnEditClick();
        QCOMPARE(screen->EditMode, 2);
        // In editing, a new range takes the place of the loaded lines. This differs from a fresh
        // entry, where a second range adds to the first, as the test for numbers entered twice
        // relies on.
        range(QStringLiteral("004"), QStringLiteral("005"), QStringLiteral("1"));
        QCOMPARE(numbers(), (QStringList{"004", "005"}));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        // Both the grid and the table must show the exchange; 001 to 003 have to be gone from the
        // stored document, not merely joined by the new lines. The head keeps its number.
        QCOMPARE(storedNumbers(number), QStringLiteral("004:4,005:5"));
        QCOMPARE(
            f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='%1' AND XMID00=1 AND GCBZID=11").arg(number)),
            1);
    }

    void cancelShowsTheStoredHeadAgain()
    {
        start();
        range(QStringLiteral("001"), QStringLiteral("002"));
        screen->TBtnSaveClick();
        screen->TBtnEditClick();
        // Changes the head without saving. The check after it proves the box really moved, so that
        // the value found after Cancel is a restored one.
        chooseDisease(KyFree);
        QCOMPARE(screen->EcbGCBZ->currentText(), QStringLiteral("高血压性心脏病"));
        screen->TBtnCancelClick();
        QCOMPARE(screen->EditMode, 0);
        QCOMPARE(screen->EcbGCBZ->currentText(), QStringLiteral("原发性高血压"));
        QCOMPARE(screen->EcmbYPMC->currentText(), QStringLiteral("降压片XH101"));
        QCOMPARE(numbers(), (QStringList{"001", "002"}));
    }

    void missingNumbersBlockTheSaveWithTheirList()
    {
        // The numbers are removed from the project's list before the range is entered. The range
        // still builds lines for 005 and 006, and the save is the step that finds them missing;
        // 004 remains valid and is not named.
        f.db->admin(QStringLiteral("DELETE FROM KY_YYBH00 WHERE BHID00 IN (5, 6)"));
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        const int rows = f.count(QStringLiteral("YK_YPQLMX"));
        start();
        range(QStringLiteral("004"), QStringLiteral("006"));
        // the blank line the range left is dropped, not listed
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(),
                 QStringLiteral("以下用药编号(005,006,)不存在与相对应科研用药编号!请核对，作出调整！"));
        checkNothingSaved(heads, rows);
    }

    void theLineLimitRefusesOneLineTooMany_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("savedIt");
        // Ten numbers leave eleven rows in the grid, counting the blank one, and still pass a
        // limit of 10, so the blank row must not be counted. All eleven packages are in stock,
        // which leaves the limit as the sole reason for refusing the second case.
        QTest::newRow("10 lines") << "010" << true;
        QTest::newRow("11 lines") << "011" << false;
    }
    void theLineLimitRefusesOneLineTooMany()
    {
        QFETCH(QString, last);
        QFETCH(bool, savedIt);
        // Both parameters are set before Add, and the 10 given here is also the number that
        // appears in the refusal message.
        ParamYK_RCKTJDSFKZSRHS = QStringLiteral("Y");
        ParamYK_RCKTJDDYHS = 10;
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        start();
        range(QStringLiteral("001"), last);
        f.prompter->clear();
        screen->TBtnSaveClick();
        if (savedIt) {
            QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
            QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='%1'").arg(saved())), 10);
        } else {
            QCOMPARE(f.prompter->last(), QStringLiteral("一张单据最多允许输入10条药品!"));
            QCOMPARE(f.count(QStringLiteral("YK_YPQLD0")), heads);
        }
    }

    void aQuantityOfNothingIsInvalid()
    {
        start();
        range(QStringLiteral("001"), QStringLiteral("002"));
        // The second line is made invalid while the first stays good: a single bad line has to
        // hold back the whole document.
        QVERIFY(type(1, QStringLiteral("QLSL00"), QStringLiteral("0")));
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("数量为无效数据!"));
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0")), heads);
    }

    void moreThanTwoDecimalsAreToldAndKept()
    {
        start();
        range(QStringLiteral("001"), QStringLiteral("001"));
        f.prompter->clear();
        QVERIFY(type(0, QStringLiteral("QLSL00"), QStringLiteral("1.25")));
        // Two decimals pass without a word. The third brings the message, but the value 1.234
        // stays in the line, so the message informs and does not correct.
        QVERIFY(!f.prompter->shown(QStringLiteral("小数点后只能输入两位小数！")));
        QVERIFY(type(0, QStringLiteral("QLSL00"), QStringLiteral("1.234")));
        QVERIFY(f.prompter->shown(QStringLiteral("小数点后只能输入两位小数！")));
        QCOMPARE(lines()->Value(0, QStringLiteral("QLSL00")).toDouble(), 1.234);
    }

    void deletesHeadAndLines()
    {
        start();
        range(QStringLiteral("001"), QStringLiteral("002"));
        screen->TBtnSaveClick();
        const QString number = saved();
        // The confirmation is answered in advance, as the question is asked inside the delete
        // handler.
        f.prompter->answer({true});
        screen->TBtnDeleteClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPQLD0"), QStringLiteral("YPQLDH='%1'").arg(number)), 0);
        QCOMPARE(f.count(QStringLiteral("YK_YPQLMX"), QStringLiteral("YPQLDH='%1'").arg(number)), 0);
    }

    void anIssuedRequisitionDoesNotLoad()
    {
        start();
        range(QStringLiteral("001"), QStringLiteral("001"));
        screen->TBtnSaveClick();
        const QString number = saved();
        // The status is changed directly in the database, behind the screen's back. The load then
        // treats the document as missing and leaves the grid with no rows, not even a blank one.
        f.db->admin(QStringLiteral("UPDATE YK_YPQLD0 SET QLZT00='1' WHERE YPQLDH=?"), {number});
        open(number);
        QCOMPARE(f.prompter->last(), QStringLiteral("该申领单不存在！"));
        QCOMPARE(lines()->RecordCount(), 0);
    }

    // Mended: the same package twice, or a package the store does not hold, is refused by name.
    void numbersTwiceOrNotInStockAreRefused_data()
    {
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QString>("message");
        // The texts are read in pairs of first and last number. 001 to 002 and 002 to 003 share
        // 002, which is the one number the message may name.
        QTest::newRow("twice") << QStringList{"001", "002", "002", "003"}
                               << QStringLiteral("以下用药编号重复输入:002,请核对！");
        // Of 011 to 014 the first two were received in init(), so 013 and 014 are listed.
        QTest::newRow("not in stock") << QStringList{"011", "014"}
                                      << QStringLiteral("以下用药编号在本库没有库存:013,014,请核对！");
    }
    void numbersTwiceOrNotInStockAreRefused()
    {
        QFETCH(QStringList, ranges);
        QFETCH(QString, message);
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        const int rows = f.count(QStringLiteral("YK_YPQLMX"));
        // The highest number drawn so far is remembered. A refused save must leave it unchanged,
        // which means the checks have to run before a document number is taken, otherwise refusals
        // would leave gaps in the sequence.
        const QString counter =
            f.db->adminValue(QStringLiteral("SELECT max(DQXH00) FROM XT_DJBHJS WHERE DJBHJM='YKYPQLDH'")).toString();
        start();
        for (int i = 0; i + 1 < ranges.size(); i += 2)
            range(ranges.at(i), ranges.at(i + 1));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), message);
        checkNothingSaved(heads, rows);
        QCOMPARE(
            f.db->adminValue(QStringLiteral("SELECT max(DQXH00) FROM XT_DJBHJS WHERE DJBHJM='YKYPQLDH'")).toString(),
            counter);
    }

    // Placebo and active drug share the disease kind's numbers: 013 received as the
    // placebo is refused on a line of the active drug, naming the number and the
    // drug that holds it (its issue would give nothing).
    void aNumberHeldAsAnotherDrugIsRefused()
    {
        // 013 is now in stock, but as drug 32. It therefore passes as held by the store and has to
        // be caught by comparing the drug; 011 and 012 are held as drug 31 and are not named.
        receive(QStringLiteral("KYR002"), 13, 13, 32);
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        const int rows = f.count(QStringLiteral("YK_YPQLMX"));
        start();
        range(QStringLiteral("011"), QStringLiteral("013"));
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->last(),
                 QStringLiteral("用药编号013在库存中是药品\"降压片XH101模拟片\",不能作为药品\"降压片XH101\"申领！"));
        checkNothingSaved(heads, rows);
    }

    void aFailedSaveWritesNothing()
    {
        // The database refuses the third line: head and first lines go back with it.
        f.db->admin(QStringLiteral("CREATE FUNCTION tst_kyql_refuse() RETURNS trigger LANGUAGE plpgsql AS"
                                   " $$BEGIN IF NEW.BHID00 = 3 THEN RAISE EXCEPTION 'refused'; END IF;"
                                   " RETURN NEW; END$$"));
        f.db->admin(QStringLiteral("CREATE TRIGGER tst_kyql_refuse BEFORE INSERT ON YK_YPQLMX FOR EACH ROW"
                                   " EXECUTE FUNCTION tst_kyql_refuse()"));
        const int heads = f.count(QStringLiteral("YK_YPQLD0"));
        const int rows = f.count(QStringLiteral("YK_YPQLMX"));
        start();
        range(QStringLiteral("001"), QStringLiteral("003"));
        screen->TBtnSaveClick();
        // The failure must reach the user as an error and not as one of the ordinary check
        // messages.
        QCOMPARE(f.prompter->records.last().kind, QStringLiteral("error"));
        checkNothingSaved(heads, rows);
        // The entered lines stay on the screen after the rollback, so the work is not lost.
        QCOMPARE(numbers(), (QStringList{"001", "002", "003"}));
    }

    void theDemoRequisitionOpensWithItsPackages()
    {
        const QString number = f.db->adminValue(QStringLiteral("SELECT min(YPQLDH) FROM YK_YPQLD0 WHERE YKBMBH=61"
                                                               " AND CKQXBH=62 AND QLZT00='0' AND CKLXBH='05'"))
                                   .toString()
                                   .trimmed();
        // Stops here if the demo data has no open requisition, rather than loading an empty number
        // and failing later with a less clear result.
        QVERIFY(!number.isEmpty());
        open(number);
        QCOMPARE(numbers(), (QStringList{"001", "002", "003", "004", "005"}));
        QCOMPARE(screen->IEdtLYBM->text(), QStringLiteral("科研药房"));
        QCOMPARE(screen->EcmbYPMC->currentText(), QStringLiteral("降压片XH101"));
    }

    void opensForEditingByFormName()
    {
        start();
        range(QStringLiteral("001"), QStringLiteral("002"));
        screen->TBtnSaveClick();
        const QString number = saved();
        // The classes must be registered before the screen is requested, or the host above finds
        // no factory and falls back to the base class.
        RegisterMainScreenClasses();
        QMainWindow main;
        auto *area = new QMdiArea(&main);
        main.setCentralWidget(area);
        KyRegistryHost host(&main, area);
        InstallScreenHost(&host);
        main.show();
        const bool opened = OpenDocumentInScreen(QStringLiteral("frmYK_YPSRDSR_KY"), number);
        auto *edit = qobject_cast<TfrmYK_YPSRDSR_KY *>(FindOpenScreen(QStringLiteral("frmYK_YPSRDSR_KY")));
        // The host is a local object, and a failing QVERIFY returns from the function at once.
        // Removing it before the first check keeps the global pointer from outliving it; the
        // lookup of the open screen therefore comes before this line.
        InstallScreenHost(nullptr);
        QVERIFY2(opened, qPrintable(f.prompter->texts().join(QLatin1Char('|'))));
        QVERIFY(edit);
        QCOMPARE(edit->EditMode, 2);
        QCOMPARE(edit->UMEdtSLDH->text(), number);
        QCOMPARE(edit->Lines->RecordCount(), 2);
        QCOMPARE(edit->EcbGCBZ->currentText(), QStringLiteral("原发性高血压"));
        // Takes the screen out of editing before the local main window is destroyed together with
        // it.
        edit->EditMode = 0;
    }
};

QTEST_MAIN(TestYpsrdsrKy)
#include "tst_ypsrdsr_ky.moc"
