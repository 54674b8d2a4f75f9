/*
 * Runs a query screen from its conditions to a printed or exported grid. The constructor builds
 * the tool bar, the condition rows and a read-only grid over one query, and a screen adds its
 * pickers and class lists to that. On first show the stored layout is applied, the period is set
 * to today and, if switched on, a refresh runs. A refresh asks BuildStatement for lines and bound
 * values, reopens the query and looks for the row that was current before. Printing and export
 * first read the rows still pending. The flag m_filling keeps refills of the class lists from
 * starting refreshes of their own.
 */
#include "printing/queryframe.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/pharmacologytree.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/printpreview.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Turns two dates into statement text and puts them in order. A start of 2024-03-10 with an end of
// 2024-03-01 gives "20240301" to "20240310", while startTime stays with the start and endTime with
// the end. An invalid date becomes an empty string.
QueryPeriod MakeQueryPeriod(const QDate &start, const QDate &end, const QString &startTime, const QString &endTime)
{
    QueryPeriod p;
    p.StartDate = start.toString(QStringLiteral("yyyyMMdd"));
    p.EndDate = end.toString(QStringLiteral("yyyyMMdd"));
    // With the year first and fixed widths, comparing the strings is the same as comparing the
    // dates. An empty string sorts before any date, so a lone valid date ends up as EndDate.
    if (p.EndDate < p.StartDate)
        std::swap(p.StartDate, p.EndDate);
    p.StartTime = startTime;
    p.EndTime = endTime;
    return p;
}

void PreviewGridPrint(YkGrid *grid, const GridPageTexts &texts)
{
    if (!grid || !grid->dataSet() || grid->dataSet()->IsEmpty())
        return;
    // The sheet numbers its pages at the foot itself, so the header keeps the texts only.
    QString right = texts.HeaderRight;
    // Takes out only the page marker, allowing for blanks around it: "第: &[Page] 页" leaves
    // nothing, and any other header text stays.
    right.remove(QRegularExpression(QStringLiteral("第:\\s*&\\[Page\\]\\s*页")));
    GridPrintTexts sheetTexts;
    sheetTexts.Title = texts.Title;
    // Left and right header texts share one subtitle line. With no left text and only the page
    // marker on the right, just the four blanks remain, and trimming makes the subtitle empty.
    sheetTexts.Subtitle = (texts.HeaderLeft + QStringLiteral("    ") + right).trimmed();
    sheetTexts.Footer1 = texts.FooterLeft;
    sheetTexts.Footer2 = texts.FooterRight;
    int headingRow = 0;
    // BuildGridSheet also fills headingRow, which DrawSheetFitted needs together with the sheet.
    const Sheet sheet = BuildGridSheet(*grid, sheetTexts, &headingRow);
    // The sheet is captured by value, so the drawing function stays usable after this function has
    // returned and does not read the grid again.
    ShowPrintPreview(texts.Title, [sheet, headingRow, fit = texts.FitToWidth](QPagedPaintDevice &device) {
        DrawSheetFitted(sheet, headingRow, device, fit);
    });
}

TfrmQueryFrame::TfrmQueryFrame(const QString &formName, const QString &title, QWidget *parent)
    : TfrmQueryModel(parent), PrintTitle(title)
{
    setObjectName(formName);
    setWindowTitle(title);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);

    TlBar = new QWidget(this);
    TlBar->setObjectName(QStringLiteral("TlBar"));
    TlBar->setFont(QFont(QStringLiteral("宋体"), 9));
    m_toolLayout = new QHBoxLayout(TlBar);
    m_toolLayout->setContentsMargins(0, 0, 0, 0);
    TBtnLocate = AddToolButton(this, m_toolLayout, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    BtnRefresh = AddToolButton(this, m_toolLayout, QStringLiteral("BtnRefresh"), QStringLiteral("刷新(&R)"));
    BtnSelect = AddToolButton(this, m_toolLayout, QStringLiteral("BtnSelect"), QStringLiteral("选项(&O)"));
    BtnPrint = AddToolButton(this, m_toolLayout, QStringLiteral("BtnPrint"), QStringLiteral("打印(&P)"));
    TbtnOutput = AddToolButton(this, m_toolLayout, QStringLiteral("TbtnOutput"), QStringLiteral("导出"));
    BtnExit = AddToolButton(this, m_toolLayout, QStringLiteral("BtnExit"), QStringLiteral("退出(&X)"));
    BtnHelp = AddToolButton(this, m_toolLayout, QStringLiteral("BtnHelp"), QStringLiteral("帮助(&H)"));
    m_toolLayout->addStretch(1);
    page->addWidget(TlBar);
    ConnectHandler(TBtnLocate, this, &TfrmQueryFrame::TBtnLocateClick);
    connect(BtnRefresh, &QToolButton::clicked, this, [this] { RunHandler([this] { BtnRefreshClick(); }); });
    ConnectHandler(BtnSelect, this, &TfrmQueryFrame::BtnSelectClick);
    connect(BtnPrint, &QToolButton::clicked, this, [this] { RunHandler([this] { BtnPrintClick(); }); });
    connect(TbtnOutput, &QToolButton::clicked, this, [this] { RunHandler([this] { TbtnOutputClick(); }); });
    ConnectHandler(BtnExit, this, &TfrmQueryFrame::BtnExitClick);

    ConditionRows = new QVBoxLayout;
    Conditions = new QHBoxLayout;
    ConditionRows->addLayout(Conditions);
    page->addLayout(ConditionRows);

    Query = new YkQuery(this);
    // The first rows show at once; the rest is read while the user looks at them.
    Query->FirstPageRows = 200;
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(Query);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSortMarking(true, true);
    // The switch and the query's state are tested at each title click, so a screen may change
    // SortsByTitles after construction. On a closed query the marking changes without a sort being
    // run.
    connect(DBGridEh1, &YkGrid::sortMarkingChanged, this, [this] {
        if (SortsByTitles && Query->Active())
            RunHandler([this] { ApplyGridSort(DBGridEh1); });
    });
    // The row colour is written back before RowParams runs, so a screen's own colours win over it.
    // RowParams sees the finished background and may keep or replace it.
    DBGridEh1->OnGetCellParams = [this](YkGrid &grid, int row, int column, YkCellParams &p) {
        QColor c = p.background;
        GridRowColor(&grid, row, c);
        p.background = c;
        RowParams(row, column, p);
    };
    page->addWidget(DBGridEh1, 1);

    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->setObjectName(QStringLiteral("DbGridEhFilter1"));
    // The filter and the agent work on the grid through plain pointers, so the grid has to be
    // created before them. All three are children of the frame and are deleted with it.
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    DBgridEhAgent1 = new TDBgridEhAgent(this);
    DBgridEhAgent1->setObjectName(QStringLiteral("DBgridEhAgent1"));
    DBgridEhAgent1->Source = DBGridEh1;
    resize(1100, 640);
}

TfrmQueryFrame::~TfrmQueryFrame() = default;

// Creates the button outside the layout and then places it in front of the given button, or in
// front of BtnExit when none is given.
QToolButton *TfrmQueryFrame::InsertToolButton(const QString &name, const QString &caption, QToolButton *before)
{
    QToolButton *b = AddToolButton(this, nullptr, name, caption);
    const int at = m_toolLayout->indexOf(before ? before : BtnExit);
    // If the reference button is not in the tool bar, indexOf gives -1 and the new button goes to
    // count() - 1, the place just before the stretch that ends the bar.
    m_toolLayout->insertWidget(at < 0 ? m_toolLayout->count() - 1 : at, b);
    return b;
}

// Adds the control to the given row or to the first one, with a label when there is a caption or a
// digit. "日期" with digit 1 reads "日期(&1)"; an empty caption with digit 2 still gets "(&2)". With
// neither, no label is made and the result is null, so callers must allow for that.
QLabel *TfrmQueryFrame::AddCondition(const QString &caption, QWidget *control, int digit, QHBoxLayout *row)
{
    QHBoxLayout *into = row ? row : Conditions;
    QLabel *label = nullptr;
    if (!caption.isEmpty() || digit > 0) {
        label = new QLabel(digit > 0 ? caption + QStringLiteral("(&%1)").arg(digit) : caption, this);
        label->setBuddy(control);
        into->addWidget(label);
    }
    into->addWidget(control);
    if (digit > 0)
        SetAccelerator(digit, control);
    return label;
}

// Entries are only appended. If a digit is registered twice, FormKeyDown takes the earlier
// control.
void TfrmQueryFrame::SetAccelerator(int digit, QWidget *control)
{
    m_accelerators.append({digit, control});
}

// Builds the pickers in reading order: start date, start time, end date, end time. Without times,
// StartTime and EndTime stay null, and ReadPeriod then covers the whole day.
void TfrmQueryFrame::AddPeriod(bool withTimes, const QList<int> &digits, QHBoxLayout *row)
{
    StartDate = NewDateEdit(this, QStringLiteral("StartDate"));
    EndDate = NewDateEdit(this, QStringLiteral("EndDate"));
    for (QDateEdit *edit : {StartDate, EndDate}) {
        edit->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        FitDateEditWidth(edit);
    }
    // Missing entries count as 0, meaning no accelerator. The positions stay fixed without times
    // as well: {1, 0, 2} gives Alt+1 to the start date and Alt+2 to the end date, while {1, 2}
    // leaves the end date without one.
    auto digit = [&digits](int i) { return digits.value(i, 0); };
    AddCondition(QStringLiteral("日期"), StartDate, digit(0), row);
    if (withTimes) {
        // Only the time of day counts: the statements take it as "HH:MM:SS".
        StartTime = new QTimeEdit(QTime(0, 0, 0), this);
        StartTime->setObjectName(QStringLiteral("StartTime"));
        StartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        AddCondition(QString(), StartTime, digit(1), row);
    }
    AddCondition(QStringLiteral("至"), EndDate, digit(2), row);
    if (withTimes) {
        EndTime = new QTimeEdit(QTime(23, 59, 59), this);
        EndTime->setObjectName(QStringLiteral("EndTime"));
        EndTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        AddCondition(QString(), EndTime, digit(3), row);
    }
}

QString PeriodConditionLine(const QueryPeriod &period)
{
    return QStringLiteral(" 部门:") + SessionDeptName + QStringLiteral("  日期:") + YMDToDisplay(period.StartDate) +
           QLatin1Char(' ') + period.StartTime + QStringLiteral(" 至 ") + YMDToDisplay(period.EndDate) +
           QLatin1Char(' ') + period.EndTime;
}

QString MakerFooter()
{
    return QStringLiteral("制表人:") + SessionEmployeeName + QString(22, QLatin1Char(' ')) +
           QStringLiteral(" 打印日期:") + ServerDate();
}

// Works for screens without pickers too: missing dates come out as empty strings, and missing
// times as the first and last second of the day.
QueryPeriod TfrmQueryFrame::ReadPeriod() const
{
    const QString fmt = QStringLiteral("HH:mm:ss");
    return MakeQueryPeriod(StartDate ? StartDate->date() : QDate(), EndDate ? EndDate->date() : QDate(),
                           StartTime ? StartTime->time().toString(fmt) : QStringLiteral("00:00:00"),
                           EndTime ? EndTime->time().toString(fmt) : QStringLiteral("23:59:59"));
}

namespace {

void fillList(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst)
{
    box->FillWithAll(sql, params, AllEntry, allFirst);
}

} // namespace

// Creates the three class lists, fills them for the category chosen at the start, and only then
// connects them. The statement can therefore rely on all lists being filled when the first change
// arrives.
void TfrmQueryFrame::AddClassLists(bool allFirst, QHBoxLayout *row, const std::optional<PharmacologyTreeOptions> &tree)
{
    auto list = [this](const char *name) {
        auto *c = new TExpandComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(90);
        return c;
    };
    ECmb_YPLB = list("ECmb_YPLB");
    QWidget *pharmacology = nullptr;
    if (tree) {
        // The options are kept because FillClassLists needs them again at every category change.
        m_tree = *tree;
        TCMB_YPYL = new TPharmacologyTree(this);
        TCMB_YPYL->setObjectName(QStringLiteral("TCMB_YPYL"));
        TCMB_YPYL->setMinimumWidth(140);
        pharmacology = TCMB_YPYL;
    } else {
        pharmacology = ECmb_YPYL = list("ECmb_YPYL");
    }
    ECmb_YPJX = list("ECmb_YPJX");
    AddCondition(QStringLiteral("类别"), ECmb_YPLB, 0, row);
    AddCondition(QStringLiteral("药理"), pharmacology, 0, row);
    AddCondition(QStringLiteral("剂型"), ECmb_YPJX, 0, row);
    // Raised until the first filling is over. FillClassLists puts back the value it found, so the
    // flag stays up through its nested call.
    m_filling = true;
    fillList(ECmb_YPLB, QStringLiteral("SELECT LBMC00,LBBH00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, allFirst);
    // The category must be chosen before its value is used to fill the dependent lists. Index 0 is
    // AllEntry with allFirst, otherwise the first category by LBBH00.
    ECmb_YPLB->SetItemIndex(0);
    FillClassLists(ECmb_YPLB->CurrentValue());
    m_filling = false;
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            RunHandler([this] { ECmb_YPLBChange(); });
    });
    // In tree mode ECmb_YPYL is null and is passed over; the tree itself gets no connection here.
    for (TExpandComboBox *box : {ECmb_YPYL, ECmb_YPJX})
        if (box)
            connect(box, &QComboBox::currentIndexChanged, this, [this] {
                if (!m_filling)
                    RunHandler([this] { BtnRefreshClick(); });
            });
}

// Works for both forms of the pharmacology choice: the tree if there is one, else the flat list.
// The dosage forms are refilled in either case.
void TfrmQueryFrame::FillClassLists(const QString &category)
{
    // Saved rather than simply cleared at the end, because AddClassLists calls this with the flag
    // already up and still needs it afterwards.
    const bool was = m_filling;
    m_filling = true;
    if (TCMB_YPYL)
        TCMB_YPYL->Fill(category, m_tree.allSetting, m_tree.withoutClass);
    else
        fillList(ECmb_YPYL, QStringLiteral("SELECT YLMC00,YLBH00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
                 {category}, true);
    fillList(ECmb_YPJX, QStringLiteral("SELECT JXMC00,JXBH00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"),
             {category}, true);
    // Both flat lists are filled with AllEntry first, whatever order the category list uses, so
    // index 0 removes a choice that belonged to the previous category.
    if (ECmb_YPYL)
        ECmb_YPYL->SetItemIndex(0);
    ECmb_YPJX->SetItemIndex(0);
    m_filling = was;
}

// The refills raise m_filling, so the lists' own change handlers stay quiet and a category change
// leads to one refresh, made after both lists fit the new category.
void TfrmQueryFrame::ECmb_YPLBChange()
{
    FillClassLists(ECmb_YPLB->CurrentValue());
    BtnRefreshClick();
}

void TfrmQueryFrame::FirstShown()
{
    FormShow();
}

// The order matters. The agent is created if it is not ready, then the stored layout is applied,
// then ScreenShow may adjust the columns on top of it. The refresh comes last so that its
// statement reads today's dates and whatever ScreenShow has set.
void TfrmQueryFrame::FormShow()
{
    if (!DBgridEhAgent1->Ready())
        DBgridEhAgent1->AgentCreate();
    if (LoadsLayout)
        LoadGridLayout(QuerySystemName, this);
    ScreenShow();
    const QDate today = WorkstationNow().date();
    if (StartDate && EndDate) {
        StartDate->setDate(today);
        EndDate->setDate(today);
    }
    if (RefreshOnShow)
        BtnRefreshClick();
}

void TfrmQueryFrame::FormActivate()
{
    TfrmQueryModel::FormActivate();
    if (!ActivateHint.isEmpty())
        ShowStatus(ActivateHint);
}

// The base class sees the key first and may change it, since key is passed by reference. After
// that only Alt with a digit from the main range is handled.
void TfrmQueryFrame::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmQueryModel::FormKeyDown(key, shift);
    if (!(shift & Qt::AltModifier) || key < Qt::Key_0 || key > Qt::Key_9)
        return;
    // Key codes of digits are consecutive, so Alt+3 gives key - Key_0 = 3. Setting key to 0 tells
    // the caller that the key has been used.
    for (const auto &[digit, control] : m_accelerators)
        if (digit == key - Qt::Key_0 && control) {
            control->setFocus();
            key = 0;
            return;
        }
}

// The default gives no lines, which BtnRefreshClick takes as nothing to run. An override appends
// its values to params in the order of the placeholders.
QStringList TfrmQueryFrame::BuildStatement(QVariantList &params)
{
    Q_UNUSED(params);
    return {};
}

void TfrmQueryFrame::BtnRefreshClick()
{
    // Moving the focus to the grid takes it out of the condition editors before BuildStatement
    // reads them.
    DBGridEh1->setFocus();
    QVariantList params;
    const QStringList lines = BuildStatement(params);
    if (!lines.isEmpty())
        RunStatement(lines, params);
}

// Besides BtnRefreshClick, a screen can call this directly with its own statement. The bookmark is
// the set of values of BookmarkFields, not a row number, because the new result may hold other
// rows in another order.
void TfrmQueryFrame::RunStatement(const QStringList &lines, const QVariantList &params)
{
    // Must be read before Close, while the old row is still there. Without an open query, a
    // current row or bookmark fields the list stays empty, and no search is made.
    QVariantList kept;
    if (Query->Active() && Query->RecNo() >= 0)
        for (const QString &f : BookmarkFields)
            kept << Query->FieldValue(f);
    Query->Close();
    Query->SQL = lines;
    Query->Params = params;
    Query->Open();
    // The filter is cleared and AfterRefresh has run before the search starts, so AfterRefresh
    // cannot count on the remembered row being current again.
    DbGridEhFilter1->ClearFilter();
    AfterRefresh();
    if (kept.isEmpty())
        return;
    // Through the rows read so far, reading on only while the row is not among them.
    for (int row = 0;; ++row) {
        // With 200 rows loaded and the wanted one at index 350, more is fetched until index 350 is
        // loaded, and the rest stays pending. A row that no longer exists makes the search read
        // the whole result.
        while (row >= Query->LoadedCount() && Query->FetchPending())
            Query->FetchMore();
        if (row >= Query->LoadedCount())
            break;
        // All bookmark fields have to match, and the first such row wins. Without a match the
        // current row is left as it was after opening.
        bool same = true;
        for (int i = 0; i < BookmarkFields.size() && same; ++i)
            same = Query->Value(row, BookmarkFields.at(i)) == kept.at(i);
        if (same) {
            Query->SetRecNo(row);
            return;
        }
    }
}

void TfrmQueryFrame::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

// The layout is stored under the object name, which is the form name passed to the constructor;
// changing that name separates users from their stored layouts.
void TfrmQueryFrame::BtnSelectClick()
{
    if (!DBgridEhAgent1->Ready())
        DBgridEhAgent1->AgentCreate();
    DBgridEhAgent1->AgentShow();
    if (SavesLayout)
        SaveGridLayout(DBGridEh1, QuerySystemName, objectName(), QStringLiteral("0"));
}

// Although const, this reads all remaining rows into the query. A closed query counts as empty.
bool TfrmQueryFrame::ResultEmpty() const
{
    // Printing and export take every row.
    if (Query->Active())
        Query->FetchAll();
    return !Query->Active() || Query->IsEmpty();
}

// Shows a preview instead of printing at once. The page marker given here is removed again by
// PreviewGridPrint, so the subtitle stays empty.
void TfrmQueryFrame::BtnPrintClick()
{
    if (ResultEmpty())
        return;
    PreviewGridPrint(DBGridEh1,
                     {HospitalFullName + PrintTitle, QString(), QStringLiteral("第: &[Page] 页"),
                      QStringLiteral("操作员:") + SessionEmployeeName, QStringLiteral("打印日期：") + ServerDate()});
}

void TfrmQueryFrame::TbtnOutputClick()
{
    if (ResultEmpty())
        return;
    PrintGrid(DBGridEh1, HospitalFullName + PrintTitle, QString(), QString(), QString(), QString(), QString());
}

void TfrmQueryFrame::BtnExitClick()
{
    close();
}

// Leaves the cell as GridRowColor has coloured it. It is called for each cell whose parameters the
// grid asks for, so overrides should be quick.
void TfrmQueryFrame::RowParams(int row, int column, YkCellParams &params)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
    Q_UNUSED(params);
}
