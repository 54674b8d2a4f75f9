/*
 * Lists the store's drugs with their stock limits and lets the user change six of the columns in
 * the grid. The screen is either browsing (mode 0), when filters and refresh work, or editing
 * (mode 2), when typing and saving do. Edited values stay in QueryYD until a save checks the rows,
 * writes them in one transaction and reads the list again. KeepYPNM00 carries the drug under the
 * cursor across that reread, and m_filling and m_noting keep changes made by the code from being
 * taken for the user's.
 */
#include "stock/yk_ypkcsxx.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridcolumns.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/linewalk.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "stock/drugfilter.h"
#include "stock/stocklimits.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString AllItem = QStringLiteral("<全部>");

void fillChoiceCombo(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst)
{
    box->FillWithAll(sql, params, AllItem, allFirst);
}

// The limits, the stocktake number and the purchase settings are typed; the rest is shown.
const GridColumnDef LimitColumns[] = {
    {"YPBM00", "药品编码"},
    {"YPMC00", "药品名称", 80, {}, GridColumnDef::Text, "合  计"},
    {"YPGG00", "规格", 80, {}, GridColumnDef::Count},
    {"KCDW00", "单位"},
    {"SCCJZW", "生产厂家"},
    {"GJJ000", "购进价"},
    {"LSJ000", "零售价"},
    {"KCSX00", "库存上限"},
    {"KCXX00", "库存下限"},
    {"KCSL00", "库存数量"},
    {"PDXH00", "盘点序号"},
    {"ZTBZ00", "暂停标志"},
    {"CGBZ00", "是否采购"},
    {"MRCGSL", "采购数"},
    {"PYSM00", "拼音首码"},
    {"WBSM00", "五笔首码"},
    {"BZ0000", "修改记录"},
    {"YPMLBZ", "药品目录备注"},
    {"ZBQMC0", "中标期"},
};

} // namespace

// Builds the screen and fills the filter lists but reads no stock; the first read comes from
// FirstShown through FormShow. The grid's columns must be added before the FindColumnIndex calls
// that set them up.
TfrmYK_YPKCSXX::TfrmYK_YPKCSXX(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_YPKCSXX"));
    setWindowTitle(QStringLiteral("药品库存限额"));
    auto *page = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = AddToolButton(this, bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    page->addLayout(bar);
    auto *filters = new QHBoxLayout;
    auto combo = [this, filters](const char *name, const QString &caption) {
        auto *c = new TExpandComboBox(this);
        c->setObjectName(QLatin1String(name));
        auto *label = new QLabel(caption, this);
        label->setBuddy(c);
        filters->addWidget(label);
        filters->addWidget(c);
        return c;
    };
    ECmb_YPLB = combo("ECmb_YPLB", QStringLiteral("类别(&1)"));
    ECmb_YPYL = combo("ECmb_YPYL", QStringLiteral("药理(&2)"));
    ECmb_YPJX = combo("ECmb_YPJX", QStringLiteral("剂型(&3)"));
    ECmb_TJ = combo("ECmb_TJ", QStringLiteral("条件"));
    ECmb_TJ->addItems(
        {QStringLiteral("全部"), QStringLiteral("大于上限"), QStringLiteral("上下限之间"), QStringLiteral("小于下限")});
    // The values pair with the captions by position, so 小于下限 yields "3", which goes to
    // LimitCondition. A new condition needs the same place in both lists.
    ECmb_TJ->SetValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    filters->addStretch(1);
    page->addLayout(filters);

    QueryYD = new YkQuery(this);
    QueryYD->setObjectName(QStringLiteral("QueryYD"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryYD);
    DBGridEh1->AllowInsert = false;
    DBGridEh1->AllowDelete = false;
    DBGridEh1->AllowAppend = false;
    DBGridEh1->setFooterRowCount(1);
    AddGridColumns(DBGridEh1, LimitColumns);
    // The columns are all locked first and six are then opened by name, so a column added to
    // LimitColumns later is read-only unless it is named here too.
    for (int i = 0; i < DBGridEh1->columnCount(); ++i)
        DBGridEh1->column(i).ReadOnly = true;
    for (const char *typed : {"KCSX00", "KCXX00", "PDXH00", "ZTBZ00", "CGBZ00", "MRCGSL"})
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QLatin1String(typed))).ReadOnly = false;
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("ZTBZ00"))).Checkboxes = true;
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("ZTBZ00"))).KeyList = {QStringLiteral("1"),
                                                                                       QStringLiteral("0")};
    // A ticked purchase box stores "0" (purchased).
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("CGBZ00"))).Checkboxes = true;
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("CGBZ00"))).KeyList = {QStringLiteral("0"),
                                                                                       QStringLiteral("1")};
    DBGridEh1->columnsChanged();
    // Answers true for e, E and minus in the two limits and the purchase quantity, the characters
    // that could make an exponent such as 1e5 or a negative such as -5.
    DBGridEh1->OnKeyPress = [this](QKeyEvent *e) {
        const QString field = DBGridEh1->column(DBGridEh1->SelectedIndex()).FieldName;
        const QString text = e->text();
        return (field == QLatin1String("KCSX00") || field == QLatin1String("KCXX00") ||
                field == QLatin1String("MRCGSL")) &&
               (text == QLatin1String("e") || text == QLatin1String("E") || text == QLatin1String("-"));
    };
    // Enter walks the limits that may be typed, row by row; no row is ever added, and on
    // the last row the cursor stays on it.
    LineWalk walk;
    walk.lineEnd = LineWalk::LineEnd::NextRow;
    walk.needsLine = true;
    walk.active = [this] { return EditMode == 2; };
    InstallLineWalk(DBGridEh1, walk);
    page->addWidget(DBGridEh1, 1);
    // A changed limit goes to SetLimitText for its change note. m_noting is set while that method
    // writes BZ0000, so its own write starts no further note.
    connect(QueryYD, &YkQuery::fieldChanged, this, [this](int row, int field) {
        const QString name = QueryYD->Field(field).name;
        if (!m_noting && (name == QLatin1String("KCSX00") || name == QLatin1String("KCXX00")))
            RunHandler([&] { SetLimitText(row, name, QueryYD->Value(row, field)); });
    });
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;

    ConnectHandler(TBtnEdit, this, &TfrmYK_YPKCSXX::TBtnEditClick);
    ConnectHandler(TBtnSave, this, &TfrmYK_YPKCSXX::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TfrmYK_YPKCSXX::TBtnCancelClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_YPKCSXX::TBtnRefreshClick);
    ConnectHandler(TBtnLocate, this, &TfrmYK_YPKCSXX::TBtnLocateClick);
    connect(TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(ECmb_YPLB, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            RunHandler([this] { ECmb_YPLBChange(); });
    });
    for (TExpandComboBox *box : {ECmb_YPYL, ECmb_YPJX, ECmb_TJ})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                RunHandler([this] { TBtnRefreshClick(); });
        });
    RunHandler([this] {
        // Filling a list or setting its index can emit currentIndexChanged, which without this
        // flag would run the class handler and a refresh during construction. It is cleared before
        // LoadClassFilters, which sets and clears it itself.
        m_filling = true;
        fillChoiceCombo(ECmb_YPLB, QStringLiteral("SELECT LBMC00, LBBH00 FROM BM_YPLB00"), {}, false);
        ECmb_YPLB->SetItemIndex(DefaultClassIndex(SessionDeptName, ECmb_YPLB->count()));
        ECmb_TJ->SetItemIndex(0);
        m_filling = false;
        LoadClassFilters();
    });
    resize(1100, 650);
}

// Reloads the pharmacology and dosage form lists for the chosen class and puts both on their first
// entry. The flag holds back the refresh each change would start, so a caller that needs new rows
// refreshes once afterwards. With no class chosen an empty code is bound.
void TfrmYK_YPKCSXX::LoadClassFilters()
{
    m_filling = true;
    const QString cls = ECmb_YPLB->ItemIndex() >= 0 ? ECmb_YPLB->CurrentValue() : QString();
    fillChoiceCombo(ECmb_YPYL, QStringLiteral("SELECT YLMC00, YLBH00 FROM BM_YPYL00 WHERE LBBH00=?"), {cls}, true);
    fillChoiceCombo(ECmb_YPJX, QStringLiteral("SELECT JXMC00, JXBH00 FROM BM_YPJX00 WHERE LBBH00=?"), {cls}, true);
    ECmb_YPYL->SetItemIndex(0);
    ECmb_YPJX->SetItemIndex(0);
    m_filling = false;
}

void TfrmYK_YPKCSXX::FirstShown()
{
    FormShow();
}

void TfrmYK_YPKCSXX::FormShow()
{
    auto show = [this](const char *f, bool visible) {
        DBGridEh1->setColumnVisible(FindColumnIndex(DBGridEh1, QLatin1String(f)), visible);
    };
    show("PDXH00", ParamYK_SFQYLSYP != QLatin1String("N"));
    show("GJJ000", !IsSite(Site::S15));
    show("LSJ000", !IsSite(Site::S15));
    show("BZ0000", ParamYK_CGKCXEXGJL != QLatin1String("N"));
    SetEditMode(0);
    TBtnRefreshClick();
}

// Filters, refresh and the exit button are disabled while editing, because a refresh would replace
// rows not yet saved. The grid's read-only switch comes on top of the columns' own, so mode 2
// opens only the six released columns.
void TfrmYK_YPKCSXX::SetEditMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    TBtnEdit->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    for (QWidget *w : std::initializer_list<QWidget *>{TBtnRefresh, TBtnExit, ECmb_YPLB, ECmb_YPYL, ECmb_YPJX, ECmb_TJ})
        w->setEnabled(browse);
    DBGridEh1->setReadOnly(browse);
    ShowStatus(browse ? QStringLiteral("浏览") : QStringLiteral("修改"));
}

void TfrmYK_YPKCSXX::TBtnRefreshClick()
{
    // Chooses the drug to return to: a number already stored by TBtnSaveClick is kept, otherwise
    // the current row's is taken, and with no open list there is none.
    if (!QueryYD->Active())
        KeepYPNM00.clear();
    else if (KeepYPNM00.isEmpty())
        KeepYPNM00 = QueryYD->FieldValue(QStringLiteral("YPNM00")).toString();
    // The codes are matched as prefixes: 01 becomes 01% and finds 0101 too, and an empty code
    // becomes %, which any non-null code matches.
    QVariantList params{ECmb_YPLB->CurrentValue() + QLatin1Char('%'), ECmb_YPYL->CurrentValue() + QLatin1Char('%'),
                        ECmb_YPJX->CurrentValue() + QLatin1Char('%')};
    // LimitCondition is given no parameter list, so its text must bring no placeholder;
    // StoreDeptId, added last, would otherwise be bound to the wrong one.
    QString sql = QStringLiteral("SELECT * FROM VW_YK_YPZMCX WHERE LBBH00 LIKE ? AND YLBH00 LIKE ? AND JXBH00 LIKE ?") +
                  LimitCondition(ECmb_TJ->CurrentValue()) + QStringLiteral(" AND YKBMBH=? AND TZRQ00 IS NULL");
    params << StoreDeptId;
    QueryYD->SQL = QStringList{sql, QStringLiteral(" ORDER BY PDXH00, YLBH00, YPMC00, YPBM00")};
    QueryYD->Params = params;
    QueryYD->Open();
    DbGridEhFilter1->ClearFilter();
    // The drug may be missing from the new list, for example when the condition is 小于下限 and its
    // lower limit was just reduced; the cursor then stays where Open left it.
    if (!KeepYPNM00.isEmpty())
        for (int row = 0; row < QueryYD->RecordCount(); ++row)
            if (QueryYD->Value(row, QStringLiteral("YPNM00")).toString() == KeepYPNM00) {
                QueryYD->SetRecNo(row);
                break;
            }
    KeepYPNM00.clear();
}

void TfrmYK_YPKCSXX::TBtnEditClick()
{
    SetEditMode(2);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedIndex(FindColumnIndex(DBGridEh1, QStringLiteral("KCSX00")));
}

// Builds the note from the employee's name, three spaces for the upper limit or two for the lower,
// and the database time, and puts it in BZ0000 of the same row. It replaces the note held there,
// so after changes to both limits only the later one is named. When no employee row is found the
// note stays as it was.
void TfrmYK_YPKCSXX::SetLimitText(int row, const QString &field, const QVariant &value)
{
    // The note names who changed a limit and when; the value stays even when the note cannot be read.
    const bool upper = field == QLatin1String("KCSX00");
    try {
        QSqlQuery q = His().exec(
            QStringLiteral("SELECT ZWXM00, to_char(LOCALTIMESTAMP, ?) XGSJ00 FROM BM_YGBM00 WHERE YGBH00=?"),
            {upper ? QStringLiteral("YYYYMMDD HH24:MI:SS") : QStringLiteral("YYYYMMDD HH:MI:SS"), SessionEmployeeId});
        if (q.next()) {
            m_noting = true;
            QueryYD->SetValue(row, QStringLiteral("BZ0000"),
                              q.value(0).toString() + QString(upper ? 3 : 2, QLatin1Char(' ')) + q.value(1).toString());
            m_noting = false;
        }
    } catch (const DbError &) {
        m_noting = false;
    }
    // The value is already in the row when the fieldChanged handler calls this method, so there is
    // nothing left to store.
    Q_UNUSED(value);
}

// Takes in the open cell, checks the rows, writes them, rereads the list and returns to browsing,
// in that order. Each early return leaves mode 2 on, so the user can correct the rows and save
// again.
void TfrmYK_YPKCSXX::TBtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    DBGridEh1->setSelectedIndex(FindColumnIndex(DBGridEh1, QStringLiteral("YPMC00")));
    KeepYPNM00 = QueryYD->FieldValue(QStringLiteral("YPNM00")).toString();
    LimitField field = LimitField::None;
    QString message;
    // A negative result means that no row was refused; otherwise it is the row to go to, and field
    // picks the column.
    const int bad = CheckLimitRows(*QueryYD, field, message);
    if (bad >= 0) {
        QueryYD->SetRecNo(bad);
        ShowWarning(message);
        DBGridEh1->setSelectedIndex(FindColumnIndex(DBGridEh1, field == LimitField::Upper ? QStringLiteral("KCSX00")
                                                                                          : QStringLiteral("KCXX00")));
        return;
    }
    try {
        DbTransaction t;
        WriteLimitRows(*QueryYD);
        t.commit();
        // The changes are settled in QueryYD only after the database commit; done earlier, a
        // failed commit would leave typed rows that no longer count as changed.
        QueryYD->CommitUpdates();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("保存数据时出错.*"), e);
        return;
    }
    TBtnRefreshClick();
    SetEditMode(0);
}

// Rereading the list replaces the typed rows with the stored ones, and that is the whole undo.
void TfrmYK_YPKCSXX::TBtnCancelClick()
{
    TBtnRefreshClick();
    SetEditMode(0);
}

void TfrmYK_YPKCSXX::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TfrmYK_YPKCSXX::ECmb_YPLBChange()
{
    // The new class's lists come first, since the refresh reads their chosen codes and would
    // otherwise combine the new class with codes of the old one.
    LoadClassFilters();
    TBtnRefreshClick();
}

// The base class sees the key first. Alt+1 to Alt+3 focus the filters only while browsing, when
// they are enabled. Insert and Ctrl+Delete are dropped in both modes, because this list neither
// gains nor loses rows; setting key to 0 marks a key as used up.
void TfrmYK_YPKCSXX::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmOperateModel::FormKeyDown(key, shift);
    if ((shift & Qt::AltModifier) && EditMode == 0 && key >= Qt::Key_1 && key <= Qt::Key_3) {
        (key == Qt::Key_1 ? ECmb_YPLB : key == Qt::Key_2 ? ECmb_YPYL : ECmb_YPJX)->setFocus();
        key = 0;
    } else if (key == Qt::Key_Tab && DBGridEh1->hasFocus()) {
        GridMoveCell(this, DBGridEh1, key, shift);
    } else if (key == Qt::Key_Insert || (key == Qt::Key_Delete && (shift & Qt::ControlModifier))) {
        key = 0;
    }
}
