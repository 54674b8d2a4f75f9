/*
 * Shrinks a text until it fits its box, and cuts it only when the least size is still too wide.
 * The first try scales the point size by room over need: 9 pt, 120 needed and 100 free start at
 * 7.5, and quarter-point steps follow because widths do not scale exactly.
 */
#include "foundation/textfit.h"

#include <QFontMetricsF>
#include <algorithm>
#include <tuple>
#include <utility>

FittedText FitTextToWidth(const QString &text, const QFont &font, int width, QPaintDevice *device)
{
    FittedText fitted{text, font};
    if (text.isEmpty() || width <= 0)
        return fitted;
    // A gap of half a blank stays free, so the next cell's text never runs on from this one.
    auto room = [&](const QFont &f) {
        const QFontMetricsF m(f, device);
        return std::pair<qreal, qreal>(m.horizontalAdvance(fitted.text),
                                       width - m.horizontalAdvance(QLatin1Char(' ')) / 2);
    };
    auto [used, free] = room(font);
    if (used <= free)
        return fitted;
    // A font sized in pixels reports -1 points, so 9 stands in as the start.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    qreal size = qMax(MinimumFittedPoints, points * free / used);
    for (;; size -= 0.25) {
        fitted.font.setPointSizeF(qMax(MinimumFittedPoints, size));
        std::tie(used, free) = room(fitted.font);
        if (used <= free || size <= MinimumFittedPoints)
            break;
    }
    if (used > free)
        fitted.text = QFontMetricsF(fitted.font, device).elidedText(text, Qt::ElideRight, qMax<qreal>(free, 0));
    return fitted;
}
