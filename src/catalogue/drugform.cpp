/*
 * Builds the form shared by the single-drug dialogs, fills its lists and gathers its fields into a
 * DrugDialogInput. The constructor creates the controls without filling the unit, class and period
 * lists; the Fill methods do that, and FillClasses depends on the category chosen before it.
 * Object names tie the controls to the checks, which name the control to be focused. An event
 * filter leads Enter from field to field along EnterOrder. Input hands over mostly raw text,
 * leaving validation and number conversion to the functions that take the input.
 */
#include "catalogue/drugform.h"

#include "foundation/db.h"
#include "foundation/editlimits.h"
#include "foundation/expandcombobox.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/site.h"
#include "foundation/toolbuttons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Input recognises the "all" choice by comparing with this very text, so the lists and the
// comparison must share the constant.
const QString AllFormsItem = QStringLiteral("<全部>");

// The form becomes the parent and owns the control. The object name is what focusField searches
// for, so it must agree with the names CheckDrugDialog returns.
template <class W> W *make(QWidget *form, const char *name)
{
    auto *w = new W(form);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The query must give the code first and the name second. Names and codes are collected in two
// lists of equal length, so that a position in the box leads to its code; the "all" entry takes
// part with an empty code.
void fillCodes(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst, bool allLast)
{
    QStringList names, codes;
    if (allFirst) {
        names << AllFormsItem;
        codes << QString();
    }
    QSqlQuery q = His().exec(sql, params);
    while (q.next()) {
        codes << q.value(0).toString().trimmed();
        names << q.value(1).toString().trimmed();
    }
    if (allLast) {
        names << AllFormsItem;
        codes << QString();
    }
    // Signals are held back until the function ends, so handlers do not run on a half-filled box.
    // The box is left with nothing selected, and the caller has to choose an entry.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(names);
    box->SetValues(codes);
    box->SetItemIndex(-1);
}

// Input takes four or more selected values as a picked row, which matches the four columns here;
// with fewer columns that test would have to change too.
const LookupColumnDef DrugFormMakerLookup[] = {
    {"SCCJZW", "厂家", 200},
    {"SCCJBH", "编号", 70},
    {"PYSM00", "拼音首码", 80},
    {"WBSM00", "五笔首码", 80},
};

// GHDWNM is what gets stored for the supplier, so it must stay in this list for Input to read it
// from a picked row, even though the look-up itself is set up with GHDWBH and GHDWMC.
const LookupColumnDef DrugFormSupplierLookup[] = {
    {"GHDWMC", "供货单位名称", 220}, {"GHDWNM", "内码", 50, false}, {"GHDWBH", "编号", 60},
    {"PYSM00", "拼音首码", 80},      {"WBSM00", "五笔首码", 80},
};

} // namespace

void TfrmDrugForm::showEvent(QShowEvent *event)
{
    // A show event comes again whenever the dialog is hidden and reopened; the Begun test keeps
    // FirstShown to the first time.
    QDialog::showEvent(event);
    if (!m_firstShow.Begun())
        RunHandler([this] { m_firstShow.Run([this] { FirstShown(); }); });
}

TfrmDrugForm::TfrmDrugForm(const QString &formName, const QString &caption, QWidget *parent) : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存(&S)"));
    TBtnCancel = AddToolButton(this, bar, QStringLiteral("TBtnCancel"), QStringLiteral("取消(&C)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    Edit_BM = make<QLineEdit>(this, "Edit_BM");
    // The edit is limited by the database column it is stored in, so the column names here must
    // follow the ones used by the insert and update. The two factor edits have no such limit, as
    // their texts are converted into several columns.
    LimitEditToColumn(Edit_BM, QStringLiteral("BM_YD0000"), QStringLiteral("YPBM00"));
    Edit_SPM = make<QLineEdit>(this, "Edit_SPM");
    LimitEditToColumn(Edit_SPM, QStringLiteral("BM_YD0000"), QStringLiteral("YPMC00"));
    Edit_TYMC = make<QLineEdit>(this, "Edit_TYMC");
    LimitEditToColumn(Edit_TYMC, QStringLiteral("BM_YD0000"), QStringLiteral("YPTYM0"));
    ECmb_YPLB = make<TExpandComboBox>(this, "ECmb_YPLB");
    Edit_GG = make<QLineEdit>(this, "Edit_GG");
    LimitEditToColumn(Edit_GG, QStringLiteral("BM_YD0000"), QStringLiteral("YPGG00"));
    Edit_BZGG = make<QLineEdit>(this, "Edit_BZGG");
    LimitEditToColumn(Edit_BZGG, QStringLiteral("BM_YD0000"), QStringLiteral("BZGG00"));
    ECmb_YPJX = make<TExpandComboBox>(this, "ECmb_YPJX");
    ECmb_YPYL = make<TExpandComboBox>(this, "ECmb_YPYL");
    Ecmb_JLDW = make<QComboBox>(this, "Ecmb_JLDW");
    Edit_BZ = make<QLineEdit>(this, "Edit_BZ");
    LimitEditToColumn(Edit_BZ, QStringLiteral("BM_YD0000"), QStringLiteral("BZ0000"));
    Ecmb_ZJJLDW = make<QComboBox>(this, "Ecmb_ZJJLDW");
    Ecmb_BZDW = make<QComboBox>(this, "Ecmb_BZDW");
    Edit_JLXS = make<QLineEdit>(this, "Edit_JLXS");
    Edit_BZXS = make<QLineEdit>(this, "Edit_BZXS");
    Edit_LSJ = make<QLineEdit>(this, "Edit_LSJ");
    LimitEditToColumn(Edit_LSJ, QStringLiteral("BM_YD0000"), QStringLiteral("LSJ000"));
    Edit_PFJ = make<QLineEdit>(this, "Edit_PFJ");
    LimitEditToColumn(Edit_PFJ, QStringLiteral("BM_YD0000"), QStringLiteral("PFJ000"));
    Edit_GJJ = make<QLineEdit>(this, "Edit_GJJ");
    LimitEditToColumn(Edit_GJJ, QStringLiteral("BM_YD0000"), QStringLiteral("GJJ000"));
    Ecmb_BYFL = make<QComboBox>(this, "Ecmb_BYFL");
    // The order is the stored code: Input turns position 0, 1 or 2 into "0", "1" or "2". Sorting
    // the entries or putting one in between would change the meaning of saved drugs.
    Ecmb_BYFL->addItems({QStringLiteral("针剂"), QStringLiteral("口服"), QStringLiteral("其它")});
    Ecmb_ZBQ = make<QComboBox>(this, "Ecmb_ZBQ");
    Edit_ZBXH = make<QLineEdit>(this, "Edit_ZBXH");
    LimitEditToColumn(Edit_ZBXH, QStringLiteral("BM_YD0000"), QStringLiteral("ZBXH00"));
    IEdtSCCJ = make<TInputEditBDE>(this, "IEdtSCCJ");
    IEdtGHDW = make<TInputEditBDE>(this, "IEdtGHDW");

    IEdtSCCJ->setQueryOption(LookupOption(QStringLiteral("VW_YK_SCCJXZ"), LookupColumns(DrugFormMakerLookup),
                                          QStringLiteral("SCCJBH"), QStringLiteral("SCCJZW")));
    IEdtSCCJ->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtGHDW->setQueryOption(LookupOption(QStringLiteral("VW_YK_GHDWXZ"), LookupColumns(DrugFormSupplierLookup),
                                          QStringLiteral("GHDWBH"), QStringLiteral("GHDWMC")));
    IEdtGHDW->setDataBaseName(QStringLiteral("HIS_DB"));

    auto *grid = new QGridLayout;
    LblSPM = new QLabel(QStringLiteral("商 品 名"), this);
    LblTYMC = new QLabel(QStringLiteral("通用名称"), this);
    auto *lblBZGG = new QLabel(QStringLiteral("包装规格"), this);
    // Label and field in pairs, in the order they are laid out. The Enter walk has its own order
    // below, so a new field must be entered in both.
    const QList<QPair<QWidget *, QWidget *>> rows = {{new QLabel(QStringLiteral("编    码"), this), Edit_BM},
                                                     {LblSPM, Edit_SPM},
                                                     {LblTYMC, Edit_TYMC},
                                                     {new QLabel(QStringLiteral("类    别"), this), ECmb_YPLB},
                                                     {new QLabel(QStringLiteral("规    格"), this), Edit_GG},
                                                     {lblBZGG, Edit_BZGG},
                                                     {new QLabel(QStringLiteral("剂    型"), this), ECmb_YPJX},
                                                     {new QLabel(QStringLiteral("药    理"), this), ECmb_YPYL},
                                                     {new QLabel(QStringLiteral("剂量单位"), this), Ecmb_JLDW},
                                                     {new QLabel(QStringLiteral("备    注"), this), Edit_BZ},
                                                     {new QLabel(QStringLiteral("计量单位"), this), Ecmb_ZJJLDW},
                                                     {new QLabel(QStringLiteral("包装单位"), this), Ecmb_BZDW},
                                                     {new QLabel(QStringLiteral("计量系数"), this), Edit_JLXS},
                                                     {new QLabel(QStringLiteral("包装系数"), this), Edit_BZXS},
                                                     {new QLabel(QStringLiteral("零 售 价"), this), Edit_LSJ},
                                                     {new QLabel(QStringLiteral("批 发 价"), this), Edit_PFJ},
                                                     {new QLabel(QStringLiteral("购 进 价"), this), Edit_GJJ},
                                                     {new QLabel(QStringLiteral("摆药分类"), this), Ecmb_BYFL},
                                                     {new QLabel(QStringLiteral("中 标 期"), this), Ecmb_ZBQ},
                                                     {new QLabel(QStringLiteral("中标序号"), this), Edit_ZBXH},
                                                     {new QLabel(QStringLiteral("生产厂家"), this), IEdtSCCJ},
                                                     {new QLabel(QStringLiteral("供货单位"), this), IEdtGHDW}};
    // Two pairs share a grid row: pair 5 goes to row 2, with its label in column 2 and its field
    // in column 3. The 22 pairs fill 11 rows.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows.at(i).first, int(i / 2), int(i % 2) * 2);
        grid->addWidget(rows.at(i).second, int(i / 2), int(i % 2) * 2 + 1);
    }
    layout->addLayout(grid);
    // The package specification is shown at site S13 alone, which agrees with the insert and
    // update storing NULL for it elsewhere.
    const bool site13 = IsSite(Site::S13);
    lblBZGG->setVisible(site13);
    Edit_BZGG->setVisible(site13);
    // Enter does not quite follow the layout: the generic name comes before the trade name here.
    EnterOrder = {Edit_BM,   Edit_TYMC, Edit_SPM,    ECmb_YPLB, Edit_GG,   Edit_BZGG, ECmb_YPJX, ECmb_YPYL,
                  Ecmb_JLDW, Edit_BZ,   Ecmb_ZJJLDW, Ecmb_BZDW, Edit_JLXS, Edit_BZXS, Edit_LSJ,  Edit_PFJ,
                  Edit_GJJ,  Ecmb_BYFL, Ecmb_ZBQ,    Edit_ZBXH, IEdtSCCJ,  IEdtGHDW};
    // A hidden field can still count as enabled, so left in the list it would be chosen as the
    // next stop and the walk would stick in front of it.
    if (!site13)
        EnterOrder.removeAll(Edit_BZGG);
    // The filter goes on the fields of the final list, after the removal above.
    for (QWidget *w : EnterOrder)
        w->installEventFilter(this);
}

bool TfrmDrugForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // A watched object that is not in the walk gives -1, and its keys are handled as usual.
        const qsizetype i = EnterOrder.indexOf(qobject_cast<QWidget *>(watched));
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && i >= 0) {
            // The walk does not skip: if the next field is disabled, or this is the last one, the
            // focus stays where it is.
            if (i + 1 < EnterOrder.size() && EnterOrder.at(i + 1)->isEnabled())
                EnterOrder.at(i + 1)->setFocus();
            // Enter is used up even when the focus did not move; otherwise it would reach the
            // dialog, where Qt presses the default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDrugForm::focusField(const QString &name)
{
    // A name without a control is ignored and the focus stays.
    if (QWidget *w = findChild<QWidget *>(name))
        w->setFocus();
}

void TfrmDrugForm::FillCategories(bool withAll)
{
    // Here "all" goes to the end of the list, whereas FillClasses puts it at the top.
    fillCodes(ECmb_YPLB, QStringLiteral("SELECT LBBH00, LBMC00 FROM BM_YPLB00 ORDER BY LBBH00"), {}, false, withAll);
}

void TfrmDrugForm::FillClasses(bool withAll)
{
    // Both lists depend on the category selected at this moment, so a category has to be chosen
    // first and the method called again after each change. Refilling also drops the earlier
    // pharmacology and dosage form choices.
    const QString category = ECmb_YPLB->CurrentValue();
    fillCodes(ECmb_YPYL, QStringLiteral("SELECT YLBH00, YLMC00 FROM BM_YPYL00 WHERE LBBH00=? ORDER BY YLBH00"),
              {category}, withAll, false);
    fillCodes(ECmb_YPJX, QStringLiteral("SELECT JXBH00, JXMC00 FROM BM_YPJX00 WHERE LBBH00=? ORDER BY JXBH00"),
              {category}, withAll, false);
}

void TfrmDrugForm::FillUnitsAndPeriods()
{
    QStringList units;
    QSqlQuery q = His().exec(QStringLiteral("SELECT YPDWMC FROM BM_YPDW00 ORDER BY YPDWBH"));
    while (q.next())
        units << q.value(0).toString();
    // The three unit boxes share one list and start on its first unit, or on none if the table is
    // empty. Signals are not blocked here, so connected handlers see these changes.
    for (QComboBox *box : {Ecmb_JLDW, Ecmb_ZJJLDW, Ecmb_BZDW}) {
        box->clear();
        box->addItems(units);
        box->setCurrentIndex(units.isEmpty() ? -1 : 0);
    }
    QStringList periods;
    // ZBQNM0 is used for the order alone; the box holds the period's name, and the name is what
    // gets stored.
    QSqlQuery p = His().exec(QStringLiteral("SELECT ZBQNM0, ZBQMC0 FROM BM_ZBQZD0 ORDER BY ZBQNM0"));
    while (p.next())
        periods << p.value(1).toString();
    Ecmb_ZBQ->clear();
    Ecmb_ZBQ->addItems(periods);
    Ecmb_ZBQ->setCurrentIndex(periods.isEmpty() ? -1 : 0);
}

// The search takes the whole text and minds upper and lower case. On a miss the present selection
// stays and the caller gets false, so a stored value that is no longer listed can be dealt with
// there.
bool TfrmDrugForm::SelectByText(QComboBox *box, const QString &text)
{
    const int i = box->findText(text.trimmed());
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    return true;
}

DrugDialogInput TfrmDrugForm::Input() const
{
    DrugDialogInput in;
    // Code and name are passed on as typed; the checks and the writes trim them. The optional
    // texts are trimmed here because textOrNull would otherwise store mere blanks.
    in.code = Edit_BM->text();
    in.name = Edit_SPM->text();
    in.genericName = Edit_TYMC->text().trimmed();
    in.spec = Edit_GG->text().trimmed();
    in.packageSpec = Edit_BZGG->text().trimmed();
    in.remark = Edit_BZ->text().trimmed();
    in.category = ECmb_YPLB->CurrentValue();
    // The flag comes from the shown text because the empty code of "all" cannot be told from an
    // empty class code.
    in.categoryAll = ECmb_YPLB->currentText() == AllFormsItem;
    in.pharmacology = ECmb_YPYL->CurrentValue();
    in.pharmacologyAll = ECmb_YPYL->currentText() == AllFormsItem;
    in.dosageForm = ECmb_YPJX->CurrentValue();
    in.dosageFormAll = ECmb_YPJX->currentText() == AllFormsItem;
    in.doseUnit = Ecmb_JLDW->currentText();
    in.measureUnit = Ecmb_ZJJLDW->currentText();
    in.packageUnit = Ecmb_BZDW->currentText();
    in.measureFactor = Edit_JLXS->text();
    in.packageFactor = Edit_BZXS->text();
    in.retail = Edit_LSJ->text();
    in.wholesale = Edit_PFJ->text();
    in.purchase = Edit_GJJ->text();
    // With nothing selected the index is -1, which is raised to 0 and so saved as the first class.
    in.dispensingClass = QString::number(qMax(0, Ecmb_BYFL->currentIndex()));
    in.tenderPeriod = Ecmb_ZBQ->currentText();
    in.tenderSerial = Edit_ZBXH->text().trimmed();
    // A row picked in the look-up fills its values; otherwise the drug keeps its own
    // manufacturer and supplier while the edit names one.
    if (IEdtSCCJ->SelectedValues.size() >= 4)
        in.manufacturer = LookupValue(IEdtSCCJ, QStringLiteral("SCCJBH"));
    else if (!IEdtSCCJ->text().trimmed().isEmpty())
        in.manufacturer = KeptManufacturer;
    // With no picked row and a blank edit the supplier stays an empty variant, which the insert
    // and update store as 0; a manufacturer left empty in the same way becomes NULL.
    if (IEdtGHDW->SelectedValues.size() >= 4)
        in.supplier = LookupValue(IEdtGHDW, QStringLiteral("GHDWNM"));
    else if (!IEdtGHDW->text().trimmed().isEmpty())
        in.supplier = KeptSupplier;
    return in;
}
