#pragma once
#include <QDir>
#include <QString>

// The run-time error descriptions every subsystem shares, in the clerk's language, one per line so
// they can be read side by side. The error numbers stay those of the run-time the program mirrors.
namespace platform::msg {

// err::kOverflow
inline QString Overflow() { return QStringLiteral("溢出：数值超出了该项允许的范围。"); }
inline QString Overflow(const QString& what)
{
    return QStringLiteral("溢出：“%1”超出了该项允许的范围。").arg(what);
}
// err::kTypeMismatch
inline QString TypeMismatch() { return QStringLiteral("类型不匹配：数据不是所需的类型。"); }
inline QString TypeMismatch(const QString& what, const QString& text)
{
    return QStringLiteral("类型不匹配：%1“%2”不是数字，请检查后重新输入。").arg(what, text);
}
// err::kFileNotFound
inline QString FileNotFound(const QString& name)
{
    return QStringLiteral("文件未找到：“%1”。请检查程序文件夹中是否有该文件。").arg(QDir::toNativeSeparators(name));
}
// err::kPathFileAccess
inline QString PathAccessError(const QString& path)
{
    return QStringLiteral("路径/文件访问错误：无法写入“%1”。请检查磁盘空间和文件夹的写入权限。")
        .arg(QDir::toNativeSeparators(path));
}
// err::kInvalidUseOfNull
inline QString InvalidUseOfNull() { return QStringLiteral("无效使用 Null：必需的数据为空。"); }
inline QString InvalidUseOfNull(const QString& what)
{
    return QStringLiteral("无效使用 Null：%1为空，请先填写。").arg(what);
}
// err::kCannotCreateObject
inline QString CannotCreateObject(const QString& component)
{
    return QStringLiteral("部件“%1”不能创建对象。请检查程序文件夹中的组件文件是否完整。").arg(component);
}
// err::kEntryPointMissing
inline QString EntryPointMissing(const QString& symbol, const QString& library)
{
    return QStringLiteral("在 %2 中找不到入口点 %1。该组件的版本与本程序不符，请重新安装。").arg(symbol, library);
}
// err::kNoCurrentRecord
inline QString NoCurrentRecord()
{
    return QStringLiteral("BOF 或 EOF 中有一个为真，或者当前记录已被删除，所需的操作要求一个当前记录。");
}
// err::kItemNotFound
inline QString ItemNotFound() { return QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"); }
// The name follows the colon and ends the text, so a caller can gather the names of several.
inline QString ItemNotFound(const QString& name)
{
    return QStringLiteral("在对应所需名称或序数的集合中，未找到项目：") + name;
}
// err::kObjectClosed
inline QString ObjectClosed() { return QStringLiteral("对象关闭时，不允许操作。"); }
// err::kConnectionUnusable
inline QString ConnectionUnusable()
{
    return QStringLiteral("连接无法用于执行此操作：登记数据库未打开或已关闭。请先在参数设置中指定登记数据库。");
}
// err::kIndexOutOfBounds
inline QString IndexOutOfBounds() { return QStringLiteral("索引出界。"); }
// err::kKeyNotUnique
inline QString KeyNotUnique(const QString& key)
{
    return key.isEmpty() ? QStringLiteral("集合中的关键字不是唯一的。")
                         : QStringLiteral("集合中的关键字不是唯一的：“%1”。").arg(key);
}

} // namespace platform::msg
