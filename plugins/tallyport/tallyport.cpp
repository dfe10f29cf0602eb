// The XML exchange library. It reads and writes registrations of a database file in an XML format of
// its own: each table's rows with every value typed, so Null stays apart from the empty text, doubles
// come back exactly and long texts keep their line breaks.
//
// key.sys names, per system, the key column and the tag it travels under ("DJK;登记号;DJH");
// value.sys names the format and its version ("tallyport-xml;1"). Without either, a call fails.
//
// Both functions take the caller's window handle, then NUL-terminated UTF-8 texts, and last a
// one-character buffer holding "1" that is set to "0" when the call fails.
#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <optional>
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
    }
    ~Db() { sqlite3_close(db_); }
    sqlite3* get() const { return db_; }
    void exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Failure(sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_ = nullptr;
};

class Stmt {
public:
    Stmt(sqlite3* db, const QString& sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st_, nullptr) != SQLITE_OK)
            throw Failure(sqlite3_errmsg(db));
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

// ---- Export

bool plainTextKeeps(const QString& text)
{
    for (QChar c : text)
        if ((c.unicode() < 0x20 && c != u'\n' && c != u'\t') || c.isSurrogate() || c.unicode() >= 0xFFFE)
            return false;
    return true;
}

void writeValue(QXmlStreamWriter& x, sqlite3_stmt* st, int i)
{
    x.writeStartElement(QStringLiteral("v"));
    x.writeAttribute(QStringLiteral("c"), QString::fromUtf8(sqlite3_column_name(st, i)));
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        x.writeAttribute(QStringLiteral("t"), QStringLiteral("n"));
        break;
    case SQLITE_INTEGER:
        x.writeAttribute(QStringLiteral("t"), QStringLiteral("i"));
        x.writeCharacters(QString::number(sqlite3_column_int64(st, i)));
        break;
    case SQLITE_FLOAT:
        x.writeAttribute(QStringLiteral("t"), QStringLiteral("r"));
        x.writeCharacters(QString::number(sqlite3_column_double(st, i), 'g', 17));
        break;
    case SQLITE_BLOB: {
        const QByteArray b(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
        x.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
        x.writeCharacters(QString::fromLatin1(b.toBase64()));
        break;
    }
    default: {
        // A text that XML keeps exactly travels as it is; one with CR (which XML readers turn into LF)
        // or characters XML cannot hold travels as base64 of its UTF-8 bytes.
        const QByteArray u(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        const QString text = QString::fromUtf8(u);
        if (plainTextKeeps(text)) {
            x.writeAttribute(QStringLiteral("t"), QStringLiteral("t"));
            x.writeCharacters(text);
        } else {
            x.writeAttribute(QStringLiteral("t"), QStringLiteral("s"));
            x.writeCharacters(QString::fromLatin1(u.toBase64()));
        }
        break;
    }
    }
    x.writeEndElement();
}

void exportXml(const QString& dbPath, const QString& system, const QString& xmlPath, const QString& keyPath,
               const QString& valuePath, const QString& tables, const QString& queryTemplate, const QString& number,
               const QString& header)
{
    const Format format = readFormat(keyPath, valuePath, system);
    if (xmlPath.trimmed().isEmpty())
        throw Failure("no file");
    Db db(dbPath, false);
    // The number is bound and the table name quoted: neither can change what the statement does.
    QString sqlTemplate = queryTemplate;
    sqlTemplate.replace(QStringLiteral("'_1_'"), QStringLiteral("?")).replace(QStringLiteral("_1_"), QStringLiteral("?"));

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
    for (const QString& table : tableList(tables)) {
        QString sql = sqlTemplate;
        sql.replace(QStringLiteral("_0_"), quoted(table));
        Stmt st(db.get(), sql);
        for (int i = 1; i <= sqlite3_bind_parameter_count(st.get()); ++i)
            bindText(st.get(), i, number);
        x.writeStartElement(QStringLiteral("table"));
        x.writeAttribute(QStringLiteral("name"), table);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            x.writeStartElement(QStringLiteral("row"));
            for (int i = 0; i < sqlite3_column_count(st.get()); ++i)
                writeValue(x, st.get(), i);
            x.writeEndElement();
        }
        if (rc != SQLITE_DONE)
            throw Failure(sqlite3_errmsg(db.get()));
        x.writeEndElement();
    }
    x.writeEndElement();
    x.writeEndDocument();
    if (x.hasError() || !out.commit())
        throw Failure("cannot write the file");
}

// ---- Import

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

Document readDocument(const QString& xmlPath, const Format& format, const QString& system, const QString& keyTag,
                      const QStringList& allowed)
{
    QFile in(xmlPath);
    if (!in.open(QIODevice::ReadOnly))
        throw Failure("cannot read the file");
    QXmlStreamReader x(&in);
    Document doc;
    bool haveKey = false;
    if (!x.readNextStartElement() || x.name() != kRoot || x.attributes().value(QStringLiteral("format")) != format.id ||
        x.attributes().value(QStringLiteral("system")) != system)
        throw Failure("not a file of this format");
    while (x.readNextStartElement()) {
        if (x.name() == QStringLiteral("header")) {
            x.skipCurrentElement();
        } else if (x.name() == QStringLiteral("key")) {
            if (x.attributes().value(QStringLiteral("tag")) != keyTag || x.attributes().value(QStringLiteral("name")) != format.keyName)
                throw Failure("another key");
            doc.key = x.readElementText();
            haveKey = true;
        } else if (x.name() == QStringLiteral("table")) {
            Table t;
            t.name = x.attributes().value(QStringLiteral("name")).toString();
            if (!allowed.contains(t.name))
                throw Failure("a table not asked for");
            while (x.readNextStartElement()) {
                if (x.name() != QStringLiteral("row"))
                    throw Failure("damaged");
                Row r;
                while (x.readNextStartElement()) {
                    if (x.name() != QStringLiteral("v"))
                        throw Failure("damaged");
                    Value v;
                    const QString c = x.attributes().value(QStringLiteral("c")).toString();
                    const QString type = x.attributes().value(QStringLiteral("t")).toString();
                    if (c.isEmpty() || type.size() != 1 || !QStringLiteral("nirtsb").contains(type))
                        throw Failure("damaged");
                    v.type = type[0].toLatin1();
                    v.text = x.readElementText();
                    r.values.emplace_back(c, v);
                }
                t.rows.push_back(std::move(r));
            }
            doc.tables.push_back(std::move(t));
        } else {
            throw Failure("damaged");
        }
    }
    if (x.hasError() || !haveKey || doc.key.isEmpty())
        throw Failure("damaged or truncated");
    return doc;
}

void bindValue(sqlite3_stmt* st, int i, const Value& v)
{
    bool ok = true;
    switch (v.type) {
    case 'n':
        sqlite3_bind_null(st, i);
        break;
    case 'i':
        sqlite3_bind_int64(st, i, v.text.toLongLong(&ok));
        break;
    case 'r':
        sqlite3_bind_double(st, i, v.text.toDouble(&ok));
        break;
    case 't':
        bindText(st, i, v.text);
        break;
    case 's': {
        const QByteArray u = QByteArray::fromBase64(v.text.toLatin1());
        sqlite3_bind_text(st, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray b = QByteArray::fromBase64(v.text.toLatin1());
        sqlite3_bind_blob(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (!ok)
        throw Failure("damaged value");
}

QString keyOfRow(const Row& r, const QString& keyName)
{
    for (const auto& [c, v] : r.values)
        if (c == keyName)
            return v.type == 's' ? QString::fromUtf8(QByteArray::fromBase64(v.text.toLatin1())) : v.text;
    // A row without the key column cannot be told apart from another registration's.
    return {};
}

void importXml(const QString& dbPath, const QString& system, const QString& xmlPath, const QString& keyPath,
               const QString& valuePath, const QString& tables, const QString& keyFields)
{
    const Format format = readFormat(keyPath, valuePath, system);
    const QStringList keyParts = keyFields.split(u';'); // key column; its tag; the quote it would take
    if (keyParts.size() < 2 || keyParts[0] != format.keyName)
        throw Failure("another key");
    const QStringList allowed = tableList(tables);
    const Document doc = readDocument(xmlPath, format, system, keyParts[1], allowed);
    for (const Table& t : doc.tables)
        for (const Row& r : t.rows)
            if (keyOfRow(r, format.keyName) != doc.key)
                throw Failure("a row of another registration");

    Db db(dbPath, true);
    db.exec("BEGIN IMMEDIATE");
    try {
        for (const QString& table : allowed) {
            Stmt held(db.get(), QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(quoted(table), quoted(format.keyName)));
            bindText(held.get(), 1, doc.key);
            if (sqlite3_step(held.get()) == SQLITE_ROW)
                throw NumberHeld("the registration is held already");
        }
        for (const Table& t : doc.tables)
            for (const Row& r : t.rows) {
                QStringList cols, marks;
                for (const auto& [c, v] : r.values) {
                    cols << quoted(c);
                    marks << QStringLiteral("?");
                }
                Stmt st(db.get(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted(t.name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
                for (size_t i = 0; i < r.values.size(); ++i)
                    bindValue(st.get(), static_cast<int>(i + 1), r.values[i].second);
                if (sqlite3_step(st.get()) != SQLITE_DONE)
                    throw Failure(sqlite3_errmsg(db.get()));
            }
        db.exec("COMMIT");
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

} // namespace

TALLYPORT_API int exporttoxml(intptr_t /*parent*/, const char* connection, const char* /*programFolder*/,
                              const char* /*dbKind*/, const char* system, const char* xmlPath, const char* keyPath,
                              const char* valuePath, const char* tables, const char* queryTemplate, const char* number,
                              const char* header, char* result)
{
    try {
        exportXml(arg(connection), arg(system), arg(xmlPath), arg(keyPath), arg(valuePath), arg(tables),
                  arg(queryTemplate), arg(number), arg(header));
        return 1;
    } catch (...) {
        fail(result);
        return 0;
    }
}

TALLYPORT_API int xmlimport(intptr_t /*parent*/, const char* connection, const char* /*programFolder*/,
                            const char* /*dbKind*/, const char* system, const char* xmlPath, const char* keyPath,
                            const char* valuePath, const char* tables, const char* keyFields, char* result)
{
    try {
        importXml(arg(connection), arg(system), arg(xmlPath), arg(keyPath), arg(valuePath), arg(tables), arg(keyFields));
        return 1;
    } catch (const NumberHeld&) {
        if (result)
            result[0] = '2';
        return 2;
    } catch (...) {
        fail(result);
        return 0;
    }
}

// The registration number an XML file carries, so the program can name it; 0 when the file cannot be
// read or the number does not fit the buffer.
TALLYPORT_API int xmlfilekey(const char* system, const char* xmlPath, const char* keyPath, const char* valuePath,
                             const char* tables, const char* keyFields, char* key, int keySize)
{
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
