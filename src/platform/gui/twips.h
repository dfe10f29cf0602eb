#pragma once
// Window positions and sizes are given in twips (1/1440 inch); widgets take pixels.

namespace ui {

// Twips per pixel at the screen's logical resolution (15 at 96 dots per inch).
double TwipsPerPixelX();
double TwipsPerPixelY();
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

} // namespace ui
