#pragma once
// The sketch map on the editor's coordinates page KNPIC(3): the map is computed when the page
// service asks (after a load, an emptying, an edit or a change of a display switch) and every paint
// of the page replays the last computed map. The right button on the page opens the display switches.
#include "sketch_map.h"

#include <QObject>
#include <QPoint>

class QPainter;
class QWidget;

namespace editor {
class PagesView;
} // namespace editor

namespace coords {

class SketchMapPage : public QObject {
public:
    // The map of `pages`, drawn on its page 3 and living as long as `parent`.
    SketchMapPage(editor::PagesView& pages, QObject* parent);

    // Reads the grids again and schedules a repaint. Conversion messages and the error box of a
    // map whose points are all the same place are shown once for each content of the grids, and
    // not while `rowBeingTyped` (a row half typed reads as what it is not yet).
    void Recompute(bool rowBeingTyped);
    // Replays the last map (the page's background is already painted).
    void Paint(QPainter& painter);
    const MapPlan& plan() const { return plan_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    editor::PagesView& pages_;
    QWidget* page_ = nullptr; // kept: events may come while the pages are being destroyed
    MapPlan plan_;
    bool planned_ = false;
    QString reportedContent_; // grid content whose messages were last shown
    bool reported_ = false;
};

// The plan of the editor's grids and tag.
MapPlan PlanFormMap(const editor::PagesView& form, MapMode mode, const MapTarget& target);

// Right button (2) released on the coordinates page: the marks of the menu "draw" from MapOptions,
// then the menu at the mouse.
void KNPIC_MouseUp(int index, int button, int shift, const QPoint& globalPos);

} // namespace coords

namespace myvbs {

// Draws the editor's sketch map onto the target: mode 1 the page picture (cleared first), mode 2 the
// printed coordinates page (not cleared, frame through the target's PageX/PageY). Conversion
// messages and the error box of a map whose points are all the same are shown on every call; the
// page picture itself goes through coords::SketchMapOf(form), which shows them once per content.
// A pair of the tag that does not parse keeps the edges of `lastFrame`; answers the frame the tag gave.
coords::MapFrame DrawAreaMap(coords::MapTarget& target, const editor::PagesView& form, int mode,
                             const coords::MapFrame& lastFrame = {});

} // namespace myvbs
