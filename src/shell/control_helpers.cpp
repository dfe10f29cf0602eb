/*
 * Copies item texts, captions and tags of live widgets into plain string lists, lets the matching
 * functions of file_helpers.h pick an index, and applies that index to the widget. An index of -1
 * leaves the combo or boxes as they were.
 */
#include "control_helpers.h"

#include "file_helpers.h"
#include "qt_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QVariant>

namespace myvbs {

void SelectComboByCode(QComboBox* combo, const QString& value)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    const int index = FindComboItemByCode(items, combo->toolTip(), value);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void TickCheckBoxByCaptionOrTag(const std::vector<QCheckBox*>& boxes, const QString& value)
{
    QStringList captions, tags;
    for (const QCheckBox* box : boxes) {
        captions << box->text();
        tags << box->property("tag").toString();
    }
    const int index = FindCheckBoxByCaptionOrTag(captions, tags, value);
    if (index >= 0)
        boxes[static_cast<size_t>(index)]->setCheckState(Qt::Checked);
}

bool HasManyMdiChildren()
{
    const QWidget* main = ui::MainWidget();
    if (!main)
        return false;
    // Hidden subwindows do not count: two visible ones give false, a third gives true.
    int count = 0;
    for (const QMdiSubWindow* w : main->findChildren<QMdiSubWindow*>())
        if (w->isVisible())
            ++count;
    return count > 2;
}

} // namespace myvbs
