/*
 * Entry form for drug purchase plans: a plan is typed line by line or generated by the pick-up,
 * then edited, saved, printed or deleted through the hooks of the document-entry base class. One
 * query holds the plan head, another the lines that the grid shows; edits stay in the line query
 * until SaveDocument writes them in a transaction. EditMode, PlanPickedUp, CurrentPlanNo and
 * PickedPlanNo link the handlers: they decide which columns are open, which plan an edit or delete
 * may touch, and which generated plan a save replaces. PrepareSave must run before
 * ValidateDocument, which reads the row it records.
 */
#include "purchase/yk_cgjh.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"
#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"
#include "printing/planprint.h"
#include "printing/templateroute.h"
#include "purchase/iecombobox.h"
#include "purchase/planfilterdialog.h"
#include "purchase/planlookups.h"
#include "purchase/purchaseplan.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString PlanSavedText = QStringLiteral("保存成功!");
const QString PlanSaveFailedText = QStringLiteral("保存数据时出错!*");
// A prefix: SaveDocument appends the comma-separated plan numbers to it.
const QString SavedPlans = QStringLiteral("保存成功!生成如下计划单：");
const QString BadQuantity = QStringLiteral("计划采购数量无效!");

// The flag alone does not lock a plan. With the parameter at anything but "Y", a picked-up plan is
// edited like one typed by hand.
bool picked(int planPickedUp)
{
    return planPickedUp == 1 && ParamYK_YPCGJHTQSFBYXXG == QLatin1String("Y");
}

} // namespace

// The order matters: buildLines fills QueryCGJHMX and DBGridEh1 and connects to both, so they are
// created before it is called.
TfrmYK_CGJH::TfrmYK_CGJH(QWidget *parent) : TfrmDocumentEntry(parent)
{
    setObjectName(QStringLiteral("frmYK_CGJH"));
    setWindowTitle(QStringLiteral("采购计划管理"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The button runs FormShow again, so a click empties the lines and puts the form back into
    // browsing. It stays hidden until FormShow reveals it for site S15.
    TBtnLocate = AddEntryButton(QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TfrmYK_CGJH::FormShow);
    TBtnLocate->setVisible(false);
    TBtnPickup =
        AddEntryButton(QStringLiteral("TBtnPickup"), QStringLiteral("提取(&T)"), &TfrmYK_CGJH::TBtnPickupClick);
    layout->addLayout(
        ToolBarRow({TBtnAdd, TBtnDelete, TBtnEdit, TBtnSave, TBtnCancel, TBtnLocate, TBtnPickup, TBtnPrint, TBtnExit}));
    buildHead(layout);
    QueryYPCGJH = new YkQuery(this);
    QueryCGJHMX = new YkQuery(this);
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    layout->addWidget(DBGridEh1, 1);
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *panel = new QHBoxLayout(Panel5);
    panel->setContentsMargins(4, 0, 4, 0);
    LblYFXX = new QLabel(Panel5);
    LblYFXX->setObjectName(QStringLiteral("LblYFXX"));
    panel->addWidget(LblYFXX, 1);
    // Height 0 keeps the pharmacy panel out of sight until FormShow gives it 40 pixels.
    Panel5->setFixedHeight(0);
    layout->addWidget(Panel5);
    buildLines();
    buildLookups();
}

void TfrmYK_CGJH::buildHead(QVBoxLayout *layout)
{
    layout->addWidget(NewPlanTitle(this));

    auto *head = new QHBoxLayout;
    UMEdtSLDH = new QLineEdit(this);
    UMEdtSLDH->setObjectName(QStringLiteral("UMEdtSLDH"));
    UMEdtSLDH->setMaxLength(12);
    UMEdtSLDH->setValidator(nullptr);
    IEdtGHDW = new TInputEditBDE(this);
    IEdtGHDW->setObjectName(QStringLiteral("IEdtGHDW"));
    IEdtGHDW->setMinimumWidth(240);
    CBoxSFZDFD = new QCheckBox(QStringLiteral("是否自动根据供货单位分单"), this);
    CBoxSFZDFD->setObjectName(QStringLiteral("CBoxSFZDFD"));
    LblMonth = new QLabel(QStringLiteral("参考月份"), this);
    MaskEMONTH = new QLineEdit(this);
    MaskEMONTH->setObjectName(QStringLiteral("MaskEMONTH"));
    MaskEMONTH->setInputMask(QStringLiteral("9999/99;_"));
    // A hidden flag: while it reads "N", Enter in the number box may mark the plan as picked up,
    // see UMEdtSLDHKeyDown.
    Edit1 = new QLineEdit(QStringLiteral("N"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setVisible(false);
    head->addWidget(new QLabel(QStringLiteral("计划单号"), this));
    head->addWidget(UMEdtSLDH);
    head->addWidget(new QLabel(QStringLiteral("供货单位"), this));
    head->addWidget(IEdtGHDW);
    head->addWidget(new QLabel(QStringLiteral("供货单位分单"), this));
    head->addWidget(CBoxSFZDFD);
    head->addWidget(LblMonth);
    head->addWidget(MaskEMONTH);
    auto *period = new QLabel(QStringLiteral("出库日期"), this);
    period->setObjectName(QStringLiteral("LblPeriod"));
    StartDate = new QDateEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (QDateEdit *d : {StartDate, EndDate}) {
        d->setCalendarPopup(true);
        FitDateEdit(d);
    }
    head->addWidget(period);
    head->addWidget(StartDate);
    head->addWidget(EndDate);
    head->addStretch(1);
    layout->addLayout(head);

    ConfigurePlanSupplierLookup(IEdtGHDW);

    connect(UMEdtSLDH, &QLineEdit::returnPressed, this,
            [this] { RunHandler([this] { UMEdtSLDHKeyDown(Qt::Key_Return, Qt::NoModifier); }); });
    connect(IEdtGHDW, &TInputEditBDE::KeyDown, this,
            [this](int k, Qt::KeyboardModifiers s) { RunHandler([this, k, s] { IEdtGHDWKeyDown(k, s); }); });
    // Last step of the Enter chain supplier, month, first line. Qt emits returnPressed on a masked
    // field once the mask is filled, so a year without its month keeps the focus here. The Active
    // check matters because deleting a plan closes the line query.
    connect(MaskEMONTH, &QLineEdit::returnPressed, this, [this] {
        if (EditMode != Browsing && QueryCGJHMX->Active()) {
            QueryCGJHMX->SetRecNo(QueryCGJHMX->AppendRow());
            DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("YPMC00")));
            DBGridEh1->setFocus();
        }
    });
}

void TfrmYK_CGJH::buildLines()
{
    DBGridEh1->setMultiSelect(true);
    BuildPlanLinesGrid(QueryCGJHMX, DBGridEh1,
                       {{"YPBM00", "药品编码", 70, true, false},    {"YPMC00", "药品名称", 160, true, true},
                        {"YPGG00", "规格", 90, true, true},         {"YPTYM0", "别名", 100, true, false},
                        {"CGDW00", "单位", 40, true, true},         {"JHCGSL", "计划数量", 70, false, true},
                        {"ZBQMC0", "中标期", 80, true, false},      {"GJDJ00", "购进价", 70, false, true},
                        {"C_GJJE", "金额", 80, true, true},         {"SCCJZW", "生产厂家", 150, true, true},
                        {"GHDWMC", "供货单位", 150, true, true},    {"CGCKSL", "参考数量", 70, false, true},
                        {"KCSL00", "库存数量", 70, true, true},     {"ZHCKRQ", "最后出库日期", 90, true, false},
                        {"KCSX00", "库存上限", 70, true, true},     {"KCXX00", "库存下限", 70, true, true},
                        {"ZBXH00", "中标序号", 70, true, true},     {"BZ0000", "备注", 60, false, false},
                        {"PYSM00", "拼音首码", 70, true, true},     {"YFZSL0", "药房库存", 70, true, false},
                        {"SFZBYP", "招标药", 50, true, true},       {"YFSYL0", "药房使用量", 70, true, false},
                        {"YPMLBZ", "药品目录备注", 100, true, true}});
    YkGrid *g = DBGridEh1;
    // Marked drugs are painted blue, other rows take the usual row colour. The empty check keeps a
    // new line without a drug from being compared with the marks.
    g->OnGetCellParams = [this](YkGrid &grid, int row, int, YkCellParams &p) {
        const QString drug = QueryCGJHMX->Value(row, QStringLiteral("YPNM00")).toString();
        if (!drug.isEmpty() && MarkedPlanDrugs().contains(drug))
            p.background = QColor(0, 0, 0xFF);
        else
            GridRowColor(&grid, row, p.background);
    };
    // The outcome travels through handled because gridKey runs inside RunHandler; true means that
    // the key has been dealt with, as when a lookup was opened with it.
    g->OnKeyPress = [this](QKeyEvent *e) {
        bool handled = false;
        RunHandler([&] { gridKey(e, handled); });
        return handled;
    };
    LineWalk walk = PlanLinesWalk();
    walk.before = [this](int key, Qt::KeyboardModifiers shift) {
        // The column locks are worked out afresh at the key press, since PlanPickedUp can change
        // long after the grid was built.
        restrictPickedColumns();
        // Ctrl+Del on a picked-up plan leaves its lines alone.
        if (key == Qt::Key_Delete && (shift & Qt::ControlModifier) && picked(PlanPickedUp)) {
            DBGridEh1->setReadOnly(true);
            return true;
        }
        return false;
    };
    // After the supplier the line limit holds; the quantity-only sites append unchecked.
    walk.newLine = [this] {
        if (DBGridEh1->column(DBGridEh1->SelectedIndex()).FieldName == QLatin1String("GHDWMC"))
            return appendLineWithinLimit();
        QueryCGJHMX->SetRecNo(QueryCGJHMX->AppendRow());
        return true;
    };
    WalkLines(g, walk);
    // Records which columns are read-only by design, by position, before a pick-up can lock more.
    // Taken later, this list would turn a temporary lock into a permanent one;
    // restrictPickedColumns goes back to it when the lock ends. Adding or moving columns after
    // this point would shift the positions.
    for (int i = 0; i < g->columnCount(); ++i)
        m_baseReadOnly << g->column(i).ReadOnly;
    connect(g, &YkGrid::cellDblClick, this,
            [this](int row, int column) { RunHandler([this, row, column] { DBGridEh1DblClick(row, column); }); });
    // The panel follows the lines only while the user works in the grid.
    connect(QueryCGJHMX, &YkQuery::currentChanged, this, [this] {
        if (DBGridEh1->hasFocus())
            RunHandler([this] { ShowPharmacyInfo(); });
    });

    // The box is a child of the viewport so that the cell rectangle from visualRect can serve as
    // its geometry without conversion.
    IECBoxBZ = new TIEComboBox(g->viewport());
    IECBoxBZ->setObjectName(QStringLiteral("IECBoxBZ"));
    IECBoxBZ->addItems({QStringLiteral("加急"), QStringLiteral("一般")});
    IECBoxBZ->setVisible(false);
    // Enter moves the focus and nothing more; the text is stored by IECBoxBZExit when Exit fires.
    connect(IECBoxBZ->lineEdit(), &QLineEdit::returnPressed, this, [this] { DBGridEh1->setFocus(); });
    connect(IECBoxBZ, &TIEComboBox::Exit, this, [this] { RunHandler([this] { IECBoxBZExit(); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Six items are made once, without text, and reused: PopupMenu1Popup fills and shows as many
    // as it has rows for.
    for (int i = 1; i <= 6; ++i) {
        QAction *item = PopupMenu1->addAction(QString());
        item->setObjectName(QStringLiteral("N%1").arg(i));
        item->setVisible(false);
        MasterPlanItems << item;
    }
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // The items are filled for the current line first; when none became visible the menu is not
    // opened, which avoids an empty popup.
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        RunHandler([this] { PopupMenu1Popup(); });
        if (std::any_of(MasterPlanItems.cbegin(), MasterPlanItems.cend(), [](QAction *a) { return a->isVisible(); }))
            PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at));
    });
}

// Sets up the three inline editors for drug, maker and supplier. Enter hands the focus back to the
// grid, and the Exit handlers then carry the choice into the current line.
void TfrmYK_CGJH::buildLookups()
{
    CreatePlanLineLookups(this, IEdtYPMC, IEdtCJ, IEdtGHDWX);

    auto backToGrid = [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            DBGridEh1->setFocus();
    };
    // After a drug the cursor goes on to the quantity, the next value to type; the other two
    // editors return to the cell they were opened from.
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this, backToGrid](int key, Qt::KeyboardModifiers) {
        backToGrid(key);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("JHCGSL")));
    });
    connect(IEdtCJ, &TInputEditBDE::KeyDown, this, [backToGrid](int key, Qt::KeyboardModifiers) { backToGrid(key); });
    connect(IEdtGHDWX, &TInputEditBDE::KeyDown, this,
            [backToGrid](int key, Qt::KeyboardModifiers) { backToGrid(key); });
    connect(IEdtYPMC, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { FillLineFromDrug(); }); });
    connect(IEdtCJ, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtCJExit(); }); });
    connect(IEdtGHDWX, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { IEdtGHDWXExit(); }); });
}

void TfrmYK_CGJH::FirstShown()
{
    FormShow();
}

// Applies parameters and site to the columns and head fields, then starts in browsing with no plan
// loaded. It also runs on a click of TBtnLocate, so it has to work on a form that already shows a
// plan.
void TfrmYK_CGJH::FormShow()
{
    YkGrid *g = DBGridEh1;
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("YFZSL0")), ParamYK_CGJHSRHSHSFXSYFKC == QLatin1String("Y"));
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("YFSYL0")), ParamYK_SFXSGYFSYL == QLatin1String("Y"));
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("ZHCKRQ")), IsSite(Site::S19));
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("YPTYM0")), ParamYK_SFYTYMLT == QLatin1String("Y"));
    if (IsSite(Site::S15)) {
        g->setColumnVisible(GridColumnIndex(g, QStringLiteral("ZBQMC0")), true);
        g->setColumnVisible(GridColumnIndex(g, QStringLiteral("KCSX00")), false);
        TBtnLocate->setVisible(true);
    }
    if (IsSite(Site::S13)) {
        g->setColumnVisible(GridColumnIndex(g, QStringLiteral("BZ0000")), true);
        g->setColumnVisible(GridColumnIndex(g, QStringLiteral("YPBM00")), true);
    }
    const bool month = ParamYK_CGJHSFXSCKSL != QLatin1String("N");
    LblMonth->setVisible(month);
    MaskEMONTH->setVisible(month);
    g->setColumnVisible(GridColumnIndex(g, QStringLiteral("CGCKSL")), month);
    if (month) {
        // The year of the previous month; the user completes the month.
        QSqlQuery y = His().exec(QStringLiteral("SELECT to_char(LOCALTIMESTAMP - interval '1 month', 'YYYY')"));
        // In January 2025 the query gives 2024, which the mask shows as 2024/ with the month open.
        // referenceMonth treats that as no month until two more digits are typed.
        MaskEMONTH->setText(y.next() ? y.value(0).toString() : QString());
    }
    const bool usage = ParamYK_SFXSGYFSYL == QLatin1String("Y");
    Panel5->setFixedHeight(ParamYK_SFXSGYFKC == QLatin1String("Y") ? 40 : 0);
    for (QWidget *w : {static_cast<QWidget *>(findChild<QLabel *>(QStringLiteral("LblPeriod"))),
                       static_cast<QWidget *>(StartDate), static_cast<QWidget *>(EndDate)})
        w->setVisible(usage);
    // The usage period starts as today and the seven days before: on 15 March it runs from the 8th
    // to the 15th, both included. The dates must be set before LoadPlanLines below, which reads
    // them through usagePeriod.
    EndDate->setDate(WorkstationNow().date());
    StartDate->setDate(EndDate->date().addDays(-7));
    QVariantList params{StoreDeptId};
    // Limits the drug lookup to the drugs of the user's own store.
    IEdtYPMC->QueryOption().FilterStr = QStringLiteral("YKBMBH = ?");
    IEdtYPMC->QueryOption().FilterParams = params;
    LoadPlanLines(QString());
    SetEditMode(Browsing);
}

// Adjusts buttons, number box and grid to the mode. The grid is read-only while browsing and open
// while adding or editing.
void TfrmYK_CGJH::EditModeChanged(int mode)
{
    const bool browse = mode == Browsing;
    TBtnLocate->setEnabled(browse);
    TBtnPickup->setEnabled(browse);
    // Delete stays enabled while editing because there it removes the current line instead of the
    // plan, see CanDeleteDocument.
    TBtnDelete->setEnabled(true);
    // The number can be typed while browsing but not during an edit: SaveDocument takes the plan
    // to update from this box, so a change here would redirect the update.
    UMEdtSLDH->setReadOnly(!browse);
    DBGridEh1->setReadOnly(browse);
    ShowStatus(browse ? QStringLiteral("浏览") : mode == Adding ? QStringLiteral("增加") : QStringLiteral("修改"));
    // Selecting the old number lets the next one typed replace it.
    if (browse) {
        UMEdtSLDH->selectAll();
        UMEdtSLDH->setFocus();
    }
}

// Finds a plan of the own store whose SFQR00 is 'N'; for any other number the query stays empty,
// which callers test. The LEFT JOIN keeps a plan that has no supplier.
void TfrmYK_CGJH::LoadPlanHead(const QString &number)
{
    UMEdtSLDH->setText(number);
    QueryYPCGJH->SQL = QStringList{
        QStringLiteral("SELECT D.CGJHDH, D.YKBMBH, D.CZYBH0, D.QRRBH0, D.SFQR00, D.JHBZRQ, D.QRRQ00, D.GHDWNM,"
                       " W.GHDWMC FROM YK_YPCGJH D LEFT JOIN BM_YPGHDW W ON D.GHDWNM = W.GHDWNM"
                       " WHERE D.SFQR00 = 'N' AND D.YKBMBH = ? AND D.CGJHDH = ?")};
    QueryYPCGJH->Params = {StoreDeptId, number};
    QueryYPCGJH->Open();
}

// Loads a plan's lines with stock, usage and last issue date. Called with an empty number it
// serves to clear the grid while leaving the query open, so that lines can still be appended;
// Close would not allow that.
void TfrmYK_CGJH::LoadPlanLines(const QString &number)
{
    // Chooses which stock column of the view is shown as KCSL00. FillLineFromDrug follows the same
    // parameter for a typed line by adding the pharmacies' stock.
    const bool total = ParamYK_CGJJHSFXSQYKC == QLatin1String("Y");
    // Each order begins with the supplier, so that a supplier's lines stay together. "0" then
    // keeps the line numbers, "2" sorts by drug code, and other values sort by the three
    // classification fields. A line without supplier or line number counts as 1 through the
    // COALESCE in the select.
    QString order;
    if (ParamYK_CGJHDDYPLSX == QLatin1String("0"))
        order = QStringLiteral("  ORDER BY GHDWNM,CGMXXH");
    else if (ParamYK_CGJHDDYPLSX == QLatin1String("2"))
        order = QStringLiteral("  ORDER BY GHDWNM,D.YPBM00,E.LBBH00,E.JXBH00,E.YLBH00");
    else
        order = QStringLiteral("  ORDER BY GHDWNM,E.LBBH00,E.JXBH00,E.YLBH00");
    // The joins to the stock view and to BM_YD0000 are inner joins: a line whose drug is missing
    // from either does not appear. The usage subquery is skipped, giving 0, when its parameter is
    // "N".
    QueryCGJHMX->SQL = QStringList{
        QStringLiteral(
            "SELECT C.CGJHDH, C.YPNM00, C.YPMC00, C.YPGG00, C.CGDW00, C.ZHL000, C.BZ0000, C.LSDJ00,"
            " C.SCCJBH, C.SCCJZW, C.GMP000, C.CGCKSL, COALESCE(C.GHDWNM, 1) AS GHDWNM,"
            " COALESCE(C.CGMXXH, 1) AS CGMXXH, C.JHCGSL, C.GJDJ00, D.YPBM00, D.KCSX00, D.KCXX00,"
            " D.ZBXH00, D.PYSM00, D.YFZSL0, %1 AS KCSL00,"
            " (SELECT W.GHDWMC FROM BM_YPGHDW W WHERE C.GHDWNM = W.GHDWNM) AS GHDWMC,"
            " E.YPTYM0, E.ZBQMC0, E.SFZBYP, E.YPMLBZ,"
            " (SELECT max(JZRQ00) FROM YK_YPMXZ0 WHERE YKBMBH = D.YKBMBH AND YPNM00 = C.YPNM00"
            " AND JZXZ00 = 'C') AS ZHCKRQ,"
            " CASE WHEN ? = 'N' THEN 0 ELSE (SELECT round(sum(COALESCE(U.FCSL00 * U.ZHL000 / U.K2J000, 0)), 3)"
            " FROM VW_YK_YFYPSYL U WHERE U.YPNM00 = C.YPNM00 AND U.JZRQ00 BETWEEN ? AND ?) END AS YFSYL0"
            " FROM YK_CGJHMX C JOIN VW_YK_YPZKC0 D ON D.YPNM00 = C.YPNM00 AND D.YKBMBH = ?"
            " JOIN BM_YD0000 E ON E.YPNM00 = C.YPNM00 WHERE C.CGJHDH = ?")
            .arg(total ? QStringLiteral("D.KCZSL0") : QStringLiteral("D.KCSL00")),
        order};
    // The values follow the placeholders in text order: usage switch, first and last day of the
    // period, store for the view join, plan number. A new placeholder in the SQL needs its value
    // at the same position here.
    QueryCGJHMX->Params = QVariantList{ParamYK_SFXSGYFSYL} + usagePeriod() + QVariantList{StoreDeptId, number};
    QueryCGJHMX->Open();
    // The first marked drug is where the reviewer wants to look.
    const QString first = MarkedPlanDrugs().value(0);
    // Stops at the first matching line. Without marks, first is empty and the cursor stays where
    // Open left it.
    for (int row = 0; row < QueryCGJHMX->RecordCount(); ++row)
        if (!first.isEmpty() && QueryCGJHMX->Value(row, QStringLiteral("YPNM00")).toString() == first) {
            QueryCGJHMX->SetRecNo(row);
            break;
        }
}

// Starts an empty plan. Dropping the pick-up flag lets restrictPickedColumns reopen the columns at
// the next key, and the delete button comes back because a pick-up may have hidden it.
void TfrmYK_CGJH::NewDocument()
{
    PlanPickedUp = 0;
    SetMarkedPlanDrugs({});
    TBtnDelete->setVisible(true);
    UMEdtSLDH->clear();
    LoadPlanLines(QString());
    IEdtGHDW->clear();
    // The selected values go along with the text; otherwise the supplier of the previous plan
    // could linger behind an empty box.
    IEdtGHDW->SelectedValues.clear();
    IEdtGHDW->setFocus();
}

// Enter after the supplier opens the first line, or goes to the month first when reference
// quantities are in use.
void TfrmYK_CGJH::IEdtGHDWKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (EditMode == Browsing)
        return;
    if (ParamYK_CGJHSFXSCKSL != QLatin1String("Y")) {
        QueryCGJHMX->SetRecNo(QueryCGJHMX->AppendRow());
        DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("YPMC00")));
        DBGridEh1->setFocus();
    } else {
        MaskEMONTH->setFocus();
    }
}

void TfrmYK_CGJH::UMEdtSLDHKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // With the parameter at "Y", a plan called up by its number counts as picked up too: its
    // figures get locked by restrictPickedColumns, and the delete button disappears.
    if (ParamYK_YPCGJHTQSFBYXXG == QLatin1String("Y") && Edit1->text() == QLatin1String("N")) {
        PlanPickedUp = 1;
        TBtnDelete->setVisible(false);
    }
    // While adding or editing, the number is fixed, so Enter just goes on to the lines instead of
    // loading a plan.
    if (EditMode != Browsing) {
        DBGridEh1->setSelectedIndex(GridColumnIndex(DBGridEh1, QStringLiteral("YPMC00")));
        DBGridEh1->setFocus();
        return;
    }
    LoadDocument(UMEdtSLDH->text());
}

// Loads a plan for viewing: completes the number, reads the head, and reads the lines once the
// head was found. On a miss it clears the lines, reports, and returns false with the number
// selected for retyping.
bool TfrmYK_CGJH::LoadDocument(const QString &number)
{
    // The typed short number is completed as the issue documents' numbers are.
    UMEdtSLDH->setText(frmDB->SF_YK_GETDJH(QStringLiteral("YKYPQLDH"), number.trimmed()).trimmed());
    LoadPlanHead(UMEdtSLDH->text());
    if (QueryYPCGJH->IsEmpty()) {
        LoadPlanLines(QString());
        ShowInfo(PlanMissing);
        UMEdtSLDH->selectAll();
        UMEdtSLDH->setFocus();
        return false;
    }
    SetEditMode(Browsing);
    // Set after the head was found, so a failed search does not change it. CanEditDocument and
    // CanDeleteDocument compare the box with it.
    CurrentPlanNo = UMEdtSLDH->text();
    ShowPlanSupplier(IEdtGHDW, QueryYPCGJH);
    LoadPlanLines(UMEdtSLDH->text());
    return true;
}

bool TfrmYK_CGJH::CanEditDocument()
{
    // The box can hold a number that was typed but never loaded with Enter. Comparing it with
    // CurrentPlanNo prevents an edit that would show one plan's lines under another plan's number.
    if (UMEdtSLDH->text().trimmed() != CurrentPlanNo || CurrentPlanNo.isEmpty()) {
        LoadPlanLines(QString());
        ShowInfo(PlanMissing);
        return false;
    }
    // A plan without lines cannot be edited.
    return QueryCGJHMX->Active() && !QueryCGJHMX->IsEmpty();
}

// Decides about a typed character before the grid gets it: refuse it, open a lookup with it, or
// leave handled false so that it passes on. Keys without text, such as the arrows, pass untouched.
void TfrmYK_CGJH::gridKey(QKeyEvent *e, bool &handled)
{
    if (EditMode == Browsing || e->text().isEmpty())
        return;
    // Ctrl+Del on a picked-up plan locked the grid; typing opens it again.
    DBGridEh1->setReadOnly(false);
    const QString field = DBGridEh1->column(DBGridEh1->SelectedIndex()).FieldName;
    const QChar ch = e->text().at(0);
    // A quantity takes no exponent and no sign: the characters that would make 1e3 or -5 are
    // swallowed.
    if (field == QLatin1String("JHCGSL") &&
        (ch == QLatin1Char('e') || ch == QLatin1Char('E') || ch == QLatin1Char('-'))) {
        handled = true;
        return;
    }
    // On a picked-up plan drug, maker and supplier are fixed, so no lookup opens.
    if (picked(PlanPickedUp))
        return;
    // A lookup starts on a space, a digit or a Latin letter. toLatin1 returns 0 for characters
    // outside Latin-1, so a Chinese character does not start one, and neither do control
    // characters such as Backspace.
    if (!(ch == QLatin1Char(' ') || ch.isDigit() || (ch.toLatin1() && ch.isLetter())))
        return;
    if (field == QLatin1String("YPMC00") || field == QLatin1String("SCCJZW") || field == QLatin1String("GHDWMC")) {
        // The character becomes the first one of the search; marking it handled keeps it from also
        // landing in the cell.
        StartCellLookup(e->text());
        handled = true;
    }
}

void TfrmYK_CGJH::StartCellLookup(const QString &text)
{
    StartPlanCellLookup(QueryCGJHMX, DBGridEh1, IEdtYPMC, IEdtCJ, IEdtGHDWX, text);
}

// Turns the drug chosen in the lookup into a full line: copies its master data, queries pharmacy
// stock, usage and last issue, then sets quantity and price. The order counts, as the reference
// month may overwrite the default quantity set before it.
void TfrmYK_CGJH::FillLineFromDrug()
{
    IEdtYPMC->setVisible(false);
    const int row = QueryCGJHMX->RecNo();
    // Six or fewer selected values mean that no drug was chosen; the line then keeps what it had.
    if (IEdtYPMC->SelectedValues.size() <= 6 || row < 0) {
        IEdtYPMC->clear();
        return;
    }
    auto drug = [this](const char *f) { return LookupValue(IEdtYPMC, QLatin1String(f)); };
    auto set = [this, row](const char *f, const QVariant &v) { QueryCGJHMX->SetValue(row, QLatin1String(f), v); };
    // A failing step leaves the line as far as it got.
    try {
        set("YPMC00", drug("SPM000"));
        set("YPGG00", drug("YPGG00"));
        if (ParamYK_SFYTYMLT == QLatin1String("Y"))
            set("YPTYM0", drug("YPTYM0"));
        for (const char *f : {"YPNM00", "KCSX00", "KCXX00", "ZBXH00", "SCCJBH", "SCCJZW", "GHDWNM", "GHDWMC", "ZBQMC0",
                              "PYSM00", "YPBM00", "SFZBYP", "YPMLBZ"})
            set(f, drug(f));
        set("CGDW00", drug("KCDW00"));
        set("ZHL000", drug("K2J000"));
        const QString ypnm = drug("YPNM00");
        // Pharmacy stock is divided by K2J000 to count in the same unit as the line: 250 pieces at
        // a factor of 10 give 25. A blank factor counts as 1, and the result has three decimals.
        QSqlQuery yf =
            His().exec(QStringLiteral("SELECT round(COALESCE(sum(SJKCSL), 0) / ?::numeric, 3)"
                                      " FROM YF_YPKCXX WHERE YPNM00 = ?"),
                       {drug("K2J000").trimmed().isEmpty() ? QStringLiteral("1") : drug("K2J000").trimmed(), ypnm});
        const double pharmacies = yf.next() ? yf.value(0).toDouble() : 0.0;
        // With a store stock of 30 and 25 in the pharmacies, the line shows 55 when the parameter
        // is "Y" and 30 otherwise.
        double store = 0;
        ParseDecimal(drug("KCSL00"), store);
        set("KCSL00", ParamYK_CGJJHSFXSQYKC != QLatin1String("Y") ? store : store + pharmacies);
        set("YFZSL0", pharmacies);
        if (ParamYK_SFXSGYFSYL == QLatin1String("Y")) {
            // Uses the same view and period as LoadPlanLines, so a typed line and a reloaded one
            // are measured alike.
            QSqlQuery used =
                His().exec(QStringLiteral("SELECT round(sum(COALESCE(FCSL00 * ZHL000 / K2J000, 0)), 3)"
                                          " FROM VW_YK_YFYPSYL WHERE YPNM00 = ? AND JZRQ00 BETWEEN ? AND ?"),
                           QVariantList{ypnm} + usagePeriod());
            set("YFSYL0", used.next() ? used.value(0) : QVariant());
        }
        // The latest 'C' entry of this store for the drug gives the last issue date, the same rule
        // as in LoadPlanLines.
        QSqlQuery last = His().exec(QStringLiteral("SELECT max(JZRQ00) FROM YK_YPMXZ0 WHERE YPNM00 = ?"
                                                   " AND YKBMBH = ? AND JZXZ00 = 'C'"),
                                    {ypnm, StoreDeptId});
        set("ZHCKRQ", last.next() ? last.value(0) : QVariant());
        // Default quantity by parameter: "Y" gives 0, "1" the upper stock limit, "N" an empty cell
        // to be filled in, "3" the drug's MRCGSL. Other values, such as "2", leave the cell as it
        // is. ValidateDocument checks quantities by the same parameter, so the two belong
        // together.
        if (ParamYK_CGSLSFMRWL == QLatin1String("Y"))
            set("JHCGSL", QStringLiteral("0"));
        else if (ParamYK_CGSLSFMRWL == QLatin1String("1"))
            set("JHCGSL", drug("KCSX00"));
        else if (ParamYK_CGSLSFMRWL == QLatin1String("N"))
            set("JHCGSL", QVariant());
        else if (ParamYK_CGSLSFMRWL == QLatin1String("3"))
            set("JHCGSL", drug("MRCGSL"));
        // With a month given, the amount issued in it becomes both reference and planned quantity,
        // replacing the default above. 2024/05 searches for dates like 202405%. A drug without
        // issues in that month yields null, which leaves both cells empty.
        const QString month = referenceMonth();
        if (ParamYK_CGJHSFXSCKSL == QLatin1String("Y") && month != QLatin1String("999999")) {
            QSqlQuery ref = His().exec(QStringLiteral("SELECT round(sum(a.FCSL00*a.ZHL000/b.K2J000),3) FROM YK_YPMXZ0 a"
                                                      " JOIN BM_YD0000 b ON a.YPNM00 = b.YPNM00"
                                                      " WHERE a.JZRQ00 LIKE ? AND a.JZXZ00 = 'C' AND a.YPNM00 = ?"),
                                       {month + QLatin1Char('%'), ypnm});
            const QVariant v = ref.next() ? ref.value(0) : QVariant();
            set("CGCKSL", v);
            set("JHCGSL", v);
        }
        set("GJDJ00", drug("GJJ000"));
        set("GMP000", PlanDrugGmp(ypnm));
        // Called directly because the drug has changed without a move to another row, and the
        // currentChanged handler acts only while the grid has the focus.
        ShowPharmacyInfo();
    } catch (const std::exception &) {
    }
    IEdtYPMC->clear();
}

// Both days as yyyyMMdd text, for example 20240308. Text in this form sorts in date order, so
// BETWEEN works on it and includes both ends.
QVariantList TfrmYK_CGJH::usagePeriod() const
{
    return {StartDate->date().toString(QStringLiteral("yyyyMMdd")),
            EndDate->date().toString(QStringLiteral("yyyyMMdd"))};
}

void TfrmYK_CGJH::restrictPickedColumns()
{
    // A picked-up plan keeps the database's figures: only quantity, urgency and remark stay open.
    static const QStringList restricted = {QStringLiteral("YPBM00"), QStringLiteral("ZBQMC0"), QStringLiteral("GJDJ00"),
                                           QStringLiteral("C_GJJE"), QStringLiteral("SCCJZW"), QStringLiteral("GHDWMC"),
                                           QStringLiteral("CGCKSL"), QStringLiteral("ZBXH00"), QStringLiteral("YFZSL0"),
                                           QStringLiteral("SFZBYP"), QStringLiteral("YFSYL0")};
    const bool locked = picked(PlanPickedUp);
    for (const QString &field : restricted) {
        const int i = GridColumnIndex(DBGridEh1, field);
        // The lock is added to the column's own state from m_baseReadOnly, so a column that is
        // read-only by design stays closed when the plan is no longer a picked-up one.
        DBGridEh1->column(i).ReadOnly = locked || m_baseReadOnly.value(i);
    }
    // ReadOnly is written straight into the column, so the grid has to be told afterwards.
    DBGridEh1->columnsChanged();
}

// Appends a line while the plan is below its limit. At a limit of 40, the 40th line may still be
// added when 39 exist, but with 40 present the next is refused. ValidateDocument tests with >
// instead, because there the count is final.
bool TfrmYK_CGJH::appendLineWithinLimit()
{
    YkQuery *q = QueryCGJHMX;
    // Every line on the screen counts, the one just entered included.
    if (ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y") && q->RecordCount() >= ParamYK_CGJHDSRHS) {
        ShowWarning(QStringLiteral("一张单据最多允许输入") + QString::number(ParamYK_CGJHDSRHS) +
                    QStringLiteral("条药品!"));
        return false;
    }
    q->SetRecNo(q->AppendRow());
    return true;
}

// Lays the urgency box over the remark cell. It reacts to that column alone, and not while
// browsing.
void TfrmYK_CGJH::DBGridEh1DblClick(int row, int column)
{
    if (EditMode == Browsing || row < 0 || DBGridEh1->column(column).FieldName != QLatin1String("BZ0000"))
        return;
    // The clicked row must be current before the box opens, because IECBoxBZExit writes to the
    // current row.
    QueryCGJHMX->SetRecNo(row);
    const QRect cell = DBGridEh1->visualRect(DBGridEh1->model()->index(row, column));
    IECBoxBZ->setGeometry(cell.x(), cell.y(), cell.width() + 3, cell.height());
    IECBoxBZ->setEditText(QueryCGJHMX->Value(row, QStringLiteral("BZ0000")).toString());
    IECBoxBZ->show();
    IECBoxBZ->setFocus();
}

void TfrmYK_CGJH::IECBoxBZExit()
{
    // An Exit that arrives once the box is hidden must not write: the box has been emptied by
    // then, and the stored remark would be wiped.
    if (!IECBoxBZ->isVisible())
        return;
    const int row = QueryCGJHMX->RecNo();
    if (row >= 0)
        QueryCGJHMX->SetValue(row, QStringLiteral("BZ0000"), IECBoxBZ->currentText());
    IECBoxBZ->setVisible(false);
    IECBoxBZ->setEditText(QString());
}

// Expects a query with a name in the first column and an amount in the second, and strings them
// together as name:amount pairs parted by two spaces. No rows give 空, so the heading before it
// never stands alone.
QString TfrmYK_CGJH::pharmacyList(const QString &sql, const QVariantList &params) const
{
    QSqlQuery q = His().exec(sql, params);
    QString list;
    while (q.next()) {
        double amount = 0;
        ParseDecimal(q.value(1).toString(), amount);
        list += q.value(0).toString() + QLatin1Char(':') + DecimalText(amount) + QStringLiteral("  ");
    }
    return list.isEmpty() ? QStringLiteral("空") : list;
}

// Builds the panel text for the current line: drug name, then stock and usage by pharmacy, each if
// its parameter is "Y".
void TfrmYK_CGJH::ShowPharmacyInfo()
{
    const int row = QueryCGJHMX->RecNo();
    if (row < 0)
        return;
    const QString name = QueryCGJHMX->Value(row, QStringLiteral("YPMC00")).toString();
    const QString drug = QueryCGJHMX->Value(row, QStringLiteral("YPNM00")).toString().trimmed();
    const bool stock = ParamYK_SFXSGYFKC == QLatin1String("Y");
    const bool usage = ParamYK_SFXSGYFSYL == QLatin1String("Y");
    if (name.trimmed().isEmpty() || drug.isEmpty() || (!stock && !usage))
        return;
    QString text = name + QLatin1Char(':');
    // Pharmacies without stock are left out by the > 0 condition. The sort fields are part of the
    // GROUP BY because a grouped query can only be ordered by grouped or aggregated values.
    if (stock)
        text += QStringLiteral(" 【药房库存】") +
                pharmacyList(QStringLiteral("SELECT b.BMMC00, round(sum(COALESCE(a.SJKCSL, 0)) / c.K2J000, 3)"
                                            " FROM YF_YPKCXX a JOIN BM_BMBM00 b ON a.YFBMBH = b.BMBH00"
                                            " JOIN BM_YD0000 c ON a.YPNM00 = c.YPNM00"
                                            " WHERE a.YPNM00 = ? AND COALESCE(a.SJKCSL, 0) > 0"
                                            " GROUP BY b.BMMC00, c.K2J000, b.PXXH00, b.BH0000"
                                            " ORDER BY b.PXXH00, b.BH0000"),
                             {drug});
    if (usage)
        text +=
            QStringLiteral(" 【药房使用量】") +
            pharmacyList(QStringLiteral("SELECT b.BMMC00, round(sum(COALESCE(a.FCSL00 * a.ZHL000, 0)) / c.K2J000, 3)"
                                        " FROM VW_YK_YFYPSYL a JOIN BM_BMBM00 b ON a.YFBMBH = b.BMBH00"
                                        " JOIN BM_YD0000 c ON a.YPNM00 = c.YPNM00"
                                        " WHERE a.YPNM00 = ? AND a.JZRQ00 BETWEEN ? AND ?"
                                        " GROUP BY b.BMMC00, c.K2J000, b.PXXH00, b.BH0000"
                                        " ORDER BY b.PXXH00, b.BH0000"),
                         QVariantList{drug} + usagePeriod());
    LblYFXX->setText(text);
}

void TfrmYK_CGJH::PopupMenu1Popup()
{
    // Hiding comes before the early returns, so that entries from the drug clicked last cannot
    // reappear for another line.
    for (QAction *item : MasterPlanItems)
        item->setVisible(false);
    const int row = QueryCGJHMX->RecNo();
    if (!IsSite(Site::S13) || !QueryCGJHMX->Active() || QueryCGJHMX->IsEmpty() || row < 0)
        return;
    const QString drug = QueryCGJHMX->Value(row, QStringLiteral("YPNM00")).toString().trimmed();
    if (drug.isEmpty())
        return;
    // Looks for the drug in plans whose SFQR00 is '4' and lists JHSYSL with the supplier.
    QSqlQuery q = His().exec(QStringLiteral("SELECT X.JHSYSL, W.GHDWMC FROM YK_YPCGJH H"
                                            " JOIN YK_CGJHMX X ON H.CGJHDH = X.CGJHDH"
                                            " JOIN BM_YPGHDW W ON X.GHDWNM = W.GHDWNM"
                                            " WHERE H.SFQR00 = '4' AND X.YPNM00 = ?"),
                             {drug});
    // Stops at the last row or the sixth item, whichever comes first; unused items stay hidden.
    for (QAction *item : MasterPlanItems) {
        if (!q.next())
            break;
        double remaining = 0;
        // An amount that cannot be read is shown as empty brackets, not as 0.
        const bool known = ParseDecimal(q.value(0).toString(), remaining);
        item->setText(QStringLiteral("[ ") + (known ? DecimalText(remaining) : QString()) + QStringLiteral(" ] ") +
                      q.value(1).toString().trimmed());
        item->setVisible(true);
    }
}

void TfrmYK_CGJH::IEdtCJExit()
{
    TakePlanLineMaker(IEdtCJ, QueryCGJHMX);
}

void TfrmYK_CGJH::IEdtGHDWXExit()
{
    TakePlanLineSupplier(IEdtGHDWX, QueryCGJHMX);
}

// Gives the month as yyyyMM, or 999999 for none, a value the callers rely on. 2024/05 has seven
// characters and becomes 2024 plus 05, so 202405; 2024/ has five, as the mask's blanks are
// stripped, and counts as none.
QString TfrmYK_CGJH::referenceMonth() const
{
    const QString text = MaskEMONTH->text();
    if (ParamYK_CGJHSFXSCKSL != QLatin1String("Y") || text.size() != 7 || text.contains(QLatin1Char(' ')))
        return QStringLiteral("999999");
    return text.left(4) + text.mid(5, 2);
}

// The line limit handed to InsertPlans. 40 matches the check in ValidateDocument for the same
// print setting; 100000 is far above a normal plan and so amounts to no limit.
int TfrmYK_CGJH::lineCut() const
{
    return CustomPrintSlot(0) == QLatin1String("N") ? 40 : 100000;
}

bool TfrmYK_CGJH::splitAfterSave() const
{
    return CBoxSFZDFD->isChecked() && CustomPrintSlot(0) != QLatin1String("N");
}

// Clears out lines before validation and tells ValidateDocument through m_firstZeroLine whether to
// refuse. Quantities 0, 5, 0 are two zeros among three lines, so the save goes on; 0, 0 leaves
// m_firstZeroLine at row 0 and the plan is refused there.
void TfrmYK_CGJH::PrepareSave()
{
    DBGridEh1->setSelectedIndex(0);
    // Lines of quantity 0 go at the save; a plan whose every typed line has 0 is refused
    // with its lines kept rather than dropped whole without a word.
    m_firstZeroLine = -1;
    YkQuery *q = QueryCGJHMX;
    int typed = 0;
    int zero = 0;
    for (int row = 0; row < q->RecordCount(); ++row) {
        if (q->Value(row, QStringLiteral("YPMC00")).toString().trimmed().isEmpty())
            continue;
        ++typed;
        if (q->Value(row, QStringLiteral("JHCGSL")).toString().trimmed() == QLatin1String("0")) {
            ++zero;
            if (m_firstZeroLine < 0)
                m_firstZeroLine = row;
        }
    }
    // Without the typed > 0 test, a list of blank lines would count as all zero. Such a list goes
    // on to DropUnfilledPlanLines, and SaveDocument then deals with an empty plan.
    if (typed > 0 && zero == typed)
        return;
    m_firstZeroLine = -1;
    DropUnfilledPlanLines(q);
}

// Returns the first fault found, or nothing. The lines are checked one by one for quantity and
// price, then the line counts, then duplicates. Row -1 marks a fault of the whole plan, with no
// cell to point at.
std::optional<EntryFault> TfrmYK_CGJH::ValidateDocument()
{
    YkQuery *q = QueryCGJHMX;
    if (m_firstZeroLine >= 0)
        return EntryFault{m_firstZeroLine, QStringLiteral("JHCGSL"), BadQuantity};
    const QString rule = ParamYK_CGSLSFMRWL;
    QStringList drugs;
    for (int row = 0; row < q->RecordCount(); ++row) {
        const QVariant quantity = q->Value(row, QStringLiteral("JHCGSL"));
        const auto n = PlanNumber(quantity);
        const bool blank = quantity.toString().trimmed().isEmpty();
        const bool bad = !blank && !n;
        // "N" demands more than 0, "Y" at least 0, and "2" at least 0 unless the plan was picked
        // up. Under other values a blank passes, but text that is no number is refused. n is
        // dereferenced last, after blank and bad have ruled out a missing value.
        if ((rule == QLatin1String("N") && (blank || bad || *n <= 0)) ||
            (rule == QLatin1String("Y") && (blank || bad || *n < 0)) ||
            (rule == QLatin1String("2") && PlanPickedUp != 1 && (blank || bad || *n < 0)) || (!blank && bad))
            return EntryFault{row, QStringLiteral("JHCGSL"), BadQuantity};
        const QVariant price = q->Value(row, QStringLiteral("GJDJ00"));
        const auto p = PlanNumber(price);
        // A price of 0 is accepted; a negative or unreadable one is not.
        if (!p || *p < 0)
            return EntryFault{row, QStringLiteral("GJDJ00"), QStringLiteral("购进价无效!")};
        drugs << q->Value(row, QStringLiteral("YPNM00")).toString().trimmed();
    }
    if (ParamYK_RCKTJDSFKZSRHS == QLatin1String("Y") && q->RecordCount() > ParamYK_CGJHDSRHS)
        return EntryFault{-1, QString(),
                          QStringLiteral("一张单据最多允许输入") + QString::number(ParamYK_CGJHDSRHS) +
                              QStringLiteral("条药品!")};
    // Checked for edits alone: a new plan goes through InsertPlans with lineCut, whereas an edited
    // one keeps its single number and has to fit.
    if (CustomPrintSlot(0) == QLatin1String("N") && EditMode == Editing && q->RecordCount() > 40)
        return EntryFault{-1, QString(), QStringLiteral("一张单据最多允许输入四十条药品!")};
    // indexOf finds the first occurrence, so the repeat is reported and not the original: for
    // drugs A, B, A, row 2 finds index 0 and is the fault.
    for (int row = 0; row < drugs.size(); ++row)
        if (drugs.indexOf(drugs.at(row)) != row)
            return EntryFault{row, QStringLiteral("YPMC00"),
                              QStringLiteral("药品\"") + q->Value(row, QStringLiteral("YPMC00")).toString() +
                                  QStringLiteral("\"重复输入!")};
    return std::nullopt;
}

void TfrmYK_CGJH::ShowFault(const EntryFault &fault)
{
    ShowPlanFault(fault, QueryCGJHMX, DBGridEh1);
}

bool TfrmYK_CGJH::ValidatePlanLines()
{
    if (const auto fault = ValidateDocument()) {
        ShowFault(*fault);
        return false;
    }
    return true;
}

// Writes the plan in one transaction by one of three routes: delete when no lines are left, insert
// when adding, update when editing. A split by supplier may follow. The form changes to browsing
// after the commit, and false leaves it in its mode.
bool TfrmYK_CGJH::SaveDocument()
{
    YkQuery *q = QueryCGJHMX;
    // Read before the insert puts a new number into the box; the update, the delete and the split
    // of an edited plan need the one that stood there.
    const QString box = UMEdtSLDH->text().trimmed();
    try {
        DbTransaction tx;
        if (q->RecordCount() == 0) {
            // A plan whose lines were all removed goes.
            if (!box.isEmpty())
                DeletePlan(box);
            CommitDocument(tx, box);
            UMEdtSLDH->clear();
            LoadPlanLines(QString());
            SetEditMode(Browsing);
            return true;
        }
        QString message;
        if (EditMode == Adding) {
            QList<QVariantMap> lines = PlanLinesToInsert(q);
            // For this print setting the reference and stock figures are left out of the lines to
            // insert.
            if (CustomPrintSlot(0) == QLatin1String("N"))
                for (QVariantMap &m : lines) {
                    m.remove(QStringLiteral("CGCKSL"));
                    m.remove(QStringLiteral("KCSL00"));
                }
            const QStringList numbers =
                InsertPlans({StoreDeptId, SessionEmployeeId, PlanSupplierNumber(IEdtGHDW)}, lines, lineCut());
            // The plan the pick-up wrote is replaced by the plans just saved.
            if (!PickedPlanNo.isEmpty())
                DeletePlan(PickedPlanNo);
            CurrentPlanNo = numbers.last();
            UMEdtSLDH->setText(numbers.first());
            message = SavedPlans + numbers.join(QLatin1Char(','));
        } else {
            UpdatePlan(box, PlanSupplierNumber(IEdtGHDW), SessionEmployeeId, *q);
            message = PlanSavedText;
        }
        // The split works on the plan just written and inside the same transaction, so a failure
        // undoes both. A first number of "0" means there is no new plan to show, and the box keeps
        // its number.
        if (splitAfterSave()) {
            const GeneratedPlans split = SplitPlanBySupplier(EditMode == Adding ? CurrentPlanNo : box);
            if (split.first != QLatin1String("0"))
                UMEdtSLDH->setText(split.first);
            message = SavedPlans + split.list;
        }
        // Commit has its own handler because a failed commit, unlike an earlier error, can leave
        // open whether the plan was stored. SaveFailed therefore gets the number and the step that
        // completes a successful save, with both values captured as they are now. Errors before
        // the commit pass neither.
        try {
            CommitDocument(tx, UMEdtSLDH->text().trimmed());
        } catch (const DbError &e) {
            SaveFailed(e, PlanSaveFailedText, UMEdtSLDH->text().trimmed(),
                       [this, number = UMEdtSLDH->text().trimmed(), message] { showSaved(number, message); });
            return false;
        }
        showSaved(UMEdtSLDH->text().trimmed(), message);
        return true;
    } catch (const DbError &e) {
        SaveFailed(e, PlanSaveFailedText, QString(), {});
        return false;
    }
}

// Finishes a save that is in the database. EditMode has to be tested before SetEditMode changes
// it, and the closing reload replaces the edited lines with the stored ones.
void TfrmYK_CGJH::showSaved(const QString &number, const QString &message)
{
    QueryCGJHMX->CommitUpdates();
    if (EditMode == Editing && ParamYK_YPCGJHTQSFBYXXG == QLatin1String("N"))
        PlanPickedUp = 0;
    // The picked plan is dealt with; keeping its number would make the next added plan delete it
    // again.
    PickedPlanNo.clear();
    UMEdtSLDH->setText(number);
    ShowSavedText(message);
    SetEditMode(Browsing);
    LoadPlanLines(number);
}

// Serves two purposes. While adding or editing, it removes the current line and returns false, so
// that the plan itself is not deleted; a picked-up plan keeps its lines. While browsing, it checks
// that the box still names the loaded plan and that the plan has lines.
bool TfrmYK_CGJH::CanDeleteDocument()
{
    if (EditMode != Browsing) {
        if (QueryCGJHMX->RecNo() >= 0 && !picked(PlanPickedUp))
            QueryCGJHMX->DeleteRow(QueryCGJHMX->RecNo());
        return false;
    }
    if (UMEdtSLDH->text().trimmed() != CurrentPlanNo || CurrentPlanNo.isEmpty()) {
        QueryCGJHMX->Close();
        ShowInfo(QStringLiteral("该采购计划单不存在！"));
        return false;
    }
    return QueryCGJHMX->Active() && !QueryCGJHMX->IsEmpty();
}

// Names the head and line tables and the number column under which a saved plan is found.
DocumentRows TfrmYK_CGJH::SavedRows() const
{
    return {{QStringLiteral("YK_YPCGJH"), QStringLiteral("YK_CGJHMX")}, QStringLiteral("CGJHDH")};
}

// Deletes the plan in CurrentPlanNo, which CanDeleteDocument has matched with the box. The
// clean-up is a lambda because it is needed after success and is also handed to DeleteFailed.
void TfrmYK_CGJH::RemoveDocument()
{
    const auto gone = [this] {
        UMEdtSLDH->clear();
        QueryCGJHMX->Close();
    };
    try {
        DbTransaction tx;
        DeletePlan(CurrentPlanNo);
        CommitDocument(tx, CurrentPlanNo);
    } catch (const DbError &e) {
        DeleteFailed(e, CurrentPlanNo, gone);
        return;
    }
    gone();
}

// Gives up the entry and empties the form. A plan written by the pick-up stays in the database, as
// TBtnPickupClick has already committed it; what ends here is its link to this form.
void TfrmYK_CGJH::CancelEdits()
{
    PlanPickedUp = 0;
    // The pick is abandoned: a later save of another plan no longer touches its plan,
    // which may have been deleted or confirmed meanwhile.
    PickedPlanNo.clear();
    RollbackQuietly();
    UMEdtSLDH->clear();
    LoadPlanLines(QString());
}

void TfrmYK_CGJH::PrintDocument()
{
    const QString number = UMEdtSLDH->text().trimmed();
    // The plan form is printed from the stored plan by its number. Without a number, or with the
    // print slot at "N", the grid is printed as it stands on the screen.
    if (CustomPrintSlot(0) != QLatin1String("N") && !number.isEmpty()) {
        PrintPurchasePlan(number, false);
        return;
    }
    PrintGrid(DBGridEh1, QStringLiteral("药品采购计划单"), PlanPrintHead(IEdtGHDW->text().trimmed(), number),
              QStringLiteral("院领导:        科主管:        采购员:        仓管员:            打印日期:") +
                  ServerDate(),
              QString(), QString(), QString());
}

void TfrmYK_CGJH::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base goes first and may change key, which is passed by reference, so the Tab test below
    // looks at the result.
    TfrmDocumentEntry::FormKeyDown(key, shift);
    // Qt reports Shift+Tab as Key_Backtab; adding the Shift modifier makes sure that the move goes
    // backwards. While browsing, Tab is left alone.
    if ((EditMode == Adding || EditMode == Editing) && (key == Qt::Key_Tab || key == Qt::Key_Backtab))
        GridMoveCell(this, DBGridEh1, key, key == Qt::Key_Backtab ? shift | Qt::ShiftModifier : shift);
}

// Collects the conditions in dialogs, generates the plans in one transaction, and opens one of
// them. Cancelling a dialog ends it before the database is touched.
void TfrmYK_CGJH::TBtnPickupClick()
{
    PlanPickedUp = 1;
    if (ParamYK_YPCGJHTQSFBYXXG == QLatin1String("Y"))
        TBtnDelete->setVisible(false);
    PlanGeneration g;
    g.store = StoreDeptId;
    g.employee = SessionEmployeeId;
    // Site S20 is asked for supplier and cycle first; elsewhere both keep the defaults of
    // PlanGeneration. The block ends the first dialog's life before the second opens.
    if (IsSite(Site::S20)) {
        TfrmYK_CGJDSC dialog(this);
        if (ShowModal(&dialog) != QDialog::Accepted)
            return;
        // Without a chosen supplier every supplier's drugs are considered.
        g.supplier = dialog.IEdtGHDW->text().trimmed().isEmpty() ? QString() : dialog.IEdtGHDW->SelectedValues.value(1);
        g.cycle = dialog.ECmb_GHZQ->CurrentValue().toInt();
    }
    {
        TfrmYK_CGJHSC dialog(this);
        if (ShowModal(&dialog) != QDialog::Accepted)
            return;
        // An index below 0 means nothing was selected; the condition is then passed on empty.
        g.drugClass = dialog.ECmb_YPLB->ItemIndex() < 0 ? QString() : dialog.ECmb_YPLB->CurrentValue();
        g.pharmacology = dialog.ECmb_YPYL->ItemIndex() < 0 ? QString() : dialog.ECmb_YPYL->CurrentValue();
        g.dosageForm = dialog.ECmb_YPJX->ItemIndex() < 0 ? QString() : dialog.ECmb_YPJX->CurrentValue();
        g.allDrugs = dialog.CheckBox1->isChecked();
    }
    g.splitBySupplier = CBoxSFZDFD->isChecked();
    g.referenceMonth = referenceMonth();
    GeneratedPlans plans;
    QStringList cut;
    try {
        // The generation and the cut of site "16" are kept or undone together.
        DbTransaction tx;
        plans = GeneratePlans(g);
        // "0" as first number means that no plan was generated, so there is nothing to cut.
        // SkipEmptyParts ignores a trailing comma in the list, which would otherwise pass for a
        // plan without a number.
        if (plans.first != QLatin1String("0") && IsSite(Site::S16))
            cut = CutPlans(plans.list.split(QLatin1Char(','), Qt::SkipEmptyParts), ParamYK_CGJHDSRHS, g.splitBySupplier,
                           {StoreDeptId, SessionEmployeeId, 0});
        // Committed before the messages below, so no transaction stays open while a dialog waits
        // for the user.
        tx.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    if (plans.first == QLatin1String("0")) {
        ShowInfo(QStringLiteral("库存充足,无须采购."));
        return;
    }
    if (IsSite(Site::S16)) {
        ShowInfo(QStringLiteral("计划单提取成功！单据号分别为：") + cut.join(QLatin1Char(',')) + QLatin1Char(','));
        // After a cut the last of the new plans is opened; without one, the first generated plan
        // is.
        showGenerated(cut.last());
        return;
    }
    if (g.splitBySupplier)
        ShowInfo(QStringLiteral("计划单提取成功！单据号分别为：") + plans.list);
    showGenerated(plans.first);
}

// Opens a generated plan for further work and remembers it in PickedPlanNo.
void TfrmYK_CGJH::showGenerated(const QString &number)
{
    UMEdtSLDH->setText(number);
    PickedPlanNo = number;
    LoadPlanHead(number);
    // With the print slot at "N" the plan is treated as new: saving inserts it under new numbers,
    // at most 40 lines handed over per plan, and deletes the one in PickedPlanNo. Otherwise it is
    // edited in place under its own number.
    SetEditMode(CustomPrintSlot(0) == QLatin1String("N") ? Adding : Editing);
    CurrentPlanNo = number;
    if (!QueryYPCGJH->IsEmpty()) {
        ShowPlanSupplier(IEdtGHDW, QueryYPCGJH);
    }
    LoadPlanLines(number);
    // Lines to be inserted as new must not carry the generated plan's number. This has to follow
    // LoadPlanLines, which brings the number in again.
    if (EditMode == Adding)
        for (int row = 0; row < QueryCGJHMX->RecordCount(); ++row)
            QueryCGJHMX->SetValue(row, QStringLiteral("CGJHDH"), QVariant());
}
