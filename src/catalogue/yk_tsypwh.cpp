/*
 * Edits the control levels of a store's drugs in one grid, with QueryDrug holding the rows and the
 * changes typed into them. TBtnRefreshClick loads the rows for the current filter; TBtnEditClick
 * unlocks the grid through SetMode, and keyAccepted and GridEnter then steer the typing. Saving
 * checks the rows, hands the edits to writeLevels and, if that succeeds, reloads and returns to
 * browsing; cancelling reloads without writing. Both close QueryDrug before the reload, which
 * makes TBtnRefreshClick return to the drug noted in m_rememberedDrug when editing began.
 */
#include "catalogue/yk_tsypwh.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/classfilterbar.h"
#include "catalogue/drugattributes.h"
#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grades a save needs, in the order they are checked, with their messages.
const QList<std::pair<const char *, const char *>> Grades = {{"CFJB00", "处方等级不能为空!"},
                                                             {"GZDJ00", "贵重等级不能为空!"},
                                                             {"MZDJ00", "麻醉等级不能为空!"},
                                                             {"SJDJ00", "神经等级不能为空!"},
                                                             {"DPDJ00", "毒品等级不能为空!"}};

} // namespace

TfrmYK_TSYPWH::TfrmYK_TSYPWH(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYK_TSYPWH"));
    setWindowTitle(QStringLiteral("特殊药品维护"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改(&E)"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = AddToolButton(this, bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnOption = AddToolButton(this, bar, QStringLiteral("TBtnOption"), QStringLiteral("选项(&O)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnPrint = AddToolButton(this, bar, QStringLiteral("TBtnPrint"), QStringLiteral("打印(&P)"));
    TBtnExport = AddToolButton(this, bar, QStringLiteral("TBtnExport"), QStringLiteral("导出Excel(&T)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    TBtnHelp = AddToolButton(this, bar, QStringLiteral("TBtnHelp"), QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filters = new QHBoxLayout;
    FilterBar = new TClassFilterBar(this, TClassFilterBar::AllPlace::Last,
                                    ParamYK_YLJXSFMRQB == QStringLiteral("Y") ? TClassFilterBar::AllPlace::First
                                                                              : TClassFilterBar::AllPlace::Last,
                                    true);
    filters->addWidget(FilterBar);
    CkbTSYP = new QCheckBox(QStringLiteral("特殊药品"), this);
    CkbTSYP->setObjectName(QStringLiteral("CkbTSYP"));
    filters->addWidget(CkbTSYP);
    filters->addStretch(1);
    layout->addLayout(filters);

    QueryDrug = new YkQuery(this);
    QueryDrug->setObjectName(QStringLiteral("QueryDrug"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryDrug);
    const QList<std::pair<const char *, const char *>> columns = {
        {"YPBM00", "编码"},     {"YPMC00", "名称"},     {"YPGG00", "规格"},       {"PYSM00", "拼音首码"},
        {"WBSM00", "五笔首码"}, {"KCDW00", "单位"},     {"LSJ000", "零售价"},     {"KCSL00", "库存数量"},
        {"KCJE00", "库存金额"}, {"CFJB00", "处方等级"}, {"GZDJ00", "贵重等级"},   {"MZDJ00", "麻醉等级"},
        {"SJDJ00", "精神等级"}, {"DPDJ00", "毒品等级"}, {"KSSJB0", "抗生素级别"}, {"DDD000", "DDD值"},
        {"DDD001", "DDD值2"},   {"ZDJKDJ", "重点监控"}};
    for (const auto &[field, title] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 80);
    // The numbers are positions in the list above, counted from zero: code, name, specification,
    // unit and retail price. A column inserted before one of them shifts the lock to a neighbour,
    // so they must change with the list.
    for (int c : {0, 1, 2, 5, 6})
        DBGridEh1->column(c).ReadOnly = true;
    DBGridEh1->column(6).DisplayFormat = QStringLiteral("0.0000");
    SetTotalAndCountFooters(DBGridEh1, 1, 2);
    DBGridEh1->columnsChanged();
    DBGridEh1->AllowInsert = DBGridEh1->AllowDelete = DBGridEh1->AllowAppend = false;
    DBGridEh1->OnGetCellParams = [](YkGrid &g, int row, int, YkCellParams &p) { GridRowColor(&g, row, p.background); };
    ConnectGridKeys(
        this, DBGridEh1, [this] { return EditMode != 0; }, [this] { GridEnter(); });
    DBGridEh1->OnKeyPress = [this](QKeyEvent *e) { return !keyAccepted(e->text()); };
    layout->addWidget(DBGridEh1, 1);

    ConnectNoteNavigator(navigator, QueryDrug);
    ConnectHandler(TBtnEdit, this, &TfrmYK_TSYPWH::TBtnEditClick);
    ConnectHandler(TBtnSave, this, &TfrmYK_TSYPWH::TBtnSaveClick);
    ConnectHandler(TBtnCancel, this, &TfrmYK_TSYPWH::TBtnCancelClick);
    ConnectHandler(TBtnOption, this, &TfrmYK_TSYPWH::TBtnOptionClick);
    ConnectHandler(TBtnLocate, this, &TfrmYK_TSYPWH::TBtnLocateClick);
    ConnectHandler(TBtnRefresh, this, &TfrmYK_TSYPWH::TBtnRefreshClick);
    ConnectHandler(TBtnPrint, this, &TfrmYK_TSYPWH::TBtnPrintClick);
    ConnectHandler(TBtnExport, this, &TfrmYK_TSYPWH::TBtnExportClick);
    ConnectHandler(TBtnExit, this, &TfrmYK_TSYPWH::TBtnExitClick);
    connect(FilterBar, &TClassFilterBar::Changed, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });
    connect(CkbTSYP, &QCheckBox::toggled, this, [this] { RunHandler([this] { TBtnRefreshClick(); }); });

    FilterBar->FillCategories();
}

void TfrmYK_TSYPWH::FirstShown()
{
    LoadGridLayout(AppCaption, this);
    SetMode(0);
    // Only the heading changes; the field stays CFJB00, so key filter, checks and saving work the
    // same under either title.
    if (ParamZS_CFJBKSSJB == QStringLiteral("Y")) {
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("CFJB00"))).Title = QStringLiteral("抗生素级别(C)");
        DBGridEh1->columnsChanged();
    }
    fillMonitoringChoices();
    TBtnRefreshClick();
}

void TfrmYK_TSYPWH::fillMonitoringChoices()
{
    QSqlQuery q = His().exec(QStringLiteral("select distinct MC0000,BH0000 from BM_TYZD00 where "
                                            "ZDMC00='重点监控分类维护' and YXBZ00='1' order by BH0000"));
    // PickList holds the texts and KeyList the codes, matched by position. That is why code -1
    // skips both: with codes -1, 1 and 2, entry 0 of each list belongs to code 1. Clearing both
    // first keeps a repeated call from doubling the choices.
    YkGridColumn &column = DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("ZDJKDJ")));
    column.PickList.clear();
    column.KeyList.clear();
    while (q.next()) {
        const QString code = q.value(1).toString();
        if (code.trimmed() == QStringLiteral("-1"))
            continue;
        column.KeyList << code;
        column.PickList << q.value(0).toString();
    }
    DBGridEh1->columnsChanged();
}

// Decides by the selected column which characters may be typed. ZDJKDJ takes digits and Enter; the
// grade columns also take a dot, backspace and Escape; other columns take anything. For example x
// is refused in MZDJ00 and passes in DDD000. A key without text counts as the null character,
// which the restricted columns refuse.
bool TfrmYK_TSYPWH::keyAccepted(const QString &text) const
{
    const QString field = DBGridEh1->column(DBGridEh1->SelectedIndex()).FieldName;
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    if (field == QStringLiteral("ZDJKDJ"))
        return c.isDigit() || c == QLatin1Char('\r');
    for (const auto &[grade, message] : Grades) {
        Q_UNUSED(message);
        if (field == QLatin1String(grade))
            return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('\b') || c == QLatin1Char('\r') ||
                   c == QChar(0x1b);
    }
    return true;
}

void TfrmYK_TSYPWH::TBtnRefreshClick()
{
    ClearGridFilter(DBGridEh1);
    // Read before Close, while the query still has a current row. With drug 815 current, the
    // reload looks for 815 again. When the query is closed or has no current row, the drug
    // remembered at Edit is used, or 0 if nothing has been edited yet.
    const int remembered =
        QueryDrug->RecNo() < 0 ? m_rememberedDrug : QueryDrug->FieldValue(QStringLiteral("YPNM00")).toInt();
    QueryDrug->Close();
    QueryDrug->SQL = {QStringLiteral("select YPNM00,YKBMBH,YPBM00,YPMC00,YPGG00,KCDW00,LSJ000,"),
                      QStringLiteral("KCSL00 KCSL00,KCJE00,"),
                      QStringLiteral("CFJB00,GZDJ00,MZDJ00,DPDJ00,SJDJ00,KSSJB0,DDD000,PYSM00,WBSM00,DDD001,ZDJKDJ "
                                     "from VW_YK_YPKCXX"),
                      FilterBar->ClassFilter(QString()), QStringLiteral(" and YKBMBH=?")};
    // One grade other than '0' is enough: a drug with MZDJ00 '1' and all others '0' stays, one
    // with '0' throughout and KSSJB0 0 goes. Null never satisfies <> in SQL, so an unset grade
    // does not count as special. KSSJB0 is compared as a number, the grades as text.
    if (CkbTSYP->isChecked())
        QueryDrug->SQL << QStringLiteral(" and (CFJB00<>'0' OR GZDJ00<>'0' OR MZDJ00<>'0' OR SJDJ00<>'0' OR "
                                         "DPDJ00<>'0' OR KSSJB0<>0 )");
    QueryDrug->SQL << QStringLiteral(" order by YPBM00 ");
    QueryDrug->Params = FilterBar->ClassFilterParams() << StoreDeptId;
    QueryDrug->Open();
    GoToDrug(QueryDrug, remembered);
}

// Mode 0 is browsing and any other value is editing; TBtnEditClick passes 2. The filter lists are
// locked while editing because a change there runs TBtnRefreshClick, which closes QueryDrug and
// with it the edits not yet written.
void TfrmYK_TSYPWH::SetMode(int mode)
{
    EditMode = mode;
    const bool browse = mode == 0;
    SetModeControls(this, browse, {TBtnEdit, TBtnRefresh, TBtnExit}, {TBtnSave, TBtnCancel});
    FilterBar->SetListsEnabled(browse);
    DBGridEh1->setReadOnly(browse);
    if (browse) {
        DBGridEh1->setSelectedIndex(0);
        ShowStatus(QStringLiteral("浏览"));
    } else {
        ShowStatus(QStringLiteral("修改"));
    }
}

void TfrmYK_TSYPWH::TBtnEditClick()
{
    SetMode(2);
    DBGridEh1->setFocus();
    DBGridEh1->setSelectedIndex(FindColumnIndex(DBGridEh1, QStringLiteral("CFJB00")));
    // Kept for the reload after save or cancel, when QueryDrug has been closed and can no longer
    // tell its row.
    m_rememberedDrug = QueryDrug->FieldValue(QStringLiteral("YPNM00")).toInt();
}

// Looks among the visible columns that are not read-only for one to the right of the cursor. When
// there is none, it goes to the next row and back to the first such column; on the last row the
// row stays and only the column goes back. In the constructor's column order, Enter on column 9
// leads to 10, and Enter on 17, the last, to the next row.
void TfrmYK_TSYPWH::GridEnter()
{
    QList<int> editable;
    for (int c : DBGridEh1->visibleColumns())
        if (!DBGridEh1->column(c).ReadOnly)
            editable << c;
    if (editable.isEmpty())
        return;
    const int current = DBGridEh1->SelectedIndex();
    for (int c : editable)
        if (c > current) {
            DBGridEh1->setSelectedIndex(c);
            return;
        }
    const int row = QueryDrug->RecNo();
    if (row + 1 < QueryDrug->RecordCount())
        QueryDrug->SetRecNo(row + 1);
    DBGridEh1->setSelectedIndex(editable.first());
}

// Writes the pending edits in one transaction and returns whether that succeeded. On a conflict or
// database error both the commit and CommitUpdates are skipped, so the edits remain in QueryDrug
// and TBtnSaveClick leaves the form in edit mode for another try.
bool TfrmYK_TSYPWH::writeLevels()
{
    try {
        DbTransaction transaction;
        SaveDrugAttributeEdits(*QueryDrug, DrugAttributeSet::Levels, false, His());
        transaction.commit();
    } catch (const StateConflictError &e) {
        ShowWarning(e.message());
        return false;
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("保存数据时出错.*"), e);
        return false;
    }
    QueryDrug->CommitUpdates();
    return true;
}

void TfrmYK_TSYPWH::TBtnSaveClick()
{
    // The value still in a cell editor is saved with the rest.
    if (!CommitCellEditors(this))
        return;
    DBGridEh1->setSelectedIndex(1);
    // Each loaded row is checked, changed or not, and the first blank stops the save before
    // anything is written. If the third drug lacks MZDJ00, that grade's message is shown and the
    // cursor lands on its cell. A '0' counts as filled; spaces alone do not.
    for (int row = 0; row < QueryDrug->RecordCount(); ++row)
        for (const auto &[field, message] : Grades) {
            const QString name = QString::fromLatin1(field);
            if (QueryDrug->Value(row, name).toString().trimmed().isEmpty()) {
                ShowWarning(QString::fromUtf8(message));
                QueryDrug->SetRecNo(row);
                DBGridEh1->setSelectedIndex(FindColumnIndex(DBGridEh1, name));
                return;
            }
        }
    if (!writeLevels())
        return;
    QueryDrug->Close();
    TBtnRefreshClick();
    SetMode(0);
}

// Nothing is written before writeLevels, so dropping the rows in memory is all that cancelling
// takes.
void TfrmYK_TSYPWH::TBtnCancelClick()
{
    // Closed first, so the reload returns to the row remembered at Edit.
    QueryDrug->Close();
    TBtnRefreshClick();
    SetMode(0);
}

void TfrmYK_TSYPWH::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
}

void TfrmYK_TSYPWH::TBtnOptionClick()
{
    ShowColumnChooser(DBGridEh1);
    SaveGridLayout(DBGridEh1, AppCaption, objectName(), QStringLiteral("0"));
}

void TfrmYK_TSYPWH::TBtnPrintClick()
{
    if (QueryDrug->IsEmpty())
        return;
    PrintClassGrid(DBGridEh1, HospitalFullName + QStringLiteral("特殊药品信息"), FilterBar->PharmacologyCaption(),
                   FilterBar->DosageFormCaption());
}

void TfrmYK_TSYPWH::TBtnExportClick()
{
    if (QueryDrug->IsEmpty())
        return;
    // Goes through PrintGrid like a printout. The heading names department, category, pharmacology
    // and dosage form, so the sheet shows which filter its rows came from; the runs of 15 and 39
    // spaces only push the texts apart.
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("特殊药品信息"),
              QStringLiteral("部门:") + SessionDeptName + QStringLiteral("   类别:") + FilterBar->CategoryCaption() +
                  QStringLiteral("   药理:") + FilterBar->PharmacologyCaption() + QStringLiteral("   剂型:") +
                  FilterBar->DosageFormCaption() + QString(15, QLatin1Char(' ')),
              QStringLiteral("制表人:") + SessionEmployeeName + QString(39, QLatin1Char(' ')) +
                  QStringLiteral("          打印日期:") + ServerDate() + QStringLiteral("  ") + ServerTime(),
              QString(), QString(), QString());
}

void TfrmYK_TSYPWH::TBtnExitClick()
{
    close();
}
