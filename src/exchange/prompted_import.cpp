/*
 * Copies registrations and their dependent tables from one database into another, settling clashes
 * of registration numbers one by one instead of clearing the region first. Run has the questions
 * asked before it writes: AskClashes sorts the taken numbers into overwrite_ and
 * SkippedRegNumbers. The copying passes then obey those two lists, 登记 first, since its pass may
 * still add numbers to SkippedRegNumbers that the later tables must respect. SourceSql builds the
 * row selection for the questions and for the copying alike, so both work on the same selection.
 */
#include "prompted_import.h"

#include "db_copy.h"
#include "field_copy_rule.h"
#include "region_exchange.h"
#include "registration_numbers.h"

#include <QSet>

namespace exchange {

// Doubling the button leaves the lowest bit for the box: 不导入 (1) with the box ticked gives 1 * 2 +
// 1 = 3, without it 2. Cancel is 4 whether or not the box is ticked, because a 5 would not be
// recognised as a cancel.
int16_t PromptAnswerOf(int button, bool noMorePrompts)
{
    if (button == 2)
        return 4;
    return static_cast<int16_t>(button * 2 + (noMorePrompts ? 1 : 0));
}

QString ClashPromptText(const QString& number)
{
    return QStringLiteral("登记号【") + number + QStringLiteral("】已经存在！") + QChar(10) +
           QStringLiteral("覆盖：覆盖已有数据    不导入：不导入该数据") + QChar(10) + QStringLiteral("取消：退出本次导入操作");
}

PromptedRegionImport::PromptedRegionImport(const db::Connection& source, db::Connection& target, const RegionFilter& filter,
                                           bool allKinds, ClashPrompt prompt)
    : source_(source), target_(target), filter_(filter), allKinds_(allKinds), prompt_(std::move(prompt))
{
}

void PromptedRegionImport::ImportKindTableWithPrompt(const QString& table)
{
    ImportJoinedTableWithPrompt(table, QStringLiteral("查明"));
}

QString PromptedRegionImport::SourceSql(const QString& table, const QString& kind) const
{
    const QString t = db::QuoteIdentifier(table);
    QString sql;
    if (RegionKinds(true).contains(table)) {
        sql = QStringLiteral("SELECT * FROM %1 K").arg(t) + filter_.kindWhere() + QStringLiteral(" ORDER BY K.\"登记号\", K.rowid");
    } else {
        sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(t) + filter_.childCondition(kind);
        if (!allKinds_)
            sql += QStringLiteral(" AND substr(\"登记号\",1,1)='1'");
        // Rows of one registration come together: the decision of its first row holds for all.
        sql += QStringLiteral(" ORDER BY \"登记号\", rowid");
    }
    return sql;
}

void PromptedRegionImport::ImportJoinedTableWithPrompt(const QString& table, const QString& kind)
{
    if (ImportPromptAnswer == 4)
        return;
    const bool registration = table == QStringLiteral("登记");
    const QString t = db::QuoteIdentifier(table);
    const QString sql = SourceSql(table, kind);
    const db::Params params = filter_.params();
    db::Statement remove = target_.prepare(QStringLiteral("DELETE FROM %1 WHERE \"登记号\"=?").arg(t));
    QString previous;
    bool importing = false;
    db::CopyHooks h;
    h.row = [&](db::CopyRow& row) {
        const QString number = row.source(QStringLiteral("登记号")).toText();
        if (number.size() != 13)
            return db::RowVerdict::Skip;
        // previous starts empty, which no 13-character number equals, so the first accepted row
        // takes a fresh decision. The later rows of that number reuse importing: with three rows
        // of one number in a child table, the delete runs at the first and the other two are just
        // copied.
        if (number != previous) {
            previous = number;
            importing = true;
            if (registration) {
                // Every clash was asked about before the transaction began; a number another desk
                // stored since then was never asked about and is left as that desk stored it. A
                // number this run copied already (listed under two kinds) is copied once.
                if (copied_.contains(number)) {
                    // Tested before RegNoExists, which would find the row this run has just
                    // written and, without an overwrite answer, put the number on the skipped
                    // list, so that its child rows would be dropped too.
                    importing = false;
                } else if (KCUTIL::RegNoExists(target_, number)) {
                    if (overwrite_.contains(number)) {
                        remove.run({db::Value(number)});
                    } else {
                        importing = false;
                        if (!SkippedRegNumbers.contains(number))
                            SkippedRegNumbers << number;
                    }
                }
                if (importing)
                    copied_.insert(number);
            } else {
                // A child table visited again under another kind deletes what the earlier pass
                // copied before copying anew, so a number listed under two kinds does not end up
                // with its rows twice.
                importing = !SkippedRegNumbers.contains(number);
                if (importing)
                    remove.run({db::Value(number)});
            }
        }
        return importing ? db::RowVerdict::Copy : db::RowVerdict::Skip;
    };
    h.value = [&](const db::CopyRow& row, const db::PlannedColumn& column, const db::Value& v) {
        return FieldCopyValue(table, row, column, v);
    };
    db::CopyRows({source_, sql, params}, target_, table, db::ColumnMatch::ByName, h,
                 [this](db::CopyPlan& plan) { ApplyFieldCopyRule(plan, &LeftOut); });
}

bool PromptedRegionImport::AskClashes()
{
    int16_t& answer = ImportPromptAnswer;
    const db::Params params = filter_.params();
    QSet<QString> seen;
    for (const QString& kind : RegionKinds(allKinds_)) {
        db::Statement rows = source_.prepare(SourceSql(QStringLiteral("登记"), kind));
        rows.bind(params);
        int numberColumn = -1;
        for (int i = 0; i < rows.columnCount(); ++i)
            if (rows.columnName(i).compare(QStringLiteral("登记号"), Qt::CaseInsensitive) == 0)
                numberColumn = i;
        while (numberColumn >= 0 && rows.next()) {
            const QString number = rows.text(numberColumn);
            if (number.size() != 13 || seen.contains(number))
                continue;
            seen.insert(number);
            if (!KCUTIL::RegNoExists(target_, number))
                continue;
            // Only 1 and 3 are kept for the clashes that follow. Answers 2 and then 3 skip the
            // first two numbers, and a third clash is skipped without a question; after 0 or 2 the
            // next clash asks again.
            if (answer != 1 && answer != 3)
                answer = prompt_(ClashPromptText(number));
            if (answer == 4)
                return false;
            if (answer == 2 || answer == 3)
                SkippedRegNumbers << number;
            else
                overwrite_.insert(number);
        }
    }
    return true;
}

bool PromptedRegionImport::Run()
{
    // The object can be run more than once, so the last run's state goes first: a leftover 4 would
    // cancel at the first clash, and a leftover 1 or 3 would answer it without asking.
    ImportPromptAnswer = 0;
    SkippedRegNumbers.clear();
    LeftOut = {};
    overwrite_.clear();
    copied_.clear();
    // A code of a length no condition has takes every region here; one that is not a number is refused.
    if (filter_.kind() == RegionFilter::Kind::NotANumber)
        filter_.require();
    // The questions come before the transaction: no other desk's save waits on a person reading them.
    if (!AskClashes())
        return false;
    db::Transaction tx(target_);
    // The first kind is left to the ImportKindTableWithPrompt calls, which pass 查明.
    const QStringList others = RegionKinds(allKinds_).mid(1);
    ImportKindTableWithPrompt(QStringLiteral("登记"));
    for (const QString& kind : others)
        ImportJoinedTableWithPrompt(QStringLiteral("登记"), kind);
    for (const QString& kind : RegionKinds(allKinds_))
        ImportKindTableWithPrompt(kind);
    for (const QString& child : RegionChildren().mid(1)) {
        ImportKindTableWithPrompt(child);
        for (const QString& kind : others)
            ImportJoinedTableWithPrompt(child, kind);
    }
    tx.commit();
    return true;
}

} // namespace exchange
