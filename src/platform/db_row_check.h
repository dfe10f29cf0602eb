#pragma once
// The value rule of a copy done as one INSERT … SELECT, judged by one call per row of a function of
// our own instead of a condition in SQL per value: the same judgement as StoredAsConvertedSql (and
// a text's width measured as the row copier measures it), at a fraction of the engine's cost.
#include "db_copy.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

namespace db {

// Whether a column of this declared type turns a number bound to it into a number (SQLite's
// numeric, integer and real affinities), not into a text or bytes.
bool NumericAffinity(const QString& declaredType);

class RowCheck {
public:
    // Registers the row function on `conn` for these columns, each judged on the source value the
    // SQL expression of the same place gives; `nullOnly` columns pass a Null alone.
    RowCheck(Connection& conn, const std::vector<PlannedColumn>& columns, const std::vector<bool>& nullOnly,
             const QStringList& exprs);
    ~RowCheck();
    RowCheck(const RowCheck&) = delete;
    RowCheck& operator=(const RowCheck&) = delete;

    // The condition, true when every value of the row is one the column holds as it is stored.
    const QString& sql() const { return sql_; }
    // False when the engine refused the function: the condition cannot be used then.
    bool usable() const { return registered_; }

    struct Check {
        columnrule::Rule rule;
        enum class How { Held, NullOnly, RealOrNull } how = How::Held;
    };

private:
    Connection& conn_;
    QByteArray name_;
    bool registered_ = false;
    QString sql_;
};

} // namespace db
