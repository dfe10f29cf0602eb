#pragma once
// What the editor's pages need from the coordinate and reserves subsystems, which are built on top
// of the editor: they install their functions here and the editor calls them when present.
#include "program_state.h"

#include <QString>
#include <functional>

class NewTab;

namespace editor {

struct PageServices {
    std::function<void(NewTab&, int gridIndex)> InitAreaGrid;  // lays out a coordinate grid
    std::function<QString(const QString& boundary)> CoordStringToRingText; // stored string -> GridCoordText
    std::function<bool(NewTab&, int gridIndex, int mode)> ValidateCoordGrid; // false after a reported problem
    // The grid's stored string; its corners' extent goes into extent, left as it was without corners.
    std::function<QString(NewTab&, int gridIndex, myvbs::CoordExtent& extent)> GridToCoordString;
    std::function<void(NewTab&)> InitReserveGrids;              // lays out the reserves table
    std::function<void(NewTab&, const QString& regNumber)> LoadReserveTable;
    std::function<void(NewTab&, int page)> PaintSketchMap;       // draws the sketch map of page 3
    std::function<void(NewTab&)> RunGridEditCommand;             // the pop-up menu's pending grid command
    std::function<void(NewTab&)> CommitGridEdits;                // an open cell edit of a grid into its cell
};

PageServices& Services();

} // namespace editor
