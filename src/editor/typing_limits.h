#pragma once
// The length limit of the form's boxes while the clerk types.

class QLineEdit;
class QPlainTextEdit;

namespace editor {

// Limits what the clerk types into a one-line box to `maxLength` characters, without cutting a
// longer stored text that is loaded into it (which QLineEdit::setMaxLength would do).
void LimitTyping(QLineEdit* box, int maxLength);
void LimitTyping(QPlainTextEdit* box, int maxLength);

} // namespace editor
