/*
 * Builds a date span filter and turns it into a piece of SQL with its bound values. The caller
 * appends Condition to its statement and ConditionParams to its values at the same position; both
 * depend on the same tick box, so they must be taken without a change between them.
 */
#include "catalogue/importdaterow.h"

#include "foundation/clock.h"
#include "foundation/dateedits.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariantList>

TImportDateRow::TImportDateRow(QWidget *parent, const QString &caption, bool datesFollowBox) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImportDateRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    CheckBox = new QCheckBox(caption, this);
    CheckBox->setObjectName(QStringLiteral("CkbDRRQ"));
    StartDate = new QDateEdit(this);
    StartDate->setObjectName(QStringLiteral("StartDate"));
    EndDate = new QDateEdit(this);
    EndDate->setObjectName(QStringLiteral("EndDate"));
    for (QDateEdit *d : {StartDate, EndDate}) {
        FitDateEdit(d);
        d->setCalendarPopup(true);
    }
    row->addWidget(CheckBox);
    row->addWidget(StartDate);
    row->addWidget(new QLabel(QStringLiteral("至"), this));
    row->addWidget(EndDate);
    row->addStretch(1);
    if (datesFollowBox) {
        // The box starts unticked and toggled fires only on a change, so the dates must be
        // disabled here by hand.
        StartDate->setEnabled(false);
        EndDate->setEnabled(false);
        connect(CheckBox, &QCheckBox::toggled, this, [this](bool on) {
            StartDate->setEnabled(on);
            EndDate->setEnabled(on);
        });
    }
}

void TImportDateRow::SetToday()
{
    const QDate today = WorkstationNow().date();
    StartDate->setDate(today);
    EndDate->setDate(today);
}

bool TImportDateRow::Ticked() const
{
    return CheckBox->isChecked();
}

QString TImportDateRow::Condition(const QString &prefix) const
{
    if (!Ticked())
        return QString();
    return QStringLiteral(" AND ") + prefix + QStringLiteral("DRRQ00>=? AND ") + prefix + QStringLiteral("DRRQ00<=? ");
}

QVariantList TImportDateRow::ConditionParams() const
{
    // Without the condition there are no placeholders, so no values may be bound.
    if (!Ticked())
        return {};
    QDate start = StartDate->date(), end = EndDate->date();
    // Only the local copies are swapped: 10 March to 1 March binds 0301 before 0310 in the year's
    // text, while the edits keep what was entered.
    if (end < start)
        std::swap(start, end);
    return {start.toString(QStringLiteral("yyyyMMdd")), end.toString(QStringLiteral("yyyyMMdd"))};
}
