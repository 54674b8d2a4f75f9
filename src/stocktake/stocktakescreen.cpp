#include "stocktake/stocktakescreen.h"

#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/dbgridehfilter.h"
#include "foundation/gridroutines.h"
#include "foundation/handlerframe.h"
#include "foundation/messages.h"
#include "foundation/session.h"
#include "foundation/sqlroutines.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"
#include "stocktake/stocktake.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TStockTakeScreen::TStockTakeScreen(QWidget *parent) : TfrmOperateModel(parent)
{
    QueryHead = new YkQuery(this);
    QueryHead->setObjectName(QStringLiteral("QueryHead"));
    QueryLines = new YkQuery(this);
    QueryLines->setObjectName(QStringLiteral("QueryLines"));
    ToolBar = new QHBoxLayout;
    ToolBar->setSpacing(1);
}

QToolButton *TStockTakeScreen::addFramedButton(const QString &name, const QString &caption,
                                               std::function<void()> handler)
{
    QToolButton *b = AddToolButton(this, ToolBar, name, caption);
    connect(b, &QToolButton::clicked, this, [handler = std::move(handler)] { RunHandler(handler); });
    return b;
}

void TStockTakeScreen::BuildFrame(bool withTitle)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    ToolBar->addStretch(1);
    layout->addLayout(ToolBar);
    if (withTitle) {
        auto *title = new QLabel(QStringLiteral("药品盘点单"), this);
        title->setObjectName(QStringLiteral("LblTitle"));
        title->setAlignment(Qt::AlignCenter);
        // the screens' font is sized in pixels, so the title is too
        QFont f = title->font();
        f.setPixelSize(20);
        f.setBold(true);
        title->setFont(f);
        layout->addWidget(title);
    }
    auto *head = new QHBoxLayout;
    const struct {
        QLineEdit **edit;
        const char *name;
        const char *label;
    } fields[] = {{&edt_PDRQ, "edt_PDRQ", "盘点日期"},
                  {&edt_BH, "edt_BH", "编号"},
                  {&edt_LB, "edt_LB", "类别"},
                  {&edt_YL, "edt_YL", "药理"},
                  {&edt_JX, "edt_JX", "剂型"}};
    for (const auto &f : fields) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setReadOnly(true);
        head->addWidget(new QLabel(QString::fromUtf8(f.label), this));
        head->addWidget(edit);
        *f.edit = edit;
    }
    layout->addLayout(head);
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(QueryLines);
    DBGridEh1->AllowInsert = false;
    DBGridEh1->AllowDelete = false;
    DBGridEh1->AllowAppend = false;
    DBGridEh1->OnGetCellParams = [](YkGrid &grid, int row, int, YkCellParams &p) {
        GridRowColor(&grid, row, p.background);
    };
    layout->addWidget(DBGridEh1, 1);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    DBgridEhAgent1 = new TDBgridEhAgent(this);
    DBgridEhAgent1->Source = DBGridEh1;
}

void TStockTakeScreen::EnterMovesToNextLine()
{
    DBGridEh1->OnKeyDown = [this](QKeyEvent *e) {
        const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
        if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || mods != Qt::NoModifier)
            return false;
        if (QueryLines->Active() && QueryLines->RecNo() + 1 < QueryLines->RecordCount())
            QueryLines->SetRecNo(QueryLines->RecNo() + 1);
        return true;
    };
}

void TStockTakeScreen::FirstShown()
{
    ScreenShown();
}

void TStockTakeScreen::FormShow()
{
    RunFirstShown();
}

void TStockTakeScreen::loadHead()
{
    QueryHead->SQL = {QStringLiteral("SELECT YPPDPC, PDRQ00, PDLB00, LBBH00, JXBH00, YLBH00 FROM YK_YPPD00"
                                     " WHERE YKBMBH=? AND SFQR00='N' ORDER BY YPPDPC")};
    QueryHead->Params = {StoreDeptId};
    QueryHead->Open();
    const QString all = QStringLiteral("全部");
    ClassName = PharmacologyName = FormName = all;
    m_take = 0;
    edt_PDRQ->clear();
    edt_BH->clear();
    if (QueryHead->IsEmpty()) {
        edt_LB->setText(all);
        edt_YL->setText(all);
        edt_JX->setText(all);
        return;
    }
    m_take = QueryHead->Value(0, QStringLiteral("YPPDPC")).toLongLong();
    edt_PDRQ->setText(YMDToDisplay(QueryHead->Value(0, QStringLiteral("PDRQ00")).toString()));
    edt_BH->setText(QString::number(m_take));
    if (QueryHead->Value(0, QStringLiteral("PDLB00")).toString().trimmed() != QLatin1String("0")) {
        const QString cls = QueryHead->Value(0, QStringLiteral("LBBH00")).toString();
        const auto name = [](const QString &sql, const QVariantList &params) {
            QSqlQuery q = His().exec(sql, params);
            return q.next() ? q.value(0).toString().trimmed() : QString();
        };
        ClassName = name(QStringLiteral("SELECT LBMC00 FROM BM_YPLB00 WHERE LBBH00=?"), {cls});
        const QString form = name(QStringLiteral("SELECT JXMC00 FROM BM_YPJX00 WHERE JXBH00=? AND LBBH00=?"),
                                  {QueryHead->Value(0, QStringLiteral("JXBH00")), cls});
        const QString pharmacology = name(QStringLiteral("SELECT YLMC00 FROM BM_YPYL00 WHERE YLBH00=? AND LBBH00=?"),
                                          {QueryHead->Value(0, QStringLiteral("YLBH00")), cls});
        if (ShowsEmptyScopeNames() || !form.isEmpty())
            FormName = form;
        if (ShowsEmptyScopeNames() || !pharmacology.isEmpty())
            PharmacologyName = pharmacology;
    }
    edt_LB->setText(ClassName);
    edt_YL->setText(PharmacologyName);
    edt_JX->setText(FormName);
}

void TStockTakeScreen::RefreshTake()
{
    const int row = QueryLines->RecNo();
    loadHead();
    QueryLines->SQL = LinesSql();
    QueryLines->Params = {m_take};
    QueryLines->Open();
    DbGridEhFilter1->ClearFilter();
    if (row >= 0 && row < QueryLines->RecordCount())
        QueryLines->SetRecNo(row);
}

bool TStockTakeScreen::IsTakeConfirmed()
{
    if (m_take != 0 && IsTakeOpen(m_take, His()))
        return false;
    ShowError(TakeConfirmedText);
    return true;
}

void TStockTakeScreen::TBtnRefreshClick()
{
    RefreshTake();
}

void TStockTakeScreen::TBtnLocateClick()
{
    DbGridEhFilter1->ShowFilterDialog();
}

void TStockTakeScreen::TBtnExitClick()
{
    close();
}
