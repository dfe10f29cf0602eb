#pragma once
// Window positions and sizes are given in twips (1/1440 inch); widgets take pixels.
class QRect;
class QWidget;

namespace ui {

// Twips per pixel at the screen's logical resolution (15 at 96 dots per inch).
double TwipsPerPixelX();
double TwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

// Places a widget in its parent, all four values in twips.
void SetTwipsGeometry(QWidget* widget, int left, int top, int width, int height);
void SetTwipsGeometry(QWidget* widget, const QRect& twips);
// Fixes a dialog's client area to the form's size in twips, grown where its controls need more: when
// the dialog is shown, every control lies inside with a margin beside and below the furthest one
// (the form's sizes were measured with another frame and font than ours, and the controls win).
void SetFixedTwipsSize(QWidget* window, int width, int height);
// The room kept between the furthest control and the dialog's edge when the controls win.
inline constexpr int kDialogMarginTwips = 120;

} // namespace ui
