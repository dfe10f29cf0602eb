#include "page_controls.h"

#include "form_table.h"
#include "twips.h"
#include "typing_limits.h"
#include "whole_items.h"
#include "whole_lines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace editor {

namespace {

// A grid of the pages. QTableView tells a screen reader that its current cell has the focus whenever
// the cell changes, also while the grid does not have it: each registration loaded into the grids
// from the navigation list would send a reader to a cell ("1") while the keyboard stays in the list.
class PageGrid final : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        if (hasFocus())
            QTableWidget::currentChanged(current, previous);
        else
            QAbstractItemView::currentChanged(current, previous); // all but the telling
    }
};

// The widget of a control of the form's table, by its kind, inside `parent`.
QWidget* NewControl(const ControlEntry& s, QWidget* parent)
{
    QWidget* w = nullptr;
    switch (s.kind) {
    case ControlKind::Frame: {
        auto* g = new QGroupBox(s.caption, parent);
        w = g;
        break;
    }
    case ControlKind::Label: {
        auto* l = new QLabel(s.caption, parent);
        l->setWordWrap(s.place.height() > 300);
        // A caption written downwards, one character a line: the line-break rules would keep
        // "︵层︶" on one line, wider than the column.
        if (l->wordWrap() && s.place.width() < 2 * s.fontSize * 20) {
            QStringList down;
            for (const QChar c : s.caption)
                if (!c.isSpace())
                    down << QString(c);
            l->setText(down.join(u'\n'));
        }
        if (s.center)
            l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        else if (s.right)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w = l;
        break;
    }
    case ControlKind::Button:
        w = new QPushButton(s.caption, parent);
        break;
    case ControlKind::List:
        w = new QListWidget(parent);
        break;
    case ControlKind::Grid:
        w = new PageGrid(parent);
        break;
    case ControlKind::CheckBox:
    case ControlKind::GroupMember:
        w = new QCheckBox(s.caption, parent);
        break;
    case ControlKind::CodeCombo: {
        auto* c = new QComboBox(parent);
        c->setEditable(false);
        w = c;
        break;
    }
    case ControlKind::Shape:
    case ControlKind::Line: {
        auto* f = new QFrame(parent);
        // A line is a frame one pixel thick along its run.
        f->setFrameShape(s.kind == ControlKind::Shape ? QFrame::Box
                         : s.place.width() == 0              ? QFrame::VLine
                         : s.place.height() == 0             ? QFrame::HLine
                                                             : QFrame::Box);
        // Ruled frames lie under the controls and never take their clicks.
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = f;
        break;
    }
    default:
        if (s.multiline) {
            auto* m = new ui::WholeLinesEdit(parent);
            m->setTabChangesFocus(true);
            LimitTyping(m, s.maxLength);
            w = m;
        } else {
            auto* e = new QLineEdit(parent);
            // 1 pixel inside the box, as in the grids' cells, instead of the box's own 2: a
            // month "12" fills the 225-twip month boxes.
            e->setTextMargins(-1, 0, -1, 0);
            LimitTyping(e, s.maxLength);
            if (s.right)
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A value too long for its box shows whole in the tooltip.
            ui::ShowFromStart(e, true);
            w = e;
        }
        break;
    }
    return w;
}

// What every control takes from its line of the table: name, print tag, column as tooltip, place in
// twips, font, and whether it is shown, enabled and behind the others.
void DressControl(QWidget* w, const ControlEntry& s)
{
    w->setObjectName(s.objectName());
    w->setProperty("tag", s.tag);
    if (!s.column.isEmpty())
        w->setToolTip(s.column);
    else if (!s.tooltip.isEmpty())
        w->setToolTip(s.tooltip);
    if (s.kind == ControlKind::Line)
        ui::SetTwipsGeometry(w, s.place.adjusted(0, 0, s.place.width() == 0 ? 15 : 0,
                                                 s.place.height() == 0 ? 15 : 0));
    else
        ui::SetTwipsGeometry(w, s.place);
    // Every control carries its font itself: under the page's style sheet the page's font
    // does not reach its children.
    QFont f(s.fontName);
    f.setPointSizeF(s.fontSize);
    f.setBold(s.fontBold);
    w->setFont(f);
    if (s.hidden || s.kind == ControlKind::List)
        w->hide();
    if (s.disabled)
        w->setEnabled(false);
    if (s.kind == ControlKind::Shape || s.kind == ControlKind::Line)
        w->lower();
}

} // namespace

QWidget* NewPageControl(const ControlEntry& entry, QWidget* parent)
{
    QWidget* w = NewControl(entry, parent);
    DressControl(w, entry);
    return w;
}

} // namespace editor
