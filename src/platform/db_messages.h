#pragma once
#include "column_rule.h"

#include <QString>

// What the database layer tells the clerk, in one table: the layer's own refusals, and the sentence
// put before each error of the database engine.
namespace db::msg {

QString FileMissing(const QString& path);
QString FileUnreadable(const QString& path);
QString NotADatabase(const QString& path);
QString AccessNotReadable(const QString& path);
QString AccessReadOnly(const QString& path);
QString InterruptedWrite(const QString& path);
QString FileExists(const QString& path);
QString AttachRefused(const QString& path);
QString NoSuchTable(const QString& table);
QString NoSuchColumn(const QString& table, const QString& column);
QString CannotStore(const QString& text, const QString& table, const QString& column);
// A value the column rule refuses, naming it, its table and column, and why.
QString ValueRefused(const QString& text, const QString& table, const QString& column, columnrule::Breach why,
                     double low, double high, qsizetype width);
// Bytes (a blob) where the column holds text, numbers or dates.
QString BinaryRefused(qsizetype bytes, const QString& table, const QString& column, columnrule::Kind kind);
QString SourceColumnMissing(const QString& table, const QString& column, int position);

// An error of the database engine as the clerk reads it: a sentence saying what happened to which
// file and what to do, then the engine's own text on its own line for whoever supports the clerk.
// `systemErrno` is the system's reason of the failed read or write, when known: a write refused for
// want of space (or past a file-size limit) is told as a full disk.
QString EngineErrorText(int code, const QString& original, const QString& path, int systemErrno = 0);

} // namespace db::msg
