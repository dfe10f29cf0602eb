#include "whole_items.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QEvent>
#include <QHelpEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>
#include <QHeaderView>
#include <algorithm>

namespace ui {

namespace {
// Indentation of a tree level: room for the expand sign, no more.
constexpr int kTreeIndentation = 12;

bool TextIsCut(const QLineEdit& box)
{
    QStyleOptionFrame opt;
    opt.initFrom(&box);
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &box);
    const QMargins m = box.textMargins();
    // QLineEdit keeps 2 pixels inside its contents on each side.
    return QFontMetrics(box.font()).horizontalAdvance(box.text()) > contents.width() - m.left() - m.right() - 4;
}

// Whether the focus leaves the box for another widget of its window. A message box, a pop-up or
// another program takes the focus only for a while: it comes back to the box, whose cursor must be
// where the clerk left it.
bool LeavesForAnotherWidget(const QLineEdit& box, const QFocusEvent& event)
{
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
        return false;
    const QWidget* next = QApplication::focusWidget();
    return !next || next->window() == box.window();
}

// Puts the box's view back on the first character when the focus leaves it for another widget of
// the window; with `wholeTextTip`,
// shows the whole text as the tooltip while it is wider than the box (the box's own tooltip, its
// column, stays as it is: the form finds its fields by it).
class StartOnLeaving final : public QObject {
public:
    StartOnLeaving(QLineEdit* box, bool wholeTextTip) : QObject(box), wholeTextTip_(wholeTextTip)
    {
        setObjectName(QString::fromLatin1(kName));
        box->installEventFilter(this);
    }
    static constexpr const char* kName = "StartOnLeaving";
    bool wholeTextTip() const { return wholeTextTip_; }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusOut && LeavesForAnotherWidget(*box, static_cast<QFocusEvent&>(*event)))
            box->setCursorPosition(0);
        if (event->type() == QEvent::ToolTip && wholeTextTip_ && TextIsCut(*box)) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), box->text(), box);
            return true;
        }
        return false;
    }

private:
    bool wholeTextTip_;
};

} // namespace

QFont FormListFont() { return QFont(QStringLiteral("宋体"), 9); }

void ShowItemsWhole(QAbstractItemView* view)
{
    view->setFont(FormListFont());
    view->setTextElideMode(Qt::ElideNone);
    if (auto* tree = qobject_cast<QTreeView*>(view))
        tree->setIndentation(kTreeIndentation);
    // A picker's tree as wide as its longest node, scrolled sideways when it is wider than the view.
    if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
}

QString WidestRegistrationNumber()
{
    const QFontMetrics fm(FormListFont());
    QChar widest = u'0';
    for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1))
        if (fm.horizontalAdvance(d) > fm.horizontalAdvance(widest))
            widest = d;
    return QString(13, widest);
}

int WidthToShowWhole(const QAbstractItemView* view, const QString& text, int depth)
{
    const QStyle* style = view->style();
    QStyleOption opt;
    opt.initFrom(view);
    // The item delegate keeps this much room on each side of its text.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, view) + 1;
    int indent = 0;
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        indent = tree->indentation() * (depth + (tree->rootIsDecorated() ? 1 : 0));
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, &opt, view->verticalScrollBar());
    // One pixel more than the text's advance: the delegate rounds the text's width up.
    return 2 * view->frameWidth() + indent + 2 * textMargin + QFontMetrics(view->font()).horizontalAdvance(text) + 1 +
           scrollBar;
}

void WidenToShowWhole(QAbstractItemView* view, const QString& text, int depth)
{
    const int wanted = WidthToShowWhole(view, text, depth);
    if (view->width() < wanted)
        view->resize(wanted, view->height());
}

void ShowFromStart(QLineEdit* box, bool wholeTextTip)
{
    new StartOnLeaving(box, wholeTextTip);
    QObject::connect(box, &QLineEdit::textChanged, box, [box] {
        // A value set from code (which clears the modified flag) is shown from its start; typing keeps
        // its cursor.
        if (!box->isModified() && !box->hasFocus())
            box->setCursorPosition(0);
    });
}

QString ShownToolTip(const QLineEdit& box)
{
    const auto* filter = box.findChild<QObject*>(QString::fromLatin1(StartOnLeaving::kName), Qt::FindDirectChildrenOnly);
    const bool whole = filter && static_cast<const StartOnLeaving*>(filter)->wholeTextTip();
    return whole && TextIsCut(box) ? box.text() : box.toolTip();
}

} // namespace ui
