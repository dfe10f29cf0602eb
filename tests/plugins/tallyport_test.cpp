#include "data_xml_export.h"
#include "number_chooser.h"
#include "xml_import.h"
#include "xml_tools.h"

#include "db.h"
#include "file_size_limit.h"
#include "fake_editor.h"
#include "fake_main_window.h"
#include "plugin_loader.h"
#include "program.h"
#include "program_state.h"
#include "registration_shape.h"
#include "test_support.h"
#include "view_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <random>

namespace {

using testing_support::FakeMainWindow;
using testing_support::ScriptedDialogs;

const QString kNumber = QStringLiteral("1110000041001");

// A program folder with the built library and its companion files, and a registration database
// holding one registration with a row in each of its six tables.
class TallyportTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        const QFileInfo lib(QString::fromUtf8(QL_TALLYPORT));
        for (const QString& f : {lib.fileName(), QStringLiteral("key.sys"), QStringLiteral("value.sys")})
            ASSERT_TRUE(QFile::copy(lib.dir().filePath(f), path(f))) << f.toStdString();
        openRegistrationDb();
        addRegistration(conn(), kNumber);
        xml_ = path(QStringLiteral("out.xml"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs_.allAnswered());
        ProgramFolderTest::TearDown();
    }
    static db::Connection& conn() { return *MAINBAS::vars.AdoConn; }

    static void addRegistration(db::Connection& c, const QString& number)
    {
        c.execute(QStringLiteral("INSERT INTO 登记 (登记号, 填表人, 填报单位, 核实意见) VALUES (?, '', NULL, ?)"),
                  {number, QStringLiteral("第一行\r\n第二行\n\t第三行 ")});
        c.execute(QStringLiteral("INSERT INTO 查明 (登记号, 矿区名称, 行政区代码, 中心点Y坐标) VALUES (?, '甲<&>\"矿', 110101, ?)"),
                  {number, 0.1 + 0.2});
        c.execute(QStringLiteral("INSERT INTO 报告 (登记号) VALUES (?)"), {number});
        c.execute(QStringLiteral("INSERT INTO 坐标 (登记号, 矿权坐标) VALUES (?, '1,4,1,1.5,2.5,')"), {number});
        c.execute(QStringLiteral("INSERT INTO 质量 (登记号, 矿产代码, 矿石类型, 组分值, 均值标识, 显示序号) VALUES (?, 11002, "
                                 "'70010', 1e-300, 1, 101)"),
                  {number});
        c.execute(QStringLiteral("INSERT INTO 资源储量 (登记号, 矿产代码, 金属量1, 矿石量1, 显示序号) VALUES (?, 11002, "
                                 "123456789.123456789, NULL, 101)"),
                  {number});
    }
    // A copy of the template as the registration database.
    void switchToEmptyDb()
    {
        MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path(QStringLiteral("empty.mdb"))));
    }
    QString dump() { return testing_support::DumpRegistrationTables(conn()); }

    ScriptedDialogs dialogs_;
    QString xml_;
};

TEST_F(TallyportTest, ArgumentsAreTheLibrarysInTheirOrder)
{
    const QString folder = program::Folder();
    EXPECT_EQ(XMLTools::ExportArguments(conn(), QStringLiteral("a.xml"), kNumber),
              (QStringList{conn().path(), folder, "MDB", "DJK", "a.xml", program::JoinPath(folder, "key.sys"),
                           program::JoinPath(folder, "value.sys"), "登记;查明;报告;质量;资源储量;坐标",
                           "select * from _0_ where 登记号= '_1_'", kNumber,
                           "Ostrivane;查明登记;;;;;;;;DJH;1110000041001;"}));
    EXPECT_EQ(XMLTools::ImportArguments(conn(), QString()),
              (QStringList{conn().path(), folder, "MDB", "DJK", "", program::JoinPath(folder, "key.sys"),
                           program::JoinPath(folder, "value.sys"), "登记;查明;报告;质量;资源储量;坐标", "登记号;DJH;'"}));
}

TEST_F(TallyportTest, ARoundTripIntoAnEmptyTemplateGivesEqualRows)
{
    const QString before = dump();
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    // The file carries the header it was given.
    QFile f(xml_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader x(&f);
    QString header;
    while (x.readNextStartElement() && header.isNull())
        if (x.name() == QStringLiteral("header"))
            header = x.readElementText();
    EXPECT_EQ(header, QStringLiteral("Ostrivane;查明登记;;;;;;;;DJH;1110000041001;"));
    switchToEmptyDb();
    ASSERT_TRUE(XMLTools::ImportXml(conn(), xml_).imported());
    EXPECT_EQ(dump(), before);
    // Null stayed apart from the empty text.
    const auto rs = conn().query(QStringLiteral("SELECT 填表人, 填报单位 FROM 登记"));
    EXPECT_FALSE(rs.field(0).isNull());
    EXPECT_TRUE(rs.field(1).isNull());
}

TEST_F(TallyportTest, TheImportRefusesWhatItCannotTakeWhole)
{
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    QFile f(xml_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    const struct Case {
        const char* name;
        QByteArray bytes;
        bool emptyDb;
    } cases[] = {
        {"the number is held already", whole, false},
        {"truncated", whole.left(whole.size() * 2 / 3), true},
        {"truncated before its end tag", whole.left(whole.lastIndexOf("</tallyport>")), true},
        {"foreign xml", "<?xml version=\"1.0\"?><other><a/></other>", true},
        {"not xml", "no xml at all", true},
        {"another format", QByteArray(whole).replace("tallyport-xml;1", "tallyport-xml;9"), true},
    };
    const QString empty = path(QStringLiteral("empty.mdb"));
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("case.xml"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        if (c.emptyDb) {
            QFile::remove(empty);
            switchToEmptyDb();
        }
        const QString before = dump();
        EXPECT_FALSE(XMLTools::ImportXml(conn(), file).imported()) << c.name;
        EXPECT_EQ(dump(), before) << c.name;
    }
}

TEST_F(TallyportTest, TheNumberIsBoundAndTheTableNameQuoted)
{
    // A number that would widen a pasted condition reads no row of another registration, and as no
    // number a registration can have it is refused with its reason: nothing is written.
    for (const QString& number : {QStringLiteral("x' OR '1'='1"), QStringLiteral("1' OR 1=1 --x")}) {
        QString refusal;
        EXPECT_FALSE(XMLTools::ExportToXml(conn(), xml_, number, &refusal));
        EXPECT_FALSE(QFile::exists(xml_));
        EXPECT_EQ(refusal, QStringLiteral("导出失败！\n登记号【%1】不是13位代码，导出后将不能再导入，XML文件未写入。请改正该登记后再导出！").arg(number));
    }
}

TEST_F(TallyportTest, AnExportCutShortByAFullDiskFailsAndKeepsTheOldFile)
{
    writeFile(QStringLiteral("out.xml"), "old file");
    const QStringList files = QDir(path(QString())).entryList(QDir::Files | QDir::Hidden);
    {
        // The export is some kilobytes: a limit of 200 bytes cuts it in its first lines.
        testing_support::FileSizeLimit limit(200);
        EXPECT_FALSE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    }
    EXPECT_EQ(readFile(QStringLiteral("out.xml")), QByteArray("old file"));
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden), files) << "nothing left beside it";
    EXPECT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    EXPECT_GT(readFile(QStringLiteral("out.xml")).size(), 200);
}

// The import's writes under a full disk: nothing is stored, and the clerk hears of the full disk,
// naming the registration database, not of a damaged XML file.
TEST_F(TallyportTest, AnImportOntoAFullDiskStoresNothingAndSaysSo)
{
    conn().execute(QStringLiteral("UPDATE 坐标 SET 矿权坐标 = ?"), {QString(60000, u'1')});
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    switchToEmptyDb();
    const QString empty = conn().path();
    try {
        // The file may not grow: the registration's coordinates need new pages.
        testing_support::FileSizeLimit limit(static_cast<rlim_t>(QFileInfo(empty).size()));
        XMLTools::ImportXml(conn(), xml_);
        ADD_FAILURE() << "the import stored the registration on a full disk";
    } catch (const db::RunBroken& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("磁盘已满，数据库文件“%1”").arg(QDir::toNativeSeparators(empty))))
            << e.description().toStdString();
    }
    EXPECT_EQ(dump(), QString());
    EXPECT_FALSE(QFile::exists(empty + QStringLiteral("-journal")));
    EXPECT_TRUE(XMLTools::ImportXml(conn(), xml_).imported()) << "the same file goes in once there is room";
}

TEST_F(TallyportTest, WithoutACompanionFileBothCallsFail)
{
    const QString exported = path(QStringLiteral("exported.xml"));
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), exported, kNumber));
    switchToEmptyDb();
    for (const char* f : {"key.sys", "value.sys"}) {
        const QString file = path(QString::fromUtf8(f));
        const QByteArray bytes = readFile(QString::fromUtf8(f));
        QFile::remove(file);
        EXPECT_FALSE(XMLTools::ExportToXml(conn(), xml_, kNumber)) << f;
        EXPECT_FALSE(QFile::exists(xml_)) << f;
        EXPECT_FALSE(XMLTools::ImportXml(conn(), exported).imported()) << f;
        EXPECT_EQ(dump(), QString()) << f;
        writeFile(QString::fromUtf8(f), bytes);
    }
    EXPECT_TRUE(XMLTools::ImportXml(conn(), exported).imported()) << "with both files back";
}

class XmlImportWindowTest : public TallyportTest {
protected:
    // The box of a refused file: the system's words, then which file was not imported.
    static QString refusal(const QString& file)
    {
        return QStringLiteral("导出失败，XML文件不合法或已损坏，请重新选择！ \n文件“%1”未导入，登记数据库未改动。")
            .arg(QDir::toNativeSeparators(file));
    }
    static QPushButton* button(QDialog& d, const QString& name) { return d.findChild<QPushButton*>(name); }
    static QLineEdit* pathBox(QDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("Text1")); }
    // A table's element in a file, and copies of the file with it replaced or its first row twice.
    static std::pair<qsizetype, qsizetype> tableSpan(const QByteArray& file, const char* table)
    {
        const qsizetype start = file.indexOf("<table name=\"" + QByteArray(table) + "\">");
        return {start, file.indexOf("</table>", start) + qsizetype(strlen("</table>"))};
    }
    static QByteArray withTableAs(const QByteArray& file, const char* table, const QByteArray& to)
    {
        const auto [start, end] = tableSpan(file, table);
        return QByteArray(file).replace(start, end - start, to);
    }
    static QByteArray withRowTwice(const QByteArray& file, const char* table)
    {
        const qsizetype row = file.indexOf("<row>", tableSpan(file, table).first);
        const qsizetype end = file.indexOf("</row>", row) + qsizetype(strlen("</row>"));
        return QByteArray(file).insert(end, "\n" + file.mid(row, end - row));
    }
    // Imports the file through the window and answers the box it expects.
    void importThroughWindow(const QString& file, const QString& box, int style = ui::vbOKOnly)
    {
        XMLImport dlg;
        pathBox(dlg)->setText(file);
        dialogs_.expectBox(box, QStringLiteral("提示"), style);
        button(dlg, QStringLiteral("Command2_0"))->click();
        EXPECT_TRUE(dialogs_.allAnswered()) << file.toStdString();
    }
    // The bytes as case.xml, imported into an empty registration database, refused with the box.
    void refusedIntoAnEmptyDb(const char* name, const QByteArray& bytes, const QString& box)
    {
        writeFile(QStringLiteral("case.xml"), bytes);
        QFile::remove(path(QStringLiteral("empty.mdb")));
        switchToEmptyDb();
        importThroughWindow(path(QStringLiteral("case.xml")), box);
        EXPECT_EQ(dump(), QString()) << name;
    }
    FakeMainWindow main_;
    testing_support::FakeEditor editor_;
};

TEST_F(XmlImportWindowTest, ChoosesAFileImportsItAndTellsOnlyOfAFailure)
{
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    const QString before = dump();
    switchToEmptyDb();
    shell::SetEditor(&editor_);
    {
        XMLImport dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("导入XML数据"));
        EXPECT_EQ(main_.statusText(1), QStringLiteral("XML数据追加导入..."));
        EXPECT_FALSE(pathBox(dlg)->isEnabled());
        dialogs_.expectFile(path(QStringLiteral("none.xml")))
            .expectBox(QStringLiteral("文件不存在,请重新选择！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation)
            .expectFile(xml_);
        button(dlg, QStringLiteral("Command4"))->click();
        EXPECT_EQ(pathBox(dlg)->text(), QString());
        button(dlg, QStringLiteral("Command4"))->click();
        EXPECT_EQ(pathBox(dlg)->text(), xml_);
        button(dlg, QStringLiteral("Command2_0"))->click(); // no message on success
        EXPECT_EQ(dump(), before);
        // Again: the file is sound but its number is held now, which is what the clerk is told.
        dialogs_.expectBox(QStringLiteral("登记号【%1】已存在，未导入！").arg(kNumber), QStringLiteral("提示"),
                           ui::vbOKOnly | ui::vbInformation);
        button(dlg, QStringLiteral("Command2_0"))->click();
        EXPECT_EQ(dump(), before);
        // A damaged file is another matter: the file is refused.
        QFile xml(xml_);
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        const QByteArray whole = xml.readAll();
        xml.close();
        writeFile(QStringLiteral("damaged.xml"), whole.left(whole.size() / 2));
        pathBox(dlg)->setText(path(QStringLiteral("damaged.xml")));
        dialogs_.expectBox(refusal(path(QStringLiteral("damaged.xml"))), QStringLiteral("提示"), ui::vbOKOnly);
        button(dlg, QStringLiteral("Command2_0"))->click();
        EXPECT_EQ(dump(), before);        // So is a value outside its column, though the number is held as well: the file's own fault first.
        writeFile(QStringLiteral("outside.xml"), QByteArray(whole).replace("t=\"i\">110101<", "t=\"r\">110101.5<"));
        pathBox(dlg)->setText(path(QStringLiteral("outside.xml")));
        dialogs_.expectBox(refusal(path(QStringLiteral("outside.xml"))) +
                               QStringLiteral("\n登记号【%1】的[查明]表字段[行政区代码]的值不符合该字段的类型、范围或长度。").arg(kNumber),
                           QStringLiteral("提示"), ui::vbOKOnly);
        button(dlg, QStringLiteral("Command2_0"))->click();
        EXPECT_EQ(dump(), before);
    }
    EXPECT_EQ(main_.statusText(1), QStringLiteral("待命..."));
    EXPECT_TRUE(editor_.calls.isEmpty()); // the XML import refreshes nothing
    shell::SetEditor(nullptr);
}

// Damaged copies of a good export: each is refused whole with the window's message and writes
// nothing, though the registration is not held yet.
TEST_F(XmlImportWindowTest, ADamagedFileIsRefusedWholeWithTheMessage)
{
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    const QByteArray good = readFile(QStringLiteral("out.xml"));
    const QByteArray key = "<v c=\"登记号\" t=\"t\">1110000041001</v>";
    const auto replaced = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray b = good;
        const qsizetype at = b.indexOf(from);
        return at < 0 ? b : b.replace(at, from.size(), to);
    };
    // The value of the first text that travels as base64 (核实意见, which holds CR LF).
    const QRegularExpression base64(QStringLiteral("t=\"s\">([^<]*)<"));
    const QString text = QString::fromUtf8(good);
    const QRegularExpressionMatch m = base64.match(text);
    ASSERT_TRUE(m.hasMatch());
    const QByteArray encoded = m.captured(1).toUtf8();
    const auto base64As = [&](const QByteArray& to) { return replaced("t=\"s\">" + encoded, "t=\"s\">" + to); };
    const qsizetype tableStart = good.indexOf("<table name=\"坐标\">");
    const qsizetype tableEnd = good.indexOf("</table>", tableStart) + qsizetype(strlen("</table>"));
    QByteArray twice = good;
    twice.insert(tableEnd, "\n" + good.mid(tableStart, tableEnd - tableStart));
    QByteArray entity = replaced("t=\"t\">甲", "t=\"t\">&ext;甲");
    const auto span = [&](const char* table) { return tableSpan(good, table); };
    const auto withTable = [&](const char* table, const QByteArray& to) { return withTableAs(good, table, to); };
    const auto rowTwice = [&](const char* table) { return withRowTwice(good, table); };
    // The 质量 row keyed with a number the file does not hold.
    QByteArray otherNumber = good;
    const qsizetype qualityKey = good.indexOf(key, span("质量").first);
    otherNumber.replace(qualityKey, key.size(), QByteArray(key).replace("1110000041001", "1110000041002"));
    // The key and no table.
    const QByteArray keyOnly = good.left(good.indexOf("<table")) + "</tallyport>\n";
    // The name 甲<&>"矿 (6 characters) made 101 long, in a TEXT(100) column.
    const QByteArray tooLong = replaced("t=\"t\">甲", "t=\"t\">" + QString(95, u'长').toUtf8() + "甲");
    entity.insert(entity.indexOf('\n') + 1, "<!DOCTYPE tallyport [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>\n");

    // Damage is told as a refused file; a registration that breaks its rule (its number, its one-row
    // tables, a value outside its column) is told with its number and why.
    const struct Case {
        const char* name;
        QByteArray bytes;
        const char* why = nullptr;
    } cases[] = {
        {"base64 cut short", base64As(encoded.left(5))},
        {"base64 with a character outside it", base64As("!" + encoded.mid(1))},
        {"base64 of bytes that are not UTF-8", base64As(QByteArray("\xff\xfe\xfd").toBase64())},
        {"a byte that is not UTF-8 in the file", replaced("Ostrivane", "Ostri\xffvane")},
        {"a byte that is not UTF-8 in the last table", replaced("1,4,1,1.5", "1,4,\xff" "1,1.5")},
        {"a UTF-8 sequence cut at the end of the file", good + "\xe7\x94"},
        {"another encoding declared", replaced("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"")},
        {"nan for a number", replaced(">0.30000000000000004<", ">nan<"), "的[查明]表字段[中心点Y坐标]的值不符合该字段的类型、范围或长度"},
        {"inf for a number", replaced(">0.30000000000000004<", ">inf<"), "的[查明]表字段[中心点Y坐标]的值不符合该字段的类型、范围或长度"},
        {"text into a number column", replaced("t=\"r\">0.30000000000000004<", "t=\"t\">abc<"), "的[查明]表字段[中心点Y坐标]的值不符合该字段的类型、范围或长度"},
        {"an integer that is none", replaced("t=\"i\">101<", "t=\"i\">1e2<")},
        {"bytes into a text column", replaced("c=\"填表人\" t=\"t\"", "c=\"填表人\" t=\"b\""), "的[登记]表字段[填表人]的值不符合该字段的类型、范围或长度"},
        {"a Null with a text", replaced("c=\"填报单位\" t=\"n\"/>", "c=\"填报单位\" t=\"n\">x</v>")},
        {"a key of type Null", replaced(key, "<v c=\"登记号\" t=\"n\">1110000041001</v>")},
        {"an empty key in a row", replaced(key, "<v c=\"登记号\" t=\"t\"></v>")},
        {"a row without its key", replaced(key, "")},
        {"no key at all", QByteArray(good).replace("1110000041001", "")},
        {"a column the table lacks", replaced("c=\"填表人\"", "c=\"无此列\"")},
        {"a column given twice", replaced(key, key + key)},
        {"a table given twice", twice},
        {"an element after the root", good + "<tallyport/>\n"},
        {"text after the root", good + "more\n"},
        {"an external entity", entity},
        {"the main row missing", withTable("查明", "<table name=\"查明\"/>"), "缺少[查明]表的记录"},
        {"the main table missing", withTable("查明", ""), "缺少[查明]表的记录"},
        {"the main row twice", rowTwice("查明"), "在[查明]表中有2条记录，只能有1条"},
        {"the common row twice", rowTwice("登记"), "在[登记]表中有2条记录，只能有1条"},
        {"a key and no table", keyOnly, "缺少[登记]表的记录"},
        {"a row of a number the file does not hold", otherNumber},
        {"a registration of a kind not taken", QByteArray(good).replace("1110000041001", "2110000041001"), "第一位不是1"},
        {"a text longer than its column", tooLong, "的[查明]表字段[矿区名称]的值不符合该字段的类型、范围或长度"},
        {"2 in a yes/no column", replaced("<v c=\"均值标识\" t=\"i\">1</v>", "<v c=\"均值标识\" t=\"i\">2</v>"), "的[质量]表字段[均值标识]的值不符合该字段的类型、范围或长度"},
        {"a short out of its range", replaced("<v c=\"统计对象\" t=\"n\"/>", "<v c=\"统计对象\" t=\"i\">32768</v>"), "的[质量]表字段[统计对象]的值不符合该字段的类型、范围或长度"},
        {"a fraction in a whole-number column", replaced("t=\"i\">110101<", "t=\"r\">110101.5<"), "的[查明]表字段[行政区代码]的值不符合该字段的类型、范围或长度"},
    };
    ASSERT_TRUE(QString::fromUtf8(good).contains(QStringLiteral("c=\"填报单位\" t=\"n\"/>")));
    const QString empty = path(QStringLiteral("empty.mdb"));
    const QString file = path(QStringLiteral("case.xml"));
    for (const auto& c : cases) {
        ASSERT_NE(c.bytes, good) << c.name << ": the damage was not made";
        const QString number = QString::fromUtf8(c.name) == QStringLiteral("a registration of a kind not taken")
                                   ? QStringLiteral("2110000041001")
                                   : kNumber;
        refusedIntoAnEmptyDb(c.name, c.bytes,
                             c.why ? refusal(file) + QStringLiteral("\n登记号【%1】%2。").arg(number, QString::fromUtf8(c.why))
                                   : refusal(file));
    }
    // The undamaged file goes in, so each refusal above is its damage's; so does one whose number
    // follows its tables, as the layout allows.
    const qsizetype keyStart = good.indexOf("<key ");
    const qsizetype keyEnd = good.indexOf("</key>") + qsizetype(strlen("</key>"));
    QByteArray keyLast = good;
    keyLast.remove(keyStart, keyEnd - keyStart);
    keyLast.insert(keyLast.lastIndexOf("</tallyport>"), good.mid(keyStart, keyEnd - keyStart));
    for (const QByteArray& bytes : {good, keyLast}) {
        writeFile(QStringLiteral("case.xml"), bytes);
        QFile::remove(empty);
        switchToEmptyDb();
        EXPECT_TRUE(XMLTools::ImportXml(conn(), file).imported());
        EXPECT_NE(dump(), QString());
    }
}

// Registrations no screen could make, each in a file made from a sound export: refused whole with
// its number and why, and nothing stored.
TEST_F(XmlImportWindowTest, ARegistrationNoScreenCouldMakeIsRefusedWithItsNumberAndWhy)
{
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    const QByteArray good = readFile(QStringLiteral("out.xml"));
    const auto numbered = [&](const char* number) { return QByteArray(good).replace(kNumber.toUtf8(), number); };
    // The 查明 row holding its 登记号 and nothing else of the registration.
    const QByteArray mainOnly = good.left(good.indexOf("<table")) + "<table name=\"查明\"><row><v c=\"登记号\" t=\"t\">" +
                                kNumber.toUtf8() + "</v></row></table>\n</tallyport>\n";
    const QRegularExpression filler(QStringLiteral("<v c=\"填表人\" t=\"t\"(/>|>[^<]*</v>)"));
    QString wide = QString::fromUtf8(good);
    ASSERT_TRUE(wide.contains(filler));
    wide.replace(filler, QStringLiteral("<v c=\"填表人\" t=\"t\">") + QString(30, u'填') + QStringLiteral("</v>"));
    const QString value = QStringLiteral("的[%1]表字段[%2]的值不符合该字段的类型、范围或长度");
    const struct Case {
        const char* name;
        QByteArray bytes;
        const char* number;
        QString why;
    } cases[] = {
        {"12 digits", numbered("111011309200"), "111011309200", QStringLiteral("不是13位代码")},
        {"letters", numbered("1ABCDEFGHIJKL"), "1ABCDEFGHIJKL", QStringLiteral("不是13位代码")},
        {"a quote and dashes", numbered("1'; DROP--x1"), "1'; DROP--x1", QStringLiteral("不是13位代码")},
        {"below the range", numbered("1110000001001"), "1110000001001",
         QStringLiteral("超过范围（应在1110000041000～4659999994999之间）")},
        {"the 查明 row alone", mainOnly, "1110000041001", QStringLiteral("缺少[登记]表的记录")},
        {"no 查明 row", withTableAs(good, "查明", ""), "1110000041001", QStringLiteral("缺少[查明]表的记录")},
        {"two 报告 rows", withRowTwice(good, "报告"), "1110000041001", QStringLiteral("在[报告]表中有2条记录，只能有1条")},
        {"two 坐标 rows", withRowTwice(good, "坐标"), "1110000041001", QStringLiteral("在[坐标]表中有2条记录，只能有1条")},
        {"a 填表人 wider than its column", wide.toUtf8(), "1110000041001", value.arg(QStringLiteral("登记"), QStringLiteral("填表人"))},
    };
    const QString file = path(QStringLiteral("case.xml"));
    for (const auto& c : cases) {
        ASSERT_NE(c.bytes, good) << c.name << ": the damage was not made";
        refusedIntoAnEmptyDb(c.name, c.bytes, refusal(file) + QStringLiteral("\n登记号【%1】%2。").arg(QString::fromUtf8(c.number), c.why));
    }
}

// A file larger than any registration is refused by its size, before a byte of it is read; the box
// names the file and its size, which reads larger than the limit even one byte past it.
TEST_F(XmlImportWindowTest, AFileLargerThanARegistrationIsRefusedByItsSize)
{
    switchToEmptyDb();
    const QString file = path(QStringLiteral("huge.xml"));
    {
        // Sparse: the size is the file's, its bytes are never read.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(regshape::kLargestXmlFileBytes + 1));
    }
    importThroughWindow(file,
                        QStringLiteral("文件“%1”大小为8388609字节（约8.0MB），超过了一个登记的XML文件可能的大小上限"
                                       "8388608字节（8.0MB），未读取，登记数据库未改动。请重新选择！")
                            .arg(QDir::toNativeSeparators(file)),
                        ui::vbOKOnly | ui::vbInformation);
    EXPECT_EQ(dump(), QString());
    // The library refuses it too, whoever calls it.
    using ImportFn = int (*)(intptr_t, const char*, const char*, const char*, const char*, const char*, const char*,
                             const char*, const char*, const char*, char*);
    const auto call = platform::Plugin::Load(QStringLiteral("tallyport"))->resolve<ImportFn>("xmlimport");
    std::vector<QByteArray> a;
    for (const QString& t : XMLTools::ImportArguments(conn(), file))
        a.push_back(t.toUtf8());
    char result[2] = {'1', '\0'};
    call(0, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], result);
    EXPECT_EQ(result[0], '0');
    EXPECT_EQ(dump(), QString());
}

// A large file (a registration with a boundary string of millions of characters) is read inside a
// run: the window's events go on being processed while the library reads, and 停 止 ends the import
// with nothing stored.
TEST_F(XmlImportWindowTest, ALargeFileIsReadInARunThatKeepsTheWindowAliveAndStops)
{
    conn().execute(QStringLiteral("UPDATE 坐标 SET 矿权坐标 = ?"), {QString(5 * 1024 * 1024, u'1')});
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    const QString before = dump();
    for (const bool stop : {true, false}) {
        QFile::remove(path(QStringLiteral("empty.mdb")));
        switchToEmptyDb();
        XMLImport dlg;
        dlg.show();
        pathBox(dlg)->setText(xml_);
        int ticks = 0;
        QTimer tick(&dlg); // the run's own window's timer: the run's pulse lets it fire
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // The first tick comes as the run shows its phase, the next ones while the library reads.
            if (++ticks == 2 && stop) {
                auto* stopButton = dlg.findChild<QPushButton*>(QStringLiteral("cmdStop"));
                ASSERT_NE(stopButton, nullptr);
                QTest::mouseClick(stopButton, Qt::LeftButton);
            }
        });
        tick.start();
        if (stop)
            dialogs_.expectBox(QStringLiteral("已停止，数据库未作任何修改。"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
        button(dlg, QStringLiteral("Command2_0"))->click();
        tick.stop();
        EXPECT_TRUE(dialogs_.allAnswered()) << stop;
        EXPECT_GE(ticks, 2) << stop;
        EXPECT_EQ(dump(), stop ? QString() : before) << stop;
        EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("cmdStop")), nullptr) << "停 止 gave its place back";
        EXPECT_TRUE(button(dlg, QStringLiteral("Command2_1"))->isVisible());
    }
}

// What lies on a column's limit is no damage: a text as long as its column, a yes/no of 0, a short's
// largest value, a whole number written as a double (stored as the integer).
TEST_F(TallyportTest, ValuesOnTheirColumnsLimitsGoIn)
{
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    QByteArray bytes = readFile(QStringLiteral("out.xml"));
    const QString name = QString(94, u'长') + QStringLiteral("甲<&>\"矿");
    for (const auto& [from, to] : std::initializer_list<std::pair<QByteArray, QByteArray>>{
             {"t=\"t\">甲", "t=\"t\">" + QString(94, u'长').toUtf8() + "甲"},
             {"<v c=\"均值标识\" t=\"i\">1</v>", "<v c=\"均值标识\" t=\"i\">0</v>"},
             {"<v c=\"统计对象\" t=\"n\"/>", "<v c=\"统计对象\" t=\"i\">32767</v>"},
             {"t=\"i\">110101<", "t=\"r\">110101<"},
         }) {
        ASSERT_TRUE(bytes.contains(from)) << from.toStdString();
        bytes.replace(from, to);
    }
    writeFile(QStringLiteral("limits.xml"), bytes);
    switchToEmptyDb();
    ASSERT_TRUE(XMLTools::ImportXml(conn(), path(QStringLiteral("limits.xml"))).imported());
    const auto rs = conn().query(QStringLiteral("SELECT 矿区名称, typeof(行政区代码), 行政区代码 FROM 查明"));
    EXPECT_EQ(rs.field(0).toText(), name);
    EXPECT_EQ(rs.field(1).toText(), QStringLiteral("integer"));
    EXPECT_EQ(rs.field(2).toInt64(), 110101);
    const auto quality = conn().query(QStringLiteral("SELECT 均值标识, 统计对象 FROM 质量"));
    EXPECT_EQ(quality.field(0).toInt64(), 0);
    EXPECT_EQ(quality.field(1).toInt64(), 32767);
}

// Another desk keeps the registration database locked past the library's wait: a write it has begun
// (the import cannot begin its own) or one it is committing (the import cannot even read the
// columns). The file is sound and the clerk is told so; once the lock is gone it goes in.
TEST_F(XmlImportWindowTest, ALockAnotherDeskKeepsIsToldAsALock)
{
    ASSERT_TRUE(XMLTools::ExportToXml(conn(), xml_, kNumber));
    const QString before = dump();
    for (const char* begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        QFile::remove(path(QStringLiteral("empty.mdb")));
        switchToEmptyDb();
        auto other = db::Connection::Open(conn().path());
        other->execute(QString::fromUtf8(begin));
        other->execute(QStringLiteral("INSERT INTO 参数表 DEFAULT VALUES"));
        XMLImport dlg;
        pathBox(dlg)->setText(xml_);
        dialogs_.expectBox(QStringLiteral("登记数据库“%1”正被其他用户写入，文件“%2”未导入，登记数据库未改动。请稍后再试。")
                               .arg(QDir::toNativeSeparators(conn().path()), QDir::toNativeSeparators(xml_)),
                           QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
        button(dlg, QStringLiteral("Command2_0"))->click();
        EXPECT_TRUE(dialogs_.allAnswered()) << begin;
        other->execute(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(dump(), QString()) << begin;
        button(dlg, QStringLiteral("Command2_0"))->click(); // no box: imported
        EXPECT_EQ(dump(), before) << begin;
    }
}

TEST_F(XmlImportWindowTest, AnEmptyPathAsksForAFile)
{
    XMLImport dlg;
    dialogs_.expectBox(QStringLiteral("请先指定导入文件名！"), QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
    button(dlg, QStringLiteral("Command2_0"))->click();
}

TEST_F(XmlImportWindowTest, WithoutTheLibraryTheErrorBoxNamesIt)
{
    QTemporaryDir bare;
    program::SetFolder(bare.path());
    XMLImport dlg;
    pathBox(dlg)->setText(path(QStringLiteral("any.xml")));
    dialogs_.expectErrorBox();
    button(dlg, QStringLiteral("Command2_0"))->click();
    ASSERT_EQ(dialogs_.calls().size(), 1u);
    EXPECT_TRUE(dialogs_.calls()[0].prompt.contains(QStringLiteral("文件未找到：“tallyport")))
        << dialogs_.calls()[0].prompt.toStdString();
}

} // namespace

namespace {

class DataXmlExportTest : public TallyportTest {
protected:
    static QPushButton* button(QDialog& d, const char* name) { return d.findChild<QPushButton*>(QString::fromUtf8(name)); }
    static QLineEdit* pathBox(QDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("Text1")); }
    static void choose(DataXmlExport& d, const QList<int>& rows)
    {
        auto* c = d.chooser();
        c->List1[0]->clearSelection();
        for (int r : rows)
            testing_support::SelectRow(c->List1[0], r);
        c->Command1_Click(0);
    }
    static QStringList chosen(DataXmlExport& d) { return d.chooser()->model().chosen(); }
    FakeMainWindow main_;
};

TEST_F(DataXmlExportTest, OpensOnTheDatedFileAndChoosesOneNumber)
{
    addRegistration(conn(), QStringLiteral("1110000041002"));
    program::SetNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    {
        DataXmlExport dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("数据导出XML"));
        EXPECT_EQ(QDir::fromNativeSeparators(pathBox(dlg)->text()), QDir::fromNativeSeparators(path(QStringLiteral("2024年3月5日.xml"))));
        EXPECT_EQ(main_.statusText(1), QStringLiteral("XML数据导出..."));
        choose(dlg, {1, 0});
        EXPECT_EQ(chosen(dlg), QStringList{QStringLiteral("1110000041001")}); // the first selected, in list order
        choose(dlg, {1});
        EXPECT_EQ(chosen(dlg), QStringList{QStringLiteral("1110000041001")}); // one at most
    }
    program::SetNow({});
    EXPECT_EQ(main_.statusText(1), QStringLiteral("待命..."));
}

TEST_F(DataXmlExportTest, TheSaveChooserDeletesAnExistingFileOnYes)
{
    DataXmlExport dlg;
    writeFile(QStringLiteral("old.xml"), "old");
    const QString old = path(QStringLiteral("old.xml"));
    dialogs_.expectFile(old).expectBox(QStringLiteral("文件已经存在,是否覆盖?"), QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, ui::vbNo);
    const QString before = pathBox(dlg)->text();
    button(dlg, "Command3")->click();
    EXPECT_TRUE(QFile::exists(old));
    EXPECT_EQ(pathBox(dlg)->text(), before);
    dialogs_.expectFile(old).expectBox(QStringLiteral("文件已经存在,是否覆盖?"), QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, ui::vbYes);
    button(dlg, "Command3")->click();
    EXPECT_FALSE(QFile::exists(old)); // at once, though nothing is exported
    EXPECT_EQ(pathBox(dlg)->text(), old);
}

TEST_F(DataXmlExportTest, TheExportButtonChecksAsksAndReports)
{
    const int info = ui::vbOKOnly | ui::vbInformation;
    const int question = ui::vbYesNo | ui::vbQuestion;
    DataXmlExport dlg;
    pathBox(dlg)->setText(QStringLiteral("  "));
    dialogs_.expectBox(QStringLiteral("请先指定导出文件名！"), QStringLiteral("提示"), info);
    button(dlg, "Command2_0")->click();
    pathBox(dlg)->setText(xml_);
    dialogs_.expectBox(QStringLiteral("请先指定导出数据登记号！"), QStringLiteral("提示"), info);
    button(dlg, "Command2_0")->click();
    choose(dlg, {0});
    dialogs_.expectBox(QStringLiteral("确定要导出数据吗?"), QStringLiteral("提示"), question, ui::vbYes)
        .expectBox(QStringLiteral("导出成功！"), QStringLiteral("提示"), info)
        .expectBox(QStringLiteral("文件已经存在,是否覆盖?"), QStringLiteral("提示"), question, ui::vbNo);
    button(dlg, "Command2_0")->click();
    EXPECT_TRUE(QFile::exists(xml_));
    button(dlg, "Command2_0")->click();
    // A failure the library reports: the companion file is gone.
    QFile::remove(path(QStringLiteral("value.sys")));
    dialogs_.expectBox(QStringLiteral("文件已经存在,是否覆盖?"), QStringLiteral("提示"), question, ui::vbYes)
        .expectBox(QStringLiteral("导出失败！"), QStringLiteral("提示"), info);
    button(dlg, "Command2_0")->click();
    // Without the library: the standard error box; the window keeps the number and the path.
    QTemporaryDir bare;
    program::SetFolder(bare.path());
    dialogs_.expectBox(QStringLiteral("文件已经存在,是否覆盖?"), QStringLiteral("提示"), question, ui::vbYes).expectErrorBox();
    button(dlg, "Command2_0")->click();
    EXPECT_TRUE(dialogs_.calls().back().prompt.contains(QStringLiteral("文件未找到：“tallyport")));
    EXPECT_EQ(chosen(dlg), QStringList{kNumber});
    EXPECT_EQ(pathBox(dlg)->text(), xml_);
}

// Each row of a registration's tables with each value's type and exact content: a double to its
// last digit, a text apart from a number, Null apart from the empty text.
QString ExactRows(db::Connection& c, const QString& number)
{
    QString out;
    for (const char* table : {"登记", "查明", "报告", "坐标", "质量", "资源储量"}) {
        const QString t = QString::fromUtf8(table);
        QStringList values;
        const db::Recordset columns = c.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {t});
        for (size_t i = 0; i < columns.rowCount(); ++i)
            values << QStringLiteral("CASE typeof(\"%1\") WHEN 'real' THEN printf('r%.17g', \"%1\") ELSE quote(\"%1\") END")
                          .arg(columns.row(i)[0].toText());
        const db::Recordset rs =
            c.query(QStringLiteral("SELECT %1 FROM \"%2\" WHERE 登记号 = ? ORDER BY rowid").arg(values.join(QStringLiteral("||'|'||")), t),
                    {number});
        for (size_t r = 0; r < rs.rowCount(); ++r)
            out += t + u':' + rs.row(r)[0].toText() + u'\n';
    }
    return out;
}

// A registration database of sound registrations with damaged ones among them, each damage written
// past the program's rules as another program or a hand edit leaves it. Answers each number with
// why its export must be refused (empty: sound).
std::vector<std::pair<QString, QString>> FillWithDamage(db::Connection& c, int count, std::mt19937& rng)
{
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto text = [&](int most) {
        if (pick(6) == 0)
            return db::Value();
        QString t;
        for (int i = pick(most + 1); i > 0; --i)
            t += pick(3) == 0 ? QChar(u'a' + pick(26)) : QChar(0x4e00 + pick(2000));
        return db::Value(t);
    };
    const auto real = [&] { return pick(5) == 0 ? db::Value() : db::Value(std::ldexp(double(rng()), pick(40) - 30) / 7.0); };
    const QString value = QStringLiteral("的[%1]表字段[%2]的值不符合该字段的类型、范围或长度");
    std::vector<std::pair<QString, QString>> out;
    for (int i = 0; i < count; ++i) {
        QString number = QStringLiteral("1110101262%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        QString why;
        const int damage = i % 12;
        switch (damage) {
        case 3: why = value.arg(QStringLiteral("登记"), QStringLiteral("填表人")); break;
        case 4: why = QStringLiteral("缺少[查明]表的记录"); break;
        case 5: why = QStringLiteral("在[报告]表中有2条记录，只能有1条"); break;
        case 6: why = QStringLiteral("在[坐标]表中有2条记录，只能有1条"); break;
        case 7: why = value.arg(QStringLiteral("查明"), QStringLiteral("行政区代码")); break;
        case 8: why = value.arg(QStringLiteral("质量"), QStringLiteral("统计对象")); break;
        case 9: why = QStringLiteral("在[查明]表中有2条记录，只能有1条"); break;
        case 10: number = QStringLiteral("1110101262%1").arg(i + 1, 2, 10, QLatin1Char('0')); why = QStringLiteral("不是13位代码"); break;
        case 11: number = QStringLiteral("11101012620A%1").arg(i % 10); why = QStringLiteral("不是13位代码"); break;
        default: break;
        }
        c.execute(QStringLiteral("INSERT INTO 登记 (登记号, 填表人, 填报单位, 核实意见) VALUES (?, ?, ?, ?)"),
                  {number, damage == 3 ? db::Value(QString(30, u'填')) : text(20), text(100),
                   db::Value(QStringLiteral("意见\r\n") + text(50).toText())});
        for (int main = damage == 4 ? 0 : damage == 9 ? 2 : 1; main > 0; --main)
            c.execute(QStringLiteral("INSERT INTO 查明 (登记号, 矿区名称, 行政区代码, 中心点Y坐标) VALUES (?, ?, ?, ?)"),
                      {number, text(100), damage == 7 ? db::Value(QStringLiteral("xyz")) : db::Value(110101 + pick(900)), real()});
        for (int rows = damage == 5 ? 2 : pick(2); rows > 0; --rows)
            c.execute(QStringLiteral("INSERT INTO 报告 (登记号, 报告名称) VALUES (?, ?)"), {number, text(100)});
        for (int rows = damage == 6 ? 2 : pick(2); rows > 0; --rows)
            c.execute(QStringLiteral("INSERT INTO 坐标 (登记号, 矿权坐标) VALUES (?, ?)"), {number, text(300)});
        for (int rows = pick(4) + (damage == 8 ? 1 : 0), k = 0; k < rows; ++k)
            c.execute(QStringLiteral("INSERT INTO 质量 (登记号, 矿产代码, 统计对象, 矿石类型, 组分值, 均值标识, 显示序号) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {number, 11002, damage == 8 && k == 0 ? db::Value(99999) : db::Value(pick(3)), text(10), real(), pick(2), k + 1});
        for (int rows = pick(4), k = 0; k < rows; ++k)
            c.execute(QStringLiteral("INSERT INTO 资源储量 (登记号, 矿产代码, 金属量1, 矿石量1, 显示序号) VALUES (?, ?, ?, ?, ?)"),
                      {number, 11002, real(), real(), k + 1});
        out.emplace_back(number, why);
    }
    return out;
}

// Every registration the export reports as written is read back exactly by its own import; every one
// it refuses is named with why, and no file is left of it.
TEST_F(TallyportTest, WhatTheExportWritesItsImportReadsBackExactlyAndWhatItRefusesIsNamed)
{
    switchToEmptyDb();
    auto source = MAINBAS::vars.AdoConn;
    std::mt19937 rng(20261218);
    const auto registrations = FillWithDamage(*source, 48, rng);
    std::vector<std::pair<QString, QString>> written; // number, file
    int index = 0;
    for (const auto& [number, why] : registrations) {
        const QString file = path(QStringLiteral("r%1.xml").arg(index++));
        QString refusal;
        const bool ok = XMLTools::ExportToXml(conn(), file, number, &refusal);
        EXPECT_EQ(ok, why.isEmpty()) << number.toStdString();
        if (ok) {
            EXPECT_EQ(refusal, QString()) << number.toStdString();
            written.emplace_back(number, file);
        } else {
            EXPECT_EQ(refusal, QStringLiteral("导出失败！\n登记号【%1】%2，导出后将不能再导入，XML文件未写入。请改正该登记后再导出！").arg(number, why));
            EXPECT_FALSE(QFile::exists(file)) << number.toStdString();
        }
    }
    EXPECT_EQ(written.size(), 12u) << "a quarter of them sound";
    MAINBAS::vars.AdoConn = db::Connection::Open(copyTemplate(path(QStringLiteral("target.mdb"))));
    for (const auto& [number, file] : written) {
        ASSERT_TRUE(XMLTools::ImportXml(conn(), file).imported()) << number.toStdString();
        EXPECT_EQ(ExactRows(conn(), number), ExactRows(*source, number)) << number.toStdString();
        EXPECT_NE(ExactRows(conn(), number), QString());
    }
}

TEST_F(DataXmlExportTest, ARegistrationItsImportWouldRefuseIsNamedAndNotWritten)
{
    const QString number = QStringLiteral("1110000041002");
    conn().execute(QStringLiteral("INSERT INTO 登记 (登记号) VALUES (?)"), {number});
    writeFile(QStringLiteral("out.xml"), "old file");
    DataXmlExport dlg;
    pathBox(dlg)->setText(xml_);
    choose(dlg, {1});
    ASSERT_EQ(chosen(dlg), QStringList{number});
    dialogs_.expectBox(QStringLiteral("文件已经存在,是否覆盖?"), QStringLiteral("提示"), ui::vbYesNo | ui::vbQuestion, ui::vbYes)
        .expectBox(QStringLiteral("导出失败！\n登记号【1110000041002】缺少[查明]表的记录，导出后将不能再导入，XML文件未写入。请改正该登记后再导出！"),
                   QStringLiteral("提示"), ui::vbOKOnly | ui::vbInformation);
    button(dlg, "Command2_0")->click();
    EXPECT_EQ(readFile(QStringLiteral("out.xml")), QByteArray("old file"));
    EXPECT_EQ(chosen(dlg), QStringList{number});
}

} // namespace
