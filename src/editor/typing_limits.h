#pragma once
// The length limit of the form's boxes while the clerk types.

class QLineEdit;
class QPlainTextEdit;

namespace editor {

// Limits what the clerk types into a one-line box to `maxLength` characters, without cutting a
// longer stored text that is loaded into it (which QLineEdit::setMaxLength would do).
// With `blanksAround`, blanks before and after the text are not counted: a box whose value is taken
// without them (a region code) limits only the value.
void LimitTyping(QLineEdit* box, int maxLength, bool blanksAround = false);
void LimitTyping(QPlainTextEdit* box, int maxLength);

} // namespace editor
