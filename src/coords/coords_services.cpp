#include "coords_services.h"

#include "grid_editor.h"

#include "area_grid.h"
#include "boundary_string.h"
#include "new_tab.h"
#include "page_services.h"
#include "sketch_map_page.h"

#include <QTableWidget>

namespace coords {

namespace {

QTableWidget& GridOf(NewTab& tab, int index) { return *tab.Area_Flex.at(static_cast<size_t>(index)); }

} // namespace

void RegisterServices()
{
    editor::PageServices& services = editor::Services();
    services.InitAreaGrid = [](NewTab& tab, int index) {
        SketchMapOf(tab); // the page's map and the grids' editor are tied in as the page is laid out
        GridEditor& editor = GridEditorOf(tab);
        editor.DiscardEdit(index); // an open edit belongs to the registration that is being replaced
        const GridEditor::Quiet quiet(editor);
        InitAreaGrid(tab, index);
    };
    services.RunGridEditCommand = [](NewTab& tab) { GridEditorOf(tab).RunGridEditCommand(); };
    services.CommitGridEdits = [](NewTab& tab) { GridEditorOf(tab).CommitEdits(); };
    services.PaintSketchMap = [](NewTab& tab, int page) { KNPIC_Paint(tab, page); };
    services.CoordStringToRingText = [](const QString& boundary) { return KCUTIL::CoordStringToRingText(boundary); };
    services.ValidateCoordGrid = [](NewTab& tab, int index, int mode) {
        return KCUTIL::ValidateCoordGrid(GridOf(tab, index), mode, index);
    };
    services.GridToCoordString = [](NewTab& tab, int index, myvbs::CoordExtent& extent) {
        QString text;
        KCUTIL::GridToCoordString(GridOf(tab, index), text, extent);
        return text;
    };
}

} // namespace coords
