/*
 * Builds one SQL query for each check, runs the queries in turn on the caller's SQLite connection,
 * and passes each returned row on as a finding. The four query groups fill a shared Builder in a
 * fixed order, and RunChecks executes the list that Queries returns. The on/off settings choose
 * the groups; they are read from and written to an ini file in the program folder. No state is
 * kept between calls. A chosen finding goes out through a small XML file, which the findings
 * window writes before it notifies the program.
 */
#include "datacheck_engine.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <sqlite3.h>

namespace datacheck {

namespace {

// In the order of the indicator numbers. The names are both the labels of the settings window and
// the keys of datacheck.ini: after a rename, a saved line under the old name matches nothing and
// that indicator falls back to on.
const char* const kNames[] = {"必填", "数值", "代码", "一致"};

// Quotes an SQL identifier. A double quote inside the name is not doubled, so pass only names that
// hold none.
QString Q(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// 登记号 and the registration's 矿区编号 of the rows of `table` (alias t) that meet `condition`.
QString RowsWhere(const QString& table, const QString& condition)
{
    // Gives one result per matching row of the table, so a registration can appear several times.
    // The parentheses around the condition matter: many conditions contain OR, which binds weaker
    // than AND and would otherwise let in registrations whose number does not start with 1. With
    // no 查明 row the second column is Null.
    return QStringLiteral("SELECT t.\"登记号\", (SELECT a.\"矿区编号\" FROM \"查明\" AS a WHERE a.\"登记号\" = t.\"登记号\" "
                          "LIMIT 1) FROM %1 AS t WHERE substr(t.\"登记号\",1,1)='1' AND (%2)")
        .arg(Q(table), condition);
}

// Has no parentheses of its own, so put it in brackets before joining it with NOT or AND.
QString Blank(const QString& column) { return QStringLiteral("t.%1 IS NULL OR trim(t.%1) = ''").arg(Q(column)); }

// A class code is absent when it is Null, blank or reads as the number 0 ("0", "00", " 0.0 "); a
// letter code such as "2S11" is present. CAST alone would read any text as 0.
QString ClassCodeAbsent(const QString& column)
{
    // The second GLOB demands a digit: a lone "-" would also cast to 0, yet it counts as present.
    // The result is true or false even for a Null column, so callers can put NOT in front of it.
    return QStringLiteral("(t.%1 IS NULL OR trim(t.%1) = '' OR (trim(t.%1) NOT GLOB '*[^0-9.eE+-]*' AND "
                          "trim(t.%1) GLOB '*[0-9]*' AND CAST(trim(t.%1) AS REAL) = 0))")
        .arg(Q(column));
}

struct Builder {
    std::vector<Query> queries;
    // Queries run in the order they are added. Each entry of params fills one ? of the condition,
    // from left to right.
    void add(int indicator, const char* table, const char* column, const char* message, const QString& condition,
             const QStringList& params = {})
    {
        queries.push_back({indicator, QString::fromUtf8(table), QString::fromUtf8(column), QString::fromUtf8(message),
                           RowsWhere(QString::fromUtf8(table), condition), params});
    }
};

void RequiredQueries(Builder& b)
{
    const struct {
        const char* table;
        std::vector<const char*> columns;
    } lists[] = {
        {"登记", {"填表人", "填表负责人", "填表日期", "审定意见", "审定负责人", "审定单位", "审定日期"}},
        {"查明", {"探矿权人", "矿区名称", "矿区编号", "行政区代码", "许可证号", "县城名", "方位", "至县直距", "交通线名称",
                  "车站名称", "运距", "直距", "交通类别", "开采方式"}},
        {"报告", {"报告名称", "报告提交日期", "勘查单位", "可利用情况", "未用原因1码", "评审机构", "评审日期", "评审结论",
                  "评估师", "备案机关", "备案日期"}},
        {"坐标", {"矿权坐标", "矿权面积", "计算坐标", "计算面积"}},
        {"质量", {"组分名", "组分值", "组分单位"}},
    };
    // One query per column, 39 in all, so a row with three empty columns gives three findings.
    for (const auto& l : lists)
        for (const char* c : l.columns)
            b.add(Required, l.table, c, "以下数据没有填写", Blank(QString::fromUtf8(c)));
}

// Tests how many characters stand before the decimal point. With lengths "7,2,1", 39.5 has its
// point at position 3, so the length is 2 and it passes; 123.4 has length 3 and is reported. A
// minus sign counts as a character.
QString IntegerPartLengthNotIn(const char* column, const char* lengths)
{
    const QString t = QStringLiteral("CAST(t.%1 AS TEXT)").arg(Q(QString::fromUtf8(column)));
    // Only after the tests for empty and 0: a coordinate gives one finding at most.
    return QStringLiteral("NOT (%4) AND t.%1 <> 0 AND (CASE WHEN instr(%2,'.') > 0 THEN instr(%2,'.') - 1 "
                          "ELSE length(%2) END) NOT IN (%3)")
        .arg(Q(QString::fromUtf8(column)), t, QString::fromUtf8(lengths), Blank(QString::fromUtf8(column)));
}

void ValueQueries(Builder& b)
{
    b.add(Values, "查明", "行政区代码", "行政区代码范围应处于110000至659999之间。",
          QStringLiteral("t.\"行政区代码\" IS NULL OR t.\"行政区代码\" < 110000 OR t.\"行政区代码\" > 659999"));
    // The cast compares by number even where the value is stored as text. Text that does not begin
    // with a number reads as 0 and is reported.
    b.add(Values, "查明", "矿区编号", "矿区编号范围应处于110000000至659999999之间。",
          QStringLiteral("t.\"矿区编号\" IS NULL OR CAST(t.\"矿区编号\" AS REAL) < 110000000 OR "
                         "CAST(t.\"矿区编号\" AS REAL) > 659999999"));
    b.add(Values, "查明", "中心点X坐标", "矿区基本情况 中心点X坐标没有填写。", Blank(QStringLiteral("中心点X坐标")));
    b.add(Values, "查明", "中心点X坐标", "矿区基本情况 X坐标错填为0", QStringLiteral("t.\"中心点X坐标\" = 0"));
    b.add(Values, "查明", "中心点X坐标", "矿区基本情况 中心点X坐标有误。", IntegerPartLengthNotIn("中心点X坐标", "7,2,1"));
    b.add(Values, "查明", "中心点Y坐标", "矿区基本情况 中心点Y坐标没有填写。", Blank(QStringLiteral("中心点Y坐标")));
    b.add(Values, "查明", "中心点Y坐标", "矿区基本情况 Y坐标错填为0", QStringLiteral("t.\"中心点Y坐标\" = 0"));
    b.add(Values, "查明", "中心点Y坐标", "矿区基本情况 中心点Y坐标有误。", IntegerPartLengthNotIn("中心点Y坐标", "8,3,2"));
    // From here on a Null value makes a plain comparison Null, and WHERE drops the row. Only the
    // checks that test for Null themselves report it.
    b.add(Values, "查明", "矿床类型代码", "矿床特征及开采技术条件 矿床类型代码范围有误。",
          QStringLiteral("t.\"矿床类型代码\" < 101 OR t.\"矿床类型代码\" > 9000"));
    b.add(Values, "查明", "方位", "矿区外部条件 方位应处于0至360。", QStringLiteral("t.\"方位\" < 0 OR t.\"方位\" > 360"));
    b.add(Values, "查明", "矿体最小垂深", "矿床特征及开采技术条件 矿体最小埋深必须小于最大埋深。",
          QStringLiteral("t.\"矿体最小垂深\" > t.\"矿体最大垂深\""));
    b.add(Values, "查明", "矿体最小埋深", "主要矿体特征 最小埋深必须小于最大埋深。",
          QStringLiteral("t.\"矿体最小埋深\" > t.\"矿体最大埋深\""));
    b.add(Values, "查明", "占全矿区比例", "主要矿体特征 主矿体资源储量占全矿区比例应介于0～100%。",
          QStringLiteral("t.\"占全矿区比例\" < 0 OR t.\"占全矿区比例\" > 100"));
    b.add(Values, "查明", "选矿回收率1", "主要矿体特征 选矿回收率应介于0～100%。",
          QStringLiteral("t.\"选矿回收率1\" < 0 OR t.\"选矿回收率1\" > 100"));
    const char* pairs[][3] = {
        {"111", "111b", "查明矿产资源储量 编码为111的储量(包括金属和矿石储量)应小于编码为111b的基础储量。"},
        {"122", "122b", "查明矿产资源储量 编码为122的储量(包括金属和矿石储量)应小于编码为122b的基础储量。"},
        {"121", "121b", "查明矿产资源储量 编码为121的储量(包括金属和矿石储量)应小于编码为121b的资源储量。"}};
    // One of the two amounts is enough. A row with types 111 and 111b, 金属量1 = 12 and 金属量2 = 10 is
    // reported whatever its 矿石量 values are.
    for (const auto& p : pairs)
        b.add(Values, "资源储量", "储量类型", p[2],
              QStringLiteral("t.\"储量类型\" = '%1' AND t.\"基础储量类型\" = '%2' AND (t.\"金属量1\" > t.\"金属量2\" OR "
                             "t.\"矿石量1\" > t.\"矿石量2\")")
                  .arg(QString::fromUtf8(p[0]), QString::fromUtf8(p[1])));
    // All six amounts must be stored as 0; a single Null among them keeps the row from being
    // reported.
    b.add(Values, "资源储量", "金属量1",
          "查明矿产资源储量 一条资源储量记录中至少有一条储量、基础储量、资源量的金属或矿石量不为0。",
          QStringLiteral("t.\"金属量1\" = 0 AND t.\"金属量2\" = 0 AND t.\"金属量3\" = 0 AND t.\"矿石量1\" = 0 AND "
                         "t.\"矿石量2\" = 0 AND t.\"矿石量3\" = 0"));
    b.add(Values, "资源储量", "储量类型",
          "查明矿产资源储量 矿产或统计对象的矿石类型或品级的质量记录存在时应有相应的资源储量记录。",
          ClassCodeAbsent(QStringLiteral("储量类型")) + QStringLiteral(" AND ") + ClassCodeAbsent(QStringLiteral("基础储量类型")) +
              QStringLiteral(" AND ") + ClassCodeAbsent(QStringLiteral("资源量类型")) +
              QStringLiteral(" AND t.\"金属量1\" = 0 AND t.\"金属量2\" = 0 AND t.\"金属量3\" = 0"));
    // Rows with a 扣矿区编号 may hold negative amounts and are left out. One negative amount is enough,
    // even if the others are Null.
    b.add(Values, "资源储量", "金属量1", "储量数据小于零!",
          QStringLiteral("(t.\"扣矿区编号\" IS NULL OR trim(t.\"扣矿区编号\") = '') AND (t.\"金属量1\" < 0 OR "
                         "t.\"矿石量1\" < 0 OR t.\"金属量2\" < 0 OR t.\"矿石量2\" < 0 OR t.\"金属量3\" < 0 OR "
                         "t.\"矿石量3\" < 0)"));
}

void CodeQueries(Builder& b, const QString& prefix)
{
    // A code counts as a county only if its last two digits are not 00: 110105 % 100 is 5 and
    // passes, 110100 gives 0 and is reported even when cb08 lists it. The bracket opened here is
    // closed where the query is added, after the optional province test.
    QString region = QStringLiteral("t.\"行政区代码\" IS NOT NULL AND (NOT EXISTS (SELECT 1 FROM \"cb08\" AS c WHERE "
                                    "c.\"DM\" = t.\"行政区代码\" AND c.\"DM\" % 100 <> 0)");
    QStringList params;
    // Only the exact prefix "00" turns the province test off. With prefix "11", code 320102 starts
    // with "32" and is reported even if it is in cb08.
    if (prefix != QLatin1String("00")) {
        region += QStringLiteral(" OR substr(CAST(t.\"行政区代码\" AS TEXT),1,2) <> ?");
        params << prefix;
    }
    b.add(Codes, "查明", "行政区代码", "行政区代码不是本省词表中的县级行政区代码。", region + u')', params);
    // A Null 矿产代码 equals no row of cb06, so it is reported as well.
    for (const char* table : {"资源储量", "质量"})
        b.add(Codes, table, "矿产代码", "矿产代码与词表不符。",
              QStringLiteral("NOT EXISTS (SELECT 1 FROM \"cb06\" AS c WHERE c.\"矿产代码\" = t.\"矿产代码\")"));
    // Ends in AND so that a further condition can follow directly. In the two checks that use it,
    // a type or grade of 0 or Null is passed over, and any other value must be listed for the same
    // mineral, not just somewhere in the table.
    const QString own = QStringLiteral("(t.\"扣矿区编号\" IS NULL OR trim(t.\"扣矿区编号\") = '') AND ");
    b.add(Codes, "资源储量", "矿石类型", "矿石类型与词表不符。",
          own + QStringLiteral("t.\"矿石类型\" <> 0 AND NOT EXISTS (SELECT 1 FROM \"cb02\" AS c WHERE "
                               "c.\"矿产代码\" = t.\"矿产代码\" AND c.\"矿石类型\" = t.\"矿石类型\")"));
    b.add(Codes, "资源储量", "矿石品级", "矿石品级与词表不符。",
          own + QStringLiteral("t.\"矿石品级\" <> 0 AND NOT EXISTS (SELECT 1 FROM \"cb03\" AS c WHERE "
                               "c.\"矿产代码\" = t.\"矿产代码\" AND c.\"矿石品级\" = t.\"矿石品级\")"));
    const char* classes[][2] = {{"储量类型", "储量"}, {"基础储量类型", "基础储量"}, {"资源量类型", "资源量"}};
    // The code must be listed under its own 类别: a code that cb13 has only as 基础储量 is reported when
    // it stands in 储量类型. Absent codes are skipped.
    for (const auto& c : classes)
        b.add(Codes, "资源储量", c[0], "查明矿产资源储量 储量编码、基础储量编码、资源量编码与词表不符。",
              QStringLiteral("NOT %3 AND NOT EXISTS (SELECT 1 FROM \"cb13\" AS c WHERE c.\"DM\" = t.%1 AND "
                             "c.\"类别\" = '%2')")
                  .arg(Q(QString::fromUtf8(c[0])), QString::fromUtf8(c[1]), ClassCodeAbsent(QString::fromUtf8(c[0]))));
    b.add(Codes, "资源储量", "矿产组合码", "矿产组合码有错误!",
          QStringLiteral("t.\"矿产组合码\" NOT IN (1,2,3,4,5)"));
}

// Compares tables within one registration. For a reserves row to have its quality data, a 质量 row
// must agree in mineral, object, type and grade, have a component name and not be an average row;
// a Null 均值标识 counts as not average. A Null in one of the compared columns matches nothing, so
// such a reserves row is reported.
void ConsistencyQueries(Builder& b)
{
    b.add(Consistency, "登记", "登记号", "登记无储量数据!",
          QStringLiteral("NOT EXISTS (SELECT 1 FROM \"资源储量\" AS r WHERE r.\"登记号\" = t.\"登记号\")"));
    b.add(Consistency, "登记", "登记号", "登记无质量数据!",
          QStringLiteral("NOT EXISTS (SELECT 1 FROM \"质量\" AS q WHERE q.\"登记号\" = t.\"登记号\")"));
    // A quality type or grade that is not wholly a number matches no reserves key: the text column
    // is compared with the number column by value, never cast.
    b.add(Consistency, "资源储量", "矿石类型", "有储量无对应质量数据!",
          QStringLiteral("NOT EXISTS (SELECT 1 FROM \"质量\" AS q WHERE q.\"登记号\" = t.\"登记号\" AND "
                         "q.\"矿产代码\" = t.\"矿产代码\" AND q.\"统计对象\" = t.\"统计对象\" AND "
                         "q.\"矿石类型\" = t.\"矿石类型\" AND q.\"矿石品级\" = t.\"矿石品级\" AND "
                         "coalesce(q.\"均值标识\",0) = 0 AND NOT (q.\"组分名\" IS NULL OR trim(q.\"组分名\") = ''))"));
    // Added without Builder::add because a finding here stands for a group of rows, so the test
    // for a leading 1 is repeated inside. DISTINCT comes before the count: rows with type and
    // grade (1,1), (1,1) and (1,2) leave two combinations, n is 2, and the group needs an average
    // row. With one combination none is needed.
    b.queries.push_back(
        {Consistency, QStringLiteral("资源储量"), QStringLiteral("矿石品级"),
         QStringLiteral("储量有多类型、品级无对应质量均值数据!"),
         QStringLiteral("SELECT g.\"登记号\", (SELECT a.\"矿区编号\" FROM \"查明\" AS a WHERE a.\"登记号\" = g.\"登记号\" "
                        "LIMIT 1) FROM (SELECT \"登记号\", \"矿产代码\", \"统计对象\", count(*) AS n FROM (SELECT DISTINCT "
                        "\"登记号\", \"矿产代码\", \"统计对象\", \"矿石类型\", \"矿石品级\" FROM \"资源储量\" WHERE "
                        "substr(\"登记号\",1,1)='1') GROUP BY \"登记号\", \"矿产代码\", \"统计对象\") AS g WHERE g.n > 1 "
                        "AND NOT EXISTS (SELECT 1 FROM \"质量\" AS q WHERE q.\"登记号\" = g.\"登记号\" AND "
                        "q.\"矿产代码\" = g.\"矿产代码\" AND q.\"统计对象\" = g.\"统计对象\" AND q.\"均值标识\" <> 0)"),
         {}});
}

// A Null column gives a null string. The text is fetched before its byte count, so that the count
// is that of the UTF-8 form.
QString Text(sqlite3_stmt* st, int i)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

} // namespace

// The index is not checked; it must be from 0 to IndicatorCount - 1.
QString IndicatorName(int indicator) { return QString::fromUtf8(kNames[indicator]); }

// The same arguments must give the same number of queries each time: the window sets its progress
// range from this list, and RunChecks builds the list again. With every indicator off it is empty.
std::vector<Query> Queries(const Indicators& on, const QString& provincePrefix)
{
    Builder b;
    if (on[Required])
        RequiredQueries(b);
    if (on[Values])
        ValueQueries(b);
    if (on[Codes])
        CodeQueries(b, provincePrefix);
    if (on[Consistency])
        ConsistencyQueries(b);
    return b.queries;
}

// Both callbacks run on the calling thread. Progress is called after a query's statement is
// finalized, so the caller can end the checks by throwing from it, as the window does for a stop.
// Findings already handed over stay with the caller when a later query fails.
void RunChecks(sqlite3* db, const Indicators& on, const QString& provincePrefix,
               const std::function<void(const Finding&)>& found, const std::function<void(int, int)>& progress)
{
    const std::vector<Query> queries = Queries(on, provincePrefix);
    int done = 0;
    for (const Query& q : queries) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = q.sql.toUtf8();
        // A table or column that the database lacks fails here and ends the whole run, not just
        // this check.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        // SQLite numbers parameters from 1. It must copy the value, because the byte array is gone
        // at the end of each turn.
        for (int i = 0; i < q.params.size(); ++i) {
            const QByteArray value = q.params.at(i).toUtf8();
            if (sqlite3_bind_text(st, i + 1, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
                // Copied before the finalize, which may replace the connection's error text.
                const std::string error = sqlite3_errmsg(db);
                sqlite3_finalize(st);
                throw std::runtime_error(error);
            }
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            found({Text(st, 0), Text(st, 1), q.table, q.column, q.message});
        sqlite3_finalize(st);
        // An interrupt from the connection's progress handler also ends the loop with a code other
        // than SQLITE_DONE, so a stop in mid-statement arrives here as an exception.
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        if (progress)
            progress(++done, static_cast<int>(queries.size()));
    }
}

// "Driver=x;DBQ=/data/a.db;Uid=u" has the key at 9, so the value starts at 13 and ends before the
// next semicolon: "/data/a.db". Without the key the result is empty, which CheckData reports as a
// missing database.
QString DatabaseOfConnectionText(const QString& connectionText)
{
    const int at = connectionText.indexOf(QStringLiteral("Dbq="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const QString rest = connectionText.mid(at + 4);
    return rest.section(u';', 0, 0);
}

// Indicators start as on, and only a line with the value 0 turns one off, so a missing file or an
// unlisted name means on. If a name occurs twice, the later line wins.
Indicators LoadIndicators(const QString& folder)
{
    Indicators on{true, true, true, true};
    QFile f(folder + QStringLiteral("/datacheck.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return on;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // Trimming also removes the carriage return that SaveIndicators writes; with it left on,
        // "0" would not compare equal and the indicator would stay on.
        const QString line = QString::fromUtf8(raw).trimmed();
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        for (int i = 0; i < IndicatorCount; ++i)
            if (line.left(eq) == IndicatorName(i))
                on[static_cast<size_t>(i)] = line.mid(eq + 1) != QLatin1String("0");
    }
    return on;
}

bool SaveIndicators(const QString& folder, const Indicators& on)
{
    // QSaveFile replaces the old file only on commit, so a failure leaves the earlier settings in
    // place. A failed write makes commit return false, which is why its result is not tested
    // separately.
    QSaveFile f(folder + QStringLiteral("/datacheck.ini"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (int i = 0; i < IndicatorCount; ++i)
        bytes += (IndicatorName(i) + (on[static_cast<size_t>(i)] ? QStringLiteral("=1\r\n") : QStringLiteral("=0\r\n")))
                     .toUtf8();
    f.write(bytes);
    return f.commit();
}

// Each call replaces the file, so it holds only the latest finding. The window posts its message
// only after this returns true, when the new file is complete.
bool WriteCheckInfoXml(const QString& folder, int year, const Finding& finding)
{
    QSaveFile f(folder + QStringLiteral("/checkinfodjk.xml"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&f);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("DataSoures"));
    xml.writeStartElement(QStringLiteral("DataSoure"));
    xml.writeTextElement(QStringLiteral("systype"), QStringLiteral("DJK"));
    xml.writeTextElement(QStringLiteral("nd"), QString::number(year));
    xml.writeTextElement(QStringLiteral("djh"), finding.djh);
    xml.writeTextElement(QStringLiteral("kqbh"), finding.kqbh);
    xml.writeTextElement(QStringLiteral("ssksbh"), QString());
    xml.writeTextElement(QStringLiteral("ksbh"), QString());
    xml.writeTextElement(QStringLiteral("fieldname"), finding.column);
    xml.writeTextElement(QStringLiteral("tablename"), finding.table);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return f.commit();
}

} // namespace datacheck
