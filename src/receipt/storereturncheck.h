#pragma once
// The save check of a return-to-store note against the returning pharmacy's stock.
#include <QList>
#include <QString>
#include <optional>

// One line of a return as the stock check reads it; prices per line unit.
struct ReturnedLine {
    int row = 0;
    QString drug; // YPNM00
    QString name; // YPMC00
    double quantity = 0;
    double factor = 1; // base units per line unit
    QString batch;
    double retail = 0;
    double purchase = 0;
};
struct ReturnShortage {
    int row = 0;
    QString text;
};
// The first line whose drug the pharmacy holds less of than the note returns (every
// line of the drug together); with batchPrices (the pharmacy keeps its own retail
// prices) per batch and price instead. None when the pharmacy holds enough.
std::optional<ReturnShortage> FindReturnShortage(const QList<ReturnedLine> &lines, int pharmacy, bool batchPrices);
