/*
 * Lets the user choose one of the distinct retail prices a drug was received at and hands that row
 * back to the caller. The constructor builds the look-up, grid and buttons and loads the prices of
 * the drug it is given; a pick in the look-up changes m_drug and loads the list again. Confirming
 * copies the current row into Pick, sets Picked and accepts the dialog, so Pick holds a row only
 * once Picked is true. The database is only read here.
 */
#include "stocktake/yf_yppdpczj.h"

#include "foundation/dbgridehfilter.h"
#include "foundation/handlerframe.h"
#include "foundation/inputeditbde.h"
#include "foundation/lookupsql.h"
#include "foundation/lookupvalue.h"
#include "foundation/params.h"
#include "foundation/session.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmYF_YPPDPCZJ::TfrmYF_YPPDPCZJ(qint64 drug, const QString &name, QWidget *parent) : QDialog(parent), m_drug(drug)
{
    setObjectName(QStringLiteral("frmYF_YPPDPCZJ"));
    setWindowTitle(QStringLiteral("增加入库批次"));

    IEdtYPMC = new TInputEditBDE(this);
    IEdtYPMC->setObjectName(QStringLiteral("IEdtYPMC"));
    IEdtYPMC->setDataBaseName(QStringLiteral("HIS_DB"));
    IEdtYPMC->setDispWinWidth(520);
    QStringList f;
    AddLookupColumn(f, "YPMC00", QStringLiteral("药品名称"), 150, true);
    AddLookupColumn(f, "YPGG00", QStringLiteral("规格"), 90, true);
    AddLookupColumn(f, "PYSM00", QStringLiteral("拼音"), 60, true);
    AddLookupColumn(f, "WBSM00", QStringLiteral("五笔"), 60, true);
    AddLookupColumn(f, "LSJ000", QStringLiteral("零售价"), 70, true);
    AddLookupColumn(f, "KCSL00", QStringLiteral("库存数量"), 70, true);
    AddLookupColumn(f, "YPNM00", QStringLiteral("YPNM00"), 40, false);
    TQueryOption o = LookupOption(QStringLiteral("VW_YK_YPPD"), f, QStringLiteral("YPBM00"), QStringLiteral("YPMC00"));
    // another store's drugs are not counted here
    o.FilterStr = QStringLiteral("YKBMBH=?");
    // Bound to the ? of FilterStr, so the two lines change together.
    o.FilterParams = {StoreDeptId};
    o.RecordNumber = UserHintRows;
    IEdtYPMC->setQueryOption(o);
    IEdtYPMC->setPPFX(UserMatchMode);
    IEdtYPMC->setInputFieldIndex(UserInputField);
    IEdtYPMC->setText(name);
    // Enter with nothing picked is harmless: ApplyDrugPick returns and the list stays as it was.
    connect(IEdtYPMC, &TInputEditBDE::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            RunHandler([this] { ApplyDrugPick(); });
    });

    QueryPrices = new YkQuery(this);
    QueryPrices->setObjectName(QStringLiteral("QueryPrices"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryPrices);
    DBGridEh1->setReadOnly(true);
    const struct {
        const char *field;
        const char *title;
        int width;
    } columns[] = {{"YPBM00", "编码", 80},
                   {"YPMC00", "名称", 150},
                   {"YPGG00", "规格", 90},
                   {"KCDW00", "单位", 40},
                   {"LSJ000", "零售价", 80}};
    for (const auto &c : columns)
        DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    // Column 4 is LSJ000 by its place in the table above; four decimals match the ROUND in the
    // price query.
    DBGridEh1->column(4).DisplayFormat = QStringLiteral("0.0000");
    DBGridEh1->columnsChanged();
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;

    auto *buttons = new QHBoxLayout;
    const auto button = [&](QPushButton *&b, const char *objectName, const char *caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(objectName));
        // Qt makes the buttons of a dialog auto-default, and Enter in the look-up would then press
        // one of them as well as taking the drug.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    auto *label = new QLabel(QStringLiteral("药品"), this);
    label->setBuddy(IEdtYPMC);
    buttons->addWidget(label);
    buttons->addWidget(IEdtYPMC, 1);
    button(BtnConfirm, "BtnConfirm", "确定(&Q)");
    button(BtnLocate, "BtnLocate", "查找(&L)");
    button(BtnRefresh, "BtnRefresh", "刷新(&R)");
    button(BtnExit, "BtnExit", "退出(&X)");
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(DBGridEh1, 1);
    resize(640, 320);
    ConnectHandler(BtnConfirm, this, &TfrmYF_YPPDPCZJ::BtnConfirmClick);
    ConnectHandler(BtnRefresh, this, &TfrmYF_YPPDPCZJ::BtnRefreshClick);
    connect(BtnLocate, &QPushButton::clicked, this,
            [this] { RunHandler([this] { DbGridEhFilter1->ShowFilterDialog(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    RunHandler([this] { BtnRefreshClick(); });
}

// One row per price the drug was received at, in stock units; a receipt line without
// a factor counts as one base unit per unit, as the store's views take it.
void TfrmYF_YPPDPCZJ::BtnRefreshClick()
{
    // The price goes down to the base unit and up to the stock unit: 24.00 for a receipt unit of
    // 12, with K2J000 = 6, gives 24 / 12 * 6 = 12.0000. DISTINCT works on the rounded result, so
    // receipts at the same price make one row.
    QueryPrices->SQL = {
        QStringLiteral("SELECT DISTINCT D.YPBM00, D.YPMC00, D.YPGG00, D.KCDW00, D.K2J000, D.GJJ000, D.YPNM00,"
                       " ROUND(M.LSDJ00 / COALESCE(NULLIF(M.ZHL000, 0), 1) * D.K2J000, 4) AS LSJ000"
                       " FROM BM_YD0000 D JOIN YK_YPRKMX M ON M.YPNM00 = D.YPNM00 WHERE D.YPNM00 = ? ORDER BY LSJ000")};
    QueryPrices->Params = {m_drug};
    QueryPrices->Open();
    DbGridEhFilter1->ClearFilter();
}

void TfrmYF_YPPDPCZJ::ApplyDrugPick()
{
    const QString drug = LookupValue(IEdtYPMC, QStringLiteral("YPNM00")).trimmed();
    // Tested before m_drug is touched, so an empty pick keeps the listed drug.
    if (IEdtYPMC->SelectedValues.isEmpty() || drug.isEmpty())
        return;
    m_drug = drug.toLongLong();
    IEdtYPMC->setText(LookupValue(IEdtYPMC, QStringLiteral("YPMC00")).trimmed());
    // Uses the pick up: another Enter without a new choice stops at the test above.
    IEdtYPMC->SelectedValues.clear();
    BtnRefreshClick();
    DBGridEh1->setFocus();
}

void TfrmYF_YPPDPCZJ::BtnConfirmClick()
{
    // Without a current row the dialog stays open and Picked stays false.
    if (QueryPrices->IsEmpty() || QueryPrices->RecNo() < 0)
        return;
    const auto text = [this](const char *field) {
        return QueryPrices->FieldValue(QLatin1String(field)).toString().trimmed();
    };
    const auto number = [this](const char *field) { return QueryPrices->FieldValue(QLatin1String(field)).toDouble(); };
    // The values follow the member order of ReceiptPricePick. Factor, retail and purchase price
    // are all doubles, so swapping them would still compile.
    Pick = {text("YPMC00"),   text("YPGG00"),   QueryPrices->FieldValue(QStringLiteral("YPNM00")).toLongLong(),
            text("KCDW00"),   number("K2J000"), number("LSJ000"),
            number("GJJ000"), text("YPBM00")};
    // Set before accept(), so it already holds when the dialog closes; leaving by the exit button
    // never reaches it.
    Picked = true;
    accept();
}
