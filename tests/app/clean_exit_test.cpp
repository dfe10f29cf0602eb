#include "db.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

class CleanExitTest : public testing_support::ProgramFolderTest {};

// The program started on a database with registrations, the editor opened and the main window
// closed: it ends with 0, not with an abort on closing the connection, and leaves no journal.
TEST_F(CleanExitTest, StartOpenTheEditorAndCloseEndsWithZeroAndNoJournal)
{
    const QString dbPath = copyTemplate(path(QStringLiteral("djk.mdb")));
    {
        const auto conn = db::Connection::Open(dbPath);
        for (const char* number : {"1110000001001", "1110000001002"}) {
            conn->execute(QStringLiteral("INSERT INTO \"登记\" (\"登记号\") VALUES (?)"), {db::Value(QString::fromUtf8(number))});
            conn->execute(QStringLiteral("INSERT INTO \"查明\" (\"登记号\", \"行政区代码\") VALUES (?, '110101')"),
                          {db::Value(QString::fromUtf8(number))});
        }
    }
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(QL_EXIT_PROBE), {dir_.path()});
    ASSERT_TRUE(probe.waitForStarted(30000));
    const bool finished = probe.waitForFinished(120000);
    if (!finished)
        probe.kill();
    const QByteArray output = probe.readAll();
    ASSERT_TRUE(finished) << output.constData();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_EQ(probe.exitCode(), 0) << output.constData();
    EXPECT_FALSE(QFile::exists(dbPath + QStringLiteral("-journal")));
    EXPECT_FALSE(output.contains("Assertion")) << output.constData();
}

} // namespace
