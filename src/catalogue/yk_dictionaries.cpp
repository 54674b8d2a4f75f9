#include "catalogue/yk_dictionaries.h"

#include "foundation/expandcombobox.h"
#include "foundation/session.h"

namespace {

using Col = DictionaryColumn;

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

Col hidden(const char *field)
{
    Col c{S(field), S(field)};
    c.visible = false;
    return c;
}

Col initials(const char *field, const char *title)
{
    return Col{S(field), S(title), 70};
}

DictionaryMember supplier()
{
    DictionaryMember m;
    m.formName = S("frmYK_GHDW");
    m.caption = S("供货单位维护");
    m.printTitle = S("药品供货单位");
    m.table = S("BM_YPGHDW");
    m.sql = {S("select * from BM_YPGHDW"), S("order by GHDWBH")};
    Col voidFlag{S("ZFBZ00"), S("作废"), 40};
    voidFlag.checkbox = true;
    Col discount{S("SFKLYX"), S("是否扣率优先"), 80};
    discount.checkbox = true;
    m.columns = {voidFlag,
                 {S("GHDWBH"), S("编号"), 60},
                 {S("GHDWMC"), S("名称"), 220},
                 {S("GHDWDH"), S("电话"), 100},
                 {S("GHDWDZ"), S("地址"), 200},
                 initials("WBSM00", "五笔首码"),
                 initials("PYSM00", "拼音首码"),
                 {S("KHYY00"), S("开户银行"), 150},
                 {S("YHZH00"), S("银行账户"), 150},
                 {S("YZBM00"), S("邮政编码"), 70},
                 discount,
                 {S("SWDJH0"), S("税务登记号"), 150}};
    m.keys = {S("GHDWNM")};
    m.keyExpression = S("10000+nextval('SQ_BM_BMBM00_BMBH00')");
    m.codeField = S("GHDWBH");
    m.seedCode = S("0001");
    m.nameField = S("GHDWMC");
    m.required = {S("ZFBZ00"), S("GHDWBH")};
    m.blankField = S("GHDWMC");
    m.newVoidFlag = true;
    m.showDelete = false;
    m.supplierExport = true;
    return m;
}

DictionaryMember pharmacology()
{
    DictionaryMember m;
    m.formName = S("frmYK_YPYLWH");
    m.caption = S("药品药理维护");
    m.printTitle = S("药品药理类别");
    m.table = S("BM_YPYL00");
    m.sql = {S("select * from BM_YPYL00 where LBBH00=?"), S("order by YLBH00")};
    m.byCategory = true;
    m.columns = {{S("YLBH00"), S("编号"), 80},
                 {S("YLMC00"), S("名称"), 200},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码"),
                 {S("YLMCYW"), S("英文名"), 200}};
    m.keys = {S("LBBH00"), S("YLBH00")};
    m.codeField = S("YLBH00");
    m.seedCode = S("01");
    m.nameField = S("YLMC00");
    m.required = {S("YLBH00"), S("YLMC00"), S("PYSM00")};
    m.blankField = S("LBBH00");
    m.editAllOnAdd = true;
    return m;
}

DictionaryMember dosageForm()
{
    DictionaryMember m;
    m.formName = S("frmYK_YPJXWH");
    m.caption = S("药品剂型维护");
    m.printTitle = S("药品剂型类别");
    m.table = S("BM_YPJX00");
    m.sql = {S("select * from BM_YPJX00 where LBBH00=?"), S("order by JXBH00")};
    m.byCategory = true;
    Col order{S("SXH000"), S("顺序号"), 60};
    order.visible = false;
    m.columns = {{S("JXBH00"), S("编码"), 80},   {S("JXMC00"), S("名称"), 160},   initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码"), {S("JXMCYW"), S("英文名"), 200}, order};
    m.keys = {S("LBBH00"), S("JXBH00")};
    m.codeField = S("JXBH00");
    m.seedCode = S("01");
    m.nameField = S("JXMC00");
    m.required = {S("JXBH00"), S("JXMC00"), S("PYSM00"), S("WBSM00")};
    m.blankField = S("LBBH00");
    return m;
}

DictionaryMember manufacturer()
{
    DictionaryMember m;
    m.formName = S("frmYK_SCCJ");
    m.caption = S("药品厂家维护");
    m.printTitle = S("药品生产厂家");
    m.table = S("BM_YPSCCJ");
    m.sql = {S("select SCCJBH,SCCJZW,SCCJYW,PYSM00,WBSM00,ZFBZ00,SX0000"), S("from BM_YPSCCJ"),
             S("order by length(trim(sccjbh)),sccjbh")};
    m.columns = {{S("SCCJBH"), S("编号"), 80},
                 {S("SCCJZW"), S("名称"), 260},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码"),
                 hidden("SCCJYW"),
                 hidden("ZFBZ00"),
                 hidden("SX0000")};
    m.keys = {S("SCCJBH")};
    m.codeField = S("SCCJBH");
    m.seedCode = S("0001");
    m.nameField = S("SCCJZW");
    m.required = {S("SCCJBH"), S("SCCJZW")};
    m.blankField = S("SCCJZW");
    m.newVoidFlag = true;
    m.showDelete = false;
    return m;
}

DictionaryMember storagePlace()
{
    DictionaryMember m;
    m.formName = S("frmYK_CFWZ");
    m.caption = S("药品存放位置维护");
    m.printTitle = S("药品存放位置");
    m.table = S("BM_YPCFWZ");
    m.sql = {S("select * from BM_YPCFWZ"), S("where BMBH00=?"), S("order by CFWZBH")};
    m.byStore = true;
    m.columns = {{S("CFWZBH"), S("编号"), 60},
                 {S("CFWZMC"), S("名称"), 200},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码")};
    m.keys = {S("BMBH00"), S("CFWZBH")};
    m.codeField = S("CFWZBH");
    m.seedCode = S("01");
    m.nameField = S("CFWZMC");
    m.required = {S("CFWZBH"), S("CFWZMC")};
    m.blankField = S("BMBH00");
    return m;
}

DictionaryMember unit()
{
    DictionaryMember m;
    m.formName = S("frmYK_DW");
    m.caption = S("药品单位维护");
    m.printTitle = S("药品单位");
    m.table = S("BM_YPDW00");
    m.sql = {S("select * from BM_YPDW00"), S("order by YPDWBH")};
    m.columns = {{S("YPDWBH"), S("编号"), 60},
                 {S("YPDWMC"), S("名称"), 120},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码")};
    m.keys = {S("YPDWBH")};
    m.codeField = S("YPDWBH");
    m.seedCode = S("01");
    m.nameField = S("YPDWMC");
    m.required = {S("YPDWBH"), S("YPDWMC")};
    m.blankField = S("YPDWMC");
    m.showHelp = true;
    m.deleteError = S("删除出错!*");
    return m;
}

DictionaryMember tenderPeriod()
{
    DictionaryMember m;
    m.formName = S("frmYK_ZBQWH");
    m.caption = S("中标期维护");
    m.table = S("BM_ZBQZD0");
    m.sql = {S("SELECT * FROM BM_ZBQZD0 ORDER BY ZBQNM0")};
    m.columns = {{S("ZBQBH0"), S("编号"), 80}, {S("ZBQMC0"), S("中标期名称"), 260}};
    m.keys = {S("ZBQNM0")};
    m.keyExpression = S("nextval('SQ_BM_ZBQZD0_ZBQNM0')");
    m.codeField = S("ZBQBH0");
    m.blankField = S("ZBQBH0");
    m.reduced = true;
    return m;
}

DictionaryMember attribute(bool statistic)
{
    DictionaryMember m;
    const QString code = statistic ? S("TJLXBH") : S("SXBH00");
    const QString name = statistic ? S("TJLXMC") : S("SXMC00");
    m.formName = statistic ? S("frmYK_TJLXWH") : S("frmYK_YPSXWH");
    m.caption = statistic ? S("统计类型维护") : S("药品属性维护");
    m.printTitle = statistic ? QString() : S("药品特殊属性一览");
    m.table = statistic ? S("BM_YPTJLX") : S("BM_YPSX00");
    m.sql = {S("select * from ") + m.table + S(" order by ") + code};
    m.columns = {{code, S("编号"), 60},
                 {name, S("名称"), 160},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码"),
                 {S("BZ0000"), S("备注"), 250}};
    m.keys = {code};
    m.codeField = code;
    m.seedCode = S("01");
    m.nameField = name;
    m.required = {code, name, S("PYSM00")};
    m.blankField = name;
    m.editAllOnAdd = true;
    if (statistic) {
        m.showLocate = false;
        m.showOptions = false;
        m.showPrint = false;
    }
    return m;
}

DictionaryMember category()
{
    DictionaryMember m;
    m.formName = S("frmYK_YPLBWH");
    m.caption = S("药品类别维护");
    m.table = S("BM_YPLB00");
    m.sql = {S("SELECT LBBH00,LBMC00,MRJCL0 FROM BM_YPLB00 ORDER BY LBBH00")};
    Col name{S("LBMC00"), S("类别名称"), 160};
    name.readOnly = true;
    m.columns = {name, {S("MRJCL0"), S("默认加成率"), 100}};
    m.keys = {S("LBBH00")};
    m.codeField = S("LBBH00");
    m.blankField = S("LBBH00");
    m.written = {S("MRJCL0")};
    m.reduced = true;
    m.insertable = false;
    return m;
}

} // namespace

TfrmYK_GHDW::TfrmYK_GHDW(QWidget *parent) : TfrmCodeDictionary(supplier(), parent) {}
TfrmYK_YPYLWH::TfrmYK_YPYLWH(QWidget *parent) : TfrmCodeDictionary(pharmacology(), parent) {}

TfrmYK_YPJXWH::TfrmYK_YPJXWH(QWidget *parent) : TfrmCodeDictionary(dosageForm(), parent)
{
    const int index = CategoryIndexForStore(SessionDeptName);
    if (ECmb_YPLB && index < ECmb_YPLB->count())
        ECmb_YPLB->SetItemIndex(index);
}

int TfrmYK_YPJXWH::CategoryIndexForStore(const QString &storeName)
{
    if (storeName.contains(QStringLiteral("西")))
        return 0;
    if (storeName.contains(QStringLiteral("成")))
        return 1;
    if (storeName.contains(QStringLiteral("草")) || storeName.contains(QStringLiteral("中")))
        return 2;
    return 0;
}

TfrmYK_SCCJ::TfrmYK_SCCJ(QWidget *parent) : TfrmCodeDictionary(manufacturer(), parent) {}
TfrmYK_CFWZ::TfrmYK_CFWZ(QWidget *parent) : TfrmCodeDictionary(storagePlace(), parent) {}
TfrmYK_DW::TfrmYK_DW(QWidget *parent) : TfrmCodeDictionary(unit(), parent) {}
TfrmYK_ZBQWH::TfrmYK_ZBQWH(QWidget *parent) : TfrmCodeDictionary(tenderPeriod(), parent) {}
TfrmYK_YPSXWH::TfrmYK_YPSXWH(QWidget *parent) : TfrmCodeDictionary(attribute(false), parent) {}
TfrmYK_TJLXWH::TfrmYK_TJLXWH(QWidget *parent) : TfrmCodeDictionary(attribute(true), parent) {}
TfrmYK_YPLBWH::TfrmYK_YPLBWH(QWidget *parent) : TfrmCodeDictionary(category(), parent) {}
