#pragma once
// Room for a label's whole ink. The Ming face the form is drawn in inks its underscore, and the feet
// of some of its Chinese characters, one pixel below the line height it declares (and bold strokes
// one above it); a label exactly one line high cut them off, so a file name's "_" read as a blank.
#include <QMargins>

class QFont;
class QLabel;

namespace ui {

// How far the ink of a line of text in this font reaches above its ascent and below its descent, in
// pixels (zero where the declared line holds it), as top and bottom margins.
QMargins InkOverhang(const QFont& font);

// Widens the label's top and bottom contents margins to its font's overhang.
void MakeInkRoom(QLabel* label);

// From now on every label a layout sizes (message boxes, the status bar) makes room for its ink when
// it is polished and when its font changes. Installed once, however often called.
void KeepLabelInkWhole();

} // namespace ui
