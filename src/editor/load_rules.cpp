#include "load_rules.h"

#include "field_helpers.h"
#include "form_table.h"

#include <stdexcept>

namespace editor {

namespace {

enum class Rule { Boxes, ExplorerCopy, Phone, Grades, Dates, Combos, Groups, Grids };

struct TableRules {
    const char* array;
    const char* combos; // the code-list combos bound to the table, or null
    std::vector<Rule> rules;
};

// The rules each table's row goes through, in their order (a combo's choice writes boxes the
// table's own filled before it).
const std::vector<TableRules>& RuleTable()
{
    static const std::vector<TableRules> table = {
        {kRegistrationBoxes, nullptr, {Rule::Boxes, Rule::Dates}},
        {kAreaBoxes, "Combo5",
         {Rule::Boxes, Rule::ExplorerCopy, Rule::Phone, Rule::Grades, Rule::Dates, Rule::Combos, Rule::Groups}},
        {kReportBoxes, "Combo1", {Rule::Boxes, Rule::Combos, Rule::Dates}},
        {kCoordinateBoxes, nullptr, {Rule::Boxes, Rule::Grids}},
    };
    return table;
}

// The explorer's box on the cover, which the report's disabled copy follows.
constexpr int kExplorerBox = 2;
// The single-choice groups of 查明 ("Check11" … "Check21").
constexpr int kFirstGroup = 11, kLastGroup = 21;
// The stored boundary strings of the two coordinate grids.
const char* const kGridColumns[] = {"矿权坐标", "计算坐标"};

// Every box shows its column's display text; one whose column cannot be read is emptied.
void FillBoxes(const QString& array, const db::Recordset& rs, LoadTarget& target, LoadSteps& step)
{
    for (const ControlEntry* s : ArrayMembers(array))
        step([&] {
            QString text;
            try {
                const KCUTIL::Field f = KCUTIL::FieldOf(rs, s->column);
                text = KCUTIL::FieldValueToText(f.type, f);
            } catch (...) {
                target.setBox(array, s->index, QString());
                throw;
            }
            target.setBox(array, s->index, text);
        });
}

// The stored phone number stands split at its first "-" in two boxes.
void LoadPhone(const QString& array, const db::Recordset& rs, LoadTarget& target, LoadSteps& step)
{
    const ControlEntry* first = nullptr;
    const ControlEntry* second = nullptr;
    for (const ControlEntry* s : ArrayMembers(array)) {
        if (s->kind == ControlKind::PhoneFirst)
            first = s;
        else if (s->kind == ControlKind::PhoneSecond)
            second = s;
    }
    if (!first || !second)
        return;
    step([&] {
        const QString phone = KCUTIL::FieldText(rs, first->column);
        if (phone.isEmpty())
            return;
        const PhoneParts parts = editor::SplitPhone(phone);
        target.setBox(array, first->index, parts.first);
        target.setBox(array, second->index, parts.second);
    });
}

void Apply(Rule rule, const TableRules& t, const db::Recordset& rs, LoadTarget& target, LoadSteps& step)
{
    const QString array = QString::fromUtf8(t.array);
    switch (rule) {
    case Rule::Boxes:
        FillBoxes(array, rs, target, step);
        break;
    case Rule::ExplorerCopy:
        // The report's copy of the explorer follows the cover, as the box's own change would set it.
        for (const ControlEntry* s : ArrayMembers(QString::fromUtf8(kReportBoxes)))
            if (s->kind == ControlKind::CopyOfExplorer)
                target.setBox(s->array, s->index, target.box(array, kExplorerBox));
        break;
    case Rule::Phone:
        LoadPhone(array, rs, target, step);
        break;
    case Rule::Grades:
        for (const ControlEntry* s : ArrayMembers(array))
            if (s->kind == ControlKind::Grade4)
                step([&] { target.setBox(array, s->index, RoundGradeText(target.box(array, s->index))); });
        break;
    case Rule::Dates:
        for (const ControlEntry* s : ArrayMembers(array))
            if (s->kind == ControlKind::DateYear)
                step([&] {
                    const QString stored = KCUTIL::FieldText(rs, s->column);
                    if (!stored.isEmpty())
                        target.splitDate(array, s->index, stored);
                });
        break;
    case Rule::Combos:
        if (!target.loadsChoices())
            break;
        for (const ControlEntry* s : ArrayMembers(QString::fromUtf8(t.combos)))
            step([&] { target.selectCombo(*s, KCUTIL::FieldText(rs, s->column)); });
        break;
    case Rule::Groups:
        for (int g = kFirstGroup; g <= kLastGroup && target.loadsChoices(); ++g)
            step([&] {
                const QString group = QStringLiteral("Check%1").arg(g);
                const std::vector<const ControlEntry*>& members = ArrayMembers(group);
                if (members.empty())
                    return;
                target.tickGroup(group, members, KCUTIL::FieldText(rs, members.front()->column));
            });
        break;
    case Rule::Grids:
        for (int grid = 0; grid < 2 && target.loadsChoices(); ++grid)
            step([&] {
                const QString column = QString::fromUtf8(kGridColumns[grid]);
                const KCUTIL::Field f = KCUTIL::FieldOf(rs, column);
                const QString stored = f.value.isNull() ? QString() : KCUTIL::FieldText(f);
                // A ring text that lost corners of the stored string would be saved back shorter.
                if (const std::optional<QString> ringText = target.loadGrid(grid, stored))
                    if (const QString problem = LostBoundaryProblem(column, stored, *ringText); !problem.isEmpty())
                        throw std::runtime_error(problem.toStdString());
            });
        break;
    }
}

} // namespace

StoredRows ReadStoredRows(db::Connection& conn, const QString& number, LoadSteps& step)
{
    const auto read = [&](const char* table) {
        db::Recordset rs;
        step([&] { rs = ReadRegistrationRow(conn, QString::fromUtf8(table), number); });
        return rs;
    };
    StoredRows rows;
    rows.registration = read("登记");
    if (!rows.registration.empty()) {
        rows.area = read("查明");
        rows.report = read("报告");
        rows.coords = read("坐标");
    }
    return rows;
}

void LoadTableRow(const QString& array, const db::Recordset& rs, LoadTarget& target, LoadSteps& step)
{
    for (const TableRules& t : RuleTable())
        if (array == QLatin1String(t.array))
            for (Rule rule : t.rules)
                Apply(rule, t, rs, target, step);
}

} // namespace editor
