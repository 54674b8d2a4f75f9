/*
 * Joins the screens of all modules to the shell. Two tables pair class names with factories, and
 * RegisterMainScreenClasses copies them into the screen registry, one table for lookup by form
 * name and the other for direct creation only. The same function hands out the callbacks through
 * which screens reach code of other modules: the arrival conversion and its line rule, the print
 * routes and the handlers of main window actions. It has to run before a screen is looked up or
 * one of these routes is used. MainScreenClassNames reads the first table itself and does not
 * depend on that call.
 */
#include "shell/screenregistry.h"

#include "catalogue/classtreeeditor.h"
#include "catalogue/cp_ypfl00.h"
#include "catalogue/mzsf_ybsfxm.h"
#include "catalogue/yk_brybmlsp.h"
#include "catalogue/yk_cjylwh.h"
#include "catalogue/yk_dictionaries.h"
#include "catalogue/yk_lsfpcx.h"
#include "catalogue/yk_lsypwh.h"
#include "catalogue/yk_qtsxwh.h"
#include "catalogue/yk_tsbzybyldy.h"
#include "catalogue/yk_tssxwh.h"
#include "catalogue/yk_tsypwh.h"
#include "catalogue/yk_ybmldz.h"
#include "catalogue/yk_ybzddz.h"
#include "catalogue/yk_ydcx.h"
#include "catalogue/yk_ydwh.h"
#include "catalogue/yk_ypbmwh.h"
#include "catalogue/yk_ypcjyl.h"
#include "catalogue/yk_ypmldr.h"
#include "catalogue/yk_zgdjwh.h"
#include "foundation/modal.h"
#include "foundation/screenhost.h"
#include "foundation/session.h"
#include "pricechange/pricechangeprint.h"
#include "pricechange/yk_yptj.h"
#include "pricechange/yk_yptj_gd.h"
#include "pricechange/yk_yptjcx.h"
#include "pricechange/yk_yptjsh.h"
#include "pricechange/yk_yptjsh_gd.h"
#include "printing/frmbb_form.h"
#include "purchase/arrivalnote.h"
#include "purchase/yk_cgddhqr.h"
#include "purchase/yk_cgdhzrk.h"
#include "purchase/yk_cgdjh.h"
#include "purchase/yk_cgjh.h"
#include "purchase/yk_cgjhqr.h"
#include "purchase/yk_cgjhsh.h"
#include "purchase/yk_dhbhgcx.h"
#include "purchase/yk_dhdzrk.h"
#include "queries/branchsummaries.h"
#include "queries/frm_cfdpgzb.h"
#include "queries/issueprints.h"
#include "queries/pharmacystock.h"
#include "queries/yk_bqyzcx.h"
#include "queries/yk_cgjhcx.h"
#include "queries/yk_ckmxcx.h"
#include "queries/yk_cktj.h"
#include "queries/yk_crmxtj.h"
#include "queries/yk_gwkccx.h"
#include "queries/yk_jccyb.h"
#include "queries/yk_jccybnew.h"
#include "queries/yk_rkdhz.h"
#include "queries/yk_rkmxcx.h"
#include "queries/yk_rktj.h"
#include "queries/yk_tssxtj.h"
#include "queries/yk_ypbmcx.h"
#include "queries/yk_ypckcx.h"
#include "queries/yk_ypkjz0.h"
#include "queries/yk_yprkcx.h"
#include "queries/yk_yprkcx_ky.h"
#include "queries/yk_ypsyqktj.h"
#include "queries/yk_yptjxxcx.h"
#include "queries/yk_ypxsbb.h"
#include "queries/yk_zbrktj.h"
#include "receipt/receiptchecks.h"
#include "receipt/receiptconfirm.h"
#include "receipt/receiptprintroutes.h"
#include "receipt/yk_dyfktz.h"
#include "receipt/yk_rkcx.h"
#include "receipt/yk_rkdhbdy.h"
#include "receipt/yk_rkqr.h"
#include "receipt/yk_rkqr_ky.h"
#include "receipt/yk_rksh.h"
#include "receipt/yk_rksh_ky.h"
#include "receipt/yk_yprk.h"
#include "receipt/yk_yprk_ky.h"
#include "receipt/yk_yptkrk.h"
#include "receipt/yk_yptkrkqr.h"
#include "receipt/yk_yptkrksh.h"
#include "receipt/yk_yrksh.h"
#include "receipt/yk_yrkzzsrk.h"
#include "requisition/outboundnotes.h"
#include "requisition/requisitionissue.h"
#include "requisition/requisitionnote.h"
#include "requisition/supplierreturn.h"
#include "requisition/supplierreturnnote.h"
#include "requisition/yk_ckcx.h"
#include "requisition/yk_ckdhz.h"
#include "requisition/yk_dbck.h"
#include "requisition/yk_dbckqr.h"
#include "requisition/yk_dbcksh.h"
#include "requisition/yk_rkdslck.h"
#include "requisition/yk_sldcl.h"
#include "requisition/yk_sldcl_ky.h"
#include "requisition/yk_sldsh.h"
#include "requisition/yk_sldsh_ky.h"
#include "requisition/yk_ypbsdj.h"
#include "requisition/yk_ypbsqr.h"
#include "requisition/yk_ypbssp.h"
#include "requisition/yk_ypqldcx.h"
#include "requisition/yk_ypqldcx_ky.h"
#include "requisition/yk_ypsrdsr.h"
#include "requisition/yk_ypsrdsr_ky.h"
#include "requisition/yk_ypthck.h"
#include "requisition/yk_ypthckqr.h"
#include "requisition/yk_ypthcksh.h"
#include "requisition/yk_ypthqr.h"
#include "shell/frmmain.h"
#include "shell/mainactions.h"
#include "stock/monthendaction.h"
#include "stock/yk_ypkccx.h"
#include "stock/yk_ypkccx_ky.h"
#include "stock/yk_ypkcsxx.h"
#include "stock/yk_ypkqyj.h"
#include "stock/yk_ypyxqgl.h"
#include "stock/yk_ypzycx.h"
#include "stocktake/stocktakeactions.h"
#include "stocktake/yf_yppd_tmp.h"
#include "stocktake/yk_qbyppd.h"
#include "stocktake/yk_yppdcx.h"
#include "stocktake/yk_ypzlpd.h"
#include "stocktake/yk_ypzlpdsh.h"

#include <QStringList>

// The screen classes of the program. A screen that is built puts its factory here
// (`&CreateScreen<TfrmYK_YPRK>`); a class without one stays unknown to ShowChildForm,
// which then says so.
namespace {
// One row of the tables below. A row with a null factory keeps its name in MainScreenClassNames
// but is passed over at registration: TFrmYK_ZYDY00 is listed, yet FindScreenClass returns nullptr
// for it.
struct ScreenClass {
    // Has to agree with the class in the factory beside it, because the compiler does not compare
    // the two and a slip would open one screen under another's name. The leading T belongs to it,
    // since ShowChildForm looks for "T" plus the form name. Upper and lower case make no
    // difference to the lookup, so two rows that differ only in case would share one registry
    // entry, and the later row would win.
    const char *name;
    // Makes a new screen at each call and returns the bare pointer. Neither the table nor the
    // registry keeps the instance, so its lifetime is up to the caller.
    ScreenFactory factory;
};

// Opened by form name (ShowChildForm).
const ScreenClass kByName[] = {
    {"TfrmYK_YPRK", &CreateScreen<TfrmYK_YPRK>},
    {"TfrmYK_YPKCCX", &CreateScreen<TfrmYK_YPKCCX>},
    {"TfrmYK_YPYLWH", &CreateScreen<TfrmYK_YPYLWH>},
    {"TfrmYK_YPJXWH", &CreateScreen<TfrmYK_YPJXWH>},
    {"TfrmYK_YDWH", &CreateScreen<TfrmYK_YDWH>},
    {"TfrmYK_SCCJ", &CreateScreen<TfrmYK_SCCJ>},
    {"TfrmYK_GHDW", &CreateScreen<TfrmYK_GHDW>},
    {"TfrmYK_CFWZ", &CreateScreen<TfrmYK_CFWZ>},
    {"TfrmYK_DW", &CreateScreen<TfrmYK_DW>},
    {"TfrmYK_YPSRDSR", &CreateScreen<TfrmYK_YPSRDSR>},
    {"TfrmYK_SLDCL", &CreateScreen<TfrmYK_SLDCL>},
    {"TfrmYK_YPBMWH", &CreateScreen<TfrmYK_YPBMWH>},
    {"TfrmYK_YPKCSXX", &CreateScreen<TfrmYK_YPKCSXX>},
    {"TfrmYK_CGJH", &CreateScreen<TfrmYK_CGJH>},
    {"TfrmYK_YPBSDJ", &CreateScreen<TfrmYK_YPBSDJ>},
    {"TfrmYK_DBCK", &CreateScreen<TfrmYK_DBCK>},
    {"TfrmYK_QBYPPD", &CreateScreen<TfrmYK_QBYPPD>},
    {"TfrmYK_YPBSSP", &CreateScreen<TfrmYK_YPBSSP>},
    {"TfrmYK_DBCKSH", &CreateScreen<TfrmYK_DBCKSH>},
    {"TfrmYK_YPTJ", &CreateScreen<TfrmYK_YPTJ>},
    {"TfrmYK_YPTJ_GD", &CreateScreen<TfrmYK_YPTJ_GD>},
    {"TfrmYK_YRKZZSRK", &CreateScreen<TfrmYK_YRKZZSRK>},
    {"TfrmYK_YPRKCX", &CreateScreen<TfrmYK_YPRKCX>},
    {"TfrmYK_YPCKCX", &CreateScreen<TfrmYK_YPCKCX>},
    {"TfrmYK_YPTJCX", &CreateScreen<TfrmYK_YPTJCX>},
    {"TfrmYK_YPPDCX", &CreateScreen<TfrmYK_YPPDCX>},
    {"TfrmYK_YPTJSH", &CreateScreen<TfrmYK_YPTJSH>},
    {"TfrmYK_YPTJSH_GD", &CreateScreen<TfrmYK_YPTJSH_GD>},
    {"TfrmYK_YPZLPD", &CreateScreen<TfrmYK_YPZLPD>},
    {"TfrmYK_RKCX", &CreateScreen<TfrmYK_RKCX>},
    {"TfrmYK_YPZYCX", &CreateScreen<TfrmYK_YPZYCX>},
    {"TfrmYK_YPKQYJ", &CreateScreen<TfrmYK_YPKQYJ>},
    {"TfrmYK_YPYXQGL", &CreateScreen<TfrmYK_YPYXQGL>},
    {"TfrmYK_YPTKRK", &CreateScreen<TfrmYK_YPTKRK>},
    {"TfrmYK_YPTKRKSH", &CreateScreen<TfrmYK_YPTKRKSH>},
    {"TfrmYK_YPTHCK", &CreateScreen<TfrmYK_YPTHCK>},
    {"TfrmYK_YPTHCKSH", &CreateScreen<TfrmYK_YPTHCKSH>},
    {"TfrmYK_CKCX", &CreateScreen<TfrmYK_CKCX>},
    {"TfrmYK_TSYPWH", &CreateScreen<TfrmYK_TSYPWH>},
    {"TfrmYK_CGJHSH", &CreateScreen<TfrmYK_CGJHSH>},
    {"TfrmYK_CGJHCX", &CreateScreen<TfrmYK_CGJHCX>},
    {"TfrmYK_YFYPKCCX", &CreateScreen<TfrmYK_YFYPKCCX>},
    {"TfrmYK_JCCYB", &CreateScreen<TfrmYK_JCCYB>},
    {"TfrmYK_RKSH", &CreateScreen<TfrmYK_RKSH>},
    {"TfrmYK_YPBMCX", &CreateScreen<TfrmYK_YPBMCX>},
    {"TfrmYK_YPZLPDSH", &CreateScreen<TfrmYK_YPZLPDSH>},
    {"TfrmYK_YRKSH", &CreateScreen<TfrmYK_YRKSH>},
    {"TfrmYK_RKQR", &CreateScreen<TfrmYK_RKQR>},
    {"TfrmYK_YPQLDCX", &CreateScreen<TfrmYK_YPQLDCX>},
    {"TfrmYK_CKDHZ", &CreateScreen<TfrmYK_CKDHZ>},
    {"TfrmYK_RKDHBDY", &CreateScreen<TfrmYK_RKDHBDY>},
    {"TfrmYK_JCCYBnew", &CreateScreen<TfrmYK_JCCYBnew>},
    {"TfrmYK_YPTJXXCX", &CreateScreen<TfrmYK_YPTJXXCX>},
    {"TfrmYK_YPTKRKQR", &CreateScreen<TfrmYK_YPTKRKQR>},
    {"TFrmYK_ZYDY00", nullptr},
    {"TfrmYK_TSSXWH", &CreateScreen<TfrmYK_TSSXWH>},
    {"TfrmYK_QTSXWH", &CreateScreen<TfrmYK_QTSXWH>},
    {"TfrmYK_ZGDJWH", &CreateScreen<TfrmYK_ZGDJWH>},
    {"TfrmYK_YPLBWH", &CreateScreen<TfrmYK_YPLBWH>},
    {"TfrmYK_SLDSH", &CreateScreen<TfrmYK_SLDSH>},
    {"TfrmYK_DBCKQR", &CreateScreen<TfrmYK_DBCKQR>},
    {"TfrmYK_YPTHCKQR", &CreateScreen<TfrmYK_YPTHCKQR>},
    {"TfrmYK_YPBSQR", &CreateScreen<TfrmYK_YPBSQR>},
    {"TfrmYK_GWKCCX", &CreateScreen<TfrmYK_GWKCCX>},
    {"TfrmYK_YPKJZ0", &CreateScreen<TfrmYK_YPKJZ0>},
    {"TfrmYK_CRMXTJ", &CreateScreen<TfrmYK_CRMXTJ>},
    {"TfrmYK_YDCX", &CreateScreen<TfrmYK_YDCX>},
    {"TfrmMZSF_YBSFXM", &CreateScreen<TfrmMZSF_YBSFXM>},
    {"TfrmYF_YPPD_TMP", &CreateScreen<TfrmYF_YPPD_TMP>},
    {"TfrmYK_ZBQWH", &CreateScreen<TfrmYK_ZBQWH>},
    {"TfrmYK_ZBRKTJ", &CreateScreen<TfrmYK_ZBRKTJ>},
    {"TfrmYK_LSYPWH", &CreateScreen<TfrmYK_LSYPWH>},
    {"TfrmYK_YPSXWH", &CreateScreen<TfrmYK_YPSXWH>},
    {"TfrmYF_YPKCCXPC", &CreateScreen<TfrmYF_YPKCCXPC>},
    {"TfrmYK_YPMLDR", &CreateScreen<TfrmYK_YPMLDR>},
    {"TfrmYK_CGDDHQR", &CreateScreen<TfrmYK_CGDDHQR>},
    {"TfrmYK_CGDHZRK", &CreateScreen<TfrmYK_CGDHZRK>},
    {"TfrmYK_DHBHGCX", &CreateScreen<TfrmYK_DHBHGCX>},
    {"TfrmYK_YPTHQR", &CreateScreen<TfrmYK_YPTHQR>},
    {"TfrmYK_TJLXWH", &CreateScreen<TfrmYK_TJLXWH>},
    {"TfrmYK_LSFPCX", &CreateScreen<TfrmYK_LSFPCX>},
    {"TfrmYK_CJYLWH", &CreateScreen<TfrmYK_CJYLWH>},
    {"TfrmYK_YPCJYL", &CreateScreen<TfrmYK_YPCJYL>},
    {"TfrmYK_TSSXTJ", &CreateScreen<TfrmYK_TSSXTJ>},
    {"TfrmYK_BQYZCX", &CreateScreen<TfrmYK_BQYZCX>},
    {"TfrmYK_CGDJH", &CreateScreen<TfrmYK_CGDJH>},
    {"TFrmYK_YBMLDZ", &CreateScreen<TFrmYK_YBMLDZ>},
    {"TFrmYK_YBZDDZ", &CreateScreen<TFrmYK_YBZDDZ>},
    {"TfrmYK_KSLYFLCX", &CreateScreen<TfrmYK_KSLYFLCX>},
    {"TfrmYK_ZFYPKHZCX", &CreateScreen<TfrmYK_ZFYPKHZCX>},
    {"TfrmYK_RKDSLCK", &CreateScreen<TfrmYK_RKDSLCK>},
    {"TfrmYK_YPRK_KY", &CreateScreen<TfrmYK_YPRK_KY>},
    {"TfrmYK_RKQR_KY", &CreateScreen<TfrmYK_RKQR_KY>},
    {"TfrmYK_RKSH_KY", &CreateScreen<TfrmYK_RKSH_KY>},
    {"TfrmYK_YPSRDSR_KY", &CreateScreen<TfrmYK_YPSRDSR_KY>},
    {"TfrmYK_SLDCL_KY", &CreateScreen<TfrmYK_SLDCL_KY>},
    {"TfrmYK_SLDSH_KY", &CreateScreen<TfrmYK_SLDSH_KY>},
    {"TfrmYK_YPKCCX_KY", &CreateScreen<TfrmYK_YPKCCX_KY>},
    {"TfrmYK_YPRKCX_KY", &CreateScreen<TfrmYK_YPRKCX_KY>},
    {"TfrmYK_YPQLDCX_KY", &CreateScreen<TfrmYK_YPQLDCX_KY>},
    {"TfrmYK_BRYBMLSP", &CreateScreen<TfrmYK_BRYBMLSP>},
    {"TfrmYK_YPSYQKTJ", &CreateScreen<TfrmYK_YPSYQKTJ>},
    {"TfrmYK_RKDHZ", &CreateScreen<TfrmYK_RKDHZ>},
    {"Tfrm_CFDPGZB", &CreateScreen<Tfrm_CFDPGZB>},
    {"TfrmYK_YPXSBB", &CreateScreen<TfrmYK_YPXSBB>},
    {"TFrmCP_YPFL00", &CreateScreen<TFrmCP_YPFL00>},
    {"TFrmYK_TSBZYBYLDY", &CreateScreen<TFrmYK_TSBZYBYLDY>},
    {"TFrmYK_YBYLWH", &CreateScreen<TFrmYK_YBYLWH>},
    {"TfrmYK_CGJHQR", &CreateScreen<TfrmYK_CGJHQR>},
};

// Created anew each time by their actions, never looked up by name.
const ScreenClass kDirect[] = {
    {"TfrmYK_RKTJ", &CreateScreen<TfrmYK_RKTJ>},     {"TfrmYK_CKTJ", &CreateScreen<TfrmYK_CKTJ>},
    {"TfrmYK_RKMXCX", &CreateScreen<TfrmYK_RKMXCX>}, {"TfrmYK_CKMXCX", &CreateScreen<TfrmYK_CKMXCX>},
    {"TfrmYK_DYFKTZ", &CreateScreen<TfrmYK_DYFKTZ>}, {"TFrmBB_FORM", &CreateScreen<TFrmBB_FORM>},
};
} // namespace

// The receipt entry screen's "转入库" shows the arrival conversion modally and takes its results.
static ArrivalConversionResult RunArrivalConversion()
{
    // A local object, destroyed when the function returns. Its results therefore have to be taken
    // into the returned structure here and cannot be fetched later.
    TfrmYK_DHDZRK dialog(HostWindow());
    // Has to come before the members are read, since they hold the outcome only after the user has
    // worked in the dialog. What ShowModal itself returns is not looked at; Done decides.
    ShowModal(&dialog);
    // Only a Done of exactly 1 counts as a conversion carried out. The receipt number and the
    // message are passed on in either case, so the first value has to be looked at before the
    // number is used.
    return {dialog.Done == 1, dialog.ReceiptNumber, dialog.Message};
}

// An arrival note becomes a receipt only with lines the receipt entry itself would take.
static std::optional<ConvertedLineFault> ReceiptEntryLineRule(const QList<QVariantMap> &lines)
{
    // Only the type caption and the lines are set here, so what is checked is the lines and not
    // the rest of a receipt's header.
    ReceiptNoteToCheck note;
    // Fixed for all lines, so a conversion is checked as this one type whatever the arrival note
    // holds. If the conversion ever writes another type, this caption has to change with it, or
    // the lines would be judged by the wrong one.
    note.typeCaption = QStringLiteral("正式入库"); // the type a conversion writes ("01")
    note.lines = lines;
    // The same check and the same parameters as the receipt entry, so a rule added in
    // CheckReceiptLines holds for conversions too. FromParams is asked at each call; no rules are
    // kept from an earlier check.
    const ReceiptFault f = CheckReceiptLines(note, ReceiptCheckRules::FromParams());
    // An empty optional means that the lines are accepted.
    if (!f.isFault())
        return std::nullopt;
    // The row is passed on as CheckReceiptLines counts it, without any shift, so whoever shows the
    // fault has to use the same counting.
    return ConvertedLineFault{f.row, f.text};
}

// Fills tables and routes that live in other modules and creates no screen itself. Until it has
// run, FindScreenClass answers nullptr for the names in both tables. Running it again puts the
// same factories under the same registry keys, so the registry does not grow.
void RegisterMainScreenClasses()
{
    // The setter gets a plain function without state, so the pointer stays valid for the whole run
    // and the receipt entry can start the conversion at any time.
    SetArrivalConversion(&RunArrivalConversion);
    // The conversion gets the receipt entry's own rule in this way, instead of holding a second
    // copy that could drift away from it.
    SetConvertedLineRule(&ReceiptEntryLineRule);
    // the copies dialog every confirmation screen asks before printing
    for (const ScreenClass &c : kByName)
        if (c.factory)
            RegisterScreenClass(QString::fromLatin1(c.name), c.factory, true);
    // Registered with byName false: TfrmYK_RKTJ is found by FindScreenFactory, while
    // FindScreenClass returns nullptr for it. This loop runs second, so a name put in both tables
    // would end up with the flag false and could no longer be opened by its form name.
    for (const ScreenClass &c : kDirect)
        if (c.factory)
            RegisterScreenClass(QString::fromLatin1(c.name), c.factory, false);
    // The requisition confirmation and audit print the issue document through these.
    RequisitionScreenRoutes().PrintRequisitionIssue = &PrintRequisitionIssue;
    // The issue query gets this same function further down, so a change to PrintIssueNote shows in
    // both places.
    RequisitionScreenRoutes().PrintIssueNote = &PrintIssueNote;
    // The issue query reprints a document in the print of its kind.
    IssueQueryPrints().PrintLossNote = &PrintLossNote;
    // One member for each kind of document. A new kind needs its own member and an assignment
    // here.
    IssueQueryPrints().PrintTransfer = &PrintTransfer;
    IssueQueryPrints().PrintIssue = &PrintIssue;
    IssueQueryPrints().PrintIssueNote = &PrintIssueNote;
    // Also given to the receipt screens below; both routes run the same print.
    IssueQueryPrints().PrintSupplierReturn = &PrintSupplierReturn;
    // The receipt screens' summary and payment-notice prints and their copies dialog.
    InstallReceiptPrintRoutes();
    // Set after InstallReceiptPrintRoutes, so this assignment stands whatever that call puts into
    // the same routes. Keep the order.
    ReceiptScreenRoutes().PrintSupplierReturn = &PrintSupplierReturn;
    // A supplier return priced apart from its batch prints the price change sheet it made.
    SupplierReturnScreenRoutes().PrintPriceChange = [](const QString &sheet, const QString &dept,
                                                       const QString &deptName, int flag) {
        // The route carries the flag as an int and the print gets a yes or no: 0 becomes false,
        // and any other value, such as 1 or 2, becomes true. The lambda captures nothing, so it
        // stays usable after this function has returned.
        PrintPriceChange(sheet, dept, deptName, flag != 0);
    };
    // The stock-take actions of the main window.
    SetMainActionHandler(QStringLiteral("K_QBYPPD"), &K_QBYPPDExecute);
    // The key is plain text, which the compiler cannot compare with the action it is meant for.
    // Renaming an action means changing its key here as well.
    SetMainActionHandler(QStringLiteral("K_YPZLPD"), &K_YPZLPDExecute);
    SetMainActionHandler(QStringLiteral("K_YPSRPD"), &K_YPSRPDExecute);
    SetMainActionHandler(QStringLiteral("K_QXPDZT"), &K_QXPDZTExecute);
    // The month-end carry-forward.
    SetMainActionHandler(QStringLiteral("J_YPKCJZ"), &J_YPKCJZExecute);
}

// Names come in table order and with the spelling of the table, not in the upper case the registry
// uses for its keys. The classes of kDirect are left out, because they are not opened by name.
const QStringList &MainScreenClassNames()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference. The table is constant, so the list cannot go out of date.
    static const QStringList names = [] {
        QStringList n;
        // No test of the factory here, unlike in the registration loops: a class without a screen
        // has to stay in the list.
        for (const ScreenClass &c : kByName)
            n << QString::fromLatin1(c.name);
        return n;
    }();
    return names;
}
