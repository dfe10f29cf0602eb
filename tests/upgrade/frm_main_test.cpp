// The window of the upgrade tool: its pickers, the validation of the four boxes, the start checks
// and the failure path of a run.
#include "frm_main.h"
#include "module1.h"
#include "upgrade_fixture.h"

#include "db.h"
#include "errors.h"
#include "program.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

using testing_support::ScriptedDialogs;

namespace {

const QString kHint = QStringLiteral("提示");
const QString kVeltrane = QStringLiteral("Veltrane");
const QString kOverwrite = QStringLiteral("文件已经存在是否要覆盖？");
const QString kAsk = QStringLiteral("数据库不一致！是否要升级？");
constexpr int kQuestion3 = ui::vbYesNoCancel | ui::vbQuestion;

struct Boxes {
    QString source, target, repairSource, repairTarget;
};

Boxes Read(const Frm_Main& w)
{
    return {w.txtSource->text(), w.txtDesSource->text(), w.txtRepairSource->text(), w.txtRepairDesPath->text()};
}

void Fill(Frm_Main& w, const Boxes& b)
{
    w.txtSource->setText(b.source);
    w.txtDesSource->setText(b.target);
    w.txtRepairSource->setText(b.repairSource);
    w.txtRepairDesPath->setText(b.repairTarget);
}

void ExpectBoxes(const Frm_Main& w, const Boxes& b, const std::string& name)
{
    const Boxes got = Read(w);
    EXPECT_EQ(got.source, b.source) << name;
    EXPECT_EQ(got.target, b.target) << name;
    EXPECT_EQ(got.repairSource, b.repairSource) << name;
    EXPECT_EQ(got.repairTarget, b.repairTarget) << name;
}

class FrmMainTest : public UpgradeTest {
protected:
    void SetUp() override
    {
        UpgradeTest::SetUp();
        a = makeDb(QStringLiteral("a.mdb"));
        b = makeDb(QStringLiteral("b.mdb"));
        c = makeDb(QStringLiteral("c.mdb"));
        missing = path(QStringLiteral("none.mdb"));
    }
    QString a, b, c, missing;
};

} // namespace

TEST_F(FrmMainTest, WindowLayout)
{
    Frm_Main w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据库升级"));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.cmdStart->text(), QStringLiteral("开始"));
    EXPECT_EQ(w.cmdExit->text(), QStringLiteral("退出"));
    for (QLineEdit* box : {w.txtSource, w.txtDesSource, w.txtRepairSource, w.txtRepairDesPath})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_EQ(w.findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(), QString());
    EXPECT_EQ(w.cmdStart->nextInFocusChain(), w.cmdExit);
}

// Each source picker: what the dialog answers, the boxes before and after, and the box shown.
TEST_F(FrmMainTest, SourcePickers)
{
    struct Case {
        const char* name;
        bool supplementary; // comSearchRepair instead of cmdSourceSearch
        Boxes before;
        QString answer;
        Boxes after;
        QString message; // empty: none
        QString title;
    };
    const QString refuse1 = QStringLiteral("不能选择已挂补办库作为源库，请重新选择源库或者补办库");
    const QString refuse2 = QStringLiteral("不能选择已挂补办目标库作为源库，请重新选择源库或者补办库");
    const QString refuse3 = QStringLiteral("不能选择已挂源库作为补办库，请重新选择补办库或者源库");
    const QString refuse4 = QStringLiteral("不能选择已挂目标库作为补办目标库，请重新选择补办库或者源库");
    const std::vector<Case> cases = {
        {"picked source is its own target", false, {"x", "y", c, ""}, a, {a, a, c, ""}, {}, {}},
        {"picked supplementary source is its own target", true, {a, b, "", "z"}, c, {a, b, c, c}, {}, {}},
        {"cancel empties the pair", false, {a, b, c, c}, {}, {"", "", c, c}, {}, {}},
        {"cancel empties the supplementary pair", true, {a, b, c, c}, {}, {a, b, "", ""}, {}, {}},
        {"missing file", false, {a, b, c, c}, missing, {"", "", c, c}, QStringLiteral("指定的文件路径不存在"), kVeltrane},
        {"main source = supplementary source", false, {"", "", c, b}, c, {"", "", c, b}, refuse1, kHint},
        {"main source = supplementary target", false, {a, a, c, b}, b, {"", "", c, b}, refuse2, kHint},
        {"supplementary source = main source", true, {a, b, "", ""}, a, {a, b, "", ""}, refuse3, kHint},
        {"supplementary source = main target", true, {a, b, c, c}, b, {a, b, "", ""}, refuse4, kHint},
        {"blanks around a box still hold the path", true, {QStringLiteral("  ") + a + QStringLiteral(" "), b, "", ""}, a,
         {QStringLiteral("  ") + a + QStringLiteral(" "), b, "", ""}, refuse3, kHint},
    };
    for (const Case& k : cases) {
        Frm_Main w;
        Fill(w, k.before);
        ScriptedDialogs dialogs;
        dialogs.expectFile(k.answer);
        if (!k.message.isEmpty())
            dialogs.expectBox(k.message, k.title, ui::vbOKOnly);
        k.supplementary ? w.comSearchRepair_Click() : w.cmdSourceSearch_Click();
        ExpectBoxes(w, k.after, k.name);
        EXPECT_EQ(dialogs.calls().front().title, QStringLiteral("选择数据库")) << k.name;
    }
}

TEST_F(FrmMainTest, TargetPickers)
{
    struct Case {
        const char* name;
        bool supplementary;
        Boxes before;
        QString answer;
        int overwrite; // 0: no question
        Boxes after;
        QString refusal;
    };
    const QString fresh = path(QStringLiteral("new.mdb"));
    const std::vector<Case> cases = {
        {"cancel empties the target", false, {a, a, c, c}, {}, 0, {a, "", c, c}, {}},
        {"a new name is taken without question or comparison", false, {a, a, c, c}, fresh, 0, {a, fresh, c, c}, {}},
        {"a new supplementary target", true, {a, a, c, c}, fresh, 0, {a, a, c, fresh}, {}},
        {"overwrite yes", false, {a, a, c, c}, b, ui::vbYes, {a, b, c, c}, {}},
        {"overwrite no", false, {a, a, c, c}, b, ui::vbNo, {a, "", c, c}, {}},
        {"overwrite cancel", true, {a, a, c, c}, b, ui::vbCancel, {a, a, c, ""}, {}},
        {"in place after yes", false, {a, b, c, c}, a, ui::vbYes, {a, a, c, c}, {}},
        {"main target = supplementary source", false, {a, a, c, b}, c, ui::vbYes, {a, "", c, b},
         QStringLiteral("不能选择补办源数据库作为另存库！")},
        {"main target = supplementary target", false, {a, a, c, b}, b, ui::vbYes, {a, "", c, b},
         QStringLiteral("不能选择补办目标库作为另存库！")},
        {"supplementary target = main source", true, {a, b, c, c}, a, ui::vbYes, {a, b, c, ""},
         QStringLiteral("不能选择源数据库作为新保存数据库！")},
        {"supplementary target = main target", true, {a, b, c, c}, b, ui::vbYes, {a, b, c, ""},
         QStringLiteral("不能选择目标数据库作为新保存数据库！")},
    };
    for (const Case& k : cases) {
        Frm_Main w;
        Fill(w, k.before);
        ScriptedDialogs dialogs;
        dialogs.expectFile(k.answer);
        if (k.overwrite)
            dialogs.expectBox(kOverwrite, kHint, kQuestion3, k.overwrite);
        if (!k.refusal.isEmpty())
            dialogs.expectBox(k.refusal, kHint, ui::vbOKOnly);
        k.supplementary ? w.cmdSearchRepairDesPath_Click() : w.cmdSearchDes_Click();
        ExpectBoxes(w, k.after, k.name);
        EXPECT_EQ(dialogs.calls().front().title,
                  k.supplementary ? QStringLiteral("请选择补办数据库目标数据库") : QStringLiteral("请选择目标数据库"))
            << k.name;
    }
}

// One file under two spellings is one file; two names that differ in case are two files.
TEST_F(FrmMainTest, OneFileUnderTwoSpellings)
{
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("real")));
    const QString real = makeDb(QStringLiteral("real/d.mdb"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real")), path(QStringLiteral("link"))));
    for (const QString& other : {path(QStringLiteral("link/d.mdb")), path(QStringLiteral("real/../real/d.mdb"))}) {
        Frm_Main w;
        Fill(w, {a, real, "", ""});
        ScriptedDialogs dialogs;
        dialogs.expectFile(other)
            .expectBox(kOverwrite, kHint, kQuestion3, ui::vbYes)
            .expectBox(QStringLiteral("不能选择目标数据库作为新保存数据库！"), kHint, ui::vbOKOnly);
        w.cmdSearchRepairDesPath_Click();
        ExpectBoxes(w, {a, real, "", ""}, other.toStdString());
        EXPECT_EQ(Module1::isNull({a, real, c, other}),
                  QStringLiteral("源目标数据库和补办目标数据库相同，请改变源目标数据库或者补办目标数据库路径！"));
    }
    // A main source reached through the link cannot become the supplementary source either.
    {
        Frm_Main w;
        Fill(w, {real, real, "", ""});
        ScriptedDialogs dialogs;
        dialogs.expectFile(path(QStringLiteral("link/d.mdb")))
            .expectBox(QStringLiteral("不能选择已挂源库作为补办库，请重新选择补办库或者源库"), kHint, ui::vbOKOnly);
        w.comSearchRepair_Click();
        ExpectBoxes(w, {real, real, "", ""}, "linked source");
    }
    const QString upper = makeDb(QStringLiteral("E.mdb"));
    const QString lower = makeDb(QStringLiteral("e.mdb"));
    Frm_Main w;
    Fill(w, {a, lower, c, ""});
    ScriptedDialogs dialogs;
    dialogs.expectFile(upper).expectBox(kOverwrite, kHint, kQuestion3, ui::vbYes);
    w.cmdSearchRepairDesPath_Click();
    ExpectBoxes(w, {a, lower, c, upper}, "case differs");
    EXPECT_EQ(Module1::isNull(Module1::PathBoxes{a, lower, c, upper}), QString());
}

// The first gap the user meets is reported, whatever else is missing.
TEST(UpgradeValidation, IsNull)
{
    const QString sameTarget = QStringLiteral("源目标数据库和补办目标数据库相同，请改变源目标数据库或者补办目标数据库路径！");
    const QString noRepairTarget = QStringLiteral("请选择补办目标数据库，补办目标数据库不能为空！");
    const QString noTarget = QStringLiteral("请选择目标数据库，目标数据库不能为空！");
    const QString noSource = QStringLiteral("请选择源数据库，源数据库不能为空！");
    const struct {
        Module1::PathBoxes boxes;
        QString message;
    } cases[] = {
        {{"", "", "", ""}, noSource},
        {{"", "", "/r", ""}, noSource},
        {{" ", "/t", "", ""}, noSource},
        {{"/s", "  ", "/r", ""}, noTarget},
        {{"/s", "/t", "/r", ""}, noRepairTarget},
        {{"/s", "/t", "/r", " /t "}, sameTarget},
        {{"/s", "/t", "/r", "/T"}, {}},
        {{"/s", "/t", "", "/t"}, {}}, // a supplementary target without a source is ignored
        {{"/s", "/s", "/r", "/r"}, {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(Module1::isNull(k.boxes), k.message)
            << k.boxes.source.toStdString() << "|" << k.boxes.target.toStdString() << "|"
            << k.boxes.repairSource.toStdString() << "|" << k.boxes.repairTarget.toStdString();
}

TEST_F(FrmMainTest, StartReportsTheFirstGap)
{
    Frm_Main w;
    ScriptedDialogs dialogs;
    dialogs.expectBox(QStringLiteral("请选择源数据库，源数据库不能为空！"), kVeltrane, ui::vbOKOnly);
    w.cmdStart_Click();
}

TEST(UpgradeVersion, Reading)
{
    const struct {
        const char* stored;
        const char* reading;
    } cases[] = {
        {"2", " 2"}, {"02", " 2"}, {"2.0", " 2"}, {"2.10", " 2.1"}, {"10", " 10"}, {"-1", "-1"},
        {"abc", ""}, {"", ""}, {"2a", ""}, {" 1.5 ", " 1.5"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(Module1::VersionReading(QString::fromUtf8(k.stored)), QString::fromUtf8(k.reading)) << k.stored;
}

// The main source's version against the template's, as the start decides on it.
TEST_F(FrmMainTest, VersionRule)
{
    struct Case {
        const char* name;
        std::optional<QString> source; // nullopt: Null
        std::optional<QString> tmpl;
        const char* removeFromSource;  // SQL run on the source first
        bool current;
    };
    const std::vector<Case> cases = {
        {"equal as numbers", QStringLiteral("2.0"), QStringLiteral("2"), nullptr, true},
        {"older", QStringLiteral("1.5"), QStringLiteral("2.0"), nullptr, false},
        {"10 is newer than 9", QStringLiteral("10"), QStringLiteral("9"), nullptr, true},
        {"9 is older than 10", QStringLiteral("9"), QStringLiteral("10"), nullptr, false},
        {"negative", QStringLiteral("-1"), QStringLiteral("2.0"), nullptr, false},
        {"Null", std::nullopt, QStringLiteral("2.0"), nullptr, false},
        {"not a number", QStringLiteral("abc"), QStringLiteral("2.0"), nullptr, false},
        {"no row", QStringLiteral("3"), QStringLiteral("2.0"), "DELETE FROM \"数据库参数\";", false},
        {"no table", QStringLiteral("3"), QStringLiteral("2.0"), "DROP TABLE \"数据库参数\";", false},
        {"empty template reading", QStringLiteral("1"), QStringLiteral("x"), nullptr, true},
        {"empty template reading, empty source reading", QStringLiteral("x"), QStringLiteral("x"), nullptr, false},
    };
    for (const Case& k : cases) {
        const QString source = makeDb(QStringLiteral("v.mdb"), k.source);
        if (k.removeFromSource)
            exec(source, QString::fromUtf8(k.removeFromSource));
        makeDb(QStringLiteral("djk.sys"), k.tmpl);
        Frm_Main w;
        Fill(w, {source, source, "", ""});
        ScriptedDialogs dialogs;
        if (k.current)
            dialogs.expectBox(QStringLiteral("数据库一致不需要升级！"), kVeltrane, ui::vbOKOnly);
        else
            dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbNo);
        w.cmdStart_Click();
        EXPECT_TRUE(dialogs.allAnswered()) << k.name;
    }
}

TEST_F(FrmMainTest, TenTableTest)
{
    struct Case {
        const char* name;
        bool supplementary;
        const char* sql;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no 参数表", false, "DROP TABLE \"参数表\";", QStringLiteral("源数据库不是登记库，请选择登记库！")},
        {"no 坐标", false, "DROP TABLE \"坐标\";", QStringLiteral("源数据库不是登记库，请选择登记库！")},
        {"supplementary without 压覆", true, "DROP TABLE \"压覆\";", QStringLiteral("挂接库不是登记库，请选择登记库！")},
        {"further tables pass", false, "CREATE TABLE extra (x); CREATE VIEW v AS SELECT 1;", kAsk},
        {"no 数据库参数 still is one", false, "DROP TABLE \"数据库参数\";", kAsk},
    };
    for (const Case& k : cases) {
        const QString main = makeDb(QStringLiteral("m.mdb"));
        const QString supplement = makeDb(QStringLiteral("s.mdb"));
        exec(k.supplementary ? supplement : main, QString::fromUtf8(k.sql));
        Frm_Main w;
        Fill(w, {main, main, k.supplementary ? supplement : QString(), k.supplementary ? supplement : QString()});
        ScriptedDialogs dialogs;
        if (k.message == kAsk)
            dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbNo);
        else
            dialogs.expectBox(k.message, kVeltrane, ui::vbOKOnly);
        w.cmdStart_Click();
        EXPECT_TRUE(dialogs.allAnswered()) << k.name;
    }
}

TEST_F(FrmMainTest, AFileThatIsNoDatabaseCannotBeConnected)
{
    writeFile(QStringLiteral("text.mdb"), "just some text\r\n");
    const QStringList before = filesIn(path({}));
    for (bool supplementary : {false, true}) {
        Frm_Main w;
        if (supplementary)
            Fill(w, {a, a, path(QStringLiteral("text.mdb")), c});
        else
            Fill(w, {path(QStringLiteral("text.mdb")), a, "", ""});
        ScriptedDialogs dialogs;
        dialogs.expectBox(QStringLiteral("数据库连接错误 请从新选择"), kVeltrane, ui::vbOKOnly);
        w.cmdStart_Click();
    }
    EXPECT_EQ(filesIn(path({})), before);
    EXPECT_EQ(readFile(QStringLiteral("text.mdb")), QByteArray("just some text\r\n"));
}

TEST_F(FrmMainTest, NoToTheQuestionChangesNothing)
{
    const QByteArray before = bytesOf(a);
    const QStringList files = filesIn(path({}));
    Frm_Main w;
    Fill(w, {a, b, c, c});
    bool ran = false;
    w.doBusiness = [&](Module1::UpgradeJob&) { ran = true; };
    ScriptedDialogs dialogs;
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbNo);
    w.cmdStart_Click();
    EXPECT_FALSE(ran);
    EXPECT_EQ(bytesOf(a), before);
    EXPECT_EQ(filesIn(path({})), files);
}

// A run that fails shows the error's description, and its work copy is gone afterwards; a copy
// an earlier start named is not touched.
TEST_F(FrmMainTest, AFailedRunLeavesNoWorkCopy)
{
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("out")));
    const QString target = path(QStringLiteral("out/t.mdb"));
    program::SetNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    Frm_Main w;
    Fill(w, {a, target, "", ""});
    {
        // An earlier start whose run ended with b named as its supplementary work copy.
        w.doBusiness = [&](Module1::UpgradeJob& job) {
            QFile::remove(job.NewMainCopyPath);
            job.NewMainCopyPath.clear();
            job.NewSupplementCopyPath = b;
        };
        ScriptedDialogs dialogs;
        dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes);
        w.cmdStart_Click();
        ASSERT_TRUE(dialogs.allAnswered());
    }
    QString copyDuringRun;
    w.doBusiness = [&](Module1::UpgradeJob& job) {
        copyDuringRun = job.NewMainCopyPath;
        EXPECT_TRUE(QFile::exists(copyDuringRun));
        throw platform::AppError(3265, QStringLiteral("Database"), QStringLiteral("something went wrong"));
    };
    ScriptedDialogs dialogs;
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBox(QStringLiteral("something went wrong"), kVeltrane, ui::vbOKOnly);
    w.cmdStart_Click();
    EXPECT_EQ(copyDuringRun, path(QStringLiteral("out/.2024年03月05日14时07分09秒.mdb")));
    EXPECT_TRUE(filesIn(path(QStringLiteral("out"))).isEmpty());
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Genuine Access files as upgrade sources: one without the registration tables is read and refused;
// a damaged one (cut after 59 of its pages: libmdb reads it half) stops at the connection check.
// Either way source and target stay as they were and nothing is left beside them.
TEST_F(FrmMainTest, GenuineAccessSourcesWithoutTheTablesOrDamagedAreRefused)
{
    const QString fixture = QStringLiteral(QL_FIXTURE_DIR "/fruit.mdb");
    if (!QFile::exists(fixture))
        GTEST_SKIP() << "fruit.mdb was not fetched (./test fetches it into build/fixtures)";
    QFile genuine(fixture);
    ASSERT_TRUE(genuine.open(QIODevice::ReadOnly));
    const QByteArray bytes = genuine.readAll();
    const struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"fruit.mdb", bytes, QStringLiteral("源数据库不是登记库，请选择登记库！")},
        {"cut.mdb", bytes.left(59 * 4096), QStringLiteral("数据库连接错误 请从新选择")},
    };
    const QString target = path(QStringLiteral("target.mdb"));
    ASSERT_TRUE(QFile::copy(testing_support::BuiltTemplatePath(), target));
    const QByteArray targetBefore = bytesOf(target);
    for (const auto& c : cases) {
        const QString source = path(QString::fromUtf8(c.name));
        writeFile(QString::fromUtf8(c.name), c.bytes);
        const QStringList files = filesIn(path({}));
        Frm_Main w;
        Fill(w, {source, target, "", ""});
        ScriptedDialogs dialogs;
        dialogs.expectBox(c.message, kVeltrane, ui::vbOKOnly);
        w.cmdStart_Click();
        EXPECT_EQ(bytesOf(source), c.bytes) << c.name;
        EXPECT_EQ(bytesOf(target), targetBefore) << c.name;
        EXPECT_EQ(filesIn(path({})), files) << c.name;
    }
}
