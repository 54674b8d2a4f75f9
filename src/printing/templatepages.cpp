/*
 * Replays stored page items through a QPainter. PaintTemplatePage maps page units onto a target
 * rectangle and draws the items in list order, so later ones cover earlier ones.
 * PrintTemplatePages gives the device the template's paper size and paints one stored page on each
 * device page.
 */
#include "printing/templatepages.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

QStringList TemplatePages::Texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= Count())
        return out;
    for (const PageItem &item : pages.at(page).items) {
        if (item.kind == PageItem::Text)
            out << item.text;
    }
    return out;
}

// A point is 254/72 units, so size 9 gives 31.75, rounded to 32 pixels. The floor of 1 is there
// because Qt takes no pixel size of 0.
QFont PageFont(const TxxFont &font)
{
    QFont f(font.name.isEmpty() ? QStringLiteral("宋体") : font.name);
    // Point size in tenths of a millimetre: a 9-point font prints as 9 points at any zoom.
    f.setPixelSize(std::max(1, qRound(font.size * 254.0 / 72.0)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

QColor DesignerColor(int rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

void PaintTemplatePage(QPainter &painter, const TemplatePages &pages, int page, const QRectF &target)
{
    if (page < 0 || page >= pages.Count() || pages.width <= 0 || pages.height <= 0)
        return;
    painter.save();
    painter.translate(target.topLeft());
    // From here on the painter works in page units: a page 2100 wide on a target 1050 wide is
    // scaled by 0.5, and x = 1000 lands 500 from the left edge.
    painter.scale(target.width() / pages.width, target.height() / pages.height);
    // Set after the scaling, so the clip is in page units too; it cuts off what runs past the
    // paper.
    painter.setClipRect(QRect(0, 0, pages.width, pages.height));
    for (const PageItem &item : pages.pages.at(page).items) {
        switch (item.kind) {
        case PageItem::Line:
            painter.setPen(QPen(item.color, item.penWidth, Qt::SolidLine, Qt::SquareCap));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case PageItem::Fill:
            painter.fillRect(item.rect, item.color);
            break;
        case PageItem::Text:
            painter.setFont(PageFont(item.font));
            painter.setPen(DesignerColor(item.font.color));
            painter.drawText(item.rect, item.flags, item.text);
            break;
        }
    }
    painter.restore();
}

bool PrintTemplatePages(const TemplatePages &pages, QPagedPaintDevice &device, int first, int last,
                        const std::function<bool(int page, int done, int total)> &progress)
{
    first = std::clamp(first, 1, std::max(1, pages.Count()));
    last = std::clamp(last, 1, pages.Count());
    if (pages.Count() == 0 || first > last)
        return true;
    const QPageSize size(QSizeF(pages.width / 10.0, pages.height / 10.0), QPageSize::Millimeter);
    // The layout has to be in place before the painter begins, or the first page would keep the
    // device's old size. It asks for no margins because item positions count from the paper's
    // edge.
    device.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device))
        return true;
    const int total = last - first + 1;
    for (int p = first; p <= last; ++p) {
        // For pages 3 to 5 the first call gets (3, 0, 3): the page about to be drawn, the pages
        // done and the total.
        if (progress && !progress(p, p - first, total)) {
            painter.end();
            return false;
        }
        // begin() has already opened the first page; a newPage there would put a blank sheet in
        // front.
        if (p > first)
            device.newPage();
        const QRect full = painter.viewport();
        PaintTemplatePage(painter, pages, p - 1, QRectF(full));
    }
    painter.end();
    return true;
}
