// Each run that saves a list shows it in the viewer over its modal dialog, and the viewer keeps the
// keyboard after the run's last box, although every box gives the focus back to the dialog when it
// closes, as a real one does.
#include "data_check.h"
#include "data_import_all.h"
#include "region_dialogs.h"

#include "db.h"
#include "drive_when.h"
#include "fake_main_window.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "text_viewer.h"
#include "watched_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using testing_support::WatchedDialogs;

// A registration is one row in each of three tables under the same 登记号. The region code is fixed
// at 110101.
void AddRegistration(db::Connection& c, const QString& number, const QString& name)
{
    c.execute(QStringLiteral("INSERT INTO 查明 (登记号, 矿区名称, 行政区代码) VALUES (?, ?, 110101)"), {number, name});
    c.execute(QStringLiteral("INSERT INTO 登记 (登记号, 填报单位) VALUES (?, ?)"), {number, name});
    c.execute(QStringLiteral("INSERT INTO 报告 (登记号) VALUES (?)"), {number});
}

// The viewer windows open now.
QList<QWidget*> Viewers()
{
    QList<QWidget*> windows;
    // The name is looked for on all widgets, not just on windows, and the window around each match
    // is what goes into the list.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QStringLiteral("TextViewer"))
            windows << w->window();
    return windows;
}

// Gives each test an open registration database, a fake main window and the program's own text
// viewer as the opener for saved lists, so that a list turns up as a window of this process.
class ListInFrontTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        main_.setStatusText(2, myvbs::RegistrationDbPath());
        main_.show();
        ui::SetMainWidget(&main_);
        ui::SetTextEditorOpener(ui::ShowTextViewer);
    }
    void TearDown() override
    {
        // A test that stops at an ASSERT leaves its viewer open; it is removed here, while the
        // main window still exists.
        for (QWidget* w : Viewers())
            delete w;
        ui::SetTextEditorOpener({});
        // main_ dies with the fixture, so the program must not keep a pointer to it.
        ui::SetMainWidget(nullptr);
        ProgramFolderTest::TearDown();
    }
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }

    testing_support::FakeMainWindow main_;
};

// One way to a saved list, played in the order prepare, open, run: the files and the answers to
// the boxes must be ready before the dialog's handlers start asking.
struct ListPath {
    const char* name;
    // Makes the files the run needs and scripts its boxes.
    std::function<void(ListInFrontTest&, db::Connection&, WatchedDialogs&)> prepare;
    std::function<std::unique_ptr<QDialog>(QWidget*)> open;
    std::function<void(QDialog&)> run;
};

const QString kHint = QStringLiteral("提示");

TEST_F(ListInFrontTest, TheListKeepsTheKeyboardAfterTheLastBoxOfEachRunThatSavesOne)
{
    // The append and the region import read this same file, so its rows add up: the append leaves
    // 1110101001001 in it and the region import adds 1110101001002.
    const QString source = copyTemplate(path(QStringLiteral("in.mdb")));
    const ListPath paths[] = {
        {"field checker: errors met while checking",
         [&](ListInFrontTest&, db::Connection& db, WatchedDialogs& boxes) {
             AddRegistration(db, QStringLiteral("1110101001003"), QStringLiteral("本库"));
             db.execute(QStringLiteral("UPDATE 查明 SET 矿区编号 = ''"));
             boxes.expectBoxStarting(QStringLiteral("检查过程中共有"), QStringLiteral("错误"),
                                     ui::vbOKOnly | ui::vbExclamation)
                 .expectBox(QStringLiteral("数据检查完成！"), kHint, ui::vbInformation);
         },
         [](QWidget* parent) { return std::make_unique<DataCheck>(parent); },
         [](QDialog& dlg) { static_cast<DataCheck&>(dlg).Command2_Click(0); }},
        {"append: registrations the database already holds",
         [&](ListInFrontTest&, db::Connection& db, WatchedDialogs& boxes) {
             // The same number stands in both databases under different names, which makes the one
             // refusal that 共有1个 counts.
             AddRegistration(db, QStringLiteral("1110101001001"), QStringLiteral("本库"));
             // This connection ends with the lambda, so the test holds the source open no longer
             // when the dialog reads it.
             auto in = db::Connection::Open(source);
             AddRegistration(*in, QStringLiteral("1110101001001"), QStringLiteral("外库"));
             boxes.expectFile(source)
                 .expectBoxStarting(QStringLiteral("共有1个登记号数据重复或有其它错误，未导入。"), kHint,
                                    ui::vbOKOnly | ui::vbExclamation)
                 .expectBox(QStringLiteral("数据导入完成！"), kHint, ui::vbOKOnly | ui::vbInformation);
         },
         [](QWidget* parent) { return std::make_unique<DataImportAll>(parent); },
         [](QDialog& dlg) {
             auto& d = static_cast<DataImportAll&>(dlg);
             d.Command4_Click();
             d.Command2_Click(0);
         }},
        {"region import: dates out of range",
         [&](ListInFrontTest&, db::Connection& db, WatchedDialogs& boxes) {
             // The column is added to both databases, so that the date has a place to come from
             // and a place to go.
             const QString dated = QStringLiteral("ALTER TABLE 登记 ADD COLUMN 归档日期 DATETIME");
             db.execute(dated);
             auto in = db::Connection::Open(source);
             in->execute(dated);
             AddRegistration(*in, QStringLiteral("1110101001002"), QStringLiteral("外库"));
             // The WHERE leaves the append's registration without a date, so one value is out of
             // range and the box says 共有1个.
             in->execute(QStringLiteral("UPDATE 登记 SET 归档日期 = '0500-01-01 00:00:00' WHERE 登记号 = '1110101001002'"));
             boxes.expectFile(source)
                 .expectBoxStarting(QStringLiteral("行政区未选择,导入全库数据吗?"), kHint,
                                    ui::vbOKCancel | ui::vbQuestion, ui::vbOK)
                 .expectBoxStarting(QStringLiteral("共有1个日期型数据错误，已置为空值。"), QStringLiteral("错误"),
                                    ui::vbOKOnly | ui::vbExclamation)
                 .expectBox(QStringLiteral("数据导入完成！"), kHint, ui::vbOKOnly | ui::vbInformation);
         },
         [](QWidget* parent) { return std::make_unique<DataImportXzq>(parent); },
         [](QDialog& dlg) {
             auto& d = static_cast<DataImportXzq&>(dlg);
             d.Command4_Click();
             d.Command2_Click(0);
         }},
    };
    for (const ListPath& p : paths) {
        SCOPED_TRACE(p.name);
        // A new script for each path keeps unanswered boxes of one run from serving the next.
        WatchedDialogs boxes;
        p.prepare(*this, conn(), boxes);
        {
            std::unique_ptr<QDialog> dlg = p.open(&main_);
            // Shown modal but without exec(), so the test goes on running while the dialog blocks
            // the other windows as it would in use.
            dlg->setWindowModality(Qt::ApplicationModal);
            dlg->show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
            // Set up before the run, so that its first box already gives the focus back to the
            // dialog.
            testing_support::BoxesTakeTheFocus(boxes, dlg.get());
            p.run(*dlg);
            EXPECT_TRUE(boxes.allAnswered());
            const QList<QWidget*> shown = Viewers();
            // Exactly one also means that no viewer of an earlier path is left.
            ASSERT_EQ(shown.size(), 1) << "the list is shown";
            // Goes null should the viewer be destroyed while events run, so neither the comparison
            // in the wait nor the delete below uses a dead address.
            QPointer<QWidget> viewer = shown.front();
            EXPECT_TRUE(viewer->isVisible());
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == viewer; }, 30000))
                << "the viewer is in front once the last box is answered, not "
                << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
            // Whatever the program still has queued (a box's handing back of the focus) is delivered
            // before the look: the viewer must still be in front after it.
            testing_support::DeliverPending();
            EXPECT_TRUE(viewer->isActiveWindow()) << "and keeps the keyboard while the dialog waits";
            delete viewer.data();
        }
        // The dialog is gone by now; what it left in the queue is delivered before the next path
        // opens its own.
        testing_support::DeliverPending();
    }
}

} // namespace
