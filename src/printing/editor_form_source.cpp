#include "editor_form_source.h"

#include "area_grid.h"
#include "form_widgets.h"
#include "map_target.h"
#include "new_tab.h"
#include "page_geometry.h"
#include "print_surface.h"
#include "sketch_map_page.h"
#include "surface_map_target.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>

namespace Module_PrintTable {

QString EditorFormSource::text(const PrintControl& c) const
{
    const QWidget* w = tab_.control(c.name);
    if (!w)
        return {};
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    QString t = editor::BoxText(w);
    if (c.multiline) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\n', QStringLiteral("\r\n"));
    }
    return t;
}

int EditorFormSource::value(const PrintControl& c) const
{
    if (const auto* box = qobject_cast<const QCheckBox*>(tab_.control(c.name)))
        return box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
    return 0;
}

bool EditorFormSource::visible(const PrintControl& c) const
{
    const QWidget* w = tab_.control(c.name);
    return w && !w->isHidden();
}

bool EditorFormSource::pageVisible(int page) const
{
    return page >= 0 && page < 4 && !tab_.KNPIC[static_cast<size_t>(page)]->isHidden();
}

void EditorFormSource::setPageVisible(int page, bool visible)
{
    if (page < 0 || page >= 4)
        return;
    tab_.KNPIC[static_cast<size_t>(page)]->setVisible(visible);
    tab_.Pic1->update();
}

int EditorFormSource::gridRows(int grid) const
{
    const QTableWidget* g = grid == 0 || grid == 1 ? tab_.Area_Flex[static_cast<size_t>(grid)] : nullptr;
    return g ? g->rowCount() : 0;
}

QString EditorFormSource::gridCell(int grid, int row, int column) const
{
    const QTableWidget* g = grid == 0 || grid == 1 ? tab_.Area_Flex[static_cast<size_t>(grid)] : nullptr;
    return g ? coords::CellText(*g, row, column) : QString();
}

void EditorFormSource::drawSketchMap(printer::Surface& target, printing::PrintJob& job)
{
    SurfaceMapTarget map(target, job);
    const coords::CoordRows none;
    job.MapFrame = myvbs::DrawAreaMap(map, tab_.Area_Flex[0] ? coords::ReadDataRows(*tab_.Area_Flex[0]) : none,
                                      tab_.Area_Flex[1] ? coords::ReadDataRows(*tab_.Area_Flex[1]) : none,
                                      tab_.property("tag").toString(), 2, ui::MsgBox, job.MapFrame);
}

} // namespace Module_PrintTable
