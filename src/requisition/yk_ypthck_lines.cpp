// The supplier-return entry screen's lines: the batch and invoice-kind look-ups over
// the grid, the invoice date's cell, the keys that walk along and append lines, and
// the amounts shown with the line's discount.
#include "requisition/yk_ypthck.h"

#include "foundation/decimaltext.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/sqlroutines.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QKeyEvent>

namespace {

// Spaces, digits and plain ASCII letters may start a look-up. The limit of 128 applies to letters
// alone, so an accented or Chinese letter is refused, as are punctuation and control keys.
bool printable(QChar key)
{
    return key == QLatin1Char(' ') || key.isDigit() || (key.unicode() < 128 && key.isLetter());
}

} // namespace

void TfrmYK_YPTHCK::buildLookups()
{
    // The mask shows a date as 2024.03.15, and this handler turns that text into 20240315 before
    // it stays in the row. Text that is digits already is left as it is.
    connect(Lines, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (m_programWrite || field != Lines->FieldIndex(QStringLiteral("FPRQ00")))
            return;
        // The date's separators are shown, not stored.
        const QString typed = Lines->Value(row, field).toString();
        QString digits;
        for (QChar c : typed)
            if (c.isDigit())
                digits += c;
        if (digits != typed) {
            // The flag makes this same handler ignore the change its own SetValue brings about.
            m_programWrite = true;
            // Text without a single digit, such as a mask left blank, is stored as null and not as
            // an empty string.
            Lines->SetValue(row, field, digits.isEmpty() ? QVariant() : QVariant(digits.left(8)));
            m_programWrite = false;
        }
    });
    Lines->SetFieldGetText(QStringLiteral("FPRQ00"), [](const QVariant &v) { return YMDFieldText(v.toString()); });
    DBGridEh1->column(Column(QStringLiteral("FPRQ00"))).EditMask = QStringLiteral("9999.99.99");
    DBGridEh1->columnsChanged();

    IEdtYPMCPC = new TInputEditBDE(this);
    IEdtYPMCPC->setObjectName(QStringLiteral("IEdtYPMCPC"));
    IEdtYPMCPC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtYPMCPC->setVisible(false);
    QStringList b;
    AddLookupColumn(b, "GJDJ00", QStringLiteral("购进价"), 60, true);
    AddLookupColumn(b, "LSJ000", QStringLiteral("零售价"), 60, true);
    AddLookupColumn(b, "KCDW00", QStringLiteral("单位"), 40, true);
    AddLookupColumn(b, "PCKC00", QStringLiteral("批次库存"), 70, true);
    AddLookupColumn(b, "SCPH00", QStringLiteral("批号"), 90, true);
    AddLookupColumn(b, "SCCJZW", QStringLiteral("生产厂家"), 140, true);
    AddLookupColumn(b, "YPNM00", QStringLiteral("内码"), 40, false);
    // ApplyBatchPick reads YPRKPC, K2J000 and YGJDJ0 back by name, so they have to stay in the
    // list.
    AddLookupColumn(b, "YPRKPC", QStringLiteral("批次"), 40, false);
    AddLookupColumn(b, "K2J000", QStringLiteral("换算率"), 40, false);
    AddLookupColumn(b, "YGJDJ0", QStringLiteral("原购进价"), 60, false);
    TQueryOption bo;
    bo.TableName = QStringLiteral("VW_YK_YPPCKC");
    bo.FieldList = b;
    // The list is flat with four entries to a column: ten columns make 40 entries, and 40 / 4
    // gives back 10.
    bo.FieldNumber = int(b.size() / 4);
    bo.InputFieldBM = QStringLiteral("SCPH00");
    bo.InputFieldMC = QStringLiteral("SCPH00");
    bo.InputFieldPYM = QStringLiteral("SCPH00");
    bo.InputFieldWBM = QStringLiteral("SCPH00");
    IEdtYPMCPC->setQueryOption(bo);
    IEdtYPMCPC->setDispWinWidth(500);
    connect(IEdtYPMCPC, &TInputEditBDE::KeyDown, this,
            [this](int k, Qt::KeyboardModifiers s) { IEdtYPMCPCKeyDown(k, s); });
    connect(IEdtYPMCPC, &TInputEditBDE::Exit, this, [this] { IEdtYPMCPCExit(); });

    IEdtFPZLMC = new TInputEditBDE(this);
    IEdtFPZLMC->setObjectName(QStringLiteral("IEdtFPZLMC"));
    IEdtFPZLMC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtFPZLMC->setVisible(false);
    QStringList k;
    AddLookupColumn(k, "BH0000", QStringLiteral("编号"), 60, true);
    AddLookupColumn(k, "MC0000", QStringLiteral("名称"), 160, true);
    AddLookupColumn(k, "PYSM00", QStringLiteral("拼音码"), 70, true);
    AddLookupColumn(k, "WBSM00", QStringLiteral("五笔码"), 70, true);
    IEdtFPZLMC->setQueryOption(
        LookupOption(QStringLiteral("VW_WZ_FPZL00"), k, QStringLiteral("BH0000"), QStringLiteral("MC0000")));
    IEdtFPZLMC->setDispWinWidth(700);
    connect(IEdtFPZLMC, &TInputEditBDE::KeyDown, this,
            [this](int k, Qt::KeyboardModifiers s) { IEdtFPZLMCKeyDown(k, s); });
    connect(IEdtFPZLMC, &TInputEditBDE::Exit, this, [this] { IEdtFPZLMCExit(); });
}

void TfrmYK_YPTHCK::LinesCalcFields(int row)
{
    const double quantity = Lines->Value(row, QStringLiteral("QLSL00")).toDouble();
    auto amount = [&](const char *price) {
        return AmountOf(quantity, Lines->Value(row, QLatin1String(price)).toDouble());
    };
    const double retail = amount("QLDJ00");
    // The discount counts in the purchase amount only where it is not in the price already.
    const double rate =
        ParamYK_ZRJRCJ == QLatin1String("Y") ? 1.0 : Lines->Value(row, QStringLiteral("KL0000")).toDouble();
    // Multiplied in decimals and rounded once at the end: 0.95 * 1.11 * 3 = 3.1635 gives 3.16,
    // where rounding the discounted price to 1.05 first would give 3.15.
    const double purchase = DoubleOf(Rounded(
        DecimalOf(rate) * DecimalOf(Lines->Value(row, QStringLiteral("GJDJ00")).toDouble()) * DecimalOf(quantity), 2));
    Lines->SetCalcValue(row, QStringLiteral("C_QLJE"), retail);
    Lines->SetCalcValue(row, QStringLiteral("C_GJJE"), purchase);
    Lines->SetCalcValue(row, QStringLiteral("C_PFJE"), amount("PFDJ00"));
    // Taken from the two amounts stored above, so the three columns agree on the row.
    Lines->SetCalcValue(row, QStringLiteral("C_JXCJ"), SumAmounts({retail, -purchase}));
}

int TfrmYK_YPTHCK::LineLimit() const
{
    // Zero is returned while the limit is switched off.
    return ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y") ? ParamYK_RCKTJDDYHS : 0;
}

// ---------------------------------------------------------------------------
// Keys

void TfrmYK_YPTHCK::NextLine()
{
    if (EditMode != Adding) {
        TfrmOutboundEntry::NextLine();
        return;
    }
    // A new line carries on the invoice of the line it follows.
    const int row = Lines->RecNo();
    const QVariant invoice = Lines->Value(row, QStringLiteral("FPH000"));
    const QVariant date = Lines->Value(row, QStringLiteral("FPRQ00"));
    const QVariant kind = Lines->Value(row, QStringLiteral("FPZLMC"));
    WarnLineLimit();
    // Raised so that the date handler from buildLookups does not treat the copied date as typed.
    m_programWrite = true;
    const int added = Lines->AppendRow();
    Lines->SetValue(added, QStringLiteral("FPH000"), invoice);
    Lines->SetValue(added, QStringLiteral("FPRQ00"), date);
    Lines->SetValue(added, QStringLiteral("FPZLMC"), kind);
    m_programWrite = false;
}

// Turns the first typed character in a look-up column into the start of that look-up. True means
// the key was used or refused here; false leaves it to the ordinary cell editing, as for the
// quantity column.
bool TfrmYK_YPTHCK::DBGridEh1KeyPress(QChar key)
{
    if ((EditMode != Adding && EditMode != Editing) || !Lines->Active() || Lines->RecNo() < 0 || !printable(key))
        return false;
    const QString field = SelectedField();
    if (field == QLatin1String("YPMC00")) {
        // The conditions of an earlier look-up are dropped before the new one is set.
        IEdtYPMC->QueryOption().FilterParams.clear();
        setLookupStoreFilter(IEdtYPMC, QString());
        // The entry after a field's name is its heading. It is set again on each start, so it
        // follows the parameter's present value.
        IEdtYPMC->QueryOption().FieldList[LookupFieldIndex(IEdtYPMC, QStringLiteral("SPM000")) + 1] =
            ParamYK_SFYTYMLT == QLatin1String("Y") ? QStringLiteral("通用名") : QStringLiteral("商品名");
        IEdtYPMC->SelectedValues.clear();
        StartDrugLookup(IEdtYPMC, DBGridEh1, QString(key));
        return true;
    }
    if (field == QLatin1String("SCPH00")) {
        const QVariant drug = Lines->FieldValue(QStringLiteral("YPNM00"));
        // The key is swallowed when batches are not chosen first or the line has no drug yet, so a
        // batch number cannot be typed by hand.
        if (!BatchFirst() || drug.toString().trimmed().isEmpty())
            return true;
        // The drug's number fills the question mark in the condition below, which also keeps
        // batches without stock out of the list.
        IEdtYPMCPC->QueryOption().FilterParams = {drug.toInt()};
        setLookupStoreFilter(IEdtYPMCPC, QStringLiteral("PCKC00>0 AND YPNM00=? AND "));
        IEdtYPMCPC->SelectedValues.clear();
        SetLine(QStringLiteral("SCPH00"), QStringLiteral(" "));
        StartLookup(IEdtYPMCPC, DBGridEh1, QString(key));
        return true;
    }
    if (field == QLatin1String("FPZLMC")) {
        IEdtFPZLMC->SelectedValues.clear();
        // A blank takes the place of the old kind as the look-up opens. Leaving without a pick
        // keeps it blank, since IEdtFPZLMCExit writes a kind only when one was chosen.
        SetLine(QStringLiteral("FPZLMC"), QStringLiteral(" "));
        StartLookup(IEdtFPZLMC, DBGridEh1, QString(key));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The look-ups

QString TfrmYK_YPTHCK::AfterLookupField() const
{
    // With batches first the batch number comes next, because ApplyBatchPick supplies the unit and
    // prices from it; otherwise the walk goes straight to the quantity.
    return BatchFirst() ? QStringLiteral("SCPH00") : QStringLiteral("QLSL00");
}

void TfrmYK_YPTHCK::DrugLookupLeft()
{
    // Whatever the line held of another drug or batch goes with the name.
    if (Lines->RecNo() < 0)
        return;
    // The quantity and the invoice fields are not in this list, so they survive a change of drug.
    for (const char *f : {"QLDW00", "ZHL000", "QLDJ00", "PFDJ00", "GJDJ00", "RKPC00", "SCCJZW", "SCPH00"})
        SetLine(QLatin1String(f), QVariant());
}

void TfrmYK_YPTHCK::PickedDrug()
{
    auto drug = [this](const char *field) { return LookupValue(IEdtYPMC, QLatin1String(field)).trimmed(); };
    SetLine(QStringLiteral("YPBM00"), drug("YPBM00"));
    // A neutral discount. An empty KL0000 would read as 0 in LinesCalcFields and bring the
    // purchase amount to zero.
    SetLine(QStringLiteral("KL0000"), 1.0);
    SetLine(QStringLiteral("YPMLBZ"), drug("YPMLBZ"));
}

// Escape and Enter do the same here: they only move the focus back to the grid. Whether anything
// is written is settled in ApplyBatchPick by whether a row was selected.
void TfrmYK_YPTHCK::IEdtYPMCPCKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape || IsEnterKey(key)) {
        DBGridEh1->setFocus();
        SelectCell(-1, QStringLiteral("SCPH00"));
    }
}

void TfrmYK_YPTHCK::IEdtYPMCPCExit()
{
    // While the list is open the focus may have moved into it, so the editor stays and nothing is
    // applied yet.
    if (IEdtYPMCPC->popup() && IEdtYPMCPC->popup()->isVisible())
        return;
    ApplyBatchPick();
    IEdtYPMCPC->hide();
}

// Copies the chosen batch into the current line. Without a selection, a batch serial or a current
// line it writes nothing.
void TfrmYK_YPTHCK::ApplyBatchPick()
{
    auto batch = [this](const char *field) { return LookupValue(IEdtYPMCPC, QLatin1String(field)).trimmed(); };
    if (IEdtYPMCPC->SelectedValues.isEmpty() || batch("YPRKPC").isEmpty() || Lines->RecNo() < 0)
        return;
    SetLine(QStringLiteral("QLDW00"), batch("KCDW00"));
    SetLine(QStringLiteral("ZHL000"), batch("K2J000").toDouble());
    // A batch without an original purchase price returns at its purchase price.
    const QString original = batch("YGJDJ0");
    // A batch with GJDJ00 10.00 and YGJDJ0 9.50 goes back at 9.50; with YGJDJ0 empty it goes back
    // at 10.00.
    SetLine(QStringLiteral("GJDJ00"), (original.isEmpty() ? batch("GJDJ00") : original).toDouble());
    SetLine(QStringLiteral("QLDJ00"), batch("LSJ000").toDouble());
    SetLine(QStringLiteral("PFDJ00"), batch("GJDJ00").toDouble());
    // Read as a 64-bit number, so a serial above 2147483647 is kept whole.
    SetLine(QStringLiteral("RKPC00"), batch("YPRKPC").toLongLong());
    SetLine(QStringLiteral("SCCJZW"), batch("SCCJZW"));
    SetLine(QStringLiteral("SCPH00"), batch("SCPH00"));
    IEdtYPMCPC->clear();
}

void TfrmYK_YPTHCK::IEdtFPZLMCKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Escape && !IsEnterKey(key))
        return;
    DBGridEh1->setFocus();
    // The date column can be hidden; the walk then skips it and goes on to the drug name.
    const bool dateShown = DBGridEh1->column(Column(QStringLiteral("FPRQ00"))).Visible;
    SelectCell(-1, dateShown ? QStringLiteral("FPRQ00") : QStringLiteral("YPMC00"));
}

void TfrmYK_YPTHCK::IEdtFPZLMCExit()
{
    if (IEdtFPZLMC->popup() && IEdtFPZLMC->popup()->isVisible())
        return;
    const QString kind = LookupValue(IEdtFPZLMC, QStringLiteral("MC0000")).trimmed();
    if (!IEdtFPZLMC->SelectedValues.isEmpty() && !kind.isEmpty())
        SetLine(QStringLiteral("FPZLMC"), kind);
    IEdtFPZLMC->clear();
    IEdtFPZLMC->hide();
}
