#include "requisition/outboundaudit.h"
#include "requisition/auditlist.h"

#include "foundation/db.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/expandcombobox.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupvalue.h"
#include "foundation/messages.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/site.h"
#include "foundation/sqlroutines.h"
#include "foundation/storelock.h"
#include "foundation/transaction.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "requisition/issuelines.h"
#include "requisition/outboundconfirm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Col {
    const char *field;
    const char *title;
    int width;
    bool sum;
};

void addColumns(YkGrid *g, const QList<Col> &cols)
{
    for (const Col &c : cols) {
        const int i = g->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width);
        g->column(i).ReadOnly = QLatin1String(c.field) != QLatin1String("FLAG00");
        if (c.sum) {
            YkGridFooter f;
            f.kind = YkGridFooter::Sum;
            g->column(i).Footers = {f};
            g->column(i).DisplayFormat = QStringLiteral("0.00");
        }
    }
}

void showField(YkGrid *g, const char *field, bool visible)
{
    const int i = FindColumnIndex(g, QLatin1String(field));
    if (i >= 0)
        g->setColumnVisible(i, visible);
}

// The issued batches of a document with the amounts the audit shows.
const char *const IssuedBatches =
    "SELECT X.YPQLDH, X.BZ0000, X.YPNM00, X.YPMC00, X.YPGG00, X.CKDW00, X.CKSL00, X.GJDJ00,"
    " ROUND(X.CKSL00 * X.GJDJ00, 2) AS GJJE00, X.PFDJ00, ROUND(X.CKSL00 * X.PFDJ00, 2) AS PFJE00, X.LSDJ00,"
    " ROUND(X.CKSL00 * X.LSDJ00, 2) AS LSJE00,"
    " ROUND(ROUND(X.CKSL00 * X.LSDJ00, 2) - ROUND(X.CKSL00 * X.GJDJ00, 2), 2) AS JXCJ00";

} // namespace

TOutboundAudit::TOutboundAudit(OutboundFamily family, QWidget *parent) : TfrmDocumentList(parent), Family(family)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(1);
    TBtnConfirm = AddListButton(bar, QStringLiteral("TBtnConfirm"), QStringLiteral("确认(&Q)"),
                                &TOutboundAudit::TBtnConfirmClick);
    TBtnLocate =
        AddListButton(bar, QStringLiteral("TBtnLocate"), QStringLiteral("查找(&L)"), &TOutboundAudit::TBtnLocateClick);
    TBtnRefresh = AddRefreshButton(bar);
    if (Family == OutboundFamily::SupplierReturn)
        TBtnHZDY = AddSummaryButton(bar);
    TBtnExit = AddExitButton(bar);
    AddNavigator(bar);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto *head = new QHBoxLayout;
    const PartyChoice party = NewPartyChoice(this, Family);
    LblDCBM = party.label;
    CmbDCBM = party.combo;
    head->addWidget(LblDCBM);
    head->addWidget(CmbDCBM);
    if (Family == OutboundFamily::SupplierReturn) {
        edt_DCBM = NewAuditDeptLookup(
            this, QStringLiteral("edt_DCBM"), QStringLiteral("VW_YK_THSHGHDW"),
            QStringList{
                QStringLiteral("bmbh00"), QStringLiteral("编号"),         QStringLiteral("60"),  QStringLiteral("是"),
                QStringLiteral("bmmc00"), QStringLiteral("退货单位名称"), QStringLiteral("180"), QStringLiteral("是"),
                QStringLiteral("YKBMMC"), QStringLiteral("药库"),         QStringLiteral("90"),  QStringLiteral("是"),
                QStringLiteral("PYSM00"), QStringLiteral("拼音首码"),     QStringLiteral("70"),  QStringLiteral("是"),
                QStringLiteral("WBSM00"), QStringLiteral("五笔首码"),     QStringLiteral("70"),  QStringLiteral("是")});
        head->addWidget(edt_DCBM);
        connect(edt_DCBM, &TInputEditBDE::Exit, this, [this] { RunHandler([this] { edt_DCBMExit(); }); });
    }
    head->addStretch(1);
    layout->addLayout(head);
    LblDCBM->setVisible(Family != OutboundFamily::Loss);
    CmbDCBM->setVisible(Family == OutboundFamily::Transfer);

    BuildNotesOverLines(layout, QStringLiteral("QuerySLDH"), QStringLiteral("QueryDBMX"),
                        QStringLiteral("DBGridEhSLDH"), QStringLiteral("DBGridEhDBMX"));
    QuerySLDH = QueryNotes;
    QueryDBMX = QueryLines;
    DBGridEhSLDH = GridNotes;
    DBGridEhDBMX = GridLines;
    buildDocumentsGrid();
    buildLinesGrid();
    DbGridEhFilter1 = NewNotesFilter(this, DBGridEhSLDH);

    connect(CmbDCBM, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            RunHandler([this] { CmbDCBMChange(); });
    });
}

void TOutboundAudit::buildDocumentsGrid()
{
    YkGrid *g = DBGridEhSLDH;
    SetUpAuditNotesGrid(g, QuerySLDH);
    QList<Col> cols;
    if (Family != OutboundFamily::Loss)
        cols << Col{"FLAG00", "选择", 36, false};
    switch (Family) {
    case OutboundFamily::Transfer:
        cols << Col{"YPQLDH", "调拨单号", 130, false} << Col{"QLRQ00", "调拨日期", 90, false}
             << Col{"CKLXMC", "出库类型", 90, false};
        break;
    case OutboundFamily::Loss:
        cols << Col{"YPQLDH", "报损单号", 130, false} << Col{"QLRQ00", "报损日期", 90, false}
             << Col{"ZWXM00", "经办人", 70, false};
        break;
    case OutboundFamily::SupplierReturn:
        cols << Col{"YKBMMC", "药库部门", 90, false} << Col{"YPQLDH", "退货单号", 130, false}
             << Col{"QLRQ00", "退货日期", 90, false} << Col{"ZKJE00", "折扣金额", 80, true}
             << Col{"BZ0000", "备注", 120, false};
        break;
    }
    addColumns(g, cols);
    if (Family != OutboundFamily::Loss) {
        g->column(0).Checkboxes = true;
        g->column(0).KeyList = QStringList{QStringLiteral("1"), QStringLiteral("0")};
    }
    const int first = FindColumnIndex(g, QStringLiteral("YPQLDH"));
    g->column(first).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合计"), {}, {}, {}}};
    g->column(first + 1).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    g->setFooterRowCount(1);
    g->columnsChanged();
}

void TOutboundAudit::buildLinesGrid()
{
    YkGrid *l = DBGridEhDBMX;
    l->setDataSet(QueryDBMX);
    l->setReadOnly(true);
    QList<Col> cols;
    if (Family == OutboundFamily::SupplierReturn)
        cols << Col{"FPH000", "发票号", 90, false} << Col{"FPRQ00", "发票日期", 80, false};
    cols << Col{"YPMC00", "药品名称", 150, false} << Col{"YPGG00", "规格", 80, false};
    if (Family == OutboundFamily::Loss)
        cols << Col{"QLDW00", "单位", 40, false} << Col{"QLSL00", "报损数", 60, false}
             << Col{"SFSL00", "审批数", 60, false};
    else
        cols << Col{"CKDW00", "单位", 40, false} << Col{"CKSL00", "数量", 60, false};
    cols << Col{"GJDJ00", "购进价|单价", 70, false} << Col{"GJJE00", "购进价|金额", 80, true}
         << Col{"PFDJ00", "批发价|单价", 70, false} << Col{"PFJE00", "批发价|金额", 80, false}
         << Col{"LSDJ00", "零售价|单价", 70, false} << Col{"LSJE00", "零售价|金额", 80, false}
         << Col{"JXCJ00", "进销差价", 70, true};
    if (Family == OutboundFamily::Loss)
        cols << Col{"BZ0000", "报损原因", 100, false};
    if (Family == OutboundFamily::SupplierReturn)
        cols << Col{"SCCJZW", "生产厂家", 100, false} << Col{"SCPH00", "批号", 80, false}
             << Col{"YPSXRQ", "有效期", 80, false} << Col{"JXCJL0", "进销差价率", 70, false}
             << Col{"YPMLBZ", "药品目录备注", 100, false};
    addColumns(l, cols);
    const int name = FindColumnIndex(l, QStringLiteral("YPMC00"));
    l->column(name).Footers = {YkGridFooter{YkGridFooter::Text, QStringLiteral("合  计"), {}, {}, {}}};
    l->column(name + 1).Footers = {YkGridFooter{YkGridFooter::Count, {}, {}, {}, {}}};
    l->setFooterRowCount(1);
    l->columnsChanged();
    const auto colour = [](YkGrid &grid, int row, int, YkCellParams &p) { GridRowColor(&grid, row, p.background); };
    DBGridEhSLDH->OnGetCellParams = colour;
    l->OnGetCellParams = colour;
}

void TOutboundAudit::ScreenShown()
{
    YkGrid *l = DBGridEhDBMX;
    const bool wholesale = ParamYK_SFXSPFJ == QLatin1String("Y");
    showField(l, "GJDJ00", !wholesale);
    showField(l, "GJJE00", !wholesale);
    showField(l, "JXCJ00", !wholesale);
    showField(l, "PFDJ00", wholesale);
    showField(l, "PFJE00", wholesale);
    if (IsSite(Site::S15) && Family != OutboundFamily::Loss) {
        showField(l, "GJDJ00", false);
        showField(l, "GJJE00", false);
    }
    if (Family == OutboundFamily::SupplierReturn) {
        showField(l, "JXCJL0", IsSite(Site::S15));
        showField(l, "FPRQ00", IsSite(Site::S13));
        showField(l, "SCCJZW", IsSite(Site::S13));
    }
    l->columnsChanged();
    if (Family != OutboundFamily::Loss) {
        DBGridEhSLDH->setColumnVisible(0, ParamYK_CRKDSHDJXZFS != QLatin1String("0"));
        DBGridEhSLDH->columnsChanged();
    }
    if (Family == OutboundFamily::SupplierReturn) {
        m_lookupMode = !ParamCache ||
                       ParamCache->GetCS(QStringLiteral("YK_THDWSFXSCXLK"), QStringLiteral("N")) != QLatin1String("Y");
        CmbDCBM->setVisible(!m_lookupMode);
        edt_DCBM->setVisible(m_lookupMode);
        LblDCBM->setBuddy(m_lookupMode ? static_cast<QWidget *>(edt_DCBM) : CmbDCBM);
        if (m_lookupMode)
            edt_DCBM->setFocus();
    }
    RefreshChoice();
}

bool TOutboundAudit::tickMode() const
{
    return Family != OutboundFamily::Loss && ParamYK_CRKDSHDJXZFS == QLatin1String("1");
}

// The stores whose returns are listed: the own store, at site 13 every drug store of the user.
QString TOutboundAudit::storeCondition(QVariantList &params) const
{
    if (Family == OutboundFamily::SupplierReturn && IsSite(Site::S13)) {
        params << SessionEmployeeId;
        return QStringLiteral(" AND q.YKBMBH IN (Select BMBH00 from VW_XT_YHBMQX where XTDM00='3'"
                              " AND BMXZ00 in ('6') and YGBH00=?)");
    }
    params << StoreDeptId;
    return QStringLiteral(" and q.YKBMBH=?");
}

// "0" when no supplier is chosen: then no return is listed.
QString TOutboundAudit::supplierCode() const
{
    if (m_lookupMode) {
        const QString code = edt_DCBM->text().trimmed().isEmpty() || edt_DCBM->SelectedValues.isEmpty()
                                 ? QString()
                                 : LookupValue(edt_DCBM, QStringLiteral("bmbh00")).trimmed();
        return code.isEmpty() ? QStringLiteral("0") : code;
    }
    return CmbDCBM->ItemIndex() < 0 ? QStringLiteral("0") : CmbDCBM->CurrentValue();
}

void TOutboundAudit::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TOutboundAudit::RefreshChoice()
{
    DbGridEhFilter1->ClearFilter();
    if (Family == OutboundFamily::Loss) {
        LoadDocuments();
        return;
    }
    if (m_lookupMode) {
        if (IsSite(Site::S13)) {
            edt_DCBM->QueryOption().FilterStr =
                QStringLiteral("YKBMBH IN (Select BMBH00 from VW_XT_YHBMQX where XTDM00='3'"
                               " AND BMXZ00 in ('6') and YGBH00=?)");
            edt_DCBM->QueryOption().FilterParams = {SessionEmployeeId};
        } else {
            edt_DCBM->QueryOption().FilterStr = QStringLiteral("YKBMBH = ?");
            edt_DCBM->QueryOption().FilterParams = {StoreDeptId};
        }
        LoadDocuments();
        return;
    }
    const QString remembered = CmbDCBM->currentText();
    QVariantList params;
    QString sql;
    if (Family == OutboundFamily::Transfer) {
        params << StoreDeptId;
        sql = QStringLiteral("select distinct v.bmbh00,v.bmmc00 from YK_YPQLD0 q,VW_YK_YPCKFX v,BM_YKCKLX L"
                             " where q.CKQXBH=v.BMBH00 and q.QLZT00 in ('1','2') and q.YKBMBH=?"
                             " and Q.CKLXBH=L.CKLXBH and L.CKDLX0='Y' and Q.SFSH00='N' order by v.bmbh00");
    } else {
        sql = QStringLiteral("select distinct q.CKQXBH as bmbh00,V.GHDWMC as bmmc00 from YK_YPQLD0 q,BM_YPGHDW v"
                             " where q.CKQXBH=v.GHDWNM and q.QLZT00 in ('1','2')") +
              storeCondition(params) + QStringLiteral(" and q.CKLXBH='09' and Q.SFSH00='N' order by 1");
    }
    QSqlQuery q = His().exec(sql, params);
    m_loading = true;
    const bool none = CmbDCBM->Refill(q, remembered) == 0;
    m_loading = false;
    if (!none)
        LoadDocuments();
    else
        QuerySLDH->Close();
}

void TOutboundAudit::CmbDCBMChange()
{
    LoadDocuments();
}

void TOutboundAudit::edt_DCBMExit()
{
    if (edt_DCBM->SelectedValues.isEmpty())
        edt_DCBM->setText(QString());
    else
        edt_DCBM->setText(LookupValue(edt_DCBM, QStringLiteral("bmmc00")));
    LoadDocuments();
}

void TOutboundAudit::LoadDocuments()
{
    switch (Family) {
    case OutboundFamily::Transfer:
        QuerySLDH->SQL = {QStringLiteral("select Q.*,L.CKLXMC,'0' FLAG00 from YK_YPQLD0 Q,BM_YKCKLX L"
                                         "  where Q.QLZT00 in ('1','2') and Q.YKBMBH=? and Q.CKQXBH=?"
                                         " and Q.CKLXBH=L.CKLXBH and L.CKDLX0='Y' and Q.SFSH00='N'"),
                          QStringLiteral(" order by Q.YPQLDH")};
        QuerySLDH->Params = {StoreDeptId, CmbDCBM->ItemIndex() < 0 ? 0 : CmbDCBM->CurrentValue().toLongLong()};
        break;
    case OutboundFamily::Loss:
        QuerySLDH->SQL = {QStringLiteral("select Q.YPQLDH,B.ZWXM00,Q.QLRQ00 from YK_YPQLD0 Q"
                                         " LEFT JOIN BM_YGBM00 B ON Q.CZYBH0=B.YGBH00"
                                         "  where Q.QLZT00 in ('1','2') and Q.YKBMBH=? and Q.CKLXBH='06'"
                                         " and Q.SFSH00='N'"),
                          QStringLiteral(" order by Q.YPQLDH")};
        QuerySLDH->Params = {StoreDeptId};
        break;
    case OutboundFamily::SupplierReturn: {
        QVariantList params;
        const QString cond = storeCondition(params);
        params << supplierCode().toLongLong();
        QuerySLDH->SQL = {QStringLiteral("select Q.*,(SELECT M.BMMC00 FROM BM_BMBM00 M WHERE M.BMBH00=Q.YKBMBH) YKBMMC,"
                                         "'0' FLAG00 from YK_YPQLD0 Q  where Q.QLZT00 in ('1','2')") +
                              cond + QStringLiteral(" and Q.CKQXBH=? and Q.CKLXBH='09' and Q.SFSH00='N'"),
                          IsSite(Site::S13) ? QStringLiteral(" ORDER BY Q.BZ0000,Q.YKBMBH,Q.YPQLDH")
                                            : QStringLiteral(" ORDER BY YPQLDH")};
        QuerySLDH->Params = params;
        break;
    }
    }
    QuerySLDH->Open();
    LoadLines();
}

void TOutboundAudit::LoadLines()
{
    const QString number = CurrentNumber();
    if (number.isEmpty()) {
        QueryDBMX->Close();
        return;
    }
    if (Family == OutboundFamily::Loss) {
        QueryDBMX->SQL = {QStringLiteral(
            "SELECT A.YPMC00, A.YPGG00, A.QLDW00, A.QLSL00, A.SFSL00, A.GJDJ00, ROUND(A.SFSL00 * A.GJDJ00, 2) AS "
            "GJJE00,"
            " A.PFDJ00, ROUND(A.SFSL00 * A.PFDJ00, 2) AS PFJE00, A.QLDJ00 AS LSDJ00,"
            " ROUND(A.SFSL00 * A.QLDJ00, 2) AS LSJE00,"
            " ROUND(ROUND(A.SFSL00 * A.QLDJ00, 2) - ROUND(A.SFSL00 * A.GJDJ00, 2), 2) AS JXCJ00, A.BZ0000"
            " FROM YK_YPQLMX A WHERE A.YPQLDH = ? ORDER BY A.YPQLPC")};
    } else if (Family == OutboundFamily::SupplierReturn && IsSite(Site::S13)) {
        QueryDBMX->SQL = {QStringLiteral(
            "SELECT A.FPH000, A.FPRQ00, A.YPNM00, A.YPMC00, A.YPGG00, A.QLDW00 AS CKDW00, A.QLSL00 AS CKSL00,"
            " A.GJDJ00, ROUND(A.QLSL00 * A.GJDJ00, 2) AS GJJE00, A.PFDJ00, ROUND(A.QLSL00 * A.PFDJ00, 2) AS PFJE00,"
            " A.QLDJ00 AS LSDJ00, ROUND(A.QLSL00 * A.QLDJ00, 2) AS LSJE00,"
            " ROUND(ROUND(A.QLSL00 * A.QLDJ00, 2) - ROUND(A.QLSL00 * A.GJDJ00, 2), 2) AS JXCJ00,"
            " M.SCCJZW, M.SCPH00, M.YPSXRQ, NULL AS JXCJL0, D.YPMLBZ"
            " FROM YK_YPQLMX A LEFT JOIN YK_YPRKMX M ON M.YPRKPC = A.RKPC00"
            " LEFT JOIN BM_YD0000 D ON D.YPNM00 = A.YPNM00 WHERE A.YPQLDH = ? ORDER BY A.YPQLPC")};
    } else if (Family == OutboundFamily::SupplierReturn) {
        QueryDBMX->SQL = {
            QString::fromLatin1(IssuedBatches) +
            QStringLiteral(", Q.FPH000, Q.FPRQ00, M.SCCJZW, M.SCPH00, M.YPSXRQ,"
                           " ROUND((ROUND(ROUND(X.CKSL00*X.LSDJ00,2)-ROUND(X.CKSL00*X.GJDJ00,2),2)"
                           " / NULLIF(ROUND(X.CKSL00*X.GJDJ00,2), 0))*100 + 0.0000499)/100 AS JXCJL0, D.YPMLBZ"
                           " FROM YK_YPCKMX X JOIN YK_YPQLMX Q ON Q.YPQLDH = X.YPQLDH AND Q.YPNM00 = X.YPNM00"
                           " AND Q.YPQLPC = X.YPQLPC LEFT JOIN YK_YPRKMX M ON M.YPRKPC = Q.RKPC00"
                           " LEFT JOIN BM_YD0000 D ON D.YPNM00 = X.YPNM00 WHERE X.YPQLDH = ? ORDER BY X.YPCKPC")};
    } else {
        QueryDBMX->SQL = {QString::fromLatin1(IssuedBatches) +
                          QStringLiteral(" FROM YK_YPCKMX X WHERE YPQLDH = ? ORDER BY X.YPCKPC")};
    }
    QueryDBMX->Params = {number};
    QueryDBMX->Open();
}

QStringList TOutboundAudit::chosenNumbers() const
{
    if (!HasNotes())
        return {};
    return ChosenNoteNumbers(QuerySLDH, DBGridEhSLDH, tickMode());
}

void TOutboundAudit::TBtnConfirmClick()
{
    RunHandler([this] { audit(); });
}

void TOutboundAudit::audit()
{
    const bool loss = Family == OutboundFamily::Loss;
    if (Family == OutboundFamily::SupplierReturn && IsSite(Site::S23))
        for (int r = 0; r < QueryDBMX->RecordCount(); ++r)
            if (QueryDBMX->Value(r, QStringLiteral("FPH000")).toString().trimmed().isEmpty()) {
                ShowError(QStringLiteral("发票号为空，不允许退货"));
                return;
            }
    const QStringList numbers = chosenNumbers();
    if (numbers.isEmpty()) {
        ShowInfo(QStringLiteral("请选择单据后再审核."));
        return;
    }
    const QString list = QuotedNumbers(numbers);
    const QString question = Family == OutboundFamily::SupplierReturn
                                 ? QStringLiteral("以下单据号将被审核:") + list + QStringLiteral(",是否继续?")
                                 : QStringLiteral("以下单据号将被审核:(") + list + QStringLiteral("),是否继续?");
    if (!AskYesNo(question, AskCaption))
        return;
    const QString quantity = loss ? QStringLiteral("SFSL00") : QStringLiteral("CKSL00");
    for (int r = 0; r < QueryDBMX->RecordCount(); ++r)
        if (QueryDBMX->Value(r, quantity).isNull()) {
            ShowError(loss ? QStringLiteral("请输入审批数量,再确认.") : QStringLiteral("请输入审核数量,再确认."));
            return;
        }
    const StoreLock lock = StoreLockOf(StoreDeptId);
    const QString refusal = StoreLockText(lock);
    if (lock == StoreLock::PriceChange || (loss && lock != StoreLock::Free)) {
        ShowInfo(refusal);
        return;
    }
    try {
        QStringList skipped;
        {
            DbTransaction t;
            skipped = AuditOutbound(Family, numbers, SessionEmployeeId, WorkstationOutboundStamp(), His());
            t.commit();
        }
        afterAudit(numbers, skipped);
    } catch (const DbError &e) {
        RollbackQuietly();
        ShowErrorDetail(QStringLiteral("错误"), e.message());
    }
    if (loss) {
        // the refresh; the screen goes once nothing is left to audit
        RefreshChoice();
        if (!HasNotes())
            close();
    }
}

void TOutboundAudit::afterAudit(const QStringList &numbers, const QStringList &skipped)
{
    ShowInfo(ConfirmedText);
    if (!skipped.isEmpty())
        ShowInfo(AlreadyAuditedText(skipped));
    const QString current = CurrentNumber();
    const QString option = Family == OutboundFamily::Transfer         ? UserYK_SFDYCKD
                           : Family == OutboundFamily::SupplierReturn ? UserYK_SFDYRKD
                                                                      : QStringLiteral("N");
    if (option == QLatin1String("Y")) {
        ShowInfo(QStringLiteral("请准备好打印机与打印纸."));
        PrintNote(current);
    } else if (AskYesNo(QStringLiteral("是否打印?"), AskCaption)) {
        PrintNote(current);
    }
    if (Family == OutboundFamily::SupplierReturn)
        offerPaymentNotice(numbers);
    if (Family == OutboundFamily::Loss)
        return;
    if (m_lookupMode) {
        RefreshChoice();
        return;
    }
    LoadDocuments();
    if (!HasNotes() && CmbDCBM->ItemIndex() >= 0) {
        const int i = CmbDCBM->ItemIndex();
        m_loading = true;
        CmbDCBM->removeItem(i);
        CmbDCBM->Values().removeAt(i);
        CmbDCBM->SetItemIndex(CmbDCBM->count() > 0 ? 0 : -1);
        m_loading = false;
        if (CmbDCBM->count() > 0)
            LoadDocuments();
    }
}

void TOutboundAudit::offerPaymentNotice(const QStringList &numbers)
{
    if (ParamYK_CRKDSHDJXZFS != QLatin1String("1") || !AskYesNo(QStringLiteral("是否打印付款通知书?"), AskCaption))
        return;
    QString className;
    if (QueryDBMX->Active() && !QueryDBMX->IsEmpty()) {
        QSqlQuery q = His().exec(QStringLiteral("SELECT B.LBMC00 FROM BM_YPLB00 B,BM_YD0000 D"
                                                " WHERE B.LBBH00=D.LBBH00 AND D.YPNM00=?"),
                                 {QueryDBMX->FieldValue(QStringLiteral("YPNM00"))});
        if (q.next())
            className = q.value(0).toString().trimmed();
    }
    QString selected;
    GridSelectedQuoted(DBGridEhSLDH, QStringLiteral("YPQLDH"), QStringLiteral(","), selected);
    if (selected.endsWith(QLatin1Char(',')))
        selected.chop(1);
    if (const auto &print = OutboundScreenRoutes().PrintPaymentNotice)
        print(QString(), QuotedNumbers(numbers), className, QString(), supplierCode(), QString(), selected);
}

void TOutboundAudit::PrintNote(const QString &number)
{
    const OutboundRoutes &routes = OutboundScreenRoutes();
    switch (Family) {
    case OutboundFamily::Transfer:
        if (routes.PrintTransfer)
            routes.PrintTransfer(number, false);
        break;
    case OutboundFamily::Loss:
        if (routes.PrintLossNote)
            routes.PrintLossNote(number, false);
        break;
    case OutboundFamily::SupplierReturn:
        if (routes.PrintSupplierReturn)
            routes.PrintSupplierReturn(number, 0, 6);
        break;
    }
}

void TOutboundAudit::PrintSummary(const QString &quotedNumbers)
{
    if (const auto &print = OutboundScreenRoutes().PrintReturnSummary)
        print(quotedNumbers);
}

void TOutboundAudit::FormActivate()
{
    if (Family == OutboundFamily::SupplierReturn)
        TfrmDocumentList::FormActivate();
    else
        TfrmOperateModel::FormActivate();
}

void TOutboundAudit::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    TfrmDocumentList::FormKeyDown(key, shift);
    if (Family == OutboundFamily::Loss || key != Qt::Key_1 || !(shift & Qt::AltModifier))
        return;
    if (m_lookupMode)
        edt_DCBM->setFocus();
    else
        CmbDCBM->setFocus();
    key = 0;
}
