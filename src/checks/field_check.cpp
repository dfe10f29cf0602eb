/*
 * Runs the field checks over the registration tables and writes the findings as numbered lines
 * into a text report. RunFieldCheck decides whether there is anything to check, opens the report,
 * lets WriteFieldCheckSections work through the sections, and commits at the end. Each step goes
 * to one of three passes: required columns, rules, or quality averages. The passes share a
 * SectionWriter, which numbers the lines of a section, and send data errors to the sink so that
 * the next step still runs. A failure to write the report ends the whole run instead.
 */
#include "field_check.h"
#include "field_check_rules.h"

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

namespace {

using namespace fieldcheck;

const QString kBlanks = QStringLiteral("   ");
// Keeps registrations whose number begins with 1: 1203 is checked, 2203 is not. The leading blank
// lets it follow a table name directly.
const char* const kKindOne = " where substr(\"登记号\",1,1)='1'";

[[noreturn]] void ThrowAppError(long number, const QString& text)
{
    throw platform::AppError(number, QString::fromUtf8(platform::kAppSource), text);
}

// The report itself cannot be written: not a std::exception, so no pass takes it for an error of
// the data and goes on.
struct ReportFailed {
    platform::AppError error;
};

// One section being written: its pending title and its finding number.
class SectionWriter {
public:
    // The title is held back until the first finding, so a section without findings leaves no
    // trace in the report. With findings, the first line carries the title and number 1, the next
    // only number 2.
    SectionWriter(textfiles::ReportWriter& out, QString header) : out_(out), pending_(std::move(header)) {}
    // Raises N and writes the pending title, three blanks, N and the rest.
    void line(const QString& rest)
    {
        ++n_;
        try {
            out_.writeLine(pending_ + kBlanks + QString::number(n_) + rest);
        } catch (const platform::AppError& e) {
            // Wrapped so that it gets past the passes' handlers for std::exception, which would
            // otherwise take it for bad data and carry on.
            throw ReportFailed{e};
        }
        pending_.clear();
    }

private:
    textfiles::ReportWriter& out_;
    QString pending_;
    int n_ = 0;
};

// Ties the progress bar to a scope: it is hidden when the pass ends, also when an exception ends
// it. A null progress pointer is allowed and shows nothing.
class ProgressPass {
public:
    ProgressPass(CheckProgress* p, int64_t rows) : p_(p)
    {
        // The bar starts at value 1, so ten rows need a maximum of 11 to end full. The count is
        // limited before it is narrowed to int.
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
    // A table name cannot be bound as a parameter, so it is quoted into the statement.
    return conn.prepare(QStringLiteral("select * from ") + db::QuoteIdentifier(table) + QString::fromUtf8(kKindOne));
}

// Answers whether the table had rows.
bool RequiredColumnsPass(db::Connection& conn, const Step& step, SectionWriter& w, const ErrorSink& onError,
                         CheckProgress* progress)
{
    StepErrors errors(onError);
    // This counts registrations of every kind, while the loop below reads only those beginning
    // with 1. A count that fails answers 0 and so also ends in the no-data line.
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
        // Names are compared exactly, and a listed name that the table does not have is passed
        // over.
        for (int i = 0; i < static_cast<int>(row.names().size()); ++i)
            if (wanted.contains(row.names()[i]))
                checked.push_back(i);
        const QString first = row.names().empty() ? QString() : row.names().front();
        // Begins with the bracket that closes the value of the first column, which is why that
        // value is appended below without one.
        const QString lead = step.shape == MissingShape::WithMineral ? QStringLiteral("),矿产代码(") : QString();
        ProgressPass bar(progress, count);
        while (st.next()) {
            QStringList empty;
            for (int i : checked)
                if (row.textEmpty(i))
                    empty << row.names()[i];
            // One line per row names all its empty columns together, so a row lacking three items
            // raises the finding number once.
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
    // True even when an error cut the pass short: it says that the table had rows, and the
    // averages step depends on that.
    return true;
}

// Puts each row through every rule. Within a rule the tests run in order and the first that fails
// writes its message and ends that rule, so a row gives at most one line per rule; the other rules
// still run.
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
            // Counted only once a first row has arrived, so a table without matching rows costs no
            // count and shows no bar.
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
                        // A test that throws counts as failed and still writes its line. The
                        // rule's index goes with the error, so that one rule failing on many rows
                        // does not call the sink for each of them.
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
        // Grouping by all selected columns leaves one row per distinct combination, so repeated
        // quality rows count once. The ordering puts the rows of one registration, mineral and
        // object next to each other, which the comparison with the previous row relies on.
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
        // Reads a value as a whole number. Null or text that is no number is reported with its
        // place, and the held number keeps its earlier value.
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
        // Writes a finding for the group just ended when it has more than one combination and none
        // is marked as an average. Two ore types without an average give a line; a single ore type
        // does not.
        auto flush = [&] {
            if (have && rows > 1 && !anyAverage)
                w.line(QStringLiteral("、登记号(") + curDjh + QStringLiteral("),矿产代码(") + QString::number(curCode) +
                       QStringLiteral("),统计对象(") + QString::number(curObject) +
                       QStringLiteral(")缺少相应的质量均值记录。"));
        };
        while (st.next()) {
            // The empty sink keeps a failed count silent; the bar then merely gets a maximum of 1.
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
                // A changed key closes the previous group before its values are overwritten. On
                // the first row there is no group yet and flush does nothing.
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
        // The last group has no following row to close it, so it is closed here.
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
        // When the clerk has asked for a stop, the exception is passed on; answering 0 would make
        // a stopped query look like an empty table.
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
            // Carries the answer of the latest Required step to a later Averages step in the same
            // section.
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
        // Unwrapped outside all the passes, so the caller catches the ordinary AppError.
        throw failed.error;
    }
}

FieldCheckOutcome RunFieldCheck(db::Connection& conn, const QString& pathBoxText, const QString& reportPath,
                                const ErrorSink& onError, CheckProgress* progress)
{
    // Both early returns come before the report is opened, so an existing report is not touched
    // when there is nothing to check.
    if (TableHasData(conn, QStringLiteral("查明"), onError) <= 0) {
        if (TableHasData(conn, QStringLiteral("登记"), onError) <= 0)
            return FieldCheckOutcome::NoRegistration;
        return FieldCheckOutcome::NothingDone;
    }
    textfiles::ReportWriter out(reportPath);
    out.writeLine(QStringLiteral("路径：") + pathBoxText + QStringLiteral("\r\n"));
    WriteFieldCheckSections(conn, out, onError, progress);
    // The report is put in place only here; an exception on the way leaves without committing.
    out.commit();
    return FieldCheckOutcome::Completed;
}

} // namespace checks
