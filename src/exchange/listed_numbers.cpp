/*
 * Reads the registration numbers of a query into a compact list and turns such lists into string
 * lists and back.
 */
#include "listed_numbers.h"

namespace exchange {

NumberList::NumberList(const QStringList& numbers)
{
    for (const QString& n : numbers)
        append(n);
}

QStringList NumberList::toStringList() const
{
    QStringList out;
    out.reserve(size());
    for (int i = 0; i < size(); ++i)
        out << at(i);
    return out;
}

NumberList ReadNumbers(db::Statement& query)
{
    NumberList numbers;
    while (query.next()) {
        // A number stored as a number reads as its text, as value(0).toText() gives it.
        if (query.kind(0) == db::Value::Kind::Text)
            numbers.append(query.utf8(0));
        else
            numbers.append(query.text(0));
    }
    numbers.squeeze();
    return numbers;
}

NumberList ListedRegistrationNumbers(const db::Connection& conn)
{
    // The order matters to the chooser model, which looks for equal numbers among neighbours and
    // needs an extra index when a list is out of order.
    db::Statement st =
        conn.prepare(QStringLiteral(R"(SELECT "登记号" FROM "登记" WHERE substr("登记号", 1, 1) = '1' ORDER BY "登记号")"));
    return ReadNumbers(st);
}

} // namespace exchange
