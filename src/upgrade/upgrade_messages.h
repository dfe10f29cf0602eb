/*
 * Builds the user-facing text for failed steps of a run: each message function puts paths or names
 * into a fixed sentence, some append a system reason through WithReason, and the caller throws the
 * result.
 */
#pragma once
#include <QDir>
#include <QString>

// What the upgrade tool tells the user when a run fails, in one table. A system's own reason, where
// there is one, follows on its own line.
namespace upgrade::msg {

inline QString Native(const QString& path) { return QDir::toNativeSeparators(path); }
// An empty reason adds no line break; joining after the sentence is filled keeps a "%1" in the
// reason literal.
inline QString WithReason(const QString& sentence, const QString& reason)
{
    return reason.isEmpty() ? sentence : sentence + u'\n' + reason;
}

// The promise of an unchanged database holds because ReplaceWithCopy flushes the copy before its
// rename; path names that copy.
inline QString CannotSync(const QString& path, const QString& reason)
{
    return WithReason(QStringLiteral("文件“%1”无法写入磁盘，升级未完成，原数据库未改动。请检查磁盘后重新升级。").arg(Native(path)),
                      reason);
}
inline QString SourceColumnUnknown(const QString& table, const QString& column)
{
    // One arg call fills both names, so a "%2" inside the table name stays literal.
    return QStringLiteral("要升级的数据库中，表“%1”有字段“%2”，而模板数据库中没有该字段，升级未进行，原数据库未改动。"
                          "请检查该数据库是否为本系统的登记数据库，或删除该字段后重新升级。")
        .arg(table, column);
}
inline QString TemplateUnreadable(const QString& path)
{
    return QStringLiteral("模板数据库“%1”无法读取，升级未进行。请检查程序文件夹中的“djk.sys”。").arg(Native(path));
}
inline QString WorkCopyNotCreated(const QString& path, const QString& reason)
{
    return WithReason(QStringLiteral("无法创建工作副本“%1”，升级未进行。请检查该文件夹的写入权限和磁盘空间。").arg(Native(path)),
                      reason);
}
inline QString WorkCopyNotWritten(const QString& path)
{
    return QStringLiteral("工作副本“%1”无法写入，升级未进行。请检查磁盘空间。").arg(Native(path));
}
inline QString CannotReplaceTarget(const QString& path, const QString& reason)
{
    return WithReason(QStringLiteral("升级后的数据库无法替换“%1”，原数据库未改动。请检查该文件是否只读或正被其他程序使用。")
                          .arg(Native(path)),
                      reason);
}

} // namespace upgrade::msg
