// A save whose COMMIT answer is lost while the server cannot be reached has an unknown
// outcome. On every entry screen that draws a number for a new document, whatever 保存
// is pressed around the unreachable server, the document exists once: a further 保存
// while the server is still out of reach says the outcome is unknown and writes nothing;
// once it is back, a kept document is shown as saved, one that was not kept is saved.
#include "../receipt/yprkfixture.h"
#include "entryfixture.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/yk_yptj.h"
#include "purchase/yk_cgdjh.h"
#include "purchase/yk_cgjh.h"
#include "receipt/yk_yprk.h"
#include "receipt/yk_yprk_ky.h"
#include "receipt/yk_yptkrk.h"
#include "requisition/yk_dbck.h"
#include "requisition/yk_ypbsdj.h"
#include "requisition/yk_ypsrdsr.h"
#include "requisition/yk_ypthck.h"
#include "stocktake/stocktake.h"
#include "stocktake/yf_yppd_tmp.h"
#include "supplierreturnfixture.h"
#include "wireproxy.h"

#include <QApplication>
#include <QCheckBox>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A value typed into a cell of a grid (what the cell editor hands the grid).
void typeCell(YkGrid *grid, int row, const QString &field, const QString &text)
{
    grid->dataSet()->SetRecNo(row);
    const QModelIndex cell = grid->model()->index(row, FindColumnIndex(grid, field));
    QVERIFY(grid->model()->setData(cell, text, Qt::EditRole));
}

} // namespace

class TestUnknownOutcome : public QObject
{
    Q_OBJECT
    EntryFixture f;
    TfrmDocumentEntry *screen = nullptr;

    // The outgoing screens' drug, handed over by their look-up.
    template <class Screen> void pickOutgoingDrug(Screen *s, int drug)
    {
        EntryFixture::choose(s->IEdtYPMC, QStringLiteral("YPNM00=? AND YKBMBH=24"), {drug});
        s->ApplyDrugPick();
    }

    // The screen, shown, with a new document typed; the statement counting its documents.
    QString open(const QString &kind)
    {
        if (kind == QLatin1String("receipt")) {
            auto *s = show(new TfrmYK_YPRK);
            YprkFixture helper;
            helper.screen = s;
            s->TBtnAddClick();
            helper.chooseSupplier(10101);
            helper.completeLine(1, QStringLiteral("10"));
            helper.lines()->AppendRow();
            helper.completeLine(6, QStringLiteral("5"), QStringLiteral("N2502"));
            helper.screen = nullptr;
            return QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKLXBH <> '06'");
        }
        if (kind == QLatin1String("return to store")) {
            // what the pharmacy returns it holds
            f.db->admin(
                QStringLiteral("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, KCDW00, SJKCSL) SELECT 31, YPNM00,"
                               " KCDW00, K2J000 * 10 FROM BM_YD0000 WHERE YPNM00 = 1 ON CONFLICT (YFBMBH, YPNM00)"
                               " DO UPDATE SET SJKCSL = EXCLUDED.SJKCSL"));
            auto *s = show(new TfrmYK_YPTKRK);
            s->TBtnAddClick();
            s->CheBSFQLTK->setChecked(false);
            s->CheBSFQLTKClick();
            HandOverLookupRow(s->IEdtGHDW, QStringLiteral("BMBH00=?"), {31});
            s->IEdtGHDWKeyDown(Qt::Key_Return, Qt::NoModifier);
            HandOverLookupRow(s->IEdtYPMC1, QStringLiteral("YPNM00=? AND YKBMBH=?"), {1, 24});
            s->ClearLineBatch();
            s->FillLineFromDrug();
            typeCell(s->DBGridEh1, 0, QStringLiteral("RKSL00"), QStringLiteral("2"));
            typeCell(s->DBGridEh1, 0, QStringLiteral("SCPH00"), QStringLiteral("A1"));
            return QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKLXBH = '06'");
        }
        if (kind == QLatin1String("requisition")) {
            auto *s = show(new TfrmYK_YPSRDSR);
            s->TBtnAddClick();
            EntryFixture::choose(s->IEdtLYBM, QStringLiteral("BMBH00=?"), {31});
            s->IEdtLYBMExit();
            pickOutgoingDrug(s, 1);
            typeCell(s->DBGridEh1, 0, QStringLiteral("QLSL00"), QStringLiteral("5"));
            return QStringLiteral("SELECT count(*) FROM YK_YPQLD0");
        }
        if (kind == QLatin1String("transfer")) {
            f.db->admin(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00,BH0000,BMMC00,BMXZ00,FLAG00,CZBZ00,FYBZ00,"
                                       "PXXH00,YYID00) VALUES (26,'0026','东院药库','7','1','1','0',5,'770001')"));
            auto *s = show(new TfrmYK_DBCK);
            s->TBtnAddClick();
            EntryFixture::choose(s->IEdtDCBM, QStringLiteral("BMBH00=?"), {26});
            pickOutgoingDrug(s, 1);
            typeCell(s->DBGridEh1, 0, QStringLiteral("QLSL00"), QStringLiteral("3"));
            return QStringLiteral("SELECT count(*) FROM YK_YPQLD0");
        }
        if (kind == QLatin1String("loss")) {
            auto *s = show(new TfrmYK_YPBSDJ);
            s->TBtnAddClick();
            pickOutgoingDrug(s, 6);
            typeCell(s->DBGridEh1, 0, QStringLiteral("BZ0000"), QStringLiteral("鼠咬"));
            typeCell(s->DBGridEh1, 0, QStringLiteral("QLSL00"), QStringLiteral("2"));
            return QStringLiteral("SELECT count(*) FROM YK_YPQLD0");
        }
        if (kind == QLatin1String("price change")) {
            auto *s = show(new TfrmYK_YPTJ);
            s->TBtnAddClick();
            YkQuery *q = s->QueryTJMX;
            QSqlQuery d = His().exec(QStringLiteral("SELECT YPMC00, KCDW00, K2J000, LSJ000, GJJ000, YPJCL0"
                                                    " FROM BM_YD0000 WHERE YPNM00 = 1"));
            d.next();
            const QList<QPair<QString, QVariant>> line{
                {QStringLiteral("YPNM00"), 1},          {QStringLiteral("YPMC00"), d.value(0)},
                {QStringLiteral("TJDW00"), d.value(1)}, {QStringLiteral("ZHL000"), d.value(2)},
                {QStringLiteral("YLSDJ0"), d.value(3)}, {QStringLiteral("XLSDJ0"), d.value(3)},
                {QStringLiteral("YPFDJ0"), d.value(4)}, {QStringLiteral("GJPJDJ"), d.value(4)},
                {QStringLiteral("YPJCL0"), d.value(5)}, {QStringLiteral("ZMKC00"), 100},
                {QStringLiteral("SJKC00"), 100},        {QStringLiteral("KL0000"), 1},
                {QStringLiteral("XPFDJ0"), 9.0}};
            for (const auto &v : line)
                q->SetValue(0, v.first, v.second);
            return QStringLiteral("SELECT count(*) FROM YK_YPTJ00");
        }
        if (kind == QLatin1String("purchase plan") || kind == QLatin1String("master plan")) {
            SessionDeptName = QStringLiteral("中心药库");
            const bool master = kind == QLatin1String("master plan");
            TfrmDocumentEntry *s = master ? static_cast<TfrmDocumentEntry *>(show(new TfrmYK_CGDJH))
                                          : static_cast<TfrmDocumentEntry *>(show(new TfrmYK_CGJH));
            s->TBtnAddClick();
            YkQuery *lines =
                master ? static_cast<TfrmYK_CGDJH *>(s)->QueryCGJHMX : static_cast<TfrmYK_CGJH *>(s)->QueryCGJHMX;
            lines->SetRecNo(lines->AppendRow());
            if (master) {
                HandOverLookupRow(static_cast<TfrmYK_CGDJH *>(s)->IEdtYPMC, QStringLiteral("YPNM00=?"), {1});
                static_cast<TfrmYK_CGDJH *>(s)->FillMasterLineFromDrug();
            } else {
                HandOverLookupRow(static_cast<TfrmYK_CGJH *>(s)->IEdtYPMC, QStringLiteral("YPNM00=?"), {1});
                static_cast<TfrmYK_CGJH *>(s)->FillLineFromDrug();
            }
            lines->SetValue(lines->RecNo(), QStringLiteral("JHCGSL"), QStringLiteral("12"));
            return QStringLiteral("SELECT count(*) FROM YK_YPCGJH");
        }
        if (kind == QLatin1String("research receipt")) {
            StoreDeptId = 61;
            auto *s = show(new TfrmYK_YPRK_KY);
            s->TBtnAddClick();
            HandOverLookupRow(s->IEdtXMBH, QStringLiteral("XMID00=?"), {1});
            s->IEdtXMBHExit();
            s->EcbGCBZ->SetItemIndex(s->EcbGCBZ->findText(QStringLiteral("原发性高血压")));
            s->EcbGCBZChange();
            s->EcmbYPMC->SetItemIndex(s->EcmbYPMC->findText(QStringLiteral("降压片XH101")));
            s->EcmbYPMCChange();
            YprkFixture helper;
            helper.screen = s;
            helper.chooseSupplier(10101);
            helper.screen = nullptr;
            s->EdtBH01->setText(QStringLiteral("001"));
            s->EdtBH02->setText(QStringLiteral("003"));
            s->EdtSL00->setText(QStringLiteral("1"));
            s->EdtPH00->setText(QStringLiteral("XH250301"));
            s->EdtPH00KeyDown(Qt::Key_Return, Qt::NoModifier);
            return QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE YKBMBH = 61");
        }
        if (kind == QLatin1String("supplier return")) {
            auto *s = show(new TfrmYK_YPTHCK);
            s->TBtnAddClick();
            EntryFixture::choose(s->IEdtDCBM, QStringLiteral("GHDWNM=?"), {10101});
            typeCell(s->DBGridEh1, 0, QStringLiteral("FPH000"), QStringLiteral("FP7001"));
            pickOutgoingDrug(s, 1);
            EntryFixture::choose(s->IEdtYPMCPC, QStringLiteral("YPRKPC=?"),
                                 {supplierreturnfixture::demoBatch(*f.db, 1)});
            s->ApplyBatchPick();
            typeCell(s->DBGridEh1, 0, QStringLiteral("QLSL00"), QStringLiteral("5"));
            return QStringLiteral("SELECT count(*) FROM YK_YPQLD0");
        }
        if (kind == QLatin1String("stock-take")) {
            {
                DbTransaction t;
                StartStockTake(TakeKind::Input, {}, {}, 24, 1002, His());
                t.commit();
            }
            auto *s = show(new TfrmYF_YPPD_TMP);
            s->FormShow();
            s->TBtnAddClick();
            const QStringList &fields = s->IEdtYPMC->QueryOption().FieldList;
            QStringList columns;
            for (qsizetype i = 0; i < fields.size(); i += 4)
                columns << fields.at(i);
            QSqlQuery q =
                His().exec(QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                           s->IEdtYPMC->QueryOption().TableName + QStringLiteral(" WHERE YKBMBH=24 AND YPNM00=1"));
            q.next();
            QStringList values;
            for (int i = 0; i < columns.size(); ++i)
                values << q.value(i).toString();
            s->IEdtYPMC->SelectedValues = values;
            s->ApplyDrugPick();
            typeCell(s->DBGridEh1, s->QueryLines->RecNo(), QStringLiteral("SJSL00"), QStringLiteral("12"));
            return QStringLiteral("SELECT count(*) FROM YK_YPPDMX_TEMP");
        }
        qFatal("no screen %s", qPrintable(kind));
        return QString();
    }

    template <class Screen> Screen *show(Screen *s)
    {
        screen = s;
        s->show();
        QApplication::setActiveWindow(s);
        QTest::qWait(0);
        return s;
    }

    int documents(const QString &sql) const { return f.db->adminValue(sql).toInt(); }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        if (screen) {
            screen->EditMode = 0;
            delete screen;
            screen = nullptr;
        }
        f.finish();
    }

    // kept: the server committed the save whose answer was lost (else the COMMIT never
    // reached it); saves: how many times 保存 is pressed while the server is still away.
    void oneDocumentWhateverIsPressed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("whileAway");
        for (const char *kind : {"receipt", "return to store", "requisition", "transfer", "loss", "price change",
                                 "purchase plan", "master plan", "stock-take", "supplier return", "research receipt"}) {
            QTest::addRow("%s, kept", kind) << QString::fromLatin1(kind) << true << 1;
            QTest::addRow("%s, not kept", kind) << QString::fromLatin1(kind) << false << 1;
            QTest::addRow("%s, kept, back at once", kind) << QString::fromLatin1(kind) << true << 0;
        }
    }
    void oneDocumentWhateverIsPressed()
    {
        QFETCH(QString, kind);
        QFETCH(bool, kept);
        QFETCH(int, whileAway);
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = open(kind);
        const int before = documents(count);
        f.prompter->clear();
        proxy.loseNextCommit(kept ? WireProxy::Loss::Answer : WireProxy::Loss::Request);
        proxy.setRefusing(true);
        screen->TBtnSaveClick();
        QVERIFY2(proxy.commitLost(), qPrintable(f.prompter->texts().join(QLatin1Char('|'))));
        QCOMPARE(f.prompter->texts(), QStringList{CommitUnknownText});
        QCOMPARE(documents(count), before + (kept ? 1 : 0));
        for (int i = 0; i < whileAway; ++i) {
            f.prompter->clear();
            screen->TBtnSaveClick();
            QCOMPARE(f.prompter->texts(), QStringList{CommitUnknownText});
            QCOMPARE(documents(count), before + (kept ? 1 : 0));
            QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Adding));
        }
        proxy.setRefusing(false);
        f.prompter->clear();
        screen->TBtnSaveClick();
        QCOMPARE(f.prompter->texts().size(), 1);
        QVERIFY2(f.prompter->last().startsWith(QStringLiteral("保存成功!")), qPrintable(f.prompter->last()));
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Browsing));
        QCOMPARE(documents(count), before + 1);
        // Saved once more, nothing is left to settle: the next document is a new one.
        QCOMPARE(screen->UnsettledNumber(), QString());
    }

    // 取消 on a document whose save has an unknown outcome waits for the server too: a kept
    // document is shown as saved, one not kept is dropped as any cancelled document.
    void cancelSettlesFirst_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("kept");
        for (const char *kind : {"receipt", "transfer"}) {
            QTest::addRow("%s, kept", kind) << QString::fromLatin1(kind) << true;
            QTest::addRow("%s, not kept", kind) << QString::fromLatin1(kind) << false;
        }
    }
    void cancelSettlesFirst()
    {
        QFETCH(QString, kind);
        QFETCH(bool, kept);
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = open(kind);
        const int before = documents(count);
        proxy.loseNextCommit(kept ? WireProxy::Loss::Answer : WireProxy::Loss::Request);
        proxy.setRefusing(true);
        screen->TBtnSaveClick();
        f.prompter->clear();
        screen->TBtnCancelClick();
        QCOMPARE(f.prompter->texts(), QStringList{CommitUnknownText});
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Adding));
        proxy.setRefusing(false);
        f.prompter->clear();
        screen->TBtnCancelClick();
        QCOMPARE(f.prompter->texts(), kept ? QStringList{QStringLiteral("保存成功!")} : QStringList{});
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Browsing));
        QCOMPARE(documents(count), before + (kept ? 1 : 0));
        QCOMPARE(screen->UnsettledNumber(), QString());
    }

    // A save that lost its connection, or whose outcome is unknown, says so in those words,
    // whatever the screen guesses for the failures it was written for.
    void lostConnectionIsNoGuess_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("serverAway");
        QTest::addColumn<QString>("shown");
        for (const char *kind : {"requisition", "transfer", "price change", "purchase plan", "master plan"}) {
            QTest::addRow("%s, connection lost", kind) << QString::fromLatin1(kind) << false << LostConnectionText;
            QTest::addRow("%s, outcome unknown", kind) << QString::fromLatin1(kind) << true << CommitUnknownText;
        }
    }
    void lostConnectionIsNoGuess()
    {
        QFETCH(QString, kind);
        QFETCH(bool, serverAway);
        QFETCH(QString, shown);
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = open(kind);
        const int before = documents(count);
        f.prompter->clear();
        proxy.loseNextCommit(WireProxy::Loss::Request);
        proxy.setRefusing(serverAway);
        screen->TBtnSaveClick();
        QVERIFY(proxy.commitLost());
        QCOMPARE(f.prompter->texts(), QStringList{shown});
        QCOMPARE(documents(count), before);
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Adding));
    }
};

QTEST_MAIN(TestUnknownOutcome)
#include "tst_unknownoutcome.moc"
