/*
 * Supplies the parts that the stock list screens share: a read-only grid bound to a query, tool
 * bars, find and column tools, and keyboard and wheel handling. MakeStockGrid wires sorting and
 * row colours into the grid once; the other helpers act on a grid, query or form that the screen
 * passes in. The wheel helper works through a filter on the whole application, the rest only on
 * what they are given.
 */
#include "stock/stockgrid.h"

#include "foundation/dateedits.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

YkGrid *MakeStockGrid(QWidget *form, const QString &name, YkQuery *query, const QList<StockColumn> &columns)
{
    auto *grid = new YkGrid(form);
    grid->setObjectName(name);
    grid->setDataSet(query);
    grid->setReadOnly(true);
    grid->setFooterRowCount(1);
    AddGridColumns(grid, columns);
    grid->setSortMarking(true, true);
    // The grid is sender and context object at once, so the connection ends with it and the
    // captured pointer cannot outlive it.
    QObject::connect(grid, &YkGrid::sortMarkingChanged, grid, [grid] { RunHandler([grid] { ApplyGridSort(grid); }); });
    grid->OnGetCellParams = [](YkGrid &g, int row, int, YkCellParams &p) {
        // Starts from the cell's present background, so a row that GridRowColor leaves alone keeps
        // its colour.
        QColor c = p.background;
        GridRowColor(&g, row, c);
        p.background = c;
    };
    return grid;
}

void ShowStockColumn(YkGrid *grid, const QString &field, bool visible)
{
    const int i = FindColumnIndex(grid, field);
    // A field that the grid does not have is skipped.
    if (i >= 0)
        grid->setColumnVisible(i, visible);
}

void OpenPharmacyStock(YkQuery *query, const QVariant &drug, bool onlyListedPharmacies)
{
    // Quantities are divided by the drug's K2J000: 250 with a factor of 100 shows 2.5. NULLIF
    // turns a zero factor into a null quantity instead of a division error. The optional condition
    // also drops rows with no match in BM_BMBM00, because a comparison with null is not true.
    query->SQL = QStringList{
        QStringLiteral(
            "SELECT A.BMMC00 AS YFBMMC, X.KCSX00, X.KCXX00, round(X.YKKCSL / NULLIF(D.K2J000, 0), 3) AS YKKCSL,"
            " round(X.SJKCSL / NULLIF(D.K2J000, 0), 3) AS SJKCSL, X.PDXH00, X.KCDW00"
            " FROM YF_YPKCXX X JOIN BM_YD0000 D ON D.YPNM00 = X.YPNM00"
            " LEFT JOIN BM_BMBM00 A ON A.BMBH00 = X.YFBMBH WHERE X.YPNM00 = ?") +
            (onlyListedPharmacies ? QStringLiteral(" AND A.CZBZ00 <> '2'") : QString()),
        QStringLiteral(" ORDER BY X.YFBMBH")};
    // With no valid drug, -1 fills the placeholder so that the query can still be opened.
    query->Params = {drug.isValid() ? drug : QVariant(-1)};
    query->Open();
}

void ShowAsDate(YkQuery *query, const QString &field)
{
    query->SetFieldGetText(field, [](const QVariant &v) { return YMDFieldText(v.toString()); });
}

// Call this after the screen has added its own buttons: help comes last, and the stretch keeps
// them all to the left.
void FinishStockToolBar(QWidget *form, QHBoxLayout *bar, QVBoxLayout *page)
{
    AddToolButton(form, bar, QStringLiteral("BtnHelp"), QStringLiteral("帮助(&H)"))->setEnabled(false);
    bar->addStretch(1);
    page->addLayout(bar);
}

std::tuple<QToolButton *, QToolButton *, QToolButton *, QToolButton *, QToolButton *, QToolButton *>
AddStockListToolBar(QWidget *form, QVBoxLayout *page)
{
    auto *bar = new QHBoxLayout;
    auto add = [form, bar](const char *name, const QString &caption) {
        return AddToolButton(form, bar, QLatin1String(name), caption);
    };
    auto *locate = add("TBtnLocate", QStringLiteral("查找(&L)"));
    auto *refresh = add("TBtnRefresh", QStringLiteral("刷新(&R)"));
    auto *select = add("BtnSelect", QStringLiteral("选项(&O)"));
    auto *print = add("BtnPrint", QStringLiteral("打印(&P)"));
    auto *output = add("BtnOutput", QStringLiteral("输出(&T)"));
    auto *exit = add("BtnExit", QStringLiteral("退出(&X)"));
    FinishStockToolBar(form, bar, page);
    // All six have the same type, so the compiler will not notice a swap; keep this order in step
    // with the callers' unpacking.
    return {locate, refresh, select, print, output, exit};
}

void AttachGridTools(QWidget *form, YkGrid *grid, TDbGridEhFilter *&filter, TDBgridEhAgent *&agent)
{
    filter = new TDbGridEhFilter(form);
    filter->DbGridEh = grid;
    agent = new TDBgridEhAgent(form);
    agent->Source = grid;
    agent->AgentCreate();
}

void SelectRowWith(YkQuery *query, const QString &field, const QVariant &value)
{
    // An invalid value ends the loop at once. Among duplicates the first row wins, and without a
    // match the current row stays.
    for (int row = 0; value.isValid() && row < query->RecordCount(); ++row)
        if (query->Value(row, field) == value) {
            query->SetRecNo(row);
            break;
        }
}

QDateEdit *NewStockDateEdit(QWidget *form, const char *name)
{
    auto *d = new QDateEdit(form);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    FitDateEdit(d);
    return d;
}

void FocusOnAltKey(int &key, Qt::KeyboardModifiers shift, const QMap<int, QWidget *> &targets)
{
    if (!(shift & Qt::AltModifier))
        return;
    // A digit without a target gives a null pointer, and key then keeps its value for the caller's
    // further handling.
    if (QWidget *target = targets.value(key)) {
        target->setFocus();
        key = 0;
    }
}

namespace {

// Qt sends wheel events to the widget under the mouse, so a filter on the grid alone would miss
// those outside it. This one sits on the application. As a child of the grid it is destroyed with
// it, and Qt then drops the filter.
class StockGridWheelSteps : public QObject
{
public:
    explicit StockGridWheelSteps(YkGrid *grid) : QObject(grid), m_grid(grid) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Every event of the application passes through here, so anything but a wheel turn with
        // the grid focused goes on untouched.
        if (event->type() != QEvent::Wheel || !m_grid->hasFocus())
            return false;
        // Only the sign of the delta counts: 120 and 240 both move the cursor up one row.
        const bool down = static_cast<QWheelEvent *>(event)->angleDelta().y() <= 0;
        QKeyEvent key(QEvent::KeyPress, down ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        // sendEvent delivers before it returns, so the key event may live on the stack. Returning
        // true afterwards keeps the widget under the mouse from scrolling as well.
        QApplication::sendEvent(m_grid, &key);
        return true;
    }

private:
    YkGrid *m_grid;
};

} // namespace

void WheelStepsRows(YkGrid *grid)
{
    new StockGridWheelSteps(grid);
}
