/*
 * Checks a registration's number first and counts its rows only when the number passes, stopping
 * at the first fault. The order matters: the kind digit that the number check accepts is later the
 * key to the main table.
 */
#include "registration_shape.h"

namespace regshape {

NumberFault CheckNumber(const QString& number, const QString& kinds)
{
    // Tested first, because front() below must not be called on an empty string.
    if (number.size() != 13)
        return NumberFault::Length;
    if (!kinds.contains(number.front()))
        return NumberFault::Kind;
    for (const QChar c : number)
        if (c < u'0' || c > u'9')
            return NumberFault::Digits;
    // Thirteen ASCII digits always fit in 64 bits, so the conversion cannot fail here. Both bounds
    // are excluded: 1110000041000 is a Range fault, 1110000041001 passes.
    const qint64 value = number.toLongLong();
    if (!(value > kNumberAbove && value < kNumberBelow))
        return NumberFault::Range;
    return NumberFault::None;
}

ShapeFault CheckShape(const QString& number, const Tables& tables,
                      const std::function<qsizetype(const QString& table)>& rowsOf)
{
    ShapeFault fault;
    QString kinds;
    for (const auto& [kind, table] : tables.mainByKind)
        kinds += kind;
    fault.number = CheckNumber(number, kinds);
    if (fault.number != NumberFault::None)
        return fault;
    const auto once = [&](const QString& table, bool required) {
        const qsizetype n = rowsOf(table);
        if ((n == 0 && required) || n > 1) {
            fault.rows = n == 0 ? RowFault::Missing : RowFault::Repeated;
            fault.table = table;
            fault.count = n;
            return false;
        }
        return true;
    };
    if (!tables.common.isEmpty() && !once(tables.common, true))
        return fault;
    // at() throws on an unknown key, but the number check has let through only first digits that
    // are keys of this map.
    if (!once(tables.mainByKind.at(number.front()), true))
        return fault;
    for (const QString& table : tables.atMostOne)
        if (!once(table, false))
            return fault;
    return fault;
}

} // namespace regshape
