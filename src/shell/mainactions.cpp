/*
 * Defines the main window's actions, menus and tool bar as tables and runs an action by its name.
 * ExecuteAction checks that the action is enabled and granted, then runHandler finds its row and
 * acts on the kind: it opens the target screen, calls a handler registered from outside, or goes
 * through the branches for Custom actions. Some of those first look for pending documents, the
 * store's stock-take state, a setting or confirming colleagues. Handlers are registered with
 * SetMainActionHandler before their action is run; without one, an External action does nothing.
 */
#include "shell/mainactions.h"

#include "foundation/basescreens.h"
#include "foundation/db.h"
#include "foundation/decimaltext.h"
#include "foundation/frmabout.h"
#include "foundation/frmoptions.h"
#include "foundation/messages.h"
#include "foundation/modal.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/storelock.h"
#include "shell/frmmain.h"

#include <QAction>
#include <QHash>
#include <QMdiArea>
#include <QSqlQuery>
#include <QToolBar>
#include <memory>
#include <stdexcept>

namespace {

using K = ActionKind;

// In menu order; the submenus follow the order of their items.
const QList<MainActionDef> kActions = {
    {"R_YPRK", "入库单输入", "F2", 'I', nullptr, "frmYK_YPRK", K::Research},
    {"R_RKQR", "入库单确认", "", 'I', nullptr, "frmYK_RKQR", K::Research},
    {"R_YRKSH", "预入库单确认", "", 'I', nullptr, "frmYK_YRKSH", K::Plain},
    {"R_RKSH", "入库单审核", "F3", 'I', nullptr, "frmYK_RKSH", K::Research},
    {"R_YRKZZSRK", "预入库转正式入库", "", 'I', nullptr, "frmYK_YRKZZSRK", K::Plain},
    {"R_TKDSR", "退库单输入", "", 'I', nullptr, "frmYK_YPTKRK", K::Plain},
    {"R_TKDQR", "退库单确认", "", 'I', nullptr, "frmYK_YPTKRKQR", K::Plain},
    {"R_TKDSH", "退库单审核", "", 'I', nullptr, "frmYK_YPTKRKSH", K::Plain},
    {"R_RKCX", "入库错误更正", "", 'I', nullptr, "frmYK_RKCX", K::Plain},

    {"C_RKDCK", "入库单出库", "", 'C', nullptr, "frmYK_RKDSLCK", K::Plain},
    {"C_SLDSR", "申领单输入", "F7", 'C', nullptr, "frmYK_YPSRDSR", K::Research},
    {"C_SLDCL", "申领单确认", "F8", 'C', nullptr, "frmYK_SLDCL", K::Custom},
    {"C_SLDSH", "申领单审核", "", 'C', nullptr, "frmYK_SLDSH", K::Custom},
    {"C_DBCK", "调拨单输入", "", 'C', nullptr, "frmYK_DBCK", K::Plain},
    {"C_DBCKQR", "调拨单确认", "", 'C', nullptr, "frmYK_DBCKQR", K::Custom},
    {"C_DBCKSH", "调拨单审核", "", 'C', nullptr, "frmYK_DBCKSH", K::Plain},
    {"C_THDSR", "退货单输入", "", 'C', nullptr, "frmYK_YPTHCK", K::Plain},
    {"C_THDQR", "退货单确认", "", 'C', nullptr, nullptr, K::Custom},
    {"C_THDSH", "退货单审核", "", 'C', nullptr, "frmYK_YPTHCKSH", K::Plain},
    {"C_CKCWGZ", "出库错误更正", "", 'C', nullptr, "frmYK_CKCX", K::Plain},

    {"K_KCLXE", "库存量限额", "", 'K', nullptr, "frmYK_YPKCSXX", K::Plain},
    {"K_YPKCYJ", "库存预警", "", 'K', nullptr, "frmYK_YPKQYJ", K::Plain},
    {"K_YPCGDJH", "药品采购大计划", "", 'K', nullptr, "frmYK_CGDJH", K::Plain},
    {"K_CGJHGL", "采购计划单输入", "F9", 'K', nullptr, "frmYK_CGJH", K::Plain},
    {"K_CGJHDQR", "采购计划单确认", "", 'K', nullptr, "frmYK_CGJHQR", K::Custom},
    {"K_CGJHSH", "采购计划单审核", "", 'K', nullptr, "frmYK_CGJHSH", K::Plain},
    {"K_CGDDHQR", "采购到货单生成", "", 'K', nullptr, "frmYK_CGDDHQR", K::Plain},
    {"K_CGZRKCL", "采购到货单确认", "", 'K', nullptr, "frmYK_CGDHZRK", K::Plain},
    {"K_YXQGL", "有效期管理", "", 'K', nullptr, "frmYK_YPYXQGL", K::Plain},
    {"K_QBYPPD", "药品批次盘点", "F10", 'K', nullptr, nullptr, K::External},
    {"K_YPZLPD", "药品总量盘点", "", 'K', nullptr, nullptr, K::External},
    {"K_YPSRPD", "药品输入盘点", "", 'K', nullptr, nullptr, K::External},
    {"K_YPZLPDSH", "总量盘点审核", "", 'K', nullptr, "frmYK_YPZLPDSH", K::Custom},
    {"K_QXPDZT", "取消盘点状态", "", 'K', nullptr, nullptr, K::External},
    {"K_BSDJ", "报损登记", "", 'K', nullptr, "frmYK_YPBSDJ", K::Plain},
    {"K_BSQR", "报损确认", "", 'K', nullptr, "frmYK_YPBSQR", K::Custom},
    {"K_BSSP", "报损审核", "", 'K', nullptr, "frmYK_YPBSSP", K::Custom},

    {"J_YPTJ", "调价单输入", "Ctrl+T", 'J', nullptr, nullptr, K::Custom},
    {"J_YPTJSH", "调价单审核", "", 'J', nullptr, nullptr, K::Custom},
    {"J_YPKCJZ", "药品库存结转", "", 'J', nullptr, nullptr, K::External},
    {"J_YPJCCYBB", "药品进、出、存月报表", "", 'J', nullptr, "TfrmYK_JCCYBnew", K::NewEach},
    {"J_YPFLMXZ", "药品分类明细账", "F6", 'J', nullptr, "frmYK_YPZYCX", K::Plain},
    {"J_YPKJZ0", "药品分类明细会计账", "", 'J', nullptr, "frmYK_YPKJZ0", K::Plain},
    {"J_DYFKTZ", "付款通知书打印", "", 'J', nullptr, "TfrmYK_DYFKTZ", K::NewEach},
    {"J_RKDHBDY", "入库单合并打印", "", 'J', nullptr, "TfrmYK_RKDHBDY", K::NewEach},

    {"T_YPKCCX", "库存查询", "Ctrl+K", 'T', nullptr, "frmYK_YPKCCX", K::Research},
    {"T_YFYPKCCX", "药房药品库存查询", "", 'T', nullptr, nullptr, K::Custom},
    {"T_YBMLCX", "医保药品目录查询", "", 'T', nullptr, "frmMZSF_YBSFXM", K::Plain},
    {"T_GWKCCX", "过往库存查询", "", 'T', nullptr, "frmYK_GWKCCX", K::Plain},
    {"T_YPBMCX", "药品别名查询", "", 'T', nullptr, "frmYK_YPBMCX", K::Plain},
    {"T_YDCX00", "药品目录查询", "", 'T', nullptr, "frmYK_YDCX", K::Plain},
    {"T_LSFPCX", "隶属分配查询", "", 'T', nullptr, "frmYK_LSFPCX", K::Plain},
    {"T_YPRKCX", "入库单查询", "Ctrl+R", 'T', nullptr, "frmYK_YPRKCX", K::Research},
    {"T_YPQLDCX", "申领单查询", "", 'T', nullptr, "frmYK_YPQLDCX", K::Research},
    {"T_YPCKCX", "出库单查询", "Ctrl+O", 'T', nullptr, "frmYK_YPCKCX", K::Plain},
    {"T_YPTJCX", "调价单查询", "", 'T', nullptr, "frmYK_YPTJCX", K::Plain},
    {"T_YPTJXXCX", "药品调价信息查询", "", 'T', nullptr, "frmYK_YPTJXXCX", K::Plain},
    {"T_YPPDCX", "药品盘点查询", "", 'T', nullptr, "frmYK_YPPDCX", K::Plain},
    {"T_CGJHCX", "采购计划单查询", "", 'T', nullptr, "frmYK_CGJHCX", K::Plain},
    {"T_DHBHGQKCX", "到货不合格情况查询", "", 'T', nullptr, "frmYK_DHBHGCX", K::Plain},
    {"T_BQYZCX", "病区医嘱查询", "", 'T', nullptr, "frmYK_BQYZCX", K::Plain},
    {"T_RKMXCX", "药品入库明细账查询", "", 'T', "药品出入统计", "TfrmYK_RKMXCX", K::NewEach},
    {"T_CKMXCX", "药品出库明细账查询", "", 'T', "药品出入统计", "TfrmYK_CKMXCX", K::NewEach},
    {"T_YPRKTJ", "药品入库统计", "", 'T', "药品出入统计", "TfrmYK_RKTJ", K::NewEach},
    {"T_YPCKTJ", "药品出库统计", "", 'T', "药品出入统计", "TfrmYK_CKTJ", K::NewEach},
    {"T_CRMXTJ", "出入明细统计", "", 'T', "药品出入统计", "frmYK_CRMXTJ", K::Plain},
    {"T_YPJCCBB", "药品进、出、存报表", "", 'T', "药品其他统计", "frmYK_JCCYB", K::Plain},
    {"T_CKDHZ", "出库单汇总表", "", 'T', "药品其他统计", "TfrmYK_CKDHZ", K::NewEach},
    {"T_ZBQTJ", "药品中标期统计", "", 'T', "药品其他统计", "frmYK_ZBRKTJ", K::Plain},
    {"T_TSSXTJ", "特殊属性统计", "", 'T', "药品其他统计", "frmYK_TSSXTJ", K::Plain},
    {"T_ZFYPKHZCX", "支付药品款汇总查询", "", 'T', "药品其他统计", "frmYK_ZFYPKHZCX", K::Plain},
    {"T_KSLYFLCX", "科室领药分类查询", "", 'T', "药品其他统计", "frmYK_KSLYFLCX", K::Plain},
    {"T_YPSYQK", "药品使用情况统计", "", 'T', "药品其他统计", "frmYK_YPSYQKTJ", K::Custom},
    {"T_RKDHZ", "入库单汇总表", "", 'T', "药品其他统计", "TfrmYK_RKDHZ", K::NewEach},
    {"T_CFDPB", "处方点评工作表", "", 'T', "药品其他统计", "frm_CFDPGZB", K::Plain},
    {"T_YPXSBB", "全院药品销售报表", "", 'T', "药品其他统计", "frmYK_YPXSBB", K::Plain},

    {"S_LSYPWH", "隶属药品维护", "", 'M', nullptr, "frmYK_LSYPWH", K::Plain},
    {"S_YPMLDR", "药品目录导入", "", 'M', nullptr, "frmYK_YPMLDR", K::Plain},
    {"S_YDWH", "药品目录维护", "Ctrl+M", 'M', nullptr, "frmYK_YDWH", K::Plain},
    {"S_QTSXWH", "其他属性维护", "", 'M', nullptr, "frmYK_QTSXWH", K::Plain},
    {"S_ZGDJWH", "最高定价维护", "", 'M', nullptr, "frmYK_ZGDJWH", K::Plain},
    {"S_TSYSXWH", "特殊属性维护", "", 'M', nullptr, "frmYK_TSSXWH", K::Plain},
    {"S_TSYPWH", "特殊药品维护", "", 'M', nullptr, "frmYK_TSYPWH", K::Plain},
    {"S_YPBMWH", "药品别名维护", "", 'M', nullptr, "frmYK_YPBMWH", K::Plain},
    {"S_YPCJYLWH", "药品次级药理", "", 'M', nullptr, "frmYK_YPCJYL", K::Plain},
    {"S_YLLB", "药品药理维护", "", 'M', "基本属性维护", "frmYK_YPYLWH", K::Plain},
    {"S_YPJX", "药品剂型维护", "", 'M', "基本属性维护", "frmYK_YPJXWH", K::Plain},
    {"S_YPLBWH", "药品类别维护", "", 'M', "基本属性维护", "frmYK_YPLBWH", K::Plain},
    {"S_ZBQWH", "中标期维护", "", 'M', "基本属性维护", "frmYK_ZBQWH", K::Plain},
    {"S_YPSXWH", "药品属性维护", "", 'M', "基本属性维护", "frmYK_YPSXWH", K::Plain},
    {"S_TJLXWH", "统计类型维护", "", 'M', "基本属性维护", "frmYK_TJLXWH", K::Plain},
    {"S_CJYLWH", "次级药理维护", "", 'M', "基本属性维护", "frmYK_CJYLWH", K::Plain},
    {"S_GHDW", "供货单位维护", "", 'M', "基本属性维护", "frmYK_GHDW", K::Plain},
    {"S_SCCJ", "生产厂家维护", "", 'M', "基本属性维护", "frmYK_SCCJ", K::Plain},
    {"S_CFWZ", "药品存放位置", "", 'M', "基本属性维护", "frmYK_CFWZ", K::Plain},
    {"S_YPDW", "药品单位维护", "", 'M', "基本属性维护", "frmYK_DW", K::Plain},
    {"Action_YBML", "医保目录对比", "", 'M', nullptr, "FrmYK_YBMLDZ", K::Plain},
    {"ActionYK_YPZDYFLWH", "临床路径药品分类维护", "", 'M', nullptr, "FrmCP_YPFL00", K::Plain},
    {"S_YBYLWH", "医保药理分类维护", "", 'M', nullptr, "TFrmYK_YBYLWH", K::NewEach},
    {"S_TSBZYBYLDY", "特殊病种医保药理对应", "", 'M', nullptr, "FrmYK_TSBZYBYLDY", K::Plain},
    {"S_XGKL", "修改口令", "Ctrl+P", 'M', nullptr, nullptr, K::Custom},
    {"S_Options", "选项(&O)", "", 'M', nullptr, nullptr, K::Custom},
    {"S_XSGJL", "显示工具栏", "", 'M', nullptr, nullptr, K::Custom},
    {"S_ZX", "注销", "Ctrl+Z", 'M', nullptr, nullptr, K::Custom},
    {"S_Exit", "退出(&X)", "", 'M', nullptr, nullptr, K::Custom},

    {"W_CloseAllWins", "关闭所有子窗口", "Ctrl+W", 'W', nullptr, nullptr, K::Custom},

    {"H_XTBZ", "帮助", "F1", 'H', nullptr, nullptr, K::None},
    {"H_About", "关于(&A)...", "", 'H', nullptr, nullptr, K::Custom},

    {"W_PP", "平铺", "", 0, nullptr, nullptr, K::Custom},
    {"W_CD", "重叠", "", 0, nullptr, nullptr, K::Custom},
    {"J_YPJCCYB", "药品进、出、存月报", "", 0, nullptr, nullptr, K::None},
    {"J_QXTJZT", "取消调价状态", "", 0, nullptr, nullptr, K::External},
    {"act_xt_YBMLSP", "医保目录审批", "", 0, nullptr, "frmYK_BRYBMLSP", K::Plain},
};

// The letter ties a menu to the rows of kActions that carry it. The S_ actions carry 'M', so a
// name's prefix does not tell its menu, and rows with 0 match none of these.
const QList<MainMenuDef> kMenus = {
    {'I', "入库管理(&I)", "mnuRKGL"}, {'C', "出库管理(&C)", "mnuCKGL"}, {'K', "库存管理(&K)", "mnuKCGL"},
    {'J', "会计核算(&J)", "mnuKJHS"}, {'T', "查询统计(&T)", "mnuCXTJ"}, {'M', "系统维护(&M)", "mnuXTWH"},
    {'W', "窗口(&W)", "mnuWindow"},   {'H', "帮助(&H)", "mnuHelp"},
};

// A count that must be above zero before a screen is worth opening. The sql has exactly one
// placeholder, which runPendingCheck binds to the current store.
struct PendingCheck {
    const char *sql;
    const char *message;
    // True sends the target through researchVariant, as ActionKind::Research does for actions
    // without a check.
    bool research;
};

// Keys must be spelled exactly as in kActions, and the action must be of kind Custom: runHandler
// returns for the other kinds before it looks here.
const QHash<QString, PendingCheck> kPendingChecks = {
    {QStringLiteral("C_SLDCL"),
     {"select Count(*) from YK_YPQLD0 where QLZT00='0' and YKBMBH=? and CKLXBH='05'", "没有需要处理的申领单!", true}},
    {QStringLiteral("C_SLDSH"),
     {"select Count(*) from YK_YPQLD0 where QLZT00 in ('1','2') and YKBMBH=? and CKLXBH in ('05','07')"
      " and SFSH00='N'",
      "没有需要处理的申领单!", true}},
    {QStringLiteral("C_DBCKQR"),
     {"select Count(*) from YK_YPQLD0 Q, BM_YKCKLX L where Q.QLZT00='0' and Q.YKBMBH=?"
      " and Q.CKLXBH=L.CKLXBH and L.CKDLX0='Y'",
      "没有需要处理的调拨单!", false}},
    {QStringLiteral("K_BSQR"),
     {"select Count(*) from YK_YPQLD0 where QLZT00='0' and YKBMBH=? and CKLXBH='06'", "没有需要处理的报损单!", false}},
    {QStringLiteral("K_BSSP"),
     {"select Count(*) from YK_YPQLD0 where QLZT00 in ('1','2') and YKBMBH=? and CKLXBH='06' and SFSH00='N'",
      "没有需要处理的报损单!", false}},
};

// Handlers supplied by other parts of the program, keyed by upper-cased action name. The list is
// built on first use, so registering does not depend on the order in which static objects are
// initialised.
QHash<QString, std::function<void()>> &externalHandlers()
{
    static QHash<QString, std::function<void()>> h;
    return h;
}

// Reads a setting as text, falling back to def while there is no parameter cache.
QString configString(const QString &name, const QString &def)
{
    return ParamCache ? ParamCache->GetCS(name, def) : def;
}

} // namespace

const QList<MainActionDef> &MainActionDefs()
{
    return kActions;
}

// Ignores case, so "s_exit" finds S_Exit. The pointer leads into the constant table and stays
// valid while the program runs; an unknown name gives null, which callers must test.
const MainActionDef *FindMainActionDef(const QString &name)
{
    for (const MainActionDef &d : kActions)
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

const QList<MainMenuDef> &MainMenuDefs()
{
    return kMenus;
}

// Empty names divide the bar into groups. They are no actions, and FindMainActionDef returns null
// for them, so a reader of the list must handle them first.
const QStringList &MainToolBarActions()
{
    static const QStringList names = {
        QStringLiteral("R_YPRK"),
        QStringLiteral("R_RKSH"),
        QString(),
        QStringLiteral("C_SLDSR"),
        QStringLiteral("C_SLDCL"),
        QString(),
        QStringLiteral("K_CGJHGL"),
        QStringLiteral("T_CGJHCX"),
        QStringLiteral("K_QBYPPD"),
        QString(),
        QStringLiteral("J_YPTJ"),
        QStringLiteral("J_YPFLMXZ"),
        QString(),
        QStringLiteral("T_YPRKCX"),
        QStringLiteral("T_YPCKCX"),
        QStringLiteral("T_YPKCCX"),
        QString(),
        QStringLiteral("S_YDWH"),
        QStringLiteral("S_XGKL"),
        QString(),
        QStringLiteral("W_CloseAllWins"),
        QStringLiteral("H_XTBZ"),
        QStringLiteral("S_Exit"),
    };
    return names;
}

// A second handler for the same name replaces the first, and an empty one removes the entry. Names
// are upper-cased here and in MainActionHandler, so the two must stay alike.
void SetMainActionHandler(const QString &name, std::function<void()> handler)
{
    if (handler)
        externalHandlers().insert(name.toUpper(), std::move(handler));
    else
        externalHandlers().remove(name.toUpper());
}

// Returns a copy, so a handler may replace or remove its own entry while it runs. For an
// unregistered name the result is empty and must be tested, since calling it would throw.
std::function<void()> MainActionHandler(const QString &name)
{
    return externalHandlers().value(name.toUpper());
}

// ---------------------------------------------------------------------------

QString TfrmMain::researchVariant(const QString &formName) const
{
    // Commas around both the list and the number make whole numbers match. With the list "12,15",
    // store 15 turns frmYK_YPRK into frmYK_YPRK_KY, while store 1 finds no ",1," and keeps the
    // plain name. A blank beside a number in the list would prevent its match.
    const QString stores = QLatin1Char(',') + ParamYK_KYYKBMBH + QLatin1Char(',');
    if (stores.contains(QLatin1Char(',') + QString::number(StoreDeptId) + QLatin1Char(',')))
        return formName + QStringLiteral("_KY");
    return formName;
}

// The entry point for running an action: it adds the enabled and rights checks that runHandler
// does not make, and turns exceptions from both into an error box. Pass the table's spelling,
// because the names compared here and in runHandler are case-sensitive.
void TfrmMain::ExecuteAction(const QString &name)
{
    QAction *action = Action(name);
    if (!action || !action->isEnabled())
        return;
    try {
        // Rights may have changed since the menu was built: a revoked module closes its action.
        // Leaving asks nobody: quitting and closing the screens reach their settling of a
        // save whose outcome is unknown even while the server is away.
        const bool alwaysOn = name == QLatin1String("S_ZX") || name == QLatin1String("S_XSGJL") ||
                              name == QLatin1String("S_Exit") || name == QLatin1String("W_CloseAllWins");
        if (!alwaysOn && !IsModuleGranted(name)) {
            // Once disabled, the action is stopped by the test at the top on later calls, without
            // another question about rights.
            action->setEnabled(false);
            action->setVisible(false);
            ShowInfo(NoMenuRightText);
            return;
        }
        runHandler(name);
    } catch (const std::exception &e) {
        // The texts thrown in runIdentityChecks come from toStdString, which writes UTF-8, so they
        // are read back the same way.
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Tells whether the store has documents waiting, and informs the user when it has none. A count of
// 3 lets the screen open; 0 shows the message of the entry.
bool TfrmMain::runPendingCheck(const QString &name)
{
    // The name must be in the table, as runHandler makes sure: for a missing key the constant hash
    // would give an entry with null texts.
    const PendingCheck &check = kPendingChecks[name];
    QSqlQuery q = His().exec(QString::fromUtf8(check.sql), {StoreDeptId});
    if (!q.next() || q.value(0).toLongLong() == 0) {
        ShowInfo(QString::fromUtf8(check.message));
        return false;
    }
    return true;
}

// Opens the usage statistics only after the configured number of different employees have
// confirmed and each proved to hold the module. With the default of "2", employees 7 and 9 open
// the screen, while 7 followed by 7 ends the attempt.
void TfrmMain::runIdentityChecks()
{
    const QString setting = configString(QStringLiteral("YK_MMYZCSSZ"), QStringLiteral("2")).trimmed();
    bool ok = false;
    // A failed conversion also yields 0, which would skip the loop below; only ok tells "abc" or
    // an empty setting from a real 0.
    const int persons = setting.toInt(&ok);
    // A setting that is no number must not open the statistics unchecked.
    if (!ok)
        throw std::runtime_error(NotAnIntegerMessage(setting).toStdString());
    if (persons > 10) // the confirmers are held in ten places: more are refused, not cut short
        throw std::runtime_error(QStringLiteral("确认人数不能超过10个！").toStdString());
    // Lives for this one call, so an attempt that ends early loses its confirmations and the next
    // starts from the first person.
    QList<int> accepted;
    for (int i = 0; i < persons; ++i) {
        // With "1" the identity check is given the session's department; with any other value it
        // is given "0".
        const QString dept =
            ParamYK_SFYZQXSZFS == QLatin1String("1") ? QString::number(SessionDeptId) : QStringLiteral("0");
        int employee = 0;
        // Without a registered hook, or when the check is not passed, the screen stays closed and
        // nothing more is shown from here.
        const auto &check = MainSessionHooks().CheckUserIdentity;
        if (!check || !check(QStringLiteral("身份验证"), QStringLiteral("确认人"), dept, employee))
            return;
        if (accepted.contains(employee)) {
            ShowInfo(QStringLiteral("确认人不能重复！"));
            return;
        }
        // The confirmer needs the right too, not just the user at the screen: the query looks for
        // the module among the groups of that employee. The system code is bound twice, once for
        // the module and once for the group rights, and the employee last.
        QSqlQuery q =
            His().exec(QStringLiteral("select MKDM00, MKNBMC from XT_XTMK00 where XTDM00=? and MKDM00='YPSYQK'"
                                      " and (BZ0000<>'0' and MKDM00 in (select MKDM00 from XT_ZBQX00 where XTDM00=?"
                                      " and ZBDM00 in (select ZBDM00 from VW_XT_YHZB00 where YGBH00=?)))"),
                       {SystemCode, SystemCode, employee});
        if (!q.next()) {
            ShowInfo(NoMenuRightText);
            return;
        }
        accepted << employee;
    }
    // Reached only when no confirmation failed. The screen is named here, so changing the target
    // in the kActions row alone does not change what opens.
    ShowChildForm(QStringLiteral("frmYK_YPSYQKTJ"));
}

// Carries out an action without asking for rights, which ExecuteAction has done by then. Kinds
// other than Custom are finished in the switch; Custom ones go on to the chain of names below,
// where a name without a branch does nothing.
void TfrmMain::runHandler(const QString &name)
{
    const MainActionDef *def = FindMainActionDef(name);
    if (!def)
        return;
    // Rows without a screen have a null target, which becomes an empty string here.
    const QString target = QString::fromUtf8(def->target ? def->target : "");
    switch (def->kind) {
    case ActionKind::Plain:
        ShowChildForm(target);
        return;
    case ActionKind::Research:
        ShowChildForm(researchVariant(target));
        return;
    case ActionKind::NewEach:
        // These rows name their target with a leading T, unlike the frm names given to
        // ShowChildForm, so changing a row's kind means changing its target as well.
        ShowNewScreen(target);
        return;
    case ActionKind::External:
        // The table may list an action whose handler has not been registered; choosing it then has
        // no effect.
        if (const auto handler = MainActionHandler(name))
            handler();
        return;
    case ActionKind::None:
        return;
    case ActionKind::Custom:
        break;
    }

    // Comes first in the chain, so an action entered in kPendingChecks never reaches a branch of
    // its own further down.
    if (kPendingChecks.contains(name)) {
        if (!runPendingCheck(name))
            return;
        // C_SLDCL can open frmYK_SLDCL_KY for a listed store, while K_BSQR, with research false,
        // opens frmYK_YPBSQR for every store.
        ShowChildForm(kPendingChecks[name].research ? researchVariant(target) : target);
    } else if (name == QLatin1String("J_YPTJSH")) {
        // Price changes are not reviewed while the store is being counted. The state is read at
        // each click, so a stock-take begun after the menu was built is noticed.
        if (StoreLockOf(StoreDeptId) == StoreLock::StockTake) {
            ShowInfo(StockTakeRunningText);
            return;
        }
        ShowChildForm(IsSite(Site::S13) ? QStringLiteral("frmYK_YPTJSH_GD") : QStringLiteral("frmYK_YPTJSH"));
    } else if (name == QLatin1String("K_YPZLPDSH")) {
        // The opposite condition to the price review: this review has a purpose only during a
        // stock-take.
        if (StoreLockOf(StoreDeptId) != StoreLock::StockTake) {
            ShowInfo(QStringLiteral("非盘点状态!无须审核."));
            return;
        }
        ShowChildForm(target);
    } else if (name == QLatin1String("J_YPTJ")) {
        // One site has its own screens for entering and reviewing price changes; the review branch
        // above makes the same choice, so keep the two in step.
        ShowChildForm(IsSite(Site::S13) ? QStringLiteral("frmYK_YPTJ_GD") : QStringLiteral("frmYK_YPTJ"));
    } else if (name == QLatin1String("T_YFYPKCCX")) {
        // Only an exact "N" selects the first screen; any other value, an empty one included,
        // opens the second.
        ShowChildForm(ParamYF_SFDLSJGL == QLatin1String("N") ? QStringLiteral("frmYK_YFYPKCCX")
                                                             : QStringLiteral("frmYF_YPKCCXPC"));
    } else if (name == QLatin1String("C_THDQR")) {
        // Without the setting the value is "1", so frmYK_YPTHQR is the usual screen.
        ShowChildForm(configString(QStringLiteral("YK_YKTHFS"), QStringLiteral("1")) == QLatin1String("1")
                          ? QStringLiteral("frmYK_YPTHQR")
                          : QStringLiteral("frmYK_YPTHCKQR"));
    } else if (name == QLatin1String("K_CGJHDQR")) {
        // The default is "N", so the confirmation step must be switched on explicitly. Otherwise
        // the menu entry stays and explains itself with a warning.
        if (configString(QStringLiteral("YK_SFQYCGJHQR"), QStringLiteral("N")) == QLatin1String("Y"))
            ShowChildForm(target);
        else
            ShowWarning(QStringLiteral("不启用确认流程，此菜单无效"));
    } else if (name == QLatin1String("T_YPSYQK")) {
        runIdentityChecks();
    } else if (name == QLatin1String("W_PP")) {
        MdiArea->tileSubWindows();
    } else if (name == QLatin1String("W_CD")) {
        MdiArea->cascadeSubWindows();
    } else if (name == QLatin1String("W_CloseAllWins")) {
        W_CloseAllWins();
    } else if (name == QLatin1String("S_XSGJL")) {
        // Copies the action's check mark instead of flipping the bar, so the two cannot drift
        // apart; running the action without changing its mark leaves the bar as it is.
        ClBar->setVisible(Action(name)->isChecked());
    } else if (name == QLatin1String("S_ZX")) {
        S_ZXExecute();
    } else if (name == QLatin1String("S_Exit")) {
        S_ExitExecute();
    } else if (name == QLatin1String("S_XGKL")) {
        // The password dialog is supplied through a hook, which may be unset; the action then does
        // nothing.
        if (MainSessionHooks().ShowChangePassword)
            MainSessionHooks().ShowChangePassword();
    } else if (name == QLatin1String("S_Options")) {
        // The main window is the parent, but the unique_ptr deletes the dialog as soon as this
        // branch ends, so closed dialogs do not pile up under the window.
        auto options = std::make_unique<TfrmOptions>(this);
        ShowModal(options.get());
    } else if (name == QLatin1String("H_About")) {
        auto about = std::make_unique<TfrmAbout>(this);
        ShowModal(about.get());
    }
}
