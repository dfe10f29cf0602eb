/*
 * Checks the two stages that judge a registration: first its number, then how many rows it has in
 * each table. CheckNumber gets the kinds it may accept as a string of first digits, while
 * CheckShape gets a description of the tables and a callback that counts rows. The row cases count
 * from an in-memory map, so no database is needed. A fault in the number ends the check before the
 * callback is used.
 */
#include "registration_shape.h"

#include <gtest/gtest.h>

namespace {

using regshape::NumberFault;
using regshape::RowFault;

const regshape::Tables& RegistrationTables()
{
    // Built on the first call and then shared, so the returned reference stays valid. In order:
    // the table every registration needs once, the main table for each kind (here only kind 1),
    // and the tables that may have one row or none.
    static const regshape::Tables tables{QStringLiteral("登记"), {{u'1', QStringLiteral("查明")}},
                                         {QStringLiteral("报告"), QStringLiteral("坐标")}};
    return tables;
}

TEST(RegistrationShape, NumberFaultsInTheFormsOrder)
{
    // The first fault found is the one reported. The empty text is a Length fault, and a
    // 13-character text starting with a blank is a Kind fault although a blank is no digit either.
    // Full-width digits are Digits faults.
    const struct {
        const char* number;
        NumberFault fault;
    } cases[] = {
        {"111011309200", NumberFault::Length},   {"11101130920011", NumberFault::Length}, {"", NumberFault::Length},
        {"2410102242001", NumberFault::Kind},    {" 141010224200", NumberFault::Kind},    {"1ABCDEFGHIJKL", NumberFault::Digits},
        {"1'; DROP--x1x", NumberFault::Digits},  {"1410102242００1", NumberFault::Digits}, {"1110000041000", NumberFault::Range},
        {"1110000040999", NumberFault::Range},   {"1110000041001", NumberFault::None},    {"1999999999999", NumberFault::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(regshape::CheckNumber(QString::fromUtf8(c.number), QStringLiteral("1")), c.fault) << c.number;
    // The range's upper end is reached only by kinds the caller takes.
    EXPECT_EQ(regshape::CheckNumber(QStringLiteral("4659999994998"), QStringLiteral("1234")), NumberFault::None);
    // Both ends of the range are shut out: 1110000041000 and 4659999994999 fail, while
    // 1110000041001 and 4659999994998 pass.
    EXPECT_EQ(regshape::CheckNumber(QStringLiteral("4659999994999"), QStringLiteral("1234")), NumberFault::Range);
}

TEST(RegistrationShape, OneRowTablesOnceOrAtMostOnce)
{
    // Tables outside the description are ignored, so five rows in 质量 do no harm. The last column
    // is the table the fault must name, empty when there is none.
    const struct {
        const char* name;
        std::map<QString, qsizetype> rows;
        RowFault fault;
        const char* table;
    } cases[] = {
        {"whole", {{"登记", 1}, {"查明", 1}, {"报告", 1}, {"坐标", 1}, {"质量", 5}}, RowFault::None, ""},
        {"without 报告 and 坐标", {{"登记", 1}, {"查明", 1}}, RowFault::None, ""},
        {"only the main row", {{"查明", 1}}, RowFault::Missing, "登记"},
        {"no main row", {{"登记", 1}}, RowFault::Missing, "查明"},
        {"two common rows", {{"登记", 2}, {"查明", 1}}, RowFault::Repeated, "登记"},
        {"two main rows", {{"登记", 1}, {"查明", 2}}, RowFault::Repeated, "查明"},
        {"two 报告", {{"登记", 1}, {"查明", 1}, {"报告", 2}}, RowFault::Repeated, "报告"},
        {"three 坐标", {{"登记", 1}, {"查明", 1}, {"坐标", 3}}, RowFault::Repeated, "坐标"},
    };
    for (const auto& c : cases) {
        // A table absent from the map counts as 0 rows; calling at() for it would throw.
        const regshape::ShapeFault f = regshape::CheckShape(QStringLiteral("1110000041001"), RegistrationTables(),
                                                            [&](const QString& t) { return c.rows.count(t) ? c.rows.at(t) : 0; });
        EXPECT_EQ(f.number, NumberFault::None) << c.name;
        EXPECT_EQ(f.rows, c.fault) << c.name;
        EXPECT_EQ(f.table, QString::fromUtf8(c.table)) << c.name;
        EXPECT_EQ(f.sound(), c.fault == RowFault::None) << c.name;
    }
    // A number of a kind without a main table is refused before any row is counted.
    const regshape::ShapeFault f = regshape::CheckShape(QStringLiteral("2110000041001"), RegistrationTables(),
                                                        [](const QString&) -> qsizetype { ADD_FAILURE(); return 1; });
    EXPECT_EQ(f.number, NumberFault::Kind);
}

} // namespace
