#include "access_structure.h"

#include <mdbtools.h>

namespace accessdb {

int FixedValueSize(int type)
{
    switch (type) {
    case MDB_BYTE:
        return 1;
    case MDB_INT:
        return 2;
    case MDB_LONGINT:
    case MDB_COMPLEX:
    case MDB_FLOAT:
        return 4;
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case MDB_MONEY:
        return 8;
    case MDB_REPID:
        return 16;
    case MDB_NUMERIC:
        return 17;
    default:
        return 0;
    }
}

QString ColumnContradiction(const StoredColumn& c, const QString& table, const QString& name)
{
    const int type = c.type;
    const bool jet3 = c.version == MDB_VER_JET3;
    const bool known = (type >= MDB_BOOL && type <= MDB_MEMO) || type == MDB_REPID || type == MDB_NUMERIC ||
                       (type == MDB_COMPLEX && !jet3 && c.version != MDB_VER_JET4);
    // Text and long values are always variable; a Jet 4 text's width is in bytes, two for each
    // character.
    const bool varOnly = type == MDB_TEXT || type == MDB_MEMO || type == MDB_OLE || type == MDB_BINARY;
    const bool textWidthWrong = type == MDB_TEXT && (c.size <= 0 || c.size > (jet3 ? 255 : 510) || (!jet3 && c.size % 2 != 0));
    if (!known || (varOnly && c.fixed) || textWidthWrong)
        return QStringLiteral("表%1的列%2的类型%3无法识别").arg(table, name).arg(type);
    // A fixed-width value takes its type's size, also where a definition stores it among the variable
    // values; a Yes/No value lives in the row's null mask and takes no bytes at all.
    const int fixedSize = FixedValueSize(type);
    if ((fixedSize > 0 && c.size != fixedSize) || (type == MDB_BOOL && c.size > 1))
        return QStringLiteral("表%1的列%2的类型%3与其宽度%4不符").arg(table, name).arg(type).arg(c.size);
    // Only text is ever stored compressed.
    if ((type == MDB_BOOL && !c.fixed) || (c.longAuto && type != MDB_LONGINT) || (c.uuidAuto && type != MDB_REPID) ||
        (c.compressible && type != MDB_TEXT && type != MDB_MEMO))
        return QStringLiteral("表%1的列%2的类型%3与其标志不符").arg(table, name).arg(type);
    return QString();
}

} // namespace accessdb
