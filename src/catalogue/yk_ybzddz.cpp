/*
 * Opens the table BM_YBZDDZ in ZDXH00 order when the form is created and shows two of its fields
 * side by side, the hospital's field name and the insurance one. The grid is read-only, and
 * closing the form is the one action wired to a button.
 */
#include "catalogue/yk_ybzddz.h"

#include "foundation/handlerframe.h"
#include "foundation/toolbuttons.h"
#include "foundation/ykgrid.h"
#include "foundation/ykquery.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TFrmYK_YBZDDZ::TFrmYK_YBZDDZ(QWidget *parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYK_YBZDDZ"));
    setWindowTitle(QStringLiteral("字段对照"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    // the map is kept in the database; these two buttons do nothing
    TBtnEdit = AddToolButton(this, bar, QStringLiteral("TBtnEdit"), QStringLiteral("修改"));
    TBtnSave = AddToolButton(this, bar, QStringLiteral("TBtnSave"), QStringLiteral("保存"));
    TBtnExit = AddToolButton(this, bar, QStringLiteral("TBtnExit"), QStringLiteral("退出(&X)"));
    bar->addStretch(1);
    layout->addLayout(bar);

    QueryMap = new YkQuery(this);
    QueryMap->setObjectName(QStringLiteral("QueryMap"));
    DBGridEh1 = new YkGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The grid is bound before the query opens, so the rows read at the end of the constructor
    // appear in it.
    DBGridEh1->setDataSet(QueryMap);
    DBGridEh1->addColumn(QStringLiteral("YNZDMC"), QStringLiteral("本院字段名"), 120);
    DBGridEh1->addColumn(QStringLiteral("YBZDMC"), QStringLiteral("医保字段名称"), 160);
    DBGridEh1->columnsChanged();
    DBGridEh1->setReadOnly(true);
    layout->addWidget(DBGridEh1, 1);

    ConnectHandler(TBtnExit, this, &TFrmYK_YBZDDZ::TBtnExitClick);
    // The read runs inside RunHandler like a button handler, although no click started it.
    RunHandler([this] {
        QueryMap->SQL = {QStringLiteral("SELECT * FROM BM_YBZDDZ"), QStringLiteral("ORDER BY ZDXH00")};
        QueryMap->Open();
    });
}

void TFrmYK_YBZDDZ::TBtnExitClick()
{
    close();
}
