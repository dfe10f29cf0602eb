#include "reserve_table_print.h"

#include "db.h"
#include "db_read.h"
#include "errors.h"
#include "field_helpers.h"
#include "form_table.h"
#include "messages.h"
#include "page_geometry.h"
#include "print_job.h"
#include "print_surface.h"
#include "print_table.h"
#include "printout_lookups.h"
#include "text_rules.h"

#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>

namespace Module_PrintTable {

namespace {

const QString kLineFeed = QStringLiteral("\n");

QString q(const char* identifier) { return db::QuoteIdentifier(QString::fromUtf8(identifier)); }

// A stored number read into a whole-number variable; Null cannot be.
double numberOf(const db::Value& v)
{
    if (v.isNull())
        throw platform::AppError(platform::err::kInvalidUseOfNull,
                                 QString::fromUtf8(platform::kAppSource), platform::msg::InvalidUseOfNull());
    return v.toDouble();
}

// Code, metal and ore texts of the three class groups of one printed line.
using ClassCells = std::array<QString, 9>;

// The registration's own reserve lines: neither carried over from an earlier registration nor
// recorded against an overlapped area.
const char* kOwnRows = "\"原登记号\" IS NULL AND \"扣矿区编号\" IS NULL";

// The rows of one block and the page breaks between them.
class BlockPrinter {
public:
    BlockPrinter(printer::Surface& target, printing::PrintJob& job, const std::array<QString, 4>& texts,
                 int qualityLines)
        : target_(target), job_(job), state_(job.TableState), texts_(texts), qualityLines_(qualityLines)
    {
    }

    int reserveLines = 0;
    bool pageEnd = false;

    void row(const ClassCells* cells, bool lastReserve, bool lastExtra)
    {
        // Rows run on past the page-full limit until a rule lets them break; none may cross the
        // footer line, or it would print over "3-n" and off the sheet.
        if (state_.CellY2 + CmToTwips(1.2f) > kFooterY)
            pageBreak();
        state_.CellX1 = state_.TableLeft;
        if (state_.CellY2 > CmToTwips(state_.FirstTableBlock ? 21 : 24))
            pageEnd = true;
        state_.CellY1 = state_.CellY2;
        state_.CellY2 = state_.CellY1 + CmToTwips(1.2f);

        const bool reserveLine = cells != nullptr;
        const uint8_t top = reserveLine && rowIndex_ == 0 ? 1 : 0;
        const uint8_t bottom = pageEnd || (reserveLine && lastReserve && qualityLines_ <= 3 * reserveLines) || lastExtra ? 1 : 0;
        static const float kWidths[4] = {1.3f, 1.3f, 1.7f, 3.5f};
        const int16_t narrowing = ReserveTableNarrowing(job_, static_cast<int32_t>(state_.TableLeft));
        for (size_t c = 0; c < 4; ++c) {
            state_.CellX2 = state_.CellX1 + CmToTwips(kWidths[c]) - (c == 3 ? narrowing : 0);
            state_.setBorders(top, 1, bottom, 1);
            PrintCurrentCell(target_, state_, takeThreeLines(texts_[c]), kAlignLeft);
            state_.CellX1 = state_.CellX2;
        }
        for (size_t g = 0; g < 3; ++g) {
            const auto text = [&](size_t i) { return cells ? (*cells)[g * 3 + i] : QString(); };
            PrintClassGroup(target_, state_, text(0), text(1), text(2));
        }
        if (reserveLine)
            ++rowIndex_;
    }

    void pageBreak()
    {
        target_.newPage();
        state_.FirstTableBlock = false;
        ++state_.ContinuationPage;
        target_.printText(kFooterX, kFooterY, QStringLiteral("3-") + QString::number(state_.ContinuationPage));
        PrintTableHeader(target_, job_, 1);
        pageEnd = false;
    }

    void extraRows()
    {
        if (qualityLines_ <= 3 * reserveLines)
            return;
        const int extra = static_cast<int>(std::floor((qualityLines_ - 3.0 * reserveLines) / 3 + 0.99));
        for (int i = 0; i < extra; ++i) {
            const bool last = i == extra - 1;
            row(nullptr, false, last);
            if (pageEnd && !last)
                pageBreak();
        }
    }

private:
    // A row shows three lines of a descriptive text; the rest waits for the next row.
    static QString takeThreeLines(QString& text)
    {
        if (CountParts(text, kLineFeed) < 4) {
            QString all;
            all.swap(text);
            return all;
        }
        qsizetype at = -1;
        for (int i = 0; i < 3; ++i)
            at = text.indexOf(QChar(10), at + 1);
        const QString piece = text.left(at + 1);
        text.remove(0, at + 1);
        return piece;
    }

    printer::Surface& target_;
    printing::PrintJob& job_;
    TableState& state_;
    std::array<QString, 4> texts_;
    int qualityLines_;
    int rowIndex_ = 0;
};

std::vector<ClassCells> averageLines(db::Connection& conn, const QString& regNumber, const ReserveBlock& block, bool metal)
{
    std::vector<ClassCells> lines(6);
    std::array<size_t, 3> filled{};
    // One statement per class group, made once.
    static const std::array<QString, 3> statements = [] {
        std::array<QString, 3> out;
        for (size_t g = 0; g < 3; ++g) {
            const ClassColumns& k = kClassColumns[g];
            out[g] = QStringLiteral("SELECT %1 AS code, SUM(%2) AS metal, SUM(%3) AS ore FROM \"资源储量\" "
                                    "WHERE \"登记号\"=? AND +\"矿产代码\"=? AND +\"统计对象\"=? AND %4 GROUP BY %1 ORDER BY %1")
                         .arg(q(k.code), q(k.metal), q(k.ore), QString::fromUtf8(kOwnRows));
        }
        return out;
    }();
    for (size_t g = 0; g < 3; ++g) {
        db::Recordset rs = conn.query(statements[g], {db::Value(regNumber), db::Value(block.mineralCode), db::Value(block.statObject)});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // Selected as code, metal, ore.
            const QString code = KCUTIL::FieldText(KCUTIL::FieldAt(rs, 0));
            if (code.isEmpty() || filled[g] >= lines.size())
                continue;
            ClassCells& line = lines[filled[g]++];
            line[g * 3] = code;
            if (metal)
                line[g * 3 + 1] = KCUTIL::FieldNumberOrZero(KCUTIL::FieldAt(rs, 1));
            line[g * 3 + 2] = KCUTIL::FieldNumberOrZero(KCUTIL::FieldAt(rs, 2));
        }
    }
    lines.resize(std::max({filled[0], filled[1], filled[2]}));
    return lines;
}

// Whether a stored code equals a whole number as SQLite compares a column with a bound one: a number
// by its value; a text or Null never.
bool sameCode(const db::Value& stored, int64_t code)
{
    if (stored.kind() == db::Value::Kind::Integer)
        return stored.toInt64() == code;
    return stored.kind() == db::Value::Kind::Real && stored.toDouble() == static_cast<double>(code);
}

} // namespace

// The registration's reserve rows, read once for all of its blocks in the order their lines print:
// a block takes its combination and its own lines from them instead of running statements of its own.
class ReserveRows {
public:
    ReserveRows(db::Connection& conn, const QString& regNumber) : conn_(conn), regNumber_(regNumber) {}

    db::Connection& conn() const { return conn_; }
    const QString& regNumber() const { return regNumber_; }

    // The combination of the block's first row by rowid, own or not.
    QString combination(const ReserveBlock& block)
    {
        const db::Recordset& rs = rows();
        int64_t first = std::numeric_limits<int64_t>::max(); // the rows stand in the lines' order
        QString text;
        for (const std::vector<db::Value>& row : rs.rows())
            if (ofBlock(row, block) && row[kRowid].toInt64() < first) {
                first = row[kRowid].toInt64();
                text = KCUTIL::FieldText(KCUTIL::Field{rs.columns()[kCombination].type, row[kCombination]});
            }
        return text;
    }

    // Whether the block has reserve rows of its own.
    bool anyOwn(const ReserveBlock& block)
    {
        for (const std::vector<db::Value>& row : rows().rows())
            if (row[kOwn].toBool() && ofBlock(row, block))
                return true;
        return false;
    }

    // The ordinary block's own reserve rows of its ore type and grade, which are stored as codes.
    std::vector<ClassCells> ordinaryLines(const ReserveBlock& block, bool metal)
    {
        const auto type = textrules::StrictNumber(block.oreType);
        const auto grade = textrules::StrictNumber(block.oreGrade);
        if (!type || !grade)
            throw platform::AppError(platform::err::kTypeMismatch, QString::fromUtf8(platform::kAppSource),
                                     platform::msg::TypeMismatch(QStringLiteral("矿石类型或品级"),
                                                                 block.oreType + u'/' + block.oreGrade));
        const int64_t typeCode = textrules::ToLong(*type);
        const int64_t gradeCode = textrules::ToLong(*grade);
        const db::Recordset& rs = rows();
        std::vector<ClassCells> lines;
        for (const std::vector<db::Value>& row : rs.rows()) {
            if (!row[kOwn].toBool() || !ofBlock(row, block) || !sameCode(row[kType], typeCode) ||
                !sameCode(row[kGrade], gradeCode))
                continue;
            const auto field = [&](int column) {
                const auto c = static_cast<size_t>(column);
                return KCUTIL::Field{rs.columns()[c].type, row[c]};
            };
            ClassCells line;
            for (size_t g = 0; g < 3; ++g) {
                const int column = kClasses + static_cast<int>(g) * 3; // code, metal, ore per group
                line[g * 3] = KCUTIL::FieldText(field(column));
                if (line[g * 3].isEmpty())
                    continue;
                if (metal)
                    line[g * 3 + 1] = KCUTIL::FieldNumberOrZero(field(column + 1));
                line[g * 3 + 2] = KCUTIL::FieldNumberOrZero(field(column + 2));
            }
            lines.push_back(line);
        }
        return lines;
    }

private:
    // The columns in the order selected; the three class groups follow as code, metal, ore.
    enum { kRowid, kMineral, kObject, kType, kGrade, kCombination, kOwn, kClasses };

    static bool ofBlock(const std::vector<db::Value>& row, const ReserveBlock& block)
    {
        return sameCode(row[kMineral], block.mineralCode) && sameCode(row[kObject], block.statObject);
    }

    // Read at the first block that needs them; a read that failed fails every block's step that needs it.
    const db::Recordset& rows()
    {
        if (!read_) {
            read_ = true;
            static const QString statement = [] {
                QStringList columns;
                for (const ClassColumns& k : kClassColumns)
                    columns << q(k.code) << q(k.metal) << q(k.ore);
                return QStringLiteral("SELECT rowid,\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\",\"矿产组合\",(%1),%2 "
                                      "FROM \"资源储量\" WHERE \"登记号\"=? ORDER BY \"显示序号\", rowid")
                    .arg(QString::fromUtf8(kOwnRows), columns.join(u','));
            }();
            try {
                rows_ = conn_.query(statement, {db::Value(regNumber_)});
            } catch (const std::exception&) {
                failure_ = std::current_exception();
            }
        }
        if (failure_)
            std::rethrow_exception(failure_);
        return rows_;
    }

    db::Connection& conn_;
    QString regNumber_;
    bool read_ = false;
    db::Recordset rows_;
    std::exception_ptr failure_;
};

namespace {

// The open run of quality rows while the table reads them.
struct OpenGroup {
    ReserveBlock block;
    QString components;
    int rows = 0;

    bool sameKey(const ReserveBlock& other) const
    {
        return block.mineralCode == other.mineralCode && block.statObject == other.statObject &&
               block.oreType == other.oreType && block.oreGrade == other.oreGrade && block.average == other.average;
    }
};

// "(1)" type, "(2)" grade, "(3)", then the components: an average group stores descriptions, an
// ordinary one codes to name.
QString qualityText(const ReserveBlock& b, const QString& components, const JobLookups& lookups)
{
    QString type = b.oreType;
    QString grade = b.oreGrade;
    if (!b.average) {
        type = lookups.oreTypeName(b.mineralCode, textrules::ToLong(textrules::Val(b.oreType)));
        grade = lookups.oreGradeName(b.mineralCode, textrules::ToLong(textrules::Val(b.oreGrade)));
    }
    return QStringLiteral("(1)") + type + kLineFeed + QStringLiteral("(2)") + grade + kLineFeed + QStringLiteral("(3)") +
           kLineFeed + components;
}

} // namespace

void PrintReserveBlock(printer::Surface& target, printing::PrintJob& job, ReserveRows& reserves,
                       const JobLookups& lookups, const ReserveBlock& block, PrintoutErrors& errors)
{
    QString combination;
    Step(errors, [&] { combination = reserves.combination(block); });
    const QString sources[4] = {lookups.mineralName(block.mineralCode), combination,
                                lookups.calcObjectCaption(block.mineralCode, block.statObject), block.qualityText};
    static const float kWrapWidths[4] = {539, 539, 765, 1786};
    std::array<QString, 4> texts;
    int16_t qualityLines = 1;
    for (size_t c = 0; c < 4; ++c) {
        int16_t count = 1;
        WrapToWidth(target, kWrapWidths[c], sources[c], count, texts[c]);
        if (c == 3)
            qualityLines = count;
    }
    const bool metal = lookups.usesMetalUnit(block.mineralCode, block.statObject);
    BlockPrinter rows(target, job, texts, qualityLines);

    std::vector<ClassCells> lines;
    Step(errors, [&] {
        if (!block.average)
            lines = reserves.ordinaryLines(block, metal);
        else if (reserves.anyOwn(block)) // the sums of a block without own rows find nothing
            lines = averageLines(reserves.conn(), reserves.regNumber(), block, metal);
    });
    rows.reserveLines = static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        Step(errors, [&] { rows.row(&lines[i], last, false); });
        const bool breaks = block.average ? (!last || lines.size() == 1) : (!last || job.TableState.FirstTableBlock);
        if (rows.pageEnd && breaks)
            Step(errors, [&] { rows.pageBreak(); });
    }
    Step(errors, [&] { rows.extraRows(); });
}

bool PrintReserveTable(printer::Surface& target, printing::PrintJob& job, db::Connection& conn,
                       const QString& regNumber)
{
    TableState& state = job.TableState;
    PrintoutErrors errors;
    state.FirstTableBlock = true;
    state.ContinuationPage = 0;
    // The table's statements read one state of the file and take its lock once.
    const db::ReadTransaction reading(conn);
    Step(errors, [&] {
        const editor::ControlEntry* shape = editor::FindControl(QStringLiteral("Shape1"), 0);
        state.TableLeft = static_cast<float>(job.PageX(shape ? shape->place.left() : 0));
        state.CellX1 = state.TableLeft;
        PrintTableHeader(target, job, 0);

        // The quality rows first: a row that cannot be read ends the rows there, and the table after
        // the blocks before it.
        struct QualityRow {
            ReserveBlock key;
            QString component;
        };
        std::vector<QualityRow> rows;
        std::exception_ptr rowsEnd;
        try {
            db::Recordset rs = conn.query(
                QStringLiteral("SELECT \"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\",\"组分名\",\"组分值\",\"组分单位\",\"均值标识\" "
                               "FROM \"质量\" WHERE \"登记号\"=? ORDER BY \"显示序号\", rowid"),
                {db::Value(regNumber)});
            // The columns in the order selected, by index.
            enum { kMineral, kObject, kType, kGrade, kName, kValue, kUnit, kAverage };
            const auto at = [&](int column) { return KCUTIL::FieldAt(rs, column); };
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                QualityRow row;
                row.key.mineralCode = textrules::ToLong(numberOf(rs.field(kMineral)));
                row.key.statObject = textrules::ToShort(numberOf(rs.field(kObject)));
                row.key.oreType = KCUTIL::FieldText(at(kType));
                row.key.oreGrade = KCUTIL::FieldText(at(kGrade));
                row.key.average = rs.field(kAverage).toBool();
                row.component = KCUTIL::FieldText(at(kName)) + u' ' + KCUTIL::FieldNumberText(at(kValue)) + u' ' +
                                KCUTIL::FieldText(at(kUnit)) + kLineFeed;
                rows.push_back(std::move(row));
            }
        } catch (const std::exception&) {
            rowsEnd = std::current_exception();
        }
        std::optional<JobLookups> ownLookups;
        const JobLookups& lookups = LookupsFor(conn, ownLookups, job.ReserveEditorOpen);
        OpenGroup group;
        ReserveRows reserves(conn, regNumber);
        const auto flush = [&] {
            group.block.qualityText = qualityText(group.block, group.components, lookups);
            PrintReserveBlock(target, job, reserves, lookups, group.block, errors);
            group.components.clear();
        };
        for (const QualityRow& row : rows) {
            if (group.block.mineralCode != 0 && !group.sameKey(row.key))
                flush();
            group.components += row.component;
            group.block = row.key;
            ++group.rows;
        }
        if (rowsEnd)
            std::rethrow_exception(rowsEnd); // the run open at that row is not printed
        if (group.rows > 0)
            flush();
    });
    target.endDoc();
    return !errors.any();
}

} // namespace Module_PrintTable
