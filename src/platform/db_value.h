#pragma once
// A database value that keeps Null apart from the empty text.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

namespace db {

class Value {
public:
    enum class Kind { Null, Integer, Real, Text, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(static_cast<int64_t>(v)) {}
    Value(int64_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(static_cast<int64_t>(v ? 1 : 0)) {}
    Value(const QString& v) : v_(v) {}
    Value(const char* v) : v_(QString::fromUtf8(v)) {}
    Value(const QByteArray& v) : v_(v) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Real; }

    // Null reads as the empty text; a number in general format.
    QString toText() const;
    // Null reads as 0; a text by its leading number.
    double toDouble() const;
    int64_t toInt64() const;
    // Stored truth: any non-zero number.
    bool toBool() const { return toDouble() != 0; }
    QByteArray toBlob() const;

    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, int64_t, double, QString, QByteArray> v_;
};

} // namespace db
