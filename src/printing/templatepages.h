#pragma once
// The pages of a drawn template, kept as lists of what was drawn (texts, lines,
// fills) in tenths of a millimetre, so that the same pages show on the screen at
// any zoom, print on any printer and can be read back by tests.
#include "printing/printtemplate.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QVector>
#include <functional>

class QPainter;
class QPagedPaintDevice;

struct PageItem {
    enum Kind { Line, Text, Fill };
    Kind kind = Text;
    QRect rect; // a line runs from the top left to the bottom right corner
    QString text;
    TxxFont font;
    int flags = 0; // Qt alignment and text flags
    QColor color = Qt::black;
    int penWidth = 1;
};

struct TemplatePage {
    QVector<PageItem> items;
};

struct TemplatePages {
    int width = 2100; // tenths of a millimetre
    int height = 2970;
    int orientation = 0;
    QVector<TemplatePage> pages;
    int Count() const { return static_cast<int>(pages.size()); }
    // Every text of a page in drawing order (tests and the find of the preview).
    QStringList Texts(int page) const;
};

// A font of the designer at its physical size in tenths of a millimetre.
QFont PageFont(const TxxFont &font);
// A designer colour (red in the low byte) as a colour.
QColor DesignerColor(int rgb);

// Draws one page scaled into the target rectangle of the painter's device.
void PaintTemplatePage(QPainter &painter, const TemplatePages &pages, int page, const QRectF &target);

// Prints pages first..last (1-based, both clamped to the existing pages; nothing when
// first > last after clamping) on the device, one device page each. cancelled is asked
// before each page; returns false when it cancelled.
bool PrintTemplatePages(const TemplatePages &pages, QPagedPaintDevice &device, int first, int last,
                        const std::function<bool(int page, int done, int total)> &progress = {});
