#pragma once
// The field-copy rule of the imports, as hooks of the row copier: a target column whose source column
// is of another type class (number, date, memo, other) is left unset; a date whose year lies between
// 100 and 1000 is reported and stored as Null. Every other value is copied as it is.
#include "db_copy.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace exchange {

// The columns the rule left out during one import, each once per table and column, one line each
// naming the table, the column and both declared types. The import's caller owns it and tells the
// lines after the import, in its closing box.
class LeftOutColumns {
public:
    void add(const QString& line);
    const QStringList& lines() const { return lines_; }
    // The closing text of an import with the columns left out after it.
    QString closing(const QString& text) const;

private:
    QStringList lines_;
};

// For the copier's `adjust`: leaves unset what the rule leaves unset and inspects the date columns;
// each column left out goes to `leftOut` when one is given.
void ApplyFieldCopyRule(db::CopyPlan& plan, LeftOutColumns* leftOut);

// For the copier's `value` hook on an inspected column: the date rule, also where the target column is
// of another kind (which otherwise keeps its default). Shows
// "[" table "]表第" row "条记录字段[" field "]日期型数据:" value "错误..." (critical icon, title "错误").
std::optional<db::Value> FieldCopyValue(const QString& table, const db::CopyRow& row, const db::PlannedColumn& column,
                                        const db::Value& value);
// The date rule's decision apart from a copy: the text above for a value the rule stores as Null
// (`position`: the row's place among the rows read, from 1), nothing for one it leaves alone.
std::optional<QString> DateRuleNote(const QString& table, int64_t position, const db::PlannedColumn& column,
                                    const db::Value& value);
// Gives the text to the gatherer of the run, or shows it in a box when none gathers.
void TellDateNote(const QString& note);

// While a run gathers what it tells (its transaction is open), the date rule's texts go here instead
// of a box each. The previous gatherer is put back when this one ends.
class GatheredDateNotes {
public:
    // Without a sink the texts are kept in `lines`.
    explicit GatheredDateNotes(std::function<void(const QString&)> sink = {});
    ~GatheredDateNotes();
    GatheredDateNotes(const GatheredDateNotes&) = delete;
    GatheredDateNotes& operator=(const GatheredDateNotes&) = delete;
    QStringList lines;
    void add(const QString& note);

private:
    std::function<void(const QString&)> sink_;
    GatheredDateNotes* previous_;
};

} // namespace exchange
