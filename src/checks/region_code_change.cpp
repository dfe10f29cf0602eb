/*
 * Checks a typed region code and replaces it by another across the kind tables. ValidateRegionCode
 * works on the text and leaves the two database questions to the caller's lookups. Counting and
 * updating both take their tables from KindTables, so for one scope the number put into the
 * question and the rows changed come from the same tables.
 */
#include "region_code_change.h"

namespace data_modification {

namespace {

// Accepts ASCII digits only, so full-width digits fail. An empty text passes, so emptiness has to
// be tested separately.
bool allDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Codes are compared as numbers: " 110101 " is bound as 110101, and text that is not a number
// would be bound as 0.
db::Value codeValue(const QString& code) { return db::Value(static_cast<int64_t>(code.trimmed().toLongLong())); }

} // namespace

QStringList KindTables(Scope scope)
{
    if (scope == Scope::IdentifiedOnly)
        return {QStringLiteral("查明")};
    return {QStringLiteral("查明"), QStringLiteral("占用"), QStringLiteral("停办"), QStringLiteral("压覆")};
}

QString ValidateRegionCode(const QString& code, Which which, const CodeLookups& lookups)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return QStringLiteral("替换的内容不能为空！");
    if (c.size() != 6 || !allDigits(c))
        return QStringLiteral("行政区代码为6位有效数字！");
    // Only a new code must have county form: 110100 is refused here, yet passes as an old code if
    // a registration holds it.
    if (which == Which::NewCode) {
        if (c.startsWith(u'0'))
            return QStringLiteral("行政区代码首位不能为零！");
        if (c.endsWith(QStringLiteral("00")))
            return QStringLiteral("必须填写县级行政区代码！");
        if (!lookups.inDictionary(c))
            return QStringLiteral("行政区词表中不存在此行政区代码！");
    } else if (!lookups.inRegistrations(c)) {
        return QStringLiteral("登记表表中不存在此行政区代码！");
    }
    return {};
}

bool RegionCodeInDictionary(const db::Connection& conn, const QString& code)
{
    return conn.query(QStringLiteral(R"(SELECT count(*) FROM "cb08" WHERE "DM" = ?)"), {codeValue(code)}).field(0).toInt64() >= 1;
}

bool CountRegionCodeInTable(const db::Connection& conn, const QString& code, const QString& table)
{
    return !conn.query(QStringLiteral(R"(SELECT 1 FROM %1 WHERE "行政区代码" = ? LIMIT 1)").arg(db::QuoteIdentifier(table)),
                       {codeValue(code)})
                .empty();
}

int64_t CountRegionCodeRegistrations(const db::Connection& conn, const QString& code, Scope scope)
{
    int64_t count = 0;
    for (const QString& table : KindTables(scope))
        count += conn.query(QStringLiteral(R"(SELECT count(*) FROM %1 WHERE "行政区代码" = ?)").arg(db::QuoteIdentifier(table)),
                            {codeValue(code)})
                     .field(0)
                     .toInt64();
    return count;
}

QString ReplaceQuestion(const QString& oldCode, const QString& newCode, int64_t registrations)
{
    return QStringLiteral("确定将行政区代码【%1】改为【%2】吗？共%3个登记。")
        .arg(oldCode.trimmed(), newCode.trimmed(), QString::number(registrations));
}

void ReplaceRegionCode(db::Connection& conn, const QString& newCode, const QString& oldCode, Scope scope)
{
    db::Transaction tx(conn);
    // The new code is bound to SET and the old one to WHERE; ReplaceQuestion takes the two in the
    // opposite order.
    for (const QString& table : KindTables(scope))
        conn.execute(QStringLiteral(R"(UPDATE %1 SET "行政区代码" = ? WHERE "行政区代码" = ?)").arg(db::QuoteIdentifier(table)),
                     {codeValue(newCode), codeValue(oldCode)});
    tx.commit();
}

} // namespace data_modification
