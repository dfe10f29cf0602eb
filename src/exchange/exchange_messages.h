#pragma once
#include <QDir>
#include <QString>

// What the exchange between offices tells the clerk, in one table so the texts can be read side by side.
namespace exchange::msg {

inline QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

inline QString RegionCodeNotNumber(const QString& code)
{
    return QStringLiteral("行政区代码“%1”不是数字，未处理任何数据。请输入正确的行政区代码。").arg(code);
}
inline QString RegionCodeNoRegion(const QString& code)
{
    return QStringLiteral("行政区代码“%1”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。").arg(code);
}
inline QString NumberHeldOutsideRegion(const QString& number, const QString& table)
{
    return QStringLiteral("登记数据库的表“%2”中已有登记号【%1】，它不在所选行政区内，本次导入未导入任何数据。\n"
                          "请先导入或删除该登记号所在行政区的数据后再导入。")
        .arg(number, table);
}
inline QString FileCannotBeReplaced(const QString& path)
{
    return QStringLiteral("文件“%1”无法替换，原文件未改动。请检查该文件是否只读或正被其他程序使用。").arg(Native(path));
}
inline QString FileCannotBeWritten(const QString& path)
{
    return QStringLiteral("文件“%1”无法写入，请检查磁盘空间和文件夹的写入权限。").arg(Native(path));
}
inline QString TemplateCannotBeCopied(const QString& path)
{
    return QStringLiteral("无法把模板数据库复制为“%1”，请检查程序文件夹中的 djk.sys 和磁盘空间。").arg(Native(path));
}
inline QString BackupCannotBeWritten(const QString& path)
{
    return QStringLiteral("备份文件“%1”无法写入，未导入任何数据。请检查磁盘空间和写入权限。").arg(Native(path));
}

// The export's target folder is missing: the kept first line, then which folder and what to do.
inline QString ExportFolderMissing(const QString& folder)
{
    return QStringLiteral("指定的导出文件路径不存在！\n文件夹“%1”不存在，请点“...”选择一个已有的文件夹。").arg(Native(folder));
}

// The XML import.
inline QString XmlNumberHeld(const QString& number) { return QStringLiteral("登记号【%1】已存在，未导入！").arg(number); }
inline QString XmlNoFile() { return QStringLiteral("请先指定导入文件名！"); }

// A column the copy rule leaves out because the two files declare it differently.
inline QString ColumnLeftOut(const QString& table, const QString& column, const QString& sourceType,
                             const QString& targetType)
{
    return QStringLiteral("表“%1”的字段“%2”在导入文件中的类型是 %3，登记数据库中的类型是 %4，两者不同，该字段的数据未导入。")
        .arg(table, column, sourceType, targetType);
}

} // namespace exchange::msg
