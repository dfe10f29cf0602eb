/*
 * Checks a registration database for missing, illogical and inconsistent data and writes the
 * findings to a text report. RunSqlCheck first rules out path clashes, then has MakeTempDb copy
 * the registration tables into a scratch database made from a template. The chosen groups of
 * checks run on that copy, where they can also create work tables, so the source is only read.
 * Findings reach the report through PutRecords, which counts a query's rows, writes a heading and
 * lists the records. The report must be committed at the end to take effect.
 */
#include "sql_check.h"

#include "errors.h"
#include "file_helpers.h"
#include "messages.h"
#include "program.h"
#include "report_file.h"
#include "text_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace checks {

namespace {

const char* const kRegistrationTables[] = {"登记", "查明", "占用", "停办", "压覆", "资源储量", "质量", "坐标", "报告"};
const char* const kDroppedTables[] = {"cb01", "cb04", "cb08", "cb13", "参数表"};

const QString kTwoEnds = QStringLiteral("\r\n\r\n");
const QString kOneEnd = QStringLiteral("\r\n");
// These five columns identify a group of ore rows. The same text serves SELECT, GROUP BY and ORDER
// BY, and the work tables are filled by position, so their first five columns must keep this
// order.
const QString kKey = QStringLiteral("\"登记号\",\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\"");

QString Q(const char* name) { return db::QuoteIdentifier(QString::fromUtf8(name)); }

// Null or blanks only.
QString Blank(const char* column) { return QStringLiteral("(trim(%1) = '' OR %1 IS NULL)").arg(Q(column)); }
// Null or 0.
QString Unset(const char* column) { return QStringLiteral("(%1 = 0 OR %1 IS NULL)").arg(Q(column)); }

// The result has no brackets of its own, so it has to stand alone after WHERE, and an empty list
// would leave that clause without a condition.
QString AnyOf(const QStringList& conditions) { return conditions.join(QStringLiteral(" OR ")); }

QString Cols(std::initializer_list<const char*> names)
{
    QStringList l;
    for (const char* n : names)
        l << Q(n);
    return l.join(u',');
}

// Absolute and cleaned; canonical where the file exists, so links and "." parts do not hide it.
QString Normalised(const QString& path)
{
    // canonicalFilePath is empty for a file that does not exist, as on a first run when there is
    // no report yet; the cleaned absolute path is used then.
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

// A file that is already absent counts as removed; only a failed removal throws.
void RemoveFile(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw platform::AppError(platform::err::kPathFileAccess, QString::fromUtf8(platform::kAppSource),
                                 platform::msg::PathAccessError(path));
}

// Null becomes an empty text, so its line in the report ends after the caption. Integers and reals
// share one number format.
QString ValueText(const db::Value& v)
{
    switch (v.kind()) {
    case db::Value::Kind::Null:
        return {};
    case db::Value::Kind::Integer:
    case db::Value::Kind::Real:
        return textrules::GeneralNumber(v.toDouble());
    default:
        return v.toText();
    }
}

// The conditions are joined by OR, so a record lacking three items is listed and counted once. The
// rowid breaks ties between equal numbers and keeps the order stable.
void RequiredCheck(db::Connection& c, textfiles::ReportWriter& out, const char* table, const QString& columns,
                   const QStringList& conditions, const char* prefix, const char* suffix)
{
    PutRecords(out, QString::fromUtf8(prefix), QString::fromUtf8(suffix), kTwoEnds, c,
               QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY \"登记号\", rowid")
                   .arg(columns, Q(table), AnyOf(conditions)));
}

// Registrations of 登记 without a row in the other table; a blank number is always reported.
void WithoutRowsCheck(db::Connection& c, textfiles::ReportWriter& out, const char* other, const char* prefix,
                      const char* suffix)
{
    // A null number equals nothing and is caught by NOT EXISTS, but a blank one could match a
    // blank in the other table, so it is tested separately. DISTINCT lists a repeated number once.
    PutRecords(out, QString::fromUtf8(prefix), QString::fromUtf8(suffix), kTwoEnds, c,
               QStringLiteral("SELECT DISTINCT \"登记号\" FROM \"登记\" AS d WHERE %1 OR NOT EXISTS "
                              "(SELECT 1 FROM %2 AS o WHERE o.\"登记号\" = d.\"登记号\") ORDER BY \"登记号\"")
                   .arg(Blank("登记号"), Q(other)));
}

} // namespace

// Swaps the last three characters, so the path must end in a three-letter extension:
// "D:/data/a.mdb" gives "D:/data/a.Txt".
QString SqlCheckReportPath(const QString& dbPath) { return dbPath.left(dbPath.size() - 3) + QStringLiteral("Txt"); }

QString ScratchDbPath() { return program::JoinPath(program::Folder(), QStringLiteral("临时.mdb")); }

// The query is run twice, first wrapped in a count for the heading and then for the records. It
// must therefore be a single SELECT without a closing semicolon or parameters. When it finds
// nothing, not even the heading is written.
void PutRecords(textfiles::ReportWriter& out, const QString& headerPrefix, const QString& headerSuffix,
                const QString& headerEnd, db::Connection& conn, const QString& sql)
{
    const int64_t n = conn.query(QStringLiteral("SELECT count(*) FROM (") + sql + u')').row(0).at(0).toInt64();
    if (n <= 0)
        return;
    out.write(headerPrefix + QString::number(n) + headerSuffix + headerEnd);
    db::Statement st = conn.prepare(sql);
    // Captions come from the result's column names, so an alias in a check's SELECT is what the
    // reader of the report sees.
    QStringList names;
    for (int i = 0; i < st.columnCount(); ++i)
        names << st.columnName(i) + QStringLiteral("：");
    while (st.next()) {
        QString block;
        for (int i = 0; i < names.size(); ++i)
            block += names[i] + ValueText(st.value(i)) + kOneEnd;
        out.write(block + kOneEnd);
    }
}

bool MakeTempDb(const QString& dbPath)
{
    const QString scratch = ScratchDbPath();
    // QFile::copy does not overwrite, so the previous scratch file has to go first. This also
    // means that no old copy remains when the template is missing and false is returned.
    RemoveFile(scratch);
    const QString templ = program::JoinPath(program::Folder(), QStringLiteral("djk.sys"));
    if (!myvbs::FileExists(templ))
        return false;
    if (!QFile::copy(templ, scratch))
        throw platform::AppError(platform::err::kPathFileAccess, QString::fromUtf8(platform::kAppSource),
                                 platform::msg::PathAccessError(scratch));
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // scratch database that cannot be written.
    QFile::setPermissions(scratch, QFile::permissions(scratch) | QFileDevice::WriteOwner);
    db::ConnectionPtr conn = db::Connection::Open(scratch);
    // The registration file is attached to the scratch connection and only read from.
    conn->attach(dbPath, QStringLiteral("src"));
    try {
        for (const char* t : kRegistrationTables) {
            QStringList cols;
            for (const db::Column& c : conn->tableColumns(QString::fromUtf8(t)))
                cols << db::QuoteIdentifier(c.name);
            QStringList sourceCols;
            // Ordering by cid gives the source columns in table order, which the comparison below
            // depends on. If the scratch table has A, B and the source B, A, the lists differ and
            // the names are spelled out; "SELECT *" would put B's values into A.
            const db::Recordset rs = conn->query(
                QStringLiteral("SELECT name FROM pragma_table_info(?, 'src') ORDER BY cid"), {db::Value(QString::fromUtf8(t))});
            for (size_t i = 0; i < rs.rowCount(); ++i)
                sourceCols << db::QuoteIdentifier(rs.row(i)[0].toText());
            // Columns are matched by name. Where both tables have the same columns in the same order,
            // "SELECT *" says the same, and lets SQLite copy the records without taking them apart.
            const QString list = cols.join(u',');
            if (sourceCols == cols)
                conn->execute(QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1").arg(Q(t)));
            else
                conn->execute(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1").arg(Q(t), list));
        }
    } catch (...) {
        // The source is detached on failure as well, before the error is passed on.
        conn->detach(QStringLiteral("src"));
        throw;
    }
    conn->detach(QStringLiteral("src"));
    return true;
}

void CheckRequiredItems(db::Connection& c, textfiles::ReportWriter& out)
{
    const char* const required = "条记录中以下必填数据项未填!";
    RequiredCheck(c, out, "查明", Cols({"登记号", "探矿权人", "矿区编号", "行政区代码"}),
                  {Blank("探矿权人"), Blank("登记号"), Blank("矿区编号"), Unset("行政区代码")}, "查明登记表中有", required);
    RequiredCheck(c, out, "报告", Cols({"登记号", "报告名称", "评审文号", "备案文号"}),
                  {Blank("报告名称"), Blank("评审文号"), Blank("备案文号")}, "报告表中有", required);
    // Shared by 占用 and 停办, which have the same required items. Number columns are tested with
    // Unset, since 0 stands for not filled there, and text columns with Blank.
    const QStringList mining = {Blank("采矿权人"),     Blank("登记号"),     Blank("矿区编号"),
                                Blank("矿区名称"),     Unset("所属矿山编号"), Unset("行政区代码")};
    const QString miningCols = Cols({"登记号", "采矿权人", "矿区编号", "所属矿山编号", "矿区名称", "行政区代码"});
    RequiredCheck(c, out, "占用", miningCols, mining, "占用登记表中有", required);
    RequiredCheck(c, out, "压覆", Cols({"登记号", "建设单位", "矿区编号", "所属矿山编号", "矿区名称", "行政区代码"}),
                  {Blank("建设单位"), Blank("登记号"), Blank("矿区编号"), Blank("矿区名称"), Unset("行政区代码")},
                  "压覆登记表中有", required);
    RequiredCheck(c, out, "停办", miningCols, mining, "停办登记表中有", required);
    RequiredCheck(c, out, "坐标", Q("登记号"), {QStringLiteral("\"矿权坐标\" = ''"), QStringLiteral("\"计算坐标\" = ''")},
                  "坐标表中有", "条登记未填矿权坐标或计算坐标!");
    // DISTINCT makes this a count of different combinations: three rows with the same four values
    // are reported as one.
    PutRecords(out, QStringLiteral("资源储量表中有"), QStringLiteral("条记录中矿产组合码有错误!"), kTwoEnds, c,
               QStringLiteral("SELECT DISTINCT \"登记号\",\"矿产代码\",\"统计对象\",\"矿产组合码\" FROM \"资源储量\" "
                              "WHERE \"矿产组合码\" NOT IN (1,2,3,4,5) "
                              "ORDER BY \"登记号\",\"矿产代码\",\"统计对象\",\"矿产组合码\""));
    WithoutRowsCheck(c, out, "资源储量", "储量登记库DJK中有", "个登记无储量数据!");
    WithoutRowsCheck(c, out, "质量", "储量登记库DJK有", "个登记无质量数据!");
}

void CheckValueLogic(db::Connection& c, textfiles::ReportWriter& out)
{
    // One negative quantity is enough for a row to be listed. Null quantities do not count as
    // negative, and rows with a filled 扣矿区编号 are left out.
    PutRecords(out, QStringLiteral("资源储量表中有"), QStringLiteral("条记录储量数据小于零!"), kTwoEnds, c,
               QStringLiteral("SELECT %1 FROM \"资源储量\" WHERE %2 AND (\"金属量1\" < 0 OR \"矿石量1\" < 0 OR "
                              "\"金属量2\" < 0 OR \"矿石量2\" < 0 OR \"金属量3\" < 0 OR \"矿石量3\" < 0) "
                              "ORDER BY %1, rowid")
                   .arg(kKey, Blank("扣矿区编号")));

    c.execute(QStringLiteral("DROP TABLE IF EXISTS \"基础储量\""));
    c.execute(QStringLiteral("CREATE TABLE \"基础储量\" (\"登记号\" TEXT(13), \"矿产代码\" LONG, \"统计对象\" SHORT, "
                             "\"矿石类型\" LONG, \"矿石品级\" LONG, \"金属量1\" DOUBLE, \"矿石量1\" DOUBLE, "
                             "\"金属量2\" DOUBLE, \"矿石量2\" DOUBLE, \"资源储量类型\" TEXT(10))"));
    // Each round compares one reserve type with its basic reserve, for example rows of type 111
    // with those of type 111b, and labels the result "111-111b".
    for (const char* pair : {"111", "121", "122"}) {
        const QString reserve = QString::fromUtf8(pair);
        // Several basic-reserve rows of one key are compared with their sums.
        c.execute(QStringLiteral("DROP TABLE IF EXISTS \"04KC\""));
        c.execute(QStringLiteral("CREATE TABLE \"04KC\" AS SELECT %1, sum(\"金属量2\") AS \"金属量2\", "
                                 "sum(\"矿石量2\") AS \"矿石量2\" FROM \"资源储量\" WHERE \"基础储量类型\" = ? "
                                 "GROUP BY %1")
                      .arg(kKey),
                  {db::Value(reserve + u'b')});
        c.execute(QStringLiteral("CREATE INDEX \"ix_04KC\" ON \"04KC\" (\"登记号\")"));
        // The LEFT JOIN keeps reserve rows that have no basic reserve at all. Their basic
        // quantities are null here, become 0 below, and so any non-zero reserve is reported.
        c.execute(QStringLiteral("INSERT INTO \"基础储量\" SELECT r.\"登记号\", r.\"矿产代码\", r.\"统计对象\", "
                                 "r.\"矿石类型\", r.\"矿石品级\", r.\"金属量1\", r.\"矿石量1\", k.\"金属量2\", "
                                 "k.\"矿石量2\", ? FROM \"资源储量\" AS r LEFT JOIN \"04KC\" AS k ON "
                                 "k.\"登记号\" = r.\"登记号\" AND k.\"矿产代码\" = r.\"矿产代码\" AND "
                                 "k.\"统计对象\" = r.\"统计对象\" AND k.\"矿石类型\" = r.\"矿石类型\" AND "
                                 "k.\"矿石品级\" = r.\"矿石品级\" WHERE r.\"储量类型\" = ? ORDER BY r.rowid"),
                  {db::Value(reserve + u'-' + reserve + u'b'), db::Value(reserve)});
        c.execute(QStringLiteral("DROP TABLE \"04KC\""));
    }
    // Must come before the DELETE: a comparison with null is not true, so a row with a missing
    // quantity would stay and be reported whatever its other values.
    c.execute(QStringLiteral("UPDATE \"基础储量\" SET \"金属量1\" = coalesce(\"金属量1\", 0), "
                             "\"矿石量1\" = coalesce(\"矿石量1\", 0), \"金属量2\" = coalesce(\"金属量2\", 0), "
                             "\"矿石量2\" = coalesce(\"矿石量2\", 0)"));
    // Removes the rows that are in order, which needs both quantities to fit. A reserve of 50
    // metal and 200 ore against basic rows of 30 + 30 metal and 100 + 90 ore stays: 50 <= 60
    // holds, but 200 <= 190 does not.
    c.execute(QStringLiteral("DELETE FROM \"基础储量\" WHERE abs(\"金属量1\") <= abs(\"金属量2\") AND "
                             "abs(\"矿石量1\") <= abs(\"矿石量2\")"));
    PutRecords(out, QStringLiteral("资源储量表中有"), QStringLiteral("条记录基础储量小于储量!"), kTwoEnds, c,
               QStringLiteral("SELECT %1, \"资源储量类型\", \"金属量1\" AS \"储量金属量\", \"矿石量1\" AS \"储量矿石量\", "
                              "\"金属量2\" AS \"基础储量金属量\", \"矿石量2\" AS \"基础储量矿石量\" FROM \"基础储量\" "
                              "ORDER BY %1, rowid")
                   .arg(kKey));
}

void CheckConsistency(db::Connection& c, textfiles::ReportWriter& out)
{
    const QString keyTable = QStringLiteral("(\"登记号\" TEXT(13), \"矿产代码\" LONG, \"统计对象\" SHORT, "
                                            "\"矿石类型\" LONG, \"矿石品级\" LONG, \"个数\" LONG)");
    // Both checks below use these two table names with different columns, so the tables must be
    // dropped in between. IF EXISTS allows the call before they are first created.
    auto dropWork = [&c] {
        c.execute(QStringLiteral("DROP TABLE IF EXISTS \"TEMP19006\""));
        c.execute(QStringLiteral("DROP TABLE IF EXISTS \"TEMP19008\""));
    };

    // Check 12. The quality rows' text codes go into number columns: a code that is wholly a number
    // becomes that number, any other stays text and matches no reserves key (never cast to 0).
    dropWork();
    // SQLite gives columns declared LONG or SHORT numeric affinity, so a text code '0101' is
    // stored as 101 and matches a reserves code of 101.
    c.execute(QStringLiteral("CREATE TABLE \"TEMP19006\" ") + keyTable);
    c.execute(QStringLiteral("CREATE TABLE \"TEMP19008\" ") + keyTable);
    c.execute(QStringLiteral("INSERT INTO \"TEMP19006\" SELECT %1, count(*) FROM \"资源储量\" GROUP BY %1").arg(kKey));
    // Only rows that name a component and are not marked as a mean count as quality data. A key
    // whose quality rows all have 均值标识 = 1 is therefore reported as having none.
    c.execute(QStringLiteral("INSERT INTO \"TEMP19008\" SELECT %1, count(*) FROM \"质量\" WHERE NOT %2 AND "
                             "coalesce(\"均值标识\", 0) = 0 GROUP BY %1")
                  .arg(kKey, Blank("组分名")));
    c.execute(QStringLiteral("CREATE INDEX \"ix_TEMP19008\" ON \"TEMP19008\" (\"登记号\")"));
    c.execute(QStringLiteral("DROP TABLE IF EXISTS \"无质量数据\""));
    c.execute(QStringLiteral("CREATE TABLE \"无质量数据\" (\"登记号\" TEXT(13), \"矿产代码\" LONG, \"统计对象\" SHORT, "
                             "\"矿石类型\" LONG, \"矿石品级\" LONG, \"个数\" LONG, \"质量个数\" LONG)"));
    // Keeps the reserves keys without a matching quality key. 质量个数 is filled with NULL, as no
    // quality row was counted for them.
    c.execute(QStringLiteral("INSERT INTO \"无质量数据\" SELECT a.\"登记号\", a.\"矿产代码\", a.\"统计对象\", "
                             "a.\"矿石类型\", a.\"矿石品级\", a.\"个数\", NULL FROM \"TEMP19006\" AS a WHERE NOT EXISTS "
                             "(SELECT 1 FROM \"TEMP19008\" AS b WHERE b.\"登记号\" = a.\"登记号\" AND "
                             "b.\"矿产代码\" = a.\"矿产代码\" AND b.\"统计对象\" = a.\"统计对象\" AND "
                             "b.\"矿石类型\" = a.\"矿石类型\" AND b.\"矿石品级\" = a.\"矿石品级\") ORDER BY a.rowid"));
    dropWork();

    // Check 13.
    c.execute(QStringLiteral("CREATE TABLE \"TEMP19006\" (\"登记号\" TEXT(13), \"矿产代码\" LONG, \"统计对象\" SHORT, "
                             "\"个数\" LONG)"));
    // Counts the different type and grade pairs per number, mineral and object. Rows with the
    // pairs (1,1), (1,1) and (1,2) give 2, because DISTINCT removes the repetition first.
    c.execute(QStringLiteral("INSERT INTO \"TEMP19006\" SELECT \"登记号\", \"矿产代码\", \"统计对象\", count(*) FROM "
                             "(SELECT DISTINCT %1 FROM \"资源储量\") GROUP BY \"登记号\", \"矿产代码\", \"统计对象\"")
                  .arg(kKey));
    // With a single pair no mean over several is needed, so only groups of two or more go on to
    // the comparison.
    c.execute(QStringLiteral("DELETE FROM \"TEMP19006\" WHERE \"个数\" = 1"));
    // A null 均值标识 fails this test and counts as no mean. Codes keep the type they have in 质量, but
    // SQLite converts text digits when comparing them with the numeric columns of TEMP19006.
    c.execute(QStringLiteral("CREATE TABLE \"TEMP19008\" AS SELECT \"登记号\", \"矿产代码\", \"统计对象\" FROM \"质量\" "
                             "WHERE \"均值标识\" <> 0"));
    c.execute(QStringLiteral("CREATE INDEX \"ix_TEMP19008\" ON \"TEMP19008\" (\"登记号\")"));
    c.execute(QStringLiteral("DROP TABLE IF EXISTS \"质量无对应均值\""));
    c.execute(QStringLiteral("CREATE TABLE \"质量无对应均值\" (\"登记号\" TEXT(13), \"矿产代码\" LONG, \"统计对象\" SHORT, "
                             "\"个数\" LONG)"));
    c.execute(QStringLiteral("INSERT INTO \"质量无对应均值\" SELECT a.\"登记号\", a.\"矿产代码\", a.\"统计对象\", a.\"个数\" "
                             "FROM \"TEMP19006\" AS a WHERE NOT EXISTS (SELECT 1 FROM \"TEMP19008\" AS b WHERE "
                             "b.\"登记号\" = a.\"登记号\" AND b.\"矿产代码\" = a.\"矿产代码\" AND "
                             "b.\"统计对象\" = a.\"统计对象\") ORDER BY a.rowid"));
    dropWork();

    // Both headings of this group end with one line break, so the first record follows directly;
    // the other groups leave an empty line.
    PutRecords(out, QStringLiteral("储量登记库DJK中有"), QStringLiteral("条记录有储量无对应质量数据!"), kOneEnd, c,
               QStringLiteral("SELECT %1 FROM \"无质量数据\" ORDER BY %1, rowid").arg(kKey));
    PutRecords(out, QStringLiteral("储量登记库DJK中有"), QStringLiteral("条记录储量有多类型、品级无对应质量均值数据!"),
               kOneEnd, c,
               QStringLiteral("SELECT \"登记号\", \"矿产代码\", \"统计对象\" FROM \"质量无对应均值\" "
                              "ORDER BY \"登记号\", \"矿产代码\", \"统计对象\", rowid"));
}

SqlCheckOutcome RunSqlCheck(const QString& dbPath, const SqlCheckGroups& groups)
{
    const QString report = SqlCheckReportPath(dbPath);
    // A database named like its own report or like the scratch file would be deleted by the run.
    if (Normalised(report) == Normalised(dbPath))
        return SqlCheckOutcome::ReportIsDatabase;
    if (Normalised(ScratchDbPath()) == Normalised(dbPath))
        return SqlCheckOutcome::ScratchIsDatabase;

    // The new report is written beside the old one and replaces it only when complete: a run that
    // fails (a full disk, a failing statement) keeps the previous report.
    textfiles::ReportWriter out(report);
    // Without the template no check can run, but the report is still committed, so it replaces the
    // one from an earlier run.
    if (!MakeTempDb(dbPath)) {
        out.commit();
        return SqlCheckOutcome::TemplateMissing;
    }
    // This connection does not have the source database attached, so the checks can only reach the
    // scratch copy.
    db::ConnectionPtr scratch = db::Connection::Open(ScratchDbPath());
    // There is no IF EXISTS here: the template must contain all of these tables, or the run ends
    // with an error before any check.
    for (const char* t : kDroppedTables)
        scratch->execute(QStringLiteral("DROP TABLE ") + Q(t));
    // The groups do not depend on each other's work tables, so any selection can run; their order
    // here is the order of the report.
    if (groups.required)
        CheckRequiredItems(*scratch, out);
    if (groups.valueLogic)
        CheckValueLogic(*scratch, out);
    if (groups.consistency)
        CheckConsistency(*scratch, out);
    out.commit();
    return SqlCheckOutcome::Completed;
}

} // namespace checks
