/*
 * Lets the store count a stock-take drug by drug in stock units, then save and confirm it.
 * ScreenShown refreshes the take, for which LinesSql supplies the statement; EditModeChanged opens
 * the grid for typing; and a change in SJSLKC runs countTyped, which derives the values that
 * SaveDocument later collects from the modified rows. m_writing marks the changes countTyped makes
 * itself. ConfirmTake works on what is in the database, not on the grid, so counts have to be
 * saved first.
 */
#include "stocktake/yk_ypzlpd.h"

#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/decimaltext.h"
#include "foundation/gridroutines.h"
#include "foundation/messages.h"
#include "foundation/money.h"
#include "foundation/params.h"
#include "foundation/progress.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/templatedocs.h"
#include "printing/templateroute.h"
#include "stocktake/stocktake.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <stdexcept>

namespace {

const QString Signatures = QStringLiteral("主任：          复核：          科主管：          仓管：   ");

double fieldNumber(const YkQuery *q, int row, const char *field)
{
    return q->Value(row, QString::fromLatin1(field)).toDouble();
}

} // namespace

TfrmYK_YPZLPD::TfrmYK_YPZLPD(QWidget *parent) : TStockTakeEntry(parent)
{
    setObjectName(QStringLiteral("frmYK_YPZLPD"));
    setWindowTitle(QStringLiteral("药品总量盘点"));
    TBtnOption =
        AddEntryButton(QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"), &TfrmYK_YPZLPD::TBtnOptionClick);
    TBtnOutput =
        AddEntryButton(QStringLiteral("TBtnOutput"), QStringLiteral("输出(&O)"), &TfrmYK_YPZLPD::TBtnOutputClick);
    BuildFrame({TBtnEdit, TBtnSave, TBtnCancel, TBtnConfirm, TBtnLocate, TBtnRefresh, TBtnOption, TBtnPrint, TBtnOutput,
                TBtnExit},
               true);
    Take->EnterMovesToNextLine();
    AddTotalTakeAmounts(QueryLines, true);

    YkGrid *g = DBGridEh1;
    const struct {
        const char *field;
        const char *title;
        int width;
        bool sum;
    } columns[] = {{"PDXH00", "序号", 50, false},           {"YPBM00", "药品编码", 80, false},
                   {"YPMC00", "药品名称", 150, false},      {"YPGG00", "规格", 90, false},
                   {"PDDW00", "单位", 40, false},           {"PDDJ00", "零售价", 70, false},
                   {"PFJ000", "批发价", 70, false},         {"GJJ000", "购进价", 70, false},
                   {"ZMSLKC", "账面数|数量", 70, false},    {"GJ_ZMJE", "账面数|购进金额", 80, true},
                   {"C_ZMJE", "账面数|零售金额", 80, true}, {"C_ZMCJ", "账面数|差价", 70, true},
                   {"SJSLKC", "实存数|数量", 70, false},    {"GJ_SJJE", "实存数|购进金额", 80, true},
                   {"C_SJJE", "实存数|零售金额", 80, true}, {"C_SJCJ", "实存数|差价", 70, true},
                   {"YKSLKC", "盈亏数|数量", 70, false},    {"GJ_YKJE", "盈亏数|购进金额", 80, true},
                   {"C_YKJE", "盈亏数|零售金额", 80, true}, {"C_YKCJ", "盈亏数|差价", 70, true},
                   {"PYSM00", "拼音首码", 70, false},       {"WBSM00", "五笔首码", 70, false},
                   {"BZ0000", "备注", 100, false},          {"MZFYDW", "门诊发药单位", 80, false},
                   {"M2J000", "比例", 50, false},           {"YPMLBZ", "药品目录备注", 100, false}};
    for (const auto &c : columns) {
        const int i = g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        const QString f = QString::fromLatin1(c.field);
        g->column(i).ReadOnly = f != QLatin1String("SJSLKC") && f != QLatin1String("BZ0000");
        if (c.sum) {
            g->column(i).Footers = {YkGridFooter{YkGridFooter::Sum, {}, {}, {}, {}}};
            g->column(i).DisplayFormat = QStringLiteral("0.00");
        }
    }
    // Columns 2 and 3 are YPMC00 and YPGG00 by their position in the table above, so a column
    // inserted before them moves the label and the record count.
    g->column(2).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    g->column(3).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    g->setFooterRowCount(1);
    g->columnsChanged();
    // Returning true uses the key up. The test is limited to SJSLKC because the remark column must
    // still accept these characters.
    g->OnKeyPress = [this](QKeyEvent *e) {
        // no exponent and no negative count
        const int c = DBGridEh1->SelectedIndex();
        return c >= 0 && DBGridEh1->column(c).FieldName == QLatin1String("SJSLKC") &&
               (e->text() == QLatin1String("e") || e->text() == QLatin1String("E") || e->text() == QLatin1String("-"));
    };
    // countTyped sets other fields of the same row, and m_writing keeps those writes from coming
    // back in here. Changes to the remark need no derived values and are passed over.
    connect(QueryLines, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (!m_writing && QueryLines->Field(field).name.compare(QLatin1String("SJSLKC"), Qt::CaseInsensitive) == 0)
            countTyped(row);
    });
}

// TfrmYK_YPZLPDSH reads its lines with the same statement, so a change to it reaches both screens.
QStringList TfrmYK_YPZLPD::LinesSql() const
{
    return TotalTakeLinesSql();
}

// The price columns are set after LoadGridLayout so that the user's option overrides the saved
// layout: N shows PDDJ00, any other value PFJ000. Browsing is set last, once the take has been
// refreshed.
void TfrmYK_YPZLPD::ScreenShown()
{
    LoadGridLayout(AppCaption, this);
    YkGrid *g = DBGridEh1;
    const bool wholesale = UserYK_SFPFJPD != QLatin1String("N");
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("PFJ000")), wholesale);
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("PDDJ00")), !wholesale);
    if (IsSite(Site::S13)) {
        TBtnOption->setVisible(false);
        for (int i : {8, 9, 12, 13})
            g->setColumnVisible(i, false);
    }
    g->columnsChanged();
    RefreshTake();
    SetEditMode(Browsing);
}

// A count typed in stock units: the line keeps it in its own unit.
void TfrmYK_YPZLPD::countTyped(int row)
{
    const QVariant typed = QueryLines->Value(row, QStringLiteral("SJSLKC"));
    m_writing = true;
    // Clearing the cell puts the line back to not counted: null, not 0, is what ConfirmTake looks
    // for among the lines. A typed 0 takes the other branch and gives a full shortage, so a book
    // quantity of 5 becomes a difference of -5.
    if (typed.isNull() || typed.toString().isEmpty()) {
        QueryLines->SetValue(row, QStringLiteral("SJSL00"), QVariant());
        QueryLines->SetValue(row, QStringLiteral("YKSL00"), QVariant());
        QueryLines->SetValue(row, QStringLiteral("YKSLKC"), QVariant());
    } else {
        try {
            // in exact decimals, so a count typed as the book shows it equals the book
            const Decimal t = DecimalOf(typed.toDouble());
            // K2J000 multiplies and ZHL000 divides: 2.5 typed with K2J000 10 and ZHL000 1 is kept
            // as 25, and 1 typed with 10 and 3 is kept as 3.333. A ZHL000 of 0 or null would mean
            // a division by zero, so the typed figure is then taken over as it is.
            const double zhl = fieldNumber(QueryLines, row, "ZHL000");
            const Decimal counted =
                zhl != 0 ? Rounded(t * DecimalOf(fieldNumber(QueryLines, row, "K2J000")) / DecimalOf(zhl), 3) : t;
            QueryLines->SetValue(row, QStringLiteral("SJSL00"), DoubleOf(counted));
            // Both differences are count less book, each in its own unit, so neither is converted
            // from the other. With 25 counted against ZMSL00 30, YKSL00 is -5; with 2.5 typed
            // against ZMSLKC 3, YKSLKC is -0.5.
            QueryLines->SetValue(row, QStringLiteral("YKSL00"),
                                 DoubleOf(counted - DecimalOf(fieldNumber(QueryLines, row, "ZMSL00"))));
            QueryLines->SetValue(row, QStringLiteral("YKSLKC"),
                                 DoubleOf(Rounded(t - DecimalOf(fieldNumber(QueryLines, row, "ZMSLKC")), 3)));
        } catch (const std::domain_error &) {
            // A count out of range converts to nothing; the database refuses the typed count on saving.
            for (const char *f : {"SJSL00", "YKSL00", "YKSLKC"})
                QueryLines->SetValue(row, QString::fromLatin1(f), QVariant());
        }
    }
    // Also reached after the catch above; if the flag stayed set, later counts would be typed
    // without being converted.
    m_writing = false;
}

// The base class goes first. Every mode but Browsing makes the grid writable, but only Editing
// moves the focus to the count column, where typing starts.
void TfrmYK_YPZLPD::EditModeChanged(int mode)
{
    TStockTakeEntry::EditModeChanged(mode);
    const bool browse = mode == Browsing;
    DBGridEh1->setReadOnly(browse);
    ShowStatus(browse ? QStringLiteral("浏览") : QStringLiteral("修改       可修改实存数量与备注"));
    if (mode == Editing) {
        DBGridEh1->setFocus();
        DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("SJSLKC")));
    }
}

bool TfrmYK_YPZLPD::SaveDocument()
{
    if (IsTakeConfirmed())
        return false;
    // Only rows marked Modified are handed over, so untouched rows are not written again. A
    // cleared count goes along as null. With no modified row the list is empty and the save still
    // runs through to its message.
    QList<TakeLineCount> lines;
    for (int r = 0; r < QueryLines->RecordCount(); ++r)
        if (QueryLines->State(r) == YkQuery::Modified)
            lines << TakeLineCount{QueryLines->Value(r, QStringLiteral("YPNM00")).toLongLong(),
                                   QueryLines->Value(r, QStringLiteral("PDDJ00")),
                                   QueryLines->Value(r, QStringLiteral("GJJ000")),
                                   QueryLines->Value(r, QStringLiteral("SJSL00")),
                                   QueryLines->Value(r, QStringLiteral("YKSL00")),
                                   QueryLines->Value(r, QStringLiteral("BZ0000"))};
    try {
        DbTransaction t;
        SaveDrugCounts(TakeNumber(), lines, His());
        CommitDocument(t, QString::number(TakeNumber()));
    } catch (const DbError &e) {
        SaveFailed(e, QString(), QString::number(TakeNumber()), [this] {
            // the counts as the server kept them, not as typed since
            showSaved();
            RefreshTake();
        });
        return false;
    }
    showSaved();
    return true;
}

void TfrmYK_YPZLPD::showSaved()
{
    QueryLines->CommitUpdates();
    ShowSavedText(QStringLiteral("保存成功!"));
    SetEditMode(Browsing);
}

void TfrmYK_YPZLPD::ConfirmTake()
{
    if (EditMode != 0)
        return;
    if (!AskYesNo(QStringLiteral("该次盘点结果将被确,是否继续?"), AskCaption))
        return;
    // Looked up after the question, because another workstation may confirm the take while the box
    // is open.
    if (IsTakeConfirmed())
        return;
    // Asks the database, where 0 is a count and null is not: with 3 lines still null a second
    // question appears, with none it is skipped.
    QSqlQuery open =
        His().exec(QStringLiteral("SELECT count(*) FROM YK_YPPDMX WHERE YPPDPC=? AND SJSL00 IS NULL"), {TakeNumber()});
    if (open.next() && open.value(0).toLongLong() > 0 &&
        !AskYesNo(QStringLiteral("还有药品未输完,是否继续确认操作?"), AskCaption))
        return;
    try {
        // progress and t live inside the block, so both are gone before the error box opens. A
        // failure leaves the screen open; success closes it.
        ProgressScope progress(QStringLiteral("盘点确认"), 1);
        progress.Writing();
        DbTransaction t;
        ConfirmTotalTake(TakeNumber(), SessionEmployeeId, ParamYK_YPZLPDSFYJLDW == QLatin1String("Y"), His());
        t.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(QStringLiteral("盘点确认成功!"));
    close();
}

void TfrmYK_YPZLPD::TBtnOptionClick()
{
    Take->DBgridEhAgent1->AgentCreate();
    Take->DBgridEhAgent1->AgentShow();
    SaveGridLayout(DBGridEh1, AppCaption, objectName(), QStringLiteral("0"));
}

// The template route is handed only the take number. The grid route, used when slot 19 is N,
// prints DBGridEh1 and adds the scope names held by Take.
void TfrmYK_YPZLPD::PrintDocument()
{
    if (QueryLines->IsEmpty())
        return;
    if (CustomPrintSlot(19) != QLatin1String("N")) {
        PrintStockTakeByTemplate(QString::number(TakeNumber()), false);
        return;
    }
    const QString scope = QStringLiteral("盘点部门：") + SessionDeptName + QStringLiteral(" 类别：") + Take->ClassName +
                          QStringLiteral("  药理：") + Take->PharmacologyName + QStringLiteral("  剂型：") +
                          Take->FormName;
    PrintGrid(
        DBGridEh1, HospitalShortName.trimmed() + QStringLiteral("药品盘点报表"),
        scope + QStringLiteral("    日期:") + Take->edt_PDRQ->text() + QStringLiteral(" No：") + Take->edt_BH->text(),
        Signatures, QStringLiteral("制表:") + SessionEmployeeName + QStringLiteral("   打印日期：") + ServerDate(),
        QString(), QString());
}

// Goes through PrintGrid whatever slot 19 says, with signatures, maker and print date joined in
// one text.
void TfrmYK_YPZLPD::TBtnOutputClick()
{
    if (QueryLines->IsEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品盘点报表"),
              QStringLiteral("盘点部门：") + SessionDeptName + QStringLiteral(" 类别：") + Take->ClassName +
                  QStringLiteral("  药理：") + Take->PharmacologyName + QStringLiteral("  剂型：") + Take->FormName +
                  QStringLiteral("   日期:") + Take->edt_PDRQ->text() + QStringLiteral(" No：") + Take->edt_BH->text(),
              QStringLiteral("主任：        复核：        科主管：        仓管：     制表:") + SessionEmployeeName +
                  QStringLiteral("            打印日期：") + ServerDate(),
              QString(), QString(), QString());
}
