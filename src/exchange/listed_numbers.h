#pragma once
// The registration numbers the number choosers offer: every 登记号 of 登记 that begins with "1",
// ascending, read through one cursor. Long lists are kept compact (platform::CompactTexts).
#include "compact_texts.h"
#include "db.h"

#include <QStringList>

namespace exchange {

class NumberList : public platform::CompactTexts {
public:
    NumberList() = default;
    explicit NumberList(const QStringList& numbers);

    QStringList toStringList() const;
};

// Column 0 of every row the query gives, as texts (a Null as the empty text), in the query's order.
NumberList ReadNumbers(db::Statement& query);

NumberList ListedRegistrationNumbers(const db::Connection& conn);

} // namespace exchange
