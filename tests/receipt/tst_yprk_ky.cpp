// The research store's receipt entry as its store keeper uses it, on the demo
// research store: project, disease kind and trial drug chosen in the head, a range
// of medication numbers that becomes one line per number, saved, reopened with its
// project, and the refusals of the range and of the save.
#include "foundation/clock.h"
#include "foundation/lookupsql.h"
#include "foundation/sqlroutines.h"
#include "receipt/researchreceipt.h"
#include "receipt/yk_yprk_ky.h"
#include "yprkfixture.h"

#include <QLabel>
#include <QToolButton>

class TestResearchReceiptEntry : public QObject
{
    Q_OBJECT
    YprkFixture f;
    TfrmYK_YPRK_KY *ky = nullptr;

    void showResearch()
    {
        StoreDeptId = 61;
        ky = new TfrmYK_YPRK_KY;
        f.screen = ky;
        ky->show();
    }
    // The project as its look-up hands it over (its row in the look-up's field order).
    void chooseProject(int project)
    {
        QStringList fields;
        const QStringList &list = ky->IEdtXMBH->QueryOption().FieldList;
        for (qsizetype i = 0; i < list.size(); i += 4)
            fields << list.at(i);
        QSqlQuery q = His().exec(QStringLiteral("SELECT ") + fields.join(QLatin1Char(',')) +
                                     QStringLiteral(" FROM VW_KY_XMBMZY WHERE XMID00=?"),
                                 {project});
        QVERIFY(q.next());
        QStringList values;
        for (int i = 0; i < fields.size(); ++i)
            values << LookupValueText(q.value(i)).trimmed();
        ky->IEdtXMBH->setText(values.first());
        ky->IEdtXMBH->SelectedValues = values;
        ky->IEdtXMBHExit();
    }
    void chooseByText(TExpandComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->SetItemIndex(i);
    }
    // Project 1, hypertension, the numbered trial drug, supplier 10101.
    void startNote(const QString &disease = QStringLiteral("原发性高血压"),
                   const QString &drug = QStringLiteral("降压片XH101"))
    {
        ky->TBtnAddClick();
        QCOMPARE(ky->EditMode, 1);
        chooseProject(1);
        chooseByText(ky->EcbGCBZ, disease);
        ky->EcbGCBZChange();
        chooseByText(ky->EcmbYPMC, drug);
        ky->EcmbYPMCChange();
        f.chooseSupplier(10101);
    }
    void typeRange(const QString &first, const QString &last, const QString &quantity = QStringLiteral("1"))
    {
        ky->EdtBH01->setText(first);
        ky->EdtBH02->setText(last);
        ky->EdtSL00->setText(quantity);
        ky->EdtPH00->setText(QStringLiteral("XH250301"));
        ky->EdtPH00KeyDown(Qt::Key_Return, Qt::NoModifier);
    }
    int notes() { return f.count(QStringLiteral("YK_YPRKD0")); }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        f.finish();
        ky = nullptr;
    }

    void chainFillsTheHead()
    {
        showResearch();
        QCOMPARE(ky->LabelTitle->text(), QStringLiteral("科研药库药品入库单"));
        QVERIFY(ky->ECmbRKLX->isHidden());
        QVERIFY(ky->TBtnInput->isHidden());
        ky->TBtnAddClick();
        chooseProject(1);
        QCOMPARE(ky->EdtPJH000->text(), QStringLiteral("2025L01234"));
        QCOMPARE(ky->EdtSBDW->text(), QStringLiteral("澄岭华康制药有限公司"));
        QCOMPARE(ky->EdtKSRQ->text(), QStringLiteral("20250301"));
        QCOMPARE(ky->EcbGCBZ->count(), 3); // the blank item and two disease kinds
        QCOMPARE(ky->EcbGCBZ->currentText(), QString());
        chooseByText(ky->EcbGCBZ, QStringLiteral("原发性高血压"));
        ky->EcbGCBZChange();
        QCOMPARE(ky->CurrentDisease(), 11);
        QCOMPARE(ky->CurrentProject(), 1);
        // The disease kind's own drug and the placebo given under it.
        QVERIFY(ky->EcmbYPMC->findText(QStringLiteral("降压片XH101")) > 0);
        QVERIFY(ky->EcmbYPMC->findText(QStringLiteral("降压片XH101模拟片")) > 0);
        chooseByText(ky->EcmbYPMC, QStringLiteral("降压片XH101"));
        ky->EcmbYPMCChange();
        QCOMPARE(ky->EdtYWBH->text(), QStringLiteral("SY101"));
        QCOMPARE(ky->LblYPDW->text(), QStringLiteral("盒"));
    }

    // 200 numbers become 200 lines, saved as one note and reopened with its project.
    void rangeSavedAndReopened()
    {
        // The site allows notes of more than ten lines.
        ParamYK_RCKTJDSFKZSRHS = QStringLiteral("N");
        showResearch();
        startNote();
        typeRange(QStringLiteral("001"), QStringLiteral("200"), QStringLiteral("3"));
        QCOMPARE(f.lines()->RecordCount(), 201); // and the open line after them
        QCOMPARE(f.value(0, QStringLiteral("YYBH00")).toString(), QStringLiteral("001"));
        QCOMPARE(f.value(199, QStringLiteral("YYBH00")).toString(), QStringLiteral("200"));
        QCOMPARE(f.value(199, QStringLiteral("BHID00")).toLongLong(), 200LL);
        // 3 boxes at 37.45.
        QCOMPARE(f.number(5, QStringLiteral("GJJE00")), 112.35);
        // A second range right after the first adds to it.
        typeRange(QStringLiteral("201"), QStringLiteral("201"));
        QCOMPARE(f.lines()->RecordCount(), 202);
        QCOMPARE(f.value(200, QStringLiteral("BHID00")), QVariant());
        f.lines()->DeleteRow(200);

        f.prompter->clear();
        ky->TBtnSaveClick();
        QVERIFY2(f.prompter->shown(QStringLiteral("保存成功!")), qPrintable(f.prompter->texts().join('|')));
        const QString no = ky->NoteNumber();
        QCOMPARE(f.count(QStringLiteral("YK_YPRKD0"), QStringLiteral("RKDH00='%1' AND XMID00=1 AND GCBZID=11 AND "
                                                                     "YKBMBH=61 AND RKZT00='0'")
                                                          .arg(no)),
                 1);
        QCOMPARE(f.count(QStringLiteral("YK_YPRKMX"), QStringLiteral("RKDH00='%1' AND BHID00 BETWEEN 1 AND 200 AND "
                                                                     "RKSL00=3 AND SCPH00='XH250301'")
                                                          .arg(no)),
                 200);

        // Reopened in a fresh screen by its number.
        delete ky;
        showResearch();
        ky->UMEdtRKDH->setText(no);
        ky->UMEdtRKDHKeyDown(Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(f.lines()->RecordCount(), 200);
        QCOMPARE(ky->IEdtXMBH->text(), QStringLiteral("降压片XH101随机双盲对照研究"));
        QCOMPARE(ky->EcbGCBZ->currentText(), QStringLiteral("原发性高血压"));
        QCOMPARE(ky->EcmbYPMC->currentText(), QStringLiteral("降压片XH101"));
        QCOMPARE(ky->CurrentDisease(), 11);
        QCOMPARE(f.value(41, QStringLiteral("YYBH00")).toString(), QStringLiteral("042"));
        QCOMPARE(f.value(41, QStringLiteral("GCBZMC")).toString(), QStringLiteral("原发性高血压"));

        // Deleted from the screen.
        f.prompter->answer({true});
        ky->TBtnDeleteClick();
        QCOMPARE(f.count(QStringLiteral("YK_YPRKMX"), QStringLiteral("RKDH00='%1'").arg(no)), 0);
        QCOMPARE(f.count(QStringLiteral("YK_YPRKD0"), QStringLiteral("RKDH00='%1'").arg(no)), 0);
    }

    // Past the line limit a range warns once, not once per line; the lines are all there
    // and the save refuses the note.
    void rangePastTheLineLimitWarnsOnce()
    {
        ParamYK_RCKTJDSFKZSRHS = QStringLiteral("Y");
        ParamYK_RCKTJDDYHS = 10;
        showResearch();
        startNote();
        f.prompter->clear();
        typeRange(QStringLiteral("001"), QStringLiteral("030"));
        QCOMPARE(f.lines()->RecordCount(), 31);
        QCOMPARE(f.prompter->texts(), QStringList{QStringLiteral("一张入库单最多允许输入10条药品!")});
        const int before = notes();
        ky->TBtnSaveClick();
        QCOMPARE(notes(), before);
        QCOMPARE(ky->EditMode, 1);
    }

    // A number the project does not know stops the save before every other check.
    void unknownNumberStopsTheSave()
    {
        showResearch();
        startNote();
        typeRange(QStringLiteral("199"), QStringLiteral("202"));
        const int before = notes();
        f.prompter->clear();
        ky->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("以下用药编号(201,202,)没有对应不存在!请核对，作出调整！"));
        QCOMPARE(notes(), before);
        QCOMPARE(ky->EditMode, 1);
    }

    // The refusals of the range boxes, each naming what to correct; nothing is appended.
    void rangeRefusals_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("said");
        QTest::newRow("numbers required") << "001"
                                          << ""
                                          << "1"
                                          << "用药编号不能为空！";
        QTest::newRow("no quantity") << "001"
                                     << "002"
                                     << ""
                                     << "数量不能为空！";
        QTest::newRow("end before start") << "011"
                                          << "008"
                                          << "1"
                                          << "结束用药编号(008)不能小于开始用药编号(011)！";
        QTest::newRow("100,000 numbers") << "000001"
                                         << "100000"
                                         << "1"
                                         << "一次最多输入10000个用药编号，当前范围有100000个！";
    }
    void rangeRefusals()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, quantity);
        QFETCH(QString, said);
        showResearch();
        startNote();
        f.prompter->clear();
        typeRange(first, last, quantity);
        QCOMPARE(f.prompter->last(), said);
        QCOMPARE(f.lines()->RecordCount(), 1); // the open line of the new note only
    }

    // A trial drug received without numbers: the question, then one line without a number.
    void unnumberedDrugAsksFirst()
    {
        showResearch();
        startNote(QStringLiteral("高血压性心脏病"), QStringLiteral("苯磺酸氨氯地平片(对照)"));
        f.prompter->answer({false});
        typeRange(QString(), QString(), QStringLiteral("5"));
        QCOMPARE(f.prompter->last(), QStringLiteral("未输入用药编号，是否继续？"));
        QCOMPARE(f.lines()->RecordCount(), 1);
        f.prompter->answer({true});
        typeRange(QString(), QString(), QStringLiteral("5"));
        QCOMPARE(f.lines()->RecordCount(), 2);
        QCOMPARE(f.value(0, QStringLiteral("BHID00")).toLongLong(), 999999999LL);
        ky->TBtnSaveClick();
        QVERIFY(f.prompter->shown(QStringLiteral("保存成功!")));
        QCOMPARE(f.count(QStringLiteral("YK_YPRKMX"),
                         QStringLiteral("RKDH00='%1' AND BHID00=999999999 AND RKSL00=5").arg(ky->NoteNumber())),
                 1);
    }

    void printGoesToTheResearchPrint()
    {
        QStringList printed;
        SetResearchReceiptPrinter([&printed](const QString &title, const QString &number, int mode) {
            printed << title + QLatin1Char('/') + number + QLatin1Char('/') + QString::number(mode);
        });
        showResearch();
        startNote();
        typeRange(QStringLiteral("001"), QStringLiteral("002"));
        ky->TBtnSaveClick();
        ky->TBtnPrintClick();
        SetResearchReceiptPrinter(nullptr);
        QCOMPARE(printed, QStringList{QStringLiteral("临床试验药物入库单/") + ky->NoteNumber() + QStringLiteral("/1")});
    }
};

QTEST_MAIN(TestResearchReceiptEntry)
#include "tst_yprk_ky.moc"
