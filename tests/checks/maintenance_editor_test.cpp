// The real registration editor around the deletion by number: a registration it showed that is
// deleted leaves its pages, one that stays is shown again, and unsaved edits are settled first.
#include "../editor/editor_fixture.h"
#include "new_tab_test_access.h"

#include "data_delete.h"
#include "number_chooser.h"
#include "view_rows.h"

#include <QListView>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using editor_testing::EditorTest;

// Three registrations are stored before the editor opens, and each puts a different text on its
// pages, so one box is enough to tell which registration is being shown.
class MaintenanceEditorTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        for (const char* n : {"1110101001001", "1110101001002", "1110101001003"}) {
            // The last three digits become the 填表人 value: 1110101001002 stores "002", the text the
            // first test expects in Kn1Data_1 while that registration is shown.
            row("登记", QString::fromUtf8(n), {{QStringLiteral("填表人"), db::Value(QString::fromUtf8(n).right(3))}});
            row("查明", QString::fromUtf8(n), {{QStringLiteral("行政区代码"), db::Value(int64_t{110101})}});
        }
        // Opened last, so the editor starts on a database that already holds the three
        // registrations.
        open();
    }
    // Adds up the rows of both tables, so 0 means the number is gone from 登记 and from 查明.
    int64_t stored(const QString& number)
    {
        int64_t n = 0;
        for (const char* t : {"登记", "查明"})
            n += testing_support::CountRegistrationRows(*conn, t, number);
        return n;
    }
};

TEST_F(MaintenanceEditorTest, ADeletedRegistrationLeavesThePagesAndAStayingOneIsShownAgain)
{
    const struct Case {
        const char* name;
        const char* shown;
        const char* deleted;
        int answer; // to the question about unsaved edits; 0: nothing typed
        // Expected text of Kn1Data_1 after the deletion; empty where the shown registration is
        // itself the deleted one.
        const char* pageAfter;
        const char* numberAfter;
    } cases[] = {
        {"another one deleted", "1110101001002", "1110101001001", 0, "002", "1110101001002"},
        {"shown one deleted, edits dropped", "1110101001002", "1110101001002", ui::vbNo, "", ""},
        {"shown one deleted, edits saved first", "1110101001003", "1110101001003", ui::vbYes, "", ""},
    };
    // The save on Yes goes through; it writes nothing the deletion would leave behind.
    main->onToolbar = [this](const QString& key) {
        // Switching the button off is all this handler does for a save, which is enough for
        // saveEnabled() to turn false after a Yes.
        if (key == QLatin1String("SAVE"))
            main->setButtonEnabled(QStringLiteral("SAVE"), false);
    };
    const QString title = QStringLiteral("提示");
    // The cases share one database and one editor, so deletions add up: 001 goes first, then 002,
    // then 003. A new case must use numbers that the earlier ones left in place.
    for (const auto& c : cases) {
        const QString shown = QString::fromUtf8(c.shown);
        clickListNode(shown);
        ASSERT_EQ(shell::CurrentRegNumber(), shown) << c.name;
        DataDelete dlg;
        QListView* available = dlg.chooser()->List1[0];
        // Looked up by number in each pass, since the list gets shorter as earlier cases delete
        // their registrations.
        const int row = testing_support::RowOf(available, QString::fromUtf8(c.deleted));
        ASSERT_GE(row, 0) << c.name;
        testing_support::SelectRow(available, row);
        dlg.chooser()->Command1_Click(0);
        // The edit is typed while the deletion dialog already exists. A case with answer 0 skips
        // it and so expects no question below.
        if (c.answer) {
            editor::SetBoxText(TabParts(tab).Kn1Data[1], QStringLiteral("改过"));
            ASSERT_TRUE(saveEnabled()) << c.name;
        }
        // The boxes are scripted before the click, because the whole deletion runs inside it. They
        // are listed as they should come up: the confirmation, the question about edits if there
        // are any, then the success message.
        dialogs->expectBox(QStringLiteral("确定要删除？"), title, ui::vbYesNo, ui::vbYes);
        if (c.answer)
            dialogs->expectBox(QString::fromUtf8(editor_testing::kQuestion), title, ui::vbYesNo | ui::vbQuestion, c.answer);
        dialogs->expectBox(QStringLiteral("删除成功"), title, ui::vbOKOnly | ui::vbInformation);
        dlg.findChild<QPushButton*>(QStringLiteral("CommandDelete"))->click();
        EXPECT_TRUE(dialogs->allAnswered()) << c.name;
        EXPECT_EQ(stored(QString::fromUtf8(c.deleted)), 0) << c.name;
        EXPECT_EQ(listNode(QString::fromUtf8(c.deleted)), 0) << c.name;
        EXPECT_EQ(text("Kn1Data_1"), QString::fromUtf8(c.pageAfter)) << c.name;
        EXPECT_EQ(shell::CurrentRegNumber(), QString::fromUtf8(c.numberAfter)) << c.name;
        // Holds for both answers: a dropped edit and a saved one alike must leave nothing waiting
        // to be saved.
        EXPECT_FALSE(saveEnabled()) << c.name;
    }
}


// A deletion that opens the closed editor shows the registration it showed when it was closed,
// unless that one was deleted.
TEST_F(MaintenanceEditorTest, AClosedEditorReopensOnTheRegistrationItShowedWhenThatStays)
{
    // Registers an opener under the editor's name, because here the deletion itself has to bring
    // the editor back.
    shell::Windows().add(QStringLiteral("NewTab"), [] { NewTab::Open(); });
    const struct Case {
        const char* name;
        const char* shown;
        const char* deleted;
        const char* numberAfter;
    } cases[] = {
        {"another one deleted", "1110101001002", "1110101001001", "1110101001002"},
        {"the one it showed deleted", "1110101001003", "1110101001003", ""},
    };
    const QString title = QStringLiteral("提示");
    for (const auto& c : cases) {
        // The first pass uses the editor from SetUp and the second the one the deletion opened, so
        // this opens one just when neither is there.
        if (!NewTab::instance())
            open();
        // The fixture's pointer has to follow the current instance, as the editor it pointed to is
        // destroyed in each pass.
        tab = NewTab::instance();
        clickListNode(QString::fromUtf8(c.shown));
        ASSERT_EQ(shell::CurrentRegNumber(), QString::fromUtf8(c.shown)) << c.name;
        tab->parentWidget()->close();
        // Qt holds back a deferred delete until events are processed; sending it here makes the
        // editor really go before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(NewTab::instance(), nullptr) << c.name;
        // With the current number cleared, the reopened editor cannot learn from it what was shown
        // before.
        ASSERT_EQ(shell::CurrentRegNumber(), QString()) << c.name;

        DataDelete dlg;
        QListView* available = dlg.chooser()->List1[0];
        const int row = testing_support::RowOf(available, QString::fromUtf8(c.deleted));
        ASSERT_GE(row, 0) << c.name;
        testing_support::SelectRow(available, row);
        dlg.chooser()->Command1_Click(0);
        dialogs->expectBox(QStringLiteral("确定要删除？"), title, ui::vbYesNo, ui::vbYes);
        dialogs->expectBox(QStringLiteral("删除成功"), title, ui::vbOKOnly | ui::vbInformation);
        dlg.findChild<QPushButton*>(QStringLiteral("CommandDelete"))->click();
        EXPECT_TRUE(dialogs->allAnswered()) << c.name;
        // Fatal on purpose: the next pass works on this instance.
        ASSERT_NE(NewTab::instance(), nullptr) << c.name << ": the deletion opens the editor";
        tab = NewTab::instance();
        EXPECT_EQ(shell::CurrentRegNumber(), QString::fromUtf8(c.numberAfter)) << c.name;
    }
}

} // namespace
