/*
 * Answers two questions from the attached statistics database: whether a deduction key has
 * records, and what holdings it has. Both paths turn their text arguments into numbers, open a
 * read-only connection of their own and send bound parameters through queryStatistics. The helpers
 * turn database errors into StatisticsError, which VerifyInStatisticsDb folds into result -1 while
 * LoadStatReserves lets it reach the caller. The configured folder and file name come from the
 * shared TjkConfig at each call, so a changed setting takes effect at the next one.
 */
#include "statistics_db.h"

#include "db.h"
#include "errors.h"
#include "field_helpers.h"
#include "program.h"
#include "program_state.h"
#include "text_rules.h"

#include <QFileInfo>

namespace reserves {

namespace {

db::ConnectionPtr openStatisticsDb()
{
    const QString path = StatisticsDbPath();
    const QFileInfo info(path);
    // Checked before opening so that a missing file, or a folder at that path, gets its own
    // message instead of the unreadable-database one.
    if (!info.exists() || !info.isFile())
        throw StatisticsError(QStringLiteral("统计库文件不存在：") + path);
    try {
        return db::Connection::Open(path, db::Connection::Mode::ReadOnly);
    } catch (const platform::AppError& e) {
        // A damaged Access file is refused with what is wrong with it.
        throw StatisticsError(db::IsAccessFile(path) ? e.description() : QStringLiteral("统计库不是可读的数据库：") + path);
    }
}

db::Recordset queryStatistics(db::Connection& conn, const QString& sql, const db::Params& params)
{
    // Callers catch StatisticsError alone, so a database error has to be converted here; its
    // description is kept as the detail behind the general message.
    try {
        return conn.query(sql, params);
    } catch (const platform::AppError& e) {
        throw StatisticsError(QStringLiteral("统计库缺少所需的表或列：") + e.description());
    }
}

double yearNumber(const QString& year)
{
    // The year is bound as a number, so text that is not strictly numeric is refused here rather
    // than left to match no row.
    const auto n = textrules::StrictNumber(year);
    if (!n)
        throw StatisticsError(QStringLiteral("统计年度不是数字：") + year);
    return *n;
}

} // namespace

// The base class carries the cause as UTF-8 for what(), while cause_ keeps the QString that the
// message is built from.
StatisticsError::StatisticsError(const QString& cause) : std::runtime_error(cause.toStdString()), cause_(cause) {}

QString StatsYearOfRegistration(const QString& regNumber)
{
    // For "1002210512" the last six characters are "210512", the first two of those are "21", and
    // the year is 2021. A number shorter than six characters is taken whole, so its first two
    // characters count.
    const QString two = regNumber.right(6).left(2);
    return QString::number(2000 + static_cast<int>(textrules::Val(two)));
}

QString StatisticsDbPath()
{
    const auto& tjk = myvbs::vars.TjkConfig;
    return program::JoinPath(tjk.TjkFolder, tjk.TjkFileName);
}

StatsCheck VerifyInStatisticsDb(const QString& regNumber, const QString& areaNumber, const QString& classNumber)
{
    const auto& tjk = myvbs::vars.TjkConfig;
    // Not attached means that both parts are empty. With just one of them set the path is still
    // built and tried, and a failure there is reported as -1.
    if (tjk.TjkFolder.isEmpty() && tjk.TjkFileName.isEmpty())
        return {-2, {}, {}};
    // Worked out before the try block so that a result of -1 can still report the year.
    const QString year = StatsYearOfRegistration(regNumber);
    try {
        const auto conn = openStatisticsDb();
        const auto cls = textrules::StrictNumber(classNumber);
        if (!cls)
            throw StatisticsError(QStringLiteral("登记分类编号不是数字：") + classNumber);
        const double y = yearNumber(year);
        const auto rs = queryStatistics(*conn,
                                        QStringLiteral("SELECT count(*) FROM \"KCL_ZYCL\" WHERE \"KQBH\"=? AND \"DJFLBH\"=? "
                                                       "AND (\"ND\"=? OR \"ND\"=?)"),
                                        {areaNumber, *cls, y, y - 1});
        // A count without GROUP BY yields one row even when nothing matches, so row 0 can be read
        // without an eof test. For 2021 the query accepts records of 2021 and 2020.
        return {static_cast<int16_t>(rs.row(0)[0].toInt64() > 0 ? 1 : -3), {}, year};
    } catch (const StatisticsError& e) {
        return {-1, e.cause(), year};
    }
}

QString StatsCheckMessage(const StatsCheck& check)
{
    // Result 1 falls to the default and gives an empty text, so an empty answer means there is
    // nothing to tell.
    switch (check.result) {
    case -2:
        return QStringLiteral("请挂接统计库！");
    case -1:
        return QStringLiteral("无法获取统计库连接，请检查统计库配置！") +
               (check.cause.isEmpty() ? QString() : QStringLiteral("\n") + check.cause);
    case -3:
        return QStringLiteral("统计库中无对应记录，请重新填写扣减矿区编号！");
    default:
        return {};
    }
}

std::vector<StatRow> LoadStatReserves(const QString& year, const QString& areaNumber, const QString& classNumber)
{
    const double y = yearNumber(year);
    const auto cls = textrules::StrictNumber(classNumber);
    if (!cls)
        throw StatisticsError(QStringLiteral("登记分类编号不是数字：") + classNumber);
    const auto conn = openStatisticsDb();
    // When the join finds no KCL_CB06_KC row the flag is null, the comparison is not true, and the
    // ELSE branch is taken.
    const QString unit = QStringLiteral("CASE WHEN b.\"JSDWBS\"=1 THEN b.\"JSLDW\" ELSE b.\"KSLDW\" END");
    // Summing by class inside one group puts the year-end figures (19001) and the year-start
    // figures (19012) side by side in a single result row; a group that has just one class shows 0
    // for the other.
    const QString sum = QStringLiteral("SUM(CASE WHEN z.\"ZYCLLB\"=%1 THEN z.\"%2\" ELSE 0 END)");
    // The left joins keep holdings whose codes have no entry in the code tables. TJDX and KCDM are
    // grouped without being selected, so rows that read alike but differ in these codes stay
    // apart. The 4 in ORDER BY is the fourth selected column, the unit.
    const QString sql =
        QStringLiteral("SELECT b.\"KCMC\" AS \"矿产名称\", b.\"JSDWBS\" AS \"标识\", z.\"KCZH\" AS \"矿产组合\", ") + unit +
        QStringLiteral(" AS \"单位\", t.\"KSLXMC\" AS \"矿石类型\", g.\"KSPJMC\" AS \"矿石品级\", z.\"ZYCLLX\" AS \"资源储量类型\", ") +
        sum.arg(19001).arg(QStringLiteral("JSL")) + QStringLiteral(" AS \"年末金属量保有\", ") + sum.arg(19001).arg(QStringLiteral("KSL")) +
        QStringLiteral(" AS \"年末矿石量保有\", ") + sum.arg(19012).arg(QStringLiteral("JSL")) + QStringLiteral(" AS \"年初金属量保有\", ") +
        sum.arg(19012).arg(QStringLiteral("KSL")) +
        QStringLiteral(" AS \"年初矿石量保有\" FROM \"KCL_ZYCL\" AS z "
                       "LEFT JOIN \"KCL_CB06_KC\" AS b ON b.\"KCDM\"=z.\"KCDM\" AND b.\"TJDX\"=z.\"TJDX\" "
                       "LEFT JOIN \"KCL_CB02_KSLX\" AS t ON t.\"KCDM\"=z.\"KCDM\" AND t.\"KSLX\"=z.\"KSLX\" "
                       "LEFT JOIN \"KCL_CB03_KSPJ\" AS g ON g.\"KCDM\"=z.\"KCDM\" AND g.\"KSPJ\"=z.\"KSPJ\" "
                       "WHERE z.\"ND\"=? AND z.\"KQBH\"=? AND z.\"DJFLBH\"=? AND z.\"ZYCLLB\" IN (19001, 19012) "
                       "GROUP BY b.\"KCMC\", b.\"JSDWBS\", z.\"KCZH\", z.\"TJDX\", ") +
        unit + QStringLiteral(", t.\"KSLXMC\", g.\"KSPJMC\", z.\"ZYCLLX\", z.\"KCDM\" "
                              "ORDER BY z.\"KCDM\", b.\"KCMC\", b.\"JSDWBS\", z.\"KCZH\", z.\"TJDX\", 4, t.\"KSLXMC\", "
                              "g.\"KSPJMC\", z.\"ZYCLLX\"");
    db::Recordset rs = queryStatistics(*conn, sql, {y, areaNumber, *cls});
    std::vector<StatRow> rows;
    for (; !rs.eof(); rs.moveNext()) {
        StatRow row;
        const auto text = [&](const char* column) { return KCUTIL::FieldText(rs, QString::fromUtf8(column)); };
        const auto number = [&](const char* column) { return KCUTIL::FieldNumberOrZero(rs, QString::fromUtf8(column)); };
        row.cells = {text("矿产名称"), text("矿产组合"), text("单位"), text("矿石类型"), text("矿石品级"), number("资源储量类型")};
        const bool metal = number("标识") == QLatin1String("1");
        // With the flag at 1, a metal amount of 12 and an ore amount of 340 become three lines,
        // 12, a rule and 340; otherwise the cell is just 340. Year-start goes to cell 6 and
        // year-end to cell 7, the reverse of their order in the query.
        const auto holdings = [&](const char* metalColumn, const char* oreColumn) {
            return metal ? number(metalColumn) + QStringLiteral("\n──\n") + number(oreColumn) : number(oreColumn);
        };
        row.cells[6] = holdings("年初金属量保有", "年初矿石量保有");
        row.cells[7] = holdings("年末金属量保有", "年末矿石量保有");
        row.heightTwips = metal ? 650 : 325;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace reserves
