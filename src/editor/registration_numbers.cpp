/*
 * Proposes registration numbers and checks the number and dates a clerk typed. A proposal joins
 * the ten-character prefix to the highest serial stored under it plus one; it only reads the
 * database and reserves nothing, so the save has to test the number again. A typed number faces
 * two separate tests: its form, which needs no database, and whether 登记 already holds it. The date
 * lists at the end say which boxes and columns carry a date in three parts.
 */
#include "registration_numbers.h"

#include "registration_shape.h"
#include "text_rules.h"
#include "ui_service.h"

#include <QDate>
#include <cmath>

namespace KCUTIL {

bool RegNoExists(const db::Connection& conn, const QString& number)
{
    return !conn.query(QStringLiteral("SELECT 1 FROM \"登记\" WHERE \"登记号\"=? LIMIT 1"), {db::Value(number)})
                .empty();
}

int16_t GetLastRegSerial(const db::Connection& conn, const QString& prefix, const ui::Ask& tell)
{
    // The range on the number lets the lookup use the 登记号 index instead of reading every row:
    // the numbers that begin with the prefix all lie at or above it and below its successor.
    db::Params params{db::Value(prefix)};
    QString range;
    // Raising the last character's code gives that successor: "1110000242" is bounded by
    // "1110000243". An empty prefix has no last character to raise, so it goes without the range.
    if (!prefix.isEmpty()) {
        QString above = prefix;
        above.back() = QChar(above.back().unicode() + 1);
        range = QStringLiteral(" AND \"登记号\">=? AND \"登记号\"<?");
        params.push_back(db::Value(prefix));
        params.push_back(db::Value(above));
    }
    // Three-digit serials sort the same as text and as numbers, so the first row holds the
    // highest; rowid settles a tie.
    const db::Recordset rs =
        conn.query(QStringLiteral("SELECT \"登记号\" FROM \"登记\" WHERE substr(\"登记号\",1,10)=?") + range +
                       QStringLiteral(" ORDER BY substr(\"登记号\",-3,3) DESC, rowid LIMIT 1"),
                   params);
    if (rs.empty())
        return 0;
    const QString number = rs.field(0).toText();
    if (number.size() != 13)
        tell(QStringLiteral("库内登记号[") + number + QStringLiteral("]位数错，系统无法正确配号！"),
             ui::vbOKOnly | ui::vbInformation, QStringLiteral("警告"));
    return textrules::ToShort(std::trunc(textrules::Val(number.right(3))));
}

int16_t CheckDateParts(const QString& year, const QString& month, const QString& day)
{
    // Blanks count as empty only in this test; the checks below take the texts untrimmed.
    if (year.trimmed().isEmpty() && month.trimmed().isEmpty() && day.trimmed().isEmpty())
        return 0;
    if (year.size() != 4)
        return 1;
    if (!month.isEmpty()) {
        const double m = textrules::Val(month);
        if (m < 1 || m > 12)
            return 2;
    }
    // A year alone or a year with a month is accepted; only a given day makes the whole date be
    // parsed.
    if (day.isEmpty())
        return 0;
    if (!textrules::ParseDateTime(year + u'/' + month + u'/' + day))
        return 3;
    return 0;
}

bool IsRegNoFreeFor(const db::Connection& conn, const QString& number, bool newEntrySelected,
                    const QString& currentRegNumber)
{
    if (!RegNoExists(conn, number))
        return true;
    // A new entry has no row of its own, so a stored number must belong to another registration.
    if (newEntrySelected)
        return false;
    return number == currentRegNumber;
}

} // namespace KCUTIL

namespace editor {

QString RegNumberPrefix(const QString& regionCode, int year)
{
    // Region "110000" and year 2024 give "1110000242". The serial lookup compares exactly ten
    // characters, so the region code must have six.
    return QStringLiteral("1") + regionCode + QString::number(year).mid(2) + QStringLiteral("2");
}

QString ProposeRegNumber(const db::Connection& conn, const QString& regionCode, int year,
                         const ui::Ask& tell)
{
    const QString prefix = RegNumberPrefix(regionCode, year);
    return prefix +
           QStringLiteral("%1").arg(KCUTIL::GetLastRegSerial(conn, prefix, tell) + 1, 3, 10, QLatin1Char('0'));
}

QString RegNumberFormProblem(const QString& text, const QString& tooltip)
{
    // The number rule every way in applies. The form tells a text that is no number of 13
    // characters apart first, as the general number test reads it; a number of another form
    // ("1.23456789012") reads as none in range.
    const regshape::NumberFault fault = regshape::CheckNumber(text, QStringLiteral("1"));
    if (fault == regshape::NumberFault::Length || (fault != regshape::NumberFault::None && !textrules::StrictNumber(text)))
        return QStringLiteral("【") + tooltip + QStringLiteral("】请填写13位代码！");
    // A faulty text that gets this far is a strict number, so only its first digit or its range is
    // left to report.
    switch (fault) {
    case regshape::NumberFault::Kind:
        return QStringLiteral("登记号第一位应该为1！");
    case regshape::NumberFault::Digits:
    case regshape::NumberFault::Range:
        return QStringLiteral("登记号超过范围（应在1110000041000～4659999994999之间）！");
    default:
        return {};
    }
}

const std::vector<DateTriple>& DateTriples()
{
    // {"Kn1Data", 10, 4} means year box 10, month box 11, day box 12, on tab 4.
    static const std::vector<DateTriple> triples = {
        {"Kn1Data", 3, 1},  {"Kn1Data", 10, 4}, {"Kn1Data", 16, 4}, {"Kn1Data", 22, 4}, {"Kn2Data", 14, 2},
        {"Kn3Data", 1, 2},  {"Kn3Data", 4, 2},  {"Kn3Data", 18, 2}, {"Kn3Data", 25, 2}, {"Kn3Data", 31, 2},
    };
    return triples;
}

bool IsDateColumn(const QString& column)
{
    // A date column missing here would have its three boxes stored as separate texts instead of
    // one date.
    static const QStringList columns = {
        QStringLiteral("填表日期"), QStringLiteral("核实日期"),     QStringLiteral("审定日期"),
        QStringLiteral("初审日期"), QStringLiteral("有效期止"),     QStringLiteral("野外完成日期"),
        QStringLiteral("报告提交日期"), QStringLiteral("评审日期"), QStringLiteral("备案日期"),
        QStringLiteral("可行性完成日期"),
    };
    return columns.contains(column);
}

} // namespace editor
