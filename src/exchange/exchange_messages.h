#pragma once
#include <QDir>
#include <QString>
#include <cstdint>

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
    return QStringLiteral("无法把模板数据库复制为“%1”，请检查程序文件夹中的“djk.sys”和磁盘空间。").arg(Native(path));
}
inline QString BackupCannotBeWritten(const QString& path)
{
    return QStringLiteral("备份文件“%1”无法写入，未导入任何数据。请检查磁盘空间和写入权限。").arg(Native(path));
}

// The two questions of the import by region: the system's words, then what the import does to this
// database (its registrations of the chosen kinds, in the region or all of them, are replaced).
inline QString ReplacedKinds(bool allKinds) { return allKinds ? QStringLiteral("登记") : QStringLiteral("查明登记"); }
inline QString RegionImportQuestion(const QString& code, int64_t registrations, bool allKinds)
{
    return QStringLiteral("确定要导入数据吗?\n本库中行政区【%1】的%2个%3将被删除，换为导入文件中该行政区的登记。")
        .arg(code, QString::number(registrations), ReplacedKinds(allKinds));
}
inline QString WholeImportQuestion(int64_t registrations, bool allKinds)
{
    return QStringLiteral("行政区未选择,导入全库数据吗?\n本库中的%1个%2将全部被删除，换为导入文件中的登记。")
        .arg(QString::number(registrations), ReplacedKinds(allKinds));
}

// After the error box of a region import that a refused value ended: whose value, and that nothing
// was deleted or imported.
inline QString RegionImportStoppedAt(const QString& number, const QString& table)
{
    return QStringLiteral("登记号【%1】在表“%2”中的数据不能导入，导入已停止。本次未删除也未导入任何数据，库内数据保持原样。")
        .arg(number, table);
}

// The export's target folder is missing: the kept first line, then which folder and what to do. An
// empty folder: the target names none (a bare file name).
inline QString ExportFolderMissing(const QString& folder)
{
    if (folder.isEmpty())
        return QStringLiteral("指定的导出文件路径不存在！\n导出文件未指定文件夹，请点“...”选择一个已有的文件夹。");
    return QStringLiteral("指定的导出文件路径不存在！\n文件夹“%1”不存在，请点“...”选择一个已有的文件夹。").arg(Native(folder));
}

// The counts told once after a run, before the list is saved (ui::RefusalCountText).
inline QString AppendRefusedCount(qsizetype count)
{
    return QStringLiteral("共有%1个登记号数据重复或有其它错误，未导入。").arg(count);
}
inline QString DatesEmptiedCount(qsizetype count)
{
    return QStringLiteral("共有%1个日期型数据错误，已置为空值。").arg(count);
}

// The XML import.
inline QString XmlNumberHeld(const QString& number) { return QStringLiteral("登记号【%1】已存在，未导入！").arg(number); }
inline QString XmlNoFile() { return QStringLiteral("请先指定导入文件名！"); }
// A file the library refuses. The first line is the system's own (its trailing blank too), though it
// says 导出 for an import: the second line says what happened to which file.
inline QString XmlFileRefused(const QString& xmlPath)
{
    return QStringLiteral("导出失败，XML文件不合法或已损坏，请重新选择！ \n文件“%1”未导入，登记数据库未改动。").arg(Native(xmlPath));
}
// Why a registration breaks its rule, after "登记号【number】": the library's reason code, with the
// table and the count or column it names.
inline QString XmlRefusalWhy(const QString& code, const QString& table, const QString& detail)
{
    if (code == QLatin1String("number-length"))
        return QStringLiteral("不是13位代码");
    if (code == QLatin1String("number-kind"))
        return QStringLiteral("第一位不是1");
    if (code == QLatin1String("number-range"))
        return QStringLiteral("超过范围（应在1110000041000～4659999994999之间）");
    if (code == QLatin1String("rows-missing"))
        return QStringLiteral("缺少[%1]表的记录").arg(table);
    if (code == QLatin1String("rows-repeated"))
        return QStringLiteral("在[%1]表中有%2条记录，只能有1条").arg(table, detail);
    return QStringLiteral("的[%1]表字段[%2]的值不符合该字段的类型、范围或长度").arg(table, detail);
}
// A file whose registration breaks its rule: the box of a refused file, then which registration and why.
inline QString XmlRegistrationRefused(const QString& xmlPath, const QString& number, const QString& why)
{
    return XmlFileRefused(xmlPath) + QStringLiteral("\n登记号【%1】%2。").arg(number, why);
}
// A file larger than a registration's can be, refused before it is read. The sizes in bytes tell
// the two apart however near the file is to the limit; the megabytes are for reading.
inline QString XmlFileTooLarge(const QString& xmlPath, qint64 bytes, qint64 largest)
{
    const auto mb = [](qint64 b) { return QString::number(static_cast<double>(b) / (1024.0 * 1024.0), 'f', 1); };
    return QStringLiteral("文件“%1”大小为%2字节（约%3MB），超过了一个登记的XML文件可能的大小上限%4字节（%5MB），"
                          "未读取，登记数据库未改动。请重新选择！")
        .arg(Native(xmlPath), QString::number(bytes), mb(bytes), QString::number(largest), mb(largest));
}

// An export that leaves out a registration holding a value its own import would refuse: the list's
// line (the value rule's text names the table, the column, the value and why), the count its box
// tells, the name of the saved list, and the end.
inline QString ExportLeftOutLine(const QString& number, const QString& why)
{
    return QStringLiteral("登记号【%1】未导出：%2").arg(number, why);
}
inline QString ExportLeftOutCount(int64_t leftOut)
{
    return QStringLiteral("共有%1个登记因数据不合规定未导出。").arg(leftOut);
}
inline QString ExportLeftOutStem() { return QStringLiteral("数据导出未导出登记号"); }
inline QString ExportClosing(int64_t written, int64_t leftOut)
{
    if (leftOut == 0)
        return QStringLiteral("数据导出完成！");
    return QStringLiteral("数据导出完成！共导出%1个登记，%2个登记因数据不合规定未导出，见清单。").arg(written).arg(leftOut);
}

// The XML export: a registration its own import would refuse is not written.
inline QString XmlExportRefused(const QString& number, const QString& why)
{
    return QStringLiteral("导出失败！\n登记号【%1】%2，导出后将不能再导入，XML文件未写入。请改正该登记后再导出！").arg(number, why);
}
// The XML export of a registration holding a value its import would refuse: the values are listed.
inline QString XmlExportLeftOut(const QString& number)
{
    return QStringLiteral("导出失败！\n登记号【%1】的数据不合规定，未导出，见清单。").arg(number);
}

// The file may be sound: another desk kept the registration database locked past the wait.
inline QString XmlDatabaseBusy(const QString& dbPath, const QString& xmlPath)
{
    return QStringLiteral("登记数据库“%1”正被其他用户写入，文件“%2”未导入，登记数据库未改动。请稍后再试。")
        .arg(Native(dbPath), Native(xmlPath));
}

// A column the copy rule leaves out because the two files declare it differently.
inline QString ColumnLeftOut(const QString& table, const QString& column, const QString& sourceType,
                             const QString& targetType)
{
    return QStringLiteral("表“%1”的字段“%2”在导入文件中的类型是“%3”，登记数据库中的类型是“%4”，两者不同，该字段的数据未导入。")
        .arg(table, column, sourceType, targetType);
}

// The append's list: the Part's words first, then what became of the registration and why.
inline QString AppendNumberHeld() { return QStringLiteral("登记数据库中已有该登记号。"); }
inline QString AppendListedAgain(const QString& kindTable)
{
    return QStringLiteral("导入文件中该登记号已随表“%1”的一行导入，这一行重复。").arg(kindTable);
}
inline QString AppendLeftOutWhole(const QString& number, const QString& why)
{
    return QStringLiteral("数据重复或其它错误：登记号【%1】，整个登记未导入。原因：%2").arg(number, why);
}
inline QString AppendRowsLeftOut(const QString& number, const QString& table, qsizetype rows, const QString& why)
{
    return QStringLiteral("数据重复或其它错误：登记号【%1】已导入，但表“%2”的%3行未导入。原因：%4")
        .arg(number, table, QString::number(rows), why);
}
// The box before the list: the registrations left out whole, and those appended without some rows.
inline QString AppendListCount(qsizetype whole, qsizetype appendedInPart)
{
    if (appendedInPart == 0)
        return AppendRefusedCount(whole);
    if (whole == 0)
        return QStringLiteral("共有%1个登记号已导入，但部分数据行重复或有其它错误，未导入。").arg(appendedInPart);
    return QStringLiteral("共有%1个登记号数据重复或有其它错误，未导入；另有%2个登记号已导入，但部分数据行未导入。")
        .arg(whole)
        .arg(appendedInPart);
}
// The name of the append's list file, and the heading of each list in it.
inline QString AppendListStem() { return QStringLiteral("追加导入未导入数据"); }

} // namespace exchange::msg
