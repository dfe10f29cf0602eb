/*
 * Draws the sketch map with a borrowed QPainter. Two units meet here: polygon and line points
 * arrive as device pixels and go to the painter unchanged, while text positions and widths are
 * twips, converted with the factors given at construction. Font changes stay in the painter's own
 * font until set again, whereas pen and background mode are put back after each drawing call.
 */
#include "map_target.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace coords {

PainterMapTarget::PainterMapTarget(QPainter& painter, double twipsPerPixelX, double twipsPerPixelY, QColor clearColor)
    : painter_(painter), tppX_(twipsPerPixelX), tppY_(twipsPerPixelY), clearColor_(std::move(clearColor))
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

void PainterMapTarget::Clear()
{
    if (clearColor_.isValid())
        painter_.fillRect(painter_.window(), clearColor_);
}

void PainterMapTarget::FillPolygon(const QPolygon& devicePoints, MapBrush brush, const QColor& color)
{
    // Indexed by the value of MapBrush, so the two must keep the same order.
    static constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::FDiagPattern, Qt::BDiagPattern};
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(QPolygonF(devicePoints));
    path.closeSubpath();
    painter_.save();
    // Leaves the gaps between hatch lines unpainted, so drawings underneath stay visible.
    painter_.setBackgroundMode(Qt::TransparentMode);
    painter_.fillPath(path, QBrush(color, kStyles[static_cast<int>(brush)]));
    painter_.restore();
}

void PainterMapTarget::Polyline(const QPolygon& devicePoints, const QColor& color)
{
    painter_.save();
    QPen pen(color, 0, Qt::SolidLine); // width 0: one device pixel, whatever the device
    pen.setCosmetic(true);
    painter_.setPen(pen);
    painter_.drawPolyline(devicePoints);
    painter_.restore();
}

double PainterMapTarget::FontSize() const { return painter_.font().pointSizeF(); }

void PainterMapTarget::SetFontSize(double points)
{
    QFont f = painter_.font();
    f.setPointSizeF(points);
    painter_.setFont(f);
}

bool PainterMapTarget::Italic() const { return painter_.font().italic(); }

void PainterMapTarget::SetItalic(bool on)
{
    QFont f = painter_.font();
    f.setItalic(on);
    painter_.setFont(f);
}

void PainterMapTarget::PrintText(double xTwips, double yTwips, const QString& text)
{
    // drawText places the baseline, so the ascent is added to make the given position the top left
    // corner. At 15 twips per pixel, 300 twips down puts the top at pixel 20.
    const QFontMetricsF metrics(painter_.font(), painter_.device());
    painter_.save();
    painter_.setPen(textColor_);
    painter_.drawText(QPointF(xTwips / tppX_, yTwips / tppY_ + metrics.ascent()), text);
    painter_.restore();
}

double PainterMapTarget::TextWidth(const QString& text) const
{
    return QFontMetricsF(painter_.font(), painter_.device()).horizontalAdvance(text) * tppX_;
}

} // namespace coords
