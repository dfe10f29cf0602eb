#pragma once
// The sketch map on the editor's coordinates page KNPIC(3): the map is computed when the page
// service asks (after a load, an emptying, an edit or a change of a display switch) and every paint
// of the page replays the last computed map. The right button on the page opens the display switches.
#include "sketch_map.h"

#include <QObject>
#include <QPoint>

class NewTab;
class QPainter;

namespace coords {

class SketchMapPage : public QObject {
public:
    explicit SketchMapPage(NewTab& tab);

    // Reads the grids again and schedules a repaint. Conversion messages and the error box of a
    // map whose points are all the same place are shown once for each content of the grids.
    void Recompute();
    // Replays the last map (the page's background is already painted).
    void Paint(QPainter& painter);
    const MapPlan& plan() const { return plan_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    NewTab& tab_;
    MapPlan plan_;
    bool planned_ = false;
    QString reportedContent_; // grid content whose messages were last shown
    bool reported_ = false;
};

// The plan of the editor's grids and tag.
MapPlan PlanFormMap(const NewTab& form, MapMode mode, const MapTarget& target);

// The page's map, made and tied to KNPIC(3) at the first call.
SketchMapPage& SketchMapOf(NewTab& tab);

// Page services: index 3 recomputes the map and repaints; other pages have no map.
void KNPIC_Paint(NewTab& tab, int index);
// Right button (2) released on the coordinates page: the marks of the menu "draw" from MapOptions,
// then the menu at the mouse.
void KNPIC_MouseUp(NewTab& tab, int index, int button, int shift, const QPoint& globalPos);

} // namespace coords

namespace myvbs {

// Draws the editor's sketch map onto the target: mode 1 the page picture (cleared first), mode 2 the
// printed coordinates page (not cleared, frame through the target's PageX/PageY). Conversion
// messages and the error box of a map whose points are all the same are shown on every call; the
// page picture itself goes through coords::SketchMapOf(form), which shows them once per content.
void DrawAreaMap(coords::MapTarget& target, const NewTab& form, int mode);

} // namespace myvbs
