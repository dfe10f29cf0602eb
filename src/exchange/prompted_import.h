#pragma once
// The region import that asks about each imported registration whose number is taken instead of
// deleting the region first, and the prompt's texts and answers (its window: clash_prompt.h). No
// command runs the prompted import yet; it stands ready with a run function.
//
// Answers, as the prompt returns them and as the run keeps the last one (`ImportPromptAnswer`):
// 0 overwrite, 1 overwrite without further prompts, 2 skip, 3 skip without further prompts, 4 cancel.
#include "db.h"
#include "field_copy_rule.h"
#include "region_filter.h"

#include <QSet>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace exchange {

// The answer of a button (0 "覆盖", 1 "不导入", 2 "取消") with the box "导入过程中不再提示".
int16_t PromptAnswerOf(int button, bool noMorePrompts);
// "登记号【n】已经存在！" and the two lines explaining the buttons.
QString ClashPromptText(const QString& number);

// Asks about one taken number: given the prompt's text, returns the answer.
using ClashPrompt = std::function<int16_t(const QString& ImportPromptText)>;

class PromptedRegionImport {
public:
    PromptedRegionImport(const db::Connection& source, db::Connection& target, const RegionFilter& filter, bool allKinds,
                         ClashPrompt prompt);
    void ImportKindTableWithPrompt(const QString& table);
    void ImportJoinedTableWithPrompt(const QString& table, const QString& kind);
    // A whole run: answer 0 and no skipped numbers at the start, every clash asked about first,
    // then in one transaction 登记 first, then the kind tables, then the other tables. False, with
    // nothing changed, when cancelled.
    bool Run();

    QStringList SkippedRegNumbers;
    // The columns the field-copy rule left out in this run.
    LeftOutColumns LeftOut;
    // The last answer of this run; a run starts at 0.
    int16_t ImportPromptAnswer = 0;

private:
    QString SourceSql(const QString& table, const QString& kind) const;
    // The prompt for each number of the file's 登记 rows that the database holds; false on cancel.
    bool AskClashes();
    QSet<QString> overwrite_;
    QSet<QString> copied_; // numbers whose 登记 rows this run copied
    const db::Connection& source_;
    db::Connection& target_;
    RegionFilter filter_;
    bool allKinds_;
    ClashPrompt prompt_;
};

} // namespace exchange
