#include "stock/stockcolumns.h"

namespace {

const StockColumn DrugStockTable[] = {
    {"CPID00", "产品ID", 70},
    {"YPBM00", "药品编码", 70},
    {"YPMC00", "药品名称", 150, {}, StockColumn::Text, "合计"},
    {"YPGG00", "规格", 80, {}, StockColumn::Count},
    {"PYSM00", "拼音首码", 60},
    {"WBSM00", "五笔首码", 60},
    {"GJJ000", "购进价", 70},
    {"ZXGJDJ", "最新购进价", 70},
    {"PFJ000", "批发价", 70},
    {"LSJ000", "零售价", 70},
    {"KCSL00", "库存数量", 70, {}, StockColumn::Sum},
    {"GJJE00", "购进金额", 80, "0.00", StockColumn::Sum},
    {"PFJE00", "批发金额", 80, "0.00", StockColumn::Sum},
    {"KCJE00", "库存金额", 80, "0.00", StockColumn::Sum},
    {"PDXH00", "盘点序号", 60},
    {"KCDW00", "库存单位", 50},
    {"JLDW00", "计量单位", 50},
    {"ZYFYDW", "住院单位", 50},
    {"MZFYDW", "门诊单位", 50},
    {"K2J000", "库存换算", 50},
    {"Z2J000", "住院换算", 50},
    {"M2J000", "门诊换算", 50},
    {"KCSX00", "库存上限", 60, "0.00"},
    {"KCXX00", "库存下限", 60, "0.00"},
    {"CE0000", "差价", 70, "0.00", StockColumn::Sum},
    {"GHDWMC", "供货单位", 120},
    {"SCCJZW", "生产厂家", 120},
    {"YPMLBZ", "药品目录备注", 100},
    {"ZBQMC0", "中标期", 80},
};

const StockColumn BatchStockTable[] = {
    {"RKDH00", "入库单号", 100},
    {"YPMC00", "药品名称", 0},
    {"YPGG00", "规格", 0},
    {"KCDW00", "单位", 0},
    // the price the batch was bought at; YGJDJ0 holds a receipt line's copy price only
    {"RKGJDJ", "原购进价", 70},
    {"GJDJ00", "购进价", 70},
    {"LSJ000", "零售价", 70, "0.00"},
    {"RKSL00", "入库数量", 70, {}, StockColumn::Sum},
    {"PCKC00", "批次库存", 70, {}, StockColumn::Sum},
    {"JHRQ00", "进货日期", 80},
    {"SCPH00", "生产批号", 80},
    {"YPSXRQ", "有效期", 80},
    {"SCCJZW", "生产厂家", 120},
    {"GHDWMC", "供货单位", 120},
    {"CFWZMC", "存放位置", 80},
    {"BZ0000", "备注", 100},
};

} // namespace

QList<StockColumn> DrugStockColumns()
{
    return GridColumnList(DrugStockTable);
}

QList<StockColumn> BatchStockColumns()
{
    return GridColumnList(BatchStockTable);
}

QList<StockColumn> ResearchDrugStockColumns()
{
    QList<StockColumn> c = DrugStockColumns();
    // No product id or bid period; the observed disease leads, the medication number
    // follows the retail price, the maker stands among the prices.
    DropGridColumns(c, {"CPID00", "ZBQMC0"});
    InsertGridColumns(c, nullptr, {{"GCBZMC", "观察病种", 100}});
    MoveGridColumn(c, "SCCJZW", "PFJ000");
    InsertGridColumns(c, "LSJ000", {{"BH0000", "用药编号", 70}});
    // Units and factors under the research store's own captions.
    RetitleGridColumn(c, "JLDW00", "剂量单位");
    RetitleGridColumn(c, "K2J000", "K/J转换率", 60);
    RetitleGridColumn(c, "Z2J000", "Z/J转换率", 60);
    RetitleGridColumn(c, "M2J000", "M/J转换率", 60);
    return c;
}

QList<StockColumn> ResearchBatchStockColumns()
{
    QList<StockColumn> c = BatchStockColumns();
    // No original purchase price; the retail price as stored; the medication number
    // after the receipt date.
    DropGridColumns(c, {"RKGJDJ"});
    FindGridColumn(c, "LSJ000")->format = nullptr;
    RetitleGridColumn(c, "PCKC00", "库存数量");
    InsertGridColumns(c, "JHRQ00", {{"BH0000", "用药编号", 70}});
    return c;
}
