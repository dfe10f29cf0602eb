/*
 * Pins down what the built template database holds: its tables, version, column order and code
 * tables. Each test opens the file through openTemplate() and asks it with queries or column
 * lists. The connection is read-only, so no test can change the built file for the next one.
 */
#include "db.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

db::ConnectionPtr openTemplate()
{
    return db::Connection::Open(testing_support::BuiltTemplatePath(), db::Connection::Mode::ReadOnly);
}

// Keeps the order in which tableColumns lists the columns, which the column order test depends on.
QStringList columnNames(const db::Connection& conn, const QString& table)
{
    QStringList names;
    for (const auto& c : conn.tableColumns(table))
        names << c.name;
    return names;
}

TEST(Template, HoldsEveryTableWithItsParameters)
{
    const auto conn = openTemplate();
    for (const char* table : {"报告", "查明", "登记", "停办", "压覆", "占用", "质量", "资源储量", "坐标", "参数表", "数据库参数",
                              "cb01", "cb02", "cb03", "cb04", "cb05", "cb06", "cb08", "cb09", "cb13"})
        EXPECT_TRUE(conn->hasTable(QString::fromUtf8(table))) << table;
    EXPECT_EQ(conn->query(QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\"")).field(0).toText(), QStringLiteral("2.0"));
    EXPECT_EQ(conn->query(QStringLiteral("SELECT count(*) FROM \"参数表\"")).field(0).toInt64(), 1);
    // The record tables must be empty, since databases copied from the template would otherwise
    // start with foreign records.
    for (const char* table : {"查明", "登记", "报告", "坐标", "质量", "资源储量", "停办", "占用", "压覆"})
        EXPECT_EQ(conn->query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromUtf8(table))).field(0).toInt64(), 0) << table;
}

TEST(Template, ReserveTablesKeepTheirColumnOrder)
{
    const auto conn = openTemplate();
    // Joined into one string, so a moved, renamed, missing or extra column fails the comparison
    // alike.
    EXPECT_EQ(columnNames(*conn, QStringLiteral("质量")).join(u','),
              QStringLiteral("登记号,矿产代码,统计对象,矿石类型,矿石品级,组分名,组分值,组分单位,均值标识,显示序号"));
    EXPECT_EQ(columnNames(*conn, QStringLiteral("资源储量")).join(u','),
              QStringLiteral("登记号,矿产代码,统计对象,矿石类型,矿石品级,储量类型,金属量1,矿石量1,基础储量类型,金属量2,矿石量2,"
                             "资源量类型,金属量3,矿石量3,矿产组合码,矿产组合,原登记号,显示序号,扣矿区编号,扣登记分类编号"));
    // For these tables only the presence of the three columns matters, not their position.
    for (const char* table : {"查明", "占用", "停办", "压覆"}) {
        const QStringList cols = columnNames(*conn, QString::fromUtf8(table));
        for (const char* col : {"登记号", "行政区代码", "矿区编号"})
            EXPECT_TRUE(cols.contains(QString::fromUtf8(col))) << table << "." << col;
    }
}

TEST(Template, CodeTablesHoldRealRegionsAndTheNamedCodes)
{
    const auto conn = openTemplate();
    // Answers are compared as text. A comparison inside SELECT yields 1 when it holds, which lets
    // a lower bound such as count(*) > 2800 sit beside exact values. The substr condition picks
    // codes whose last four digits are zero: 410000 counts, 410100 does not.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT MC FROM cb08 WHERE DM=110000", "北京市"},
        {"SELECT MC FROM cb08 WHERE DM=410000", "河南省"},
        {"SELECT MC FROM cb08 WHERE DM=410100", "郑州市"},
        {"SELECT count(*) FROM cb08 WHERE substr(DM,3,4)='0000'", "31"},
        {"SELECT count(*) > 2800 FROM cb08", "1"},
        {"SELECT count(DISTINCT \"矿石品级\") FROM cb03 WHERE \"矿产代码\"=11001 AND \"矿石品级\" BETWEEN 1 AND 30", "30"},
        {"SELECT count(*) >= 20 FROM cb06", "1"},
        {"SELECT count(*) FROM cb06 WHERE \"矿产代码\"=11001", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(conn->query(QString::fromUtf8(c.sql)).field(0).toText().toStdString(), c.expected) << c.sql;
}

} // namespace
