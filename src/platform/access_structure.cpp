/*
 * Checks one column of an Access table definition against itself, before its type is relied on to
 * read values. ColumnContradiction compares the type code with the size and flags, taking expected
 * sizes from FixedValueSize and readable names from ColumnTypeName, and returns the first
 * contradiction as a sentence, or an empty text. The functions keep no state and read no file, so
 * they can be called in any order.
 */
#include "access_structure.h"

#include <mdbtools.h>

namespace accessdb {

// 0 means that the size says nothing fixed about the type. MDB_BOOL ends there too, which is why
// ColumnContradiction tests its size separately.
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

QString ColumnTypeName(int type)
{
    switch (type) {
    case MDB_BOOL:
        return QStringLiteral("是/否型");
    case MDB_BYTE:
        return QStringLiteral("字节型");
    case MDB_INT:
        return QStringLiteral("整型");
    case MDB_LONGINT:
        return QStringLiteral("长整型");
    case MDB_MONEY:
        return QStringLiteral("货币型");
    case MDB_FLOAT:
        return QStringLiteral("单精度型");
    case MDB_DOUBLE:
        return QStringLiteral("双精度型");
    case MDB_DATETIME:
        return QStringLiteral("日期/时间型");
    case MDB_BINARY:
        return QStringLiteral("二进制型");
    case MDB_TEXT:
        return QStringLiteral("文本型");
    case MDB_OLE:
        return QStringLiteral("OLE对象型");
    case MDB_MEMO:
        return QStringLiteral("备注型");
    case MDB_REPID:
        return QStringLiteral("同步复制ID型");
    case MDB_NUMERIC:
        return QStringLiteral("小数型");
    case MDB_COMPLEX:
        return QStringLiteral("复合型");
    default:
        return QStringLiteral("代码为%1的未知类型").arg(type);
    }
}

QString ColumnContradiction(const StoredColumn& c, const QString& table, const QString& name)
{
    const int type = c.type;
    const bool jet3 = c.version == MDB_VER_JET3;
    // The codes from MDB_BOOL to MDB_MEMO run without a gap, while the later ones are named
    // singly. MDB_COMPLEX counts as known just for formats other than Jet 3 and Jet 4.
    const bool known = (type >= MDB_BOOL && type <= MDB_MEMO) || type == MDB_REPID || type == MDB_NUMERIC ||
                       (type == MDB_COMPLEX && !jet3 && c.version != MDB_VER_JET4);
    // Text and long values are always variable; a Jet 4 text's width is in bytes, two for each
    // character.
    const bool varOnly = type == MDB_TEXT || type == MDB_MEMO || type == MDB_OLE || type == MDB_BINARY;
    // A Jet 4 TEXT(20) states 40 bytes and passes; 41 is odd and fails, and so does 512, since 255
    // characters take 510 bytes.
    const bool textWidthWrong = type == MDB_TEXT && (c.size <= 0 || c.size > (jet3 ? 255 : 510) || (!jet3 && c.size % 2 != 0));
    const auto named = [&] { return QStringLiteral("表“%1”的字段“%2”的类型为%3，").arg(table, name, ColumnTypeName(type)); };
    if (!known)
        return QStringLiteral("表“%1”的字段“%2”的类型代码%3无法识别").arg(table, name).arg(type);
    if (varOnly && c.fixed)
        return named() + QStringLiteral("却记在定长值中");
    if (textWidthWrong)
        return named() + QStringLiteral("其宽度%1字节无法识别").arg(c.size);
    // A fixed-width value takes its type's size, also where a definition stores it among the variable
    // values; a Yes/No value lives in the row's null mask and takes no bytes at all.
    const int fixedSize = FixedValueSize(type);
    // A long integer stating 2 bytes fails against its 4. Memo and OLE columns have no fixed size
    // and pass with whatever size they state.
    if ((fixedSize > 0 && c.size != fixedSize) || (type == MDB_BOOL && c.size > 1))
        return named() + QStringLiteral("与其宽度%1字节不符").arg(c.size);
    // Only text is ever stored compressed.
    if ((type == MDB_BOOL && !c.fixed) || (c.longAuto && type != MDB_LONGINT) || (c.uuidAuto && type != MDB_REPID) ||
        (c.compressible && type != MDB_TEXT && type != MDB_MEMO))
        return named() + QStringLiteral("与其标志不符");
    return QString();
}

} // namespace accessdb
