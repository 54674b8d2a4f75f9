#include "receipt/storereturncheck.h"

#include "foundation/money.h"
#include "foundation/stockchecks.h"

#include <QMap>
#include <stdexcept>

namespace {

// A price per base unit to the cent; a value that is no price keys as empty.
QString baseUnitPrice(double price, double factor)
{
    try {
        return MoneyText(DoubleOf(DecimalOf(price) / DecimalOf(factor)));
    } catch (const std::domain_error &) {
        return QString();
    }
}

} // namespace

std::optional<ReturnShortage> FindReturnShortage(const QList<ReturnedLine> &lines, int pharmacy, bool batchPrices)
{
    // Lines of one drug (or one batch at one price) are checked with their sum, against
    // the line that comes first; prices per base unit to the cent, as the stock rows keep them.
    struct Group {
        int first = 0;
        ReturnedLine line;
        double base = 0;
    };
    QList<Group> groups;
    QMap<QString, int> index;
    for (const ReturnedLine &l : lines) {
        const double factor = l.factor > 0 ? l.factor : 1;
        QString key = l.drug.trimmed();
        if (batchPrices)
            key += QLatin1Char('|') + l.batch.trimmed() + QLatin1Char('|') + baseUnitPrice(l.retail, factor) +
                   QLatin1Char('|') + baseUnitPrice(l.purchase, factor);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, int(groups.size()));
            groups.append({l.row, l, 0});
        }
        groups[*it].base += l.quantity * factor;
    }
    const QString dept = QString::number(pharmacy);
    for (const Group &g : groups) {
        const double factor = g.line.factor > 0 ? g.line.factor : 1;
        const QString total = FloatText(g.base);
        if (!batchPrices) {
            if (!IsPharmacyStockEnough(g.line.drug, total, QStringLiteral("1"), dept))
                return ReturnShortage{g.first, g.line.name + QStringLiteral("库存不足无法出库")};
        } else if (!IsPharmacyBatchStockEnough(g.line.drug, total, QStringLiteral("1"), g.line.batch.trimmed(),
                                               FloatText(g.line.retail / factor), FloatText(g.line.purchase / factor),
                                               dept)) {
            return ReturnShortage{g.first, g.line.name + QStringLiteral(" [") + g.line.batch.trimmed() +
                                               QStringLiteral("] 批次库存不足无法出库")};
        }
    }
    return std::nullopt;
}
