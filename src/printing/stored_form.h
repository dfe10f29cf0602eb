#pragma once
// The registration form as stored: what the editor's pages show once a registration is loaded,
// worked out from its rows through the load rules the editor's load applies (load_rules.h), without
// filling any widget or touching the editor. Batch printing prints from it.
#include "coord_rows.h"
#include "form_template.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

namespace db {
class Connection;
}

namespace Module_PrintTable {

class StoredFormSource : public FormSource {
public:
    explicit StoredFormSource(db::Connection& conn);

    // The grids' "经纬度坐标" marks as the editor's boxes stand: a grid whose stored boundary loads no
    // rows keeps the mark (and its headings) of the registration before, as the editor's grid does.
    void setCoordinateDegrees(int grid, bool degrees);

    // Reads registration `number`, which the form then shows; the editor is left alone. False when
    // a part of it could not be read: each such error is shown, the columns missing from its tables
    // gathered into one box at the end.
    bool load(const QString& number);
    // The connection it reads through and the registration last loaded.
    FormRecord record() const override;

    QString text(const PrintControl& c) const override;
    int value(const PrintControl& c) const override;
    bool visible(const PrintControl& c) const override;
    bool pageVisible(int) const override { return true; }
    void setPageVisible(int, bool) override {}
    int gridRows(int grid) const override;
    QString gridCell(int grid, int row, int column) const override;
    void drawSketchMap(printer::Surface& target, printing::PrintJob& job) override;

private:
    class Filler; // the load rules' target
    struct Grid {
        int rowCount = 2; // heading row, data rows, append row
        coords::CoordRows rows;
    };
    void setBox(const QString& name, const QString& text);
    QString box(const QString& array, int index) const;
    const QStringList& comboItems(const QString& name);
    coords::CoordRows dataRows(int grid) const;

    db::Connection& conn_;
    QString number_;
    QHash<QString, QString> texts_;      // box and combo texts by object name
    QHash<QString, int> values_;         // ticked check boxes by object name
    std::array<Grid, 2> grids_;
    std::array<bool, 2> degrees_{false, false};
    QHash<QString, QStringList> comboItems_; // read once per job
};

} // namespace Module_PrintTable
