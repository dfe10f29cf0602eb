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
    // A position of the form (twips) on the target's page (twips), read in printer mode only: a
    // printer target answers with the printing's page mapping, a screen target with the position itself.
    virtual int PageX(int formX) const = 0;
    virtual int PageY(int formY) const = 0;
};

// Draws with a QPainter: a widget or an image showing the form's page. Coordinates of the painter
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
    int PageX(int formX) const override { return formX; }
    int PageY(int formY) const override { return formY; }

private:
    QPainter& painter_;
    double tppX_;
    double tppY_;
    QColor clearColor_;
    QColor textColor_{Qt::black};
};

} // namespace coords
