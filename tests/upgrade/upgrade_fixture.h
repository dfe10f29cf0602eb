#pragma once
// A temporary program folder with the built template and Veltrane's title in boxes.
#include "test_support.h"

#include <QString>
#include <QStringList>
#include <optional>

class UpgradeTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A registration database made from the template, with 数据库参数.版本号 set (Null for nullopt).
    QString makeDb(const QString& file, const std::optional<QString>& version = QStringLiteral("1.5"));
    // Runs statements on a database file.
    void exec(const QString& path, const QString& sql);
    // Files of a folder, hidden ones included.
    QStringList filesIn(const QString& folder) const;
    QByteArray bytesOf(const QString& path) const;
    // The rows of a query on a file, a line a row, "|" between values, Null as "<null>".
    static QString dump(const QString& file, const QString& sql);

    const char* savedTitle_ = nullptr;
};
