#pragma once
// How a registration's stored rows become what the form's pages show, one rule per kind of control:
// bound boxes, dates split in three boxes, the phone in two, rounded grades, the explorer's copy,
// code-list combos, single-choice groups and the coordinate grids (with their degree marks). The
// editor's load fills its widgets through them and the stored form used by batch printing fills its
// texts, so that both show a registration alike.
#include "db.h"
#include "stored_values.h"

#include <QString>
#include <optional>
#include <vector>

namespace editor {

struct ControlEntry;

// What a load fills: the editor's pages, or a form kept as texts.
class LoadTarget {
public:
    virtual ~LoadTarget() = default;
    // A box of an array ("Kn2Data") by index: its text as it stands, and a text set into it.
    virtual QString box(const QString& array, int index) const = 0;
    virtual void setBox(const QString& array, int index, const QString& text) = 0;
    // A stored date text (not empty) shown in the three boxes that begin at `yearIndex`.
    virtual void splitDate(const QString& array, int yearIndex, const QString& stored) = 0;
    // A code-list combo shows the item of a stored code, as choosing it would.
    virtual void selectCombo(const ControlEntry& combo, const QString& code) = 0;
    // A single-choice group ticks the member whose caption or tag is the stored text.
    virtual void tickGroup(const QString& group, const std::vector<const ControlEntry*>& members,
                           const QString& stored) = 0;
    // A coordinate grid (0 mining right, 1 calculation range) shows a stored boundary string, with
    // its degree mark; answers the ring text read from it, or nothing when no reader is at hand.
    virtual std::optional<QString> loadGrid(int grid, const QString& stored) = 0;
    // False while a save's rows are read back: combos, groups and grids keep what was saved.
    virtual bool loadsChoices() const { return true; }
};

// A registration's rows the form shows: 登记, and when it has one, 查明, 报告 and 坐标 (empty when
// missing or unreadable).
struct StoredRows {
    db::Recordset registration, area, report, coords;
};
// Reads them from `conn`, each read a step.
StoredRows ReadStoredRows(db::Connection& conn, const QString& number, LoadSteps& step);

// The arrays of the tables a registration loads, in the order of the load: 登记 first (without its
// row nothing more is loaded), then 查明, 报告 and 坐标.
inline constexpr const char* kRegistrationBoxes = "Kn1Data";
inline constexpr const char* kAreaBoxes = "Kn2Data";
inline constexpr const char* kReportBoxes = "Kn3Data";
inline constexpr const char* kCoordinateBoxes = "Kn6Data";

// Applies the load rules of one table's boxes (one of the arrays above) to its row `rs`, each step
// through `step`: one that fails is reported and the load goes on.
void LoadTableRow(const QString& array, const db::Recordset& rs, LoadTarget& target, LoadSteps& step);

} // namespace editor
