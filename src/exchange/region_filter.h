#pragma once
// The region a clerk picks or types, turned into a condition on 行政区代码 of a kind table, and the
// region tree of the codes a database holds. No widget here: the export, the import and the
// deletion by region all use these.
#include "db.h"

#include <QString>
#include <optional>
#include <vector>

namespace exchange {

class RegionFilter {
public:
    enum class Kind {
        None,       // empty text: no region chosen
        Prefix,     // 2 or 4 characters: the code's leading characters
        Code,       // 6 digits: the code itself, compared as a number
        NoCondition, // another length: no condition can be formed
        NotANumber, // 2, 4 or 6 characters that are not all digits
    };

    // Trims blanks; a text ending in "0000" keeps its first 2 characters, else one ending in "00" its first 4.
    static RegionFilter FromText(const QString& text);

    Kind kind() const { return kind_; }
    // No region chosen: every region of the kinds.
    bool isWhole() const { return kind_ == Kind::None; }
    bool hasCondition() const { return kind_ == Kind::Prefix || kind_ == Kind::Code; }
    const QString& normalised() const { return text_; }

    // Why a text names no region that can be taken (a code that is not a number, or one of a length
    // no condition has), in the words every region window shows; nothing for a region or none.
    std::optional<QString> refusal() const;
    // Throws platform::AppError with the refusal, before anything is read or written.
    void require() const;

    // The condition on the kind table under this alias, with one parameter: params().
    QString kindCondition(const QString& alias = QStringLiteral("K")) const;
    // " WHERE " and that condition, or nothing without a condition.
    QString kindWhere(const QString& alias = QStringLiteral("K")) const;
    // The parameter of the conditions: none without a condition.
    db::Params params() const;
    // The condition on a child table's own 登记号: the numbers of the kind table's rows in the region.
    // Without a condition, every number of the kind table.
    QString childCondition(const QString& kindTable) const;

private:
    Kind kind_ = Kind::None;
    QString text_;
};

struct RegionTreeNode {
    QString key;       // "A" + 2, "B" + 4 or "C" + 6 characters of the code
    QString text;      // the name from cb08, or the code when cb08 has none
    QString parentKey; // empty for a province
    bool expanded = false;
};

// The distinct codes of 查明 (allKinds false) or of all four kind tables, in ascending order.
QStringList RegionCodes(const db::Connection& conn, bool allKinds);
// The nodes of the tree of those codes, parents before children; names from one read of cb08.
std::vector<RegionTreeNode> RegionTree(const db::Connection& conn, bool allKinds);
// The code a node puts into the code box: its key without the letter.
QString RegionCodeOfKey(const QString& key);
// The name the region tree gives the region a typed code selects: the cb08 name of the reduced code
// made 6 digits long (a province's "xx0000", a city's "xxxx00"), or that code itself when cb08 has
// none. Empty for a code that selects no region.
QString RegionNameOfCode(const db::Connection& conn, const QString& codeText);

} // namespace exchange
