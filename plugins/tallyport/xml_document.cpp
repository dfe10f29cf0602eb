#include "xml_document.h"

#include "registration_shape.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace tallyport {

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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

} // namespace tallyport
