#pragma once
// A tick box with a start and an end date joined by "至", narrowing a drug list
// to the drugs imported in that span.
#include <QString>
#include <QWidget>

class QCheckBox;
class QDateEdit;

class TImportDateRow : public QWidget
{
    Q_OBJECT
public:
    // datesFollowBox: the dates can be changed only while the box is ticked.
    TImportDateRow(QWidget *parent, const QString &caption, bool datesFollowBox);

    void SetToday();
    bool Ticked() const;
    // " AND A.DRRQ00>=? AND A.DRRQ00<=? " with the dates as "YYYYMMDD", the earlier one
    // first; empty when the box is not ticked.
    QString Condition(const QString &prefix) const;
    QVariantList ConditionParams() const;

    QCheckBox *CheckBox;
    QDateEdit *StartDate;
    QDateEdit *EndDate;
};
