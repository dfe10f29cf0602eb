#pragma once
// Showing stored values again in the form's code combos and single-choice check-box groups.
#include <QString>
#include <vector>

class QCheckBox;
class QComboBox;

namespace myvbs {

// Selects the item that shows the stored value; the combo's own selection handling runs.
void SelectComboByCode(QComboBox* combo, const QString& value);
// Ticks the first box whose caption or "tag" property equals the value; its own handling runs.
void TickCheckBoxByCaptionOrTag(const std::vector<QCheckBox*>& boxes, const QString& value);
// True when the main window holds more than two child windows.
bool HasManyMdiChildren();

} // namespace myvbs
