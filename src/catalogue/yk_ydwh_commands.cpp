// The catalogue's commands on one drug or on the whole catalogue: stop, delete or
// re-enable the current drug, synchronise the pharmacies, export and print.
#include "catalogue/yk_ydwh.h"

#include "catalogue/druglist.h"
#include "foundation/db.h"
#include "foundation/expandcombobox.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "printing/gridprint.h"

#include <QTabWidget>

namespace {

// True only when the parameter reads "Y" after trimming; with no ParamCache or no such parameter
// it is false, and the strict stock tests apply.
bool tinyStockIsNone()
{
    return ParamCache && ParamCache->GetCS(QStringLiteral("YK_KCTYQFY"), QStringLiteral("N")).trimmed() == "Y";
}

} // namespace

// Asks about the store first, then the pharmacies, then the user. Each refusal shows its own
// message, so the caller only has to return on false. Nothing is written here, which lets it run
// before the transaction is opened.
bool TfrmYK_YDWH::mayStopUsedDrug(qint64 key)
{
    const bool tiny = tinyStockIsNone();
    // The two branches exclude each other: with any value but "Y" stock in a store blocks the
    // stop, with "Y" it is enough that a store still holds the drug, whatever its quantity.
    if (ParamYK_SFQYLSYP != QLatin1String("Y")) {
        if (CountStoresWithStock(key, tiny) > 0) {
            ShowInfo(tiny ? QStringLiteral("药品在药库还有库存,库存数量大于或等于0.001可忽略值,不能停用!"
                                           "请在药库系统库存查询菜单查询确认!")
                          : QStringLiteral("该药品在药库还有库存,不能停用!请在药库系统库存查询菜单查询确认!"));
            return false;
        }
    } else {
        const QString store = StoreHoldingDrug(key);
        if (!store.isEmpty()) {
            ShowInfo(store + QStringLiteral("隶属药品未移去,不能停用!请在药库系统隶属药品维护菜单查询确认!"));
            return false;
        }
    }
    // A total of 0.0004 shows the difference between the modes: the strict one refuses it as more
    // than 0, the tolerant one lets it pass because it is below 0.001.
    const double pharmacy = PharmacyStock(key);
    if (!tiny) {
        if (pharmacy > 0) {
            ShowInfo(QStringLiteral("该药品在药房还有库存,不能停用!请在药库系统药房药品库存查询菜单查询确认!"));
            return false;
        }
        // Only a total of exactly zero brings this extra question; a negative one goes straight on
        // to the last question.
        if (pharmacy == 0 && !AskYesNo(QStringLiteral("该药品还有隶属未停用,是否继续停用?"), AskCaption))
            return false;
    } else if (pharmacy >= 0.001) {
        ShowInfo(QStringLiteral("该药品在药房还有库存,合计库存数量大于或等于0.001可忽略值,不能停用!"
                                "请在药库系统药房药品库存查询菜单查询确认!"));
        return false;
    }
    return AskYesNo(QStringLiteral("该药品代码已经被使用,如果停用,系统将停止该药品的使用.\n是否继续?"), AskCaption);
}

// One button with three outcomes: re-enable, delete or stop. All questions are asked before the
// transaction begins, so none is held open while a dialog waits for the user.
void TfrmYK_YDWH::TBtnStopClick()
{
    if (QueryYD->IsEmpty() || QueryYD->RecNo() < 0)
        return;
    const qint64 key = QueryYD->FieldValue(QStringLiteral("YPNM00")).toLongLong();
    enum class Step { Reenable, Delete, Stop } step;
    bool storeRow = false;
    // The state chosen in the filter decides the direction, not a field of the drug itself.
    if (ECmb_YPZT->CurrentValue() == QLatin1String("1")) {
        if (!AskYesNo(QStringLiteral("真的要启用该药品编码吗?"), AskCaption))
            return;
        step = Step::Reenable;
        // Needs exactly "N" and a drug without store rows; the answer is handed to ReenableDrug
        // inside the transaction.
        storeRow = ParamYK_SFQYLSYP == QLatin1String("N") && CountStoreRows(key) == 0;
    } else {
        if (!AskYesNo(QStringLiteral("真的要停用该药品编码吗?"), AskCaption))
            return;
        // A drug with stock, documents or ledger rows is in use whatever its first-use date says:
        // deleting it would leave them without their drug.
        const bool used =
            !QueryYD->FieldValue(QStringLiteral("QYRQ00")).toString().trimmed().isEmpty() || !DrugHeldBy(key).isEmpty();
        if (!used) {
            if (!AskYesNo(QStringLiteral("该药品未被使用过，停用将直接删除药品编码，是否继续？"), AskCaption))
                return;
            step = Step::Delete;
        } else {
            if (!mayStopUsedDrug(key))
                return;
            step = Step::Stop;
        }
    }
    try {
        DbTransaction transaction;
        // At this site the pharmacy rows are marked before a deletion as well as before a stop,
        // and they share one commit with the change to the drug.
        if (step != Step::Reenable && IsSite(Site::S15))
            MarkPharmacyRowsStopped(key);
        if (step == Step::Reenable)
            ReenableDrug(key, storeRow);
        else if (step == Step::Delete)
            DeleteDrug(key);
        else
            StopDrug(key);
        transaction.commit();
    } catch (const DbError &e) {
        ShowSaveFailure(QStringLiteral("停用出错!*"), e);
        return;
    }
    // The drug leaves this list: come back to its neighbour.
    const int row = QueryYD->RecNo();
    // The next row, or the previous one when the drug is last: of 5 rows, row 1 gives 2 and row 4
    // gives 3. A single row gives -1, and then there is no key to look for.
    const int neighbour = row + 1 < QueryYD->RecordCount() ? row + 1 : row - 1;
    // The key is kept because row numbers may no longer fit once the list has been read again.
    const QVariant next = neighbour >= 0 ? QueryYD->Value(neighbour, QStringLiteral("YPNM00")) : QVariant();
    QueryYD->SetRecNo(neighbour);
    TBtnRefreshClick();
    for (int r = 0; r < QueryYD->RecordCount(); ++r)
        if (QueryYD->Value(r, QStringLiteral("YPNM00")) == next)
            QueryYD->SetRecNo(r);
}

// Starts without a question and does not reread the list on the screen afterwards.
void TfrmYK_YDWH::TBtnSyncClick()
{
    try {
        // The procedure commits nothing itself: the rows would wait for the next commit.
        DbTransaction transaction;
        SynchroniseCatalogue();
        transaction.commit();
    } catch (const DbError &e) {
        ShowErrorDetail(QStringLiteral("错误"), e.message(), e.detail());
        return;
    }
    ShowInfo(QStringLiteral("药品基本信息同步成功!"));
}

void TfrmYK_YDWH::TBtnExportClick()
{
    // Reads the catalogue afresh instead of using the list, so the filters on the screen have no
    // effect: every drug without a stop date is included. The dosage form comes from a subquery on
    // both form and category, which keeps a drug with no matching form, its name left empty.
    YkQuery query;
    query.SQL = {QStringLiteral("select YPNM00,PYSM00,WBSM00,YPMC00,YPTYM0,YPGG00,KCDW00,"),
                 QStringLiteral("(SELECT J.JXMC00 FROM BM_YPJX00 J WHERE D.JXBH00=J.JXBH00 AND D.LBBH00=J.LBBH00)"
                                " JXMC00"),
                 QStringLiteral("from bm_yd0000 d where TZRQ00 is null"), QStringLiteral("order by YPBM00")};
    query.Open();
    // Declared after the query so that it is destroyed first, while its data set still exists.
    YkGrid grid(this);
    grid.setObjectName(QStringLiteral("DBGridEhExport"));
    grid.setVisible(false);
    grid.setDataSet(&query);
    const QStringList fields = {QStringLiteral("YPNM00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00"),
                                QStringLiteral("YPMC00"), QStringLiteral("YPTYM0"), QStringLiteral("YPGG00"),
                                QStringLiteral("KCDW00"), QStringLiteral("JXMC00")};
    const QStringList titles = {QStringLiteral("药品内码"), QStringLiteral("拼音首码"), QStringLiteral("五笔首码"),
                                QStringLiteral("商品名"),   QStringLiteral("通用名"),   QStringLiteral("规格"),
                                QStringLiteral("库存单位"), QStringLiteral("剂型名称")};
    // Fields and titles are paired by position, so a new column needs an entry at the same place
    // in both lists.
    for (qsizetype i = 0; i < fields.size(); ++i)
        grid.addColumn(fields.at(i), titles.at(i));
    PrintGrid(&grid, HospitalFullName + QStringLiteral("药品目录"), QString(), QString(), QString(), QString(),
              QString());
}

void TfrmYK_YDWH::TBtnPrintClick()
{
    if (QueryYD->IsEmpty())
        return;
    const QString subtitle = QStringLiteral("药理类别:") + pharmacologyText() + QString(35, ' ') +
                             QStringLiteral("剂型:") + dosageFormText() + QString(25, ' ');
    const QString footer = QStringLiteral("操作员:") + SessionEmployeeName + QString(51, ' ') +
                           QStringLiteral("打印日期：") + ServerDate();
    // Any page other than the first prints the second grid.
    PrintGrid(PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2, QStringLiteral("药品信息"), subtitle, footer,
              QString(), QString(), QString());
}
