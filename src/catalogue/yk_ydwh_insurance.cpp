// The insurance side of the catalogue: the mapping page with its patient classes
// and centres, the centre item of a drug with its invoice items and terms, and the
// drug's insurance pharmacology classes.
#include "catalogue/yk_ydwh.h"

#include "catalogue/drugdialogs.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabWidget>

// Fills the patient class list and then runs ExBRFBChange once by hand, which goes on to load the
// centres and refresh the page. Only classes numbered 3 and above are offered. When the query is
// refused, both lists stay empty, the index becomes -1, and the cascade still runs.
void TfrmYK_YDWH::fillPatientClasses()
{
    {
        // Stops clear, addItems and SetItemIndex from signalling a change while the names are in
        // but their codes are not. The inner braces end the block before ExBRFBChange is called.
        const QSignalBlocker block(ExBRFB);
        ExBRFB->clear();
        QStringList names, codes;
        try {
            QSqlQuery q =
                His().exec(QStringLiteral("select FBBH00,FBMC00 from bm_BRFBB0 where FBBH00>=3 order by FBBH00"));
            while (q.next()) {
                codes << q.value(0).toString().trimmed();
                names << q.value(1).toString().trimmed();
            }
        } catch (const DbError &) {
            // Without patient classes the page shows no mapping.
        }
        ExBRFB->addItems(names);
        ExBRFB->SetValues(codes);
        ExBRFB->SetItemIndex(names.isEmpty() ? -1 : 0);
    }
    ExBRFBChange();
}

// Reads the centres of the chosen patient class, takes the first one as current and refreshes the
// mapping page. Names and codes are read side by side, so one index serves both lists.
void TfrmYK_YDWH::ExBRFBChange()
{
    InsurancePatientClass = ExBRFB->CurrentValue().toInt();
    QStringList names, codes;
    try {
        // Only rows whose own code equals their centre code are taken, which leaves out the
        // entries filed below a centre. Code '0' is left out too.
        QSqlQuery q = His().exec(QStringLiteral("select yblb00,ybmc00,ybzxlb,sfjsdw from ic_ybbrlb where yblb00=ybzxlb"
                                                " and yblb00<>'0' and fbbh00=? order by yblb00"),
                                 {InsurancePatientClass});
        while (q.next()) {
            codes << q.value(0).toString().trimmed();
            names << q.value(1).toString().trimmed();
        }
    } catch (const DbError &) {
        ShowMessageBox(QStringLiteral("警告"), QStringLiteral("不能打开数据库"), 0);
        return;
    }
    {
        const QSignalBlocker block(ExYBJG);
        ExYBJG->clear();
        ExYBJG->addItems(names);
        ExYBJG->SetValues(codes);
        ExYBJG->SetItemIndex(names.isEmpty() ? -1 : 0);
    }
    InsuranceCentreCodes = codes.mid(0, 21);
    InsuranceCentreNames = names.mid(0, 21);
    // value(0) gives an empty string when the class has no centre, where at(0) would be out of
    // range.
    InsuranceCentreCode = codes.value(0);
    PageControl1->setCurrentIndex(2);
    TBtnRefreshClick();
}

void TfrmYK_YDWH::ExYBJGChange()
{
    // The centre is found by its shown name, and its position there gives the code from the
    // parallel list. Of two equal names the first wins; a name that is not found leaves the
    // current centre code as it was.
    const qsizetype at = InsuranceCentreNames.mid(0, 20).indexOf(ExYBJG->currentText());
    if (at >= 0)
        InsuranceCentreCode = InsuranceCentreCodes.value(at);
    PageControl1->setCurrentIndex(2);
    TBtnRefreshClick();
}

void TfrmYK_YDWH::InsuranceFilterClick()
{
    PageControl1->setCurrentIndex(2);
    TBtnRefreshClick();
    DBGridEh4->setSelectedIndex(0);
    DBGridEh4->setFocus();
}

// Offers the insurance items of the current drug in a drop-down over its XMMC00 cell. It does
// nothing in browse mode or without a current row.
void TfrmYK_YDWH::ShowItemLookup()
{
    if (EditMode == 0 || QueryYD->RecNo() < 0)
        return;
    inpybmc->clear();
    // This blank entry carries an empty code, which ApplyInsuranceItem takes as removing the item
    // from the drug.
    inpybmc->addItem(QString(), QString());
    QSqlQuery q =
        His().exec(QStringLiteral("select xmmc00,XMBH00,ZFBL00,YPJX00,YPGG00 from VW_BM_YBSFXM_YPMCYY"
                                  " where sfyx00='Y' and FBBH00=? and ybzxlb=? and ypnm00=? order by XMBH00"),
                   {InsurancePatientClass, InsuranceCentreCode, QueryYD->FieldValue(QStringLiteral("YPNM00"))});
    // The text joins name and code, while the entry's data holds the code alone: name "X" with
    // code "12" shows as "X  12" and carries "12".
    while (q.next())
        inpybmc->addItem(q.value(0).toString() + QStringLiteral("  ") + q.value(1).toString(), q.value(1));
    const QModelIndex cell =
        DBGridEh4->model()->index(DBGridEh4->currentRow(), FindColumnIndex(DBGridEh4, QStringLiteral("XMMC00")));
    inpybmc->setGeometry(DBGridEh4->visualRect(cell).translated(DBGridEh4->pos()));
    inpybmc->show();
    inpybmc->setFocus();
    inpybmc->showPopup();
}

// Finds the outpatient and inpatient invoice items for the current drug under the current class
// and centre. The results come back through the four references; if the first query is refused,
// they keep what the caller passed in.
void TfrmYK_YDWH::defaultInvoiceItems(QString &outCode, QString &outName, QString &inCode, QString &inName)
{
    const QVariantList keys = {InsurancePatientClass, InsuranceCentreCode,
                               QueryYD->FieldValue(QStringLiteral("YPNM00"))};
    const QString sql = QStringLiteral("Select MZFPXM,YBMZFP,ZYFPXM,YBZYFP FROM VW_BM_YPDYYBFP  WHERE FBBH00=? and "
                                       "YBZXLB=? and sfxmid=?");
    int rows = 0;
    try {
        QSqlQuery q = His().exec(sql, keys);
        while (q.next()) {
            // Only the first row is used, but the others are counted: with three rows the first
            // fills the results and rows ends at 3, which brings up the message below.
            if (rows++ == 0) {
                outName = q.value(0).toString();
                outCode = q.value(1).toString();
                inName = q.value(2).toString();
                inCode = q.value(3).toString();
            }
        }
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), sql, e.report());
        return;
    }
    // The fallback to 其他费 needs both codes blank. An empty outCode beside an inCode of "05" keeps
    // the row as read.
    if (rows == 0 || (outCode.trimmed().isEmpty() && inCode.trimmed().isEmpty())) {
        const QString other = QStringLiteral("select bh0000,xmmc00 from bm_ybfpxm WHERE FBBH00=? and YBZXLB=? and "
                                             "XMMC00='其他费'");
        try {
            QSqlQuery q = His().exec(other, {InsurancePatientClass, InsuranceCentreCode});
            // Cleared before the row is read, so that names found without codes do not survive
            // when the centre has no 其他费 either.
            outCode = inCode = outName = inName = QString();
            if (q.next()) {
                outCode = inCode = q.value(0).toString();
                outName = inName = q.value(1).toString();
            }
        } catch (const DbError &e) {
            ShowErrorDetail(QStringLiteral("错误"), other, e.report());
        }
        return;
    }
    if (rows > 1)
        ShowErrorDetail(QStringLiteral("错误"), QStringLiteral("有多条记录，按PageDown、PageUp进行选择"));
}

// Puts an insurance item on the current drug row, or takes it off when the code is blank, and
// fills in the invoice items and terms that follow from it. All changes go into QueryYD's row;
// nothing is written to the database here.
void TfrmYK_YDWH::ApplyInsuranceItem(const QString &itemCode)
{
    const int row = QueryYD->RecNo();
    if (EditMode == 0 || row < 0)
        return;
    auto set = [this, row](const char *field, const QVariant &v) {
        QueryYD->SetValue(row, QString::fromLatin1(field), v);
    };
    const QString code = itemCode.trimmed();
    if (!code.isEmpty()) {
        // The name is read again for this drug, class and centre, so a code that does not belong
        // to the three leaves the row untouched.
        QSqlQuery q = His().exec(
            QStringLiteral("select xmmc00,YBBRLB from VW_BM_YBSFXM_YPMCYY where FBBH00=? and"
                           " ybzxlb=? and ypnm00=? and XMBH00=? limit 1"),
            {InsurancePatientClass, InsuranceCentreCode, QueryYD->Value(row, QStringLiteral("YPNM00")), code});
        if (!q.next())
            return;
        set("YBXMBH", code);
        set("XMMC00", q.value(0));
        set("YBBRLB", q.value(1));
    } else {
        set("YBXMBH", QString());
        set("XMMC00", QString());
        set("YBBRLB", QStringLiteral("0"));
    }
    // The test is on the name now in the row, not on the code, so an item found with an empty name
    // is treated like a removed one.
    if (QueryYD->Value(row, QStringLiteral("XMMC00")).toString().isEmpty()) {
        QString outCode, outName, inCode, inName;
        // Without an item the drug gets the default invoice items and counts as self-paid: ZFBL00
        // 1, class "7" and SFYBXM "N".
        defaultInvoiceItems(outCode, outName, inCode, inName);
        set("MZFPMC", outName);
        set("YBMZFP", outCode);
        set("ZYFPMC", inName);
        set("YBZYFP", inCode);
        set("ZFBL00", 1);
        set("YBLB", QStringLiteral("自费药品"));
        set("YBLB00", QStringLiteral("7"));
        set("SFYBXM", QStringLiteral("N"));
        set("SFXM00", QStringLiteral("非医保项目"));
        return;
    }
    QSqlQuery t = His().exec(QStringLiteral("select zyfpxm,zymc00,mzmc00,mzfpxm,zfbl00,sfybxm,yblb00,"
                                            "(select yblbmc from bm_yblb00 where yblb00=a.yblb00) yblbmc"
                                            " from VW_BM_YBSFFPXMGL a where FBBH00=? and ybzxlb=? and"
                                            " rtrim(ltrim(xmbh00))=? limit 1"),
                             {QString::number(InsurancePatientClass), InsuranceCentreCode, code});
    if (!t.next())
        return;
    set("YBZYFP", t.value(0));
    set("ZYFPMC", t.value(1));
    set("MZFPMC", t.value(2));
    set("YBMZFP", t.value(3));
    set("ZFBL00", t.value(4));
    // A value other than Y or N leaves both SFYBXM and SFXM00 as they were.
    const QString insured = t.value(5).toString().trimmed();
    if (insured == QLatin1String("Y")) {
        set("SFYBXM", QStringLiteral("Y"));
        set("SFXM00", QStringLiteral("医保项目"));
    } else if (insured == QLatin1String("N")) {
        set("SFYBXM", QStringLiteral("N"));
        set("SFXM00", QStringLiteral("非医保项目"));
    }
    // The comparison is by text, so the length must be tested as well: "45" also lies between "4"
    // and "8". An empty kind clears both fields, and one outside 4 to 8 changes neither.
    const QString kind = t.value(6).toString().trimmed();
    if (kind.isEmpty()) {
        set("YBLB00", QString());
        set("YBLB", QString());
    } else if (kind >= QLatin1String("4") && kind <= QLatin1String("8") && kind.size() == 1) {
        set("YBLB00", kind);
        set("YBLB", t.value(7));
    }
}

// Opens the class dialog with the ids the row already has and writes back the chosen ids and names
// together. A dialog that returns false changes nothing; an accepted one sets YBYLXG to "1" even
// if the choice is the same.
void TfrmYK_YDWH::ChooseInsurancePharmacology()
{
    const int row = QueryYD->RecNo();
    if (EditMode == 0 || row < 0)
        return;
    QString ids, names;
    if (!ChooseInsurancePharmacologyClasses(QueryYD->Value(row, QStringLiteral("YBYLID")).toString(), ids, names))
        return;
    QueryYD->SetValue(row, QStringLiteral("YBYLXG"), QStringLiteral("1"));
    QueryYD->SetValue(row, QStringLiteral("YBYLID"), ids);
    QueryYD->SetValue(row, QStringLiteral("YBYLMC"), names);
}
