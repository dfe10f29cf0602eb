#include "query_conditions.h"

#include "text_rules.h"

#include <cmath>

namespace editor {

QueryState& ProcessQueryState()
{
    static QueryState state;
    return state;
}

std::function<void(QueryState&)>& QueryDialog()
{
    static std::function<void(QueryState&)> open;
    return open;
}

namespace {

// Every like-match escapes with '\', so that only the pattern's own wildcards are wildcards.
const QString kLike = QStringLiteral(" LIKE ? ESCAPE '\\'");

QString Escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

// The columns are written with their table in both condition texts: 查明 is never aliased by the
// navigation statements, and in the reserve join 登记号 is a column of both tables.
QString Column(const char* name) { return QStringLiteral("\"查明\".\"") + QString::fromUtf8(name) + u'"'; }

void Add(NAVIGATE::QueryCondition& q, const QString& sql, const db::Value& value)
{
    q.chamingSql += QStringLiteral(" and ") + sql;
    q.chamingParams.push_back(value);
}

// 矿产代码 is compared as a number; a code that does not read as one matches no reserve row.
db::Value MineralCode(const QString& text)
{
    const std::optional<double> n = textrules::StrictNumber(text);
    if (!n)
        return db::Value();
    if (std::floor(*n) == *n && std::fabs(*n) < 9.0e15)
        return db::Value(static_cast<int64_t>(*n));
    return db::Value(*n);
}

} // namespace

QString ContainsPattern(const QString& text) { return u'%' + Escaped(text) + u'%'; }

QString BeginsWithPattern(const QString& text) { return Escaped(text) + u'%'; }

QueryBuild BuildQueryCondition(const QueryInputs& inputs)
{
    QueryBuild out;
    NAVIGATE::QueryCondition& q = out.condition;
    const auto trimmed = [&](int box) { return textrules::Trim(inputs[static_cast<size_t>(box)]); };
    const auto fail = [&](int box, const char* message) {
        out.failedBox = box;
        out.message = QString::fromUtf8(message);
        return out;
    };

    // Characters 8 and 9 of a registration number are the last two digits of the year it was made.
    const QString year = trimmed(kYearBox);
    if (!year.isEmpty()) {
        if (year.size() != 4 || !textrules::StrictNumber(year))
            return fail(kYearBox, "请填写4位数值！");
        Add(q, QStringLiteral("substr(") + Column("登记号") + QStringLiteral(",8,2)=?"), db::Value(year.mid(2, 2)));
    }

    const QString number = trimmed(kRegNumberBox);
    if (!number.isEmpty()) {
        if (!textrules::StrictNumber(number))
            return fail(kRegNumberBox, "请填写数字！");
        Add(q, Column("登记号") + kLike, db::Value(ContainsPattern(number)));
    }

    if (const QString holder = trimmed(kHolderBox); !holder.isEmpty())
        Add(q, Column("探矿权人") + kLike, db::Value(ContainsPattern(holder)));
    if (const QString name = trimmed(kAreaNameBox); !name.isEmpty())
        Add(q, Column("矿区名称") + kLike, db::Value(ContainsPattern(name)));

    // The code is a number column: its digits are matched as text, the typed code being their start.
    const QString region = trimmed(kRegionBox);
    if (!region.isEmpty()) {
        if (!textrules::StrictNumber(region))
            return fail(kRegionBox, "请填写数值型代码！");
        Add(q, QStringLiteral("CAST(") + Column("行政区代码") + QStringLiteral(" AS TEXT)") + kLike,
            db::Value(BeginsWithPattern(region)));
    }

    if (const QString area = trimmed(kAreaNumberBox); !area.isEmpty())
        Add(q, Column("矿区编号") + kLike, db::Value(ContainsPattern(area)));

    // A mineral switches the navigation to its reserve join: the mineral first, then the same
    // conditions on 查明.
    const QString mineral = trimmed(kMineralBox);
    if (!mineral.isEmpty()) {
        q.reserveSql = QStringLiteral(" and \"资源储量\".\"矿产代码\"=?") + q.chamingSql;
        q.reserveParams = {MineralCode(mineral)};
        q.reserveParams.insert(q.reserveParams.end(), q.chamingParams.begin(), q.chamingParams.end());
    }
    return out;
}

} // namespace editor
