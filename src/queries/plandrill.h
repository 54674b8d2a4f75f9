#pragma once
// Opening the plan lines of one drug from another screen (the purchase-plan query's
// double click), without that screen knowing the window's class.
#include "queries/planquery.h"

#include <QDate>
#include <QString>
#include <QVariant>

class QWidget;

struct PlanDrillDown {
    QString name;  // the drug's name as the line shows it
    QVariant drug; // its number; null when no drug has that name
    QDate start;
    QDate end;
    PlanDateBasis basis = PlanDateBasis::Entered;
    bool master = false;
};

// A new window with the drug's plan lines of the period, shown.
QWidget *OpenDrugPlanLines(const PlanDrillDown &drill);
