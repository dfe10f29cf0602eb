#include "coords_services.h"

#include "area_grid.h"
#include "boundary_string.h"
#include "grid_editor.h"
#include "page_services.h"
#include "pages_view.h"
#include "sketch_map_page.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QWidget>

namespace coords {

namespace {

const char* const kGridEditorName = "GridEditor";
const char* const kSketchMapName = "SketchMapPage";

// Both live on the coordinates page, which lives as long as the pages.
QObject& Host(editor::PagesView& pages) { return *pages.page(3); }

template <typename T> T* Find(editor::PagesView& pages, const char* name)
{
    return Host(pages).findChild<T*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
}

bool RowBeingTyped(editor::PagesView& pages)
{
    const GridEditor* editor = Find<GridEditor>(pages, kGridEditorName);
    return editor && editor->RowBeingTyped();
}

bool Degrees(const editor::PagesView& pages, int index)
{
    const QCheckBox* box = pages.degreesBox(index);
    return box && box->isChecked();
}

} // namespace

GridEditor& GridEditorOf(editor::PagesView& pages)
{
    if (auto* editor = Find<GridEditor>(pages, kGridEditorName))
        return *editor;
    auto* editor = new GridEditor(pages, &Host(pages));
    editor->setObjectName(QString::fromUtf8(kGridEditorName));
    editor->Changed = [&pages] { KNPIC_Paint(pages, 3); };
    return *editor;
}

SketchMapPage& SketchMapOf(editor::PagesView& pages)
{
    if (auto* map = Find<SketchMapPage>(pages, kSketchMapName))
        return *map;
    auto* map = new SketchMapPage(pages, &Host(pages));
    map->setObjectName(QString::fromUtf8(kSketchMapName));
    return *map;
}

void KNPIC_Paint(editor::PagesView& pages, int index)
{
    if (index == 3)
        SketchMapOf(pages).Recompute(RowBeingTyped(pages));
}

void RegisterServices()
{
    editor::PageServices& services = editor::Services();
    services.InitAreaGrid = [](editor::PagesView& pages, int index, const QString& ringText) {
        SketchMapOf(pages); // the page's map and the grids' editor are tied in as the page is laid out
        GridEditor& editor = GridEditorOf(pages);
        editor.DiscardEdit(index); // an open edit belongs to the registration that is being replaced
        const GridEditor::Quiet quiet(editor);
        InitAreaGrid(pages, index, ringText);
    };
    services.RunGridEditCommand = [](editor::PagesView& pages, int command) {
        GridEditorOf(pages).RunGridEditCommand(command);
    };
    services.CommitGridEdits = [](editor::PagesView& pages) { GridEditorOf(pages).CommitEdits(); };
    services.PaintSketchMap = [](editor::PagesView& pages, int page) { KNPIC_Paint(pages, page); };
    services.CoordStringToRingText = [](const QString& boundary) { return KCUTIL::CoordStringToRingText(boundary); };
    services.ValidateCoordGrid = [](editor::PagesView& pages, int index, int mode) {
        const KCUTIL::CoordGridCheck check = KCUTIL::ValidateCoordGrid(*pages.coordGrid(index), mode, Degrees(pages, index));
        // A ring end completed by the check (its 性质) is a ring on the map from now on.
        if (check.completed)
            KNPIC_Paint(pages, 3);
        return check.passes;
    };
    services.GridToCoordString = [](editor::PagesView& pages, int index, myvbs::CoordExtent& extent) {
        QString text;
        KCUTIL::GridToCoordString(*pages.coordGrid(index), text, extent);
        return text;
    };
}

} // namespace coords
