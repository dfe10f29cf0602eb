#pragma once
// The open editor's pages as the source the printing reads the form from: the controls' texts,
// values and visibility, the coordinate grids and the sketch map.
#include "form_template.h"

namespace editor {
class PagesView;
} // namespace editor

namespace Module_PrintTable {

// The editor's pages as print template.
class EditorFormSource : public FormSource {
public:
    explicit EditorFormSource(editor::PagesView& pages) : pages_(pages) {}
    // The program's connection, which the editor reads through, and the registration it shows.
    FormRecord record() const override;
    QString text(const PrintControl& c) const override;
    int value(const PrintControl& c) const override;
    bool visible(const PrintControl& c) const override;
    bool pageVisible(int page) const override;
    void setPageVisible(int page, bool visible) override;
    int gridRows(int grid) const override;
    QString gridCell(int grid, int row, int column) const override;
    void drawSketchMap(printer::Surface& target, printing::PrintJob& job) override;

private:
    editor::PagesView& pages_;
};

} // namespace Module_PrintTable
