/*
 * Prepares and inspects the database files of the upgrade tests. The program title is global
 * state, so it is swapped before each test and put back after it; the database helpers take a path
 * and open a connection for that one call.
 */
#include "upgrade_fixture.h"

#include "db.h"
#include "ui_service.h"

#include <QDir>
#include <QFile>

void UpgradeTest::SetUp()
{
    ProgramFolderTest::SetUp();
    savedTitle_ = ui::kProgramTitle;
    ui::kProgramTitle = "Veltrane";
}

void UpgradeTest::TearDown()
{
    ui::kProgramTitle = savedTitle_;
    ProgramFolderTest::TearDown();
}

QString UpgradeTest::makeDb(const QString& file, const std::optional<QString>& version)
{
    // "out/new.mdb" lands under the test's folder; a path with a leading slash is kept.
    const QString p = file.startsWith(u'/') ? file : path(file);
    copyTemplate(p);
    auto conn = db::Connection::Open(p);
    // Without a WHERE, every parameter row gets the version.
    conn->execute(QStringLiteral("UPDATE \"数据库参数\" SET \"版本号\"=?"),
                  {version ? db::Value(*version) : db::Value()});
    return p;
}

void UpgradeTest::exec(const QString& p, const QString& sql)
{
    auto conn = db::Connection::Open(p);
    conn->executeScript(sql);
}

QStringList UpgradeTest::filesIn(const QString& folder) const
{
    // Work copies have dotted names, so hidden files must be listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray UpgradeTest::bytesOf(const QString& p) const
{
    QFile f(p);
    // A missing file or a folder gives empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString UpgradeTest::dump(const QString& file, const QString& sql)
{
    const auto conn = db::Connection::Open(file, db::Connection::Mode::ReadOnly);
    const db::Recordset rs = conn->query(sql);
    QStringList lines;
    for (size_t r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (const db::Value& v : rs.row(r))
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toText());
        lines << cells.join(u'|');
    }
    return lines.join(u'\n');
}
