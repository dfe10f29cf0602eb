#include "test_support.h"

#include "db.h"
#include "program.h"
#include "program_state.h"

#include <QFile>

namespace testing_support {

ScriptedDialogs::ScriptedDialogs() : previous_(ui::SetDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    ui::SetDialogs(previous_);
    for (const Step& s : script_)
        ADD_FAILURE() << "expected dialog never came: " << s.prompt.toStdString() << s.text.toStdString();
}

ScriptedDialogs& ScriptedDialogs::expectBox(const QString& prompt, const QString& title, int style, int answer)
{
    script_.push_back({Step::Box, prompt, title, style, answer, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectBoxStarting(const QString& prefix, const QString& title, int style, int answer)
{
    script_.push_back({Step::BoxPrefix, prefix, title, style, answer, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectErrorBox()
{
    script_.push_back({Step::ErrorBox, QStringLiteral("Error # "), QStringLiteral("Error"), ui::vbOKOnly, ui::vbOK, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFile(const QString& answer)
{
    script_.push_back({Step::File, {}, {}, 0, 0, answer});
    return *this;
}

ScriptedDialogs::Step ScriptedDialogs::take(const char* what, const QString& shown)
{
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << what << ": " << shown.toStdString();
        return {Step::None, {}, {}, 0, ui::vbCancel, {}};
    }
    Step s = script_.front();
    script_.pop_front();
    return s;
}

int ScriptedDialogs::msgBox(const QString& prompt, int style, const QString& title)
{
    calls_.push_back({prompt, title, style, {}});
    const Step s = take("message box", QStringLiteral("[") + title + QStringLiteral("] ") + prompt);
    switch (s.kind) {
    case Step::None:
        return ui::vbCancel;
    case Step::Box:
        EXPECT_EQ(prompt.toStdString(), s.prompt.toStdString());
        break;
    case Step::BoxPrefix:
    case Step::ErrorBox:
        EXPECT_TRUE(prompt.startsWith(s.prompt)) << "message: " << prompt.toStdString();
        break;
    default:
        ADD_FAILURE() << "a message box came where a picker was expected: " << prompt.toStdString();
        return ui::vbCancel;
    }
    EXPECT_EQ(title.toStdString(), s.title.toStdString()) << "message: " << prompt.toStdString();
    EXPECT_EQ(style, s.style) << "message: " << prompt.toStdString();
    return s.answer;
}

QString ScriptedDialogs::openFile(const QString& title, const QString&, const QString& filter, bool)
{
    calls_.push_back({{}, title, 0, filter});
    const Step s = take("file picker", title);
    EXPECT_EQ(s.kind, Step::File) << title.toStdString();
    return s.text;
}

QString ScriptedDialogs::saveFile(const QString& title, const QString& proposed, const QString& filter)
{
    return openFile(title, proposed, filter, false);
}

QString BuiltTemplatePath() { return QStringLiteral(QL_TEMPLATE_PATH); }

void ProgramFolderTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    program::SetFolder(dir_.path());
    program::SetEndHandler([](int code) { throw ProgramEnded{code}; });
    myvbs::vars.reset();
    MAINBAS::vars.reset();
    copyTemplate(path(QStringLiteral("djk.sys")));
}

void ProgramFolderTest::TearDown()
{
    MAINBAS::vars.reset();
    myvbs::vars.reset();
    program::SetEndHandler({});
    program::SetFolder({});
    program::SetNow({});
}

QString ProgramFolderTest::path(const QString& file) const { return dir_.filePath(file); }

QString ProgramFolderTest::copyTemplate(const QString& target) const
{
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(BuiltTemplatePath(), target)) << target.toStdString();
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    return target;
}

void ProgramFolderTest::writeFile(const QString& file, const QByteArray& bytes) const
{
    QFile f(path(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ProgramFolderTest::readFile(const QString& file) const
{
    QFile f(path(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void ProgramFolderTest::openRegistrationDb()
{
    MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path(QStringLiteral("djk.mdb"))));
    myvbs::vars.SysConfig.DbFolder = dir_.path();
    myvbs::vars.SysConfig.DbFileName = QStringLiteral("djk.mdb");
}

int64_t CountRegistrationRows(db::Connection& conn, const char* table, const QString& number)
{
    return conn.query(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"登记号\"=?").arg(QString::fromUtf8(table)),
                      {db::Value(number)})
        .field(0)
        .toInt64();
}

QString DumpRegistrationTables(db::Connection& conn)
{
    QString out;
    for (const char* table : {"登记", "查明", "报告", "坐标", "质量", "资源储量", "占用", "停办", "压覆"}) {
        const db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QString::fromUtf8(table)));
        for (size_t r = 0; r < rs.rowCount(); ++r) {
            out += QString::fromUtf8(table) + u':';
            for (const db::Value& v : rs.row(r))
                out += (v.isNull() ? QStringLiteral("<null>") : v.toText()) + u'|';
            out += u'\n';
        }
    }
    return out;
}

void LeaveHotJournal(const QString& source, const QString& target, const QString& writeSql)
{
    auto conn = db::Connection::Open(source);
    conn->execute(QStringLiteral("PRAGMA cache_size=1")); // pages reach the file before the commit
    conn->execute(QStringLiteral("BEGIN IMMEDIATE"));
    conn->executeScript(writeSql);
    for (const QString& suffix : {QString(), QStringLiteral("-journal")}) {
        QFile::remove(target + suffix);
        EXPECT_TRUE(QFile::copy(source + suffix, target + suffix)) << (source + suffix).toStdString();
    }
    conn->execute(QStringLiteral("ROLLBACK"));
}

} // namespace testing_support
