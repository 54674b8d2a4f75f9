// The receipt entry screen: the note's life on the screen (Add, Save with its
// checks, Cancel, Delete, the receipt type and the store box) and its edit modes.
#include "receipt/yk_yprk.h"

#include "foundation/clock.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/inputeditbde.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/usermaskedit.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "receipt/receiptnote.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>

namespace {

bool Site(const char *code)
{
    return ParamYK_YYGXH == QLatin1String(code);
}

bool blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A number as a person writes it: no exponent, no trailing zeros.
QString plainNumber(double v)
{
    QString s = QString::number(v, 'f', 3);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    return s;
}

const QString SavedText = QStringLiteral("保存成功!");
const QString NotEmpty = QStringLiteral("不能为空!");

} // namespace

// ---------------------------------------------------------------------------
// Edit modes and loading

void TfrmYK_YPRK::SetEditMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    for (QWidget *w :
         {static_cast<QWidget *>(TBtnAdd), static_cast<QWidget *>(TBtnEdit), static_cast<QWidget *>(TBtnDelete),
          static_cast<QWidget *>(TBtnSelect), static_cast<QWidget *>(TBtnInput), static_cast<QWidget *>(TbtnYSD),
          static_cast<QWidget *>(TBtnExit), static_cast<QWidget *>(ECmbYK)})
        w->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    UMEdtRKDH->setReadOnly(!browse);
    for (QWidget *w :
         {static_cast<QWidget *>(ECmbRKLX), static_cast<QWidget *>(IEdtGHDW), static_cast<QWidget *>(IEdtJLR),
          static_cast<QWidget *>(ECmbJSFS), static_cast<QWidget *>(ECmbCGY)})
        w->setEnabled(!browse);
    DBGridEh1->setReadOnly(browse);
    if (browse) {
        ShowStatus(QStringLiteral("浏览"));
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
    } else if (mode == 1) {
        ShowStatus(QStringLiteral("增加 Ctrl+Del删除一行   Ins 插入一行"));
    } else {
        ShowStatus(QStringLiteral("修改 Ctrl+Del删除一行   Ins 插入一行"));
    }
}

bool TfrmYK_YPRK::LoadHead(const QString &number)
{
    ReceiptStoreScope scope;
    scope.userStores = !ECmbYK->isHidden();
    scope.store = StoreDeptId;
    scope.badgeNo = SessionBadgeNo;
    QVariantList params;
    QueryYPRKD->SQL = ReceiptHeadSql(scope, params, number);
    QueryYPRKD->Params = params;
    try {
        QueryYPRKD->Open();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
        return false;
    }
    if (QueryYPRKD->IsEmpty()) {
        m_noteNumber.clear();
        return false;
    }
    m_noteNumber = number.trimmed();
    return true;
}

void TfrmYK_YPRK::LoadLines(const QString &number)
{
    QueryYPRKMX->SQL = ReceiptLinesSql();
    QueryYPRKMX->Params = {number.trimmed()};
    try {
        QueryYPRKMX->Open();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
}

double TfrmYK_YPRK::SumLineDiscounts() const
{
    double sum = 0;
    for (int row = 0; row < QueryYPRKMX->RecordCount(); ++row)
        sum += QueryYPRKMX->Value(row, QStringLiteral("ZKJE00")).toDouble();
    return RoundMoney(sum);
}

QString TfrmYK_YPRK::storeValue() const
{
    return ECmbYK->ItemIndex() >= 0 ? ECmbYK->CurrentValue() : QString();
}

int TfrmYK_YPRK::noteStore() const
{
    const QString v = storeValue();
    bool ok = false;
    const int store = v.toInt(&ok);
    return !ok || v == TemporaryStoreValue ? StoreDeptId : store;
}

void TfrmYK_YPRK::showHeadInBoxes()
{
    YkQuery *h = QueryYPRKD;
    selectByValue(ECmbRKLX, h->FieldValue(QStringLiteral("RKLXBH")));
    m_typeInForce = h->FieldValue(QStringLiteral("RKLXBH")).toString().trimmed();
    IEdtGHDW->setText(h->FieldValue(QStringLiteral("GHDWMC")).toString().trimmed());
    IEdtGHDW->SelectedValues.clear();
    UEdtZKJE->setText(h->FieldValue(QStringLiteral("ZKJE00")).toString());
    selectByValue(ECmbCGY, h->FieldValue(QStringLiteral("CGYBH0")));
    selectByValue(ECmbJSFS, h->FieldValue(QStringLiteral("FKFSBH")));
    m_supplierFlag = h->FieldValue(QStringLiteral("SFKLYX")).toString().trimmed();
    IEdtJLR->setText(h->FieldValue(QStringLiteral("ZWXM00")).toString().trimmed());
    IEdtJLR->SelectedValues.clear();
    EditJLRBH->setText(h->FieldValue(QStringLiteral("YSRY00")).toString().trimmed());
    if (h->FieldValue(QStringLiteral("BZ0000")).toString().trimmed() == TemporaryNoteRemark)
        selectByValue(ECmbYK, TemporaryStoreValue);
    else
        selectByValue(ECmbYK, h->FieldValue(QStringLiteral("YKBMBH")));
}

// ---------------------------------------------------------------------------
// Add

void TfrmYK_YPRK::TBtnAddClick()
{
    SetEditMode(1);
    LoadLines(QString());
    UMEdtRKDH->clear();
    IEdtGHDW->clear();
    IEdtGHDW->SelectedValues.clear();
    m_supplierFlag.clear();
    UEdtZKJE->clear();
    IEdtJLR->clear();
    IEdtJLR->SelectedValues.clear();
    EditJLRBH->clear();
    EditSWDJH->clear();
    IEdtGHDW->setFocus();

    QueryYPRKMX->AppendRow();
    const QString today = DateToYMD(WorkstationNow().date());
    setLine(QStringLiteral("JHRQ00"), today);
    if (ParamYK_RKDSRSFXSSWSBZD == QLatin1String("Y") && ParamCache &&
        ParamCache->GetCS(QStringLiteral("YK_RKFPZLSFMR"), QStringLiteral("N")) == QLatin1String("Y"))
        setLine(QStringLiteral("FPZLMC"), QStringLiteral("增值税发票"));
    if (Site("13"))
        setLine(QStringLiteral("FPRQ00"), today);
}

// ---------------------------------------------------------------------------
// Save

void TfrmYK_YPRK::TBtnSaveClick()
{
    if (EditMode != 1 && EditMode != 2)
        return;
    DBGridEh1->setFocus();
    YkQuery *q = QueryYPRKMX;
    if (!q->Active())
        return;
    for (int row = 0; row < q->RecordCount(); ++row) {
        q->SetRecNo(row);
        if (blank(q->Value(row, QStringLiteral("ZBQNM0"))))
            setLine(QStringLiteral("ZBQNM0"), 0);
        if (blank(q->Value(row, QStringLiteral("SFYHGZ"))))
            setLine(QStringLiteral("SFYHGZ"), QStringLiteral("0"));
        if (blank(q->Value(row, QStringLiteral("WGQK00"))))
            setLine(QStringLiteral("WGQK00"), QStringLiteral("0"));
    }
    // A blank line left at the end is no line of the note.
    if (!q->IsEmpty()) {
        const int last = q->RecordCount() - 1;
        q->SetRecNo(last);
        if (blank(q->Value(last, QStringLiteral("FPFLH0"))) && blank(q->Value(last, QStringLiteral("YPMC00"))))
            q->DeleteRow(last);
    }
    try {
        if (!CheckNote())
            return;
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message());
        return;
    }
    double discount = ParamYK_ZRJRCJ == QLatin1String("N") ? SumLineDiscounts() : 0;
    const QString typed = UEdtZKJE->text().trimmed();
    double typedDiscount = 0;
    if (!typed.isEmpty() && !ParseDecimal(typed, typedDiscount)) {
        ShowError(NotAFloatMessage(typed));
        UEdtZKJE->setFocus();
        return;
    }
    if (typedDiscount != 0)
        discount = typedDiscount;
    UEdtZKJE->setText(QString::asprintf("%.2f", discount));
    saveNote();
}

bool TfrmYK_YPRK::saveNote()
{
    YkQuery *q = QueryYPRKMX;
    const QString discountText = UEdtZKJE->text();
    ReceiptHead h;
    h.store = noteStore();
    h.remark = storeValue() == TemporaryStoreValue ? TemporaryNoteRemark : QString();
    h.operatorId = SessionEmployeeId;
    h.buyer = ECmbCGY->ItemIndex() >= 0 ? ECmbCGY->CurrentValue() : QString();
    h.type = ECmbRKLX->ItemIndex() >= 0 ? ECmbRKLX->CurrentValue() : QString();
    h.settlement = ECmbJSFS->ItemIndex() >= 0 ? ECmbJSFS->CurrentValue() : QString();
    h.discount = discountText.toDouble();
    h.drugClass = m_noteClass;
    h.acceptor = EditJLRBH->text().trimmed();
    if (!IEdtGHDW->SelectedValues.value(1).trimmed().isEmpty())
        h.supplier = IEdtGHDW->SelectedValues.value(1).trimmed().toInt();
    else if (EditMode == 2)
        h.supplier = QueryYPRKD->FieldValue(QStringLiteral("GHDWNM"));
    const bool offset = h.type == OffsetReceiptType;

    if (EditMode == 1 && q->IsEmpty()) {
        q->CommitUpdates();
        UMEdtRKDH->clear();
        LoadHead(QString());
        SetEditMode(0);
        return true;
    }
    if (EditMode == 2 && q->IsEmpty()) {
        // Every line gone: the whole note goes.
        try {
            ReceiptTransaction tx;
            DeleteReceiptNote(UMEdtRKDH->text().trimmed(), NoteConfirmedEditText);
            tx.commit();
        } catch (const NoteStateError &e) {
            ShowWarning(e.message());
            return false;
        } catch (const DbError &e) {
            ShowErrorDetail(QStringLiteral("错误"), e.message());
            return false;
        }
        q->CommitUpdates();
        UMEdtRKDH->clear();
        LoadLines(QString());
        SetEditMode(0);
        return true;
    }

    const QString numberBefore = UMEdtRKDH->text();
    const QString noteBefore = m_noteNumber;
    try {
        ReceiptTransaction tx;
        if (EditMode == 1) {
            // The number is drawn inside the saving transaction: a failed save hands it back.
            h.number = frmDB->SF_YK_GETLSH(ReceiptNumberKey);
            UMEdtRKDH->setText(h.number);
            m_noteNumber = h.number;
            InsertReceiptHead(h);
        } else {
            h.number = UMEdtRKDH->text().trimmed();
            UpdateReceiptHead(h);
        }
        ApplyReceiptLineUpdates(*q, h.number);
        if (offset)
            ClearOffsetLinePrices(h.number);
        tx.commit();
    } catch (const NoteStateError &e) {
        ShowWarning(e.message());
        return false;
    } catch (const DbError &e) {
        LastUpdateError = e.message();
        UMEdtRKDH->setText(numberBefore);
        m_noteNumber = noteBefore;
        ShowErrorDetail(QStringLiteral("错误"), e.message(), QString(), false);
        return false;
    }
    q->CommitUpdates();
    ShowInfo(SavedText);
    SetEditMode(0);
    LoadHead(h.number);
    LoadLines(h.number);
    return true;
}

void TfrmYK_YPRK::refuseLine(int row, const QString &field, const QString &text)
{
    QueryYPRKMX->SetRecNo(row);
    selectCell(row, field);
    ShowWarning(text);
}

bool TfrmYK_YPRK::lineLimitOn() const
{
    return ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y");
}

bool TfrmYK_YPRK::CheckNote()
{
    YkQuery *q = QueryYPRKMX;
    // A supplier name typed but never chosen names no supplier: the note could not be found again.
    const bool supplierChosen = !IEdtGHDW->SelectedValues.value(1).trimmed().isEmpty() ||
                                (EditMode == 2 && !blank(QueryYPRKD->FieldValue(QStringLiteral("GHDWNM"))));
    if (IEdtGHDW->text().trimmed().isEmpty() || !supplierChosen) {
        ShowWarning(QStringLiteral("供货单位不能为空!"));
        IEdtGHDW->setFocus();
        return false;
    }
    if (ParamYK_RKDSRSFXSSWSBZD2 == QLatin1String("Y") && EditSWDJH->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("税务登记号不能为空!"));
        IEdtGHDW->setFocus();
        return false;
    }
    m_noteClass = q->IsEmpty() ? QString() : q->Value(0, QStringLiteral("LBBH00")).toString().trimmed();
    const QString typeCaption = ECmbRKLX->currentText().trimmed();
    const QString number = UMEdtRKDH->text().trimmed().isEmpty() ? QStringLiteral(" ") : UMEdtRKDH->text().trimmed();
    const bool taxInvoice = ParamYK_RKDSRSFXSSWSBZD2 == QLatin1String("Y");
    QStringList withoutPlan;
    QStringList overPlan;

    for (int row = 0; row < q->RecordCount(); ++row) {
        auto v = [q, row](const char *field) { return q->Value(row, QLatin1String(field)); };
        const QString drugClass = v("LBBH00").toString().trimmed();
        const QString name = v("YPMC00").toString().trimmed();
        if (taxInvoice && blank(v("FPDM00"))) {
            refuseLine(row, QStringLiteral("FPDM00"), QStringLiteral("发票代码不能为空!"));
            return false;
        }
        if (taxInvoice && blank(v("FPZLMC"))) {
            refuseLine(row, QStringLiteral("FPZLMC"), QStringLiteral("发票种类名称不能为空!"));
            return false;
        }
        const struct {
            const char *field;
            QString label;
        } required[] = {{"YPMC00", QStringLiteral("药品名称")},
                        {"RKSL00", QStringLiteral("数量")},
                        {"KL0000", QStringLiteral("扣率")},
                        {"FPGJDJ", QStringLiteral("购进价|单价")}};
        for (const auto &r : required)
            if (blank(v(r.field))) {
                refuseLine(row, QLatin1String(r.field), r.label + NotEmpty);
                return false;
            }
        if (drugClass != QLatin1String("2")) {
            if (blank(v("SCPH00"))) {
                refuseLine(row, QStringLiteral("SCPH00"), QStringLiteral("批号") + NotEmpty);
                return false;
            }
            if (blank(v("YPSXRQ"))) {
                refuseLine(row, QStringLiteral("YPSXRQ"), QStringLiteral("失效日期") + NotEmpty);
                return false;
            }
        }
        const double qty = v("RKSL00").toDouble();
        const double rate = v("KL0000").toDouble();
        if (typeCaption == QStringLiteral("冲账") && qty < 0) {
            refuseLine(row, QStringLiteral("RKSL00"), QStringLiteral("冲账入库数量应为正，购进金额应为负数!"));
            return false;
        }
        if (rate < 0 || rate > 1) {
            refuseLine(row, QStringLiteral("KL0000"), QStringLiteral("扣率必须在0到1之间!"));
            return false;
        }
        if (!IsValidDateStr(v("YPSXRQ").toString())) {
            refuseLine(row, QStringLiteral("YPSXRQ"), QStringLiteral("失效日期错误!"));
            return false;
        }
        if (qty > 999999999) {
            refuseLine(row, QStringLiteral("RKSL00"), QStringLiteral("数量超过有效范围!"));
            return false;
        }
        if (typeCaption == QStringLiteral("正式入库") && blank(v("FPH000"))) {
            refuseLine(row, QStringLiteral("FPH000"), QStringLiteral("发票号") + NotEmpty);
            return false;
        }
        const QString qtyText = v("RKSL00").toString();
        const qsizetype dot = qtyText.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            if (qtyText.size() - dot - 1 > 3) {
                refuseLine(row, QStringLiteral("RKSL00"), QStringLiteral("入库数量只能保留三位小数!"));
                return false;
            }
        } else {
            if (ParamYK_RKSFYXSRBTLBYP == QLatin1String("N") && drugClass != m_noteClass) {
                refuseLine(row, QStringLiteral("YPMC00"), QStringLiteral("同一张入库单只能保存相同类别的药品!"));
                return false;
            }
            if (!blank(v("JHRQ00")) && !IsValidDateStr(v("JHRQ00").toString())) {
                refuseLine(row, QStringLiteral("JHRQ00"), QStringLiteral("进货日期错误!"));
                return false;
            }
        }
        // The purchase plans of recent days limit what may come in.
        QSqlQuery quota =
            His().exec(QStringLiteral("SELECT SP_YK_YPRKSLBDYCGSL_DGYP(?, ?) iResult"), {v("YPNM00"), number});
        const double left = quota.next() ? quota.value(0).toDouble() : 0;
        if (left >= 0) {
            withoutPlan << name;
        } else if (ParamYK_YKZJJTCGD.trimmed().toInt() > 0) {
            QSqlQuery stock = His().exec(
                QStringLiteral("SELECT round(?::numeric*COALESCE(?::numeric,1)/COALESCE(NULLIF(K2J000,0),1),3) RKSL00,"
                               "KCDW00 FROM BM_YD0000 WHERE YPNM00=?"),
                {qty, v("ZHL000").isNull() ? QVariant() : QVariant(v("ZHL000").toDouble()), v("YPNM00")});
            if (stock.next() && stock.value(0).toDouble() > -left)
                overPlan << name + QStringLiteral("入库数量已经超过采购计划，本次最多只能入库") + plainNumber(-left) +
                                stock.value(1).toString().trimmed();
        }
    }
    if (!withoutPlan.isEmpty() || !overPlan.isEmpty()) {
        QString text;
        if (!withoutPlan.isEmpty())
            text = withoutPlan.join(QStringLiteral("、")) + QStringLiteral("近期没有采购计划或计划已满，不能入库！");
        ShowWarning(text + overPlan.join(QStringLiteral("、")));
        return false;
    }
    if (q->RecordCount() > ParamYK_RCKTJDDYHS && lineLimitOn()) {
        refuseLine(0, QStringLiteral("YPMC00"),
                   QStringLiteral("一张单据最多允许输入") + QString::number(ParamYK_RCKTJDDYHS) +
                       QStringLiteral("条药品!"));
        return false;
    }
    if (Site("15")) {
        QStringList drugs;
        for (int row = 0; row < q->RecordCount(); ++row)
            drugs << q->Value(row, QStringLiteral("YPNM00")).toString().trimmed();
        QString dup;
        bool allDifferent = true;
        FindDuplicate(drugs, dup, allDifferent);
        if (!allDifferent) {
            const int row = int(drugs.indexOf(dup));
            refuseLine(row, QStringLiteral("YPMC00"),
                       QStringLiteral("药品\"") + q->Value(row, QStringLiteral("YPMC00")).toString().trimmed() +
                           QStringLiteral("\"重复输入!"));
            return false;
        }
        QStringList differing;
        for (int row = 0; row < q->RecordCount(); ++row) {
            QSqlQuery same = His().exec(
                QStringLiteral("SELECT COUNT(*) RECORD1 FROM BM_YD0000 WHERE YPNM00=? AND LSJ000=?"),
                {q->Value(row, QStringLiteral("YPNM00")), q->Value(row, QStringLiteral("LSDJ00")).toDouble()});
            if (same.next() && same.value(0).toInt() == 0)
                differing << q->Value(row, QStringLiteral("YPMC00")).toString().trimmed();
        }
        if (!differing.isEmpty() &&
            !AskYesNo(QStringLiteral("以下药品零售价与现行零售价不一致:") + differing.join(QLatin1Char(',')),
                      QStringLiteral("询问"))) {
            selectCell(q->RecNo(), QStringLiteral("LSDJ00"));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Cancel, Delete, Exit

void TfrmYK_YPRK::TBtnCancelClick()
{
    SetEditMode(0);
    const QString number = UMEdtRKDH->text().trimmed();
    if (number.isEmpty()) {
        LoadLines(QString());
        UMEdtRKDH->setFocus();
        return;
    }
    if (!LoadHead(number)) {
        LoadLines(QString());
        ShowInfo(NoteMissingText);
        UMEdtRKDH->setFocus();
        UMEdtRKDH->selectAll();
        return;
    }
    LoadLines(m_noteNumber);
    showHeadInBoxes();
}

void TfrmYK_YPRK::TBtnDeleteClick()
{
    if (!QueryYPRKMX->Active() || QueryYPRKMX->IsEmpty())
        return;
    if (UMEdtRKDH->text().trimmed() != m_noteNumber) {
        QueryYPRKMX->Close();
        ShowInfo(NoteMissingText);
        UMEdtRKDH->setFocus();
        return;
    }
    if (!AskYesNo(QStringLiteral("您真的要删除当前单据吗？"), QStringLiteral("询问")))
        return;
    try {
        ReceiptTransaction tx;
        DeleteReceiptNote(m_noteNumber);
        tx.commit();
    } catch (const NoteStateError &e) {
        if (e.message() == NoteMissingText)
            ShowInfo(e.message());
        else
            ShowWarning(e.message());
        return;
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), QString(), false);
        return;
    }
    UMEdtRKDH->clear();
    IEdtGHDW->clear();
    IEdtGHDW->SelectedValues.clear();
    UEdtZKJE->clear();
    QueryYPRKMX->Close();
}

void TfrmYK_YPRK::TBtnExitClick()
{
    close();
}

// ---------------------------------------------------------------------------
// Receipt type and store

void TfrmYK_YPRK::ECmbRKLXChange()
{
    auto current = [this] { return ECmbRKLX->ItemIndex() >= 0 ? ECmbRKLX->CurrentValue() : QString(); };
    if (m_typeInForce == OffsetReceiptType && current() != OffsetReceiptType) {
        if (AskYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问")))
            TBtnCancelClick();
        else
            selectByValue(ECmbRKLX, OffsetReceiptType);
    }
    const QString value = current();
    applyPriceRelease(value == OffsetReceiptType || ParamYK_YF_LSJSFDLGL == QLatin1String("Y"));
    m_typeInForce = value;
}

void TfrmYK_YPRK::ECmbYKChange()
{
    TBtnAddClick();
}
