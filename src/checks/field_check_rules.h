#pragma once
// Inside the field report (field_check.cpp runs it): the current row of a pass and the rules its
// sections apply, each section a list of steps. The rules and sections are in field_check_rules.cpp.
#include "db.h"
#include "errors.h"
#include "field_check.h"
#include "field_helpers.h"
#include "messages.h"
#include "run_pulse.h"
#include "text_rules.h"

#include <QHash>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace checks::fieldcheck {

// Where an error was met, in the words of the report's lines: "表(质量),登记号(…),字段(统计对象)".
QString PlaceText(const QString& table, const QString& djh, const QString& column = {});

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

// The four sections of the report, in order, with their steps; the reserve rules read the class
// codes of cb13 once per run (an error of that read goes to the sink).
std::vector<Section> FieldCheckSections(db::Connection& conn, const ErrorSink& onError);

} // namespace checks::fieldcheck
