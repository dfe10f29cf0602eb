/*
 * Answers the printing's questions from the live widgets, looked up afresh on each call, so a
 * printout shows what the editor holds at that moment. A widget that is not found reads as empty
 * text, zero or not visible, and callers need no check of their own.
 */
#include "editor_form_source.h"

#include "area_grid.h"
#include "editor_port.h"
#include "form_widgets.h"
#include "map_target.h"
#include "page_geometry.h"
#include "pages_view.h"
#include "print_surface.h"
#include "program_state.h"
#include "sketch_map_page.h"
#include "surface_map_target.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>

namespace Module_PrintTable {

FormRecord EditorFormSource::record() const { return {MAINBAS::vars.AdoConn.get(), shell::CurrentRegNumber()}; }

QString EditorFormSource::text(const PrintControl& c) const
{
    const QWidget* w = pages_.control(c.name);
    if (!w)
        return {};
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentText();
    QString t = editor::BoxText(w);
    // Line ends are first reduced to LF and then all widened to CR LF; without the first step an
    // existing CR LF would become CR CR LF.
    if (c.multiline) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\n', QStringLiteral("\r\n"));
    }
    return t;
}

int EditorFormSource::value(const PrintControl& c) const
{
    // A partly checked box gives 2, which PrintCheck leaves without a tick.
    if (const auto* box = qobject_cast<const QCheckBox*>(pages_.control(c.name)))
        return box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
    return 0;
}

bool EditorFormSource::visible(const PrintControl& c) const
{
    const QWidget* w = pages_.control(c.name);
    // isHidden() and not isVisible(): a control on a page that is not in front counts as visible
    // unless it was hidden itself.
    return w && !w->isHidden();
}

bool EditorFormSource::pageVisible(int page) const
{
    const QWidget* p = pages_.page(page);
    return p && !p->isHidden();
}

void EditorFormSource::setPageVisible(int page, bool visible) { pages_.setPageShown(page, visible); }

int EditorFormSource::gridRows(int grid) const
{
    const QTableWidget* g = pages_.coordGrid(grid);
    return g ? g->rowCount() : 0;
}

QString EditorFormSource::gridCell(int grid, int row, int column) const
{
    const QTableWidget* g = pages_.coordGrid(grid);
    return g ? coords::CellText(*g, row, column) : QString();
}

void EditorFormSource::drawSketchMap(printer::Surface& target, printing::PrintJob& job)
{
    SurfaceMapTarget map(target, job);
    // The frame goes in and the one returned is stored, so the next drawing in this job starts
    // from it.
    job.MapFrame = myvbs::DrawAreaMap(map, pages_, 2, job.MapFrame);
}

} // namespace Module_PrintTable
