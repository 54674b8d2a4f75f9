/*
 * Compares an insurance centre's item list, imported from a workbook, with the insurance catalogue
 * and applies the differences. TBtnInputClick puts the workbook's rows into the staging table
 * BM_YBSFXMTEMP, and openStaging shows the chosen centre's part of it in QueryTemp.
 * ToolButton2Click then fills QueryNew and QueryChange, and applyItems works through the list that
 * belongs to the pressed button once checkItems has passed it. The buttons are enabled step by
 * step, so that comparing needs staging rows and applying needs a result on the page in front.
 */
#include "catalogue/yk_ybmldz.h"

#include "catalogue/catalogueforms.h"
#include "catalogue/insurancecatalogue.h"
#include "foundation/clock.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/filedialogs.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/session.h"
#include "foundation/toolbuttons.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "platform/workbook.h"
#include "printing/gridprint.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Note = QStringLiteral("注：导入时 excel文件的页名一定要和文件名一致。");

YkGrid *resultGrid(QWidget *parent, const QString &name, YkQuery *query, bool changes)
{
    auto *grid = new YkGrid(parent);
    grid->setObjectName(name);
    grid->setDataSet(query);
    QList<std::pair<const char *, const char *>> columns = {
        {"XMBH00", "项目编号"}, {"XMMC00", "项目名称"}, {"SCCJ00", "生厂厂家"},
        {"YPJX00", "药品剂型"}, {"XMDW00", "项目单位"}, {"FPXM00", "发票项目"},
        {"XMGG00", "药品规格"}, {"SFYBXM", "是否医保"}, {"ZFBL00", "自付比例"}};
    // The swap puts the specification before the invoice item. Invoice item, insured flag and
    // self-paid share then sit at 6, 7 and 8 and their old values at 9, 10 and 11, so new and old
    // run in the same order, three columns apart.
    if (changes) {
        columns.swapItemsAt(5, 6);
        columns << std::pair{"OFPXM0", "旧发票项目"} << std::pair{"OSFYB00", "旧是否医保"}
                << std::pair{"OZFBL0", "旧自付比例"};
    }
    for (const auto &[field, title] : columns)
        grid->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 90);
    SetTotalAndCountFooters(grid, 0, 1, QStringLiteral("总计"));
    grid->columnsChanged();
    grid->setReadOnly(true);
    return grid;
}

} // namespace

TFrmYK_YBMLDZ::TFrmYK_YBMLDZ(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYK_YBMLDZ"));
    setWindowTitle(QStringLiteral("医保目录比对"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *bar = new QHBoxLayout;
    TBtnInput = AddToolButton(this, bar, QStringLiteral("TBtnInput"), QStringLiteral("导入(&I)"));
    ToolButton1 = AddToolButton(this, bar, QStringLiteral("ToolButton1"), QStringLiteral("字段对照"));
    ToolButton1->setVisible(false);
    ToolButton2 = AddToolButton(this, bar, QStringLiteral("ToolButton2"), QStringLiteral("对比"));
    ToolButton3 = AddToolButton(this, bar, QStringLiteral("ToolButton3"), QStringLiteral("新增"));
    ToolButton4 = AddToolButton(this, bar, QStringLiteral("ToolButton4"), QStringLiteral("更改"));
    ToolButton5 = AddToolButton(this, bar, QStringLiteral("ToolButton5"), QStringLiteral("打印"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addWidget(new QLabel(QStringLiteral("医保中心"), this));
    ExComBox_ybzx = new TExpandComboBox(this);
    ExComBox_ybzx->setObjectName(QStringLiteral("ExComBox_ybzx"));
    ExComBox_ybzx->setMinimumWidth(140);
    bar->addWidget(ExComBox_ybzx);
    bar->addWidget(new QLabel(QStringLiteral("路径："), this));
    LabelPath = new QLabel(this);
    LabelPath->setObjectName(QStringLiteral("LabelPath"));
    bar->addWidget(LabelPath, 1);
    layout->addLayout(bar);

    auto *upper = new QGroupBox(QStringLiteral("医保中心数据"), this);
    auto *upperLayout = new QVBoxLayout(upper);
    QueryTemp = new YkQuery(this);
    QueryTemp->setObjectName(QStringLiteral("QueryTemp"));
    DBGridEh1 = new YkGrid(upper);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryTemp);
    DBGridEh1->setReadOnly(true);
    upperLayout->addWidget(DBGridEh1, 1);
    LabelNote = new QLabel(Note, upper);
    LabelNote->setObjectName(QStringLiteral("LabelNote"));
    upperLayout->addWidget(LabelNote);
    layout->addWidget(upper, 1);

    auto *lower = new QGroupBox(QStringLiteral("对比结果"), this);
    auto *lowerLayout = new QVBoxLayout(lower);
    PageControl1 = new QTabWidget(lower);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QueryNew = new YkQuery(this);
    QueryNew->setObjectName(QStringLiteral("QueryNew"));
    QueryChange = new YkQuery(this);
    QueryChange->setObjectName(QStringLiteral("QueryChange"));
    DBGridEh2 = resultGrid(PageControl1, QStringLiteral("DBGridEh2"), QueryNew, false);
    DBGridEh3 = resultGrid(PageControl1, QStringLiteral("DBGridEh3"), QueryChange, true);
    PageControl1->addTab(DBGridEh2, QStringLiteral("新增目录"));
    PageControl1->addTab(DBGridEh3, QStringLiteral("目录变更"));
    lowerLayout->addWidget(PageControl1);
    layout->addWidget(lower, 1);

    for (QToolButton *b : {ToolButton2, ToolButton3, ToolButton4, ToolButton5})
        b->setEnabled(false);

    ConnectHandler(TBtnInput, this, &TFrmYK_YBMLDZ::TBtnInputClick);
    ConnectHandler(ToolButton2, this, &TFrmYK_YBMLDZ::ToolButton2Click);
    ConnectHandler(ToolButton3, this, &TFrmYK_YBMLDZ::ToolButton3Click);
    ConnectHandler(ToolButton4, this, &TFrmYK_YBMLDZ::ToolButton4Click);
    ConnectHandler(ToolButton5, this, &TFrmYK_YBMLDZ::ToolButton5Click);
    ConnectHandler(TBtnExit, this, &TFrmYK_YBMLDZ::TBtnExitClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });

    RunHandler([this] {
        QSqlQuery q = His().exec(QStringLiteral("SELECT YBMC00, YBZXLB FROM IC_YBBRLB WHERE FBBH00=3"
                                                " AND YBLB00=YBZXLB ORDER BY YBZXLB"));
        QStringList names, codes;
        // Names and codes are filled in step, because ValueAt later finds the code by the position
        // of the chosen name. No entry is selected at the start, so the user has to pick a centre
        // before centreChosen lets an import go on.
        while (q.next()) {
            names << q.value(0).toString().trimmed();
            codes << q.value(1).toString().trimmed();
        }
        ExComBox_ybzx->addItems(names);
        ExComBox_ybzx->SetValues(codes);
        ExComBox_ybzx->setCurrentIndex(-1);
    });
}

// Gives an empty string when nothing is selected or the position has no code; centreChosen takes
// that as no choice.
QString TFrmYK_YBMLDZ::centre() const
{
    const int i = ExComBox_ybzx->currentIndex();
    return i < 0 || i >= ExComBox_ybzx->Values().size() ? QString() : ExComBox_ybzx->ValueAt(i);
}

bool TFrmYK_YBMLDZ::centreChosen()
{
    if (!centre().isEmpty())
        return true;
    ShowWarning(QStringLiteral("请选择医保中心!"));
    ExComBox_ybzx->setFocus();
    return false;
}

// Titles are matched to the field map by position, so they must come in the map's order. Where the
// list is too short, the map's own heading is used: with an empty list every column gets it, with
// two titles for three fields only the third does. Hidden fields still get a column, so later
// positions do not shift.
void TFrmYK_YBMLDZ::buildStagingColumns(const QStringList &titles)
{
    const QList<InsuranceFieldMapRow> map = LoadInsuranceFieldMap(His());
    DBGridEh1->clearColumns();
    for (int i = 0; i < map.size(); ++i) {
        const int c = DBGridEh1->addColumn(map.at(i).column, titles.value(i, map.at(i).heading), 70);
        DBGridEh1->column(c).Visible = !map.at(i).hidden;
    }
    DBGridEh1->columnsChanged();
}

void TFrmYK_YBMLDZ::openStaging()
{
    QueryTemp->Close();
    QueryTemp->SQL = {QStringLiteral("SELECT ") + InsuranceStagingColumns().join(QStringLiteral(", ")) +
                          QStringLiteral(", YBZXLB FROM BM_YBSFXMTEMP"),
                      QStringLiteral("WHERE YBZXLB=?"), QStringLiteral("ORDER BY XMBH00")};
    QueryTemp->Params = {centre()};
    QueryTemp->Open();
    const bool rows = !QueryTemp->IsEmpty();
    // New staging rows make an earlier comparison out of date, so only comparing is offered, and
    // only when there are rows; applying and printing wait for the next ToolButton2Click.
    ToolButton2->setEnabled(rows);
    for (QToolButton *b : {ToolButton3, ToolButton4, ToolButton5})
        b->setEnabled(false);
}

void TFrmYK_YBMLDZ::TBtnInputClick()
{
    if (!centreChosen())
        return;
    QueryNew->Close();
    QueryChange->Close();
    const QString centre = this->centre();
    QSqlQuery count = His().exec(QStringLiteral("SELECT count(*) FROM BM_YBSFXMTEMP WHERE YBZXLB=?"), {centre});
    // Rows left from an earlier import can be used again. On No they are shown without reading a
    // file; the workbook's headings are not at hand then, so an empty title list lets the map's
    // headings stand.
    if (count.next() && count.value(0).toInt() > 0 &&
        !AskYesNo(QStringLiteral("是否重新导入数据?"), QStringLiteral("确认"))) {
        buildStagingColumns({});
        openStaging();
        return;
    }
    const QString file = FileDialogs().getOpenFileName(this, QStringLiteral("导入"),
                                                       QDir(ProgramFolder()).filePath(QStringLiteral("OperRecord")),
                                                       QStringLiteral("Doc files (*.xls *.xlsx)"));
    if (file.isEmpty())
        return;
    LabelPath->setText(file.trimmed());
    WorkbookSheet sheet;
    // Faults are kept in variables outside the block, so their messages appear only after the
    // progress display has gone out of scope.
    QString unreadable;
    QStringList titles;
    InsuranceSheetRead read;
    QString loadFault;
    {
        ProgressScope progress(QStringLiteral("导入医保目录"), 2);
        try {
            sheet = ReadFirstSheet(file.trimmed());
            titles = ChooseInsuranceHeadings(LoadInsuranceFieldMap(His()), SheetHeadings(sheet));
            read = ReadInsuranceSheet(sheet, titles);
        } catch (const WorkbookError &e) {
            unreadable = e.message();
        }
        // cancelled while only reading: the centre's staging rows stay as they were
        if (progress.Step(1, QStringLiteral("已读取%1行").arg(read.rows.size())))
            return;
        // Loading starts only with a readable, accepted workbook. The transaction keeps the load
        // whole: if it fails, the centre does not end up with half a list. From here on the answer
        // of Step is no longer looked at, so a cancel does not interrupt the write.
        if (unreadable.isEmpty() && read.fault.isEmpty()) {
            progress.Writing();
            try {
                DbTransaction t;
                LoadInsuranceStaging(read.rows, centre, His());
                t.commit();
            } catch (const DbError &e) {
                loadFault = e.message();
            }
            progress.Step(2);
        }
    }
    if (!unreadable.isEmpty()) {
        ShowError(unreadable);
        return;
    }
    // a refused workbook leaves the centre's staging rows as they were
    if (!read.fault.isEmpty()) {
        ShowWarning(read.fault);
        return;
    }
    if (!loadFault.isEmpty()) {
        ShowErrorDetail(QStringLiteral("错误"), QStringLiteral("导入中间表失败!"), loadFault);
        return;
    }
    buildStagingColumns(titles);
    openStaging();
    LabelNote->setText(QStringLiteral("共%1条记录").arg(read.rows.size()));
}

void TFrmYK_YBMLDZ::ToolButton2Click()
{
    if (!centreChosen())
        return;
    const QString centre = this->centre();
    QueryNew->Close();
    QueryNew->SQL = {InsuranceNewItemsSql()};
    QueryNew->Params = {centre};
    QueryNew->Open();
    QueryChange->Close();
    QueryChange->SQL = {InsuranceChangedItemsSql()};
    QueryChange->Params = {centre};
    QueryChange->Open();
    // QTabWidget sends currentChanged only when the page really changes. If the new items are
    // already in front, PageControl1Change is called directly, otherwise the buttons would stay
    // disabled as openStaging left them.
    if (PageControl1->currentIndex() != 0)
        PageControl1->setCurrentIndex(0); // tells PageControl1Change
    else
        PageControl1Change();
}

// Adding and changing are offered only while their own page is in front and has rows. With 12 new
// items and no changed ones, the first page offers adding and printing, and the second none of the
// three. A closed query counts as having no rows.
void TFrmYK_YBMLDZ::PageControl1Change()
{
    const bool onNew = PageControl1->currentIndex() == 0;
    YkQuery *shown = onNew ? QueryNew : QueryChange;
    const bool rows = shown->Active() && !shown->IsEmpty();
    ToolButton3->setEnabled(rows && onNew);
    ToolButton4->setEnabled(rows && !onNew);
    ToolButton5->setEnabled(rows);
}

// Hands CheckInsuranceItems the item numbers of the whole staging list and of the list about to be
// applied. The staging numbers are collected in row order, so the row in a fault can be used
// directly as QueryTemp's record number: 4 in the fault selects the row with index 4.
bool TFrmYK_YBMLDZ::checkItems(YkQuery *list)
{
    QStringList staging, applied;
    for (int row = 0; row < QueryTemp->RecordCount(); ++row)
        staging << QueryTemp->Value(row, QStringLiteral("XMBH00")).toString();
    for (int row = 0; row < list->RecordCount(); ++row)
        applied << list->Value(row, QStringLiteral("XMBH00")).toString();
    const std::optional<InsuranceItemFault> fault = CheckInsuranceItems(staging, applied);
    if (!fault)
        return true;
    ShowWarning(fault->message);
    QueryTemp->SetRecNo(fault->row);
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        if (DBGridEh1->column(c).FieldName.compare(QLatin1String("XMBH00"), Qt::CaseInsensitive) == 0)
            DBGridEh1->setSelectedIndex(c);
    return false;
}

void TFrmYK_YBMLDZ::applyItems(YkQuery *list, bool add)
{
    // nothing reaches the catalogue while a staging row must be corrected
    if (!checkItems(list))
        return;
    // One serial is fetched for the run, so the items applied together are passed the same number.
    const qint64 serial = InsuranceUpdateSerial(His());
    DbTransaction t;
    for (int row = 0; row < list->RecordCount(); ++row) {
        const InsuranceApplyResult r =
            ApplyInsuranceItem(list->Value(row, QStringLiteral("XMBH00")).toString(), add,
                               list->Value(row, QStringLiteral("YBZXLB")).toString(), serial, His());
        if (r.userMessage.isEmpty())
            continue;
        ShowErrorDetail(QStringLiteral("操作失败"), r.userMessage, r.systemMessage);
        // An empty user message means the item went through. After a failure the user decides for
        // the whole run: if item 4 of 10 fails, No undoes items 1 to 3 as well, while Yes goes on
        // with item 5 and the final commit covers the run.
        if (!AskYesNo(QStringLiteral("是否继续?"), QStringLiteral("确认"))) {
            t.rollback();
            return;
        }
    }
    t.commit();
}

void TFrmYK_YBMLDZ::ToolButton3Click()
{
    // Switched off before the work starts, so another click does not apply the same list again; it
    // also stays off when checkItems refuses the list. PageControl1Change sets it anew after the
    // next comparison.
    ToolButton3->setEnabled(false);
    applyItems(QueryNew, true);
}

void TFrmYK_YBMLDZ::ToolButton4Click()
{
    ToolButton4->setEnabled(false);
    applyItems(QueryChange, false);
}

void TFrmYK_YBMLDZ::ToolButton5Click()
{
    const bool onNew = PageControl1->currentIndex() == 0;
    // Prints the page in front, so grid and title must be chosen by the same flag. The date comes
    // from the workstation's clock.
    PrintGrid(onNew ? DBGridEh2 : DBGridEh3,
              HospitalShortName + (onNew ? QStringLiteral("医保新增目录") : QStringLiteral("医保变更目录")),
              QStringLiteral("医保中心:") + ExComBox_ybzx->currentText(), QString(),
              QStringLiteral("审核人:_________    制表人: ") + SessionEmployeeName + QStringLiteral("   制表时间:") +
                  WorkstationNow().toString(QStringLiteral("yyyy-MM-dd")),
              QString(), QString());
}

void TFrmYK_YBMLDZ::TBtnExitClick()
{
    close();
}
