/*
 * Decides for the row copier which columns an import leaves unset and which dates become Null.
 * ApplyFieldCopyRule edits the plan first, dropping columns and marking date columns for
 * inspection; FieldCopyValue then handles the marked ones, asking DateRuleNote about each value. A
 * note goes through TellDateNote to the newest GatheredDateNotes, or to a box when there is none.
 * That gatherer is reached through one file-level pointer, so nested gatherers must end in reverse
 * order.
 */
#include "field_copy_rule.h"

#include "column_rule.h"
#include "exchange_messages.h"
#include "field_helpers.h"
#include "text_rules.h"
#include "ui_service.h"

#include <utility>

namespace exchange {

namespace {
GatheredDateNotes* g_dateNotes = nullptr;
} // namespace

void LeftOutColumns::add(const QString& line)
{
    if (!lines_.contains(line))
        lines_ << line;
}

QString LeftOutColumns::closing(const QString& text) const
{
    return lines_.isEmpty() ? text : text + QStringLiteral("\n\n") + lines_.join(u'\n');
}

void ApplyFieldCopyRule(db::CopyPlan& plan, LeftOutColumns* leftOut)
{
    for (db::PlannedColumn& c : plan.columns) {
        if (c.source < 0)
            continue;
        // A number bound for a memo column is told and loses its source. A date bound for a memo
        // column is told as well but keeps its source, so that FieldCopyValue still sees its
        // values and can report a bad year.
        const KCUTIL::FieldClass sourceClass = KCUTIL::FieldTypeClass(c.sourceColumn.type);
        if (sourceClass != KCUTIL::FieldTypeClass(c.target.type)) {
            // Every row of the table loses the column's values: the clerk is told once.
            if (leftOut)
                leftOut->add(msg::ColumnLeftOut(plan.table, c.target.name, c.sourceColumn.declaredType, c.target.declaredType));
        }
        // A date is judged whatever the target's kind: FieldCopyValue leaves the rest unset.
        if (sourceClass == KCUTIL::kDateClass)
            c.inspect = true;
        else if (sourceClass != KCUTIL::FieldTypeClass(c.target.type))
            c.source = -1;
    }
}

std::optional<QString> DateRuleNote(const QString& table, int64_t position, const db::PlannedColumn& column,
                                    const db::Value& value)
{
    if (value.isNull())
        return std::nullopt;
    const auto when = textrules::ParseDateTime(value.toText());
    // Text that does not parse as a date gets no note and is not emptied here.
    if (!when || !columnrule::IsDoubtfulYear(when->date().year()))
        return std::nullopt;
    return QStringLiteral("[%1]表第%2条记录字段[%3]日期型数据:%4错误...")
        .arg(table)
        .arg(position)
        .arg(column.target.name, KCUTIL::FieldText(KCUTIL::Field{column.sourceColumn.type, value}));
}

void TellDateNote(const QString& note)
{
    if (g_dateNotes)
        g_dateNotes->add(note);
    else
        ui::MsgBox(note, ui::vbOKOnly | ui::vbCritical, QStringLiteral("错误"));
}

std::optional<db::Value> FieldCopyValue(const QString& table, const db::CopyRow& row, const db::PlannedColumn& column,
                                        const db::Value& value)
{
    if (const std::optional<QString> note = DateRuleNote(table, row.position, column, value)) {
        TellDateNote(*note);
        // A present optional holding Null, which stores Null; the nullopt below leaves the column
        // unset instead.
        return db::Value();
    }
    // A column of another kind keeps its default, a Null included.
    return KCUTIL::FieldTypeClass(column.sourceColumn.type) == KCUTIL::FieldTypeClass(column.target.type)
               ? std::optional<db::Value>(value)
               : std::nullopt;
}

GatheredDateNotes::GatheredDateNotes(std::function<void(const QString&)> sink)
    : sink_(std::move(sink)), previous_(g_dateNotes)
{
    // The initializer has already saved the outer gatherer in previous_, which the destructor puts
    // back.
    g_dateNotes = this;
}

void GatheredDateNotes::add(const QString& note)
{
    if (sink_)
        sink_(note);
    else
        lines << note;
}

GatheredDateNotes::~GatheredDateNotes() { g_dateNotes = previous_; }

} // namespace exchange
