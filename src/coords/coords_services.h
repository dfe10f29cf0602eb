#pragma once
// The coordinates page as the registration editor sees it: installs the coordinate functions the
// editor calls through its page services, and ties the grids' editor to the sketch map. The editor
// announces a change of the grids and the map is recomputed here, handed whether a row is being
// typed, so that neither calls the other.

namespace editor {
class PagesView;
} // namespace editor

namespace coords {

class GridEditor;
class SketchMapPage;

void RegisterServices();

// The editor of the pages' grids, made at the first call with its boxes txtEdit_0 and txtEdit_1 and
// tied to the map, which it has recomputed after each change.
GridEditor& GridEditorOf(editor::PagesView& pages);
// The pages' map, made and tied to page 3 at the first call.
SketchMapPage& SketchMapOf(editor::PagesView& pages);
// Index 3 recomputes the map and repaints; other pages have no map.
void KNPIC_Paint(editor::PagesView& pages, int index);

} // namespace coords
