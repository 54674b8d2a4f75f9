/*
 * Edits a store's descriptive drug attributes in one grid, with the buttons, modes and saving
 * inherited from TDrugAttributeScreen. The constructor builds the columns and hidden look-up
 * editors, then loads the list; FirstShown later adapts titles, visibility and pick lists. A
 * character typed in a manufacturer, supplier or origin cell opens a look-up, and leaving it
 * copies the chosen name and code into the current row of QueryDrug. Changes to the generic name
 * pass through fieldChanged to derive its initials, with m_inChange keeping those derived writes
 * from being handled as user input.
 */
#include "catalogue/yk_qtsxwh.h"

#include "catalogue/classfilterbar.h"
#include "catalogue/importdaterow.h"
#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/frmdisplayinputbde.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The column the keyboard walk starts from ("政府最高定价").
constexpr int QtsxFirstWalkColumn = 6;

// The fields the update writes, in the order of its placeholders (the drug last).
bool priceTyped()
{
    // Only the exact value "N" locks the price; an empty parameter or a lower-case "n" leaves it
    // editable. The column's ReadOnly flag and writesPrice both ask here, so what can be typed and
    // what is saved stay in step.
    return ParamYK_QTSXSFWHDJ != QStringLiteral("N");
}

} // namespace

TfrmYK_QTSXWH::TfrmYK_QTSXWH(QWidget *parent)
    : TDrugAttributeScreen(parent, QStringLiteral("frmYK_QTSXWH"), QStringLiteral("其他属性维护"),
                           QStringLiteral("TBtnExport"), QStringLiteral("导出(&D)"), QtsxFirstWalkColumn)
{
    // The base class has already created this button from the name and caption passed above; this
    // is a second pointer to it, not a second button.
    TBtnExport = m_extraButton;
    TBtnHelp = new QToolButton(this);
    TBtnHelp->setObjectName(QStringLiteral("TBtnHelp"));
    TBtnHelp->setText(QStringLiteral("帮助(&H)"));
    TBtnHelp->setVisible(false);
    ImportDates = new TImportDateRow(this, QStringLiteral("导入日期"), false);
    ImportDates->setVisible(false);
    m_layout->addWidget(ImportDates);

    // The order matters: QtsxFirstWalkColumn is a zero-based index into this list, so 6 lands on
    // ZFZGDJ after YPBM00 to WBSM00 take 0 to 5. Inserting a column before it means changing that
    // constant, and also the fixed column numbers used for the footer.
    buildGrid({{"YPBM00", "药品编码"},     {"YPMC00", "商品名"},       {"YPTYM0", "通用名"},
               {"YPGG00", "规格"},         {"PYSM00", "拼音首码"},     {"WBSM00", "五笔首码"},
               {"ZFZGDJ", "政府最高定价"}, {"KCDW00", "库存单位"},     {"SCCJZW", "生产厂家"},
               {"GHDWMC", "供货单位"},     {"CDMC00", "产地"},         {"SFYBML", "是否医保目录"},
               {"EYPTYM", "通用名(英文)"}, {"EYPMC0", "药品名(英文)"}, {"EKCDW0", "库存单位(英文)"},
               {"EYPGG0", "规格(英文)"},   {"ZBQMC0", "中标期"},       {"ZBXH00", "中标序号"},
               {"BZ0000", "备注"},         {"PZWH00", "批准文号"},     {"TJLXBH", "统计类型"},
               {"LBMC00", "类别"},         {"YLMC00", "药理"},         {"JXMC00", "剂型"},
               {"CPID00", "产品ID"},       {"GHSID0", "供货商ID"},     {"YPMLBZ", "药品目录备注"},
               {"ypyfmc", "药品用法"}});
    // Columns are found by field name here, so these settings survive a reordering of the list
    // above.
    for (const char *field : {"YPBM00", "YPMC00", "YPGG00", "KCDW00", "PYSM00", "WBSM00"})
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QString::fromLatin1(field))).ReadOnly = true;
    for (const char *field : {"LBMC00", "YLMC00", "JXMC00", "CPID00", "GHSID0"})
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QString::fromLatin1(field))).Visible = false;
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("SFYBML"))).Checkboxes = true;
    YkGridFooter total;
    total.kind = YkGridFooter::Text;
    total.text = QStringLiteral("合  计");
    DBGridEh1->column(1).Footers = {total};
    if (IsSite(Site::S4))
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("ZBXH00"))).Visible = false;
    // The column properties were set directly on the column objects; this call tells the grid to
    // take them over.
    DBGridEh1->columnsChanged();
    buildLookups();

    // Returning true tells the grid that the key has been used. Outside an edit mode startLookup
    // is not even called, so browsing cannot blank a name.
    DBGridEh1->OnKeyPress = [this](QKeyEvent *e) { return EditMode != 0 && startLookup(e->text()); };
    // Without the m_inChange test, the initials written by genericNameChanged would come back here
    // as PYSMTY and be marked as typed by the user. Field names are compared in upper case, so the
    // case in which the database returns them does not matter.
    connect(QueryDrug, &YkQuery::fieldChanged, this, [this](int row, int field) {
        if (m_inChange)
            return;
        const QString name = QueryDrug->Field(field).name.toUpper();
        if (name == QLatin1String("YPTYM0"))
            RunHandler([this, row] { genericNameChanged(row); });
        else if (name == QLatin1String("PYSMTY"))
            RunHandler([this, row] { genericInitialsTyped(row); });
    });
    ConnectHandler(TBtnExport, this, &TfrmYK_QTSXWH::TBtnExportClick);

    // The choice of look-ups is made before FillCategories, which fills the bar accordingly.
    if (IsSite(Site::S13))
        FilterBar->UseClassLookups();
    FilterBar->FillCategories();
    if (IsSite(Site::S13)) {
        ImportDates->setVisible(true);
        ImportDates->SetToday();
    }
    RunHandler([this] { TBtnRefreshClick(); });
}

// Creates the three look-up editors and describes the columns each one lists. The column order is
// a contract with LookupExit, which reads the chosen row by position.
void TfrmYK_QTSXWH::buildLookups()
{
    auto make = [this](TInputEditBDE *&edit, const char *name) {
        edit = new TInputEditBDE(this);
        edit->setObjectName(QLatin1String(name));
        edit->setDataBaseName(QStringLiteral("HIS_DB"));
        edit->setVisible(false);
        // Enter only moves the focus back to the grid; the chosen values are copied by the Exit
        // handler, so leaving by mouse or by keyboard takes the same path.
        connect(edit, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                DBGridEh1->setFocus();
        });
        connect(edit, &TInputEditBDE::Exit, this, [this, edit] { RunHandler([this, edit] { LookupExit(edit); }); });
    };
    make(IEdtSCCJ, "IEdtSCCJ");
    make(IEdtGHDW, "IEdtGHDW");
    make(IEdtCD, "IEdtCD");
    QStringList f;
    // Name at position 0 and code at 1, as LookupExit expects for the manufacturer.
    AddLookupColumn(f, "SCCJZW", QStringLiteral("厂家"), 200, true);
    AddLookupColumn(f, "SCCJBH", QStringLiteral("编号"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    IEdtSCCJ->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_SCCJXZ"), f, QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW")));
    f.clear();
    AddLookupColumn(f, "GHDWMC", QStringLiteral("名称"), 200, true);
    // The internal code is not shown but must stay at position 1, because LookupExit stores that
    // value and not the visible number after it.
    AddLookupColumn(f, "GHDWNM", QStringLiteral("内码"), 40, false);
    AddLookupColumn(f, "GHDWBH", QStringLiteral("编号"), 70, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 80, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 80, true);
    IEdtGHDW->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_GHDWXZ"), f, QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
    f.clear();
    AddLookupColumn(f, "CDMC00", QStringLiteral("产地名称"), 120, true);
    AddLookupColumn(f, "CDBH00", QStringLiteral("产地编号"), 60, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音首码"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔首码"), 60, true);
    // The hidden id is the fifth column, hence position 4 in LookupExit. It is what gets stored
    // for the origin, not the visible CDBH00.
    AddLookupColumn(f, "CDID00", QStringLiteral("CDID00"), 40, false);
    IEdtCD->setQueryOption(
        LookupOption(QStringLiteral("VW_YK_YPCDZD"), f, QStringLiteral("CDBH00"), QStringLiteral("CDMC00")));
}

void TfrmYK_QTSXWH::FirstShown()
{
    // With this parameter on, the two name columns exchange roles for the user: only the titles
    // change, the fields behind them stay the same.
    if (ParamYK_SFYTYMLT == QStringLiteral("Y")) {
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("YPMC00"))).Title = QStringLiteral("药品名称");
        DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("YPTYM0"))).Title = QStringLiteral("商品名");
    }
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("ZFZGDJ"))).ReadOnly = !priceTyped();
    // Shows again the five columns the constructor hid, at this site only.
    if (IsSite(Site::S13))
        for (const char *field : {"LBMC00", "YLMC00", "JXMC00", "CPID00", "GHSID0"})
            DBGridEh1->column(FindColumnIndex(DBGridEh1, QString::fromLatin1(field))).Visible = true;
    // KeyList and PickList are parallel: entry i of one belongs to entry i of the other. The
    // tender period is stored by its name, so both lists receive the same text. The lists are
    // appended to, so a second run would double the entries.
    YkGridColumn &period = DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("ZBQMC0")));
    QSqlQuery periods = His().exec(QStringLiteral("Select ZBQMC0 ZBQNM0,ZBQMC0 from BM_ZBQZD0"));
    while (periods.next()) {
        period.KeyList << periods.value(0).toString();
        period.PickList << periods.value(1).toString();
    }
    // Here the two differ: the drug stores the type's number while the cell offers its name.
    YkGridColumn &kind = DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("TJLXBH")));
    QSqlQuery kinds = His().exec(QStringLiteral("Select TJLXBH,TJLXMC from BM_YPTJLX"));
    while (kinds.next()) {
        kind.KeyList << kinds.value(0).toString();
        kind.PickList << kinds.value(1).toString();
    }
    DBGridEh1->columnsChanged();
}

void TfrmYK_QTSXWH::TBtnRefreshClick()
{
    // While a filter is on, the first press only lifts it and keeps the loaded rows; the next
    // press queries the database again.
    if (m_filtered) {
        ClearGridFilter(DBGridEh1);
        m_filtered = false;
        return;
    }
    // These pieces are shared by the list and the count below, so both see the same drugs. The
    // class filter has to open the WHERE, since the later pieces start with "and" and would
    // otherwise extend the last join's ON. The left joins keep drugs that have no manufacturer or
    // supplier.
    const QStringList conditions{QStringLiteral("  from bm_yd0000 a LEFT JOIN BM_YPSCCJ b ON a.SCCJBH=b.SCCJBH"
                                                " LEFT JOIN BM_YPGHDW c ON a.GHDWNM=c.GHDWNM"),
                                 FilterBar->ClassFilter(QStringLiteral("a.")),
                                 ImportDates->isVisible() ? ImportDates->Condition(QStringLiteral("A.")) : QString(),
                                 QStringLiteral(" and a.YKBMBH=?"), QStringLiteral(" and a.TZRQ00 IS NULL")};
    // Parameters are positional and must follow the placeholders in the conditions: class filter
    // first, then the import dates, then the store. The date values are added under the same test
    // as the date condition, or the store would be bound to the wrong placeholder.
    QVariantList params = FilterBar->ClassFilterParams();
    if (ImportDates->isVisible())
        params << ImportDates->ConditionParams();
    params << StoreDeptId;
    QueryDrug->Close();
    // Besides the grid's columns this fetches SCCJBH, GHDWNM, CDID00 and TYSMSR, which have no
    // column but are set together with the visible names. Removing one would break the SetValue
    // calls that fill it.
    QueryDrug->SQL =
        QStringList{
            QStringLiteral("select a.YPNM00,a.YPBM00,a.YPMC00,a.YPGG00,a.KCDW00,a.PYSM00,a.WBSM00,"),
            QStringLiteral("a.YPTYM0,a.ZFZGDJ,a.SCCJBH,a.SFYBML,a.EYPTYM,a.EYPMC0,a.EKCDW0,a.BZ0000,a.YPMLBZ,"),
            QStringLiteral("a.EYPGG0,a.CPID00,a.GHSID0,b.SCCJZW,a.GHDWNM,c.GHDWMC,a.ZBXH00,a.PZWH00,a.ZBQMC0,a.TJLXBH,"
                           "a.PYSMTY,a.TYSMSR,"),
            QStringLiteral("(SELECT B.LBMC00 FROM BM_YPLB00 B WHERE a.LBBH00=B.LBBH00) LBMC00,"),
            QStringLiteral("(SELECT B.YLMC00 FROM BM_YPYL00 B WHERE a.LBBH00=B.LBBH00 AND a.YLBH00=B.YLBH00) YLMC00,"),
            QStringLiteral("(SELECT B.JXMC00 FROM BM_YPJX00 B WHERE a.LBBH00=B.LBBH00 AND a.JXBH00=B.JXBH00) JXMC00, "),
            QStringLiteral("(select D.CDMC00 from VW_YK_YPCDZD D where a.CDID00::text=D.CDID00 ) CDMC00,a.CDID00,"),
            QStringLiteral(" (select ypyfmc from bm_ypyf00 where yfid00=a.yfid00) ypyfmc ")} +
        conditions;
    QueryDrug->SQL << QStringLiteral(" order by a.YPBM00 ");
    QueryDrug->Params = params;
    QueryDrug->Open();
    // The pieces are joined without a separator, so each must bring its own leading space.
    QSqlQuery count = His().exec(QStringLiteral("select count(1) count0") + conditions.join(QString()), params);
    DBGridEh1->setFooterValue(0, 3, count.next() ? count.value(0).toString() : QStringLiteral("0"));
    // Comes after Open, because the remembered drug can only be found in the newly loaded rows.
    returnToRememberedDrug();
}

void TfrmYK_QTSXWH::modeChanged(bool browse)
{
    DBGridEh1->column(FindColumnIndex(DBGridEh1, QStringLiteral("BZ0000"))).ReadOnly = !browse;
    DBGridEh1->columnsChanged();
}

// Opens the look-up belonging to the current column and returns true if it took the key. Control
// characters such as Backspace fail the letter, digit or space test and stay with the grid, as
// does any key in a column without a look-up.
bool TfrmYK_QTSXWH::startLookup(const QString &text)
{
    if (text.isEmpty() || QueryDrug->RecNo() < 0)
        return false;
    const QChar c = text.at(0);
    if (!(c.isLetterOrNumber() || c == QLatin1Char(' ')))
        return false;
    const QString field = DBGridEh1->column(DBGridEh1->SelectedIndex()).FieldName;
    TInputEditBDE *edit = field == QStringLiteral("SCCJZW")   ? IEdtSCCJ
                          : field == QStringLiteral("GHDWMC") ? IEdtGHDW
                          : field == QStringLiteral("CDMC00") ? IEdtCD
                                                              : nullptr;
    if (!edit)
        return false;
    // Forgets an earlier choice; if the user leaves without picking, LookupExit then finds an
    // empty list and copies nothing.
    edit->SelectedValues.clear();
    QueryDrug->SetValue(QueryDrug->RecNo(), field, QStringLiteral(" "));
    // This is the shared routine with a capital S, not a recursive call; it receives the typed
    // text so that the first character is not lost.
    StartLookup(edit, DBGridEh1, text);
    return true;
}

void TfrmYK_QTSXWH::LookupExit(TInputEditBDE *edit)
{
    // The editor also loses focus to its own list. Finishing then would hide it before the user
    // could choose.
    if (edit->popup() && edit->popup()->isVisible())
        return;
    const QStringList &v = edit->SelectedValues;
    const int row = QueryDrug->RecNo();
    if (row >= 0 && !v.isEmpty()) {
        // The size tests guard the positions read below. Name and code are written as a pair so
        // that the cell shown and the code stored describe the same entry.
        if (edit == IEdtSCCJ && v.size() > 1) {
            QueryDrug->SetValue(row, QStringLiteral("SCCJZW"), v.at(0));
            QueryDrug->SetValue(row, QStringLiteral("SCCJBH"), v.at(1));
        } else if (edit == IEdtGHDW && v.size() > 1) {
            QueryDrug->SetValue(row, QStringLiteral("GHDWMC"), v.at(0));
            QueryDrug->SetValue(row, QStringLiteral("GHDWNM"), v.at(1).toInt());
        } else if (edit == IEdtCD && v.size() > 4) {
            QueryDrug->SetValue(row, QStringLiteral("CDMC00"), v.at(0));
            QueryDrug->SetValue(row, QStringLiteral("CDID00"), v.at(4).toInt());
        }
    }
    edit->hide();
    edit->clear();
    // Cleared last, because v refers to this very list.
    edit->SelectedValues.clear();
}

// Derives the initials from the new generic name, keeps at most 30 characters, and marks them as
// not typed; a 35-character result loses its last five.
void TfrmYK_QTSXWH::genericNameChanged(int row)
{
    m_inChange = true;
    QString py, wb;
    GetPyWbCode(QueryDrug->Value(row, QStringLiteral("YPTYM0")).toString(), py, wb);
    QueryDrug->SetValue(row, QStringLiteral("PYSMTY"), py.left(30));
    QueryDrug->SetValue(row, QStringLiteral("TYSMSR"), false);
    m_inChange = false;
}

// Generic-name initials the user typed into their cell are recorded as typed; emptied,
// the database draws them.
void TfrmYK_QTSXWH::genericInitialsTyped(int row)
{
    m_inChange = true;
    // Blank counts as emptied: "AMXL" sets the flag to true, two spaces set it to false.
    QueryDrug->SetValue(row, QStringLiteral("TYSMSR"),
                        !QueryDrug->Value(row, QStringLiteral("PYSMTY")).toString().trimmed().isEmpty());
    m_inChange = false;
}

DrugAttributeSet TfrmYK_QTSXWH::attributeSet() const
{
    return DrugAttributeSet::Other;
}

// A price the screen lets the user type is kept, as the maximum-price screen keeps it.
bool TfrmYK_QTSXWH::writesPrice() const
{
    return priceTyped();
}

void TfrmYK_QTSXWH::TBtnCancelClick()
{
    SetMode(0);
}

// The heading takes the class and dosage form captions from the filter bar at the moment of the
// click.
void TfrmYK_QTSXWH::TBtnExportClick()
{
    PrintGrid(DBGridEh1, HospitalFullName + QStringLiteral("药品信息"),
              QStringLiteral("药理类别:") + FilterBar->PharmacologyCaption() + QStringLiteral("  剂型:") +
                  FilterBar->DosageFormCaption(),
              QString(), QString(), QString(), QString());
}
