#include "db_value.h"

#include "text_rules.h"

#include <cmath>

namespace db {

QString Value::toText() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return QString::number(std::get<int64_t>(v_));
    case Kind::Real:
        return textrules::GeneralNumber(std::get<double>(v_));
    case Kind::Text:
        return std::get<QString>(v_);
    case Kind::Blob:
        return QString::fromUtf8(std::get<QByteArray>(v_));
    }
    return {};
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Integer:
        return static_cast<double>(std::get<int64_t>(v_));
    case Kind::Real:
        return std::get<double>(v_);
    case Kind::Text:
        return textrules::Val(std::get<QString>(v_));
    // Null and blobs give 0, just as a stored zero does.
    default:
        return 0;
    }
}

int64_t Value::toInt64() const
{
    // Bypasses double, which would turn 9007199254740993 into 9007199254740992.
    if (kind() == Kind::Integer)
        return std::get<int64_t>(v_);
    // In the default rounding mode ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(toDouble()));
}

QByteArray Value::toBlob() const
{
    if (kind() == Kind::Blob)
        return std::get<QByteArray>(v_);
    return toText().toUtf8();
}

} // namespace db
