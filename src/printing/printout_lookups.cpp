#include "printout_lookups.h"

#include "code_lookups.h"
#include "db.h"
#include "errors.h"
#include "field_helpers.h"
#include "print_table.h"
#include "program_state.h"
#include "text_rules.h"
#include "ui_service.h"

#include <algorithm>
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
    if (d != std::floor(d))
        return std::nullopt;
    return static_cast<int64_t>(d);
}

// The minerals of a table bound in a group of eight.
constexpr const char* kMineralGroup = " WHERE \"矿产代码\" IN (?,?,?,?,?,?,?,?)";

} // namespace

JobLookups::JobLookups(db::Connection& conn) : reserveEditorOpen_(myvbs::vars.ReserveEditorOpen) { read(conn, {}); }

JobLookups::JobLookups(db::Connection& conn, const std::vector<int32_t>& minerals)
    : reserveEditorOpen_(myvbs::vars.ReserveEditorOpen)
{
    // Bound in groups of a fixed size, so that one statement serves every table; a place left over is
    // Null, which matches nothing. Every group runs the three statements, even an empty one, so that a
    // code table that cannot be read fails as the whole-table read fails.
    constexpr size_t kGroup = 8;
    std::vector<int32_t> distinct;
    for (const int32_t m : minerals)
        if (std::find(distinct.begin(), distinct.end(), m) == distinct.end())
            distinct.push_back(m);
    size_t first = 0;
    do {
        db::Params params;
        for (size_t k = 0; k < kGroup; ++k)
            params.push_back(first + k < distinct.size() ? db::Value(static_cast<int64_t>(distinct[first + k])) : db::Value());
        read(conn, params);
        first += kGroup;
    } while (first < distinct.size());
}

namespace {

QString textAt(const db::Recordset& rs, int column) { return KCUTIL::FieldText(KCUTIL::FieldAt(rs, column)); }

// The statements of the three code tables, made once: for the whole tables and for a group of minerals.
struct CodeTableStatements {
    QString minerals, types, grades;

    explicit CodeTableStatements(const QString& where)
    {
        minerals = QStringLiteral("SELECT \"矿产代码\",\"统计对象\",\"矿产名称\",\"计算对象名称\",\"金属量单位\","
                                  "\"矿石量单位\",\"计算单位标识\" FROM \"cb06\"") +
                   where + QStringLiteral(" ORDER BY rowid");
        const auto names = [&](const char* table, const char* codeColumn, const char* nameColumn) {
            return QStringLiteral("SELECT \"矿产代码\",%1,%2 FROM %3%4 ORDER BY rowid")
                .arg(db::QuoteIdentifier(QString::fromUtf8(codeColumn)), db::QuoteIdentifier(QString::fromUtf8(nameColumn)),
                     db::QuoteIdentifier(QString::fromUtf8(table)), where);
        };
        types = names("cb02", "矿石类型", "矿石类型名称");
        grades = names("cb03", "矿石品级", "矿石品级名称");
    }
};

} // namespace

void JobLookups::read(db::Connection& conn, const db::Params& params)
{
    static const CodeTableStatements whole{QString()};
    static const CodeTableStatements some{QString::fromUtf8(kMineralGroup)};
    const CodeTableStatements& sql = params.empty() ? whole : some;
    // The columns in the order selected.
    enum { kMineral, kObject, kMineralName, kObjectName, kMetalUnit, kOreUnit, kUnitFlag };
    db::Recordset rs = conn.query(sql.minerals, params);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const auto mineral = codeOf(rs.field(kMineral));
        if (!mineral)
            continue;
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
        db::Recordset names = conn.query(statement, params);
        for (names.moveFirst(); !names.eof(); names.moveNext()) {
            const auto mineral = codeOf(names.field(0));
            const auto code = codeOf(names.field(1));
            if (mineral && code && !into.contains(pair(*mineral, *code)))
                into.insert(pair(*mineral, *code), textAt(names, 2));
        }
    };
    readNames(sql.types, types_);
    readNames(sql.grades, grades_);
}

QString JobLookups::mineralName(int32_t mineralCode) const { return minerals_.value(mineralCode); }

QString JobLookups::calcObjectCaption(int32_t mineralCode, int16_t statObject) const
{
    return objects_.value(pair(mineralCode, statObject)).caption;
}

QString JobLookups::oreTypeName(int32_t mineralCode, int32_t oreType) const { return types_.value(pair(mineralCode, oreType)); }

QString JobLookups::oreGradeName(int32_t mineralCode, int32_t oreGrade) const
{
    const auto it = grades_.constFind(pair(mineralCode, oreGrade));
    if (it == grades_.constEnd())
        return {};
    return KCUTIL::WithCoalBrand(*it, mineralCode, oreGrade, reserveEditorOpen_);
}

bool JobLookups::usesMetalUnit(int32_t mineralCode, int16_t statObject) const
{
    const auto it = objects_.constFind(pair(mineralCode, statObject));
    return it == objects_.constEnd() || it->metalUnit;
}

namespace {
SharedLookups* innermostShared = nullptr;
} // namespace

SharedLookups::SharedLookups() : outer_(innermostShared) { innermostShared = this; }

SharedLookups::~SharedLookups() { innermostShared = outer_; }

const JobLookups& LookupsFor(db::Connection& conn, std::optional<JobLookups>& own, const std::vector<int32_t>& minerals)
{
    if (!innermostShared) {
        own.emplace(conn, minerals);
        return *own;
    }
    return LookupsFor(conn, own);
}

const JobLookups& LookupsFor(db::Connection& conn, std::optional<JobLookups>& own)
{
    SharedLookups* shared = innermostShared;
    if (!shared) {
        own.emplace(conn);
        return *own;
    }
    if (!shared->lookups_ || shared->conn_ != &conn) {
        shared->lookups_.reset();
        shared->lookups_.emplace(conn);
        shared->conn_ = &conn;
    }
    return *shared->lookups_;
}

void PrintClassGroup(printer::Surface& target, const QString& code, const QString& metal, const QString& ore)
{
    state.setBorders(1, 1, 1, 1);
    state.CellX2 = state.CellX1 + CmToTwips(1);
    PrintCurrentCell(target, code, kAlignCentre);
    state.CellX1 = state.CellX2;
    state.CellX2 = state.CellX1 + CmToTwips(2);
    state.CellY2 = state.CellY1 + CmToTwips(0.6f);
    PrintCurrentCell(target, metal, kAlignCentre);
    state.CellY1 = state.CellY2;
    state.CellY2 = state.CellY1 + CmToTwips(0.6f);
    PrintCurrentCell(target, ore, kAlignCentre);
    state.CellX1 = state.CellX2;
    state.CellY1 -= CmToTwips(0.6f);
}

void PrintoutErrors::report(const std::exception& e)
{
    if (count_++ == 0) {
        ui::Current().restorePointer();
        ui::ShowError(e);
    }
}

void PrintoutErrors::report(long number, const QString& description)
{
    report(platform::AppError(number, QString::fromUtf8(platform::kAppSource), description));
}

} // namespace Module_PrintTable
