#include "xml_transfer.h"

#include "xml_document.h"
#include "xml_reader.h"

#include <QSaveFile>
#include <QXmlStreamWriter>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace tallyport {

namespace {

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

} // namespace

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

namespace {

// Work on the connection that may take long in one statement of the engine (a row with a long value,
// the commit): it runs on a thread of its own while this thread beats, and a stop interrupts it. The
// engine's own beat is off meanwhile: it would beat from that thread.
int besideTheBeat(sqlite3* db, const std::function<int()>& work)
{
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    std::atomic<bool> done{false};
    int rc = SQLITE_OK;
    std::exception_ptr fault;
    std::thread worker([&] {
        try {
            rc = work();
        } catch (...) {
            fault = std::current_exception();
        }
        done = true;
    });
    while (!done) {
        if (stopWanted())
            sqlite3_interrupt(db);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    sqlite3_progress_handler(db, kEngineBeatSteps, &engineBeat, nullptr);
    if (fault)
        std::rethrow_exception(fault);
    return rc;
}

// A row whose values make more than this many characters or bytes is written beside the beat.
constexpr qsizetype kLongRow = 256 * 1024;

qsizetype rowSize(const CheckedRow& r)
{
    qsizetype size = 0;
    for (const Cell& c : r.cells)
        size += c.text.size() + c.bytes.size();
    return size;
}

// The insert of each row, one prepared statement for each table and set of columns.
class RowInsert {
public:
    explicit RowInsert(sqlite3* db) : db_(db) {}
    void operator()(const QString& table, const CheckedRow& r)
    {
        const QString columns = r.columns.join(QStringLiteral(", "));
        auto& st = statements_[table + u'\n' + columns];
        if (!st) {
            QStringList marks;
            for (qsizetype i = 0; i < r.columns.size(); ++i)
                marks << QStringLiteral("?");
            st = std::make_unique<Stmt>(db_, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(quoted(table), columns, marks.join(QStringLiteral(", "))));
        }
        const auto insert = [&] {
            sqlite3_reset(st->get());
            sqlite3_clear_bindings(st->get());
            for (size_t i = 0; i < r.cells.size(); ++i)
                bindCell(st->get(), static_cast<int>(i + 1), r.cells[i]);
            const int rc = sqlite3_step(st->get());
            // The long value's copy goes now, not with the next row.
            sqlite3_clear_bindings(st->get());
            return rc;
        };
        const int rc = rowSize(r) > kLongRow ? besideTheBeat(db_, insert) : insert();
        if (rc != SQLITE_DONE)
            throwWriteFailure(db_, rc);
    }

private:
    sqlite3* db_;
    std::map<QString, std::unique_ptr<Stmt>> statements_;
};

} // namespace

// Two passes over the file, neither holding more than a row: the first checks the whole file's
// layout and its registration's shape, the second checks each row's values and writes it, inside one
// transaction that any fault rolls back. A file is thus refused for the same faults, in the same
// order, as when it was read whole first: its layout, then its shape, then its first bad value, and
// only then a number the database holds already.
void importXml(const QString& dbPath, const QString& system, const QString& xmlPath, const QString& keyPath,
               const QString& valuePath, const QString& tables, const QString& keyFields)
{
    const Format format = readFormat(keyPath, valuePath, system);
    const QStringList keyParts = keyFields.split(u';'); // key column; its tag; the quote it would take
    if (keyParts.size() < 2 || keyParts[0] != format.keyName)
        throw Failure("another key");
    const QStringList allowed = tableList(tables);
    const FileShape shape = readFile(xmlPath, format, system, keyParts[1], allowed);
    requireWhole(shape.key, format, allowed, [&](const QString& table) { return shape.rowsOf(table); });

    Db db(dbPath, true);
    db.exec("BEGIN IMMEDIATE");
    try {
        bool held = false;
        for (const QString& table : allowed) {
            Stmt st(db.get(), QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(quoted(table), quoted(format.keyName)));
            bindText(st.get(), 1, shape.key);
            const int rc = sqlite3_step(st.get());
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                engineFailure(db.get(), rc);
            held = held || rc == SQLITE_ROW;
        }
        RowCheck check(db.get(), shape.key, format.keyName);
        RowInsert insert(db.get());
        const RowSink rows = [&](const QString& table, Row& row) {
            beat();
            const CheckedRow checked = check(table, row);
            beat();
            // A held number is told only once the file is known sound: nothing of it is written.
            if (!held)
                insert(table, checked);
        };
        // A file changed between the passes is not the one checked.
        if (readFile(xmlPath, format, system, keyParts[1], allowed, &rows) != shape)
            throw Failure("the file changed while it was read");
        if (held)
            throw NumberHeld("the registration is held already");
        // The commit writes the whole registration to the disk.
        if (const int rc = besideTheBeat(db.get(), [&] { return sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr); });
            rc != SQLITE_OK)
            throwWriteFailure(db.get(), rc);
    } catch (...) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace tallyport
