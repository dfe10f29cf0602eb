/*
 * Keeps the sketch map of the coordinates page in step with the two coordinate grids. PlanFormMap
 * turns the rows of both grids and the map tag into a MapPlan; Recompute stores that plan and asks
 * for a repaint, and Paint, reached through the event filter on the page, replays the stored plan.
 * Paint reads the grids itself only when it runs before the first Recompute. Of these two, only
 * Recompute shows messages. DrawAreaMap serves callers that bring their own target and keeps no
 * plan.
 */
#include "sketch_map_page.h"

#include "area_grid.h"
#include "main_window_port.h"
#include "map_target.h"
#include "pages_view.h"
#include "program_state.h"
#include "twips.h"
#include "ui_service.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>

namespace coords {

namespace {

// Planning needs only the screen's twips per pixel.
class ScreenMetrics : public MapTarget {
public:
    // PlanFormMap takes its target as const, so the non-const drawing methods cannot be called
    // through it and can stay empty.
    void Clear() override {}
    void FillPolygon(const QPolygon&, MapBrush, const QColor&) override {}
    void Polyline(const QPolygon&, const QColor&) override {}
    double FontSize() const override { return 0; }
    void SetFontSize(double) override {}
    bool Italic() const override { return false; }
    void SetItalic(bool) override {}
    QColor TextColor() const override { return {}; }
    void SetTextColor(const QColor&) override {}
    void PrintText(double, double, const QString&) override {}
    double TextWidth(const QString&) const override { return 0; }
    double TwipsPerPixelX() const override { return ui::TwipsPerPixelX(); }
    double TwipsPerPixelY() const override { return ui::TwipsPerPixelY(); }
    int PageX(int formX) const override { return formX; }
    int PageY(int formY) const override { return formY; }
};

// Everything of both grids the map reads, to tell one content from another.
QString GridContent(const editor::PagesView& pages)
{
    // Each grid opens with U+001E and each cell ends with U+001F, so a row moved from one grid to
    // the other, or text moved between neighbouring cells, gives a different key. A missing grid
    // reads like an empty one, and column 0 is left out.
    QString key;
    for (int i = 0; i < 2; ++i) {
        const QTableWidget* grid = pages.coordGrid(i);
        key += u'\x1e';
        if (grid)
            for (const CoordRow& row : ReadDataRows(*grid))
                for (int c = 1; c < 6; ++c)
                    key += row[static_cast<size_t>(c)] + u'\x1f';
    }
    return key;
}

} // namespace

SketchMapPage::SketchMapPage(editor::PagesView& pages, QObject* parent)
    : QObject(parent), pages_(pages), page_(pages.page(3))
{
    if (page_)
        page_->installEventFilter(this);
}

void SketchMapPage::Recompute(bool rowBeingTyped)
{
    const ScreenMetrics screen;
    plan_ = PlanFormMap(pages_, MapMode::Screen, screen);
    planned_ = true;
    // update() only schedules the paint, which then finds the new plan already in place.
    if (page_)
        page_->update();
    // A row half typed reads as what it is not yet (a ring end before its 性质 as a corner): its
    // messages would interrupt the typing and take its keys. They wait until the row is complete.
    if (rowBeingTyped)
        return;
    // Only the last reported content is remembered: going from content A to B and back to A shows
    // the messages of A again. The early return above records nothing, so the completed row is
    // still reported.
    const QString content = GridContent(pages_);
    if (reported_ && content == reportedContent_)
        return;
    reported_ = true;
    reportedContent_ = content;
    for (const QString& message : plan_.messages)
        ui::MsgBox(message, ui::vbOKOnly);
    if (plan_.zeroExtent)
        ui::ShowError(ZeroExtentError());
}

void SketchMapPage::Paint(QPainter& painter)
{
    if (!planned_) {
        // A paint before the first load: the map of the grids as they stand, with no message.
        const ScreenMetrics screen;
        // reported_ stays untouched here, so the next Recompute with a complete row still shows
        // the messages of this content.
        plan_ = PlanFormMap(pages_, MapMode::Screen, screen);
        planned_ = true;
    }
    PainterMapTarget target(painter, ui::TwipsPerPixelX(), ui::TwipsPerPixelY());
    target.Clear();
    // Without an extent there is no scale to draw with, so the page picture stays cleared.
    if (!plan_.zeroExtent)
        DrawMapPlan(target, plan_, myvbs::vars.MapOptions);
}

bool SketchMapPage::eventFilter(QObject* watched, QEvent* e)
{
    if (!page_ || watched != page_)
        return false;
    if (e->type() == QEvent::Paint) {
        QPainter painter(page_);
        ui::Guarded([&] { Paint(painter); });
    } else if (e->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton)
            KNPIC_MouseUp(3, 2, static_cast<int>(me->modifiers()), me->globalPosition().toPoint());
    }
    // False lets the page go on to handle the event itself, after the map has been drawn or the
    // menu shown.
    return false;
}

void KNPIC_MouseUp(int index, int button, int, const QPoint& globalPos)
{
    shell::MainWindowPort* main = shell::MainWindow();
    if (index != 3 || button != 2 || !main)
        return;
    const myvbs::MapOptionsT& o = myvbs::vars.MapOptions;
    // Pairs of menu item position and switch; position 3 is passed over and gets no mark. The
    // marks are set before the popup, so the menu opens showing the current switches.
    const std::pair<int, bool> marks[] = {{0, o.Fill},    {1, o.ShowCorners},      {2, o.ShowLabels},
                                          {4, o.ShowAll}, {5, o.OnlyMineralRight}, {6, o.OnlyReserves}};
    for (const auto& [item, on] : marks)
        main->setMenuChecked(QString::fromUtf8(shell::kMapOptionsMenu), item, on);
    main->showPopupMenu(QString::fromUtf8(shell::kMapOptionsMenu), globalPos);
}

namespace {

CoordRows RowsOf(const editor::PagesView& form, int grid)
{
    const QTableWidget* g = form.coordGrid(grid);
    return g ? ReadDataRows(*g) : CoordRows{};
}

} // namespace

MapPlan PlanFormMap(const editor::PagesView& form, MapMode mode, const MapTarget& target)
{
    // Grid 0 supplies the mining-right boundary and grid 1 the reserve range. No last frame is
    // passed, so a tag pair that does not parse leaves its edges at 0.
    return PlanAreaMap(RowsOf(form, 0), RowsOf(form, 1), form.mapTag(), mode, target);
}

} // namespace coords

namespace myvbs {

coords::MapFrame DrawAreaMap(coords::MapTarget& target, const editor::PagesView& form, int mode,
                             const coords::MapFrame& lastFrame)
{
    return DrawAreaMap(target, coords::RowsOf(form, 0), coords::RowsOf(form, 1), form.mapTag(), mode, ui::MsgBox,
                       lastFrame);
}

} // namespace myvbs
