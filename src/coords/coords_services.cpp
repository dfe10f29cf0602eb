#include "coords_services.h"

#include "area_grid.h"
#include "boundary_string.h"
#include "new_tab.h"
#include "page_services.h"

#include <QTableWidget>

namespace coords {

namespace {

QTableWidget& GridOf(NewTab& tab, int index) { return *tab.Area_Flex.at(static_cast<size_t>(index)); }

} // namespace

void RegisterServices()
{
    editor::PageServices& services = editor::Services();
    services.InitAreaGrid = [](NewTab& tab, int index) { InitAreaGrid(tab, index); };
    services.CoordStringToRingText = [](const QString& boundary) { return KCUTIL::CoordStringToRingText(boundary); };
    services.ValidateCoordGrid = [](NewTab& tab, int index, int mode) {
        return KCUTIL::ValidateCoordGrid(GridOf(tab, index), mode, index);
    };
    services.GridToCoordString = [](NewTab& tab, int index) {
        QString text;
        KCUTIL::GridToCoordString(GridOf(tab, index), text, index);
        return text;
    };
}

} // namespace coords
