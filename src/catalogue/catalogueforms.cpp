#include "catalogue/catalogueforms.h"

#include "foundation/db.h"
#include "foundation/dbgridehagent.h"
#include "foundation/expandcombobox.h"
#include "foundation/ykgrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>

TExpandComboBox *AddFilterList(QWidget *form, QHBoxLayout *row, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, form);
    row->addWidget(label);
    auto *box = new TExpandComboBox(form);
    box->setObjectName(name);
    box->setMinimumWidth(120);
    label->setBuddy(box);
    row->addWidget(box);
    return box;
}

void FillFilterList(TExpandComboBox *box, const QString &sql, const QVariantList &params, bool allFirst)
{
    const QString all = QStringLiteral("<全部>");
    QSqlQuery q = His().exec(sql, params);
    QStringList names, codes;
    while (q.next()) {
        codes << q.value(0).toString().trimmed();
        names << q.value(1).toString().trimmed();
    }
    if (allFirst) {
        names.prepend(all);
        codes.prepend(QString());
    } else {
        names << all;
        codes << QString();
    }
    box->clear();
    box->addItems(names);
    box->SetValues(codes);
}

void SetTotalAndCountFooters(YkGrid *grid, int totalColumn, int countColumn)
{
    grid->setFooterRowCount(1);
    YkGridFooter total;
    total.kind = YkGridFooter::Text;
    total.text = QStringLiteral("合  计");
    YkGridFooter count;
    count.kind = YkGridFooter::Count;
    grid->column(totalColumn).Footers = {total};
    grid->column(countColumn).Footers = {count};
}

void ShowColumnChooser(YkGrid *grid)
{
    TDBgridEhAgent agent;
    agent.Source = grid;
    agent.AgentCreate();
    agent.AgentShow();
}
