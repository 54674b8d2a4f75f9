// What the two price change entry screens show: no control drawn over another, the
// pharmacy lines of the sheet on the screen only, and an unknown number clearing
// what the last sheet left.
#include "../receipt/tst_rkqr_fixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykquery.h"
#include "pricechange/yk_yptj.h"
#include "pricechange/yk_yptj_gd.h"
#include "pricefixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

class TestPriceChangeEntryScreen : public QObject
{
    Q_OBJECT
    ReceiptFixture fx;
    QPointer<TPriceChangeEntry> form;

    void open(bool scheduled)
    {
        form = scheduled ? static_cast<TPriceChangeEntry *>(new TfrmYK_YPTJ_GD)
                         : static_cast<TPriceChangeEntry *>(new TfrmYK_YPTJ);
        form->show();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
    }
    void enterNumber(const QString &number)
    {
        form->UMEdtTJDH->setText(number);
        form->UMEdtTJDHKeyDown(Qt::Key_Return);
    }
    // A sheet of drug 1, which both pharmacies keep, with a basis and a schedule.
    QString savedSheet()
    {
        const QString tomorrow =
            fx.text(QStringLiteral("SELECT to_char(LOCALTIMESTAMP + interval '1 day', 'YYYYMMDD')"));
        PriceChangeLine l = pricefixture::line(*fx.db, 1, 11.37, 9.05);
        PriceChangeHead head;
        head.YKBMBH = 24;
        head.CZYBH0 = 1002;
        head.BZ0000 = QStringLiteral("省物价局文件");
        head.YYTJRQ = tomorrow;
        head.YYTJSJ = QStringLiteral("08:30:00");
        DbTransaction t;
        const QString no = SavePriceChange(head, {l}, His());
        t.commit();
        fx.db->admin(QStringLiteral("UPDATE YK_YPTJ00 SET YYSHBZ = 'Y', YYSHY0 = 1001 WHERE YPTJPC = ?"), {no});
        return no;
    }

    static void variants()
    {
        QTest::addColumn<bool>("scheduled");
        QTest::newRow("price change entry") << false;
        QTest::newRow("scheduled price change entry") << true;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        fx.db->admin(QStringLiteral("UPDATE YF_YPKCXX SET SJKCSL = 48 WHERE YPNM00 = 1"));
    }
    void cleanup()
    {
        delete form;
        fx.tearDown();
    }

    void noControlOverAnother_data() { variants(); }
    void noControlOverAnother()
    {
        QFETCH(bool, scheduled);
        open(scheduled);
        QList<QWidget *> shown;
        for (QWidget *w : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)))
                shown << w;
        QVERIFY(shown.size() > 8);
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown.at(i)->geometry().intersects(shown.at(j)->geometry()),
                         qPrintable(shown.at(i)->objectName() + QStringLiteral(" ") +
                                    shown.at(i)->property("text").toString() + QStringLiteral(" over ") +
                                    shown.at(j)->objectName() + QStringLiteral(" ") +
                                    shown.at(j)->property("text").toString()));
    }

    void unknownNumberClearsTheLastSheet_data() { variants(); }
    void unknownNumberClearsTheLastSheet()
    {
        QFETCH(bool, scheduled);
        const QString no = savedSheet();
        open(scheduled);
        enterNumber(no);
        QCOMPARE(form->EdtBZ->text(), QStringLiteral("省物价局文件"));
        QVERIFY(form->CheckYYTJ->isChecked());
        QVERIFY(form->QueryTJMX_YF->RecordCount() > 0);
        if (!scheduled)
            QCOMPARE(form->TBtnConfirm->text(), QStringLiteral("取消审核(&Q)"));

        enterNumber(QStringLiteral("NOSUCH"));
        QCOMPARE(fx.prompter->last(), QStringLiteral("该调价单不存在！"));
        QCOMPARE(form->CurrentPriceChangeNo, QString());
        QCOMPARE(form->EdtBZ->text(), QString());
        QVERIFY(!form->CheckYYTJ->isChecked());
        QCOMPARE(form->QueryTJMX->RecordCount(), 0);
        QCOMPARE(form->ECmbYF->count(), 0);
        QCOMPARE(form->QueryTJMX_YF->RecordCount(), 0);
        QVERIFY(form->TBtnConfirm->isHidden());
        QVERIFY(form->TBtnAdd->isEnabled());
    }

    void pharmacyLinesOfTheSheetBeingEntered_data() { variants(); }
    void pharmacyLinesOfTheSheetBeingEntered()
    {
        QFETCH(bool, scheduled);
        const QString no = savedSheet();
        open(scheduled);
        enterNumber(no);
        QVERIFY(form->QueryTJMX_YF->RecordCount() > 0);
        form->TBtnAddClick();
        QCOMPARE(form->ECmbYF->count(), 0);
        QCOMPARE(form->QueryTJMX_YF->RecordCount(), 0);
    }
};

QTEST_MAIN(TestPriceChangeEntryScreen)
#include "tst_yptjentry.moc"
