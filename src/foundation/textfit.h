#pragma once
// A text drawn into a box of a printed page: it fits, or shrinks, or shows that it was cut.
#include <QFont>
#include <QString>

class QPaintDevice;

// The least size a printed text shrinks to before it is cut with "…".
inline constexpr double MinimumFittedPoints = 6.0;

struct FittedText {
    QString text;
    QFont font;
};

// The text as it fits a box of the given width on a device: in the font given, or in a
// smaller one down to MinimumFittedPoints, and past that cut with "…" so the cut shows.
FittedText FitTextToWidth(const QString &text, const QFont &font, int width, QPaintDevice *device);
