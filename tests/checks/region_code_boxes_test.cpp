// The region code boxes of the export, the import and the deletion by region, typed into one key at
// a time and pasted into as a clerk does: the box keeps what was typed, the region filter alone says
// what it means, the question names the code that is used, and exactly that region's registrations
// are written, replaced or deleted.
#include "db_delete.h"
#include "region_dialogs.h"
#include "region_filter.h"

#include "db.h"
#include "exchange_messages.h"
#include "fake_main_window.h"
#include "program_state.h"
#include "test_support.h"
#include "watched_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

const QString kTitle = QStringLiteral("提示");
const int kQuestion = ui::vbOKCancel | ui::vbQuestion;
const int kInfo = ui::vbOKOnly | ui::vbInformation;

// One 查明 registration in each of three counties, in the registration database and in the import
// file alike, told apart by the filler of their 登记 row.
const struct {
    const char* number;
    int region;
} kRegistrations[] = {{"1110101000001", 110101}, {"1110102000001", 110102}, {"1120101000001", 120101}};

// Each registration gets a row in all six tables, so a check on a child table can show whether it
// followed its 查明 row. The region code is stored in 查明 alone and the filler in 登记 alone; the other
// four rows carry only the number.
void AddRegistrations(db::Connection& conn, const QString& filler)
{
    for (const auto& r : kRegistrations) {
        const QString n = QString::fromUtf8(r.number);
        conn.execute(QStringLiteral("INSERT INTO 查明 (登记号, 行政区代码) VALUES (?, ?)"), {n, r.region});
        conn.execute(QStringLiteral("INSERT INTO 登记 (登记号, 填表人) VALUES (?, ?)"), {n, filler});
        for (const char* t : {"报告", "质量", "资源储量", "坐标"})
            conn.execute(QStringLiteral("INSERT INTO %1 (登记号) VALUES (?)").arg(QString::fromUtf8(t)), {n});
    }
}

// The numbers of the registrations whose 登记 row has the filler, as "110101 110102…" of their
// regions, in order.
QString RegionsWith(db::Connection& conn, const QString& table, const QString& filler = {})
{
    // Each known number is looked up in turn, and its region is taken from kRegistrations rather
    // than from the row, so this also works for a table in which no region was stored, such as 坐标.
    // The result follows the order of the array, which lets callers compare it as a plain string.
    QStringList regions;
    for (const auto& r : kRegistrations) {
        // A null filler means no condition, while an empty but non-null one would still be a
        // condition. A filler can be given only for a table that has the 填表人 column, here 登记.
        const QString where = filler.isNull() ? QString() : QStringLiteral(" AND 填表人 = ?");
        // Parameters bind by position: the number belongs to the first placeholder, so the filler
        // has to be appended after it.
        db::Params params{QString::fromUtf8(r.number)};
        if (!filler.isNull())
            params.push_back(filler);
        if (!conn.query(QStringLiteral("SELECT 1 FROM %1 WHERE 登记号 = ?").arg(table) + where, params).empty())
            regions << QString::number(r.region);
    }
    // When nothing matches this is an empty string, which Qt compares equal to the null string the
    // test uses as the selection of a refused case.
    return regions.join(u' ');
}

enum class Window { Export, Import, Delete };

// The fields used, region and selected are either all set or all null, and refusal is set exactly
// when they are null. The test branches on used alone, so a new row has to keep to this.
struct Case {
    const char* name;
    const char* typed;  // keys, one at a time
    const char* pasted; // then pasted at the cursor, or nothing
    const char* box;    // what the code box then holds
    int beeps;
    const char* used;   // the code the filter uses; null: refused with `refusal`
    const char* region; // its name as the tree gives it
    const char* selected;
    const char* refusal;
};

// The order has to be that of kRegistrations, because the regions expected to remain are picked
// from this list and compared as text with what RegionsWith returns.
const QString kAll = QStringLiteral("110101 110102 120101");

// The limit is 12 characters without the blanks around them. Typing 13 digits loses only the last
// key, leaving 12 and one beep. Pasting 11 digits after "12" would make 13, so the whole paste is
// dropped, the box stays "12" and that province is used. Two blanks, 12 digits and another blank
// are 15 characters, yet cause no beep.
const Case kCases[] = {
    {"2 digits: a province", "11", nullptr, "11", 0, "11", "北京市", "110101 110102", nullptr},
    {"4 digits: a city", "1101", nullptr, "1101", 0, "1101", "市辖区", "110101 110102", nullptr},
    {"6 digits: a county", "110102", nullptr, "110102", 0, "110102", "西城区", "110102", nullptr},
    {"7 digits: no region, refused", "1101011", nullptr, "1101011", 0, nullptr, nullptr, nullptr,
     "行政区代码“1101011”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
    {"8 digits ending 0000: the province", "11010000", nullptr, "11010000", 0, "11", "北京市", "110101 110102", nullptr},
    {"12 digits: no region, refused", "110101001001", nullptr, "110101001001", 0, nullptr, nullptr, nullptr,
     "行政区代码“110101001001”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
    {"12 digits ending 0000: the province", "120101000000", nullptr, "120101000000", 0, "12", "天津市", "120101", nullptr},
    {"13 typed: the 13th key refused", "1101010010011", nullptr, "110101001001", 1, nullptr, nullptr, nullptr,
     "行政区代码“110101001001”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
    {"6 pasted into the empty box", "", "110102", "110102", 0, "110102", "西城区", "110102", nullptr},
    {"13 pasted after 2 typed: refused whole", "12", "01010010011", "12", 1, "12", "天津市", "120101", nullptr},
    {"letters: refused", "11A101", nullptr, "11A101", 0, nullptr, nullptr, nullptr,
     "行政区代码“11A101”不是数字，未处理任何数据。请输入正确的行政区代码。"},
    {"blanks around: not counted, not used", " 1101   ", nullptr, " 1101   ", 0, "1101", "市辖区", "110101 110102", nullptr},
    {"blanks around 12 digits", "  110101001001 ", nullptr, "  110101001001 ", 0, nullptr, nullptr, nullptr,
     "行政区代码“110101001001”不对应任何行政区，未处理任何数据。请输入正确的行政区代码后再试。"},
};

// start.mdb and in.mdb are filled once per test with the same numbers and differ in the filler,
// "db" against "file". The cases work on djk.mdb, a copy of start.mdb, so what one case deletes or
// replaces does not reach the next.
class RegionCodeBoxesTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        start_ = copyTemplate(path(QStringLiteral("start.mdb")));
        // The connection is a temporary that lives until the end of this statement, so it is let
        // go before openStart copies the file.
        AddRegistrations(*db::Connection::Open(start_), QStringLiteral("db"));
        file_ = copyTemplate(path(QStringLiteral("in.mdb")));
        AddRegistrations(*db::Connection::Open(file_), QStringLiteral("file"));
    }
    void TearDown() override
    {
        MAINBAS::vars.AdoConn.reset();
        ProgramFolderTest::TearDown();
    }
    // A fresh registration database for each case.
    void openStart()
    {
        // The old connection is released before its file is replaced. The removal is needed
        // because QFile::copy does not overwrite and returns false when the target exists.
        MAINBAS::vars.AdoConn.reset();
        QFile::remove(path(QStringLiteral("djk.mdb")));
        ASSERT_TRUE(QFile::copy(start_, path(QStringLiteral("djk.mdb"))));
        MAINBAS::vars.AdoConn = db::Connection::Open(path(QStringLiteral("djk.mdb")));
    }
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }

    // The clerk's keys go to whatever holds the focus, each handled before the next; a paste is Ctrl+V.
    static void typeInto(QWidget& window, QLineEdit* box, const Case& c)
    {
        // A widget gets the application's keyboard focus only in the active window, so the window
        // is shown and activated before the focus is set and checked.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            // The focus widget is asked for again at each key instead of sending keys to the box
            // directly; if handling a key moved the focus, the later keys would go astray and the
            // check of the box's text would show it.
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QCoreApplication::processEvents();
        }
        if (c.pasted) {
            // Going through the clipboard and the key shortcut exercises the box's own handling of
            // a paste, which setting the text from code would bypass.
            QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
        }
    }

    QString start_, file_;
    testing_support::FakeMainWindow main_;
};

TEST_F(RegionCodeBoxesTest, TheBoxKeepsWhatWasTypedAndTheQuestionNamesTheCodeUsed)
{
    for (const Window window : {Window::Export, Window::Import, Window::Delete})
        for (const Case& c : kCases) {
            const std::string what = std::string(window == Window::Export   ? "export: "
                                                 : window == Window::Import ? "import: "
                                                                            : "delete: ") +
                                     c.name;
            openStart();
            ScriptedDialogs dialogs;
            testing_support::CountedBeeps beeps;
            // A null pointer gives a null string here, so refused cases pass through these lines
            // too; their named text is built but not expected in any box.
            const QString used = QString::fromUtf8(c.used);
            const QString named = QStringLiteral("【%1】“%2”").arg(used, QString::fromUtf8(c.region));
            const QString target = path(QStringLiteral("out.mdb"));
            // A file left by an earlier export would make the check that a refused code writes no
            // file fail.
            QFile::remove(target);
            QLineEdit* code = nullptr;
            QLineEdit* name = nullptr;
            QPushButton* run = nullptr;
            // Declared after dialogs and beeps, so the window is destroyed before them at the end
            // of each round. The typed pointer d in each branch only reaches the window's members;
            // dlg owns it.
            std::unique_ptr<QDialog> dlg;
            if (window == Window::Export) {
                auto* d = new DataExportXzq;
                dlg.reset(d);
                d->Text1->setText(target);
                code = d->region.Text2[0];
                name = d->region.Text2[1];
                run = d->Command2[0];
                if (c.used)
                    dialogs.expectBox(QStringLiteral("确定要导出数据吗?\n将导出行政区%1的查明登记。").arg(named), kTitle, kQuestion)
                        .expectBox(QStringLiteral("数据导出完成！"), kTitle, kInfo);
            } else if (window == Window::Import) {
                auto* d = new DataImportXzq;
                dlg.reset(d);
                // The answer to the file picker has to be queued before the click, because the
                // click is what asks for the file.
                dialogs.expectFile(file_);
                d->Command4_Click();
                code = d->region.Text2[0];
                name = d->region.Text2[1];
                run = d->Command2[0];
                // The count in the question is the number of selected regions, as each has one
                // registration: "110101 110102" holds one blank, so 2.
                if (c.used)
                    dialogs
                        .expectBox(exchange::msg::RegionImportQuestion(used, QString::fromUtf8(c.selected).count(u' ') + 1, false),
                                   kTitle, kQuestion)
                        .expectBox(QStringLiteral("数据导入完成！"), kTitle, kInfo);
            } else {
                auto* d = new DBDelete;
                dlg.reset(d);
                // This window's widgets are reached by object name, and findChild returns null if
                // a name no longer matches.
                code = d->findChild<QLineEdit*>(QStringLiteral("Text2_0"));
                name = d->findChild<QLineEdit*>(QStringLiteral("Text2_1"));
                run = d->findChild<QPushButton*>(QStringLiteral("Command2_0"));
                if (c.used)
                    dialogs.expectBox(QStringLiteral("确定要删除%1行政区数据吗?").arg(named), kTitle, kQuestion)
                        .expectBox(QStringLiteral("%1行政区数据删除完成！").arg(named), kTitle, kInfo);
            }
            // Only the error box is queued for a refused code, with no question before it.
            if (!c.used)
                dialogs.expectErrorBox();
            EXPECT_TRUE(name->isReadOnly()) << what;
            typeInto(*dlg, code, c);
            EXPECT_EQ(code->text(), QString::fromUtf8(c.box)) << what;
            EXPECT_EQ(beeps.count, c.beeps) << what;
            // The filter is built here from the box's text, apart from the window, so the code
            // named in the window's question is held against the filter's own reading: "11010000"
            // has to come out as "11" and " 1101   " as "1101".
            const exchange::RegionFilter filter = exchange::RegionFilter::FromText(code->text());
            EXPECT_EQ(filter.hasCondition(), c.used != nullptr) << what;
            if (c.used) {
                EXPECT_EQ(filter.normalised(), used) << what;
            }
            EXPECT_EQ(name->text(), c.used ? QString::fromUtf8(c.region) : QString()) << what;
            // Taken before the button is pressed, to show afterwards that an export left the
            // registration database as it was.
            const QString before = RegionsWith(conn(), QStringLiteral("查明"));
            run->click();
            EXPECT_TRUE(dialogs.allAnswered()) << what;
            if (!c.used) {
                // Stops the test here if no box was shown, since back() on an empty list is
                // undefined.
                ASSERT_FALSE(dialogs.calls().empty()) << what;
                EXPECT_TRUE(dialogs.calls().back().prompt.contains(QString::fromUtf8(c.refusal)))
                    << what << ": " << dialogs.calls().back().prompt.toStdString();
            }
            // Exactly the selected registrations, with all their rows, were written, replaced or deleted.
            const QString selected = c.used ? QString::fromUtf8(c.selected) : QString();
            // What should remain is every region not selected: for "11" that is "120101". For a
            // refused code the selection is empty and matches no region, so all three stay.
            QStringList rest;
            for (const QString& r : kAll.split(u' '))
                if (!selected.split(u' ').contains(r))
                    rest << r;
            if (window == Window::Export) {
                EXPECT_EQ(QFile::exists(target), c.used != nullptr) << what;
                if (c.used) {
                    auto out = db::Connection::Open(target);
                    EXPECT_EQ(RegionsWith(*out, QStringLiteral("查明")), selected) << what;
                    // 坐标 is checked besides 查明 to show that the child rows went along with the
                    // registration.
                    EXPECT_EQ(RegionsWith(*out, QStringLiteral("坐标")), selected) << what;
                }
                EXPECT_EQ(RegionsWith(conn(), QStringLiteral("查明")), before) << what;
            } else if (window == Window::Import) {
                // The filler tells the source of each row: selected regions must now carry "file"
                // and the others still "db". As both databases hold the same numbers, counting
                // rows would not show a replacement.
                EXPECT_EQ(RegionsWith(conn(), QStringLiteral("登记"), QStringLiteral("file")), selected) << what;
                EXPECT_EQ(RegionsWith(conn(), QStringLiteral("登记"), QStringLiteral("db")), rest.join(u' ')) << what;
            } else {
                EXPECT_EQ(RegionsWith(conn(), QStringLiteral("查明")), rest.join(u' ')) << what;
                EXPECT_EQ(RegionsWith(conn(), QStringLiteral("坐标")), rest.join(u' ')) << what;
            }
        }
}

} // namespace
