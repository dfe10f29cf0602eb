#pragma once
// Lists and trees whose items a clerk must read whole (registration numbers, "名称(代码)" of regions):
// drawn in the form's face at the form's size, never shortened with "…", with a small indentation,
// and wide enough that the vertical scroll bar never covers the end of an item.
#include <QString>

class QAbstractItemView;
class QFont;
class QLineEdit;
class QWidget;

namespace ui {

// The face and size of the form's lists: 宋体 9 pt.
QFont FormListFont();

// The form's face, no elision, and for a tree a small indentation.
void ShowItemsWhole(QAbstractItemView* view);

// The widest registration number: thirteen of the face's widest digit.
QString WidestRegistrationNumber();

// The outer width (pixels) the view needs to show `text` whole at tree depth `depth` (0 for a list
// or a top-level node) beside its vertical scroll bar, without scrolling sideways.
int WidthToShowWhole(const QAbstractItemView* view, const QString& text, int depth = 0);

// Widens the view, keeping its left edge, to show `text` whole at `depth`; never narrows it.
void WidenToShowWhole(QAbstractItemView* view, const QString& text, int depth = 0);

// A one-line box that shows its value from the first character whenever the value is set from code
// (a load) and when the focus leaves it for another widget of the window, instead of its end; a
// message box or pop-up that takes the focus for a while leaves the cursor where it was. With `wholeTextTip`, a text wider than
// the box shows whole as the tooltip; the box's own tooltip (toolTip()) stays as it is.
void ShowFromStart(QLineEdit* box, bool wholeTextTip = false);
// The tooltip the box shows now: its whole text where ShowFromStart lets it and the text is cut.
QString ShownToolTip(const QLineEdit& box);

} // namespace ui
