// The append import and the prompted region import while a long run keeps its window alive: refusals
// told once at the end, a stop that leaves every file as it was, and no box while the file is locked.
#include "data_import_all.h"
#include "prompted_import.h"

#include "db.h"
#include "fake_editor.h"
#include "fake_main_window.h"
#include "number_import.h"
#include "program.h"
#include "program_state.h"
#include "refusal_report.h"
#include "run_pulse.h"
#include "test_support.h"
#include "text_viewer.h"

#include <QDir>
#include <SQLiteCpp/Database.h>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

void AddRegistration(db::Connection& c, const QString& number, const QString& name)
{
    c.execute(QStringLiteral("INSERT INTO 查明 (登记号, 矿区名称, 行政区代码) VALUES (?, ?, 110101)"), {number, name});
    c.execute(QStringLiteral("INSERT INTO 登记 (登记号, 填报单位) VALUES (?, ?)"), {number, name});
    c.execute(QStringLiteral("INSERT INTO 报告 (登记号) VALUES (?)"), {number});
    c.execute(QStringLiteral("INSERT INTO 资源储量 (登记号, 矿产代码, 显示序号) VALUES (?, 11002, 101)"), {number});
    c.execute(QStringLiteral("INSERT INTO 坐标 (登记号, 矿权坐标) VALUES (?, '1,')"), {number});
}

QString Number(int i) { return QStringLiteral("11101010%1").arg(i, 5, 10, QLatin1Char('0')); }

// Another desk saving while a box is open: the save gets the lock at once or fails, never waits.
class OtherDesk {
public:
    explicit OtherDesk(const QString& path) : conn_(db::Connection::Open(path)) { conn_->raw().setBusyTimeout(0); }
    void save()
    {
        try {
            db::Transaction tx(*conn_);
            conn_->execute(QStringLiteral("UPDATE 参数表 SET 年度 = 年度"));
            tx.commit();
            ++saved;
        } catch (const std::exception&) {
            ++failed;
        }
    }
    int saved = 0;
    int failed = 0;

private:
    db::ConnectionPtr conn_;
};

class SavingDialogs : public ScriptedDialogs {
public:
    int msgBox(const QString& prompt, int style, const QString& title) override
    {
        if (desk)
            desk->save();
        return ScriptedDialogs::msgBox(prompt, style, title);
    }
    OtherDesk* desk = nullptr;
};

class GatheredRefusalsTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        source_ = copyTemplate(path(QStringLiteral("source.mdb")));
        auto src = db::Connection::Open(source_);
        db::Transaction a(conn()), b(*src);
        for (int i = 0; i < kHeld; ++i) {
            AddRegistration(conn(), Number(i), QStringLiteral("本库"));
            AddRegistration(*src, Number(i), QStringLiteral("外库"));
        }
        for (int i = kHeld; i < kHeld + kNew; ++i)
            AddRegistration(*src, Number(i), QStringLiteral("新增"));
        a.commit();
        b.commit();
        ui::SetTextEditorOpener([this](const QString& p) { opened_ << p; });
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs_.allAnswered());
        run::SetTestStopAtStep(0);
        shell::SetEditor(nullptr);
        ui::SetTextEditorOpener({});
        ProgramFolderTest::TearDown();
    }
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }
    QString report() const { return ui::RefusalReportPath(path(QStringLiteral("djk.mdb")), QStringLiteral("追加导入未导入数据")); }
    // The file chosen (the script's first answer), then 导入.
    void import(DataImportAll& dlg)
    {
        dlg.findChild<QPushButton*>(QStringLiteral("Command4"))->click();
        dlg.findChild<QPushButton*>(QStringLiteral("Command2_0"))->click();
    }

    static constexpr int kHeld = 500;
    static constexpr int kNew = 30;
    QString source_;
    QStringList opened_;
    testing_support::FakeMainWindow main_;
    testing_support::FakeEditor editor_;
    SavingDialogs dialogs_;
};

TEST_F(GatheredRefusalsTest, HeldNumbersAreToldInOneBoxWithTheirListAsADatedReport)
{
    program::SetNow(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    OtherDesk desk(path(QStringLiteral("djk.mdb")));
    dialogs_.desk = &desk;
    dialogs_.expectFile(source_)
        .expectBox(ui::RefusalCountText(QStringLiteral("共有500个登记号数据重复或有其它错误，未导入。"), report()),
                   QStringLiteral("提示"),
                       ui::vbOKOnly | ui::vbExclamation)
        .expectBox(QStringLiteral("数据导入完成！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
    {
        DataImportAll dlg;
        import(dlg);
    }
    const QString dated = report();
    program::SetNow({});
    EXPECT_EQ(dated, path(QStringLiteral("追加导入未导入数据_20260304.txt")));
    EXPECT_EQ(opened_, QStringList{dated});
    QFile f(dated);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kHeld + 3);
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("【追加导入未导入数据】2026-03-04 09:00:00"));
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("源文件：") + QDir::toNativeSeparators(source_));
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("共500条"));
    EXPECT_EQ(lines.front(), QStringLiteral("数据重复或其它错误：登记号【%1】，整个登记未导入。原因：登记数据库中已有该登记号。").arg(Number(0)));
    EXPECT_EQ(lines.back(), QStringLiteral("数据重复或其它错误：登记号【%1】，整个登记未导入。原因：登记数据库中已有该登记号。").arg(Number(kHeld - 1)));
    for (int i : {0, kHeld - 1})
        EXPECT_EQ(conn().query(QStringLiteral("SELECT 矿区名称 FROM 查明 WHERE 登记号=?"), {Number(i)}).field(0).toText(),
                  QStringLiteral("本库"));
    for (int i : {kHeld, kHeld + kNew - 1})
        for (const char* t : {"查明", "登记", "报告", "资源储量", "坐标"})
            EXPECT_EQ(testing_support::CountRegistrationRows(conn(), t, Number(i)), 1) << t;
    // Every box came after the import's transaction: the other desk saved at once each time.
    EXPECT_EQ(desk.saved, 2);
    EXPECT_EQ(desk.failed, 0);
}

TEST_F(GatheredRefusalsTest, AStopMidwayLeavesTheDatabaseAsItWasAndNoReport)
{
    const QString before = testing_support::DumpRegistrationTables(conn());
    // The first step of the append itself, after the pieces of the backup before it.
    ASSERT_TRUE(run::Begin([] {}));
    exchange::BackupRegistrationDb(conn());
    const int backupSteps = run::Steps();
    run::End();
    run::SetTestStopAtStep(backupSteps + 1);
    dialogs_.expectFile(source_).expectBox(QStringLiteral("已停止，数据库未作任何修改。"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
    {
        DataImportAll dlg;
        import(dlg);
        EXPECT_TRUE(dlg.importFileOpen()); // kept for another try
    }
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before);
    EXPECT_FALSE(QFile::exists(report()));
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(editor_.calls.isEmpty());
    // No work file of ours is left beside the database.
    const QStringList left = QDir(path({})).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        EXPECT_FALSE(name.startsWith(u'.') || name.endsWith(QStringLiteral(".txt"))) << name.toStdString();
}

TEST_F(GatheredRefusalsTest, ThePromptedRegionImportAsksBeforeItTakesTheLock)
{
    OtherDesk desk(path(QStringLiteral("djk.mdb")));
    auto src = db::Connection::Open(source_, db::Connection::Mode::ReadOnly);
    int asked = 0;
    exchange::PromptedRegionImport run(*src, conn(), exchange::RegionFilter::FromText(QStringLiteral("11")), false, [&](const QString&) {
        ++asked;
        desk.save();
        // Overwrite the first, then leave the rest alone without further prompts.
        return static_cast<int16_t>(asked == 1 ? 0 : 3);
    });
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(desk.saved, 2);
    EXPECT_EQ(desk.failed, 0);
    EXPECT_EQ(run.SkippedRegNumbers.size(), kHeld - 1);
    const auto nameOf = [&](int i) {
        return conn().query(QStringLiteral("SELECT 填报单位 FROM 登记 WHERE 登记号=?"), {Number(i)}).field(0).toText();
    };
    EXPECT_EQ(nameOf(0), QStringLiteral("外库"));
    EXPECT_EQ(nameOf(1), QStringLiteral("本库"));
    EXPECT_EQ(nameOf(kHeld), QStringLiteral("新增"));
}

} // namespace
