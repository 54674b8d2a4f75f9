/*
 * Shows a read-only list of drugs with their insurance charge mapping, narrowed by patient class
 * and insurance category. The first showing fills the class list; choosing a class loads its
 * categories and selects the first. Neither choice reloads the grid: only the refresh button
 * builds and opens the statement, from whatever the two boxes hold at that moment. Patient class 1
 * is left out of the class list, the category lookup and the result.
 */
#include "catalogue/mzsf_ybsfxm.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

TfrmMZSF_YBSFXM::TfrmMZSF_YBSFXM(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmMZSF_YBSFXM"));
    setWindowTitle(QStringLiteral("医保收费项目查询"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    TBtnRefresh = AddToolButton(this, bar, QStringLiteral("TBtnRefresh"), QStringLiteral("刷新(&R)"));
    TBtnLocate = AddToolButton(this, bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    const NoteNavigator navigator = AddNoteNavigator(this, bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("费别："), this));
    ComboFB = new TExpandComboBox(this);
    ComboFB->setObjectName(QStringLiteral("ComboFB"));
    ComboFB->setMinimumWidth(120);
    filters->addWidget(ComboFB);
    filters->addWidget(new QLabel(QStringLiteral("医保类别："), this));
    ComboYBLB = new TExpandComboBox(this);
    ComboYBLB->setObjectName(QStringLiteral("ComboYBLB"));
    ComboYBLB->setMinimumWidth(140);
    filters->addWidget(ComboYBLB);
    filters->addStretch(1);
    layout->addLayout(filters);

    QueryXM = new YkQuery(this);
    QueryXM->setObjectName(QStringLiteral("QueryXM"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryXM);
    // The order matters: the footers below address their columns by position, 0 for the name and 2
    // for the patient class. The field names must match the columns or aliases of the statement in
    // TBtnRefreshClick.
    const QList<std::pair<const char *, const char *>> columns = {
        {"XMMC00", "名称"},     {"YPGG00", "规格"},     {"FBMC00", "费别"},
        {"YBMC00", "医保类别"}, {"XMJE00", "金额"},     {"ZFBL00", "自付比例"},
        {"PYSM00", "拼音首码"}, {"WBSM00", "五笔首码"}, {"BZ0000", "备注"}};
    for (const auto &[field, title] : columns)
        DBGridEh1->addColumn(QString::fromUtf8(field), QString::fromUtf8(title), 90);
    DBGridEh1->setFooterRowCount(1);
    YkGridFooter total;
    total.kind = YkGridFooter::Text;
    total.text = QStringLiteral("合计:");
    YkGridFooter count;
    count.kind = YkGridFooter::Count;
    DBGridEh1->column(0).Footers = {total};
    DBGridEh1->column(2).Footers = {count};
    DBGridEh1->columnsChanged();
    DBGridEh1->setReadOnly(true);
    DBGridEh1->AllowInsert = DBGridEh1->AllowDelete = DBGridEh1->AllowAppend = false;
    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) {
        // Tab and Backtab are left out of the cell movement and return false; every other key goes
        // to GridMoveCell.
        if (e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab)
            return false;
        int key = e->key();
        GridMoveCell(this, DBGridEh1, key, e->modifiers());
        return true;
    };
    layout->addWidget(DBGridEh1, 1);

    // The navigator was placed in the toolbar before QueryXM existed, so it can be tied to the
    // query only now.
    ConnectNoteNavigator(navigator, QueryXM);
    // This signal also fires when code changes the index, not just the user, which is why FormShow
    // blocks it while filling the box.
    connect(ComboFB, &QComboBox::currentIndexChanged, this, [this] { RunHandler([this] { PatientClassChange(); }); });
    ConnectHandler(TBtnRefresh, this, &TfrmMZSF_YBSFXM::TBtnRefreshClick);
    ConnectHandler(TBtnLocate, this, &TfrmMZSF_YBSFXM::TBtnLocateClick);
    ConnectHandler(TBtnExit, this, &TfrmMZSF_YBSFXM::TBtnExitClick);
}

void TfrmMZSF_YBSFXM::FirstShown()
{
    FormShow();
}

void TfrmMZSF_YBSFXM::FormShow()
{
    MarkFirstShown();
    QSqlQuery q = His().exec(QStringLiteral("SELECT FBBH00, FBMC00 FROM VW_BM_BRFBB0 WHERE FBBH00<>1 ORDER BY FBBH00"));
    QStringList names, codes;
    while (q.next()) {
        codes << q.value(0).toString().trimmed();
        names << q.value(1).toString().trimmed();
    }
    // Clearing and refilling would otherwise run PatientClassChange, and its query, for
    // intermediate selections. The block lasts until the method returns.
    const QSignalBlocker block(ComboFB);
    ComboFB->clear();
    ComboFB->addItems(names);
    ComboFB->SetValues(codes);
    // A combo box selects its first entry when filled from empty; -1 undoes that, so a refresh
    // before any choice covers all listed classes.
    ComboFB->SetItemIndex(-1);
    ComboFB->setFocus();
}

// Reloads the categories of the class shown in ComboFB, found by its name rather than its code.
// With no class selected the name matches nothing, and the category box ends up empty with index
// -1, which drops the category condition from the next refresh.
void TfrmMZSF_YBSFXM::PatientClassChange()
{
    QSqlQuery q = His().exec(QStringLiteral("SELECT a.YBZXLB, a.YBMC00 FROM IC_YBBRLB a, BM_BRFBB0 b "
                                            "WHERE a.FBBH00=b.FBBH00 AND b.FBMC00=? AND b.FBBH00<>1 "
                                            "ORDER BY a.YBLB00 DESC"),
                             {ComboFB->currentText()});
    QStringList names, codes;
    while (q.next()) {
        codes << q.value(0).toString().trimmed();
        names << q.value(1).toString().trimmed();
    }
    ComboYBLB->clear();
    ComboYBLB->addItems(names);
    ComboYBLB->SetValues(codes);
    // The rows come in descending YBLB00 order, so the preselected category is the one with the
    // highest value.
    ComboYBLB->SetItemIndex(names.isEmpty() ? -1 : 0);
}

void TfrmMZSF_YBSFXM::TBtnRefreshClick()
{
    // The remark is a subquery with LIMIT 1: an item without a catalogue entry stays in the list
    // with an empty remark, and several entries neither multiply the row nor make the subquery
    // fail. The other tables are inner joins, so a mapping without a matching drug, class or
    // category is dropped.
    QStringList sql{QStringLiteral(
        "SELECT a.SFYP00, a.SFXMID, b.YPMC00 AS XMMC00, a.FBBH00, b.PYSM00, b.WBSM00, b.YPGG00, c.FBMC00, a.YBZXLB, "
        "d.YBMC00, a.XMJE00, a.ZFBL00, a.SCZFJE, "
        "(SELECT e.BZ0000 FROM BM_YBSFXM e WHERE e.YBZXLB=a.YBZXLB AND e.FBBH00=a.FBBH00 AND e.XMBH00=a.YBXMBH "
        "LIMIT 1) AS BZ0000 "
        "FROM VW_BM_YBSFDY a, BM_YD0000 b, VW_BM_BRFBB0 c, IC_YBBRLB d "
        "WHERE a.SFXMID=b.YPNM00 AND a.FBBH00=c.FBBH00 AND a.YBZXLB=d.YBZXLB")};
    QVariantList params;
    // Each optional condition adds its placeholder and its value together, in the same order. With
    // both boxes chosen the values are class name, then category name; with neither, Params stays
    // empty.
    if (ComboFB->ItemIndex() >= 0) {
        sql << QStringLiteral(" AND FBMC00=?");
        params << ComboFB->currentText();
    }
    if (ComboYBLB->ItemIndex() >= 0) {
        sql << QStringLiteral(" AND YBMC00=?");
        params << ComboYBLB->currentText();
    }
    // SFXMID is matched with the drug key YPNM00, so only rows marked 'Y' in SFYP00 are taken.
    // Drugs with a stop date are left out.
    sql << QStringLiteral(" AND a.FBBH00<>1 AND a.SFYP00='Y' AND b.TZRQ00 IS NULL");
    QueryXM->SQL = sql;
    QueryXM->Params = params;
    QueryXM->Open();
    ClearGridFilter(DBGridEh1);
}

void TfrmMZSF_YBSFXM::TBtnLocateClick()
{
    ShowGridFilterDialog(DBGridEh1);
}

void TfrmMZSF_YBSFXM::TBtnExitClick()
{
    close();
}

void TfrmMZSF_YBSFXM::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // The base form sees the key first and receives it by reference; if it changes the key to 0,
    // none of the branches below applies.
    TfrmOperateModel::FormKeyDown(key, shift);
    QWidget *focus = focusWidget();
    if (key == Qt::Key_Space && (focus == ComboFB || focus == ComboYBLB)) {
        // The condition lets only the two combo boxes reach this cast. Setting key to 0 afterwards
        // reports the key as used to the caller.
        static_cast<QComboBox *>(focus)->showPopup();
        key = 0;
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focus == ComboFB) {
        // Enter moves on from the class box only; in the category box this method leaves it alone,
        // and Left leads back.
        ComboYBLB->setFocus();
        key = 0;
    } else if (key == Qt::Key_Left && focus == ComboYBLB) {
        ComboFB->setFocus();
        key = 0;
    }
}
