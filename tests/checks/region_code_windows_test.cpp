// The region codes a clerk may type or paste, across the three windows that act on a region (export,
// import and deletion by region): each code either goes on to the window's question, naming its
// region where the question names one, or is refused with the error box before anything is asked or
// written.
#include "db_delete.h"
#include "region_dialogs.h"

#include "db.h"
#include "fake_editor.h"
#include "fake_main_window.h"
#include "program_state.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

const QString kTitle = QStringLiteral("提示");
const int kOkCancel = ui::vbOKCancel | ui::vbQuestion;

enum class Outcome { Refused, NoRegion, Region };

struct CodeCase {
    const char* name;
    QString code;
    Outcome outcome;
};

const CodeCase kCases[] = {
    {"tab before", QStringLiteral("\t11"), Outcome::Refused},
    {"tab after", QStringLiteral("11\t"), Outcome::Refused},
    {"tab before a city", QStringLiteral("\t1"), Outcome::Refused},
    {"tab alone", QStringLiteral("\t"), Outcome::Refused},
    {"ideographic space before", QStringLiteral("\u300011"), Outcome::Refused},
    {"ideographic space after a county", QStringLiteral("110101\u3000"), Outcome::Refused},
    {"decimal", QStringLiteral("1101.0"), Outcome::Refused},
    {"letters", QStringLiteral("abcdef"), Outcome::Refused},
    {"letters of a province's length", QStringLiteral("ab"), Outcome::Refused},
    {"empty", QString(), Outcome::NoRegion},
    {"blanks around a province", QStringLiteral(" 11 "), Outcome::Region},
};

void AddRegistration(db::Connection& conn, const QString& number, int region)
{
    conn.execute(QStringLiteral("INSERT INTO \"查明\" (\"登记号\", \"行政区代码\") VALUES (?, ?)"), {number, region});
    for (const char* t : {"登记", "报告", "质量", "资源储量", "坐标"})
        conn.execute(QStringLiteral("INSERT INTO \"%1\" (\"登记号\") VALUES (?)").arg(QString::fromUtf8(t)), {number});
}

class RegionCodeWindowsTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        AddRegistration(conn(), QStringLiteral("1110101001001"), 110101);
        AddRegistration(conn(), QStringLiteral("1120101001001"), 120101);
        auto file = db::Connection::Open(copyTemplate(path(QStringLiteral("in.mdb"))));
        AddRegistration(*file, QStringLiteral("1110101001002"), 110101);
        shell::SetEditor(&editor_);
        before_ = testing_support::DumpRegistrationTables(conn());
    }
    void TearDown() override
    {
        shell::SetEditor(nullptr);
        ProgramFolderTest::TearDown();
    }
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }
    // Nothing was written: the database as it was, no backup, no export file or its work file.
    void expectNothingWritten(const char* name)
    {
        EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before_) << name;
        for (const char* file : {"DATABASE_BAKUP.MDB", "out.mdb", "Export.mdb"})
            EXPECT_FALSE(QFile::exists(path(QString::fromUtf8(file)))) << name << ": " << file;
    }
    struct Box {
        QString text;
        int style;
        int answer;
    };
    // Each code entered and the window's button pressed: the error box alone for a refused code, else
    // the window's box for no region or for a region, answered so that nothing goes ahead.
    void runEveryCode(const std::function<void(const QString&)>& enter, const std::function<void()>& press,
                      const Box& noRegion, const Box& region)
    {
        for (const CodeCase& c : kCases) {
            enter(c.code);
            ScriptedDialogs boxes;
            if (c.outcome == Outcome::Refused)
                boxes.expectErrorBox();
            else {
                const Box& b = c.outcome == Outcome::NoRegion ? noRegion : region;
                boxes.expectBox(b.text, kTitle, b.style, b.answer);
            }
            press();
            EXPECT_TRUE(boxes.allAnswered()) << c.name;
            expectNothingWritten(c.name);
        }
    }

    testing_support::FakeMainWindow main_;
    testing_support::FakeEditor editor_;
    QString before_;
};

TEST_F(RegionCodeWindowsTest, Export)
{
    DataExportXzq dlg;
    dlg.Text1->setText(path(QStringLiteral("out.mdb")));
    runEveryCode([&](const QString& code) { dlg.region.Text2[0]->setText(code); }, [&] { dlg.Command2_Click(0); },
                 {QStringLiteral("行政区未选择,导出全库数据吗?"), kOkCancel, ui::vbCancel},
                 {QStringLiteral("确定要导出数据吗?\n将导出行政区【11】“北京市”的查明登记。"), kOkCancel, ui::vbCancel});
}

TEST_F(RegionCodeWindowsTest, Import)
{
    DataImportXzq dlg;
    {
        ScriptedDialogs pick;
        pick.expectFile(path(QStringLiteral("in.mdb")));
        dlg.Command4_Click();
    }
    ASSERT_EQ(dlg.Text1->text(), path(QStringLiteral("in.mdb")));
    runEveryCode([&](const QString& code) { dlg.region.Text2[0]->setText(code); }, [&] { dlg.Command2_Click(0); },
                 {QStringLiteral("行政区未选择,导入全库数据吗?\n本库中的2个查明登记将全部被删除，换为导入文件中的登记。"),
                  kOkCancel, ui::vbCancel},
                 {QStringLiteral("确定要导入数据吗?\n本库中行政区【11】的1个查明登记将被删除，换为导入文件中该行政区的登记。"),
                  kOkCancel, ui::vbCancel});
}

TEST_F(RegionCodeWindowsTest, Deletion)
{
    DBDelete dlg;
    auto* box = dlg.findChild<QLineEdit*>(QStringLiteral("Text2_0"));
    // As typing or pasting does: the name box follows the code. A code longer than a region code
    // than the box takes (blanks around it aside) is not taken; set from code, the window still refuses it.
    const auto type = [box](const QString& code) {
        box->setFocus();
        box->clear();
        box->insert(code);
        if (box->text() != code) {
            EXPECT_TRUE(box->text().isEmpty() && code.size() > exchange::kLongestRegionCodeText) << code.toStdString();
            box->setText(code);
        }
    };
    runEveryCode(type, [&] { dlg.Command2_Click(0); },
                 {QStringLiteral("请先选择行政区！"), ui::vbOKOnly | ui::vbInformation, ui::vbOK},
                 {QStringLiteral("确定要删除【11】“北京市”行政区数据吗?"), kOkCancel, ui::vbCancel});
}

// Each window's code box takes up to 12 characters, never cutting a code into another: keys typed one
// at a time into the focused box stop at the twelfth, a pasted page is not taken (nor repeated by a
// refusal), a paste that completes a code is, and blanks around a code are no part of it.
TEST_F(RegionCodeWindowsTest, CodeBoxesTakeNoMoreThanACode)
{
    DataExportXzq exporting;
    DataImportXzq importing;
    DBDelete deleting;
    const struct {
        const char* name;
        QDialog* dialog;
        QLineEdit* box;
    } windows[] = {
        {"export", &exporting, exporting.region.Text2[0]},
        {"import", &importing, importing.region.Text2[0]},
        {"deletion", &deleting, deleting.findChild<QLineEdit*>(QStringLiteral("Text2_0"))},
    };
    const auto typeKeys = [](const QString& keys) {
        for (const QChar key : keys)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    };
    const auto paste = [](const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Paste);
    };
    for (const auto& w : windows) {
        ASSERT_NE(w.box, nullptr) << w.name;
        w.dialog->show();
        w.dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.dialog)) << w.name;
        w.box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w.box) << w.name;

        typeKeys(QStringLiteral("1101015"));
        EXPECT_EQ(w.box->text(), QStringLiteral("1101015")) << w.name << ": a seventh character";
        typeKeys(QStringLiteral("000009"));
        EXPECT_EQ(w.box->text(), QStringLiteral("110101500000")) << w.name << ": the thirteenth is refused";
        paste(QString(10000, u'9'));
        EXPECT_EQ(w.box->text(), QStringLiteral("110101500000")) << w.name << ": a pasted page";

        w.box->selectAll();
        QTest::keyClick(w.box, Qt::Key_Backspace);
        paste(QString(10000, u'9'));
        EXPECT_EQ(w.box->text(), QString()) << w.name << ": a pasted page into the empty box";
        typeKeys(QStringLiteral("11"));
        paste(QStringLiteral("0101"));
        EXPECT_EQ(w.box->text(), QStringLiteral("110101")) << w.name << ": a paste that completes the code";

        w.box->selectAll();
        QTest::keyClick(w.box, Qt::Key_Backspace);
        typeKeys(QStringLiteral(" 110101 "));
        EXPECT_EQ(w.box->text(), QStringLiteral(" 110101 ")) << w.name << ": blanks around the code";
        w.dialog->hide();
    }
}

} // namespace
