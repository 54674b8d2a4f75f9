// Pinyin initials of drug names as a pharmacist reads them: the herb, patent
// medicine and western drug names of a drug list, with the characters whose
// reading in drug names is not their commonest one, while ordinary words keep
// the reading they have everywhere else.
#include "foundation/sqlroutines.h"
#include "heldwordchange.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

// One expected reading: a name in UTF-8 and the initials GetPyWbCode must give for it. A Chinese
// character gives one capital, a Latin letter comes out as a capital, a digit stays and other
// signs leave nothing. So 重组人干扰素α2b注射液 becomes CZRGRS2BZSY: α drops out, 2 is kept and b turns
// into B.
struct DrugNameCase {
    // Also used as the tag of the data row, so a failing row is named by the drug or word itself.
    const char *name;
    const char *initials;
};

// clang-format off
// 中药饮片 and 中成药.
const DrugNameCase herbalNames[] = {
    {"人参", "RS"}, {"党参", "DS"}, {"沙参", "SS"}, {"南沙参", "NSS"}, {"北沙参", "BSS"}, {"丹参", "DS"},
    {"苦参", "KS"}, {"玄参", "XS"}, {"太子参", "TZS"}, {"西洋参", "XYS"}, {"红参", "HS"}, {"华山参", "HSS"},
    {"黄芪", "HQ"}, {"白术", "BZ"}, {"苍术", "CZ"}, {"莪术", "EZ"}, {"白芍", "BS"}, {"赤芍", "CS"}, {"当归", "DG"},
    {"川芎", "CX"}, {"熟地黄", "SDH"}, {"生地黄", "SDH"}, {"地黄", "DH"}, {"大黄", "DH"}, {"黄连", "HL"},
    {"黄芩", "HQ"}, {"黄柏", "HB"}, {"侧柏叶", "CBY"}, {"柏子仁", "BZR"}, {"枳实", "ZS"}, {"厚朴", "HP"},
    {"藁本", "GB"}, {"茜草", "QC"}, {"附子", "FZ"}, {"半夏", "BX"}, {"法半夏", "FBX"}, {"姜半夏", "JBX"},
    {"清半夏", "QBX"}, {"柴胡", "CH"}, {"葛根", "GG"}, {"牛蒡子", "NBZ"}, {"茺蔚子", "CWZ"}, {"肉苁蓉", "RCR"},
    {"车前子", "CQZ"}, {"车前草", "CQC"}, {"石斛", "SH"}, {"铁皮石斛", "TPSH"}, {"蛤蚧", "GJ"}, {"地龙", "DL"},
    {"覆盆子", "FPZ"}, {"钩藤", "GT"}, {"薄荷", "BH"}, {"薏苡仁", "YYR"}, {"枸杞子", "GQZ"}, {"芡实", "QS"},
    {"荸荠", "BQ"}, {"藏红花", "ZHH"}, {"红景天", "HJT"}, {"血竭", "XJ"}, {"没药", "MY"}, {"乳香", "RX"},
    {"阿胶", "EJ"}, {"大枣", "DZ"}, {"山楂", "SZ"}, {"焦山楂", "JSZ"}, {"桔梗", "JG"}, {"神曲", "SQ"},
    {"六神曲", "LSQ"}, {"五味子", "WWZ"}, {"独活", "DH"}, {"羌活", "QH"}, {"防风", "FF"}, {"荆芥", "JJ"},
    {"升麻", "SM"}, {"知母", "ZM"}, {"天花粉", "THF"}, {"栀子", "ZZ"}, {"夏枯草", "XKC"}, {"决明子", "JMZ"},
    {"金银花", "JYH"}, {"连翘", "LQ"}, {"蒲公英", "PGY"}, {"紫花地丁", "ZHDD"}, {"鱼腥草", "YXC"}, {"射干", "YG"},
    {"山豆根", "SDG"}, {"白头翁", "BTW"}, {"秦皮", "QP"}, {"地骨皮", "DGP"}, {"青蒿", "QH"}, {"大血藤", "DXT"},
    {"鸡血藤", "JXT"}, {"番泻叶", "FXY"}, {"芒硝", "MX"}, {"火麻仁", "HMR"}, {"郁李仁", "YLR"}, {"芫花", "YH"},
    {"商陆", "SL"}, {"牵牛子", "QNZ"}, {"威灵仙", "WLX"}, {"木瓜", "MG"}, {"秦艽", "QJ"}, {"防己", "FJ"},
    {"桑寄生", "SJS"}, {"五加皮", "WJP"}, {"刺五加", "CWJ"}, {"藿香", "HX"}, {"广藿香", "GHX"}, {"佩兰", "PL"},
    {"砂仁", "SR"}, {"豆蔻", "DK"}, {"草豆蔻", "CDK"}, {"肉豆蔻", "RDK"}, {"草果", "CG"}, {"茯苓", "FL"},
    {"猪苓", "ZL"}, {"泽泻", "ZX"}, {"滑石", "HS"}, {"木通", "MT"}, {"通草", "TC"}, {"瞿麦", "QM"}, {"萹蓄", "BX"},
    {"地肤子", "DFZ"}, {"海金沙", "HJS"}, {"石韦", "SW"}, {"萆薢", "BX"}, {"茵陈", "YC"}, {"金钱草", "JQC"},
    {"虎杖", "HZ"}, {"干姜", "GJ"}, {"肉桂", "RG"}, {"吴茱萸", "WZY"}, {"小茴香", "XHX"}, {"丁香", "DX"},
    {"高良姜", "GLJ"}, {"花椒", "HJ"}, {"陈皮", "CP"}, {"青皮", "QP"}, {"木香", "MX"}, {"沉香", "CX"}, {"檀香", "TX"},
    {"川楝子", "CLZ"}, {"乌药", "WY"}, {"香附", "XF"}, {"佛手", "FS"}, {"薤白", "XB"}, {"柿蒂", "SD"}, {"麦芽", "MY"},
    {"谷芽", "GY"}, {"莱菔子", "LFZ"}, {"鸡内金", "JNJ"}, {"使君子", "SJZ"}, {"槟榔", "BL"}, {"大蓟", "DJ"},
    {"小蓟", "XJ"}, {"地榆", "DY"}, {"槐花", "HH"}, {"白茅根", "BMG"}, {"三七", "SQ"}, {"蒲黄", "PH"}, {"白及", "BJ"},
    {"仙鹤草", "XHC"}, {"艾叶", "AY"}, {"延胡索", "YHS"}, {"郁金", "YJ"}, {"姜黄", "JH"}, {"红花", "HH"},
    {"桃仁", "TR"}, {"益母草", "YMC"}, {"牛膝", "NX"}, {"土鳖虫", "TBC"}, {"骨碎补", "GSB"}, {"三棱", "SL"},
    {"水蛭", "SZ"}, {"天南星", "TNX"}, {"胆南星", "DNX"}, {"白附子", "BFZ"}, {"白芥子", "BJZ"}, {"皂角刺", "ZJC"},
    {"旋覆花", "XFH"}, {"白前", "BQ"}, {"川贝母", "CBM"}, {"浙贝母", "ZBM"}, {"瓜蒌", "GL"}, {"竹茹", "ZR"},
    {"前胡", "QH"}, {"胖大海", "PDH"}, {"海藻", "HZ"}, {"昆布", "KB"}, {"苦杏仁", "KXR"}, {"紫苏子", "ZSZ"},
    {"紫苏叶", "ZSY"}, {"百部", "BB"}, {"紫菀", "ZW"}, {"款冬花", "KDH"}, {"枇杷叶", "PPY"}, {"桑白皮", "SBP"},
    {"葶苈子", "TLZ"}, {"白果", "BG"}, {"朱砂", "ZS"}, {"磁石", "CS"}, {"龙骨", "LG"}, {"琥珀", "HP"},
    {"酸枣仁", "SZR"}, {"远志", "YZ"}, {"合欢皮", "HHP"}, {"石决明", "SJM"}, {"珍珠母", "ZZM"}, {"牡蛎", "ML"},
    {"代赭石", "DZS"}, {"羚羊角", "LYJ"}, {"牛黄", "NH"}, {"天麻", "TM"}, {"全蝎", "QX"}, {"蜈蚣", "WG"},
    {"僵蚕", "JC"}, {"麝香", "SX"}, {"冰片", "BP"}, {"苏合香", "SHX"}, {"石菖蒲", "SCP"}, {"山药", "SY"},
    {"甘草", "GC"}, {"炙甘草", "ZGC"}, {"鹿茸", "LR"}, {"鹿角", "LJ"}, {"鹿角霜", "LJS"}, {"鹿角胶", "LJJ"},
    {"淫羊藿", "YYH"}, {"巴戟天", "BJT"}, {"仙茅", "XM"}, {"杜仲", "DZ"}, {"续断", "XD"}, {"锁阳", "SY"},
    {"补骨脂", "BGZ"}, {"益智仁", "YZR"}, {"菟丝子", "TSZ"}, {"沙苑子", "SYZ"}, {"冬虫夏草", "DCXC"},
    {"紫河车", "ZHC"}, {"何首乌", "HSW"}, {"制何首乌", "ZHSW"}, {"龙眼肉", "LYR"}, {"麦冬", "MD"}, {"天冬", "TD"},
    {"玉竹", "YZ"}, {"黄精", "HJ"}, {"百合", "BH"}, {"墨旱莲", "MHL"}, {"女贞子", "NZZ"}, {"龟甲", "GJ"},
    {"龟甲胶", "GJJ"}, {"鳖甲", "BJ"}, {"乌梅", "WM"}, {"五倍子", "WBZ"}, {"诃子", "HZ"}, {"山茱萸", "SZY"},
    {"桑螵蛸", "SPX"}, {"金樱子", "JYZ"}, {"莲子", "LZ"}, {"莲子心", "LZX"}, {"芡实米", "QSM"}, {"常山", "CS"},
    {"雄黄", "XH"}, {"硫黄", "LH"}, {"白矾", "BF"}, {"蛇床子", "SCZ"}, {"蟾酥", "CS"}, {"炉甘石", "LGS"},
    {"蔓荆子", "MJZ"}, {"苍耳子", "CEZ"}, {"辛夷", "XY"}, {"细辛", "XX"}, {"白芷", "BZ"}, {"香薷", "XR"},
    {"生姜", "SJ"}, {"桂枝", "GZ"}, {"麻黄", "MH"}, {"蝉蜕", "CT"}, {"桑叶", "SY"}, {"菊花", "JH"}, {"淡豆豉", "DDC"},
    {"石膏", "SG"}, {"芦根", "LG"}, {"淡竹叶", "DZY"}, {"龙胆", "LD"}, {"白鲜皮", "BXP"}, {"大青叶", "DQY"},
    {"板蓝根", "BLG"}, {"青黛", "QD"}, {"重楼", "CL"}, {"土茯苓", "TFL"}, {"败酱草", "BJC"}, {"马齿苋", "MCX"},
    {"牡丹皮", "MDP"}, {"紫草", "ZC"}, {"水牛角", "SNJ"}, {"银柴胡", "YCH"}, {"胡黄连", "HHL"}, {"大腹皮", "DFP"},
    {"化橘红", "HJH"}, {"荜茇", "BB"}, {"荜澄茄", "BCQ"}, {"茯神", "FS"}, {"绞股蓝", "JGL"}, {"积雪草", "JXC"},
    {"络石藤", "LST"}, {"伸筋草", "SJC"}, {"透骨草", "TGC"}, {"老鹳草", "LGC"}, {"豨莶草", "XXC"}, {"海风藤", "HFT"},
    {"青风藤", "QFT"}, {"雷公藤", "LGT"}, {"鸦胆子", "YDZ"}, {"卷柏", "JB"}, {"马钱子", "MQZ"}, {"芦荟", "LH"},
    {"罗汉果", "LHG"}, {"蒺藜", "JL"}, {"苏木", "SM"}, {"降香", "JX"}, {"泽兰", "ZL"}, {"王不留行", "WBLX"},
    {"月季花", "YJH"}, {"凌霄花", "LXH"}, {"儿茶", "EC"}, {"刘寄奴", "LJN"}, {"急性子", "JXZ"}, {"紫石英", "ZSY"},
    {"钟乳石", "ZRS"}, {"红曲", "HQ"}, {"没食子", "MSZ"}, {"石榴皮", "SLP"}, {"浮小麦", "FXM"}, {"麻黄根", "MHG"},
    {"乌梢蛇", "WSS"}, {"蕲蛇", "QS"}, {"蚕沙", "CS"}, {"桑枝", "SZ"}, {"丝瓜络", "SGL"}, {"路路通", "LLT"},
    {"千年健", "QNJ"}, {"狗脊", "GJ"}, {"海马", "HM"}, {"哈蟆油", "HMY"}, {"核桃仁", "HTR"}, {"胡芦巴", "HLB"},
    {"桑椹", "SS"}, {"黑芝麻", "HZM"}, {"藕节", "OJ"}, {"血余炭", "XYT"}, {"荷叶", "HY"}, {"荔枝核", "LZH"},
    {"橘核", "JH"}, {"玫瑰花", "MGH"}, {"绿萼梅", "LEM"}, {"半边莲", "BBL"}, {"半枝莲", "BZL"},
    {"白花蛇舌草", "BHSSC"}, {"山慈菇", "SCG"}, {"马兜铃", "MDL"}, {"青果", "QG"}, {"朴硝", "PX"}, {"川乌", "CW"},
    {"草乌", "CW"}, {"洋金花", "YJH"}, {"天仙子", "TXZ"}, {"满山红", "MSH"}, {"蜂房", "FF"}, {"露蜂房", "LFF"},
    {"斑蝥", "BM"}, {"五灵脂", "WLZ"}, {"瓦楞子", "WLZ"}, {"海浮石", "HFS"}, {"青礞石", "QMS"}, {"天竺黄", "TZH"},
    {"猫爪草", "MZC"}, {"黄药子", "HYZ"}, {"阿魏", "AW"}, {"鹤虱", "HS"}, {"雷丸", "LW"}, {"芜荑", "WY"},
    {"苦楝皮", "KLP"}, {"番红花", "FHH"}, {"西红花", "XHH"}, {"灵芝", "LZ"}, {"首乌藤", "SWT"}, {"缬草", "XC"},
    {"安息香", "AXX"}, {"樟脑", "ZN"}, {"参三七", "SSQ"}, {"蛤蟆油", "HMY"}, {"黛蛤散", "DGS"},
    {"芍药甘草汤", "SYGCT"}, {"参苓白术散", "SLBZS"}, {"六味地黄丸", "LWDHW"}, {"桂附地黄丸", "GFDHW"},
    {"知柏地黄丸", "ZBDHW"}, {"杞菊地黄丸", "QJDHW"}, {"麦味地黄丸", "MWDHW"}, {"归芍地黄丸", "GSDHW"},
    {"明目地黄丸", "MMDHW"}, {"归脾丸", "GPW"}, {"补中益气丸", "BZYQW"}, {"逍遥丸", "XYW"}, {"加味逍遥丸", "JWXYW"},
    {"藿香正气水", "HXZQS"}, {"藿香正气软胶囊", "HXZQRJN"}, {"银翘解毒片", "YQJDP"}, {"双黄连口服液", "SHLKFY"},
    {"连花清瘟胶囊", "LHQWJN"}, {"板蓝根颗粒", "BLGKL"}, {"小柴胡颗粒", "XCHKL"}, {"感冒清热颗粒", "GMQRKL"},
    {"香砂养胃丸", "XSYWW"}, {"香砂六君丸", "XSLJW"}, {"保和丸", "BHW"}, {"附子理中丸", "FZLZW"},
    {"四君子汤", "SJZT"}, {"八珍丸", "BZW"}, {"十全大补丸", "SQDBW"}, {"人参养荣丸", "RSYRW"},
    {"人参归脾丸", "RSGPW"}, {"生脉饮", "SMY"}, {"参麦注射液", "SMZSY"}, {"参附注射液", "SFZSY"},
    {"生脉注射液", "SMZSY"}, {"丹参注射液", "DSZSY"}, {"复方丹参片", "FFDSP"}, {"速效救心丸", "SXJXW"},
    {"麝香保心丸", "SXBXW"}, {"血府逐瘀胶囊", "XFZYJN"}, {"血塞通注射液", "XSTZSY"}, {"血栓通胶囊", "XSTJN"},
    {"通心络胶囊", "TXLJN"}, {"银杏叶片", "YXYP"}, {"天麻钩藤颗粒", "TMGTKL"}, {"牛黄解毒片", "NHJDP"},
    {"牛黄上清丸", "NHSQW"}, {"黄连上清片", "HLSQP"}, {"清开灵注射液", "QKLZSY"}, {"安宫牛黄丸", "AGNHW"},
    {"苏合香丸", "SHXW"}, {"云南白药", "YNBY"}, {"三七伤药片", "SQSYP"}, {"伤湿止痛膏", "SSZTG"},
    {"独活寄生丸", "DHJSW"}, {"金匮肾气丸", "JKSQW"}, {"济生肾气丸", "JSSQW"}, {"右归丸", "YGW"}, {"左归丸", "ZGW"},
    {"大补阴丸", "DBYW"}, {"五子衍宗丸", "WZYZW"}, {"龟龄集", "GLJ"}, {"乌鸡白凤丸", "WJBFW"},
    {"益母草颗粒", "YMCKL"}, {"妇科千金片", "FKQJP"}, {"桂枝茯苓丸", "GZFLW"}, {"少腹逐瘀丸", "SFZYW"},
    {"艾附暖宫丸", "AFNGW"}, {"当归补血丸", "DGBXW"}, {"复方阿胶浆", "FFEJJ"}, {"阿胶补血膏", "EJBXG"},
    {"川贝枇杷糖浆", "CBPPTJ"}, {"蛇胆川贝液", "SDCBY"}, {"橘红丸", "JHW"}, {"二陈丸", "ECW"},
    {"通宣理肺丸", "TXLFW"}, {"桂龙咳喘宁胶囊", "GLKCNJN"}, {"蛤蚧定喘丸", "GJDCW"}, {"清咽滴丸", "QYDW"},
    {"六神丸", "LSW"}, {"冰硼散", "BPS"}, {"西瓜霜润喉片", "XGSRHP"}, {"龙胆泻肝丸", "LDXGW"},
    {"葛根芩连片", "GGQLP"}, {"香连丸", "XLW"}, {"四神丸", "SSW"}, {"玉屏风颗粒", "YPFKL"}, {"防风通圣丸", "FFTSW"},
    {"九味羌活丸", "JWQHW"}, {"川芎茶调散", "CXCTS"}, {"川芎茶调颗粒", "CXCTKL"}, {"柴胡疏肝散", "CHSGS"},
    {"越鞠丸", "YJW"}, {"左金丸", "ZJW"}, {"朱砂安神丸", "ZSASW"}, {"天王补心丹", "TWBXD"}, {"柏子养心丸", "BZYXW"},
    {"酸枣仁汤", "SZRT"}, {"安神补脑液", "ASBNY"}, {"石斛夜光丸", "SHYGW"}, {"耳聋左慈丸", "ELZCW"},
    {"马应龙麝香痔疮膏", "MYLSXZCG"}, {"地榆槐角丸", "DYHJW"}, {"槐角丸", "HJW"}, {"京万红软膏", "JWHRG"},
    {"季德胜蛇药片", "JDSSYP"}, {"片仔癀", "PZH"}, {"茵栀黄口服液", "YZHKFY"}, {"桃核承气汤", "THCQT"},
    {"大承气汤", "DCQT"}, {"调胃承气汤", "TWCQT"}, {"麻仁润肠丸", "MRRCW"}, {"三黄片", "SHP"}, {"紫雪散", "ZXS"},
    {"华佗再造丸", "HTZZW"}, {"大活络丸", "DHLW"}, {"小活络丸", "XHLW"}, {"脉络宁注射液", "MLNZSY"},
    {"丹红注射液", "DHZSY"}, {"疏血通注射液", "SXTZSY"}, {"血必净注射液", "XBJZSY"}, {"醒脑静注射液", "XNJZSY"},
    {"喜炎平注射液", "XYPZSY"}, {"痰热清注射液", "TRQZSY"}, {"热毒宁注射液", "RDNZSY"}, {"参芪扶正注射液", "SQFZZSY"},
    {"黄芪注射液", "HQZSY"}, {"灯盏细辛注射液", "DZXXZSY"}, {"舒血宁注射液", "SXNZSY"}, {"葛根素注射液", "GGSZSY"},
    {"鸦胆子油乳注射液", "YDZYRZSY"}, {"复方苦参注射液", "FFKSZSY"}, {"金水宝胶囊", "JSBJN"}, {"百令胶囊", "BLJN"},
    {"尿毒清颗粒", "NDQKL"}, {"普乐安片", "PLAP"}, {"八正合剂", "BZHJ"}, {"宁泌泰胶囊", "NMTJN"},
    {"热淋清颗粒", "RLQKL"}, {"强力枇杷露", "QLPPL"}, {"养阴清肺丸", "YYQFW"}, {"百合固金丸", "BHGJW"},
    {"参蛤散", "SGS"}, {"更年安片", "GNAP"}, {"宫血宁胶囊", "GXNJN"}, {"断血流片", "DXLP"},
    {"仙灵骨葆胶囊", "XLGBJN"}, {"追风透骨丸", "ZFTGW"}, {"正清风痛宁片", "ZQFTNP"}, {"雷公藤多苷片", "LGTDGP"},
    {"白芍总苷胶囊", "BSZGJN"}, {"尪痹颗粒", "WBKL"}, {"和血明目片", "HXMMP"}, {"珍珠明目滴眼液", "ZZMMDYY"},
    {"蒲地蓝消炎片", "PDLXYP"}, {"金嗓子喉片", "JSZHP"}, {"小儿肺热咳喘口服液", "XEFRKCKFY"},
    {"健儿消食口服液", "JEXSKFY"}, {"王氏保赤丸", "WSBCW"}, {"龙牡壮骨颗粒", "LMZGKL"}, {"保济丸", "BJW"},
    {"清凉油", "QLY"}, {"活血止痛胶囊", "HXZTJN"}, {"七厘散", "QLS"}, {"接骨七厘片", "JGQLP"},
    {"舒筋活血片", "SJHXP"}, {"元胡止痛片", "YHZTP"}, {"颠茄片", "DQP"}, {"复方颠茄片", "FFDQP"},
    {"气滞胃痛颗粒", "QZWTKL"}, {"枳术宽中胶囊", "ZZKZJN"}, {"木香顺气丸", "MXSQW"}, {"参松养心胶囊", "SSYXJN"},
    {"芪苈强心胶囊", "QLQXJN"}, {"地奥心血康胶囊", "DAXXKJN"}, {"冠心苏合丸", "GXSHW"}, {"松龄血脉康胶囊", "SLXMKJN"},
    {"牛黄降压丸", "NHJYW"}, {"养血清脑颗粒", "YXQNKL"}, {"参芪降糖颗粒", "SQJTKL"}, {"茵陈五苓丸", "YCWLW"},
    {"五苓散", "WLS"}, {"健胃消食片", "JWXSP"}, {"大山楂丸", "DSZW"}, {"枳实导滞丸", "ZSDZW"},
    {"木香槟榔丸", "MXBLW"}, {"苏子降气丸", "SZJQW"}, {"桑菊感冒片", "SJGMP"}, {"维C银翘片", "WCYQP"},
    {"正柴胡饮颗粒", "ZCHYKL"}, {"清热解毒口服液", "QRJDKFY"}, {"穿心莲片", "CXLP"}, {"穿琥宁注射液", "CHNZSY"},
    {"小青龙颗粒", "XQLKL"}, {"射干麻黄汤", "YGMHT"}, {"麻杏石甘汤", "MXSGT"}, {"清气化痰丸", "QQHTW"},
    {"复方鲜竹沥液", "FFXZLY"}, {"猴头菌片", "HTJP"}, {"灵芝孢子粉", "LZBZF"}, {"鳖甲煎丸", "BJJW"},
    {"复方斑蝥胶囊", "FFBMJN"}, {"参一胶囊", "SYJN"}, {"生血宝合剂", "SXBHJ"}, {"益血生胶囊", "YXSJN"},
    {"升血小板胶囊", "SXXBJN"}, {"驴胶补血颗粒", "LJBXKL"}, {"八珍益母丸", "BZYMW"}, {"调经促孕丸", "TJCYW"},
    {"调经止痛片", "TJZTP"}, {"宫炎平片", "GYPP"}, {"保妇康栓", "BFKS"}, {"苦参凝胶", "KSNJ"},
    {"洁尔阴洗液", "JEYXY"}, {"湿毒清胶囊", "SDQJN"}, {"乌蛇止痒丸", "WSZYW"}, {"当归苦参丸", "DGKSW"},
    {"丹参酮胶囊", "DSTJN"}, {"冰黄肤乐软膏", "BHFLRG"}, {"康复新液", "KFXY"}, {"独一味胶囊", "DYWJN"},
    {"七十味珍珠丸", "QSWZZW"}, {"仁青常觉", "RQCJ"}, {"如意珍宝丸", "RYZBW"}, {"枳术丸", "ZZW"},
    {"香砂枳术丸", "XSZZW"}, {"苓桂术甘汤", "LGZGT"}, {"桑螵蛸散", "SPXS"}, {"参附强心丸", "SFQXW"},
    {"血脂康胶囊", "XZKJN"}, {"栝楼", "GL"}, {"瓜蒌皮", "GLP"}, {"瓜蒌子", "GLZ"}, {"枸骨叶", "GGY"},
    {"徐长卿", "XCQ"}, {"鸡冠花", "JGH"}, {"炮姜", "PJ"}, {"炮附片", "PFP"}, {"焯苦杏仁", "CKXR"},
    {"煨肉豆蔻", "WRDK"}, {"便秘通", "BMT"}, {"虻虫", "MC"}, {"蛴螬", "QC"}, {"蝼蛄", "LG"}, {"蜣螂", "QL"},
    {"刺猬皮", "CWP"}, {"禹余粮", "YYL"}, {"硇砂", "NS"}, {"砒石", "PS"}, {"铅丹", "QD"}, {"密陀僧", "MTS"},
    {"寒水石", "HSS"}, {"胆矾", "DF"}, {"绿矾", "LF"}, {"槲寄生", "HJS"}, {"苘麻子", "QMZ"}, {"亚麻子", "YMZ"},
    {"荛花", "RH"}, {"泽漆", "ZQ"}, {"菝葜", "BQ"}, {"鸭跖草", "YZC"}, {"玉米须", "YMX"}, {"枳椇子", "ZJZ"},
    {"雪上一枝蒿", "XSYZH"}, {"两面针", "LMZ"}, {"臭梧桐", "CWT"}, {"鹿衔草", "LXC"}, {"紫苏梗", "ZSG"},
    {"铁苋菜", "TXC"}, {"苎麻根", "ZMG"}, {"怀牛膝", "HNX"}, {"川牛膝", "CNX"}, {"金沸草", "JFC"},
    {"胡颓子叶", "HTZY"}, {"白扁豆", "BBD"}, {"扁豆花", "BDH"}, {"明党参", "MDS"}, {"赤石脂", "CSZ"},
    {"罂粟壳", "YSK"}, {"木鳖子", "MBZ"}, {"土荆皮", "TJP"}, {"橘络", "JL"}, {"龙脷叶", "LLY"}, {"蕺菜", "JC"},
    {"桑葚", "SS"}, {"燀桃仁", "CTR"}, {"螺旋藻", "LXZ"}, {"虫草", "CC"}, {"冬虫夏草菌粉", "DCXCJF"},
    {"发酵虫草菌粉", "FJCCJF"}, {"野山参", "YSS"}, {"山参", "SS"}, {"林下参", "LXS"}, {"参须", "SX"}, {"参茸", "SR"},
    {"红参须", "HSX"}, {"高丽参", "GLS"}, {"吉林参", "JLS"}, {"朝鲜红参", "CXHS"}, {"参苓", "SL"}, {"蛤粉", "GF"},
    {"海蛤粉", "HGF"}, {"蛤粉炒阿胶", "GFCEJ"}, {"海螵蛸粉", "HPXF"}, {"螵蛸", "PX"}, {"注射干扰素", "ZSGRS"},
};

// 西药.
const DrugNameCase westernNames[] = {
    {"咖啡因", "KFY"}, {"氨咖黄敏胶囊", "AKHMJN"}, {"依沙吖啶", "YSAD"}, {"氨苄西林", "ABXL"}, {"茶苯海明", "CBHM"},
    {"复方氨酚烷胺", "FFAFWA"}, {"愈创甘油醚", "YCGYM"}, {"苯扎贝特", "BZBT"}, {"叠氮胸苷", "DDXG"},
    {"间苯三酚", "JBSF"}, {"纤维蛋白原", "XWDBY"}, {"人纤维蛋白原", "RXWDBY"}, {"纤溶酶原激活剂", "XRMYJHJ"},
    {"纤溶酶", "XRM"}, {"尿激酶", "NJM"}, {"重组人干扰素", "CZRGRS"}, {"重组人干扰素α2b注射液", "CZRGRS2BZSY"},
    {"干扰素", "GRS"}, {"重组人胰岛素", "CZRYDS"}, {"重组人生长激素", "CZRSZJS"}, {"生长抑素", "SZYS"},
    {"长春西汀注射液", "CCXTZSY"}, {"长春新碱", "CCXJ"}, {"长春瑞滨", "CCRB"}, {"氨基酸", "AJS"},
    {"复方氨基酸注射液", "FFAJSZSY"}, {"地塞米松", "DSMS"}, {"地塞米松磷酸钠注射液", "DSMSLSNZSY"},
    {"单硝酸异山梨酯", "DXSYSLZ"}, {"单硝酸异山梨酯缓释片", "DXSYSLZHSP"}, {"硝酸异山梨酯", "XSYSLZ"},
    {"硝酸甘油", "XSGY"}, {"阿司匹林", "ASPL"}, {"阿司匹林肠溶片", "ASPLCRP"}, {"阿托伐他汀钙片", "ATFTTGP"},
    {"阿卡波糖", "AKBT"}, {"阿昔洛韦", "AXLW"}, {"阿仑膦酸钠", "ALLSN"}, {"阿法骨化醇", "AFGHC"}, {"阿托品", "ATP"},
    {"阿魏酸钠", "AWSN"}, {"阿莫西林", "AMXL"}, {"阿奇霉素", "AQMS"}, {"阿糖胞苷", "ATBG"}, {"硫酸镁", "LSM"},
    {"硫酸镁注射液", "LSMZSY"}, {"硫酸亚铁", "LSYT"}, {"硫酸庆大霉素", "LSQDMS"}, {"硫酸阿米卡星", "LSAMKX"},
    {"硫酸氢氯吡格雷片", "LSQLBGLP"}, {"氯吡格雷", "LBGL"}, {"吡拉西坦", "BLXT"}, {"吡嗪酰胺", "BQXA"},
    {"吲哚美辛", "YDMX"}, {"卡托普利", "KTPL"}, {"卡马西平", "KMXP"}, {"卡铂", "KB"}, {"卡维地洛", "KWDL"},
    {"氢氯噻嗪", "QLSQ"}, {"呋塞米", "FSM"}, {"螺内酯", "LNZ"}, {"氨氯地平", "ALDP"}, {"硝苯地平", "XBDP"},
    {"尼莫地平", "NMDP"}, {"厄贝沙坦", "EBST"}, {"缬沙坦", "XST"}, {"氯沙坦钾", "LSTJ"}, {"美托洛尔", "MTLE"},
    {"比索洛尔", "BSLE"}, {"普萘洛尔", "PNLE"}, {"可乐定", "KLD"}, {"利血平", "LXP"}, {"复方利血平", "FFLXP"},
    {"依那普利", "YNPL"}, {"地高辛", "DGX"}, {"去乙酰毛花苷", "QYXMHG"}, {"胺碘酮", "ADT"}, {"利多卡因", "LDKY"},
    {"曲美他嗪", "QMTQ"}, {"曲马多", "QMD"}, {"曲安奈德", "QAND"}, {"曲克芦丁", "QKLD"}, {"辛伐他汀", "XFTT"},
    {"瑞舒伐他汀", "RSFTT"}, {"非诺贝特", "FNBT"}, {"华法林钠", "HFLN"}, {"肝素钠", "GSN"},
    {"低分子肝素钙", "DFZGSG"}, {"那屈肝素", "NQGS"}, {"阿替普酶", "ATPM"}, {"氨甲环酸", "AJHS"},
    {"酚磺乙胺", "FHYA"}, {"卡络磺钠", "KLHN"}, {"血凝酶", "XNM"}, {"蛇毒血凝酶", "SDXNM"}, {"凝血酶", "NXM"},
    {"人凝血因子Ⅷ", "RNXYZ"}, {"人血白蛋白", "RXBDB"}, {"人免疫球蛋白", "RMYQDB"}, {"右旋糖酐", "YXTG"},
    {"甘露醇", "GLC"}, {"甘油果糖", "GYGT"}, {"葡萄糖氯化钠注射液", "PTTLHNZSY"}, {"氯化钾", "LHJ"},
    {"碳酸氢钠", "TSQN"}, {"乳酸钠林格注射液", "RSNLGZSY"}, {"门冬氨酸钾镁", "MDASJM"}, {"葡萄糖酸钙", "PTTSG"},
    {"甘草酸二铵", "GCSEA"}, {"复方甘草酸苷", "FFGCSG"}, {"异甘草酸镁", "YGCSM"}, {"还原型谷胱甘肽", "HYXGGGT"},
    {"多烯磷脂酰胆碱", "DXLZXDJ"}, {"熊去氧胆酸", "XQYDS"}, {"乳果糖", "RGT"}, {"双歧杆菌三联活菌", "SQGJSLHJ"},
    {"枯草杆菌二联活菌", "KCGJELHJ"}, {"蒙脱石散", "MTSS"}, {"奥美拉唑", "AMLZ"}, {"泮托拉唑", "PTLZ"},
    {"雷贝拉唑", "LBLZ"}, {"埃索美拉唑", "ASMLZ"}, {"法莫替丁", "FMTD"}, {"铝碳酸镁", "LTSM"}, {"硫糖铝", "LTL"},
    {"枸橼酸铋钾", "JYSBJ"}, {"枸橼酸莫沙必利", "JYSMSBL"}, {"枸橼酸钾", "JYSJ"}, {"多潘立酮", "DPLT"},
    {"甲氧氯普胺", "JYLPA"}, {"昂丹司琼", "ADSQ"}, {"山莨菪碱", "SLDJ"}, {"东莨菪碱", "DLDJ"}, {"匹维溴铵", "PWXA"},
    {"曲美布汀", "QMBT"}, {"奥曲肽", "AQT"}, {"乌司他丁", "WSTD"}, {"乳酶生", "RMS"},
    {"阿莫西林克拉维酸钾", "AMXLKLWSJ"}, {"头孢他啶", "TBTD"}, {"头孢曲松钠", "TBQSN"}, {"头孢哌酮舒巴坦", "TBPTSBT"},
    {"头孢呋辛", "TBFX"}, {"头孢克肟", "TBKW"}, {"头孢唑林", "TBZL"}, {"头孢噻肟", "TBSW"}, {"头孢吡肟", "TBBW"},
    {"亚胺培南西司他丁", "YAPNXSTD"}, {"美罗培南", "MLPN"}, {"哌拉西林他唑巴坦", "PLXLTZBT"}, {"苄星青霉素", "BXQMS"},
    {"罗红霉素", "LHMS"}, {"克拉霉素", "KLMS"}, {"万古霉素", "WGMS"}, {"去甲万古霉素", "QJWGMS"},
    {"替考拉宁", "TKLN"}, {"利奈唑胺", "LNZA"}, {"庆大霉素", "QDMS"}, {"依替米星", "YTMX"}, {"莫西沙星", "MXSX"},
    {"环丙沙星", "HBSX"}, {"诺氟沙星", "NFSX"}, {"磺胺甲噁唑", "HAJEZ"}, {"呋喃妥因", "FNTY"}, {"氟康唑", "FKZ"},
    {"伏立康唑", "FLKZ"}, {"伊曲康唑", "YQKZ"}, {"两性霉素B", "LXMSB"}, {"制霉菌素", "ZMJS"}, {"更昔洛韦", "GXLW"},
    {"利巴韦林", "LBWL"}, {"奥司他韦", "ASTW"}, {"恩替卡韦", "ETKW"}, {"拉米夫定", "LMFD"}, {"异烟肼", "YYJ"},
    {"利福平", "LFP"}, {"乙胺丁醇", "YADC"}, {"对乙酰氨基酚", "DYXAJF"}, {"布洛芬", "BLF"}, {"双氯芬酸钠", "SLFSN"},
    {"塞来昔布", "SLXB"}, {"美洛昔康", "MLXK"}, {"盐酸吗啡", "YSMF"}, {"盐酸哌替啶", "YSPTD"}, {"芬太尼", "FTN"},
    {"羟考酮", "QKT"}, {"布桂嗪", "BGQ"}, {"地佐辛", "DZX"}, {"纳洛酮", "NLT"}, {"地西泮", "DXP"},
    {"艾司唑仑", "ASZL"}, {"阿普唑仑", "APZL"}, {"咪达唑仑", "MDZL"}, {"苯巴比妥", "BBBT"}, {"丙泊酚", "BBF"},
    {"氯胺酮", "LAT"}, {"七氟烷", "QFW"}, {"罗库溴铵", "LKXA"}, {"新斯的明", "XSDM"}, {"肾上腺素", "SSXS"},
    {"去甲肾上腺素", "QJSSXS"}, {"重酒石酸去甲肾上腺素", "CJSSQJSSXS"}, {"重酒石酸间羟胺", "CJSSJQA"},
    {"多巴胺", "DBA"}, {"多巴酚丁胺", "DBFDA"}, {"间羟胺", "JQA"}, {"尼可刹米", "NKSM"}, {"洛贝林", "LBL"},
    {"氨茶碱", "ACJ"}, {"多索茶碱", "DSCJ"}, {"沙丁胺醇", "SDAC"}, {"特布他林", "TBTL"}, {"异丙托溴铵", "YBTXA"},
    {"噻托溴铵", "STXA"}, {"布地奈德", "BDND"}, {"孟鲁司特钠", "MLSTN"}, {"氨溴索", "AXS"}, {"溴己新", "XJX"},
    {"乙酰半胱氨酸", "YXBGAS"}, {"羧甲司坦", "SJST"}, {"右美沙芬", "YMSF"}, {"喷托维林", "PTWL"}, {"可待因", "KDY"},
    {"氯雷他定", "LLTD"}, {"西替利嗪", "XTLQ"}, {"氯苯那敏", "LBNM"}, {"苯海拉明", "BHLM"}, {"异丙嗪", "YBQ"},
    {"赛庚啶", "SGD"}, {"泼尼松", "PNS"}, {"甲泼尼龙", "JPNL"}, {"氢化可的松", "QHKDS"}, {"倍他米松", "BTMS"},
    {"胰岛素", "YDS"}, {"精蛋白生物合成人胰岛素", "JDBSWHCRYDS"}, {"门冬胰岛素", "MDYDS"}, {"甘精胰岛素", "GJYDS"},
    {"二甲双胍", "EJSG"}, {"格列美脲", "GLMN"}, {"格列齐特", "GLQT"}, {"格列吡嗪", "GLBQ"}, {"伏格列波糖", "FGLBT"},
    {"瑞格列奈", "RGLN"}, {"吡格列酮", "BGLT"}, {"西格列汀", "XGLT"}, {"左甲状腺素钠", "ZJZXSN"},
    {"甲巯咪唑", "JQMZ"}, {"丙硫氧嘧啶", "BLYMD"}, {"碳酸钙", "TSG"}, {"骨化三醇", "GHSC"}, {"鲑降钙素", "GJGS"},
    {"雌二醇", "CEC"}, {"黄体酮", "HTT"}, {"缩宫素", "SGS"}, {"米索前列醇", "MSQLC"}, {"米非司酮", "MFST"},
    {"甲氨蝶呤", "JADL"}, {"环磷酰胺", "HLXA"}, {"顺铂", "SB"}, {"奥沙利铂", "ASLB"}, {"紫杉醇", "ZSC"},
    {"多西他赛", "DXTS"}, {"吉西他滨", "JXTB"}, {"氟尿嘧啶", "FNMD"}, {"卡培他滨", "KPTB"}, {"表柔比星", "BRBX"},
    {"依托泊苷", "YTBG"}, {"他莫昔芬", "TMXF"}, {"来曲唑", "LQZ"}, {"阿那曲唑", "ANQZ"}, {"比卡鲁胺", "BKLA"},
    {"亮丙瑞林", "LBRL"}, {"戈舍瑞林", "GSRL"}, {"伊马替尼", "YMTN"}, {"利妥昔单抗", "LTXDK"},
    {"曲妥珠单抗", "QTZDK"}, {"贝伐珠单抗", "BFZDK"}, {"阿达木单抗", "ADMDK"}, {"重组人促红素", "CZRCHS"},
    {"重组人粒细胞刺激因子", "CZRLXBCJYZ"}, {"重组人血管内皮抑制素", "CZRXGNPYZS"}, {"重组乙型肝炎疫苗", "CZYXGYYM"},
    {"重组人脑利钠肽", "CZRNLNT"}, {"重组人促血小板生成素", "CZRCXXBSCS"},
    {"重组牛碱性成纤维细胞生长因子", "CZNJXCXWXBSZYZ"}, {"人用狂犬病疫苗", "RYKQBYM"}, {"破伤风抗毒素", "PSFKDS"},
    {"甲钴胺", "JGA"}, {"叶酸", "YS"}, {"腺苷钴胺", "XGGA"}, {"鼠神经生长因子", "SSJSZYZ"}, {"胞磷胆碱钠", "BLDJN"},
    {"奥拉西坦", "ALXT"}, {"依达拉奉", "YDLF"}, {"丁苯酞", "DBT"}, {"尼麦角林", "NMJL"}, {"麦角新碱", "MJXJ"},
    {"石杉碱甲", "SSJJ"}, {"多奈哌齐", "DNPQ"}, {"美金刚", "MJG"}, {"多巴丝肼", "DBSJ"}, {"苯海索", "BHS"},
    {"丙戊酸钠", "BWSN"}, {"左乙拉西坦", "ZYLXT"}, {"拉莫三嗪", "LMSQ"}, {"奥卡西平", "AKXP"}, {"苯妥英钠", "BTYN"},
    {"加巴喷丁", "JBPD"}, {"普瑞巴林", "PRBL"}, {"氟西汀", "FXT"}, {"帕罗西汀", "PLXT"}, {"舍曲林", "SQL"},
    {"西酞普兰", "XTPL"}, {"文拉法辛", "WLFX"}, {"度洛西汀", "DLXT"}, {"米氮平", "MDP"}, {"奥氮平", "ADP"},
    {"喹硫平", "KLP"}, {"利培酮", "LPT"}, {"阿立哌唑", "ALPZ"}, {"氯氮平", "LDP"}, {"氟哌啶醇", "FPDC"},
    {"碳酸锂", "TSL"}, {"坦索罗辛", "TSLX"}, {"非那雄胺", "FNXA"}, {"托特罗定", "TTLD"}, {"西地那非", "XDNF"},
    {"别嘌醇", "BPC"}, {"非布司他", "FBST"}, {"秋水仙碱", "QSXJ"}, {"苯溴马隆", "BXML"}, {"蔗糖铁", "ZTT"},
    {"琥珀酸亚铁", "HPSYT"}, {"多糖铁复合物", "DTTFHW"}, {"利可君", "LKJ"}, {"烟酰胺", "YXA"},
    {"复合维生素B", "FHWSSB"}, {"水溶性维生素", "SRXWSS"}, {"丙氨酰谷氨酰胺", "BAXGAXA"}, {"脂肪乳", "ZFR"},
    {"中长链脂肪乳", "ZCLZFR"}, {"肠内营养乳剂", "CNYYRJ"}, {"炉甘石洗剂", "LGSXJ"}, {"莫匹罗星软膏", "MPLXRG"},
    {"夫西地酸", "FXDS"}, {"妥布霉素地塞米松滴眼液", "TBMSDSMSDYY"}, {"玻璃酸钠滴眼液", "BLSNDYY"},
    {"复方托吡卡胺滴眼液", "FFTBKADYY"}, {"羧甲基纤维素钠", "SJJXWSN"}, {"羟丙甲纤维素", "QBJXWS"},
    {"聚乙二醇", "JYEC"}, {"开塞露", "KSL"}, {"复方聚乙二醇电解质散", "FFJYECDJZS"}, {"比沙可啶", "BSKD"},
    {"酚酞片", "FTP"}, {"复方角菜酸酯栓", "FFJCSZS"}, {"地奥司明", "DASM"}, {"七叶皂苷钠", "QYZGN"},
    {"甘露聚糖肽", "GLJTT"}, {"薄芝糖肽", "BZTT"}, {"乌苯美司", "WBMS"}, {"胸腺五肽", "XXWT"}, {"匹多莫德", "PDMD"},
    {"转移因子", "ZYYZ"}, {"核糖核酸", "HTHS"}, {"脱氧核苷酸钠", "TYHGSN"}, {"三磷酸腺苷", "SLSXG"}, {"辅酶A", "FMA"},
    {"肌苷", "JG"}, {"环磷腺苷", "HLXG"}, {"磷酸肌酸钠", "LSJSN"}, {"左卡尼汀", "ZKNT"},
    {"参芎葡萄糖注射液", "SXPTTZSY"}, {"盐酸川芎嗪", "YSCXQ"}, {"银杏叶提取物", "YXYTQW"}, {"灯盏花素", "DZHS"},
    {"三七总皂苷", "SQZZG"}, {"奥扎格雷钠", "AZGLN"}, {"前列地尔", "QLDE"}, {"贝前列素钠", "BQLSN"},
    {"西洛他唑", "XLTZ"}, {"双嘧达莫", "SMDM"}, {"替罗非班", "TLFB"}, {"比伐芦定", "BFLD"}, {"达比加群酯", "DBJQZ"},
    {"利伐沙班", "LFSB"}, {"磺达肝癸钠", "HDGGN"}, {"鱼精蛋白", "YJDB"}, {"去氨加压素", "QAJYS"},
    {"垂体后叶素", "CTHYS"}, {"特利加压素", "TLJYS"}, {"硝普钠", "XPN"}, {"乌拉地尔", "WLDE"}, {"尼卡地平", "NKDP"},
    {"地尔硫卓", "DELZ"}, {"维拉帕米", "WLPM"}, {"艾司洛尔", "ASLE"}, {"米力农", "MLN"}, {"左西孟旦", "ZXMD"},
    {"沙库巴曲缬沙坦", "SKBQXST"}, {"伊伐布雷定", "YFBLD"}, {"托拉塞米", "TLSM"}, {"布美他尼", "BMTN"},
    {"吲达帕胺", "YDPA"}, {"托伐普坦", "TFPT"}, {"乙酰唑胺", "YXZA"}, {"布托啡诺", "BTFN"}, {"舒芬太尼", "SFTN"},
    {"瑞芬太尼", "RFTN"}, {"右美托咪定", "YMTMD"}, {"罗哌卡因", "LPKY"}, {"布比卡因", "BBKY"}, {"丁卡因", "DKY"},
    {"普鲁卡因", "PLKY"}, {"舒更葡糖钠", "SGPTN"}, {"顺阿曲库铵", "SAQKA"}, {"琥珀胆碱", "HPDJ"}, {"碘海醇", "DHC"},
    {"碘克沙醇", "DKSC"}, {"钆喷酸葡胺", "GPSPA"}, {"硫酸钡", "LSB"}, {"亚甲蓝", "YJL"}, {"吲哚菁绿", "YDJL"},
    {"荧光素钠", "YGSN"}, {"结核菌素纯蛋白衍生物", "JHJSCDBYSW"}, {"卡介菌多糖核酸", "KJJDTHS"},
    {"水痘减毒活疫苗", "SDJDHYM"}, {"百白破疫苗", "BBPYM"}, {"过氧化氢溶液", "GYHQRY"}, {"聚维酮碘", "JWTD"},
    {"氯己定", "LJD"}, {"苯扎氯铵", "BZLA"}, {"高锰酸钾", "GMSJ"}, {"戊二醛", "WEQ"}, {"过氧乙酸", "GYYS"},
    {"复方樟脑乳膏", "FFZNRG"}, {"尿素乳膏", "NSRG"}, {"维A酸乳膏", "WASRG"}, {"阿达帕林", "ADPL"},
    {"他克莫司", "TKMS"}, {"吡美莫司", "BMMS"}, {"卡泊三醇", "KBSC"}, {"卤米松", "LMS"}, {"糠酸莫米松", "KSMMS"},
    {"地奈德", "DND"}, {"哈西奈德", "HXND"}, {"联苯苄唑", "LBBZ"}, {"特比萘芬", "TBNF"}, {"酮康唑", "TKZ"},
    {"咪康唑", "MKZ"}, {"克霉唑", "KMZ"}, {"硝呋太尔", "XFTE"}, {"乳酸菌阴道胶囊", "RSJYDJN"}, {"替勃龙", "TBL"},
    {"地屈孕酮", "DQYT"}, {"炔雌醇环丙孕酮", "QCCHBYT"}, {"屈螺酮炔雌醇", "QLTQCC"}, {"左炔诺孕酮", "ZQNYT"},
    {"绒促性素", "RCXS"}, {"尿促性素", "NCXS"}, {"氯米芬", "LMF"}, {"溴隐亭", "XYT"}, {"卡麦角林", "KMJL"},
    {"甲地孕酮", "JDYT"}, {"丙酸睾酮", "BSGT"}, {"十一酸睾酮", "SYSGT"}, {"苯丙酸诺龙", "BBSNL"}, {"达那唑", "DNZ"},
    {"吡咯", "BL"}, {"咯萘啶", "LND"}, {"聚乙烯吡咯烷酮", "JYXBLWT"}, {"吗啉胍", "MLG"}, {"吗氯贝胺", "MLBA"},
    {"吩噻嗪", "FSQ"}, {"氯丙嗪", "LBQ"}, {"巯嘌呤", "QPL"}, {"硫唑嘌呤", "LZPL"}, {"柳氮磺吡啶", "LDHBD"},
    {"美沙拉秦", "MSLQ"}, {"地芬诺酯", "DFNZ"}, {"洛哌丁胺", "LPDA"}, {"消旋卡多曲", "XXKDQ"}, {"沙利度胺", "SLDA"},
    {"阿苯达唑", "ABDZ"}, {"吡喹酮", "BKT"}, {"伯氨喹", "BAK"}, {"青蒿素", "QHS"}, {"蒿甲醚", "HJM"},
    {"枸橼酸哌嗪", "JYSPQ"}, {"噻嘧啶", "SMD"}, {"伊维菌素", "YWJS"}, {"磺胺嘧啶银", "HAMDY"}, {"呋喃西林", "FNXL"},
    {"龙胆紫", "LDZ"}, {"硼酸", "PS"}, {"水杨酸", "SYS"}, {"鱼石脂", "YSZ"}, {"薄荷脑", "BHN"}, {"麝香草酚", "SXCF"},
    {"降钙素", "JGS"}, {"降纤酶", "JXM"}, {"巴曲酶", "BQM"}, {"蚓激酶", "YJM"}, {"抑肽酶", "YTM"},
    {"糜蛋白酶", "MDBM"}, {"溶菌酶", "RJM"}, {"嗜酸乳杆菌", "SSRGJ"}, {"酪酸梭菌", "LSSJ"},
    {"布拉氏酵母菌", "BLSJMJ"}, {"地榆升白片", "DYSBP"}, {"茜草双酯", "QCSZ"}, {"维生素E烟酸酯", "WSSEYSZ"},
    {"阿昔莫司", "AXMS"}, {"藻酸双酯钠", "ZSSZN"}, {"依折麦布", "YZMB"}, {"泛影葡胺", "FYPA"}, {"苯扎溴铵", "BZXA"},
    {"西吡氯铵", "XBLA"}, {"复方硼砂含漱液", "FFPSHSY"}, {"地喹氯铵", "DKLA"}, {"西地碘含片", "XDDHP"},
    {"甲硝唑口颊片", "JXZKJP"}, {"茄尼醇", "QNC"}, {"番茄红素", "FQHS"},
};

// Ordinary words keep their reading beside a drug reading of one of their
// characters; a character alone reads as in drug names.
const DrugNameCase ordinaryWords[] = {
    {"手术", "SS"}, {"术后", "SH"}, {"重量", "ZL"}, {"银行", "YH"}, {"重要", "ZY"}, {"纤维", "XW"}, {"蛤蟆", "HM"},
    {"蛤蜊", "GL"}, {"长度", "CD"}, {"生长", "SZ"}, {"成长", "CZ"}, {"调查", "DC"}, {"调整", "TZ"}, {"单位", "DW"},
    {"阿姨", "AY"}, {"射击", "SJ"}, {"注射", "ZS"}, {"血液", "XY"}, {"没有", "MY"}, {"率领", "SL"}, {"咯血", "KX"},
    {"咖喱", "GL"}, {"纤夫", "QF"}, {"拉纤", "LQ"}, {"纤绳", "QS"}, {"雪蛤", "XH"}, {"癞蛤蟆", "LHM"}, {"雪茄", "XJ"},
    {"茄子", "QZ"}, {"蛸", "X"}, {"纤", "X"}, {"蛤", "G"},
};
// Names none of the tables above hold, whose characters have a drug reading
// apart from their commonest one: 参 shen, 藏 zang, 咳 ke, 重 chong, 咀 ju, 葚
// shen; or read by word: 术 zhu in 苍术, 阿 e in 阿胶, 调 tiao in 调中.
const DrugNameCase drugReadingNames[] = {
    {"竹节参", "ZJS"}, {"参苏饮", "SSY"}, {"藏菖蒲", "ZCP"}, {"藏茵陈", "ZYC"}, {"藏青果喉片", "ZQGHP"}, {"洋参保肺丸", "YSBFW"},
    {"参倍固肠胶囊", "SBGCJN"}, {"咳特灵胶囊", "KTLJN"}, {"百咳静糖浆", "BKJTJ"}, {"橘红痰咳液", "JHTKY"}, {"小儿咳喘灵颗粒", "XEKCLKL"},
    {"调中四消丸", "TZSXW"}, {"桑葚膏", "SSG"}, {"碳酸钙D3咀嚼片", "TSGD3JJP"}, {"重楼解毒酊", "CLJDD"},
    {"重组人白介素11", "CZRBJS11"}, {"重感灵片", "ZGLP"}, {"重质碳酸镁", "ZZTSM"}, {"人参蛤蚧散", "RSGJS"}, {"参茸保胎丸", "SRBTW"},
    {"党参膏", "DSG"}, {"玄参甘桔颗粒", "XSGJKL"}, {"沙参麦冬汤", "SSMDT"}, {"白术芍药散", "BZSYS"}, {"麸炒苍术", "FCCZ"},
    {"术附汤", "ZFT"}, {"东阿阿胶", "DEEJ"}, {"阿胶补血颗粒", "EJBXKL"}, {"番茄红素软胶囊", "FQHSRJN"},
};

// Ordinary words beside those drug readings.
const DrugNameCase drugReadingOrdinaryWords[] = {
    {"参考", "CK"}, {"参保", "CB"}, {"冷藏", "LC"}, {"储藏", "CC"}, {"隐藏", "YC"}, {"重视", "ZS"}, {"体重", "TZ"},
    {"严重", "YZ"}, {"技术", "JS"}, {"手术刀片", "SSDP"}, {"冷藏药品", "LCYP"},
};

// Names and words whose reading a word decides, not its character: 术 zhu in herb
// names, 脯 pu in the amino acids, 荨 xun in the rash beside qian in the plant, 参
// can and 重 zhong in words of catalogues and wards, and the words of the store
// and the wards that read 重, 折, 给, 咯 and 调 otherwise (皮重, 折耗, 给付, 咯痰,
// 处方调配); and ordinary words whose two readings a phrase list holds equally
// often, which keep their everyday reading beside a character read otherwise in
// drug names.
const DrugNameCase wordReadings[] = {
    {"赤术", "CZ"}, {"焦冬术", "JDZ"}, {"羟脯氨酸", "QPAS"}, {"急性荨麻疹", "JXXMZ"}, {"荨麻根", "QMG"},
    {"参比溶液", "CBRY"}, {"重患病房", "ZHBF"}, {"克重", "KZ"}, {"四重奏", "SCZ"}, {"果脯", "GF"},
    {"扣除皮重", "KCPZ"}, {"折耗率", "SHL"}, {"折秤", "SC"}, {"医保给付", "YBJF"}, {"配给制", "PJZ"},
    {"补给", "BJ"}, {"咯痰带血", "KTDX"}, {"处方调配", "CFTP"}, {"静脉用药集中调配中心", "JMYYJZTPZX"},
    {"头痛鼻塞声重", "TTBSSZ"}, {"恶寒", "WH"}, {"恶风", "WF"}, {"恶寒发热", "WHFR"}, {"磺胺甲恶唑", "HAJEZ"},
};
// clang-format on

} // namespace

// The first three tests only read, and share the database made in initTestCase. The later ones
// write, so each run builds a TestDb of its own and one row's changes are not carried into the
// next. Together they check one rule: stored initials follow from the name and the reading tables
// unless a writer marked them as typed. The database has to keep that rule by itself, because
// these tests write with plain SQL and call no screen or program routine to draw the codes.
class TestDrugPinyin : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

private Q_SLOTS:
    // Runs once, before the first test. GetPyWbCode is given only the name and its two results, so
    // any connection it uses has to be set up beforehand.
    void initTestCase()
    {
        db = new TestDb;
        db->connectMain();
    }
    // Runs after the last test, so the shared database stays open beside the ones the writing
    // tests build for themselves.
    void cleanupTestCase() { delete db; }

    void initialsAsPharmacistsReadThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // The readings a character table and a general word list got wrong.
        QTest::newRow("文蛤: ge") << QStringLiteral("文蛤") << QStringLiteral("WG");
        // The reading has to hold inside a longer name too: 蛤 stays G before 散, although the
        // ordinary word 蛤蟆 in a later table must give H.
        QTest::newRow("文蛤散: ge") << QStringLiteral("文蛤散") << QStringLiteral("WGS");
        QTest::newRow("纤溶酶注射液: xian") << QStringLiteral("纤溶酶注射液") << QStringLiteral("XRMZSY");
        // Both characters are at stake here: 螵 gives P and 蛸 gives X, as in 桑螵蛸 (SPX) of the herb
        // table and in 蛸 alone (X).
        QTest::newRow("海螵蛸: piaoxiao") << QStringLiteral("海螵蛸") << QStringLiteral("HPX");
        // Takes a pair of pointers and not an array, because the tables differ in length and so in
        // type. Every entry becomes one data row, and a new name needs only a line in its table.
        const auto add = [](const DrugNameCase *begin, const DrugNameCase *end) {
            for (const DrugNameCase *c = begin; c != end; ++c)
                QTest::newRow(c->name) << QString::fromUtf8(c->name) << QString::fromUtf8(c->initials);
        };
        add(std::begin(herbalNames), std::end(herbalNames));
        add(std::begin(westernNames), std::end(westernNames));
        // The ordinary words go through the same function as the drug names and guard the other
        // direction: a reading added for a herb must not spread to daily words. 术 gives Z in 白术
        // (BZ) but S in 手术 (SS), and 蛤 gives G in 蛤蚧 (GJ) but H in 蛤蟆 (HM). A change to the
        // reading tables has to satisfy both sides at once.
        add(std::begin(ordinaryWords), std::end(ordinaryWords));
    }
    void initialsAsPharmacistsReadThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QString py, wb;
        // One call fills both codes. Only the pinyin is compared here; the wubi code is checked
        // through the stored columns in the tests that change the tables.
        GetPyWbCode(name, py, wb);
        QCOMPARE(py, initials);
    }

    // The columns must have the names and types that initialsAsPharmacistsReadThem fetches, since
    // that slot does the checking for these rows as well.
    void eachCharacterReadsAsDrugNamesDo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // The same character can go both ways even among drug names: 重 gives C in 重楼解毒酊 (CLJDD)
        // but Z in 重感灵片 (ZGLP) and 重质碳酸镁 (ZZTSM). One reading for each character cannot satisfy
        // these rows, so the neighbouring characters have to count.
        for (const DrugNameCase &c : drugReadingNames)
            QTest::newRow(c.name) << QString::fromUtf8(c.name) << QString::fromUtf8(c.initials);
        // Each of these words holds a character whose reading differs in the drug names above: 参
        // gives S in 参苏饮 (SSY) but C in 参考 (CK), and 藏 gives Z in 藏菖蒲 (ZCP) but C in 冷藏 (LC). 冷藏药品
        // (LCYP) shows that the everyday reading also survives inside a longer phrase about drugs.
        for (const DrugNameCase &c : drugReadingOrdinaryWords)
            QTest::newRow(c.name) << QString::fromUtf8(c.name) << QString::fromUtf8(c.initials);
    }
    // QFETCH looks up the data of the test now running, not of the function it stands in, so the
    // shared body reads this test's rows. The separate slot keeps these names under a heading of
    // their own in the results.
    void eachCharacterReadsAsDrugNamesDo() { initialsAsPharmacistsReadThem(); }

    void wordsDecideTheReading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Here the word around a character settles it: 恶 gives W in 恶寒 (WH) but E in 磺胺甲恶唑
        // (HAJEZ), and 给 gives J in 补给 (BJ). 恶寒发热 (WHFR) checks that the word is also found at the
        // start of a longer text, and 静脉用药集中调配中心 (JMYYJZTPZX) that 调配 is found in the middle of
        // one.
        for (const DrugNameCase &c : wordReadings)
            QTest::newRow(c.name) << QString::fromUtf8(c.name) << QString::fromUtf8(c.initials);
    }
    void wordsDecideTheReading() { initialsAsPharmacistsReadThem(); }

    // A change of the character or word tables draws again the initials drawn
    // from a name, and leaves the initials a user typed, on a hospital's drugs.
    void typedInitialsStayWhenTheTablesChange_data()
    {
        // The statements run one after another on a new database. The two codes are what 阿奇霉素片
        // must hold afterwards; it starts as AQMSP and BDFGT, one letter for each of its five
        // characters.
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QString>("drawnPy");
        QTest::addColumn<QString>("drawnWb");
        // A word entry gives the letters for all its characters at once: 阿奇 read as EQ turns AQMSP
        // into EQMSP. Wubi is taken from the single characters, so BDFGT stays as it was.
        QTest::newRow("drug word added") << QStringList{QStringLiteral(
                                                "INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('阿奇', 'EQ')")}
                                         << QStringLiteral("EQMSP") << QStringLiteral("BDFGT");
        // 阿 supplies the first letter of both codes, so A becomes E and B becomes Z while the four
        // letters behind them stay. Both columns have to be drawn again from one update.
        QTest::newRow("character changed")
            << QStringList{QStringLiteral("UPDATE XT_HZPYWB SET PY0000 = 'E', WB0000 = 'Z' WHERE HZ0000 = '阿'")}
            << QStringLiteral("EQMSP") << QStringLiteral("ZDFGT");
        // 奇 keeps its drug reading in the drug word table: the wubi code follows.
        QTest::newRow("character deleted") << QStringList{QStringLiteral("DELETE FROM XT_HZPYWB WHERE HZ0000 = '奇'")}
                                           << QStringLiteral("AQMSP") << QStringLiteral("BFGT");
        // As an upgrade reloads the generated table: emptied and filled again in one
        // transaction.  Emptied, the table draws "C" for 维生素C片, the initials typed
        // for it; they stay typed.
        const QStringList reload{
            QStringLiteral("CREATE TEMP TABLE new_chars AS SELECT * FROM XT_HZPYWB"),
            QStringLiteral("UPDATE new_chars SET PY0000 = 'E' WHERE HZ0000 = '阿'"),
            QStringLiteral("BEGIN"),
            QStringLiteral("DELETE FROM XT_HZPYWB"),
            QStringLiteral("INSERT INTO XT_HZPYWB SELECT * FROM new_chars"),
            QStringLiteral("COMMIT"),
        };
        // These statements count on admin() keeping one session: a temporary table is visible only
        // to the connection that made it, and BEGIN can hold later calls together only on that
        // same connection. 阿 is altered in the copy so that the reload leaves a visible trace,
        // EQMSP; a reload of identical rows could not show whether the names were drawn again.
        QTest::newRow("character table reloaded") << reload << QStringLiteral("EQMSP") << QStringLiteral("BDFGT");
        // PostgreSQL runs no row triggers for TRUNCATE, so a redraw that hung on those alone would
        // miss this way of emptying the table. Index 3 is the DELETE in the list above, and the
        // row without a transaction picks 0, 1, 3 and 4, leaving out BEGIN and COMMIT. A statement
        // added to reload shifts these positions, so they have to be adjusted with it.
        QStringList truncated = reload;
        truncated[3] = QStringLiteral("TRUNCATE XT_HZPYWB");
        QTest::newRow("character table truncated and reloaded")
            << truncated << QStringLiteral("EQMSP") << QStringLiteral("BDFGT");
        // psql's default: each statement its own transaction.
        QTest::newRow("character table truncated, then reloaded")
            << QStringList{truncated[0], truncated[1], truncated[3], truncated[4]} << QStringLiteral("EQMSP")
            << QStringLiteral("BDFGT");
        // The insert and the delete of 阿奇 cancel out, so 阿 keeps its A. The entry 霉素 read as WS,
        // made in the other word table, remains and turns AQMSP into AQWSP. The outcome has to
        // rest on the tables as they stand at the commit, not on the first or the last change
        // alone.
        QTest::newRow("two changes in one transaction")
            << QStringList{QStringLiteral("BEGIN"),
                           QStringLiteral("INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('阿奇', 'EQ')"),
                           QStringLiteral("DELETE FROM XT_YPPYCZ WHERE CZ0000 = '阿奇'"),
                           QStringLiteral("INSERT INTO XT_HZPYCZ (CZ0000, PY0000) VALUES ('霉素', 'WS')"),
                           QStringLiteral("COMMIT")}
            << QStringLiteral("AQWSP") << QStringLiteral("BDFGT");
    }
    void typedInitialsStayWhenTheTablesChange()
    {
        QFETCH(QStringList, change);
        QFETCH(QString, drawnPy);
        QFETCH(QString, drawnWb);
        // Built anew for each row, because every change in the data alters the reading tables or
        // the drugs for good.
        TestDb demo(true);
        // XY0001 阿莫西林胶囊 and XY0016 维生素C片 with initials their users typed;
        // XY0004 阿奇霉素片 with the ones drawn from its name.
        demo.admin(QStringLiteral("UPDATE BM_YD0000 SET PYSM00 = 'MYCODE', WBSM00 = 'MYWB', PYSMSR = true,"
                                  " WBSMSR = true WHERE YPBM00 = 'XY0001'"));
        // Only the pinyin is marked as typed for this drug and its wubi stays drawn, so one row
        // holds a typed and a drawn code side by side.
        demo.admin(QStringLiteral("UPDATE BM_YD0000 SET PYSM00 = 'C', PYSMSR = true WHERE YPBM00 = 'XY0016'"));
        // Returns both codes as one text, such as AQMSP/BDFGT. In SQL, joining with a null gives
        // null, so a missing code turns the whole result into an empty string and fails the
        // comparison.
        const auto initials = [&demo](const char *code) {
            return demo
                .adminValue(QStringLiteral("SELECT PYSM00 || '/' || WBSM00 FROM BM_YD0000 WHERE YPBM00 = $1"),
                            {QString::fromLatin1(code)})
                .toString();
        };
        // Pins the starting point. If the stored codes already differed from what the name draws,
        // the comparison after the change would not show what the change did.
        QCOMPARE(initials("XY0004"), QStringLiteral("AQMSP/BDFGT"));
        // The order matters: later statements use the temporary table, or run inside the
        // transaction, that earlier ones began.
        for (const QString &sql : change)
            demo.admin(sql);
        QCOMPARE(initials("XY0004"), drawnPy + QLatin1Char('/') + drawnWb);
        // 阿莫西林胶囊 begins with 阿, so in the rows that change 阿 it is among the names affected. Only
        // the typed marks keep MYCODE and MYWB from being drawn over.
        QCOMPARE(initials("XY0001"), QStringLiteral("MYCODE/MYWB"));
        // XTGCT is drawn, with C standing for itself between the characters of 维生素C片. No changed
        // entry occurs in this name, so its wubi code has to come back unaltered even after the
        // character table was empty for a while.
        QCOMPARE(initials("XY0016"), QStringLiteral("C/XTGCT"));
        // The typed initials follow the name once it changes.
        demo.admin(QStringLiteral("UPDATE BM_YD0000 SET YPMC00 = '阿莫西林片' WHERE YPBM00 = 'XY0001'"));
        // Compared with the database's own drawing functions and not with a fixed text, because
        // the change of the row may have altered how 阿 reads. Equality shows that the typed codes
        // gave way to drawn ones when the name changed.
        QVERIFY(
            demo.adminValue(QStringLiteral("SELECT PYSM00 = SF_YJ_GETPYSM(YPMC00) AND WBSM00 = SF_YJ_GETWBSM(YPMC00)"
                                           "  FROM BM_YD0000 WHERE YPBM00 = 'XY0001'"))
                .toBool());
    }

    // Whether initials were typed is what their writer says, never what a comparison
    // with the name's drawing suggests: initials written without that word are drawn
    // again by the database, whatever code came with them; typed ones stay as typed,
    // even equal to the drawing, until the writer empties them or says they are drawn.
    // XY0004 阿奇霉素片 draws AQMSP.
    void typedIsWhatTheWriterSays_data()
    {
        // Run in order on one drug, with %1 replaced by its key, so a second statement meets what
        // the first one left behind.
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("stored"); // PYSM00 PYSMSR WBSM00 WBSMSR
        // The first step of several rows. It marks only the pinyin as typed, so the wubi code
        // beside it must stay BDFGT with its mark false in the rows that keep the name.
        const QString typed = QStringLiteral("UPDATE BM_YD0000 SET PYSM00 = 'AQ', PYSMSR = true WHERE YPNM00 = %1");
        // The update brings a code but does not set the mark, which is false at that time, so
        // AQMSHSP is replaced by the drawing AQMSP.
        QTest::newRow("written without a word")
            << QStringList{QStringLiteral("UPDATE BM_YD0000 SET PYSM00 = 'AQMSHSP' WHERE YPNM00 = %1")}
            << "AQMSP false BDFGT false";
        QTest::newRow("typed") << QStringList{typed} << "AQ true BDFGT false";
        // Both codes equal the drawing, and yet both marks must stay true. A rule that compared
        // the code with the drawing would lose the user's word here, and a later change of the
        // tables would then overwrite it.
        QTest::newRow("typed as the name draws them")
            << QStringList{QStringLiteral("UPDATE BM_YD0000 SET PYSM00 = 'AQMSP', WBSM00 = 'BDFGT', PYSMSR = true,"
                                          " WBSMSR = true WHERE YPNM00 = %1")}
            << "AQMSP true BDFGT true";
        // The statement touches neither the name nor the initials, so any other edit of the drug
        // has to leave the typed code and its mark as they are.
        QTest::newRow("typed, then another column written")
            << QStringList{typed, QStringLiteral("UPDATE BM_YD0000 SET YPGG00 = '0.25g' WHERE YPNM00 = %1")}
            << "AQ true BDFGT false";
        // The second update does not mention the mark, so the stored true still holds and AQM
        // counts as typed. In the first row the same kind of update met a stored false and its
        // code was thrown away.
        QTest::newRow("typed, then other initials written")
            << QStringList{typed, QStringLiteral("UPDATE BM_YD0000 SET PYSM00 = 'AQM' WHERE YPNM00 = %1")}
            << "AQM true BDFGT false";
        // Emptying is the writer's way back to drawn initials: the null is filled from the name at
        // once and the mark falls to false, without the statement naming it.
        QTest::newRow("typed, then emptied")
            << QStringList{typed, QStringLiteral("UPDATE BM_YD0000 SET PYSM00 = NULL WHERE YPNM00 = %1")}
            << "AQMSP false BDFGT false";
        // The code AQ is still in the row when the mark is taken away, so the database has to
        // replace it and not merely flip the mark.
        QTest::newRow("typed, then said drawn")
            << QStringList{typed, QStringLiteral("UPDATE BM_YD0000 SET PYSMSR = false WHERE YPNM00 = %1")}
            << "AQMSP false BDFGT false";
        // A new name ends the typing. 胶囊 in place of 片 turns the final P into JN and the final T
        // into EG, which gives AQMSJN and BDFGEG, and the mark is false again.
        QTest::newRow("typed, then renamed")
            << QStringList{typed, QStringLiteral("UPDATE BM_YD0000 SET YPMC00 = '阿奇霉素胶囊' WHERE YPNM00 = %1")}
            << "AQMSJN false BDFGEG false";
        // An insert follows the same rule as an update: without a mark both OLD values are dropped
        // and the codes come from the name.
        QTest::newRow("added with initials, without a word")
            << QStringList{QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YPMC00, PYSM00, WBSM00)"
                                          " VALUES (%1, '阿奇霉素片', 'OLD', 'OLD')")}
            << "AQMSP false BDFGT false";
        // The mark can be given in the insert itself. The wubi code is not supplied and gets
        // drawn, so the two codes are again decided separately.
        QTest::newRow("added with typed initials")
            << QStringList{QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YPMC00, PYSM00, PYSMSR)"
                                          " VALUES (%1, '阿奇霉素片', 'AQ', true)")}
            << "AQ true BDFGT false";
    }
    void typedIsWhatTheWriterSays()
    {
        QFETCH(QStringList, writes);
        QFETCH(QString, stored);
        TestDb demo(true);
        // Rows that insert bring a drug of their own under the key 9501. The others work on
        // XY0004, whose key is looked up because the statements address the drug by YPNM00 and not
        // by its code.
        const bool added = writes.first().startsWith(QLatin1String("INSERT"));
        const QString key =
            added ? QStringLiteral("9501")
                  : demo.adminValue(QStringLiteral("SELECT YPNM00 FROM BM_YD0000 WHERE YPBM00 = 'XY0004'")).toString();
        // Each statement in the table holds %1, and a new one needs it too: without the
        // placeholder, arg() would only warn and leave the statement unchanged.
        for (const QString &sql : writes)
            demo.admin(sql.arg(key));
        // concat_ws leaves out nulls, so a null code or mark makes the text one word short and the
        // comparison fails. The casts write the marks as true and false, which matches the
        // expected texts.
        QCOMPARE(demo.adminValue(QStringLiteral(
                                     "SELECT concat_ws(' ', PYSM00, PYSMSR::text, WBSM00, WBSMSR::text) FROM BM_YD0000"
                                     " WHERE YPNM00 = ") +
                                 key)
                     .toString(),
                 stored);
    }

    // Aliases, the other tables whose rows carry initials drawn from a name, and a
    // drug's generic-name initials follow a change of the tables as the drug's
    // initials do; typed ones stay.  布洛芬片 draws BLFP, and BLFX once 片 reads X.
    void everyTableWithDrawnInitialsFollows_data()
    {
        // Table and column names cannot be bound as parameters in SQL, so they are kept as data
        // and pasted into the statement text. That lets one test body serve tables whose key, name
        // and mark columns are called differently.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("insert"); // %1 the key, %2 the initials
        QTest::addColumn<QString>("typed");  // the record of typing
        // The wubi code in these inserts is never compared; the test follows only the column named
        // in the third field.
        QTest::newRow("drug alias") << "BM_YPBM00"
                                    << "YPNM00"
                                    << "PYSM00"
                                    << "BMMC00"
                                    << "INSERT INTO BM_YPBM00 (YPNM00, BMMC00, PYSM00, WBSM00)"
                                       " VALUES (%1, '布洛芬片', '%2', 'WQAT')"
                                    << "PYSMSR";
        QTest::newRow("maker and strength") << "BM_CJYLBM"
                                            << "LSH000"
                                            << "PYSM00"
                                            << "CJYLMC"
                                            << "INSERT INTO BM_CJYLBM (LSH000, CJYLMC, PYSM00, WBSM00)"
                                               " VALUES (%1, '布洛芬片', '%2', 'WQAT')"
                                            << "PYSMSR";
        QTest::newRow("insurance item") << "BM_YBYLZD"
                                        << "YLID00"
                                        << "PYSM00"
                                        << "YLMC00"
                                        << "INSERT INTO BM_YBYLZD (YLID00, YLMC00, PYSM00, WBSM00)"
                                           " VALUES (%1, '布洛芬片', '%2', 'WQAT')"
                                        << "PYSMSR";
        QTest::newRow("employee") << "BM_YGBM00"
                                  << "YGBH00"
                                  << "PYSM00"
                                  << "ZWXM00"
                                  << "INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, PYSM00, WBSM00)"
                                     " VALUES (%1, '布洛芬片', '%2', 'WQAT')"
                                  << "PYSMSR";
        QTest::newRow("research project") << "KY_XMBM00"
                                          << "XMID00"
                                          << "PYSM00"
                                          << "XMMC00"
                                          << "INSERT INTO KY_XMBM00 (XMID00, XMMC00, PYSM00, WBSM00)"
                                             " VALUES (%1, '布洛芬片', '%2', 'WQAT')"
                                          << "PYSMSR";
        QTest::newRow("pathway class") << "LJ_YPFL00"
                                       << "FLID00"
                                       << "PYSM00"
                                       << "FLMC00"
                                       << "INSERT INTO LJ_YPFL00 (FLID00, FLMC00, PYSM00, WBSM00)"
                                          " VALUES (%1, '布洛芬片', '%2', 'WQAT')"
                                       << "PYSMSR";
        // The same table as the drug's own initials, but another set of columns: the codes in
        // PYSMTY come from YPTYM0 and are marked by TYSMSR. Joining %1 to the drug name gives the
        // two inserted rows different names, while the generic name they share is the one the test
        // reads.
        QTest::newRow("generic name") << "BM_YD0000"
                                      << "YPNM00"
                                      << "PYSMTY"
                                      << "YPTYM0"
                                      << "INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPTYM0, PYSMTY)"
                                         " VALUES (%1, '甲药' || %1, '布洛芬片', '%2')"
                                      << "TYSMSR";
    }
    void everyTableWithDrawnInitialsFollows()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, column);
        QFETCH(QString, name);
        QFETCH(QString, insert);
        QFETCH(QString, typed);
        TestDb demo(true);
        // One row with the initials its screen drew, one with initials typed, as its
        // writer says; keys 9001 and 9002, except the aliases of drugs 1 and 2.
        const bool alias = table == QLatin1String("BM_YPBM00");
        // BLFP is what 布洛芬片 draws before the change, so this row begins in the state that a
        // program which draws the initials itself would leave.
        demo.admin(insert.arg(alias ? QStringLiteral("1") : QStringLiteral("9001"), QStringLiteral("BLFP")));
        const QString second = alias ? QStringLiteral("2") : QStringLiteral("9002");
        // The insert says nothing about typing, so its MY is not yet a typed code. The update that
        // follows writes it again together with the mark.
        demo.admin(insert.arg(second, QStringLiteral("MY")));
        // Code and mark go in one statement. Setting the mark later would come too late, as an
        // unmarked code may already have been replaced by the drawing.
        demo.admin(
            QStringLiteral("UPDATE %1 SET %2 = 'MY', %3 = true WHERE %4 = %5").arg(table, column, typed, key, second));
        // Both rows hold 片, so both are affected by the change. The first has to turn from BLFP
        // into BLFX, and only the mark keeps MY in the second.
        demo.admin(QStringLiteral("UPDATE XT_HZPYWB SET PY0000 = 'X' WHERE HZ0000 = '片'"));
        // The condition on the name keeps out rows that already have the keys 1 or 2 in the other
        // tables. Sorting by key puts the drawn row first, so the result reads BLFX/MY, and a lost
        // or doubled row would show as well.
        QCOMPARE(demo.adminValue(QStringLiteral("SELECT string_agg(%1, '/' ORDER BY %2) FROM %3"
                                                " WHERE %2 IN (1, 2, 9001, 9002) AND %4 = '布洛芬片'")
                                     .arg(column, key, table, name))
                     .toString(),
                 QStringLiteral("BLFX/MY"));
    }

    // A name written while an administrator changes the tables is drawn from the
    // tables as changed, and two administrators' changes at once both reach the
    // names: the second waits for the first, as a name written meanwhile does.  A
    // name written before the change and committed after it is drawn again by the
    // change, which waits for it.  A workstation that renames a drug holding the word
    // during the change, or that wrote a drug holding it before the change and renames
    // another after it, waits or is waited for, in one order: neither deadlocks.
    void namesWrittenDuringAChangeFollowIt_data()
    {
        QTest::addColumn<QString>("first");  // in an open transaction
        QTest::addColumn<QString>("second"); // meanwhile, from another connection
        QTest::addColumn<bool>("asMain");    // the second as the main account
        QTest::addColumn<QString>("then");   // by the first, once the second waits for it
        QTest::addColumn<QString>("drug");   // the drug whose initials are drawn
        QTest::addColumn<QString>("drawn");
        // Shared by several rows, because 片 ends each of the names they use: XY0004 阿奇霉素片, XY0016
        // 维生素C片 and the added 酮洛芬缓释片. An X at that place proves that the changed table was read.
        const QString change = QStringLiteral("UPDATE XT_HZPYWB SET PY0000 = 'X' WHERE HZ0000 = '片'");
        // Drawn from the unchanged tables this name gives TLFHSP, so the X expected at the end
        // tells the two states apart.
        const QString added = QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YPMC00) VALUES (9301, '酮洛芬缓释片')");
        // The added sign Ⅱ draws no letter. The rename therefore makes the database draw the name
        // again, yet the expected text differs from AQMSP only by the changed 片.
        const QString renamed = QStringLiteral("UPDATE BM_YD0000 SET YPMC00 = YPMC00 || 'Ⅱ' WHERE YPBM00 = 'XY0004'");
        // The insert arrives while the change is still open. If it did not wait, it would read the
        // old table and keep TLFHSP after both commits.
        QTest::newRow("drug added") << change << added << true << QString() << "YPNM00 = 9301"
                                    << "TLFHSX";
        // The change adds a word and not a character: 缓释 read as HZ. The new name holds it, so HZ
        // stands where the single characters would give HS, and 片 keeps its P.
        QTest::newRow("drug renamed") << "INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('缓释', 'HZ')"
                                      << "UPDATE BM_YD0000 SET YPMC00 = '阿奇霉素缓释片' WHERE YPBM00 = 'XY0004'"
                                      << true << QString() << "YPBM00 = 'XY0004'"
                                      << "AQMSHZP";
        // Each change touches one character of 阿奇霉素片. EQMSX needs both, so a second administrator
        // drawing from tables that lack the first one's change would end with AQMSX.
        QTest::newRow("two administrators") << "UPDATE XT_HZPYWB SET PY0000 = 'E' WHERE HZ0000 = '阿'" << change
                                            << false << QString() << "YPBM00 = 'XY0004'"
                                            << "EQMSX";
        // The reverse order: the drug is written first but not committed, so the change cannot see
        // it yet. Unless the change waits for that commit before drawing, the new drug is passed
        // over and keeps its P.
        QTest::newRow("drug added before the change") << added << change << false << QString() << "YPNM00 = 9301"
                                                      << "TLFHSX";
        // The renamed drug is itself one that the change must draw again, so both connections want
        // the same row. The change came first and has to be able to finish while the rename waits.
        QTest::newRow("drug holding the word renamed") << change << renamed << true << QString() << "YPBM00 = 'XY0004'"
                                                       << "AQMSX";
        // Setting LSJ000 to itself alters no value, but the update still locks the row until the
        // commit. The change needs that row, since 维生素C片 holds 片, and waits. The first connection
        // then renames XY0004, which the change needs as well: had the change locked that row
        // before waiting, each side would wait for the other and PostgreSQL would end one of them
        // with an error.
        QTest::newRow("drug written before the change, another renamed after")
            << "UPDATE BM_YD0000 SET LSJ000 = LSJ000 WHERE YPBM00 = 'XY0016'" << change << false << renamed
            << "YPBM00 = 'XY0004'"
            << "AQMSX";
    }
    void namesWrittenDuringAChangeFollowIt()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, asMain);
        QFETCH(QString, then);
        QFETCH(QString, drug);
        QFETCH(QString, drawn);
        TestDb demo(true);
        // The two connections are opened by hand, since the test needs two independent sessions on
        // the demo database, and they take the server from the environment.
        const QString host = qEnvironmentVariable("YK_TEST_PGHOST");
        const int port = qEnvironmentVariableIntValue("YK_TEST_PGPORT");
        // Sets up a named connection without opening it. With main true it logs in with the main
        // account and its password, so the row also covers the rights of that account; otherwise
        // it is the postgres user, as an administrator's change needs. It is called from both
        // threads with different names.
        const auto open = [&](const QString &name, bool main) {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            c.setHostName(host);
            c.setPort(port);
            c.setDatabaseName(demo.name());
            c.setUserName(main ? TestDb::mainRole() : QStringLiteral("postgres"));
            if (main)
                c.setPassword(TestDb::mainPassword());
            return c;
        };
        {
            // The braces around this part matter: the connection and its query have to be gone
            // before removeDatabase is called with its name, or Qt warns that the connection is
            // still in use.
            QSqlDatabase admin = open(QStringLiteral("first"), false);
            QVERIFY(admin.open());
            // Keeps the locks of the first statement until the commit below, which is what the
            // second connection has to run into.
            QVERIFY(admin.transaction());
            QSqlQuery q(admin);
            QVERIFY2(q.exec(first), qPrintable(q.lastError().text()));
            QString failed;
            // Read by the waiting helper while the thread still runs, hence atomic. The error text
            // beside it is a plain string, because it is read only after the join.
            std::atomic<bool> done{false};
            // The second statement blocks its caller until the first commits, so it needs a thread
            // of its own; on the test's thread the commit would never be reached.
            std::thread other([&] {
                {
                    // Created inside the thread because Qt lets a connection be used only by the
                    // thread that made it. The inner braces end its life before the name is
                    // removed.
                    QSqlDatabase c = open(QStringLiteral("second"), asMain);
                    if (!c.open()) {
                        failed = c.lastError().text();
                    } else {
                        QSqlQuery w(c);
                        // Failures are carried out as text. QVERIFY would only leave this lambda,
                        // while the test's own thread went on to commit and compare.
                        if (!w.exec(second))
                            failed = w.lastError().text();
                    }
                }
                QSqlDatabase::removeDatabase(QStringLiteral("second"));
                // Set last and on every path, success or failure, so a second statement that never
                // had to wait does not leave the helper waiting for a queue.
                done = true;
            });
            // Until the other connection waits for the first's locks (or has finished).
            WaitUntilQueuedBehind(admin, done);
            // Runs only once the other connection is waiting, because the deadlock in question
            // needs exactly this order: the first holds a lock, the second waits for it, and the
            // first then asks for another.
            if (!then.isEmpty())
                QVERIFY2(q.exec(then), qPrintable(q.lastError().text()));
            // The commit has to come before the join. The thread is waiting for locks that only
            // this commit releases, so joining first would hang the test.
            QVERIFY2(admin.commit(), qPrintable(admin.lastError().text()));
            other.join();
            // A deadlock or a missing right on the second connection would show here, with the
            // server's own message.
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("first"));
        // Read after both transactions have ended, so the result is the state that other users
        // would find.
        QCOMPARE(demo.adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE ") + drug).toString(), drawn);
        // Besides the fixed text, the stored code has to equal a drawing made now, and the mark
        // has to be false: being caught up in a change must not turn drawn initials into typed
        // ones.
        QCOMPARE(demo.adminValue(QStringLiteral("SELECT PYSM00 = SF_YJ_GETPYSM(YPMC00) AND NOT PYSMSR"
                                                " FROM BM_YD0000 WHERE ") +
                                 drug)
                     .toBool(),
                 true);
    }

    // A change of the tables draws again only the names that hold one of its words,
    // and writes only those whose initials come out otherwise: not every name of the
    // catalogue, nor the initials a user typed.  A word read differently changes no
    // wubi code (drawn from the characters' shapes), which is not drawn for it.
    void aChangeDrawsOnlyTheNamesHoldingItsWords()
    {
        // The drugs are added before the counted transaction begins, so the drawings their inserts
        // cause do not enter the counts. 寒战 stands at the start, in the middle and as the whole of
        // a name, since a search for the word has to find all three.
        TestDb demo(true);
        demo.admin(
            QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YPMC00) VALUES (9401, '寒战颗粒'), (9402, '止寒战片'),"
                           " (9403, '寒战')"));
        // This name holds the word too, but its initials are typed. It must be neither drawn nor
        // written, which is why three drawings are expected and not four.
        demo.admin(QStringLiteral("INSERT INTO BM_YD0000 (YPNM00, YPMC00, PYSM00, PYSMSR)"
                                  " VALUES (9404, '寒战丸', 'HZW', true)"));
        // PostgreSQL counts no function calls by default; this setting makes it count those
        // written in procedural languages. It lasts for the session, so it reaches the transaction
        // below only because admin() stays on one connection.
        demo.admin(QStringLiteral("SET track_functions = 'pl'"));
        // The view with the call counts covers the current transaction alone, so the change, the
        // drawing and the three readings all have to lie between this line and the commit.
        demo.admin(QStringLiteral("BEGIN"));
        demo.admin(QStringLiteral("INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES ('寒战', 'HX')"));
        // The drawing the commit would do, done now so that this transaction counts it.
        demo.admin(QStringLiteral("CALL SP_XT_CXPYSM()"));
        // A function that was not called has no row in the view, and a sum over no rows is null;
        // COALESCE turns that into 0. Adding up the calls also covers functions of the same name
        // in more than one schema.
        const int drawn =
            demo.adminValue(QStringLiteral("SELECT COALESCE(sum(calls), 0) FROM pg_stat_xact_user_functions"
                                           " WHERE funcname = 'sf_yj_getpysm'"))
                .toInt();
        // A word entry holds a reading and no shape, so drawing wubi codes here would be work
        // without a result. The expected count is therefore 0, not merely a small number.
        const int shapes =
            demo.adminValue(QStringLiteral("SELECT COALESCE(sum(calls), 0) FROM pg_stat_xact_user_functions"
                                           " WHERE funcname = 'sf_yj_getwbsm'"))
                .toInt();
        // age(xmin) is 0 for a row version written by the current transaction, so this lists
        // exactly the drugs the change wrote. It has to run before the commit, since afterwards
        // the next statement belongs to another transaction and the age is no longer 0.
        const QString written =
            demo.adminValue(QStringLiteral("SELECT string_agg(YPNM00 || ':' || PYSM00, ',' ORDER BY YPNM00)"
                                           " FROM BM_YD0000 WHERE age(xmin) = 0"))
                .toString();
        // The results are held in variables and compared only after this, so a failed comparison
        // does not leave the transaction open.
        demo.admin(QStringLiteral("COMMIT"));
        // One drawing for each of 9401, 9402 and 9403. Drawing the whole catalogue would give a
        // far higher count, and drawing a name twice would show as well.
        QCOMPARE(drawn, 3);
        QCOMPARE(shapes, 0);
        // HX replaces the letters of 寒战 wherever it stands: HX before KL, between Z and P, and
        // alone. 9404 is missing because its typed HZW was left untouched.
        QCOMPARE(written, QStringLiteral("9401:HXKL,9402:ZHXP,9403:HX"));
    }

    // The drawing at a change's commit must see the names written since the change
    // began, which a transaction that keeps one snapshot would not show it: such a
    // change is refused, in the system's words, and changes nothing.
    void aChangeKeepingOneSnapshotIsRefused_data()
    {
        // The level is pasted into the BEGIN statement. Both levels read from one snapshot for the
        // whole transaction, unlike PostgreSQL's default, READ COMMITTED, where each statement
        // sees what was committed before it began.
        QTest::addColumn<QString>("isolation");
        QTest::newRow("repeatable read") << "REPEATABLE READ";
        QTest::newRow("serializable") << "SERIALIZABLE";
    }
    void aChangeKeepingOneSnapshotIsRefused()
    {
        QFETCH(QString, isolation);
        TestDb demo(true);
        // A connection of its own, so that the refused transaction does not disturb the one the
        // fixture uses for the check at the end.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("snapshot"));
        {
            c.setHostName(qEnvironmentVariable("YK_TEST_PGHOST"));
            c.setPort(qEnvironmentVariableIntValue("YK_TEST_PGPORT"));
            c.setDatabaseName(demo.name());
            c.setUserName(QStringLiteral("postgres"));
            QVERIFY(c.open());
            QSqlQuery q(c);
            // Begun by SQL and not by transaction(), because the Qt call has no argument for the
            // isolation level.
            QVERIFY(q.exec(QStringLiteral("BEGIN ISOLATION LEVEL ") + isolation));
            // The refusal has to come with the change itself and not only at the commit, so an
            // administrator learns of it before doing more work in the transaction.
            QVERIFY(!q.exec(QStringLiteral("UPDATE XT_HZPYWB SET PY0000 = 'X' WHERE HZ0000 = '片'")));
            // 读已提交 is read committed, the level the user has to choose instead. Looking for it
            // tells the intended refusal from any other error that would also make the statement
            // fail.
            QVERIFY2(q.lastError().text().contains(QStringLiteral("读已提交")), qPrintable(q.lastError().text()));
            // After an error PostgreSQL accepts nothing in the transaction but its end, so it is
            // rolled back before the connection closes.
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            c.close();
        }
        // Assigning an empty handle drops the last reference to the connection. removeDatabase on
        // the next line would otherwise warn that it is still in use.
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("snapshot"));
        // Read through the fixture's connection: 片 still has P, so nothing of the refused update
        // remained.
        QCOMPARE(demo.adminValue(QStringLiteral("SELECT PY0000 FROM XT_HZPYWB WHERE HZ0000 = '片'")).toString(),
                 QStringLiteral("P"));
    }

    // The tables drawn again are the program's own: a table of another schema whose
    // trigger function bears the same name is neither read nor written, nor is its
    // function run, by whoever changes the tables.
    void onlyTheProgramsOwnTablesAreDrawnAgain()
    {
        TestDb demo(true);
        // The foreign table is made to look like one of the program's in its columns and in the
        // name of its trigger function. Only the schema tells them apart, so a search by name
        // alone would take it in.
        demo.admin(QStringLiteral("CREATE SCHEMA elsewhere"));
        // The function raises an error whenever it runs. If the change so much as updated the
        // foreign table, the error would break off the change itself, so running it cannot pass
        // unnoticed.
        demo.admin(QStringLiteral("CREATE FUNCTION elsewhere.yk_name_initials() RETURNS trigger LANGUAGE plpgsql"
                                  " AS $$ BEGIN RAISE EXCEPTION 'not the program''s'; END $$"));
        demo.admin(QStringLiteral("CREATE TABLE elsewhere.goods (id integer PRIMARY KEY, name text, PYSM00 text,"
                                  " WBSM00 text, PYSMSR boolean, WBSMSR boolean)"));
        // The row goes in before the trigger exists, and BLFP is marked as drawn. It would be due
        // to become BLFX if the table counted as the program's own.
        demo.admin(QStringLiteral("INSERT INTO elsewhere.goods VALUES (1, '布洛芬片', 'BLFP', 'WQAT', false, false)"));
        demo.admin(QStringLiteral("CREATE TRIGGER goods_initials BEFORE UPDATE ON elsewhere.goods"
                                  " FOR EACH ROW EXECUTE FUNCTION elsewhere.yk_name_initials('NAME', '30')"));
        // 片 occurs in the foreign row and in the drug XY0004 alike, so one change tests both what
        // must be left alone and what must follow.
        demo.admin(QStringLiteral("UPDATE XT_HZPYWB SET PY0000 = 'X' WHERE HZ0000 = '片'"));
        QCOMPARE(demo.adminValue(QStringLiteral("SELECT PYSM00 FROM elsewhere.goods")).toString(),
                 QStringLiteral("BLFP"));
        // Shows that the redraw really took place: with this change AQMSP becomes AQMSX. Without
        // this check, a database that drew nothing again would pass the one above.
        QCOMPARE(demo.adminValue(QStringLiteral("SELECT PYSM00 FROM BM_YD0000 WHERE YPBM00 = 'XY0004'")).toString(),
                 QStringLiteral("AQMSX"));
    }
};

// Qt needs an application object before QSqlDatabase can load a driver, and this main creates one.
QTEST_MAIN(TestDrugPinyin)
#include "tst_drugpinyin.moc"
