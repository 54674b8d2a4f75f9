#pragma once
// The indicators of the prescription review worksheet, from the sums of its lettered
// columns over the prescriptions of the sample: A drug varieties, C prescriptions
// with an antibiotic, E with an injection, G essential drug varieties, I varieties
// written by their generic name, K the amount, O reasonable prescriptions. B, D, F
// and P are shares of the prescriptions, H and J shares of A, L the mean amount.
#include "foundation/money.h"

#include <QList>
#include <QPair>
#include <QString>

struct PrescriptionReviewSums {
    int Prescriptions = 0; // n, the worksheet's rows
    Decimal A, C, E, G, I, K, O;
};

// A field's footer text.
using ReviewFooter = QPair<QString, QString>;

// The worksheet's footers (by field) for a sample of at least one prescription:
// "总 计：", P, B, D, F, H, J and L; empty for an empty sample.
QList<ReviewFooter> WorksheetIndicatorFooters(const PrescriptionReviewSums &sums);
// The antibiotic grid's footers (by field), from the same figures; empty for an empty sample.
QList<ReviewFooter> AntibioticIndicatorFooters(const PrescriptionReviewSums &sums);

// X / n x 100 as the worksheet writes it: one decimal, half away from zero.
QString ReviewPercentText(Decimal part, Decimal whole);
// A sum written plainly: no trailing zeros after the point, no point for a whole number.
QString ReviewPlainNumber(Decimal value);
