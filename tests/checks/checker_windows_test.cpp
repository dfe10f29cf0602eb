// The two checker windows: their messages and buttons around the runs.
#include "data_check.h"
#include "frm_check_data.h"

#include "fake_main_window.h"
#include "field_check.h"
#include "program_state.h"
#include "report_file.h"
#include "test_support.h"
#include "qt_dialogs.h"
#include "text_viewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QLineEdit>
#include <QPushButton>

using testing_support::ProgramFolderTest;
using testing_support::ScriptedDialogs;

namespace {

// Gives each test an open registration database, a fake main window and an opener that notes
// report paths instead of showing them. All of these hang on global hooks, which TearDown resets
// before the base class cleans up.
class CheckerWindowsTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // Fixes the encoding of the report, so that its Chinese beginning can be compared with
        // toUtf8() on any machine.
        textfiles::SetCodePageOverride(textfiles::CodePage::Utf8);
        openRegistrationDb();
        main_.setStatusText(2, myvbs::RegistrationDbPath());
        shell::SetMainWindow(&main_);
        ui::SetTextEditorOpener([this](const QString& p) { opened_.push_back(p); });
    }
    void TearDown() override
    {
        // The opener set in SetUp captures `this` and must not outlive the fixture. This also
        // removes the real viewer that one test puts in its place.
        ui::SetTextEditorOpener({});
        shell::SetMainWindow(nullptr);
        textfiles::SetCodePageOverride(std::nullopt);
        ProgramFolderTest::TearDown();
    }
    // Enough for the field checker to run to its end: a template copy without these rows is
    // refused in FieldCheckerRefusals.
    void addArea(db::Connection& c)
    {
        c.insertRow(QStringLiteral("登记"), {{QStringLiteral("登记号"), db::Value("1001")}});
        c.insertRow(QStringLiteral("查明"), {{QStringLiteral("登记号"), db::Value("1001")}});
    }

    testing_support::FakeMainWindow main_;
    std::vector<QString> opened_;
};

const QString kHint = QStringLiteral("提示");

TEST_F(CheckerWindowsTest, FieldCheckerOnTheCurrentDatabase)
{
    addArea(*MAINBAS::vars.AdoConn);
    ScriptedDialogs boxes;
    DataCheck dlg;
    // The constructor alone presses the button and sets the status text; the window is not shown
    // in this test.
    EXPECT_TRUE(main_.buttonPressed(QStringLiteral("CHECK")));
    EXPECT_EQ(main_.statusText(1), QStringLiteral("固体矿产资源储量数据检查..."));
    EXPECT_EQ(dlg.Text1->text(), myvbs::RegistrationDbPath());
    // Command2[0] starts the check, [1] closes the window and [2] opens the report, which is
    // offered only after a finished run.
    EXPECT_TRUE(dlg.Command2[2]->isHidden());
    // Boxes are scripted before the click, because the click returns only once they have been
    // answered.
    boxes.expectBox(QStringLiteral("数据检查完成！"), kHint, ui::vbInformation);
    dlg.Command2_Click(0);
    // Text1 names the registration database, so the checker opens no connection of its own.
    // FieldCheckerReadsAnotherFileReadOnly covers the opposite case.
    EXPECT_TRUE(dlg.UseRegistrationDb);
    EXPECT_FALSE(dlg.CheckConn);
    EXPECT_FALSE(dlg.Command2[2]->isHidden());
    EXPECT_TRUE(readFile(QStringLiteral("数据检查结果.txt")).startsWith(QStringLiteral("路径：").toUtf8()));
    dlg.Command2_Click(2);
    EXPECT_EQ(opened_, std::vector<QString>{checks::FieldCheckReportPath()});
    dlg.Command2_Click(1);
    EXPECT_FALSE(main_.buttonPressed(QStringLiteral("CHECK")));
    EXPECT_EQ(main_.statusText(1), QStringLiteral("待命..."));
}

// The report viewer's text counts the presses and wheel turns that reach it.
class InputCount : public QObject {
public:
    int presses = 0;
    int turns = 0;

protected:
    // Each comparison adds 0 or 1. Returning false lets the event go on to the viewer, so counting
    // changes nothing for it.
    bool eventFilter(QObject*, QEvent* e) override
    {
        presses += e->type() == QEvent::MouseButtonPress;
        turns += e->type() == QEvent::Wheel;
        return false;
    }
};

// A click and a wheel turn over the middle of a widget, both through its window. The click comes the
// way of the window system's clicks, which a window that a modal dialog blocks never gets.
void ClickAndTurn(QWidget* over)
{
    QWidget* window = over->window();
    // In window coordinates: a 200 by 100 widget lying at (10, 40) has its centre at (99, 49) and
    // is hit at (109, 89).
    const QPoint at = over->mapTo(window, over->rect().center());
    // windowHandle() is null until the window has a native one, so the widget must have been shown
    // before.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // An angle of -120 is one notch of a usual wheel, turned towards the user.
    QWheelEvent wheel(at, over->mapToGlobal(over->rect().center()), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->windowHandle(), &wheel);
}

// 浏览结果 of the modal checker opens the report in front and ready for the clerk, while the
// checker is still open and after it has closed.
TEST_F(CheckerWindowsTest, TheReportViewerOpensActiveAndStaysUsable)
{
    ui::SetTextEditorOpener(ui::ShowTextViewer);
    ui::SetMainWidget(&main_);
    main_.show();
    addArea(*MAINBAS::vars.AdoConn);
    ScriptedDialogs boxes;
    // Turns null by itself when the viewer is deleted, which is how the check after the block can
    // tell whether the viewer went down with the checker.
    QPointer<QPlainTextEdit> viewer;
    InputCount count;
    {
        DataCheck dlg(&main_);
        // Set before show(), since Qt does not apply a change of modality to a visible window.
        dlg.setWindowModality(Qt::ApplicationModal);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        boxes.expectBox(QStringLiteral("数据检查完成！"), kHint, ui::vbInformation);
        dlg.Command2_Click(0);
        dlg.Command2[2]->click();
        // The opener returns nothing, so the viewer is looked up by its object name among all
        // widgets of the program.
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QStringLiteral("TextViewer"))
                viewer = qobject_cast<QPlainTextEdit*>(w);
        ASSERT_TRUE(viewer);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == viewer->window(); }))
            << "the viewer is the active window";
        // The filter sits on the viewport because a scroll area gets its mouse and wheel events
        // there, not on the outer widget.
        viewer->viewport()->installEventFilter(&count);
        ClickAndTurn(viewer->viewport());
        EXPECT_EQ(count.presses, 1) << "the open checker does not block the viewer";
        EXPECT_EQ(count.turns, 1);
        dlg.Command2_Click(1);
    }
    ASSERT_TRUE(viewer) << "the viewer outlives the checker";
    EXPECT_TRUE(viewer->isVisible());
    // With the main window as parent instead of the checker, the viewer is not destroyed together
    // with `dlg`.
    EXPECT_EQ(viewer->window()->parentWidget(), &main_);
    ClickAndTurn(viewer->viewport());
    EXPECT_EQ(count.presses, 2);
    EXPECT_EQ(count.turns, 2);
    // The viewer goes while `count`, its event filter, still exists, and the global pointer to
    // main_ is cleared before the fixture ends.
    delete viewer->window();
    ui::SetMainWidget(nullptr);
}

TEST_F(CheckerWindowsTest, FieldCheckerRefusals)
{
    // A marker: each refusal must come before the report is written, so the text has to be "old"
    // after every case.
    writeFile(QStringLiteral("数据检查结果.txt"), "old");
    writeFile(QStringLiteral("other.mdb"), "not a database");
    const QString noArea = path(QStringLiteral("noarea.mdb"));
    {
        // The block closes the connection before the checker opens the file. The result is a valid
        // database without the registration tables, unlike other.mdb, which is no database at all.
        db::ConnectionPtr c = db::Connection::Create(noArea);
        c->execute(QStringLiteral("create table t (a)"));
    }
    const QString empty = copyTemplate(path(QStringLiteral("empty.mdb")));
    const struct {
        QString path;
        QString message;
        QString title;
    } cases[] = {
        {QStringLiteral("  "), QStringLiteral("请先指定检查数据库文件名！"), kHint},
        {path(QStringLiteral("missing.mdb")), QStringLiteral("指定的数据库文件不存在，请重新选择！"), kHint},
        {noArea, QStringLiteral("指定的数据库文件非固体查明登记数据库,请重新选择！"), kHint},
        {path(QStringLiteral("other.mdb")), QStringLiteral("指定的数据库文件打开出现错误,请检查是否允许打开该数据库！"), kHint},
        {empty, QStringLiteral("所查数据库没有“Corvessa”数据,请填写!"), QStringLiteral("结果")},
    };
    for (const auto& c : cases) {
        ScriptedDialogs boxes;
        DataCheck dlg;
        dlg.Text1->setText(c.path);
        boxes.expectBox(c.message, c.title, ui::vbInformation);
        dlg.Command2_Click(0);
        // Checked inside the loop, because each case has its own script and a box that never came
        // should be reported with its message.
        EXPECT_TRUE(boxes.allAnswered()) << c.message.toStdString();
        EXPECT_TRUE(dlg.Command2[2]->isHidden());
        EXPECT_EQ(readFile(QStringLiteral("数据检查结果.txt")), QByteArray("old"));
    }
}

TEST_F(CheckerWindowsTest, FieldCheckerReadsAnotherFileReadOnly)
{
    const QString other = copyTemplate(path(QStringLiteral("other.mdb")));
    {
        // Closed at the end of the block, so that the bytes read next are the finished file.
        db::ConnectionPtr c = db::Connection::Open(other);
        addArea(*c);
    }
    const QByteArray before = readFile(QStringLiteral("other.mdb"));
    ScriptedDialogs boxes;
    DataCheck dlg;
    boxes.expectFile(other);
    dlg.Command3_Click();
    EXPECT_EQ(dlg.Text1->text(), other);
    boxes.expectBox(QStringLiteral("数据检查完成！"), kHint, ui::vbInformation);
    dlg.Command2_Click(0);
    EXPECT_FALSE(dlg.UseRegistrationDb);
    ASSERT_TRUE(dlg.CheckConn);
    EXPECT_TRUE(dlg.CheckConn->readOnly());
    // Compares bytes, so even a write that left the rows equal would show.
    EXPECT_EQ(readFile(QStringLiteral("other.mdb")), before);
}

TEST_F(CheckerWindowsTest, SqlCheckerRunAndViewButton)
{
    ScriptedDialogs boxes;
    FrmCheckData dlg;
    EXPECT_FALSE(dlg.Check1[1]->isEnabled());
    EXPECT_TRUE(dlg.Command2[2]->isHidden());
    // No box ticked touches neither the report nor the scratch file.
    writeFile(QStringLiteral("djk.Txt"), "old report");
    writeFile(QStringLiteral("临时.mdb"), "old scratch");
    boxes.expectBox(QStringLiteral("请选择相应的数据检查项！"), QStringLiteral("数据检查2"), ui::vbExclamation);
    dlg.Command2_Click(0);
    EXPECT_EQ(readFile(QStringLiteral("djk.Txt")), QByteArray("old report"));
    EXPECT_EQ(readFile(QStringLiteral("临时.mdb")), QByteArray("old scratch"));

    // The same window carries on after the refusal, now with one box ticked.
    dlg.Check1[3]->setChecked(true);
    boxes.expectBox(QStringLiteral("完成对储量登记库DJK的数据检查！"), QStringLiteral("数据检查"), ui::vbExclamation);
    dlg.Command2_Click(0);
    EXPECT_FALSE(dlg.Command2[2]->isHidden());
    dlg.Command2_Click(2);
    EXPECT_EQ(opened_, std::vector<QString>{path(QStringLiteral("djk.Txt"))});
    EXPECT_TRUE(dlg.Command2[2]->isHidden());
}

// A run that fails (here the copy of a missing table): the standard error box and no closing
// message; the view button stays hidden and the report of the run before stays as it was.
TEST_F(CheckerWindowsTest, SqlCheckerFailedRun)
{
    MAINBAS::vars.AdoConn->execute(QStringLiteral("INSERT INTO \"坐标\" (\"登记号\",\"矿权坐标\") VALUES ('1001','')"));
    ScriptedDialogs boxes;
    FrmCheckData dlg;
    dlg.Check1[0]->setChecked(true);
    boxes.expectBox(QStringLiteral("完成对储量登记库DJK的数据检查！"), QStringLiteral("数据检查"), ui::vbExclamation);
    dlg.Command2_Click(0);
    ASSERT_FALSE(dlg.Command2[2]->isHidden());
    const QByteArray report = readFile(QStringLiteral("djk.Txt"));
    // With an empty report, the comparison after the failed run would prove little.
    ASSERT_FALSE(report.isEmpty());

    MAINBAS::vars.AdoConn->execute(QStringLiteral("DROP TABLE \"报告\""));
    // Lets go of the connection before the file is read byte for byte; the second run then starts
    // with AdoConn empty.
    MAINBAS::vars.AdoConn.reset();
    const QByteArray before = readFile(QStringLiteral("djk.mdb"));
    boxes.expectErrorBox();
    dlg.Command2_Click(0);
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_TRUE(boxes.calls().back().prompt.contains(QStringLiteral("报告"))) << boxes.calls().back().prompt.toStdString();
    EXPECT_TRUE(dlg.Command2[2]->isHidden());
    EXPECT_EQ(readFile(QStringLiteral("djk.Txt")), report);
    EXPECT_EQ(readFile(QStringLiteral("djk.mdb")), before);
}

TEST_F(CheckerWindowsTest, SqlCheckerMissingTemplateAndRefusal)
{
    QFile::remove(path(QStringLiteral("djk.sys")));
    ScriptedDialogs boxes;
    {
        FrmCheckData dlg;
        dlg.Check1[0]->setChecked(true);
        boxes.expectBox(QStringLiteral("系统文件DJK.SYS破坏！"), kHint, ui::vbYesNo | ui::vbInformation, ui::vbNo);
        dlg.Command2_Click(0);
        EXPECT_TRUE(dlg.Command2[2]->isHidden());
    }
    // Gives the registration database the name of the scratch file, which a run would overwrite.
    // djk.sys is still gone, so this refusal has to come before the template is looked for.
    myvbs::vars.SysConfig.DbFileName = QStringLiteral("临时.mdb");
    copyTemplate(path(QStringLiteral("临时.mdb")));
    FrmCheckData dlg;
    dlg.Check1[0]->setChecked(true);
    boxes.expectBoxStarting(QStringLiteral("登记数据库"), QStringLiteral("数据检查2"), ui::vbExclamation);
    dlg.Command2_Click(0);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("临时.mdb"))));
}

} // namespace
