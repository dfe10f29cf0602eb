#include "twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ui {

namespace {
double dpi(bool x)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return 96.0;
    const double d = x ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    return d > 0 ? d : 96.0;
}
} // namespace

double TwipsPerPixelX() { return 1440.0 / dpi(true); }
double TwipsPerPixelY() { return 1440.0 / dpi(false); }
int TwipsToPixelsX(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int TwipsToPixelsY(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }
int PixelsToTwipsX(int pixels) { return static_cast<int>(std::lround(pixels * TwipsPerPixelX())); }
int PixelsToTwipsY(int pixels) { return static_cast<int>(std::lround(pixels * TwipsPerPixelY())); }

void SetTwipsGeometry(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

void SetTwipsGeometry(QWidget* widget, const QRect& twips)
{
    SetTwipsGeometry(widget, twips.left(), twips.top(), twips.width(), twips.height());
}

void SetFixedTwipsSize(QWidget* window, int width, int height)
{
    window->setFixedSize(TwipsToPixelsX(width), TwipsToPixelsY(height));
}

} // namespace ui
