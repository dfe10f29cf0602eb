#include "sketch_map_page.h"

#include "area_grid.h"
#include "grid_editor.h"
#include "main_window_port.h"
#include "map_target.h"
#include "new_tab.h"
#include "program_state.h"
#include "twips.h"
#include "ui_service.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>

namespace coords {

namespace {

const char* const kObjectName = "SketchMapPage";

// Planning needs only the screen's twips per pixel.
class ScreenMetrics : public MapTarget {
public:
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
QString GridContent(const NewTab& tab)
{
    QString key;
    for (const QTableWidget* grid : tab.Area_Flex) {
        key += u'\x1e';
        if (grid)
            for (const CoordRow& row : ReadDataRows(*grid))
                for (int c = 1; c < 6; ++c)
                    key += row[static_cast<size_t>(c)] + u'\x1f';
    }
    return key;
}

} // namespace

SketchMapPage::SketchMapPage(NewTab& tab) : QObject(&tab), tab_(tab)
{
    setObjectName(QString::fromUtf8(kObjectName));
    if (QWidget* page = tab.KNPIC[3])
        page->installEventFilter(this);
}

void SketchMapPage::Recompute()
{
    const ScreenMetrics screen;
    plan_ = PlanFormMap(tab_, MapMode::Screen, screen);
    planned_ = true;
    if (QWidget* page = tab_.KNPIC[3])
        page->update();
    // A row half typed reads as what it is not yet (a ring end before its 性质 as a corner): its
    // messages would interrupt the typing and take its keys. They wait until the row is complete.
    if (RowBeingTyped(tab_))
        return;
    const QString content = GridContent(tab_);
    if (reported_ && content == reportedContent_)
        return;
    reported_ = true;
    reportedContent_ = content;
    for (const QString& message : plan_.messages)
        ui::MsgBox(message, ui::vbOKOnly);
    if (plan_.zeroExtent)
        ShowZeroExtentError();
}

void SketchMapPage::Paint(QPainter& painter)
{
    if (!planned_) {
        // A paint before the first load: the map of the grids as they stand, with no message.
        const ScreenMetrics screen;
        plan_ = PlanFormMap(tab_, MapMode::Screen, screen);
        planned_ = true;
    }
    PainterMapTarget target(painter, ui::TwipsPerPixelX(), ui::TwipsPerPixelY());
    target.Clear();
    if (!plan_.zeroExtent)
        DrawMapPlan(target, plan_, myvbs::vars.MapOptions);
}

bool SketchMapPage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != tab_.KNPIC[3])
        return false;
    if (e->type() == QEvent::Paint) {
        QPainter painter(tab_.KNPIC[3]);
        ui::Guarded([&] { Paint(painter); });
    } else if (e->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton)
            KNPIC_MouseUp(tab_, 3, 2, static_cast<int>(me->modifiers()), me->globalPosition().toPoint());
    }
    return false;
}

SketchMapPage& SketchMapOf(NewTab& tab)
{
    if (auto* page = tab.findChild<SketchMapPage*>(QString::fromUtf8(kObjectName), Qt::FindDirectChildrenOnly))
        return *page;
    return *new SketchMapPage(tab);
}

void KNPIC_Paint(NewTab& tab, int index)
{
    if (index == 3)
        SketchMapOf(tab).Recompute();
}

void KNPIC_MouseUp(NewTab&, int index, int button, int, const QPoint& globalPos)
{
    shell::MainWindowPort* main = shell::MainWindow();
    if (index != 3 || button != 2 || !main)
        return;
    const myvbs::MapOptionsT& o = myvbs::vars.MapOptions;
    const std::pair<int, bool> marks[] = {{0, o.Fill},    {1, o.ShowCorners},      {2, o.ShowLabels},
                                          {4, o.ShowAll}, {5, o.OnlyMineralRight}, {6, o.OnlyReserves}};
    for (const auto& [item, on] : marks)
        main->setMenuChecked(QString::fromUtf8(shell::kMapOptionsMenu), item, on);
    main->showPopupMenu(QString::fromUtf8(shell::kMapOptionsMenu), globalPos);
}

MapPlan PlanFormMap(const NewTab& form, MapMode mode, const MapTarget& target)
{
    const CoordRows none;
    const CoordRows rights = form.Area_Flex[0] ? ReadDataRows(*form.Area_Flex[0]) : none;
    const CoordRows reserves = form.Area_Flex[1] ? ReadDataRows(*form.Area_Flex[1]) : none;
    return PlanAreaMap(rights, reserves, form.property("tag").toString(), mode, target);
}

} // namespace coords

namespace myvbs {

void DrawAreaMap(coords::MapTarget& target, const NewTab& form, int mode)
{
    const coords::CoordRows none;
    DrawAreaMap(target, form.Area_Flex[0] ? coords::ReadDataRows(*form.Area_Flex[0]) : none,
                form.Area_Flex[1] ? coords::ReadDataRows(*form.Area_Flex[1]) : none, form.property("tag").toString(), mode);
}

} // namespace myvbs
