/*
 * Turns a region code text into SQL conditions on the kind tables and their child tables, and
 * lists the regions a database holds as a tree. FromText fixes the normalised text and its kind
 * once; the condition methods and params() both branch on that kind, so the SQL and the values
 * bound to it must come from the same filter. Callers run require() before using a filter to
 * change data, since it stops text that names no region. Tree keys lead back in: RegionCodeOfKey
 * strips the level letter and FromText accepts the rest as a prefix or a full code.
 */
#include "region_filter.h"

#include "errors.h"
#include "exchange_messages.h"
#include "text_rules.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace exchange {

namespace {
// The order matters: RegionCodes reads the first entry alone when not all kinds are wanted.
const QStringList kKinds = {QStringLiteral("查明"), QStringLiteral("占用"), QStringLiteral("停办"), QStringLiteral("压覆")};
}

RegionFilter RegionFilter::FromText(const QString& text)
{
    RegionFilter f;
    // Blanks only: a tab or an ideographic space is no part of a code and leaves it naming no region.
    QString t = textrules::Trim(text);
    // Trailing zero pairs mark a wider region, so they are cut to leave a prefix: "110000" becomes
    // "11", "110100" becomes "1101", while "110101" stays whole. The four-zero test must come
    // first, because such a text also ends in two zeros.
    if (t.endsWith(QLatin1String("0000")))
        t = t.left(2);
    else if (t.endsWith(QLatin1String("00")))
        t = t.left(4);
    f.text_ = t;
    if (t.isEmpty())
        f.kind_ = Kind::None;
    else if (t.size() == 2 || t.size() == 4 || t.size() == 6) {
        // Only ASCII digits count, so "11010a" becomes NotANumber, while "1101012" fails on its
        // length and becomes NoCondition.
        const bool digits = std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        f.kind_ = !digits ? Kind::NotANumber : t.size() == 6 ? Kind::Code : Kind::Prefix;
    } else
        f.kind_ = Kind::NoCondition;
    return f;
}

// Empty text is accepted here: it means no region, hence every row.
std::optional<QString> RegionFilter::refusal() const
{
    if (kind_ == Kind::NotANumber)
        return msg::RegionCodeNotNumber(text_);
    if (kind_ == Kind::NoCondition)
        return msg::RegionCodeNoRegion(text_);
    return std::nullopt;
}

void RegionFilter::require() const
{
    if (const std::optional<QString> text = refusal())
        throw platform::AppError(platform::err::kInvalidCall, QString::fromUtf8(platform::kAppSource), *text);
}

QString RegionFilter::kindCondition(const QString& alias) const
{
    const QString column = alias + QStringLiteral(".\"行政区代码\"");
    if (kind_ == Kind::Code)
        return column + QStringLiteral("=?");
    // Compares the leading characters of the code as text, so "1101" takes 110101 and 110102 but
    // not 110201.
    return QStringLiteral("substr(CAST(%1 AS TEXT),1,%2)=?").arg(column).arg(text_.size());
}

QString RegionFilter::kindWhere(const QString& alias) const
{
    return hasCondition() ? QStringLiteral(" WHERE ") + kindCondition(alias) : QString();
}

// At most one value, for the single placeholder of kindCondition. Its type matters: a full code is
// compared with the column as a number, but a prefix must be bound as text, because in SQLite the
// text from substr never equals an integer.
db::Params RegionFilter::params() const
{
    if (kind_ == Kind::Code)
        return {db::Value(static_cast<int64_t>(text_.toLongLong()))};
    if (kind_ == Kind::Prefix)
        return {db::Value(text_)};
    return {};
}

// The kind table's region condition sits inside the subquery, so params() serves this condition
// too. Without a region it takes the children of every row in the kind table.
QString RegionFilter::childCondition(const QString& kindTable) const
{
    return QStringLiteral("\"登记号\" IN (SELECT K.\"登记号\" FROM %1 K").arg(db::QuoteIdentifier(kindTable)) + kindWhere() + u')';
}

QStringList RegionCodes(const db::Connection& conn, bool allKinds)
{
    QStringList codes;
    const auto read = [&](const QString& table, const std::function<void(const db::Value&)>& take) {
        db::Statement st = conn.prepare(
            QStringLiteral("SELECT DISTINCT \"行政区代码\" FROM %1 ORDER BY \"行政区代码\"").arg(db::QuoteIdentifier(table)));
        while (st.next())
            take(st.value(0));
    };
    if (!allKinds) {
        read(kKinds.first(), [&](const db::Value& v) {
            const QString code = v.toText();
            if (!code.isEmpty())
                codes << code;
        });
        return codes;
    }
    // Codes from several tables are merged as numbers, so one stored in two kinds appears once;
    // those that read as zero are dropped.
    QSet<int32_t> seen;
    std::vector<int32_t> values;
    for (const QString& table : kKinds)
        read(table, [&](const db::Value& v) {
            const int32_t code = textrules::ToLong(textrules::Val(v.toText()));
            if (code != 0 && !seen.contains(code)) {
                seen.insert(code);
                values.push_back(code);
            }
        });
    // Each table came sorted on its own, so the merged list needs its own sort; RegionTree relies
    // on codes of one province and city being adjacent.
    std::sort(values.begin(), values.end());
    for (int32_t v : values)
        codes << QString::number(v);
    return codes;
}

std::vector<RegionTreeNode> RegionTree(const db::Connection& conn, bool allKinds)
{
    const QStringList codes = RegionCodes(conn, allKinds);
    std::vector<RegionTreeNode> nodes;
    if (codes.isEmpty())
        return nodes;
    // One read of the names; the first row of a code wins, codes compared as numbers.
    QHash<int64_t, QString> names;
    if (conn.hasTable(QStringLiteral("cb08"))) {
        db::Statement st = conn.prepare(QStringLiteral("SELECT \"DM\", \"MC\" FROM \"cb08\" ORDER BY rowid"));
        while (st.next()) {
            const int64_t dm = static_cast<int64_t>(textrules::Val(st.value(0).toText()));
            if (!names.contains(dm))
                names.insert(dm, st.value(1).toText());
        }
    }
    const auto nameOf = [&](const QString& code) {
        const auto it = names.constFind(static_cast<int64_t>(textrules::Val(code)));
        return it == names.constEnd() ? code : *it;
    };
    // A node is added whenever the two- or four-digit prefix changes, parents before children.
    // Codes 110101, 110102 and 110201 give A11, B1101, C110101, C110102, B1102, C110201.
    QString province, city, previous;
    for (const QString& code : codes) {
        if (code == previous)
            continue;
        previous = code;
        const QString p = code.left(2), c = code.left(4);
        if (p != province) {
            nodes.push_back({QStringLiteral("A") + p, nameOf(p + QStringLiteral("0000")), QString(), true});
            province = p;
            city.clear();
        }
        if (c != city) {
            nodes.push_back({QStringLiteral("B") + c, nameOf(c + QStringLiteral("00")), QStringLiteral("A") + p, false});
            city = c;
        }
        nodes.push_back({QStringLiteral("C") + code, nameOf(code), QStringLiteral("B") + c, false});
    }
    return nodes;
}

QString RegionCodeOfKey(const QString& key) { return key.trimmed().mid(1); }

QString RegionNameOfCode(const db::Connection& conn, const QString& codeText)
{
    const RegionFilter filter = RegionFilter::FromText(codeText);
    if (!filter.hasCondition())
        return {};
    // Pads a prefix back to the six-digit form the name table is searched by, "1101" to "110100";
    // that padded code is also the answer when no name is found.
    const QString code = filter.normalised().leftJustified(6, u'0');
    if (!conn.hasTable(QStringLiteral("cb08")))
        return code;
    const db::Recordset rs = conn.query(QStringLiteral(R"(SELECT "MC" FROM "cb08" WHERE "DM" = ? ORDER BY rowid LIMIT 1)"),
                                        {db::Value(static_cast<int64_t>(code.toLongLong()))});
    return rs.empty() || rs.field(0).isNull() ? code : rs.field(0).toText();
}

} // namespace exchange
