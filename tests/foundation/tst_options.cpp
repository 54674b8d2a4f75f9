// The per-user options dialog: what it shows, what it writes into the User
// globals and into XT_YHCS00, and what the next session reads back.
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/frmoptions.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/usermaskedit.h"
#include "scriptedprompter.h"
#include "testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

namespace {
// The second of the two input methods that init reports as installed, and the one
// confirmStoresEveryKey expects to be stored when the input method box is left as FormShow filled
// it.
const QString kDefaultMethod = QStringLiteral("中文 (简体) - 智能 ABC");
}

// Each test sets the User globals, fills the dialog with FormShow, changes the widgets and calls
// the button handlers directly, so no modal loop runs. The outcome is then read from result(),
// from the globals and from the rows of employee 1001, which is why init must set
// SessionEmployeeId before a dialog saves.
class TestOptions : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

    // Turns a NULL into the text '<null>', so that an option stored without a value can be told
    // from one with no row. The column name is pasted into the statement because a placeholder
    // cannot stand for a column; the key and the employee are bound.
    QString stored(const QString &key, const QString &column = QStringLiteral("VALUE0"))
    {
        return db
            ->adminValue(
                QStringLiteral("select coalesce(%1, '<null>') from XT_YHCS00 where YGBH00=? and NAME00=?").arg(column),
                {SessionEmployeeId, key})
            .toString();
    }
    int rowCount(int employee)
    {
        return db->adminValue(QStringLiteral("select count(*) from XT_YHCS00 where YGBH00=?"), {employee}).toInt();
    }

private Q_SLOTS:
    void init()
    {
        db = new TestDb;
        db->connectMain();
        ResetSystemParamsForTest();
        SessionEmployeeId = 1001;
        DeptHospitalId = QStringLiteral("770001");
        // Replaces the lookup of the machine's own input methods, so that the list and its order
        // are the same on every workstation: index 0 is 五笔型 and index 1 is kDefaultMethod. Tests
        // that select by index rely on this order.
        InstalledInputMethods = [] { return QStringList{QStringLiteral("五笔型"), kDefaultMethod}; };
    }
    void cleanup()
    {
        // One test creates a ParamCache; for the others this deletes a null pointer, which does
        // nothing. It is cleared afterwards so that the next test does not find a pointer to a
        // deleted object.
        delete ParamCache;
        ParamCache = nullptr;
        ResetSystemParamsForTest();
        delete db;
        db = nullptr;
    }

    void showsTheUsersOptions()
    {
        // The globals must be set before FormShow, which copies them into the widgets. Each value
        // chosen here gives a visible difference, such as "N" for an unticked box and svWBM for
        // the hint entry 五笔首码.
        UserInputMethod = QStringLiteral("五笔型");
        UserInputField = svWBM;
        UserMatchMode = pvQHPP;
        UserHintRows = 25;
        UserRowColors = false;
        UserYK_RKTJ_CY = QStringLiteral("N");
        UserYK_SYLSRKD = QStringLiteral("Y");
        TfrmOptions f;
        f.FormShow();
        QCOMPARE(f.windowTitle(), QStringLiteral("选项"));
        QCOMPARE(f.CmbInputMethod->currentText(), QStringLiteral("五笔型"));
        QCOMPARE(f.CmbInputHint->currentText(), QStringLiteral("五笔首码"));
        QCOMPARE(f.CmbInputHint->CurrentValue(), QStringLiteral("svWBM"));
        QCOMPARE(f.CmbPPFX->currentText(), QStringLiteral("前后模糊匹配"));
        QCOMPARE(f.EditRecNum->text(), QStringLiteral("25"));
        QVERIFY(!f.CkBoxColor->isChecked());
        QVERIFY(!f.ckBoxCY->isChecked());
        QVERIFY(f.ckBoxZCY->isChecked());
        QVERIFY(f.ckBoxLSRK->isChecked());
        QVERIFY(!f.ckBoxGXGHDW->isChecked());
        QVERIFY(f.ckBoxGXGHDW->isEnabled());
        // The button counts up by one, from 25 to 26, and stops at 10000, where another click
        // leaves the text as it is.
        f.UpDownUp->click();
        QCOMPARE(f.EditRecNum->text(), QStringLiteral("26"));
        f.EditRecNum->setText(QStringLiteral("10000"));
        f.UpDownUp->click();
        QCOMPARE(f.EditRecNum->text(), QStringLiteral("10000"));
    }

    // One row for each of the 19 keys the dialog writes. The whole save is repeated for every row,
    // so a wrong key is reported by its own name.
    void confirmStoresEveryKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("remark");
        // Unchanged defaults, except: 名称, 50 rows, no colours, 打印出库单 and 中草药 of the issue
        // statistics.
        QTest::newRow("YK_HZSRM") << "YK_HZSRM" << kDefaultMethod << "汉字输入法";
        QTest::newRow("YK_FZSRM_CXFS") << "YK_FZSRM_CXFS"
                                       << "名称"
                                       << "辅助输入法--查询方式";
        QTest::newRow("YK_FZSRM_PPFX") << "YK_FZSRM_PPFX"
                                       << "向后模糊匹配"
                                       << "辅助输入法--匹配方向";
        QTest::newRow("YK_FZSRM_FHJLS") << "YK_FZSRM_FHJLS"
                                        << "50"
                                        << "辅助输入法--返回记录数";
        QTest::newRow("YK_DJYS") << "YK_DJYS"
                                 << "N"
                                 << "单据是否显示颜色";
        QTest::newRow("YK_SFDYRKD") << "YK_SFDYRKD"
                                    << "N"
                                    << "入库确认是否打印入库单";
        QTest::newRow("YK_SFDYCKD") << "YK_SFDYCKD"
                                    << "Y"
                                    << "出库确认是否打印入库单";
        QTest::newRow("YK_RKTJ_XY") << "YK_RKTJ_XY"
                                    << "Y"
                                    << "入库统计是否显示西药";
        QTest::newRow("YK_RKTJ_ZCY") << "YK_RKTJ_ZCY"
                                     << "Y"
                                     << "入库统计是否显示中成药";
        QTest::newRow("YK_RKTJ_CY") << "YK_RKTJ_CY"
                                    << "Y"
                                    << "入库统计是否显示草药";
        QTest::newRow("YK_CKTJ_XY") << "YK_CKTJ_XY"
                                    << "Y"
                                    << "出库统计是否显示西药";
        QTest::newRow("YK_CKTJ_ZCY") << "YK_CKTJ_ZCY"
                                     << "Y"
                                     << "出库统计是否显示中成药";
        QTest::newRow("YK_CKTJ_CY") << "YK_CKTJ_CY"
                                    << "N"
                                    << "出库统计是否显示草药";
        QTest::newRow("YK_RCKTJ_XY") << "YK_RCKTJ_XY"
                                     << "Y"
                                     << "入出库统计是否显示西药";
        QTest::newRow("YK_RCKTJ_ZCY") << "YK_RCKTJ_ZCY"
                                      << "Y"
                                      << "入出库统计是否显示中成药";
        QTest::newRow("YK_RCKTJ_CY") << "YK_RCKTJ_CY"
                                     << "Y"
                                     << "入出库统计是否显示草药";
        QTest::newRow("YK_GXGHDW") << "YK_GXGHDW"
                                   << "N"
                                   << "及时更新药典供货单位";
        QTest::newRow("YK_SFPFJPD") << "YK_SFPFJPD"
                                    << "N"
                                    << "是否批发价盘点";
        QTest::newRow("YK_SYLSRKD") << "YK_SYLSRKD"
                                    << "N"
                                    << "是否批发价盘点";
    }
    void confirmStoresEveryKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, remark);
        // Three rows that must be treated differently: a key the dialog does not own, a key it
        // owns with an outdated value and remark, and the same key of another employee.
        db->admin(QStringLiteral("INSERT INTO XT_YHCS00 VALUES (1001, 'SYSTEMSKIN', 'blue.skn', '系统皮肤'),"
                                 " (1001, 'YK_DJYS', 'Y', 'old'), (1002, 'YK_DJYS', 'Y', '单据是否显示颜色')"));
        TfrmOptions f;
        f.FormShow();
        // Index 1 of the hint box is 名称, the text expected under YK_FZSRM_CXFS. These five changes
        // are the ones that make the expected rows differ from the defaults.
        f.CmbInputHint->setCurrentIndex(1);
        f.EditRecNum->setText(QStringLiteral("50"));
        f.CkBoxColor->setChecked(false);
        f.ckBoxDYCKD->setChecked(true);
        f.ckBoxCY_CK->setChecked(false);
        f.BtnConfirmClick();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // For YK_DJYS this also shows the seeded row being replaced: 'Y' with the remark 'old'
        // becomes "N" with the proper remark. The count of 20 below is the 19 option keys plus the
        // untouched SYSTEMSKIN; a second YK_DJYS row would make it 21.
        QCOMPARE(stored(key), value);
        QCOMPARE(stored(key, QStringLiteral("BZ0000")), remark);
        // One row per key; the other rows of the employee and other employees' rows stay.
        QCOMPARE(rowCount(1001), 20);
        QCOMPARE(stored(QStringLiteral("SYSTEMSKIN")), QStringLiteral("blue.skn"));
        QCOMPARE(rowCount(1002), 1);
        QVERIFY(!His().InTransaction());
    }

    void globalsActAtOnceAndNextSessionReadsThem()
    {
        TfrmOptions f;
        f.FormShow();
        f.CmbInputMethod->setCurrentIndex(0);
        f.CmbInputHint->setCurrentIndex(0);
        f.CmbPPFX->setCurrentIndex(1);
        f.EditRecNum->setText(QStringLiteral("7"));
        f.ckBoxXY_RCK->setChecked(false);
        f.ckBoxPFJPD->setChecked(true);
        f.BtnConfirmClick();
        // Run twice: once on the globals as the confirmation left them, once on what a new session
        // loads. A failing QCOMPARE returns from the lambda alone, but the test is still marked as
        // failed.
        auto check = [] {
            QCOMPARE(UserInputMethod, QStringLiteral("五笔型"));
            QCOMPARE(UserInputField, svBM);
            QCOMPARE(UserMatchMode, pvQHPP);
            QCOMPARE(UserHintRows, 7);
            QCOMPARE(UserYK_RCKTJ_XY, QStringLiteral("N"));
            QCOMPARE(UserYK_SFPFJPD, QStringLiteral("Y"));
            QCOMPARE(UserYK_RKTJ_XY, QStringLiteral("Y"));
        };
        check();
        // Forgets the values held in memory, so that the second check can succeed only through the
        // rows LoadSystemParams reads back.
        ResetSystemParamsForTest();
        LoadSystemParams();
        check();
    }

    void methodNotInstalledIsStoredEmpty()
    {
        // 郑码 is not among the two methods init reports, so the box has no entry to select.
        // Confirming then overwrites the user's setting with an empty string, which reaches the
        // table as NULL and not as empty text.
        UserInputMethod = QStringLiteral("郑码");
        TfrmOptions f;
        f.FormShow();
        QCOMPARE(f.CmbInputMethod->currentIndex(), -1);
        f.BtnConfirmClick();
        QCOMPARE(UserInputMethod, QString());
        QCOMPARE(stored(QStringLiteral("YK_HZSRM")), QStringLiteral("<null>"));
    }

    void optionFixedBySystem()
    {
        // With this system parameter at 'Y' the dialog disables the box. setChecked still works on
        // a disabled widget, so the test can untick it and show that the confirmation keeps "Y"
        // whatever the widget says.
        db->admin(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, YYID00, SYXT00)"
                                 " VALUES ('YK_JZJSGXYDDWCJ', 'Y', '0', '999')"));
        ParamCache = new Tparameter(QStringLiteral("3"));
        UserYK_GXGHDW = QStringLiteral("Y");
        TfrmOptions f;
        f.FormShow();
        QVERIFY(!f.ckBoxGXGHDW->isEnabled());
        f.ckBoxGXGHDW->setChecked(false);
        f.BtnConfirmClick();
        QCOMPARE(UserYK_GXGHDW, QStringLiteral("Y"));
        QCOMPARE(stored(QStringLiteral("YK_GXGHDW")), QStringLiteral("Y"));
    }

    // The widgets differ from the globals when the dialog is cancelled. Colours still on and 10
    // rows are the defaults set by the reset in init, and no row at all has been written for the
    // employee.
    void cancelChangesNothing()
    {
        TfrmOptions f;
        f.FormShow();
        f.CkBoxColor->setChecked(false);
        f.EditRecNum->setText(QStringLiteral("99"));
        f.BtnCancelClick();
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QVERIFY(UserRowColors);
        QCOMPARE(UserHintRows, 10);
        QCOMPARE(rowCount(1001), 0);
    }

    void emptyRowCountChangesNothing()
    {
        // Collects the message the user would see, so that it can be compared and no box waits for
        // a click.
        ScriptedPrompter p;
        TfrmOptions f;
        f.FormShow();
        f.CmbInputHint->setCurrentIndex(0);
        f.EditRecNum->clear();
        f.BtnConfirmClick();
        QCOMPARE(p.last(), QStringLiteral("\"\"不是有效整数!"));
        // 0 is the result of a dialog that has not been accepted. The hint field was changed as
        // well, yet UserInputField is still svPYM: the row count is checked before any global is
        // written.
        QCOMPARE(f.result(), 0);
        QCOMPARE(UserInputField, svPYM);
        QCOMPARE(rowCount(1001), 0);
    }

    void failedSaveIsRolledBackAndReported()
    {
        db->admin(QStringLiteral("INSERT INTO XT_YHCS00 VALUES (1001, 'YK_DJYS', 'Y', '单据是否显示颜色')"));
        // Makes the database refuse one of the keys the dialog saves. The seeded YK_DJYS row
        // satisfies the constraint, so adding it succeeds and the failure comes during the save
        // itself.
        db->admin(QStringLiteral("ALTER TABLE XT_YHCS00 ADD CONSTRAINT t_refuse CHECK (NAME00 <> 'YK_SYLSRKD')"));
        ScriptedPrompter p;
        TfrmOptions f;
        f.FormShow();
        f.CkBoxColor->setChecked(false);
        f.BtnConfirmClick();
        QCOMPARE(p.records.size(), 1);
        QCOMPARE(p.records.first().kind, QStringLiteral("error"));
        QCOMPARE(p.records.first().caption, QStringLiteral("错误"));
        // The option acts for this session, the stored rows are as they were.
        QVERIFY(!UserRowColors);
        // Had the save been kept in part, this row would read "N" or there would be more than one
        // row for the employee.
        QCOMPARE(stored(QStringLiteral("YK_DJYS")), QStringLiteral("Y"));
        QCOMPARE(rowCount(1001), 1);
        QVERIFY(!His().InTransaction());
    }
};

// The dialog is a widget, so the test needs the full application object that this macro creates.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
