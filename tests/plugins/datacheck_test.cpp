// The data-check component and its link: the commands, the report file, message 602 and the checks.
#include "data_check_component.h"
#include "datacheck_engine.h"
#include "findings_model.h"
#include "mod_mcd.h"

#include "db.h"
#include "drive_when.h"
#include "fake_editor.h"
#include "form_widgets.h"
#include "new_tab_test_access.h"
#include "tab_main.h"
#include "main_window_port.h"
#include "program.h"
#include "program_state.h"
#include "test_support.h"
#include "view_rows.h"
#include "window_handles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <sqlite3.h>

using testing_support::ProgramFolderTest;
using testing_support::ScriptedDialogs;

namespace {

// ---- The commands, with a component that records its calls.

struct Recorded {
    // One line of text for each call, in the order the calls came, so a test compares the whole
    // sequence and a missing, doubled or misplaced Release shows as well.
    QStringList calls;
};
// Global because the entries below are plain functions that are given nothing of the test. SetUp
// empties it, and a test that runs several cases must empty it again between them.
Recorded g_recorded;

// Notes the two numbers, then the six texts parted by bars, then 1 or 0 for whether the handle
// holds something other than zero; a null handle is noted as 0. A null text and an empty one look
// the same in the record. The six texts go in by one arg call, so a percent sign in one of them is
// not taken for the place of another.
int32_t FakeCheckData(QlDataCheck*, int32_t a, int32_t b, const char* name, const char* conn, const char* t5,
                      const char* t6, const char* folder, const char* prefix, int32_t* handle, QlDataCheckError*)
{
    g_recorded.calls << QStringLiteral("CheckData %1 %2 %3|%4|%5|%6|%7|%8|%9")
                            .arg(a)
                            .arg(b)
                            .arg(QString::fromUtf8(name), QString::fromUtf8(conn), QString::fromUtf8(t5),
                                 QString::fromUtf8(t6), QString::fromUtf8(folder), QString::fromUtf8(prefix))
                            .arg(handle ? *handle != 0 : false);
    return 0;
}
// Notes its call in the same form as FakeCheckData, with the name and the folder as the only
// texts. The table of the failing component uses it too.
int32_t FakeCustomize(QlDataCheck*, int32_t a, int32_t b, const char* name, const char* folder, QlDataCheckError*)
{
    g_recorded.calls << QStringLiteral("Customize %1 %2 %3|%4").arg(a).arg(b).arg(QString::fromUtf8(name),
                                                                                 QString::fromUtf8(folder));
    return 0;
}
// Fails both ways at once: the error structure is filled and the same number is returned. It
// records nothing, so after a failing run the record shows what the program did next. The error
// pointer must not be null, and the text takes 12 bytes with its ending zero.
int32_t FailingCheckData(QlDataCheck*, int32_t, int32_t, const char*, const char*, const char*, const char*,
                         const char*, const char*, int32_t*, QlDataCheckError* e)
{
    e->number = 3704;
    std::strcpy(e->text, "cannot open");
    return 3704;
}
// Frees nothing, as the components here are static objects that are handed out again and again; it
// only leaves its mark in the record.
void FakeRelease(QlDataCheck*) { g_recorded.calls << QStringLiteral("Release"); }
// Version and size are those of the program's own header, so this table passes the check that
// turns away the three libraries of the refusal test.
const QlDataCheckEntries kFake = {QL_DATACHECK_VERSION, sizeof(QlDataCheckEntries), &FakeCheckData, &FakeCustomize,
                                  &FakeRelease};
const QlDataCheckEntries kFailing = {QL_DATACHECK_VERSION, sizeof(QlDataCheckEntries), &FailingCheckData, &FakeCustomize,
                                     &FakeRelease};
// Both components live as long as the test program. A factory may therefore hand out their address
// without making anything, and a Release that frees nothing is right for them.
QlDataCheck g_fake{&kFake};
QlDataCheck g_failing{&kFailing};

// Fixture for the link between the program and the component. It starts with the recording fake in
// place; a test that wants a library from the program folder first sets an empty factory, as
// realComponentOn does.
class DataCheckLinkTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        g_recorded = {};
        ModMCD::SetComponentFactory([](QlPostMessage, void*) { return &g_fake; });
        // Folder and file name come back joined in the connection text as Dbq=/d/djk.mdb. Nothing
        // needs to exist there, since the fakes open no database.
        myvbs::vars.SysConfig.DbFolder = QStringLiteral("/d");
        myvbs::vars.SysConfig.DbFileName = QStringLiteral("djk.mdb");
    }
    void TearDown() override
    {
        ModMCD::SetComponentFactory({});
        // A test's editor is a local object and is gone by now; without this the program would
        // keep its address into the next test.
        shell::SetEditor(nullptr);
        ProgramFolderTest::TearDown();
    }
    // The report always has this one name, so each call replaces the report the reader would have
    // found before.
    void writeXml(const QByteArray& body) { writeFile(QStringLiteral("checkinfodjk.xml"), body); }
    // The built component in the program folder, on a registration database of year 2009 holding
    // the rows `rowsSql` makes; the database's path, empty when the component could not be copied.
    QString realComponentOn(const QString& rowsSql)
    {
        // With the factory empty, RunDataCheck looks for the library in the program folder and no
        // longer gets the fake.
        ModMCD::SetComponentFactory({});
        // QFile::copy does not overwrite, so a library already lying there also ends in the empty
        // path.
        if (!QFile::copy(QStringLiteral(QL_DATACHECK), path(QStringLiteral("DataCheckComponent.so"))))
            return {};
        const QString dbPath = copyTemplate(path(QStringLiteral("djk.mdb")));
        db::ConnectionPtr c = db::Connection::Open(dbPath);
        c->execute(rowsSql);
        // The year travels into the report file: the test that picks a finding of the real
        // component expects 2009 back as nd.
        c->execute(QStringLiteral("update \"参数表\" set \"年度\"=2009"));
        // Replaces the /d of SetUp. The file name stays djk.mdb, so the connection text now leads
        // to the copy just made.
        myvbs::vars.SysConfig.DbFolder = dir_.path();
        return dbPath;
    }
};

TEST_F(DataCheckLinkTest, CheckDataGetsItsNineArgumentsAndTheProvincePrefix)
{
    // The prefix is the province code's first two of six digits, written with two places: 110000
    // gives 11, 650000 gives 65, and the code 0 gives 00 and not an empty text.
    const struct {
        int32_t province;
        const char* prefix;
    } cases[] = {{0, "00"}, {110000, "11"}, {650000, "65"}};
    for (const auto& c : cases) {
        // The record is emptied for each province; otherwise the second case would be compared
        // with the calls of the first two.
        g_recorded = {};
        myvbs::vars.SysConfig.ProvinceCode = c.province;
        ModMCD::RunDataCheck(1, QStringLiteral("登记库查明"));
        // The two empty places after the connection text are the fifth and sixth arguments, and
        // the last 0 says that the handle arrived zero. The Release at the end belongs to the same
        // run: the component is given back each time.
        EXPECT_EQ(g_recorded.calls,
                  (QStringList{QStringLiteral("CheckData 0 1 登记库查明|PROVIDER=MSDASQL;Driver={Microsoft Access Driver "
                                              "(*.mdb)};Dbq=/d/djk.mdb|||%1|%2|0")
                                   .arg(program::Folder(), QString::fromUtf8(c.prefix)),
                               QStringLiteral("Release")}))
            << g_recorded.calls.join(u'\n').toStdString();
    }
}

TEST_F(DataCheckLinkTest, CustomizeGetsTheFolderAndOtherModesDoNothing)
{
    ModMCD::RunDataCheck(2, QStringLiteral("登记库查明"));
    // Mode 3 asks for nothing: the expected record holds the one Customize and its one Release of
    // mode 2, so an unknown mode leaves not even a Release behind.
    ModMCD::RunDataCheck(3, QStringLiteral("登记库查明"));
    EXPECT_EQ(g_recorded.calls, (QStringList{QStringLiteral("Customize 0 1 登记库查明|") + program::Folder(),
                                             QStringLiteral("Release")}));
}

TEST_F(DataCheckLinkTest, MissingLibraryOrFailingCallGivesTheErrorBoxAndGoesOn)
{
    // No factory and no library in the program folder: this is what leads to error 53.
    ModMCD::SetComponentFactory({});
    ScriptedDialogs boxes;
    boxes.expectBoxStarting(QStringLiteral("Error # 53"), QStringLiteral("Error"), ui::vbOKOnly);
    ModMCD::RunDataCheck(1, QStringLiteral("登记库查明"));
    EXPECT_TRUE(boxes.calls().at(0).prompt.contains(QStringLiteral("DataCheckComponent")));
    ModMCD::SetComponentFactory([](QlPostMessage, void*) { return &g_failing; });
    boxes.expectBox(QStringLiteral("Error # 3704 was generated by DataCheckComponent\rcannot open"),
                    QStringLiteral("Error"), ui::vbOKOnly);
    ModMCD::RunDataCheck(1, QStringLiteral("登记库查明"));
    // The failing entry leaves no mark of its own, so this one line proves that the component is
    // released after a failed call too. The run with the missing library adds none, as there was
    // nothing to release.
    EXPECT_EQ(g_recorded.calls, QStringList{QStringLiteral("Release")});
}

TEST_F(DataCheckLinkTest, AComponentOfAnotherInterfaceIsRefusedBeforeAnyEntryIsCalled)
{
    ModMCD::SetComponentFactory({});
    // The three shapes of the other-interface library: a version one higher, the right version
    // with a table one entry longer, and a table that begins with a function address where version
    // and size are expected.
    const struct {
        const char* name;
        const char* library;
    } cases[] = {
        {"newer version", QL_DATACHECK_OTHER_1},
        {"larger table", QL_DATACHECK_OTHER_2},
        {"table without version", QL_DATACHECK_OTHER_3},
    };
    for (const auto& c : cases) {
        // A folder of its own: a library file once loaded stays loaded.
        const QString folder = path(QString::fromUtf8(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/DataCheckComponent.so");
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(c.library), file)) << c.name;
        // The library is looked for in the program folder, so moving that folder is what makes the
        // next run load this case's copy.
        program::SetFolder(folder);
        // Mode 1 leads to CheckData and mode 2 to Customize; both must be refused before their
        // entry is reached.
        for (int16_t mode : {1, 2}) {
            // A new script for each mode, so that the count of one box below holds for this run
            // alone.
            ScriptedDialogs boxes;
            boxes.expectBoxStarting(QStringLiteral("Error # 430 was generated by DataCheckComponent\r"),
                                    QStringLiteral("Error"), ui::vbOKOnly);
            ModMCD::RunDataCheck(mode, QStringLiteral("登记库查明"));
            EXPECT_TRUE(boxes.allAnswered()) << c.name;
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_TRUE(boxes.calls().at(0).prompt.contains(QStringLiteral("DataCheckComponent.so"))) << c.name;
        }
        // Loading the same file again in one process gives the same loaded library, hence the same
        // counter that a call by the program would have raised. A copy under another path would
        // have a counter of its own, still at 0.
        QLibrary library(file);
        ASSERT_TRUE(library.load()) << c.name;
        // The name stands for a variable and not for a function, so the address is read as that of
        // an int.
        const auto* calls = reinterpret_cast<const int*>(library.resolve("ql_test_entry_calls"));
        ASSERT_NE(calls, nullptr);
        EXPECT_EQ(*calls, 0) << c.name << ": no entry is called, Release included";
    }
}

// The root element is left open on purpose. A test closes it after its records, or leaves it open
// to get a file that is not well formed.
const QByteArray kHead = "<?xml version=\"1.0\"?><DataSoures>";
// One record of the report with the given type, year and number; the other fields are fixed. The
// values go in as they are, so they must hold no markup characters. Without withFieldname the
// element is absent altogether, which is not the same as an empty one such as ksbh.
QByteArray Element(const char* systype, const char* nd, const char* djh, bool withFieldname = true)
{
    return QByteArray("<DataSoure><systype>") + systype + "</systype><nd>" + nd + "</nd><djh>" + djh +
           "</djh><kqbh>K</kqbh><ssksbh/><ksbh/>" + (withFieldname ? "<fieldname>F</fieldname>" : "") +
           "<tablename>T</tablename></DataSoure>";
}

TEST_F(DataCheckLinkTest, ReaderTable)
{
    // Three outcomes are kept apart. A good file replaces the held values. A broken file, or a
    // year beyond the 16-bit range such as 32768, leaves them as they were. A record without
    // fieldname fails halfway: year 2008 and number 1003 are taken, while fieldname stays "old". A
    // year like 12abc is no failure and is read as its leading 12.
    const struct {
        const char* name;
        QByteArray file;
        // Whether the read ends with the message box; the values expected beside it are checked in
        // either case.
        bool fails;
        int16_t nd;
        const char* djh;
        const char* fieldname;
    } cases[] = {
        {"two DJK, the last wins", kHead + Element("DJK", "2008", "1001") + Element("DJK", "2009", "1002") + "</DataSoures>",
         false, 2009, "1002", "F"},
        {"lower case is skipped", kHead + Element("DJK", "2008", "1001") + Element("djk", "2009", "1002") + "</DataSoures>",
         false, 2008, "1001", "F"},
        {"broken after a match changes nothing", kHead + Element("DJK", "2008", "1001") + "<DataSoure>", true, 7, "old",
         "old"},
        {"no fieldname keeps those read before", kHead + Element("DJK", "2008", "1003", false) + "</DataSoures>", true,
         2008, "1003", "old"},
        {"nd 32768", kHead + Element("DJK", "32768", "1004") + "</DataSoures>", true, 7, "old", "old"},
        {"nd 12abc", kHead + Element("DJK", "12abc", "1005") + "</DataSoures>", false, 12, "1005", "F"},
        {"no DataSoure", kHead + "</DataSoures>", false, 7, "old", "old"},
        {"other root", "<Other/>", true, 7, "old", "old"},
    };
    for (const auto& c : cases) {
        // 7 and "old" occur in none of the files, so a result that shows them was surely kept and
        // not read.
        const ModMCD::CheckInfoT held{7, "old", "old", "old", "old", "old", "old"};
        writeXml(c.file);
        ScriptedDialogs boxes;
        // A box is scripted for the failing rows alone; allAnswered below then proves that it
        // really came.
        if (c.fails)
            boxes.expectBox(QStringLiteral("读取配置信息失败"), QStringLiteral("提示"), ui::vbInformation);
        const ModMCD::CheckInfoT read = ModMCD::ReadCheckInfoXml(held);
        EXPECT_TRUE(boxes.allAnswered()) << c.name;
        EXPECT_EQ(read.nd, c.nd) << c.name;
        EXPECT_EQ(read.djh, QString::fromUtf8(c.djh)) << c.name;
        EXPECT_EQ(read.fieldname, QString::fromUtf8(c.fieldname)) << c.name;
    }
}

TEST_F(DataCheckLinkTest, MessageMovesTheOpenEditorAfterAskingFirst)
{
    testing_support::FakeEditor editor;
    writeXml(kHead + Element("DJK", "2008", "  1001  ") + "</DataSoures>");
    ModMCD::CheckInfoT CheckInfo;
    ModMCD::OnCheckInfoMessage(CheckInfo); // editor closed: nothing but the read
    EXPECT_TRUE(editor.calls.isEmpty());
    // The reader keeps the blanks around the number. They are taken off on the way to the editor,
    // which is why the editor's number further down is plain 1001.
    EXPECT_EQ(CheckInfo.djh, QStringLiteral("  1001  "));
    shell::SetEditor(&editor);

    ModMCD::OnCheckInfoMessage(CheckInfo);
    // The order matters: the editor is asked first, and what it holds is forgotten only after it
    // has agreed. Turned round, a refusal would come too late to keep the open registration.
    EXPECT_EQ(editor.calls, (QStringList{QStringLiteral("ask"), QStringLiteral("forget"), QStringLiteral("navigate")}));
    EXPECT_EQ(editor.CurrentRegNumber, QStringLiteral("1001"));

    // A failed read still moves to the number held from before; a failed save stops the jump.
    editor.calls.clear();
    // CheckInfo still holds 1001 from the earlier read, and the broken file does not change that,
    // so the jump has somewhere to go.
    writeXml("broken");
    {
        ScriptedDialogs boxes;
        boxes.expectBox(QStringLiteral("读取配置信息失败"), QStringLiteral("提示"), ui::vbInformation);
        ModMCD::OnCheckInfoMessage(CheckInfo);
    }
    EXPECT_EQ(editor.calls, (QStringList{QStringLiteral("ask"), QStringLiteral("forget"), QStringLiteral("navigate")}));
    editor.calls.clear();
    // The editor now answers the question with no. The file names 1002 to make a jump that
    // happened all the same visible in the number.
    editor.keepGoing = false;
    writeXml(kHead + Element("DJK", "2008", "1002") + "</DataSoures>");
    ModMCD::OnCheckInfoMessage(CheckInfo);
    EXPECT_EQ(editor.calls, QStringList{QStringLiteral("ask")});
    EXPECT_EQ(editor.CurrentRegNumber, QStringLiteral("1001"));
}

// ---- The checks on a small database.

class DataCheckEngineTest : public ProgramFolderTest {
protected:
    // Runs the engine with a single indicator switched on, so findings of the other three cannot
    // mix in. The indicator is used as an index and must lie between 0 and 3. Each call opens the
    // database anew for reading, so rows must be fully written before it is called.
    std::vector<datacheck::Finding> findings(int indicator, const QString& prefix = QStringLiteral("00"))
    {
        datacheck::Indicators on{false, false, false, false};
        on[static_cast<size_t>(indicator)] = true;
        sqlite3* db = nullptr;
        sqlite3_open_v2(db_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        std::vector<datacheck::Finding> out;
        datacheck::RunChecks(db, on, prefix, [&out](const datacheck::Finding& f) { out.push_back(f); });
        sqlite3_close(db);
        return out;
    }
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        db_ = copyTemplate(path(QStringLiteral("djk.mdb")));
    }
    // Path of the database that findings() opens. The rule test points it to a fresh copy for each
    // case.
    QString db_;
};

// One rule of an indicator: registration 1001 has a row that trips it, 1002 one that just passes,
// and 2001 (another kind) the tripping values again.
struct RuleCase {
    // The one indicator switched on for this case.
    int indicator;
    const char* table;    // where the three rows go
    const char* columns;  // their columns after 登记号
    // Goes into the INSERT as SQL text: text values bring their own quotes, a missing value is
    // written NULL, and several columns take their values in the same order, parted by commas.
    const char* tripping; // values of 1001's and 2001's rows
    const char* passing;  // values of 1002's row
    // Cut at its first space: what stands before it is the table and column the case looks at. The
    // message after it may hold further spaces.
    const char* finding;  // "table.column message": once for 1001, nothing on that column for 1002
    // SQL run as a script after the three rows are in, for rules that compare one table with
    // another.
    const char* more = ""; // further rows the case needs
    // "00" ties the county codes to no province: 110101 passes under it but trips under "12".
    const char* prefix = "00";
};

using datacheck::Codes;
using datacheck::Consistency;
using datacheck::Required;
using datacheck::Values;

// Ranges are tried right at their edges: 109999 trips and 110000 passes, 660000 trips and 659999
// passes. For coordinates the digits before the point count: an X of 345678.9 has six and trips,
// while 3456789 with seven and 40.5 with two pass; a Y of 3945678.5 has seven and trips, while
// 39456789.5 with eight passes. Each case gets its own database, so the order of the rows is free.
const RuleCase kRuleCases[] = {
    // 必填: blank is Null, empty or blanks only; a 0 is filled.
    {Required, "查明", "探矿权人", "'   '", "'甲'", "查明.探矿权人 以下数据没有填写"},
    {Required, "登记", "填表日期", "NULL", "'2008-01-01'", "登记.填表日期 以下数据没有填写"},
    {Required, "报告", "未用原因1码", "''", "'11000'", "报告.未用原因1码 以下数据没有填写"},
    {Required, "坐标", "矿权坐标", "''", "'1,2'", "坐标.矿权坐标 以下数据没有填写"},
    {Required, "质量", "组分值", "NULL", "0", "质量.组分值 以下数据没有填写"},
    // 数值: both bounds of a range pass.
    {Values, "查明", "行政区代码", "109999", "110000", "查明.行政区代码 行政区代码范围应处于110000至659999之间。"},
    {Values, "查明", "行政区代码", "660000", "659999", "查明.行政区代码 行政区代码范围应处于110000至659999之间。"},
    {Values, "查明", "行政区代码", "NULL", "110101", "查明.行政区代码 行政区代码范围应处于110000至659999之间。"},
    {Values, "查明", "矿区编号", "'109999999'", "'110000000'", "查明.矿区编号 矿区编号范围应处于110000000至659999999之间。"},
    {Values, "查明", "矿区编号", "'660000000'", "'659999999'", "查明.矿区编号 矿区编号范围应处于110000000至659999999之间。"},
    // A coordinate gives at most one line: empty, else 0, else the length of its integer part.
    {Values, "查明", "中心点X坐标", "''", "3456789.12", "查明.中心点X坐标 矿区基本情况 中心点X坐标没有填写。"},
    {Values, "查明", "中心点X坐标", "NULL", "40.5", "查明.中心点X坐标 矿区基本情况 中心点X坐标没有填写。"},
    {Values, "查明", "中心点X坐标", "0", "5.5", "查明.中心点X坐标 矿区基本情况 X坐标错填为0"},
    {Values, "查明", "中心点X坐标", "345678.9", "3456789", "查明.中心点X坐标 矿区基本情况 中心点X坐标有误。"},
    {Values, "查明", "中心点X坐标", "-3456789.1", "40.5", "查明.中心点X坐标 矿区基本情况 中心点X坐标有误。"},
    {Values, "查明", "中心点Y坐标", "''", "39456789.5", "查明.中心点Y坐标 矿区基本情况 中心点Y坐标没有填写。"},
    {Values, "查明", "中心点Y坐标", "0", "116.25", "查明.中心点Y坐标 矿区基本情况 Y坐标错填为0"},
    {Values, "查明", "中心点Y坐标", "5.5", "99.9", "查明.中心点Y坐标 矿区基本情况 中心点Y坐标有误。"},
    {Values, "查明", "中心点Y坐标", "3945678.5", "39456789.5", "查明.中心点Y坐标 矿区基本情况 中心点Y坐标有误。"},
    {Values, "查明", "矿床类型代码", "100", "101", "查明.矿床类型代码 矿床特征及开采技术条件 矿床类型代码范围有误。"},
    {Values, "查明", "矿床类型代码", "9001", "9000", "查明.矿床类型代码 矿床特征及开采技术条件 矿床类型代码范围有误。"},
    {Values, "查明", "方位", "-1", "0", "查明.方位 矿区外部条件 方位应处于0至360。"},
    {Values, "查明", "方位", "361", "360", "查明.方位 矿区外部条件 方位应处于0至360。"},
    {Values, "查明", "矿体最小垂深,矿体最大垂深", "500,300", "300,300",
     "查明.矿体最小垂深 矿床特征及开采技术条件 矿体最小埋深必须小于最大埋深。"},
    {Values, "查明", "矿体最小埋深,矿体最大埋深", "500,300", "300,300", "查明.矿体最小埋深 主要矿体特征 最小埋深必须小于最大埋深。"},
    {Values, "查明", "占全矿区比例", "100.5", "100", "查明.占全矿区比例 主要矿体特征 主矿体资源储量占全矿区比例应介于0～100%。"},
    {Values, "查明", "占全矿区比例", "-1", "0", "查明.占全矿区比例 主要矿体特征 主矿体资源储量占全矿区比例应介于0～100%。"},
    {Values, "查明", "选矿回收率1", "-1", "0", "查明.选矿回收率1 主要矿体特征 选矿回收率应介于0～100%。"},
    {Values, "查明", "选矿回收率1", "100.5", "100", "查明.选矿回收率1 主要矿体特征 选矿回收率应介于0～100%。"},
    // Reserves above basic reserves: one pair in the wrong order suffices, equal ones pass.
    {Values, "资源储量", "储量类型,基础储量类型,金属量1,金属量2", "'111','111b',120,100", "'111','111b',100,100",
     "资源储量.储量类型 查明矿产资源储量 编码为111的储量(包括金属和矿石储量)应小于编码为111b的基础储量。"},
    {Values, "资源储量", "储量类型,基础储量类型,金属量2,矿石量1,矿石量2", "'111','111b',NULL,5,4", "'111','111b',NULL,4,4",
     "资源储量.储量类型 查明矿产资源储量 编码为111的储量(包括金属和矿石储量)应小于编码为111b的基础储量。"},
    {Values, "资源储量", "储量类型,基础储量类型,矿石量1,矿石量2", "'122','122b',5,4", "'122','122b',4,4",
     "资源储量.储量类型 查明矿产资源储量 编码为122的储量(包括金属和矿石储量)应小于编码为122b的基础储量。"},
    {Values, "资源储量", "储量类型,基础储量类型,金属量1,金属量2", "'121','121b',2,1", "'121','121b',1,1",
     "资源储量.储量类型 查明矿产资源储量 编码为121的储量(包括金属和矿石储量)应小于编码为121b的资源储量。"},
    // All six quantities 0; a Null one is not 0.
    {Values, "资源储量", "储量类型,金属量1,矿石量1,金属量2,矿石量2,金属量3,矿石量3", "'111',0,0,0,0,0,0",
     "'111',NULL,0,0,0,0,0",
     "资源储量.金属量1 查明矿产资源储量 一条资源储量记录中至少有一条储量、基础储量、资源量的金属或矿石量不为0。"},
    // No class code (Null, blank or reading as 0) and the three metal quantities 0; a letter code is one.
    {Values, "资源储量", "储量类型,基础储量类型,资源量类型,金属量1,金属量2,金属量3", "'0',NULL,'',0,0,0",
     "NULL,NULL,'2S11',0,0,0",
     "资源储量.储量类型 查明矿产资源储量 矿产或统计对象的矿石类型或品级的质量记录存在时应有相应的资源储量记录。"},
    {Values, "资源储量", "储量类型,基础储量类型,资源量类型,金属量1,金属量2,金属量3", "'00',NULL,' 0.0 ',0,0,0",
     "'00',NULL,NULL,0,0,NULL",
     "资源储量.储量类型 查明矿产资源储量 矿产或统计对象的矿石类型或品级的质量记录存在时应有相应的资源储量记录。"},
    // Negative quantities of the registration's own reserves only.
    {Values, "资源储量", "矿石量3,扣矿区编号", "-1,NULL", "-1,'110000009'", "资源储量.金属量1 储量数据小于零!"},
    {Values, "资源储量", "金属量2,扣矿区编号", "-0.5,'  '", "0,NULL", "资源储量.金属量1 储量数据小于零!"},
    // 代码: a county of the province's list.
    {Codes, "查明", "行政区代码", "110100", "110101", "查明.行政区代码 行政区代码不是本省词表中的县级行政区代码。"},
    {Codes, "查明", "行政区代码", "110101", "120101", "查明.行政区代码 行政区代码不是本省词表中的县级行政区代码。", "",
     "12"},
    {Codes, "资源储量", "矿产代码", "99999", "11001", "资源储量.矿产代码 矿产代码与词表不符。"},
    {Codes, "质量", "矿产代码", "99999", "11001", "质量.矿产代码 矿产代码与词表不符。"},
    // Ore types and grades of the row's own mineral, on own rows only; 0 is none.
    {Codes, "资源储量", "矿产代码,矿石类型", "11001,10099", "11001,10001", "资源储量.矿石类型 矿石类型与词表不符。"},
    {Codes, "资源储量", "矿产代码,矿石类型", "11002,10001", "11002,0", "资源储量.矿石类型 矿石类型与词表不符。"},
    {Codes, "资源储量", "矿产代码,矿石类型,扣矿区编号", "11001,10099,NULL", "11001,10099,'110000009'",
     "资源储量.矿石类型 矿石类型与词表不符。"},
    {Codes, "资源储量", "矿产代码,矿石品级", "11001,99", "11001,1", "资源储量.矿石品级 矿石品级与词表不符。"},
    {Codes, "资源储量", "矿产代码,矿石品级", "11002,1", "11001,30", "资源储量.矿石品级 矿石品级与词表不符。"},
    // Class codes under their own column's 类别; an absent code passes.
    {Codes, "资源储量", "储量类型", "'111b'", "'111'",
     "资源储量.储量类型 查明矿产资源储量 储量编码、基础储量编码、资源量编码与词表不符。"},
    {Codes, "资源储量", "基础储量类型", "'111'", "'2M11'",
     "资源储量.基础储量类型 查明矿产资源储量 储量编码、基础储量编码、资源量编码与词表不符。"},
    {Codes, "资源储量", "资源量类型", "'122b'", "'333'",
     "资源储量.资源量类型 查明矿产资源储量 储量编码、基础储量编码、资源量编码与词表不符。"},
    {Codes, "资源储量", "资源量类型", "'x'", "'00'",
     "资源储量.资源量类型 查明矿产资源储量 储量编码、基础储量编码、资源量编码与词表不符。"},
    {Codes, "资源储量", "矿产组合码", "6", "5", "资源储量.矿产组合码 矿产组合码有错误!"},
    {Codes, "资源储量", "矿产组合码", "0", "1", "资源储量.矿产组合码 矿产组合码有错误!"},
    // 一致: registrations without reserves or quality rows.
    {Consistency, "登记", "", "", "", "登记.登记号 登记无储量数据!",
     "INSERT INTO \"查明\" (\"登记号\",\"矿区编号\") VALUES ('1001','110000001');"
     "INSERT INTO \"资源储量\" (\"登记号\") VALUES ('1002');"
     "INSERT INTO \"质量\" (\"登记号\") VALUES ('1001'),('1002'),('2001');"},
    {Consistency, "登记", "", "", "", "登记.登记号 登记无质量数据!",
     "INSERT INTO \"资源储量\" (\"登记号\") VALUES ('1001'),('1002'),('2001');"
     "INSERT INTO \"质量\" (\"登记号\") VALUES ('1002');"},
    // A reserves key needs a quality row that is no average and has its component name; a quality
    // type that is not a number matches no type, not even 0.
    {Consistency, "资源储量", "矿产代码,统计对象,矿石类型,矿石品级", "11001,0,10001,1", "11001,0,10001,1",
     "资源储量.矿石类型 有储量无对应质量数据!",
     "INSERT INTO \"质量\" (\"登记号\",\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\",\"组分名\",\"均值标识\") VALUES "
     "('1001',11001,0,'10001','1','Fe',1),('1002',11001,0,'10001','1','Fe',0);"},
    {Consistency, "资源储量", "矿产代码,统计对象,矿石类型,矿石品级", "11001,0,0,1", "11001,0,0,1",
     "资源储量.矿石类型 有储量无对应质量数据!",
     "INSERT INTO \"质量\" (\"登记号\",\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\",\"组分名\") VALUES "
     "('1001',11001,0,'abc','1','Fe'),('1002',11001,0,'0','1','Fe');"},
    {Consistency, "资源储量", "矿产代码,统计对象,矿石类型,矿石品级", "11001,0,10001,1", "11001,0,10001,1",
     "资源储量.矿石类型 有储量无对应质量数据!",
     "INSERT INTO \"质量\" (\"登记号\",\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\",\"组分名\") VALUES "
     "('1001',11001,0,'10001','1','  '),('1002',11001,0,'10001','1','Fe');"},
    // Several type and grade pairs of one mineral need an average row; one pair on two rows does not.
    {Consistency, "资源储量", "矿产代码,统计对象,矿石类型,矿石品级", "11001,0,10001,1", "11001,0,10001,1",
     "资源储量.矿石品级 储量有多类型、品级无对应质量均值数据!",
     "INSERT INTO \"资源储量\" (\"登记号\",\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\") VALUES "
     "('1001',11001,0,10001,2),('1002',11001,0,10001,2);"
     "INSERT INTO \"质量\" (\"登记号\",\"矿产代码\",\"统计对象\",\"均值标识\") VALUES ('1002',11001,0,1);"},
    {Consistency, "资源储量", "矿产代码,统计对象,矿石类型,矿石品级", "11001,0,10001,1", "11001,0,10001,1",
     "资源储量.矿石品级 储量有多类型、品级无对应质量均值数据!",
     "INSERT INTO \"资源储量\" (\"登记号\",\"矿产代码\",\"统计对象\",\"矿石类型\",\"矿石品级\") VALUES "
     "('1001',11001,0,10002,1),('1002',11001,0,10001,1);"},
};

TEST_F(DataCheckEngineTest, EachRuleTripsOnOneRowAndJustPassesOnTheOther)
{
    for (const RuleCase& c : kRuleCases) {
        const QString finding = QString::fromUtf8(c.finding);
        // For "查明.方位 矿区外部条件 ..." this gives "查明.方位", the form in which a finding's table and
        // column are joined below.
        const QString where = finding.section(u' ', 0, 0);
        const std::string name = QStringLiteral("%1 %2 %3 / %4").arg(where, QString::fromUtf8(c.columns),
                                                                       QString::fromUtf8(c.tripping),
                                                                       QString::fromUtf8(c.passing)).toStdString();
        // A fresh copy for every case: rows left by an earlier one would trip rules of their own
        // and reuse the same three numbers.
        db_ = copyTemplate(path(QStringLiteral("case.mdb")));
        QString area;
        {
            db::ConnectionPtr conn = db::Connection::Open(db_);
            // The comma is added only when there are columns. A case without any, like those on
            // 登记, inserts the bare numbers: ('1001'),('1002'),('2001').
            const QString columns = *c.columns ? QStringLiteral(",") + QString::fromUtf8(c.columns) : QString();
            const auto row = [](const char* djh, const char* values) {
                return QStringLiteral("('%1'%2)").arg(QString::fromUtf8(djh),
                                                      *values ? u',' + QString::fromUtf8(values) : QString());
            };
            conn->execute(QStringLiteral("INSERT INTO \"%1\" (\"登记号\"%2) VALUES %3,%4,%5")
                              .arg(QString::fromUtf8(c.table), columns, row("1001", c.tripping),
                                   row("1002", c.passing), row("2001", c.tripping)));
            conn->executeScript(QString::fromUtf8(c.more));
            // The area number that the engine must attach to findings of 1001. It stays empty when
            // 1001 has no row in 查明 or none of its columns there gave one, and then the finding's
            // area must be empty as well.
            const db::Recordset rs = conn->query(QStringLiteral("SELECT \"矿区编号\" FROM \"查明\" WHERE \"登记号\"='1001'"));
            if (rs.rowCount() > 0)
                area = rs.row(0)[0].toText();
        }
        // Findings are sorted by registration. For 2001 everything counts, whatever the column,
        // because that kind must not be checked at all; this is why it is looked at before the
        // filter on the column.
        QStringList tripped, passed, otherKind;
        for (const datacheck::Finding& f : findings(c.indicator, QString::fromUtf8(c.prefix))) {
            const QString text = f.table + u'.' + f.column + u' ' + f.message;
            if (f.djh == QLatin1String("2001"))
                otherKind << text;
            // The rows fill few columns and so trip other rules of the same indicator too; those
            // findings are no concern of this case.
            if (f.table + u'.' + f.column != where)
                continue;
            if (f.djh == QLatin1String("1001")) {
                tripped << text;
                EXPECT_EQ(f.kqbh, area) << name;
            } else if (f.djh == QLatin1String("1002")) {
                passed << text;
            }
        }
        // Compared as whole lists: the rule must trip exactly once with exactly this message, so a
        // doubled finding fails just like a missing one.
        EXPECT_EQ(tripped, QStringList{finding}) << name;
        EXPECT_EQ(passed, QStringList()) << name;
        EXPECT_EQ(otherKind, QStringList()) << name;
    }
}

// The findings window's rows: each finding once, in the order found, with the table, column and
// message of its own query also when queries alternate; the view hears of new rows in batches.
TEST(DataCheckFindings, RowsAreTheFindingsInOrderEachWithItsOwnQuery)
{
    using datacheck::Finding;
    // The fifth finding repeats the first word for word and must still get its own row. The third
    // goes back to the query of the first after another one came between, and the second has no
    // area number.
    const Finding found[] = {
        {"1001", "110000001", "查明", "矿区编号", "必填项为空"},
        {"1002", "", "登记", "填表人", "必填项为空"},
        {"1003", "110000003", "查明", "矿区编号", "必填项为空"},
        {"1004", "110000004", "质量", "品位", "数值超出范围"},
        {"1001", "110000001", "查明", "矿区编号", "必填项为空"},
    };
    datacheck::FindingsModel model;
    // Must listen before the first flush, or that batch would not be counted.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 3; ++i)
        model.add(found[i]);
    // add() only collects. The rows exist for the view from flush() on, which is what spares it a
    // signal for each finding.
    EXPECT_EQ(model.rowCount(), 0) << "not told before the batch ends";
    model.flush();
    for (int i = 3; i < 5; ++i)
        model.add(found[i]);
    model.flush();
    model.flush();
    // Three flushes but two signals: the last one had nothing waiting and must stay silent, as an
    // insertion of no rows is not allowed in a Qt model.
    EXPECT_EQ(inserted.count(), 2);
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 5);
    for (int r = 0; r < 5; ++r) {
        const Finding& f = found[r];
        const QString cells[] = {f.djh, f.kqbh, f.table, f.column, f.message};
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(model.index(r, c).data().toString(), cells[c]) << r << "," << c;
        // The finding is put together again from its row. The window needs it whole to report the
        // one chosen.
        const Finding back = model.findings().at(r);
        EXPECT_EQ(back.djh, f.djh);
        EXPECT_EQ(back.message, f.message);
    }
    EXPECT_TRUE(model.index(1, 1).data().toString().isEmpty());
    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"登记号", "矿区编号", "表", "字段", "问题"}));
}

TEST_F(DataCheckEngineTest, TheProvincePrefixIsAValueNeverStatementText)
{
    {
        db::ConnectionPtr conn = db::Connection::Open(db_);
        // Both codes are counties of the word list, so what decides between them is the prefix
        // alone.
        conn->execute(QStringLiteral("INSERT INTO \"查明\" (\"登记号\",\"行政区代码\") VALUES ('1001',110101),('1002',120101)"));
    }
    // Gives the registrations whose county code is refused under this prefix; findings on other
    // columns are left out.
    const auto outside = [this](const char* prefix) {
        QStringList numbers;
        for (const datacheck::Finding& f : findings(Codes, QString::fromUtf8(prefix)))
            if (f.column == QStringLiteral("行政区代码"))
                numbers << f.djh;
        return numbers;
    };
    // 110101 begins with 11 and passes, 120101 does not and is reported.
    EXPECT_EQ(outside("11"), QStringList{QStringLiteral("1002")});
    // A quote is text to compare with, so no code begins with it.
    EXPECT_EQ(outside("1'"), (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
}

TEST_F(DataCheckEngineTest, IndicatorsAreAllOnWithoutTheirFileAndKeptInTheFolder)
{
    // The folder is new and has no file of indicators yet, which counts as all four on.
    EXPECT_EQ(datacheck::LoadIndicators(dir_.path()), (datacheck::Indicators{true, true, true, true}));
    ASSERT_TRUE(datacheck::SaveIndicators(dir_.path(), {true, false, true, false}));
    EXPECT_EQ(datacheck::LoadIndicators(dir_.path()), (datacheck::Indicators{true, false, true, false}));
    // Switches on the second indicator alone; the queries handed out must then all belong to
    // Values, so the position in the list and the constant have to agree.
    const datacheck::Indicators on{false, true, false, false};
    for (const auto& q : datacheck::Queries(on, QStringLiteral("00")))
        EXPECT_EQ(q.indicator, datacheck::Values);
    // The path is the part between Dbq= and the next semicolon; what stands before and after it is
    // ignored.
    EXPECT_EQ(datacheck::DatabaseOfConnectionText(QStringLiteral("PROVIDER=MSDASQL;Dbq=/d/djk.mdb;Uid=Admin")),
              QStringLiteral("/d/djk.mdb"));
}

// ---- The real component in a program folder.

// The main window as the component sees it: it counts the jumps (message 602) it is told.
struct JumpWindow : QWidget {
    int seen = 0;
    // Run inside the delivery of the jump, so a test can see what state the component is in at
    // that very moment. It may stay empty.
    std::function<void()> onJump;
    bool event(QEvent* e) override
    {
        // The jump comes as an event type of the program's own, for which QWidget has no handler
        // to override. Everything else must go on to QWidget, or the window would neither paint
        // nor close.
        if (static_cast<int>(e->type()) != shell::kCheckInfoEventType)
            return QWidget::event(e);
        ++seen;
        if (onJump)
            onJump();
        return true;
    }
};

// The component needs no more of the main window than its widget; the other members give neutral
// answers so that the port can be used at all.
struct WindowPort : shell::MainWindowPort {
    // Not owned: the test's window must outlive its use through the port.
    QWidget* w = nullptr;
    void setStatusText(int, const QString&) override {}
    QString statusText(int) const override { return {}; }
    void setButtonPressed(const QString&, bool) override {}
    bool buttonPressed(const QString&) const override { return false; }
    void setButtonEnabled(const QString&, bool) override {}
    bool buttonEnabled(const QString&) const override { return true; }
    void setMenuEnabled(const QString&, int, bool) override {}
    bool menuEnabled(const QString&, int) const override { return true; }
    void fireToolbar(const QString&) override {}
    QWidget* widget() override { return w; }
    QWidget* addChildWindow(QWidget* c) override { return c; }
};

// The stand-in main window for the length of a test.
struct StandInMain {
    WindowPort port;
    explicit StandInMain(QWidget& w)
    {
        port.w = &w;
        // The program keeps the address of a member of this object, so the object must stay where
        // it is until its destructor takes the address back.
        shell::SetMainWindow(&port);
    }
    // Tests make this after their window, so it goes first and the program never points to a
    // window already destroyed. A test that has withdrawn the port earlier just sets null a second
    // time.
    ~StandInMain() { shell::SetMainWindow(nullptr); }
};

// The component's window while it is open, else null.
QWidget* CheckWindowShown()
{
    // Searched afresh on every call, since the drivers ask before the window exists and again
    // after it has closed; one that is hidden but not yet destroyed does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("DataCheckWindow") && w->isVisible())
            return w;
    return nullptr;
}

// Like ButtonOf, needs a window that is not null and gives null when it has no such child. The
// drivers therefore ask for CheckWindowShown first.
QTableView* FindingsOf(QWidget* w) { return w->findChild<QTableView*>(QStringLiteral("Findings")); }
QPushButton* ButtonOf(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }

// Holds the component's checks, on their own thread, after the first step that found something,
// until the test lets them go: what the test does meanwhile happens while the checks surely run.
class HeldChecks {
public:
    explicit HeldChecks(const QString& component) : library_(component)
    {
        // Loading can fail and the library may lack the hook; set_ then stays null, and hooked()
        // tells the test so before it relies on the hold.
        if (library_.load())
            set_ = reinterpret_cast<SetHook>(library_.resolve("ql_data_check_set_test_step_hook"));
        // Must be set before RunDataCheck starts the checks, or the first step with findings could
        // slip by unheld.
        if (set_)
            set_(&HeldChecks::onStep, this);
    }
    ~HeldChecks()
    {
        // Let go first, then take the hook away: a step still waiting uses the mutex and condition
        // of this object, which are about to be destroyed.
        release();
        if (set_)
            set_(nullptr, nullptr);
        library_.unload();
    }
    HeldChecks(const HeldChecks&) = delete;
    HeldChecks& operator=(const HeldChecks&) = delete;

    bool hooked() const { return set_ != nullptr; }
    bool holding() const
    {
        // Asked by the test's thread while the checks' thread writes the flag, so both sides go
        // through the mutex.
        const std::lock_guard lock(m_);
        return holding_;
    }
    void release()
    {
        const std::lock_guard lock(m_);
        // Stays set for good: later steps see it and pass without waiting, so the checks are held
        // once at most.
        released_ = true;
        wake_.notify_all();
    }

private:
    using Hook = void (*)(void*, int, int);
    using SetHook = void (*)(Hook, void*);
    // The hook takes a plain function and a pointer, hence static with the object passed as self.
    // It runs on the checks' thread and stops that thread alone; the window's loop goes on, which
    // is what lets the test click meanwhile.
    static void onStep(void* self, int, int foundSoFar)
    {
        auto* h = static_cast<HeldChecks*>(self);
        // Steps before the first finding pass, because the tests need a row to choose from or to
        // keep.
        if (foundSoFar == 0)
            return;
        std::unique_lock lock(h->m_);
        // Looked at under the same lock as release(), so letting go before this step arrives is
        // not lost and the wait does not begin.
        if (h->released_)
            return;
        h->holding_ = true;
        // Bounded: a test that fails before it lets them go must not leave the checks held for ever.
        h->wake_.wait_for(lock, std::chrono::seconds(120), [h] { return h->released_; });
        h->holding_ = false;
    }

    QLibrary library_; // the component the program loads: the same file, so the same hook
    SetHook set_ = nullptr;
    mutable std::mutex m_;
    std::condition_variable wake_;
    // This flag and the next are shared between the two threads and touched under m_ only.
    bool holding_ = false;
    bool released_ = false;
};

TEST_F(DataCheckLinkTest, RealComponentReportsAChosenFindingToTheMainWindow)
{
    const QString dbPath = realComponentOn(QStringLiteral(
        "insert into \"查明\" (\"登记号\",\"矿区编号\") values ('1001','110000001')"));
    ASSERT_FALSE(dbPath.isEmpty());
    JumpWindow window;
    StandInMain main(window);

    // Driven once the checks are over and the window waits on the clerk: 关闭 is enabled then.
    testing_support::DriveWhen drive(
        QStringLiteral("the data-check window with its checks done (关闭 enabled)"),
        [] { return CheckWindowShown() && ButtonOf(CheckWindowShown(), "Close")->isEnabled(); },
        [] {
            QWidget* w = CheckWindowShown();
            QTableView* table = FindingsOf(w);
            // Negative when the number is not listed; no row is chosen then, and the expectations
            // after the run fail instead of the driver.
            const int r = testing_support::RowOf(table, QStringLiteral("1001"));
            if (r >= 0)
                table->setCurrentIndex(table->model()->index(r, 0));
            ButtonOf(w, "Locate")->click();
            ButtonOf(w, "Close")->click();
        });
    // Does not return before the window is closed, so the driver that closes it has to exist
    // beforehand.
    ModMCD::RunDataCheck(1, QStringLiteral("登记库查明"));
    shell::SetMainWindow(nullptr);
    EXPECT_TRUE(drive.done());
    // The jump may still be waiting in the event queue after the call has returned; it is
    // delivered here so that the count is final.
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.seen, 1);
    // Read into empty values, so the number, year and area below can only come from the report the
    // component wrote.
    const ModMCD::CheckInfoT read = ModMCD::ReadCheckInfoXml({});
    EXPECT_EQ(read.djh, QStringLiteral("1001"));
    EXPECT_EQ(read.nd, 2009);
    EXPECT_EQ(read.kqbh, QStringLiteral("110000001"));
}

// A finding double-clicked while the checks still read the database is reported once they are done:
// the main window's jump may save, and a save while the component held its read would wait out the
// busy time and fail.
TEST_F(DataCheckLinkTest, AFindingChosenDuringTheCheckIsReportedWhenTheCheckHoldsNothing)
{
    const QString dbPath = realComponentOn(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO \"查明\" (\"登记号\",\"矿区编号\") SELECT i, '110000001' FROM n"));
    ASSERT_FALSE(dbPath.isEmpty());
    JumpWindow window;
    StandInMain main(window);
    // -1 is no result code of SQLite, so a jump that never came cannot pass for a successful
    // write.
    int writeWhenJumped = -1;
    window.onJump = [&] {
        // What a save of the main window does: a write of the registration database, without waiting.
        sqlite3* other = nullptr;
        // A new SQLite connection has no busy time, so a lock held by the component would give
        // SQLITE_BUSY at once instead of a wait that hides it.
        sqlite3_open_v2(dbPath.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
        // Sets the year to itself: this takes the write lock like any save but leaves the data as
        // it was.
        writeWhenJumped = sqlite3_exec(other, "UPDATE \"参数表\" SET \"年度\"=\"年度\"", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
    // Made after realComponentOn, because the library has to lie in the folder before it can be
    // loaded.
    HeldChecks held(path(QStringLiteral("DataCheckComponent.so")));
    ASSERT_TRUE(held.hooked());

    int seenWhenClicked = -1;
    // Two things must have happened: the checks' thread stands still, and the window has already
    // taken the finding into its list. The second comes later, through the window's own loop.
    testing_support::DriveWhen choose(
        QStringLiteral("a finding listed while the checks are held"),
        [&] { return held.holding() && CheckWindowShown() && FindingsOf(CheckWindowShown())->model()->rowCount() > 0; },
        [&] {
            QTableView* table = FindingsOf(CheckWindowShown());
            EXPECT_FALSE(ButtonOf(CheckWindowShown(), "Close")->isEnabled()) << "the checks still run";
            // The table's cells are drawn on its viewport, and mouse events have to go there, at
            // the middle of the first cell. The single click comes before the double one, as from
            // a real mouse.
            const QRect cell = table->visualRect(table->model()->index(0, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            // Taken before the checks are let go; afterwards a jump would be right and would prove
            // nothing.
            seenWhenClicked = window.seen;
            held.release();
        });
    // Waits for the choice to be made first, so the window is not closed before there is anything
    // to report.
    testing_support::DriveWhen close(
        QStringLiteral("the data-check window with its checks done (关闭 enabled)"),
        [&] { return choose.done() && CheckWindowShown() && ButtonOf(CheckWindowShown(), "Close")->isEnabled(); },
        [] { ButtonOf(CheckWindowShown(), "Close")->click(); });
    ModMCD::RunDataCheck(1, QStringLiteral("登记库查明"));
    shell::SetMainWindow(nullptr);
    QCoreApplication::sendPostedEvents(&window);
    ASSERT_TRUE(choose.done());
    EXPECT_EQ(seenWhenClicked, 0) << "nothing is reported while the checks run";
    // Exactly one: the choice made during the checks is neither lost nor reported twice.
    EXPECT_EQ(window.seen, 1);
    EXPECT_EQ(writeWhenJumped, SQLITE_OK);
    EXPECT_FALSE(ModMCD::ReadCheckInfoXml({}).djh.isEmpty());
}

// 停 止 while the checks run (they run beside the window, which keeps taking events): the running
// statement is interrupted, the findings so far stay listed, the stop is told, and the window stays
// open to choose from them; the call reports no error.
TEST_F(DataCheckLinkTest, AStopDuringTheCheckKeepsTheFindingsSoFarAndSaysSo)
{
    const QString dbPath = realComponentOn(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
        "INSERT INTO \"查明\" (\"登记号\",\"矿区编号\") SELECT i, '110000001' FROM n"));
    ASSERT_FALSE(dbPath.isEmpty());
    // Every finding of the whole check, counted by the engine itself.
    int all = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // Uses the indicators the program folder gives, so the number is that of a full run to the
        // end. It is the upper mark for the stopped run.
        datacheck::RunChecks(db, datacheck::LoadIndicators(program::Folder()), QStringLiteral("00"),
                             [&all](const datacheck::Finding&) { ++all; }, {});
        sqlite3_close(db);
    }
    JumpWindow window;
    StandInMain main(window);
    HeldChecks held(path(QStringLiteral("DataCheckComponent.so")));
    ASSERT_TRUE(held.hooked());

    testing_support::DriveWhen stop(
        QStringLiteral("a finding listed while the checks are held, with 停 止 shown"),
        [&] {
            QWidget* w = CheckWindowShown();
            return held.holding() && w && ButtonOf(w, "Stop")->isVisible() && FindingsOf(w)->model()->rowCount() > 0;
        },
        [&] {
            // Stop is pressed while the checks are still held and only then are they let go, so
            // the stop surely falls in the middle of the run, however fast the machine is.
            ButtonOf(CheckWindowShown(), "Stop")->click();
            held.release();
        });
    QString told;
    int listedAtTheEnd = -1;
    // 关闭 is driven only once the box is answered: from a driver made then, whose first pass comes
    // in the window's own loop (a click while the box's loop winds down would be lost).
    std::optional<testing_support::DriveWhen> close;
    testing_support::DriveWhen answer(
        QStringLiteral("the box that tells the stop"),
        [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Read before the box is accepted, as it may be gone afterwards.
            told = box->text();
            box->accept();
            close.emplace(
                QStringLiteral("the data-check window with its checks stopped (关闭 enabled)"),
                [] { return CheckWindowShown() && ButtonOf(CheckWindowShown(), "Close")->isEnabled(); },
                [&] {
                    // Counted at the last moment before closing, when the findings still on their
                    // way from the checks' thread have been listed.
                    listedAtTheEnd = FindingsOf(CheckWindowShown())->model()->rowCount();
                    ButtonOf(CheckWindowShown(), "Close")->click();
                });
        });
    ScriptedDialogs boxes; // an error of the call would be a box the script does not expect
    ModMCD::RunDataCheck(1, QStringLiteral("登记库查明"));
    shell::SetMainWindow(nullptr);
    EXPECT_TRUE(boxes.allAnswered());
    ASSERT_TRUE(stop.done());
    EXPECT_EQ(told, QStringLiteral("已停止，数据库未作任何修改。"));
    EXPECT_GT(listedAtTheEnd, 0);
    // Below the full count, which proves that the run was really cut short and not merely reported
    // as stopped.
    EXPECT_LT(listedAtTheEnd, all);
    // Nothing was chosen, so the main window must hear of no jump.
    EXPECT_EQ(window.seen, 0);
}

TEST_F(DataCheckLinkTest, MessageOnTheMainWindowShowsTheReportedRegistrationInTheOpenEditor)
{
    // No component takes part: the test posts the message itself and needs only the report file.
    ModMCD::SetComponentFactory({});
    openRegistrationDb();
    // Two registrations, so that showing the second is a real move. Their area names end in the
    // last digit of the number, 矿区1 and 矿区3, which tells the records apart on screen.
    for (const char* n : {"1410102242001", "1410102242003"}) {
        MAINBAS::vars.AdoConn->execute(QStringLiteral("INSERT INTO \"登记\" (\"登记号\") VALUES (?)"), {db::Value(n)});
        MAINBAS::vars.AdoConn->execute(QStringLiteral("INSERT INTO \"查明\" (\"登记号\", \"矿区名称\") VALUES (?, ?)"),
                                       {db::Value(n), db::Value(QStringLiteral("矿区") + QString::fromUtf8(n).right(1))});
    }
    shell::Windows().clear();
    auto main = std::make_unique<TabMain>();
    main->MDIForm_Load();
    main->show();
    // Ties message 602 to the code that reads the report and moves the editor; it has to be in
    // place before the message is posted.
    checks::RegisterDataCheckLink();
    NewTab::Open();
    NewTab* tab = NewTab::instance();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(shell::Editor(), tab);
    writeXml(kHead + Element("DJK", "2009", " 1410102242003 ") + "</DataSoures>");
    // Posted to the window's handle and not called directly, so the whole way from the message to
    // the editor is tried.
    ui::PostToHandle(ui::HandleOf(main.get()), 602);
    QCoreApplication::sendPostedEvents(main.get());
    EXPECT_EQ(TabParts(tab).CurrentRegNumber, QStringLiteral("1410102242003"));
    // The number alone could have been set without loading anything; the area name shows that the
    // record's data came with it.
    EXPECT_EQ(editor::BoxText(TabParts(tab).Kn2Data[3]), QStringLiteral("矿区3"));
    // The handler is taken away before the window closes, so that it does not stay registered for
    // the tests that follow.
    shell::SetCheckInfoHandler({});
    main->close();
    main.reset();
    shell::Windows().clear();
}

} // namespace
