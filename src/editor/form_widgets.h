#pragma once
// Text of the form's boxes, whichever widget shows them (one-line or multi-line).
#include <QString>

class QWidget;

namespace editor {

QString BoxText(const QWidget* box);
void SetBoxText(QWidget* box, const QString& text);

} // namespace editor
