/*
 * Holds what the field report checks, as data: sections made of steps, and steps made of required
 * columns or rules. Small builders turn column names, bounds and messages into tests, each a
 * function that gets a row and answers true when the row is at fault. FieldCheckSections puts them
 * in report order, and the passes that read the tables run them. StoredNumberValue stands beside
 * them and gives the number that a stored REAL has once written as text with 15 digits.
 */
#include "field_check_rules.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace checks {

std::optional<double> StoredNumberValue(double value)
{
    // Also turns a negative zero into plain 0.
    if (value == 0)
        return 0.0;
    if (!std::isfinite(value))
        return std::nullopt;
    // A whole number below 10^15 has at most 15 digits: its text is exact.
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return value;
    // Where the shortest text that reads back as the value has at most 15 significant digits, the
    // 15-digit text is that text (its zeros aside) and reads back as the value itself: the rounding
    // to 15 digits moves a double by far less than half a step of the 15th digit. Between 1e-4 and
    // 1e14 that text takes no exponent.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-4 && magnitude < 1e14) {
        char shortest[40];
        // Without a precision, to_chars writes the shortest digits that read back as the same
        // double. In scientific form they all stand before the e: 0.1 becomes 1e-01 and counts one
        // digit, while the sum 0.1 + 0.2 needs 17 and goes on to the rounding below.
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
        int digits = 0;
        for (const char* c = shortest; c != end && *c != 'e'; ++c)
            digits += *c >= '0' && *c <= '9';
        if (digits <= 15)
            return value;
    }
    char text[40];
    // Here the value can change: 0.30000000000000004 is written as 0.3 and returned as 0.3.
    std::snprintf(text, sizeof text, "%.15g", value);
    // Text with an exponent is left to the caller: 1e15 prints as 1e+15 and 0.00001 as 1e-05, so
    // both give nothing.
    if (std::strpbrk(text, "eEnN") != nullptr)
        return std::nullopt;
    return std::strtod(text, nullptr);
}

} // namespace checks

namespace checks::fieldcheck {

// Where an error was met, in the words of the report's lines: "表(质量),登记号(…),字段(统计对象)".
QString PlaceText(const QString& table, const QString& djh, const QString& column)
{
    QString place = QStringLiteral("表(") + table + QStringLiteral("),登记号(") + djh + u')';
    // Without a column the place ends after the registration number.
    if (!column.isEmpty())
        place += QStringLiteral(",字段(") + column + u')';
    return place;
}

namespace {

// ---- Rule building blocks

using Bounds = std::pair<double, double>;

// Both bounds belong to the range: with 0 to 360, 360 passes and 361 is outside. A missing value
// is not outside; a rule that wants it present must ask for that itself, as NullOrOutside does.
bool Outside(std::optional<double> v, Bounds b) { return v && (*v < b.first || *v > b.second); }

Test NullOrOutside(const char* column, Bounds b, const char* message)
{
    const QString col = QString::fromUtf8(column);
    return {message, [col, b](const Row& r, StepErrors&) {
                const auto v = r.number(col);
                return !v || Outside(v, b);
            }};
}

// For optional columns: an empty value passes, in contrast to NullOrOutside.
Test OutsideUnlessNull(const char* column, Bounds b, const char* message)
{
    const QString col = QString::fromUtf8(column);
    return {message, [col, b](const Row& r, StepErrors&) { return Outside(r.number(col), b); }};
}

// Fails only when both values are present and the first is really larger; equal values pass, and
// so does a row where either is missing.
Test Greater(const char* low, const char* high, const char* message)
{
    const QString lo = QString::fromUtf8(low), hi = QString::fromUtf8(high);
    return {message, [lo, hi](const Row& r, StepErrors&) {
                const auto a = r.number(lo);
                const auto b = r.number(hi);
                return a && b && *a > *b;
            }};
}

// A centre-point coordinate: empty, then zero, then the length of its integer part.
Rule Coordinate(const char* column, std::set<int> lengths, const char* empty, const char* zero, const char* wrong)
{
    const QString col = QString::fromUtf8(column);
    Rule rule;
    // The order matters, because the pass stops at the first failed test: an empty coordinate is
    // reported as empty and not also as one of wrong length.
    rule.tests = {
        {empty, [col](const Row& r, StepErrors&) { return r.textEmpty(r.indexOf(col)); }},
        {zero, [col](const Row& r, StepErrors&) { return r.number(col) == 0.0; }},
        {wrong, [col, lengths](const Row& r, StepErrors&) {
             // Counts the characters before the decimal point, or all of them when there is none.
             // With the lengths 7, 2 and 1, 4321000.5 passes with seven and 432100 fails with six.
             // A minus sign would count as a character too.
             const QString t = r.text(col);
             const qsizetype point = t.indexOf(u'.');
             const qsizetype intLength = point < 0 ? t.size() : point;
             return !lengths.count(static_cast<int>(intLength));
         }},
    };
    return rule;
}

// Wraps one test as a rule. With withCode set, the report line also names the mineral code.
Rule Single(Test t, bool withCode = false)
{
    Rule r;
    r.tests = {std::move(t)};
    r.withCode = withCode;
    return r;
}

// ---- Reserve rows

const QString kClassColumns[3] = {QStringLiteral("储量类型"), QStringLiteral("基础储量类型"), QStringLiteral("资源量类型")};
// Same order as kClassColumns: the code in column i must belong to kind i.
const char* const kClassKinds[3] = {"储量", "基础储量", "资源量"};

// A class code is absent when it is Null, blank or reads as the number 0.
bool ClassCodeAbsent(const Row& r, const QString& column)
{
    if (r.isNull(column))
        return true;
    const QString t = r.text(column);
    if (textrules::Trim(t).isEmpty())
        return true;
    // The text 0 counts as absent, while a code such as 111b does not read as zero and counts as
    // present.
    const auto n = textrules::StrictNumber(t);
    return n && *n == 0;
}

// True only for a stored zero; a Null quantity is not taken as zero here.
bool PresentZero(const Row& r, const char* column)
{
    const auto v = r.number(QString::fromUtf8(column));
    return v && *v == 0;
}

// 111 against 111b and the like: the codes compared as texts, then the metal or ore quantity in the
// wrong order. An error in the code test leads on to the quantity comparison.
Test ClassPair(const char* reserve, const char* basic, const char* message)
{
    const QString r1 = QString::fromUtf8(reserve), r2 = QString::fromUtf8(basic);
    return {message, [r1, r2](const Row& r, StepErrors& errors) {
                bool codes = true;
                try {
                    // A row with any other pair of codes is outside this rule and passes.
                    codes = r.text(kClassColumns[0]) == r1 && r.text(kClassColumns[1]) == r2;
                } catch (const std::exception& e) {
                    // The key 1000 lies apart from the small rule indexes under which the pass
                    // reports its errors, so the two do not suppress each other. The flag stays
                    // true, which is what leads on to the quantities.
                    errors.report(e, 1000);
                }
                if (!codes)
                    return false;
                auto wrongOrder = [&r](const char* a, const char* b) {
                    const auto x = r.number(QString::fromUtf8(a));
                    const auto y = r.number(QString::fromUtf8(b));
                    return x && y && *x > *y;
                };
                // Either quantity is enough for a finding: with 金属量1 at 50 and 金属量2 at 40 the row
                // fails whatever the ore says. Equal or missing quantities pass.
                const bool metal = wrongOrder("金属量1", "金属量2");
                return metal || wrongOrder("矿石量1", "矿石量2");
            }};
}

struct ReserveCodes {
    std::map<QString, QString> kindOf; // cb13 DM -> 类别
};

// The tests hold the code table through the shared pointer, so it lives as long as the rules do.
std::vector<Rule> ReserveRules(std::shared_ptr<ReserveCodes> codes)
{
    std::vector<Rule> rules;
    rules.push_back(Single(
        {"),查明矿产资源储量 储量编码、基础储量编码、资源量编码与词表不符。",
         [codes](const Row& r, StepErrors&) {
             for (int i = 0; i < 3; ++i) {
                 if (ClassCodeAbsent(r, kClassColumns[i]))
                     continue;
                 // A code must be in the table and under the kind of its own column: one listed as
                 // 储量 but entered in 基础储量类型 is a finding. Columns without a code are skipped.
                 const auto it = codes->kindOf.find(r.text(kClassColumns[i]));
                 if (it == codes->kindOf.end() || it->second != QString::fromUtf8(kClassKinds[i]))
                     return true;
             }
             return false;
         }},
        true));
    // This rule and the two after it differ only in the pair of codes; each compares the
    // quantities of the first class with those of the second.
    rules.push_back(Single(ClassPair("111", "111b",
                                     "),查明矿产资源储量 编码为111的储量(包括金属和矿石储量)应小于编码为111b的基础储量。"),
                           true));
    rules.push_back(Single(ClassPair("122", "122b",
                                     "),查明矿产资源储量 编码为122的储量(包括金属和矿石储量)应小于编码为122b的基础储量。"),
                           true));
    rules.push_back(Single(ClassPair("121", "121b",
                                     "),查明矿产资源储量 编码为121的储量(包括金属和矿石储量)应小于编码为121b的资源储量。"),
                           true));
    // Fails when all six quantities are stored zeros. One other value among them, or one Null,
    // lets the row pass.
    rules.push_back(Single(
        {"),查明矿产资源储量 一条资源储量记录中至少有一条储量、基础储量、资源量的金属或矿石量不为0。",
         [](const Row& r, StepErrors&) {
             for (const char* c : {"金属量1", "金属量2", "金属量3", "矿石量1", "矿石量2", "矿石量3"})
                 if (!PresentZero(r, c))
                     return false;
             return true;
         }}));
    // Fails when none of the three classes has a code and the three metal quantities are stored
    // zeros; the ore quantities are not looked at.
    rules.push_back(Single(
        {"),查明矿产资源储量 矿产或统计对象的矿石类型或品级的质量记录存在时应有相应的资源储量记录。",
         [](const Row& r, StepErrors&) {
             for (const QString& c : kClassColumns)
                 if (!ClassCodeAbsent(r, c))
                     return false;
             for (const char* c : {"金属量1", "金属量2", "金属量3"})
                 if (!PresentZero(r, c))
                     return false;
             return true;
         }}));
    return rules;
}

// The columns are one text split at the commas and compared exactly, so no blanks may stand around
// the commas.
Step Required(const char* table, const char* columns, const char* noData, MissingShape shape = MissingShape::Plain)
{
    return {StepKind::Required, QString::fromUtf8(table), QString::fromUtf8(columns), QString::fromUtf8(noData), shape,
            {}};
}

// The rules are passed as a function and built when the pass begins, not when the list of sections
// is made.
Step Rules(const char* table, std::function<std::vector<Rule>()> rules)
{
    return {StepKind::Rules, QString::fromUtf8(table), {}, {}, MissingShape::Plain, std::move(rules)};
}

std::vector<Rule> CoverRules()
{
    // Both numbers are mandatory here: an empty one fails just like one out of range.
    return {Single(NullOrOutside("行政区代码", {110000, 659999}, "),行政区代码范围应处于110000至659999之间。")),
            Single(NullOrOutside("矿区编号", {110000000, 659999999}, "),矿区编号范围应处于110000000至659999999之间。"))};
}

std::vector<Rule> PageOneRules()
{
    // The Y coordinate is allowed one more integer digit than X in each form: 8, 3 or 2 against 7,
    // 2 or 1.
    return {Coordinate("中心点X坐标", {7, 2, 1}, "),矿区基本情况 中心点X坐标没有填写。", "),矿区基本情况 X坐标错填为0",
                       "),矿区基本情况 中心点X坐标有误。"),
            Coordinate("中心点Y坐标", {8, 3, 2}, "),矿区基本情况 中心点Y坐标没有填写。", "),矿区基本情况 Y坐标错填为0",
                       "),矿区基本情况 中心点Y坐标有误。"),
            Single(OutsideUnlessNull("矿床类型代码", {101, 9000}, "),矿床特征及开采技术条件 矿床类型代码范围有误。")),
            Single(OutsideUnlessNull("方位", {0, 360}, "),矿区外部条件 方位应处于0至360。")),
            Single(Greater("矿体最小垂深", "矿体最大垂深", "),矿床特征及开采技术条件 矿体最小埋深必须小于最大埋深。"))};
}

std::vector<Rule> PageTwoAreaRules()
{
    return {Single(Greater("矿体最小埋深", "矿体最大埋深", "),主要矿体特征 最小埋深必须小于最大埋深。")),
            Single(OutsideUnlessNull("占全矿区比例", {0, 100}, "),主要矿体特征 主矿体资源储量占全矿区比例应介于0～100%。")),
            Single(OutsideUnlessNull("选矿回收率1", {0, 100}, "),主要矿体特征 选矿回收率应介于0～100%。"))};
}
} // namespace

std::vector<Section> FieldCheckSections(db::Connection& conn, const ErrorSink& onError)
{
    // Captures the connection and the sink by reference, so the returned sections must be used
    // while both still exist.
    auto reserveRules = [&conn, &onError] {
        // The class codes are read once per run.
        auto codes = std::make_shared<ReserveCodes>();
        try {
            // If this read fails, the table keeps what was read so far, and the rows are checked
            // against that: with an empty table every code present becomes a finding.
            db::Statement st = conn.prepare(QStringLiteral("select \"DM\",\"类别\" from \"cb13\""));
            while (st.next())
                codes->kindOf[st.value(0).toText()] = st.value(1).toText();
        } catch (const std::exception& e) {
            if (onError)
                onError(e);
        }
        return ReserveRules(codes);
    };
    // Sections and steps run in the order written here, which is also the order of the report. The
    // averages step must stay behind the required step of the same table, whose answer decides
    // whether it runs.
    return {
        {QStringLiteral("【封  页】\r\n"),
         {Required("登记", "登记号,填表人,填表负责人,填表日期", "、登记填报信息基本数据项没有填写。"),
          Required("查明", "探矿权人,矿区名称,矿区编号,行政区代码", "、矿区基本数据项没有填写。"),
          Rules("查明", CoverRules)}},
        {QStringLiteral("【第一页】\r\n"),
         {Required("查明", "许可证号,县城名,方位,至县直距,交通线名称,车站名称,运距,直距,交通类别,开采方式",
                   "、矿区外部条件、矿床特征 基本数据项没有填写完整。"),
          Rules("查明", PageOneRules),
          Required("报告",
                   "报告名称,报告提交日期,勘查单位,可利用情况,未用原因1码,评审机构,评审日期,评审结论,评估师,备案机关,"
                   "备案日期",
                   "、矿产资源储量报告评审情况 基本数据项没有填写。")}},
        {QStringLiteral("【第二页】\r\n"),
         {Required("质量", "组分名,组分值,组分单位", "、选矿性能基本数据项没有填写完整。", MissingShape::WithMineral),
          {StepKind::Averages, QStringLiteral("质量"), {}, {}, MissingShape::Plain, {}},
          Rules("查明", PageTwoAreaRules),
          Rules("资源储量", reserveRules)}},
        {QStringLiteral("【坐  标】\r\n"),
         {Required("坐标", "登记号,矿权坐标,矿权面积,计算坐标,计算面积",
                   "、坐标 勘查块范围、资源储量范围的拐点坐标没有填写。"),
          Required("登记", "登记号,审定意见,审定负责人,审定单位,审定日期", "、审定信息的基本数据项均没有填写完整。")}},
    };
}

} // namespace checks::fieldcheck
