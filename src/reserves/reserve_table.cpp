#include "reserve_table.h"

#include "code_lookups.h"
#include "db.h"
#include "errors.h"
#include "field_helpers.h"
#include "messages.h"
#include "text_rules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace reserves {

namespace {

const QString kTab = QStringLiteral("\t");
const QString kLineFeed = QStringLiteral("\n");

struct ColumnLayout {
    const char* top;
    const char* bottom;
    double millimetres;
    bool bodyLeft;
};

// The first two captions break their two words with a carriage return, as the grid wraps them.
const ColumnLayout kColumns[kColumnCount] = {
    {"矿产\r名称", "矿产\r名称", 10, false},
    {"矿产\r组合", "矿产\r组合", 10, false},
    {"统计对象及单位", "统计对象及单位", 14, true},
    {"矿石类型、品级（牌号）及主要组份含量", "矿石类型、品级（牌号）及主要组份含量", 25, true},
    {"储   量", "编码", 8, false},
    {"储   量", "数量", 19, false},
    {"基础储量", "编码", 8, false},
    {"基础储量", "数量", 19, false},
    {"资源量", "编码", 8, false},
    {"资源量", "数量", 19, true},
};

// One kind of reserves: its class-code column and its metal and ore quantity columns.
struct ReserveKind {
    const char* code;
    const char* metal;
    const char* ore;
};

const ReserveKind kKinds[3] = {
    {"储量类型", "金属量1", "矿石量1"},
    {"基础储量类型", "金属量2", "矿石量2"},
    {"资源量类型", "金属量3", "矿石量3"},
};

QString q(const char* identifier) { return db::QuoteIdentifier(QString::fromUtf8(identifier)); }

// A quantity cell: the metal and the ore quantity on lines of their own, or a first line left empty
// for a mineral counted in ore alone, so the ore quantities of both kinds stand at the same height.
QString reservePart(const QString& code, const KCUTIL::Field& metal, const KCUTIL::Field& ore, bool metalAndOre)
{
    if (code.isEmpty())
        return kTab + kTab;
    if (metalAndOre)
        return code + kTab + KCUTIL::FieldNumberOrZero(metal) + kLineFeed + QStringLiteral("──") + kLineFeed +
               KCUTIL::FieldNumberOrZero(ore) + kTab;
    return code + kTab + kLineFeed + KCUTIL::FieldNumberOrZero(ore) + kTab;
}

// The stored ore type and grade of an ordinary group are codes; the reserve lines are keyed by them
// as numbers, and a text that is no number cannot match any line: that is a failure to show.
int32_t codeNumber(const QString& text, const char* what)
{
    const auto n = textrules::StrictNumber(text);
    if (!n)
        throw platform::AppError(platform::err::kTypeMismatch, QString::fromUtf8(platform::kAppSource),
                                 platform::msg::TypeMismatch(QString::fromUtf8(what), text));
    return textrules::ToLong(*n);
}

// The registration's own rows are few: "+" keeps the planner on the 登记号 index instead of the
// mineral index, which would read every row of that mineral in the database.
void averageLines(const db::Connection& conn, const QString& regNumber, int32_t mineralCode, int16_t statObject,
                  bool metalAndOre, ReserveSums& sums)
{
    std::array<int, kReserveLineCount> partsInLine{}; // kinds a line holds cells for, empty ones included
    for (int kind = 0; kind < 3; ++kind) {
        const ReserveKind& k = kKinds[kind];
        const QString sql = QStringLiteral("SELECT %1 AS code, SUM(%2) AS metal, SUM(%3) AS ore FROM \"资源储量\" "
                                           "WHERE \"登记号\"=? AND +\"矿产代码\"=? AND +\"统计对象\"=? AND \"扣矿区编号\" IS NULL "
                                           "GROUP BY %1 ORDER BY %1")
                                .arg(q(k.code), q(k.metal), q(k.ore));
        db::Recordset rs = conn.query(sql, {db::Value(regNumber), db::Value(mineralCode), db::Value(statObject)});
        int line = 0;
        for (rs.moveFirst(); !rs.eof() && line < kReserveLineCount; rs.moveNext()) {
            const QString code = KCUTIL::FieldText(rs, QStringLiteral("code"));
            if (code.isEmpty())
                continue;
            QString& text = sums.lines[static_cast<size_t>(line)];
            int& parts = partsInLine[static_cast<size_t>(line)];
            for (; parts < kind; ++parts)
                text += kTab + kTab;
            text += reservePart(code, KCUTIL::FieldOf(rs, QStringLiteral("metal")), KCUTIL::FieldOf(rs, QStringLiteral("ore")),
                                metalAndOre);
            parts = kind + 1;
            ++line;
        }
    }
}

void ordinaryLines(const db::Connection& conn, const QString& regNumber, int32_t mineralCode, int16_t statObject,
                   const QString& oreType, const QString& oreGrade, bool metalAndOre, ReserveSums& sums)
{
    const int32_t type = codeNumber(oreType, "矿石类型");
    const int32_t grade = codeNumber(oreGrade, "矿石品级");
    QStringList columns;
    for (const ReserveKind& k : kKinds)
        columns << q(k.code) << q(k.metal) << q(k.ore);
    db::Recordset rs = conn.query(
        QStringLiteral("SELECT %1 FROM \"资源储量\" WHERE \"登记号\"=? AND +\"矿产代码\"=? AND +\"统计对象\"=? "
                       "AND \"矿石类型\"=? AND \"矿石品级\"=? AND \"扣矿区编号\" IS NULL ORDER BY \"显示序号\", rowid")
            .arg(columns.join(u',')),
        {db::Value(regNumber), db::Value(mineralCode), db::Value(statObject), db::Value(type), db::Value(grade)});
    size_t line = 0;
    for (rs.moveFirst(); !rs.eof() && line < sums.lines.size(); rs.moveNext()) {
        QString text;
        bool anyCode = false;
        for (const ReserveKind& k : kKinds) {
            const QString code = KCUTIL::FieldText(rs, QString::fromUtf8(k.code));
            anyCode = anyCode || !code.isEmpty();
            text += reservePart(code, KCUTIL::FieldOf(rs, QString::fromUtf8(k.metal)),
                                KCUTIL::FieldOf(rs, QString::fromUtf8(k.ore)), metalAndOre);
        }
        if (anyCode)
            sums.lines[line++] = text;
    }
}

void computeSums(const db::Connection& conn, const QString& regNumber, int32_t mineralCode, int16_t statObject,
                 bool average, const QString& oreType, const QString& oreGrade, ReserveSums& sums)
{
    db::Recordset combination =
        conn.query(QStringLiteral("SELECT \"矿产组合\" FROM \"资源储量\" WHERE +\"矿产代码\"=? AND +\"统计对象\"=? "
                                  "AND \"登记号\"=? ORDER BY rowid LIMIT 1"),
                   {db::Value(mineralCode), db::Value(statObject), db::Value(regNumber)});
    const QString combinationText = combination.empty() ? QString() : KCUTIL::FieldText(combination, QStringLiteral("矿产组合"));
    sums.leading = KCUTIL::GetMineralName(conn, mineralCode) + kTab + combinationText + kTab +
                   KCUTIL::GetCalcObjectCaption(conn, mineralCode, statObject) + kTab;
    const bool metalAndOre = KCUTIL::UsesMetalUnit(conn, mineralCode, statObject);
    if (average)
        averageLines(conn, regNumber, mineralCode, statObject, metalAndOre, sums);
    else
        ordinaryLines(conn, regNumber, mineralCode, statObject, oreType, oreGrade, metalAndOre, sums);
}

// The key that holds a group of quality rows together.
struct GroupKey {
    int32_t mineral = 0;
    int16_t statObject = 0;
    QString oreType;
    QString oreGrade;
    bool average = false;
    bool operator==(const GroupKey&) const = default;
};

GroupKey keyOf(const db::Recordset& rs)
{
    GroupKey key;
    key.mineral = textrules::ToLong(rs.field(QStringLiteral("矿产代码")).toDouble());
    key.statObject = textrules::ToShort(rs.field(QStringLiteral("统计对象")).toDouble());
    key.oreType = KCUTIL::FieldText(rs, QStringLiteral("矿石类型"));
    key.oreGrade = KCUTIL::FieldText(rs, QStringLiteral("矿石品级"));
    key.average = rs.field(QStringLiteral("均值标识")).toBool();
    return key;
}

// "(1)" type, "(2)" grade, "(3)": the stored descriptions of an average-content row, else the names
// of its codes.
QString heading(const db::Connection& conn, const GroupKey& key, bool reserveEditorOpen)
{
    QString type = key.oreType;
    QString grade = key.oreGrade;
    if (!key.average) {
        type = KCUTIL::GetOreTypeName(conn, key.mineral, textrules::ToLong(textrules::Val(key.oreType)));
        grade = KCUTIL::GetOreGradeName(conn, key.mineral, textrules::ToLong(textrules::Val(key.oreGrade)), reserveEditorOpen);
    }
    return QStringLiteral("(1)") + type + kLineFeed + QStringLiteral("(2)") + grade + kLineFeed + QStringLiteral("(3)") +
           kLineFeed;
}

QString componentLine(const db::Recordset& rs)
{
    return KCUTIL::FieldText(rs, QStringLiteral("组分名")) + u' ' + KCUTIL::FieldNumberText(rs, QStringLiteral("组分值")) +
           u' ' + KCUTIL::FieldText(rs, QStringLiteral("组分单位")) + kLineFeed;
}

// One body row per reserve line of the group, or one row without reserve cells when it has none.
void flush(const ReserveSums& sums, const QString& quality, CellRows& rows)
{
    if (quality.isEmpty())
        return;
    bool any = false;
    for (const QString& line : sums.lines) {
        if (line.isEmpty())
            continue;
        rows.push_back(SplitRowText(sums.leading + quality + kTab + line));
        any = true;
    }
    if (!any)
        rows.push_back(SplitRowText(sums.leading + quality));
}

} // namespace

int MillimetresToTwips(double millimetres) { return static_cast<int>(std::lround(millimetres * 1440.0 / 25.4)); }

int ColumnWidthTwips(int column) { return MillimetresToTwips(kColumns[column].millimetres); }

Qt::Alignment BodyAlignment(int column)
{
    return kColumns[column].bodyLeft ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::Alignment(Qt::AlignCenter);
}

CellRows HeaderCells()
{
    CellRows rows(2);
    for (int c = 0; c < kColumnCount; ++c) {
        rows[0][static_cast<size_t>(c)] = QString::fromUtf8(kColumns[c].top);
        rows[1][static_cast<size_t>(c)] = QString::fromUtf8(kColumns[c].bottom);
    }
    return rows;
}

std::vector<CellSpan> MergedCells(const CellRows& cells, const std::array<bool, kColumnCount>& mergeColumns,
                                  bool mergeRows)
{
    const int rowCount = static_cast<int>(cells.size());
    const auto text = [&](int r, int c) -> const QString& { return cells[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
    // The block each cell belongs to, by index into `spans`; -1 for a cell on its own.
    std::vector<std::array<int, kColumnCount>> owner(cells.size());
    for (auto& row : owner)
        row.fill(-1);
    std::vector<CellSpan> spans;

    for (int c = 0; c < kColumnCount; ++c) {
        if (!mergeColumns[static_cast<size_t>(c)])
            continue;
        for (int r = 0; r < rowCount;) {
            int end = r + 1;
            while (end < rowCount && text(end, c) == text(r, c))
                ++end;
            if (end - r > 1) {
                for (int i = r; i < end; ++i)
                    owner[static_cast<size_t>(i)][static_cast<size_t>(c)] = static_cast<int>(spans.size());
                spans.push_back({r, c, end - r, 1});
            }
            r = end;
        }
    }

    if (mergeRows) {
        for (int r = 0; r < rowCount; ++r) {
            const auto free = [&](int c) { return owner[static_cast<size_t>(r)][static_cast<size_t>(c)] < 0; };
            // Below the first row, two cells join only where the cells above them are one block.
            const auto joinedAbove = [&](int c) {
                if (r == 0)
                    return true;
                const int above = owner[static_cast<size_t>(r - 1)][static_cast<size_t>(c)];
                return above >= 0 && above == owner[static_cast<size_t>(r - 1)][static_cast<size_t>(c + 1)];
            };
            for (int c = 0; c < kColumnCount;) {
                int end = c + 1;
                if (free(c))
                    while (end < kColumnCount && free(end) && text(r, end) == text(r, c) && joinedAbove(end - 1))
                        ++end;
                if (end - c > 1) {
                    for (int i = c; i < end; ++i)
                        owner[static_cast<size_t>(r)][static_cast<size_t>(i)] = static_cast<int>(spans.size());
                    spans.push_back({r, c, 1, end - c});
                }
                c = end;
            }
        }
    }

    std::sort(spans.begin(), spans.end(), [](const CellSpan& a, const CellSpan& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return spans;
}

std::vector<CellSpan> HeaderSpans()
{
    std::array<bool, kColumnCount> all;
    all.fill(true);
    return MergedCells(HeaderCells(), all, true);
}

std::vector<CellSpan> BodySpans(const CellRows& body)
{
    std::array<bool, kColumnCount> leading{};
    for (int c = 0; c < 4; ++c)
        leading[static_cast<size_t>(c)] = true;
    return MergedCells(body, leading, false);
}

CellRow SplitRowText(const QString& text)
{
    CellRow row;
    const QStringList cells = text.split(u'\t');
    for (int c = 0; c < kColumnCount && c < cells.size(); ++c)
        row[static_cast<size_t>(c)] = cells[c];
    return row;
}

void GetReserveSums(const db::Connection& conn, const QString& regNumber, int32_t mineralCode, int16_t statObject,
                    bool average, const QString& oreType, const QString& oreGrade, ReserveSums& sums,
                    const ErrorSink& failed)
{
    // Everything is emptied before the first read, so a failure never leaves another group's lines.
    sums = ReserveSums();
    try {
        computeSums(conn, regNumber, mineralCode, statObject, average, oreType, oreGrade, sums);
    } catch (const std::exception& e) {
        failed(e);
    }
}

void BuildReserveBody(const db::Connection& conn, const QString& regNumber, CellRows& rows,
                      const ErrorSink& failed, bool reserveEditorOpen)
{
    db::Recordset rs = conn.query(
        QStringLiteral(
            "SELECT "
            "\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\",\"组分名\",\"组分值\",\"组分单位\",\"均值标识\" "
            "FROM \"质量\" WHERE \"登记号\"=? ORDER BY \"显示序号\", rowid"),
        {db::Value(regNumber)});
    GroupKey previous;
    ReserveSums pending;
    QString quality;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const GroupKey key = keyOf(rs);
        if (!(key == previous)) {
            // Washed coal right after raw coal shares the raw coal's row: its heading and components
            // follow in the same quality cell, and its own reserve lines are not looked up.
            if (key.oreType == QLatin1String("10002") && previous.oreType == QLatin1String("10001")) {
                quality += heading(conn, key, reserveEditorOpen);
            } else {
                flush(pending, quality, rows);
                quality.clear();
                GetReserveSums(conn, regNumber, key.mineral, key.statObject, key.average, key.oreType, key.oreGrade,
                               pending, failed);
                quality = heading(conn, key, reserveEditorOpen);
            }
        }
        quality += componentLine(rs);
        previous = key;
    }
    flush(pending, quality, rows);
}

} // namespace reserves
