#include "field_check.h"

#include "errors.h"
#include "field_helpers.h"
#include "messages.h"
#include "program.h"
#include "report_file.h"
#include "run_pulse.h"
#include "text_rules.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace checks {

std::optional<double> StoredNumberValue(double value)
{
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
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
        int digits = 0;
        for (const char* c = shortest; c != end && *c != 'e'; ++c)
            digits += *c >= '0' && *c <= '9';
        if (digits <= 15)
            return value;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    if (std::strpbrk(text, "eEnN") != nullptr)
        return std::nullopt;
    return std::strtod(text, nullptr);
}

namespace {

const QString kBlanks = QStringLiteral("   ");
const char* const kKindOne = " where substr(\"登记号\",1,1)='1'";

[[noreturn]] void ThrowAppError(long number, const QString& text)
{
    throw platform::AppError(number, QString::fromUtf8(platform::kAppSource), text);
}

// Where an error was met, in the words of the report's lines: "表(质量),登记号(…),字段(统计对象)".
QString PlaceText(const QString& table, const QString& djh, const QString& column = {})
{
    QString place = QStringLiteral("表(") + table + QStringLiteral("),登记号(") + djh + u')';
    if (!column.isEmpty())
        place += QStringLiteral(",字段(") + column + u')';
    return place;
}

// Error boxes of one step: at most one per key (a rule, or the step itself), however many rows fail.
class StepErrors {
public:
    explicit StepErrors(const ErrorSink& sink) : sink_(sink) {}
    // Called while the error is handled; a stop of the run is no error of a rule and ends the check.
    // A place names the row the error was met on after the error's own text.
    void report(const std::exception& e, int key = -1, const QString& place = {})
    {
        if (run::StopRequested())
            throw;
        if (!sink_ || !shown_.insert(key).second)
            return;
        if (place.isEmpty()) {
            sink_(e);
            return;
        }
        const auto* app = dynamic_cast<const platform::AppError*>(&e);
        const platform::AppError placed(app ? app->number() : platform::err::kNoNumber,
                                        app ? app->source() : QString::fromUtf8(platform::kAppSource),
                                        (app ? app->description() : QString::fromUtf8(e.what())) + QStringLiteral("（") +
                                            place + QStringLiteral("）"));
        sink_(placed);
    }

private:
    const ErrorSink& sink_;
    std::set<int> shown_;
};

// The current row of a cursor over "select * from table", its fields read only when asked for.
class Row {
public:
    Row(db::Connection& conn, const QString& table, db::Statement& st) : st_(st)
    {
        std::map<QString, db::TypeCode> types;
        for (const db::Column& c : conn.tableColumns(table))
            types[c.name] = c.type;
        for (int i = 0; i < st.columnCount(); ++i) {
            const QString name = st.columnName(i);
            names_.push_back(name);
            const auto t = types.find(name);
            types_.push_back(t == types.end() ? db::adVarWChar : t->second);
            index_[name] = i;
        }
    }

    const std::vector<QString>& names() const { return names_; }
    int indexOf(const QString& name) const
    {
        const auto it = index_.find(name);
        if (it == index_.end())
            throw platform::AppError(platform::err::kItemNotFound,
                                     QString::fromUtf8(platform::kAppSource), platform::msg::ItemNotFound(name));
        return it.value();
    }
    KCUTIL::Field field(int i) const { return {types_[i], st_.value(i)}; }
    KCUTIL::Field field(const QString& name) const { return field(indexOf(name)); }
    QString text(int i) const { return KCUTIL::FieldText(field(i)); }
    QString text(const QString& name) const { return text(indexOf(name)); }
    // Whether the field's text is empty, without making it: a Null or an empty text (a number always
    // has digits, a date that reads as one too).
    bool textEmpty(int i) const
    {
        switch (st_.kind(i)) {
        case db::Value::Kind::Null:
            return true;
        case db::Value::Kind::Integer:
        case db::Value::Kind::Real:
            return false;
        case db::Value::Kind::Text:
            return st_.utf8(i).isEmpty();
        default:
            return text(i).isEmpty();
        }
    }
    bool isNull(const QString& name) const { return st_.value(indexOf(name)).isNull(); }
    // The value as a number; empty for Null. A text that is not a number is a type mismatch.
    std::optional<double> number(const QString& name) const
    {
        const KCUTIL::Field f = field(name);
        if (f.value.isNull())
            return std::nullopt;
        // A stored number is read as a number, valued as its text would read back; a single's
        // seven digits and every text still go through the text.
        if (f.value.kind() == db::Value::Kind::Integer)
            return static_cast<double>(f.value.toInt64());
        if (f.value.kind() == db::Value::Kind::Real && f.type != db::adSingle)
            if (const auto d = StoredNumberValue(f.value.toDouble()))
                return d;
        if (const auto n = textrules::StrictNumber(KCUTIL::FieldText(f)))
            return n;
        throw platform::AppError(platform::err::kTypeMismatch, QString::fromUtf8(platform::kAppSource),
                                 platform::msg::TypeMismatch(QStringLiteral("字段“%1”的值").arg(name), KCUTIL::FieldText(f)));
    }
    // The text of a field for a line, the empty text when the field is missing.
    QString textOrEmpty(const QString& name) const
    {
        const auto it = index_.find(name);
        return it == index_.end() ? QString() : text(it.value());
    }

private:
    db::Statement& st_;
    std::vector<QString> names_;
    std::vector<db::TypeCode> types_;
    QHash<QString, int> index_;
};

// A rule's test: true when the row fails it. A test that throws has failed too.
struct Test {
    const char* message;
    std::function<bool(const Row&, StepErrors&)> fails;
};
// A rule writes the line of its first failing test; the later tests are not made.
struct Rule {
    std::vector<Test> tests;
    bool withCode = false;
};

// ---- Rule building blocks

using Bounds = std::pair<double, double>;

bool Outside(std::optional<double> v, Bounds b) { return v && (*v < b.first || *v > b.second); }

Test NullOrOutside(const char* column, Bounds b, const char* message)
{
    const QString col = QString::fromUtf8(column);
    return {message, [col, b](const Row& r, StepErrors&) {
                const auto v = r.number(col);
                return !v || Outside(v, b);
            }};
}

Test OutsideUnlessNull(const char* column, Bounds b, const char* message)
{
    const QString col = QString::fromUtf8(column);
    return {message, [col, b](const Row& r, StepErrors&) { return Outside(r.number(col), b); }};
}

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
    rule.tests = {
        {empty, [col](const Row& r, StepErrors&) { return r.textEmpty(r.indexOf(col)); }},
        {zero, [col](const Row& r, StepErrors&) { return r.number(col) == 0.0; }},
        {wrong, [col, lengths](const Row& r, StepErrors&) {
             const QString t = r.text(col);
             const qsizetype point = t.indexOf(u'.');
             const qsizetype intLength = point < 0 ? t.size() : point;
             return !lengths.count(static_cast<int>(intLength));
         }},
    };
    return rule;
}

Rule Single(Test t, bool withCode = false)
{
    Rule r;
    r.tests = {std::move(t)};
    r.withCode = withCode;
    return r;
}

// ---- Reserve rows

const QString kClassColumns[3] = {QStringLiteral("储量类型"), QStringLiteral("基础储量类型"), QStringLiteral("资源量类型")};
const char* const kClassKinds[3] = {"储量", "基础储量", "资源量"};

// A class code is absent when it is Null, blank or reads as the number 0.
bool ClassCodeAbsent(const Row& r, const QString& column)
{
    if (r.isNull(column))
        return true;
    const QString t = r.text(column);
    if (textrules::Trim(t).isEmpty())
        return true;
    const auto n = textrules::StrictNumber(t);
    return n && *n == 0;
}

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
                    codes = r.text(kClassColumns[0]) == r1 && r.text(kClassColumns[1]) == r2;
                } catch (const std::exception& e) {
                    errors.report(e, 1000);
                }
                if (!codes)
                    return false;
                auto wrongOrder = [&r](const char* a, const char* b) {
                    const auto x = r.number(QString::fromUtf8(a));
                    const auto y = r.number(QString::fromUtf8(b));
                    return x && y && *x > *y;
                };
                const bool metal = wrongOrder("金属量1", "金属量2");
                return metal || wrongOrder("矿石量1", "矿石量2");
            }};
}

struct ReserveCodes {
    std::map<QString, QString> kindOf; // cb13 DM -> 类别
};

std::vector<Rule> ReserveRules(std::shared_ptr<ReserveCodes> codes)
{
    std::vector<Rule> rules;
    rules.push_back(Single(
        {"),查明矿产资源储量 储量编码、基础储量编码、资源量编码与词表不符。",
         [codes](const Row& r, StepErrors&) {
             for (int i = 0; i < 3; ++i) {
                 if (ClassCodeAbsent(r, kClassColumns[i]))
                     continue;
                 const auto it = codes->kindOf.find(r.text(kClassColumns[i]));
                 if (it == codes->kindOf.end() || it->second != QString::fromUtf8(kClassKinds[i]))
                     return true;
             }
             return false;
         }},
        true));
    rules.push_back(Single(ClassPair("111", "111b",
                                     "),查明矿产资源储量 编码为111的储量(包括金属和矿石储量)应小于编码为111b的基础储量。"),
                           true));
    rules.push_back(Single(ClassPair("122", "122b",
                                     "),查明矿产资源储量 编码为122的储量(包括金属和矿石储量)应小于编码为122b的基础储量。"),
                           true));
    rules.push_back(Single(ClassPair("121", "121b",
                                     "),查明矿产资源储量 编码为121的储量(包括金属和矿石储量)应小于编码为121b的资源储量。"),
                           true));
    rules.push_back(Single(
        {"),查明矿产资源储量 一条资源储量记录中至少有一条储量、基础储量、资源量的金属或矿石量不为0。",
         [](const Row& r, StepErrors&) {
             for (const char* c : {"金属量1", "金属量2", "金属量3", "矿石量1", "矿石量2", "矿石量3"})
                 if (!PresentZero(r, c))
                     return false;
             return true;
         }}));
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

// ---- Sections

enum class StepKind { Required, Rules, Averages };
enum class MissingShape { Plain, WithMineral };

struct Step {
    StepKind kind;
    QString table;
    QString columns;                           // Required: the list, split at ","
    QString noData;                            // Required: the no-data text
    MissingShape shape = MissingShape::Plain;  // Required
    std::function<std::vector<Rule>()> rules;  // Rules
};

struct Section {
    QString header;
    std::vector<Step> steps;
};

Step Required(const char* table, const char* columns, const char* noData, MissingShape shape = MissingShape::Plain)
{
    return {StepKind::Required, QString::fromUtf8(table), QString::fromUtf8(columns), QString::fromUtf8(noData), shape,
            {}};
}

Step Rules(const char* table, std::function<std::vector<Rule>()> rules)
{
    return {StepKind::Rules, QString::fromUtf8(table), {}, {}, MissingShape::Plain, std::move(rules)};
}

std::vector<Rule> CoverRules()
{
    return {Single(NullOrOutside("行政区代码", {110000, 659999}, "),行政区代码范围应处于110000至659999之间。")),
            Single(NullOrOutside("矿区编号", {110000000, 659999999}, "),矿区编号范围应处于110000000至659999999之间。"))};
}

std::vector<Rule> PageOneRules()
{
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

std::vector<Section> FieldCheckSections(db::Connection& conn, const ErrorSink& onError)
{
    auto reserveRules = [&conn, &onError] {
        // The class codes are read once per run.
        auto codes = std::make_shared<ReserveCodes>();
        try {
            db::Statement st = conn.prepare(QStringLiteral("select \"DM\",\"类别\" from \"cb13\""));
            while (st.next())
                codes->kindOf[st.value(0).toText()] = st.value(1).toText();
        } catch (const std::exception& e) {
            if (onError)
                onError(e);
        }
        return ReserveRules(codes);
    };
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

// The report itself cannot be written: not a std::exception, so no pass takes it for an error of
// the data and goes on.
struct ReportFailed {
    platform::AppError error;
};

// One section being written: its pending title and its finding number.
class SectionWriter {
public:
    SectionWriter(textfiles::ReportWriter& out, QString header) : out_(out), pending_(std::move(header)) {}
    // Raises N and writes the pending title, three blanks, N and the rest.
    void line(const QString& rest)
    {
        ++n_;
        try {
            out_.writeLine(pending_ + kBlanks + QString::number(n_) + rest);
        } catch (const platform::AppError& e) {
            throw ReportFailed{e};
        }
        pending_.clear();
    }

private:
    textfiles::ReportWriter& out_;
    QString pending_;
    int n_ = 0;
};

class ProgressPass {
public:
    ProgressPass(CheckProgress* p, int64_t rows) : p_(p)
    {
        if (p_)
            p_->start(static_cast<int>(std::min<int64_t>(rows + 1, INT32_MAX)));
    }
    void step()
    {
        if (p_)
            p_->step();
    }
    ~ProgressPass()
    {
        if (p_)
            p_->hide();
    }

private:
    CheckProgress* p_;
};

db::Statement KindOneRows(db::Connection& conn, const QString& table)
{
    return conn.prepare(QStringLiteral("select * from ") + db::QuoteIdentifier(table) + QString::fromUtf8(kKindOne));
}

// Answers whether the table had rows.
bool RequiredColumnsPass(db::Connection& conn, const Step& step, SectionWriter& w, const ErrorSink& onError,
                         CheckProgress* progress)
{
    StepErrors errors(onError);
    const int64_t count = TableHasData(conn, step.table, onError);
    if (count <= 0) {
        w.line(step.noData + QStringLiteral("\r\n"));
        return false;
    }
    try {
        const QStringList wanted = step.columns.split(u',');
        db::Statement st = KindOneRows(conn, step.table);
        Row row(conn, step.table, st);
        std::vector<int> checked; // positions of the listed columns, in the table's order
        for (int i = 0; i < static_cast<int>(row.names().size()); ++i)
            if (wanted.contains(row.names()[i]))
                checked.push_back(i);
        const QString first = row.names().empty() ? QString() : row.names().front();
        const QString lead = step.shape == MissingShape::WithMineral ? QStringLiteral("),矿产代码(") : QString();
        ProgressPass bar(progress, count);
        while (st.next()) {
            QStringList empty;
            for (int i : checked)
                if (row.textEmpty(i))
                    empty << row.names()[i];
            if (!empty.isEmpty()) {
                QString rest = QStringLiteral("、") + first + u'(' + row.text(0);
                if (step.shape == MissingShape::WithMineral)
                    rest += lead + row.textOrEmpty(QStringLiteral("矿产代码")) + QStringLiteral(")以下数据没有填写：");
                else
                    rest += QStringLiteral("),以下数据没有填写：");
                w.line(rest + empty.join(QStringLiteral("、")));
            }
            bar.step();
        }
    } catch (const std::exception& e) {
        errors.report(e);
    }
    return true;
}

void RulePass(db::Connection& conn, const Step& step, SectionWriter& w, const ErrorSink& onError,
              CheckProgress* progress)
{
    StepErrors errors(onError);
    try {
        const std::vector<Rule> rules = step.rules();
        db::Statement st = KindOneRows(conn, step.table);
        Row row(conn, step.table, st);
        std::optional<ProgressPass> bar;
        const QString djh = QStringLiteral("登记号");
        const QString code = QStringLiteral("矿产代码");
        while (st.next()) {
            if (!bar)
                bar.emplace(progress, conn.query(QStringLiteral("select count(*) from ") +
                                                 db::QuoteIdentifier(step.table) + QString::fromUtf8(kKindOne))
                                          .row(0)
                                          .at(0)
                                          .toInt64());
            for (size_t ri = 0; ri < rules.size(); ++ri) {
                const Rule& rule = rules[ri];
                for (const Test& test : rule.tests) {
                    bool failed;
                    try {
                        failed = test.fails(row, errors);
                    } catch (const std::exception& e) {
                        errors.report(e, static_cast<int>(ri), PlaceText(step.table, row.textOrEmpty(djh)));
                        failed = true;
                    }
                    if (!failed)
                        continue;
                    QString rest = QStringLiteral("、登记号(") + row.textOrEmpty(djh);
                    if (rule.withCode)
                        rest += QStringLiteral("),矿产代码(") + row.textOrEmpty(code);
                    w.line(rest + QString::fromUtf8(test.message) + u'\r');
                    break;
                }
            }
            bar->step();
        }
    } catch (const std::exception& e) {
        errors.report(e);
    }
}

// Minerals and statistic objects whose quality rows cover two or more ore types or grades must
// also have an average-content row.
void AveragesPass(db::Connection& conn, const Step& step, SectionWriter& w, const ErrorSink& onError,
                  CheckProgress* progress)
{
    StepErrors errors(onError);
    try {
        const QString t = db::QuoteIdentifier(step.table);
        const QString cols = QStringLiteral("\"登记号\",\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\",\"均值标识\"");
        db::Statement st = conn.prepare(QStringLiteral("select ") + cols + QStringLiteral(" from ") + t +
                                        QString::fromUtf8(kKindOne) + QStringLiteral(" group by ") + cols +
                                        QStringLiteral(" order by ") + cols);
        const db::TypeCode djhType = [&] {
            for (const db::Column& c : conn.tableColumns(step.table))
                if (c.name == QLatin1String("登记号"))
                    return c.type;
            return db::adVarWChar;
        }();
        std::optional<ProgressPass> bar;
        bool have = false;
        QString curDjh;
        int64_t curCode = 0, curObject = 0, readCode = 0, readObject = 0;
        int rows = 0;
        bool anyAverage = false;
        auto whole = [&errors, &step](const db::Value& v, int64_t& held, const QString& djh, const QString& column) {
            try {
                if (v.isNull())
                    ThrowAppError(platform::err::kInvalidUseOfNull, platform::msg::InvalidUseOfNull());
                const auto n = textrules::StrictNumber(v.toText());
                if (!n)
                    ThrowAppError(platform::err::kTypeMismatch, platform::msg::TypeMismatch());
                held = textrules::ToLong(*n);
            } catch (const std::exception& e) {
                errors.report(e, -1, PlaceText(step.table, djh, column));
            }
        };
        auto flush = [&] {
            if (have && rows > 1 && !anyAverage)
                w.line(QStringLiteral("、登记号(") + curDjh + QStringLiteral("),矿产代码(") + QString::number(curCode) +
                       QStringLiteral("),统计对象(") + QString::number(curObject) +
                       QStringLiteral(")缺少相应的质量均值记录。"));
        };
        while (st.next()) {
            if (!bar)
                bar.emplace(progress, TableHasData(conn, step.table, {}));
            const QString djh = KCUTIL::FieldText({djhType, st.value(0)});
            whole(st.value(1), readCode, djh, QStringLiteral("矿产代码"));
            whole(st.value(2), readObject, djh, QStringLiteral("统计对象"));
            const db::Value avg = st.value(5);
            const bool isAverage = !avg.isNull() && avg.toBool();
            if (have && djh == curDjh && readCode == curCode && readObject == curObject) {
                ++rows;
                anyAverage = anyAverage || isAverage;
            } else {
                flush();
                have = true;
                curDjh = djh;
                curCode = readCode;
                curObject = readObject;
                rows = 1;
                anyAverage = isAverage;
            }
            bar->step();
        }
        flush();
    } catch (const std::exception& e) {
        errors.report(e);
    }
}

} // namespace

QString FieldCheckReportPath() { return program::JoinPath(program::Folder(), QStringLiteral("数据检查结果.txt")); }

int64_t TableHasData(db::Connection& conn, const QString& table, const ErrorSink& onError)
{
    try {
        return conn
            .query(QStringLiteral("select count(*) from (select \"登记号\" from ") + db::QuoteIdentifier(table) + u')')
            .row(0)
            .at(0)
            .toInt64();
    } catch (const std::exception& e) {
        if (run::StopRequested())
            throw;
        if (onError)
            onError(e);
        return 0;
    }
}

void WriteFieldCheckSections(db::Connection& conn, textfiles::ReportWriter& out, const ErrorSink& onError,
                             CheckProgress* progress)
{
    try {
        for (const Section& section : FieldCheckSections(conn, onError)) {
            SectionWriter w(out, section.header);
            bool previousHadRows = true;
            for (const Step& step : section.steps) {
                switch (step.kind) {
                case StepKind::Required:
                    previousHadRows = RequiredColumnsPass(conn, step, w, onError, progress);
                    break;
                case StepKind::Rules:
                    RulePass(conn, step, w, onError, progress);
                    break;
                case StepKind::Averages:
                    // Skipped when the quality table has no rows at all.
                    if (previousHadRows)
                        AveragesPass(conn, step, w, onError, progress);
                    break;
                }
            }
        }
    } catch (const ReportFailed& failed) {
        throw failed.error;
    }
}

FieldCheckOutcome RunFieldCheck(db::Connection& conn, const QString& pathBoxText, const QString& reportPath,
                                const ErrorSink& onError, CheckProgress* progress)
{
    if (TableHasData(conn, QStringLiteral("查明"), onError) <= 0) {
        if (TableHasData(conn, QStringLiteral("登记"), onError) <= 0)
            return FieldCheckOutcome::NoRegistration;
        return FieldCheckOutcome::NothingDone;
    }
    textfiles::ReportWriter out(reportPath);
    out.writeLine(QStringLiteral("路径：") + pathBoxText + QStringLiteral("\r\n"));
    WriteFieldCheckSections(conn, out, onError, progress);
    out.commit();
    return FieldCheckOutcome::Completed;
}

} // namespace checks
