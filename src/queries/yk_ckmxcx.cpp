/*
 * Keeps a read-only tool bar line in step with the ledger's current row: ShowCurrentRow rebuilds
 * it from Query on each currentChanged signal and again in AfterRefresh, and hides it when there
 * is no row to describe.
 */
#include "queries/yk_ckmxcx.h"

#include "foundation/basescreens.h"
#include "foundation/money.h"
#include "foundation/ykquery.h"
#include "queries/ledgerdrill.h"

#include <QHBoxLayout>
#include <QLineEdit>

TfrmYK_CKMXCX::TfrmYK_CKMXCX(QWidget *parent) : TfrmLedgerDetail(Side::Issues, parent)
{
    EdtRow = new QLineEdit(TlBar);
    EdtRow->setObjectName(QStringLiteral("EdtRow"));
    EdtRow->setReadOnly(true);
    EdtRow->setMinimumWidth(360);
    EdtRow->hide();
    // The cast is unchecked, so the tool bar's layout must be a QHBoxLayout.
    static_cast<QHBoxLayout *>(TlBar->layout())->addWidget(EdtRow);
    connect(Query, &YkQuery::currentChanged, this, [this] { ShowCurrentRow(); });
}

void TfrmYK_CKMXCX::AfterRefresh()
{
    ShowCurrentRow();
}

void TfrmYK_CKMXCX::ShowCurrentRow()
{
    YkQuery *q = Query;
    if (!q->Active() || q->IsEmpty() || q->RecNo() < 0) {
        EdtRow->hide();
        return;
    }
    // The state word follows the ledger's audit flag, as the grid's state column does.
    const QString flag = q->FieldValue(QStringLiteral("SFSH00")).toString().trimmed();
    // N reads 已确认 and Y reads 已审核; any other flag, an empty one included, becomes a single space.
    const QString state = flag == QLatin1String("N")   ? QStringLiteral("已确认")
                          : flag == QLatin1String("Y") ? QStringLiteral("已审核")
                                                       : QStringLiteral(" ");
    // For number 1001 and flag Y the line begins 单号 1001已审核; the trims keep padded field values
    // from leaving gaps.
    EdtRow->setText(QStringLiteral("单号 ") + q->FieldValue(QStringLiteral("CKDH00")).toString().trimmed() + state +
                    QLatin1Char(' ') + q->FieldValue(QStringLiteral("YPMC00")).toString().trimmed() + QLatin1Char('(') +
                    q->FieldValue(QStringLiteral("YPGG00")).toString().trimmed() + QStringLiteral(") 付出额 ") +
                    MoneyText(q->FieldValue(QStringLiteral("FCJE00")).toDouble()));
    EdtRow->show();
}

QWidget *OpenIssueLedger(const LedgerDrillDown &d)
{
    auto *screen = new TfrmYK_CKMXCX;
    ShowMdiChild(screen);
    screen->ShowCounterpart(d.itemText, d.counterpart, d.start, d.end, d.startTime, d.endTime, d.byAudit);
    return screen;
}
