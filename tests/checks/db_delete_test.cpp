/*
 * Checks the deletion of a region's registrations, through the DBDelete window and by calling
 * region_delete::DeleteRegionData directly. The fixture fills a registration file; a window test
 * picks a region by tree node or by text, queues the boxes it expects and then presses the delete
 * button, which does all its work before returning. The remaining rows are compared through left()
 * or through a full dump of the tables. Where an editor is registered with the shell, its recorded
 * calls show that it is settled before the deletion and refreshed afterwards.
 */
#include "db_delete.h"
#include "region_delete.h"

#include "db.h"
#include "errors.h"
#include "fake_editor.h"
#include "fake_main_window.h"
#include "program_state.h"
#include "test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

const QString kTitle = QStringLiteral("提示");

// 查明 in 东城区, 西城区, 天津 和平区 and one coded as the province of 河南; an 占用 in 东城区; every
// registration with its child rows, and a child row of no registration.
class DBDeleteTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        // A number is made of a kind digit, the six digits of the region and a serial:
        // 1110102001001 is 1, 110102, 001001. left() prints the first four digits, so 东城区 and 西城区
        // both show as 1110.
        const struct {
            const char* number;
            int region;
        } regs[] = {{"1110101001001", 110101}, {"1110102001001", 110102}, {"1120101001001", 120101},
                    {"1410000001001", 410000}, {"2110101001001", 110101}};
        for (const auto& r : regs) {
            const QString n = QString::fromUtf8(r.number);
            // The table is chosen by the kind digit, 2 for 占用 and otherwise 查明. A table name
            // cannot be bound in SQL, so it goes into the text while the values are bound.
            conn().execute(QStringLiteral("INSERT INTO %1 (登记号, 行政区代码) VALUES (?, ?)")
                               .arg(n.startsWith(u'2') ? QStringLiteral("占用") : QStringLiteral("查明")),
                           {n, r.region});
            // The child rows carry no region code, only the number, so a deletion by region can
            // reach them only through the registrations it selects.
            for (const char* t : {"登记", "报告", "质量", "资源储量", "坐标"})
                conn().execute(QStringLiteral("INSERT INTO %1 (登记号) VALUES (?)").arg(QString::fromUtf8(t)), {n});
        }
        // This row belongs to no registration and therefore has to survive each deletion; it is
        // the 1999 in the expected strings.
        conn().execute(QStringLiteral("INSERT INTO 资源储量 (登记号) VALUES ('1999999999999')"));
    }
    void TearDown() override
    {
        // Fails the test when a queued box was never shown.
        EXPECT_TRUE(dialogs_.allAnswered());
        // editor_ is destroyed after TearDown, so the shell must let go of it here.
        shell::SetEditor(nullptr);
        ProgramFolderTest::TearDown();
    }
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }
    // The numbers that still have a kind-table row, and the numbers that still have child rows.
    QString left()
    {
        // Rows are told apart by full number before the cut to four digits, so a prefix can appear
        // twice. The untouched file gives "1110 1110 1120 1410 2110 / 1110 1110 1120 1410 1999
        // 2110".
        QStringList kinds, children;
        auto rs = conn().query(QStringLiteral("SELECT 登记号 FROM 查明 UNION ALL SELECT 登记号 FROM 占用 ORDER BY 1"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            kinds << rs.field(0).toText().left(4);
        rs = conn().query(QStringLiteral("SELECT DISTINCT 登记号 FROM 登记 UNION SELECT 登记号 FROM 资源储量 ORDER BY 1"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            children << rs.field(0).toText().left(4);
        return kinds.join(u' ') + QStringLiteral(" / ") + children.join(u' ');
    }
    // Finds a tree item by its key, a level letter followed by the code, as in A11, B1101 or
    // C110101. It returns null when there is no such item, which the tests also use to show that a
    // region has left the tree.
    static QTreeWidgetItem* node(DBDelete& d, const QString& key)
    {
        for (QTreeWidgetItemIterator it(d.tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    }
    // Box 0 holds the region code and box 1 the region's name.
    static QLineEdit* box(DBDelete& d, int i) { return d.findChild<QLineEdit*>(QStringLiteral("Text2_%1").arg(i)); }
    static void remove(DBDelete& d) { d.findChild<QPushButton*>(QStringLiteral("Command2_0"))->click(); }

    FakeMainWindow main_;
    testing_support::FakeEditor editor_;
    ScriptedDialogs dialogs_;
};

TEST_F(DBDeleteTest, TheRegionCodeSelectsTheRowsAndNamesTheRegionInTheQuestion)
{
    // Zero pairs at the end of a code widen the region: 110000 works as 11 and takes both 1110
    // rows of 查明, just as node A11 does. Without allKinds the 占用 row 2110 stays. " 110101 " over
    // all kinds removes 1110101001001 and 2110101001001, so one 1110 is left, that of 西城区.
    const struct Case {
        const char* name;
        const char* nodeKey; // clicked, or null
        const char* typed;   // typed, when no node is clicked
        bool allKinds;
        const char* region;  // as the question names it: the code used and the name
        const char* left;
    } cases[] = {
        {"province node", "A11", nullptr, false, "【11】“北京市”", "1120 1410 2110 / 1120 1410 1999 2110"},
        {"typed province code", nullptr, "110000", false, "【11】“北京市”", "1120 1410 2110 / 1120 1410 1999 2110"},
        {"city node", "B1101", nullptr, false, "【1101】“市辖区”", "1120 1410 2110 / 1120 1410 1999 2110"},
        {"county node", "C110101", nullptr, false, "【110101】“东城区”", "1110 1120 1410 2110 / 1110 1120 1410 1999 2110"},
        {"typed four digits ending 00", nullptr, "4100", false, "【4100】“河南省”", "1110 1110 1120 2110 / 1110 1110 1120 1999 2110"},
        {"typed county, all kinds", nullptr, " 110101 ", true, "【110101】“东城区”", "1110 1120 1410 / 1110 1120 1410 1999"},
    };
    const QByteArray start = readFile(QStringLiteral("djk.mdb"));
    for (const auto& c : cases) {
        // Each case deletes rows, so the file is put back for the next one, with the connection
        // closed while it is overwritten.
        MAINBAS::vars.AdoConn.reset();
        writeFile(QStringLiteral("djk.mdb"), start);
        MAINBAS::vars.AdoConn = db::Connection::Open(path(QStringLiteral("djk.mdb")));
        DBDelete dlg;
        if (c.allKinds) {
            dlg.findChild<QRadioButton*>(QStringLiteral("Option1_1"))->setChecked(true);
            // setChecked() does not emit clicked(), so the handler is called here.
            dlg.Option1_Click(1);
        }
        if (c.nodeKey) {
            QTreeWidgetItem* n = node(dlg, QString::fromUtf8(c.nodeKey));
            ASSERT_NE(n, nullptr) << c.name;
            dlg.TreeView2_NodeClick(n);
        } else {
            // A name left over from an earlier choice: the question has to name the region of the
            // typed code and not repeat this text.
            box(dlg, 1)->setText(QStringLiteral("先前的名称"));
            box(dlg, 0)->setFocus();
            box(dlg, 0)->clear();
            box(dlg, 0)->insert(QString::fromUtf8(c.typed)); // as typing does: textEdited follows
        }
        const QString region = QString::fromUtf8(c.region);
        // The same code and name must appear in the question and in the completion message.
        dialogs_.expectBox(QStringLiteral("确定要删除%1行政区数据吗?").arg(region), kTitle, ui::vbOKCancel | ui::vbQuestion)
            .expectBox(QStringLiteral("%1行政区数据删除完成！").arg(region), kTitle, ui::vbOKOnly | ui::vbInformation);
        remove(dlg);
        EXPECT_EQ(left(), QString::fromUtf8(c.left)) << c.name;
    }
}

TEST_F(DBDeleteTest, BlanksCancelAndCodesWithoutARegionDeleteNothing)
{
    const QString before = left();
    DBDelete dlg;
    box(dlg, 0)->setText(QStringLiteral("   "));
    // Blanks count as no region and are refused before the question is asked.
    dialogs_.expectBox(QStringLiteral("请先选择行政区！"), kTitle, ui::vbOKOnly | ui::vbInformation);
    remove(dlg);
    // Five digits, seven digits and a letter: each ends in an error box, and no question is queued
    // because none may be asked.
    for (const char* code : {"11010", "1101011", "11a101"}) {
        box(dlg, 0)->setText(QString::fromUtf8(code));
        dialogs_.expectErrorBox();
        remove(dlg);
    }
    box(dlg, 0)->setText(QStringLiteral("110101"));
    dialogs_.expectBox(QStringLiteral("确定要删除【110101】“东城区”行政区数据吗?"), kTitle, ui::vbOKCancel | ui::vbQuestion, ui::vbCancel);
    remove(dlg);
    EXPECT_EQ(left(), before);
    EXPECT_THROW(region_delete::DeleteRegionData(conn(), QString(), true), std::exception); // never without a condition
    EXPECT_EQ(left(), before);
}

// The deletion itself refuses what the window refuses, in the words the export and the import by
// region use, and deletes nothing; without a region it refuses in its own words.
TEST_F(DBDeleteTest, TheDeletionRefusesWhatTheWindowRefuses)
{
    // Zero pairs are cut off before the digits are checked, so "1A0000" is refused as “1A” while
    // "11A101" is quoted whole. "123" is made of digits but fits no level of region.
    const struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"11A101", "行政区代码“11A101”不是数字，未处理任何数据。请输入正确的行政区代码。"},
        {"1A0000", "行政区代码“1A”不是数字，未处理任何数据。请输入正确的行政区代码。"},
        {"123", "行政区代码“123”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
        {"1101011", "行政区代码“1101011”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
        {"   ", "未选择行政区，未删除任何数据。请先选择要删除数据的行政区。"},
    };
    const QString before = left();
    for (const Case& c : cases)
        for (const bool allKinds : {false, true}) {
            // Stands for a call that returned normally, so that a missing exception fails the
            // comparison with a readable text.
            QString refusal = QStringLiteral("(no refusal)");
            try {
                region_delete::DeleteRegionData(conn(), QString::fromUtf8(c.text), allKinds);
            } catch (const platform::AppError& e) {
                refusal = e.description();
            }
            EXPECT_EQ(refusal, QString::fromUtf8(c.message)) << c.text;
            EXPECT_EQ(left(), before) << c.text;
        }
}

TEST_F(DBDeleteTest, TheTreeIsRebuiltAndAnOpenEditorRefreshed)
{
    // The deleted region must vanish from the tree whether or not an editor is open; only the
    // recorded calls differ.
    const struct Case {
        bool editorOpen;
        QStringList calls;
    } cases[] = {{false, {}}, {true, {"settle", "navigate"}}};
    for (const auto& c : cases) {
        editor_.calls.clear();
        shell::SetEditor(c.editorOpen ? &editor_ : nullptr);
        DBDelete dlg;
        ASSERT_NE(node(dlg, QStringLiteral("C120101")), nullptr);
        dlg.TreeView2_NodeClick(node(dlg, QStringLiteral("C120101")));
        // Only the beginnings are compared, since the full wording is covered by the test on
        // region codes.
        dialogs_.expectBoxStarting(QStringLiteral("确定要删除"), kTitle, ui::vbOKCancel | ui::vbQuestion)
            .expectBoxStarting(QStringLiteral("【"), kTitle, ui::vbOKOnly | ui::vbInformation);
        remove(dlg);
        EXPECT_EQ(node(dlg, QStringLiteral("C120101")), nullptr);
        EXPECT_EQ(box(dlg, 0)->text(), QStringLiteral("120101")); // the boxes keep their text
        EXPECT_EQ(editor_.calls, c.calls);
        // Puts the region back for the next case, whose window would otherwise find no C120101
        // node. The kind-table row is enough for that.
        conn().execute(QStringLiteral("INSERT INTO 查明 (登记号, 行政区代码) VALUES ('1120101001001', 120101)"));
    }
    // Read after the last window has been destroyed.
    EXPECT_EQ(main_.statusText(1), QStringLiteral("待命..."));
}

TEST_F(DBDeleteTest, TheShownRegistrationIsForgottenOnlyWhenItWasDeleted)
{
    // The cases share one file without restoring it, because each deletes a region of its own:
    // 120101, 110102 and 41. "forget" has to come after "settle" and before "navigate", so that
    // the editor does not return to a number that no longer exists.
    const struct Case {
        const char* name;
        bool editorOpen;
        const char* shown;
        const char* nodeKey;
        QStringList calls;
        const char* shownAfter;
    } cases[] = {
        {"shown one in the region", true, "1120101001001", "C120101", {"settle", "forget", "navigate"}, ""},
        {"shown one elsewhere", true, "1110101001001", "C110102", {"settle", "navigate"}, "1110101001001"},
        {"editor closed, shown one in the region", false, "1410000001001", "A41", {}, ""},
    };
    for (const auto& c : cases) {
        editor_.calls.clear();
        shell::SetEditor(c.editorOpen ? &editor_ : nullptr);
        // A closed editor shows no registration.
        editor_.CurrentRegNumber = c.editorOpen ? QString::fromUtf8(c.shown) : QString();
        DBDelete dlg;
        ASSERT_NE(node(dlg, QString::fromUtf8(c.nodeKey)), nullptr) << c.name;
        dlg.TreeView2_NodeClick(node(dlg, QString::fromUtf8(c.nodeKey)));
        dialogs_.expectBoxStarting(QStringLiteral("确定要删除"), kTitle, ui::vbOKCancel | ui::vbQuestion)
            .expectBoxStarting(QStringLiteral("【"), kTitle, ui::vbOKOnly | ui::vbInformation);
        remove(dlg);
        EXPECT_EQ(editor_.calls, c.calls) << c.name;
        EXPECT_EQ(editor_.CurrentRegNumber, QString::fromUtf8(c.shownAfter)) << c.name;
    }
}

TEST_F(DBDeleteTest, AFailedSaveOfTheEditorStopsBeforeDeleting)
{
    const QString before = testing_support::DumpRegistrationTables(conn());
    shell::SetEditor(&editor_);
    // The refusal comes after the question has been confirmed, so one box is queued and no
    // completion message.
    editor_.keepGoing = false;
    DBDelete dlg;
    dlg.TreeView2_NodeClick(node(dlg, QStringLiteral("A11")));
    dialogs_.expectBox(QStringLiteral("确定要删除【11】“北京市”行政区数据吗?"), kTitle, ui::vbOKCancel | ui::vbQuestion);
    remove(dlg);
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before);
    EXPECT_EQ(editor_.calls, QStringList{QStringLiteral("settle")});
    // The tree still offers the region, as nothing was deleted.
    EXPECT_NE(node(dlg, QStringLiteral("A11")), nullptr);
}

TEST_F(DBDeleteTest, AFailureMidwayLeavesTheFileAsItWas)
{
    // RAISE(ABORT) takes back only its own statement. The dump also covers the child tables, so
    // child rows removed before the trigger fires must return as well, which needs one transaction
    // around the whole deletion.
    conn().executeScript(
        QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON 查明 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    const QString before = testing_support::DumpRegistrationTables(conn());
    shell::SetEditor(&editor_);
    DBDelete dlg;
    dlg.TreeView2_NodeClick(node(dlg, QStringLiteral("A11")));
    dialogs_.expectBox(QStringLiteral("确定要删除【11】“北京市”行政区数据吗?"), kTitle, ui::vbOKCancel | ui::vbQuestion).expectErrorBox();
    remove(dlg);
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before);
    // The refresh follows a failed deletion too, since the editor was already settled for it.
    EXPECT_EQ(editor_.calls, (QStringList{"settle", "navigate"}));
}

} // namespace
