#include "data_import_all.h"
#include "exchange_file.h"
#include "field_copy_rule.h"
#include "import_all.h"

#include "db.h"
#include "fake_editor.h"
#include "fake_main_window.h"
#include "program.h"
#include "program_state.h"
#include "refusal_report.h"
#include "test_support.h"
#include "text_viewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

const QString kHeld = QStringLiteral("1110101001001"); // in both databases
const QString kNew = QStringLiteral("1110101001002");  // only in the import file
const QString kOther = QStringLiteral("2110101001001"); // an 占用 registration of the import file

void addRegistration(db::Connection& c, const QString& number, const QString& name, int region)
{
    const QString kind = number.startsWith(u'2') ? QStringLiteral("占用") : QStringLiteral("查明");
    c.execute(QStringLiteral("INSERT INTO %1 (登记号, 矿区名称, 行政区代码) VALUES (?, ?, ?)").arg(kind), {number, name, region});
    c.execute(QStringLiteral("INSERT INTO 登记 (登记号, 填报单位) VALUES (?, ?)"), {number, name});
    c.execute(QStringLiteral("INSERT INTO 报告 (登记号) VALUES (?)"), {number});
    c.execute(QStringLiteral("INSERT INTO 资源储量 (登记号, 矿产代码, 金属量1, 显示序号) VALUES (?, 11002, 5.5, 101)"), {number});
    c.execute(QStringLiteral("INSERT INTO 质量 (登记号, 矿产代码, 组分名, 显示序号) VALUES (?, 11002, 'Fe', 101)"), {number});
    c.execute(QStringLiteral("INSERT INTO 坐标 (登记号, 矿权坐标) VALUES (?, '1,')"), {number});
}

// The registration database holds kHeld; the import file holds kHeld (other content), kNew and kOther.
class AppendImportTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        openRegistrationDb();
        addRegistration(conn(), kHeld, QStringLiteral("本库"), 110101);
        source_ = copyTemplate(path(QStringLiteral("source.mdb")));
        auto src = db::Connection::Open(source_);
        addRegistration(*src, kHeld, QStringLiteral("外库"), 110102);
        addRegistration(*src, kNew, QStringLiteral("新增"), 110101);
        addRegistration(*src, kOther, QStringLiteral("占用"), 110101);
    }
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }
    db::ConnectionPtr openSource() { return db::Connection::Open(source_, db::Connection::Mode::ReadOnly); }
    // Rows per table of one number in the registration database.
    QString rowsOf(const QString& number)
    {
        QStringList out;
        for (const char* t : {"查明", "占用", "登记", "报告", "质量", "资源储量", "坐标"})
            out << QString::number(testing_support::CountRegistrationRows(conn(), t, number));
        return out.join(u',');
    }
    QString source_;
};

TEST_F(AppendImportTest, NewNumbersAreAppendedAndAHeldOneIsLeftOutWhole)
{
    const struct Case {
        bool allKinds;
        const char* other; // rows of kOther afterwards
    } cases[] = {{false, "0,0,0,0,0,0,0"}, {true, "0,1,1,1,1,1,1"}};
    for (const auto& c : cases) {
        openRegistrationDb();
        addRegistration(conn(), kHeld, QStringLiteral("本库"), 110101);
        QStringList refused;
        import_all::AppendAllTables(*openSource(), conn(), c.allKinds,
                                    {[&](const QString& n) { refused << n; }, {}, nullptr, {}});
        EXPECT_EQ(refused, QStringList{kHeld}) << c.allKinds;
        EXPECT_EQ(rowsOf(kNew), QStringLiteral("1,0,1,1,1,1,1")) << c.allKinds;
        EXPECT_EQ(rowsOf(kHeld), QStringLiteral("1,0,1,1,1,1,1")) << c.allKinds; // no child merged
        EXPECT_EQ(conn().query(QStringLiteral("SELECT 矿区名称 FROM 查明 WHERE 登记号=?"), {kHeld}).field(0).toText(),
                  QStringLiteral("本库"));
        EXPECT_EQ(rowsOf(kOther), QString::fromUtf8(c.other)) << c.allKinds;
    }
}

TEST_F(AppendImportTest, ANumberListedTwiceInTheKindTablesIsAppendedOnceWithItsRows)
{
    const struct Case {
        const char* number;
        const char* again; // the kind table listing it a second time
        const char* rows;  // its rows afterwards
    } cases[] = {
        {"1110101001003", "查明", "1,0,1,1,1,1,1"},
        {"1110101001003", "占用", "1,0,1,1,1,1,1"},
        {"2110101001003", "占用", "0,1,1,1,1,1,1"},
    };
    for (const auto& c : cases) {
        const QString number = QString::fromUtf8(c.number);
        openRegistrationDb();
        auto src = db::Connection::Open(copyTemplate(path(QStringLiteral("twice.mdb"))));
        addRegistration(*src, number, QStringLiteral("先"), 110101);
        src->execute(QStringLiteral("INSERT INTO %1 (登记号, 矿区名称) VALUES (?, '后')").arg(QString::fromUtf8(c.again)), {number});
        QStringList refused;
        import_all::AppendAllTables(*src, conn(), true, {[&](const QString& n) { refused << n; }, {}, nullptr, {}});
        EXPECT_EQ(refused, QStringList{number}) << c.again;
        EXPECT_EQ(rowsOf(number), QString::fromUtf8(c.rows)) << c.again;
        const QString kind = number.startsWith(u'2') ? QStringLiteral("占用") : QStringLiteral("查明");
        EXPECT_EQ(conn().query(QStringLiteral("SELECT 矿区名称 FROM %1 WHERE 登记号=?").arg(kind), {number}).field(0).toText(),
                  QStringLiteral("先"))
            << c.again;
    }
}

TEST_F(AppendImportTest, ARowWithARefusedValueIsAbandoned)
{
    {
        auto src = db::Connection::Open(source_);
        // A text in a number column of a kind-table row takes its registration along; in a child row
        // only that row is left out.
        src->execute(QStringLiteral("UPDATE 查明 SET 行政区代码 = '东城' WHERE 登记号 = ?"), {kNew});
        src->execute(QStringLiteral("UPDATE 资源储量 SET 金属量1 = 'viel' WHERE 登记号 = ?"), {kOther});
    }
    QStringList refused;
    import_all::AppendAllTables(*openSource(), conn(), true, {[&](const QString& n) { refused << n; }, {}, nullptr, {}});
    EXPECT_EQ(refused, (QStringList{kHeld, kNew, kOther}));
    EXPECT_EQ(rowsOf(kNew), QStringLiteral("0,0,0,0,0,0,0"));
    EXPECT_EQ(rowsOf(kOther), QStringLiteral("0,1,1,1,1,0,1"));
}

TEST_F(AppendImportTest, AFailureOutsideTheRowsAppendsNothing)
{
    db::Connection::Open(source_)->execute(QStringLiteral("DROP TABLE 坐标"));
    const QString before = testing_support::DumpRegistrationTables(conn());
    EXPECT_THROW(import_all::AppendAllTables(*openSource(), conn(), false, {}), std::exception);
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before);
}

// Tables whose rows need no per-row work are copied in one statement each; the rows (in their order),
// the refusals and their order equal those of the row by row copy, which the same run takes inside a
// transaction the caller holds (the file cannot be attached then).
TEST_F(AppendImportTest, TheSetWiseCopyEqualsTheRowByRowCopy)
{
    const struct Case {
        const char* name;
        const char* sourceSql; // run on the import file after the fixture's rows
        int setWise;           // tables copied in one statement, of the 24 the four kinds make
        QStringList refusedToo; // numbers left out besides the held one
    } cases[] = {
        {"clean", "", 24, {}},
        // Clashes: a number twice in one kind table and again in another, a number the target holds,
        // rows without a number, Nulls in number columns, children of no registration.
        {"clashes and Nulls",
         "INSERT INTO 查明 (登记号, 矿区名称) VALUES ('1110101001003', '先');"
         "INSERT INTO 查明 (登记号, 矿区名称) VALUES ('1110101001003', '后');"
         "INSERT INTO 停办 (登记号) VALUES ('1110101001003');"
         "INSERT INTO 质量 (登记号, 矿产代码) VALUES ('1110101001003', NULL);"
         "INSERT INTO 查明 (登记号, 矿区名称, 行政区代码) VALUES (NULL, '无号', NULL);"
         "INSERT INTO 压覆 (登记号) VALUES (NULL);"
         "INSERT INTO 压覆 (登记号) VALUES ('1110101001001');"
         "INSERT INTO 坐标 (登记号, 矿权面积) VALUES ('9990101001001', 1.5);"
         "UPDATE 资源储量 SET 金属量2 = NULL, 矿产组合码 = NULL",
         24, {}},
        // A column the target lacks, at the end of kind tables with nothing left out: the rows go in
        // one statement still, without it.
        {"a column the target lacks",
         "ALTER TABLE 占用 ADD COLUMN 外加 TEXT;"
         "ALTER TABLE 压覆 ADD COLUMN 外加 TEXT;"
         "INSERT INTO 压覆 (登记号, 外加) VALUES ('4110101001001', '多');",
         24, {}},
        // Values the row copy refuses: a text in a number column, a fraction stored in a whole-number
        // column (the kind-table row takes its registration along, the child row goes alone). 查明
        // and 占用's 报告, 质量 and 资源储量 go row by row (the rows each copy takes are judged, not
        // the whole table); 占用's whole number stays as it is.
        {"values to convert",
         "UPDATE 查明 SET 行政区代码 = '东城' WHERE 登记号 = '1110101001002';"
         "UPDATE 资源储量 SET 金属量1 = 'viel' WHERE 登记号 = '2110101001001';"
         "UPDATE 质量 SET 矿产代码 = 11002.5 WHERE 登记号 = '2110101001001';"
         "INSERT INTO 占用 (登记号, 所属矿山编号) VALUES ('2110101001004', 70000);"
         "INSERT INTO 报告 (登记号, 勘查阶段码) VALUES ('2110101001004', 2.5);",
         20, {"1110101001002", "2110101001001", "2110101001004"}},
    };
    for (const auto& c : cases) {
        const QString source = copyTemplate(path(QStringLiteral("cases.mdb")));
        {
            auto src = db::Connection::Open(source);
            addRegistration(*src, kHeld, QStringLiteral("外库"), 110102);
            addRegistration(*src, kNew, QStringLiteral("新增"), 110101);
            addRegistration(*src, kOther, QStringLiteral("占用"), 110101);
            if (*c.sourceSql)
                src->executeScript(QString::fromUtf8(c.sourceSql));
        }
        QString dump[2];
        QStringList refused[2];
        for (int rowByRow = 0; rowByRow < 2; ++rowByRow) {
            openRegistrationDb();
            addRegistration(conn(), kHeld, QStringLiteral("本库"), 110101);
            const auto src = db::Connection::Open(source, db::Connection::Mode::ReadOnly);
            const import_all::AppendHooks hooks{[&](const QString& n) { refused[rowByRow] << n; }, {}, nullptr, {}};
            import_all::AppendResult result;
            if (rowByRow) {
                db::Transaction tx(conn());
                result = import_all::AppendAllTables(*src, conn(), true, hooks);
                tx.commit();
            } else {
                result = import_all::AppendAllTables(*src, conn(), true, hooks);
            }
            EXPECT_EQ(result.setWiseTables, rowByRow ? 0 : c.setWise) << c.name;
            dump[rowByRow] = testing_support::DumpRegistrationTables(conn());
            // Nothing of the run is left on the connection.
            EXPECT_EQ(conn().query(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name <> 'temp'")).field(0).toInt64(), 1)
                << c.name;
            EXPECT_TRUE(conn().query(QStringLiteral("SELECT name FROM sqlite_temp_master")).empty()) << c.name;
        }
        EXPECT_EQ(dump[0], dump[1]) << c.name;
        EXPECT_EQ(refused[0], refused[1]) << c.name;
        EXPECT_TRUE(refused[0].contains(kHeld)) << c.name;
        for (const QString& n : c.refusedToo)
            EXPECT_TRUE(refused[0].contains(n)) << c.name << " " << n.toStdString();
        EXPECT_GT(dump[0].count(u'\n'), c.refusedToo.isEmpty() ? 12 : 10) << c.name;
    }
}

TEST(FieldCopyRule, DatesOfTheYears100To1000AreReportedAndEmptied)
{
    ScriptedDialogs dialogs;
    db::PlannedColumn date;
    date.target = {QStringLiteral("审批日期"), QStringLiteral("DATETIME"), db::adDate};
    date.sourceColumn = date.target;
    db::CopyRow row;
    row.position = 3;
    const struct Case {
        const char* value;
        bool emptied;
    } cases[] = {{"0999-05-01 00:00:00", true}, {"0100-01-01 00:00:00", true}, {"1000-12-31 00:00:00", true},
                 {"1001-01-01 00:00:00", false}, {"0099-01-01 00:00:00", false}, {"2020-01-01 00:00:00", false}};
    for (const auto& c : cases) {
        if (c.emptied)
            dialogs.expectBoxStarting(QStringLiteral("[登记]表第3条记录字段[审批日期]日期型数据:"), QStringLiteral("错误"),
                                      ui::vbOKOnly | ui::vbCritical);
        const auto v = exchange::FieldCopyValue(QStringLiteral("登记"), row, date, db::Value(c.value));
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->isNull(), c.emptied) << c.value;
    }
    EXPECT_TRUE(dialogs.calls().back().prompt.endsWith(QStringLiteral("错误...")));
    EXPECT_TRUE(dialogs.allAnswered());
}

class DataImportAllTest : public AppendImportTest {
protected:
    void SetUp() override
    {
        AppendImportTest::SetUp();
        ui::SetTextEditorOpener([this](const QString& p) { opened_ << p; });
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs_.allAnswered());
        ui::SetTextEditorOpener({});
        shell::SetEditor(nullptr);
        AppendImportTest::TearDown();
    }
    static QPushButton* button(QDialog& d, const char* name) { return d.findChild<QPushButton*>(QString::fromUtf8(name)); }
    QString backup() const { return path(QStringLiteral("DATABASE_BAKUP.MDB")); }

    // The refusals' report of today, beside the registration database.
    QString report() const { return ui::RefusalReportPath(path(QStringLiteral("djk.mdb")), QStringLiteral("追加导入未导入数据")); }

    FakeMainWindow main_;
    testing_support::FakeEditor editor_;
    ScriptedDialogs dialogs_;
    QStringList opened_;
};

TEST_F(DataImportAllTest, ChoosesBacksUpAppendsReportsAndRelistsTheOpenEditor)
{
    program::SetNow(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    shell::SetEditor(&editor_);
    main_.setButtonPressed(QStringLiteral("IMPORT"), true);
    {
        DataImportAll dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("全部导入"));
        EXPECT_EQ(main_.statusText(1), QStringLiteral("数据库追加导入..."));
        EXPECT_TRUE(dlg.findChild<QLineEdit*>(QStringLiteral("Text1"))->isReadOnly());
        dialogs_.expectBox(QStringLiteral("请先指定导入文件名！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation)
            .expectFile(source_)
            .expectBox(QStringLiteral("共有1个登记号数据重复或有其它错误，未导入。\n清单已保存在文件“") +
                           QDir::toNativeSeparators(report()) + QStringLiteral("”中。"),
                       QStringLiteral("提示"), ui::vbOKOnly | ui::vbExclamation)
            .expectBox(QStringLiteral("数据导入完成！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
        button(dlg, "Command2_0")->click();
        button(dlg, "Command4")->click();
        EXPECT_TRUE(dlg.importFileOpen());
        const QString before = testing_support::DumpRegistrationTables(conn());
        button(dlg, "Command2_0")->click();
        EXPECT_FALSE(dlg.importFileOpen());
        EXPECT_EQ(rowsOf(kNew), QStringLiteral("1,0,1,1,1,1,1"));
        EXPECT_EQ(rowsOf(kOther), QStringLiteral("0,0,0,0,0,0,0"));
        ASSERT_TRUE(QFile::exists(backup()));
        EXPECT_EQ(testing_support::DumpRegistrationTables(*db::Connection::Open(backup())), before);
        EXPECT_EQ(editor_.calls, (QStringList{"settle", "all"}));
        EXPECT_TRUE(main_.buttonPressed(QStringLiteral("IMPORT")));
        EXPECT_EQ(opened_, QStringList{report()});
        EXPECT_EQ(QString::fromUtf8(readFile(QFileInfo(report()).fileName())),
                  QStringLiteral("【追加导入未导入数据】2026-03-04 09:05:07\r\n源文件：") + QDir::toNativeSeparators(source_) +
                      QStringLiteral("\r\n共1条\r\n数据重复或其它错误：登记号【1110101001001】，整个登记未导入。原因：登记数据库中已有该登记号。\r\n\r\n"));
        program::SetNow({});
    }
    EXPECT_FALSE(main_.buttonPressed(QStringLiteral("IMPORT")));
    EXPECT_EQ(main_.statusText(1), QStringLiteral("待命..."));
}

TEST_F(DataImportAllTest, AFailedImportStillLeavesTheBackupAndChangesNothing)
{
    DataImportAll dlg;
    dialogs_.expectFile(source_);
    button(dlg, "Command4")->click();
    db::Connection::Open(source_)->execute(QStringLiteral("DROP TABLE 坐标")); // after the file was accepted
    QFile::remove(backup());
    const QString before = testing_support::DumpRegistrationTables(conn());
    // Nothing was appended: the refusals are not told, the error is.
    dialogs_.expectErrorBox();
    button(dlg, "Command2_0")->click();
    EXPECT_TRUE(QFile::exists(backup()));
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before);
    EXPECT_TRUE(dlg.importFileOpen()); // kept, as after any failure outside the rows
    EXPECT_TRUE(editor_.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(report()));
}

TEST_F(DataImportAllTest, AFailedBackupStopsTheImport)
{
    DataImportAll dlg;
    QDir().mkpath(path(QStringLiteral("DATABASE_BAKUP.MDB/x"))); // a folder where the backup goes
    const QString before = testing_support::DumpRegistrationTables(conn());
    dialogs_.expectFile(source_).expectErrorBox();
    button(dlg, "Command4")->click();
    button(dlg, "Command2_0")->click();
    EXPECT_EQ(testing_support::DumpRegistrationTables(conn()), before);
    EXPECT_TRUE(dlg.importFileOpen());
    EXPECT_FALSE(QFile::exists(exchange::TemporaryBeside(backup())));
}

// The path box only shows the chosen file: keys typed into it, one at a time, change nothing, and it
// does not wear the white of a box that takes typing.
TEST_F(DataImportAllTest, ThePathBoxShowsTheChosenFileAndTakesNoTyping)
{
    DataImportAll dlg;
    dlg.show();
    auto* box = dlg.findChild<QLineEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_NE(box->palette().color(QPalette::Base), dlg.palette().color(QPalette::Base));
    dialogs_.expectFile(source_);
    button(dlg, "Command4")->click();
    ASSERT_EQ(box->text(), source_);
    box->setFocus(Qt::OtherFocusReason);
    box->end(false);
    const struct {
        const char* name;
        std::function<void()> keys;
    } typing[] = {
        {"letters", [box] { QTest::keyClicks(box, QStringLiteral("x.mdb")); }},
        {"backspace", [box] { QTest::keyClick(box, Qt::Key_Backspace); }},
        {"delete at the start", [box] { box->home(false); QTest::keyClick(box, Qt::Key_Delete); }},
        {"cut", [box] { box->selectAll(); QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier); }},
        {"paste", [box] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); }},
    };
    for (const auto& t : typing) {
        t.keys();
        EXPECT_EQ(box->text(), source_) << t.name;
    }
}

TEST_F(DataImportAllTest, ASecondImportReopensTheFileOfThePathBox)
{
    program::SetNow(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    DataImportAll dlg;
    const QString saved = QStringLiteral("\n清单已保存在文件“") + QDir::toNativeSeparators(report()) + QStringLiteral("”中。");
    dialogs_.expectFile(source_)
        .expectBox(QStringLiteral("共有1个登记号数据重复或有其它错误，未导入。") + saved, QStringLiteral("提示"),
                   ui::vbOKOnly | ui::vbExclamation)
        .expectBox(QStringLiteral("数据导入完成！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation)
        .expectBox(QStringLiteral("共有2个登记号数据重复或有其它错误，未导入。") + saved, QStringLiteral("提示"),
                   ui::vbOKOnly | ui::vbExclamation)
        .expectBox(QStringLiteral("数据导入完成！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
    button(dlg, "Command4")->click();
    button(dlg, "Command2_0")->click();
    program::SetNow(QDateTime(QDate(2026, 3, 4), QTime(15, 30)));
    button(dlg, "Command2_0")->click();
    const QString listed = QFileInfo(report()).fileName();
    program::SetNow({});
    EXPECT_EQ(rowsOf(kNew), QStringLiteral("1,0,1,1,1,1,1"));
    EXPECT_TRUE(editor_.calls.isEmpty()); // the editor is closed
    // The second list of the day stands in front of the first, which is kept; each sorted under its header.
    const QString from = QStringLiteral("源文件：") + QDir::toNativeSeparators(source_) + QStringLiteral("\r\n");
    EXPECT_EQ(QString::fromUtf8(readFile(listed)),
              QStringLiteral("【追加导入未导入数据】2026-03-04 15:30:00\r\n") + from +
                  QStringLiteral("共2条\r\n数据重复或其它错误：登记号【1110101001001】，整个登记未导入。原因：登记数据库中已有该登记号。\r\n数据重复或其它错误：登记号【1110101001002】，整个登记未导入。原因：登记数据库中已有该登记号。\r\n\r\n"
                                 "【追加导入未导入数据】2026-03-04 09:00:00\r\n") +
                  from + QStringLiteral("共1条\r\n数据重复或其它错误：登记号【1110101001001】，整个登记未导入。原因：登记数据库中已有该登记号。\r\n\r\n"));
}

} // namespace
