// The common dosage of a drug: the first save adds the drug's row, later saves
// change it, and the criterion decides the units offered.
#include "../requisition/entryfixture.h"
#include "catalogue/yk_cyjlwh.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

// Takes the common-dosage dialog for one drug through browse, edit, save and reload. open hands
// over the drug's number in a label and calls FormShow itself, so the dialog is filled without
// being run modally. The test then works the controls and compares the row stored in BM_YPCYJL,
// and a second dialog shows that the row is read back.
class TestCyjlwh : public QObject
{
    Q_OBJECT
    EntryFixture f;

    std::unique_ptr<TfrmYK_CYJLWH> open(int drug)
    {
        auto d = std::make_unique<TfrmYK_CYJLWH>();
        // The label is the way the drug reaches the dialog, so it must be set before FormShow.
        d->LblYPNM->setText(QString::number(drug));
        d->FormShow();
        return d;
    }

    static QStringList units(QComboBox *box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup() { f.finish(); }

    void firstSaveAddsThenUpdates()
    {
        auto d = open(3);
        QVERIFY(d->RBtnNL->isChecked());
        QVERIFY(!d->Edit_CYJL->isEnabled());
        d->TBtnSaveClick(); // browse mode: nothing
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM BM_YPCYJL")).toInt(), 0);
        d->TBtnEditClick();
        d->Edit_ZXZ->setText(QStringLiteral("2"));
        // The lower unit alone is chosen here; the upper one stays as the dialog filled it.
        d->Cmb_ZXZDW->setCurrentText(QStringLiteral("月"));
        d->Edit_ZDZ->setText(QStringLiteral("12"));
        d->Edit_CYJL->setText(QStringLiteral("0.25"));
        d->TBtnSaveClick();
        QCOMPARE(f.prompter->last(), QStringLiteral("保存成功!"));
        QCOMPARE(d->EditMode, 0);
        d->TBtnEditClick();
        // click() and not setChecked(), so that the button's clicked signal is sent as for a user.
        d->RBtnTZ->click();
        QCOMPARE(units(d->Cmb_ZXZDW), QStringList{QStringLiteral("千克")});
        QCOMPARE(units(d->Cmb_ZDZDW), QStringList{QStringLiteral("千克")});
        // Only the lower bound is retyped: 12 and 0.25 from the first save must survive the
        // update.
        d->Edit_ZXZ->setText(QStringLiteral("10"));
        d->TBtnSaveClick();
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM BM_YPCYJL WHERE YPNM00=3")).toInt(), 1);
        // The leading 1 is PDBZ00 for the choice RBtnTZ. concat_ws skips nulls, so an empty column
        // would shorten the text.
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT concat_ws('/',PDBZ00,ZXZ000,ZXZDW0,ZDZ000,ZDZDW0,CYJL00)"
                                                 " FROM BM_YPCYJL WHERE YPNM00=3"))
                     .toString(),
                 QStringLiteral("1/10/千克/12/千克/0.25"));
        // Shown again as stored.
        auto again = open(3);
        QVERIFY(again->RBtnTZ->isChecked());
        QCOMPARE(again->Edit_ZXZ->text(), QStringLiteral("10"));
        QCOMPARE(again->Cmb_ZDZDW->currentText(), QStringLiteral("千克"));
    }
};

QTEST_MAIN(TestCyjlwh)
#include "tst_cyjlwh.moc"
