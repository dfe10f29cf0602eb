#pragma once
// What the editor's pages need from the coordinate and reserves subsystems, which are built on top
// of the editor: they install their functions here and the editor calls them when present.
#include "program_state.h"

#include <QString>
#include <functional>

namespace editor {

class PagesView;

struct PageServices {
    // Lays out a coordinate grid afresh and loads the ring text into it when that is not empty.
    std::function<void(PagesView&, int gridIndex, const QString& GridCoordText)> InitAreaGrid;
    std::function<QString(const QString& boundary)> CoordStringToRingText; // stored string -> GridCoordText
    std::function<bool(PagesView&, int gridIndex, int mode)> ValidateCoordGrid; // false after a reported problem
    // The grid's stored string; its corners' extent goes into extent, left as it was without corners.
    std::function<QString(PagesView&, int gridIndex, myvbs::CoordExtent& extent)> GridToCoordString;
    std::function<void(PagesView&)> InitReserveGrids;              // lays out the reserves table
    std::function<void(PagesView&, const QString& regNumber)> LoadReserveTable;
    std::function<void(PagesView&, int page)> PaintSketchMap;       // draws the sketch map of page 3
    std::function<void(PagesView&, int command)> RunGridEditCommand; // the pop-up menu's grid command
    std::function<void(PagesView&)> CommitGridEdits;                // an open cell edit of a grid into its cell
};

PageServices& Services();

} // namespace editor
