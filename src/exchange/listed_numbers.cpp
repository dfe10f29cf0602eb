#include "listed_numbers.h"

namespace exchange {

NumberList::NumberList(const QStringList& numbers)
{
    ends_.reserve(static_cast<size_t>(numbers.size()));
    for (const QString& n : numbers)
        append(n);
}

void NumberList::append(QByteArrayView utf8)
{
    bytes_.append(utf8);
    ends_.push_back(static_cast<quint32>(bytes_.size()));
}

void NumberList::squeeze()
{
    bytes_.squeeze();
    ends_.shrink_to_fit();
}

QByteArrayView NumberList::utf8(int i) const
{
    const auto at = static_cast<size_t>(i);
    const quint32 begin = at == 0 ? 0 : ends_[at - 1];
    return QByteArrayView(bytes_.constData() + begin, static_cast<qsizetype>(ends_[at] - begin));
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
    db::Statement st =
        conn.prepare(QStringLiteral(R"(SELECT "登记号" FROM "登记" WHERE substr("登记号", 1, 1) = '1' ORDER BY "登记号")"));
    return ReadNumbers(st);
}

} // namespace exchange
