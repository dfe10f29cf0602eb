#pragma once
// A registration form without the editor: values, visibility and grids that a test sets.
#include "editor_port.h"
#include "form_template.h"
#include "print_surface.h"
#include "program_state.h"

#include <QColor>
#include <QHash>
#include <QStringList>
#include <vector>

namespace print_testing {

// The colour of the square that stands for the sketch map.
inline const QColor kMapMarker(1, 2, 3);

class FakeForm : public Module_PrintTable::FormSource {
public:
    QHash<QString, QString> texts;
    QHash<QString, int> values;
    QHash<QString, bool> hidden;
    bool pages[4] = {true, false, false, false};
    QStringList pageLog; // "show 3", "hide 3"
    std::vector<std::vector<QStringList>> grids{{}, {}}; // grid -> rows -> cells 0..5

    // As the editor's form: the program's connection and the registration the open editor shows.
    Module_PrintTable::FormRecord record() const override { return {MAINBAS::vars.AdoConn.get(), shell::CurrentRegNumber()}; }
    QString text(const Module_PrintTable::PrintControl& c) const override { return texts.value(c.name); }
    int value(const Module_PrintTable::PrintControl& c) const override { return values.value(c.name); }
    bool visible(const Module_PrintTable::PrintControl& c) const override { return !hidden.value(c.name); }
    bool pageVisible(int page) const override { return pages[page]; }
    void setPageVisible(int page, bool visible) override
    {
        pages[page] = visible;
        pageLog << QStringLiteral("%1 %2").arg(visible ? "show" : "hide").arg(page);
    }
    int gridRows(int grid) const override { return static_cast<int>(grids[static_cast<size_t>(grid)].size()); }
    QString gridCell(int grid, int row, int column) const override
    {
        const auto& g = grids[static_cast<size_t>(grid)];
        if (row < 0 || row >= static_cast<int>(g.size()) || column >= g[static_cast<size_t>(row)].size())
            return {};
        return g[static_cast<size_t>(row)][column];
    }
    // One solid square in the marker colour where the editor would draw the map.
    void drawSketchMap(printer::Surface& target, printing::PrintJob&) override
    {
        target.fillPolygon(QPolygon(QRect(10, 10, 20, 20)), printer::Brush::Solid, kMapMarker);
    }
};

} // namespace print_testing
