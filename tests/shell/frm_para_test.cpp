/*
 * Drives the parameter dialog FrmPara through its own widgets and click handlers and checks the
 * outcome for the province code, a switch of the registration database and the attached statistics
 * database. Answers for file pickers and message boxes are queued in ScriptedDialogs before the
 * click that needs them. Results are then read back from the global state (myvbs::vars and
 * MAINBAS::vars.AdoConn), from djk.ini and tjk.ini in the test's folder, and from the database
 * files themselves. The fixture supplies an open registration database, a fake main window and
 * helpers that build further databases.
 */
#include "frm_para.h"

#include "db.h"
#include "fake_main_window.h"
#include "main_window_port.h"
#include "parameters.h"
#include "program.h"
#include "program_state.h"
#include "qt_dialogs.h"
#include "test_support.h"
#include "twips.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

const QString kHint = QStringLiteral("提示");
const QString kImportant = QStringLiteral("重要提示");
const QString kBadProvince = QStringLiteral("省代码填写错误！请重新填写！");
const QString kSwitchQuestion = QStringLiteral("确定要修改系统连接的数据库吗？");
const QString kStatisticsQuestion = QStringLiteral("确定要修改统计库连接的数据库吗？");
const QString kCreateQuestion = QStringLiteral("文件不存在,是否创建新数据库？");
// Button set and icon are combined in one number, as expectBox takes them; the button to answer
// with is a separate last argument.
const int kInfo = ui::vbOKOnly | ui::vbInformation;
const int kAsk = ui::vbOKCancel | ui::vbQuestion;

class FrmParaTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the steps below use its folder and its database
        // helper.
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        // Second databases are placed in this subfolder, so their folder differs from that of the
        // default djk.mdb and shows up in the ini files.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("other")));
        // The idle text, which the opening test expects to find again once the dialog has closed.
        main_.setStatusText(1, QStringLiteral("待命..."));
    }
    void TearDown() override
    {
        // An opener set by a test captures that test's local variables by reference, so it must
        // not outlive the test.
        ui::SetModalOpener({});
        ProgramFolderTest::TearDown();
    }

    // Widgets are found by object name. findChild returns null for an unknown name, so renaming a
    // widget in the dialog means changing the name here too.
    static QLineEdit* province(FrmPara& d) { return d.findChild<QLineEdit*>(QStringLiteral("Text1")); }
    static QPlainTextEdit* dbBox(FrmPara& d) { return d.findChild<QPlainTextEdit*>(QStringLiteral("Text2")); }
    static QPlainTextEdit* tjkBox(FrmPara& d) { return d.findChild<QPlainTextEdit*>(QStringLiteral("txtTJK")); }
    static QCheckBox* makeDefault(FrmPara& d) { return d.findChild<QCheckBox*>(QStringLiteral("Check1")); }
    static QTabWidget* tabs(FrmPara& d) { return d.findChild<QTabWidget*>(QStringLiteral("SSTab1")); }
    static QListWidget* list(FrmPara& d) { return d.findChild<QListWidget*>(QStringLiteral("List1")); }
    // Command2_0 confirms the dialog and Command2_1 leaves it without saving.
    static QPushButton* button(FrmPara& d, const char* name) { return d.findChild<QPushButton*>(QString::fromUtf8(name)); }

    // A fresh database other/new.mdb chosen through 浏览 and a province typed, ready for 确定.
    void chooseNewDatabase(ScriptedDialogs& dialogs, FrmPara& dlg)
    {
        // The picker's answer has to be queued before the click. The province is typed last,
        // because choosing a file replaces the text of the province box with the code found in
        // that file.
        dialogs.expectFile(copyTemplate(path(QStringLiteral("other/new.mdb"))));
        dlg.Command3_Click();
        province(dlg)->setText(QStringLiteral("110000"));
    }
    // Returns an invalid QVariant when the table has no row or the code is NULL. Otherwise the
    // value is a double, which is why the tests compare with values such as 120000.0.
    QVariant provinceIn(const QString& file)
    {
        // A separate read-only connection shows what really reached the file, independent of the
        // dialog and the program's own connection.
        const auto c = db::Connection::Open(file, db::Connection::Mode::ReadOnly);
        const db::Recordset rs = c->query(QStringLiteral("SELECT \"省代码\" FROM \"参数表\" ORDER BY rowid"));
        return rs.empty() || rs.field(0).isNull() ? QVariant() : QVariant(rs.field(0).toDouble());
    }
    // Builds a small statistics database whose only row holds the version, and returns its full
    // path. The same file also serves as a valid database that is not a registration database.
    QString statistics(const QString& file, const QString& version)
    {
        const QString p = path(file);
        auto c = db::Connection::Create(p);
        c->executeScript(QStringLiteral("CREATE TABLE \"KCL_KS\" (\"KSBH\" TEXT(20));"
                                        "CREATE TABLE \"KCL_SJKCS\" (\"BBH\" TEXT(20));"));
        c->execute(QStringLiteral("INSERT INTO \"KCL_SJKCS\" (\"BBH\") VALUES (?)"), {version});
        return p;
    }
    // Sets the state left by an earlier attachment, in memory and in tjk.ini alike. Call it before
    // constructing a dialog, since the dialog fills its statistics box on construction.
    void attachStatistics(const QString& file)
    {
        myvbs::vars.TjkConfig = {QFileInfo(file).absolutePath(), QFileInfo(file).fileName()};
        writeFile(QStringLiteral("tjk.ini"), (myvbs::vars.TjkConfig.TjkFolder + QStringLiteral("\r\n") +
                                              myvbs::vars.TjkConfig.TjkFileName + QStringLiteral("\r\n"))
                                                 .toUtf8());
    }
    QString current() const { return myvbs::RegistrationDbPath(); }

    FakeMainWindow main_;
};

TEST_F(FrmParaTest, OpeningPressesParaAndShowsTheDatabasePageAndClosingReleasesIt)
{
    ScriptedDialogs dialogs;
    // Cleared here and again at the end, so that the window opened is the one registered by this
    // test and no registration leaks into another.
    shell::Windows().clear();
    shell::RegisterParameters();
    bool opened = false;
    // Takes the place of the modal loop: open() hands the dialog to this function, so the checks
    // run while the dialog counts as open, and the return value is its result.
    ui::SetModalOpener([&](QDialog& d) {
        opened = true;
        auto& dlg = dynamic_cast<FrmPara&>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("参数设置"));
        EXPECT_TRUE(main_.buttonPressed(QStringLiteral("PARA")));
        EXPECT_EQ(main_.statusText(1), QStringLiteral("参数设置..."));
        // The database page comes up first although the province page has index 0.
        EXPECT_EQ(tabs(dlg)->currentIndex(), 1);
        EXPECT_EQ(tabs(dlg)->tabText(0), QStringLiteral("省代码"));
        EXPECT_EQ(tabs(dlg)->tabText(1), QStringLiteral("数据库"));
        EXPECT_EQ(tabs(dlg)->tabText(2), QStringLiteral("统计库"));
        EXPECT_EQ(dbBox(dlg)->toPlainText(), current());
        EXPECT_FALSE(dbBox(dlg)->isEnabled());
        // isHidden reports an explicit hide. isVisible would be false for every child here,
        // because the dialog has not been shown yet.
        EXPECT_TRUE(makeDefault(dlg)->isHidden());
        EXPECT_TRUE(tjkBox(dlg)->toPlainText().isEmpty());
        EXPECT_TRUE(list(dlg)->isHidden());
        EXPECT_EQ(list(dlg)->item(0)->text(), QStringLiteral("110000   北京市"));
        // Shown first, so that the later invisibility proves the button closed it.
        dlg.show();
        QTest::mouseClick(button(dlg, "Command2_1"), Qt::LeftButton);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(main_.buttonPressed(QStringLiteral("PARA")));
        EXPECT_EQ(main_.statusText(1), QStringLiteral("待命..."));
        return 0;
    });
    EXPECT_TRUE(shell::Windows().open(QStringLiteral("FrmPara")));
    // Without this check an opener that never ran would skip all the expectations inside it
    // unnoticed.
    EXPECT_TRUE(opened);
    shell::Windows().clear();
}

TEST_F(FrmParaTest, TheProvinceBoxOpensWithTheKnownProvinceOnly)
{
    ScriptedDialogs dialogs;
    // A known code is shown with its name after it, for a province and for a district alike. Zero
    // and an unknown number both leave the box empty.
    const struct {
        int32_t code;
        const char* shown;
    } cases[] = {{110000, "110000   北京市"}, {110101, "110101   东城区"}, {0, ""}, {999999, ""}};
    for (const auto& c : cases) {
        myvbs::vars.SysConfig.ProvinceCode = c.code;
        // Built inside the loop because the box is filled from ProvinceCode on construction.
        FrmPara dlg;
        EXPECT_EQ(province(dlg)->text(), QString::fromUtf8(c.shown)) << c.code;
    }
}

TEST_F(FrmParaTest, TheStatisticsBoxShowsALinkWithBothParts)
{
    ScriptedDialogs dialogs;
    // A link needs both a folder and a file name. A folder of one blank counts as missing, so the
    // third row shows nothing.
    const struct {
        const char* folder;
        const char* file;
        bool shown;
    } cases[] = {{"/data", "tjk.mdb", true}, {"/data", "", false}, {" ", "tjk.mdb", false}};
    for (const auto& c : cases) {
        myvbs::vars.TjkConfig = {QString::fromUtf8(c.folder), QString::fromUtf8(c.file)};
        FrmPara dlg;
        EXPECT_EQ(tjkBox(dlg)->toPlainText(), c.shown ? program::JoinPath(QStringLiteral("/data"), QStringLiteral("tjk.mdb")) : QString())
            << c.folder << "|" << c.file;
    }
}

TEST_F(FrmParaTest, AWrongProvinceCodeKeepsTheDialogOpenOnTheProvincePage)
{
    // Covers an empty box, zero, a number not in the list, and a name without its code.
    for (const char* typed : {"", "0", "999999", "北京市"}) {
        ScriptedDialogs dialogs;
        FrmPara dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        province(dlg)->setText(QString::fromUtf8(typed));
        dialogs.expectBox(kBadProvince, kHint, ui::vbOKOnly | ui::vbExclamation);
        // The dialog opened on page 1, so finding page 0 current afterwards shows that the refusal
        // itself turned to the province page.
        QTest::mouseClick(button(dlg, "Command2_0"), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible()) << typed;
        EXPECT_EQ(tabs(dlg)->currentIndex(), 0) << typed;
        // Asks the dialog for its own focus child, which does not depend on the window being the
        // active one on the desktop.
        EXPECT_EQ(dlg.focusWidget(), province(dlg)) << typed;
        EXPECT_EQ(provinceIn(current()), QVariant()) << typed;
        EXPECT_EQ(myvbs::vars.SysConfig.ProvinceCode, 0);
    }
}

// The three ways of entry must end in a plain number: "120000   天津市" picked from the list stores
// 120000, just as typing 120000 does.
TEST_F(FrmParaTest, ATypedCodeAndTheListItemSaveTheSameCode)
{
    const struct {
        const char* name;
        std::function<void(FrmPara&)> enter;
        double stored;
    } cases[] = {
        {"typed code", [](FrmPara& d) { province(d)->setText(QStringLiteral("120000")); }, 120000},
        {"list item",
         [](FrmPara& d) {
             // The list starts hidden and has to be opened before an item can be clicked at its
             // place on screen.
             d.Command1_Click();
             QListWidget* l = list(d);
             const QListWidgetItem* item = l->findItems(QStringLiteral("120000   天津市"), Qt::MatchExactly).value(0);
             QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item).center());
         },
         120000},
        {"county", [](FrmPara& d) { province(d)->setText(QStringLiteral("110101")); }, 110101},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        FrmPara dlg;
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // The province page must be current, or the list on it could not become visible for the
        // click.
        tabs(dlg)->setCurrentIndex(0);
        c.enter(dlg);
        // No question is queued, since saving a province into the current database asks none.
        dlg.Command2_Click(0);
        EXPECT_FALSE(dlg.isVisible()) << c.name;
        EXPECT_EQ(provinceIn(current()), QVariant(c.stored)) << c.name;
        EXPECT_EQ(myvbs::vars.SysConfig.ProvinceCode, static_cast<int32_t>(c.stored)) << c.name;
        EXPECT_EQ(main_.statusText(2), current()) << c.name;
        EXPECT_TRUE(readFile(QStringLiteral("djk.ini")).isEmpty()) << "no switch, no default asked: " << c.name;
    }
}

TEST_F(FrmParaTest, TheProvinceListOpensUnderTheBoxAndHidesOnADoubleClick)
{
    ScriptedDialogs dialogs;
    FrmPara dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    tabs(dlg)->setCurrentIndex(0);
    QTest::mouseClick(button(dlg, "Command1"), Qt::LeftButton);
    QListWidget* l = list(dlg);
    ASSERT_TRUE(l->isVisible());
    const QRect box = province(dlg)->geometry();
    // QRect's bottom is the last row inside the rectangle, so one more pixel gives the first row
    // below it. A box with top 10 and height 20 has bottom 29, and the list starts at 30.
    EXPECT_EQ(l->geometry().topLeft(), box.bottomLeft() + QPoint(0, 1));
    EXPECT_EQ(l->geometry().right(), button(dlg, "Command1")->geometry().right());
    // The height is fixed in twips, 1440 to the inch, so 1000 twips come to about 67 pixels at 96
    // dpi.
    EXPECT_EQ(l->height(), ui::TwipsToPixelsY(1000));

    // Item positions are relative to the viewport, so the clicks go there and not to the list
    // widget itself.
    const auto click = [&](int row, bool twice) {
        const QPoint at = l->visualItemRect(l->item(row)).center();
        // A double click starts as a click.
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
    };
    click(2, false);
    EXPECT_EQ(province(dlg)->text(), l->item(2)->text());
    EXPECT_TRUE(l->isVisible()) << "a single click leaves the list open";
    click(1, true);
    EXPECT_EQ(province(dlg)->text(), l->item(1)->text());
    EXPECT_FALSE(l->isVisible());

    QTest::mouseClick(button(dlg, "Command1"), Qt::LeftButton);
    ASSERT_TRUE(l->isVisible());
    // Page 0 is already current, so it is the press that hides the list and not a change of page.
    QTest::mouseClick(tabs(dlg)->tabBar(), Qt::LeftButton, {}, tabs(dlg)->tabBar()->tabRect(0).center());
    EXPECT_FALSE(l->isVisible()) << "a press on the tab control hides it";
}

TEST_F(FrmParaTest, AMissingFileBecomesANewDatabaseThatNeedsAProvinceBeforeTheSwitch)
{
    ScriptedDialogs dialogs;
    // Gives the box a valid province at first, so the "0" expected below can only come from the
    // new file.
    myvbs::vars.SysConfig.ProvinceCode = 110000;
    FrmPara dlg;
    dlg.show();
    const QString target = path(QStringLiteral("other/new.mdb"));
    // The picker returns a path that does not exist yet, which leads to the question whether to
    // create it.
    dialogs.expectFile(target).expectBox(kCreateQuestion, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes);
    dlg.Command3_Click();
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(dbBox(dlg)->toPlainText(), target);
    EXPECT_EQ(province(dlg)->text(), QStringLiteral("0")) << "the new file's empty code";
    EXPECT_FALSE(makeDefault(dlg)->isHidden());
    EXPECT_FALSE(makeDefault(dlg)->isChecked());

    // The province is checked before the switch question: only the warning is queued for this
    // first attempt, and the connection must still be the old one.
    dialogs.expectBox(kBadProvince, kHint, ui::vbOKOnly | ui::vbExclamation);
    dlg.Command2_Click(0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(MAINBAS::vars.AdoConn->path(), path(QStringLiteral("djk.mdb")));

    province(dlg)->setText(QStringLiteral("120000"));
    // Ticking the box makes the new database the default as well, so djk.ini is rewritten with the
    // folder on its first line and the file name on its second.
    makeDefault(dlg)->setChecked(true);
    dialogs.expectBox(kSwitchQuestion, kImportant, kAsk, ui::vbOK);
    dlg.Command2_Click(0);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(MAINBAS::vars.AdoConn->path(), target);
    EXPECT_EQ(provinceIn(target), QVariant(120000.0));
    EXPECT_EQ(readFile(QStringLiteral("djk.ini")), (path(QStringLiteral("other")) + QStringLiteral("\r\nnew.mdb\r\n")).toUtf8());
    EXPECT_EQ(main_.statusText(2), target);
    // Confirms that the queued answers were really used, so none of the expected questions was
    // skipped.
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(FrmParaTest, DecliningToCreateOrCancellingChangesNothing)
{
    ScriptedDialogs dialogs;
    FrmPara dlg;
    const QString target = path(QStringLiteral("other/new.mdb"));
    dialogs.expectFile(target).expectBox(kCreateQuestion, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbNo);
    dlg.Command3_Click();
    // An empty path stands for a picker that was cancelled.
    dialogs.expectFile(QString());
    dlg.Command3_Click();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(dbBox(dlg)->toPlainText(), current());
    EXPECT_TRUE(makeDefault(dlg)->isHidden());
}

TEST_F(FrmParaTest, UnusableRegistrationFilesAreRefusedWithTheirMessages)
{
    writeFile(QStringLiteral("other/text.mdb"), "not a database at all, just some text");
    const QString plain = statistics(QStringLiteral("other/plain.mdb"), QStringLiteral("2.0"));
    // The first file opens but is a statistics database, the second does not open as a database at
    // all. Each failure has its own message.
    const struct {
        QString file;
        const char* message;
    } cases[] = {
        {plain, "指定的数据库文件非固体查明数据库,请重新选择！"},
        {path(QStringLiteral("other/text.mdb")), "指定的数据库文件打开出现错误,请检查是否允许打开该数据库！"},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        FrmPara dlg;
        // Typed beforehand to show that a refused file leaves the province alone, unlike an
        // accepted one.
        province(dlg)->setText(QStringLiteral("110000"));
        dialogs.expectFile(c.file).expectBox(QString::fromUtf8(c.message), kHint, kInfo);
        dlg.Command3_Click();
        EXPECT_EQ(dbBox(dlg)->toPlainText(), current()) << c.message;
        EXPECT_EQ(province(dlg)->text(), QStringLiteral("110000")) << c.message;
        EXPECT_TRUE(makeDefault(dlg)->isHidden()) << c.message;
    }
}

TEST_F(FrmParaTest, ChoosingTheCurrentDatabaseAgainHidesTheDefaultBoxAndTestsNothing)
{
    ScriptedDialogs dialogs;
    FrmPara dlg;
    // Another database is chosen first, so that the default box is showing and its disappearance
    // can be seen.
    dialogs.expectFile(copyTemplate(path(QStringLiteral("other/new.mdb"))));
    dlg.Command3_Click();
    ASSERT_FALSE(makeDefault(dlg)->isHidden());
    // Not a valid code, but a marker that any reading of the file's province would overwrite.
    province(dlg)->setText(QStringLiteral("typed"));
    dialogs.expectFile(current());
    dlg.Command3_Click();
    EXPECT_TRUE(makeDefault(dlg)->isHidden());
    EXPECT_EQ(province(dlg)->text(), QStringLiteral("typed")) << "no province read from the file";
    EXPECT_EQ(dbBox(dlg)->toPlainText(), current());
}

TEST_F(FrmParaTest, ARunOnlyDatabaseOffersToBecomeTheDefault)
{
    ScriptedDialogs dialogs;
    // Names the open database as the default, so that a switch without the tick makes the two
    // differ.
    const QByteArray djkIni = (dir_.path() + QStringLiteral("\r\ndjk.mdb\r\n")).toUtf8();
    writeFile(QStringLiteral("djk.ini"), djkIni);
    const QString target = copyTemplate(path(QStringLiteral("other/new.mdb")));
    {
        FrmPara dlg;
        dialogs.expectFile(target);
        dlg.Command3_Click();
        province(dlg)->setText(QStringLiteral("110000"));
        dialogs.expectBox(kSwitchQuestion, kImportant, kAsk, ui::vbOK);
        // The default box stays unticked, so the program changes its connection while djk.ini
        // keeps its old content.
        dlg.Command2_Click(0);
    }
    EXPECT_EQ(MAINBAS::vars.AdoConn->path(), target);
    EXPECT_EQ(readFile(QStringLiteral("djk.ini")), djkIni) << "run only: the default stays";
    {
        FrmPara dlg;
        // No file was chosen in this dialog. The box appears because the open database differs
        // from the one named in djk.ini.
        EXPECT_FALSE(makeDefault(dlg)->isHidden()) << "the current database is the run-only one";
        EXPECT_FALSE(makeDefault(dlg)->isChecked());
        makeDefault(dlg)->setChecked(true);
        // The database itself does not change here, so no switch question is queued and only the
        // default is written.
        dlg.Command2_Click(0);
    }
    EXPECT_EQ(readFile(QStringLiteral("djk.ini")), (path(QStringLiteral("other")) + QStringLiteral("\r\nnew.mdb\r\n")).toUtf8());
    FrmPara dlg;
    // The open database and djk.ini agree again, so there is nothing left to offer.
    EXPECT_TRUE(makeDefault(dlg)->isHidden());
}

TEST_F(FrmParaTest, CancellingTheSwitchQuestionKeepsEverything)
{
    ScriptedDialogs dialogs;
    FrmPara dlg;
    dlg.show();
    chooseNewDatabase(dialogs, dlg);
    // The province 110000 is valid, so the dialog gets as far as the question. Cancelling there
    // must leave both the connection and the stored code untouched.
    dialogs.expectBox(kSwitchQuestion, kImportant, kAsk, ui::vbCancel);
    dlg.Command2_Click(0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(MAINBAS::vars.AdoConn->path(), path(QStringLiteral("djk.mdb")));
    EXPECT_EQ(provinceIn(current()), QVariant()) << "nothing saved before the question";
}

TEST_F(FrmParaTest, AttachingAStatisticsDatabaseAsksAndWritesTjkIni)
{
    ScriptedDialogs dialogs;
    // A valid province is needed, because a wrong one would stop the confirmation before the
    // statistics question.
    myvbs::vars.SysConfig.ProvinceCode = 110000;
    // Version 1.5 is accepted, while the next test sees 1.4 refused; together they fix the limit
    // between the two.
    const QString file = statistics(QStringLiteral("other/tjk.mdb"), QStringLiteral("1.5"));
    FrmPara dlg;
    dlg.show();
    dialogs.expectFile(file);
    dlg.Command4_Click();
    EXPECT_EQ(tjkBox(dlg)->toPlainText(), file);

    dialogs.expectBox(kStatisticsQuestion, kImportant, kAsk, ui::vbCancel);
    dlg.Command2_Click(0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(readFile(QStringLiteral("tjk.ini")).isEmpty());

    // The cancelled change is still pending in the open dialog, so confirming again asks the same
    // question again.
    dialogs.expectBox(kStatisticsQuestion, kImportant, kAsk, ui::vbOK);
    dlg.Command2_Click(0);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(myvbs::vars.TjkConfig.TjkFolder, path(QStringLiteral("other")));
    EXPECT_EQ(myvbs::vars.TjkConfig.TjkFileName, QStringLiteral("tjk.mdb"));
    EXPECT_EQ(readFile(QStringLiteral("tjk.ini")), (path(QStringLiteral("other")) + QStringLiteral("\r\ntjk.mdb\r\n")).toUtf8());
}

TEST_F(FrmParaTest, ARefusedStatisticsDatabaseEmptiesTheBoxSoOkDetaches)
{
    myvbs::vars.SysConfig.ProvinceCode = 110000;
    // Something has to be attached first, or an emptied box could not be told from one that was
    // empty all along.
    attachStatistics(statistics(QStringLiteral("other/tjk.mdb"), QStringLiteral("2.0")));
    writeFile(QStringLiteral("other/text.mdb"), "not a database at all, just some text");
    const struct {
        QString file;
        const char* message;
    } cases[] = {
        {statistics(QStringLiteral("other/old.mdb"), QStringLiteral("1.4")), "指定的储量统计数据库版本太低，请先升级，再重新选择！"},
        {copyTemplate(path(QStringLiteral("other/djk2.mdb"))), "指定的数据库文件非储量统计数据库,请重新选择！"},
        {path(QStringLiteral("other/text.mdb")), "指定的数据库文件打开出现错误,请检查是否允许打开该数据库！"},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        FrmPara dlg;
        // Each new dialog shows the attached file again, which proves that the refusal before it
        // emptied the box alone and not the stored configuration.
        ASSERT_FALSE(tjkBox(dlg)->toPlainText().isEmpty());
        dialogs.expectFile(c.file).expectBox(QString::fromUtf8(c.message), kHint, kInfo);
        dlg.Command4_Click();
        EXPECT_TRUE(tjkBox(dlg)->toPlainText().isEmpty()) << c.message;
    }

    ScriptedDialogs dialogs;
    FrmPara dlg;
    dialogs.expectFile(path(QStringLiteral("other/old.mdb")))
        .expectBox(QStringLiteral("指定的储量统计数据库版本太低，请先升级，再重新选择！"), kHint, kInfo)
        .expectBox(kStatisticsQuestion, kImportant, kAsk, ui::vbOK);
    dlg.Command4_Click();
    // An empty box differs from the attached file, so it counts as a change and is confirmed like
    // one. Detaching writes an empty folder line and an empty name line.
    dlg.Command2_Click(0);
    EXPECT_EQ(readFile(QStringLiteral("tjk.ini")), QByteArray("\r\n\r\n"));
    EXPECT_TRUE(myvbs::vars.TjkConfig.TjkFolder.isEmpty() && myvbs::vars.TjkConfig.TjkFileName.isEmpty());
}

TEST_F(FrmParaTest, AMissingStatisticsFileChangesNothing)
{
    ScriptedDialogs dialogs;
    attachStatistics(statistics(QStringLiteral("other/tjk.mdb"), QStringLiteral("2.0")));
    FrmPara dlg;
    const QString before = tjkBox(dlg)->toPlainText();
    // Unlike the registration database, a missing statistics file is not offered for creation, and
    // unlike a refused file it leaves the box as it was.
    dialogs.expectFile(path(QStringLiteral("other/none.mdb")))
        .expectBox(QStringLiteral("文件不存在,请重新选择！"), kHint, kInfo);
    dlg.Command4_Click();
    EXPECT_EQ(tjkBox(dlg)->toPlainText(), before);
}

// A file spoilt between its choice and the switch: the dialog shows why, in order, and stays open.
TEST_F(FrmParaTest, AFileThatNoLongerOpensIsRefusedWithItsErrorsAndTheDialogStays)
{
    ScriptedDialogs dialogs;
    FrmPara dlg;
    dlg.show();
    chooseNewDatabase(dialogs, dlg);
    // Spoilt only after the choice, because the choice itself checks the file and would have
    // refused it.
    writeFile(QStringLiteral("other/new.mdb"), "not a database any more");
    // The boxes are queued in the order they must appear: the question, the two errors, then the
    // final message.
    dialogs.expectBox(kSwitchQuestion, kImportant, kAsk, ui::vbOK);
    dialogs.expectErrorBox(); // the version check's
    dialogs.expectErrorBox(); // the opening's
    dialogs.expectBox(QStringLiteral("数据库打开错误！请确认连接的数据库是否为登记库或是否已打开！"), kHint,
                      ui::vbOKOnly | ui::vbExclamation);
    dlg.Command2_Click(0);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_TRUE(dlg.isVisible());
    // A failed switch must leave the old database connected.
    EXPECT_EQ(MAINBAS::vars.AdoConn->path(), path(QStringLiteral("djk.mdb")));
}

TEST_F(FrmParaTest, ASwitchDetachesTheStatisticsDatabaseWithoutAskingAboutIt)
{
    ScriptedDialogs dialogs;
    attachStatistics(statistics(QStringLiteral("other/tjk.mdb"), QStringLiteral("2.0")));
    FrmPara dlg;
    chooseNewDatabase(dialogs, dlg);
    // Only the switch question is queued. The statistics database is dropped as part of the
    // switch, with no question of its own.
    dialogs.expectBox(kSwitchQuestion, kImportant, kAsk, ui::vbOK);
    dlg.Command2_Click(0);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(readFile(QStringLiteral("tjk.ini")), QByteArray("\r\n\r\n"));
    EXPECT_TRUE(tjkBox(dlg)->toPlainText().isEmpty());
}

TEST_F(FrmParaTest, ExitSavesNothing)
{
    ScriptedDialogs dialogs;
    const QString tjk = statistics(QStringLiteral("other/tjk.mdb"), QStringLiteral("2.0"));
    FrmPara dlg;
    dlg.show();
    province(dlg)->setText(QStringLiteral("120000"));
    // Two picker answers in a row: the first goes to the registration choice, the second to the
    // statistics choice.
    dialogs.expectFile(copyTemplate(path(QStringLiteral("other/new.mdb")))).expectFile(tjk);
    dlg.Command3_Click();
    dlg.Command4_Click();
    QTest::mouseClick(button(dlg, "Command2_1"), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(MAINBAS::vars.AdoConn->path(), path(QStringLiteral("djk.mdb")));
    EXPECT_EQ(provinceIn(current()), QVariant());
    EXPECT_TRUE(myvbs::vars.TjkConfig.TjkFileName.isEmpty());
    // The fixture creates neither ini file, so their absence shows that the exit wrote nothing.
    for (const char* file : {"djk.ini", "tjk.ini"})
        EXPECT_FALSE(QFile::exists(path(QString::fromUtf8(file)))) << file;
}

TEST_F(FrmParaTest, CentredWithItsFixedSize)
{
    ScriptedDialogs dialogs;
    FrmPara dlg;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Left edge plus half the width gives the dialog's centre. At 96 dpi a pixel is 15 twips, so
    // the size is 449 by 249 pixels; the tolerance of 2 absorbs rounding.
    EXPECT_NEAR(dlg.x() + ui::TwipsToPixelsX(6735) / 2.0, area.center().x(), 2);
    EXPECT_NEAR(dlg.y() + ui::TwipsToPixelsY(3735) / 2.0, area.center().y(), 2);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
}

} // namespace
