#pragma once
// Text of the form's boxes, whichever widget shows them (one-line or multi-line).
#include <QString>

class QWidget;

namespace editor {

QString BoxText(const QWidget* box);
void SetBoxText(QWidget* box, const QString& text);
// The property a multi-line box carries while SetBoxText sets its text.
inline constexpr const char* kSettingText = "settingText";

} // namespace editor
