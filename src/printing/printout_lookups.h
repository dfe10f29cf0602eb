#pragma once
// What the ruled printouts (reserves table, overlap list) need around their rows: the code-table
// texts of the registration lookups read once instead of once per row, and the
// standard error box shown once per printout however many steps fail.
#include <QHash>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>

namespace db {
class Connection;
class Value;
}
namespace printer {
class Surface;
}

namespace Module_PrintTable {

struct TableState;

// The cb06, cb02 and cb03 rows a printout looks up. Each answer is the text the KCUTIL lookup of the
// same name gives on that database (the first row by rowid of a code); the coal brand mark follows
// whether a reserve editor was open when the lookups were made.
class JobLookups {
public:
    JobLookups(db::Connection& conn, bool reserveEditorOpen);

    QString mineralName(int32_t mineralCode) const;
    QString calcObjectCaption(int32_t mineralCode, int16_t statObject) const;
    QString oreTypeName(int32_t mineralCode, int32_t oreType) const;
    QString oreGradeName(int32_t mineralCode, int32_t oreGrade) const;
    bool usesMetalUnit(int32_t mineralCode, int16_t statObject) const;

private:
    struct CalcObject {
        QString caption;
        bool metalUnit = true;
    };
    static quint64 pair(int64_t a, int64_t b) { return (static_cast<quint64>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b); }
    QHash<int64_t, QString> minerals_;
    QHash<quint64, CalcObject> objects_;
    QHash<quint64, QString> types_;
    QHash<quint64, QString> grades_;
    bool reserveEditorOpen_ = false;
};

// While one lives (a print command, a batch of them), the printouts on a connection share one
// JobLookups, taken by the first printout that needs it, so that a batch reads its code tables once.
class SharedLookups {
public:
    SharedLookups();
    ~SharedLookups();
    SharedLookups(const SharedLookups&) = delete;
    SharedLookups& operator=(const SharedLookups&) = delete;

private:
    friend const JobLookups& LookupsFor(db::Connection& conn, std::optional<JobLookups>& own, bool reserveEditorOpen);
    SharedLookups* outer_;
    const db::Connection* conn_ = nullptr;
    std::optional<JobLookups> lookups_;
};

// A printout's lookups: the shared ones while a SharedLookups lives, else made into `own`. The code
// tables are read from the file only when it changed since they were last read through the same
// connection (or whether a reserve editor is open changed, which switches the coal brand mark): they
// are kept between jobs and commands.
const JobLookups& LookupsFor(db::Connection& conn, std::optional<JobLookups>& own, bool reserveEditorOpen);

// The three class groups of a reserve row (reserves, basic reserves, resources): the class-code
// column and its metal and ore quantity columns.
struct ClassColumns {
    const char* code;
    const char* metal;
    const char* ore;
};
inline constexpr ClassColumns kClassColumns[3] = {
    {"储量类型", "金属量1", "矿石量1"},
    {"基础储量类型", "金属量2", "矿石量2"},
    {"资源量类型", "金属量3", "矿石量3"},
};

// One class group of a table row from the state's CellX1 on the row's top CellY1: the code cell 1 cm
// wide over the whole 680-twip row, then the quantity cell 2 cm wide, metal in its upper and ore in its
// lower half; every edge drawn, texts centred. Leaves CellX1 at the group's right edge, CellY1 at the top.
void PrintClassGroup(printer::Surface& target, TableState& state, const QString& code, const QString& metal,
                     const QString& ore);

// One printout's errors: the first is shown in the standard error box (pointer restored first), the
// rest only counted, so a printout that meets a broken table does not bury the clerk in boxes.
class PrintoutErrors {
public:
    void report(const std::exception& e);
    void report(long number, const QString& description);
    bool any() const { return count_ > 0; }
    int count() const { return count_; }

private:
    int count_ = 0;
};

// Runs one step of a printout; an error is reported and the printout goes on after the step.
template <typename F>
bool Step(PrintoutErrors& errors, F&& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        errors.report(e);
        return false;
    }
}

} // namespace Module_PrintTable
