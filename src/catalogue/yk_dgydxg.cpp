/*
 * Changes one catalogue drug, found by the code in Edit_BM. LoadDrug fills the fields and keeps in
 * m_stored what the save needs to know about the row as read: whether it was found, whether the
 * drug is in use and which row version it was. TBtnSaveClick checks the input, passes it with
 * m_stored to UpdateDialogDrug in a transaction and then loads the drug again. That last step
 * matters, since a second save needs the version the first one produced.
 */
#include "catalogue/yk_dgydxg.h"

#include "catalogue/drugrecord.h"
#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/transaction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>

TfrmYK_DGYDXG::TfrmYK_DGYDXG(QWidget *parent)
    : TfrmDrugForm(QStringLiteral("frmYK_DGYDXG"), QStringLiteral("单个药品修改"), parent)
{
    Edit_BM->setReadOnly(true);
    TBtnCancel->setVisible(false);
    EnterOrder.removeAll(Edit_BZ);
    ConnectHandler(TBtnSave, this, &TfrmYK_DGYDXG::TBtnSaveClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_DGYDXG::TBtnExitClick);
    connect(ECmb_YPLB, &QComboBox::activated, this, [this] { RunHandler([this] { ECmb_YPLBChange(); }); });
}

void TfrmYK_DGYDXG::FormShow()
{
    LoadDrug();
}

void TfrmYK_DGYDXG::LoadDrug()
{
    // The names come from subselects, so a drug without a manufacturer or supplier still yields
    // its row, with a null name. xmin is PostgreSQL's id of the transaction that wrote the row
    // version; it differs after another transaction updates the row, which is how a stale load can
    // be told from a current one.
    QSqlQuery q =
        His().exec(QStringLiteral("SELECT (SELECT SCCJZW FROM BM_YPSCCJ WHERE SCCJBH=A.SCCJBH) AS SCCJZW_,"
                                  " (SELECT GHDWMC FROM BM_YPGHDW WHERE GHDWNM=A.GHDWNM) AS GHDWMC,"
                                  " (SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00=A.LBBH00) AS LBMC00,"
                                  " (SELECT YLMC00 FROM BM_YPYL00 WHERE LBBH00=A.LBBH00 AND YLBH00=A.YLBH00) AS YLMC00,"
                                  " (SELECT JXMC00 FROM BM_YPJX00 WHERE LBBH00=A.LBBH00 AND JXBH00=A.JXBH00) AS JXMC00,"
                                  " A.xmin::text AS ROWVER, A.* FROM BM_YD0000 A WHERE YPBM00=?"),
                   {Edit_BM->text().trimmed()});
    // Reset before the lookup, so a code without a row keeps nothing of the drug shown before.
    m_stored = StoredDrug();
    if (!q.next())
        return;
    const QSqlRecord r = q.record();
    m_stored.found = true;
    m_stored.used = !r.value(QStringLiteral("QYRQ00")).toString().trimmed().isEmpty();
    m_stored.version = r.value(QStringLiteral("ROWVER")).toString();
    const double k2j = r.value(QStringLiteral("K2J000")).toDouble();
    const double z2j = r.value(QStringLiteral("Z2J000")).toDouble();
    const auto text = [&r](const char *field) { return r.value(QString::fromLatin1(field)).toString().trimmed(); };
    const auto price = [&r](const char *field) {
        const QVariant v = r.value(QString::fromLatin1(field));
        return v.isNull() ? QString() : DecimalText(v.toDouble());
    };
    Edit_SPM->setText(text("YPMC00"));
    Edit_TYMC->setText(text("YPTYM0"));
    Edit_GG->setText(text("YPGG00"));
    Edit_BZGG->setText(text("BZGG00"));
    Edit_BZ->setText(text("BZ0000"));
    Edit_BZXS->setText(DecimalText(PackageFactorOf(k2j, z2j)));
    Edit_JLXS->setText(DecimalText(z2j));
    Edit_LSJ->setText(price("LSJ000"));
    Edit_PFJ->setText(price("PFJ000"));
    Edit_GJJ->setText(price("GJJ000"));
    Edit_ZBXH->setText(text("ZBXH00"));
    IEdtSCCJ->setText(text("SCCJZW_"));
    IEdtSCCJ->SelectedValues.clear();
    // The name in the edit does not identify the manufacturer and the selection has just been
    // cleared, so the stored key is kept here; the supplier below works alike.
    KeptManufacturer = r.value(QStringLiteral("SCCJBH"));
    IEdtGHDW->setText(text("GHDWMC"));
    IEdtGHDW->SelectedValues.clear();
    KeptSupplier = r.value(QStringLiteral("GHDWNM"));
    const QString byfl = text("BYFL00");
    Ecmb_BYFL->setCurrentIndex(byfl == QLatin1String("2") ? 2 : byfl == QLatin1String("1") ? 1 : 0);
    for (QWidget *w :
         {static_cast<QWidget *>(Edit_SPM), static_cast<QWidget *>(Edit_TYMC), static_cast<QWidget *>(Edit_JLXS),
          static_cast<QWidget *>(Edit_BZXS), static_cast<QWidget *>(Edit_LSJ)})
        w->setEnabled(!m_stored.used);

    FillUnitsAndPeriods();
    SelectByText(Ecmb_BZDW, text("KCDW00"));
    SelectByText(Ecmb_JLDW, text("JLDW00"));
    SelectByText(Ecmb_ZJJLDW, text("ZYFYDW"));
    SelectByText(Ecmb_ZBQ, text("ZBQMC0"));
    FillCategories(false);
    SelectByText(ECmb_YPLB, text("LBMC00"));
    FillClasses(false);
    SelectByText(ECmb_YPYL, text("YLMC00"));
    SelectByText(ECmb_YPJX, text("JXMC00"));
    // Edit_TYMC is disabled for a drug in use and could not take the focus.
    if (m_stored.used)
        ECmb_YPLB->setFocus();
    else
        Edit_TYMC->setFocus();
}

void TfrmYK_DGYDXG::ECmb_YPLBChange()
{
    FillClasses(false);
    // An empty list gets -1, no selection, because it has no entry 0.
    ECmb_YPYL->SetItemIndex(ECmb_YPYL->count() ? 0 : -1);
    ECmb_YPJX->SetItemIndex(ECmb_YPJX->count() ? 0 : -1);
}

void TfrmYK_DGYDXG::TBtnSaveClick()
{
    if (!m_stored.found)
        return;
    const DrugDialogInput in = Input();
    const DrugDialogCheck check = CheckDrugDialog(in, false);
    if (check.failed()) {
        ShowWarning(check.message);
        focusField(check.control);
        return;
    }
    // A StateConflictError skips the commit and the reload, so the typed values stay on the form.
    try {
        DbTransaction transaction;
        UpdateDialogDrug(in, m_stored);
        transaction.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return;
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("数据出错"), e);
        return;
    }
    ShowInfo(QStringLiteral("修改成功"));
    LoadDrug();
}

void TfrmYK_DGYDXG::TBtnExitClick()
{
    accept();
}
