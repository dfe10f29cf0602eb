/*
 * Drives the region export window, the region import window and the clash prompt without a user: a
 * test fills the widgets, calls the click handlers directly, and scripted answers stand in for the
 * message boxes. Two databases are in play, the registration database behind MAINBAS::vars.AdoConn
 * and an import file; their rows carry the filler "db" or "file", so a query shows which side a
 * row came from. Boxes must be queued before the click that raises them, and allAnswered() then
 * shows that none is left over. That nothing changed is proved by comparing whole dumps.
 */
#include "clash_prompt.h"
#include "data_export.h"
#include "exchange_file.h"
#include "exchange_fixture.h"
#include "fake_editor.h"
#include "number_chooser.h"
#include "prompted_import.h"
#include "qt_dialogs.h"
#include "region_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using namespace exchange_testing;
using testing_support::CountRegistrationRows;
using testing_support::ScriptedDialogs;

const QString kTitle = QStringLiteral("提示");
const int kInfo = ui::vbOKOnly | ui::vbInformation;
const int kOkCancel = ui::vbOKCancel | ui::vbQuestion;
const int kExclaim = ui::vbOKOnly | ui::vbExclamation;

// The registrations separate region from kind: 1110000001001 and 4110000001001 share county 110101
// but are of different kinds, while 1120000001001 is of the first one's kind in another province.
// The counts expected in the questions below rest on these three, so a further row here changes
// them.
class RegionDialogTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        conn = MAINBAS::vars.AdoConn;
        AddRegistration(*conn, QStringLiteral("1110000001001"), 110101, QStringLiteral("db"));
        AddRegistration(*conn, QStringLiteral("1120000001001"), 120101, QStringLiteral("db"));
        AddRegistration(*conn, QStringLiteral("4110000001001"), 110101, QStringLiteral("db"));
        // The import file shares 1110000001001 with the registration database and alone holds
        // 1110000001002, so an import has one number to replace and one to add.
        file = db::Connection::Open(copyTemplate(path(QStringLiteral("in.mdb"))));
        AddRegistration(*file, QStringLiteral("1110000001001"), 110101, QStringLiteral("file"));
        AddRegistration(*file, QStringLiteral("1110000001002"), 110102, QStringLiteral("file"));
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override
    {
        // The script and the import file go before the base class tears the folder down. The
        // editor pointer is cleared because the import test registers a FakeEditor that lives on
        // its own stack and is gone by now.
        dialogs.reset();
        file.reset();
        shell::SetEditor(nullptr);
        ProgramFolderTest::TearDown();
    }
    QString filler(const QString& number)
    {
        // Reads the first row in insertion order and gives an empty string when there is none, so
        // a missing registration never passes for "db" or "file".
        const auto rs = conn->query(QStringLiteral("SELECT \"矿权坐标\" FROM \"坐标\" WHERE \"登记号\"=? ORDER BY rowid"), {number});
        return rs.empty() ? QString() : rs.row(0)[0].toText();
    }
    db::ConnectionPtr conn, file;
    std::unique_ptr<ScriptedDialogs> dialogs;
};

TEST_F(RegionDialogTest, ExportTreeAndWholeCopy)
{
    DataExportXzq dlg;
    EXPECT_NE(dlg.region.TreeView2->node(QStringLiteral("C110101")), nullptr);
    EXPECT_EQ(dlg.region.TreeView2->node(QStringLiteral("C120101"))->parent(), dlg.region.TreeView2->node(QStringLiteral("B1201")));
    // A click on a node fills both boxes; the kinds can change without losing it.
    auto* province = dlg.region.TreeView2->node(QStringLiteral("A11"));
    Q_EMIT dlg.region.TreeView2->itemClicked(province, 0);
    EXPECT_EQ(dlg.region.Text2[0]->text(), QStringLiteral("11"));
    EXPECT_EQ(dlg.region.Text2[1]->text(), province->text(0));
    // Option1[1] takes all kinds and Option1[0] 查明 alone. Setting a radio button from code emits
    // no clicked signal, so the handler is called by hand.
    dlg.region.Option1[1]->setChecked(true);
    dlg.Option1_Click();
    EXPECT_EQ(dlg.region.Text2[0]->text(), QStringLiteral("11"));

    const QString target = path(QStringLiteral("whole.mdb"));
    dlg.Text1->setText(target);
    // The click above left 11 in the code box; only with the box empty does the window ask about
    // the whole database. All kinds are still chosen, which is why the target can be compared with
    // the complete source.
    dlg.region.Text2[0]->clear();
    dialogs->expectBox(QStringLiteral("行政区未选择,导出全库数据吗?"), kTitle, kOkCancel, ui::vbOK)
        .expectBox(QStringLiteral("数据导出完成！"), kTitle, kInfo);
    dlg.Command2_Click(0);
    EXPECT_EQ(DumpAll(*db::Connection::Open(target)), DumpAll(*conn));

    // A code that is not a number: one error box before any question, no target, no completion.
    const QString other = path(QStringLiteral("other.mdb"));
    dlg.Text1->setText(other);
    dlg.region.Text2[0]->setText(QStringLiteral("11A101"));
    dialogs->expectErrorBox();
    dlg.Command2_Click(0);
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Export.mdb"))));

    // The same window must work again after the refusal. Only the code is typed here, yet the
    // question names the district too. 4110000001001 lies in the same county but is not 查明, so a
    // single number is expected.
    dlg.region.Text2[0]->setText(QStringLiteral("110101"));
    dlg.region.Option1[0]->setChecked(true);
    dialogs->expectBox(QStringLiteral("确定要导出数据吗?\n将导出行政区【110101】“东城区”的查明登记。"), kTitle, kOkCancel, ui::vbOK)
        .expectBox(QStringLiteral("数据导出完成！"), kTitle, kInfo);
    dlg.Command2_Click(0);
    EXPECT_EQ(Numbers(*db::Connection::Open(other), QStringLiteral("登记")), QStringList({"1110000001001"}));
    EXPECT_TRUE(dialogs->allAnswered());
}

// Both exports refuse, before any question, a target whose folder is missing and one that names no
// folder at all (it would land in whatever folder the program was started from).
TEST_F(RegionDialogTest, BothExportsRefuseATargetWithoutAFolderThatExists)
{
    const QString missing = path(QStringLiteral("没有的文件夹"));
    // The message shows the folder in the platform's own notation, so the expected text passes
    // through toNativeSeparators; with plain slashes the comparison would fail on Windows.
    const struct Case {
        const char* name;
        QString target;
        QString text;
    } cases[] = {
        {"a bare file name", QStringLiteral("out.mdb"),
         QStringLiteral("指定的导出文件路径不存在！\n导出文件未指定文件夹，请点“...”选择一个已有的文件夹。")},
        {"a missing folder", missing + QStringLiteral("/out.mdb"),
         QStringLiteral("指定的导出文件路径不存在！\n文件夹“") + QDir::toNativeSeparators(missing) +
             QStringLiteral("”不存在，请点“...”选择一个已有的文件夹。")},
    };
    for (const Case& c : cases) {
        // Each case opens new windows, so no choice or path carries over from the case before. The
        // region window also gets a valid code, which leaves the folder as the reason to refuse.
        DataExport byNumber;
        byNumber.Chooser->Command1_Click(2);
        byNumber.Text1->setText(c.target);
        dialogs->expectBox(c.text, kTitle, kExclaim);
        byNumber.Command2_Click(0);
        DataExportXzq byRegion;
        byRegion.region.Text2[0]->setText(QStringLiteral("110101"));
        byRegion.Text1->setText(c.target);
        dialogs->expectBox(c.text, kTitle, kExclaim);
        byRegion.Command2_Click(0);
        EXPECT_TRUE(dialogs->allAnswered()) << c.name;
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Export.mdb"))));
}

TEST_F(RegionDialogTest, AFailedWholeCopyLeavesNoTargetAndNoTemporaryFile)
{
    DataExportXzq dlg;
    const QString target = path(QStringLiteral("busy.mdb"));
    QDir().mkpath(target + QStringLiteral("/x")); // a folder the copy cannot be renamed over
    dlg.Text1->setText(target);
    // All kinds with an empty code box lead to the whole copy, which is written beside the target
    // and renamed at the end. The target being a folder, the failure comes at that last step, when
    // the temporary file already exists and has to be cleared away.
    dlg.region.Option1[1]->setChecked(true);
    dialogs->expectBox(QStringLiteral("行政区未选择,导出全库数据吗?"), kTitle, kOkCancel, ui::vbOK).expectErrorBox();
    dlg.Command2_Click(0);
    EXPECT_TRUE(dialogs->allAnswered()); // no "数据导出完成！"
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_FALSE(QFile::exists(exchange::TemporaryBeside(target)));
    // The window is never shown, so isVisible() would be false whatever the code did.
    // isVisibleTo() asks whether the bar would show along with its window, and so notices a bar
    // left on after the error.
    EXPECT_FALSE(dlg.PBar->isVisibleTo(&dlg));
}

TEST_F(RegionDialogTest, ImportReplacesTheRegionAfterABackup)
{
    testing_support::FakeEditor editor;
    shell::SetEditor(&editor);
    DataImportXzq dlg;
    // Both buttons need a file name first, and each must say so by itself.
    dialogs->expectBox(QStringLiteral("请先指定导入文件名！"), kTitle, kInfo);
    dlg.Command1_Click();
    dialogs->expectBox(QStringLiteral("请先指定导入文件名！"), kTitle, kInfo);
    dlg.Command2_Click(0);
    dialogs->expectFile(path(QStringLiteral("in.mdb")));
    dlg.Command4_Click();
    // County 110102 occurs only in the import file, so this node proves that the tree is built
    // from the file and not from the registration database.
    EXPECT_NE(dlg.region.TreeView2->node(QStringLiteral("C110102")), nullptr);
    // Taken before the import and compared with the backup afterwards: the backup has to be
    // written before the first row is deleted.
    const QString before = DumpAll(*conn);
    // 110100 is cut to the prefix 1101. The registration database holds one 查明 registration there,
    // 1110000001001, and the question counts that one, not the two the file would bring in.
    dlg.region.Text2[0]->setText(QStringLiteral("110100"));
    dialogs->expectBox(QStringLiteral("确定要导入数据吗?\n本库中行政区【1101】的1个查明登记将被删除，换为导入文件中该行政区的登记。"),
                       kTitle, kOkCancel, ui::vbOK)
        .expectBox(QStringLiteral("数据导入完成！"), kTitle, kInfo);
    dlg.Command2_Click(0);
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(filler(QStringLiteral("1110000001001")), QStringLiteral("file"));
    EXPECT_EQ(filler(QStringLiteral("1110000001002")), QStringLiteral("file"));
    EXPECT_EQ(filler(QStringLiteral("4110000001001")), QStringLiteral("db")) << "查明 alone";
    EXPECT_EQ(DumpAll(*db::Connection::Open(path(QStringLiteral("DATABASE_BAKUP.MDB")))), before);
    // The list fixes the order as well as the calls: the editor settles before the import and
    // navigates once, with nothing else in between.
    EXPECT_EQ(editor.calls, QStringList({"settle", "navigate"}));
    EXPECT_EQ(dlg.ImportFileConn, nullptr);
    // Without a region, Cancel at the question leaves everything as it was.
    dlg.region.Text2[0]->clear();
    // The first import's backup is removed so that its absence at the end shows that Cancel came
    // before any new one. The question now counts 3: 1110000001001, the added 1110000001002 and
    // 1120000001001; 4110000001001 is of another kind.
    QFile::remove(path(QStringLiteral("DATABASE_BAKUP.MDB")));
    dialogs->expectBox(QStringLiteral("行政区未选择,导入全库数据吗?\n本库中的3个查明登记将全部被删除，换为导入文件中的登记。"),
                       kTitle, kOkCancel, ui::vbCancel);
    dlg.Command2_Click(0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("DATABASE_BAKUP.MDB"))));
}

// Each question says how many of this database's registrations the import replaces: those of the
// chosen kinds, in the region or all of them. Cancel leaves everything as it was.
TEST_F(RegionDialogTest, TheImportQuestionsCountWhatIsReplaced)
{
    // The counts come from the registration database. Prefix 11 over all kinds finds 1110000001001
    // and 4110000001001, hence 2; 13 finds nothing and the question is still asked, with 0. The
    // word 查明 appears only when that kind alone is chosen.
    const struct Case {
        const char* code;
        bool allKinds;
        const char* question;
    } cases[] = {
        {"110100", false, "确定要导入数据吗?\n本库中行政区【1101】的1个查明登记将被删除，换为导入文件中该行政区的登记。"},
        {"110000", true, "确定要导入数据吗?\n本库中行政区【11】的2个登记将被删除，换为导入文件中该行政区的登记。"},
        {"130000", false, "确定要导入数据吗?\n本库中行政区【13】的0个查明登记将被删除，换为导入文件中该行政区的登记。"},
        {"", true, "行政区未选择,导入全库数据吗?\n本库中的3个登记将全部被删除，换为导入文件中的登记。"},
    };
    const QString before = DumpAll(*conn);
    DataImportXzq dlg;
    dialogs->expectFile(path(QStringLiteral("in.mdb")));
    dlg.Command4_Click();
    for (const Case& c : cases) {
        dlg.region.Option1[c.allKinds ? 1 : 0]->setChecked(true);
        dlg.region.Text2[0]->setText(QString::fromUtf8(c.code));
        // Every case is cancelled, so the cases can share one window and one database without
        // changing each other's counts.
        dialogs->expectBox(QString::fromUtf8(c.question), kTitle, kOkCancel, ui::vbCancel);
        dlg.Command2_Click(0);
        EXPECT_TRUE(dialogs->allAnswered()) << c.code;
    }
    EXPECT_EQ(DumpAll(*conn), before);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("DATABASE_BAKUP.MDB"))));
}

TEST_F(RegionDialogTest, PromptAnswers)
{
    // The answer is twice the button's index, plus one when the box is ticked: button 1 ticked
    // gives 1 * 2 + 1 = 3. Cancel is the exception and gives 4 either way.
    struct Case {
        int button;
        bool ticked;
        int answer;
    } cases[] = {{0, false, 0}, {0, true, 1}, {1, false, 2}, {1, true, 3}, {2, false, 4}, {2, true, 4}};
    const QString text = exchange::ClashPromptText(QStringLiteral("1110000001001"));
    EXPECT_EQ(text, QStringLiteral("登记号【1110000001001】已经存在！\n覆盖：覆盖已有数据    不导入：不导入该数据\n取消：退出本次导入操作"));
    for (const auto& c : cases) {
        exchange::FrmMsgbox box(text);
        EXPECT_FALSE(box.Check1->isChecked());
        EXPECT_EQ(box.Label1->text(),
                  QStringLiteral("登记号【1110000001001】已经存在！\n覆盖：覆盖已有数据    不导入：不导入该数据\n取消：退出本次导入操作"));
        box.Check1->setChecked(c.ticked);
        box.Command1_Click(c.button);
        EXPECT_EQ(box.ImportPromptAnswer, c.answer) << c.button << c.ticked;
    }
    // The close box leaves the answer as it was: the caller's cancel.
    auto previous = ui::SetModalOpener([](QDialog& d) {
        // Stands in for showing the window: it is rejected with no button pressed, as its close
        // box would do.
        d.reject();
        return 0;
    });
    const int16_t answer = exchange::AskClashPrompt(text);
    // The opener is global, so the former one is put back before anything else can open a window.
    ui::SetModalOpener(previous);
    EXPECT_EQ(answer, 4);
}

TEST_F(RegionDialogTest, PromptedRun)
{
    AddRegistration(*conn, QStringLiteral("1110000001002"), 110102, QStringLiteral("db"));
    AddRegistration(*file, QStringLiteral("1110000001003"), 110103, QStringLiteral("file"));
    // The target holds 1110000001001 and 1110000001002, so there are at most two prompts;
    // 1110000001003 is new and is added without one. Answers 0 and 2 settle one clash, 1 and 3
    // that clash and all later ones. With {0, 4} the first number is already overwritten when the
    // second prompt cancels, and that overwrite must be undone too.
    struct Case {
        std::vector<int> answers; // given in turn at each prompt
        int prompts;
        QString first, second, third;
        bool committed;
    } cases[] = {
        {{0, 0}, 2, "file", "file", "file", true},
        {{2, 0}, 2, "db", "file", "file", true},
        {{1}, 1, "file", "file", "file", true},
        {{3}, 1, "db", "db", "file", true},
        {{0, 4}, 2, "db", "db", "", false},
    };
    const QString start = DumpAll(*conn);
    for (const auto& c : cases) {
        auto work = db::Connection::Open(copyTemplate(path(QStringLiteral("run.mdb"))));
        // The global connection is pointed at this case's database for the run and put back after
        // the loop. The comparison at the end shows that the fixture's own database took no part.
        MAINBAS::vars.AdoConn = work;
        for (const QString& n : {QStringLiteral("1110000001001"), QStringLiteral("1110000001002")})
            AddRegistration(*work, n, 110101, QStringLiteral("db"));
        const QString before = DumpAll(*work);
        size_t asked = 0;
        exchange::PromptedRegionImport run(*file, *work, exchange::RegionFilter::FromText(QStringLiteral("11")), false, [&](const QString&) {
            // at() throws when there are more prompts than answers, so a surplus prompt cannot
            // pass unnoticed.
            return static_cast<int16_t>(c.answers.at(asked++));
        });
        EXPECT_EQ(run.Run(), c.committed);
        EXPECT_EQ(static_cast<int>(asked), c.prompts);
        const auto fill = [&](const char* n) {
            const auto rs = work->query(QStringLiteral("SELECT \"矿权坐标\" FROM \"坐标\" WHERE \"登记号\"=?"), {QString::fromUtf8(n)});
            // Any row count other than one is returned as text, so a registration whose old
            // coordinates survived beside the new ones reads "2" and fails.
            return rs.rowCount() == 1 ? rs.row(0)[0].toText() : QString::number(rs.rowCount());
        };
        if (c.committed) {
            EXPECT_EQ(fill("1110000001001"), c.first);
            EXPECT_EQ(fill("1110000001002"), c.second);
            EXPECT_EQ(fill("1110000001003"), c.third);
            // A registration has two 质量 rows. Overwriting must delete the old ones first;
            // otherwise there would be four.
            EXPECT_EQ(CountRegistrationRows(*work, "质量", QStringLiteral("1110000001001")), 2);
        } else {
            EXPECT_EQ(DumpAll(*work), before);
        }
    }
    MAINBAS::vars.AdoConn = conn;
    EXPECT_EQ(DumpAll(*conn), start);
}

} // namespace
