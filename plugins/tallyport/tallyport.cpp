// The XML exchange library. It reads and writes registrations of a database file in an XML format of
// its own: each table's rows with every value typed, so Null stays apart from the empty text, doubles
// come back exactly and long texts keep their line breaks.
//
// key.sys names, per system, the key column and the tag it travels under, then the table that holds
// a registration's common row and, per first digit of the key, the table of its main row
// ("DJK;登记号;DJH;登记;1=查明;2=占用;3=停办;4=压覆"), then the tables that hold one row at most
// (";报告;坐标"); value.sys names the format and its version ("tallyport-xml;1"). Without either, a
// call fails; an import also fails without the tables.
//
// A registration travels whole and sound: its number and one-row tables as the program's own rule
// has them (registration_shape.h), every value within its column. The export refuses to write what
// the import would refuse, and both tell why through xmlrefusal. A caller may install a progress hook
// (xmlprogress) that the import calls while it reads and writes; a non-zero answer stops it.
//
// Both functions take the caller's window handle, then NUL-terminated UTF-8 texts, and last a
// one-character buffer holding "1" that is set to "0" when the call fails. The import sets "2" when
// the database holds the registration already and "3" when another connection kept the database
// locked past the wait: the file is sound in both cases. Both set "5" when the registration breaks
// its rule (xmlrefusal says how) and "6" when the caller's hook stopped the call.
#include "column_rule.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cerrno>
#include "registration_shape.h"
#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#define TALLYPORT_API extern "C" __attribute__((visibility("default")))

namespace {

const QString kRoot = QStringLiteral("tallyport");

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The file is sound but its registration number is held already: told apart from a bad file.
struct NumberHeld : Failure {
    using Failure::Failure;
};
// The file may be sound, but another connection kept the database locked past the wait.
struct DatabaseBusy : Failure {
    using Failure::Failure;
};

// The registration breaks its rule: its number, its one-row tables or a value outside its column.
// `code` says which, for the caller to word: "number-length", "number-kind", "number-range",
// "rows-missing", "rows-repeated" (with the table and the count), "value" (with the table and the
// column).
struct Refused : Failure {
    Refused(QString c, QString t, QString d, QString n)
        : Failure("refused"), code(std::move(c)), table(std::move(t)), detail(std::move(d)), number(std::move(n))
    {
    }
    QString code, table, detail, number;
};
// A well-formed value its column cannot hold; the table and column are added where they are known.
struct OutsideColumn : Failure {
    using Failure::Failure;
};
// The caller's hook asked to stop.
struct Stopped : Failure {
    using Failure::Failure;
};

// The reason of the last refusal on this thread, as "code;table;detail;number".
thread_local QByteArray lastRefusal;

// The caller's progress hook: called often while a call works; a non-zero answer stops it.
using ProgressHook = int (*)(void*);
ProgressHook progressHook = nullptr;
void* progressContext = nullptr;
bool stopAsked = false;

// Asks the hook, once no stop is asked yet; whether the call is to stop.
bool stopWanted()
{
    if (!stopAsked && progressHook && progressHook(progressContext) != 0)
        stopAsked = true;
    return stopAsked;
}

void beat()
{
    if (stopWanted())
        throw Stopped("stopped");
}

// The engine's own steps beat too, so a long statement can be stopped; it ends interrupted.
int engineBeat(void*) { return stopWanted() ? 1 : 0; }

// A lock another connection kept is not the file's fault, whichever call of the engine met it.
void throwIfBusy(sqlite3* db, int rc)
{
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw DatabaseBusy(sqlite3_errmsg(db));
}

// A failed call of the engine.
[[noreturn]] void engineFailure(sqlite3* db, int rc)
{
    if (stopAsked)
        throw Stopped("stopped");
    throwIfBusy(db, rc);
    throw Failure(sqlite3_errmsg(db));
}
// The database refused the write (a full disk, an I/O error…): told by the engine's code, never as a
// bad file.
struct WriteFailed : Failure {
    explicit WriteFailed(sqlite3* db) : Failure(sqlite3_errmsg(db)), code(sqlite3_extended_errcode(db))
    {
        // A write the system refused for want of room is a full disk, whatever the engine calls it;
        // the file's own record of the reason first, which the clean-up after the failure keeps.
        int reason = 0;
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &reason) != SQLITE_OK || reason == 0)
            reason = sqlite3_system_errno(db);
        if ((code & 0xff) == SQLITE_IOERR && (reason == ENOSPC || reason == EFBIG || reason == EDQUOT))
            code = SQLITE_FULL;
    }
    int code;
};

// A write refused while another desk holds the lock is that lock; anything else is the database's fault.
[[noreturn]] void throwWriteFailure(sqlite3* db, int rc)
{
    if (stopAsked)
        throw Stopped("stopped");
    throwIfBusy(db, rc);
    throw WriteFailed(db);
}

QString arg(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The first line of a companion file, split at ";"; fails when the file is missing or empty.
QStringList companionLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure("companion file missing");
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty())
        throw Failure("companion file empty");
    return line.split(u';');
}

struct Format {
    QString id;      // written on the root element and demanded on reading
    QString keyName; // the key column, for the system
    QString keyTag;
    QString commonTable;                 // a registration's common row: once at most
    std::map<QString, QString> mainTables; // first character of the key -> the table of the main row
    QStringList atMostOne;                 // tables of one row at most
};

Format readFormat(const QString& keyPath, const QString& valuePath, const QString& system)
{
    Format f;
    const QStringList value = companionLine(valuePath);
    f.id = value.join(u';');
    QFile keys(keyPath);
    if (!keys.open(QIODevice::ReadOnly))
        throw Failure("key file missing");
    while (!keys.atEnd()) {
        const QStringList k = QString::fromUtf8(keys.readLine()).trimmed().split(u';');
        if (k.size() >= 3 && k[0] == system) {
            f.keyName = k[1];
            f.keyTag = k[2];
            f.commonTable = k.value(3);
            f.mainTables.clear();
            f.atMostOne.clear();
            for (const QString& kind : k.mid(4)) {
                if (const qsizetype eq = kind.indexOf(u'='); eq > 0)
                    f.mainTables[kind.left(eq)] = kind.mid(eq + 1);
                else if (!kind.trimmed().isEmpty())
                    f.atMostOne << kind.trimmed();
            }
        }
    }
    if (f.keyName.isEmpty())
        throw Failure("system not in the key file");
    return f;
}

QStringList tableList(const QString& text)
{
    QStringList out;
    for (const QString& t : text.split(u';'))
        if (!t.trimmed().isEmpty())
            out << t.trimmed();
    return out;
}

QString quoted(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

class Db {
public:
    Db(const QString& path, bool write)
    {
        const int flags = write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK)
            throw Failure("cannot open the database");
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_progress_handler(db_, 1000, &engineBeat, nullptr);
    }
    ~Db() { sqlite3_close(db_); }
    sqlite3* get() const { return db_; }
    void exec(const char* sql)
    {
        if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
            engineFailure(db_, rc);
    }

private:
    sqlite3* db_ = nullptr;
};

class Stmt {
public:
    Stmt(sqlite3* db, const QString& sql)
    {
        if (const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st_, nullptr); rc != SQLITE_OK)
            engineFailure(db, rc);
    }
    ~Stmt() { sqlite3_finalize(st_); }
    sqlite3_stmt* get() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
};

void bindText(sqlite3_stmt* st, int i, const QString& text)
{
    const QByteArray u = text.toUtf8();
    sqlite3_bind_text(st, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

// ---- A registration read and checked
//
// The whole file is read and every value checked against the database's columns before anything is
// written: a damaged file is refused whole, never half imported.

struct Value {
    char type = 'n';
    QString text;
};
struct Row {
    std::vector<std::pair<QString, Value>> values;
};
struct Table {
    QString name;
    std::vector<Row> rows;
};
struct Document {
    QString key;
    std::vector<Table> tables;
};

// The text of the current element, which holds nothing but text (an unresolved entity reference
// or an element inside it is damage).
QString elementText(QXmlStreamReader& x)
{
    QString text;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::Characters:
            text += x.text();
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::EndElement:
            return text;
        default:
            throw Failure("damaged");
        }
    }
    throw Failure("damaged or truncated");
}

// The file's bytes as the XML reader takes them, a block at a time, beating between blocks: even one
// long value keeps the caller's window alive. A stop ends the data, so the reader fails at once.
class BeatingBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;

protected:
    qint64 readData(char* data, qint64 size) override
    {
        return stopWanted() ? -1 : QBuffer::readData(data, size);
    }
};

// The document the reader gives, checked as it goes.
Document parseDocument(QXmlStreamReader& x, const Format& format, const QString& system, const QString& keyTag,
                       const QStringList& allowed)
{
    Document doc;
    bool haveKey = false;
    // The format has no document type: a file with one (entities above all, which the reader would
    // drop unresolved from the values) is refused.
    while (!x.atEnd() && x.readNext() != QXmlStreamReader::StartElement)
        if (x.tokenType() == QXmlStreamReader::DTD)
            throw Failure("a document type declaration");
    if (x.tokenType() != QXmlStreamReader::StartElement || x.name() != kRoot ||
        x.attributes().value(QStringLiteral("format")) != format.id || x.attributes().value(QStringLiteral("system")) != system)
        throw Failure("not a file of this format");
    if (!x.documentEncoding().isEmpty() && x.documentEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        throw Failure("not UTF-8");
    while (x.readNextStartElement()) {
        if (x.name() == QStringLiteral("header")) {
            x.skipCurrentElement();
        } else if (x.name() == QStringLiteral("key")) {
            if (haveKey || x.attributes().value(QStringLiteral("tag")) != keyTag ||
                x.attributes().value(QStringLiteral("name")) != format.keyName)
                throw Failure("another key");
            doc.key = elementText(x);
            haveKey = true;
        } else if (x.name() == QStringLiteral("table")) {
            Table t;
            t.name = x.attributes().value(QStringLiteral("name")).toString();
            if (!allowed.contains(t.name))
                throw Failure("a table not asked for");
            // A table given twice would add its rows twice.
            for (const Table& seen : doc.tables)
                if (seen.name == t.name)
                    throw Failure("a table given twice");
            while (x.readNextStartElement()) {
                if (x.name() != QStringLiteral("row"))
                    throw Failure("damaged");
                beat();
                Row r;
                while (x.readNextStartElement()) {
                    if (x.name() != QStringLiteral("v"))
                        throw Failure("damaged");
                    Value v;
                    const QString c = x.attributes().value(QStringLiteral("c")).toString();
                    const QString type = x.attributes().value(QStringLiteral("t")).toString();
                    if (c.isEmpty() || type.size() != 1 || !QStringLiteral("nirtsb").contains(type))
                        throw Failure("damaged");
                    for (const auto& [seen, value] : r.values)
                        if (seen.compare(c, Qt::CaseInsensitive) == 0)
                            throw Failure("a column given twice");
                    v.type = type[0].toLatin1();
                    v.text = elementText(x);
                    r.values.emplace_back(c, v);
                }
                t.rows.push_back(std::move(r));
            }
            doc.tables.push_back(std::move(t));
        } else {
            throw Failure("damaged");
        }
    }
    if (x.hasError())
        throw Failure("damaged or truncated");
    // Nothing may follow the root element but comments and white space.
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction ||
            token == QXmlStreamReader::EndDocument || token == QXmlStreamReader::Invalid ||
            (token == QXmlStreamReader::Characters && x.isWhitespace()))
            continue;
        throw Failure("content after the root element");
    }
    if (x.hasError() || !haveKey || doc.key.trimmed().isEmpty())
        throw Failure("damaged or truncated");
    return doc;
}

Document readDocument(const QString& xmlPath, const Format& format, const QString& system, const QString& keyTag,
                      const QStringList& allowed)
{
    QFile in(xmlPath);
    if (!in.open(QIODevice::ReadOnly))
        throw Failure("cannot read the file");
    // A file far larger than any registration is not read at all.
    if (in.size() > regshape::kLargestXmlFileBytes)
        throw Failure("too large for a registration");
    // Read in pieces, beating between them; a file that grows past the limit meanwhile is refused too.
    constexpr qint64 kPiece = 1 << 20;
    QByteArray bytes;
    bytes.reserve(in.size());
    while (!in.atEnd()) {
        beat();
        const QByteArray piece = in.read(kPiece);
        if (piece.isEmpty() || in.error() != QFileDevice::NoError || bytes.size() + piece.size() > regshape::kLargestXmlFileBytes)
            throw Failure("cannot read the file");
        bytes += piece;
    }
    beat();
    // The format is UTF-8 throughout; a reader would put replacement characters in place of bytes
    // that are not.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)QString(utf8(bytes));
    if (utf8.hasError())
        throw Failure("not UTF-8");
    beat();
    BeatingBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader x(&buffer);
    try {
        return parseDocument(x, format, system, keyTag, allowed);
    } catch (const Failure&) {
        // A stop ends the data the reader gets; what it then makes of the file is no fault of the file.
        if (stopAsked)
            throw Stopped("stopped");
        throw;
    }
}

// What a column holds, from its declared type: the program's own column rule, so that what the
// database layer refuses is what this library refuses.
using Kind = columnrule::Kind;
using ColumnType = columnrule::Rule;

// The columns of a table of the database, by name (case-insensitive, as SQLite matches them).
struct Columns {
    std::vector<std::pair<QString, ColumnType>> list;
    const ColumnType* find(const QString& name) const
    {
        for (const auto& [n, k] : list)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return &k;
        return nullptr;
    }
};

Columns columnsOf(sqlite3* db, const QString& table)
{
    Stmt st(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    bindText(st.get(), 1, table);
    Columns c;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
        c.list.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0))),
                            columnrule::OfDeclared(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)))));
    if (rc != SQLITE_DONE)
        engineFailure(db, rc);
    if (c.list.empty())
        throw Failure("no such table");
    return c;
}

// A value as it will be bound, checked whole.
struct Cell {
    char type = 'n'; // n Null, i integer, r double, t text, b bytes
    qint64 integer = 0;
    double real = 0;
    QString text;
    QByteArray bytes;
};

// The export writes base64 padded to whole groups of four: a text cut short is refused, whatever
// the decoder would make of its last group.
QByteArray strictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        throw Failure("damaged base64");
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            throw Failure("damaged base64");
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw Failure("damaged base64");
    return decoded.decoded;
}

// The text a text column stores for the value: a number becomes the text the engine makes of it.
QString storedText(const Cell& cell)
{
    if (cell.type == 'i')
        return QString::number(cell.integer);
    if (cell.type == 'r') {
        char text[40];
        sqlite3_snprintf(sizeof text, text, "%!.15g", cell.real);
        return QString::fromLatin1(text);
    }
    return cell.text;
}

// A number as its column may hold it (the column rule); a whole double in a whole-number column
// becomes that integer.
bool fitNumber(Cell& cell, const ColumnType& type)
{
    const double x = cell.type == 'i' ? static_cast<double>(cell.integer) : cell.real;
    if (columnrule::CheckNumber(type, x) != columnrule::Breach::None)
        return false;
    if (type.whole && cell.type == 'r') {
        cell.type = 'i';
        cell.integer = static_cast<qint64>(x);
    }
    return true;
}

// The value of the file as its type says and as its column may hold it. A value that is no value of
// its type (a Null with a text, an integer that is none, base64 cut short, bytes that are not UTF-8
// as text) is damage of the file; one its column cannot hold (a text in a number column, a number
// that is no finite number or lies outside its column's type, a text longer than its column) is
// refused as outside its column.
Cell decodeValue(const Value& v, const ColumnType& type)
{
    const Kind kind = type.kind;
    Cell cell;
    cell.type = v.type;
    bool wellFormed = true;
    bool fits = true;
    switch (v.type) {
    case 'n':
        wellFormed = v.text.isEmpty();
        break;
    case 'i':
        cell.integer = v.text.toLongLong(&wellFormed);
        wellFormed = wellFormed && QString::number(cell.integer) == v.text;
        fits = kind != Kind::Date && kind != Kind::Binary && (kind != Kind::Number || fitNumber(cell, type));
        break;
    case 'r':
        cell.real = v.text.toDouble(&wellFormed);
        fits = std::isfinite(cell.real) && kind != Kind::Date && kind != Kind::Binary &&
               (kind != Kind::Number || fitNumber(cell, type));
        break;
    case 't':
    case 's': {
        cell.type = 't';
        if (v.type == 's') {
            const QByteArray bytes = strictBase64(v.text);
            QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            cell.text = utf8(bytes);
            wellFormed = !utf8.hasError();
        } else {
            cell.text = v.text;
        }
        if (kind == Kind::Date)
            fits = columnrule::IsStoredDate(cell.text);
        else
            fits = kind == Kind::Text;
        break;
    }
    default:
        cell.bytes = strictBase64(v.text);
        fits = kind == Kind::Binary;
        break;
    }
    if (!wellFormed)
        throw Failure("damaged value");
    if (fits && kind == Kind::Text)
        fits = columnrule::CheckText(type, storedText(cell)) == columnrule::Breach::None;
    if (!fits)
        throw OutsideColumn("a value outside its column");
    return cell;
}

void bindCell(sqlite3_stmt* st, int i, const Cell& c)
{
    switch (c.type) {
    case 'n':
        sqlite3_bind_null(st, i);
        break;
    case 'i':
        sqlite3_bind_int64(st, i, c.integer);
        break;
    case 'r':
        sqlite3_bind_double(st, i, c.real);
        break;
    case 't':
        bindText(st, i, c.text);
        break;
    default:
        sqlite3_bind_blob(st, i, c.bytes.constData(), static_cast<int>(c.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

struct CheckedRow {
    QStringList columns;
    std::vector<Cell> cells;
};
struct CheckedTable {
    QString name;
    std::vector<CheckedRow> rows;
};

// Every row of the document against its table's columns: each value valid for its column, and the
// key column present in every row as a text equal to the document's key.
std::vector<CheckedTable> checkDocument(sqlite3* db, const Document& doc, const QString& keyName)
{
    std::vector<CheckedTable> out;
    for (const Table& t : doc.tables) {
        const Columns columns = columnsOf(db, t.name);
        CheckedTable ct{t.name, {}};
        for (const Row& r : t.rows) {
            CheckedRow cr;
            bool keyed = false;
            for (const auto& [c, v] : r.values) {
                const ColumnType* type = columns.find(c);
                if (!type)
                    throw Failure("a column the table lacks");
                Cell cell;
                try {
                    cell = decodeValue(v, *type);
                } catch (const OutsideColumn&) {
                    throw Refused(QStringLiteral("value"), t.name, c, doc.key);
                }
                if (c.compare(keyName, Qt::CaseInsensitive) == 0) {
                    // A row of another registration, or one without a number, never gets in.
                    if (cell.type != 't' || cell.text != doc.key)
                        throw Failure("a row of another registration");
                    keyed = true;
                }
                cr.columns << quoted(c);
                cr.cells.push_back(std::move(cell));
            }
            if (!keyed)
                throw Failure("a row without its key");
            ct.rows.push_back(std::move(cr));
        }
        out.push_back(std::move(ct));
    }
    return out;
}

// A registration travels whole and sound: its number, its common row and main row once each, the
// tables of one row at most so. A file of a kind the import does not take is no registration.
void requireWhole(const Document& doc, const Format& format, const QStringList& allowed)
{
    regshape::Tables tables;
    tables.common = format.commonTable;
    for (const auto& [kind, table] : format.mainTables)
        if (kind.size() == 1 && allowed.contains(table))
            tables.mainByKind[kind.front()] = table;
    tables.atMostOne = format.atMostOne;
    const regshape::ShapeFault fault = regshape::CheckShape(doc.key, tables, [&](const QString& table) {
        for (const Table& t : doc.tables)
            if (t.name == table)
                return static_cast<qsizetype>(t.rows.size());
        return qsizetype{0};
    });
    switch (fault.number) {
    case regshape::NumberFault::None:
        break;
    case regshape::NumberFault::Length:
    case regshape::NumberFault::Digits:
        throw Refused(QStringLiteral("number-length"), QString(), QString(), doc.key);
    case regshape::NumberFault::Kind:
        throw Refused(QStringLiteral("number-kind"), QString(), QString(), doc.key);
    case regshape::NumberFault::Range:
        throw Refused(QStringLiteral("number-range"), QString(), QString(), doc.key);
    }
    if (fault.rows != regshape::RowFault::None)
        throw Refused(fault.rows == regshape::RowFault::Missing ? QStringLiteral("rows-missing") : QStringLiteral("rows-repeated"),
                      fault.table, QString::number(fault.count), doc.key);
}

// ---- Export
//
// The registration is read whole, checked as the import would check it, and only then written: a
// file its own import refuses is never made.

bool plainTextKeeps(const QString& text)
{
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\t') || c.isSurrogate() || c.unicode() >= 0xFFFE)
            return false;
    return true;
}

// A value of the database as the file carries it.
Value valueOf(sqlite3_stmt* st, int i)
{
    Value v;
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        v.type = 'n';
        break;
    case SQLITE_INTEGER:
        v.type = 'i';
        v.text = QString::number(sqlite3_column_int64(st, i));
        break;
    case SQLITE_FLOAT:
        v.type = 'r';
        v.text = QString::number(sqlite3_column_double(st, i), 'g', 17);
        break;
    case SQLITE_BLOB: {
        const QByteArray b(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
        v.type = 'b';
        v.text = QString::fromLatin1(b.toBase64());
        break;
    }
    default: {
        // A text that XML keeps exactly travels as it is; one with CR (which XML readers turn into LF)
        // or characters XML cannot hold travels as base64 of its UTF-8 bytes.
        const QByteArray u(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        const QString text = QString::fromUtf8(u);
        if (plainTextKeeps(text)) {
            v.type = 't';
            v.text = text;
        } else {
            v.type = 's';
            v.text = QString::fromLatin1(u.toBase64());
        }
        break;
    }
    }
    return v;
}

Document readRegistration(sqlite3* db, const QString& tables, const QString& queryTemplate, const QString& number)
{
    // The number is bound and the table name quoted: neither can change what the statement does.
    QString sqlTemplate = queryTemplate;
    sqlTemplate.replace(QStringLiteral("'_1_'"), QStringLiteral("?")).replace(QStringLiteral("_1_"), QStringLiteral("?"));
    Document doc;
    doc.key = number;
    for (const QString& table : tableList(tables)) {
        QString sql = sqlTemplate;
        sql.replace(QStringLiteral("_0_"), quoted(table));
        Stmt st(db, sql);
        for (int i = 1; i <= sqlite3_bind_parameter_count(st.get()); ++i)
            bindText(st.get(), i, number);
        Table t{table, {}};
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            Row r;
            for (int i = 0; i < sqlite3_column_count(st.get()); ++i)
                r.values.emplace_back(QString::fromUtf8(sqlite3_column_name(st.get(), i)), valueOf(st.get(), i));
            t.rows.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE)
            throw Failure(sqlite3_errmsg(db));
        doc.tables.push_back(std::move(t));
    }
    return doc;
}

void writeDocument(QXmlStreamWriter& x, const Document& doc)
{
    for (const Table& t : doc.tables) {
        x.writeStartElement(QStringLiteral("table"));
        x.writeAttribute(QStringLiteral("name"), t.name);
        for (const Row& r : t.rows) {
            x.writeStartElement(QStringLiteral("row"));
            for (const auto& [column, v] : r.values) {
                x.writeStartElement(QStringLiteral("v"));
                x.writeAttribute(QStringLiteral("c"), column);
                x.writeAttribute(QStringLiteral("t"), QString(QChar::fromLatin1(v.type)));
                if (v.type != 'n')
                    x.writeCharacters(v.text);
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement();
    }
}

void exportXml(const QString& dbPath, const QString& system, const QString& xmlPath, const QString& keyPath,
               const QString& valuePath, const QString& tables, const QString& queryTemplate, const QString& number,
               const QString& header)
{
    const Format format = readFormat(keyPath, valuePath, system);
    if (xmlPath.trimmed().isEmpty())
        throw Failure("no file");
    Db db(dbPath, false);
    const Document doc = readRegistration(db.get(), tables, queryTemplate, number);
    // What the import would refuse stays unwritten, and the old file with it.
    requireWhole(doc, format, tableList(tables));
    checkDocument(db.get(), doc, format.keyName);

    QSaveFile out(xmlPath);
    if (!out.open(QIODevice::WriteOnly))
        throw Failure("cannot write the file");
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(kRoot);
    x.writeAttribute(QStringLiteral("format"), format.id);
    x.writeAttribute(QStringLiteral("system"), system);
    x.writeTextElement(QStringLiteral("header"), header);
    x.writeStartElement(QStringLiteral("key"));
    x.writeAttribute(QStringLiteral("name"), format.keyName);
    x.writeAttribute(QStringLiteral("tag"), format.keyTag);
    x.writeCharacters(number);
    x.writeEndElement();
    writeDocument(x, doc);
    x.writeEndElement();
    x.writeEndDocument();
    // The writes are buffered: a full disk shows only when the buffer goes out, and commit() alone
    // would put the cut file in place of the old one.
    if (x.hasError() || !out.flush() || !out.commit())
        throw Failure("cannot write the file");
}

// ---- Import

void importXml(const QString& dbPath, const QString& system, const QString& xmlPath, const QString& keyPath,
               const QString& valuePath, const QString& tables, const QString& keyFields)
{
    const Format format = readFormat(keyPath, valuePath, system);
    const QStringList keyParts = keyFields.split(u';'); // key column; its tag; the quote it would take
    if (keyParts.size() < 2 || keyParts[0] != format.keyName)
        throw Failure("another key");
    const QStringList allowed = tableList(tables);
    const Document doc = readDocument(xmlPath, format, system, keyParts[1], allowed);
    requireWhole(doc, format, allowed);

    Db db(dbPath, true);
    const std::vector<CheckedTable> checked = checkDocument(db.get(), doc, format.keyName);
    db.exec("BEGIN IMMEDIATE");
    try {
        for (const QString& table : allowed) {
            Stmt held(db.get(), QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(quoted(table), quoted(format.keyName)));
            bindText(held.get(), 1, doc.key);
            const int rc = sqlite3_step(held.get());
            if (rc == SQLITE_ROW)
                throw NumberHeld("the registration is held already");
            if (rc != SQLITE_DONE)
                engineFailure(db.get(), rc);
        }
        for (const CheckedTable& t : checked)
            for (const CheckedRow& r : t.rows) {
                beat();
                QStringList marks;
                for (qsizetype i = 0; i < r.columns.size(); ++i)
                    marks << QStringLiteral("?");
                Stmt st(db.get(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted(t.name), r.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
                for (size_t i = 0; i < r.cells.size(); ++i)
                    bindCell(st.get(), static_cast<int>(i + 1), r.cells[i]);
                if (const int rc = sqlite3_step(st.get()); rc != SQLITE_DONE)
                    throwWriteFailure(db.get(), rc);
            }
        if (const int rc = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            throwWriteFailure(db.get(), rc);
    } catch (...) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void fail(char* result)
{
    if (result)
        result[0] = '0';
}

void set(char* result, char c)
{
    if (result)
        result[0] = c;
}

// A call starts with no stop asked and no refusal kept.
void startCall()
{
    stopAsked = false;
    lastRefusal.clear();
}


// The answer of a call to the failure being handled: a refused registration ("5", its reason kept),
// a stop ("6"), anything else "0".
int failedCall(char* result)
{
    try {
        throw;
    } catch (const Refused& r) {
        lastRefusal = QStringList{r.code, r.table, r.detail, r.number}.join(u';').toUtf8();
        set(result, '5');
        return 5;
    } catch (const Stopped&) {
        set(result, '6');
        return 6;
    } catch (...) {
        fail(result);
        return 0;
    }
}

} // namespace

TALLYPORT_API int exporttoxml(intptr_t /*parent*/, const char* connection, const char* /*programFolder*/,
                              const char* /*dbKind*/, const char* system, const char* xmlPath, const char* keyPath,
                              const char* valuePath, const char* tables, const char* queryTemplate, const char* number,
                              const char* header, char* result)
{
    startCall();
    try {
        exportXml(arg(connection), arg(system), arg(xmlPath), arg(keyPath), arg(valuePath), arg(tables),
                  arg(queryTemplate), arg(number), arg(header));
        return 1;
    } catch (...) {
        return failedCall(result);
    }
}

TALLYPORT_API int xmlimport(intptr_t /*parent*/, const char* connection, const char* /*programFolder*/,
                            const char* /*dbKind*/, const char* system, const char* xmlPath, const char* keyPath,
                            const char* valuePath, const char* tables, const char* keyFields, char* result)
{
    startCall();
    try {
        importXml(arg(connection), arg(system), arg(xmlPath), arg(keyPath), arg(valuePath), arg(tables), arg(keyFields));
        return 1;
    } catch (const NumberHeld&) {
        set(result, '2');
        return 2;
    } catch (const DatabaseBusy&) {
        set(result, '3');
        return 3;
    } catch (const WriteFailed& e) {
        // Rolled back; the program names the fault from the engine's code it gets back.
        set(result, '4');
        return e.code;
    } catch (...) {
        return failedCall(result);
    }
}

// Installs the progress hook the calls beat (nullptr: none); a non-zero answer stops the call.
TALLYPORT_API void xmlprogress(int (*hook)(void*), void* context)
{
    progressHook = hook;
    progressContext = context;
}

// Why the last call of this thread refused its registration, as UTF-8 "code;table;detail;number"
// (the number last: it may hold anything, ";" too); 0 when it
// refused none or the text does not fit the buffer.
TALLYPORT_API int xmlrefusal(char* text, int size)
{
    if (!text || lastRefusal.isEmpty() || size <= lastRefusal.size())
        return 0;
    std::memcpy(text, lastRefusal.constData(), static_cast<size_t>(lastRefusal.size()));
    text[lastRefusal.size()] = '\0';
    return 1;
}

TALLYPORT_API int xmlfilekey(const char* system, const char* xmlPath, const char* keyPath, const char* valuePath,
                             const char* tables, const char* keyFields, char* key, int keySize)
{
    startCall();
    try {
        const Format format = readFormat(arg(keyPath), arg(valuePath), arg(system));
        const QStringList keyParts = arg(keyFields).split(u';');
        if (!key || keyParts.size() < 2)
            return 0;
        const QByteArray k =
            readDocument(arg(xmlPath), format, arg(system), keyParts[1], tableList(arg(tables))).key.toUtf8();
        if (keySize <= k.size())
            return 0;
        std::memcpy(key, k.constData(), static_cast<size_t>(k.size()));
        key[k.size()] = '\0';
        return 1;
    } catch (...) {
        return 0;
    }
}
