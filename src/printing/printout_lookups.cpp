/*
 * Supplies the ruled printouts with code-table texts, the class cells of a row and a single error
 * box. JobLookups reads three tables into hashes when it is made and answers from memory
 * afterwards. LookupsFor is the way in: it takes a set from CurrentLookups, which keeps the last
 * one read and checks whether it still holds, and stores it in the innermost living SharedLookups
 * or, without one, in the caller's own slot. That slot or SharedLookups must outlive the reference
 * returned.
 */
#include "printout_lookups.h"

#include "code_lookups.h"
#include "db.h"
#include "errors.h"
#include "field_helpers.h"
#include "print_table.h"
#include "text_rules.h"
#include "ui_service.h"

#include <cmath>
#include <optional>

namespace Module_PrintTable {

namespace {

// A stored code as the lookups' bound whole number matches it; nothing for Null, text or fractions.
std::optional<int64_t> codeOf(const db::Value& v)
{
    if (!v.isNumber())
        return std::nullopt;
    const double d = v.toDouble();
    // A whole real such as 2.0 passes as 2, while 2.5 gives nothing.
    if (d != std::floor(d))
        return std::nullopt;
    return static_cast<int64_t>(d);
}

QString textAt(const db::Recordset& rs, int column) { return KCUTIL::FieldText(KCUTIL::FieldAt(rs, column)); }

} // namespace

JobLookups::JobLookups(db::Connection& conn, bool reserveEditorOpen) : reserveEditorOpen_(reserveEditorOpen)
{
    static const QString kMinerals = QStringLiteral("SELECT \"矿产代码\",\"统计对象\",\"矿产名称\",\"计算对象名称\",\"金属量单位\","
                                                    "\"矿石量单位\",\"计算单位标识\" FROM \"cb06\" ORDER BY rowid");
    const auto names = [](const char* table, const char* codeColumn, const char* nameColumn) {
        return QStringLiteral("SELECT \"矿产代码\",%1,%2 FROM %3 ORDER BY rowid")
            .arg(db::QuoteIdentifier(QString::fromUtf8(codeColumn)), db::QuoteIdentifier(QString::fromUtf8(nameColumn)),
                 db::QuoteIdentifier(QString::fromUtf8(table)));
    };
    static const QString kTypes = names("cb02", "矿石类型", "矿石类型名称");
    static const QString kGrades = names("cb03", "矿石品级", "矿石品级名称");
    // The columns in the order selected.
    enum { kMineral, kObject, kMineralName, kObjectName, kMetalUnit, kOreUnit, kUnitFlag };
    db::Recordset rs = conn.query(kMinerals);
    // Rows come by rowid and an insert is made only for a key not yet held, so the first row of a
    // code wins over later duplicates.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const auto mineral = codeOf(rs.field(kMineral));
        if (!mineral)
            continue;
        // The name is taken before the object code is checked, so a row without a usable object
        // still names its mineral.
        if (!minerals_.contains(*mineral))
            minerals_.insert(*mineral, textAt(rs, kMineralName));
        const auto object = codeOf(rs.field(kObject));
        if (!object || objects_.contains(pair(*mineral, *object)))
            continue;
        const bool metal = textrules::Val(textAt(rs, kUnitFlag)) != 0;
        objects_.insert(pair(*mineral, *object),
                        {KCUTIL::CalcObjectCaptionOf(textAt(rs, kObjectName), textAt(rs, kMetalUnit), textAt(rs, kOreUnit), metal),
                         metal});
    }
    // Selected as mineral, code, name.
    const auto readNames = [&](const QString& statement, QHash<quint64, QString>& into) {
        db::Recordset names = conn.query(statement);
        for (names.moveFirst(); !names.eof(); names.moveNext()) {
            const auto mineral = codeOf(names.field(0));
            const auto code = codeOf(names.field(1));
            if (mineral && code && !into.contains(pair(*mineral, *code)))
                into.insert(pair(*mineral, *code), textAt(names, 2));
        }
    };
    readNames(kTypes, types_);
    readNames(kGrades, grades_);
}

QString JobLookups::mineralName(int32_t mineralCode) const { return minerals_.value(mineralCode); }

// A pair not in the table gives an empty caption, from the default CalcObject.
QString JobLookups::calcObjectCaption(int32_t mineralCode, int16_t statObject) const
{
    return objects_.value(pair(mineralCode, statObject)).caption;
}

QString JobLookups::oreTypeName(int32_t mineralCode, int32_t oreType) const { return types_.value(pair(mineralCode, oreType)); }

QString JobLookups::oreGradeName(int32_t mineralCode, int32_t oreGrade) const
{
    // An unknown grade returns empty at once, so the brand mark is added only to a name that was
    // found.
    const auto it = grades_.constFind(pair(mineralCode, oreGrade));
    if (it == grades_.constEnd())
        return {};
    return KCUTIL::WithCoalBrand(*it, mineralCode, oreGrade, reserveEditorOpen_);
}

// An unknown pair counts as using the metal unit, the same default as in CalcObject, so its metal
// quantities still print.
bool JobLookups::usesMetalUnit(int32_t mineralCode, int16_t statObject) const
{
    const auto it = objects_.constFind(pair(mineralCode, statObject));
    return it == objects_.constEnd() || it->metalUnit;
}

namespace {

// Top of a chain linked through outer_. It is a plain pointer without a lock, so everything that
// uses it belongs on one thread.
SharedLookups* innermostShared = nullptr;

// The code tables as a connection last gave them, with what tells whether its file still holds them.
struct KeptLookups {
    uint64_t connection = 0;
    uint32_t dataVersion = 0;
    int64_t changes = 0;
    bool reserveEditorOpen = false;
    std::optional<JobLookups> lookups;
};

// The lookups of the file as it stands: the kept ones while nothing changed it, through this
// connection (committed or not) or another, else read anew.
JobLookups CurrentLookups(db::Connection& conn, bool editorOpen)
{
    // One set is kept for the whole program, so printouts that alternate between two connections
    // read the tables again at each switch.
    static KeptLookups kept;
    // A statement on the file takes its lock, so that the version read next is the file's own.
    conn.query(QStringLiteral("PRAGMA main.schema_version"));
    // Both numbers are taken before the tables are read: a change that comes in during the reading
    // leaves an older number here, and the next call reads again.
    const uint32_t version = conn.dataVersion();
    const int64_t changes = conn.totalChanges();
    if (!kept.lookups || kept.connection != conn.serial() || kept.dataVersion != version || kept.changes != changes ||
        kept.reserveEditorOpen != editorOpen) {
        // If reading throws, the optional is left empty and the next call starts over; the marks
        // below are set only after a complete read.
        kept.lookups.emplace(conn, editorOpen);
        kept.connection = conn.serial();
        kept.dataVersion = version;
        kept.changes = changes;
        kept.reserveEditorOpen = editorOpen;
    }
    // The caller gets a copy, so a later reread cannot change the texts under a running printout.
    // Qt's hashes share their data until written, which keeps the copy cheap.
    return *kept.lookups;
}

} // namespace

SharedLookups::SharedLookups() : outer_(innermostShared) { innermostShared = this; }

// Restoring the outer one is right only if these objects end in the reverse order of their making,
// as locals do.
SharedLookups::~SharedLookups() { innermostShared = outer_; }

const JobLookups& LookupsFor(db::Connection& conn, std::optional<JobLookups>& own, bool reserveEditorOpen)
{
    SharedLookups* shared = innermostShared;
    if (!shared) {
        own.emplace(CurrentLookups(conn, reserveEditorOpen));
        return *own;
    }
    // Once filled, the shared set is returned without looking at the file or at reserveEditorOpen
    // again, so all printouts under it agree. A call with another connection replaces the set, and
    // references handed out before must not be used after that.
    if (!shared->lookups_ || shared->conn_ != &conn) {
        shared->lookups_.reset();
        shared->lookups_.emplace(CurrentLookups(conn, reserveEditorOpen));
        shared->conn_ = &conn;
    }
    return *shared->lookups_;
}

// The caller must have set CellY2 to the row's bottom, since the code cell uses it as it stands.
// For a row from 1000 to 1680 the code takes the whole height, metal 1000 to 1340 and ore 1340 to
// 1680.
void PrintClassGroup(printer::Surface& target, TableState& state, const QString& code, const QString& metal,
                     const QString& ore)
{
    state.setBorders(1, 1, 1, 1);
    state.CellX2 = state.CellX1 + CmToTwips(1);
    PrintCurrentCell(target, state, code, kAlignCentre);
    state.CellX1 = state.CellX2;
    state.CellX2 = state.CellX1 + CmToTwips(2);
    state.CellY2 = state.CellY1 + CmToTwips(0.6f);
    PrintCurrentCell(target, state, metal, kAlignCentre);
    state.CellY1 = state.CellY2;
    state.CellY2 = state.CellY1 + CmToTwips(0.6f);
    PrintCurrentCell(target, state, ore, kAlignCentre);
    state.CellX1 = state.CellX2;
    // Going back by the same rounded 340 twips returns exactly to the row's top, and CellY2 is at
    // its bottom again, so the next group can follow directly.
    state.CellY1 -= CmToTwips(0.6f);
}

void PrintoutErrors::report(const std::exception& e)
{
    // The count rises before the box opens, so an error reported while it is showing is only
    // counted.
    if (count_++ == 0) {
        ui::Current().restorePointer();
        ui::ShowError(e);
    }
}

void PrintoutErrors::report(long number, const QString& description)
{
    // Goes through the other overload so that both kinds of error share one count and one box.
    report(platform::AppError(number, QString::fromUtf8(platform::kAppSource), description));
}

} // namespace Module_PrintTable
