// A save whose COMMIT answer is lost while the server cannot be reached has an unknown
// outcome. On every entry screen that draws a number for a new document, whatever 保存
// is pressed around the unreachable server, the document exists once: a further 保存
// while the server is still out of reach says the outcome is unknown and writes nothing;
// once it is back, a kept document is shown as saved, one that was not kept is saved.
// Leaving the screen (closing it, quitting, 注销, 关闭所有子窗口) asks the server first too,
// and so does the next action after a delete whose outcome is unknown.
#include "../receipt/yprkfixture.h"
#include "entryfixture.h"
#include "foundation/clock.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/screenhost.h"
#include "foundation/syslogin.h"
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
#include "shell/frmmain.h"
#include "stocktake/stocktake.h"
#include "stocktake/yf_yppd_tmp.h"
#include "stocktake/yk_qbyppd.h"
#include "stocktake/yk_ypzlpd.h"
#include "supplierreturnfixture.h"
#include "wireproxy.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The entry screens of the family, by the kinds open() knows.
const char *const entryKinds[] = {
    "receipt",          "return to store",  "requisition",     "transfer",   "loss",
    "price change",     "purchase plan",    "master plan",     "stock-take", "supplier return",
    "research receipt", "total stock-take", "batch stock-take"};

// The tables a kind's save writes under its number, head first, and the number's column.
QPair<QStringList, QString> savedRows(const QString &kind)
{
    if (kind.endsWith(QLatin1String("receipt")) || kind == QLatin1String("return to store"))
        return {{QStringLiteral("YK_YPRKD0"), QStringLiteral("YK_YPRKMX")}, QStringLiteral("RKDH00")};
    if (kind == QLatin1String("price change"))
        return {{QStringLiteral("YK_YPTJ00"), QStringLiteral("YK_YPTJMX")}, QStringLiteral("YPTJPC")};
    if (kind.endsWith(QLatin1String("plan")))
        return {{QStringLiteral("YK_YPCGJH"), QStringLiteral("YK_CGJHMX")}, QStringLiteral("CGJHDH")};
    if (kind == QLatin1String("stock-take"))
        return {{QStringLiteral("YK_YPPDMX_TEMP")}, QStringLiteral("YPPDPC")};
    if (kind == QLatin1String("total stock-take"))
        return {{QStringLiteral("YK_YPPDMX")}, QStringLiteral("YPPDPC")};
    if (kind == QLatin1String("batch stock-take"))
        return {{QStringLiteral("YK_YPPDMX"), QStringLiteral("YK_YPPCPD")}, QStringLiteral("YPPDPC")};
    return {{QStringLiteral("YK_YPQLD0"), QStringLiteral("YK_YPQLMX")}, QStringLiteral("YPQLDH")};
}

// What a save found kept after its answer was lost says, when something was typed since.
const QString KeptSaid = QStringLiteral("保存成功!\r\n") + KeptBeforeChangesText;
// The same when nothing was: no word of changes that were not saved.
const QString KeptUntouchedSaid = QStringLiteral("保存成功!\r\n") + KeptText;

// A value typed into a cell of a grid (what the cell editor hands the grid).
void typeCell(YkGrid *grid, int row, const QString &field, const QString &text)
{
    grid->dataSet()->SetRecNo(row);
    const QModelIndex cell = grid->model()->index(row, FindColumnIndex(grid, field));
    QVERIFY(grid->model()->setData(cell, text, Qt::EditRole));
}

// A take of the central store started, as its action does.
void startTake(TakeKind kind)
{
    DbTransaction t;
    StartStockTake(kind, {}, {}, 24, 1002, His());
    t.commit();
}

// The line of the drug among a take's lines; -1 when there is none.
int lineOfDrug(YkQuery *lines, int drug)
{
    for (int r = 0; r < lines->RecordCount(); ++r)
        if (lines->Value(r, QStringLiteral("YPNM00")).toInt() == drug)
            return r;
    return -1;
}

} // namespace

class TestUnknownOutcome : public QObject
{
    Q_OBJECT
    EntryFixture f;
    QPointer<TfrmDocumentEntry> screen;
    // The main window the screen is a child of, for the ways out through it; none by default.
    TfrmMain *main = nullptr;
    TMainSessionHooks savedHooks;
    // The screen's documents: the statement listing their numbers and the box showing one.
    QString numbersSql;
    QString numberBox;
    // The line of drug 1 on the total stock-take, counted 12.5.
    int countedRow = -1;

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
            setNumbers("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH <> '06'", "UMEdtRKDH");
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
            setNumbers("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH = '06'", "UMEdtRKDH");
            return QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKLXBH = '06'");
        }
        if (kind == QLatin1String("requisition")) {
            auto *s = show(new TfrmYK_YPSRDSR);
            s->TBtnAddClick();
            EntryFixture::choose(s->IEdtLYBM, QStringLiteral("BMBH00=?"), {31});
            s->IEdtLYBMExit();
            pickOutgoingDrug(s, 1);
            typeCell(s->DBGridEh1, 0, QStringLiteral("QLSL00"), QStringLiteral("5"));
            setNumbers("SELECT YPQLDH FROM YK_YPQLD0", "UMEdtSLDH");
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
            setNumbers("SELECT YPQLDH FROM YK_YPQLD0", "UMEdtDBDH");
            return QStringLiteral("SELECT count(*) FROM YK_YPQLD0");
        }
        if (kind == QLatin1String("loss")) {
            auto *s = show(new TfrmYK_YPBSDJ);
            s->TBtnAddClick();
            pickOutgoingDrug(s, 6);
            typeCell(s->DBGridEh1, 0, QStringLiteral("BZ0000"), QStringLiteral("鼠咬"));
            typeCell(s->DBGridEh1, 0, QStringLiteral("QLSL00"), QStringLiteral("2"));
            setNumbers("SELECT YPQLDH FROM YK_YPQLD0", "UMEdtBSDH");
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
            setNumbers("SELECT YPTJPC::text FROM YK_YPTJ00", "UMEdtTJDH");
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
            setNumbers("SELECT CGJHDH FROM YK_YPCGJH", "UMEdtSLDH");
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
            setNumbers("SELECT RKDH00 FROM YK_YPRKD0 WHERE YKBMBH = 61", "UMEdtRKDH");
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
            setNumbers("SELECT YPQLDH FROM YK_YPQLD0", "UMEdtDBDH");
            return QStringLiteral("SELECT count(*) FROM YK_YPQLD0");
        }
        if (kind == QLatin1String("stock-take")) {
            startTake(TakeKind::Input);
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
            // the take is the document its counts are saved under
            setNumbers("SELECT DISTINCT YPPDPC::text FROM YK_YPPDMX_TEMP", "edt_BH");
            return QStringLiteral("SELECT count(*) FROM YK_YPPDMX_TEMP");
        }
        if (kind == QLatin1String("total stock-take")) {
            startTake(TakeKind::Total);
            auto *s = show(new TfrmYK_YPZLPD);
            s->FormShow();
            s->TBtnEditClick();
            countedRow = lineOfDrug(s->QueryLines, 1);
            s->QueryLines->SetValue(countedRow, QStringLiteral("SJSLKC"), 12.5);
            setNumbers("SELECT DISTINCT YPPDPC::text FROM YK_YPPDMX WHERE SJSL00 IS NOT NULL", "edt_BH");
            return QStringLiteral("SELECT count(*) FROM YK_YPPDMX WHERE SJSL00 IS NOT NULL");
        }
        if (kind == QLatin1String("batch stock-take")) {
            startTake(TakeKind::Batch);
            auto *s = show(new TfrmYK_QBYPPD);
            s->FormShow();
            s->QueryLines->SetRecNo(lineOfDrug(s->QueryLines, 1));
            s->TBtnEditClick();
            s->QueryBatches->SetValue(0, QStringLiteral("SJSLKC"), 2.5);
            setNumbers("SELECT DISTINCT YPPDPC::text FROM YK_YPPCPD WHERE SJSL00 IS NOT NULL", "edt_BH");
            return QStringLiteral("SELECT count(*) FROM YK_YPPCPD WHERE SJSL00 IS NOT NULL");
        }
        qFatal("no screen %s", qPrintable(kind));
        return QString();
    }

    // 保存 with the COMMIT's answer lost (the server keeps the save) and the server out of
    // reach just then; it answers again when this returns.
    void saveWithAnswerLost(WireProxy &proxy)
    {
        proxy.loseNextCommit(WireProxy::Loss::Answer);
        proxy.setRefusing(true);
        screen->TBtnSaveClick();
        QVERIFY(proxy.commitLost());
        proxy.setRefusing(false);
    }

    template <class Screen> Screen *show(Screen *s)
    {
        screen = s;
        if (main) {
            ShowMdiChild(s);
        } else {
            s->show();
            QApplication::setActiveWindow(s);
        }
        QTest::qWait(0);
        return s;
    }

    int documents(const QString &sql) const { return f.db->adminValue(sql).toInt(); }
    // The words of a save whose outcome is unknown, naming the number it drew.
    QString unknownSaid() const { return SaveUnknownText.arg(screen->UnsettledNumber()); }

    void setNumbers(const char *sql, const char *box)
    {
        numbersSql = QString::fromLatin1(sql);
        numberBox = QString::fromLatin1(box);
    }
    // The numbers of the screen's documents in the database.
    QStringList numbers() const
    {
        const QString all = f.db->adminValue(QStringLiteral("SELECT string_agg(trim(n), ',') FROM (") + numbersSql +
                                             QStringLiteral(") t(n)"))
                                .toString();
        return all.isEmpty() ? QStringList() : all.split(QLatin1Char(','));
    }
    // The one document among them that was not there before; empty when there is not one.
    QString added(const QStringList &before) const
    {
        QStringList now = numbers();
        for (const QString &n : before)
            now.removeOne(n);
        return now.size() == 1 ? now.first() : QString();
    }
    // The number the screen shows.
    QString shownNumber() const
    {
        auto *box = screen ? screen->findChild<QLineEdit *>(numberBox) : nullptr;
        return box ? box->text().trimmed() : QStringLiteral("(no %1)").arg(numberBox);
    }

    // The receipt screen as a child of the main window, logged in as the store keeper.
    void openMainWindow()
    {
        SessionDeptId = 24;
        SessionEmployeeName = QStringLiteral("库管员");
        savedHooks = MainSessionHooks();
        MainSessionHooks().ReleaseWorkstation = [] {};
        MainSessionHooks().ShowLogoutDialog = [](int mode) { return mode; };
        main = new TfrmMain;
        main->show();
        QTest::qWait(0);
        // granted to the store keeper, as the menu built from the rights leaves it (shown
        // first: Qt keeps a hidden action disabled)
        QAction *closeAll = main->Action(QStringLiteral("W_CloseAllWins"));
        closeAll->setVisible(true);
        closeAll->setEnabled(true);
        QVERIFY(closeAll->isEnabled());
    }
    // The screen left the way the path names: its window closed, the program quit, 注销,
    // 关闭所有子窗口; "(menu)": through the main window's action, as its menu and tool bar do.
    void leave(const QString &path)
    {
        if (path.endsWith(QLatin1String("(menu)"))) {
            QAction *action = main->Action(path.startsWith(QLatin1String("quit")) ? QStringLiteral("S_Exit")
                                                                                  : QStringLiteral("W_CloseAllWins"));
            QVERIFY(action && action->isEnabled());
            action->trigger();
        } else if (path == QLatin1String("close window"))
            qobject_cast<QMdiSubWindow *>(screen->parentWidget())->close();
        else if (path == QLatin1String("quit"))
            main->S_ExitExecute();
        else if (path == QLatin1String("logout")) {
            try {
                main->S_ZXExecute();
            } catch (const DbError &e) {
                // the next session's start, refused by a server still away (the menu shows it)
                ShowError(e.message());
            }
        } else
            main->W_CloseAllWins();
    }
    bool stillOpen() const { return screen && !main->MdiArea->subWindowList().isEmpty(); }

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup()
    {
        if (screen) {
            screen->EditMode = 0;
            delete screen.data();
            screen = nullptr;
        }
        if (main) {
            delete main;
            main = nullptr;
            MainSessionHooks() = savedHooks;
            TerminateRequested = false;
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
        const QStringList numbersBefore = numbers();
        f.prompter->clear();
        proxy.loseNextCommit(kept ? WireProxy::Loss::Answer : WireProxy::Loss::Request);
        proxy.setRefusing(true);
        screen->TBtnSaveClick();
        QVERIFY2(proxy.commitLost(), qPrintable(f.prompter->texts().join(QLatin1Char('|'))));
        // the words name the number the save drew, the one to look for
        QVERIFY(!screen->UnsettledNumber().isEmpty());
        QCOMPARE(f.prompter->texts(), QStringList{unknownSaid()});
        QCOMPARE(documents(count), before + (kept ? 1 : 0));
        if (kept)
            QCOMPARE(screen->UnsettledNumber(), added(numbersBefore));
        for (int i = 0; i < whileAway; ++i) {
            f.prompter->clear();
            screen->TBtnSaveClick();
            QCOMPARE(f.prompter->texts(), QStringList{unknownSaid()});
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
        // The screen shows the one document there is now, the kept one when it was kept.
        const QString saved = added(numbersBefore);
        QVERIFY(!saved.isEmpty());
        QCOMPARE(shownNumber(), saved);
        // Saved once more, nothing is left to settle: the next document is a new one.
        QCOMPARE(screen->UnsettledNumber(), QString());
    }

    // 取消 on a document whose save has an unknown outcome waits for the server too: a kept
    // document is shown as saved, one not kept is dropped as any cancelled document.
    void cancelSettlesFirst_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("kept");
        for (const char *kind : {"receipt", "transfer", "master plan"}) {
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
        const QStringList numbersBefore = numbers();
        proxy.loseNextCommit(kept ? WireProxy::Loss::Answer : WireProxy::Loss::Request);
        proxy.setRefusing(true);
        screen->TBtnSaveClick();
        f.prompter->clear();
        screen->TBtnCancelClick();
        QCOMPARE(f.prompter->texts(), QStringList{unknownSaid()});
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Adding));
        proxy.setRefusing(false);
        f.prompter->clear();
        screen->TBtnCancelClick();
        QCOMPARE(f.prompter->texts(), kept ? QStringList{KeptUntouchedSaid} : QStringList{});
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Browsing));
        QCOMPARE(documents(count), before + (kept ? 1 : 0));
        QCOMPARE(screen->UnsettledNumber(), QString());
        // not kept, no document has the number the save drew: the box shows none
        QCOMPARE(shownNumber(), kept ? added(numbersBefore) : QString());
    }

    // Leaving the screen settles the save first. Kept: the kept document is shown as saved
    // (without what was typed since) and the screen stays until it is closed again. Not
    // kept: the usual question. Still unknown: the system's words that the outcome is
    // unknown, and the user stays or leaves knowing it.
    void leavingSettlesFirst_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("outcome");
        for (const char *path : {"close window", "quit", "logout", "close all", "quit (menu)", "close all (menu)"})
            for (const char *outcome : {"kept", "not kept", "unknown, stay", "unknown, leave"})
                QTest::addRow("%s, %s", path, outcome) << QString::fromLatin1(path) << QString::fromLatin1(outcome);
    }
    void leavingSettlesFirst()
    {
        QFETCH(QString, path);
        QFETCH(QString, outcome);
        const bool kept = outcome != QLatin1String("not kept");
        const bool away = outcome.startsWith(QLatin1String("unknown"));
        const bool leaves = outcome != QLatin1String("unknown, stay");
        openMainWindow();
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = open(QStringLiteral("receipt"));
        const int before = documents(count);
        const QStringList numbersBefore = numbers();
        proxy.loseNextCommit(kept ? WireProxy::Loss::Answer : WireProxy::Loss::Request);
        proxy.setRefusing(true);
        screen->TBtnSaveClick();
        QVERIFY(proxy.commitLost());
        const QString number = screen->UnsettledNumber();
        QVERIFY(!number.isEmpty());
        // a third line typed after the save whose outcome is unknown (its drug looked up
        // while the server answers)
        proxy.setRefusing(false);
        YprkFixture helper;
        helper.screen = static_cast<TfrmYK_YPRK *>(screen.data());
        helper.lines()->AppendRow();
        helper.completeLine(1, QStringLiteral("3"), QStringLiteral("N2503"));
        helper.screen = nullptr;
        QCOMPARE(static_cast<TfrmYK_YPRK *>(screen.data())->QueryYPRKMX->RecordCount(), 3);

        if (away) {
            proxy.setRefusing(true);
            proxy.cut();
        }
        const QStringList quitting = path.startsWith(QLatin1String("quit"))
                                         ? QStringList{QStringLiteral("您真的要退出本系统吗？")}
                                         : QStringList{};
        f.prompter->clear();
        f.prompter->answers = path.startsWith(QLatin1String("quit")) ? QList<bool>{true, leaves} : QList<bool>{leaves};
        leave(path);
        if (outcome == QLatin1String("kept")) {
            QCOMPARE(f.prompter->texts(), quitting + QStringList{KeptSaid});
            QVERIFY(stillOpen());
            QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Browsing));
            QCOMPARE(documents(count), before + 1);
            const QString saved = added(numbersBefore);
            QVERIFY(!saved.isEmpty());
            QCOMPARE(shownNumber(), saved);
            // the kept document, not what was typed since
            QCOMPARE(static_cast<TfrmYK_YPRK *>(screen.data())->QueryYPRKMX->RecordCount(), 2);
            // closed again, it closes
            f.prompter->clear();
            f.prompter->answers = {true};
            leave(path);
            QCOMPARE(f.prompter->texts(), quitting);
            QTRY_VERIFY(!stillOpen());
            return;
        }
        // the question names the document to look for
        const QString asked = away ? CloseSaveUnknownText.arg(number) : QStringLiteral("还未保存,您真的要退出吗？");
        // 注销 goes on to start the next session, which a server still away refuses in words of its own
        QCOMPARE(f.prompter->texts().mid(0, quitting.size() + 1), quitting + QStringList{asked});
        if (path != QLatin1String("logout") || !away)
            QCOMPARE(f.prompter->texts().size(), quitting.size() + 1);
        QCOMPARE(documents(count), before + (kept ? 1 : 0));
        if (leaves) {
            QTRY_VERIFY(!stillOpen());
            return;
        }
        // Stayed: the typed document and the save to settle are still there; once the
        // server is back, leaving shows the kept document.
        QVERIFY(stillOpen());
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Adding));
        QCOMPARE(static_cast<TfrmYK_YPRK *>(screen.data())->QueryYPRKMX->RecordCount(), 3);
        QVERIFY(!screen->UnsettledNumber().isEmpty());
        proxy.setRefusing(false);
        f.prompter->clear();
        f.prompter->answers = {true};
        leave(path);
        QCOMPARE(f.prompter->texts(), quitting + QStringList{KeptSaid});
        QVERIFY(stillOpen());
        QCOMPARE(shownNumber(), added(numbersBefore));
    }

    // Every entry screen on this base settles when its window is closed: a kept save shows
    // the kept document as saved and the screen stays.
    void closingSettlesOnEveryScreen_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : entryKinds)
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void closingSettlesOnEveryScreen()
    {
        QFETCH(QString, kind);
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = open(kind);
        const int before = documents(count);
        const QStringList numbersBefore = numbers();
        saveWithAnswerLost(proxy);
        f.prompter->clear();
        f.prompter->answers = {true};
        screen->close();
        QCOMPARE(f.prompter->texts().size(), 1);
        QVERIFY2(f.prompter->last().startsWith(QStringLiteral("保存成功!")), qPrintable(f.prompter->last()));
        QVERIFY2(f.prompter->last().endsWith(QStringLiteral("\r\n") + KeptText), qPrintable(f.prompter->last()));
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Browsing));
        QCOMPARE(documents(count), before + 1);
        QCOMPARE(shownNumber(), added(numbersBefore));
    }

    // The server says the lost transaction was committed, but the document under the number
    // is not the one this screen wrote (here: none is, as on a server switched or restored to
    // an older copy whose same transaction number wrote something else): the screen does not
    // call it saved.
    void keptOnlyWhenTheDocumentIsThisScreens_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("close") << "close";
        QTest::newRow("save") << "save";
        QTest::newRow("cancel") << "cancel";
    }
    void keptOnlyWhenTheDocumentIsThisScreens()
    {
        QFETCH(QString, action);
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = open(QStringLiteral("receipt"));
        const int before = documents(count);
        const QStringList numbersBefore = numbers();
        proxy.loseNextCommit(WireProxy::Loss::Answer);
        proxy.setRefusing(true);
        screen->TBtnSaveClick();
        QVERIFY(proxy.commitLost());
        const QString number = added(numbersBefore);
        QVERIFY(!number.isEmpty());
        QCOMPARE(screen->UnsettledNumber(), number);
        for (const char *table : {"YK_YPRKMX", "YK_YPRKD0"})
            f.db->admin(QStringLiteral("DELETE FROM %1 WHERE RKDH00 = ?").arg(QLatin1String(table)), {number});
        proxy.setRefusing(false);
        f.prompter->clear();
        f.prompter->answers = {false};
        if (action == QLatin1String("close"))
            screen->close();
        else if (action == QLatin1String("save"))
            screen->TBtnSaveClick();
        else
            screen->TBtnCancelClick();
        QStringList shown{SavedElsewhereText.arg(number)};
        if (action == QLatin1String("close"))
            shown << QStringLiteral("还未保存,您真的要退出吗？");
        QCOMPARE(f.prompter->texts(), shown);
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Adding));
        QCOMPARE(shownNumber(), QString());
        QCOMPARE(documents(count), before);
        QCOMPARE(screen->UnsettledNumber(), QString());
    }

    // A save leaves one mark of its own, and clears the marks older than a week as it goes;
    // a younger one stays.
    void savesClearOldMarks()
    {
        f.db->admin(QStringLiteral("INSERT INTO XT_BCBJ00 (BJ0000, BJLB00, DJH000, BJSJ00) VALUES"
                                   " (repeat('a', 32), 'TfrmYK_YPRK', '202611000001',"
                                   " LOCALTIMESTAMP - INTERVAL '8 days'),"
                                   " (repeat('b', 32), 'TfrmYK_YPRK', '202611000002',"
                                   " LOCALTIMESTAMP - INTERVAL '6 days')"));
        open(QStringLiteral("receipt"));
        const QStringList numbersBefore = numbers();
        screen->TBtnSaveClick();
        const QString saved = added(numbersBefore);
        QVERIFY(!saved.isEmpty());
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT string_agg(concat_ws(':', BJLB00, DJH000,"
                                                 " BJ0000 ~ '^[0-9a-f]{32}$'), ',' ORDER BY BJSJ00) FROM XT_BCBJ00"))
                     .toString(),
                 QStringLiteral("TfrmYK_YPRK:202611000002:t,TfrmYK_YPRK:%1:t").arg(saved));
    }

    // A save left unsettled for longer than marks are kept, whose mark another workstation's
    // commit has cleared by age since, is never called not kept: leaving asks the question of
    // an unknown outcome, naming the number, and typing the note again is left to the user
    // who has looked.
    void aMarkClearedByAgeLeavesTheOutcomeUnknown()
    {
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = open(QStringLiteral("receipt"));
        const int before = documents(count);
        proxy.loseNextCommit(WireProxy::Loss::Answer);
        proxy.setRefusing(true);
        screen->TBtnSaveClick();
        QVERIFY(proxy.commitLost());
        const QString number = screen->UnsettledNumber();
        QVERIFY(!number.isEmpty());
        QCOMPARE(documents(count), before + 1);

        // Eight days on: the mark is older than a week, and another workstation's commit
        // clears it on its way.
        const QDateTime sent = WorkstationNow();
        SetClockSource([sent] { return sent.addDays(8); });
        struct Restore {
            ~Restore() { SetClockSource({}); }
        } restore;
        f.db->admin(QStringLiteral("UPDATE XT_BCBJ00 SET BJSJ00 = BJSJ00 - INTERVAL '8 days' WHERE DJH000 = ?"),
                    {number});
        {
            f.db->openWorkstation(QStringLiteral("other"));
            SqlSession other(QStringLiteral("other"));
            DbTransaction t(other);
            other.exec(QStringLiteral("SELECT SF_YK_GETLSH('YKYPQLDH')"));
            t.commit();
        }
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT count(*) FROM XT_BCBJ00 WHERE DJH000 = ?"), {number}).toInt(),
                 0);

        proxy.setRefusing(false);
        f.prompter->clear();
        f.prompter->answers = {false};
        screen->close();
        QCOMPARE(f.prompter->texts(), QStringList{CloseSaveUnknownText.arg(number)});
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(documents(count), before + 1);
    }

    // The server restarted under an open entry screen (every session of it gone, new ones
    // taken): 增加 either starts a new note on a new connection or says in the system's
    // words that the connection was lost, and the next 增加 does; that note is saved.
    void restartUnderAnOpenEntryScreen()
    {
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE RKLXBH <> '06'");
        const int before = documents(count);
        auto *s = show(new TfrmYK_YPRK);
        setNumbers("SELECT RKDH00 FROM YK_YPRKD0 WHERE RKLXBH <> '06'", "UMEdtRKDH");
        const QStringList numbersBefore = numbers();
        proxy.cut();
        f.prompter->clear();
        s->TBtnAddClick();
        // the loss ends the 增加: the screen browses again, its 增加 there to press
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Browsing));
        QVERIFY(s->TBtnAdd->isEnabled());
        s->TBtnAddClick();
        for (const QString &t : f.prompter->texts())
            QCOMPARE(t, LostConnectionText);
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Adding));
        QCOMPARE(s->QueryYPRKMX->RecordCount(), 1);
        YprkFixture helper;
        helper.screen = s;
        helper.chooseSupplier(10101);
        helper.completeLine(1, QStringLiteral("2.5"));
        helper.screen = nullptr;
        f.prompter->clear();
        screen->TBtnSaveClick();
        QCOMPARE(documents(count), before + 1);
        QCOMPARE(shownNumber(), added(numbersBefore));
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Browsing));
    }

    // Every commit writes a mark of its own: the batch take's counts saved on the way to
    // another drug, after a 保存 of the same screen, are kept with their own.
    void everyCommitMarksItsOwn()
    {
        open(QStringLiteral("batch stock-take"));
        auto *take = static_cast<TfrmYK_QBYPPD *>(screen.data());
        const QString counted = QStringLiteral("SELECT string_agg(SJSL00::text, ',' ORDER BY SJSL00) FROM YK_YPPCPD"
                                               " WHERE SJSL00 IS NOT NULL");
        const QString marks = QStringLiteral("SELECT count(*) FROM XT_BCBJ00 WHERE BJLB00 = 'TfrmYK_QBYPPD'");
        screen->TBtnSaveClick();
        QCOMPARE(f.db->adminValue(marks).toInt(), 1);
        const QString saved = f.db->adminValue(counted).toString();
        take->TBtnEditClick();
        take->QueryBatches->SetValue(0, QStringLiteral("SJSLKC"), 3.5);
        take->QueryLines->SetRecNo(take->QueryLines->RecNo() == 0 ? 1 : 0);
        QCOMPARE(f.db->adminValue(marks).toInt(), 2);
        QVERIFY(f.db->adminValue(counted).toString() != saved);
    }

    // A delete whose outcome is unknown says so in its own words; the next action asks the
    // server first: kept, the document is gone from the screen; not kept, it stays.
    void deleteOfUnknownOutcome_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("kept");
        for (const char *next : {"edit", "close"}) {
            QTest::addRow("%s, kept", next) << QString::fromLatin1(next) << true;
            QTest::addRow("%s, not kept", next) << QString::fromLatin1(next) << false;
        }
    }
    void deleteOfUnknownOutcome()
    {
        QFETCH(QString, next);
        QFETCH(bool, kept);
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = open(QStringLiteral("receipt"));
        const int before = documents(count);
        const QStringList numbersBefore = numbers();
        screen->TBtnSaveClick();
        const QString number = added(numbersBefore);
        QVERIFY(!number.isEmpty());
        QCOMPARE(shownNumber(), number);

        proxy.loseNextCommit(kept ? WireProxy::Loss::Answer : WireProxy::Loss::Request);
        proxy.setRefusing(true);
        f.prompter->clear();
        f.prompter->answers = {true};
        screen->TBtnDeleteClick();
        QVERIFY(proxy.commitLost());
        QCOMPARE(f.prompter->texts(), (QStringList{QStringLiteral("您真的要删除当前单据吗？"), DeleteUnknownText}));
        QCOMPARE(shownNumber(), number);
        // while the server cannot tell, the next action says so again and does nothing
        f.prompter->clear();
        screen->TBtnEditClick();
        QCOMPARE(f.prompter->texts(), QStringList{DeleteUnknownText});
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Browsing));
        f.prompter->clear();
        f.prompter->answers = {false};
        screen->close();
        QCOMPARE(f.prompter->texts(), QStringList{CloseDeleteUnknownText.arg(number)});
        QVERIFY(screen && screen->isVisible());

        proxy.setRefusing(false);
        f.prompter->clear();
        if (next == QLatin1String("edit"))
            screen->TBtnEditClick();
        else
            screen->close();
        QCOMPARE(f.prompter->texts(), kept ? QStringList{DeleteKeptText} : QStringList{});
        QCOMPARE(documents(count), before + (kept ? 0 : 1));
        if (next == QLatin1String("close")) {
            QTRY_VERIFY(!screen);
            return;
        }
        QCOMPARE(shownNumber(), kept ? QString() : number);
        QCOMPARE(screen->EditMode, int(kept ? TfrmDocumentEntry::Browsing : TfrmDocumentEntry::Editing));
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
            QTest::addRow("%s, outcome unknown", kind) << QString::fromLatin1(kind) << true << SaveUnknownText;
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
        if (serverAway) {
            QVERIFY(!screen->UnsettledNumber().isEmpty());
            shown = shown.arg(screen->UnsettledNumber());
        }
        QCOMPARE(f.prompter->texts(), QStringList{shown});
        QCOMPARE(documents(count), before);
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Adding));
    }

    // The server kept the save whose answer was lost, then was put back to an older copy of
    // its data that does not hold it (a restore, a standby that lagged and was promoted),
    // and another workstation wrote the same number in a transaction numbered after the lost
    // one. However the user goes on, the screen never calls that document its own save.
    void restoredServerNeverCallsAnotherDocumentSaved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        for (const char *kind : entryKinds)
            for (const char *action : {"close", "cancel"})
                QTest::addRow("%s, %s", kind, action) << QString::fromLatin1(kind) << QString::fromLatin1(action);
    }
    void restoredServerNeverCallsAnotherDocumentSaved()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        open(kind);
        saveWithAnswerLost(proxy);
        const QString number = screen->UnsettledNumber();
        QVERIFY(!number.isEmpty());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]+$")).match(number).hasMatch());

        // The older copy: neither the save's rows nor its mark.
        const auto [tables, column] = savedRows(kind);
        for (qsizetype i = 0; i < tables.size(); ++i)
            f.db->admin(QStringLiteral("CREATE TEMP TABLE elsewhere%1 AS SELECT * FROM %2 WHERE %3 = '%4'")
                            .arg(i)
                            .arg(tables.at(i), column, number));
        for (qsizetype i = tables.size() - 1; i >= 0; --i)
            f.db->admin(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tables.at(i), column), {number});
        QCOMPARE(f.db->adminValue(QStringLiteral("WITH gone AS (DELETE FROM XT_BCBJ00 WHERE DJH000 = ? RETURNING 1)"
                                                 " SELECT count(*) FROM gone"),
                                  {number})
                     .toInt(),
                 1);
        // Other work moves the transaction counter on; then the other workstation's
        // document under the same number, each table in a transaction of its own.
        for (int i = 0; i < 3; ++i)
            f.db->admin(QStringLiteral("SELECT txid_current()"));
        for (qsizetype i = 0; i < tables.size(); ++i)
            f.db->admin(QStringLiteral("INSERT INTO %1 SELECT * FROM elsewhere%2").arg(tables.at(i)).arg(i));

        f.prompter->clear();
        f.prompter->answers = {false};
        if (action == QLatin1String("close"))
            screen->close();
        else
            screen->TBtnCancelClick();
        for (const QString &t : f.prompter->texts())
            QVERIFY2(!t.contains(QStringLiteral("保存成功")), qPrintable(t));
        // not kept: closing asks as for any unsaved document, 取消 drops it
        QCOMPARE(f.prompter->texts(), action == QLatin1String("close")
                                          ? QStringList{QStringLiteral("还未保存,您真的要退出吗？")}
                                          : QStringList{});
        QVERIFY(screen && screen->isVisible());
        QCOMPARE(screen->UnsettledNumber(), QString());
        if (action == QLatin1String("close")) {
            QVERIFY(screen->EditMode != TfrmDocumentEntry::Browsing);
            return;
        }
        QCOMPARE(screen->EditMode, int(TfrmDocumentEntry::Browsing));
        // nothing of the other workstation's document is taken for this screen's
        if (!kind.endsWith(QLatin1String("stock-take")))
            QCOMPARE(shownNumber(), QString());
    }

    // A save found kept while the user had typed other counts since: the total stock-take
    // shows the counts the server kept, and says that what was typed since is not saved.
    void keptTotalTakeShowsTheKeptCounts()
    {
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        open(QStringLiteral("total stock-take"));
        auto *take = static_cast<TfrmYK_YPZLPD *>(screen.data());
        saveWithAnswerLost(proxy);
        take->QueryLines->SetValue(countedRow, QStringLiteral("SJSLKC"), 99);
        f.prompter->clear();
        screen->close();
        QCOMPARE(f.prompter->texts(), QStringList{KeptSaid});
        QCOMPARE(f.db->adminValue(QStringLiteral("SELECT SJSL00::float8 FROM YK_YPPDMX WHERE YPNM00 = 1")).toDouble(),
                 12.5);
        QCOMPARE(take->QueryLines->Value(lineOfDrug(take->QueryLines, 1), QStringLiteral("SJSLKC")).toDouble(), 12.5);
    }

    // 注销 lets nobody else log in while a screen stays open for the user and store it was
    // opened for: a kept save shown, or a document its user chose to stay with. Whatever is
    // done on that screen afterwards, nothing is stored under the next user.
    void logoutLeavesNoScreenToTheNextUser_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("then");
        QTest::newRow("kept save shown, 修改 and 保存") << true << "edit";
        QTest::newRow("kept save shown, 增加 and 保存") << true << "add";
        QTest::newRow("stayed with the typed document, 保存") << false << "save";
    }
    void logoutLeavesNoScreenToTheNextUser()
    {
        QFETCH(bool, lost);
        QFETCH(QString, then);
        openMainWindow();
        bool nextUserIn = false;
        MainSessionHooks().ShowLogoutDialog = [&nextUserIn](int mode) {
            // the research store's keeper logs in
            nextUserIn = true;
            SessionEmployeeId = 1004;
            SessionDeptId = 61;
            StoreDeptId = 61;
            return mode;
        };
        WireProxy proxy;
        ConnectMainThrough(proxy, *f.db);
        const QString count = open(QStringLiteral("receipt"));
        const int before = documents(count);
        if (lost) {
            saveWithAnswerLost(proxy);
        }
        f.prompter->clear();
        f.prompter->answers = {false};
        main->S_ZXExecute();
        QCOMPARE(f.prompter->texts(),
                 lost ? QStringList{KeptUntouchedSaid} : QStringList{QStringLiteral("还未保存,您真的要退出吗？")});
        QVERIFY(stillOpen());

        YprkFixture helper;
        helper.screen = static_cast<TfrmYK_YPRK *>(screen.data());
        if (then == QLatin1String("edit")) {
            screen->TBtnEditClick();
            helper.lines()->AppendRow();
            helper.completeLine(1, QStringLiteral("3"), QStringLiteral("N2503"));
        } else if (then == QLatin1String("add")) {
            screen->TBtnAddClick();
            helper.chooseSupplier(10101);
            helper.completeLine(1, QStringLiteral("4"));
        }
        helper.screen = nullptr;
        f.prompter->clear();
        screen->TBtnSaveClick();
        QVERIFY2(f.prompter->last().startsWith(QStringLiteral("保存成功!")), qPrintable(f.prompter->last()));
        QCOMPARE(documents(count), before + (then == QLatin1String("add") ? 2 : 1));
        QCOMPARE(documents(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE CZYBH0 = 1004")), 0);
        QCOMPARE(documents(QStringLiteral("SELECT count(*) FROM YK_YPRKD0 WHERE CZYBH0 <> 1002")), 0);
        // the store keeper is still the one logged in
        QVERIFY(!nextUserIn);
    }
};

QTEST_MAIN(TestUnknownOutcome)
#include "tst_unknownoutcome.moc"
