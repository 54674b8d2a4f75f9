/*
 * Provides three query screens over the pharmacies' stock, together with the list, category and
 * limit helpers they share. In each screen the condition boxes feed BuildStatement, which returns
 * the SQL and fills the parameters in placeholder order, and the result is shown in the main grid.
 * The first screen also lets the stock limits be typed while all pharmacies are chosen, and hands
 * its current choices to the second, which lists drugs beyond a limit. The third shows one
 * pharmacy's stock with the batches of the current drug below it.
 */
#include "queries/pharmacystock.h"

#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "queries/ledgerwrites.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// Titles are UTF-8 literals and field names Latin-1; addColumns converts both, so the pointers
// need to live only for that call.
struct StockColumn {
    const char *field;
    const char *title;
    int width;
};

// Only appends the columns. The caller sets footers, formats and flags afterwards and then calls
// columnsChanged itself.
void addColumns(YkGrid *grid, std::initializer_list<StockColumn> columns)
{
    for (const StockColumn &c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
}

// The field must already be a column of the grid, because the index found is used without a check.
YkGridColumn &columnOf(YkGrid *grid, const char *field)
{
    return grid->column(FindColumnIndex(grid, QLatin1String(field)));
}

// "合  计" under the name, the number of rows under the size.
void addCountFooter(YkGrid *grid)
{
    // Both columns are looked up by field name, so this has to run after addColumns.
    grid->setFooterRowCount(1);
    columnOf(grid, "YPMC00").Footers[0] = {YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}};
    columnOf(grid, "YPGG00").Footers[0].kind = YkGridFooter::Count;
}

// The working pharmacies, outpatient and inpatient, in the list the user chooses from.
TExpandComboBox *pharmacyList(QWidget *parent, bool withAll)
{
    auto *box = new TExpandComboBox(parent);
    box->setObjectName(QStringLiteral("ECmb_YF"));
    QSqlQuery q = His().exec(QStringLiteral("SELECT BMBH00,BMMC00 FROM BM_BMBM00 WHERE BMXZ00 in ('2','3') And"
                                            " FLAG00='1' ORDER BY BMBH00"));
    while (q.next()) {
        // Caption and code are appended in pairs: an entry's index in the box is also its index in
        // Values.
        box->addItem(q.value(1).toString().trimmed());
        box->Values() << q.value(0).toString().trimmed();
    }
    // The all entry comes last and has an empty code, which is what the screens test for. As the
    // list starts on index 0, it opens on the first pharmacy, and on the all entry only when no
    // pharmacy was found.
    if (withAll) {
        box->addItem(AllEntry);
        box->Values() << QString();
    }
    box->SetItemIndex(0);
    return box;
}

// A limit as typed: a number of at least 0, empty for none.
std::optional<QVariant> limitValue(const QString &text)
{
    // Two kinds of nothing are kept apart: a null QVariant is a valid empty limit that clears the
    // stored one, while nullopt means the text was refused. So "" gives null, "-1" gives nullopt
    // and "12.5" gives the text "12.5".
    if (text.trimmed().isEmpty())
        return QVariant();
    double v = 0;
    if (!ParseDecimal(text.trimmed(), v) || v < 0)
        return std::nullopt;
    // The typed text is passed on instead of the double, so the database casts the exact digits to
    // numeric.
    return QVariant(text.trimmed());
}

// The category, pharmacology and dosage-form codes as LIKE patterns: a code and what
// lies below it; the "<全部>" entries match everything.
QVariantList classPatterns(const TfrmQueryFrame *screen)
{
    // The order is fixed: the statements place LBBH00, YLBH00 and JXBH00 in this sequence. A code
    // "01" becomes "01%" and matches "01" and "0102"; an empty code becomes "%", which still
    // leaves out rows where the column is NULL.
    return {screen->ECmb_YPLB->CurrentValue() + QLatin1Char('%'), screen->ECmb_YPYL->CurrentValue() + QLatin1Char('%'),
            screen->ECmb_YPJX->CurrentValue() + QLatin1Char('%')};
}

} // namespace

// Picks the starting entry of the category list from characters in the department's name; the
// first test that matches wins, and a name without a match gives 0. The flag matters for a name
// such as "中心药房": with it "心" gives 0, without it "中" gives 2.
int CategoryIndexForStore(const QString &name, bool wardsAndCentreFirst)
{
    const auto has = [&name](const char *text) { return name.contains(QString::fromUtf8(text)); };
    if (has("西") || (wardsAndCentreFirst && (has("心") || has("区") || has("住"))))
        return 0;
    // This has to come before the test for "中", or "中成药房", which contains both characters, would
    // give 2 instead of 1.
    if (has("成"))
        return 1;
    if (has("草") || (wardsAndCentreFirst ? has("中药") : has("中")))
        return 2;
    return 0;
}

void StartOnStoreCategory(TfrmQueryFrame *screen, int index)
{
    // An index outside the list, which includes any index on an empty list, leaves the screen's
    // choices as they are.
    if (index < 0 || index >= screen->ECmb_YPLB->count())
        return;
    {
        // Signals of the category box are held back while its index is set, so slots connected to
        // it do not run. The dependent lists are then filled by the one explicit call below, after
        // the blocker has gone out of scope.
        const QSignalBlocker quiet(screen->ECmb_YPLB);
        screen->ECmb_YPLB->SetItemIndex(index);
    }
    screen->FillClassLists(screen->ECmb_YPLB->CurrentValue());
}

// Checks both texts before anything is written. A refusal shows a warning and returns false with
// the database unchanged; true means the limits were committed. Both limits are written each time,
// so an empty one clears what was stored.
bool SavePharmacyLimits(int drug, const QString &upper, const QString &lower)
{
    const std::optional<QVariant> up = limitValue(upper);
    const std::optional<QVariant> low = limitValue(lower);
    if (!up || !low) {
        ShowWarning(QStringLiteral("库存上下限只能是不小于0的数字!"));
        return false;
    }
    // The limits are compared only when both are given, and as numbers, since as text "9" would
    // sort after "10". Upper 10 with lower 9 or 10 is accepted; upper 5 with lower 10 is refused.
    double upperValue = 0, lowerValue = 0;
    if (!up->isNull() && !low->isNull() && ParseDecimal(upper.trimmed(), upperValue) &&
        ParseDecimal(lower.trimmed(), lowerValue) && lowerValue > upperValue) {
        ShowWarning(QStringLiteral("库存下限不能大于库存上限!"));
        return false;
    }
    // WritePharmacyLimits does not commit, so the transaction is opened and committed here.
    DbTransaction t;
    WritePharmacyLimits(drug, *up, *low);
    t.commit();
    return true;
}

TfrmYK_YFYPKCCX::TfrmYK_YFYPKCCX(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYK_YFYPKCCX"), QStringLiteral("药房药品库存查询"), parent)
{
    Query->setObjectName(QStringLiteral("QueryYFYPXX"));
    SavesLayout = false;
    BookmarkFields = {QStringLiteral("YPNM00")};
    TbtnOutput->setVisible(false);
    TBttnYJKC = InsertToolButton(QStringLiteral("TBttnYJKC"), QStringLiteral("预警库存(&Y)"), BtnExit);
    connect(TBttnYJKC, &QToolButton::clicked, this, [this] { RunHandler([this] { TBttnYJKCClick(); }); });

    ECmb_YF = pharmacyList(this, true);
    AddCondition(QStringLiteral("药房"), ECmb_YF, 1);
    AddClassLists(false);
    StartOnStoreCategory(this, CategoryIndexForStore(SessionDeptName, false));
    SetAccelerator(2, ECmb_YPLB);
    SetAccelerator(3, ECmb_YPYL);
    SetAccelerator(4, ECmb_YPJX);
    Conditions->addWidget(
        new QLabel(QStringLiteral("提示：当选择全部药房时候，可编辑\n库存上下限，单行记录回车保存"), this));
    // Connected only now, after the list has been filled and set to its first entry, so that
    // building the screen does not start a refresh.
    connect(ECmb_YF, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { pharmacyChanged(); }); });

    addColumns(DBGridEh1, {{"YPBM00", "编码", 70},
                           {"YPMC00", "药品名称", 140},
                           {"YPGG00", "规格", 90},
                           {"WBSM00", "五笔首码", 70},
                           {"PYSM00", "拼音首码", 70},
                           {"KCDW00", "单位", 40},
                           {"YKKCSL", "预扣数量", 70},
                           {"SJKCSL", "实际数量", 70},
                           {"GJJ000", "购进价", 70},
                           {"LSJ000", "零售价", 70},
                           {"KCSX00", "库存上限", 70},
                           {"KCXX00", "库存下限", 70},
                           {"PDXH00", "盘点序号", 60},
                           {"YPMLBZ", "药品目录备注", 100}});
    addCountFooter(DBGridEh1);
    // The column stays in the grid though hidden; the statement for all pharmacies supplies a
    // constant '0' for it.
    columnOf(DBGridEh1, "PDXH00").Visible = false;
    // The grid as a whole is made editable below, so every column except the two limits has to be
    // locked here.
    for (int i = 0; i < DBGridEh1->columnCount(); ++i) {
        const QString f = DBGridEh1->column(i).FieldName;
        DBGridEh1->column(i).ReadOnly = f != QLatin1String("KCSX00") && f != QLatin1String("KCXX00");
    }
    DBGridEh1->columnsChanged();
    // the limits are typed into the rows there are; the list never gains a row
    DBGridEh1->setReadOnly(false);
    DBGridEh1->AllowAppend = false;
    // Leaving a column is what triggers saving; LimitColumnExit decides whether the column and the
    // chosen pharmacy call for it.
    connect(DBGridEh1, &YkGrid::colExit, this, [this](int c) { RunHandler([this, c] { LimitColumnExit(c); }); });
    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) {
        // Qt reports the Enter key of the number pad with KeypadModifier, so that one modifier is
        // let through. Combinations such as Shift+Enter are not handled here.
        if (e->modifiers() != Qt::NoModifier && e->modifiers() != Qt::KeypadModifier)
            return false;
        // The lambda fills this by reference, and it stays false if the handler ends before
        // limitKey has returned.
        bool taken = false;
        RunHandler([this, e, &taken] { taken = limitKey(e->key()); });
        return taken;
    };
}

// Enter walks the limits: from the upper limit to the lower, and from the lower to the
// next drug's upper limit. Leaving the lower limit is what saves the row (LimitColumnExit,
// on the row being left), so Enter saves as the mouse and Tab do.
bool TfrmYK_YFYPKCCX::limitKey(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const int upperColumn = FindColumnIndex(DBGridEh1, QStringLiteral("KCSX00"));
    const int lowerColumn = FindColumnIndex(DBGridEh1, QStringLiteral("KCXX00"));
    const int column = DBGridEh1->SelectedIndex();
    const int row = Query->RecNo();
    // With no current row, or outside the two limit columns, Enter is reported as not taken.
    if (row < 0 || (column != upperColumn && column != lowerColumn))
        return false;
    // This step works for a single pharmacy too. Leaving the upper limit saves nothing, as
    // LimitColumnExit acts on the lower limit's column.
    if (column == upperColumn) {
        DBGridEh1->setSelectedIndex(lowerColumn);
        return true;
    }
    // With one pharmacy chosen the limits are not saved, so Enter on the lower limit is not taken.
    if (!allPharmacies())
        return false;
    // The rows of the same drug below take the same limits on the screen.
    const QVariant drug = Query->Value(row, QStringLiteral("YPNM00"));
    // Only directly following rows of the drug are visited. If row 4 is current and rows 5 and 6
    // hold the same drug, both take its limits and next ends at 7, the next drug. The copies are
    // for display; the UPDATE goes by drug and reaches all its rows in one go.
    int next = row + 1;
    while (next < Query->RecordCount() && Query->Value(next, QStringLiteral("YPNM00")) == drug) {
        Query->SetValue(next, QStringLiteral("KCSX00"), Query->Value(row, QStringLiteral("KCSX00")));
        Query->SetValue(next, QStringLiteral("KCXX00"), Query->Value(row, QStringLiteral("KCXX00")));
        ++next;
    }
    if (next >= Query->RecordCount()) {
        // the last drug: its limits are saved where the cursor stays
        LimitColumnExit(lowerColumn);
        return true;
    }
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(next, upperColumn));
    return true;
}

// The all entry is recognised by its empty code, not by its caption. The answer selects the view
// that is read and decides whether limits can be saved.
bool TfrmYK_YFYPKCCX::allPharmacies() const
{
    return ECmb_YF->CurrentValue().isEmpty();
}

// Parameters are appended in the same order as their placeholders: the three class patterns, the
// pharmacy if one is chosen, then the store if the setting asks for it. A new condition must add
// its line and its value at the same point.
QStringList TfrmYK_YFYPKCCX::BuildStatement(QVariantList &params)
{
    QStringList lines;
    // The limits of the combined view are renamed to KCSX00 and KCXX00, so the grid, limitKey and
    // LimitColumnExit use the same field names for either view.
    if (allPharmacies())
        lines << QStringLiteral("select YPNM00,YPBM00,PYSM00,WBSM00,YPMC00,YPGG00,KCDW00,YFKCSX KCSX00,")
              << QStringLiteral("YFKCXX KCXX00,YKKCSL,SJKCSL,'0' PDXH00,GJJ000,LSJ000,YPMLBZ  ")
              << QStringLiteral(" from VW_YF_YFKCHJ a ");
    else
        lines << QStringLiteral("select * from VW_YF_YPKCXX ");
    lines << QStringLiteral(" where LBBH00 like ?") << QStringLiteral(" and YLBH00 like ?")
          << QStringLiteral(" and JXBH00 like ?");
    params = classPatterns(this);
    if (!allPharmacies()) {
        lines << QStringLiteral(" and YFBMBH=?");
        params << ECmb_YF->CurrentValue().toInt();
    }
    // With the setting at "N" the list is limited to rows of the user's own store; with another
    // value rows of every store are listed.
    if (ParamYK_SFQYLSYP == QLatin1String("N")) {
        lines << QStringLiteral(" and YKBMBH=?");
        params << StoreDeptId;
    }
    // Applies to one pharmacy only, because in the other statement PDXH00 is just an alias for a
    // constant, and a WHERE clause cannot refer to a select alias.
    if (!allPharmacies())
        lines << QStringLiteral(" and PDXH00<>'0' ");
    lines << QStringLiteral(" order by YPBM00 ");
    return lines;
}

void TfrmYK_YFYPKCCX::pharmacyChanged()
{
    BtnRefreshClick();
    // With all pharmacies the cursor goes straight to the upper limit, ready for typing. RecNo is
    // negative when there is no current row, hence the lower bound of 0.
    if (allPharmacies())
        DBGridEh1->setCurrentIndex(
            DBGridEh1->model()->index(qMax(0, Query->RecNo()), FindColumnIndex(DBGridEh1, QStringLiteral("KCSX00"))));
}

// Saves the current row's limits when the lower limit's column is left, with all pharmacies
// chosen. It reads the row through Query, so it has to be called while the row being left is still
// the current one.
void TfrmYK_YFYPKCCX::LimitColumnExit(int column)
{
    if (!allPharmacies() || column != FindColumnIndex(DBGridEh1, QStringLiteral("KCXX00")) || Query->RecNo() < 0)
        return;
    const int drug = Query->FieldValue(QStringLiteral("YPNM00")).toInt();
    const QString upper = Query->FieldValue(QStringLiteral("KCSX00")).toString();
    const QString lower = Query->FieldValue(QStringLiteral("KCXX00")).toString();
    SavePharmacyLimits(drug, upper, lower);
}

void TfrmYK_YFYPKCCX::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    PreviewGridPrint(DBGridEh1, {HospitalFullName + ECmb_YF->currentText() + QStringLiteral("药品总库存信息"),
                                 QString(), QStringLiteral("第: &[Page] 页"), QString(),
                                 QStringLiteral("制表人：") + SessionEmployeeName + QStringLiteral("    打印日期：") +
                                     ServerDate()});
}

QWidget *TfrmYK_YFYPKCCX::TBttnYJKCClick()
{
    // Captions are passed, not codes, and the new screen looks them up in its own lists. All four
    // are strings, so a wrong order here would still compile.
    auto *screen = new TfrmYF_YPKQYJ(
        {ECmb_YF->currentText(), ECmb_YPLB->currentText(), ECmb_YPYL->currentText(), ECmb_YPJX->currentText()});
    ShowMdiChild(screen);
    return screen;
}

// The choices are only stored here. ScreenShow applies them, and it also fills the statistics type
// list, which stays empty until then.
TfrmYF_YPKQYJ::TfrmYF_YPKQYJ(const PharmacyWarningChoices &choices, QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYF_YPKQYJ"), QStringLiteral("药品库存预警"), parent), m_choices(choices)
{
    Query->setObjectName(QStringLiteral("QueryDQYPCX"));
    SavesLayout = false;
    BookmarkFields = {QStringLiteral("YPNM00")};
    TbtnOutput->setVisible(false);
    AddClassLists(false);
    StartOnStoreCategory(this, CategoryIndexForStore(SessionDeptName, true));
    SetAccelerator(1, ECmb_YPLB);
    SetAccelerator(2, ECmb_YPYL);
    SetAccelerator(3, ECmb_YPJX);
    ECmb_YF = pharmacyList(this, true);
    AddCondition(QStringLiteral("药房"), ECmb_YF);
    ECmb_tjlx = new TExpandComboBox(this);
    ECmb_tjlx->setObjectName(QStringLiteral("ECmb_tjlx"));
    AddCondition(QStringLiteral("统计\n类型"), ECmb_tjlx);
    RGroupYJLB = new QComboBox(this);
    RGroupYJLB->setObjectName(QStringLiteral("RGroupYJLB"));
    // BuildStatement goes by position: index 0 means below the lower limit, and the other entry
    // above the upper one.
    RGroupYJLB->addItems({QStringLiteral("库存小于下限"), QStringLiteral("库存大于上限")});
    AddCondition(QStringLiteral("预警\n类别"), RGroupYJLB);
    CheckBox1 = new QCheckBox(QStringLiteral("不显示药库无库存的药品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Conditions->addWidget(CheckBox1);

    addColumns(DBGridEh1, {{"YPMC00", "药品名称", 140},
                           {"YPGG00", "规格", 90},
                           {"KCDW00", "单位", 40},
                           {"LSJ000", "零售价", 70},
                           {"YKKCSL", "预扣库存", 70},
                           {"SJKCSL", "实际库存", 70},
                           {"KCSX00", "库存上限", 70},
                           {"KCXX00", "库存下限", 70}});
    DBGridEh1->columnsChanged();
}

// The order matters: pharmacy and category come first, because the statistics types depend on the
// pharmacy and the class lists on the category. The pharmacology and dosage form follow, and the
// refresh comes last so that it runs once with every choice in place.
void TfrmYF_YPKQYJ::ScreenShow()
{
    RGroupYJLB->setCurrentIndex(0);
    // A caption missing from the list leaves that box on its present entry.
    for (const auto &[box, caption] : {std::pair{ECmb_YF, m_choices.pharmacy}, {ECmb_YPLB, m_choices.category}})
        if (box->findText(caption) >= 0)
            box->SetItemIndex(box->findText(caption));
    QSqlQuery q =
        ECmb_YF->CurrentValue().isEmpty()
            ? His().exec(QStringLiteral("SELECT LXBH00, LXMC00 FROM YF_TJLXB0 ORDER BY YFBMBH, LXBH00"))
            : His().exec(QStringLiteral("SELECT LXBH00, LXMC00 FROM YF_TJLXB0 WHERE YFBMBH=? ORDER BY LXBH00"),
                         {ECmb_YF->CurrentValue().toInt()});
    // Captions and codes are cleared together to keep their indexes paired, and showing the screen
    // again does not double the entries.
    ECmb_tjlx->clear();
    ECmb_tjlx->Values().clear();
    ECmb_tjlx->addItem(QStringLiteral("全部"));
    ECmb_tjlx->Values() << QString();
    while (q.next()) {
        ECmb_tjlx->addItem(q.value(1).toString().trimmed());
        ECmb_tjlx->Values() << q.value(0).toString().trimmed();
    }
    ECmb_tjlx->SetItemIndex(0);
    FillClassLists(ECmb_YPLB->CurrentValue());
    // These two are looked up only after FillClassLists has run for the chosen category, so that
    // the search is made in the lists belonging to it.
    for (const auto &[box, caption] : {std::pair{ECmb_YPYL, m_choices.pharmacology}, {ECmb_YPJX, m_choices.dosageForm}})
        if (box->findText(caption) >= 0)
            box->SetItemIndex(box->findText(caption));
    BtnRefreshClick();
}

QStringList TfrmYF_YPKQYJ::BuildStatement(QVariantList &params)
{
    const bool one = !ECmb_YF->CurrentValue().isEmpty();
    // With a lower limit of 10, a stock of 9 is listed and a stock of 10 is not. A NULL limit
    // makes the comparison unknown, so a drug without that limit is not listed.
    const bool below = RGroupYJLB->currentIndex() == 0;
    QStringList lines = {QStringLiteral("select YPNM00,YPBM00,YPMC00,YPGG00,KCDW00,LSJ000,SJKCSL,YKKCSL,")};
    // The aliases give the grid one set of field names, but the conditions below must use each
    // view's own column names, as WHERE cannot see an alias.
    lines << (one ? QStringLiteral("KCSX00,KCXX00 from VW_YF_YPKCXX")
                  : QStringLiteral("YFKCSX KCSX00,YFKCXX KCXX00 from VW_YF_YFKCHJ"));
    lines << QStringLiteral(" where LBBH00 like ?") << QStringLiteral(" and YLBH00 like ?")
          << QStringLiteral(" and JXBH00 like ?");
    params = classPatterns(this);
    if (one) {
        lines << QStringLiteral(" and YFBMBH=?");
        params << ECmb_YF->CurrentValue().toInt();
    }
    // stock after pending deductions, strictly beyond the limit
    lines << (below ? (one ? QStringLiteral(" and YKKCSL<KCXX00") : QStringLiteral(" and YKKCSL<YFKCXX"))
                    : (one ? QStringLiteral(" and YKKCSL>KCSX00") : QStringLiteral(" and YKKCSL>YFKCSX")));
    if (one)
        lines << QStringLiteral(" AND PDXH00<>'0'");
    // Index 0 is the entry for all types, so only a later entry adds the condition.
    if (ECmb_tjlx->ItemIndex() > 0) {
        lines << QStringLiteral(" and LXBH00=?");
        params << ECmb_tjlx->CurrentValue();
    }
    // the store's own stock row says whether the store holds the drug
    if (CheckBox1->isChecked()) {
        // The test is for a stock other than 0, so a negative stock counts as held too. Its store
        // parameter is the last placeholder and is therefore appended last.
        lines << QStringLiteral(" and YPNM00 in (select YPNM00 from YK_YPKCXX where YKBMBH=? and KCSL00<>0)");
        params << StoreDeptId;
    }
    lines << QStringLiteral(" order by YPBM00 ");
    return lines;
}

void TfrmYF_YPKQYJ::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    // The heading takes pharmacology and dosage form from the boxes as they stand when printing;
    // the rows are those already in the grid.
    PreviewGridPrint(DBGridEh1, {HospitalFullName + QStringLiteral("药品库存预警信息"),
                                 QStringLiteral("部门：") + SessionDeptName + QStringLiteral("   药理类别:") +
                                     ECmb_YPYL->currentText() + QStringLiteral("    剂型:") + ECmb_YPJX->currentText(),
                                 QStringLiteral("第: &[Page] 页"), QStringLiteral("操作员:") + SessionEmployeeName,
                                 QStringLiteral("打印日期：") + ServerDate()});
}

TfrmYF_YPKCCXPC::TfrmYF_YPKCCXPC(QWidget *parent)
    : TfrmQueryFrame(QStringLiteral("frmYF_YPKCCXPC"), QStringLiteral("药品库存查询"), parent)
{
    Query->setObjectName(QStringLiteral("QueryYFYPXX"));
    SavesLayout = false;
    RefreshOnShow = true;
    BookmarkFields = {QStringLiteral("YPNM00")};
    TbtnOutput->setVisible(false);
    BtnPrint->setVisible(false);
    BtnHelp->setVisible(false);

    AddClassLists(false);
    StartOnStoreCategory(this, CategoryIndexForStore(SessionDeptName, true));
    SetAccelerator(1, ECmb_YPLB);
    SetAccelerator(2, ECmb_YPYL);
    SetAccelerator(3, ECmb_YPJX);
    // There is no all entry here: the statement binds one pharmacy number, and the batches are
    // read for one pharmacy as well.
    ECmb_YF = pharmacyList(this, false);
    AddCondition(QStringLiteral("药房"), ECmb_YF);
    connect(ECmb_YF, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { BtnRefreshClick(); }); });

    addColumns(DBGridEh1, {{"YPBM00", "编码", 70},      {"YPMC00", "药品名称", 140}, {"YPGG00", "规格", 90},
                           {"GJJ000", "购进价", 70},    {"LSJ000", "零售价", 70},    {"YKKCSL", "预扣数量", 70},
                           {"SJKCSL", "实际数量", 70},  {"C_KCJE", "库存金额", 80},  {"PYSM00", "拼音首码", 70},
                           {"WBSM00", "五笔首码", 70},  {"KCDW00", "库存单位", 50},  {"JLDW00", "剂量单位", 50},
                           {"ZYFYDW", "住院单位", 50},  {"MZFYDW", "门诊单位", 50},  {"K2J000", "K/J转换率", 60},
                           {"Z2J000", "Z/J转换率", 60}, {"M2J000", "M/J转换率", 60}, {"KCXX00", "库存下限", 60},
                           {"KCSX00", "库存上限", 60},  {"PDXH00", "盘点序号", 60},  {"YPMLBZ", "药品目录备注", 100}});
    addCountFooter(DBGridEh1);
    // This uses the footer row that addCountFooter has set up, so it has to follow that call.
    columnOf(DBGridEh1, "C_KCJE").Footers[0].kind = YkGridFooter::Sum;
    columnOf(DBGridEh1, "C_KCJE").DisplayFormat = QStringLiteral("0.00");
    DBGridEh1->columnsChanged();

    QueryPCKCMX = new YkQuery(this);
    QueryPCKCMX->setObjectName(QStringLiteral("QueryPCKCMX"));
    // Changes only the displayed text: "20250131" appears as 2025.01.31, and a value that is not
    // eight characters long appears trimmed but otherwise unchanged.
    QueryPCKCMX->SetFieldGetText(QStringLiteral("YPSXRQ"), [](const QVariant &v) {
        const QString s = v.toString().trimmed();
        return s.size() == 8 ? s.left(4) + QLatin1Char('.') + s.mid(4, 2) + QLatin1Char('.') + s.mid(6) : s;
    });
    DBGridEh2 = new YkGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataSet(QueryPCKCMX);
    DBGridEh2->setReadOnly(true);
    addColumns(
        DBGridEh2,
        {{"LSDJ00", "零售价", 80}, {"SJKCSL", "批次库存", 80}, {"SCPH00", "生产批号", 120}, {"YPSXRQ", "有效期", 90}});
    DBGridEh2->columnsChanged();
    layout()->addWidget(DBGridEh2);
    // Each move to another drug reads its batches anew, so the lower grid follows the upper one.
    connect(Query, &YkQuery::currentChanged, this, [this] { RunHandler([this] { showBatches(); }); });
}

QStringList TfrmYF_YPKCCXPC::BuildStatement(QVariantList &params)
{
    // Without a parameter cache, or with the setting absent, the plain stock view is read. Both
    // views must offer the columns of the conditions and the sort, plus YPNM00 for showBatches.
    const bool byBatch =
        ParamCache && ParamCache->GetCS(QStringLiteral("YF_YPKCZBSFXSPC"), QStringLiteral("N")) == QLatin1String("Y");
    params = classPatterns(this);
    params << ECmb_YF->CurrentValue().toInt();
    return {byBatch ? QStringLiteral("select *  from VW_YF_PCKCXX  ") : QStringLiteral("select *  from VW_YF_YPKCXX "),
            QStringLiteral(" where LBBH00 like ?"),
            QStringLiteral(" and YLBH00 like ?"),
            QStringLiteral(" and JXBH00 like ?"),
            QStringLiteral(" and YFBMBH=?"),
            QStringLiteral(" order by YPBM00 ")};
}

// Reads the batches after a refresh too, so that they belong to the new result even if the cursor
// ends up on the same row.
void TfrmYF_YPKCCXPC::AfterRefresh()
{
    showBatches();
}

void TfrmYF_YPKCCXPC::showBatches()
{
    // Closed before the row test, so that an empty result does not leave the previous drug's
    // batches on view.
    QueryPCKCMX->Close();
    if (Query->RecNo() < 0)
        return;
    // The batch quantity is divided by the drug's K2J000 and rounded to three places: 100 at a
    // factor of 30 shows 3.333. The subquery must find at most one row per drug; if it finds none
    // the quantity is NULL. KCLSH0 is converted for sorting so that 9 comes before 10.
    QueryPCKCMX->SQL = {QStringLiteral("SELECT A.YFBMBH,A.YPNM00,A.LSDJ00,A.SCPH00,A.YPSXRQ,"),
                        QStringLiteral("round(A.SJKCSL/(select D.K2J000 FROM BM_YD0000 D WHERE A.YPNM00=D.YPNM00),3)"
                                       " SJKCSL"),
                        QStringLiteral("FROM YF_PCKCMX A"),
                        QStringLiteral("WHERE A.YFBMBH=?"),
                        QStringLiteral("  AND A.YPNM00=?"),
                        QStringLiteral("ORDER BY TO_NUMBER(KCLSH0, '99999999999999999999')")};
    // The pharmacy comes from the current row and not from the box, so the batches match the drug
    // row on screen.
    QueryPCKCMX->Params = {Query->FieldValue(QStringLiteral("YFBMBH")), Query->FieldValue(QStringLiteral("YPNM00"))};
    QueryPCKCMX->Open();
}
