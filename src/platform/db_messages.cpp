/*
 * Builds the Chinese sentences for database failures, with the path, table, column or value they
 * concern filled in. The functions only format text; throwing is left to the callers. ValueRefused
 * chooses its sentence by the rule that was broken and falls back on CannotStore, while
 * EngineErrorText chooses by SQLite's result code and the system's errno and adds the original
 * text on a second line.
 */
#include "db_messages.h"

#include <QDir>
#include <cerrno>
#include <sqlite3.h>

namespace db::msg {

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

QString FileMissing(const QString& path)
{
    return QStringLiteral("文件“%1”不存在，请检查文件名和路径后重新选择。").arg(Native(path));
}
QString FileUnreadable(const QString& path)
{
    return QStringLiteral("文件“%1”无法读取，请检查是否有权限访问该文件。").arg(Native(path));
}
QString NotADatabase(const QString& path)
{
    return QStringLiteral("文件“%1”不是数据库文件，请重新选择。").arg(Native(path));
}
QString AccessNotReadable(const QString& path)
{
    return QStringLiteral("文件“%1”是Access数据库，此处无法读取。").arg(Native(path));
}
QString AccessReadOnly(const QString& path)
{
    return QStringLiteral("文件“%1”是Access数据库，只能读取，不能写入。请选择本程序的登记数据库文件。").arg(Native(path));
}
QString InterruptedWrite(const QString& path)
{
    return QStringLiteral("数据库文件“%1”上次写入时被中断，须先在可写入的位置打开一次才能恢复。请把它复制到可写入的文件夹后再打开。")
        .arg(Native(path));
}
QString FileExists(const QString& path)
{
    return QStringLiteral("文件“%1”已经存在，未覆盖。").arg(Native(path));
}
QString AttachRefused(const QString& path)
{
    return QStringLiteral("文件“%1”不存在或不是数据库文件。").arg(Native(path));
}
QString NoSuchTable(const QString& table)
{
    return QStringLiteral("数据库中没有表“%1”。").arg(table);
}
QString NoSuchColumn(const QString& table, const QString& column)
{
    return QStringLiteral("表“%1”中没有字段“%2”。").arg(table, column);
}
// The three values go in by one arg() call, which fills the places in a single pass: a % followed
// by a digit inside the text is not taken for a place.
QString CannotStore(const QString& text, const QString& table, const QString& column)
{
    return QStringLiteral("类型不匹配：“%1”不能存入表“%2”的字段“%3”。请检查输入的内容。").arg(text, table, column);
}
QString ValueRefused(const QString& value, const QString& table, const QString& column, columnrule::Breach why,
                     double low, double high, qsizetype width)
{
    // A NUL is shown as one: unseen, a text would read shorter than the characters it is told to have.
    QString text = value;
    text.replace(QChar(u'\0'), QStringLiteral("\\0"));
    switch (why) {
    case columnrule::Breach::Fraction:
        return QStringLiteral("类型不匹配：“%1”不是整数，不能存入表“%2”的字段“%3”。").arg(text, table, column);
    case columnrule::Breach::OutOfRange:
        // Equal bounds mean there is no range to name, and the sentence below is used. With 0 and
        // 255 a value of 300 is told to lie outside 0 to 255; format 'f' with no decimals keeps
        // large bounds out of exponent form.
        if (high > low)
            return QStringLiteral("溢出：“%1”不在%2到%3之间，不能存入表“%4”的字段“%5”。")
                .arg(text, QString::number(low, 'f', 0), QString::number(high, 'f', 0), table, column);
        return QStringLiteral("溢出：“%1”超出了表“%2”的字段“%3”的数值范围。").arg(text, table, column);
    case columnrule::Breach::TooWide:
        // Counted on value, not text: each NUL shown as \0 takes two characters there and would
        // raise the count.
        return QStringLiteral("字段太小：“%1”有%2个字符，超过了表“%3”的字段“%4”的宽度%5。")
            .arg(text)
            .arg(columnrule::Characters(value))
            .arg(table, column)
            .arg(width);
    case columnrule::Breach::NotADate:
        return QStringLiteral("类型不匹配：“%1”不是日期，不能存入表“%2”的字段“%3”。").arg(text, table, column);
    default:
        return CannotStore(text, table, column);
    }
}
QString BinaryRefused(qsizetype bytes, const QString& table, const QString& column, columnrule::Kind kind)
{
    // Any kind but number and date is named as text.
    const QString holds = kind == columnrule::Kind::Number ? QStringLiteral("数字")
                          : kind == columnrule::Kind::Date ? QStringLiteral("日期")
                                                           : QStringLiteral("文本");
    return QStringLiteral("类型不匹配：二进制数据（%1字节）不能存入表“%2”的字段“%3”，该字段只存放%4。")
        .arg(QString::number(bytes), table, column, holds);
}
// position counts from 1: PlanCopy passes its index plus one.
QString SourceColumnMissing(const QString& table, const QString& column, int position)
{
    return QStringLiteral("源文件的表“%1”第%2列不是字段“%3”，文件的结构与本程序的数据库不符，未导入。")
        .arg(table)
        .arg(position)
        .arg(column);
}

QString EngineErrorText(int code, const QString& original, const QString& path, int systemErrno)
{
    const QString file = Native(path);
    QString sentence;
    const bool noRoom = systemErrno == ENOSPC || systemErrno == EFBIG || systemErrno == EDQUOT;
    // The low byte holds the primary code: SQLITE_IOERR_WRITE, 778, gives 10, SQLITE_IOERR. With
    // ENOSPC, EFBIG or EDQUOT as the system's reason, an I/O error is told as a full disk; on
    // other codes errno has no effect.
    switch ((code & 0xff) == SQLITE_IOERR && noRoom ? SQLITE_FULL : code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        sentence = QStringLiteral("数据库正被其他用户写入，请稍后再试。");
        break;
    case SQLITE_FULL:
        sentence = QStringLiteral("磁盘已满，数据库文件“%1”无法写入，本次操作未写入任何数据。请腾出磁盘空间后再试。").arg(file);
        break;
    case SQLITE_READONLY:
        sentence = QStringLiteral("数据库文件“%1”是只读的，不能写入。请检查文件的只读属性和文件夹的写入权限。").arg(file);
        break;
    case SQLITE_NOTADB:
        sentence = QStringLiteral("文件“%1”不是数据库文件，请重新选择。").arg(file);
        break;
    case SQLITE_CORRUPT:
        sentence = QStringLiteral("数据库文件“%1”已损坏。请用备份文件恢复后再试。").arg(file);
        break;
    case SQLITE_IOERR:
        sentence = QStringLiteral("读写数据库文件“%1”时出错（磁盘或网络故障）。请检查磁盘或网络连接后再试。").arg(file);
        break;
    case SQLITE_CANTOPEN:
        sentence = QStringLiteral("无法打开数据库文件“%1”。请检查文件是否存在、是否有权限访问。").arg(file);
        break;
    case SQLITE_CONSTRAINT:
        sentence = QStringLiteral("数据不符合数据库“%1”的约束，未写入。").arg(file);
        break;
    default:
        sentence = QStringLiteral("数据库“%1”操作失败。").arg(file);
        break;
    }
    // The original text stays in the message, below the sentence, whatever the code.
    return sentence + u'\n' + original;
}

} // namespace db::msg
