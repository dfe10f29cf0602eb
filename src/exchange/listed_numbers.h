#pragma once
// The registration numbers the number choosers offer: every 登记号 of 登记 that begins with "1",
// ascending, read through one cursor. Long lists are kept compact: every number's UTF-8 bytes in
// one buffer, one end offset per number, so 300,000 numbers take a few MB instead of one object each.
#include "db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <vector>

namespace exchange {

class NumberList {
public:
    NumberList() = default;
    explicit NumberList(const QStringList& numbers);

    void append(QByteArrayView utf8);
    void append(const QString& number) { append(QByteArrayView(number.toUtf8())); }
    // Gives back what growing left unused.
    void squeeze();

    int size() const { return static_cast<int>(ends_.size()); }
    bool isEmpty() const { return ends_.empty(); }
    QByteArrayView utf8(int i) const;
    QString at(int i) const { return QString::fromUtf8(utf8(i)); }
    QStringList toStringList() const;

private:
    QByteArray bytes_;
    std::vector<quint32> ends_;
};

// Column 0 of every row the query gives, as texts (a Null as the empty text), in the query's order.
NumberList ReadNumbers(db::Statement& query);

NumberList ListedRegistrationNumbers(const db::Connection& conn);

} // namespace exchange
