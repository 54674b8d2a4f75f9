// The saves and deletes that word their own failures (a guess at what the database
// refused), when the connection is lost in the middle of them: each tells the loss in
// the system's words, with what it was lost with beneath, and never its own guess. The
// server session ends at the site's first write, inside its transaction, the way a
// server restart or an administrator ending the session would meet it.
#include "../catalogue/classfilterfixture.h"
#include "../requisition/entryfixture.h"
#include "../requisition/requisitionfixture.h"
#include "catalogue/classfilterbar.h"
#include "catalogue/yk_cjylwh.h"
#include "catalogue/yk_cyjlwh.h"
#include "catalogue/yk_dgydwh.h"
#include "catalogue/yk_dgydxg.h"
#include "catalogue/yk_dictionaries.h"
#include "catalogue/yk_qtsxwh.h"
#include "catalogue/yk_tssxwh.h"
#include "catalogue/yk_tsypwh.h"
#include "catalogue/yk_ydwh.h"
#include "catalogue/yk_ypbmwh.h"
#include "catalogue/yk_ypcjyl.h"
#include "catalogue/yk_ypmldr.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "pricechange/yk_yptj.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptprovisional.h"
#include "receipt/yk_yrkzzsrk.h"
#include "requisition/yk_rkdslck.h"
#include "requisition/yk_sldcl.h"
#include "screenfixture.h"
#include "stock/yk_ypkcsxx.h"
#include "stocktake/stocktake.h"
#include "stocktake/stocktakeactions.h"
#include "stocktake/yk_qbyppd.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>

namespace {

// The screens the actions open are only noted.
struct NotingHost : ScreenHost {
    // Each call is answered with nothing: no window, empty texts, no open screens. Screens under
    // test thus run without a main window behind them.
    QWidget *HostWindow() const override { return nullptr; }
    QString StatusText(int) const override { return QString(); }
    void SetStatusText(int, const QString &) override {}
    void AddScreen(TfrmRootModel *) override {}
    QList<QWidget *> Screens() const override { return {}; }
    QWidget *OpenScreen(const QString &) override { return nullptr; }
};

} // namespace

// Each data row names a site. prepare brings its screen to the point just before the save or
// delete and returns that last step as a function; the test then lays the trigger on the table,
// runs the step and examines the prompts. Laying the trigger after the preparation matters,
// because several preparations write to the very table that is about to end the session.
class TestSaveFailures : public QObject
{
    Q_OBJECT
    EntryFixture f;
    NotingHost host;
    // Owns the screen of the current site; the returned actions hold plain pointers into it, so it
    // has to live until the action has run.
    std::unique_ptr<QWidget> screen;

    template <class Screen> Screen *show()
    {
        // For screens that need no input before they are shown. Those that do are built by hand in
        // prepare, filled, and then sent through FormShow.
        auto *s = new Screen;
        screen.reset(s);
        // The unique_ptr owns the screen, so a close must not delete it as well.
        s->setAttribute(Qt::WA_DeleteOnClose, false);
        s->show();
        QApplication::setActiveWindow(s);
        // Lets the pending events run, so what showing and activating the window set off is done
        // before the caller goes on.
        QTest::qWait(0);
        return s;
    }

    // The server session that writes to the table next ends there, before the write; with
    // a text given, only at a statement that holds it.
    void endSessionAtWriteTo(const QString &table, const QString &statementHolding = QString())
    {
        // SECURITY DEFINER runs the function with the rights of the admin connection that creates
        // it, not those of the session that writes. Terminating only sends a signal; the sleep
        // gives the server a point to act on it before the write goes ahead. The statement text is
        // passed as the trigger's argument with its quotes doubled, so Flag00='0' is sent as
        // 'Flag00=''0''', and is searched for, case and all, in the query the client sent. A
        // statement trigger fires even when no row matches.
        f.db->admin(QStringLiteral("CREATE OR REPLACE FUNCTION yk_test_end_session() RETURNS trigger"
                                   " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$"
                                   " BEGIN"
                                   "   IF TG_NARGS = 0 OR strpos(current_query(), TG_ARGV[0]) > 0 THEN"
                                   "     PERFORM pg_terminate_backend(pg_backend_pid());"
                                   "     PERFORM pg_sleep(5);"
                                   "   END IF;"
                                   "   RETURN NULL;"
                                   " END $$"));
        // the table and the text are the test's own constants
        f.db->admin(QStringLiteral("CREATE TRIGGER yk_test_end_session BEFORE INSERT OR UPDATE OR DELETE ON ") + table +
                    QStringLiteral(" FOR EACH STATEMENT EXECUTE FUNCTION yk_test_end_session(") +
                    (statementHolding.isEmpty()
                         ? QString()
                         : QLatin1Char('\'') + QString(statementHolding).replace("'", "''") + QLatin1Char('\'')) +
                    QLatin1Char(')'));
    }

    static void pick(TExpandComboBox *box, const QString &text)
    {
        // findText gives -1 for a missing text; the check stops there and names the text, rather
        // than leaving the box with no choice.
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->SetItemIndex(i);
    }

    static void goTo(YkQuery *q, const QString &field, const QVariant &value)
    {
        // Values are compared as text, so the number 1 finds a field holding "1" whatever the
        // types. The first matching row wins.
        for (int row = 0; row < q->RecordCount(); ++row)
            if (q->Value(row, field).toString() == value.toString()) {
                q->SetRecNo(row);
                return;
            }
        // Ends this helper alone; prepare carries on, and the test asks for the failure once
        // prepare has returned.
        QFAIL(qPrintable(field + QLatin1Char('=') + value.toString()));
    }

    // The screen of the site, shown with what the user typed; returns the action that
    // saves or deletes.
    std::function<void()> prepare(const QString &site)
    {
        // Whatever stands before a returned lambda runs while the connection is whole; the lambda
        // holds the step that is to meet the loss. The site names must match those of the data
        // rows, including the beginnings and endings some branches test.
        if (site == QLatin1String("code dictionary, delete")) {
            auto *s = show<TfrmYK_DW>();
            s->Query1->SetRecNo(8);
            return [s] { ClickControl(s, QStringLiteral("TBtnDelete")); };
        }
        if (site == QLatin1String("other drug attributes, save")) {
            auto *s = show<TfrmYK_QTSXWH>();
            // The last entry of the category box stands for all categories, so the drug sought
            // next is in the list.
            s->FilterBar->ECmb_YPLB->SetItemIndex(s->FilterBar->ECmb_YPLB->count() - 1);
            goTo(s->QueryDrug, QStringLiteral("YPNM00"), 1);
            s->TBtnEditClick();
            // A changed field gives the save something to write.
            s->QueryDrug->SetFieldValue(QStringLiteral("BZ0000"), QStringLiteral("避光"));
            return [s] { s->TBtnSaveClick(); };
        }
        if (site == QLatin1String("common dosage, save")) {
            auto *s = new TfrmYK_CYJLWH;
            screen.reset(s);
            // The drug is read from this label when the form is shown, so it must be set before
            // FormShow.
            s->LblYPNM->setText(QStringLiteral("3"));
            s->FormShow();
            s->TBtnEditClick();
            s->Edit_ZXZ->setText(QStringLiteral("2"));
            s->Cmb_ZXZDW->setCurrentText(QStringLiteral("月"));
            s->Edit_ZDZ->setText(QStringLiteral("12"));
            s->Edit_CYJL->setText(QStringLiteral("0.25"));
            return [s] { s->TBtnSaveClick(); };
        }
        if (site == QLatin1String("new drug dialog, save")) {
            auto *d = new TfrmYK_DGYDWH;
            screen.reset(d);
            // The three texts are given before FormShow, as the caller of the dialog would; the
            // dosage form is then changed in the box, and the other fields are filled with a
            // complete drug so that the save gets as far as its write.
            d->CategoryText = QStringLiteral("西药");
            d->PharmacologyText = QStringLiteral("抗微生物药");
            d->DosageFormText = QStringLiteral("颗粒剂");
            d->FormShow();
            d->ECmb_YPJX->SetItemIndex(d->ECmb_YPJX->findText(QStringLiteral("散剂")));
            d->Edit_SPM->setText(QStringLiteral("阿莫西林颗粒"));
            d->Edit_TYMC->setText(QStringLiteral("阿莫西林"));
            d->Edit_GG->setText(QStringLiteral("0.125g*10袋"));
            d->Ecmb_BZDW->setCurrentText(QStringLiteral("盒"));
            d->Ecmb_JLDW->setCurrentText(QStringLiteral("g"));
            d->Ecmb_ZJJLDW->setCurrentText(QStringLiteral("支"));
            d->Edit_BZXS->setText(QStringLiteral("10"));
            d->Edit_JLXS->setText(QStringLiteral("0.5"));
            d->Edit_LSJ->setText(QStringLiteral("11.5"));
            d->Edit_GJJ->setText(QStringLiteral("10"));
            return [d] { d->TBtnSaveClick(); };
        }
        if (site == QLatin1String("drug change dialog, save")) {
            auto *d = new TfrmYK_DGYDXG;
            screen.reset(d);
            // The code picks the drug to load and so comes before FormShow; the price typed
            // afterwards is the change to save.
            d->Edit_BM->setText(QStringLiteral("XY0001"));
            d->FormShow();
            d->Edit_GJJ->setText(QStringLiteral("8.8"));
            return [d] { d->TBtnSaveClick(); };
        }
        if (site.startsWith(QLatin1String("pharmacology tree"))) {
            SessionDeptName = QStringLiteral("西药库");
            // The drugs let go of their classes before the classes are deleted, so no drug is left
            // pointing at a removed one. The tree then holds the single class 01, entered with
            // FLAG00 '1'.
            f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET CYLLSH=NULL"));
            f.db->admin(QStringLiteral("DELETE FROM BM_CJYLBM"));
            f.db->admin(QStringLiteral("INSERT INTO BM_CJYLBM (LSH000,LBBH00,YLBH00,CJYLBH,CJYLMC,FLAG00) VALUES"
                                       " (nextval('SQ_BM_CJYLBM_LSH000'),'0','01','01','类01','1')"));
            auto *s = show<TfrmYK_CJYLWH>();
            s->TBtnRefreshClick();
            QTreeWidgetItem *node = nullptr;
            for (QTreeWidgetItemIterator it(s->TreeView1); *it; ++it)
                if (TfrmYK_CJYLWH::NodeInfo(*it).Code == QLatin1String("01"))
                    node = *it;
            // With no such node the returned action fails the test, instead of a null item being
            // used here.
            if (!node)
                return [] { QFAIL("no class 01"); };
            s->TreeView1->setCurrentItem(node);
            // One preparation serves four rows: deleting the class, adding a class below it for
            // the two marks, and, for what is left, renaming it.
            if (site.endsWith(QLatin1String("delete")))
                return [s] { s->TBtnDeleteClick(); };
            // Both mark rows come through here with the same steps; which of the two updates meets
            // the loss is decided by the text handed to the trigger, Flag00='0' or Flag00='1'.
            if (site.contains(QLatin1String("parent's mark"))) {
                // a class under it: the parent is marked as no leaf, then the leaves as leaves
                s->TBtnAddClick();
                s->edtCJYLMC->setText(QStringLiteral("青霉素类"));
                return [s] { s->TBtnSaveClick(); };
            }
            s->TBtnEditClick();
            s->edtCJYLMC->setText(QStringLiteral("抗感染"));
            return [s] { s->TBtnSaveClick(); };
        }
        if (site == QLatin1String("drug catalogue, stop")) {
            f.setParam(QStringLiteral("YK_KCTYQFY"), QStringLiteral("N"));
            auto *s = show<TfrmYK_YDWH>();
            pick(s->ECmb_YPLB, QStringLiteral("西药"));
            goTo(s->QueryYD, QStringLiteral("YPBM00"), QStringLiteral("XY0002"));
            // The answers are given inside the action because the test clears the prompter after
            // prepare and scripts a single answer of its own.
            return [this, s] {
                f.prompter->answer({true, true, true});
                s->TBtnStopClick();
            };
        }
        if (site == QLatin1String("drug aliases, delete")) {
            auto *s = show<TfrmYK_YPBMWH>();
            s->ECmb_YPLB->SetItemIndex(s->ECmb_YPLB->count() - 1);
            s->QueryDrug->SetRecNo(0);
            // The alias is written behind the screen's back for the drug in the first row, so the
            // list has to be refreshed and the first row chosen again before there is an alias to
            // delete.
            f.db->admin(
                QStringLiteral("INSERT INTO BM_YPBM00 (YPNM00,BMMC00,PYSM00,WBSM00) VALUES (?,'旧名','JM','HQ')"),
                {s->QueryDrug->FieldValue(QStringLiteral("YPNM00"))});
            s->TBtnRefreshClick();
            s->QueryDrug->SetRecNo(0);
            return [s] { s->TBtnDeleteClick(); };
        }
        if (site == QLatin1String("special attributes, choose")) {
            // The attribute is entered before the screen is shown, so that it is among the
            // available ones when the first drug is selected.
            f.db->admin(QStringLiteral("INSERT INTO BM_YPSX00 (SXBH00,SXMC00,PYSM00) VALUES ('01','GMP','GMP')"));
            auto *s = show<TfrmYK_TSSXWH>();
            s->FilterBar->ECmb_YPLB->SetItemIndex(0);
            s->QueryDrug->SetRecNo(0);
            goTo(s->QueryAvailable, QStringLiteral("SXBH00"), QStringLiteral("01"));
            return [s] { s->BtnSelectClick(); };
        }
        if (site == QLatin1String("special drug levels, save")) {
            // All levels are brought to a known state first, so the '1' set below is a real change
            // of the first drug.
            f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET KSSJB0=NULL"));
            f.db->admin(
                QStringLiteral("UPDATE BM_YD0000 SET CFJB00=0, GZDJ00='0', MZDJ00='0', SJDJ00='0', DPDJ00='0'"));
            auto *s = show<TfrmYK_TSYPWH>();
            ChooseAllCategories(s->FilterBar);
            s->TBtnEditClick();
            s->QueryDrug->SetValue(0, QStringLiteral("MZDJ00"), QStringLiteral("1"));
            return [s] { s->TBtnSaveClick(); };
        }
        if (site == QLatin1String("stock limits, save")) {
            auto *s = show<TfrmYK_YPKCSXX>();
            // The last entry takes in all categories, so drug 6 can be found and given a new limit
            // below.
            s->ECmb_YPLB->SetItemIndex(s->ECmb_YPLB->count() - 1);
            s->TBtnEditClick();
            goTo(s->QueryYD, QStringLiteral("YPNM00"), 6);
            s->QueryYD->SetFieldValue(QStringLiteral("KCSX00"), 300);
            return [s] { s->TBtnSaveClick(); };
        }
        if (site == QLatin1String("stock-take, start")) {
            // the scope dialog answered with every class
            SetModalRunner([](QDialog *d) {
                for (const char *box : {"ECmb_YPLB", "ECmb_YPYL", "ECmb_YPJX"}) {
                    auto *b = FindControl<TExpandComboBox>(d, QString::fromLatin1(box));
                    // The last entry of each of the three boxes is the one for all.
                    b->SetItemIndex(b->count() - 1);
                }
                return int(QDialog::Accepted);
            });
            // No screen is built beforehand: the action itself opens the dialog, and the runner
            // answers it then.
            return [] { K_YPZLPDExecute(); };
        }
        if (site == QLatin1String("stock-take, cancel")) {
            // The take must be started and committed here, before the trigger exists: starting one
            // writes to BM_BMBM00 as well, the table on which the cancel is to meet the loss.
            DbTransaction t;
            StartStockTake(TakeKind::Total, {}, {}, 24, 1002, His());
            t.commit();
            return [] { K_QXPDZTExecute(); };
        }
        if (site == QLatin1String("price change, generate")) {
            // The dialog is accepted just as it opens, with nothing filled in.
            SetModalRunner([](QDialog *) { return int(QDialog::Accepted); });
            auto *s = show<TfrmYK_YPTJ>();
            return [s] { s->TBtnPickupClick(); };
        }
        if (site == QLatin1String("receipt to requisition, add")) {
            auto *s = show<TfrmYK_RKDSLCK>();
            s->DBGridEhYRKD->selectRowNumber(0);
            EntryFixture::choose(s->IEdtLYBM, QStringLiteral("BMBH00=?"), {32});
            // Called by hand, since the test moves no focus out of the field after choosing
            // department 32.
            s->IEdtLYBMExit();
            return [s] { s->TbtnADDClick(); };
        }
        if (site == QLatin1String("drugs under a pharmacology class, save")) {
            SessionDeptName = QStringLiteral("西药库");
            f.db->admin(QStringLiteral("UPDATE BM_YD0000 SET CYLLSH=NULL"));
            f.db->admin(QStringLiteral("DELETE FROM BM_CJYLBM"));
            // A parent 05 with FLAG00 '0' and its child 0501 with '1'; the child is the one
            // selected in the tree below.
            f.db->admin(QStringLiteral("INSERT INTO BM_CJYLBM (LSH000,LBBH00,YLBH00,CJYLBH,CJYLMC,FLAG00) VALUES"
                                       " (501,'0','01','05','甲类','0'),(502,'0','01','0501','甲一','1')"));
            auto *s = show<TfrmYK_YPCJYL>();
            for (QTreeWidgetItemIterator it(s->fcTreeViewBZFL); *it; ++it)
                if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("0501"))
                    s->fcTreeViewBZFL->setCurrentItem(*it);
            // Ticks the first drug, so the save has one to put under the class.
            s->Query1->SetValue(0, QStringLiteral("XZFLAG"), QStringLiteral("1"));
            return [s] { s->TBtnSaveClick(); };
        }
        if (site.startsWith(QLatin1String("catalogue import"))) {
            // a row of the import buffer for a drug of the store, its pharmacology corrected
            f.db->admin(QStringLiteral(
                "INSERT INTO BM_YD0000_BUFFER (YKBMBH,YPBM00,YPMC00,YPGG00,KCDW00,JLDW00,ZYFYDW,MZFYDW,K2J000,Z2J000,"
                "M2J000,GJJ000,LSJ000,LBBH00,YLBH00,JXBH00,PZWH00,SCCJBH,GHDWNM,ZBQMC0,YPTYM0,QZFS00)"
                " VALUES (24,'XE0001','阿莫西林胶囊XE','0.25g*24','盒','粒','粒','粒','24','1','1','12.5','15.8',"
                "'0','01','02','国药准字H1','000001','00002','2025','阿莫西林','2')"));
            auto *s = show<TfrmYK_YPMLDR>();
            // Both import rows share the buffer row above and differ in the button: one saves, the
            // other copies the pharmacology.
            if (site.endsWith(QLatin1String("save")))
                return [s] { s->TBtnSaveClick(); };
            return [s] { s->TBtnGXYLClick(); };
        }
        if (site.startsWith(QLatin1String("provisional receipt"))) {
            const QString note = frmDB->SF_YK_GETLSH(QStringLiteral("YKRKDH"));
            ExecSql(QStringLiteral("INSERT INTO YK_YPRKD0 (RKDH00, YKBMBH, CZYBH0, CGYBH0, GHDWNM, RKLXBH, FKFSBH,"
                                   " ZKJE00, LBBH00) VALUES (?, 24, 1002, 1003, 10103, '02', '01', 0, '0')"),
                    {note});
            // The line is taken from the catalogue entry of drug 5, with a quantity of 3 and the
            // amount worked out from it: at a GJJ000 of 8.5 the GJJE00 is 25.5.
            ExecSql(QStringLiteral("INSERT INTO YK_YPRKMX (RKDH00, YPNM00, YPMC00, YPGG00, RKDW00, ZHL000, RKSL00,"
                                   " FPGJDJ, YGJDJ0, KL0000, GJJE00, LSDJ00, PFDJ00, SCPH00, YPSXRQ, CXBZ00)"
                                   " SELECT ?, YPNM00, YPMC00, YPGG00, KCDW00, K2J000, 3, GJJ000, GJJ000, 1,"
                                   " round(GJJ000 * 3, 2), LSJ000, PFJ000, 'T1', '20291231', 'Z'"
                                   " FROM BM_YD0000 WHERE YPNM00 = 5"),
                    {note});
            // The receipt is committed before its confirmation opens a transaction of its own.
            ExecSql(QStringLiteral("Commit"));
            ReceiptConfirmation c;
            c.RKDH00 = note;
            c.employee = 1002;
            c.store = 24;
            {
                // The block ends the transaction before the screen is built, so the screen finds
                // the receipt already confirmed as provisional.
                DbTransaction tx;
                ConfirmProvisionalReceipt(c);
                tx.commit();
            }
            auto *s = new TfrmYK_YRKZZSRK;
            screen.reset(s);
            s->FormShow();
            if (site.endsWith(QLatin1String("confirm"))) {
                // For the confirmation the invoice number is put straight into the table and the
                // form shown again to load it; in the other row it is typed into the grid, so that
                // the save is what writes it.
                f.db->admin(QStringLiteral("UPDATE YK_YPRKMX SET FPH000 = 'FP001' WHERE RKDH00 = ?"), {note});
                s->FormShow();
                return [s] { s->TBtnConfirmClick(); };
            }
            s->TBtnEdit->click();
            s->QueryYPRKMX->SetValue(0, QStringLiteral("FPH000"), QStringLiteral("FP001"));
            return [s] { s->TBtnSave->click(); };
        }
        if (site == QLatin1String("requisition confirmation, batch choice")) {
            SessionLogSerialCopy = 4711;
            auto *s = new TfrmYK_SLDCL;
            screen.reset(s);
            s->FormShow();
            // The box is searched by its value, the department number, not by the text shown. A
            // result of -1 means no requisition of that department is waiting, and the returned
            // action then reports it.
            const int i = int(s->CmbSLDW->Values().indexOf(QStringLiteral("31")));
            if (i < 0)
                return [] { QFAIL("no requisition of the outpatient pharmacy"); };
            s->CmbSLDW->SetItemIndex(i);
            return [s] { s->SpeedButton1Click(); };
        }
        if (site == QLatin1String("batch stock-take, counts kept on the way")) {
            {
                // Started and committed while the trigger is not yet there; the block closes the
                // transaction before the screen reads the take.
                DbTransaction t;
                StartStockTake(TakeKind::Batch, {}, {}, 24, 1002, His());
                t.commit();
            }
            auto *s = new TfrmYK_QBYPPD;
            screen.reset(s);
            s->FormShow();
            s->QueryLines->SetRecNo(0);
            ClickControl(s, QStringLiteral("TBtnEdit"));
            // The count is entered but not saved. Moving to the next drug is what writes it, so
            // that move is the action returned.
            s->QueryBatches->SetValue(0, QStringLiteral("SJSLKC"), 1);
            // on to the next drug
            return [s] { s->QueryLines->SetRecNo(1); };
        }
        if (site == QLatin1String("batch stock-take, a batch added")) {
            // drug 6's one batch issued whole before the take: a batch of the drug that
            // held nothing when the take began
            const double whole =
                f.db->adminValue(QStringLiteral("SELECT m.PCKCSL / d.K2J000 FROM YK_YPRKMX m JOIN BM_YD0000 d"
                                                " ON d.YPNM00 = m.YPNM00 WHERE m.YPNM00 = 6 AND m.PCKCSL > 0"))
                    .toDouble();
            const QString issue = requisitionfixture::enter(*f.db, {{6, whole}});
            {
                DbTransaction t;
                // Both calls carry the same requisition and the same 778 and are committed
                // together, before the take starts; otherwise the batch would still hold stock
                // when it began.
                His().exec(QStringLiteral("SELECT SP_YK_YPCKLSSJSC(?,?,?,?)"), {778, 24, issue, QStringLiteral("05")});
                His().exec(QStringLiteral("SELECT SP_YK_YPSLCKQR(?,?,?)"), {issue, 778, 1002});
                t.commit();
            }
            {
                DbTransaction t;
                StartStockTake(TakeKind::Batch, {}, {}, 24, 1002, His());
                t.commit();
            }
            auto *s = new TfrmYK_QBYPPD;
            screen.reset(s);
            s->FormShow();
            goTo(s->QueryLines, QStringLiteral("YPNM00"), 6);
            // Any other dialog, or one without batches, is rejected. Nothing is written then, no
            // loss is told, and the count of errors in the test shows it.
            SetModalRunner([](QDialog *d) {
                auto *dialog = qobject_cast<TfrmYK_YPPDPCZJ *>(d);
                if (!dialog || dialog->QueryBatches->IsEmpty())
                    return int(QDialog::Rejected);
                dialog->QueryBatches->SetRecNo(0);
                dialog->BtnConfirmClick();
                return dialog->result();
            });
            return [s] { ClickControl(s, QStringLiteral("TBtnAdd")); };
        }
        // A data row whose name matches no branch fails with that name instead of passing
        // unnoticed.
        return [site] { QFAIL(qPrintable(QStringLiteral("no site ") + site)); };
    }

private Q_SLOTS:
    void init()
    {
        f.start();
        InstallScreenHost(&host);
    }
    void cleanup()
    {
        // The screen goes first, while the host and the database it may still use are there. The
        // runner is cleared too, so the dialogs of the next row are not answered by this one.
        screen.reset();
        SetModalRunner({});
        InstallScreenHost(nullptr);
        f.finish();
    }

    void aLostConnectionIsToldInTheSystemsWords_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("table");     // written by the site
        QTest::addColumn<QString>("statement"); // the statement met; empty: the table's first
        // The third text is needed where a site writes to its table more than once and the loss
        // must strike at a later or particular statement.
        const QList<std::tuple<const char *, const char *, const char *>> sites{
            {"code dictionary, delete", "BM_YPDW00", ""},
            {"other drug attributes, save", "BM_YD0000", ""},
            {"common dosage, save", "BM_YPCYJL", ""},
            {"new drug dialog, save", "BM_YD0000", ""},
            {"drug change dialog, save", "BM_YD0000", ""},
            {"pharmacology tree, save", "BM_CJYLBM", ""},
            {"pharmacology tree, delete", "BM_CJYLBM", ""},
            {"drug catalogue, stop", "BM_YD0000", ""},
            {"drug aliases, delete", "BM_YPBM00", ""},
            {"special attributes, choose", "BM_YDTSSX", ""},
            {"special drug levels, save", "BM_YD0000", ""},
            {"stock limits, save", "YK_YPKCXX", ""},
            {"stock-take, start", "BM_BMBM00", ""},
            {"stock-take, cancel", "BM_BMBM00", ""},
            {"price change, generate", "YK_YPTJ00", ""},
            {"receipt to requisition, add", "YK_YPQLD0", ""},
            {"pharmacology tree, the parent's mark as no leaf", "BM_CJYLBM", "Flag00='0'"},
            {"pharmacology tree, the parent's mark as a leaf", "BM_CJYLBM", "Flag00='1'"},
            {"drugs under a pharmacology class, save", "BM_YD0000", ""},
            {"catalogue import, save", "BM_YD0000", ""},
            {"catalogue import, copy the pharmacology", "BM_YD0000", ""},
            {"provisional receipt, invoices saved", "YK_YPRKMX", ""},
            {"provisional receipt, confirm", "YK_YPRKD0", ""},
            {"requisition confirmation, batch choice", "YK_YPQLMX_TEMP", ""},
            {"batch stock-take, counts kept on the way", "YK_YPPCPD", ""},
            {"batch stock-take, a batch added", "YK_YPPCPD", ""},
        };
        // The site name serves both as the title of the row and as the key prepare looks for, so a
        // change here needs the same change there.
        for (const auto &[site, table, statement] : sites)
            QTest::newRow(site) << QString::fromUtf8(site) << QString::fromLatin1(table)
                                << QString::fromLatin1(statement);
    }
    void aLostConnectionIsToldInTheSystemsWords()
    {
        QFETCH(QString, site);
        QFETCH(QString, table);
        QFETCH(QString, statement);
        const std::function<void()> act = prepare(site);
        // A failed check inside a helper returns from that helper alone, so the test has to stop
        // itself when the preparation went wrong.
        if (QTest::currentTestFailed())
            return;
        // From here on the first matching write to the table ends the session.
        endSessionAtWriteTo(table, statement);
        // Prompts from the preparation are dropped, so those counted below come from the action.
        // The one yes is for sites that ask before they write.
        f.prompter->clear();
        f.prompter->answer({true});
        act();
        QList<PromptRecord> errors;
        // Questions are left out of the count; any other kind of prompt is taken as an error
        // message.
        for (const PromptRecord &r : f.prompter->records)
            if (r.kind != QLatin1String("ask"))
                errors << r;
        // Exactly one message: none would mean the loss went untold, two that the site added its
        // own guess to it.
        QCOMPARE(errors.size(), 1);
        // The text must be the system's alone. The details are checked from their second line on:
        // "A\r\nB" leaves "B", while "A" by itself leaves nothing and fails.
        QCOMPARE(errors.first().text, LostConnectionText);
        // beneath the words, what the connection was lost with
        QVERIFY2(!errors.first().details.section(QStringLiteral("\r\n"), 1).trimmed().isEmpty(),
                 qPrintable(errors.first().details));
    }
};

QTEST_MAIN(TestSaveFailures)
#include "tst_savefailures.moc"
