// The mouse wheel over the editor: over the page area it scrolls the page shown, over a control of
// a page too, unless that control can scroll itself.
#include "new_tab.h"

#include "twips.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

void NewTab::wheelEvent(QWheelEvent* e)
{
    // A wheel turn that no control under the pointer took: over the page area it scrolls the page,
    // elsewhere it is dropped.
    e->accept();
    wheelAt(e->position(), e->angleDelta());
}

void NewTab::wheelAt(QPointF pos, QPoint angleDelta)
{
    // A sideways turn (tilt wheel, touchpad swipe) is no turn up or down.
    if (angleDelta.y() == 0 || std::abs(angleDelta.x()) > std::abs(angleDelta.y()))
        return;
    if (editor::OverPageArea(pos.x(), pos.y(), pic1_, ui::TwipsPerPixelX(), ui::TwipsPerPixelY()))
        VScroll1->setValue(
            editor::WheelScrollValue(VScroll1->value(), VScroll1->minimum(), VScroll1->maximum(), angleDelta.y()));
}

NewTab::WheelFilter::WheelFilter(NewTab& tab) : QObject(&tab), tab_(tab) {}

bool NewTab::WheelFilter::eventFilter(QObject* watched, QEvent* e) { return tab_.pageWheel(watched, e); }

bool NewTab::pageWheel(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::Wheel)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != Pic1 && !Pic1->isAncestorOf(w)))
        return false;
    // A list or text that can scroll scrolls itself; every other control of a page leaves its value
    // alone and the page scrolls, as over the page itself.
    for (QWidget* p = w; p && p != Pic1; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
            if (area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum())
                return false;
    const auto* we = static_cast<QWheelEvent*>(e);
    wheelAt(w->mapTo(this, we->position()), we->angleDelta());
    return true;
}
