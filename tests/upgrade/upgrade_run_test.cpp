// The upgrade run: the work copy, migration, deduction keys, coal grades and the replacement.
#include "frm_main.h"
#include "module1.h"
#include "upgrade_fixture.h"
#include "upgrade_run.h"

#include "db.h"
#include "drive_when.h"
#include "program.h"
#include "run_pulse.h"
#include "run_transaction.h"
#include "slow_steps.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>
#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::ScriptedDialogs;

namespace {

const QString kHint = QStringLiteral("提示");
const QString kVeltrane = QStringLiteral("Veltrane");
const QString kAsk = QStringLiteral("数据库不一致！是否要升级？");
const QString kErrors = QStringLiteral(
    "储量扣减的原登记号有错误，扣减矿区编号和扣减登记分类编号被指定为假定值,请注意修改！是否保存错误信息的列表？");

// A source with one registration of each kind, a 报告 row and a few reserve rows.
const char* kSourceRows = R"(
INSERT INTO "查明" ("登记号","矿区编号","矿区名称") VALUES ('1110000002001','110000001','甲矿区');
INSERT INTO "登记" ("登记号") VALUES ('1110000002001');
INSERT INTO "报告" ("登记号","可利用情况码","未用原因1码") VALUES ('1110000002001',12000,'11000');
INSERT INTO "报告" ("登记号","可利用情况码","未用原因1码") VALUES ('1110000002002',11000,'12000');
INSERT INTO "坐标" ("登记号") VALUES ('1110000002001');
INSERT INTO "质量" ("登记号","矿产代码","矿石品级","组分名") VALUES ('1110000002001',10001,'1','Fe');
INSERT INTO "资源储量" ("登记号","矿产代码","矿石品级","储量类型","矿石量1","显示序号")
  VALUES ('1110000002001',10001,1,'111',5.5,101);
)";

class UpgradeRunTest : public UpgradeTest {
protected:
    void SetUp() override
    {
        UpgradeTest::SetUp();
        program::SetNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    }

    // Presses "开始" with these boxes and answers Yes; `last` is the message the run ends with.
    void runThroughWindow(const Module1::PathBoxes& boxes, const QString& last, bool prefix = false,
                          int errorsAnswer = 0)
    {
        Frm_Main w;
        w.txtSource->setText(boxes.source);
        w.txtDesSource->setText(boxes.target);
        w.txtRepairSource->setText(boxes.repairSource);
        w.txtRepairDesPath->setText(boxes.repairTarget);
        ScriptedDialogs dialogs;
        dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes);
        if (errorsAnswer)
            dialogs.expectBox(kErrors, kHint, ui::vbYesNoCancel | ui::vbQuestion, errorsAnswer);
        if (prefix)
            dialogs.expectBoxStarting(last, kVeltrane, ui::vbOKOnly);
        else
            dialogs.expectBox(last, kVeltrane, ui::vbOKOnly);
        w.cmdStart_Click();
        EXPECT_TRUE(dialogs.allAnswered());
    }

    // In a folder: an outdated source with the rows above and a current target in its out folder,
    // with their bytes before the run.
    struct Files {
        QString source, target;
        QByteArray sourceBytes, targetBytes;
    };
    Files sourceAndTarget(const QString& folder)
    {
        EXPECT_TRUE(QDir(path({})).mkpath(folder + QStringLiteral("/out")));
        Files f;
        f.source = makeDb(folder + QStringLiteral("/old.mdb"));
        exec(f.source, QString::fromUtf8(kSourceRows));
        f.target = makeDb(folder + QStringLiteral("/out/new.mdb"), QStringLiteral("9"));
        f.sourceBytes = bytesOf(f.source);
        f.targetBytes = bytesOf(f.target);
        return f;
    }

    static void showWith(Frm_Main& w, const Files& f)
    {
        w.show();
        w.txtSource->setText(f.source);
        w.txtDesSource->setText(f.target);
    }
};

} // namespace

TEST_F(UpgradeRunTest, InPlaceLeavesOnlyTheUpgradedDatabase)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QString::fromUtf8(kSourceRows));
    const QStringList before = filesIn(path({}));
    runThroughWindow({source, source, {}, {}}, QStringLiteral("升级完成"));
    EXPECT_EQ(filesIn(path({})), before);
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\"")), QStringLiteral("2.0"));
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"登记号\",\"矿区编号\" FROM \"查明\"")),
              QStringLiteral("1110000002001|110000001"));
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"矿石量1\" FROM \"资源储量\"")), QStringLiteral("5.5"));
    EXPECT_EQ(QFileInfo(source).permissions() & QFileDevice::WriteOwner, QFileDevice::WriteOwner);
}

// While the run works, a bar over the window that blocks it, with its 停 止 button alone at the
// bottom right and drawn as no default button.
TEST_F(UpgradeRunTest, ProgressBarIsWindowModalWithAStop)
{
    struct Watcher : QObject {
        QStringList shown;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            auto* bar = qobject_cast<QDialog*>(o);
            if (!bar || bar->objectName() != QStringLiteral("upgradeProgress") ||
                (e->type() != QEvent::Show && e->type() != QEvent::Paint))
                return false;
            QStringList buttons;
            for (QPushButton* b : bar->findChildren<QPushButton*>())
                if (b->isVisible()) {
                    const QRect r = b->geometry();
                    buttons << b->text() + (b->isDefault() ? QStringLiteral(" (default)") : QString()) +
                                   (r.right() > bar->width() - 24 && r.bottom() > bar->height() - 24 ? QString()
                                                                                                     : QStringLiteral(" elsewhere"));
                }
            shown << QStringLiteral("modality %1, buttons %2, over the window %3")
                         .arg(static_cast<int>(bar->windowModality()))
                         .arg(buttons.join(u'/'))
                         .arg(qobject_cast<Frm_Main*>(bar->parentWidget()) != nullptr);
            return false;
        }
    } watcher;
    qApp->installEventFilter(&watcher);
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QString::fromUtf8(kSourceRows));
    runThroughWindow({source, source, {}, {}}, QStringLiteral("升级完成"));
    qApp->removeEventFilter(&watcher);
    ASSERT_FALSE(watcher.shown.isEmpty());
    for (const QString& s : watcher.shown)
        EXPECT_EQ(s, QStringLiteral("modality %1, buttons 停 止, over the window 1").arg(static_cast<int>(Qt::WindowModal)));
}

// A stop during the run: the work copy is rolled back and deleted, the source and the target stay
// byte for byte as they were.
TEST_F(UpgradeRunTest, AStopLeavesSourceAndTargetAndNoWorkCopy)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QString::fromUtf8(kSourceRows));
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("out")));
    const QString target = makeDb(QStringLiteral("out/new.mdb"), QStringLiteral("9"));
    const QByteArray sourceBytes = bytesOf(source), targetBytes = bytesOf(target);
    const QStringList files = filesIn(path({}));
    run::SetTestStopAtStep(1);
    Frm_Main w;
    w.txtSource->setText(source);
    w.txtDesSource->setText(target);
    ScriptedDialogs dialogs;
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBox(QStringLiteral("已停止，数据库未作任何修改。"), kHint, ui::vbOKOnly | ui::vbInformation);
    w.cmdStart_Click();
    run::SetTestStopAtStep(0);
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(bytesOf(source), sourceBytes);
    EXPECT_EQ(bytesOf(target), targetBytes);
    EXPECT_EQ(filesIn(path(QStringLiteral("out"))), QStringList{QStringLiteral("new.mdb")});
    EXPECT_EQ(filesIn(path({})), files);
}

// Esc stops the run during the copy, also where the main window kept the keys. The main window's close box asks first; 是 stops the run and the window closes
// once the run is over. Source and target stay as they were and no work copy is left.
TEST_F(UpgradeRunTest, EscOrTheCloseBoxStopsTheRunDuringTheCopy)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                "INSERT INTO \"资源储量\" (\"登记号\",\"矿产代码\",\"显示序号\") "
                                "SELECT printf('1110000%06d', i), 10001, i FROM n;"));
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("out")));
    const QString target = makeDb(QStringLiteral("out/new.mdb"), QStringLiteral("9"));
    const QByteArray sourceBytes = bytesOf(source), targetBytes = bytesOf(target);
    const QStringList files = filesIn(path({}));
    const struct Case {
        const char* how;
        std::function<void(Frm_Main& main, QWidget& progress)> act;
        bool closes;
    } cases[] = {
        {"Esc where the main window had the keys", [](Frm_Main& main, QWidget&) {
             QWidget* keys = QApplication::focusWidget();
             QTest::keyClick(keys ? keys : static_cast<QWidget*>(main.txtSource), Qt::Key_Escape);
         }, false},
        {"close box, 是", [](Frm_Main& main, QWidget& progress) {
             main.close();
             EXPECT_TRUE(main.isVisible());
             auto* box = progress.findChild<QMessageBox*>(QStringLiteral("stopFirstQuestion"));
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(box->text(), QStringLiteral("正在运行，是否停止？"));
             for (QAbstractButton* b : box->buttons())
                 if (box->buttonRole(b) == QMessageBox::YesRole)
                     QTest::mouseClick(b, Qt::LeftButton);
         }, true},
    };
    for (const Case& c : cases) {
        Frm_Main w;
        w.show();
        w.txtSource->setFocus();
        w.txtSource->setText(source);
        w.txtDesSource->setText(target);
        // Once the progress window is up, a moment later, as a clerk would.
        bool acted = false;
        struct OnShow : QObject {
            std::function<void(QWidget*)> act;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Show && o->objectName() == QLatin1String("upgradeProgress"))
                    act(static_cast<QWidget*>(o));
                return false;
            }
        } onShow;
        // The copy's first piece waits on its worker until the clerk has acted, so the run cannot end
        // before, however fast the machine; the window's thread beats the pulse meanwhile.
        std::atomic<bool> clerkActed{false};
        db::SetTestBesideThePulseHook([&](const char* step) {
            if (std::string_view(step) != "copy")
                return;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!clerkActed && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        onShow.act = [&](QWidget* progress) {
            auto* later = new QTimer(progress); // the run's own window: its timers go on during the run
            later->setSingleShot(true);
            later->setInterval(0);
            QObject::connect(later, &QTimer::timeout, [&, progress] {
                c.act(w, *progress);
                acted = true;
                clerkActed = true;
            });
            later->start();
        };
        qApp->installEventFilter(&onShow);
        ScriptedDialogs dialogs;
        dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
            .expectBox(QStringLiteral("已停止，数据库未作任何修改。"), kHint, ui::vbOKOnly | ui::vbInformation);
        w.cmdStart_Click();
        qApp->removeEventFilter(&onShow);
        db::SetTestBesideThePulseHook({});
        EXPECT_TRUE(acted) << c.how;
        EXPECT_TRUE(dialogs.allAnswered()) << c.how;
        if (c.closes) {
            EXPECT_TRUE(testing_support::WaitFor(QStringLiteral("the main window closing"), [&] { return !w.isVisible(); }))
                << c.how;
        } else {
            testing_support::DeliverPending(); // whatever the run left queued
            EXPECT_TRUE(w.isVisible()) << c.how;
        }
        EXPECT_EQ(bytesOf(source), sourceBytes) << c.how;
        EXPECT_EQ(bytesOf(target), targetBytes) << c.how;
        EXPECT_EQ(filesIn(path(QStringLiteral("out"))), QStringList{QStringLiteral("new.mdb")}) << c.how;
        EXPECT_EQ(filesIn(path({})), files) << c.how;
    }
}

// The steps SQLite's progress handler does not see (counting the source's rows, the copy's writes,
// dropping the work tables, the work copy's commit, its flush, putting it in place) run beside the
// pulse: made slow, the window goes on beating through each, and the upgraded target is the one a
// run without slow steps makes.
TEST_F(UpgradeRunTest, StepsWithoutProgressBeatThePulseAndChangeNothingInTheResult)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QString::fromUtf8(kSourceRows));
    exec(source, QStringLiteral("INSERT INTO \"资源储量\" (\"登记号\",\"矿产代码\",\"矿石品级\",\"原登记号\",\"显示序号\") "
                                "VALUES ('1110000002001',11001,3,'1110000002001',102);"));
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("plain")));
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("slow")));
    const QString plain = makeDb(QStringLiteral("plain/new.mdb"), QStringLiteral("9"));
    const QString slow = makeDb(QStringLiteral("slow/new.mdb"), QStringLiteral("9"));
    runThroughWindow({source, plain, {}, {}}, QStringLiteral("升级完成！"));
    {
        testing_support::SlowStepsBesideThePulse steps(
            {QStringLiteral("count"), QStringLiteral("copy"), QStringLiteral("drop"), QStringLiteral("commit"),
             QStringLiteral("sync"), QStringLiteral("replace")});
        runThroughWindow({source, slow, {}, {}}, QStringLiteral("升级完成！"));
        // One piece of the copy for each table with rows (the template's 参数表 row among them); the
        // drops: the origin keys before they are built and after, the coal grades' work tables.
        QStringList seen = steps.seen();
        EXPECT_EQ(seen.removeAll(QStringLiteral("copy: beats")), 7);
        EXPECT_EQ(seen, (QStringList{QStringLiteral("count: beats"), QStringLiteral("drop: beats"),
                                            QStringLiteral("drop: beats"), QStringLiteral("drop: beats"),
                                            QStringLiteral("commit: beats"), QStringLiteral("sync: beats"),
                                            QStringLiteral("replace: beats")}));
    }
    EXPECT_EQ(filesIn(path(QStringLiteral("slow"))), QStringList{QStringLiteral("new.mdb")});
    for (const char* table : {"报告", "查明", "登记", "停办", "压覆", "占用", "质量", "资源储量", "坐标", "参数表", "数据库参数"}) {
        const QString all = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QString::fromUtf8(table));
        EXPECT_EQ(dump(slow, all), dump(plain, all)) << table;
    }
    EXPECT_EQ(dump(slow, QStringLiteral("SELECT \"矿石品级\",\"扣矿区编号\" FROM \"资源储量\" ORDER BY \"显示序号\"")),
              QStringLiteral("1|<null>\n17|110000001"));
}

// Esc during each of those steps: up to the flush of the work copy the run stops and leaves source
// and target byte for byte as they were, with no work copy behind; once the copy goes in place the
// run finishes.
TEST_F(UpgradeRunTest, AStopDuringAStepBesideThePulse)
{
    const struct Case {
        const char* step;
        bool stops;
    } cases[] = {{"count", true}, {"commit", true}, {"sync", true}, {"replace", false}};
    for (const Case& c : cases) {
        const QString folder = QString::fromUtf8(c.step);
        const auto [source, target, sourceBytes, targetBytes] = sourceAndTarget(folder);
        QWidget other; // a window the run blocks, where the clerk presses Esc
        other.show();
        Frm_Main w;
        showWith(w, {source, target, {}, {}});
        testing_support::SlowStepsBesideThePulse steps({QString::fromUtf8(c.step)}, QString::fromUtf8(c.step), &other);
        ScriptedDialogs dialogs;
        dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes);
        if (c.stops)
            dialogs.expectBox(QStringLiteral("已停止，数据库未作任何修改。"), kHint, ui::vbOKOnly | ui::vbInformation);
        else
            dialogs.expectBox(QStringLiteral("升级完成"), kVeltrane, ui::vbOKOnly);
        w.cmdStart_Click();
        EXPECT_TRUE(dialogs.allAnswered()) << c.step;
        EXPECT_EQ(steps.seen(), QStringList{folder + QStringLiteral(": beats")}) << c.step;
        EXPECT_EQ(bytesOf(source), sourceBytes) << c.step;
        EXPECT_EQ(filesIn(path(folder + QStringLiteral("/out"))), QStringList{QStringLiteral("new.mdb")}) << c.step;
        if (c.stops)
            EXPECT_EQ(bytesOf(target), targetBytes) << c.step;
        else
            EXPECT_EQ(dump(target, QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\"")), QStringLiteral("2.0")) << c.step;
    }
}

// After a stop the work copy is deleted while the window still beats: at its full size (a stop
// during the flush) removing it takes a moment that no progress handler sees. Whatever the step
// the stop came in, the deletion runs beside the pulse and nothing is left beside the target.
TEST_F(UpgradeRunTest, AStopDeletesTheWorkCopyBesideThePulse)
{
    const struct Case {
        const char* name;
        const char* stopStep; // the step beside the pulse during which Esc comes; none: at the first row copied
    } cases[] = {{"copy", nullptr}, {"count", "count"}, {"commit", "commit"}, {"sync", "sync"}};
    for (const Case& c : cases) {
        const QString folder = QString::fromUtf8(c.name);
        const Files files = sourceAndTarget(folder);
        QStringList slowed{QStringLiteral("delete")};
        if (c.stopStep)
            slowed.prepend(QString::fromUtf8(c.stopStep));
        else
            run::SetTestStopAtStep(1);
        QWidget blocked; // where the clerk presses Esc
        blocked.show();
        Frm_Main w;
        showWith(w, files);
        testing_support::SlowStepsBesideThePulse steps(slowed, c.stopStep ? QString::fromUtf8(c.stopStep) : QString(), &blocked);
        ScriptedDialogs dialogs;
        dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
            .expectBox(QStringLiteral("已停止，数据库未作任何修改。"), kHint, ui::vbOKOnly | ui::vbInformation);
        w.cmdStart_Click();
        run::SetTestStopAtStep(0);
        EXPECT_TRUE(dialogs.allAnswered()) << c.name;
        QStringList expected;
        for (const QString& step : slowed)
            expected << step + QStringLiteral(": beats");
        EXPECT_EQ(steps.seen(), expected) << c.name;
        EXPECT_EQ(bytesOf(files.source), files.sourceBytes) << c.name;
        EXPECT_EQ(bytesOf(files.target), files.targetBytes) << c.name;
        EXPECT_EQ(filesIn(path(folder + QStringLiteral("/out"))), QStringList{QStringLiteral("new.mdb")}) << c.name;
    }
}

TEST_F(UpgradeRunTest, AnotherTargetLeavesTheSourceAndReplacesTheTarget)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QString::fromUtf8(kSourceRows));
    const QByteArray sourceBytes = bytesOf(source);
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("out")));
    const QString target = makeDb(QStringLiteral("out/new.mdb"), QStringLiteral("9"));
    exec(target, QStringLiteral("INSERT INTO \"查明\" (\"登记号\") VALUES ('1999999999999');"));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // A read-only source folder does not stop the upgrade: nothing is written beside the source.
    ASSERT_TRUE(QFile::setPermissions(path({}), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    runThroughWindow({source, target, {}, {}}, QStringLiteral("升级完成"));
    QFile::setPermissions(path({}), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(bytesOf(source), sourceBytes);
    EXPECT_EQ(filesIn(path(QStringLiteral("out"))), QStringList{QStringLiteral("new.mdb")});
    EXPECT_EQ(dump(target, QStringLiteral("SELECT \"登记号\" FROM \"查明\"")), QStringLiteral("1110000002001"));
    EXPECT_EQ(dump(target, QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\"")), QStringLiteral("2.0"));
    EXPECT_EQ(dump(target, QStringLiteral("SELECT \"登记号\",\"可利用情况码\",\"未用原因1码\" FROM \"报告\" ORDER BY \"登记号\"")),
              QStringLiteral("1110000002001|<null>|<null>\n1110000002002|11000|12000"));
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"可利用情况码\",\"未用原因1码\" FROM \"报告\" ORDER BY \"登记号\"")),
              QStringLiteral("12000|11000\n11000|12000"));
    // The new file keeps the permissions of the file it replaced.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(UpgradeRunTest, ParameterRowOfTheSourceReplacesTheTemplates)
{
    const QString withRow = makeDb(QStringLiteral("a.mdb"));
    exec(withRow, QStringLiteral("DELETE FROM \"参数表\"; INSERT INTO \"参数表\" (\"省代码\",\"年度\") VALUES (110000, 2005);"));
    const QString without = makeDb(QStringLiteral("b.mdb"));
    exec(without, QStringLiteral("DELETE FROM \"参数表\";"));
    runThroughWindow({withRow, withRow, {}, {}}, QStringLiteral("升级完成"));
    runThroughWindow({without, without, {}, {}}, QStringLiteral("升级完成"));
    const QString templateRows = dump(testing_support::BuiltTemplatePath(), QStringLiteral("SELECT * FROM \"参数表\" ORDER BY rowid"));
    EXPECT_EQ(dump(withRow, QStringLiteral("SELECT * FROM \"参数表\" ORDER BY rowid")), QStringLiteral("110000|2005"));
    EXPECT_EQ(dump(without, QStringLiteral("SELECT * FROM \"参数表\" ORDER BY rowid")), templateRows);
}

// Each overlap row of the source and the key it ends up with.
TEST_F(UpgradeRunTest, DeductionKeys)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QStringLiteral(R"(
INSERT INTO "查明" ("登记号","矿区编号") VALUES ('1110000002001','110000001'), ('1110000002003',''),
  ('1110000002004',NULL), ('1110000002005','  ');
INSERT INTO "占用" ("登记号","矿区编号","所属矿山编号") VALUES ('2110000002001','220000001',5), ('2110000002002','220000002',NULL),
  ('2110000002003','',7);
INSERT INTO "停办" ("登记号","矿区编号","所属矿山编号") VALUES ('3110000002001','330000001',12);
INSERT INTO "压覆" ("登记号","矿区编号","所属矿山编号") VALUES ('4110000002001','440000001',0);
INSERT INTO "查明" ("登记号","矿区编号") VALUES ('1110000002001','119999999'), ('1110000002006 ','110000006'),
  ('111000000201','110000007'), ('111000000202 ','110000008');
)"));
    struct Case {
        const char* name;
        const char* origin; // nullptr: Null
        const char* keyBefore;
        const char* classBefore;
        const char* key;
        const char* cls;
    };
    const Case cases[] = {
        {"kind 1 found (first of two rows)", "1110000002001", nullptr, nullptr, "110000001", "1000"},
        {"kind 2 found", "2110000002001", nullptr, nullptr, "220000001", "2005"},
        {"kind 3 found", "3110000002001", nullptr, nullptr, "330000001", "3012"},
        {"kind 4 with mine number 0", "4110000002001", nullptr, nullptr, "440000001", "4000"},
        {"missing registration", "1110000009999", nullptr, nullptr, "A00000001", "1001"},
        {"empty 矿区编号", "1110000002003", nullptr, nullptr, "A00000001", "1001"},
        {"Null 矿区编号", "1110000002004", nullptr, nullptr, "A00000001", "1001"},
        {"blank 矿区编号", "1110000002005", nullptr, nullptr, "A00000001", "1001"},
        {"Null mine number", "2110000002002", nullptr, nullptr, "A00000001", "2001"},
        {"kind 2 empty 矿区编号", "2110000002003", nullptr, nullptr, "A00000001", "2001"},
        {"first digit 5", "5110000002001", nullptr, nullptr, "A00000001", "5001"},
        {"key set beforehand, unresolved", "1110000009998", "123456789", "1000", "123456789", "1000"},
        {"key set beforehand, resolved", "3110000002001", "123456789", "1000", "330000001", "3012"},
        {"trailing blanks past the width: dropped", "1110000002001   ", nullptr, nullptr, "110000001", "1000"},
        {"trailing blanks past the width on both sides", "1110000002006  ", nullptr, nullptr, "110000006", "1000"},
        {"trailing blank within the width", "111000000201 ", nullptr, nullptr, "A00000001", "1001"},
        {"trailing blanks within the width on both sides", "111000000202 ", nullptr, nullptr, "A00000001", "1001"},
        {"leading blank", " 111000000201", nullptr, nullptr, "A00000001", " 001"},
        {"no origin", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"empty origin", "", nullptr, nullptr, nullptr, nullptr},
    };
    int order = 1;
    auto conn = db::Connection::Open(source);
    for (const Case& k : cases) {
        const auto text = [](const char* s) { return s ? db::Value(QString::fromUtf8(s)) : db::Value(); };
        conn->execute(QStringLiteral("INSERT INTO \"资源储量\" (\"登记号\",\"矿产代码\",\"原登记号\",\"显示序号\",\"扣矿区编号\","
                                     "\"扣登记分类编号\") VALUES ('1110000002001',10001,?,?,?,?)"),
                      {text(k.origin), db::Value(order++), text(k.keyBefore), text(k.classBefore)});
    }
    conn.reset();
    runThroughWindow({source, source, {}, {}}, QStringLiteral("升级完成！"), false, ui::vbNo);
    const auto upgraded = db::Connection::Open(source);
    const db::Recordset rs = upgraded->query(
        QStringLiteral("SELECT \"扣矿区编号\",\"扣登记分类编号\" FROM \"资源储量\" ORDER BY \"显示序号\""));
    ASSERT_EQ(rs.rowCount(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto shown = [](const db::Value& v) { return v.isNull() ? std::string("<null>") : v.toText().toStdString(); };
        EXPECT_EQ(shown(rs.row(i)[0]), cases[i].key ? cases[i].key : "<null>") << cases[i].name;
        EXPECT_EQ(shown(rs.row(i)[1]), cases[i].cls ? cases[i].cls : "<null>") << cases[i].name;
    }
}

// With a supplementary database attached, its registrations resolve references too; where both
// databases hold the origin, the main database's row wins.
TEST_F(UpgradeRunTest, SupplementaryRegistrationsResolveReferences)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    const QString supplement = makeDb(QStringLiteral("sup.mdb"), QStringLiteral("2.0"));
    exec(source, QStringLiteral(R"(
INSERT INTO "查明" ("登记号","矿区编号") VALUES ('1110000002001','110000001');
INSERT INTO "资源储量" ("登记号","原登记号","显示序号") VALUES ('1110000002009','1110000002001',1),
  ('1110000002009','2110000003001',2), ('1110000002009','1110000003002',3);
)"));
    exec(supplement, QStringLiteral(R"(
INSERT INTO "查明" ("登记号","矿区编号") VALUES ('1110000002001','999999999'), ('1110000003002','');
INSERT INTO "占用" ("登记号","矿区编号","所属矿山编号") VALUES ('2110000003001','220000003',3);
)"));
    const QByteArray supplementBytes = bytesOf(supplement);
    runThroughWindow({source, source, supplement, supplement}, QStringLiteral("升级完成！"), false, ui::vbNo);
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"扣矿区编号\",\"扣登记分类编号\" FROM \"资源储量\" ORDER BY \"显示序号\"")),
              QStringLiteral("110000001|1000\n220000003|2003\nA00000001|1001"));
    EXPECT_EQ(bytesOf(supplement), supplementBytes);
    EXPECT_EQ(dump(source, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '%临时表%'")), QStringLiteral("0"));
}

// An older source whose reserve table has no key columns yet.
TEST_F(UpgradeRunTest, SourceWithoutKeyColumns)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QStringLiteral(R"(
DROP TABLE "资源储量";
CREATE TABLE "资源储量" ("登记号" TEXT(13), "矿产代码" LONG, "矿石品级" LONG, "矿石量1" DOUBLE, "原登记号" TEXT(13), "显示序号" LONG);
INSERT INTO "资源储量" VALUES ('1110000002009',11001,3,2.5,'1110000002001',101);
INSERT INTO "查明" ("登记号","矿区编号") VALUES ('1110000002001','110000001');
)"));
    runThroughWindow({source, source, {}, {}}, QStringLiteral("升级完成！"));
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"矿石品级\",\"矿石量1\",\"扣矿区编号\",\"扣登记分类编号\" FROM \"资源储量\"")),
              QStringLiteral("17|2.5|110000001|1000"));
}

TEST_F(UpgradeRunTest, FailuresLeaveSourceAndTargetAsTheyWere)
{
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("out")));
    struct Case {
        const char* name;
        const char* sourceSql;
        bool targetIsFolder; // the rename fails
        QString message;
        bool prefix;
    };
    const Case cases[] = {
        {"a source column the template lacks", "ALTER TABLE \"资源储量\" ADD COLUMN \"新列\" TEXT;", false,
         QStringLiteral("要升级的数据库中，表“资源储量”有字段“新列”，而模板数据库中没有该字段，升级未进行，原数据库未改动。"
                        "请检查该数据库是否为本系统的登记数据库，或删除该字段后重新升级。"),
         false},
        {"the rename fails", "", true, QStringLiteral("升级后的数据库无法替换“"), true},
    };
    for (const Case& k : cases) {
        const QString source = makeDb(QStringLiteral("old.mdb"));
        exec(source, QString::fromUtf8(kSourceRows) + QString::fromUtf8(k.sourceSql));
        QString target = makeDb(QStringLiteral("out/t.mdb"));
        if (k.targetIsFolder) {
            QFile::remove(target);
            ASSERT_TRUE(QDir(path(QStringLiteral("out"))).mkpath(QStringLiteral("t.mdb/inside")));
        }
        const QByteArray sourceBytes = bytesOf(source);
        const QByteArray targetBytes = bytesOf(target);
        const QStringList outBefore = filesIn(path(QStringLiteral("out")));
        runThroughWindow({source, target, {}, {}}, k.message, k.prefix);
        EXPECT_EQ(bytesOf(source), sourceBytes) << k.name;
        EXPECT_EQ(bytesOf(target), targetBytes) << k.name;
        EXPECT_EQ(filesIn(path(QStringLiteral("out"))), outBefore) << k.name;
        EXPECT_EQ(filesIn(path({})), (QStringList{QStringLiteral("djk.sys"), QStringLiteral("old.mdb")})) << k.name;
        QDir(path(QStringLiteral("out/t.mdb"))).removeRecursively();
        QFile::remove(target);
    }
}

TEST_F(UpgradeRunTest, AMissingTemplateFailsTheRunNamingIt)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("djk.sys"))));
    runThroughWindow({source, source, {}, {}},
                     QStringLiteral("模板数据库“%1”无法读取，升级未进行。请检查程序文件夹中的“djk.sys”。")
                         .arg(path(QStringLiteral("djk.sys"))));
    EXPECT_EQ(filesIn(path({})), QStringList{QStringLiteral("old.mdb")});
}

// A run that was killed leaves its hidden work copy and journal in the target's folder; the next run
// there removes them, and only them.
TEST_F(UpgradeRunTest, TheNextRunRemovesWorkCopiesAnInterruptedRunLeft)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QString::fromUtf8(kSourceRows));
    const QStringList kept = filesIn(path({})) + QStringList{
        QStringLiteral(".notes.mdb"),
        QStringLiteral("2024年03月05日13时00分00秒.mdb"),       // not hidden: the clerk's own file
        QStringLiteral(".2024年03月05日13时00分00秒.mdb.bak"),
        QStringLiteral(".2024年3月5日13时0分0秒.mdb"),
    };
    const QStringList leftovers = {
        QStringLiteral(".2024年03月05日13时00分00秒.mdb"),
        QStringLiteral(".2024年03月05日13时00分00秒.mdb-journal"),
        QStringLiteral(".2023年12月31日23时59分59秒.mdb-journal"), // its copy already gone
    };
    for (const QString& name : kept + leftovers)
        if (!QFileInfo::exists(path(name)))
            copyTemplate(path(name));
    // A leftover that was made read-only goes too.
    QFile::setPermissions(path(leftovers[0]), QFileDevice::ReadOwner);
    runThroughWindow({source, source, {}, {}}, QStringLiteral("升级完成"));
    QStringList expected = kept;
    expected.sort();
    QStringList left = filesIn(path({}));
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\"")), QStringLiteral("2.0"));
}

// A run that was killed leaves its work copy in its target's folder; the program's next start removes
// it there, with its journal, and only the copies it recorded making: a file of the same name it did
// not make, and a record naming a file of another name, are left alone.
TEST_F(UpgradeRunTest, TheNextStartRemovesTheWorkCopiesAKilledRunLeft)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString copy = Module1::CreateWorkCopy(elsewhere.filePath(QStringLiteral("target.mdb")));
    copyTemplate(copy + QStringLiteral("-journal"));
    const QString notMade = copyTemplate(elsewhere.filePath(QStringLiteral(".2020年01月01日00时00分00秒.mdb")));
    const QString otherName = copyTemplate(elsewhere.filePath(QStringLiteral("target.mdb")));
    {
        QFile record(path(QStringLiteral(".upgrade_work_copies")));
        ASSERT_TRUE(record.open(QIODevice::Append));
        record.write(otherName.toUtf8() + '\n');
    }
    Module1::RemoveRecordedWorkCopies();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-journal")));
    EXPECT_TRUE(QFileInfo::exists(notMade));
    EXPECT_TRUE(QFileInfo::exists(otherName));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".upgrade_work_copies")))) << "nothing left to remember";
}

// A work copy that another Veltrane is filling at this moment holds a lock on it: it is not a leftover.
TEST_F(UpgradeRunTest, AWorkCopyInUseByAnotherRunIsLeftAlone)
{
    const QString copy = copyTemplate(path(QStringLiteral(".2024年03月05日13时00分00秒.mdb")));
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other run: its transaction holds the file's lock until the test lets it end.
        sqlite3* other = nullptr;
        char done = 0;
        const bool locked = sqlite3_open(QFile::encodeName(copy).constData(), &other) == SQLITE_OK &&
                            sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        const char ready = locked ? 'y' : 'n';
        (void)!::write(toParent[1], &ready, 1);
        (void)!::read(toChild[0], &done, 1);
        ::_exit(0);
    }
    char ready = 0;
    ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
    ASSERT_EQ(ready, 'y');
    Module1::RemoveLeftoverWorkCopies(path({}));
    EXPECT_TRUE(QFileInfo::exists(copy)) << "removed while another run fills it";
    (void)!::write(toChild[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    Module1::RemoveLeftoverWorkCopies(path({}));
    EXPECT_FALSE(QFileInfo::exists(copy)) << "left after the other run ended";
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

// Coal grades of a copy: each row of 质量 and 资源储量 before, and what the recode leaves.
TEST_F(UpgradeRunTest, CoalGradeRecode)
{
    const QString copy = makeDb(QStringLiteral("copy.mdb"));
    exec(copy, QStringLiteral(R"(
INSERT INTO "资源储量" ("登记号","矿产代码","矿石类型","矿石品级","储量类型","金属量1","矿石量1","显示序号","原登记号")
VALUES ('A',11001,1,3,'111',NULL,10,101,NULL),
       ('A',11001,1,20,'111',NULL,1,102,NULL),
       ('B',11001,1,1,'111',NULL,2,101,NULL), ('B',11001,1,14,'111',NULL,3,101,NULL),
       ('C',11001,1,1,'111',NULL,2,101,NULL), ('C',11001,1,14,'111',NULL,3,102,NULL),
       ('D',11001,1,0,'111',NULL,4,101,NULL), ('D',11001,1,31,'111',NULL,5,102,NULL),
       ('E',10001,1,3,'111',NULL,6,101,NULL),
       ('F',11001,1,13,'111',NULL,NULL,101,'1110000002001'), ('F',11001,1,30,'111',NULL,NULL,101,'1110000002001');
INSERT INTO "质量" ("登记号","矿产代码","矿石类型","矿石品级","组分名","组分值","均值标识","显示序号")
VALUES ('A',11001,'1','3','灰分',10.5,0,101),
       ('A',11001,'1','03','硫分',1.5,0,102),
       ('A',11001,'平均','3','挥发分',20,1,103),
       ('B',11001,'1','1','灰分',7,0,101), ('B',11001,'1','14','灰分',7,0,101),
       ('E',10001,'1','3','TFe',30,0,101),
       ('G',11001,'1','0','灰分',1,0,101), ('G',11001,'1','31','灰分',1,0,102);
)"));
    auto conn = db::Connection::Open(copy);
    Module1::RecodeCoalGrades(*conn);
    const auto rows = [&](const char* sql) {
        const db::Recordset rs = conn->query(QString::fromUtf8(sql));
        QStringList lines;
        for (size_t r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (const db::Value& v : rs.row(r))
                cells << (v.isNull() ? QStringLiteral("-") : v.toText());
            lines << cells.join(u' ');
        }
        return lines.join(u'\n').toStdString();
    };
    EXPECT_EQ(rows("SELECT \"登记号\",\"矿产代码\",\"矿石品级\",\"矿石量1\",\"金属量1\",\"显示序号\",\"原登记号\" FROM \"资源储量\" "
                   "ORDER BY \"登记号\",\"显示序号\",\"矿石品级\""),
              "A 11001 17 10 - 101 -\n"
              "A 11001 20 1 - 102 -\n"
              "B 11001 14 5 - 101 -\n"
              "C 11001 14 2 - 101 -\n"
              "C 11001 14 3 - 102 -\n"
              "D 11001 0 4 - 101 -\n"
              "D 11001 31 5 - 102 -\n"
              "E 10001 3 6 - 101 -\n"
              "F 11001 30 - - 101 1110000002001");
    EXPECT_EQ(rows("SELECT \"登记号\",\"矿产代码\",\"矿石类型\",\"矿石品级\",\"组分名\",\"组分值\",\"均值标识\",\"显示序号\" "
                   "FROM \"质量\" ORDER BY \"登记号\",\"显示序号\""),
              "A 11001 1 17 灰分 10.5 0 101\n"
              "A 11001 1 03 硫分 1.5 0 102\n"
              "A 11001 平均 3 挥发分 20 1 103\n"
              "B 11001 1 14 灰分 7 0 101\n"
              "E 10001 1 3 TFe 30 0 101\n"
              "G 11001 1 0 灰分 1 0 101\n"
              "G 11001 1 31 灰分 1 0 102");
    EXPECT_EQ(rows("SELECT count(*) FROM sqlite_temp_master"), "0");
}

TEST(UpgradeCoalGrades, MapPairs)
{
    const std::vector<int> expected = {1, 14, 2, 15, 3, 17, 4, 18, 5, 20, 6, 22, 7, 24, 8, 25, 9, 26, 10, 27, 11, 28, 12, 29, 13, 30};
    EXPECT_EQ(Module1::BuildCoalGradeMap(), expected);
}
