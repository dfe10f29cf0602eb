// Unresolved deduction references: the list, its question and its file; and the supplementary
// database upgraded onto its own target in the same run.
#include "frm_main.h"
#include "module1.h"
#include "upgrade_fixture.h"
#include "upgrade_run.h"

#include "db.h"
#include "program.h"
#include "report_file.h"
#include "text_rules.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

using testing_support::ScriptedDialogs;

namespace {

// Drives whole upgrade runs through the main window and checks what they leave behind. A typical
// test builds small databases in a scratch folder, scripts the answers to the expected boxes,
// fills the path boxes and presses the start button through the fixture's start. It then compares
// stored values, raw file bytes, the folder's file list or the window's ErrorList with what is
// expected. The script has to be complete before start is called, since the run asks its questions
// inside that call. The last test needs no database and calls the line formatter directly.
const QString kHint = QStringLiteral("提示");
const QString kVeltrane = QStringLiteral("Veltrane");
const QString kAsk = QStringLiteral("数据库不一致！是否要升级？");
const QString kErrors = QStringLiteral(
    "储量扣减的原登记号有错误，扣减矿区编号和扣减登记分类编号被指定为假定值,请注意修改！是否保存错误信息的列表？");
const QString kSaveTitle = QStringLiteral("请选择保存文件路径");

// Also keeps the name each file dialog proposes.
class RecordingDialogs : public ScriptedDialogs {
public:
    // Records the arguments first and then lets the base class give the scripted answer, so a
    // dialog that is shown twice leaves two entries. The folder argument is what carries the
    // proposed file name.
    QString openFile(const QString& title, const QString& folder, const QString& filter, bool mustExist) override
    {
        proposed << folder;
        filters << filter;
        return ScriptedDialogs::openFile(title, folder, filter, mustExist);
    }
    // One entry per file dialog, in the order shown; both lists grow together, so the same index
    // means the same dialog.
    QStringList proposed, filters;
};

class UpgradeErrorsTest : public UpgradeTest {
protected:
    // The base fixture is set up first; then the clock is pinned, so that nothing a run derives
    // from the current time can differ between executions.
    void SetUp() override
    {
        UpgradeTest::SetUp();
        program::SetNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    }

    // A window with these boxes; "开始" pressed and answered Yes by the caller's script.
    void start(Frm_Main& w, const Module1::PathBoxes& boxes)
    {
        w.txtSource->setText(boxes.source);
        w.txtDesSource->setText(boxes.target);
        w.txtRepairSource->setText(boxes.repairSource);
        w.txtRepairDesPath->setText(boxes.repairTarget);
        w.cmdStart_Click();
    }
};

// Builds an expected list line without calling the formatter under test. Both arguments bring
// their own leading sign position, a blank for a positive number, so two positive numbers end up
// 21 blanks apart: the 20 added here and the origin's own.
QString Line(const char* number, const char* origin)
{
    return QString::fromUtf8(number) + QString(20, u' ') + QString::fromUtf8(origin);
}

} // namespace

// Which references the check lists, in its order, with a supplementary database attached.
TEST_F(UpgradeErrorsTest, ErrorList)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    const QString supplement = makeDb(QStringLiteral("sup.mdb"), QStringLiteral("2.0"));
    // Origins that must stay off the list are mixed in. 1110000002002 is registered twice, once
    // with an empty 矿区编号, and the filled row is enough to resolve it. 1110000003001 is found only
    // in the supplementary database. An origin beginning with 5 and one of blanks only are not
    // checked at all.
    exec(source, QStringLiteral(R"(
INSERT INTO "查明" ("登记号","矿区编号") VALUES ('1110000002001','110000001'), ('1110000002002',''),
  ('1110000002002','110000002'), ('111000000203 ','110000004'), ('1110000002004   ','110000005');
INSERT INTO "占用" ("登记号","矿区编号","所属矿山编号") VALUES ('2110000002001','220000001',NULL);
INSERT INTO "资源储量" ("登记号","原登记号","显示序号") VALUES
  ('1110000009001','1110000002001',1),
  ('1110000009002','1110000007777',1), ('1110000009002','1110000007777',2), ('1110000009002','1110000007777',3),
  ('1110000009003','1110000007777',1),
  ('1110000009004','2110000002001',1),
  ('1110000009005','1110000002002',1),
  ('1110000009006','1110000003001',1),
  ('1110000009007','1A10000002001',1),
  (NULL,'4110000000001',1),
  ('1110000009008','5110000000001',1),
  ('1110000009009','  ',1),
  ('1110000009010','111000000203 ',1),
  ('1110000009011','1110000002004  ',1);
)"));
    exec(supplement, QStringLiteral("INSERT INTO \"查明\" (\"登记号\",\"矿区编号\") VALUES ('1110000003001','110000003');"));
    Frm_Main w;
    ScriptedDialogs dialogs;
    // No at the list question skips saving but lets the upgrade go on, so the completion box still
    // follows.
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBox(kErrors, kHint, ui::vbYesNoCancel | ui::vbQuestion, ui::vbNo)
        .expectBox(QStringLiteral("升级完成！"), kVeltrane, ui::vbOKOnly);
    start(w, {source, source, supplement, supplement});
    // The lines follow the stored origin text and then the registration number, not the order of
    // insertion: 111000000203 comes before 1110000007777, then 1A…, 2… and 4…. The two
    // registrations sharing 1110000007777 are ordered by their own numbers.
    const QStringList expected = {
        Line(" 1110000009010", " 111000000203"),  // trailing blanks, as its origin has: not resolved
        Line(" 1110000009002", " 1110000007777"), // one pair on several rows: one line
        Line(" 1110000009003", " 1110000007777"), // one origin in two registrations: two lines
        Line(" 1110000009007", " 1A10000002001"), // not a number: written as stored
        Line(" 1110000009004", " 2110000002001"), // no mine number
        Line(" ", " 4110000000001"),              // Null registration number
    };
    // The list stays in the window after the run, even though the clerk declined to save it.
    EXPECT_EQ(w.ErrorList.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    // The key comes from the attached supplementary database, which alone holds this origin.
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"扣矿区编号\",\"扣登记分类编号\" FROM \"资源储量\" WHERE \"登记号\"='1110000009006'")),
              QStringLiteral("110000003|1000"));
    // A listed reference is still stored with assumed values: the mine area A00000001 and a class
    // made of the origin's first character and 001, here 1001.
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"扣矿区编号\",\"扣登记分类编号\" FROM \"资源储量\" WHERE \"登记号\"='1110000009010'")),
              QStringLiteral("A00000001|1001"));
    // Padded past the width, the reference and its origin lose their trailing blanks: resolved.
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"原登记号\",\"扣矿区编号\",\"扣登记分类编号\" FROM \"资源储量\" WHERE \"登记号\"='1110000009011'")),
              QStringLiteral("1110000002004|110000005|1000"));
}

// Three origins that are passed over without a question: one beginning with 5, one of blanks only
// and one with a leading blank. An unscripted list question would show that one of them had been
// checked.
TEST_F(UpgradeErrorsTest, NoReferenceToCheckAsksNothing)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QStringLiteral("INSERT INTO \"资源储量\" (\"登记号\",\"原登记号\") VALUES ('1110000009001','5110000000001'),"
                                " ('1110000009001','  '), ('1110000009001',' 111000000001');"));
    Frm_Main w;
    ScriptedDialogs dialogs;
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBox(QStringLiteral("升级完成！"), kVeltrane, ui::vbOKOnly);
    start(w, {source, source, {}, {}});
    EXPECT_TRUE(w.ErrorList.isEmpty());
}

// Yes saves the list: a dialog that proposes 错误列表.txt, the overwrite question (No shows the dialog
// again), then the file, byte for byte.
TEST_F(UpgradeErrorsTest, SavedListFile)
{
    // The exact file content: a title, a heading and one line per reference, each ended by CR LF,
    // the last one included.
    const QString text = QStringLiteral(" 以下登记信息的扣减原登记号未找到对应记录，请注意修改！\r\n"
                                        " 登记号                            原登记号\r\n"
                                        " 1110000009001                     1110000007777\r\n");
    for (const auto page : {textfiles::CodePage::Utf8, textfiles::CodePage::Gbk}) {
        textfiles::SetCodePageOverride(page);
        // Built anew for each code page, because the previous pass has already upgraded this file
        // in place.
        const QString source = makeDb(QStringLiteral("old.mdb"));
        exec(source, QStringLiteral("INSERT INTO \"资源储量\" (\"登记号\",\"原登记号\") VALUES ('1110000009001','1110000007777');"));
        writeFile(QStringLiteral("exists.txt"), "old");
        // The first pass leaves list.txt behind. If it were still there, the second pass would
        // meet an overwrite question that the script does not contain.
        QFile::remove(path(QStringLiteral("list.txt")));
        Frm_Main w;
        RecordingDialogs dialogs;
        dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
            .expectBox(kErrors, kHint, ui::vbYesNoCancel | ui::vbQuestion, ui::vbYes)
            .expectFile(path(QStringLiteral("exists.txt")))
            .expectBox(QStringLiteral("文件已经存在是否要覆盖？"), kHint, ui::vbYesNoCancel | ui::vbQuestion, ui::vbNo)
            .expectFile(path(QStringLiteral("list.txt")))
            .expectBox(QStringLiteral("升级完成！"), kVeltrane, ui::vbOKOnly);
        start(w, {source, source, {}, {}});
        // After the refused overwrite the dialog proposes the default name again, not the name
        // that was just turned down.
        EXPECT_EQ(dialogs.proposed, (QStringList{QStringLiteral("错误列表.txt"), QStringLiteral("错误列表.txt")}));
        EXPECT_EQ(dialogs.filters.value(0), QStringLiteral("(*.txt)"));
        // Calls 0 and 1 are the two questions, so index 2 is the first save dialog.
        EXPECT_EQ(dialogs.calls()[2].title, kSaveTitle);
        // Answering No must leave the existing file untouched.
        EXPECT_EQ(readFile(QStringLiteral("exists.txt")), QByteArray("old"));
        EXPECT_EQ(readFile(QStringLiteral("list.txt")),
                  page == textfiles::CodePage::Gbk ? textrules::ToGbk(text) : text.toUtf8());
    }
    // Clears the override, which would otherwise stay at Gbk after the loop.
    textfiles::SetCodePageOverride(std::nullopt);
}

// Failing to save the list, or closing its dialog, does not stop the upgrade; in both cases the
// database must reach version 2.0.
TEST_F(UpgradeErrorsTest, AListThatCannotBeWrittenIsReportedAndTheRunGoesOn)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QStringLiteral("INSERT INTO \"资源储量\" (\"登记号\",\"原登记号\") VALUES ('1110000009001','1110000007777');"));
    const QString unwritable = path(QStringLiteral("no-such-folder/错误列表.txt"));
    // The first pass chooses a path in a folder that does not exist and expects a box naming it.
    // The second returns an empty path, as a cancelled dialog does, and expects no such box.
    for (bool cancelDialog : {false, true}) {
        const QString target = makeDb(QStringLiteral("old.mdb"));
        exec(target, QStringLiteral("INSERT INTO \"资源储量\" (\"登记号\",\"原登记号\") VALUES ('1110000009001','1110000007777');"));
        Frm_Main w;
        ScriptedDialogs dialogs;
        dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
            .expectBox(kErrors, kHint, ui::vbYesNoCancel | ui::vbQuestion, ui::vbYes)
            .expectFile(cancelDialog ? QString() : unwritable);
        // Added between the file dialog and the completion box because the script lists the
        // answers in the order in which the run asks for them.
        if (!cancelDialog)
            dialogs.expectBox(QStringLiteral("错误列表无法保存到文件“%1”。请检查该文件夹的写入权限和磁盘空间。").arg(QDir::toNativeSeparators(unwritable)), kVeltrane, ui::vbOKOnly);
        dialogs.expectBox(QStringLiteral("升级完成！"), kVeltrane, ui::vbOKOnly);
        start(w, {target, target, {}, {}});
        EXPECT_EQ(dump(target, QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\"")), QStringLiteral("2.0"));
    }
}

// 取消 ends the run; nothing is written, and the clerk is told so.
TEST_F(UpgradeErrorsTest, CancelAtTheQuestionEndsTheRun)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    exec(source, QStringLiteral("INSERT INTO \"资源储量\" (\"登记号\",\"原登记号\") VALUES ('1110000009001','1110000007777');"));
    // A separate target that already exists, with a version of its own, so that a replaced or
    // altered target shows up in the byte comparison.
    const QString target = makeDb(QStringLiteral("target.mdb"), QStringLiteral("9"));
    // Taken after the rows are inserted and before the run, so any difference later comes from the
    // run itself.
    const QByteArray sourceBytes = bytesOf(source), targetBytes = bytesOf(target);
    const QStringList files = filesIn(path({}));
    Frm_Main w;
    ScriptedDialogs dialogs;
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBox(kErrors, kHint, ui::vbYesNoCancel | ui::vbQuestion, ui::vbCancel)
        .expectBox(QStringLiteral("已停止，数据库未作任何修改。"), kHint, ui::vbOKOnly | ui::vbInformation);
    start(w, {source, target, {}, {}});
    // Confirms that the box saying nothing was changed really appeared, and that the run did not
    // end silently.
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(bytesOf(source), sourceBytes);
    EXPECT_EQ(bytesOf(target), targetBytes);
    // The same file list as before means that no work copy was left in the folder.
    EXPECT_EQ(filesIn(path({})), files);
}

// An outdated supplementary database: its own work copy beside its target, keys from its own
// registrations only, recoded, and put in its target's place after the main target.
TEST_F(UpgradeErrorsTest, OutdatedSupplementaryDatabase)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    // Registered in the main database only; row 2 of the supplementary database refers to it and
    // must not find it.
    exec(source, QStringLiteral("INSERT INTO \"查明\" (\"登记号\",\"矿区编号\") VALUES ('1110000002001','110000001');"));
    ASSERT_TRUE(QDir(path({})).mkdir(QStringLiteral("sup")));
    const QString supplement = makeDb(QStringLiteral("sup/sup.mdb"), QStringLiteral("1"));
    // The width of 13 decides what happens to trailing blanks. '1110000004002 ' has 14 characters
    // and is trimmed, so row 9, padded to 16, matches it. '111000000402 ' has exactly 13 and keeps
    // its blank, so row 4 matches only because it carries the same blank. Row 5 has a blank that
    // the registration '111000000404' lacks, and finds nothing.
    exec(supplement, QStringLiteral(R"(
INSERT INTO "查明" ("登记号","矿区编号") VALUES ('1110000004001','110000004'), ('1110000004002 ','110000005'),
  ('1110000004003',''), ('1110000004004','110000006'), ('1110000004005 ','110000007'), ('111000000402 ','110000008'),
  ('111000000404','110000009');
INSERT INTO "占用" ("登记号","矿区编号","所属矿山编号") VALUES ('2110000004001','220000004',2);
INSERT INTO "资源储量" ("登记号","矿产代码","矿石品级","原登记号","显示序号") VALUES
  ('1110000004009',10001,1,'1110000004001',1),
  ('1110000004009',10001,1,'1110000002001',2),
  ('1110000004009',10001,1,' 111000000404',3),
  ('1110000004009',10001,1,'111000000402 ',4),
  ('1110000004009',10001,1,'111000000404 ',5),
  ('1110000004009',10001,1,'1110000004003',6),
  ('1110000004009',10001,1,'2110000004001',7),
  ('1110000004009',11001,5,NULL,8),
  ('1110000004009',10001,1,'1110000004002   ',9);
)"));
    const QString supplementTarget = path(QStringLiteral("sup/new.mdb"));
    const QByteArray supplementBytes = bytesOf(supplement);
    Frm_Main w;
    ScriptedDialogs dialogs;
    // No list question is scripted although rows 2, 3, 5 and 6 stay unresolved: references inside
    // the supplementary database get their assumed values without the clerk being asked.
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBox(QStringLiteral("升级完成"), kVeltrane, ui::vbOKOnly);
    start(w, {source, source, supplement, supplementTarget});
    // The target is a different file, so the supplementary source must keep every byte.
    EXPECT_EQ(bytesOf(supplement), supplementBytes);
    EXPECT_EQ(filesIn(path(QStringLiteral("sup"))), (QStringList{QStringLiteral("new.mdb"), QStringLiteral("sup.mdb")}));
    EXPECT_EQ(dump(supplementTarget, QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\"")), QStringLiteral("2.0"));
    // Row 7 shows a class derived from a mine number: 2000 plus 2 gives 2002. Row 3 shows the
    // assumed class taking the origin's first character literally, so a leading blank gives '
    // 001'.
    EXPECT_EQ(dump(supplementTarget, QStringLiteral("SELECT \"显示序号\",\"扣矿区编号\",\"扣登记分类编号\",\"矿石品级\" "
                                                    "FROM \"资源储量\" ORDER BY \"显示序号\"")),
              QStringLiteral("1|110000004|1000|1\n"        // its own registration
                             "2|A00000001|1001|1\n"        // one of the main database only
                             "3|A00000001| 001|1\n"        // a leading blank
                             "4|110000008|1000|1\n"        // trailing blanks, looked up with them
                             "5|A00000001|1001|1\n"        // trailing blanks the registration lacks
                             "6|A00000001|1001|1\n"        // an origin without 矿区编号
                             "7|220000004|2002|1\n"
                             "8|<null>|<null>|20\n"        // coal grade recoded
                             "9|110000005|1000|1"));        // padded past the width on both sides: trimmed
}

// Source and target are the same file, no version is passed to makeDb and there are no 资源储量 rows.
// The database must still reach 2.0, keep its registration and leave no extra file.
TEST_F(UpgradeErrorsTest, SupplementaryWithoutReferencesInPlace)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    const QString supplement = makeDb(QStringLiteral("sup.mdb"), std::nullopt);
    exec(supplement, QStringLiteral("INSERT INTO \"查明\" (\"登记号\") VALUES ('1110000004001');"));
    const QStringList files = filesIn(path({}));
    Frm_Main w;
    ScriptedDialogs dialogs;
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBox(QStringLiteral("升级完成"), kVeltrane, ui::vbOKOnly);
    start(w, {source, source, supplement, supplement});
    EXPECT_EQ(filesIn(path({})), files);
    EXPECT_EQ(dump(supplement, QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\"")), QStringLiteral("2.0"));
    EXPECT_EQ(dump(supplement, QStringLiteral("SELECT \"登记号\" FROM \"查明\"")), QStringLiteral("1110000004001"));
}

// A supplementary database already at 2.0 is not copied to its target, even when the target is
// another file with an older version; both must stay identical byte for byte.
TEST_F(UpgradeErrorsTest, CurrentSupplementaryDatabaseIsOnlyRead)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    const QString supplement = makeDb(QStringLiteral("sup.mdb"), QStringLiteral("2.0"));
    const QString supplementTarget = makeDb(QStringLiteral("suptarget.mdb"), QStringLiteral("0.5"));
    const QByteArray supplementBytes = bytesOf(supplement), targetBytes = bytesOf(supplementTarget);
    Frm_Main w;
    ScriptedDialogs dialogs;
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBox(QStringLiteral("升级完成"), kVeltrane, ui::vbOKOnly);
    start(w, {source, source, supplement, supplementTarget});
    EXPECT_EQ(bytesOf(supplement), supplementBytes);
    EXPECT_EQ(bytesOf(supplementTarget), targetBytes);
}

// A failure in the supplementary upgrade: the main target stays upgraded, the supplementary files as
// they were, and the box says which one was upgraded.
TEST_F(UpgradeErrorsTest, SupplementaryFailureAfterTheMainTarget)
{
    const QString source = makeDb(QStringLiteral("old.mdb"));
    const QString supplement = makeDb(QStringLiteral("sup.mdb"));
    const QString supplementTarget = path(QStringLiteral("suptarget.mdb"));
    // Puts a folder with something in it at the target path, so a finished work copy cannot take
    // that place. The failure therefore comes at the replacement step, after the main target has
    // been replaced.
    ASSERT_TRUE(QDir(path({})).mkpath(QStringLiteral("suptarget.mdb/inside")));
    const QByteArray supplementBytes = bytesOf(supplement);
    Frm_Main w;
    ScriptedDialogs dialogs;
    // Only the beginning of the text is compared, up to the opening quotation mark before the
    // variable part.
    dialogs.expectBox(kAsk, kHint, ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBoxStarting(QStringLiteral("新增登记库已升级，补办登记库未升级：\n升级后的数据库无法替换“"),
                           kVeltrane, ui::vbOKOnly);
    start(w, {source, source, supplement, supplementTarget});
    EXPECT_EQ(dump(source, QStringLiteral("SELECT \"版本号\" FROM \"数据库参数\"")), QStringLiteral("2.0"));
    EXPECT_EQ(bytesOf(supplement), supplementBytes);
    // The obstructing folder must survive with its content, so the failed replacement has not
    // cleared the path.
    EXPECT_TRUE(QDir(supplementTarget).exists(QStringLiteral("inside")));
    // The folder suptarget.mdb is not in this list of files, and no work copy remains from either
    // upgrade.
    EXPECT_EQ(filesIn(path({})), (QStringList{QStringLiteral("djk.sys"), QStringLiteral("old.mdb"), QStringLiteral("sup.mdb")}));
}

// Numeric text is written as a number with a sign position in front: '007' becomes ' 7', while
// '-5' uses that position for its minus. A Null number becomes a single blank, and text that is no
// number, such as '1x', loses its trailing blank but is not converted.
TEST(UpgradeErrorLines, Format)
{
    EXPECT_EQ(Module1::ErrorListLine(QStringLiteral("1110000002001"), QStringLiteral("2110000002001 ")),
              QStringLiteral(" 1110000002001                     2110000002001"));
    EXPECT_EQ(Module1::ErrorListLine(QVariant(), QStringLiteral(" 1x ")), QStringLiteral("                      1x"));
    EXPECT_EQ(Module1::ErrorListLine(QStringLiteral("-5"), QStringLiteral("007")), QStringLiteral("-5                     7"));
}
