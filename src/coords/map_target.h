#pragma once
// What the sketch map needs of the surface it draws on: the page picture on screen, the printer on
// paper, a recorder in tests. Text positions are in twips of the surface; polygon points are device
// pixels (twips divided by the surface's twips per pixel), as the map computes them.
#include <QColor>
#include <QPolygon>
#include <QString>

class QPainter;

namespace coords {

enum class MapBrush { Solid, FDiagonal, BDiagonal }; // fdiagonal falls from upper left, bdiagonal rises

class MapTarget {
public:
    virtual ~MapTarget() = default;
    // Removes every earlier drawing and text (screen only).
    virtual void Clear() = 0;
    // Fills the polygon by the alternate (odd-even) rule; nothing is outlined.
    virtual void FillPolygon(const QPolygon& devicePoints, MapBrush brush, const QColor& color) = 0;
    // Solid line 1 device pixel wide through the points in order.
    virtual void Polyline(const QPolygon& devicePoints, const QColor& color) = 0;
    virtual double FontSize() const = 0; // points
    virtual void SetFontSize(double points) = 0;
    virtual bool Italic() const = 0;
    virtual void SetItalic(bool on) = 0;
    virtual QColor TextColor() const = 0;
    virtual void SetTextColor(const QColor& color) = 0;
    // Text with its top left corner at the position, in the current font and text colour.
    virtual void PrintText(double xTwips, double yTwips, const QString& text) = 0;
    // Width of the text in the current font, in twips.
    virtual double TextWidth(const QString& text) const = 0;
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;
    // Printer mode only: a position of the form (twips) on the printed page (twips). By default the
    // start-up print scales: 1.2 x + 800 and 1.5 y + 1200, a half to the even neighbour; a printer
    // target may answer with the page mapping of its own printing code.
    virtual int PageX(int formX) const;
    virtual int PageY(int formY) const;
};

// Draws with a QPainter: a widget, an image, or a printer or PDF file. Coordinates of the painter
// are device pixels; fonts take their size in points on the painter's device.
class PainterMapTarget : public MapTarget {
public:
    // clearColor: what Clear paints over the painter's whole window (invalid: Clear paints nothing,
    // for a widget whose background is already filled before its paint event).
    PainterMapTarget(QPainter& painter, double twipsPerPixelX, double twipsPerPixelY, QColor clearColor = QColor());

    void Clear() override;
    void FillPolygon(const QPolygon& devicePoints, MapBrush brush, const QColor& color) override;
    void Polyline(const QPolygon& devicePoints, const QColor& color) override;
    double FontSize() const override;
    void SetFontSize(double points) override;
    bool Italic() const override;
    void SetItalic(bool on) override;
    QColor TextColor() const override { return textColor_; }
    void SetTextColor(const QColor& color) override { textColor_ = color; }
    void PrintText(double xTwips, double yTwips, const QString& text) override;
    double TextWidth(const QString& text) const override;
    double TwipsPerPixelX() const override { return tppX_; }
    double TwipsPerPixelY() const override { return tppY_; }

private:
    QPainter& painter_;
    double tppX_;
    double tppY_;
    QColor clearColor_;
    QColor textColor_{Qt::black};
};

} // namespace coords
