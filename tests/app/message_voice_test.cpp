// The messages the program adds to the system's own speak in its voice: full-width punctuation, no
// blank beside a figure or a Chinese character, every file, table, field and registration named in
// “”, [ ] or 【】, and a refusal says what to do next. The system's own texts (and the run-time's
// error descriptions the boxes open with) are not listed here: they stay exactly as they are.
#include "access_structure.h"
#include "checks_messages.h"
#include "db_messages.h"
#include "exchange_messages.h"
#include "messages.h"
#include "printing_messages.h"
#include "refusal_report.h"
#include "region_code_change.h"
#include "registration_shape.h"
#include "shell_messages.h"
#include "upgrade_messages.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// No test here creates these files; the paths are sample text for the messages to quote.
const QString kPath = QStringLiteral("/data/in_2026.mdb");
const QString kXml = QStringLiteral("/data/djk_1.xml");
const QString kTable = QStringLiteral("资源储量");
const QString kColumn = QStringLiteral("统计对象");
const QString kNumber = QStringLiteral("1110101001001");

// The lines after the system's own first line.
QString Added(const QString& text) { return text.section(u'\n', 1); }

// What breaks the voice in a text; empty when nothing does.
QStringList VoiceFaults(const QString& text, const QStringList& names, bool refusal)
{
    // Names and the next step are looked for in the text as it came, punctuation and blanks in a
    // copy whose quoted parts are folded. All names that lack their marks are reported, but just
    // the first half-width sign and the first blank, so mending one may bring up another.
    QStringList faults;
    // The marks must touch the name on both sides: “资源储量” passes, while “表资源储量” does not count as
    // naming 资源储量. One quoted occurrence is enough; the name may also stand bare elsewhere.
    for (const QString& name : names)
        if (!text.contains(u'“' + name + u'”') && !text.contains(u'[' + name + u']') && !text.contains(u'【' + name + u'】'))
            faults << QStringLiteral("names %1 without “”, [ ] or 【】").arg(name);
    // What is quoted is the clerk's or the file's own; a quoted name stands as one Chinese word.
    static const QRegularExpression quoted(QStringLiteral("“[^”]*”|【[^】]*】|\\[[^\\]]*\\]"));
    // Folding keeps signs inside a quotation from counting: “TEXT(30)” becomes 名, and its
    // half-width brackets are gone. As 名 is itself a Chinese character, a blank beside a quotation
    // is still found: 文件 “a” turns into 文件 名, with the blank next to Chinese on both sides.
    QString own = text;
    own.replace(quoted, QStringLiteral("名"));
    static const QRegularExpression halfWidth(QStringLiteral("[,;:!?()]"));
    // The half-width full stop is not in the set, so a figure such as 8.0MB passes, as do slashes
    // and hyphens.
    if (const auto m = halfWidth.match(own); m.hasMatch())
        faults << QStringLiteral("half-width \"%1\"").arg(m.captured());
    // Full-width punctuation and Chinese characters, and figures: no blank beside them.
    static const QRegularExpression blank(
        QStringLiteral("(?<=[0-9\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}“”]) | "
                       "(?=[0-9\\x{3000}-\\x{303f}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}“”])"));
    // One side is enough for a fault: the blank in "共 3" follows a Chinese character and the one
    // in "MB 3" precedes a figure, while a blank between two Latin words passes. The position
    // counts in the folded copy, not in the message itself. The excerpt starts up to three
    // characters before the blank and is seven long: a blank at 5 shows characters 2 to 8, one at
    // 1 starts at 0. The cast gives std::max two arguments of the same type.
    if (const auto m = blank.match(own); m.hasMatch())
        faults << QStringLiteral("a blank at %1: \"%2\"").arg(m.capturedStart()).arg(own.mid(std::max(0, int(m.capturedStart()) - 3), 7));
    // Asks only that 请 occurs somewhere in the text. A message not marked as a refusal may contain
    // it too without being at fault.
    if (refusal && !text.contains(u'请'))
        faults << QStringLiteral("no next step (请…)");
    return faults;
}

// One row of the table below. Names may be an empty list, which asks for no quotation, and a row
// that leaves out the last member is no refusal.
struct Message {
    const char* what;
    // Holds just the part the rules apply to. What belongs to the system, the run-time or the
    // database engine is cut off before the text is stored, as those wordings need not keep the
    // voice.
    QString text;
    QStringList names;    // what the text must quote
    bool refusal = false; // the clerk must do something before trying again
};

// Describes a column as an Access file would record it, with its type code, its width in bytes and
// whether it is stored among the fixed values. Members not set here keep what StoredColumn gives
// them. The combinations need not make sense: the tests use this to build columns that contradict
// themselves.
accessdb::StoredColumn Column(int type, int size, bool fixed)
{
    accessdb::StoredColumn c;
    c.type = type;
    c.size = size;
    c.fixed = fixed;
    c.version = 1; // Jet 4
    return c;
}

TEST(MessageVoice, EveryAddedMessageSpeaksAsTheSystemsOwn)
{
    using columnrule::Breach;
    // Shared by the many rows whose message has to quote the path and nothing else.
    const QStringList path{kPath};
    // Each text comes from the function the program itself calls, given sample values, so a
    // changed wording is tested without touching the table. The cuts depend on where the foreign
    // part stands: Added drops a first line that is the system's, section with 0, 0 keeps the
    // sentence before the engine's own text, and two run-time descriptions are taken from after
    // their first ： or 。. A new message needs a row of its own here, with the names it must quote
    // and whether it asks the clerk to act.
    const Message messages[] = {
        // The exchange between offices.
        {"region code not a number", exchange::msg::RegionCodeNotNumber(QStringLiteral("12a")), {QStringLiteral("12a")}, true},
        {"region code of no region", exchange::msg::RegionCodeNoRegion(QStringLiteral("990000")), {QStringLiteral("990000")}, true},
        {"number held outside the region", exchange::msg::NumberHeldOutsideRegion(kNumber, QStringLiteral("查明")),
         {kNumber, QStringLiteral("查明")}, true},
        {"file cannot be replaced", exchange::msg::FileCannotBeReplaced(kPath), path, true},
        {"file cannot be written", exchange::msg::FileCannotBeWritten(kPath), path, true},
        {"template cannot be copied", exchange::msg::TemplateCannotBeCopied(kPath), {kPath, QStringLiteral("djk.sys")}, true},
        {"backup cannot be written", exchange::msg::BackupCannotBeWritten(kPath), path, true},
        {"import by region, what it replaces", Added(exchange::msg::RegionImportQuestion(QStringLiteral("110100"), 12, false)),
         {QStringLiteral("110100")}},
        {"whole import, what it replaces", Added(exchange::msg::WholeImportQuestion(1200, true)), {}},
        {"export folder missing", Added(exchange::msg::ExportFolderMissing(QStringLiteral("/data/out"))),
         {QStringLiteral("/data/out")}, true},
        {"export folder not named", Added(exchange::msg::ExportFolderMissing(QString())), {}, true},
        {"XML file refused", Added(exchange::msg::XmlFileRefused(kXml)), {kXml}},
        {"XML registration refused", Added(exchange::msg::XmlRegistrationRefused(
                                         kXml, kNumber, exchange::msg::XmlRefusalWhy(QStringLiteral("rows-repeated"), QStringLiteral("坐标"), QStringLiteral("2")))),
         {kXml, kNumber, QStringLiteral("坐标")}},
        {"XML value refused", exchange::msg::XmlRefusalWhy(QStringLiteral("value"), kTable, kColumn), {kTable, kColumn}},
        {"XML file too large", exchange::msg::XmlFileTooLarge(kXml, 73400320, regshape::kLargestXmlFileBytes), {kXml}, true},
        {"XML export refused", Added(exchange::msg::XmlExportRefused(kNumber, exchange::msg::XmlRefusalWhy(QStringLiteral("number-kind"), {}, {}))),
         {kNumber}, true},
        {"database busy", exchange::msg::XmlDatabaseBusy(kPath, kXml), {kPath, kXml}, true},
        {"column left out", exchange::msg::ColumnLeftOut(kTable, kColumn, QStringLiteral("TEXT(30)"), QStringLiteral("DOUBLE")),
         {kTable, kColumn, QStringLiteral("TEXT(30)"), QStringLiteral("DOUBLE")}},
        {"append import refusals", ui::RefusalCountText(exchange::msg::AppendRefusedCount(12), kPath), path},
        {"dates emptied", exchange::msg::DatesEmptiedCount(3), {}},
        {"region import stopped by a value", exchange::msg::RegionImportStoppedAt(kNumber, kTable), {kNumber, kTable}},
        {"export, a registration left out", exchange::msg::ExportLeftOutLine(kNumber, db::msg::CannotStore(QStringLiteral("abc"), kTable, kColumn)),
         {kNumber, QStringLiteral("abc"), kTable, kColumn}},
        {"export, how many left out", ui::RefusalCountText(exchange::msg::ExportLeftOutCount(3), kPath), path},
        {"export's end with some left out", exchange::msg::ExportClosing(1200, 3), {}},
        {"XML export of a registration left out", Added(exchange::msg::XmlExportLeftOut(kNumber)), {kNumber}},
        {"append, left out whole", exchange::msg::AppendLeftOutWhole(kNumber, exchange::msg::AppendNumberHeld()), {kNumber}},
        {"append, listed twice", exchange::msg::AppendLeftOutWhole(kNumber, exchange::msg::AppendListedAgain(QStringLiteral("查明"))),
         {kNumber, QStringLiteral("查明")}},
        {"append, rows left out", exchange::msg::AppendRowsLeftOut(kNumber, kTable, 2, db::msg::ValueRefused(QStringLiteral("99999"), kTable, kColumn, Breach::OutOfRange, -32768, 32767, 0)),
         {kNumber, kTable}},
        {"append's count, some in part", exchange::msg::AppendListCount(2, 3), {}},
        {"append's count, all in part", exchange::msg::AppendListCount(0, 3), {}},
        {"a blob in a text column", db::msg::BinaryRefused(3, kTable, kColumn, columnrule::Kind::Text), {kTable, kColumn}},
        // The database layer.
        {"file missing", db::msg::FileMissing(kPath), path, true},
        {"file unreadable", db::msg::FileUnreadable(kPath), path, true},
        {"not a database", db::msg::NotADatabase(kPath), path, true},
        {"Access file not readable here", db::msg::AccessNotReadable(kPath), path},
        {"Access file read only", db::msg::AccessReadOnly(kPath), path, true},
        {"interrupted write", db::msg::InterruptedWrite(kPath), path, true},
        {"file exists", db::msg::FileExists(kPath), path},
        {"attach refused", db::msg::AttachRefused(kPath), path},
        {"no such table", db::msg::NoSuchTable(kTable), {kTable}},
        {"no such column", db::msg::NoSuchColumn(kTable, kColumn), {kTable, kColumn}},
        {"cannot store", db::msg::CannotStore(QStringLiteral("很多"), kTable, kColumn), {QStringLiteral("很多"), kTable, kColumn}, true},
        {"a fraction", db::msg::ValueRefused(QStringLiteral("1.5"), kTable, kColumn, Breach::Fraction, 0, 0, 0),
         {QStringLiteral("1.5"), kTable, kColumn}},
        {"out of range", db::msg::ValueRefused(QStringLiteral("99999"), kTable, kColumn, Breach::OutOfRange, -32768, 32767, 0),
         {QStringLiteral("99999"), kTable, kColumn}},
        {"out of a range unknown", db::msg::ValueRefused(QStringLiteral("1e400"), kTable, kColumn, Breach::OutOfRange, 0, 0, 0),
         {QStringLiteral("1e400"), kTable, kColumn}},
        {"too wide", db::msg::ValueRefused(QStringLiteral("某某某"), kTable, kColumn, Breach::TooWide, 0, 0, 2),
         {QStringLiteral("某某某"), kTable, kColumn}},
        {"not a date", db::msg::ValueRefused(QStringLiteral("2023/2/30"), kTable, kColumn, Breach::NotADate, 0, 0, 0),
         {QStringLiteral("2023/2/30"), kTable, kColumn}},
        {"source column missing", db::msg::SourceColumnMissing(kTable, kColumn, 3), {kTable, kColumn}},
        // SQLite's codes: busy, full, read-only, not a database, corrupt, I/O, cannot open, constraint, other.
        {"engine busy", db::msg::EngineErrorText(5, {}, kPath).section(u'\n', 0, 0), {}, true},
        {"disk full", db::msg::EngineErrorText(13, {}, kPath).section(u'\n', 0, 0), path, true},
        {"read only", db::msg::EngineErrorText(8, {}, kPath).section(u'\n', 0, 0), path, true},
        {"engine: not a database", db::msg::EngineErrorText(26, {}, kPath).section(u'\n', 0, 0), path, true},
        {"corrupt", db::msg::EngineErrorText(11, {}, kPath).section(u'\n', 0, 0), path, true},
        {"I/O", db::msg::EngineErrorText(10, {}, kPath).section(u'\n', 0, 0), path, true},
        {"cannot open", db::msg::EngineErrorText(14, {}, kPath).section(u'\n', 0, 0), path, true},
        {"constraint", db::msg::EngineErrorText(19, {}, kPath).section(u'\n', 0, 0), path},
        {"other engine error", db::msg::EngineErrorText(1, {}, kPath).section(u'\n', 0, 0), path},
        // What the program adds to the run-time's descriptions, after their opening.
        {"overflow of a box", platform::msg::Overflow(QStringLiteral("99999")), {QStringLiteral("99999")}},
        {"not a number", platform::msg::TypeMismatch(QStringLiteral("坐标"), QStringLiteral("1a")), {QStringLiteral("1a")}, true},
        {"file not found", platform::msg::FileNotFound(QStringLiteral("tallyport")), {QStringLiteral("tallyport")}, true},
        {"path access", platform::msg::PathAccessError(kPath), path, true},
        {"a box left empty", platform::msg::InvalidUseOfNull(QStringLiteral("登记号")).section(u'：', 1), {}, true},
        {"component", platform::msg::CannotCreateObject(QStringLiteral("DataCheck")), {QStringLiteral("DataCheck")}, true},
        {"entry point", platform::msg::EntryPointMissing(QStringLiteral("f"), QStringLiteral("g")).section(u'。', 1), {}, true},
        {"no database open", platform::msg::ConnectionUnusable(), {}, true},
        {"key not unique", platform::msg::KeyNotUnique(QStringLiteral("k1")), {QStringLiteral("k1")}},
        // The other subsystems.
        {"not a code table", shell::msg::NotACodeTable(QStringLiteral("cb07")), {QStringLiteral("cb07")}},
        {"region not chosen", checks::msg::RegionNotChosen(), {}, true},
        {"field check errors", ui::RefusalCountText(checks::msg::FieldCheckErrorCount(7), kPath), path},
        {"region code replaced", data_modification::ReplaceQuestion(QStringLiteral("110101"), QStringLiteral("110102"), 3),
         {QStringLiteral("110101"), QStringLiteral("110102")}},
        {"batch print stopped", printing::msg::BatchStopped(1, 3), {}},
        {"upgrade cannot sync", upgrade::msg::CannotSync(kPath, {}), path, true},
        {"upgrade column unknown", upgrade::msg::SourceColumnUnknown(kTable, kColumn), {kTable, kColumn}, true},
        {"template unreadable", upgrade::msg::TemplateUnreadable(kPath), {kPath, QStringLiteral("djk.sys")}, true},
        {"work copy not created", upgrade::msg::WorkCopyNotCreated(kPath, {}), path, true},
        {"work copy not written", upgrade::msg::WorkCopyNotWritten(kPath), path, true},
        {"target not replaced", upgrade::msg::CannotReplaceTarget(kPath, {}), path, true},
        // The Access reader's reasons, which follow the name of a damaged file.
        {"unknown column type", accessdb::ColumnContradiction(Column(13, 4, true), QStringLiteral("Fruit"), QStringLiteral("Name")),
         {QStringLiteral("Fruit"), QStringLiteral("Name")}},
        {"type against width", accessdb::ColumnContradiction(Column(4, 8, true), QStringLiteral("Fruit"), QStringLiteral("Name")),
         {QStringLiteral("Fruit"), QStringLiteral("Name")}},
        {"text stored fixed", accessdb::ColumnContradiction(Column(10, 100, true), QStringLiteral("Fruit"), QStringLiteral("Name")),
         {QStringLiteral("Fruit"), QStringLiteral("Name")}},
    };
    // EXPECT and not ASSERT, so one run lists the faults of all messages together.
    for (const Message& m : messages) {
        // An empty text would show no fault in a row without names that is no refusal. It also
        // catches a cut that leaves nothing, as Added does when a message has only one line.
        EXPECT_FALSE(m.text.isEmpty()) << m.what;
        const QStringList faults = VoiceFaults(m.text, m.names, m.refusal);
        EXPECT_TRUE(faults.isEmpty()) << m.what << ": " << m.text.toStdString() << "\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

// The Access reader names a column's type as Access does, never by the reader's own number.
TEST(MessageVoice, TheAccessReaderNamesTypesInWords)
{
    // Each row contradicts itself in one way. A long integer takes 4 bytes and is given 8, a date
    // takes 8 and is given 4. Jet 4 counts two bytes to a character of text, so 99 bytes is no
    // whole number of characters. A memo is marked as fixed although its length varies. Code 13
    // has no type name to show, so there the number itself appears in the sentence.
    const struct {
        int type, size;
        bool fixed;
        // The complete sentence in UTF-8, converted when it is compared.
        const char* reason;
    } cases[] = {
        {4, 8, true, "表“T”的字段“C”的类型为长整型，与其宽度8字节不符"},
        {8, 4, true, "表“T”的字段“C”的类型为日期/时间型，与其宽度4字节不符"},
        {10, 99, false, "表“T”的字段“C”的类型为文本型，其宽度99字节无法识别"},
        {12, 0, true, "表“T”的字段“C”的类型为备注型，却记在定长值中"},
        {13, 4, true, "表“T”的字段“C”的类型代码13无法识别"},
    };
    // Compares word for word, unlike the test above, which accepts any wording that keeps the
    // rules; a reworded reason has to be changed here as well.
    for (const auto& c : cases)
        EXPECT_EQ(accessdb::ColumnContradiction(Column(c.type, c.size, c.fixed), QStringLiteral("T"), QStringLiteral("C")),
                  QString::fromUtf8(c.reason))
            << c.type;
}

// A file one byte past the limit reads larger than the limit: both sizes in bytes, and no "far".
TEST(MessageVoice, TheSizeRefusalIsTrueOneBytePastTheLimit)
{
    // The limit is taken from the program, but the expected sentence spells out 8.0MB twice, so
    // another limit needs another text.
    const qint64 limit = regshape::kLargestXmlFileBytes;
    // One byte more does not show at one decimal place: both sizes read 8.0MB, and only the
    // figures in bytes tell the clerk that the file is the larger one.
    const QString text = exchange::msg::XmlFileTooLarge(kXml, limit + 1, limit);
    // Chained arg calls fill the lowest marker first, so the path goes in before the two sizes. It
    // contains no % sign that a later call could take for a marker.
    EXPECT_EQ(text, QStringLiteral("文件“%1”大小为%2字节（约8.0MB），超过了一个登记的XML文件可能的大小上限%3字节（8.0MB），"
                                   "未读取，登记数据库未改动。请重新选择！")
                        .arg(kXml)
                        .arg(limit + 1)
                        .arg(limit));
}

} // namespace
