#pragma once
// A multi-line box of a fixed height shows whole lines only: the room a line does not fill goes to
// even margins above and below, never to the top half of a line that cannot be read.
class QPlainTextEdit;

namespace ui {

// The box keeps showing whole lines when its size or font changes.
void ShowWholeLines(QPlainTextEdit& box);
// The height of one line of the box's text, in pixels.
int BoxLineHeight(const QPlainTextEdit& box);

} // namespace ui
