#pragma once
// The query dialog's seven inputs turned into the navigation filter: conditions on 查明, and on
// 资源储量 when a mineral is asked for, each with its value bound. Typed text never becomes SQL.
#include "navigate.h"

#include <QString>
#include <array>
#include <functional>

namespace editor {

// The dialog's input boxes by index; 7 and 8 are kept but never used.
enum QueryBox : int {
    kYearBox = 0,
    kHolderBox = 1,
    kAreaNameBox = 2,
    kRegionBox = 3,
    kAreaNumberBox = 4,
    kMineralBox = 5,
    kRegNumberBox = 6,
};
using QueryInputs = std::array<QString, 9>;

// The navigation's query: the filter the trees are built under, and the query dialog's last
// accepted inputs. The editor's navigation panel holds it; both live as long as the process, so the
// one the editor opens with is ProcessQueryState().
struct QueryState {
    NAVIGATE::QueryCondition QueryCondition; // in place of the two texts QueryCondition and QueryReserveCondition
    editor::QueryInputs QueryInputs;
};
QueryState& ProcessQueryState();

// Opens the query conditions dialog modally on a query; installed by the dialog. Without it the
// query button only clears the filter and lists everything again.
std::function<void(QueryState&)>& QueryDialog();

// What OK makes of the inputs. The checks run in the dialog's order (year, registration number,
// region code); a failed check ends the build, leaving the conditions made before it.
struct QueryBuild {
    NAVIGATE::QueryCondition condition;
    int failedBox = -1; // the box whose check failed; -1 when every check passed
    QString message;    // what the clerk is told about it

    bool accepted() const { return failedBox < 0; }
};
QueryBuild BuildQueryCondition(const QueryInputs& inputs);

// Like-patterns for the escape character '\': the clerk's "%", "_" and "\" stand for themselves.
QString ContainsPattern(const QString& text);
QString BeginsWithPattern(const QString& text);

} // namespace editor
