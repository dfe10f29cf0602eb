#include "xml_document.h"

#include "registration_shape.h"

#include <QStringDecoder>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace tallyport {

namespace {

// What a column holds, from its declared type: the program's own column rule, so that what the
// database layer refuses is what this library refuses.
using Kind = columnrule::Kind;
using ColumnType = columnrule::Rule;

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

RowCheck::RowCheck(sqlite3* db, QString key, QString keyName) : db_(db), key_(std::move(key)), keyName_(std::move(keyName)) {}
RowCheck::~RowCheck() = default;

CheckedRow RowCheck::operator()(const QString& table, const Row& r)
{
    auto it = columns_.find(table);
    if (it == columns_.end())
        it = columns_.emplace(table, std::make_unique<Columns>(columnsOf(db_, table))).first;
    const Columns& columns = *it->second;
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
            throw Refused(QStringLiteral("value"), table, c, key_);
        }
        if (c.compare(keyName_, Qt::CaseInsensitive) == 0) {
            // A row of another registration, or one without a number, never gets in.
            if (cell.type != 't' || cell.text != key_)
                throw Failure("a row of another registration");
            keyed = true;
        }
        cr.columns << quoted(c);
        cr.cells.push_back(std::move(cell));
    }
    if (!keyed)
        throw Failure("a row without its key");
    return cr;
}

void checkDocument(sqlite3* db, const Document& doc, const QString& keyName)
{
    RowCheck check(db, doc.key, keyName);
    for (const Table& t : doc.tables)
        for (const Row& r : t.rows) {
            beat();
            check(t.name, r);
        }
}

// A registration travels whole and sound: its number, its common row and main row once each, the
// tables of one row at most so. A file of a kind the import does not take is no registration.
void requireWhole(const Document& doc, const Format& format, const QStringList& allowed)
{
    requireWhole(doc.key, format, allowed, [&](const QString& table) {
        for (const Table& t : doc.tables)
            if (t.name == table)
                return static_cast<qsizetype>(t.rows.size());
        return qsizetype{0};
    });
}

void requireWhole(const QString& key, const Format& format, const QStringList& allowed,
                  const std::function<qsizetype(const QString& table)>& rowsOf)
{
    regshape::Tables tables;
    tables.common = format.commonTable;
    for (const auto& [kind, table] : format.mainTables)
        if (kind.size() == 1 && allowed.contains(table))
            tables.mainByKind[kind.front()] = table;
    tables.atMostOne = format.atMostOne;
    const regshape::ShapeFault fault = regshape::CheckShape(key, tables, rowsOf);
    switch (fault.number) {
    case regshape::NumberFault::None:
        break;
    case regshape::NumberFault::Length:
    case regshape::NumberFault::Digits:
        throw Refused(QStringLiteral("number-length"), QString(), QString(), key);
    case regshape::NumberFault::Kind:
        throw Refused(QStringLiteral("number-kind"), QString(), QString(), key);
    case regshape::NumberFault::Range:
        throw Refused(QStringLiteral("number-range"), QString(), QString(), key);
    }
    if (fault.rows != regshape::RowFault::None)
        throw Refused(fault.rows == regshape::RowFault::Missing ? QStringLiteral("rows-missing") : QStringLiteral("rows-repeated"),
                      fault.table, QString::number(fault.count), key);
}

} // namespace tallyport
