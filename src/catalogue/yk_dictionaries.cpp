/*
 * Describes the code dictionaries as data: each builder returns a DictionaryMember with the table,
 * its statement, columns, keys and rules, and the common screen TfrmCodeDictionary is constructed
 * from that description. CodeDictionaryMember picks the builder for an enumerator. Dosage forms
 * are not in that enumeration, because their screen is a class of its own that also chooses the
 * category it opens on. Field and table names are plain text that the compiler cannot check, so a
 * renamed database column has to be followed up in each list that names it.
 */
#include "catalogue/yk_dictionaries.h"

#include "catalogue/classfilterbar.h"
#include "foundation/expandcombobox.h"
#include "foundation/session.h"

namespace {

using Col = DictionaryColumn;

// The literals hold Chinese titles, so they are decoded as UTF-8 and not as Latin-1.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// The column carries its field without being shown, so the field name is enough as a title.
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

// The screen, its print title and the statement of the table it keeps.
DictionaryMember member(const char *formName, const char *caption, const char *printTitle, const char *table,
                        const QStringList &sql)
{
    DictionaryMember m;
    m.formName = S(formName);
    m.caption = S(caption);
    m.printTitle = S(printTitle);
    m.table = S(table);
    m.sql = sql;
    return m;
}

// The key, the code proposed from seed onwards, the name, the fields a row needs and
// the field whose emptiness marks a row left blank.
void coded(DictionaryMember &m, const QStringList &keys, const QString &code, const char *seed, const QString &name,
           const QStringList &required, const QString &blank)
{
    m.keys = keys;
    m.codeField = code;
    m.seedCode = S(seed);
    m.nameField = name;
    m.required = required;
    m.blankField = blank;
}

DictionaryMember supplier()
{
    DictionaryMember m = member("frmYK_GHDW", "供货单位维护", "药品供货单位", "BM_YPGHDW",
                                {S("select * from BM_YPGHDW"), S("order by GHDWBH")});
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
    coded(m, {S("GHDWNM")}, S("GHDWBH"), "0001", S("GHDWMC"), {S("ZFBZ00"), S("GHDWBH")}, S("GHDWMC"));
    // The key GHDWNM is not among the columns, so nobody types it: the database forms it from the
    // sequence, and a next value of 25 gives 10025.
    m.keyExpression = S("10000+nextval('SQ_BM_BMBM00_BMBH00')");
    m.newVoidFlag = true;
    // Without a delete button the void checkbox is the way to put a supplier out of use.
    m.showDelete = false;
    m.supplierExport = true;
    return m;
}

DictionaryMember pharmacology()
{
    // The ? takes the category, so the screen lists the classes of one category at a time.
    DictionaryMember m = member("frmYK_YPYLWH", "药品药理维护", "药品药理类别", "BM_YPYL00",
                                {S("select * from BM_YPYL00 where LBBH00=?"), S("order by YLBH00")});
    m.byCategory = true;
    m.columns = {{S("YLBH00"), S("编号"), 80},
                 {S("YLMC00"), S("名称"), 200},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码"),
                 {S("YLMCYW"), S("英文名"), 200}};
    // The key is category and code together: code 01 can occur in two categories. For the same
    // reason usedBy names both fields; comparing YLBH00 alone would count drugs of another
    // category as users of this class.
    coded(m, {S("LBBH00"), S("YLBH00")}, S("YLBH00"), "01", S("YLMC00"), {S("YLBH00"), S("YLMC00"), S("PYSM00")},
          S("LBBH00"));
    m.usedBy = {S("BM_YD0000"), {S("LBBH00"), S("YLBH00")}};
    m.editAllOnAdd = true;
    return m;
}

DictionaryMember dosageForm()
{
    DictionaryMember m = member("frmYK_YPJXWH", "药品剂型维护", "药品剂型类别", "BM_YPJX00",
                                {S("select * from BM_YPJX00 where LBBH00=?"), S("order by JXBH00")});
    m.byCategory = true;
    Col order{S("SXH000"), S("顺序号"), 60};
    order.visible = false;
    m.columns = {{S("JXBH00"), S("编码"), 80},   {S("JXMC00"), S("名称"), 160},   initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码"), {S("JXMCYW"), S("英文名"), 200}, order};
    // A row here needs WBSM00 as well, which a pharmacology row does not.
    coded(m, {S("LBBH00"), S("JXBH00")}, S("JXBH00"), "01", S("JXMC00"),
          {S("JXBH00"), S("JXMC00"), S("PYSM00"), S("WBSM00")}, S("LBBH00"));
    m.usedBy = {S("BM_YD0000"), {S("LBBH00"), S("JXBH00")}};
    m.keepsLayout = true;
    return m;
}

DictionaryMember manufacturer()
{
    // Codes are text of varying length, so the length is compared first: 999 comes before 1000,
    // while plain text order would put 1000 ahead of it.
    DictionaryMember m = member("frmYK_SCCJ", "药品厂家维护", "药品生产厂家", "BM_YPSCCJ",
                                {S("select SCCJBH,SCCJZW,SCCJYW,PYSM00,WBSM00,PYSMSR,WBSMSR,ZFBZ00,SX0000"),
                                 S("from BM_YPSCCJ"), S("order by length(trim(sccjbh)),sccjbh")});
    m.columns = {{S("SCCJBH"), S("编号"), 80},
                 {S("SCCJZW"), S("名称"), 260},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码"),
                 hidden("SCCJYW"),
                 hidden("ZFBZ00"),
                 hidden("SX0000")};
    coded(m, {S("SCCJBH")}, S("SCCJBH"), "0001", S("SCCJZW"), {S("SCCJBH"), S("SCCJZW")}, S("SCCJZW"));
    m.usedBy = {S("BM_YD0000"), {S("SCCJBH")}};
    m.newVoidFlag = true;
    m.showDelete = false;
    return m;
}

DictionaryMember storagePlace()
{
    // The ? takes the current store, and the store is part of the key, so two stores can each have
    // a place 01.
    DictionaryMember m = member("frmYK_CFWZ", "药品存放位置维护", "药品存放位置", "BM_YPCFWZ",
                                {S("select * from BM_YPCFWZ"), S("where BMBH00=?"), S("order by CFWZBH")});
    m.byStore = true;
    m.columns = {{S("CFWZBH"), S("编号"), 60},
                 {S("CFWZMC"), S("名称"), 200},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码")};
    coded(m, {S("BMBH00"), S("CFWZBH")}, S("CFWZBH"), "01", S("CFWZMC"), {S("CFWZBH"), S("CFWZMC")}, S("BMBH00"));
    return m;
}

DictionaryMember unit()
{
    DictionaryMember m = member("frmYK_DW", "药品单位维护", "药品单位", "BM_YPDW00",
                                {S("select * from BM_YPDW00"), S("order by YPDWBH")});
    m.columns = {{S("YPDWBH"), S("编号"), 60},
                 {S("YPDWMC"), S("名称"), 120},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码")};
    coded(m, {S("YPDWBH")}, S("YPDWBH"), "01", S("YPDWMC"), {S("YPDWBH"), S("YPDWMC")}, S("YPDWMC"));
    m.showHelp = true;
    m.deleteError = S("删除出错!*");
    return m;
}

DictionaryMember tenderPeriod()
{
    // The fields are set without coded, as this dictionary gives no seed code, name field or
    // required list. The key ZBQNM0 comes from a sequence and is what the drugs refer to; the
    // visible number ZBQBH0 is a separate field.
    DictionaryMember m =
        member("frmYK_ZBQWH", "中标期维护", "", "BM_ZBQZD0", {S("SELECT * FROM BM_ZBQZD0 ORDER BY ZBQNM0")});
    m.columns = {{S("ZBQBH0"), S("编号"), 80}, {S("ZBQMC0"), S("中标期名称"), 260}};
    m.keys = {S("ZBQNM0")};
    m.keyExpression = S("nextval('SQ_BM_ZBQZD0_ZBQNM0')");
    m.codeField = S("ZBQBH0");
    m.blankField = S("ZBQBH0");
    m.usedBy = {S("BM_YD0000"), {S("ZBQNM0")}};
    m.reduced = true;
    return m;
}

DictionaryMember attribute(bool statistic)
{
    // Attributes and statistic types share one shape, so one builder serves both; the flag
    // switches table, field names, using table and toolbar. Attributes are looked for in
    // BM_YDTSSX, statistic types in the drug table itself.
    DictionaryMember m = statistic ? member("frmYK_TJLXWH", "统计类型维护", "", "BM_YPTJLX",
                                            {S("select * from BM_YPTJLX order by TJLXBH")})
                                   : member("frmYK_YPSXWH", "药品属性维护", "药品特殊属性一览", "BM_YPSX00",
                                            {S("select * from BM_YPSX00 order by SXBH00")});
    const QString code = statistic ? S("TJLXBH") : S("SXBH00");
    const QString name = statistic ? S("TJLXMC") : S("SXMC00");
    m.columns = {{code, S("编号"), 60},
                 {name, S("名称"), 160},
                 initials("PYSM00", "拼音首码"),
                 initials("WBSM00", "五笔首码"),
                 {S("BZ0000"), S("备注"), 250}};
    coded(m, {code}, code, "01", name, {code, name, S("PYSM00")}, name);
    m.usedBy = statistic ? DictionaryUse{S("BM_YD0000"), {S("TJLXBH")}} : DictionaryUse{S("BM_YDTSSX"), {S("SXBH00")}};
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
    DictionaryMember m = member("frmYK_YPLBWH", "药品类别维护", "", "BM_YPLB00",
                                {S("SELECT LBBH00,LBMC00,MRJCL0 FROM BM_YPLB00 ORDER BY LBBH00")});
    Col name{S("LBMC00"), S("类别名称"), 160};
    // Only the default markup is open to editing: the name is read-only, rows cannot be added, and
    // written names MRJCL0 alone.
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

DictionaryMember CodeDictionaryMember(CodeDictionary dictionary)
{
    switch (dictionary) {
    case CodeDictionary::Supplier:
        return supplier();
    case CodeDictionary::Pharmacology:
        return pharmacology();
    case CodeDictionary::Manufacturer:
        return manufacturer();
    case CodeDictionary::StoragePlace:
        return storagePlace();
    case CodeDictionary::Unit:
        return unit();
    case CodeDictionary::TenderPeriod:
        return tenderPeriod();
    case CodeDictionary::Attribute:
        return attribute(false);
    case CodeDictionary::StatisticType:
        return attribute(true);
    case CodeDictionary::Category:
        // Leaving the switch here puts the return after it, so a value outside the enumerators
        // also ends with a description instead of running off the function's end.
        break;
    }
    return category();
}

TfrmYK_YPJXWH::TfrmYK_YPJXWH(QWidget *parent) : TfrmCodeDictionary(dosageForm(), parent)
{
    // The base constructor has already run, so the category list, if there is one, can be set
    // here. An index past its end is ignored: 2 with a list of two entries leaves the selection as
    // it was.
    const int index = CategoryIndexForStore(SessionDeptName);
    if (ECmb_YPLB && index < ECmb_YPLB->count())
        ECmb_YPLB->SetItemIndex(index);
}

int TfrmYK_YPJXWH::CategoryIndexForStore(const QString &storeName)
{
    return TClassFilterBar::CategoryIndexForStore(storeName);
}
